/*
 * Checks the TMpegFiles list model through its public calls: adding items against a file limit,
 * deleting and moving with renumbering, notification signals, per-kind file lists and sector sums,
 * disc size estimates with their overflow flag, and the free helpers for stock video names, volume
 * labels and album names. Each slot builds its own list from MakeItem items, so no state is shared
 * between tests. Data-driven slots pair a _data table with a body that fetches one row at a time
 * and compares against that row's expected values.
 */
#include <QtTest>

#include "ModelTestHelpers.h"
#include "model/MpegFiles.h"

namespace {

// Renders the list as "name=number" pairs separated by spaces, e.g. "A=0001 B=0002", so one string
// comparison checks both the order and the numbering.
QString Names(const TMpegFiles& list) {
  QStringList names;
  for (int i = 0; i < list.Count(); ++i) {
    const TMpegFile* item = list.Item(i);
    names << item->FileName() + QLatin1Char('=') + item->ItemNumberText();
  }
  return names.join(QLatin1Char(' '));
}

// Splits on single spaces and makes every name starting with 's' a still and all others sequences,
// so "A B sC" gives two sequences followed by one still.
void AddNamed(TMpegFiles& list, const QString& names) {
  for (const QString& name : names.split(QLatin1Char(' ')))
    list.Add(MakeItem(
        name, name.startsWith(QLatin1Char('s')) ? MpegItemKind::Still : MpegItemKind::Sequence));
}

}  // namespace

class TestMpegFiles : public QObject {
  Q_OBJECT

 private slots:
  void deleteRenumbers_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    // Numbers run by position over the whole list, not per kind: sC is third and holds 0003 before
    // the delete, 0002 after one earlier item goes.
    QTest::newRow("first") << 0 << "B=0001 sC=0002";
    QTest::newRow("middle") << 1 << "A=0001 sC=0002";
    QTest::newRow("last") << 2 << "A=0001 B=0002";
    // Index 3 is past the end, so nothing is removed and the numbering stays as added.
    QTest::newRow("out of range") << 3 << "A=0001 B=0002 sC=0003";
  }
  void deleteRenumbers() {
    QFETCH(int, index);
    QFETCH(QString, expected);
    TMpegFiles list;
    AddNamed(list, QStringLiteral("A B sC"));
    QCOMPARE(list.NbSequences(), 2);
    QCOMPARE(list.NbSegments(), 1);
    QSignalSpy deleted(&list, &TMpegFiles::OnDeleteNotify);
    list.Delete(index);
    QCOMPARE(Names(list), expected);
    // The delete signal fires once per real removal and not at all for an out-of-range index.
    QCOMPARE(deleted.count(), index < 3 ? 1 : 0);
    // The sequence and segment counters must still add up to the item count after any delete.
    QCOMPARE(list.NbSequences() + list.NbSegments(), list.Count());
    // Only deleting the still at index 2 drops the segment count to zero.
    QCOMPARE(list.NbSegments(), index == 2 ? 0 : 1);
    // Identifiers follow the new numbers.
    QCOMPARE(list.Item(0)->EntryPoints()->Selection(0)->PlayItemId(),
             list.Item(0)->IsSequence() ? QStringLiteral("Sequence-0001-01")
                                        : QStringLiteral("Segment-0001"));
  }

  void moveRenumbers_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    // Move takes the item out and reinserts it at the target, so A going from 0 to 2 ends last and
    // B and C shift up.
    QTest::newRow("first to last") << 0 << 2 << "B=0001 C=0002 A=0003";
    QTest::newRow("last to first") << 2 << 0 << "C=0001 A=0002 B=0003";
    QTest::newRow("neighbours") << 1 << 2 << "A=0001 C=0002 B=0003";
    QTest::newRow("same place") << 1 << 1 << "A=0001 B=0002 C=0003";
    // A target of 3 is past the end of the three items, so the order is unchanged and no signal is
    // sent.
    QTest::newRow("out of range") << 0 << 3 << "A=0001 B=0002 C=0003";
  }
  void moveRenumbers() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    TMpegFiles list;
    AddNamed(list, QStringLiteral("A B C"));
    // Clears the changed state left by the adds, so Changed() afterwards reflects only the move.
    list.NotifyUpdate();
    QSignalSpy moved(&list, &TMpegFiles::OnMoveNotify);
    list.Move(from, to);
    QCOMPARE(Names(list), expected);
    // A move counts only when the positions differ and the target lies inside the three-item list.
    const bool moves = from != to && to < 3;
    QCOMPARE(moved.count(), moves ? 1 : 0);
    // The signal carries the source position first and the target second.
    if (moves) QCOMPARE(moved.first(), (QList<QVariant>{from, to}));
    QCOMPARE(list.Changed(), moves);
    // Each item's own Index() must follow its new position.
    for (int i = 0; i < list.Count(); ++i) QCOMPARE(list.Item(i)->Index(), i);
  }

  void addRefusedWhenFull() {
    TMpegFiles list;
    // The default limit is 99 files; it is raised to 2079 for this test.
    QCOMPARE(list.NbMaxFiles(), 99);
    list.SetNbMaxFiles(2079);
    {
      // The adds run while a TPbcUpdateBracket is alive in this inner scope.
      TPbcUpdateBracket bracket;
      for (int i = 0; i < 2079; ++i)
        QVERIFY(list.Add(MakeItem(QStringLiteral("s%1.mpg").arg(i), MpegItemKind::Still)));
    }
    // Numbers are not capped at two digits: the 2079th item reads 2079.
    QCOMPARE(list.Item(2078)->ItemNumberText(), QStringLiteral("2079"));
    QSignalSpy added(&list, &TMpegFiles::OnNewNotify);
    QSignalSpy aboutToAdd(&list, &TMpegFiles::AboutToAdd);
    // extra stays owned by the unique_ptr, since every Add of it below is expected to fail.
    std::unique_ptr<TMpegFile> extra(MakeItem(QStringLiteral("extra.mpg")));
    QVERIFY(!list.Add(extra.get()));
    QCOMPARE(list.Count(), 2079);
    QCOMPARE(list.NbSegments(), 2079);
    // A refused add emits neither AboutToAdd nor OnNewNotify, so the refusal comes before any
    // notification.
    QCOMPARE(added.count(), 0);
    QCOMPARE(aboutToAdd.count(), 0);
    QVERIFY(!list.Add(nullptr));
    // An item already in a list is not taken twice.
    list.SetNbMaxFiles(3000);
    // Even with room left, an item that is already in a list is refused.
    QVERIFY(!list.Add(list.Item(0)));
    QCOMPARE(list.Count(), 2079);

    list.SetNbMaxFiles(-7);
    // A negative limit is stored as -1.
    QCOMPARE(list.NbMaxFiles(), -1);
    list.Clear();
    // With a limit of -1 even an empty list takes nothing.
    QVERIFY(!list.Add(extra.get()));
    QCOMPARE(list.NbSegments(), 0);
  }

  void notifications() {
    TMpegFiles list;
    QSignalSpy added(&list, &TMpegFiles::OnNewNotify);
    QSignalSpy cleared(&list, &TMpegFiles::OnClearNotify);
    QSignalSpy updated(&list, &TMpegFiles::OnUpdateNotify);
    QSignalSpy requested(&list, &TMpegFiles::OnAddRequest);
    QVERIFY(!list.Changed());
    AddNamed(list, QStringLiteral("A sB"));
    // One OnNewNotify per added item, each carrying the item pointer itself.
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(1).at(0).value<TMpegFile*>(), list.Item(1));
    QVERIFY(list.Changed());
    list.NotifyUpdate();
    list.NotifyUpdate();  // nothing changed since
    // NotifyUpdate emits only when something changed since the previous update, so the second
    // plain call adds no signal.
    QCOMPARE(updated.count(), 1);
    // Passing true sends the update signal even without a change.
    list.NotifyUpdate(true);
    QCOMPARE(updated.count(), 2);
    list.RequestAdd({QStringLiteral("/a.mpg"), QStringLiteral("/b.mpg")});
    QCOMPARE(requested.count(), 1);
    // RequestAdd emits a single OnAddRequest carrying the whole path list.
    QCOMPARE(requested.first().at(0).toStringList().size(), 2);
    list.Clear();
    // Clear emits OnClearNotify once and resets the item count and the per-kind counters.
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.NbSequences(), 0);
  }

  void fileListsAndSums() {
    TMpegFiles list;
    list.Add(MakeItem(QStringLiteral("v1.mpg"), MpegItemKind::Sequence, 2324));
    list.Add(MakeItem(QStringLiteral("s1.mpg"), MpegItemKind::Still, 2324 * 151));
    list.Add(MakeItem(QStringLiteral("v2.mpg"), MpegItemKind::Sequence, 2325));
    list.Add(MakeItem(QStringLiteral("a1.mpg"), MpegItemKind::AudioOnly, 2324 * 10));
    // Only the two sequences are listed, with the directory MakeItem gives them.
    QCOMPARE(list.SequenceFileNames(), (QStringList{QStringLiteral("/nonexistent/v1.mpg"),
                                                    QStringLiteral("/nonexistent/v2.mpg")}));
    // The still and the audio-only item both count as segments.
    QCOMPARE(list.SegmentFileNames().size(), 2);
    // Sizes are in 2324-byte sectors rounded up: v1 (2324 bytes) is 1 sector and v2 (2325 bytes)
    // 2; each sequence gets 30 and 45 added, so 1+30+45 = 76 and 2+30+45 = 77, reported as sectors
    // × 2352 plus 44 bytes.
    QCOMPARE(list.SequenceDatSizes(30, 45),
             (QStringList{QString::number(76 * 2352 + 44), QString::number(77 * 2352 + 44)}));
    // Segments get no extra sectors: the still stays at 151 and the audio-only item at 10.
    QCOMPARE(list.SegmentDatSizes(30, 45),
             (QStringList{QString::number(151 * 2352 + 44), QString::number(10 * 2352 + 44)}));
    // The first argument is added once more per sequence on the disc: (76+150) + (77+150).
    QCOMPARE(list.SequenceSectorsOnCd(150, 30, 45), 76 + 150 + 77 + 150);
    // A plain sum of the segment sectors: 151 + 10 = 161.
    QCOMPARE(list.SegmentSectorsForDat(30, 45), 161);
    QCOMPARE(list.SegmentSectorsOnCd(30, 45), 450);
  }

  // Items: "still:N" or "seq:N" in sectors; stock: stock video sectors; iso: ISO sectors.
  void estimate_data() {
    QTest::addColumn<QString>("items");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("stock");
    QTest::addColumn<int>("iso");
    QTest::addColumn<bool>("as2336");
    QTest::addColumn<int>("sectors");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("megabytes");
    const int vcd20 = int(VideoCdType::Vcd20), svcd = int(VideoCdType::Svcd10);
    const int example = 150 + (150 - 42) + 42 + (150 + 30 + 1000 + 45) + 150 + 150;
    QTest::newRow("one still and the stock video")
        << "still:1" << vcd20 << 1000 << 0 << false << example << 1 << 5;
    QTest::newRow("stills only without stock video")
        << "still:1" << vcd20 << 0 << 0 << false << 150 + 108 + 42 + 300 << 1 << 2;
    QTest::newRow("empty VCD") << "" << vcd20 << 1000 << 0 << false << 492 << 1 << 2;
    QTest::newRow("SVCD with a still and a video")
        << "still:20 seq:144" << svcd << 0 << 0 << false << 150 + (150 - 74) + 294 + 300 << 1 << 2;
    // A sequence of 1000 sectors shows up as 1225, that is 1000 + 150 + 30 + 45, the same terms as
    // the stock video in the example row.
    QTest::newRow("ISO files of 42 sectors cost nothing")
        << "seq:1000" << vcd20 << 0 << 42 << false << 150 + 42 + 1225 + 300 << 1 << 4;
    // Compared with the row above, the only extra is the ISO sectors beyond 42: 100 gives 58 more.
    QTest::newRow("ISO files beyond 42 sectors")
        << "seq:1000" << vcd20 << 0 << 100 << false << 150 + 58 + 42 + 1225 + 300 << 1 << 4;
    // 446000 + 717 sectors; all rows agree with minutes = sectors / 4500 rounded up and megabytes
    // = sectors × 2352 / 1048576 rounded up, or × 2336 here: 446717 × 2336 / 1048576 ≈ 995.2 → 996
    // and 446717 / 4500 ≈ 99.3 → 100.
    QTest::newRow("2336-byte sectors")
        << "seq:446000" << vcd20 << 0 << 0 << true << 446717 << 100 << 996;
  }
  void estimate() {
    QFETCH(QString, items);
    QFETCH(int, type);
    QFETCH(int, stock);
    QFETCH(int, iso);
    QFETCH(bool, as2336);
    QFETCH(int, sectors);
    QFETCH(int, minutes);
    QFETCH(int, megabytes);
    TMpegFiles list;
    // SkipEmptyParts lets the empty row build no items; each "kind:N" item gets N × 2324 bytes,
    // that is N sectors.
    for (const QString& item : items.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const bool still = item.startsWith(QLatin1String("still"));
      list.Add(MakeItem(item, still ? MpegItemKind::Still : MpegItemKind::Sequence,
                        item.section(QLatin1Char(':'), 1).toLongLong() * 2324));
    }
    TDiscSizeInput in;
    in.VideoCdType = VideoCdType(type);
    in.Gaps = EffectiveGaps(TGapSettings{}, in.VideoCdType, 1);
    in.StockVideoBytes = qint64(stock) * 2324;
    in.IsoSectors = iso;
    in.ImageAs2336 = as2336;
    const TDiscSize size = list.EstimateDiscSize(in);
    QCOMPARE(size.Sectors, sectors);
    QCOMPARE(size.Minutes, minutes);
    QCOMPARE(size.MegaBytes, qint64(megabytes));
    QVERIFY(!size.Overflow);
  }

  // A VCD with one video of N sectors is estimated at N + 717 sectors.
  void fullDiscRefusesFiles_data() {
    QTest::addColumn<int>("sectors");
    QTest::addColumn<bool>("accepts");
    // Estimates below 449850 sectors accept new files; at or above that limit they refuse.
    QTest::newRow("one sector below") << 449849 << true;
    QTest::newRow("exactly the limit") << 449850 << false;
    QTest::newRow("above") << 449851 << false;
  }
  void fullDiscRefusesFiles() {
    QFETCH(int, sectors);
    QFETCH(bool, accepts);
    TMpegFiles list;
    // Subtracting 717 makes the estimate land exactly on the row's sector count.
    list.Add(
        MakeItem(QStringLiteral("v.mpg"), MpegItemKind::Sequence, qint64(sectors - 717) * 2324));
    const TDiscSize size = list.EstimateDiscSize({});
    QCOMPARE(size.Sectors, sectors);
    QCOMPARE(size.AcceptsNewFiles(), accepts);
  }

  void sumsOverflow() {
    TMpegFiles list;
    for (int i = 0; i < 5; ++i)  // 5 x 1 TiB: beyond 2^31 sectors
      list.Add(MakeItem(QStringLiteral("v.mpg"), MpegItemKind::Sequence, qint64(1) << 40));
    list.Add(MakeItem(QStringLiteral("s.mpg"), MpegItemKind::Still, qint64(1) << 40));
    bool overflow = false;
    // On overflow the sum is clamped to INT_MAX and the flag is set.
    QCOMPARE(list.SequenceSectorsOnCd(150, 30, 45, &overflow), std::numeric_limits<int>::max());
    QVERIFY(overflow);
    overflow = false;
    list.SegmentSectorsForDat(0, 0, &overflow);
    QVERIFY(!overflow);  // one item of 473 million sectors still fits
    // The estimate inherits the overflow, reports INT_MAX sectors and refuses new files.
    const TDiscSize size = list.EstimateDiscSize({});
    QVERIFY(size.Overflow);
    QCOMPARE(size.Sectors, std::numeric_limits<int>::max());
    QVERIFY(!size.AcceptsNewFiles());
  }

  void stockVideo() {
    QCOMPARE(StockVideoFileName(TvSystem::Pal, VideoCdType::Vcd20),
             QStringLiteral("PhotoVCD2-PAL.mpg"));
    QCOMPARE(StockVideoFileName(TvSystem::Ntsc, VideoCdType::Svcd10),
             QStringLiteral("PhotoSVCD-NTSC.mpg"));
    // VCD 1.1 has no stock video, so its path is empty.
    QVERIFY(StockVideoPath(TvSystem::Pal, VideoCdType::Vcd11).isEmpty());
    QVERIFY(StockVideoPath(TvSystem::Ntsc, VideoCdType::Vcd20)
                .endsWith(QLatin1String("/Extra/PhotoVCD2-NTSC.mpg")));
  }

  void volumeLabel_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    // An empty label and the default labels VIDEOCD and SUPER_VIDEOCD are replaced by the file's
    // base name; any other label is kept.
    QTest::newRow("empty label") << ""
                                 << "/v/My holiday.mpg"
                                 << "My holiday";
    QTest::newRow("VIDEOCD") << "VIDEOCD"
                             << "/v/clip.mpg"
                             << "clip";
    QTest::newRow("SUPER_VIDEOCD") << "SUPER_VIDEOCD"
                                   << "/v/clip.mpg"
                                   << "clip";
    QTest::newRow("own label kept") << "PARTY"
                                    << "/v/clip.mpg"
                                    << "PARTY";
    // The base name is cut to its first 20 characters.
    QTest::newRow("cut to 20") << ""
                               << "/v/abcdefghijklmnopqrstuvwxyz.mpg"
                               << "abcdefghijklmnopqrst";
    // Only the last extension is removed.
    QTest::newRow("last extension only") << ""
                                         << "/v/a.b.mpg"
                                         << "a.b";
  }
  void volumeLabel() {
    QFETCH(QString, current);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QCOMPARE(VolumeLabelFromFirstItem(current, fileName), expected);
  }

  void albumName_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    // The base name is upper-cased and blanks become underscores.
    QTest::newRow("upper-cased, blanks to _") << ""
                                              << "/v/my holiday.mpg"
                                              << "MY_HOLIDAY";
    QTest::newRow("accents") << "" << QString::fromUtf8("/v/été à Noël.mpg") << "ETE_A_NOEL";
    // Listed accented letters lose their accents; a letter outside that list becomes an
    // underscore.
    QTest::newRow("unlisted accent") << "" << QString::fromUtf8("/v/Ángel.mpg") << "_NGEL";
    // Trailing digits and underscores are removed, so "summer_2023_" gives "SUMMER".
    QTest::newRow("trailing digits and _ dropped") << ""
                                                   << "/v/summer_2023_.mpg"
                                                   << "SUMMER";
    QTest::newRow("digits inside kept") << ""
                                        << "/v/cd2 part.mpg"
                                        << "CD2_PART";
    // Seventeen letters are cut to the first 16.
    QTest::newRow("first 16 only") << ""
                                   << "/v/abcdefghijklmnopq.mpg"
                                   << "ABCDEFGHIJKLMNOP";
    // A name with no letter gives an empty album name.
    QTest::newRow("no letter at all") << ""
                                      << "/v/2023.mpg"
                                      << "";
    QTest::newRow("own album kept") << "Mine"
                                    << "/v/clip.mpg"
                                    << "Mine";
  }
  void albumName() {
    QFETCH(QString, current);
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QCOMPARE(AlbumNameFromFirstItem(current, fileName), expected);
  }
};

QTEST_GUILESS_MAIN(TestMpegFiles)
#include "tst_mpegfiles.moc"
