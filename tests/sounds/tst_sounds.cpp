/*
 * Tests the sound-event table: eleven standard events registered and loaded from shipped files,
 * playing by numeric code, switching sound off, assigning a user file, and falling back to
 * defaults. A recording backend stands in for audio output and appends each played name, or
 * 'stop', to a list the fixture owns, so tests assert on what would have played. Before each test,
 * init builds a fresh TSoundEvents in a fixed order: backend, standard events, then loading.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "platform/Folders.h"
#include "settings/SoundItem.h"

namespace {

// Records instead of playing. It holds a pointer to the fixture's list, which must outlive the
// backend.
class TRecordingBackend : public TSoundBackend {
 public:
  explicit TRecordingBackend(QStringList* played) : m_played(played) {}
  void Play(const QString& name, const QByteArray&) override { *m_played << name; }
  void Stop() override { *m_played << "stop"; }

 private:
  QStringList* m_played;
};

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

class TestSounds : public QObject {
  Q_OBJECT

  QStringList played;
  std::unique_ptr<TSoundEvents> events;

 private slots:
  // played is cleared before the new table is built, so the rows expecting no sound also show that
  // setup itself sent nothing to the backend.
  void init() {
    played.clear();
    events = std::make_unique<TSoundEvents>();
    events->SetBackend(std::make_unique<TRecordingBackend>(&played));
    events->RegisterStandardEvents();
    events->LoadAll();
  }

  void shippedSoundsLoad() {
    // Every shipped event must have loaded content and start with its use set to its default.
    QCOMPARE(events->Items().size(), 11);
    for (const TSoundItem& item : events->Items()) {
      QVERIFY2(!item.Content.isEmpty(), qPrintable(item.Name));
      QCOMPARE(item.UseIt, item.DefaultUse);
    }
    QVERIFY(events->Items()[0].FileName.endsWith("/Sounds/magic.wav"));
  }

  // Codes outside the mapped set (0 and 25) play nothing. A mapped event whose default use is off
  // (code 2) stays silent too.
  void playByCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("0 plays nothing") << 0 << QStringList{};
    QTest::newRow("25 plays nothing") << 25 << QStringList{};
    QTest::newRow("3 authoring success") << 3 << QStringList{"SndAuthoringSuccess"};
    QTest::newRow("17 success") << 17 << QStringList{"SndSuccess"};
    QTest::newRow("24 failure") << 24 << QStringList{"SndFailure"};
    QTest::newRow("2 add ended is off by default") << 2 << QStringList{};
    QTest::newRow("21 please confirm") << 21 << QStringList{"SndPleaseConfirm"};
  }
  void playByCode() {
    QFETCH(int, code);
    QFETCH(QStringList, expected);
    events->PlayByCode(code);
    QCOMPARE(played, expected);
  }

  void disabledPlaysNothing() {
    // Switching off sends exactly one stop at once; after that, neither a code nor a name reaches
    // the backend.
    events->SetEnabled(false);
    QCOMPARE(played, QStringList{"stop"});
    events->PlayByCode(3);
    events->PlayLoaded("SndSuccess");
    QCOMPARE(played, QStringList{"stop"});
  }

  // The extension check ignores case. A non-wav extension, an empty file and a file that does not
  // exist are all refused.
  void assignFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("upper-case extension") << "beep.WAV" << QByteArray("RIFF....") << true;
    QTest::newRow("other extension") << "beep.mp3" << QByteArray("ID3") << false;
    QTest::newRow("empty file") << "empty.wav" << QByteArray() << false;
    QTest::newRow("missing file") << "" << QByteArray() << false;
  }
  void assignFile() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QString path = dir.filePath("missing.wav");
    if (!name.isEmpty()) {
      path = dir.filePath(name);
      WriteFile(path, content);
    }
    // The path arrives with blanks around it, and an accepted file must be stored as the bare
    // path. The lookup by 'sndsuccess' shows that names are found regardless of case.
    QCOMPARE(events->AssignFile("SndSuccess", "  " + path + " "), accepted);
    const TSoundItem* item = events->Find("sndsuccess");
    QVERIFY(item);
    QCOMPARE(item->FileName, accepted ? path : QString());
    // A refused file leaves the event with no sound, so SetUseIt cannot switch it on and playing
    // by code never reaches it.
    if (!accepted) {
      QVERIFY(!item->UseIt);
      events->SetUseIt("SndSuccess", true);  // no sound loaded: stays off
      QVERIFY(!item->UseIt);
      events->PlayByCode(5);
      QVERIFY(!played.contains("SndSuccess"));
    }
  }

  // A stored path that no longer exists keeps the default file but leaves the event off, even
  // though the stored setting asked for it to be on.
  void storedFileGoneFallsBackToDefault() {
    const QString defaultFile = events->Find("SndFailure")->FileName;
    events->ReadEvent("SndFailure", true, "/nowhere/old.wav");
    QCOMPARE(events->Find("SndFailure")->FileName, defaultFile);
    QVERIFY(!events->Find("SndFailure")->UseIt);
  }

  void registeringAgainReplaces() {
    // Registering an existing name replaces that entry in place; the count stays eleven and the
    // new description wins.
    events->Register("SndSuccess", "Another", "/x.wav", false);
    QCOMPARE(events->Items().size(), 11);
    QCOMPARE(events->Find("SndSuccess")->Description, QStringLiteral("Another"));
  }
};

QTEST_GUILESS_MAIN(TestSounds)
#include "tst_sounds.moc"
