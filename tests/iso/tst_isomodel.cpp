/*
 * Exposes the disc's file tree as a Qt item model and checks it under QAbstractItemModelTester,
 * which fails the running test on any inconsistent signal or index. Each case builds a fresh
 * TDisc, edits the tree directly or through the model's setData and drop calls, then reads the
 * result back through model indexes and tree nodes. The cases cover the names an add produces
 * under each ISO level and builder variant, the conflicts and refusal boxes, which renames are
 * accepted, the path length limit, mixed mode sizes and which folders accept drops.
 */
#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include "TestSupport.h"
#include "iso/IsoDiscFolders.h"
#include "iso/IsoItemModel.h"
#include "iso/IsoTree.h"
#include "model/MpegFiles.h"

// The disc's file tree as an item model: every change of the tree reaches views as a
// consistent model change (checked by QAbstractItemModelTester), renames and mixed mode go
// through the tree's rules, drops add into unprotected folders.
namespace {

// Creates any missing parent folders and writes size bytes of 'x'. The path is returned even if
// the open fails, so the call can be passed straight into AddFile.
QString WriteFile(const QString& path, qint64 size) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(size, 'x'));
  return path;
}

// Declaration order matters: Model takes Tree by reference and Tester watches Model, so both must
// be built after the tree and destroyed before it.
struct TDisc {
  TMpegFiles Files;
  TIsoTree Tree;
  TIsoDiscOptions Options;
  TIsoItemModel Model{Tree};
  QAbstractItemModelTester Tester{&Model, QAbstractItemModelTester::FailureReportingMode::QtTest};

  // Resetting the tree for a VCD 2.0 disc with PBC on fills in the generated folders such as VCD
  // before any case edits it.
  explicit TDisc(VideoCdType type = VideoCdType::Vcd20) {
    Options.VideoCdType = type;
    Options.PbcEnabled = true;
    IsoDiscFolders::ResetTree(Tree, Files, Options);
  }
  TIsoTreeNode* Root() const { return Tree.RootNode(); }
};

// Reads the column 0 display text of each row under parent, in model order.
QStringList ChildTexts(const QAbstractItemModel& model, const QModelIndex& parent) {
  QStringList texts;
  for (int row = 0; row < model.rowCount(parent); ++row)
    texts << model.index(row, 0, parent).data().toString();
  return texts;
}

}  // namespace

class TestIsoModel : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  // Recreated before each case; its Requests list is what the cases count as boxes shown.
  TScriptedUserInterface* ui = nullptr;

 private slots:
  void init() { ui = new TScriptedUserInterface; }
  void cleanup() { delete ui; }

  // A session of edits under the model tester: reset, generated folders, adds, sorting,
  // renames, mixed mode, removal, a type change and a clear.
  void modelFollowsTheTree() {
    TDisc disc;
    // The model has a single top-level row, the root node, whose text is CDROM.
    QCOMPARE(disc.Model.rowCount(), 1);
    const QModelIndex root = disc.Model.index(0, 0);
    QCOMPARE(root.data().toString(), QString("CDROM"));
    QVERIFY(ChildTexts(disc.Model, root).contains("VCD"));

    const QString folder = dir.filePath("session/Photos");
    WriteFile(folder + "/b.txt", 3000);
    WriteFile(folder + "/a.txt", 10);
    WriteFile(folder + "/sub/deep.txt", 4672);
    // A persistent index, so it must stay on the VCD node through the sort and the later deletion
    // of the user's nodes.
    QPersistentModelIndex vcd = disc.Model.IndexOf(disc.Tree.FindChild(disc.Root(), "VCD"));
    TIsoTreeNode* photos = disc.Tree.AddFolder(disc.Root(), folder, false, false);
    QVERIFY(photos);
    disc.Tree.SortChildren(disc.Root(), true);
    QCOMPARE(disc.Model.NodeOf(vcd)->Text(), QString("VCD"));
    const QModelIndex photosIndex = disc.Model.IndexOf(photos);
    // After sorting, the folder comes before the files, and every name is uppercased.
    QCOMPARE(ChildTexts(disc.Model, photosIndex), QStringList({"SUB", "A.TXT", "B.TXT"}));

    TIsoTreeNode* virtualFolder = disc.Tree.AddVirtualFolder(photos, "New Folder", false, false);
    // A rename through the model goes through the tree's naming rules, so "Holiday" is stored as
    // HOLIDAY.
    QVERIFY(disc.Model.setData(disc.Model.IndexOf(virtualFolder), "Holiday"));
    QCOMPARE(disc.Model.IndexOf(virtualFolder).data().toString(), QString("HOLIDAY"));
    QCOMPARE(virtualFolder->IsoTreePath(), QString("/PHOTOS/HOLIDAY"));

    TIsoTreeNode* deep = disc.Tree.FindChild(disc.Tree.FindChild(photos, "SUB"), "DEEP.TXT");
    const QModelIndex mixed = disc.Model.IndexOf(deep, TIsoItemModel::ColMixed);
    QVERIFY(disc.Model.flags(mixed) & Qt::ItemIsUserCheckable);
    const qint64 before = disc.Tree.SizeCd();
    // Checking the mixed column sets the file to mixed mode, and its size on CD becomes 4748
    // bytes.
    QVERIFY(disc.Model.setData(mixed, Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(deep->SizeOnCd(), 4748);
    // Written as minus 6144 plus 6144 (three 2048-byte sectors taken off and put back): the disc
    // total stays the same although the file's own size changes.
    QCOMPARE(disc.Tree.SizeCd(), before - 6144 + 6144);
    // 3000 + 10 + 4748 = 7758; the virtual HOLIDAY folder adds nothing.
    QCOMPARE(photos->SubTreeSizeOnCd(), 3000 + 10 + 4748);

    // Removes the user's nodes under the root but keeps the generated VCD folder, so the
    // persistent index stays valid.
    disc.Tree.DeleteSubtree(disc.Root(), false);
    QVERIFY(!disc.Tree.FindChild(disc.Root(), "PHOTOS"));
    QVERIFY(disc.Tree.FindChild(disc.Root(), "VCD"));
    QVERIFY(vcd.isValid());
    IsoDiscFolders::TypeChanged(disc.Tree, VideoCdType::Vcd20, disc.Options);
    disc.Tree.Clear();
    QCOMPARE(disc.Model.rowCount(), 0);
  }

  // What an add gives next to what a folder already holds: added, the same file again (no
  // word), a clash after mapping (a conflict), or a refusal box.
  void namingAndConflicts_data() {
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("added");
    QTest::addColumn<bool>("sameFile");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("conflicts");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("imagerVariant");
    // Each row stores the file system level as an int and passes it to SetTreeIsoMode through
    // TFileSystem(mode). An empty expectedText marks a refused add.
    const int l1 = int(TFileSystem::_IsoLevel1), l2 = int(TFileSystem::_IsoLevel2);
    QTest::newRow("plain") << ""
                           << "clip.mpeg" << false << l1 << "CLIP.MPE" << 0 << 0 << 2;
    // Level 1 strips accents, maps spaces to underscores and cuts the name to 8.3: "été à
    // Paris.txt" gives ETE_A_PA.TXT.
    QTest::newRow("accented utf-8") << "" << QString::fromUtf8("\u00e9t\u00e9 \u00e0 Paris.txt")
                                    << false << l1 << "ETE_A_PA.TXT" << 0 << 0 << 2;
    QTest::newRow("level 2 keeps case")
        << "" << QString::fromUtf8("Cr\u00e8me br\u00fbl\u00e9e.txt") << false << l2
        << "Creme_brulee.txt" << 0 << 0 << 2;
    QTest::newRow("other letters") << "" << QString::fromUtf8("\u00c5ngstr\u00f6m.txt") << false
                                   << l1 << "_NGSTROM.TXT" << 0 << 0 << 2;
    QTest::newRow("no extension") << ""
                                  << "readme" << false << l1 << "README." << 0 << 0 << 2;
    QTest::newRow("same file twice") << "notes.txt"
                                     << "notes.txt" << true << l1 << "NOTES.TXT" << 0 << 0 << 2;
    QTest::newRow("clash after mapping")
        << "my file.txt"
        << "my-file.txt" << false << l1 << "MY_FILE.TXT" << 1 << 0 << 2;
    QTest::newRow("clash by case") << "Notes.txt"
                                   << "NOTES.TXT" << false << l1 << "NOTES.TXT" << 1 << 0 << 2;
    // Both names cut to HOLIDAY_.TXT, so the second add is recorded as a conflict.
    QTest::newRow("long names cut")
        << "holiday_pictures_1.txt"
        << "holiday_pictures_2.txt" << false << l1 << "HOLIDAY_.TXT" << 1 << 0 << 2;
    // The standard image builder of the 2.0 series opens paths with characters above 127 (the
    // 0.7 series' refusal: tst_isotree).
    QTest::newRow("accented, standard builder")
        << "" << QString::fromUtf8("\u00e9t\u00e9.txt") << false << l1 << "ETE.TXT" << 0 << 0 << 1;
    // A virtual folder named CDDA at the root is refused with one box and no node.
    QTest::newRow("cdda at the root") << ""
                                      << "CDDA" << false << l1 << "" << 0 << 1 << 2;
  }
  void namingAndConflicts() {
    QFETCH(QString, existing);
    QFETCH(QString, added);
    QFETCH(bool, sameFile);
    QFETCH(int, mode);
    QFETCH(QString, expectedText);
    QFETCH(int, conflicts);
    QFETCH(int, boxes);
    QFETCH(int, imagerVariant);
    TDisc disc;
    disc.Tree.SetTreeIsoMode(TFileSystem(mode));
    disc.Tree.ImagerVariant = imagerVariant;
    const QString tag = QTest::currentDataTag();
    // Each row's files live under a folder named after its data tag. For sameFile, the second path
    // equals the first, so the add sees the same file again.
    const QString first = dir.filePath(tag + "/first/" + existing);
    const QString second = dir.filePath(tag + (sameFile ? "/first/" : "/second/") + added);
    if (!existing.isEmpty())
      QVERIFY(disc.Tree.AddFile(disc.Root(), WriteFile(first, 100), false, false, false));
    // Node count before the second add, to tell an insertion from a node that was already there.
    const int nodes = disc.Tree.NodeCount();
    TIsoTreeNode* node =
        added == "CDDA"
            ? disc.Tree.AddVirtualFolder(disc.Root(), added, false, false)
            : disc.Tree.AddFile(disc.Root(), WriteFile(second, 100), false, false, false);
    QCOMPARE(disc.Tree.Conflicts.size(), conflicts);
    QCOMPARE(ui->Requests.size(), boxes);
    if (expectedText.isEmpty()) {
      QVERIFY(!node);
      QCOMPARE(disc.Tree.NodeCount(), nodes);
      return;
    }
    QVERIFY(node);
    QCOMPARE(node->Text(), expectedText);
    const bool inserted = existing.isEmpty();
    // When a file was already present, including after a clash, the returned node is not new, so
    // the count does not grow.
    QCOMPARE(disc.Tree.NodeCount(), nodes + (inserted ? 1 : 0));
    // The conflict entry names the path of the file that was added second.
    if (conflicts) QVERIFY(disc.Tree.Conflicts.first().contains(second));
  }

  // Renames: only the user's own nodes, never onto a sibling's name, never past the path
  // length limit.
  void renames_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("user folder") << "MINE"
                                 << "Vacances d'\u00e9t\u00e9" << true << "VACANCES";
    QTest::newRow("user file") << "MINE/DATA.TXT"
                               << "info.text" << true << "INFO.TEX";
    QTest::newRow("onto a sibling") << "MINE/DATA.TXT"
                                    << "other.txt" << false << "DATA.TXT";
    QTest::newRow("sibling by mapping") << "MINE/DATA.TXT"
                                        << "OTHER.TXT" << false << "DATA.TXT";
    QTest::newRow("empty") << "MINE"
                           << "  " << false << "MINE";
    QTest::newRow("slash") << "MINE"
                           << "a/b" << false << "MINE";
    QTest::newRow("built-in") << "VCD"
                              << "MYVCD" << false << "VCD";
    QTest::newRow("generated file") << "VCD/INFO.VCD"
                                    << "X.VCD" << false << "INFO.VCD";
  }
  void renames() {
    QFETCH(QString, target);
    QFETCH(QString, newName);
    QFETCH(bool, accepted);
    QFETCH(QString, expectedText);
    TDisc disc;
    TIsoTreeNode* mine = disc.Tree.AddVirtualFolder(disc.Root(), "mine", false, false);
    disc.Tree.AddVirtualFile(mine, "data.txt", false, false, 10, QString());
    disc.Tree.AddVirtualFile(mine, "other.txt", false, false, 10, QString());
    TIsoTreeNode* node = disc.Root();
    // Walks the target path by display text, so each part must match the mapped names (MINE,
    // DATA.TXT).
    for (const QString& part : target.split('/')) node = disc.Tree.FindChild(node, part);
    QVERIFY(node);
    const QModelIndex index = disc.Model.IndexOf(node);
    // Only nodes that are not built-in can be edited in a view.
    QCOMPARE(bool(disc.Model.flags(index) & Qt::ItemIsEditable), !node->BuiltIn());
    QSignalSpy edited(&disc.Model, &TIsoItemModel::TreeEdited);
    QCOMPARE(disc.Model.setData(index, newName), accepted);
    QCOMPARE(node->Text(), expectedText);
    // TreeEdited is emitted once for an accepted rename and never for a refused one.
    QCOMPARE(edited.count(), accepted ? 1 : 0);
    // Renaming a folder also changes the paths of the nodes below it.
    if (accepted && node->IsFolder())
      QCOMPARE(node->Child(0)->IsoTreePath(), "/" + expectedText + "/" + node->Child(0)->IsoName());
  }

  // A rename that would push a path below past the limit is refused.
  void renameKeepsPathsShort() {
    TDisc disc;
    disc.Tree.SetTreeIsoMode(TFileSystem::_IsoLevel2);
    TIsoTreeNode* node = disc.Tree.AddVirtualFolder(disc.Root(), "a", false, false);
    TIsoTreeNode* top = node;
    for (int depth = 0; depth < 7; ++depth)
      node = disc.Tree.AddVirtualFolder(node, QString(31, QChar('b' + depth)), false, false);
    QVERIFY(node);
    QVERIFY(node->IsoLength() < 256);
    // Renaming the top from 1 to 31 characters would lengthen every path below by 30. It is
    // refused with one box, and the name stays "a".
    QVERIFY(!disc.Model.setData(disc.Model.IndexOf(top), QString(31, 'z')));
    QCOMPARE(top->Text(), QString("a"));
    QCOMPARE(ui->Requests.size(), 1);
  }

  // Files and folders dropped from a file manager: into the folder dropped on, never into a
  // generated one; the sizes reach the user's share of the disc.
  void drops() {
    TDisc disc;
    const QString file = WriteFile(dir.filePath("drop/movie notes.txt"), 5000);
    const QString folder = dir.filePath("drop/Extras");
    WriteFile(folder + "/x.bin", 2048);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(folder)});
    const QModelIndex vcd = disc.Model.IndexOf(disc.Tree.FindChild(disc.Root(), "VCD"));
    // A generated folder refuses the drop both in the check and in the drop itself.
    QVERIFY(!disc.Model.canDropMimeData(&mime, Qt::CopyAction, -1, -1, vcd));
    QVERIFY(!disc.Model.dropMimeData(&mime, Qt::CopyAction, -1, -1, vcd));
    // Before the drop, the generated content counts as no user sectors.
    const qint64 sectors = IsoDiscFolders::UserFilesSectors(disc.Tree, VideoCdType::Vcd20);
    QCOMPARE(sectors, 0);
    const QModelIndex root = disc.Model.index(0, 0);
    QSignalSpy edited(&disc.Model, &TIsoItemModel::TreeEdited);
    QVERIFY(disc.Model.dropMimeData(&mime, Qt::CopyAction, -1, -1, root));
    // Dropping both URLs on the root row emits a single TreeEdited.
    QCOMPARE(edited.count(), 1);
    // "movie notes.txt" maps under level 1 to MOVIE_NO.TXT.
    QVERIFY(disc.Tree.FindChild(disc.Root(), "MOVIE_NO.TXT"));
    QVERIFY(disc.Tree.FindChild(disc.Tree.FindChild(disc.Root(), "EXTRAS"), "X.BIN"));
    // 5000 bytes take 3 sectors, 2048 one, the folder none of its own.
    QCOMPARE(IsoDiscFolders::UserFilesSectors(disc.Tree, VideoCdType::Vcd20), 4);
  }
};

// Defines main to run the slots in order. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestIsoModel)
#include "tst_isomodel.moc"
