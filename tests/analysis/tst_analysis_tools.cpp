// The real vcdxminfo on the test media, run by the command manager the way the add-files run
// does it, then the acceptance checks; and the analysis cache next to the files.
#include <QtTest>

#include "TestSupport.h"
#include "exec/CommandsManager.h"
#include "model/CRC.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/LoadSaveVCDxmInfo.h"
#include "vcdimager/ParseMpegAnalysis.h"
#include "vcdimager/UsefulMpeg.h"

namespace {

// What one analysis left behind.
struct TOutcome {
  // The command's parameter, shared with the command: after the run the test reads from it what
  // the command left there, such as Item, SuccessText, FailureText, RejectedNotLast and TooBig.
  std::shared_ptr<TMinfoParam> param;
  // The three flags keep their false defaults unless the completion callback in RunAnalyses runs
  // for this file.
  bool fromCache = false;
  bool succeeded = false;
  bool toolStarted = false;
};

using TParams = QList<std::shared_ptr<TMinfoParam>>;

// One file's parameter. RunAnalyses fills in Index and Total. RelaxedAps picks the relaxed
// access-point analysis, whose cache relaxedCache shows is kept apart in a ".vxr" file.
std::shared_ptr<TMinfoParam> Param(const QString& path, bool relaxed = false) {
  auto p = std::make_shared<TMinfoParam>();
  p->MpegPath = path;
  p->RelaxedAps = relaxed;
  p->Quiet = true;
  return p;
}

// Runs the analyses as one run of the manager that tries every file.
QList<TOutcome> RunAnalyses(const TParams& params) {
  // Each outcome is appended before its command is added, so the callback's index i always names
  // an existing entry. The callbacks capture outcomes and memo by reference; this holds because
  // the function waits for the run to end before it returns.
  QList<TOutcome> outcomes;
  TCommandsManager manager;
  TRecordingMemo memo;
  const int total = static_cast<int>(params.size());
  for (int i = 0; i < total; ++i) {
    // Index counts from 1 and Total is the run's size: with two files the status texts read
    // "[1/2]" and "[2/2]", as cacheReused checks.
    params[i]->Index = i + 1;
    params[i]->Total = total;
    // Only the parameter is set here; the three flags start false.
    outcomes.append({params[i]});
    manager.Add(
        MakeAnalysisCommand(params[i],
                            [&outcomes, &memo, i](TCommandInterface* sender, TExecuteStatus& status,
                                                  bool&, TCommandParam*) {
                              auto* command = static_cast<TCommandVcdXMinfo*>(sender);
                              outcomes[i].fromCache = command->FromCache();
                              outcomes[i].succeeded = status.IsSucceeded();
                              // The memo gathers the command lines the manager records, since
                              // options.CommandLines points at it. A line naming vcdxminfo
                              // therefore means a process was started for this file. Clearing the
                              // memo after each callback keeps one file's lines from counting for
                              // the next. A file served from the cache records no such line and
                              // gets false.
                              outcomes[i].toolStarted = memo.lines.join('\n').contains("vcdxminfo");
                              memo.lines.clear();
                            },
                            {}));
  }
  bool finished = false;
  TRunOptions options;
  // The run name and StopOnFailure false match the add-files run: a failed or refused file does
  // not stop the files after it, which batch relies on.
  options.RunName = QStringLiteral("MpegFilesVcdAddRequest");
  options.StopOnFailure = false;
  // OnAllDone is the only thing that sets finished, and it ignores whether the run succeeded.
  options.OnAllDone = [&](TCommandsManager*, bool) { finished = true; };
  options.CommandLines = &memo;
  manager.Run(std::move(options));
  // The real tool gets two minutes. On a timeout the test fails, cancels the run and waits up to
  // ten more seconds for OnAllDone before the locals captured by the callbacks go out of scope.
  if (!QTest::qWaitFor([&] { return finished; }, 120000)) {
    QTest::qFail("the analysis run did not end", __FILE__, __LINE__);
    manager.Cancel();
    (void)QTest::qWaitFor([&] { return finished; }, 10000);
  }
  return outcomes;
}

// With one parameter the list has one entry; if it were empty, value(0) would give a default
// outcome with a null param.
TOutcome RunOne(const QString& path, bool relaxed = false) {
  const QList<TOutcome> outcomes = RunAnalyses({Param(path, relaxed)});
  return outcomes.value(0);
}

// The old copy is removed first because QFile::copy does not overwrite an existing file. Owner
// read and write are set so that later steps, such as Patch and the append in cacheStale, can
// write to the copy whatever the media's permissions.
bool CopyFile(const QString& from, const QString& to) {
  QFile::remove(to);
  return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

// Overwrites bytes in place: ReadWrite opens the file without truncating it, so the size stays the
// same as long as offset plus length lies within the file. A failed QVERIFY here returns only from
// this helper.
void Patch(const QString& path, qint64 offset, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadWrite));
  QVERIFY(f.seek(offset));
  QCOMPARE(f.write(bytes), bytes.size());
}

}  // namespace

// All slots share m_dir, so a media copy made by one test is reused by the next, together with any
// cache file written next to it.
class TestAnalysisTools : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;

  // Copies the media into m_dir once and returns the copy's path, or an empty string if the copy
  // fails. `as` gives the copy another name, so elementary.m1v runs as elementary.mpg and gets
  // past the name check that refuses it in batch.
  QString Copy(const QString& media, const QString& as = {}) {
    const QString to = m_dir.filePath(as.isEmpty() ? media : as);
    if (!QFile::exists(to)) {
      if (!CopyFile(TestMediaPath(media), to)) return {};
    }
    return to;
  }

 private slots:
  // Every test here runs the real tool, so the whole case stops at once when vcdxminfo cannot be
  // found.
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY2(!VcdImagerTools::Executable(TVcdTool::MpegInfo).isEmpty(), "vcdxminfo not found");
  }

  // Each kind of file: analysed or refused, what was found, and which checks speak up in a
  // PAL VCD 2.0 project that already holds an item.
  void media_data() {
    QTest::addColumn<QString>("media");
    QTest::addColumn<QString>("as");
    QTest::addColumn<QString>("description");  // regular expression for the list description
    QTest::addColumn<QString>("streams");
    // The least number of access points the analysis must report; 0 for stills, audio and refused
    // files.
    QTest::addColumn<int>("minAps");
    // The Order of each finding expected from MpegChecks::Findings, in the order returned; an
    // empty list means the file is accepted without a question.
    QTest::addColumn<QList<int>>("findings");
    QTest::addColumn<QString>("failure");  // a sentence of the failure text

    const QString motion = QStringLiteral("Motion Video - Audio Standard");
    QTest::newRow("PAL VCD 6 s") << "pal_vcd_6s.mpg"
                                 << ""
                                 << R"(^MPEG1, \d+\.\d{3}s, 25fps \(PAL\), 352x288, )" << motion
                                 << 2 << QList<int>{} << "";
    // From the rows below, order 5 is the too-short duration (this clip lasts 2 to 3 seconds,
    // against 4000 ms). Order 13 is the autopadding problem, which warningsOnRealFiles reads as
    // the harmful padding's second finding.
    QTest::newRow("PAL VCD 3 s") << "pal_vcd.mpg"
                                 << ""
                                 << R"(^MPEG1, [23]\.\d{3}s, 25fps \(PAL\), 352x288, )" << motion
                                 << 2 << QList<int>{5} << "";
    QTest::newRow("NTSC VCD") << "ntsc_vcd.mpg"
                              << ""
                              << R"(^MPEG1, [23]\.\d{3}s, 29\.97\d*fps \(NTSC\), 352x240, )"
                              << motion << 2 << QList<int>{5, 10} << "";
    QTest::newRow("PAL SVCD") << "pal_svcd.mpg"
                              << ""
                              << R"(^MPEG2, [23]\.\d{3}s, 25fps \(PAL\), 480x576, )" << motion << 2
                              << QList<int>{5, 9, 12} << "";
    QTest::newRow("VCD still") << "still_vcd_352.mpg"
                               << ""
                               << R"(^MPEG1, 25fps \(PAL\), 352x288, )"
                               << "Still Picture" << 0 << QList<int>{} << "";
    QTest::newRow("hi-res VCD still") << "still_vcd_704.mpg"
                                      << ""
                                      << R"(^MPEG1, 25fps \(PAL\), 704x576, )"
                                      << "Secondary Still Picture" << 0 << QList<int>{} << "";
    QTest::newRow("SVCD still") << "still_svcd_480.mpg"
                                << ""
                                << R"(^MPEG2, 25fps \(PAL\), 480x576, )"
                                << "Still Picture" << 0 << QList<int>{9} << "";
    QTest::newRow("audio only") << "audio_only.mpg"
                                << ""
                                << R"(^MPEG layer2 Stereo, 44100Hz, 224kbps, Audio Standard$)"
                                << "Audio Standard" << 0 << QList<int>{} << "";
    QTest::newRow("harmless padding")
        << "pal_vcd_pack2304.mpg"
        << ""
        << R"(^MPEG1, .*352x288, )" << motion << 2 << QList<int>{5} << "";
    QTest::newRow("harmful padding")
        << "pal_vcd_pack2000.mpg"
        << ""
        << R"(^MPEG1, .*352x288, )" << motion << 2 << QList<int>{5, 13} << "";
    QTest::newRow("cut tail") << "pal_vcd_6s_cut.mpg"
                              << ""
                              << R"(^MPEG1, .*352x288, )" << motion << 2 << QList<int>{} << "";
    // An empty file still counts as analysed, with no failure text, yet it yields four findings
    // and so is refused by AcceptAnalysedMpeg.
    QTest::newRow("empty file") << "empty.mpg"
                                << ""
                                << ""
                                << "" << 0 << QList<int>{1, 5, 6, 7} << "";
    // Refused on the tool's output rather than on the name, since the copy is renamed to .mpg; the
    // failure text carries the tool's advice.
    QTest::newRow("elementary stream")
        << "elementary.m1v"
        << "elementary.mpg"
        << ""
        << "" << 0 << QList<int>{}
        << "check first that it is not an elementary video or elementary audio stream only";
    QTest::newRow("RIFF renamed")
        << "riff_renamed.mpg"
        << ""
        << ""
        << "" << 0 << QList<int>{}
        << "Invalid MPEG file, seems to be a \".dat\" file renamed to \".mpg\"";
    QTest::newRow("2048-byte packs")
        << "pal_mpeg1_2048pack.mpg"
        << ""
        << ""
        << "" << 0 << QList<int>{}
        << "This MPEG file is a program stream whose packets are too large for a (S)VCD.";
  }
  void media() {
    QFETCH(QString, media);
    QFETCH(QString, as);
    QFETCH(QString, description);
    QFETCH(QString, streams);
    QFETCH(int, minAps);
    QFETCH(QList<int>, findings);
    QFETCH(QString, failure);
    const QString path = Copy(media, as);
    QVERIFY(!path.isEmpty());
    // Copies in m_dir are shared between rows and tests, so any cache left by an earlier run is
    // removed first. Otherwise the tool would not start and the toolStarted check would fail.
    QFile::remove(AnalysisCache::FileName(path, false));

    const TOutcome outcome = RunOne(path);
    QVERIFY(outcome.toolStarted);
    TMinfoParam& p = *outcome.param;
    QVERIFY(p.Item);
    const TMpegFile& item = *p.Item;
    const QString name = QFileInfo(path).fileName();
    // A refused file has not succeeded, is not analysed, has a failure text that opens with the
    // quoted file name, and has no cache file written.
    if (!failure.isEmpty()) {
      QVERIFY(!outcome.succeeded);
      QVERIFY(!item.Analysed());
      QVERIFY2(p.FailureText.startsWith(QStringLiteral("\"%1\" analyse failed:\r\r").arg(name)),
               qPrintable(p.FailureText));
      QVERIFY2(p.FailureText.contains(failure), qPrintable(p.FailureText));
      QVERIFY(!QFile::exists(AnalysisCache::FileName(path, false)));
      return;
    }
    QVERIFY(outcome.succeeded);
    QVERIFY(item.Analysed());
    QCOMPARE(p.SuccessText, QStringLiteral("\"%1\" analyse succeeded.").arg(name));
    QVERIFY(p.FailureText.isEmpty());
    QCOMPARE(item.StreamList(), streams);
    // An empty pattern skips the description check.
    if (!description.isEmpty())
      QVERIFY2(QRegularExpression(description).match(item.ListDescription()).hasMatch(),
               qPrintable(item.ListDescription()));
    // Access points: ascending, inside the playing time.
    QVERIFY(item.ApsTimes().Count() >= minAps);
    const int playingMs = item.PlayingTimeMs().toInt();
    for (int i = 0; i < item.ApsTimes().Count(); ++i) {
      QVERIFY(item.ApsTimes()[i] > 0);
      // Each access-point time must be positive and at most one second past the playing time. For
      // example, with a playing time of 6000 ms, 7000 passes and 7001 fails.
      QVERIFY(item.ApsTimes()[i] <= playingMs + 1000);
      // The times must be strictly ascending, so two equal times fail.
      if (i > 0) QVERIFY(item.ApsTimes()[i - 1] < item.ApsTimes()[i]);
    }
    // The item records the size on disk, which the summary's "Size =" line repeats.
    QCOMPARE(item.RealFileSize(), QFileInfo(path).size());
    QVERIFY(QFile::exists(AnalysisCache::FileName(path, false)));

    // One item and one sequence are already in the project. With NbItems at 1 no TV-system offer
    // is made (see Input in the compliance tests); the other fields keep their defaults.
    MpegChecks::TAcceptanceInput input;
    input.NbItems = input.NbSequences = 1;
    QList<int> orders;
    for (const MpegChecks::TFinding& f : MpegChecks::Findings(item, input)) orders << f.Order;
    QCOMPARE(orders, findings);
    TScriptedUserInterface ui;
    // The scripted interface answers every question, so AcceptAnalysedMpeg accepts exactly the
    // files with no finding; the empty file, for one, is refused.
    QCOMPARE(MpegChecks::AcceptAnalysedMpeg(item, input), findings.isEmpty());
  }

  // What the user reads for the two padding cases and a cut tail, and for a short video.
  void warningsOnRealFiles() {
    const TOutcome harmful = RunOne(Copy("pal_vcd_pack2000.mpg"));
    // Both padded files need autopadding bytes, but only the one with 2000-byte packs is flagged
    // as a problem; the 2304-byte one is not.
    QVERIFY(harmful.param->Item->AutoPaddingProblem());
    QVERIFY(harmful.param->Item->AutoPaddingBytes() > 0);
    const TOutcome harmless = RunOne(Copy("pal_vcd_pack2304.mpg"));
    QVERIFY(!harmless.param->Item->AutoPaddingProblem());
    QVERIFY(harmless.param->Item->AutoPaddingBytes() > 0);
    const TOutcome cut = RunOne(Copy("pal_vcd_6s_cut.mpg"));
    // A cut tail leaves no bad-packets report.
    QVERIFY(cut.param->Item->BadPacketsReport().isEmpty());

    MpegChecks::TAcceptanceInput input;
    // NbSequences keeps its default here.
    input.NbItems = 1;
    const QList<MpegChecks::TFinding> findings = MpegChecks::Findings(*harmful.param->Item, input);
    // Order 5, the short duration, comes first, so the autopadding text is at index 1.
    QCOMPARE(findings.size(), 2);  // the clip is also too short
    QCOMPARE(findings[1].Text,
             QStringLiteral("   This MPEG file requires autopadding... you may (nothing sure) be "
                            "unable to play it correctly on your home DVD Player. This potential "
                            "problem is related only to the MPEG encoder you used.   \r\r"));
    // Records the dialog that AcceptAnalysedMpeg raises below.
    TScriptedUserInterface ui;

    const TOutcome shortClip = RunOne(Copy("pal_vcd.mpg"));
    QVERIFY(!MpegChecks::AcceptAnalysedMpeg(*shortClip.param->Item, input));
    // The refusal on the short duration ends the checks after a single dialog.
    QCOMPARE(ui.Requests.size(), 1);
    // Four digits of milliseconds: a clip of 2 to 3 seconds gives, for example, 2970, as
    // durationText shows with "2.970911".
    QVERIFY(QRegularExpression(R"(^\r"pal_vcd\.mpg"\r\r   The duration of this MPEG file is too )"
                               R"(short \( \d{4} < 4000 milliseconds\)   \r\r$)")
                .match(ui.Requests[0].Text)
                .hasMatch());
  }

  // The tools page's lines for a real file.
  void summaryLines() {
    const QString path = Copy("pal_vcd_6s.mpg");
    const TOutcome outcome = RunOne(path);
    const QStringList lines = AnalysisSummaryLines(*outcome.param->Item);
    QCOMPARE(lines.size(), 7);
    QVERIFY(lines[0].startsWith("MPEG1, PlayingTime="));
    QVERIFY(lines[0].endsWith(" packets"));
    QVERIFY(lines[2].startsWith("Video Stream: Motion Video, 352x288, 25fps (PAL), "));
    QVERIFY(lines[3].startsWith("Audio Stream: Audio Standard MPEG layer2 "));
    QCOMPARE(lines[5], QStringLiteral("CRC = ") + Crc::FileFingerprint(path));
    QCOMPARE(lines[6], QStringLiteral("Size = %1").arg(QFileInfo(path).size()));
  }

  // A second analysis of the same file comes from the cache and starts no process; the cache
  // gives the same item.
  void cacheReused() {
    // A directory of its own, so that no cache left beside the shared m_dir copies can be found.
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mpg");
    QVERIFY(CopyFile(TestMediaPath("pal_vcd_6s.mpg"), path));
    QList<bool> waiting;
    auto first = Param(path);
    // Records each time the waiting indicator is turned on or off.
    first->Environment.WaitingIndicator = [&](bool on) { waiting << on; };
    const TOutcome run = RunAnalyses({first}).value(0);
    QVERIFY(run.toolStarted && !run.fromCache);
    QCOMPARE(waiting, QList<bool>({true, false}));  // a file above 500 KiB
    // The cache sits next to the file, under the file's name plus ".vxm".
    QVERIFY(QFile::exists(path + ".vxm"));

    waiting.clear();
    QStringList status;
    auto second = Param(path);
    // Two parameters for the same file in one run; both must be served from the cache the first
    // run wrote.
    auto other = Param(path);
    for (const auto& p : {second, other}) {
      p->Environment.WaitingIndicator = [&](bool on) { waiting << on; };
      p->Environment.StatusText = [&](const QString& s) { status << s; };
    }
    const QList<TOutcome> again = RunAnalyses({second, other});
    for (const TOutcome& o : again) {
      QVERIFY(o.fromCache);
      QVERIFY(!o.toolStarted);
      QVERIFY(o.succeeded);
      // The cached item must match the analysed one, line for line in the summary and access point
      // for access point.
      QCOMPARE(AnalysisSummaryLines(*o.param->Item), AnalysisSummaryLines(*first->Item));
      QCOMPARE(o.param->Item->ApsTimes().Values(), first->Item->ApsTimes().Values());
    }
    // Loads from the cache never turn the indicator on, even for this file above 500 KiB.
    QVERIFY(waiting.isEmpty());
    // The status text is still sent for each file, with its position in the run.
    QCOMPARE(status, QStringList({"[1/2] - Scanning clip.mpg...", "[2/2] - Scanning clip.mpg..."}));
  }

  // What makes a cached analysis stale.
  void cacheStale_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("reused");
    // Each row changes either the cache text or the MPEG file after a first analysis, then states
    // whether the second run may still use the cache.
    QTest::newRow("nothing") << "nothing" << true;
    QTest::newRow("analysis line edited") << "edit line" << false;
    QTest::newRow("integrity line removed") << "drop integrity" << false;
    QTest::newRow("empty cache file") << "empty cache" << false;
    // From these rows: 16 bytes changed at offset 70000, past 65536, leave the cache usable, while
    // one byte changed at 30000 or 2324 bytes appended make it stale.
    QTest::newRow("bytes beyond 64 KiB changed") << "patch far" << true;
    QTest::newRow("byte within 64 KiB changed") << "patch near" << false;
    QTest::newRow("size changed") << "append" << false;
  }
  void cacheStale() {
    QFETCH(QString, change);
    QFETCH(bool, reused);
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mpg");
    const QString cache = path + ".vxm";
    QVERIFY(CopyFile(TestMediaPath("pal_vcd_6s.mpg"), path));
    // The first run must start the tool and write the cache that the row then changes.
    QVERIFY(RunOne(path).toolStarted);

    QFile file(cache);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The cache text is read and written back in every row, "nothing" included, so rewriting the
    // cache file with the same text does not by itself make it stale.
    QByteArray text = file.readAll();
    file.close();
    if (change == "edit line") {
      QVERIFY(text.contains("<packets>"));
      // Edits a value of the analysis but keeps the integrity line, which no longer matches, so
      // the cache is not used.
      text.replace("<packets>", "<packets>1");
    } else if (change == "drop integrity") {
      // Cuts the text from the last "<!-- integrity" to the end; a cache without that line is not
      // used either.
      text.truncate(text.lastIndexOf("<!-- integrity"));
    } else if (change == "empty cache") {
      text.clear();
    } else if (change == "patch far") {
      Patch(path, 70000, QByteArray(16, '\x55'));
    } else if (change == "patch near") {
      Patch(path, 30000, QByteArray(1, '\x55'));
    } else if (change == "append") {
      QFile mpeg(path);
      QVERIFY(mpeg.open(QIODevice::Append));
      // Appending 2324 zero bytes changes the file's size, which on its own makes the cache stale.
      mpeg.write(QByteArray(2324, '\0'));
    }
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();

    const TOutcome second = RunOne(path);
    // A reused cache means no tool process, and a stale one means the tool runs again.
    QCOMPARE(second.fromCache, reused);
    QCOMPARE(second.toolStarted, !reused);
    // A stale cache is replaced by a fresh one.
    QVERIFY(!AnalysisCache::Load(path, false).isEmpty());
  }

  // Relaxed access points have their own cache file, and the two never stand in for each other.
  void relaxedCache() {
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mpg");
    QVERIFY(CopyFile(TestMediaPath("pal_vcd_6s.mpg"), path));
    // A relaxed analysis writes only the ".vxr" cache; the normal analysis that follows does not
    // take it and starts the tool.
    QVERIFY(RunOne(path, true).toolStarted);
    QVERIFY(QFile::exists(path + ".vxr"));
    QVERIFY(!QFile::exists(path + ".vxm"));
    QVERIFY(RunOne(path, false).toolStarted);
    QVERIFY(QFile::exists(path + ".vxm"));
    // Once both caches exist, each mode is served from its own file.
    QVERIFY(RunOne(path, true).fromCache);
    QVERIFY(RunOne(path, false).fromCache);
    // The relaxed cache carries a marker of its mode.
    QVERIFY(AnalysisCache::Load(path, true).join('\n').contains("<!-- relaxed aps -->"));
  }

  // A cache that cannot be written, or that the user turned off, is skipped without a word.
  void cacheNotWritten() {
    QTemporaryDir dir;
    const QString path = dir.filePath("clip.mpg");
    QVERIFY(CopyFile(TestMediaPath("still_vcd_352.mpg"), path));
    // A folder where the cache file would go: nothing can be written there (even as root).
    QVERIFY(QDir(dir.path()).mkdir("clip.mpg.vxm"));
    TScriptedUserInterface ui;
    // With the cache path taken by a folder, both runs start the tool and neither reads a cache,
    // yet both succeed and no dialog is raised.
    for (int run = 0; run < 2; ++run) {
      const TOutcome o = RunOne(path);
      QVERIFY(o.succeeded && o.toolStarted && !o.fromCache);
      QVERIFY(o.param->Item->Analysed());
    }
    QVERIFY(ui.Requests.isEmpty());

    const QString other = dir.filePath("other.mpg");
    QVERIFY(CopyFile(TestMediaPath("still_vcd_352.mpg"), other));
    auto p = Param(other);
    // NoMpegAnalyseStorage turns caching off: the analysis succeeds and no ".vxm" file appears.
    p->Environment.NoMpegAnalyseStorage = true;
    const TOutcome o = RunAnalyses({p}).value(0);
    QVERIFY(o.succeeded && o.param->Item->Analysed());
    QVERIFY(!QFile::exists(other + ".vxm"));
  }

  // A batch tries every file; a file refused by its name starts nothing and, when more files
  // follow, says so for the "Do you want to continue ?" question.
  void batch() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.mpg");
    const QString b = dir.filePath("b.m1v");
    const QString c = dir.filePath("c.mpg");
    QVERIFY(CopyFile(TestMediaPath("still_vcd_352.mpg"), a));
    QVERIFY(CopyFile(TestMediaPath("elementary.m1v"), b));
    QVERIFY(CopyFile(TestMediaPath("riff_renamed.mpg"), c));
    // b.m1v is refused by its extension, so no item is made and no process starts. RejectedNotLast
    // is set on it because c follows. c is refused by the tool rather than by its name, and as the
    // last file it leaves that flag unset.
    const QList<TOutcome> o = RunAnalyses({Param(a), Param(b), Param(c)});
    QCOMPARE(o.size(), 3);
    QVERIFY(o[0].succeeded && o[0].param->Item->Analysed());
    QVERIFY(!o[1].param->Item);
    QVERIFY(o[1].param->RejectedNotLast);
    QVERIFY(!o[1].toolStarted);
    QVERIFY(!o[2].succeeded && o[2].toolStarted);
    QVERIFY(!o[2].param->RejectedNotLast);
  }

  // Files above 1100 MiB are refused before the tool runs, with the "Cut" help link.
  void tooBig() {
    // The limit falls between 1101 MiB less one byte, which is not too big, and 1101 MiB, which
    // is.
    QVERIFY(!TCommandVcdXMinfo::IsTooBig(1100LL * 1024 * 1024 + 1024 * 1024 - 1));
    QVERIFY(TCommandVcdXMinfo::IsTooBig(1101LL * 1024 * 1024));
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.mpg");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // resize makes a sparse file of 1101 MiB without writing the data.
    QVERIFY(f.resize(1101LL * 1024 * 1024));  // sparse
    f.close();
    TScriptedUserInterface ui;
    QList<bool> waiting;
    auto p = Param(path);
    p->Environment.WaitingIndicator = [&](bool on) { waiting << on; };
    const TOutcome o = RunAnalyses({p}).value(0);
    QVERIFY(!o.toolStarted && !o.succeeded);
    // Refused: the item stays unanalysed (it may be a restored project's item on loan).
    QVERIFY(p->TooBig);
    // Item may be null here; if it is present, it stays unanalysed.
    QVERIFY(!p->Item || !p->Item->Analysed());
    // The waiting indicator goes on and off even though the file is refused before the tool runs.
    QCOMPARE(waiting, QList<bool>({true, false}));
    QCOMPARE(ui.Requests.size(), 1);
    QCOMPARE(ui.Requests[0].HelpPage, QStringLiteral("Cut"));
    // The refusal quotes the full path and gives the size, 1101, in MB.
    QCOMPARE(
        ui.Requests[0].Text,
        QStringLiteral("\"%1\":    \r\r1101 MB:    This MPEG file is too big.      \r    Click "
                       "on the \"Help\" link below to have an example on how to cut MPEG "
                       "files.      ")
            .arg(path));
  }
};

QTEST_GUILESS_MAIN(TestAnalysisTools)
#include "tst_analysis_tools.moc"
