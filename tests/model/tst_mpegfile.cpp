/*
 * Checks TMpegFile on its own: sector counts and margins derived from byte sizes, reading of the
 * autopadding log line, display texts of analysis values, descriptions built from analysed
 * streams, access point lookups, entry point rules and CRC fingerprints of files and texts. Most
 * items are built from paths that do not exist, with sizes and analysis values set by hand; only
 * fileFacts and crc write real files, each in a temporary directory. initTestCase fixes the
 * default locale first so number texts do not depend on the machine.
 */
#include <QtTest>

#include "ModelTestHelpers.h"
#include "model/CRC.h"
#include "model/MpegFile.h"

namespace {

// %1 is the byte count that SetAutoPadding reads back from the line.
const QString PaddingLine = QStringLiteral(
    "<log level=\"warning\">autopadding requires to insert additional %1 zero bytes into MPEG "
    "stream (due to 195 unaligned packets of 196 total)</log>");

// The analysis of a 3-second PAL VCD file, as the analysis parser fills it.
void FillPalVcd(TMpegFile& item) {
  // Every stream setter here names stream "0"; analysedStillAndAudio shows other stream numbers
  // giving other roles.
  item.SetMpegVersion(QStringLiteral("1"));
  item.SetPlayingTime(QStringLiteral("2.970911"));
  item.SetPtsOffset(QStringLiteral("0.469089"));
  item.SetPackets(QStringLiteral("222"));
  item.SetBitrate(QStringLiteral("1411200"));
  item.SetVideoWidth(QStringLiteral("0"), QStringLiteral("352"));
  item.SetVideoHeight(QStringLiteral("0"), QStringLiteral("288"));
  item.SetVideoFrameRate(QStringLiteral("0"), QStringLiteral("25.000000"));
  item.SetVideoBitrate(QStringLiteral("0"), QStringLiteral("1150000"));
  item.SetAudioLayer(QStringLiteral("0"), QStringLiteral("2"));
  item.SetAudioFrequency(QStringLiteral("0"), QStringLiteral("44100"));
  item.SetAudioBitrate(QStringLiteral("0"), QStringLiteral("229376"));
  item.SetAudioMode(QStringLiteral("0"), QStringLiteral("stereo"));
  item.SetAnalysed(true);
}

}  // namespace

class TestMpegFile : public QObject {
  Q_OBJECT

 private slots:
  // Makes the default QLocale the C locale, so any number text formatted through it uses a point
  // and ASCII digits.
  void initTestCase() { QLocale::setDefault(QLocale::c()); }

  void sectors_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("padding");
    QTest::addColumn<qint64>("base");
    QTest::addColumn<qint64>("forDat");  // front margin 30, rear margin 45
    QTest::addColumn<qint64>("onCd");
    const int seq = int(MpegItemKind::Sequence), still = int(MpegItemKind::Still),
              audio = int(MpegItemKind::AudioOnly);
    // Base sectors are the bytes plus padding rounded up to 2324-byte sectors. A sequence adds the
    // front and rear margins, 30 + 45 = 75, both for DAT and on CD. Stills and audio take no
    // margins, but on CD round up to a multiple of 150, e.g. 1 sector to 150 and 151 to 300.
    QTest::newRow("empty sequence")
        << seq << qint64(0) << qint64(0) << qint64(0) << qint64(75) << qint64(75);
    QTest::newRow("2324 bytes: 1 sector")
        << seq << qint64(2324) << qint64(0) << qint64(1) << qint64(76) << qint64(76);
    QTest::newRow("2325 bytes: 2 sectors")
        << seq << qint64(2325) << qint64(0) << qint64(2) << qint64(77) << qint64(77);
    QTest::newRow("2320 bytes + 10 padding: 2 sectors")
        << seq << qint64(2320) << qint64(10) << qint64(2) << qint64(77) << qint64(77);
    QTest::newRow("still of 1 sector takes 150")
        << still << qint64(2324) << qint64(0) << qint64(1) << qint64(1) << qint64(150);
    QTest::newRow("still of 150 sectors")
        << still << qint64(150 * 2324) << qint64(0) << qint64(150) << qint64(150) << qint64(150);
    QTest::newRow("still of 151 sectors takes 300")
        << still << qint64(151 * 2324) << qint64(0) << qint64(151) << qint64(151) << qint64(300);
    QTest::newRow("audio item: no margins")
        << audio << qint64(90636) << qint64(0) << qint64(39) << qint64(39) << qint64(150);
    // 10 GiB is 10737418240 bytes, which rounds up to 4620232 sectors of 2324; the row fails if
    // any step works in 32 bits.
    QTest::newRow("beyond 32 bits of bytes")
        << seq << qint64(10) * 1024 * 1024 * 1024 << qint64(0) << qint64(4620232) << qint64(4620307)
        << qint64(4620307);
  }
  void sectors() {
    QFETCH(int, kind);
    QFETCH(qint64, bytes);
    QFETCH(qint64, padding);
    QFETCH(qint64, base);
    QFETCH(qint64, forDat);
    QFETCH(qint64, onCd);
    std::unique_ptr<TMpegFile> item(MakeItem(QStringLiteral("x.mpg"), MpegItemKind(kind), bytes));
    if (padding) item->SetAutoPadding(PaddingLine.arg(padding), false);
    // The padded size is always a whole number of 2324-byte sectors.
    QCOMPARE(item->GetFileSize_Padded(), base * 2324);
    QCOMPARE(item->GetBaseNbSector(), base);
    QCOMPARE(item->GetNbSectorForDat(30, 45), forDat);
    QCOMPARE(item->GetNbSectorOnCd(30, 45), onCd);
    // The DAT size is the DAT sector count times 2352 plus 44 bytes.
    QCOMPARE(item->GetSizeAsDat(30, 45), forDat * 2352 + 44);
  }

  // Per the rows, the byte count is found without regard to case. A non-numeric count gives 0 but
  // the line is still kept, a line without the phrases clears both count and message, and the
  // phrases in another order are still recognised while the count reads as 0.
  void autoPadding_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("kept");
    QTest::newRow("harmless, kept") << PaddingLine.arg(3900) << true << qint64(3900) << true;
    QTest::newRow("not kept") << PaddingLine.arg(72900) << false << qint64(72900) << false;
    QTest::newRow("upper case") << PaddingLine.arg(12).toUpper() << true << qint64(12) << true;
    QTest::newRow("not a number") << PaddingLine.arg(QStringLiteral("many")) << true << qint64(0)
                                  << true;
    QTest::newRow("other line") << QStringLiteral("mpeg stream will be padded on the fly") << true
                                << qint64(0) << false;
    QTest::newRow("phrases reversed")
        << QStringLiteral(
               "zero bytes into mpeg stream (due to 5 autopadding requires to insert "
               "additional")
        << true << qint64(0) << true;
  }
  void autoPadding() {
    QFETCH(QString, line);
    QFETCH(bool, keep);
    QFETCH(qint64, bytes);
    QFETCH(bool, kept);
    TMpegFile item(QString(), MpegItemKind::Sequence);
    // A kept 999-byte line is set first, so each row also proves that the second call replaces the
    // earlier count and message.
    item.SetAutoPadding(PaddingLine.arg(999), true);
    item.SetAutoPadding(line, keep);
    QCOMPARE(item.AutoPaddingBytes(), bytes);
    // The message is kept only when keep is true and the line is recognised.
    QCOMPARE(item.AutoPaddingMessage(), kept ? line : QString());
  }

  // Seconds are cut to three decimals, not rounded: 2.970911 gives 2.970. A bitrate shows kbps
  // only when divisible by 1000. The audio bitrate uses 1024 instead, so 229376 = 224 × 1024 gives
  // 224kbps while 224000 stays in bps. 48000 Hz shows as 48KHz but 44100 stays in Hz, and an
  // unknown audio mode shows Invalid.
  void displayTexts_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("seconds: half") << "seconds"
                                   << "0.5"
                                   << "0.500";
    QTest::newRow("seconds: six decimals") << "seconds"
                                           << "2.970911"
                                           << "2.970";
    QTest::newRow("seconds: whole") << "seconds"
                                    << "10"
                                    << "10.000";
    QTest::newRow("seconds: blanks") << "seconds"
                                     << " 6.000000 "
                                     << "6.000";
    QTest::newRow("seconds: unknown") << "seconds"
                                      << "?"
                                      << "?";
    QTest::newRow("ms: half") << "ms"
                              << "0.500"
                              << "500";
    QTest::newRow("ms: zero") << "ms"
                              << "0.000"
                              << "0";
    QTest::newRow("ms: large") << "ms"
                               << "3723.450"
                               << "3723450";
    QTest::newRow("bitrate: kbps") << "bitrate"
                                   << "1150000"
                                   << "1150kbps";
    QTest::newRow("bitrate: bps") << "bitrate"
                                  << "1411201"
                                  << "1411201bps";
    QTest::newRow("rate: 25") << "rate"
                              << "25.000000"
                              << "25";
    QTest::newRow("rate: integer 20") << "rate"
                                      << "20"
                                      << "20";
    QTest::newRow("rate: NTSC") << "rate"
                                << "29.970030"
                                << "29.97003";
    QTest::newRow("frequency: 44100") << "frequency"
                                      << "44100"
                                      << "44100Hz";
    QTest::newRow("frequency: 48000") << "frequency"
                                      << "48000"
                                      << "48KHz";
    QTest::newRow("audio bitrate: 224k") << "audiobitrate"
                                         << "229376"
                                         << "224kbps";
    QTest::newRow("audio bitrate: not a multiple") << "audiobitrate"
                                                   << "224000"
                                                   << "224000bps";
    QTest::newRow("audio bitrate: zero") << "audiobitrate"
                                         << "0"
                                         << "0bps";
    QTest::newRow("mode: joint") << "mode"
                                 << "joint_stereo"
                                 << "Joint Stereo";
    QTest::newRow("mode: mono") << "mode"
                                << "single_channel"
                                << "Single Channel";
    QTest::newRow("mode: other") << "mode"
                                 << "quad"
                                 << "Invalid";
  }
  void displayTexts() {
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // The function column picks the converter by name; a name matching none leaves actual empty.
    QString actual;
    if (function == QLatin1String("seconds")) actual = MpegTexts::SecondsText(input);
    if (function == QLatin1String("ms")) actual = MpegTexts::MillisecondsText(input);
    if (function == QLatin1String("bitrate")) actual = MpegTexts::BitrateText(input);
    if (function == QLatin1String("rate")) actual = MpegTexts::StrippedFrameRate(input);
    if (function == QLatin1String("frequency")) actual = MpegTexts::FrequencyDisplay(input);
    if (function == QLatin1String("audiobitrate")) actual = MpegTexts::AudioBitrateDisplay(input);
    if (function == QLatin1String("mode")) actual = MpegTexts::AudioModeDisplay(input);
    QCOMPARE(actual, expected);
  }

  // The item is created as a still, but once analysed its streams decide: motion video on stream 0
  // makes it a sequence. Subtitle streams set as 2 then 0 are listed sorted as 0:2.
  void analysedSequence() {
    TMpegFile item(QStringLiteral("/media/pal_vcd.mpg"), MpegItemKind::Still);
    QVERIFY(item.ListDescription().isEmpty());
    QCOMPARE(item.VideoWidth(), QStringLiteral("?"));
    FillPalVcd(item);
    // Set out of order on purpose, to check the sorted listing.
    item.SetSubtitleStream(QStringLiteral("2"));
    item.SetSubtitleStream(QStringLiteral("0"));
    QVERIFY(item.IsSequence());  // the streams decide once analysed
    QCOMPARE(item.ListDescription(),
             QStringLiteral("MPEG1, 2.970s, 25fps (PAL), 352x288, Motion Video - Audio Standard "
                            "- OGT 0:2 (Subtitles,...)"));
    QCOMPARE(item.SummaryLine(),
             QStringLiteral("MPEG1, PlayingTime=2.970s, Bitrate=1411200bps, PtsOffset=0.469s, "
                            "222 packets, OGT 0:2 (Subtitles,...)"));
    QCOMPARE(item.VideoText(), QStringLiteral("Motion Video, 352x288, 25fps (PAL), 1150kbps"));
    QCOMPARE(item.AudioText(true),
             QStringLiteral("Audio Standard MPEG layer2 Stereo, 44100Hz, 224kbps"));
    // 2.970911 s becomes 2970 ms, with the fraction cut rather than rounded.
    QCOMPARE(item.PlayingTimeMs(), QStringLiteral("2970"));
    QCOMPARE(item.FrameRateValue(), 25.0);
    QCOMPARE(item.VideoBitrate(), qint64(1150000));
    QCOMPARE(item.AudioFrequency(), QStringLiteral("44100 Hz"));
    QCOMPARE(item.MpegTypeText(), QStringLiteral("MPEG1"));
    QVERIFY(item.AudioFrequencyNot44100());  // only audio-only items are asked

    // Clearing the analysis restores the created kind and the unknown values: ? for texts, -1 for
    // the bitrate and 0 for the frame rate.
    item.ClearAnalysis();
    QVERIFY(!item.Analysed());
    QVERIFY(item.IsStill());  // back to the kind it was created with
    QCOMPARE(item.PlayingTime(), QStringLiteral("?"));
    QCOMPARE(item.AudioMode(), QStringLiteral("?"));
    QCOMPARE(item.VideoBitrate(), qint64(-1));
    QCOMPARE(item.FrameRateValue(), 0.0);
  }

  // Video on stream 1 is described as the still picture and stream 2 as the secondary still; a
  // width for stream 7 is ignored. The audio item shows AudioFrequencyNot44100 true until it is
  // marked analysed, and false after, with 44100 Hz.
  void analysedStillAndAudio() {
    TMpegFile still(QStringLiteral("/media/still.mpg"));
    still.SetMpegVersion(QStringLiteral("1"));
    still.SetVideoWidth(QStringLiteral("1"), QStringLiteral("352"));
    still.SetVideoHeight(QStringLiteral("1"), QStringLiteral("288"));
    still.SetVideoFrameRate(QStringLiteral("1"), QStringLiteral("25.000000"));
    still.SetVideoWidth(QStringLiteral("2"), QStringLiteral("704"));
    still.SetVideoHeight(QStringLiteral("2"), QStringLiteral("576"));
    // An unknown stream number must not add a third picture size to the description.
    still.SetVideoWidth(QStringLiteral("7"), QStringLiteral("1"));  // no such stream
    still.SetAnalysed(true);
    QVERIFY(still.IsStill());
    QCOMPARE(still.PtsOffset(), QStringLiteral("?"));
    QCOMPARE(still.ListDescription(),
             QStringLiteral("MPEG1, 25fps (PAL), 352x288 - 704x576, Still Picture - Secondary "
                            "Still Picture"));

    TMpegFile audio(QStringLiteral("/media/tone.mpg"));
    audio.SetMpegVersion(QStringLiteral("1"));
    audio.SetAudioLayer(QStringLiteral("1"), QStringLiteral("2"));
    audio.SetAudioFrequency(QStringLiteral("1"), QStringLiteral("44100"));
    audio.SetAudioBitrate(QStringLiteral("1"), QStringLiteral("229376"));
    audio.SetAudioMode(QStringLiteral("1"), QStringLiteral("joint_stereo"));
    // The check reports a mismatch for any item not yet analysed, even when the stored frequency
    // is 44100.
    QVERIFY(audio.AudioFrequencyNot44100());  // not analysed yet
    audio.SetAnalysed(true);
    QVERIFY(audio.IsAudioOnly());
    QVERIFY(!audio.AudioFrequencyNot44100());
    QCOMPARE(audio.VideoWidth(), QStringLiteral("?"));
    QCOMPARE(audio.ListDescription(),
             QStringLiteral("MPEG layer2 Joint Stereo, 44100Hz, 224kbps, Secondary Audio"));
  }

  // Previous and next are taken from the nearest point, not from ms: for 1400 the nearest is 1500,
  // so next is 2500. Both stay on the first or last point at the ends.
  void accessPoints_data() {
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("nearest");
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("next");
    // Access points at 0.5 s, 1.5 s and 2.5 s.
    QTest::newRow("on a point") << 1500 << 1500 << 500 << 2500;
    QTest::newRow("tie goes to the lower point") << 1000 << 500 << 500 << 1500;
    QTest::newRow("nearer above: next steps beyond it") << 1400 << 1500 << 500 << 2500;
    QTest::newRow("nearer below: previous steps beyond it") << 1600 << 1500 << 500 << 2500;
    QTest::newRow("before the first") << 100 << 500 << 500 << 1500;
    QTest::newRow("after the last") << 9000 << 2500 << 1500 << 2500;
  }
  void accessPoints() {
    QFETCH(int, ms);
    QFETCH(int, nearest);
    QFETCH(int, previous);
    QFETCH(int, next);
    TMpegFile item(QStringLiteral("/media/a.mpg"));
    // The zero time, the second 1.5 s and the non-numeric x do not appear in the sorted values.
    for (const char* t : {"2.5", "0.000000", "1.500000", "0.5", "1.5", "x"})
      item.AddApsTime(QString::fromLatin1(t));
    item.SortApsTimes();
    QCOMPARE(item.ApsTimes().Values(), (std::vector<int>{500, 1500, 2500}));
    // Ties go to the lower point: 1000 is 500 ms from both 500 and 1500 and gives 500.
    QCOMPARE(item.NearestAps(ms), nearest);
    QCOMPARE(item.PreviousAps(ms), previous);
    QCOMPARE(item.NextAps(ms), next);
  }

  // result: the time of the returned entry, or "refused".
  void addEntryPoint_data() {
    // Audio items accept only the start time, and an invalid time is refused. Otherwise an inexact
    // time is moved onto an access point, the lower one on a tie, and EntryAdjusted reports
    // whether a move happened. An existing time is returned unmoved.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("aps");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("adjusted");
    const int seq = int(MpegItemKind::Sequence), audio = int(MpegItemKind::AudioOnly);
    QTest::newRow("chapter of an audio item") << audio << ""
                                              << "0:01:00.000" << true << "refused" << false;
    QTest::newRow("start of an audio item") << audio << ""
                                            << "0:00:00.000" << false << "0:00:00.000" << false;
    QTest::newRow("invalid time") << seq << ""
                                  << "0:1:00.000" << true << "refused" << false;
    QTest::newRow("exact") << seq << "0.5 1.5"
                           << "0:00:01.000" << true << "0:00:01.000" << false;
    QTest::newRow("moved to the lower of two equally near points")
        << seq << "0.5 1.5"
        << "0:00:01.000" << false << "0:00:00.500" << true;
    // With only the 0.5 s point, 1 s lands on the start, not on 0.5 s.
    QTest::newRow("one point only: the start") << seq << "0.5"
                                               << "0:00:01.000" << false << "0:00:00.000" << true;
    QTest::newRow("existing time is not moved") << seq << "0.5 1.5"
                                                << "0:00:00.000" << false << "0:00:00.000" << false;
  }
  void addEntryPoint() {
    QFETCH(int, kind);
    QFETCH(QString, aps);
    QFETCH(QString, time);
    QFETCH(bool, exact);
    QFETCH(QString, result);
    QFETCH(bool, adjusted);
    TMpegFile item(QStringLiteral("/media/a.mpg"), MpegItemKind(kind));
    for (const QString& t : aps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) item.AddApsTime(t);
    item.SortApsTimes();
    const TPbcSelection* s = item.AddEntryPoint(time, exact);
    // A refused entry leaves the list holding only the start.
    if (result == QLatin1String("refused")) {
      QCOMPARE(s, nullptr);
      QCOMPARE(item.EntryPoints()->Count(), 1);
    } else {
      QVERIFY(s);
      // The returned selection must be the one stored at the resulting time.
      const int index = item.EntryPoints()->IndexOf(result);
      QVERIFY(index >= 0);
      QCOMPARE(item.EntryPoints()->Selection(index), s);
    }
    QCOMPARE(item.EntryAdjusted(), adjusted);
  }

  // The start plus 98 chapters make 99 entries, the most an item accepts; a further add returns
  // null and the count stays. The start cannot be deleted, while deleting a time returns true even
  // when that time is already gone.
  void entryPointLimitAndDeletion() {
    TMpegFile item(QStringLiteral("/media/a.mpg"));
    {
      TPbcUpdateBracket bracket;
      // All 98 adds happen inside one bracket, which is released before the count is checked.
      for (int i = 1; i < 99; ++i)
        QVERIFY(item.AddEntryPoint(TimeText::FromMilliseconds(i * 1000), true));
    }
    QCOMPARE(item.EntryPoints()->Count(), 99);
    QCOMPARE(item.AddEntryPoint(QStringLiteral("0:05:00.000"), true), nullptr);
    QCOMPARE(item.EntryPoints()->Count(), 99);
    // The start entry always stays, so deleting it returns false.
    QVERIFY(!item.DeleteEntryPoint(TimeText::Zero()));
    QVERIFY(item.DeleteEntryPoint(QStringLiteral("0:00:01.000")));
    QVERIFY(item.DeleteEntryPoint(QStringLiteral("0:00:01.000")));  // absent: still true
    QCOMPARE(item.EntryPoints()->Count(), 98);
    item.ResetEntryPoints();
    QCOMPARE(item.EntryPoints()->Count(), 1);
    QCOMPARE(item.EntryPoints()->TimeText(0), TimeText::Zero());
  }

  // Writes a real 9-byte file: the folder text ends with a slash, the size is read from disk and
  // the fingerprint of 123456789 is checked.
  void fileFacts() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.MPG"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("123456789");
    file.close();
    TMpegFile item(path);
    // The name keeps its case, and the extension test accepts the upper-case MPG.
    QCOMPARE(item.FileName(), QStringLiteral("clip.MPG"));
    QCOMPARE(item.Folder(), dir.path() + QLatin1Char('/'));
    QCOMPARE(item.FullPath(), path);
    QCOMPARE(item.RealFileSize(), qint64(9));
    QCOMPARE(item.Crc(), QStringLiteral("CBF43926"));  // the CRC-32 check value
    QVERIFY(!item.DateText().isEmpty());
    // An item outside any list still reports 0001.
    QCOMPARE(item.ItemNumberText(), QStringLiteral("0001"));
    QVERIFY(MpegTexts::IsMpegExtension(path));
    QVERIFY(!MpegTexts::IsMpegExtension(QStringLiteral("a.mp2")));
  }

  // A missing file and an empty file both give 00000000. The fingerprint reads only the first
  // 65536 bytes, so the big row expects the CRC of exactly that prefix.
  void crc_data() {
    QTest::addColumn<QByteArray>("content");  // "missing" for no file
    QTest::addColumn<QString>("crc");
    QTest::newRow("missing file") << QByteArray("missing") << "00000000";
    QTest::newRow("empty file") << QByteArray() << "00000000";
    QTest::newRow("check value") << QByteArray("123456789") << "CBF43926";
    QByteArray big(70000, 'a');
    // The expected value is computed with NoLimit over an explicit 65536-byte prefix, so it does
    // not depend on the default limit of Crc32.
    QTest::newRow("only the first 64 KiB count")
        << big << Crc::CrcText(Crc::Crc32(big.left(65536), Crc::NoLimit));
  }
  void crc() {
    QFETCH(QByteArray, content);
    QFETCH(QString, crc);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.mpg"));
    if (content != "missing") {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(content);
    }
    QCOMPARE(Crc::FileFingerprint(path), crc);
    // TextIntegrity over the same bytes must match the file fingerprint; the missing-file row has
    // no bytes to compare.
    if (content != "missing") QCOMPARE(Crc::TextIntegrity(content), crc);
  }

  // Without a limit argument Crc32 covers only the first 64 KiB, so byte 69999 leaves it unchanged
  // while byte 100 changes it; NoLimit covers every byte.
  void crcLimits() {
    QByteArray big(70000, 'a');
    const quint32 head = Crc::Crc32(big);
    // Index 69999 is past the 65536-byte window, so only the NoLimit CRC can see this change.
    big[69999] = 'b';  // beyond the fingerprint: no change
    QCOMPARE(Crc::Crc32(big), head);
    QVERIFY(Crc::Crc32(big, Crc::NoLimit) != Crc::Crc32(QByteArray(70000, 'a'), Crc::NoLimit));
    big[100] = 'b';
    QVERIFY(Crc::Crc32(big) != head);
    // Stored texts: every line followed by CR LF.
    QCOMPARE(Crc::LinesIntegrity({QStringLiteral("<a/>"), QStringLiteral("é")}),
             Crc::TextIntegrity(QByteArray("<a/>\r\n\xc3\xa9\r\n")));
  }
};

QTEST_GUILESS_MAIN(TestMpegFile)
#include "tst_mpegfile.moc"
