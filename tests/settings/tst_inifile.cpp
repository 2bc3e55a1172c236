#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "settings/IniFile.h"

class TestIniFile : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

  QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

 private slots:
  void initTestCase() { QVERIFY(m_dir.isValid()); }

  void roundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("plainOnDisk");  // written exactly as it is
    QTest::newRow("backslashes") << "C:\\Video CD\\disc\\" << true;
    QTest::newRow("printf marks") << "%s of %d at 100%" << true;
    QTest::newRow("commas") << "a,b,,c," << true;
    QTest::newRow("equals signs") << "key=value==x=" << true;
    QTest::newRow("semicolon") << ";not a comment" << true;
    QTest::newRow("section-like") << "[Corvida]" << true;
    QTest::newRow("UTF-8") << "Vidéo – 日本語 ✓" << true;
    QTest::newRow("backslash n as text") << "a\\nb\\\\c\\x41" << true;
    QTest::newRow("inner quotes") << "say \"hi\" now" << true;
    QTest::newRow("trailing quote") << "ends with \"" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("leading blanks") << "   lead" << false;
    QTest::newRow("trailing blanks") << "trail   " << false;
    QTest::newRow("tabs at both ends") << "\tboth\t" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("quoted") << "\"quoted\"" << false;
    QTest::newRow("lone quote") << "\"" << false;
    QTest::newRow("blanks and backslashes") << " C:\\new\\ " << false;
    QTest::newRow("line breaks") << "one\ntwo\r\nthree\r" << false;
    QTest::newRow("control character") << QString::fromLatin1("bell\x07") << false;
  }
  void roundTrip() {
    QFETCH(QString, value);
    QFETCH(bool, plainOnDisk);
    const QString path = Path("roundtrip.ini");
    QFile::remove(path);
    TIniFile out(path);
    QVERIFY(out.WriteString(QStringLiteral("Corvida"), QStringLiteral("Value"), value));
    QVERIFY(
        out.WriteString(QStringLiteral("Corvida"), QStringLiteral("Next"), QStringLiteral("1")));
    QVERIFY(out.Save());
    const QByteArray disk = Read(path);
    QCOMPARE(disk.contains("\nValue=" + value.toUtf8() + "\n"), plainOnDisk);
    // Whatever the value, it stays one line and the next key is intact.
    QCOMPARE(disk.count('\n'), 3);
    const TIniFile in(path);
    QCOMPARE(in.ReadString(QStringLiteral("corvida"), QStringLiteral("VALUE"), QStringLiteral("?")),
             value);
    QCOMPARE(in.ReadString(QStringLiteral("Corvida"), QStringLiteral("Next")), QStringLiteral("1"));
  }

  // Other people's lines survive a write: comments, other sections, unknown keys.
  void keepsWhatItDoesNotOwn() {
    const QString path = Path("keep.ini");
    Write(path,
          "; written by hand\r\n[Corvida]\r\nCdWriterSpeed = 8x \r\nStray line\r\n\r\n"
          "[Other]\r\nKey=Value\r\n");
    TIniFile ini(path);
    QCOMPARE(ini.ReadString(QStringLiteral("Corvida"), QStringLiteral("cdwriterspeed")),
             QStringLiteral("8x"));
    QVERIFY(ini.WriteString(QStringLiteral("CORVIDA"), QStringLiteral("NbCopies"),
                            QStringLiteral("2")));
    QVERIFY(ini.WriteString(QStringLiteral("Corvida"), QStringLiteral("CDWRITERSPEED"),
                            QStringLiteral("4x")));
    QVERIFY(ini.WriteString(QStringLiteral("New"), QStringLiteral("A"), QStringLiteral("b")));
    QVERIFY(ini.Save());
    QCOMPARE(Read(path),
             QByteArray("; written by hand\n[Corvida]\nCdWriterSpeed=4x\nStray line\nNbCopies=2\n\n"
                        "[Other]\nKey=Value\n\n[New]\nA=b\n"));
  }

  // A file read and written back is the same file, byte for byte, however often: a start
  // and a quit must not grow it by a blank line each.
  void saveAfterLoadIsIdentical_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("as the program writes it") << QByteArray(
        "[Corvida]\nCdWriterSpeed=4x\nTempFolder=\"  /tmp/a b \"\n\n"
        "[HKEY_CURRENT_USER\\Software\\Orrery.Works\\Corvida\\0.1]\n"
        "PerformCheck=1\n");
    QTest::newRow("blank lines at the end") << QByteArray("[A]\nx=1\n\n\n");
    QTest::newRow("comments and stray lines")
        << QByteArray("; by hand\n\n[A]\n# note\nx=1\nstray\n\n\n[B]\ny=\n");
    QTest::newRow("lines before the first section") << QByteArray("lead\nk=v\n[A]\nx=1\n");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("one blank line") << QByteArray("\n");
  }
  void saveAfterLoadIsIdentical() {
    QFETCH(QByteArray, content);
    const QString path = Path("identical.ini");
    Write(path, content);
    for (int cycle = 0; cycle < 3; ++cycle) {
      TIniFile ini(path);
      QVERIFY(ini.Save());
      QCOMPARE(Read(path), content);
    }
    // A value written over an existing one changes that line only.
    TIniFile ini(path);
    if (ini.ValueExists(QStringLiteral("A"), QStringLiteral("x"))) {
      QVERIFY(ini.WriteString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")));
      QVERIFY(ini.Save());
      QCOMPARE(Read(path), QByteArray(content).replace("x=1\n", "x=2\n"));
    }
  }

  // Whatever the bytes, what a load makes of them saves to text that loads back to the same
  // text, in both modes. A byte-order mark means one only at the very start of a file.
  void saveAfterLoadIsStable_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("tabs around an inner mark") << QByteArray("\t\xEF\xBB\xBF\t");
    QTest::newRow("mark, then tabs around a mark") << QByteArray("\xEF\xBB\xBF\t\xEF\xBB\xBF\t");
    QTest::newRow("two marks, then tabs") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\t\t");
    QTest::newRow("two marks, then an entry") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\t=x\n");
    QTest::newRow("mark after a blank line") << QByteArray("\n\xEF\xBB\xBF\t\n[A]\nx=1\n");
    QTest::newRow("mark before a header") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[A]\nx=1\n");
    QTest::newRow("mark as a key") << QByteArray("\t\xEF\xBB\xBF\t=\t\xEF\xBB\xBF\t\n");
  }
  void saveAfterLoadIsStable() {
    QFETCH(QByteArray, content);
    for (const TIniFile::TValueMode mode :
         {TIniFile::TValueMode::Quoted, TIniFile::TValueMode::Raw}) {
      TIniFile ini(mode);
      ini.Parse(content);
      const QByteArray once = ini.Serialize();
      TIniFile again(mode);
      again.Parse(once);
      QCOMPARE(again.Serialize(), once);
    }
  }

  void refusesNamesTheFormatCannotHold_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("key with =") << "Corvida"
                                << "a=b";
    QTest::newRow("key with line break") << "Corvida"
                                         << "a\nb";
    QTest::newRow("key like a section") << "Corvida"
                                        << "[x]";
    QTest::newRow("blank key") << "Corvida"
                               << "  ";
    QTest::newRow("section with ]") << "Cor]vida"
                                    << "Key";
    QTest::newRow("section with line break") << "Cor\nvida"
                                             << "Key";
  }
  void refusesNamesTheFormatCannotHold() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    TIniFile ini;
    QVERIFY(!ini.WriteString(section, key, QStringLiteral("v")));
    QCOMPARE(ini.Serialize(), QByteArray());
  }

  // Damaged files are read as far as they go, without a crash; what is damaged reads as
  // missing.
  void damagedFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("good");  // the value of [Corvida] Good, "" when lost
    QByteArray binary;
    for (int i = 0; i < 100000; ++i) binary.append(char((i * 2654435761u) >> 13));
    QTest::newRow("binary") << binary << "";
    QTest::newRow("binary, then good lines") << binary + "\n[Corvida]\nGood=yes\n"
                                             << "yes";
    QTest::newRow("huge line") << "[Corvida]\nHuge=" + QByteArray(3 << 20, 'x') + "\nGood=yes\n"
                               << "yes";
    QTest::newRow("NUL inside a line") << QByteArray("[Corvida]\nGood=y\0es\n", 20) << "";
    QTest::newRow("truncated") << QByteArray("[Corvida]\nGood=yes\nOther=\"unfinish") << "yes";
    QTest::newRow("truncated header") << QByteArray("[Corv") << "";
    QTest::newRow("bad UTF-8") << QByteArray("[Corvida]\nGood=yes\nName=\xff\xfe\xc3\n") << "yes";
    QTest::newRow("byte-order mark, lone CRs")
        << QByteArray("\xEF\xBB\xBF[Corvida]\rGood=yes\r") << "yes";
    QTest::newRow("duplicates: the first wins")
        << QByteArray("[Corvida]\nGood=yes\n[corvida]\nGOOD=no\n") << "yes";
  }
  void damagedFiles() {
    QFETCH(QByteArray, content);
    QFETCH(QString, good);
    const QString path = Path("damaged.ini");
    Write(path, content);
    TIniFile ini(path);
    QCOMPARE(ini.ReadString(QStringLiteral("Corvida"), QStringLiteral("Good")), good);
    // A damaged file can still take new values and be written back.
    QVERIFY(
        ini.WriteString(QStringLiteral("Corvida"), QStringLiteral("Added"), QStringLiteral("1")));
    QVERIFY(ini.Save());
    const TIniFile again(path);
    QCOMPARE(again.ReadString(QStringLiteral("Corvida"), QStringLiteral("Added")),
             QStringLiteral("1"));
    QCOMPARE(again.ReadString(QStringLiteral("Corvida"), QStringLiteral("Good")), good);
  }

  void deleteKeyAndSections() {
    TIniFile ini;
    ini.Parse("[A]\nx=1\nX=2\ny=3\n[B]\nz=4\n");
    QVERIFY(ini.DeleteKey(QStringLiteral("a"), QStringLiteral("x")));
    QVERIFY(!ini.DeleteKey(QStringLiteral("a"), QStringLiteral("x")));
    QCOMPARE(ini.Keys(QStringLiteral("A")), QStringList{QStringLiteral("y")});
    ini.EraseSection(QStringLiteral("b"));
    QCOMPARE(ini.Sections(), QStringList{QStringLiteral("A")});
  }

  // A failed save leaves the old file as it was.
  void failedSaveKeepsTheOldFile() {
    const QString folder = Path("gone");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Corvida.ini");
    Write(path, "[Corvida]\nKeep=1\n");
    TIniFile ini(path);
    ini.WriteString(QStringLiteral("Corvida"), QStringLiteral("Keep"), QStringLiteral("2"));
    QVERIFY(QDir(folder).removeRecursively());
    Write(folder, "a file where the folder was");
    QString error;
    QVERIFY(!ini.Save(&error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(Read(folder), QByteArray("a file where the folder was"));
  }

  // A settings or language file that is a named pipe, a device or larger than the limit is
  // refused (Load is false, the table empty) without blocking or reading it.
  void unboundedFilesRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("device") << "/dev/zero";
    QTest::newRow("past the size limit") << "large";
  }
  void unboundedFilesRefused() {
    QFETCH(QString, kind);
    QString path = Path("unbounded.ini");
    QFile::remove(path);
    if (kind == QLatin1String("fifo")) {
      QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("large")) {
      Write(path, "[Corvida]\nKeep=1\n");
      QFile f(path);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.resize(TIniFile::MaxFileSize + 1));  // sparse
    } else {
      path = kind;
    }
    TIniFile ini;
    QVERIFY(!ini.Load(path));
    QVERIFY(ini.Sections().isEmpty());
    QFile::remove(Path("unbounded.ini"));
  }

  // 40,000 sections read, looked up and written (they took 28 s to read when each header
  // searched all sections before it; bench/settings times it); a language file is read by the
  // same reader.
  void manySectionsAreLinear() {
    QByteArray text;
    const int count = 40000;
    for (int i = 0; i < count; ++i) text += "[Section" + QByteArray::number(i) + "]\nKey=v\n";
    text += "[section0]\nOther=w\n";  // a repeated header continues the first section
    TIniFile ini;
    ini.Parse(text);
    QCOMPARE(ini.Sections().size(), count);
    for (int i = 0; i < count; i += 97)
      QCOMPARE(ini.ReadString(QStringLiteral("SECTION%1").arg(i), QStringLiteral("key")),
               QStringLiteral("v"));
    QCOMPARE(ini.ReadString(QStringLiteral("Section0"), QStringLiteral("Other")),
             QStringLiteral("w"));
    for (int i = 0; i < count; ++i)
      QVERIFY(ini.WriteString(QStringLiteral("New%1").arg(i), QStringLiteral("K"),
                              QStringLiteral("x")));
    ini.EraseSection(QStringLiteral("section1"));
    QVERIFY(!ini.ValueExists(QStringLiteral("Section1"), QStringLiteral("Key")));
    QCOMPARE(ini.ReadString(QStringLiteral("Section2"), QStringLiteral("Key")),
             QStringLiteral("v"));
    QCOMPARE(ini.ReadString(QStringLiteral("new39999"), QStringLiteral("k")), QStringLiteral("x"));
    // How long it takes is a benchmark's matter (bench/settings); a loaded machine must not
    // fail this test.
  }

  // On a full disk the settings file stays as it was and the reason is told.
  void saveOnFullDiskKeepsTheOldFile() {
    TSmallDisk disk(64);
    if (!disk.Mounted()) QSKIP("mounting a small tmpfs needs root");
    const QString path = disk.Path(QStringLiteral("Corvida.ini"));
    Write(path, "[Corvida]\nKeep=1\n");
    TIniFile ini(path);
    for (int i = 0; i < 2000; ++i)
      ini.WriteString(QStringLiteral("Section%1").arg(i), QStringLiteral("Key"),
                      QStringLiteral("a value long enough to fill a few pages"));
    disk.Fill(4096);
    QString error;
    QVERIFY(!ini.Save(&error));
    QVERIFY2(error.contains(QLatin1String("No space left on device")), qPrintable(error));
    QCOMPARE(Read(path), QByteArray("[Corvida]\nKeep=1\n"));
    QCOMPARE(QDir(disk.Path()).entryList({QStringLiteral("Corvida.ini*")}, QDir::Files),
             QStringList{"Corvida.ini"});
  }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
