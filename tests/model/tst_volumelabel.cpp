/*
 * Checks VolumeLabel's conversion of text to a volume label. It also checks the label chosen after
 * the first item is added, after the list is emptied and after the disc type changes.
 * TDiscOptions::Normalised is covered too: it drops the options that a disc type, album or PBC
 * setting cannot carry. Each data row pairs the current label, the disc type and the fill flag
 * with the label expected back. A default label is recognised in any letter case.
 */
#include <QtTest>

#include "model/DiscOptions.h"
#include "model/VolumeLabel.h"

// The volume label rules: a label the user typed is never replaced, FillVolumeLabel decides
// whether the first item names the disc, and a made label is of d-characters.
class TestVolumeLabel : public QObject {
  Q_OBJECT

 private slots:
  void dCharacters_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lower case") << "holiday"
                                << "HOLIDAY";
    // Each character outside A–Z, 0–9 and underscore becomes one underscore, so '(2024)!' gives
    // '_2024__'.
    QTest::newRow("blanks and signs") << "my film (2024)!"
                                      << "MY_FILM__2024__";
    // Accented letters lose their accents rather than turning into underscores.
    QTest::newRow("accents") << QString::fromUtf8("été à Noël") << "ETE_A_NOEL";
    QTest::newRow("already d-characters") << "DISC_01"
                                          << "DISC_01";
    QTest::newRow("trimmed") << "  disc  "
                             << "DISC";
    // Forty letters are cut to 32 after conversion.
    QTest::newRow("cut to 32") << QString(40, QLatin1Char('a')) << QString(32, QLatin1Char('A'));
    QTest::newRow("empty") << ""
                           << "";
  }
  void dCharacters() {
    QFETCH(QString, label);
    QFETCH(QString, expected);
    const QString made = VolumeLabel::ToDCharacters(label);
    QCOMPARE(made, expected);
    // Whatever the input, the result must be 0 to 32 characters, each of them A–Z, 0–9 or
    // underscore.
    static const QRegularExpression dChars(QStringLiteral("^[A-Z0-9_]{0,32}$"));
    QVERIFY(dChars.match(made).hasMatch());
  }

  void afterFirstItem_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fill off keeps the default label") << "VIDEOCD" << false << "VIDEOCD";
    QTest::newRow("fill off keeps an empty label") << "" << false << "";
    QTest::newRow("fill off keeps a typed label") << "My Disc" << false << "My Disc";
    QTest::newRow("fill on keeps a typed label") << "My Disc" << true << "My Disc";
    // With fill on, a default or empty label is replaced by the file's base name in d-characters
    // cut to 20, so 'summer holidays in provence' gives 'SUMMER_HOLIDAYS_IN_P'.
    QTest::newRow("fill on names from the file") << "VIDEOCD" << true << "SUMMER_HOLIDAYS_IN_P";
    // 'super_videocd' still counts as a default label despite its lower case.
    QTest::newRow("fill on, SVCD default") << "super_videocd" << true << "SUMMER_HOLIDAYS_IN_P";
    // An empty label is filled just like a default one.
    QTest::newRow("fill on, empty label") << "" << true << "SUMMER_HOLIDAYS_IN_P";
  }
  void afterFirstItem() {
    QFETCH(QString, current);
    QFETCH(bool, fill);
    QFETCH(QString, expected);
    QCOMPARE(VolumeLabel::AfterFirstItem(current, "/media/summer holidays in provence.mpg", fill),
             expected);
  }

  void listEmptiedAndTypeChange_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("typeChanged");
    const int vcd = int(VideoCdType::Vcd20);
    const int svcd = int(VideoCdType::Svcd10);
    // AfterListEmptied keeps the label when fill is off. With fill on it returns to the type's
    // default, even over a typed label. AfterTypeChange keeps a typed label but swaps a default
    // label, in any case, for the new type's default.
    QTest::newRow("typed label, fill off") << "MY_DISC" << svcd << false << "MY_DISC"
                                           << "MY_DISC";
    QTest::newRow("typed label, fill on") << "MY_DISC" << vcd << true << "VIDEOCD"
                                          << "MY_DISC";
    QTest::newRow("VIDEOCD to SVCD") << "videocd" << svcd << false << "videocd"
                                     << "SUPER_VIDEOCD";
    QTest::newRow("SUPER_VIDEOCD to VCD") << "SUPER_VIDEOCD" << vcd << true << "VIDEOCD"
                                          << "VIDEOCD";
  }
  void listEmptiedAndTypeChange() {
    QFETCH(QString, current);
    QFETCH(int, type);
    QFETCH(bool, fill);
    QFETCH(QString, emptied);
    QFETCH(QString, typeChanged);
    const auto t = static_cast<VideoCdType>(type);
    QCOMPARE(VolumeLabel::AfterListEmptied(current, t, fill), emptied);
    QCOMPARE(VolumeLabel::AfterTypeChange(current, t), typeChanged);
  }

  // What a disc of a type can carry.
  void normalisedOptions() {
    TDiscOptions o;
    o.VideoCdType = VideoCdType::Vcd11;
    o.SvcdVcd30Mpegav = o.UpdateScanOffsets = true;
    o.AlbumId = QStringLiteral("SERIES");
    o.VolumeCount = 3;
    o.VolumeNumber = 2;
    o.NextVolumeUseLid2 = o.NextVolumeUseSequence2 = true;
    o.VolumeId = QString(40, QLatin1Char('A'));
    const TDiscOptions n = o.Normalised();
    // The VCD 1.1 result has PlayBack Control, the SVCD options and the next-volume options off,
    // and the 40-character volume ID is cut to 32.
    QVERIFY(!n.PbcEnabled && !n.SvcdVcd30Mpegav && !n.UpdateScanOffsets);
    QVERIFY(!n.NextVolumeUseLid2 && !n.NextVolumeUseSequence2);
    QCOMPARE(n.VolumeId.size(), 32);
    o.VideoCdType = VideoCdType::Svcd10;
    o.PbcEnabled = true;
    const TDiscOptions s = o.Normalised();
    // On SVCD with PBC on, every option set above is kept.
    QVERIFY(s.PbcEnabled && s.SvcdVcd30Mpegav && s.UpdateScanOffsets);
    QVERIFY(s.NextVolumeUseLid2 && s.NextVolumeUseSequence2);
  }

  // The next-volume options are kept as the Options page offers them: on a volume before the
  // last of an album of several, with PlayBack Control, on a VCD 2.0 or SVCD.
  void nextVolumeFollowsTheOptionsPage_data() {
    QTest::addColumn<QString>("album");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("pbc");
    QTest::addColumn<bool>("kept");
    const int vcd20 = int(VideoCdType::Vcd20), vcd11 = int(VideoCdType::Vcd11);
    QTest::newRow("first of three") << "SERIES" << 3 << 1 << vcd20 << true << true;
    QTest::newRow("second of three") << "SERIES" << 3 << 2 << vcd20 << true << true;
    QTest::newRow("last volume") << "SERIES" << 3 << 3 << vcd20 << true << false;
    QTest::newRow("one volume") << "SERIES" << 1 << 1 << vcd20 << true << false;
    // A blank album ID counts as no album.
    QTest::newRow("no album") << " " << 3 << 1 << vcd20 << true << false;
    QTest::newRow("no PBC") << "SERIES" << 3 << 1 << vcd20 << false << false;
    QTest::newRow("VCD 1.1") << "SERIES" << 3 << 1 << vcd11 << true << false;
  }
  void nextVolumeFollowsTheOptionsPage() {
    QFETCH(QString, album);
    QFETCH(int, count);
    QFETCH(int, number);
    QFETCH(int, type);
    QFETCH(bool, pbc);
    QFETCH(bool, kept);
    TDiscOptions o;
    o.VideoCdType = static_cast<VideoCdType>(type);
    o.PbcEnabled = pbc;
    o.AlbumId = album;
    o.VolumeCount = count;
    o.VolumeNumber = number;
    o.NextVolumeUseLid2 = o.NextVolumeUseSequence2 = true;
    // Both next-volume flags start on, so 'kept' shows whether Normalised left them alone.
    const TDiscOptions n = o.Normalised();
    QCOMPARE(n.NextVolumeUseSequence2, kept);
    QCOMPARE(n.NextVolumeUseLid2, kept);
  }
};

QTEST_GUILESS_MAIN(TestVolumeLabel)
#include "tst_volumelabel.moc"
