#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QRandomGenerator>
#include <QtTest>

#include "../writer/WriterTestHelpers.h"
#include "TestSupport.h"
#include "model/CRC.h"
#include "model/VolumeLabel.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/ProjectFile.h"
#include "vcdimager/SyncAnalysis.h"

// Project files: the saved text with its integrity line, the atomic save, and the reader that
// restores every value, re-analyses the items in position order and rebuilds the PlayBack
// Control links.
namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(data);
}

// A file of random bytes standing for an MPEG file (the analysis is faked from its name).
QString MakeMedia(const QString& path, int size, quint32 seed) {
  QByteArray data(size, Qt::Uninitialized);
  QRandomGenerator random(seed);
  for (char& c : data) c = static_cast<char>(random.bounded(256));
  WriteAll(path, data);
  return path;
}

// Stands for the MPEG analysis: a missing file is refused, the kind follows the name.
struct TFakeAnalysis {
  QStringList Analysed;
  bool operator()(TMpegFile& item, QString& refusal) {
    Analysed << item.FileName();
    if (!QFileInfo::exists(item.FullPath())) {
      refusal = QStringLiteral("could not stat() file `") + item.FullPath() + QLatin1Char('\'');
      return false;
    }
    const QString name = item.FileName();
    FillKnownAnalysis(item, name.contains(QLatin1String("still"))   ? MpegItemKind::Still
                            : name.contains(QLatin1String("audio")) ? MpegItemKind::AudioOnly
                                                                    : MpegItemKind::Sequence);
    return true;
  }
};

// A loaded project: list, tree and snapshot, the tree rebuilt for the file's disc type first
// (as the ISO files page does).
struct TLoaded {
  TMpegFiles Files;
  TIsoTree Tree;
  std::shared_ptr<TVcdProperties> Properties = std::make_shared<TVcdProperties>();
  TFakeAnalysis Analysis;
  TProjectLoadResult Result;
  std::optional<ELoadProjectError> ReadError;
  QStringList ItemFiles;

  explicit TLoaded(const QString& fileName) {
    Files.SetNbMaxFiles(Vcd::MaxFilesMainWindow);
    TProjectDocument doc;
    ReadError = ReadProjectFile(fileName, doc);
    if (ReadError) return;
    ItemFiles = ProjectItemFiles(doc);
    TIsoDiscOptions options;
    options.VideoCdType = doc.Properties.VideoCdType;
    options.PbcEnabled = doc.Properties.PbcEnabled;
    Tree.SetHasCdromRoot(true);
    IsoDiscFolders::RebuildAll(Tree, Files, options);
    TProjectLoadTarget target;
    target.MpegFiles = &Files;
    target.IsoTree = &Tree;
    target.Properties = Properties.get();
    target.Analyser = [this](TMpegFile& item, QString& refusal) { return Analysis(item, refusal); };
    Result = RestoreProject(doc, target);
    TVcdProperties& p = *Properties;
    p.MpegFiles = &Files;
    p.IsoTree = &Tree;
    p.IsoRootNode = Tree.RootNode();
    p.MadeWithText = QStringLiteral("Corvida v1.0");
  }
  TPbcSelection* Selection(int item, int entry = 0) const {
    return Files.Item(item)->EntryPoints()->Selection(entry);
  }
};

// The names of the options that differ, for a failure message.
QString DifferingOptions(const TDiscOptions& a, const TDiscOptions& b) {
  QStringList names;
  const auto check = [&](bool same, const char* name) {
    if (!same) names << QLatin1String(name);
  };
  check(a.VideoCdType == b.VideoCdType, "VideoCdType");
  check(a.TvSystem == b.TvSystem, "TvSystem");
  check(a.PbcEnabled == b.PbcEnabled, "PbcEnabled");
  check(a.VolumeId == b.VolumeId, "VolumeId");
  check(a.AlbumId == b.AlbumId, "AlbumId");
  check(a.ApplicationId == b.ApplicationId, "ApplicationId");
  check(a.VolumeCount == b.VolumeCount, "VolumeCount");
  check(a.VolumeNumber == b.VolumeNumber, "VolumeNumber");
  check(a.NextVolumeUseSequence2 == b.NextVolumeUseSequence2, "NextVolumeUseSequence2");
  check(a.NextVolumeUseLid2 == b.NextVolumeUseLid2, "NextVolumeUseLid2");
  check(a.RestrictionCategory == b.RestrictionCategory, "RestrictionCategory");
  check(a.Gaps == b.Gaps, "Gaps");
  check(a.SvcdVcd30Mpegav == b.SvcdVcd30Mpegav, "SvcdVcd30Mpegav");
  check(a.UpdateScanOffsets == b.UpdateScanOffsets, "UpdateScanOffsets");
  check(a.RelaxedAps == b.RelaxedAps, "RelaxedAps");
  check(a.AlwaysSegmentFolder == b.AlwaysSegmentFolder, "AlwaysSegmentFolder");
  check(a.PbcDefaultWait == b.PbcDefaultWait, "PbcDefaultWait");
  check(a.PbcUseNumericKeys == b.PbcUseNumericKeys, "PbcUseNumericKeys");
  check(a.IsoLevel2 == b.IsoLevel2, "IsoLevel2");
  check(a.CdImageType == b.CdImageType, "CdImageType");
  check(a.CdImageAs2336 == b.CdImageAs2336, "CdImageAs2336");
  check(a.XmlOnly == b.XmlOnly, "XmlOnly");
  check(a.ComplianceChecks == b.ComplianceChecks, "ComplianceChecks");
  check(a.ExpertMode == b.ExpertMode, "ExpertMode");
  check(a.DefaultCdiApplication == b.DefaultCdiApplication, "DefaultCdiApplication");
  check(a.DefaultCdiConfigFile == b.DefaultCdiConfigFile, "DefaultCdiConfigFile");
  check(a.IsoTree == b.IsoTree && a.IsoRootNode == b.IsoRootNode, "IsoTree");
  return names.join(QStringLiteral(", "));
}

// One row of the option table: the disc type and what the row changes in a new project.
struct TOptionRow {
  const char* Name;
  std::function<void(TDiscOptions&)> Apply;
  bool UserFiles = false;
};

const QList<TOptionRow>& OptionRows() {
  static const QList<TOptionRow> rows{
      {"defaults", [](TDiscOptions&) {}},
      {"VCD 1.1",
       [](TDiscOptions& o) {
         o.VideoCdType = VideoCdType::Vcd11;
         o.PbcEnabled = false;
       }},
      {"VCD 2.0 without PBC", [](TDiscOptions& o) { o.PbcEnabled = false; }},
      {"album, volumes, next volume, restriction",
       [](TDiscOptions& o) {
         o.AlbumId = QStringLiteral("ALBUM_2024");
         o.VolumeCount = 3;
         o.VolumeNumber = 2;
         o.NextVolumeUseSequence2 = true;
         o.NextVolumeUseLid2 = true;
         o.RestrictionCategory = 3;
       }},
      {"SVCD MPEGAV/ENTRYSVD and scan offsets",
       [](TDiscOptions& o) {
         o.VideoCdType = VideoCdType::Svcd10;
         o.SvcdVcd30Mpegav = true;
         o.UpdateScanOffsets = true;
         o.RestrictionCategory = 1;
         o.VolumeId = QStringLiteral("SUPER_VIDEOCD");
       }},
      {"custom gaps VCD",
       [](TDiscOptions& o) {
         o.Gaps.CustomizeGaps = true;
         o.Gaps.LeadoutPreGap = 0;
         o.Gaps.TrackPreGap = 225;
         o.Gaps.VcdTrackFrontMargin = o.Gaps.SvcdTrackFrontMargin = 12;
         o.Gaps.VcdTrackRearMargin = o.Gaps.SvcdTrackRearMargin = 99;
       }},
      {"custom gaps SVCD",
       [](TDiscOptions& o) {
         o.VideoCdType = VideoCdType::Svcd10;
         o.Gaps.CustomizeGaps = true;
         o.Gaps.LeadoutPreGap = 300;
         o.Gaps.TrackPreGap = 1;
         o.Gaps.VcdTrackFrontMargin = o.Gaps.SvcdTrackFrontMargin = 150;
         o.Gaps.VcdTrackRearMargin = o.Gaps.SvcdTrackRearMargin = 7;
       }},
      {"option boxes",
       [](TDiscOptions& o) {
         o.RelaxedAps = true;
         o.AlwaysSegmentFolder = false;
         o.PbcDefaultWait = 7;
         o.PbcUseNumericKeys = false;
         o.IsoLevel2 = true;
         o.CdImageType = CdImageType::AdvCue;
         o.CdImageAs2336 = true;
         o.XmlOnly = true;
         o.ComplianceChecks = false;
         o.ExpertMode = true;
         o.TvSystem = TvSystem::Ntsc;
       }},
      {"toast image", [](TDiscOptions& o) { o.CdImageType = CdImageType::Toast; }},
      {"cdrdao toc image", [](TDiscOptions& o) { o.CdImageType = CdImageType::Toc; }},
      {"CD-i",
       [](TDiscOptions& o) {
         o.DefaultCdiApplication = true;
         o.DefaultCdiConfigFile = false;
         o.ApplicationId = QStringLiteral("CDI/CDI_VCD.APP;1");
       }},
      {"ISO file tree", [](TDiscOptions& o) { o.VolumeId = QStringLiteral("MY_FILES"); }, true},
      {"ISO file tree on SVCD",
       [](TDiscOptions& o) {
         o.VideoCdType = VideoCdType::Svcd10;
         o.IsoLevel2 = true;
       },
       true},
  };
  return rows;
}

}  // namespace

class TestProjectFile : public QObject {
  Q_OBJECT

  QTemporaryDir dir;

  QString Media(const QString& name) const { return dir.filePath(QStringLiteral("media/") + name); }

  // A project that uses most of what a project file carries.
  void BuildProject(TTestProject& t) {
    TVcdProperties& p = *t.Properties;
    p.TvSystem = TvSystem::Ntsc;
    p.CdImageType = CdImageType::Toc;
    p.Gaps.CustomizeGaps = true;
    p.Gaps.LeadoutPreGap = 100;
    p.Gaps.TrackPreGap = 160;
    p.Gaps.VcdTrackFrontMargin = p.Gaps.SvcdTrackFrontMargin = 20;
    p.Gaps.VcdTrackRearMargin = p.Gaps.SvcdTrackRearMargin = 40;
    p.AlbumId = QStringLiteral("SUMMER");
    p.VolumeCount = 2;
    p.VolumeNumber = 1;
    p.NextVolumeUseSequence2 = true;
    p.RestrictionCategory = 2;
    p.VolumeId = QStringLiteral("Summer <&> \"2024\" \u00e9t\u00e9");
    p.ApplicationId = QStringLiteral("CDI/CDI_VCD.APP;1");
    p.ExpertMode = true;
    p.XmlOnly = false;
    p.PbcDefaultWait = 2;
    p.OutputBaseName = dir.filePath(QStringLiteral("out/summer"));
    {
      TPbcUpdateBracket bracket;
      t.AddSequence(MakeMedia(Media(QStringLiteral("intro.mpg")), 70000, 1),
                    {QStringLiteral("0:01:05.040"), QStringLiteral("0:02:00.000")});
      t.AddSegment(MakeMedia(Media(QStringLiteral("still1.mpg")), 3000, 2));
      t.AddSequence(MakeMedia(Media(QStringLiteral("film.mpg")), 5000, 3));
      t.AddSegment(MakeMedia(Media(QStringLiteral("audio.mpg")), 4000, 4));
      t.AddSequence(MakeMedia(Media(QStringLiteral("clip.mpg")), 6000, 5));
    }
    t.Files.Item(0)->SetFirstChapterKey(3);
    t.Selection(0, 1)->SetWait(5);
    TPbcSelection* still = t.Selection(1);
    still->SetWait(-1);
    still->SetNext(SelectionItself());
    TPbcSelection* film = t.Selection(2);
    film->SetNumericKeysMode(NumericKeysMode::Custom);
    film->ClearKeys();
    film->SetKey(2, t.Selection(0));
    film->SetKey(5, SelectionDisabled());
    film->SetDefault(SelectionDisabled());
    film->SetTimeout(SelectionDisabled());
    film->SetReturn(t.Selection(0, 1));
    film->SetLoopCount(3);
    film->SetLoopImmediate(false);
    t.Selection(3)->SetNumericKeysMode(NumericKeysMode::None);
    t.Selection(4)->SetLoopCount(0);

    TIsoTreeNode* root = t.Tree.RootNode();
    t.Tree.AddFile(root, MakeMedia(dir.filePath(QStringLiteral("iso/readme.txt")), 100, 6), false,
                   false, false);
    TIsoTreeNode* docs = t.Tree.AddVirtualFolder(root, QStringLiteral("docs"), false, false);
    t.Tree.AddFile(docs, MakeMedia(dir.filePath(QStringLiteral("iso/guide.txt")), 50, 7), false,
                   false, false);
    TIsoTreeNode* mixed = t.Tree.AddFile(
        root, MakeMedia(dir.filePath(QStringLiteral("iso/mix.dat")), 4672, 8), false, false, false);
    t.Tree.SetMixedMode(mixed, true);
    TIsoTreeNode* ext = t.Tree.FindChild(root, QStringLiteral("EXT"));
    t.Tree.AddFile(ext, MakeMedia(dir.filePath(QStringLiteral("iso/mine.txt")), 10, 9), false,
                   false, false);
    TIsoTreeNode* sub = t.Tree.AddVirtualFolder(ext, QStringLiteral("sub"), false, false);
    t.Tree.AddFile(sub, MakeMedia(dir.filePath(QStringLiteral("iso/inner.txt")), 10, 10), false,
                   false, false);
    t.RebuildTree();
  }

  // Saves the standard project and returns its file name.
  QString SaveStandardProject(const QString& name) {
    TTestProject t;
    BuildProject(t);
    const QString file = dir.filePath(name);
    QString error;
    if (!ProjectFile::SaveProject(file, *t.Properties, &error)) qWarning() << error;
    return file;
  }

  // Rewrites a saved project with a replacement in its text and a fresh, valid integrity line:
  // a file as a faulty writer could have made it.
  static void Rewrite(const QString& file, const QString& from, const QString& to) {
    QStringList lines = ProjectFile::SplitLines(QString::fromUtf8(ReadAll(file)));
    QVERIFY(ProjectFile::TakeIntegrity(lines));
    QString text = lines.join(QLatin1Char('\n'));
    QVERIFY2(text.contains(from), qPrintable(from));
    text.replace(from, to);
    lines = text.split(QLatin1Char('\n'));
    lines << ProjectFile::IntegrityLine(lines);
    WriteAll(file, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
  }

 private slots:
  void init() {
    TPbcSelection::SetDefaultWait(2);
    TPbcSelection::SetDefaultUseNumericKeys(true);
  }

  void layout() {
    const QByteArray text = ReadAll(SaveStandardProject(QStringLiteral("layout.cpj")));
    QVERIFY(
        text.startsWith("<?xml version=\"1.0\"?>\r\n<!-- DO NOT EDIT THIS FILE, "
                        "MODIFICATIONS TO THIS FILE WILL BE REJECTED -->\r\n"));
    QVERIFY(text.endsWith("</corvida>\r\n<!-- integrity " +
                          Crc::TextIntegrity(text.left(text.indexOf("<!-- integrity"))).toLatin1() +
                          " -->\r\n"));
    QVERIFY(
        text.contains("\r\n<corvida format=\"1.2\">\r\n  <option name=\"tv system\" "
                      "value=\"NTSC\"/>\r\n"));
    QVERIFY(
        text.contains("<volume-id>Summer &lt;&amp;&gt; &quot;2024&quot; &#233;t&#233;"
                      "</volume-id>"));
    for (const char c : text) QVERIFY(c >= 0);  // plain ASCII
  }

  // Save, reopen, save again: the same bytes. The model in between holds what was saved.
  void roundTrip() {
    const QString first = SaveStandardProject(QStringLiteral("first.cpj"));
    TScriptedUserInterface ui;
    TLoaded loaded(first);
    QVERIFY(!loaded.ReadError);
    QVERIFY(loaded.Result.Loaded());
    QVERIFY(ui.Requests.isEmpty());
    const QStringList order{"intro.mpg", "still1.mpg", "film.mpg", "audio.mpg", "clip.mpg"};
    QCOMPARE(loaded.Analysis.Analysed, order);
    QCOMPARE(loaded.ItemFiles.size(), order.size());
    for (qsizetype i = 0; i < order.size(); ++i) QCOMPARE(loaded.ItemFiles[i], Media(order[i]));

    const TVcdProperties& p = *loaded.Properties;
    QCOMPARE(p.TvSystem, TvSystem::Ntsc);
    QCOMPARE(p.CdImageType, CdImageType::Toc);
    QCOMPARE(p.Gaps.TrackPreGap, 160);
    QCOMPARE(p.VolumeId, QStringLiteral("Summer <&> \"2024\" \u00e9t\u00e9"));
    QCOMPARE(p.VolumeCount, 2);
    QVERIFY(p.NextVolumeUseSequence2 && !p.NextVolumeUseLid2);
    QCOMPARE(p.RestrictionCategory, 2);
    QVERIFY(p.PbcEnabled && p.ExpertMode && !p.XmlOnly);
    QCOMPARE(p.OutputBaseName, dir.filePath(QStringLiteral("out/summer")));

    QCOMPARE(loaded.Tree.RootNode()->Text(), p.VolumeId.left(TIsoTree::MaxTitleLength));
    QCOMPARE(loaded.Files.Count(), 5);
    QCOMPARE(loaded.Files.Item(0)->EntryPoints()->TimeText(1), QStringLiteral("0:01:05.040"));
    QCOMPARE(loaded.Files.Item(0)->FirstChapterKey(), 3);
    QCOMPARE(loaded.Selection(0, 1)->Wait(), 5);
    QCOMPARE(loaded.Selection(1)->Next(), SelectionItself());
    QCOMPARE(loaded.Selection(1)->Wait(), -1);
    const TPbcSelection* film = loaded.Selection(2);
    QCOMPARE(film->NumericKeysMode(), NumericKeysMode::Custom);
    QCOMPARE(film->Key(2), loaded.Selection(0));
    QVERIFY(!film->Key(3));
    QCOMPARE(film->Return(), loaded.Selection(0, 1));
    QCOMPARE(film->Timeout(), SelectionDisabled());
    QVERIFY(!film->LoopImmediate());
    QCOMPARE(film->LoopCount(), 3);
    QVERIFY(film->NextIsAuto() && !film->ReturnIsAuto());
    QCOMPARE(loaded.Selection(3)->NumericKeysMode(), NumericKeysMode::None);

    const QString second = dir.filePath(QStringLiteral("second.cpj"));
    QVERIFY(ProjectFile::SaveProject(second, *loaded.Properties));
    QCOMPARE(ReadAll(second), ReadAll(first));
  }

  // Open then save gives the identical file, for every option a project carries and for the
  // whole ISO file tree: read, restore into the options and the tree, take the snapshot a
  // save takes, save, compare the bytes.
  void openThenSaveIsIdentical_data() {
    QTest::addColumn<int>("row");
    for (int i = 0; i < OptionRows().size(); ++i) QTest::newRow(OptionRows()[i].Name) << i;
  }
  void openThenSaveIsIdentical() {
    QFETCH(int, row);
    const TOptionRow& r = OptionRows()[row];
    const QString folder = dir.filePath(QStringLiteral("options%1/").arg(row));
    TDiscOptions options;
    r.Apply(options);
    // An empty label is written as "VIDEOCD" and read back so: a project starts with that one.
    if (options.VolumeId.isEmpty()) options.VolumeId = VolumeLabel::DefaultFor(options.VideoCdType);
    const QString madeWith = QStringLiteral("Corvida v1.0");
    const QString cdi = dir.filePath(QStringLiteral("cdi"));

    TMpegFiles files;
    files.SetNbMaxFiles(Vcd::MaxFilesMainWindow);
    TIsoTree tree;
    tree.SetHasCdromRoot(true);
    tree.SetTitle(options.VolumeId);
    {
      TPbcUpdateBracket bracket;
      auto* video = new TMpegFile(MakeMedia(folder + QStringLiteral("video.mpg"), 9000, 21),
                                  MpegItemKind::Sequence);
      video->AddEntryPoint(QStringLiteral("0:00:03.000"), true);
      files.Add(video);
      if (options.PbcEnabled && options.VideoCdType != VideoCdType::Vcd11)
        files.Add(new TMpegFile(MakeMedia(folder + QStringLiteral("still.mpg"), 3000, 22),
                                MpegItemKind::Still));
    }
    IsoDiscFolders::RebuildAll(tree, files, IsoDiscFolders::OptionsFor(options, cdi));
    if (r.UserFiles) {
      TIsoTreeNode* root = tree.RootNode();
      tree.AddFile(root, MakeMedia(folder + QStringLiteral("iso/readme.txt"), 100, 23), false,
                   false, false);
      TIsoTreeNode* docs = tree.AddVirtualFolder(root, QStringLiteral("DOCS"), false, false);
      tree.AddFile(docs, MakeMedia(folder + QStringLiteral("iso/guide.txt"), 50, 24), false, false,
                   false);
      TIsoTreeNode* deeper = tree.AddVirtualFolder(docs, QStringLiteral("DEEPER"), false, false);
      tree.AddFile(deeper, MakeMedia(folder + QStringLiteral("iso/deep.txt"), 70, 25), false, false,
                   false);
      tree.AddVirtualFolder(root, QStringLiteral("EMPTY"), false, false);
      TIsoTreeNode* mixed = tree.AddFile(
          root, MakeMedia(folder + QStringLiteral("iso/mix.dat"), 4672, 26), false, false, false);
      tree.SetMixedMode(mixed, true);
      TIsoTreeNode* ext = tree.FindChild(root, QStringLiteral("EXT"));
      QVERIFY(ext);
      tree.AddFile(ext, MakeMedia(folder + QStringLiteral("iso/mine.txt"), 10, 27), false, false,
                   false);
      IsoDiscFolders::RebuildAll(tree, files, IsoDiscFolders::OptionsFor(options, cdi));
    }
    options.IsoTree = &tree;
    options.IsoRootNode = tree.RootNode();
    files.DeriveLinks();
    const QString outputBase = options.ExpertMode ? folder + QStringLiteral("out/disc") : QString();
    TVcdProperties saved = ProjectFile::Snapshot(options, &files, outputBase, madeWith);
    const QString first = folder + QStringLiteral("first.cpj");
    QVERIFY(ProjectFile::SaveProject(first, saved));

    // Open it as the window and corvida-cli do.
    TScriptedUserInterface ui;
    TProjectDocument doc;
    QVERIFY(!ReadProjectFile(first, doc));
    const TIsoDiscOptions isoOptions = IsoDiscFolders::OptionsFor(doc.Properties, cdi);
    TMpegFiles openedFiles;
    openedFiles.SetNbMaxFiles(Vcd::MaxFilesMainWindow);
    TIsoTree openedTree;
    openedTree.SetHasCdromRoot(true);
    IsoDiscFolders::RebuildAll(openedTree, openedFiles, isoOptions);
    TVcdProperties restored;
    TFakeAnalysis analysis;
    TProjectLoadTarget target;
    target.MpegFiles = &openedFiles;
    target.IsoTree = &openedTree;
    target.Properties = &restored;
    target.Analyser = [&analysis](TMpegFile& item, QString& refusal) {
      return analysis(item, refusal);
    };
    QVERIFY(RestoreProject(doc, target).Loaded());
    QVERIFY(ui.Requests.isEmpty());
    IsoDiscFolders::RebuildAll(openedTree, openedFiles, isoOptions);

    // Every option came back into the one options value.
    TDiscOptions opened = restored.Options();
    opened.IsoTree = &openedTree;
    opened.IsoRootNode = openedTree.RootNode();
    TDiscOptions expected = options.Normalised();
    expected.IsoTree = opened.IsoTree;
    expected.IsoRootNode = opened.IsoRootNode;
    QVERIFY2(opened == expected, qPrintable(DifferingOptions(opened, expected)));

    TVcdProperties resaved =
        ProjectFile::Snapshot(opened, &openedFiles, restored.OutputBaseName, madeWith);
    const QString second = folder + QStringLiteral("second.cpj");
    QVERIFY(ProjectFile::SaveProject(second, resaved));
    const QByteArray before = ReadAll(first);
    const QByteArray after = ReadAll(second);
    if (before != after) {
      const QList<QByteArray> a = before.split('\n');
      const QList<QByteArray> b = after.split('\n');
      for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i) QCOMPARE(b[i], a[i]);
    }
    QCOMPARE(after, before);
  }

  // An item whose file grew past the size limit since the save is refused in words that name
  // the file; nothing is freed twice and the rest of the project loads.
  void itemGrownPastSizeLimitRefused() {
    const QString folder = dir.filePath(QStringLiteral("toobig/"));
    TTestProject t;
    const QString big = MakeMedia(folder + QStringLiteral("big.mpg"), 5000, 31);
    {
      TPbcUpdateBracket bracket;
      t.AddSequence(big);
      t.AddSequence(MakeMedia(folder + QStringLiteral("small.mpg"), 6000, 32));
    }
    const QString file = folder + QStringLiteral("grown.cpj");
    QVERIFY(ProjectFile::SaveProject(file, *t.Properties));
    {
      QFile grown(big);
      QVERIFY(grown.open(QIODevice::ReadWrite));
      QVERIFY(grown.resize((TCommandVcdXMinfo::MaximumMiB + 1) * 1024 * 1024));
    }
    TScriptedUserInterface ui;
    ui.Answers << TMsgButton::Yes;
    TMpegFiles files;
    TFakeAnalysis fake;
    TProjectLoadTarget target;
    target.MpegFiles = &files;
    // The real analysis path: a grown file never reaches the fake.
    target.Analyser = [&fake](TMpegFile& item, QString& refusal) {
      if (TCommandVcdXMinfo::IsTooBig(QFileInfo(item.FullPath()).size()))
        return AnalyseSynchronously(item, false, refusal);
      return fake(item, refusal);
    };
    const TProjectLoadResult result = LoadProject(file, target);
    QVERIFY(result.Loaded());
    QCOMPARE(result.ItemsRefused, 1);
    QCOMPARE(files.Count(), 1);
    QCOMPARE(files.Item(0)->FileName(), QStringLiteral("small.mpg"));
    QVERIFY(!ui.Requests.isEmpty());
    const QString refusal = ui.Requests.first().Text;
    QVERIFY2(refusal.contains(QLatin1Char('"') + big + QLatin1Char('"')), qPrintable(refusal));
    QVERIFY2(refusal.contains(QStringLiteral("This MPEG file is too big")), qPrintable(refusal));
  }

  void handEditedFileRefused_data() {
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::newRow("label changed")
        << QByteArray("<album-id>SUMMER") << QByteArray("<album-id>WINTER");
    QTest::newRow("integrity removed")
        << QByteArray("<!-- integrity") << QByteArray("<!-- nothing");
    QTest::newRow("integrity value wrong")
        << QByteArray("<!-- integrity ") << QByteArray("<!-- integrity 0");
    QTest::newRow("line added") << QByteArray("</corvida>\r\n")
                                << QByteArray("</corvida>\r\n<!-- more -->\r\n");
  }
  void handEditedFileRefused() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    const QString file = SaveStandardProject(QStringLiteral("edited.cpj"));
    QByteArray text = ReadAll(file);
    QVERIFY(text.contains(from));
    WriteAll(file, text.replace(from, to));
    TScriptedUserInterface ui;
    TMpegFiles files;
    TProjectLoadTarget target;
    target.MpegFiles = &files;
    const TProjectLoadResult result = LoadProject(file, target);
    QVERIFY(result.Error);
    QCOMPARE(result.Error->Message(),
             QStringLiteral("The project file \"%1\" has been modified outside of the program (its "
                            "integrity value is missing or wrong): it is rejected.")
                 .arg(file));
    QCOMPARE(files.Count(), 0);
    QVERIFY(ui.Requests.isEmpty());
  }

  // A sealed project with a value the program never writes is refused naming the value,
  // not read as something else (a non-numeric wait as 0, a 1 MB album id kept whole).
  void valuesTheProgramNeverWritesRefused_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("non-numeric wait") << ">5</wait>"
                                      << ">soon</wait>"
                                      << "the wait \"soon\" is not a whole number";
    QTest::newRow("wait out of range") << ">5</wait>"
                                       << ">99999999999</wait>"
                                       << "the wait \"99999999999\" is not a whole number";
    QTest::newRow("restriction") << "<restriction>2</restriction>"
                                 << "<restriction>9</restriction>"
                                 << "the restriction \"9\" is not a whole number from 0 to 3";
    QTest::newRow("1 MB album id") << "<album-id>SUMMER</album-id>"
                                   << "<album-id>" + QString(1 << 20, 'A') + "</album-id>"
                                   << "the album id \"AAAA";
    QTest::newRow("link to an unknown selection") << "<return ref=\""
                                                  << "<return ref=\"nowhere-"
                                                  << "the return link \"nowhere-";
    QTest::newRow("key to an unknown selection") << "<select ref=\""
                                                 << "<select ref=\"elsewhere-"
                                                 << "the key link \"elsewhere-";
  }
  void valuesTheProgramNeverWritesRefused() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    const QString file = SaveStandardProject(QStringLiteral("sealed.cpj"));
    QStringList lines = ProjectFile::SplitLines(QString::fromUtf8(ReadAll(file)));
    QVERIFY(ProjectFile::TakeIntegrity(lines));
    bool replaced = false;
    for (QString& line : lines) {
      if (!replaced && line.contains(from)) {
        line.replace(from, to);
        replaced = true;
      }
    }
    QVERIFY(replaced);
    lines << ProjectFile::IntegrityLine(lines);
    WriteAll(file, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    TProjectDocument doc;
    const auto error = ReadProjectFile(file, doc);
    QVERIFY(error.has_value());
    QVERIFY2(error->Message().contains(message), qPrintable(error->Message().left(300)));
    QVERIFY(error->Message().size() < 1000);
  }

  void otherFormatRefused() {
    const QString file = SaveStandardProject(QStringLiteral("format.cpj"));
    Rewrite(file, QStringLiteral("<corvida format=\"1.2\">"),
            QStringLiteral("<corvida format=\"1.3\">"));
    TMpegFiles files;
    TProjectLoadTarget target;
    target.MpegFiles = &files;
    const TProjectLoadResult result = LoadProject(file, target);
    QVERIFY(result.Error);
    QVERIFY(result.Error->Message().contains(QStringLiteral("has the format \"1.3\"")));
    QCOMPARE(files.Count(), 0);
  }

  // A file that changed since the save is refused with its reason; the other items load.
  void changedMpeg_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("boxes");
    const QString bad = QStringLiteral(
        "\r\"%1\":    \r\rThe MPEG file expected is not the one "
        "found (bad %4)    \r");
    QTest::newRow("grown") << "grow"
                           << QStringList{QString(bad).replace("%4", "size"),
                                          "Do you want to continue ?"};
    QTest::newRow("changed inside")
        << "flip"
        << QStringList{"CRC Expected: %2\rCRC Found: %3", QString(bad).replace("%4", "CRC"),
                       "Do you want to continue ?"};
    QTest::newRow("moved away") << "remove"
                                << QStringList{"\rcould not stat() file `%1'",
                                               "Do you want to continue ?"};
  }
  void changedMpeg() {
    QFETCH(QString, change);
    QFETCH(QStringList, boxes);
    const QString file = SaveStandardProject(QStringLiteral("changed.cpj"));
    const QString film = Media(QStringLiteral("film.mpg"));
    const QString before = Crc::FileFingerprint(film);
    const QByteArray original = ReadAll(film);
    QByteArray changed = original;
    if (change == QLatin1String("grow")) changed += 'x';
    if (change == QLatin1String("flip")) changed[100] = static_cast<char>(changed[100] ^ 0x55);
    if (change == QLatin1String("remove"))
      QFile::remove(film);
    else
      WriteAll(film, changed);
    const QString after = Crc::FileFingerprint(film);

    TScriptedUserInterface ui;
    TLoaded loaded(file);
    QVERIFY(loaded.Result.Loaded());
    QCOMPARE(loaded.Result.ItemsRefused, 1);
    QStringList shown;
    for (const TDialogRequest& r : ui.Requests) shown << r.Text;
    for (QString& box : boxes)
      box.replace(QStringLiteral("%1"), film)
          .replace(QStringLiteral("%2"), before)
          .replace(QStringLiteral("%3"), after);
    QCOMPARE(shown, boxes);
    QCOMPARE(loaded.Files.Count(), 4);
    // The links to the missing item are gone; the others stand.
    QCOMPARE(loaded.Files.Item(2)->FileName(), QStringLiteral("audio.mpg"));
    QCOMPARE(loaded.Selection(1)->Next(), SelectionItself());
  }

  void abortAfterRefusal() {
    const QString file = SaveStandardProject(QStringLiteral("abort.cpj"));
    QFile::remove(Media(QStringLiteral("intro.mpg")));
    TScriptedUserInterface ui;
    ui.Answers << TMsgButton::Ok << TMsgButton::No;
    TLoaded loaded(file);
    QVERIFY(loaded.Result.Aborted);
    QCOMPARE(loaded.Files.Count(), 0);
    QCOMPARE(loaded.Analysis.Analysed, QStringList{"intro.mpg"});
  }

  // What a reader must refuse even in a file whose integrity holds.
  void restoreChecks_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("box");
    QTest::newRow("id taken twice") << "id=\"Sequence-0003-01\""
                                    << "id=\"Sequence-0001-01\""
                                    << "\rThe ID \"Sequence-0001-01\" is not unique...";
    QTest::newRow("chapter time") << ">65.040</entry>"
                                  << ">soon</entry>"
                                  << "\rInvalid Chapter Information";
    QTest::newRow("kind") << "<segment-item src=\"" + Media(QStringLiteral("still1.mpg"))
                          << "<segment-item src=\"" + Media(QStringLiteral("clip.mpg"))
                          << "\rThe MPEG file type found is different to the one expected...";
  }
  void restoreChecks() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, box);
    const QString file = SaveStandardProject(QStringLiteral("checks.cpj"));
    if (QTest::currentTestFailed()) return;
    // The kind check needs the other file's size and fingerprint.
    Rewrite(file, from, to);
    if (QTest::currentTestFailed()) return;
    if (QTest::currentDataTag() == QLatin1String("kind")) {
      QStringList lines = ProjectFile::SplitLines(QString::fromUtf8(ReadAll(file)));
      const QString clip = Media(QStringLiteral("clip.mpg"));
      for (QString& line : lines)
        if (line.contains(QStringLiteral("<segment-item src=\"") + clip))
          line = line.section(QStringLiteral(" crc="), 0, 0) + QStringLiteral(" crc=\"") +
                 Crc::FileFingerprint(clip) + QStringLiteral("\" size=\"6000\"/>");
      lines.removeLast();
      lines << ProjectFile::IntegrityLine(lines);
      WriteAll(file, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }
    TScriptedUserInterface ui;
    TLoaded loaded(file);
    QVERIFY(!loaded.ReadError);
    QCOMPARE(loaded.Result.ItemsRefused, 1);
    QVERIFY(!ui.Requests.isEmpty());
    QCOMPARE(ui.Requests[0].Text, box);
    QCOMPARE(ui.Requests[0].Kind, TMsgKind::Error);
  }

  // The integrity value covers the first 65536 bytes only: a change beyond them goes unseen,
  // a change within them is caught.
  void largeProject() {
    TTestProject t;
    TIsoTreeNode* folder =
        t.Tree.AddVirtualFolder(t.Tree.RootNode(), QStringLiteral("many"), false, false);
    const QString shared = MakeMedia(dir.filePath(QStringLiteral("large/f.txt")), 10, 11);
    for (int i = 0; i < 900; ++i)
      t.Tree.AddVirtualFile(folder, QStringLiteral("file%1.txt").arg(i, 4, 10, QLatin1Char('0')),
                            false, false, 10, shared);
    const QString file = dir.filePath(QStringLiteral("large.cpj"));
    QVERIFY(ProjectFile::SaveProject(file, *t.Properties));
    const QByteArray text = ReadAll(file);
    QVERIFY(text.size() > 80000);
    QVERIFY(text.endsWith("<!-- integrity " +
                          Crc::CrcText(Crc::Crc32(text.left(65536))).toLatin1() + " -->\r\n"));

    const auto readable = [&](qsizetype beyond) {
      QByteArray edited = text;
      const qsizetype at = edited.indexOf("FILE", beyond) + 4;
      edited[at] = edited[at] == '0' ? '1' : '0';
      WriteAll(file, edited);
      TProjectDocument doc;
      return !ReadProjectFile(file, doc).has_value();
    };
    QVERIFY(readable(70000));
    QVERIFY(!readable(60000));
  }

  // The table of automatic keys is derived from the item's chapters: a project leaves it out
  // (it grows with the square of the chapters) and the reader derives the same table again.
  void automaticKeyTablesDerivedAgain() {
    TTestProject t;
    QStringList chapters;
    for (int i = 1; i <= 60; ++i) chapters << TimeText::FromMilliseconds(i * 10000);
    t.AddSequence(MakeMedia(Media(QStringLiteral("chapters.mpg")), 9000, 21), chapters);
    for (int i = 0; i < t.Files.Count(); ++i)
      FillKnownAnalysis(*t.Files.Item(i), MpegItemKind::Sequence);
    t.Files.Item(0)->SetFirstChapterKey(4);
    t.Files.DeriveLinks();
    const QString file = dir.filePath(QStringLiteral("autokeys.cpj"));
    QVERIFY(ProjectFile::SaveProject(file, *t.Properties));
    const QByteArray text = ReadAll(file);
    QCOMPARE(text.count("<select "), 0);
    QCOMPARE(text.count("<bsn default=\"true\">4</bsn>"), 61);

    TScriptedUserInterface ui;
    TLoaded loaded(file);
    QVERIFY(loaded.Result.Loaded());
    QCOMPARE(loaded.Files.Item(0)->EntryPoints()->Count(), 61);
    for (int e = 0; e < 61; ++e) {
      const TPbcSelection* saved = t.Selection(0, e);
      const TPbcSelection* read = loaded.Selection(0, e);
      QCOMPARE(read->NumericKeysMode(), NumericKeysMode::Auto);
      for (int k = TPbcSelection::FirstKey; k <= TPbcSelection::LastKey; ++k) {
        const QString savedTarget = saved->Key(k) ? saved->Key(k)->PlayItemId() : QString();
        const QString readTarget = read->Key(k) ? read->Key(k)->PlayItemId() : QString();
        QCOMPARE(readTarget, savedTarget);
      }
    }
    const QString again = dir.filePath(QStringLiteral("autokeys2.cpj"));
    QVERIFY(ProjectFile::SaveProject(again, *loaded.Properties));
    QCOMPARE(ReadAll(again), text);
  }

  // The album name is stored as the Options page stores it: a raw one (from an older file,
  // or set without the page) is normalised when read and when saved.
  void albumNormalisedWhenStored() {
    const QString file = SaveStandardProject(QStringLiteral("album.cpj"));
    Rewrite(file, QStringLiteral("<album-id>SUMMER</album-id>"),
            QStringLiteral("<album-id>\u00e9t\u00e9 x</album-id>"));
    TScriptedUserInterface ui;
    TLoaded loaded(file);
    QVERIFY(loaded.Result.Loaded());
    QCOMPARE(loaded.Properties->AlbumId, QStringLiteral("ETE_X"));

    TTestProject t;
    TDiscOptions options = t.Properties->Options();
    options.AlbumId = QStringLiteral("\u00c9t\u00e9 2024");
    TVcdProperties p =
        ProjectFile::Snapshot(options, &t.Files, QString(), QStringLiteral("Corvida v1.0"));
    p.IsoTree = &t.Tree;
    p.IsoRootNode = t.Tree.RootNode();
    const QString saved = dir.filePath(QStringLiteral("album2.cpj"));
    QVERIFY(ProjectFile::SaveProject(saved, p));
    QVERIFY(ReadAll(saved).contains("<album-id>ETE_2024</album-id>"));
  }

  // What the reader would refuse is never written: a save past the size a project file may
  // have is refused, saying so, and the previous file stays as it was.
  void saveTooLargeToReopenRefused() {
    const QString file = dir.filePath(QStringLiteral("toolarge.cpj"));
    {
      TTestProject small;
      QVERIFY(ProjectFile::SaveProject(file, *small.Properties));
    }
    const QByteArray before = ReadAll(file);
    TTestProject t;
    TIsoTreeNode* folder =
        t.Tree.AddVirtualFolder(t.Tree.RootNode(), QStringLiteral("many"), false, false);
    const QString longSource = QStringLiteral("/") + QString(3500, QLatin1Char('s'));
    for (int i = 0; i < 5000; ++i)
      t.Tree.AddVirtualFile(folder, QStringLiteral("file%1.txt").arg(i, 4, 10, QLatin1Char('0')),
                            false, false, 10, longSource + QString::number(i));
    QString error;
    QVERIFY(!ProjectFile::SaveProject(file, *t.Properties, &error));
    QVERIFY2(error.contains(file) && error.contains(QStringLiteral("more than the 16.0 MB")),
             qPrintable(error));
    QCOMPARE(ReadAll(file), before);
  }

  // A save that fails leaves the previous file as it was.
  void failedSaveKeepsPreviousFile() {
    const QString file = dir.filePath(QStringLiteral("atomic.cpj"));
    TTestProject small;
    QVERIFY(ProjectFile::SaveProject(file, *small.Properties));
    const QByteArray previous = ReadAll(file);

    TTestProject large;
    TIsoTreeNode* folder =
        large.Tree.AddVirtualFolder(large.Tree.RootNode(), QStringLiteral("many"), false, false);
    for (int i = 0; i < 900; ++i)
      large.Tree.AddVirtualFile(folder, QStringLiteral("f%1.txt").arg(i), false, false, 10,
                                QStringLiteral("/x"));

    // Files may not grow beyond 32 KiB while the large project is written.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    limit.rlim_cur = 32768;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QString error;
    const bool saved = ProjectFile::SaveProject(file, *large.Properties, &error);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    QVERIFY(!saved);
    QVERIFY(!error.isEmpty());
    QCOMPARE(ReadAll(file), previous);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("atomic.cpj*")}, QDir::Files),
             QStringList{"atomic.cpj"});
  }

  // A save on a full disk fails with the reason, keeps the previous project as it was and
  // leaves no temporary file behind.
  void saveOnFullDiskKeepsPreviousFile() {
    TSmallDisk disk(64);
    if (!disk.Mounted()) QSKIP("mounting a small tmpfs needs root");
    const QString file = disk.Path(QStringLiteral("full.cpj"));
    TTestProject small;
    QVERIFY(ProjectFile::SaveProject(file, *small.Properties));
    const QByteArray previous = ReadAll(file);
    QVERIFY(!previous.isEmpty());

    TTestProject large;
    TIsoTreeNode* folder =
        large.Tree.AddVirtualFolder(large.Tree.RootNode(), QStringLiteral("many"), false, false);
    for (int i = 0; i < 300; ++i)
      large.Tree.AddVirtualFile(folder, QStringLiteral("f%1.txt").arg(i), false, false, 10,
                                QStringLiteral("/x"));
    disk.Fill(8192);
    QString error;
    QVERIFY(!ProjectFile::SaveProject(file, *large.Properties, &error));
    QVERIFY2(error.contains(QLatin1String("No space left on device")), qPrintable(error));
    QCOMPARE(ReadAll(file), previous);
    QCOMPARE(QDir(disk.Path()).entryList({QStringLiteral("full.cpj*")}, QDir::Files),
             QStringList{"full.cpj"});
  }

  // Temporaries that a killed save left beside the project are removed at the next save of
  // the same file; names of another form, another file's, and a fresh one (a save running in
  // another instance) stay.
  void staleTemporariesRemovedAtNextSave() {
    const QString folder = dir.filePath(QStringLiteral("stale"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/proj.cpj");
    const auto make = [&](const QString& name, bool old) {
      const QString path = folder + QLatin1Char('/') + name;
      WriteAll(path, "partial");
      if (old) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                              QFileDevice::FileModificationTime));
      }
    };
    make(QStringLiteral("proj.cpj.Ab12Cd"), true);
    make(QStringLiteral("proj.cpj.x9YZ0q"), true);
    make(QStringLiteral("proj.cpj.N3wOne"), false);
    make(QStringLiteral("proj.cpj.backup"), true);
    make(QStringLiteral("proj.cpj.Ab12C"), true);
    make(QStringLiteral("other.cpj.Ab12Cd"), true);
    TTestProject t;
    QVERIFY(ProjectFile::SaveProject(file, *t.Properties));
    QStringList left = QDir(folder).entryList(QDir::Files);
    left.sort();
    QCOMPARE(left, (QStringList{"other.cpj.Ab12Cd", "proj.cpj", "proj.cpj.Ab12C", "proj.cpj.N3wOne",
                                "proj.cpj.backup"}));
  }

  // What is not a project of ours is refused before it is read whole: a named pipe (which
  // would block), a device that never ends, a file far larger than any project, and folders
  // nested far deeper than a disc allows (the readers walk the tree recursively).
  void unboundedInputRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("named pipe") << "fifo"
                                << "is not a regular file";
    QTest::newRow("device") << "/dev/zero"
                            << "is not a regular file";
    QTest::newRow("folder") << "folder"
                            << "is not a regular file";
    QTest::newRow("1 GB file") << "large"
                               << "is larger than 16.0 MB";
    QTest::newRow("100,000 nested folders") << "deep"
                                            << "nested deeper than 256 levels";
  }
  void unboundedInputRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QString file =
        dir.filePath(QStringLiteral("unbounded-%1.cpj").arg(kind.section(QLatin1Char('/'), -1)));
    QFile::remove(file);
    if (kind == QLatin1String("fifo")) {
      QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
      QVERIFY(QDir().mkpath(file));
    } else if (kind == QLatin1String("large")) {
      QFile f(file);
      QVERIFY(f.open(QIODevice::WriteOnly));
      QVERIFY(f.resize(qint64(1) << 30));  // sparse
    } else if (kind == QLatin1String("deep")) {
      TTestProject t;
      t.Tree.AddVirtualFolder(t.Tree.RootNode(), QStringLiteral("user"), false, false);
      QVERIFY(ProjectFile::SaveProject(file, *t.Properties));
      QStringList lines = ProjectFile::SplitLines(QString::fromUtf8(ReadAll(file)));
      QVERIFY(ProjectFile::TakeIntegrity(lines));
      const qsizetype at = lines.indexOf(QRegularExpression(QStringLiteral("\\s*<filesystem>")));
      QVERIFY(at >= 0);
      const int levels = 100000;
      lines.insert(at + 1, QStringLiteral("<folder><name>D</name>").repeated(levels) +
                               QStringLiteral("</folder>").repeated(levels));
      lines << ProjectFile::IntegrityLine(lines);
      WriteAll(file, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    } else {
      file = kind;
    }
    TProjectDocument doc;
    const auto error = ReadProjectFile(file, doc);
    QVERIFY(error.has_value());
    QVERIFY2(error->Message().contains(message), qPrintable(error->Message()));
    QVERIFY2(error->Message().contains(file), qPrintable(error->Message()));
    if (kind == QLatin1String("large")) QFile::remove(file);
  }

  void emptyProjectLoads() {
    TTestProject t(VideoCdType::Svcd10);
    const QString file = dir.filePath(QStringLiteral("empty.cpj"));
    QVERIFY(ProjectFile::SaveProject(file, *t.Properties));
    TScriptedUserInterface ui;
    TLoaded loaded(file);
    QVERIFY(loaded.Result.Loaded());
    QCOMPARE(loaded.Properties->VideoCdType, VideoCdType::Svcd10);
    QVERIFY(loaded.Properties->PbcEnabled);
    QCOMPARE(loaded.Files.Count(), 0);
    const QString again = dir.filePath(QStringLiteral("empty2.cpj"));
    QVERIFY(ProjectFile::SaveProject(again, *loaded.Properties));
    QCOMPARE(ReadAll(again), ReadAll(file));
  }
};

QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
