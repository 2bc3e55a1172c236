/*
 * Drives TAuthoringPreparation::Prepare and TAuthoringRun through a TFixture that bundles a
 * scripted user interface, an MPEG file list and a temporary output folder. Each test builds a
 * fresh fixture, changes input flags, files or the output name, then calls Run and checks either
 * the returned TVcdProperties or the single recorded request text. Tests that switch the global
 * imager series or its version text save the old values and restore them once the run has
 * returned. The ISO tree tests first rebuild the standard disc folders with
 * IsoDiscFolders::RebuildAll and then add user entries to the root, so the preparation sees a
 * complete tree.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "../model/ModelTestHelpers.h"
#include "TestSupport.h"
#include "exec/CommandsManager.h"
#include "iso/IsoDiscFolders.h"
#include "iso/IsoTree.h"
#include "startup/ToolDiscovery.h"
#include "vcdimager/AuthoringPreparation.h"
#include "vcdimager/AuthoringRun.h"
#include "vcdimager/UsefulMpeg.h"

namespace {

// Bundles what one preparation needs; each test builds its own, so the temporary folder and the
// recorded requests never carry over between rows.
struct TFixture {
  TScriptedUserInterface ui;
  TMpegFiles files;
  QTemporaryDir dir;
  TAuthoringPreparation prep;
  TAuthoringInput input;
  // Ten GiB by default, so free space never refuses a project unless a test lowers it; the qint64
  // cast matters because 10 * 1024 * 1024 * 1024 = 10,737,418,240 does not fit in an int.
  qint64 freeBytes = qint64(10) * 1024 * 1024 * 1024;

  TFixture() {
    files.SetNbMaxFiles(Vcd::MaxFilesMainWindow);
    input.ExpertMode = true;  // the output name is the one given
    input.UseTemporaryName = false;
    prep.OutputName = dir.filePath("disc.bin");
    // The lambda captures this and reads freeBytes at each call, so a value assigned to
    // f.freeBytes after construction is seen by the next Run; the path argument is ignored, and
    // the fixture must not be copied or moved once built.
    prep.FreeBytes = [this](const QString&) { return freeBytes; };
  }
  // Each call prepares anew from the current files and input, which lets a test run one fixture
  // twice to see how a change of flags alters the result.
  std::unique_ptr<TVcdProperties> Run() { return prep.Prepare(files, input); }
  // Gives the text only when exactly one request was recorded; none or several give an empty
  // string, so comparing it with an expected message also proves that nothing else was shown.
  QString OnlyMessage() const { return ui.Requests.size() == 1 ? ui.Requests[0].Text : QString(); }
};

}  // namespace

class TestAuthoring : public QObject {
  Q_OBJECT

 private slots:
  // Two rows one sector apart, on and just past the limit that the refusal message names.
  void discSizeLimit_data() {
    QTest::addColumn<int>("sectors");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("exactly 449850") << 449850 << true;
    QTest::newRow("449851") << 449851 << false;
  }
  // The item holds (sectors - 717) * 2324 bytes; for the first row that is 449133 * 2324 =
  // 1,043,785,092 bytes. The 2336-byte mode is set so that the size limit decides, not the
  // 99-minute check seen in refusals.
  void discSizeLimit() {
    QFETCH(int, sectors);
    QFETCH(bool, accepted);
    TFixture f;
    f.input.CdImageAs2336 = true;  // a disc that long needs it
    f.files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, qint64(sectors - 717) * 2324));
    const auto p = f.Run();
    QCOMPARE(bool(p), accepted);
    if (!accepted)
      QVERIFY(f.OnlyMessage().startsWith(
          "\rThe VideoCD you want to create is too big to fit on a CD-R, even a 99min one."));
  }

  // Each refusal shows exactly its one message; a refused project prepares no output.
  void refusals_data() {
    // Leading \r characters and padding spaces are part of each message, so every row compares the
    // exact text.
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("message");
    QTest::newRow("no item") << ""
                             << "\r   Please, add at least one MPEG file...    ";
    QTest::newRow("still on VCD 1.1") << "vcd11 v s"
                                      << "\r   VCD1.1 does not allow the use of MPEG Pictures or "
                                         "audio only MPEG files.   \r\r   Remove them or choose "
                                         "VCD2.0...        ";
    QTest::newRow("still without PBC")
        << "nopbc v s"
        << "\r   You need to activate Interactivity (Playback Control) in order to play the "
           "pictures or audio only MPEG files...        \r";
    QTest::newRow("three volumes, no album")
        << "volumes3 v"
        << "\rThe volume name must not be empty when there are more than one volumes.   \r\r   "
           "You entered a total of 3 volumes for the album.\r";
    QTest::newRow("99 minutes in 2352-byte mode")
        << "minutes99 v"
        << "\rYou must select the option \"Use 2336 bytes sectors for CD Image (instead of "
           "2352)\" in the settings page \" Type of CD Image \" when you want to burn on a 99 "
           "min CD-R(W).";
  }
  void refusals() {
    QFETCH(QString, project);
    QFETCH(QString, message);
    TFixture f;
    // Each word sets one flag or adds one item, applied in the order written; the empty project
    // adds nothing and so meets the no-item refusal.
    for (const QString& word : project.split(' ', Qt::SkipEmptyParts)) {
      if (word == "vcd11") f.input.VideoCdType = VideoCdType::Vcd11;
      if (word == "nopbc") f.input.PbcEnabled = false;
      if (word == "volumes3") f.input.VolumeCount = 3;
      if (word == "v") f.files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, 2324 * 1000));
      if (word == "s") f.files.Add(MakeItem("s.mpg", MpegItemKind::Still, 2324 * 10));
      // 98 * 4500 + 100 = 441,100 sectors' worth at 2324 bytes, 1,025,116,400 bytes, with the
      // input left in its default sector mode, so the 2336-byte option message is expected.
      if (word == "minutes99")
        f.files.Add(MakeItem("long.mpg", MpegItemKind::Sequence, qint64(98 * 4500 + 100) * 2324));
    }
    QVERIFY(!f.Run());
    QCOMPARE(f.OnlyMessage(), message);
    // disc.xml is where the description for disc.bin would go, so its absence shows that a refusal
    // wrote no output.
    QVERIFY(!QFileInfo::exists(f.dir.filePath("disc.xml")));
  }

  // A single volume needs no album name: the project prepares without any message and leaves
  // VolumeId empty.
  void oneVolumeWithoutAlbumIsFine() {
    TFixture f;
    f.files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, 2324 * 1000));
    const auto p = f.Run();
    QVERIFY(p);
    QVERIFY(f.ui.Requests.isEmpty());
    // The output base drops the .bin extension, and the description takes .xml beside it.
    QCOMPARE(p->OutputBaseName, f.dir.filePath("disc"));
    QCOMPARE(p->XmlFileName, f.dir.filePath("disc.xml"));
    QCOMPARE(p->VolumeId, QString());
    // A pointer comparison: the result refers to the fixture's own list, so that list must outlive
    // the properties.
    QCOMPARE(p->MpegFiles, &f.files);
    // No still or audio item was added, so the segment folder is expected to be empty.
    QVERIFY(p->EmptySegmentFolder);
  }

  // An SVCD made only of stills gets the stock PAL photo sequence from the Extra data folder, and
  // that file must really exist on disk.
  void stillsOnlyUseTheStockVideo() {
    TFixture f;
    f.input.VideoCdType = VideoCdType::Svcd10;
    f.files.Add(MakeItem("s.mpg", MpegItemKind::Still, 2324 * 10));
    const auto p = f.Run();
    QVERIFY(p);
    QVERIFY(p->OnlySegmentsSequenceFile.endsWith("/Extra/PhotoSVCD-PAL.mpg"));
    QVERIFY(QFileInfo::exists(p->OnlySegmentsSequenceFile));
  }

  void stillsOnlyWithoutStockVideo() {
    TFixture f;
    QTemporaryDir emptyData;
    // Pointing the data-folder variable at an empty temporary folder hides the stock video; the
    // variable is unset before any check, so a failing check cannot leave it set for later tests.
    qputenv("CORVIDA_DATA_DIR", emptyData.path().toUtf8());
    f.files.Add(MakeItem("s.mpg", MpegItemKind::Still, 2324 * 10));
    const bool prepared = bool(f.Run());
    qunsetenv("CORVIDA_DATA_DIR");
    QVERIFY(!prepared);
    QCOMPARE(f.OnlyMessage(), QStringLiteral("\r   Please, add at least one non MPEG picture/audio "
                                             "file...    \r  (i.e. one MPEG video file)...    "));
  }

  // SVCD-only options set on the default type are dropped from the result, and the same fixture
  // run again as SVCD 1.0 keeps both of them.
  void svcdOptionsOnlyOnSvcd() {
    TFixture f;
    f.input.SvcdVcd30Mpegav = true;
    f.input.UpdateScanOffsets = true;
    f.files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, 2324 * 1000));
    auto p = f.Run();
    QVERIFY(p && !p->SvcdVcd30Mpegav && !p->UpdateScanOffsets);
    f.input.VideoCdType = VideoCdType::Svcd10;
    p = f.Run();
    QVERIFY(p && p->SvcdVcd30Mpegav && p->UpdateScanOffsets);
  }

  void diskSpace_data() {
    QTest::addColumn<bool>("xmlOnly");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<bool>("accepted");
    // A description-only run is refused with 40 KiB (40,960 bytes) free and accepted with 60 KiB
    // (61,440), so its threshold lies between the two.
    QTest::newRow("xml only, 40 KB") << true << qint64(40 * 1024) << false;
    QTest::newRow("xml only, 60 KB") << true << qint64(60 * 1024) << true;
    // A full disk reads 0 bytes: that is no space, not "keep the previous reading".
    QTest::newRow("image, full disk") << false << qint64(0) << false;
    // The image of 1000 items of 2324 bytes, 2,324,000 bytes of MPEG data, is refused with 1 MiB
    // free and accepted with 100 MiB.
    QTest::newRow("image, 1 MB") << false << qint64(1024 * 1024) << false;
    QTest::newRow("image, 100 MB") << false << qint64(100) * 1024 * 1024 << true;
  }
  void diskSpace() {
    QFETCH(bool, xmlOnly);
    QFETCH(qint64, freeBytes);
    QFETCH(bool, accepted);
    TFixture f;
    f.input.XmlOnly = xmlOnly;
    f.freeBytes = freeBytes;
    f.files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, 2324 * 1000));
    QCOMPARE(bool(f.Run()), accepted);
    if (!accepted) QVERIFY(f.OnlyMessage().contains("Not enough Disk Space on "));
    // In description-only mode the preparation itself rewrites OutputName, so the fixture's
    // disc.bin becomes disc.xml.
    if (accepted && xmlOnly) QVERIFY(f.prep.OutputName.endsWith("disc.xml"));
  }

  void outputNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("empty") << ""
                           << "\rInvalid BIN filename:    \r\r  ";
    // A name with nothing before the extension's dot is treated as invalid.
    QTest::newRow("hidden file name") << "/tmp/.bin"
                                      << "\rInvalid BIN filename:";
    // A missing folder only fails when the description is created, so the message names the .xml
    // path rather than the .bin that was given.
    QTest::newRow("missing folder") << "/nonexistent/disc.bin"
                                    << "Unable to create:\r\r  /nonexistent/disc.xml\r\r"
                                       "Please check the filename...   ";
  }
  void outputNames() {
    QFETCH(QString, name);
    QFETCH(QString, messageStart);
    TFixture f;
    f.files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, 2324 * 1000));
    f.prep.OutputName = name;
    QVERIFY(!f.Run());
    // Only the start is compared because the rest of each message varies; the full text is printed
    // on failure.
    QVERIFY2(f.OnlyMessage().startsWith(messageStart), qPrintable(f.OnlyMessage()));
  }

  // A double quote is a character of a Linux file name: only a pair around the whole name
  // (a pasted path) is taken off; a folder whose name holds quotes can hold the output.
  void quotesInOutputNames_data() {
    QTest::addColumn<QString>("name");      // relative to the fixture's folder, "@" = the folder
    QTest::addColumn<QString>("expected");  // the same
    QTest::newRow("quotes inside the name") << "@/out \"disc\".bin"
                                            << "@/out \"disc\".bin";
    QTest::newRow("pasted path in quotes") << "\"@/out disc.bin\""
                                           << "@/out disc.bin";
    QTest::newRow("pasted path with blanks around the quotes") << "  \"@/disc.bin\" "
                                                               << "@/disc.bin";
    // Only the outer pair is taken off; the quotes inside stay part of the name.
    QTest::newRow("pasted path holding quotes") << "\"@/a \"b\".bin\""
                                                << "@/a \"b\".bin";
    // A lone quote at one end is not a pair, so it stays in the name.
    QTest::newRow("one leading quote") << "@/\"disc.bin"
                                       << "@/\"disc.bin";
    QTest::newRow("folder with quotes") << "@/my \"best\" discs/p.cpj"
                                        << "@/my \"best\" discs/p.cpj";
  }
  void quotesInOutputNames() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    TFixture f;
    // The quoted folder is made first, so the row that saves into it finds an existing folder.
    QVERIFY(QDir().mkpath(f.dir.filePath("my \"best\" discs")));
    name.replace('@', f.dir.path());
    expected.replace('@', f.dir.path());
    // The suffix is the extension that CheckOutputName checks against: bin for most rows, cpj for
    // the folder row, which therefore skips the full run below.
    const QString extension = QFileInfo(expected).suffix();
    QCOMPARE(f.prep.CheckOutputName(name, extension, false), expected);
    QVERIFY(f.ui.Requests.isEmpty());
    // The whole preparation writes its files under that name.
    if (extension == QLatin1String("bin")) {
      f.files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, 2324 * 1000));
      f.prep.OutputName = name;
      const auto p = f.Run();
      QVERIFY(p);
      // chopped(4) drops ".bin", so the description must sit beside the cleaned name, not the
      // pasted one.
      QCOMPARE(p->XmlFileName, expected.chopped(4) + ".xml");
    }
  }

  // A line break or another control character in a name would break the description and the
  // cue sheet: the output name or the MPEG file is refused before the build, the name shown
  // with the character spelt out.
  void controlCharactersRefused_data() {
    QTest::addColumn<QString>("output");  // "@" = the fixture's folder
    QTest::addColumn<QString>("mpeg");
    QTest::addColumn<QString>("shown");
    QTest::newRow("line break in the output name") << "@/dis\nc.bin"
                                                   << "v.mpg"
                                                   << "dis\\nc.bin";
    // Only the folder part is expected in the message, so a control character in a folder is
    // reported through that folder's name.
    QTest::newRow("tab in the output folder") << "@/a\tb/disc.bin"
                                              << "v.mpg"
                                              << "a\\tb";
    // \x1b is the escape character; the message must spell it out as \x1b.
    QTest::newRow("escape in the output name") << "@/disc\x1b.bin"
                                               << "v.mpg"
                                               << "disc\\x1b";
    QTest::newRow("line break in an MPEG name") << "@/disc.bin"
                                                << "v\nw.mpg"
                                                << "v\\nw.mpg";
  }
  void controlCharactersRefused() {
    QFETCH(QString, output);
    QFETCH(QString, mpeg);
    QFETCH(QString, shown);
    TFixture f;
    f.files.Add(MakeItem(mpeg, MpegItemKind::Sequence, 2324 * 1000));
    // replace edits output in place and returns it, so the assignment receives the substituted
    // path.
    f.prep.OutputName = output.replace('@', f.dir.path());
    QVERIFY(!f.Run());
    const QString message = f.OnlyMessage();
    QVERIFY2(message.contains("control character"), qPrintable(message));
    QVERIFY2(message.contains(shown), qPrintable(message));
    // The fixture folder stays empty: neither the description nor the tab-named folder was created
    // before the refusal.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{});
  }

  // VCDImager 2.0.1 builds a VCD 2.0 of at most 1648 segment items (stills, audio items), an
  // SVCD of 1980; the 0.7 tools build the format's 1980 (more do not fit in the segment area).
  // With the 2.0 tools the ISO 9660 folders must also fit below the VCD's fixed area: files of
  // the user's take room from the SEGMENT folder (with 60 in the root, 1615 stills build and
  // 1616 do not, measured with vcdxbuild). Above a limit the disc is refused before the build,
  // naming the limit and the tool.
  void builderSegmentLimit_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("tools07");
    QTest::addColumn<int>("stills");
    QTest::addColumn<int>("rootFiles");    // -1: no file tree given
    QTest::addColumn<QString>("message");  // empty: accepted
    // %1 takes the project's segment count.
    const QString limit2 =
        "\r  VCDImager 2.0.1 can not build a (S)VCD with more than 1648 MPEG picture/audio files "
        "(the VideoCD format allows 1980): this project has %1...        \r";
    // %1 takes the sectors the folders would need, %2 the segment count.
    const QString folders =
        "\r  VCDImager 2.0.1 can not build this (S)VCD: the folders of its ISO 9660 part would "
        "take %1 sectors, at most 54 fit.\r  Remove some files or folders of the ISO 9660 part, "
        "or some of the %2 MPEG picture/audio files...        \r";
    const int vcd = int(VideoCdType::Vcd20);
    const int svcd = int(VideoCdType::Svcd10);
    // Without a file tree only the count limit applies: with the 2.0 tools on VCD 2.0, 1648 passes
    // and 1649 fails, while SVCD and the 0.7 tools accept 1980.
    QTest::newRow("VCD 2.0, 2.0 tools, 1648") << vcd << false << 1648 << -1 << "";
    QTest::newRow("VCD 2.0, 2.0 tools, 1649") << vcd << false << 1649 << -1 << limit2.arg(1649);
    QTest::newRow("VCD 2.0, 2.0 tools, 1980") << vcd << false << 1980 << -1 << limit2.arg(1980);
    QTest::newRow("SVCD, 2.0 tools, 1980") << svcd << false << 1980 << -1 << "";
    QTest::newRow("VCD 2.0, 0.7 tools, 1980") << vcd << true << 1980 << -1 << "";
    QTest::newRow("VCD 2.0, 1648 stills and the standard folders")
        << vcd << false << 1648 << 0 << "";
    QTest::newRow("VCD 2.0, 1615 stills and 60 files") << vcd << false << 1615 << 60 << "";
    // With 60 root files, 1616 stills make the folders need 55 sectors, one over the 54 the
    // message allows; 1615 stills still fit.
    QTest::newRow("VCD 2.0, 1616 stills and 60 files")
        << vcd << false << 1616 << 60 << folders.arg(55).arg(1616);
    QTest::newRow("VCD 2.0, 0.7 tools, 1980 stills and 60 files")
        << vcd << true << 1980 << 60 << "";
    QTest::newRow("SVCD, 1980 stills and 60 files") << svcd << false << 1980 << 60 << "";
  }
  void builderSegmentLimit() {
    QFETCH(int, type);
    QFETCH(bool, tools07);
    QFETCH(int, stills);
    QFETCH(int, rootFiles);
    QFETCH(QString, message);
    // The global series and version text are saved so that they can be put back after the run.
    const TImagerSeries series = CurrentImagerSeries();
    const QString version = Discovery().ImagerVersionText;
    SetCurrentImagerSeries(tools07 ? TImagerSeries::V07 : TImagerSeries::V20);
    // The version text is set to match the series, so that any message names the tool the row
    // describes.
    DiscoveryForStartup().ImagerVersionText =
        tools07 ? QStringLiteral("VCDImager 0.7.14") : QStringLiteral("VCDImager 2.0.1");
    TFixture f;
    f.input.VideoCdType = VideoCdType(type);
    // One video sequence is added alongside the stills, so the stills are never the project's only
    // items.
    f.files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, 2324 * 1000));
    for (int i = 0; i < stills; ++i)
      f.files.Add(MakeItem(QStringLiteral("s%1.mpg").arg(i), MpegItemKind::Still, 2324 * 10));
    // Only the stills count as segments; the sequence adds none.
    QCOMPARE(f.files.NbSegments(), stills);
    TIsoTree tree;
    // -1 leaves IsoTree unset; 0 builds the standard folders without any user file.
    if (rootFiles >= 0) {
      tree.SetHasCdromRoot(true);
      TIsoDiscOptions options;
      options.VideoCdType = f.input.VideoCdType;
      options.PbcEnabled = true;
      IsoDiscFolders::RebuildAll(tree, f.files, options);
      // Names run from F000.JPG to F059.JPG for 60 files, each 9199 bytes, with a source path that
      // does not exist.
      for (int i = 0; i < rootFiles; ++i)
        QVERIFY(tree.AddVirtualFile(tree.RootNode(),
                                    QStringLiteral("F%1.JPG").arg(i, 3, 10, QLatin1Char('0')), true,
                                    false, 9199, QStringLiteral("/nonexistent/f.jpg")));
      f.input.IsoTree = &tree;
      f.input.IsoRootNode = tree.RootNode();
    }
    const bool prepared = bool(f.Run());
    SetCurrentImagerSeries(series);
    DiscoveryForStartup().ImagerVersionText = version;
    // An empty expected text means the project was accepted and showed nothing, which the next
    // line checks against the prepared flag.
    QCOMPARE(f.OnlyMessage(), message);
    QCOMPARE(prepared, message.isEmpty());
  }

  // The folders' room measured with vcdxbuild 2.0.1 on a VCD 2.0 without stills (its empty
  // SEGMENT folder written): 1694 files "F00000.TXT" in the root build and 1695 do not
  // ("directory section to big for a VCD"). The builder has no depth limit of its own (50 nested
  // folders build); the tree keeps ISO 9660's 8 levels.
  void builderFolderLimits_data() {
    QTest::addColumn<int>("nested");
    QTest::addColumn<int>("rootFiles");
    QTest::addColumn<bool>("accepted");
    // 1694 root files pass and 1695 fail, the limit measured in the comment above.
    QTest::newRow("1694 files in the root") << 0 << 1694 << true;
    QTest::newRow("1695 files in the root") << 0 << 1695 << false;
  }
  void builderFolderLimits() {
    QFETCH(int, nested);
    QFETCH(int, rootFiles);
    QFETCH(bool, accepted);
    const TImagerSeries series = CurrentImagerSeries();
    SetCurrentImagerSeries(TImagerSeries::V20);
    TFixture f;
    f.files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, 2324 * 1000));
    TIsoTree tree;
    tree.SetHasCdromRoot(true);
    TIsoDiscOptions options;
    options.VideoCdType = f.input.VideoCdType;
    options.PbcEnabled = true;
    IsoDiscFolders::RebuildAll(tree, f.files, options);
    // nested is 0 in both rows, so no folder is added; the loop would keep the deepest folder made
    // so far in folder.
    TIsoTreeNode* folder = tree.RootNode();
    for (int i = 1; i <= nested; ++i)
      folder = tree.AddVirtualFolder(folder, QStringLiteral("D%1").arg(i), true, false);
    for (int i = 0; i < rootFiles; ++i)
      tree.AddVirtualFile(tree.RootNode(),
                          QStringLiteral("F%1.TXT").arg(i, 5, 10, QLatin1Char('0')), true, false, 3,
                          QString());
    f.input.IsoTree = &tree;
    f.input.IsoRootNode = tree.RootNode();
    const bool prepared = bool(f.Run());
    SetCurrentImagerSeries(series);
    QCOMPARE(prepared, accepted);
    if (!accepted)
      QVERIFY2(f.OnlyMessage().contains("sectors, at most 54 fit"), qPrintable(f.OnlyMessage()));
  }

  // The user's part of the ISO 9660 tree is checked before the builder runs, which otherwise
  // stops on a bare "not a valid iso pathname" or "already exists", or on a mixed-mode file
  // whose size changed since it was added.
  void isoTreeRefusals_data() {
    QTest::addColumn<QString>("mode");       // "1", "2" or "joliet"
    QTest::addColumn<QStringList>("files");  // names of files made in one folder and added
    QTest::addColumn<QString>("change");     // what happens to the first file after the add
    QTest::addColumn<bool>("tools07");
    QTest::addColumn<QString>("refusal");  // a part of the message; empty: accepted
    const QStringList one{"readme.txt"};
    // Source names that are not level 1 names are still accepted in level 1 mode, since this row
    // expects no refusal.
    QTest::newRow("level 1 names")
        << "1" << QStringList{"readme.txt", "holiday 2024.jpeg"} << "" << false << "";
    QTest::newRow("source deleted after the add")
        << "1" << one << "delete" << false << "\"/README.TXT\" of the ISO 9660 part comes from";
    QTest::newRow("source replaced by a folder")
        << "1" << one << "folder" << false << "it is not a plain file";
    // Each source is written with 2 * 2336 = 4672 bytes; one appended byte gives 4673, which the
    // message reports as not a multiple of 2336.
    QTest::newRow("mixed-mode file grown by one byte")
        << "1" << one << "mixed+1" << false << "its size (4673 bytes) is not a multiple of 2336";
    QTest::newRow("mixed-mode file still whole") << "1" << one << "mixed" << false << "";
    QTest::newRow("long name in Joliet mode") << "joliet" << QStringList{"Holiday notes.txt"} << ""
                                              << false << "\"/Holiday notes.txt\" is not one";
    QTest::newRow("long name at level 2")
        << "2" << QStringList{"holidaynotes.text"} << "" << false << "level 1 names only";
    QTest::newRow("long name with the 0.7 tools")
        << "joliet" << QStringList{"Holiday notes.txt"} << "" << true << "";
    // Two files from different source folders collide under the same upper-case disc name.
    QTest::newRow("two names the same for the builder")
        << "1" << QStringList{"a/notes.txt", "b/NOTES.TXT"} << "" << false
        << "have the same name \"NOTES.TXT\" on the disc";
  }
  void isoTreeRefusals() {
    QFETCH(QString, mode);
    QFETCH(QStringList, files);
    QFETCH(QString, change);
    QFETCH(bool, tools07);
    QFETCH(QString, refusal);
    const TImagerSeries series = CurrentImagerSeries();
    SetCurrentImagerSeries(tools07 ? TImagerSeries::V07 : TImagerSeries::V20);
    TFixture f;
    f.files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, 2324 * 1000));
    TIsoTree tree;
    tree.SetHasCdromRoot(true);
    tree.SetTreeIsoMode(mode == "1"   ? TFileSystem::_IsoLevel1
                        : mode == "2" ? TFileSystem::_IsoLevel2
                                      : TFileSystem::_Joliet);
    // Turned off so that duplicate disc names reach the preparation instead of being refused when
    // they are added.
    tree.NoDuplicates = false;
    TIsoDiscOptions options;
    options.VideoCdType = f.input.VideoCdType;
    options.PbcEnabled = true;
    IsoDiscFolders::RebuildAll(tree, f.files, options);
    QString first;
    for (const QString& name : files) {
      // Each source goes under src/ of the fixture folder, with its subfolders made as the name
      // needs.
      const QString path = f.dir.filePath("src/" + name);
      QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(QByteArray(2 * 2336, 'x'));
      file.close();
      // Files are added in mixed mode only for the mixed rows; on failure the message and the
      // tree's conflicts are printed.
      QVERIFY2(tree.AddFile(tree.RootNode(), path, change.startsWith("mixed"), false, false),
               qPrintable(f.OnlyMessage() + tree.Conflicts.join(' ')));
      // first keeps the path of the first file, the one that is changed after the add.
      if (first.isEmpty()) first = path;
    }
    if (change == "delete" || change == "folder") {
      QVERIFY(QFile::remove(first));
      // The folder row removes the file and then makes a folder at the same path.
      if (change == "folder") QVERIFY(QDir().mkpath(first));
    } else if (change == "mixed+1") {
      QFile file(first);
      QVERIFY(file.open(QIODevice::Append));
      // QFile closes when it leaves scope, so the appended byte is on disk before the run.
      file.write("y");
    }
    f.input.IsoTree = &tree;
    f.input.IsoRootNode = tree.RootNode();
    const bool prepared = bool(f.Run());
    SetCurrentImagerSeries(series);
    if (refusal.isEmpty()) {
      QVERIFY2(prepared, qPrintable(f.OnlyMessage()));
    } else {
      QVERIFY(!prepared);
      QVERIFY2(f.OnlyMessage().contains(refusal), qPrintable(f.OnlyMessage()));
    }
  }

  void existingOutputIsConfirmedOnce() {
    TFixture f;
    f.files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, 2324 * 1000));
    QFile existing(f.dir.filePath("disc.bin"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    int asked = 0;
    QString answer;
    // Counts the calls and answers with the name to overwrite, or with an empty string to cancel,
    // depending on answer.
    f.prep.ConfirmOverwrite = [&](const QString& name, const QString&) {
      ++asked;
      return answer.isEmpty() ? QString() : name;
    };
    QVERIFY(!f.Run());  // cancelled: silent
    QCOMPARE(asked, 1);
    QVERIFY(f.ui.Requests.isEmpty());
    QVERIFY(QFileInfo::exists(f.dir.filePath("disc.bin")));
    answer = "yes";
    QVERIFY(f.Run());
    QCOMPARE(asked, 2);
    // Prepared, not deleted: the image replaces it only once it is complete.
    QVERIFY(QFileInfo::exists(f.dir.filePath("disc.bin")));
    // The file is recreated so that the next run meets an existing output again.
    QFile again(f.dir.filePath("disc.bin"));
    QVERIFY(again.open(QIODevice::WriteOnly));
    again.close();
    QVERIFY(f.Run());  // confirmed already for this name
    QCOMPARE(asked, 2);
    // A successful build withdraws the confirmation: the next run asks again.
    WithdrawOverwriteConfirmation(f.dir.filePath("disc.xml"), {"xml", "bin", "toc", "cue"});
    // again is reopened to make the output exist once more.
    QVERIFY(again.open(QIODevice::WriteOnly));
    again.close();
    answer.clear();
    // With the confirmation withdrawn and answer cleared, the run asks a third time and is
    // cancelled.
    QVERIFY(!f.Run());
    QCOMPARE(asked, 3);
  }

  void temporaryNameOutsideExpertMode() {
    TFixture f;
    f.input.ExpertMode = false;
    f.input.UseTemporaryName = true;
    f.input.TempFolder = f.dir.path() + "/";
    f.input.BurnEnabled = f.input.SimulateEnabled = true;
    f.files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, 2324 * 1000));
    const auto p = f.Run();
    QVERIFY(p);
    // The generated name is Tmp, a letter, a digit, a letter, two digits and .bin, for example
    // TmpA1B23.bin.
    QVERIFY(QRegularExpression("/Tmp[A-Z][0-9][A-Z][0-9][0-9]\\.bin$")
                .match(f.prep.OutputName)
                .hasMatch());
    // Without a writer the user is asked where the image goes; cancelling starts nothing.
    f.input.BurnEnabled = f.input.SimulateEnabled = false;
    int browsed = 0;
    f.prep.BrowseOutput = [&](const QString&, const QString&) {
      ++browsed;
      return QString();
    };
    // An empty browse answer cancels: nothing is prepared and no message is recorded.
    QVERIFY(!f.Run());
    QCOMPARE(browsed, 1);
    QVERIFY(f.ui.Requests.isEmpty());
  }

  // The one authoring run: a refused start starts and emits nothing; a description-only run
  // reports the output name, the description's text and a result naming the file written,
  // with the authoring sounds.
  void authoringRun() {
    TFixture f;
    TCommandsManager manager;
    TAuthoringRun run(manager, f.prep);
    // The spies record each signal's arguments; the Finished lambda copies the result and sets
    // finished, which QTRY_VERIFY polls while events are processed.
    QSignalSpy starting(&run, &TAuthoringRun::Starting);
    QSignalSpy xml(&run, &TAuthoringRun::XmlGenerated);
    QStringList logged;
    // Log lines are collected in logged through the settings' sink.
    run.Settings.LogSink = [&](QObject*, const QString& line) { logged << line; };
    TAuthoringResult result;
    bool finished = false;
    connect(&run, &TAuthoringRun::Finished, this, [&](const TAuthoringResult& r) {
      result = r;
      finished = true;
    });

    // With no item, Start returns false after one message and starts no command.
    QVERIFY(!run.Start(f.files, f.input));  // no item
    QCOMPARE(f.ui.Requests.size(), 1);
    QVERIFY(starting.isEmpty() && !finished && !manager.IsRunning());

    f.ui.Requests.clear();
    f.files.Add(MakeItem("v.mpg", MpegItemKind::Sequence, 2324 * 1000));
    f.input.XmlOnly = true;
    // The output is given as .xml directly for the description-only run.
    f.prep.OutputName = f.dir.filePath("disc.xml");
    QVERIFY(run.Start(f.files, f.input));
    QVERIFY(run.IsRunning());
    QCOMPARE(starting.size(), 1);
    QCOMPARE(starting[0][0].toString(), f.dir.filePath("disc.xml"));
    // Turns the event loop until Finished arrives or the default timeout passes.
    QTRY_VERIFY(finished);
    QVERIFY(!run.IsRunning() && !manager.IsRunning());
    QVERIFY(result.Succeeded);
    QCOMPARE(result.XmlFile, f.dir.filePath("disc.xml"));
    QVERIFY(result.ImageFiles.isEmpty());
    QVERIFY(QFileInfo::exists(result.XmlFile));
    QCOMPARE(xml.size(), 1);
    // The XmlGenerated argument carries the description text, checked here only for its root
    // element.
    QVERIFY(xml[0][0].toString().contains("<videocd "));
    // Exactly one sound is played, the authoring success code.
    QCOMPARE(f.ui.SoundCodes, QList<int>{int(TRunSound::AuthoringSuccess)});
  }
};

// Runs without a GUI application; the .moc include provides the meta-object code for the slots
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestAuthoring)
#include "tst_authoring.moc"
