/*
 * Exercises the translation service with sample language files and with the shipped French file.
 * It covers lookups by key and section, language codes and menu entry texts, listing and choosing
 * languages, picking a file for the system locale, and reading damaged files. The service is
 * global, so each test calls InitLanguage before it relies on the service's state. initTestCase
 * points the data and configuration folders at a temporary directory, so UseLanguageFiles decides
 * which language files the service can find. lookupBeforeInitialisation depends on running before
 * any other test touches the service.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/Translate.h"

namespace {
// Resolves a sample file under the test data's settings/Lng folder.
QString Fixture(const QString& name) {
  return TestDataPath(QStringLiteral("settings/Lng/") + name);
}
// The folder of language files the program ships, reached relative to the test data path.
QString ShippedLanguageFolder() { return TestDataPath(QStringLiteral("../../data/Lng")); }
}  // namespace

// The translation service, with the language folder pointed at temporary folders.
class TestLanguage : public QObject {
  Q_OBJECT

  QTemporaryDir m_data;

  // Makes the language folder hold exactly the given fixture files.
  void UseLanguageFiles(const QStringList& names) {
    // The folder is emptied before copying, so files left by an earlier test never show up in a
    // list.
    QDir folder(m_data.filePath(QStringLiteral("Lng")));
    folder.removeRecursively();
    QVERIFY(QDir().mkpath(folder.path()));
    // QVERIFY returns only from this helper, so a failed copy marks the test failed but the caller
    // carries on.
    for (const QString& name : names) QVERIFY(QFile::copy(Fixture(name), folder.filePath(name)));
  }

 private slots:
  // Must run first: nothing has initialised the service yet.
  void lookupBeforeInitialisation() {
    TScriptedUserInterface ui;
    // Qt Test runs initTestCase before this slot, but initTestCase only sets environment
    // variables, so the service is still untouched here.
    QVERIFY(!LanguageInitialised());
    QCOMPARE(TranslateMessage(QStringLiteral("Hello")), QStringLiteral("Hello"));
    QCOMPARE(LanguageCode(), QStringLiteral("en"));
    // Exactly two requests are expected; only the text of the first is checked.
    QCOMPARE(ui.Requests.size(), 2);
    QCOMPARE(ui.Requests[0].Text, QStringLiteral("Language has not been initialised"));
  }

  void initTestCase() {
    QVERIFY(m_data.isValid());
    // Language files are looked up under this data folder, whose Lng subfolder UseLanguageFiles
    // fills.
    qputenv("CORVIDA_DATA_DIR", QFile::encodeName(m_data.path()));
    // Keeps the configuration folder inside the temporary directory as well.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_data.filePath(QStringLiteral("config"))));
  }

  void translate_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("english");
    // The section picks which part of the file is searched: the rows use 1 for captions, 2 for
    // messages, 3 for tips, and 7, which is read as messages.
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("expected");
    QTest::newRow("message") << "Objects creation"
                             << "Objects creation" << 2 << "Création des objets (test)";
    // Keys match ignoring case, and in the next row ignoring surrounding blanks.
    QTest::newRow("key ignoring case") << "OBJECTS CREATION"
                                       << "Objects creation" << 2 << "Création des objets (test)";
    QTest::newRow("key trimmed") << "  Objects creation "
                                 << "Objects creation" << 2 << "Création des objets (test)";
    QTest::newRow("same %s count") << "Open %s"
                                   << "Open %s" << 2 << "Ouvrir %s";
    // A translation whose %s count differs from the key's is refused, and the English text comes
    // back.
    QTest::newRow("%s missing in the translation") << "Save %s file to"
                                                   << "Save %s file to" << 2 << "Save %s file to";
    // ~ becomes a tab and ^ a line break, both in a found translation and in the English fallback.
    QTest::newRow("~ and ^ in the translation") << "Tab~and^break"
                                                << "Tab~and^break" << 2 << "Tab\tet\nsaut";
    QTest::newRow("~ and ^ in the default") << "Absent~here^too"
                                            << "Absent~here^too" << 2 << "Absent\there\ntoo";
    QTest::newRow("blank translation") << "Blank"
                                       << "Blank" << 2 << "Blank";
    QTest::newRow("blanks before = removed") << "Spaced key"
                                             << "Spaced key" << 2 << "Clé espacée";
    QTest::newRow("tabs read as blanks") << "Tabbed key"
                                         << "Tabbed key" << 2 << "Clé tabulée";
    // A key containing = is never found, so its English text is returned.
    QTest::newRow("key with = cannot be translated") << "With = sign"
                                                     << "With = sign" << 2 << "With = sign";
    // For captions the key differs from the English text: "LabelTitle" is looked up and "Title" is
    // the fallback.
    QTest::newRow("caption") << "LabelTitle"
                             << "Title" << 1 << "Titre\nDeuxième ligne";
    QTest::newRow("tip") << "A tip"
                         << "A tip" << 3 << "Une astuce";
    QTest::newRow("section 7 means messages") << "Open %s"
                                              << "Open %s" << 7 << "Ouvrir %s";
    // A tip asked for in the message section is not found, so the lookup falls back.
    QTest::newRow("wrong section") << "A tip"
                                   << "A tip" << 2 << "A tip";
  }
  void translate() {
    QFETCH(QString, key);
    QFETCH(QString, english);
    QFETCH(int, section);
    QFETCH(QString, expected);
    // Reloaded for every row, so each lookup starts from the French file whatever ran before.
    InitLanguage(true, Fixture(QStringLiteral("corvida_fr.lng")));
    QVERIFY(LanguageEnabled());
    QCOMPARE(Translate(key, english, section), expected);
  }

  void codeAndNames() {
    InitLanguage(true, Fixture(QStringLiteral("corvida_fr.lng")));
    QCOMPARE(LanguageCode(), QStringLiteral("fr"));
    QCOMPARE(LanguageDisplayName(), QStringLiteral("Français (test)"));
    // The version is trimmed and shortened, so "  2.3.4567" shows as "[v2.3.4]"; the name and the
    // version are joined by " \t ".
    QCOMPARE(LanguageEntryText(QStringLiteral("Français (test)"), QStringLiteral("  2.3.4567")),
             QStringLiteral("Français (test) \t [v2.3.4]"));
    // An empty version shows as "?".
    QCOMPARE(LanguageEntryText(QStringLiteral("Español"), QString()),
             QStringLiteral("Español \t ?"));
    // LanguageNameFromEntry undoes LanguageEntryText, dropping the separator and everything after
    // it.
    QCOMPARE(LanguageNameFromEntry(QStringLiteral("Français (test) \t [v2.3.4]")),
             QStringLiteral("Français (test)"));
    QCOMPARE(LanguageNameFromEntry(QStringLiteral("Español \t ?")), QStringLiteral("Español"));
    // Switching the service off returns to built-in English, code "en".
    InitLanguage(false);
    QCOMPARE(LanguageCode(), QStringLiteral("en"));
    QCOMPARE(LanguageDisplayName(), QStringLiteral("English"));
  }

  void languageList() {
    // Six files go in but only three come out, ordered by display name rather than by copy order.
    UseLanguageFiles({QStringLiteral("corvida_po.lng"), QStringLiteral("corvida_fr.lng"),
                      QStringLiteral("corvida_xx.lng"), QStringLiteral("corvida_nn.lng"),
                      QStringLiteral("corvida_de.lng"), QStringLiteral("corvida_sp.lng")});
    QCOMPARE(LanguageList(),
             (QStringList{QStringLiteral("Deutsch \t [v1.0]"), QStringLiteral("Español \t ?"),
                          QStringLiteral("Français (test) \t [v2.3.4]")}));
  }

  // Choosing by display name, as the Language menu and the stored preference do.
  void initialiseByName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("objectsCreation");
    // Names match ignoring case: "deutsch" picks the German file.
    QTest::newRow("Deutsch") << "deutsch"
                             << "de"
                             << "Objekterstellung";
    QTest::newRow("French with brackets read as parentheses") << "Français (test)"
                                                              << "fr"
                                                              << "Création des objets (test)";
    // English and unknown names both leave the service on built-in English, where Tr returns the
    // key unchanged.
    QTest::newRow("English has no file") << "English"
                                         << "en"
                                         << "Objects creation";
    QTest::newRow("unknown") << "Klingon"
                             << "en"
                             << "Objects creation";
  }
  void initialiseByName() {
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, objectsCreation);
    UseLanguageFiles({QStringLiteral("corvida_de.lng"), QStringLiteral("corvida_fr.lng")});
    // No file path is given, so the language is found by name among the files in the folder.
    InitLanguage(true, {}, true, name);
    QCOMPARE(LanguageCode(), code);
    QCOMPARE(Tr(QStringLiteral("Objects creation")), objectsCreation);
  }

  void systemLanguageFile_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    const QStringList one{QStringLiteral("corvida_de.lng")};
    const QStringList two{QStringLiteral("corvida_de.lng"), QStringLiteral("corvida_fr.lng")};
    // A locale's language finds its own file even with a region: fr_CA picks the French file.
    QTest::newRow("own file") << two << "fr_CA"
                              << "corvida_fr.lng";
    // With exactly one file and no match, that file is taken; with two files and no match, none
    // is.
    QTest::newRow("only file taken") << one << "it_IT"
                                     << "corvida_de.lng";
    QTest::newRow("two files, no match") << two << "it_IT"
                                         << "";
    // A Spanish locale maps to the file coded "sp".
    QTest::newRow("Spanish file coded sp")
        << QStringList{QStringLiteral("corvida_sp.lng"), QStringLiteral("corvida_de.lng")}
        << "es_ES"
        << "corvida_sp.lng";
    // English is built in: a lone file of another language is not imposed on it.
    QTest::newRow("English system") << one << "en_GB"
                                    << "";
    // The C locale takes no file either.
    QTest::newRow("C locale") << one << "C"
                              << "";
  }
  void systemLanguageFile() {
    QFETCH(QStringList, files);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    UseLanguageFiles(files);
    const QString found = SystemLanguageFile(QLocale(locale));
    // Only the file name is compared, since the full path lies in the temporary folder.
    QCOMPARE(found.isEmpty() ? QString() : QFileInfo(found).fileName(), expected);
  }

  // Damaged files are read as far as they go and never break a lookup.
  void damagedFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QByteArray binary;
    // Every byte value appears, since 7919 is odd and so i * 7919 cycles through all residues
    // modulo 256.
    for (int i = 0; i < 70000; ++i) binary.append(char((i * 7919) % 256));
    QTest::newRow("binary") << binary;
    // 3 << 20 is 3145728 bytes, one value line of 3 MiB.
    QTest::newRow("huge line") << QByteArray("[Messages]\nObjects creation=") +
                                      QByteArray(3 << 20, 'x') + "\n";
    // The file ends on the lead byte of a two-byte UTF-8 character.
    QTest::newRow("truncated inside a character") << QByteArray("[Language]\nLanguage=Fran\xC3");
    QTest::newRow("empty") << QByteArray();
  }
  void damagedFiles() {
    QFETCH(QByteArray, content);
    const QString file = m_data.filePath(QStringLiteral("damaged.lng"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(content);
    out.close();
    InitLanguage(true, file);
    // Whatever was read, lookups fall back to English and the code stays two letters long.
    QCOMPARE(Tr(QStringLiteral("Objects creation")), QStringLiteral("Objects creation"));
    QCOMPARE(Tr(QStringLiteral("Open %s")), QStringLiteral("Open %s"));
    QCOMPARE(LanguageCode().size(), 2);
  }

  // The shipped French file: its translations keep every "%s", and switching to it and back
  // changes the start-up texts.
  void shippedFrenchFile() {
    const QString file = ShippedLanguageFolder() + QStringLiteral("/corvida_fr.lng");
    // Reads the Messages section straight from the file, apart from the service.
    TIniFile ini(file, TIniFile::TValueMode::Raw);
    const auto messages = ini.Entries(QStringLiteral("Messages"));
    QVERIFY(messages.size() >= 20);
    for (const auto& [english, french] : messages) {
      QVERIFY2(!french.trimmed().isEmpty(), qPrintable(english));
      // A translation with a different %s count would be refused at lookup, so every entry must
      // match.
      QVERIFY2(english.count(QStringLiteral("%s")) == french.count(QStringLiteral("%s")),
               qPrintable(english));
    }
    InitLanguage(true, file);
    QCOMPARE(LanguageCode(), QStringLiteral("fr"));
    QCOMPARE(Tr(QStringLiteral("Execution Environment Checks")),
             QStringLiteral("Vérification de l'environnement d'exécution"));
    // FormatS fills the %s of the translated text.
    QCOMPARE(FormatS(Tr(QStringLiteral("\"%s\" not found")), QStringLiteral("CDRDAO")),
             QStringLiteral("« CDRDAO » introuvable"));
    // Choosing English by name switches the service back, and the same key then returns
    // untranslated.
    InitLanguage(true, {}, true, QStringLiteral("English"));
    QCOMPARE(Tr(QStringLiteral("Execution Environment Checks")),
             QStringLiteral("Execution Environment Checks"));
  }
};

// Runs with a core application and no GUI; the moc include below is needed because the Q_OBJECT
// class sits in this source file.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
