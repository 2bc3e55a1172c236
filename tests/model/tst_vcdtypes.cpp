/*
 * Checks the text-to-enum parsers of the disc settings, the gaps and margins a build uses, sector
 * and minute rounding, output extensions and the reset of the project properties. Most tests are
 * data-driven. Each row gives an input text and the expected enum as an int, so unknown and empty
 * inputs show which value each parser falls back to.
 */
#include <QtTest>

#include "model/VcdProperties.h"
#include "model/VcdTypesAndConsts.h"

class TestVcdTypes : public QObject {
  Q_OBJECT

 private slots:
  void tvSystemFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("PAL") << "PAL" << int(TvSystem::Pal);
    QTest::newRow("NTSC") << "NTSC" << int(TvSystem::Ntsc);
    // Parsing trims blanks and ignores case. FILM and NTSCFILM count as NTSC, while SECAM and the
    // empty text fall back to PAL.
    QTest::newRow("FILM with blanks") << "  FILM  " << int(TvSystem::Ntsc);
    QTest::newRow("ntscfilm lower") << "ntscfilm" << int(TvSystem::Ntsc);
    QTest::newRow("SECAM") << "SECAM" << int(TvSystem::Pal);
    QTest::newRow("empty") << "" << int(TvSystem::Pal);
  }
  void tvSystemFromText() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(TvSystemFromText(text)), expected);
  }

  void cdImageTypeFromText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("advcue") << "advcue" << int(CdImageType::AdvCue);
    // Blanks and case are ignored; any unknown word, and the empty text, gives Cue.
    QTest::newRow("AdvCue blanks") << "  AdvCue " << int(CdImageType::AdvCue);
    QTest::newRow("toc") << "toc" << int(CdImageType::Toc);
    QTest::newRow("TOAST") << "TOAST" << int(CdImageType::Toast);
    QTest::newRow("CUE") << "CUE" << int(CdImageType::Cue);
    QTest::newRow("other word") << "iso" << int(CdImageType::Cue);
    QTest::newRow("empty") << "" << int(CdImageType::Cue);
  }
  void cdImageTypeFromText() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    const CdImageType type = CdImageTypeFromText(text);
    QCOMPARE(int(type), expected);
    // The project text of each type must parse back to the same type.
    QCOMPARE(CdImageTypeFromText(CdImageTypeProjectText(type)), type);
  }

  void videoCdTypeFromSetting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Only the exact spelling 'Svcd' gives SVCD. 'SVCD' in capitals and the empty text both fall
    // to VCD 2.0, so the match is case-sensitive.
    QTest::newRow("Svcd") << "Svcd" << int(VideoCdType::Svcd10);
    QTest::newRow("Vcd11") << "Vcd11" << int(VideoCdType::Vcd11);
    QTest::newRow("Vcd20") << "Vcd20" << int(VideoCdType::Vcd20);
    QTest::newRow("SVCD upper") << "SVCD" << int(VideoCdType::Vcd20);
    QTest::newRow("empty") << "" << int(VideoCdType::Vcd20);
  }
  void videoCdTypeFromSetting() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(VideoCdTypeFromSetting(text)), expected);
  }

  void frameRateClass_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("expected");
    QTest::newRow("25") << "25" << int(FrameRateClass::Pal);
    QTest::newRow("25.000") << "25.000" << int(FrameRateClass::Pal);
    QTest::newRow("25.") << "25." << int(FrameRateClass::Pal);
    // The rate is matched as text. '25' with trailing zeros or a bare point is PAL, but '250' is
    // not, and '29.97' without the full digits is unknown.
    QTest::newRow("250 is not 25") << "250" << int(FrameRateClass::Unknown);
    QTest::newRow("29.97") << "29.970030" << int(FrameRateClass::Ntsc);
    QTest::newRow("23.976") << "23.976024" << int(FrameRateClass::NtscFilm);
    QTest::newRow("29.97 short") << "29.97" << int(FrameRateClass::Unknown);
    QTest::newRow("30") << "30" << int(FrameRateClass::Unknown);
  }
  void frameRateClass() {
    QFETCH(QString, rate);
    QFETCH(int, expected);
    QCOMPARE(int(FrameRateClassFromRate(rate)), expected);
  }

  void gapsAndMargins() {
    TGapSettings s;
    s.LeadoutPreGap = 20;
    s.TrackPreGap = 100;
    s.SvcdTrackFrontMargin = 5;
    s.VcdTrackRearMargin = 10;
    // Not customised: the fixed defaults, by disc type.
    TEffectiveGaps g = EffectiveGaps(s, VideoCdType::Vcd20, 1);
    // With CustomizeGaps off, the page values set above are ignored: VCD 2.0 gets 150, 30 and 45,
    // and SVCD gets no margins.
    QCOMPARE(g.LeadoutPregap, 150);
    QCOMPARE(g.TrackFrontMargin, 30);
    QCOMPARE(g.TrackRearMargin, 45);
    g = EffectiveGaps(s, VideoCdType::Svcd10, 1);
    QCOMPARE(g.TrackFrontMargin, 0);
    QCOMPARE(g.TrackRearMargin, 0);
    // Customised: the page values of the type's pair; the alternative builder keeps 150.
    s.CustomizeGaps = true;
    g = EffectiveGaps(s, VideoCdType::Svcd10, 1);
    QCOMPARE(g.LeadoutPregap, 20);
    QCOMPARE(g.TrackPregap, 100);
    QCOMPARE(g.TrackFrontMargin, 5);
    // With builder 2 a page lead-out pregap of 20 still reads 150, yet a page value of 0 comes
    // through as 0.
    g = EffectiveGaps(s, VideoCdType::Vcd11, 2);
    QCOMPARE(g.LeadoutPregap, 150);
    QCOMPARE(g.TrackRearMargin, 10);
    s.LeadoutPreGap = 0;
    QCOMPARE(EffectiveGaps(s, VideoCdType::Vcd11, 2).LeadoutPregap, 0);
  }

  void geometry() {
    // Sectors round up: a size of 2324 gives one sector and 2325 gives two.
    QCOMPARE(Vcd::MpegSectors(0), 0);
    QCOMPARE(Vcd::MpegSectors(2324), 1);
    QCOMPARE(Vcd::MpegSectors(2325), 2);
    // Minutes round up too: 4500 sectors give 1, 4501 give 2, and MaxDiscSectors gives 100.
    QCOMPARE(Vcd::DiscMinutes(4500), 1);
    QCOMPARE(Vcd::DiscMinutes(4501), 2);
    QCOMPARE(Vcd::DiscMinutes(Vcd::MaxDiscSectors), 100);
    // With the first flag set, Toc gives xml. Otherwise the extension follows the image type, e.g.
    // toc for Toast and bin for AdvCue.
    QCOMPARE(MainOutputExtension(true, CdImageType::Toc), QStringLiteral("xml"));
    QCOMPARE(MainOutputExtension(false, CdImageType::Toast), QStringLiteral("toc"));
    QCOMPARE(MainOutputExtension(false, CdImageType::AdvCue), QStringLiteral("bin"));
  }

  void propertiesReset() {
    TVcdProperties p;
    p.VolumeId = QStringLiteral("MY DISC");
    p.TvSystem = TvSystem::Ntsc;
    p.Lines << QStringLiteral("x");
    p.Reset();
    // After Reset the typed volume name is cleared, so the effective ID is the default, the TV
    // system is PAL and Lines is empty.
    QCOMPARE(p.EffectiveVolumeId(), QStringLiteral("VIDEOCD"));
    QCOMPARE(p.TvSystem, TvSystem::Pal);
    QVERIFY(p.Lines.isEmpty());
    // The defaults of a new project: an image, not only its description, with PlayBack Control.
    QVERIFY(!p.XmlOnly && p.PbcEnabled);
    QVERIFY(p.ComplianceChecks && p.AlwaysSegmentFolder && p.Simulate);
    QCOMPARE(p.DescriptionGaps().TrackPregap, 150);
    p.MadeWithText = QStringLiteral("Corvida v0.1.0");
    // The publisher ID is made from MadeWithText: upper case, the blank becomes an underscore and
    // the dots are dropped.
    QCOMPARE(p.PublisherId(), QStringLiteral("CORVIDA_V010"));
  }
};

QTEST_GUILESS_MAIN(TestVcdTypes)
#include "tst_vcdtypes.moc"
