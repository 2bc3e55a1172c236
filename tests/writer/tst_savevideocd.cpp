/*
 * Tests the writer of the XML description and of the project file. Each test builds a
 * TTestProject, changes some properties or selections, then calls Description or Project and
 * searches the resulting lines by fragment or by exact text with its indentation. The golden test
 * builds one fixed project and compares its output line by line with stored files, leaving the
 * actual text in the temp folder when they differ. init resets the static selection defaults
 * before each test, since they are shared by all selections.
 */
#include <QtTest>

#include "TestSupport.h"
#include "WriterTestHelpers.h"
#include "vcdimager/ProjectFile.h"

// The description writer: its exact serialisation, the rules of each disc type, the PlayBack
// Control part, the file tree walk, and one whole project kept as golden files.
namespace {

// Returns an empty list when the file cannot be opened, so a missing golden file fails on the size
// comparison.
QStringList ReadLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return ProjectFile::SplitLines(QString::fromUtf8(file.readAll()));
}

void CompareWithGolden(const QStringList& actual, const QString& goldenName) {
  const QString golden = TestDataPath(QStringLiteral("writer/") + goldenName);
  const QStringList expected = ReadLines(golden);
  // The actual text is written out only on a mismatch, joined with CRLF and ending with one.
  if (expected != actual) {
    // Left for inspection: the text the writer made.
    const QString made = QDir::temp().filePath(goldenName);
    QFile out(made);
    if (out.open(QIODevice::WriteOnly))
      out.write((actual.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    qWarning().noquote() << "written text kept in" << made;
  }
  // Comparing line by line first reports the first line that differs; the size comparison
  // afterward catches extra or missing lines at the end.
  for (qsizetype i = 0; i < qMin(expected.size(), actual.size()); ++i)
    QCOMPARE(actual[i], expected[i]);
  QCOMPARE(actual.size(), expected.size());
}

// The project of the golden files: two videos (one with chapters), a still with an accented
// name, an audio item, PlayBack Control with automatic and custom keys, an explicit link to
// the selection itself, a still that waits for ever, and ISO files at the root, in a folder
// and in EXT.
void BuildGoldenProject(TTestProject& t) {
  TVcdProperties& p = *t.Properties;
  p.VolumeId = QStringLiteral("Holiday & Family");
  p.AlbumId = QStringLiteral("HOLIDAY");
  p.XmlOnly = true;
  p.OutputBaseName = QStringLiteral("/discs/out/holiday");
  // With this base name the description goes to "/discs/out/holiday.xml".
  p.XmlFileName = p.OutputBaseName + QStringLiteral(".xml");
  {
    TPbcUpdateBracket bracket;
    t.AddSequence(QStringLiteral("/discs/media/intro.mpg"),
                  {QStringLiteral("0:01:05.040"), QStringLiteral("0:02:00.000")});
    t.AddSegment(QStringLiteral("/discs/media/photo \u00e9t\u00e9.mpg"));
    t.AddSequence(QStringLiteral("/discs/media/film.mpg"));
    t.AddSegment(QStringLiteral("/discs/media/music.mpg"));
  }
  // Item 2 is film.mpg; Selection with one argument takes its first entry.
  TPbcSelection* film = t.Selection(2);
  film->SetNumericKeysMode(NumericKeysMode::Custom);
  film->ClearKeys();
  // Key 2 jumps to the first selection of intro.mpg; key 5 is disabled, and keys 3 and 4 stay
  // unset.
  film->SetKey(2, t.Selection(0));
  film->SetKey(5, SelectionDisabled());
  film->SetNext(SelectionItself());
  film->SetDefault(SelectionDisabled());
  // The still photo gets a wait of -1, the still that waits for ever.
  t.Selection(1)->SetWait(-1);
  // The music item writes no numeric keys.
  t.Selection(3)->SetNumericKeysMode(NumericKeysMode::None);

  TIsoTreeNode* root = t.Tree.RootNode();
  t.Tree.AddVirtualFile(root, QStringLiteral("readme.txt"), false, false, 100,
                        QStringLiteral("/discs/readme.txt"));
  TIsoTreeNode* docs = t.Tree.AddVirtualFolder(root, QStringLiteral("Docs"), false, false);
  t.Tree.AddVirtualFile(docs, QStringLiteral("manual.pdf"), false, false, 5000,
                        QStringLiteral("/discs/manual.pdf"));
  // EXT is looked up rather than added, so it must already exist from the tree rebuild done when
  // the TTestProject was constructed.
  t.Tree.AddVirtualFile(t.Tree.FindChild(root, QStringLiteral("EXT")), QStringLiteral("mine.txt"),
                        false, false, 10, QStringLiteral("/discs/mine.txt"));
  // Rebuilt after the items and files are added, so the generated folders match the four items.
  t.RebuildTree();
}

}  // namespace

class TestSaveVideoCd : public QObject {
  Q_OBJECT

 private slots:
  // Static defaults apply to every selection, so setting them before each test keeps one test's
  // changes out of the next.
  void init() {
    TPbcSelection::SetDefaultWait(2);
    TPbcSelection::SetDefaultUseNumericKeys(true);
  }

  void valueEscaping_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("volumeLine");
    QTest::addColumn<QString>("srcFragment");
    QTest::newRow("ampersand") << "A&B"
                               << "/m/a&b.mpg"
                               << "<volume-id>A&amp;B</volume-id>"
                               << "src=\"/m/a&amp;b.mpg\"";
    QTest::newRow("accent") << "\u00c9T\u00c9"
                            << "/m/\u00e9t\u00e9.mpg"
                            << "<volume-id>&#201;T&#201;</volume-id>"
                            << "src=\"/m/&#233;t&#233;.mpg\"";
    QTest::newRow("markup") << "<B>"
                            << "/m/say \"hi\".mpg"
                            << "<volume-id>&lt;B&gt;</volume-id>"
                            << "src=\"/m/say &quot;hi&quot;.mpg\"";
    // The emoji is one character written as a single reference, &#128512;, and the tab becomes
    // &#9;.
    QTest::newRow("beyond the basic plane") << "\U0001F600"
                                            << "/m/tab\there.mpg"
                                            << "<volume-id>&#128512;</volume-id>"
                                            << "src=\"/m/tab&#9;here.mpg\"";
    // An empty volume label is written as VIDEOCD.
    QTest::newRow("empty label") << ""
                                 << "/m/a.mpg"
                                 << "<volume-id>VIDEOCD</volume-id>"
                                 << "src=\"/m/a.mpg\"";
  }
  void valueEscaping() {
    QFETCH(QString, label);
    QFETCH(QString, path);
    QFETCH(QString, volumeLine);
    QFETCH(QString, srcFragment);
    TTestProject t;
    t.Properties->VolumeId = label;
    t.AddSequence(path);
    const QStringList lines = t.Description();
    // value(0) gives an empty string when no line matches, so a missing line fails the comparison
    // instead of crashing.
    QCOMPARE(LinesWith(lines, QStringLiteral("<volume-id>")).value(0).trimmed(), volumeLine);
    QCOMPARE(LinesWith(lines, srcFragment).size(), 1);
    // Every character of every line must be printable ASCII (32 to 126), so all accented, wide and
    // control characters have to be escaped.
    for (const QString& line : lines)
      for (const QChar c : line)
        QVERIFY2(c.unicode() >= 32 && c.unicode() <= 126, qPrintable(line));
  }

  void commentText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    // Some accented letters lose their accent and others become underscores, as does the
    // apostrophe.
    QTest::newRow("accents") << "\u00e9t\u00e9 \u00c0 l'\u00ccLE \u00ce"
                             << "ete A l_ILE _";
    // Runs of dashes shrink to one, since "--" may not appear inside an XML comment.
    QTest::newRow("double dashes") << "a--b---c"
                                   << "a-b-c";
    // Markup characters and quotes become underscores.
    QTest::newRow("markup") << "<x> & \"y\""
                            << "_x_ _ _y_";
    QTest::newRow("kept") << "Chapter-0001-02 - 0:00:02.000 - a_b.mpg"
                          << "Chapter-0001-02 - 0:00:02.000 - a_b.mpg";
  }
  void commentText() {
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(VideoCdXml::SafeCommentText(name), safe);
  }

  void selectionIds_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("id");
    // Zero-padded to three digits; wider numbers keep all their digits, as in 1234.
    QTest::newRow("0") << 0 << "Selection-000";
    QTest::newRow("7") << 7 << "Selection-007";
    QTest::newRow("1234") << 1234 << "Selection-1234";
  }
  void selectionIds() {
    QFETCH(int, number);
    QFETCH(QString, id);
    QCOMPARE(VideoCdXml::SelectionIdText(number), id);
  }

  // Every entry point of every item is numbered in order, stills and audio included.
  void numberingFollowsItemsAndEntries() {
    TTestProject t;
    t.AddSequence(QStringLiteral("/m/a.mpg"), {QStringLiteral("0:00:10.000")});
    t.AddSegment(QStringLiteral("/m/b.mpg"));
    t.AddSequence(QStringLiteral("/m/c.mpg"));
    // The ids are read after the description has been written.
    t.Description();
    // Item 0 has its start and one chapter, taking 000 and 001; the still gets 002 and c.mpg 003.
    QCOMPARE(t.Selection(0, 0)->SelectionId(), QStringLiteral("Selection-000"));
    QCOMPARE(t.Selection(0, 1)->SelectionId(), QStringLiteral("Selection-001"));
    QCOMPARE(t.Selection(1)->SelectionId(), QStringLiteral("Selection-002"));
    QCOMPARE(t.Selection(2)->SelectionId(), QStringLiteral("Selection-003"));
  }

  void entryTimes() {
    TTestProject t;
    t.AddSequence(QStringLiteral("/m/a.mpg"),
                  {QStringLiteral("0:01:05.040"), QStringLiteral("0:02:00.000")});
    const QStringList lines = t.Description();
    QCOMPARE(LinesWith(lines, QStringLiteral("<sequence-item ")).size(), 1);
    // The start of the item is the default entry, Chapter-0001-01, so the two chapters become
    // entries 02 and 03.
    QCOMPARE(LinesWith(lines, QStringLiteral("<default-entry")).value(0).trimmed(),
             QStringLiteral("<default-entry id=\"Chapter-0001-01\"/>"));
    const QStringList entries = LinesWith(lines, QStringLiteral("<entry "));
    QCOMPARE(entries.size(), 2);
    // Times are written in seconds: 0:01:05.040 is 65.040 and 0:02:00.000 is 120.000.
    QCOMPARE(entries[0].trimmed(), QStringLiteral("<entry id=\"Chapter-0001-02\">65.040</entry>"));
    QCOMPARE(entries[1].trimmed(), QStringLiteral("<entry id=\"Chapter-0001-03\">120.000</entry>"));
  }

  // Fragments each disc type writes or leaves out; "!" in front means "absent".
  void typeRules_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("mpegav");
    QTest::addColumn<bool>("gaps");
    QTest::addColumn<int>("imageType");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QStringList>("expected");
    const int cue = int(CdImageType::Cue);
    QTest::newRow("VCD 1.1: no pbc, no restriction")
        << int(VideoCdType::Vcd11) << false << false << cue << 1
        << QStringList{"class=\"vcd\" version=\"1.1\"", "!<pbc>", "!<restriction>", "!<selection"};
    QTest::newRow("VCD 2.0 keeps them")
        << int(VideoCdType::Vcd20) << false << false << cue << 1
        << QStringList{"class=\"vcd\" version=\"2.0\"", "<pbc>", "<restriction>0</restriction>"};
    QTest::newRow("SVCD application id empty")
        << int(VideoCdType::Svcd10) << false << false << cue << 1
        << QStringList{"class=\"svcd\" version=\"1.0\"", "<application-id></application-id>",
                       "!svcd vcd30"};
    // The MPEGAV and scan offset options are left out on VCD even when set, while the application
    // id is written.
    QTest::newRow("MPEGAV option on VCD is ignored")
        << int(VideoCdType::Vcd20) << true << false << cue << 1
        << QStringList{"!svcd vcd30", "!update scan offsets",
                       "<application-id>APP</application-id>"};
    // Custom gaps write the four values set in the test body.
    QTest::newRow("gaps customized")
        << int(VideoCdType::Vcd20) << false << true << cue << 1
        << QStringList{"<option name=\"leadout pregap\" value=\"100\"/>",
                       "<option name=\"track pregap\" value=\"151\"/>",
                       "<option name=\"track front margin\" value=\"31\"/>",
                       "<option name=\"track rear margin\" value=\"46\"/>"};
    QTest::newRow("gaps default") << int(VideoCdType::Vcd20) << false << false << cue << 1
                                  << QStringList{"!leadout", "!track pregap", "!margin"};
    // Without customized gaps the track pregap is the default one.
    QTest::newRow("toast forces the track pregap")
        << int(VideoCdType::Vcd20) << false << false << int(CdImageType::Toast) << 1
        << QStringList{"<option name=\"track pregap\" value=\"150\"/>", "!leadout"};
    // Imager variant 2 writes a leadout pause in place of the leadout pregap.
    QTest::newRow("alternative builder: leadout pause")
        << int(VideoCdType::Vcd20) << false << true << cue << 2
        << QStringList{"<option name=\"leadout pause\" value=\"true\"/>", "!leadout pregap"};
  }
  void typeRules() {
    QFETCH(int, type);
    QFETCH(bool, mpegav);
    QFETCH(bool, gaps);
    QFETCH(int, imageType);
    QFETCH(int, variant);
    QFETCH(QStringList, expected);
    TTestProject t(static_cast<VideoCdType>(type));
    TVcdProperties& p = *t.Properties;
    p.SvcdVcd30Mpegav = mpegav;
    p.UpdateScanOffsets = mpegav;
    p.Gaps.CustomizeGaps = gaps;
    p.CdImageType = static_cast<CdImageType>(imageType);
    p.ImagerVariant = variant;
    p.ApplicationId = QStringLiteral("APP");
    p.Gaps.LeadoutPreGap = 100;
    p.Gaps.TrackPreGap = 151;
    // VCD and SVCD margins get the same values, so rows of either type expect 31 and 46.
    p.Gaps.VcdTrackFrontMargin = p.Gaps.SvcdTrackFrontMargin = 31;
    p.Gaps.VcdTrackRearMargin = p.Gaps.SvcdTrackRearMargin = 46;
    t.AddSequence(QStringLiteral("/m/a.mpg"));
    // Joined into one text so a single contains check covers each fragment anywhere in the
    // description.
    const QString text = t.Description().join(QLatin1Char('\n'));
    for (const QString& e : expected) {
      if (e.startsWith(QLatin1Char('!')))
        QVERIFY2(!text.contains(e.mid(1)), qPrintable(e));
      else
        QVERIFY2(text.contains(e), qPrintable(e));
    }
  }

  // The four options must come in this exact order with a two-space indent; the entrysvd option
  // appears although only mpegav and scan offsets are set.
  void svcdOptionOrder() {
    TTestProject t(VideoCdType::Svcd10);
    t.Properties->SvcdVcd30Mpegav = true;
    t.Properties->UpdateScanOffsets = true;
    t.AddSequence(QStringLiteral("/m/a.mpg"));
    const QStringList options = LinesWith(t.Description(), QStringLiteral("<option "));
    QCOMPARE(options, (QStringList{"  <option name=\"svcd vcd30 mpegav\" value=\"true\"/>",
                                   "  <option name=\"svcd vcd30 entrysvd\" value=\"true\"/>",
                                   "  <option name=\"update scan offsets\" value=\"true\"/>",
                                   "  <option name=\"relaxed aps\" value=\"false\"/>"}));
  }

  // Keys 2 and 5 set, 3 and 4 empty: the builder gets four keys; in a description the empty
  // ones replay the selection, in a project they are kept empty.
  void numericKeysWithGaps() {
    TTestProject t;
    t.AddSequence(QStringLiteral("/m/a.mpg"));
    t.AddSequence(QStringLiteral("/m/b.mpg"));
    TPbcSelection* s = t.Selection(0);
    s->SetNumericKeysMode(NumericKeysMode::Custom);
    s->ClearKeys();
    s->SetKey(2, t.Selection(1));
    s->SetKey(5, SelectionEnd());
    // Without comments the selection line can be matched exactly.
    t.Properties->XmlComments = false;

    QStringList lines = t.Description();
    qsizetype at = lines.indexOf(QStringLiteral("    <selection id=\"Selection-000\">"));
    QVERIFY(at >= 0);
    // The lowest key set is 2, so the numbering of the keys starts at 2.
    QCOMPARE(lines[at + 1], QStringLiteral("      <bsn>2</bsn>"));
    // The four select lines, keys 2 to 5, come just before the selection closes; the unset keys 3
    // and 4 refer back to Selection-000.
    QCOMPARE(lines.mid(at + 9, 5),
             (QStringList{"      <select ref=\"Selection-001\"/>",
                          "      <select ref=\"Selection-000\"/>",
                          "      <select ref=\"Selection-000\"/>",
                          "      <select ref=\"Selection-end\"/>", "    </selection>"}));

    lines = t.Project();
    // In the project the selection line carries keys="true" and is indented two spaces more.
    at = lines.indexOf(QStringLiteral("      <selection id=\"Selection-000\" keys=\"true\">"));
    QVERIFY(at >= 0);
    QCOMPARE(lines[at + 1], QStringLiteral("        <bsn default=\"false\">2</bsn>"));
    // Filtering the next 14 lines keeps only the select lines, whatever other lines lie between.
    QCOMPARE(
        LinesWith(lines.mid(at, 14), QStringLiteral("<select ")),
        (QStringList{"        <select ref=\"Selection-001\"/>", "        <select ref=\"\"/>",
                     "        <select ref=\"\"/>", "        <select ref=\"Selection-end\"/>"}));
  }

  void selectionParts() {
    TTestProject t;
    t.AddSequence(QStringLiteral("/m/a.mpg"));
    t.AddSegment(QStringLiteral("/m/b.mpg"));
    TPbcSelection* a = t.Selection(0);
    a->SetNumericKeysMode(NumericKeysMode::None);
    a->SetNext(SelectionItself());
    a->SetReturn(SelectionDisabled());
    a->SetLoopCount(0);
    TPbcSelection* b = t.Selection(1);
    b->SetNumericKeysMode(NumericKeysMode::None);
    b->SetWait(-1);
    t.Properties->XmlComments = false;
    const QStringList lines = t.Description();
    const qsizetype at = lines.indexOf(QStringLiteral("    <selection id=\"Selection-000\">"));
    // The first selection's prev is Selection-end, next points to itself, a disabled return writes
    // no return line, and no keys mode writes no select lines.
    QCOMPARE(
        lines.mid(at, 6),
        (QStringList{"    <selection id=\"Selection-000\">", "      <prev ref=\"Selection-end\"/>",
                     "      <next ref=\"Selection-000\"/>",
                     "      <loop jump-timing=\"immediate\">0</loop>",
                     "      <play-item ref=\"Sequence-0001-01\"/>", "    </selection>"}));
    // The still's prev is the first selection, next and return are Selection-end, and its wait of
    // -1 is written as is, with a loop count of 1.
    QCOMPARE(
        lines.mid(at + 6, 7),
        (QStringList{"    <selection id=\"Selection-001\">", "      <prev ref=\"Selection-000\"/>",
                     "      <next ref=\"Selection-end\"/>", "      <return ref=\"Selection-end\"/>",
                     "      <wait>-1</wait>", "      <loop jump-timing=\"immediate\">1</loop>",
                     "      <play-item ref=\"Segment-0002\"/>"}));
    const QStringList project = t.Project();
    // In the project a link to the selection itself keeps its resolved ref and is also marked
    // itself="true".
    QCOMPARE(LinesWith(project, QStringLiteral("<next ref=\"Selection-000\"")).value(0).trimmed(),
             QStringLiteral("<next ref=\"Selection-000\" default=\"false\" itself=\"true\"/>"));
  }

  void fileSystem_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("emptySegment");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("only generated folders: no filesystem")
        << int(VideoCdType::Vcd20) << false << QStringList{};
    QTest::newRow("empty SEGMENT folder on request")
        << int(VideoCdType::Vcd20) << true
        << QStringList{"<filesystem>", "<folder>", "<name>SEGMENT</name>", "</folder>",
                       "</filesystem>"};
  }
  void fileSystem() {
    QFETCH(int, type);
    QFETCH(bool, emptySegment);
    QFETCH(QStringList, expected);
    TTestProject t(static_cast<VideoCdType>(type));
    t.Properties->EmptySegmentFolder = emptySegment;
    t.AddSequence(QStringLiteral("/m/a.mpg"));
    t.RebuildTree();
    const QStringList lines = t.Description();
    // indexOf gives -1 when the element is absent, which leaves part empty for the first row.
    const qsizetype from = lines.indexOf(QStringLiteral("  <filesystem>"));
    const qsizetype to = lines.indexOf(QStringLiteral("  </filesystem>"));
    QStringList part;
    if (from >= 0)
      for (const QString& line : lines.mid(from, to - from + 1)) part << line.trimmed();
    QCOMPARE(part, expected);
  }

  // The user's files in EXT are placed there by name; folders come before files at every
  // level; the CD-i application files are written from their source.
  void fileSystemLayout() {
    TTestProject t;
    TVcdProperties& p = *t.Properties;
    t.AddSequence(QStringLiteral("/m/a.mpg"));
    TIsoTreeNode* root = t.Tree.RootNode();
    t.Tree.AddVirtualFile(root, QStringLiteral("a.txt"), false, false, 1, QStringLiteral("/s/a"));
    TIsoTreeNode* ext = t.Tree.FindChild(root, QStringLiteral("EXT"));
    t.Tree.AddVirtualFile(ext, QStringLiteral("e.txt"), false, false, 1, QStringLiteral("/s/e"));
    TIsoTreeNode* sub = t.Tree.AddVirtualFolder(ext, QStringLiteral("sub"), false, false);
    t.Tree.AddVirtualFile(sub, QStringLiteral("f.txt"), false, false, 1, QStringLiteral("/s/f"));
    TIsoTreeNode* cdi = t.Tree.AddVirtualFolder(root, QStringLiteral("CDI"), true, true);
    t.Tree.AddVirtualFile(cdi, QStringLiteral("CDI_VCD.APP"), true, true, 1,
                          QStringLiteral("/cdi/CDI_VCD.APP"));
    t.Tree.AddVirtualFile(cdi, QStringLiteral("GEN.DAT"), true, true, 1, QString());
    p.XmlComments = false;
    const QStringList lines = t.Description();
    const qsizetype from = lines.indexOf(QStringLiteral("  <filesystem>"));
    const qsizetype to = lines.indexOf(QStringLiteral("  </filesystem>"));
    QStringList part;
    for (const QString& line : lines.mid(from + 1, to - from - 1)) part << line.trimmed();
    // Folders come before files, and names are uppercased; a folder inside EXT is named EXT/SUB
    // with its own files named plainly, and a file directly in EXT as EXT/E.TXT. GEN.DAT, added
    // without a source, is not written.
    QCOMPARE(part,
             (QStringList{"<folder>", "<name>CDI</name>", "<file src=\"/cdi/CDI_VCD.APP\">",
                          "<name>CDI_VCD.APP</name>", "</file>", "</folder>", "<folder>",
                          "<name>EXT/SUB</name>", "<file src=\"/s/f\">", "<name>F.TXT</name>",
                          "</file>", "</folder>", "<file src=\"/s/e\">", "<name>EXT/E.TXT</name>",
                          "</file>", "<file src=\"/s/a\">", "<name>A.TXT</name>", "</file>"}));
  }

  void stockVideoForStillsOnly() {
    TTestProject t;
    t.Properties->OnlySegmentsSequenceFile = QStringLiteral("/data/Extra/PhotoVCD2-PAL.mpg");
    t.AddSegment(QStringLiteral("/m/a.mpg"));
    t.AddSegment(QStringLiteral("/m/b.mpg"));
    t.Properties->XmlComments = false;
    const QStringList lines = t.Description();
    const qsizetype at = lines.indexOf(QStringLiteral("  <sequence-items>"));
    QVERIFY(at >= 0);
    // With stills only, the stock video is written as a sequence item numbered after the two
    // segments, 0003.
    QCOMPARE(
        lines.mid(at + 1, 3),
        (QStringList{"    <sequence-item src=\"/data/Extra/PhotoVCD2-PAL.mpg\" "
                     "id=\"Sequence-0003-01\">",
                     "      <default-entry id=\"Chapter-0003-01\"/>", "    </sequence-item>"}));
    // In the project the stock video carries zero position, CRC and size.
    QCOMPARE(LinesWith(t.Project(), QStringLiteral("PhotoVCD2")).value(0).trimmed(),
             QStringLiteral("<sequence-item src=\"/data/Extra/PhotoVCD2-PAL.mpg\" "
                            "id=\"Sequence-0003-01\" pos=\"0\" crc=\"00000000\" size=\"0\">"));
  }

  void emptyProject_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("pbcPair");
    QTest::newRow("VCD 2.0") << int(VideoCdType::Vcd20) << true;
    QTest::newRow("SVCD") << int(VideoCdType::Svcd10) << true;
    QTest::newRow("VCD 1.1") << int(VideoCdType::Vcd11) << false;
  }
  void emptyProject() {
    QFETCH(int, type);
    QFETCH(bool, pbcPair);
    TTestProject t(static_cast<VideoCdType>(type));
    const QStringList lines = t.Project();
    // Everything after the closing pvd line is checked, so nothing else may follow apart from the
    // pbc pair and the closing tags.
    const qsizetype at = lines.indexOf(QStringLiteral("    </pvd>"));
    QVERIFY(at > 0);
    QStringList expected;
    if (pbcPair)
      expected << "    <pbc>"
               << "    </pbc>";
    expected << "  </videocd>"
             << "</corvida>";
    QCOMPARE(lines.mid(at + 1), expected);
    QVERIFY(LinesWith(lines, QStringLiteral("<sequence-items>")).isEmpty());
    // The pbc default delay option is written exactly once, even with no items.
    QCOMPARE(LinesWith(lines, QStringLiteral("<option name=\"pbc default delay\"")).size(), 1);
  }

  void commentsFollowTheSetting() {
    TTestProject t;
    t.AddSequence(QStringLiteral("/m/a.mpg"));
    // Only the lines after the first four are searched, so what the opening lines hold affects
    // neither check.
    const QString with = t.Description().mid(4).join(QLatin1Char('\n'));
    // With comments on, the selection line carries a trailing comment with its play item id, start
    // time and file name.
    QVERIFY(with.contains(QStringLiteral(
        "<selection id=\"Selection-000\"> <!-- Sequence-0001-01 - 0:00:00.000 - a.mpg -->")));
    t.Properties->XmlComments = false;
    QVERIFY(!t.Description().mid(4).join(QLatin1Char('\n')).contains(QStringLiteral("<!--")));
  }

  void golden_data() {
    QTest::addColumn<bool>("project");
    QTest::addColumn<QString>("file");
    QTest::newRow("description") << false << "golden_vcd20.xml";
    QTest::newRow("project") << true << "golden_vcd20.cpj";
  }
  void golden() {
    QFETCH(bool, project);
    QFETCH(QString, file);
    TTestProject t;
    BuildGoldenProject(t);
    // The project row calls ProjectFile::ProjectLines directly instead of going through t.Project.
    const QStringList lines = project ? ProjectFile::ProjectLines(*t.Properties) : t.Description();
    CompareWithGolden(lines, file);
  }
};

QTEST_GUILESS_MAIN(TestSaveVideoCd)
#include "tst_savevideocd.moc"
