/*
 * Tests ImportDescription: Read takes a description file, Parse takes its bytes plus the folder
 * its sources are resolved against, and both fill a TProjectDocument or return an error whose
 * Message names the line and element refused. The kHead and WithPbc helpers build descriptions
 * whose line numbers the expected messages rely on, and ItemWithId looks up items by id.
 * LinkDiscNames is tested separately: it points file sources at symbolic links named after their
 * disc paths, inside a links folder beside the description that it will only reuse if an import of
 * that same description made it.
 */
#include <QtTest>

#include "TestSupport.h"
#include "vcdimager/ImportDescription.h"

// Descriptions read as projects: those vcdxrip wrote (recorded), and what the project model
// cannot express, refused with the element and its line.
namespace {

const char* const kHead =
    "<?xml version=\"1.0\"?>\n"
    "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" class=\"vcd\" "
    "version=\"2.0\">\n"
    "<segment-items><segment-item src=\"item0001.mpg\" id=\"segment-0000\"/></segment-items>\n"
    "<sequence-items><sequence-item src=\"avseq01.mpg\" id=\"sequence-00\">\n"
    "<default-entry id=\"entry-000\"/><entry id=\"entry-001\">1.5</entry>\n"
    "</sequence-item></sequence-items>\n";

QByteArray WithPbc(const char* pbc) {
  return QByteArray(kHead) + "<pbc>\n" + pbc + "<endlist id=\"end-1\"/>\n</pbc>\n</videocd>\n";
}

// Linear scan by id. The returned pointer points into doc.Items and stays valid only while that
// list is unchanged; nullptr means no such id.
const TProjectItem* ItemWithId(const TProjectDocument& doc, const QString& id) {
  for (const TProjectItem& item : doc.Items)
    if (item.Id == id) return &item;
  return nullptr;
}

}  // namespace

class TestImportDescription : public QObject {
  Q_OBJECT

 private slots:
  // A ripped VCD 2.0: the items take the order in which the lists play them, the entries
  // become chapters, the end list the end of the disc.
  void rippedVcd() {
    TProjectDocument doc;
    const auto error = ImportDescription::Read(TestDataPath("rip/vcd20_rip.xml"), doc);
    QVERIFY2(!error, error ? qPrintable(error->Message()) : "");
    // Relative src attributes are resolved against the absolute folder of the description file.
    const QString folder = QFileInfo(TestDataPath("rip/vcd20_rip.xml")).absolutePath();
    QCOMPARE(doc.Properties.VideoCdType, VideoCdType::Vcd20);
    QCOMPARE(doc.Properties.VolumeId, QStringLiteral("TESTVCD20"));
    QVERIFY(doc.Properties.PbcEnabled);
    QVERIFY(doc.Properties.PbcUseNumericKeys);
    const QStringList order{"sequence-00", "segment-0000", "sequence-01", "segment-0001",
                            "segment-0002"};
    QCOMPARE(doc.Items.size(), order.size());
    for (int pos = 0; pos < order.size(); ++pos) {
      const TProjectItem* item = ItemWithId(doc, order[pos]);
      QVERIFY(item);
      // Pos counts from 1 in play order, so order[0] must have Pos 1.
      QCOMPARE(item->Pos, pos + 1);
      // Imported items do not ask for a fingerprint check.
      QVERIFY(!item->CheckFingerprint);
    }
    const TProjectItem* first = ItemWithId(doc, "sequence-00");
    QCOMPARE(first->Src, folder + "/avseq01.mpg");
    QCOMPARE(first->Entries.size(), 2);
    QCOMPARE(first->Entries[0].Id, QStringLiteral("entry-001"));
    QCOMPARE(first->Entries[0].Seconds, QStringLiteral("1.810"));
    QCOMPARE(doc.Selections.size(), 8);
    const TProjectSelection& s = doc.Selections[0];
    QCOMPARE(s.PlayItem, QStringLiteral("sequence-00"));
    QCOMPARE(s.Prev.Ref, QStringLiteral("Selection-end"));
    QCOMPARE(s.Next.Ref, QStringLiteral("selection-02"));
    QCOMPARE(s.Timeout.Ref, QStringLiteral("selection-04"));
    QVERIFY(!s.Default.Present);
    QCOMPARE(s.Wait, 2);
    QVERIFY(s.LoopImmediate);
    QCOMPARE(s.Bsn, 1);
    QCOMPARE(s.Selects.size(), 3);
    QCOMPARE(s.Selects[2].Ref, QStringLiteral("selection-03"));
    QCOMPARE(doc.Selections[3].PlayItem, QStringLiteral("segment-0000"));
    // The user's files, with their sources beside the description.
    QCOMPARE(doc.FileSystem.size(), 2);
    QVERIFY(doc.FileSystem[0].IsFolder);
    QCOMPARE(doc.FileSystem[0].Name, QStringLiteral("EXTRAS"));
    QCOMPARE(doc.FileSystem[0].Children[0].Name, QStringLiteral("README.TXT"));
    QCOMPARE(doc.FileSystem[0].Children[0].Src, folder + "/_extras_readme.txt");
    QCOMPARE(doc.FileSystem[1].Name, QStringLiteral("INFO.TXT"));
  }

  void rippedSvcd() {
    TProjectDocument doc;
    QVERIFY(!ImportDescription::Read(TestDataPath("rip/svcd10_rip.xml"), doc));
    QCOMPARE(doc.Properties.VideoCdType, VideoCdType::Svcd10);
    QCOMPARE(doc.Items.size(), 4);
  }

  // EXT is the builder's: its user files come back as "EXT/NAME", its own files not at all;
  // a default entry names the item; a one-item play list is a list without keys.
  void extFilesAndAliases() {
    // EXT holds one file that is kept (MINE.TXT) and one that is dropped (PSD_X.VCD). The playlist
    // plays the sequence through its default entry's id.
    const QByteArray text =
        QByteArray(kHead) +
        "<filesystem><folder><name>EXT</name>"
        "<file src=\"_ext_psd_x.vcd\"><name>PSD_X.VCD</name></file>"
        "<file src=\"_ext_mine.txt\"><name>MINE.TXT</name></file></folder></filesystem>\n"
        "<pbc><playlist id=\"play-1\"><next ref=\"selection-2\"/><wait>5</wait>"
        "<play-item ref=\"entry-000\"/></playlist>\n"
        "<selection id=\"selection-2\"><play-item ref=\"segment-0000\"/></selection>\n"
        "</pbc></videocd>\n";
    TProjectDocument doc;
    // "/rip" is the folder sources are resolved against, so "_ext_mine.txt" becomes
    // "/rip/_ext_mine.txt".
    const auto error = ImportDescription::Parse(text, "/rip", doc);
    QVERIFY2(!error, error ? qPrintable(error->Message()) : "");
    QCOMPARE(doc.FileSystem.size(), 1);
    // The kept EXT file becomes a top-level node whose name carries its folder, not a child of an
    // EXT folder node.
    QCOMPARE(doc.FileSystem[0].Name, QStringLiteral("EXT/MINE.TXT"));
    QCOMPARE(doc.FileSystem[0].Src, QStringLiteral("/rip/_ext_mine.txt"));
    // entry-000 is the default entry of sequence-00, so the list plays that item.
    QCOMPARE(doc.Selections[0].PlayItem, QStringLiteral("sequence-00"));
    QVERIFY(!doc.Selections[0].Keys);
    QCOMPARE(doc.Selections[0].Wait, 5);
    // Positions follow the lists: play-1 plays sequence-00 first, then selection-2 plays
    // segment-0000.
    QCOMPARE(ItemWithId(doc, "sequence-00")->Pos, 1);
    QCOMPARE(ItemWithId(doc, "segment-0000")->Pos, 2);
  }

  void refusals_data() {
    QTest::addColumn<QByteArray>("text");
    // Expected is a substring of the error message, not the whole message.
    QTest::addColumn<QString>("expected");
    QTest::newRow("several items in a play list")
        << WithPbc(
               "<playlist id=\"p\"><play-item ref=\"sequence-00\"/>\n"
               "<play-item ref=\"segment-0000\"/></playlist>\n")
        << "line 8, <playlist id=\"p\">: a play list of several items";
    QTest::newRow("plays nothing") << WithPbc("<selection id=\"s\"><wait>1</wait></selection>\n")
                                   << "line 8, <selection id=\"s\">: a list that plays nothing";
    QTest::newRow("plays no item")
        << WithPbc("<selection id=\"s\">\n<play-item ref=\"s\"/></selection>\n")
        << "line 9, <play-item id=\"s\">: the list plays what is no item";
    // entry-000 is the default entry of sequence-00, so list b plays the same item as list a.
    QTest::newRow("same item twice")
        << WithPbc(
               "<selection id=\"a\"><play-item ref=\"sequence-00\"/></selection>\n"
               "<selection id=\"b\"><play-item ref=\"entry-000\"/></selection>\n")
        << "line 9, <selection id=\"b\">: a second list playing the same item";
    QTest::newRow("link to nowhere") << WithPbc(
                                            "<selection id=\"a\"><next ref=\"gone\"/>"
                                            "<play-item ref=\"sequence-00\"/></selection>\n")
                                     << "line 8, <next id=\"gone\">: the link leads to no list";
    QTest::newRow("key to nowhere") << WithPbc(
                                           "<selection id=\"a\"><play-item ref=\"sequence-00\"/>\n"
                                           "<select ref=\"gone\"/></selection>\n")
                                    << "line 9, <select id=\"gone\">: the link leads to no list";
    // The list's id collides with the chapter entry declared in kHead.
    QTest::newRow("id twice") << WithPbc("<selection id=\"entry-001\"/>\n") << "is not unique";
    QTest::newRow("next disc") << WithPbc("<selection id=\"a\"><next-disc/></selection>\n")
                               << "cannot be made";
    QByteArray zero(kHead);
    zero.replace(">1.5<", ">0.000000<");
    QTest::newRow("entry at 0") << zero + "</videocd>"
                                << "line 5, <entry id=\"entry-001\">: a chapter at the time 0";
    QTest::newRow("not a description") << QByteArray("<project/>") << "is not \"videocd\"";
    QTest::newRow("unknown disc type")
        << QByteArray("<videocd class=\"hqvcd\" version=\"1.0\"/>") << "hqvcd 1.0";
    QTest::newRow("broken XML") << QByteArray(kHead) + "<pbc><selection>"
                                << "line 7";
    QByteArray deep = QByteArray(kHead) + "<filesystem>";
    // Forty nested folders, none of them closed, trip the depth limit before the broken XML is
    // reported.
    for (int i = 0; i < 40; ++i) deep += "<folder><name>D</name>";
    QTest::newRow("folders too deep") << deep << "folders nested too deep";
    QByteArray many = QByteArray(kHead) + "<segment-items>";
    // One segment item more than MaxElements.
    for (int i = 0; i < ImportDescription::MaxElements + 1; ++i)
      many += "<segment-item src=\"a\" id=\"s" + QByteArray::number(i) + "\"/>";
    QTest::newRow("too many items") << many << "too many elements";
    // The free texts are held to a project's limits, so that the project can be saved and
    // opened again.
    const QByteArray longText(300, 'A');
    // 300 characters is over the 256-character limit named in the volume id row.
    QTest::newRow("album id too long")
        << QByteArray(kHead) + "<info><album-id>" + longText + "</album-id></info></videocd>"
        << "the album id \"AAAA";
    QTest::newRow("volume id too long")
        << QByteArray(kHead) + "<pvd><volume-id>" + longText + "</volume-id></pvd></videocd>"
        << "is longer than 256 characters";
  }
  void refusals() {
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    TProjectDocument doc;
    const auto error = ImportDescription::Parse(text, "/rip", doc);
    QVERIFY(error);
    QVERIFY2(error->Message().contains(expected), qPrintable(error->Message()));
    // A fresh document that Parse refused gets no items.
    QVERIFY(doc.Items.isEmpty());
  }

  // The description-only rip: refused through the file, which names itself.
  void descriptionOnlyRip() {
    TProjectDocument doc;
    const auto error = ImportDescription::Read(TestDataPath("rip/norip.xml"), doc);
    QVERIFY(error);
    // Read's error names the file, not only a line within it.
    QVERIFY(error->Message().contains("norip.xml"));
    QVERIFY(error->Message().contains("description-only rip"));
  }

  // A ripped file named after its place on the disc is reached through a link of its disc
  // name; a file already so named is taken as it is.
  void discNames() {
    QTemporaryDir dir;
    // An empty file is enough: only its path is linked.
    const QString ripped = dir.filePath("_extras_readme.txt");
    QFile f(ripped);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    TProjectDocument doc;
    // Fields in order: folder flag, disc name, (empty), source path, false, children.
    TProjectFsNode folder{true,  "EXTRAS",
                          {},    {},
                          false, {TProjectFsNode{false, "README.TXT", {}, ripped, false, {}}}};
    // The third node's disc name is the ripped file's own name in capitals, so its source is kept
    // and no link is made.
    doc.FileSystem << folder << TProjectFsNode{false, "EXT/MINE.TXT", {}, ripped, false, {}}
                   << TProjectFsNode{false, "_EXTRAS_README.TXT", {}, ripped, false, {}};
    const QString description = dir.filePath("disc.xml");
    // The links folder sits beside the description and is named after its base name plus "_files".
    const QString links = dir.filePath("disc_files");
    QVERIFY(ImportDescription::LinkDiscNames(doc, description));
    QCOMPARE(doc.FileSystem[0].Children[0].Src, links + "/EXTRAS/README.TXT");
    QCOMPARE(QFileInfo(links + "/EXTRAS/README.TXT").symLinkTarget(), ripped);
    QCOMPARE(doc.FileSystem[1].Src, links + "/EXT/MINE.TXT");
    QCOMPARE(doc.FileSystem[2].Src, ripped);
    // Again: the links are there already.
    doc.FileSystem[0].Children[0].Src = ripped;
    QVERIFY(ImportDescription::LinkDiscNames(doc, description));
    QCOMPARE(doc.FileSystem[0].Children[0].Src, links + "/EXTRAS/README.TXT");
    TProjectDocument bad;
    // A disc name of ".." cannot become a path inside the links folder, so the call returns false.
    bad.FileSystem << TProjectFsNode{false, "..", {}, ripped, false, {}};
    QVERIFY(!ImportDescription::LinkDiscNames(bad, description));
  }

  // The links folder is the import's own: one that is a link, or that no import of the same
  // description made, is not used; nothing in it is followed or replaced.
  void linkFolderNeverFollowedNorReplaced_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder is a link") << "link"
                                      << "is a symbolic link";
    QTest::newRow("folder made by someone else") << "foreign"
                                                 << "was not made by an import";
    QTest::newRow("folder of another description") << "other"
                                                   << "was not made by an import";
    QTest::newRow("link repointed") << "repointed"
                                    << "exists already";
    QTest::newRow("file in place of a link") << "file"
                                             << "exists already";
    QTest::newRow("subfolder is a link") << "sublink"
                                         << "exists already";
  }
  void linkFolderNeverFollowedNorReplaced() {
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString ripped = dir.filePath("_extras_readme.txt");
    QFile f(ripped);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString elsewhere = dir.filePath("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const QString description = dir.filePath("d.xml");
    const QString links = dir.filePath("d_files");
    // Each call builds a fresh document whose README.TXT source is the ripped file.
    const auto document = [&] {
      TProjectDocument doc;
      doc.FileSystem << TProjectFsNode{
          true, "EXTRAS", {},
          {},   false,    {TProjectFsNode{false, "README.TXT", {}, ripped, false, {}}}};
      return doc;
    };
    // "link" makes the links folder a symbolic link to elsewhere; "foreign" makes a plain folder
    // that no import made.
    if (setup == "link") {
      QVERIFY(QFile::link(elsewhere, links));
    } else if (setup == "foreign") {
      QVERIFY(QDir().mkpath(links));
    } else {
      // A first import of the description made the folder.
      TProjectDocument first = document();
      // "other" imports d.vxr, whose links folder is also d_files, so the folder exists but
      // belongs to a different description.
      QVERIFY(ImportDescription::LinkDiscNames(
          first, setup == "other" ? dir.filePath("d.vxr") : description));
      const QString link = links + "/EXTRAS/README.TXT";
      if (setup == "repointed" || setup == "file") QVERIFY(QFile::remove(link));
      // The link keeps its name but now points outside the ripped files.
      if (setup == "repointed") QVERIFY(QFile::link("/etc/hostname", link));
      if (setup == "file") QVERIFY(QFile::copy(ripped, link));
      if (setup == "sublink") {
        QVERIFY(QDir(links + "/EXTRAS").removeRecursively());
        // The EXTRAS subfolder is swapped for a link to elsewhere.
        QVERIFY(QFile::link(elsewhere, links + "/EXTRAS"));
      }
    }
    // Snapshot taken so that the refused call can be shown to leave the links folder untouched.
    const QStringList linksBefore = QDir(links).entryList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::NoDotAndDotDot | QDir::System);
    const QString pointedBefore = QFileInfo(links + "/EXTRAS/README.TXT").symLinkTarget();
    TProjectDocument doc = document();
    QString error;
    // The third argument receives the reason for the refusal.
    QVERIFY(!ImportDescription::LinkDiscNames(doc, description, &error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    // Nothing may be written through a link into elsewhere.
    QVERIFY(QDir(elsewhere).isEmpty());
    QCOMPARE(QDir(links).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot |
                                   QDir::System),
             linksBefore);
    QCOMPARE(QFileInfo(links + "/EXTRAS/README.TXT").symLinkTarget(), pointedBefore);
  }
};

QTEST_GUILESS_MAIN(TestImportDescription)
#include "tst_importdescription.moc"
