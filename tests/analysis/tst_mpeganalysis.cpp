// The analysis command without a process: recorded vcdxminfo output fed through its line filter,
// then its end, the parser and the result texts, exactly as a run would.
#include <QtTest>

#include "TestSupport.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/ParseMpegAnalysis.h"

namespace {

// Bundles one analysis command with the parameter block it shares and a log that gathers both the
// command's log callback output and the filtered lines that survive. Tests read param, log and
// command after a replay.
struct TReplay {
  // Shared with the command, so the item and the success or failure texts that the command fills
  // in can be read back here afterwards.
  std::shared_ptr<TMinfoParam> param = std::make_shared<TMinfoParam>();
  // Fed from two sources: the log callback handed to the command, and Line for any filtered line
  // that is still non-blank.
  QStringList log;  // every line that reached the log, in order
  std::unique_ptr<TCommandVcdXMinfo> command;

  // The path points into a nonexistent directory, yet the texts checked below name only the file,
  // as in "clip.mpg" analyse succeeded. Index and total give the batch prefix of progress lines,
  // as in [3/12].
  explicit TReplay(const QString& mpegName, int index = 1, int total = 1) {
    param->MpegPath = QStringLiteral("/nonexistent/") + mpegName;
    param->Item = std::make_unique<TMpegFile>(param->MpegPath);
    param->Index = index;
    param->Total = total;
    // The callback captures this, so everything the command logs lands in this object's log.
    command = std::make_unique<TCommandVcdXMinfo>(
        nullptr, param,
        TCommandVcdXMinfo::AnalysisOptions(param->MpegPath, {},
                                           [this](QObject*, const QString& l) { log << l; }));
  }
  // Treats one raw line the way the command treats tool output. FilterLine may rewrite the line in
  // place or blank it, and only a line that is non-blank after trimming is logged, so dropped
  // chatter never appears in log.
  void Line(const QString& raw) {
    QString line = raw;
    command->FilterLine(line);
    if (!line.trimmed().isEmpty()) log << line;
  }
  // Replays a recorded output and ends the command with the tool's exit code.
  void Replay(const QString& fixture, quint32 exitCode) {
    // Fixtures are looked up under the analysis folder of the test data.
    QFile f(TestDataPath(QStringLiteral("analysis/") + fixture));
    // A fixture that cannot be opened fails the test, with the fixture name as the message, and
    // leaves Replay before any line is fed.
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(fixture));
    // A trailing newline in the fixture yields a last empty element, and Line drops it because it
    // is blank.
    for (const QByteArray& raw : f.readAll().split('\n')) Line(QString::fromUtf8(raw));
    // Finished comes only after every line, as a process end follows its output. The tests pass 0
    // for analyses that should succeed and 1 for refusals.
    command->Finished(nullptr, exitCode);
  }
  const TMpegFile& Item() const { return *param->Item; }
  // Returns the text of the log tags at one level, in log order, for example LogLevel::Assertion
  // in refusals. Analysis lines, progress lines and other levels are skipped.
  QStringList LogOf(const QString& level) const {
    QStringList texts;
    for (const QString& l : log)
      if (IsTag(l, "log") && TagAttribute(l, "level") == level) texts << TagText(l, "log");
    return texts;
  }
};

// Wraps a message in the warning log tag the tool emits, so the parser treats it as a tool
// complaint.
QString Repeat(const QString& message) {
  return QStringLiteral("<log level=\"warning\">") + message + QStringLiteral("</log>");
}

}  // namespace

// Each data-driven case pairs a _data method that adds columns and rows with a method of the same
// name that fetches those columns.
class TestMpegAnalysis : public QObject {
  Q_OBJECT

 private slots:
  // Recorded analyses of every kind of file, parsed into the item.
  void recordedAnalyses_data() {
    // aps is the expected number of APS times, padding the auto-padding byte count, and badPackets
    // the expected report, which is empty where none should appear.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("list");  // the item's list description
    QTest::addColumn<int>("aps");
    QTest::addColumn<qint64>("padding");
    QTest::addColumn<bool>("paddingProblem");
    QTest::addColumn<QString>("badPackets");
    QTest::addColumn<QString>("streams");

    // Moving-picture files expect several APS points, while stills and audio-only files expect
    // none.
    QTest::newRow("PAL VCD") << "pal_vcd.out"
                             << "MPEG1, 2.970s, 25fps (PAL), 352x288, Motion Video - Audio Standard"
                             << 5 << qint64(0) << false << ""
                             << "Motion Video - Audio Standard";
    QTest::newRow("relaxed") << "pal_vcd.relaxed.out"
                             << "MPEG1, 2.970s, 25fps (PAL), 352x288, Motion Video - Audio Standard"
                             << 5 << qint64(0) << false << ""
                             << "Motion Video - Audio Standard";
    QTest::newRow("NTSC VCD")
        << "ntsc_vcd.out"
        << "MPEG1, 2.980s, 29.97003fps (NTSC), 352x240, Motion Video - Audio Standard" << 5
        << qint64(0) << false << ""
        << "Motion Video - Audio Standard";
    QTest::newRow("PAL SVCD")
        << "pal_svcd.out"
        << "MPEG2, 2.951s, 25fps (PAL), 480x576, Motion Video - Audio Standard" << 5 << qint64(0)
        << false << ""
        << "Motion Video - Audio Standard";
    QTest::newRow("VCD still") << "still_vcd_352.out"
                               << "MPEG1, 25fps (PAL), 352x288, Still Picture" << 0 << qint64(0)
                               << false << ""
                               << "Still Picture";
    QTest::newRow("hi-res still") << "still_vcd_704.out"
                                  << "MPEG1, 25fps (PAL), 704x576, Secondary Still Picture" << 0
                                  << qint64(0) << false << ""
                                  << "Secondary Still Picture";
    QTest::newRow("SVCD still") << "still_svcd_480.out"
                                << "MPEG2, 25fps (PAL), 480x576, Still Picture" << 0 << qint64(0)
                                << false << ""
                                << "Still Picture";
    QTest::newRow("audio only") << "audio_only_mplex.out"
                                << "MPEG layer2 Stereo, 44100Hz, 224kbps, Audio Standard" << 0
                                << qint64(0) << false << ""
                                << "Audio Standard";
    // ffmpeg's audio-only VCD stream: a harmful bad packet, and no stream found at all.
    QTest::newRow("audio, bad packet")
        << "audio_only.out"
        << "" << 0 << qint64(0) << false
        << "bad packet at packet #30 (stream byte offset 69720) -- remaining 507816 bytes of "
           "stream will be ignored"
        << "";
    // Both padded files expect padding bytes to be recorded. At 3900 bytes no problem is flagged,
    // while at 72900 bytes the problem flag is set, which also brings the "autopadding requires"
    // warning into the log.
    QTest::newRow("harmless padding")
        << "pal_vcd_pack2304.out"
        << "MPEG1, 4.970s, 25fps (PAL), 352x288, Motion Video - Audio Standard" << 11
        << qint64(3900) << false << ""
        << "Motion Video - Audio Standard";
    QTest::newRow("harmful padding")
        << "pal_vcd_pack2000.out"
        << "MPEG1, 4.970s, 25fps (PAL), 352x288, Motion Video - Audio Standard" << 11
        << qint64(72900) << true << ""
        << "Motion Video - Audio Standard";
    QTest::newRow("cut tail")
        << "pal_vcd_6s_cut.out"
        << "MPEG1, 5.970s, 25fps (PAL), 352x288, Motion Video - Audio Standard" << 10 << qint64(0)
        << false << ""
        << "Motion Video - Audio Standard";
    // Even an empty analysis is expected to succeed and mark the item analysed, with no
    // description and no streams.
    QTest::newRow("empty file") << "empty.out"
                                << "" << 0 << qint64(0) << false << ""
                                << "";
  }
  void recordedAnalyses() {
    QFETCH(QString, fixture);
    QFETCH(QString, list);
    QFETCH(int, aps);
    QFETCH(qint64, padding);
    QFETCH(bool, paddingProblem);
    QFETCH(QString, badPackets);
    QFETCH(QString, streams);

    TReplay r(QStringLiteral("clip.mpg"));
    r.Replay(fixture, 0);
    QVERIFY(r.command->Status().IsSucceeded());
    const TMpegFile& item = r.Item();
    QVERIFY(item.Analysed());
    // An empty expected description skips this check, since the bad-packet and empty rows have
    // none to compare.
    if (!list.isEmpty()) QCOMPARE(item.ListDescription(), list);
    QCOMPARE(item.StreamList(), streams);
    QCOMPARE(item.ApsTimes().Count(), aps);
    // APS times must be positive and strictly increasing, so a repeated or reversed time fails
    // here.
    for (int i = 0; i < item.ApsTimes().Count(); ++i) {
      QVERIFY(item.ApsTimes()[i] > 0);
      if (i > 0) QVERIFY(item.ApsTimes()[i - 1] < item.ApsTimes()[i]);
    }
    QCOMPARE(item.AutoPaddingBytes(), padding);
    QCOMPARE(item.AutoPaddingProblem(), paddingProblem);
    QCOMPARE(item.BadPacketsReport(), badPackets);
    // Only harmful reports reach the log; the analysis comes after the tool's messages.
    const QString all = r.log.join('\n');
    // The padding warning and the bad-packet report reach the log exactly when the item records
    // them.
    QCOMPARE(all.contains("autopadding requires"), paddingProblem);
    QCOMPARE(all.contains("bad packet at packet"), !badPackets.isEmpty());
    // The tool's own padding, scan-start and scan-end messages must be filtered out of the log.
    QVERIFY(!all.contains("padded on the fly"));
    QVERIFY(!all.contains("trying to open mpeg stream"));
    QVERIFY(!all.contains("stream scan completed"));
    // Raw progress tags must not pass through. The converted corvidaprogress lines do not match,
    // since they lack the "<progress" prefix.
    QVERIFY(!all.contains("<progress"));
    QVERIFY(r.command->CapturedLines().isEmpty());
    // The success text is the quoted file name followed by "analyse succeeded.", and the failure
    // text stays empty.
    QCOMPARE(r.param->SuccessText, QStringLiteral("\"clip.mpg\" analyse succeeded."));
    QVERIFY(r.param->FailureText.isEmpty());
  }

  // The analysis lines reach the log indented by their depth, after the tool's own messages.
  void indentedAnalysisInLog() {
    TReplay r(QStringLiteral("clip.mpg"));
    r.Replay("pal_vcd.out", 0);
    // QStringList::indexOf with a regular expression matches whole lines, hence the trailing .*.
    // start > 0 requires at least one tool line before the analysis.
    const qsizetype start = r.log.indexOf(QRegularExpression("<mpeg-info .*"));
    QVERIFY(start > 0);
    // Each depth adds two spaces: properties at two, their children at four, and the stream
    // details below at six and eight.
    QCOMPARE(r.log.mid(start, 8),
             QStringList({"<mpeg-info src=\"../media/pal_vcd.mpg\">", "  <mpeg-properties>",
                          "    <version>1</version>", "    <playing-time>2.970911</playing-time>",
                          "    <pts-offset>0.469089</pts-offset>", "    <packets>222</packets>",
                          "    <bit-rate>1411200</bit-rate>", "    <video-stream index=\"0\">"}));
    QVERIFY(r.log.contains("        <aps packet-no=\"39\">0.610911</aps>"));
    QVERIFY(r.log.contains("      <mode>stereo</mode>"));
    QCOMPARE(r.log.last(), QStringLiteral("</mpeg-info>"));
    // An APS time of 0.610911 s, as in the line checked above, becomes 611, i.e. whole
    // milliseconds rounded rather than truncated (610.911 → 611).
    QCOMPARE(r.Item().ApsTimes()[1], 611);

    // With Quiet set, the item is still parsed and analysed, but the analysis lines stay out of
    // the log.
    TReplay quiet(QStringLiteral("clip.mpg"));
    quiet.param->Quiet = true;
    quiet.Replay("pal_vcd.out", 0);
    QVERIFY(quiet.Item().Analysed());
    QVERIFY(!quiet.log.join('\n').contains("<mpeg-info"));
  }

  // What the user reads when the tool refuses a file.
  void refusals_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("assertion");  // the log line shown at once
    QTest::addColumn<QString>("failure");    // FailureText

    // Failure texts use \r as the line break. A blank line follows the heading, body lines are
    // indented six spaces and end in two spaces, and a line of blanks separates paragraphs.
    const QString stream =
        "\"clip.mpg\" analyse failed:\r\r"
        "      Corvida only accepts/analyzes multiplexed program streams.  \r"
        "        \r"
        "      If this file is a working MPEG file,  \r"
        "      check first that it is not an elementary video or elementary audio stream only,  \r"
        "      as a multiplexed program stream (video AND audio, or MPEG still, or MPEG Audio "
        "only) is required.  \r";
    // Elementary video, elementary audio and JPEG input all expect the same assertion and the same
    // failure text.
    QTest::newRow("elementary video")
        << "elementary_m1v.out"
        << "GNU VCDImager only accepts/analyzes multiplexed program streams." << stream;
    QTest::newRow("elementary audio")
        << "elementary_mp2.out"
        << "GNU VCDImager only accepts/analyzes multiplexed program streams." << stream;
    QTest::newRow("JPEG") << "jpeg.out"
                          << "GNU VCDImager only accepts/analyzes multiplexed program streams."
                          << stream;
    // The single assertion line is split into two failure lines at its sentence end, without the
    // first period and without the parentheses.
    QTest::newRow("RIFF renamed")
        << "riff_renamed.out"
        << "Invalid MPEG file, seems to be a \".dat\" file renamed to \".mpg\". (Use Cdxa2mpeg in "
           "the tools page to try to convert it to a \"true\" Mpeg file)"
        << "\"clip.mpg\" analyse failed:\r\r"
           "      Invalid MPEG file, seems to be a \".dat\" file renamed to \".mpg\"  \r"
           "      Use Cdxa2mpeg in the tools page to try to convert it to a \"true\" Mpeg file  \r";
    // Only the first sentence is logged as the assertion, while the failure text adds the advice
    // paragraph.
    QTest::newRow("2048-byte packs")
        << "pal_mpeg1_2048pack.out"
        << "This MPEG file is a program stream whose packets are too large for a (S)VCD."
        << "\"clip.mpg\" analyse failed:\r\r"
           "      This MPEG file is a program stream whose packets are too large for a (S)VCD.  \r"
           "        \r"
           "      It was made by a generic MPEG multiplexer, not for a VideoCD:  \r"
           "      multiplex or encode it again for a VCD or an SVCD (packets of at most 2324 "
           "bytes).  \r";
    // No assertion line is expected, and the failure text carries the tool's own error message.
    QTest::newRow("missing") << "missing.out"
                             << ""
                             << "\"clip.mpg\" analyse failed:\r\r"
                                "      could not stat() file `../media/does_not_exist.mpg': No "
                                "such file or directory  \r";
  }
  void refusals() {
    QFETCH(QString, fixture);
    QFETCH(QString, assertion);
    QFETCH(QString, failure);
    TReplay r(QStringLiteral("clip.mpg"));
    // Exit code 1 goes with every refusal, and the command must end in a failed state with the
    // item left unanalysed.
    r.Replay(fixture, 1);
    QVERIFY(r.command->Status().IsFailed());
    QVERIFY(!r.Item().Analysed());
    // Exactly one assertion line is expected, or none when the row's assertion is empty.
    QCOMPARE(r.LogOf(LogLevel::Assertion),
             assertion.isEmpty() ? QStringList() : QStringList{assertion});
    QCOMPARE(r.param->FailureText, failure);
    QVERIFY(r.param->SuccessText.isEmpty());
  }

  // The same complaint is shown ten times, then once more as a notice, then no longer; each of
  // the three complaints counts on its own, and the counters start again for every file.
  void repeatedComplaints() {
    // Two passes with a fresh item each time show that the counters belong to the item being
    // parsed and do not carry over between calls.
    for (int file = 0; file < 2; ++file) {
      QStringList lines;
      // This builds 12 start-code complaints (0 to 11) and 11 pos != buflen complaints (0 to 10),
      // so each exceeds the limit of ten.
      for (int i = 0; i < 12; ++i) {
        lines << Repeat(QStringLiteral("unexpected start code 0x%1").arg(i));
        if (i < 11) lines << Repeat(QStringLiteral("pos != buflen %1").arg(i));
      }
      lines << Repeat("packet not recognized as either version 1 or 2") << "<mpeg-info src=\"x\">"
            << "</mpeg-info>";
      TMpegFile item(QStringLiteral("/nonexistent/x.mpg"));
      ParseMpegAnalysis(lines, item);
      const QString all = lines.join('\n');
      // Ten numbered start-code lines remain. The notice quotes the message without "0x", so it
      // adds nothing to this count.
      QCOMPARE(all.count("unexpected start code 0x"), 10);
      QVERIFY(all.contains("unexpected start code 0x9"));
      // Numbers 0 to 9 are kept, so the complaint numbered 10 is the first one no longer shown.
      QVERIFY(!all.contains("unexpected start code 0x10"));
      QCOMPARE(lines.count("<log level=\"debug\">from now, no more \"unexpected start code\" will "
                           "be reported for this MPEG file</log>"),
               1);
      // The notice has a quote right after "buflen", not a space, so it is not counted among the
      // ten shown complaints.
      QCOMPARE(all.count("pos != buflen "), 10);
      QCOMPARE(lines.count("<log level=\"debug\">from now, no more \"pos != buflen\" will be "
                           "reported for this MPEG file</log>"),
               1);
      // A complaint seen only once passes unchanged.
      QCOMPARE(all.count("packet not recognized"), 1);
      // The closing mpeg-info element is enough for the item to count as analysed.
      QVERIFY(item.Analysed());
    }
  }

  // Lines the parser drops or remembers.
  void noiseAndMarks_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("chinese");
    // A dropped line is emptied in place rather than removed, which is why noiseAndMarks can still
    // read lines.first().
    QTest::newRow("banner") << "<log level=\"debug\">GNU VCDImager 2.0.1</log>" << false << false;
    QTest::newRow("user data tag")
        << "<log level=\"warning\">Unknown user data tag id 0x42</log>" << false << false;
    QTest::newRow("strange user data")
        << "<log level=\"debug\">strange (possibly non-compliant) user_data seen...</log>" << false
        << false;
    // This warning is kept and also sets the item's ChineseSpecifications flag.
    QTest::newRow("chinese")
        << "<log level=\"warning\">Consider enabling the 'update scan offsets' "
           "option, if it is not enabled already!</log>"
        << true << true;
    // The two bad-packet rows differ by one remaining byte: 100000 remaining bytes is dropped as
    // harmless, and 100001 is kept.
    QTest::newRow("harmless bad packet")
        << "<log level=\"warning\">bad packet at packet #9 (stream byte offset 1000000) -- "
           "remaining 100000 bytes of stream will be ignored</log>"
        << false << false;
    QTest::newRow("harmful bad packet")
        << "<log level=\"warning\">bad packet at packet #9 (stream byte offset 1000000) -- "
           "remaining 100001 bytes of stream will be ignored</log>"
        << true << false;
  }
  void noiseAndMarks() {
    QFETCH(QString, line);
    QFETCH(bool, kept);
    QFETCH(bool, chinese);
    QStringList lines{line};
    TMpegFile item(QStringLiteral("/nonexistent/x.mpg"));
    ParseMpegAnalysis(lines, item);
    QCOMPARE(!lines.first().isEmpty(), kept);
    QCOMPARE(item.ChineseSpecifications(), chinese);
  }

  // Scan progress becomes the progress line, numbered in a batch; a position beyond the size
  // is 100 %.
  void progress_data() {
    // total is the batch size, while position and size are passed as text, as the tool writes
    // them.
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("expected");
    QTest::newRow("start")
        << 1 << "0"
        << "515928"
        << "<corvidaprogress message=\"Scanning pal_vcd.mpg...\" position=\"0\" />";
    // 257964 of 515928 bytes gives 50 %.
    QTest::newRow("half")
        << 1 << "257964"
        << "515928"
        << "<corvidaprogress message=\"Scanning pal_vcd.mpg...\" position=\"50\" />";
    // A position past the size is clamped to 100 %.
    QTest::newRow("beyond")
        << 1 << "600000"
        << "515928"
        << "<corvidaprogress message=\"Scanning pal_vcd.mpg...\" position=\"100\" />";
    // A zero size yields 100 % rather than a division by zero.
    QTest::newRow("empty file")
        << 1 << "0"
        << "0"
        << "<corvidaprogress message=\"Scanning pal_vcd.mpg...\" position=\"100\" />";
    // 6972 of 515928 bytes is about 1.35 %, shown as 1, and the batch prefix reads [3/12].
    QTest::newRow("batch") << 12 << "6972"
                           << "515928"
                           << "<corvidaprogress message=\"[3/12] - Scanning pal_vcd.mpg...\" "
                              "position=\"1\" />";
  }
  void progress() {
    QFETCH(int, total);
    QFETCH(QString, position);
    QFETCH(QString, size);
    QFETCH(QString, expected);
    // The index is set to 3 only for a batch, since the prefix is expected only when total is
    // above one.
    TReplay r(QStringLiteral("pal_vcd.mpg"), total > 1 ? 3 : 1, total);
    r.Line(
        QStringLiteral("<progress operation=\"scan\" id=\"../media/pal_vcd.mpg\" position=\"%1\" "
                       "size=\"%2\" />")
            .arg(position, size));
    // The raw progress tag is replaced, so the log holds only the converted line.
    QCOMPARE(r.log, QStringList{expected});
  }

  // The quick reader of the tool's own form and the general reader give the same line, whatever
  // the attributes' order, case or blanks.
  void progressInAnyForm_data() {
    QTest::addColumn<QString>("line");
    QTest::newRow("the tool's form")
        << "<progress operation=\"scan\" id=\"../media/pal_vcd.mpg\" position=\"257964\" "
           "size=\"515928\" />";
    QTest::newRow("other order")
        << "<progress size=\"515928\" position=\"257964\" id=\"../media/pal_vcd.mpg\" "
           "operation=\"scan\" />";
    QTest::newRow("upper case")
        << "<progress OPERATION=\"SCAN\" ID=\"../media/pal_vcd.mpg\" POSITION=\"257964\" "
           "SIZE=\"515928\" />";
    // Blanks around attribute values are trimmed before the position and size are read.
    QTest::newRow("blanks in values")
        << "<progress operation=\" scan \" id=\"../media/pal_vcd.mpg\" position=\" 257964 \" "
           "size=\"515928 \" />";
  }
  void progressInAnyForm() {
    QFETCH(QString, line);
    TReplay r(QStringLiteral("pal_vcd.mpg"), 3, 12);
    r.Line(line);
    // A repeated percentage adds no log line, so the command remembers the last percent it
    // reported.
    r.Line(line);  // the same percent again moves nothing
    QCOMPARE(r.log, QStringList{"<corvidaprogress message=\"[3/12] - Scanning pal_vcd.mpg...\" "
                                "position=\"50\" />"});
  }

  // The tools page and corvida-cli show the same lines.
  void summaryLines() {
    TReplay r(QStringLiteral("clip.mpg"));
    r.Replay("pal_vcd.out", 0);
    // Gives the heading, a blank line, one line per stream, a blank line, then the CRC and size
    // lines, which are zero for this item whose path does not exist.
    QCOMPARE(
        AnalysisSummaryLines(r.Item()),
        QStringList({"MPEG1, PlayingTime=2.970s, Bitrate=1411200bps, PtsOffset=0.469s, 222 packets",
                     "", "Video Stream: Motion Video, 352x288, 25fps (PAL), 1150kbps",
                     "Audio Stream: Audio Standard MPEG layer2 Stereo, 44100Hz, 224kbps", "",
                     "CRC = 00000000", "Size = 0"}));
    TReplay audio(QStringLiteral("tone.mpg"));
    audio.Replay("audio_only_mplex.out", 0);
    const QStringList lines = AnalysisSummaryLines(audio.Item());
    // An audio-only file gives six lines: the heading, a blank, the audio stream line and a blank,
    // then CRC and size, with no video line.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[1], QString());
    QVERIFY(lines[2].startsWith("Audio Stream: "));
    QCOMPARE(lines[3], QString());
    // An item that was never analysed gives no summary lines at all.
    QVERIFY(AnalysisSummaryLines(TMpegFile(QStringLiteral("/nonexistent/x.mpg"))).isEmpty());
  }
};

// Runs the tests without a GUI application. Including the moc output is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestMpegAnalysis)
#include "tst_mpeganalysis.moc"
