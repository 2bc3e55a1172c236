/*
 * Tests the settings store: typed settings written to and read back from Corvida.ini and
 * Registry.ini in a temporary configuration folder. It also covers change notification, the
 * fallback to defaults for missing or damaged values, reports of failed saves, registry strings
 * and the sound events kept in the store. initTestCase points XDG_CONFIG_HOME at the temporary
 * folder and switches translation off, so messages compare as English. init empties the Corvida
 * folder before each test, so every test starts without files. Stores are built as TTestStore,
 * declared, then loaded, changed and saved in that order; TScriptedUserInterface objects collect
 * any message a save raises.
 */
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "platform/Folders.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SoundItem.h"
#include "settings/UsefulRegistry.h"

namespace {

// A store like the program's, over the temporary configuration folder.
struct TTestStore : TSettings {
  // Sets the names the program uses, so the files land at m_ini and m_registry and registry values
  // go to the section "HKEY_CURRENT_USER\Software\Orrery.Works\Corvida\0.1".
  TTestStore() {
    SetBaseKey(QStringLiteral("Software\\Orrery.Works"));
    SetApplicationKey(QStringLiteral("Corvida\\0.1"));
    SetApplicationIni(QStringLiteral("Corvida"));
    SetIniFileName(QStringLiteral("Corvida"));
  }
};

// A missing or unreadable file reads as an empty byte array.
QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestSettings : public QObject {
  Q_OBJECT

  QTemporaryDir m_config;
  // Expected paths of the two files inside the temporary configuration folder, set in
  // initTestCase.
  QString m_ini;
  QString m_registry;

  void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is flushed and closed when it goes out of scope, before the caller reads it.
    file.write(bytes);
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    m_ini = m_config.filePath(QStringLiteral("Corvida/Corvida.ini"));
    m_registry = m_config.filePath(QStringLiteral("Corvida/Registry.ini"));
    // Turns translation off so save messages are compared as English text.
    InitLanguage(false);
  }

  void init() {
    QDir folder(m_config.filePath(QStringLiteral("Corvida")));
    // unwritableFolder can leave a plain file where the folder belongs, and removeRecursively
    // would not remove it.
    if (QFileInfo(folder.path()).isFile()) QFile::remove(folder.path());
    folder.removeRecursively();
    QVERIFY(QDir().mkpath(folder.path()));
  }

  void theProgramsStore() {
    TSettings& settings = GuiSettings();
    QCOMPARE(settings.IniFileName(), m_ini);
    QCOMPARE(settings.ApplicationIni(), QStringLiteral("Corvida"));
    QCOMPARE(settings.RegistryKey(),
             QStringLiteral("Software\\Orrery.Works\\Corvida\\") + ShortProgramVersion());
    QCOMPARE(settings.RegistryFileName(), m_registry);
  }

  void storeProperties() {
    TSettings settings;
    settings.SetApplicationKey(QStringLiteral("   "));
    // Blank or empty names fall back to "Application", and with no base key the registry key is
    // the application key alone.
    QCOMPARE(settings.ApplicationKey(), QStringLiteral("Application"));
    settings.SetApplicationIni(QString());
    QCOMPARE(settings.ApplicationIni(), QStringLiteral("Application"));
    settings.SetBaseKey(QString());
    QCOMPARE(settings.RegistryKey(), QStringLiteral("Application"));
    // Only the file name counts, and it lands in the per-user folder of that name.
    settings.SetIniFileName(QStringLiteral("/opt/elsewhere/Corvida.ini"));
    // "/opt/elsewhere/Corvida.ini" gives the Corvida.ini under the temporary configuration folder.
    QCOMPARE(settings.IniFileName(), m_ini);
  }

  void namesIgnoreCase() {
    TSettings settings;
    // Declares the program's full set of settings with their defaults.
    DeclareCorvidaSettings(settings);
    QVERIFY(settings.Find(QStringLiteral("cdwriterspeed")));
    // Lookup ignores case, but the declared spelling is kept.
    QCOMPARE(settings.Find(QStringLiteral("cdwriterspeed"))->Name(),
             QStringLiteral("CdWriterSpeed"));
    QCOMPARE(settings.GetDefault(QStringLiteral("CDWRITERSPEED")).toString(), QStringLiteral("4x"));
    // An undeclared name logs this warning and yields an invalid QVariant; the warning is marked
    // as expected.
    QTest::ignoreMessage(QtWarningMsg, "Corvida: the setting \"NoSuchName\" is not declared");
    QVERIFY(!settings.GetValue(QStringLiteral("NoSuchName")).isValid());
  }

  void changesNotifyOnlyWhenStored() {
    TSettings settings;
    settings.Declare(QStringLiteral("Name"), TSettingType::stString);
    int changes = 0;
    settings.OnChange = [&changes](TSettings*) { ++changes; };
    settings.SetValue(QStringLiteral("Name"), QStringLiteral("a"));
    // Storing a new value calls OnChange once.
    QCOMPARE(changes, 1);
    settings.SetValue(QStringLiteral("name"), QStringLiteral("a"));
    // The same value under a name that differs only in case is not stored again, so there is no
    // call.
    QCOMPARE(changes, 1);
    settings.SetValue(QStringLiteral("Name"), QStringLiteral("b"));
    QCOMPARE(changes, 2);
    settings.SetValue(QStringLiteral("Name"), QVariant());
    settings.SetValue(QStringLiteral("Name"), QVariant());
    QCOMPARE(changes, 4);  // an empty old or new value is always stored
    settings.SetDefault(QStringLiteral("Name"), 1);
    settings.SetDefault(QStringLiteral("Name"), 1);
    // Setting the same default twice notifies only once.
    QCOMPARE(changes, 5);
    settings.Find(QStringLiteral("Name"))->SetStorage(TSettingStorage::ssRegistry);
    // Moving a setting to the other storage also notifies.
    QCOMPARE(changes, 6);
  }

  // Every type, in both storages, reads back as written.
  void saveAndLoad_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("defaultValue");
    using T = TSettingType;
    QTest::newRow("Boolean") << int(T::stBoolean) << QVariant(false) << QVariant(true);
    QTest::newRow("integer") << int(T::stInteger) << QVariant(-123456) << QVariant(7);
    // 0.1 + 0.2 is 0.30000000000000004, so the float must round-trip at full precision.
    QTest::newRow("float") << int(T::stFloat) << QVariant(0.1 + 0.2) << QVariant(1.5);
    QTest::newRow("currency") << int(T::stCurrency) << QVariant(1234.0) << QVariant(0.0);
    // A leap day here, and times with milliseconds below, check that no date or time part is lost.
    QTest::newRow("date") << int(T::stDate) << QVariant(QDate(2004, 2, 29)) << QVariant(QDate());
    QTest::newRow("date-time") << int(T::stDateTime)
                               << QVariant(QDateTime(QDate(2004, 2, 29), QTime(23, 59, 58, 7)))
                               << QVariant(QDateTime());
    QTest::newRow("time") << int(T::stTime) << QVariant(QTime(1, 2, 3, 45)) << QVariant(QTime());
    // Blanks at both ends, backslashes, %s, =, quotes, an accented letter and a line break must
    // all survive saving.
    QTest::newRow("odd text") << int(T::stString)
                              << QVariant(QStringLiteral("  C:\\a\\ %s, x=y \"é\"\n "))
                              << QVariant(QStringLiteral("default"));
    QTest::newRow("empty text, empty default")
        << int(T::stString) << QVariant(QString()) << QVariant(QString());
  }
  void saveAndLoad() {
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, defaultValue);
    for (const TSettingStorage storage :
         {TSettingStorage::ssIniFile, TSettingStorage::ssRegistry}) {
      {
        // The writer is destroyed before the reader loads, so the reader sees only what reached
        // the file.
        TTestStore out;
        out.Declare(QStringLiteral("Item"), TSettingType(type), storage, defaultValue);
        out.SetValue(QStringLiteral("Item"), value);
        TScriptedUserInterface ui;
        QVERIFY(out.Save());
        // A successful save shows nothing to the user.
        QVERIFY(ui.Requests.isEmpty());
      }
      TTestStore in;
      in.Declare(QStringLiteral("Item"), TSettingType(type), storage, defaultValue);
      in.Load();
      QCOMPARE(in.GetValue(QStringLiteral("Item")), value);
    }
    // Registry values live in their key's section of Registry.ini.
    const TIniFile registry(m_registry);
    // Checked after the loop, once the registry pass has written the value.
    QVERIFY(registry.ValueExists(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Orrery.Works\\Corvida\\0.1"),
        QStringLiteral("Item")));
  }

  // Each start loads the program's settings and each quit saves them: with nothing changed,
  // Corvida.ini and Registry.ini stay byte for byte the same.
  void quitsWithoutChangesKeepTheFiles() {
    {
      TTestStore first;
      DeclareCorvidaSettings(first);
      // One ini value and one registry value are changed, so both files exist with non-default
      // content.
      first.Load();
      first.SetValue(QStringLiteral("CdWriterSpeed"), QStringLiteral("8x"));
      first.SetValue(QStringLiteral("PerformCheck"), false);
      QVERIFY(first.Save());
    }
    const QByteArray ini = Read(m_ini);
    const QByteArray registry = Read(m_registry);
    QVERIFY(ini.contains("CdWriterSpeed=8x\n"));
    QVERIFY(registry.contains("PerformCheck="));
    // Three start-and-quit cycles, each with a fresh store, must leave both files unchanged.
    for (int start = 0; start < 3; ++start) {
      TTestStore settings;
      DeclareCorvidaSettings(settings);
      settings.Load();
      QVERIFY(settings.Save());
      QCOMPARE(Read(m_ini), ini);
      QCOMPARE(Read(m_registry), registry);
    }
  }

  void missingAndUnreadableValuesGiveDefaults() {
    // Each value below is either unreadable for its type or empty, and the checks show which of
    // them fall back to the declared default.
    Write(m_ini,
          "[Corvida]\nCount=twelve\nFlag=yes\nEmptyWithDefault=\nEmptyWithoutDefault=\n"
          "When=someday\n");
    Write(m_registry, "[HKEY_CURRENT_USER\\Software\\Orrery.Works\\Corvida\\0.1]\nRegText=\n");
    TTestStore settings;
    settings.Declare(QStringLiteral("Count"), TSettingType::stInteger, TSettingStorage::ssIniFile,
                     3);
    settings.Declare(QStringLiteral("Flag"), TSettingType::stBoolean, TSettingStorage::ssIniFile,
                     true);
    settings.Declare(QStringLiteral("EmptyWithDefault"), TSettingType::stString,
                     TSettingStorage::ssIniFile, QStringLiteral("x"));
    settings.Declare(QStringLiteral("EmptyWithoutDefault"), TSettingType::stString,
                     TSettingStorage::ssIniFile, QString());
    settings.Declare(QStringLiteral("When"), TSettingType::stDate, TSettingStorage::ssIniFile,
                     QDate(2000, 1, 1));
    settings.Declare(QStringLiteral("Missing"), TSettingType::stInteger, TSettingStorage::ssIniFile,
                     9);
    settings.Declare(QStringLiteral("RegFlag"), TSettingType::stBoolean,
                     TSettingStorage::ssRegistry, true);
    settings.Declare(QStringLiteral("RegText"), TSettingType::stString, TSettingStorage::ssRegistry,
                     QStringLiteral("dflt"));
    settings.Load();
    // "twelve" is not an integer, so the default 3 applies.
    QCOMPARE(settings.GetValue(QStringLiteral("Count")), QVariant(3));
    // "yes" is not read as a Boolean, so the default true stays.
    QCOMPARE(settings.GetValue(QStringLiteral("Flag")), QVariant(true));
    // An empty stored string gives the default when there is one, and stays empty otherwise.
    QCOMPARE(settings.GetString(QStringLiteral("EmptyWithDefault")), QStringLiteral("x"));
    QCOMPARE(settings.GetString(QStringLiteral("EmptyWithoutDefault")), QString());
    // "someday" is not a date, so the default date applies.
    QCOMPARE(settings.GetValue(QStringLiteral("When")), QVariant(QDate(2000, 1, 1)));
    QCOMPARE(settings.GetValue(QStringLiteral("Missing")), QVariant(9));
    // RegFlag is absent from its registry section and RegText is empty there, so both take their
    // defaults.
    QCOMPARE(settings.GetValue(QStringLiteral("RegFlag")), QVariant(true));
    QCOMPARE(settings.GetString(QStringLiteral("RegText")), QStringLiteral("dflt"));
  }

  void damagedSettingsFileGivesDefaults_data() {
    QTest::addColumn<QByteArray>("content");
    QByteArray binary;
    // 50000 bytes of a fixed pattern of values below 251.
    for (int i = 0; i < 50000; ++i) binary.append(char(i * 131 % 251));
    QTest::newRow("binary") << binary;
    // 2 << 20 is 2097152 nines in one value, and it does not replace the default "4x".
    QTest::newRow("huge line") << "[Corvida]\nCdWriterSpeed=" + QByteArray(2 << 20, '9') + "\n";
    QTest::newRow("truncated") << QByteArray("[Corvida]\nCdWriterSp");
  }
  void damagedSettingsFileGivesDefaults() {
    QFETCH(QByteArray, content);
    Write(m_ini, content);
    TTestStore settings;
    DeclareCorvidaSettings(settings);
    settings.Load();
    QCOMPARE(settings.GetString(QStringLiteral("CdWriterSpeed")), QStringLiteral("4x"));
    QCOMPARE(settings.GetValue(QStringLiteral("NbCopies")), QVariant(1));
    QCOMPARE(settings.GetValue(QStringLiteral("CdWriterEject")), QVariant(true));
    // Collects whatever the save reports; only the save's success is checked.
    TScriptedUserInterface ui;
    QVERIFY(settings.Save());
    // A fresh store reloads what was saved after the damaged file and still sees the default.
    TTestStore again;
    DeclareCorvidaSettings(again);
    again.Load();
    QCOMPARE(again.GetString(QStringLiteral("CdWriterSpeed")), QStringLiteral("4x"));
  }

  // The file is read normally; saving writes nothing and says why, each time.
  void readOnlySettingsFile() {
    Write(m_ini, "[Corvida]\nCdWriterSpeed=16x\n");
    // Owner and group may read, and nobody may write.
    QVERIFY(QFile::setPermissions(m_ini, QFile::ReadOwner | QFile::ReadGroup));
    TTestStore settings;
    DeclareCorvidaSettings(settings);
    settings.Load();
    QCOMPARE(settings.GetString(QStringLiteral("CdWriterSpeed")), QStringLiteral("16x"));
    settings.SetValue(QStringLiteral("CdWriterSpeed"), QStringLiteral("2x"));
    // PerformCheck is kept in the registry store, so this change would write Registry.ini too.
    settings.SetValue(QStringLiteral("PerformCheck"), false);
    TScriptedUserInterface ui;
    QVERIFY(!settings.Save());
    QVERIFY(!settings.Save());
    // Unlike the failure of a folder, the read-only message is repeated on every save.
    QCOMPARE(ui.Requests.size(), 2);
    QCOMPARE(ui.Requests[0].Kind, TMsgKind::Error);
    QCOMPARE(ui.Requests[0].Text,
             QStringLiteral("\nUnable to save the preferences as the file       \n\n    ") + m_ini +
                 QStringLiteral("\n\n is in read-only mode.    \n"));
    QCOMPARE(Read(m_ini), QByteArray("[Corvida]\nCdWriterSpeed=16x\n"));
    // Neither file is written, not even the registry file.
    QVERIFY(!QFile::exists(m_registry));
    // Restores write access so the next init can clear the folder.
    QFile::setPermissions(m_ini, QFile::ReadOwner | QFile::WriteOwner);
  }

  // A folder that cannot be written: the failure is shown once, until a save succeeds.
  void unwritableFolder_data() {
    QTest::addColumn<bool>("byPermissions");
    QTest::newRow("folder replaced by a file") << false;
    QTest::newRow("folder without write permission") << true;
  }
  void unwritableFolder() {
    QFETCH(bool, byPermissions);
    const QString folder = m_config.filePath(QStringLiteral("Corvida"));
    TTestStore settings;
    DeclareCorvidaSettings(settings);
    settings.Load();
    auto breakFolder = [&] {
      if (byPermissions) {
        // Takes away the owner's write permission on the folder.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
      } else {
        QVERIFY(QDir(folder).removeRecursively());
        // A plain file now stands where the folder should be.
        Write(folder, "not a folder");
      }
    };
    auto mendFolder = [&] {
      if (byPermissions) {
        QVERIFY(
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
      } else {
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
      }
    };
    breakFolder();
    // When permissions do not hold this user back, no save can fail, so the folder is restored and
    // the test is skipped.
    if (byPermissions && QFileInfo(folder).isWritable()) {
      mendFolder();
      QSKIP("permissions do not bind this user (root)");
    }
    TScriptedUserInterface ui;
    QVERIFY(!settings.Save());
    QVERIFY(!settings.Save());
    // Two failed saves in a row give a single message.
    QCOMPARE(ui.Requests.size(), 1);
    QVERIFY(
        ui.Requests[0].Text.contains(QStringLiteral("Unable to save the preferences in the file")));
    QVERIFY(ui.Requests[0].Text.contains(m_ini));
    mendFolder();
    // A successful save resets the reporting, so the next failure is shown again.
    QVERIFY(settings.Save());
    breakFolder();
    QVERIFY(!settings.Save());
    QCOMPARE(ui.Requests.size(), 2);
    // Leaves the folder usable for later tests.
    mendFolder();
  }

  void settingsFolderFallsBackToTheDataFolder() {
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    const QString file = m_config.filePath(QStringLiteral("plain-file"));
    Write(file, "x");
    // A configuration home that is a plain file cannot hold the settings folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(file));
    const QString folder = Folders::SettingsFolder();
    // The variable is restored before the comparison, so a failed comparison does not affect later
    // tests.
    qputenv("XDG_CONFIG_HOME", previous);
    QCOMPARE(folder, Folders::DataFolder());
  }

  void registryStrings() {
    // Nothing is stored yet, so the result is an empty string.
    QCOMPARE(GetRegistryString(TRootKeys::rkHKEY_CURRENT_USER,
                               QStringLiteral("Software\\Orrery.Works\\Corvida"),
                               QStringLiteral("CdWriterSelected")),
             QString());
    // Blanks around the value and backslashes around the key are stripped on writing.
    QVERIFY(SetRegistryString(
        TRootKeys::rkHKEY_CURRENT_USER, QStringLiteral("\\Software\\Orrery.Works\\Corvida\\"),
        QStringLiteral("CdWriterSelected"), QStringLiteral("  L2Rldi9zcjA= ")));
    // Reading ignores case in both the key and the name.
    QCOMPARE(GetRegistryString(TRootKeys::rkHKEY_CURRENT_USER,
                               QStringLiteral("software\\orrery.works\\corvida"),
                               QStringLiteral("cdwriterselected")),
             QStringLiteral("L2Rldi9zcjA="));
    // The section header keeps the key's written spelling and drops the outer backslashes.
    QVERIFY(Read(m_registry).startsWith("[HKEY_CURRENT_USER\\Software\\Orrery.Works\\Corvida]\n"));
  }

  // The sound events kept in the store: attach, defaults, read (with the fall-backs of the
  // events), write.
  void soundEvents() {
    TSoundEvents events;
    events.RegisterStandardEvents();
    // An uppercase extension is still accepted as a WAV file, as the checks below show.
    const QString ownWav = m_config.filePath(QStringLiteral("mine.WAV"));
    QVERIFY(QFile::copy(events.Find(QStringLiteral("SndSuccess"))->DefaultFileName, ownWav));
    // A text file named like a sound, which must be rejected.
    Write(ownWav + QStringLiteral(".txt"), "not a sound");
    Write(m_ini,
          "[Corvida]\nSoundsEnabled=0\nSndSuccessUseIt=1\nSndSuccessFile=" + ownWav.toUtf8() +
              "\nSndFailureUseIt=1\nSndFailureFile=/nowhere/gone.wav\n"
              "SndDiscRequiredUseIt=1\nSndDiscRequiredFile=" +
              ownWav.toUtf8() + ".txt\n");
    TTestStore settings;
    DeclareCorvidaSettings(settings);
    // AttachSettings declares a UseIt and a File setting for each event, as the Find checks show.
    events.AttachSettings(settings);
    QVERIFY(settings.Find(QStringLiteral("SndNoNewVersionUseIt")));
    QVERIFY(settings.Find(QStringLiteral("SndNoNewVersionFile")));
    // Each event supplies its defaults: a default file, and whether the event is used.
    events.RegisterDefaults(settings);
    QCOMPARE(settings.GetDefault(QStringLiteral("SndAddMpegEndedUseIt")), QVariant(false));
    QCOMPARE(settings.GetDefault(QStringLiteral("SndSuccessFile")).toString(),
             events.Find(QStringLiteral("SndSuccess"))->DefaultFileName);
    settings.Load();
    // The store is loaded before the events read from it.
    events.ReadSettings(settings);

    // SoundsEnabled=0 turns sounds off as a whole, while each event keeps its own UseIt.
    QVERIFY(!events.Enabled());
    const TSoundItem* success = events.Find(QStringLiteral("SndSuccess"));
    QCOMPARE(success->FileName, ownWav);
    QVERIFY(success->UseIt);
    // The WAV file's data is read into memory.
    QVERIFY(!success->Content.isEmpty());
    // A stored file that is gone, or not a WAV file, keeps the default file, switched off.
    for (const char* name : {"SndFailure", "SndDiscRequired"}) {
      const TSoundItem* item = events.Find(QString::fromLatin1(name));
      QCOMPARE(item->FileName, item->DefaultFileName);
      QVERIFY(!item->UseIt);
    }
    // Events never stored take their defaults.
    QVERIFY(!events.Find(QStringLiteral("SndAddMpegEnded"))->UseIt);
    QVERIFY(events.Find(QStringLiteral("SndNewVersion"))->UseIt);

    events.SetEnabled(true);
    // Assigning an empty file name clears that event's file.
    events.AssignFile(QStringLiteral("SndNewVersion"), QString());
    // The events write back into the store, which then saves them to Corvida.ini.
    events.WriteSettings(settings);
    TScriptedUserInterface ui;
    QVERIFY(settings.Save());
    const TIniFile ini(m_ini);
    QCOMPARE(ini.ReadString(QStringLiteral("Corvida"), QStringLiteral("SoundsEnabled")),
             QStringLiteral("1"));
    QCOMPARE(ini.ReadString(QStringLiteral("Corvida"), QStringLiteral("SndFailureUseIt")),
             QStringLiteral("0"));
    // The "?" default shows that the key exists with an empty value.
    QCOMPARE(ini.ReadString(QStringLiteral("Corvida"), QStringLiteral("SndNewVersionFile"),
                            QStringLiteral("?")),
             QString());
    // The user's own file is kept as stored.
    QCOMPARE(ini.ReadString(QStringLiteral("Corvida"), QStringLiteral("SndSuccessFile")), ownWav);
  }
};

// Runs with a core application only; the moc include builds the Q_OBJECT class declared in this
// file.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
