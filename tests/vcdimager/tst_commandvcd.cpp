/*
 * Tests the vcdimager command's output filter and its helper functions without starting any
 * process. TFilterOnly derives from TCommandVcd, runs Prepare once in its constructor and then
 * pushes lines one at a time through the protected FilterLine, so a test sees the rewritten line
 * and what the command put into Status().Errors. Feed replays a recorded output file through the
 * same path and keeps every non-blank result in logged. Data-driven slots pair a raw line with the
 * expected rewritten line and errors. Other slots call the free helpers directly: the tag readers,
 * ProgressPercent, the two harmless-message checks and ClassifyLogLine.
 */
#include <QtTest>

#include "TestSupport.h"
#include "vcdimager/CommandVcd.h"

namespace {

// Feeds lines through the filter without a process, the way the runner would.
class TFilterOnly : public TCommandVcd {
 public:
  // There is no runner and the parameter object is fresh. Prepare is called once here, as a run
  // would do before output arrives, and its ok flag is not checked afterwards.
  TFilterOnly() : TCommandVcd(nullptr, std::make_shared<TVcdImagerParam>(), Options()) {
    bool ok = true;
    Prepare(ok);
  }
  QStringList logged;
  // FilterLine rewrites the line in place, so the argument is copied first. An empty result means
  // the filter dropped the line.
  QString Filter(const QString& raw) {
    QString line = raw;
    FilterLine(line);
    return line;
  }
  // Lines are split on '\n' only, so a '\r' stays in the line. QVERIFY returns from Feed on
  // failure, so an unreadable file leaves logged empty and the caller's later checks fail.
  void Feed(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    for (const QByteArray& raw : f.readAll().split('\n')) {
      const QString line = Filter(QString::fromUtf8(raw));
      if (!line.trimmed().isEmpty()) logged << line;
    }
  }
  // All three return empty values because no process is ever started from this class.
  QString GetExecutable() override { return {}; }
  QStringList GetParameters() override { return {}; }
  QString GetWorkingDirectory() override { return {}; }

 private:
  static TOptions Options() {
    TOptions o;
    o.Name = "vcdxbuild";
    return o;
  }
};

}  // namespace

class TestCommandVcd : public QObject {
  Q_OBJECT

 private slots:
  // IsTag needs the name to end the tag word, so "<logger>" is not a "log" tag. IsEndTag matches
  // case-sensitively. TagText keeps leading blanks and inner markup but drops trailing blanks.
  // TagAttribute matches names case-insensitively and gives an empty string for a missing
  // attribute.
  void tagReaders() {
    const QString line = R"(<log level="Error">  some <b>text</b> </log>)";
    QVERIFY(IsTag(line, "log"));
    QVERIFY(!IsTag("<logger>", "log"));
    QVERIFY(IsTag("<log>x</log>", "log"));
    QVERIFY(IsEndTag("</log>", "log"));
    QVERIFY(!IsEndTag("</LOG>", "log"));
    QCOMPARE(TagText(line, "log"), QStringLiteral("  some <b>text</b>"));
    QCOMPARE(TagAttribute(line, "LEVEL"), QStringLiteral("Error"));
    QCOMPARE(TagAttribute(line, "missing"), QString());
  }

  // Prefixed lines are rewritten into log elements whose level comes from the prefix, and only
  // error text is collected. A plain "Error: bad thing" line passes unchanged, but the collected
  // error is the text after the word: ": bad thing".
  void filterLine_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("INFO prefix after blanks")
        << "  INFO: all good"
        << R"(<log level="information">all good</log>)" << QStringList{};
    QTest::newRow("ERROR prefix") << "**ERROR: cannot open"
                                  << R"(<log level="error">cannot open</log>)"
                                  << QStringList{"cannot open"};
    QTest::newRow("WARN prefix, any case")
        << "++ warn: careful"
        << R"(<log level="warning">careful</log>)" << QStringList{};
    QTest::newRow("empty log element dropped") << R"(<log level="information">  </log>)"
                                               << "" << QStringList{};
    QTest::newRow("EEL sysid debug dropped")
        << R"(<log level="debug">EEL sysid=[x.xml] pubid=[NULL]</log>)"
        << "" << QStringList{};
    QTest::newRow("noise dropped")
        << R"(<log level="debug">initializing libvcd 2.0.1 [linux-gnu/x86_64]</log>)"
        << "" << QStringList{};
    QTest::newRow("error element collected")
        << R"(<log level="error">mkdir: `EXT' already exists</log>)"
        << R"(<log level="error">mkdir: `EXT' already exists</log>)"
        << QStringList{"mkdir: `EXT' already exists"};
    QTest::newRow("plain error line") << "Error: bad thing"
                                      << "Error: bad thing" << QStringList{": bad thing"};
    // The percentage is 50 of 200, or 25. The message names only the file, not its folder.
    QTest::newRow("scan progress, upper case operation")
        << R"(<progress operation="SCAN" id="/tmp/clip one.mpg" position="50" size="200" />)"
        << R"(<corvidaprogress message="Scanning clip one.mpg..." position="25" />)"
        << QStringList{};
    // A position past the size is capped at 100, and a non-numeric position gives 0.
    QTest::newRow("write progress beyond size")
        << R"(<progress operation="write" position="2139" size="1989" />)"
        << R"(<corvidaprogress message="Writing CD image file..." position="100" />)"
        << QStringList{};
    QTest::newRow("progress with a bad number")
        << R"(<progress operation="write" position="x" size="10" />)"
        << R"(<corvidaprogress message="Writing CD image file..." position="0" />)"
        << QStringList{};
  }
  // Each row builds a new filter, so errors collected in one row never carry over to the next.
  void filterLine() {
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    QFETCH(QStringList, errors);
    TFilterOnly c;
    QCOMPARE(c.Filter(raw), expected);
    QCOMPARE(c.Status().Errors, errors);
  }

  // The percentage is measured from the first position seen for each file. The first line of
  // avseq01 reports 0. The second reports (1196-860)/(1532-860) = 336/672 = 50. A new id, avseq02,
  // starts again at 0.
  void extractProgressRestartsPerFile() {
    TFilterOnly c;
    auto extract = [&](const QString& id, int pos) {
      return c.Filter(
          QStringLiteral(R"(<progress operation="extract" id="%1" position="%2" size="1532" />)")
              .arg(id)
              .arg(pos));
    };
    QVERIFY(extract("avseq01.mpg", 860).endsWith(R"(position="0" />)"));
    QVERIFY(extract("avseq01.mpg", 1196).endsWith(R"(position="50" />)"));
    QVERIFY(extract("avseq02.mpg", 1500).endsWith(R"(position="0" />)"));
    QVERIFY(extract("avseq02.mpg", 1532).contains(R"(message="Ripping avseq02.mpg...")"));
    // Edge cases: a position equal to the size gives 100 even when the third argument equals both,
    // and a position below the third argument gives 0.
    QCOMPARE(ProgressPercent("10", "10", 10), 100);
    QCOMPARE(ProgressPercent("5", "20", 10), 0);
  }

  // In the harmless rows, the total is one more than the unaligned count and the padding is 20
  // bytes per unaligned packet. For example, 2000/100/101 passes but 2000/100/102 fails. A count
  // that is not a number is never harmless.
  void harmlessPadding_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("harmless");
    const QString f =
        "autopadding requires to insert additional %1 zero bytes into MPEG stream "
        "(due to %2 unaligned packets of %3 total)";
    QTest::newRow("2000/100/101") << f.arg(2000).arg(100).arg(101) << true;
    QTest::newRow("2000/100/102") << f.arg(2000).arg(100).arg(102) << false;
    QTest::newRow("recorded 3900/195/196") << f.arg(3900).arg(195).arg(196) << true;
    QTest::newRow("recorded 72900/225/226") << f.arg(72900).arg(225).arg(226) << false;
    QTest::newRow("not a number") << f.arg("many").arg(100).arg(101) << false;
  }
  void harmlessPadding() {
    QFETCH(QString, message);
    QFETCH(bool, harmless);
    QCOMPARE(IsHarmlessPadding(message), harmless);
  }

  // The rows put the limit at a remaining count of one tenth of the offset: 100000 of 1000000
  // passes and 100001 fails. A message without the offset part is not harmless.
  void harmlessBadPacket_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("harmless");
    const QString f =
        "bad packet at packet #446 (stream byte offset %1) -- remaining %2 bytes of "
        "stream will be ignored";
    QTest::newRow("1000000/100000") << f.arg(1000000).arg(100000) << true;
    QTest::newRow("1000000/100001") << f.arg(1000000).arg(100001) << false;
    QTest::newRow("recorded cut tail") << f.arg(1036504).arg(1324) << true;
    QTest::newRow("recorded ffmpeg audio") << f.arg(69720).arg(507816) << false;
    QTest::newRow("garbled") << QString("bad packet at packet #1") << false;
  }
  void harmlessBadPacket() {
    QFETCH(QString, message);
    QFETCH(bool, harmless);
    QCOMPARE(IsHarmlessBadPacket(message), harmless);
  }

  // Recorded vcdxbuild output: what reaches the status and the log.
  void recordedBuilds() {
    // A successful build collects no errors, ends with the finish message and never logs the EEL
    // sysid debug lines.
    TFilterOnly ok;
    ok.Feed(TestDataPath("vcdimager/vcd20.build.out"));
    QVERIFY(ok.Status().Errors.isEmpty());
    QCOMPARE(
        ok.logged.last(),
        QStringLiteral(
            R"(<log level="information">finished ok, image created with 2139 sectors [00:28:39]</log>)"));
    for (const QString& l : ok.logged) QVERIFY2(!l.contains("EEL sysid"), qPrintable(l));

    // A validity error collects two entries: the message and the source line that follows it.
    TFilterOnly validity;
    validity.Feed(TestDataPath("vcdimager/file_before_folder.build.out"));
    QCOMPARE(validity.Status().Errors.size(), 2);
    QVERIFY(validity.Status().Errors[0].contains(
        "validity error : Element filesystem content does not follow the DTD"));
    QCOMPARE(validity.Status().Errors[1], QStringLiteral("  </filesystem>"));

    // This parser error collects six entries, the second being the offending source line.
    TFilterOnly parser;
    parser.Feed(TestDataPath("vcdimager/lt_in_label.build.out"));
    QCOMPARE(parser.Status().Errors.size(), 6);
    QVERIFY(parser.Status().Errors[0].endsWith("parser error : error parsing attribute name"));
    QCOMPARE(parser.Status().Errors[1], QStringLiteral("  <volume-id>A<B</volume-id>"));

    // QStringList::contains compares whole entries, so this checks that no line consisting only of
    // "</log>" reaches the log.
    TFilterOnly split;
    split.Feed(TestDataPath("vcdimager/mixed_file.build.out"));
    QCOMPARE(split.Status().Errors, QStringList{"raw mode2 file must have size multiple of 2336"});
    QVERIFY(!split.logged.contains("</log>"));
  }

  // Warnings need showWarnings and debug lines need verbose; otherwise the kind is None but the
  // text is still extracted. An unknown level shows the raw line as information. Plain lines are
  // classified by keywords, and a "warning:" line comes back with the word in capitals.
  void logSinkClassification_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("showWarnings");
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    using K = TLogEntry::Kind;
    QTest::newRow("information") << R"(<log level="information">hi</log>)" << false << false
                                 << int(K::Information) << "hi";
    QTest::newRow("warning hidden")
        << R"(<log level="warning">w</log>)" << false << false << int(K::None) << "w";
    QTest::newRow("warning shown")
        << R"(<log level="WARNING">w</log>)" << true << false << int(K::Warning) << "w";
    QTest::newRow("debug only verbose")
        << R"(<log level="debug">d</log>)" << true << false << int(K::None) << "d";
    QTest::newRow("debug verbose")
        << R"(<log level="debug">d</log>)" << false << true << int(K::Debug) << "d";
    QTest::newRow("odd level shows raw line")
        << R"(<log level="odd">x</log>)" << false << false << int(K::Information)
        << R"(<log level="odd">x</log>)";
    QTest::newRow("progress") << R"(<corvidaprogress message="Scanning a.mpg..." position="140" />)"
                              << false << false << int(K::Progress) << "Scanning a.mpg...";
    QTest::newRow("successfully") << "Wrote it Successfully" << false << false
                                  << int(K::Information) << "Wrote it Successfully";
    QTest::newRow("syntax error") << "line 3: Syntax error" << false << false << int(K::Error)
                                  << "line 3: Syntax error";
    QTest::newRow("WARNING word") << "warning: low buffer" << false << false << int(K::Warning)
                                  << "WARNING: low buffer";
    QTest::newRow("ERROR word") << "ERROR: no disc" << false << false << int(K::Error)
                                << "ERROR: no disc";
    QTest::newRow("empty") << "" << false << false << int(K::Information) << "";
  }
  void logSinkClassification() {
    QFETCH(QString, line);
    QFETCH(bool, showWarnings);
    QFETCH(bool, verbose);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const TLogEntry e = ClassifyLogLine(line, showWarnings, verbose);
    QCOMPARE(int(e.EntryKind), kind);
    QCOMPARE(e.Text, text);
    // Only the progress row reaches this check. Its position of 140 must come back capped at 100.
    if (e.EntryKind == TLogEntry::Kind::Progress) QCOMPARE(e.Position, 100);
  }
};

QTEST_GUILESS_MAIN(TestCommandVcd)
#include "tst_commandvcd.moc"
