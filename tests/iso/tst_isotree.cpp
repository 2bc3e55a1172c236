#include <fcntl.h>
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <QtTest>
#include <cstring>

#include "TestSupport.h"
#include "iso/IsoDiscFolders.h"
#include "iso/IsoTree.h"
#include "model/MpegFiles.h"

// The disc's file tree: the insertion rules with their boxes, sizes and totals, removal, the
// generated folders of each disc type, and the user's share of the disc.
namespace {

QString WriteFile(const QString& path, qint64 size) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(size, 'x'));
  return path;
}

// "NAME[children]" for every node below `node`, in tree order; generated nodes marked "*".
QString Shape(const TIsoTreeNode* node) {
  QStringList parts;
  for (int i = 0; i < node->ChildCount(); ++i) {
    const TIsoTreeNode* child = node->Child(i);
    QString part = child->Text() + (child->BuiltIn() ? QStringLiteral("*") : QString());
    if (child->ChildCount() > 0) part += QLatin1Char('[') + Shape(child) + QLatin1Char(']');
    parts << part;
  }
  return parts.join(QLatin1Char(' '));
}

struct TDisc {
  TMpegFiles Files;
  TIsoTree Tree;
  TIsoDiscOptions Options;

  explicit TDisc(VideoCdType type, bool pbc = true) {
    Options.VideoCdType = type;
    Options.PbcEnabled = pbc;
    IsoDiscFolders::ResetTree(Tree, Files, Options);
  }
  TIsoTreeNode* Root() const { return Tree.RootNode(); }
  TIsoTreeNode* Top(const QString& name) const { return Tree.FindChild(Root(), name); }
};

// Root reads whatever it likes: while this lives, the calling thread has given up the
// capabilities that let it, so that a file without read permission cannot be read. Active()
// is false when that cannot be done.
class TPlainReader {
 public:
  TPlainReader() {
    if (::geteuid() != 0) {
      m_active = true;
      return;
    }
    m_active = Set(false);
  }
  ~TPlainReader() {
    if (::geteuid() == 0 && m_active) Set(true);
  }
  bool Active() const { return m_active; }

 private:
  static bool Set(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
      auto& word = data[CAP_TO_INDEX(cap)];
      if (on)
        word.effective |= word.permitted & CAP_TO_MASK(cap);
      else
        word.effective &= ~CAP_TO_MASK(cap);
    }
    return ::syscall(SYS_capset, &header, data) == 0;
  }
  bool m_active = false;
};

// A listening socket at `path`, left there when it is closed.
bool MakeSocket(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  if (name.size() >= qsizetype(sizeof(address.sun_path))) {
    ::close(fd);
    return false;
  }
  std::memcpy(address.sun_path, name.constData(), name.size());
  const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return made;
}

}  // namespace

class TestIsoTree : public QObject {
  Q_OBJECT

  QTemporaryDir dir;

 private slots:
  void generatedFolders_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("pbc");
    QTest::addColumn<bool>("svcdBroken");
    QTest::addColumn<QString>("shape");
    QTest::newRow("VCD 2.0 with PBC")
        << int(VideoCdType::Vcd20) << true << false
        << "EXT*[LOT_X.VCD* PSD_X.VCD*] MPEGAV*[AVSEQ01.DAT*] SEGMENT*[ITEM0001.DAT*] "
           "VCD*[ENTRIES.VCD* INFO.VCD* LOT.VCD* PSD.VCD*]";
    QTest::newRow("VCD 1.1") << int(VideoCdType::Vcd11) << false << false
                             << "EXT* MPEGAV*[AVSEQ01.DAT*] SEGMENT*[ITEM0001.DAT*] "
                                "VCD*[ENTRIES.VCD* INFO.VCD*]";
    QTest::newRow("SVCD") << int(VideoCdType::Svcd10) << true << false
                          << "EXT*[SCANDATA.DAT*] MPEG2*[AVSEQ01.MPG*] SEGMENT*[ITEM0001.MPG*] "
                             "SVCD*[ENTRIES.SVD* INFO.SVD* LOT.SVD* PSD.SVD* SEARCH.DAT* "
                             "TRACKS.SVD*]";
    QTest::newRow("SVCD in MPEGAV") << int(VideoCdType::Svcd10) << false << true
                                    << "EXT*[SCANDATA.DAT*] MPEGAV*[AVSEQ01.MPG*] "
                                       "SEGMENT*[ITEM0001.MPG*] SVCD*[ENTRIES.SVD* INFO.SVD* "
                                       "SEARCH.DAT* TRACKS.SVD*]";
  }
  void generatedFolders() {
    QFETCH(int, type);
    QFETCH(bool, pbc);
    QFETCH(bool, svcdBroken);
    QFETCH(QString, shape);
    TDisc d(static_cast<VideoCdType>(type), pbc);
    d.Options.SvcdBroken = svcdBroken;
    auto* video = new TMpegFile(QStringLiteral("/m/v.mpg"), MpegItemKind::Sequence);
    video->SetRealFileSize(2324 * 10);
    d.Files.Add(video);
    d.Files.Add(new TMpegFile(QStringLiteral("/m/s.mpg"), MpegItemKind::Still));
    IsoDiscFolders::RebuildAll(d.Tree, d.Files, d.Options);
    QCOMPARE(Shape(d.Root()), shape);
    QCOMPARE(d.Root()->Text(), QStringLiteral("CDROM"));
    const TIsoTreeNode* videos = d.Top(QStringLiteral("MPEGAV"));
    if (!videos) videos = d.Top(QStringLiteral("MPEG2"));
    const TIsoTreeNode* avseq = videos->Child(0);
    QCOMPARE(avseq->Origin(), QStringLiteral("/m/v.mpg"));
    QCOMPARE(avseq->Size(), video->GetSizeAsDat(d.Options.FrontMargin, d.Options.RearMargin));
    QCOMPARE(IsoDiscFolders::UserFilesSectors(d.Tree, static_cast<VideoCdType>(type)), 0);
  }

  void cdiFolder() {
    const QString cdi = dir.filePath(QStringLiteral("cdi/"));
    WriteFile(cdi + QStringLiteral("CDI_VCD.APP"), 1000);
    WriteFile(cdi + QStringLiteral("CDI_TEXT.FNT"), 1000);
    WriteFile(cdi + QStringLiteral("CDI_IMAG.RTF"), 2336 * 3);
    WriteFile(cdi + QStringLiteral("CDI_VCD.CFG"), 10);
    TDisc d(VideoCdType::Vcd20);
    d.Options.UseCdiApplication = true;
    d.Options.CdiFolder = cdi;
    IsoDiscFolders::RebuildCdiFolder(d.Tree, d.Options);
    const TIsoTreeNode* folder = d.Top(QStringLiteral("CDI"));
    QVERIFY(folder && folder->BuiltIn());
    QCOMPARE(Shape(folder), QStringLiteral("CDI_IMAG.RTF* CDI_TEXT.FNT* CDI_VCD.APP*"));
    QVERIFY(folder->Child(0)->MixedMode());
    QCOMPARE(folder->Child(0)->SizeOnCd(), 3 * 2352 + 44);
    d.Options.UseCdiConfigFile = true;
    IsoDiscFolders::RebuildCdiFolder(d.Tree, d.Options);
    QCOMPARE(d.Top(QStringLiteral("CDI"))->ChildCount(), 4);
    d.Options.UseCdiApplication = false;
    IsoDiscFolders::RebuildCdiFolder(d.Tree, d.Options);
    QVERIFY(!d.Top(QStringLiteral("CDI")));
  }

  // Where a user add goes, and which box refuses it.
  void insertionRules_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("inserted");
    QTest::addColumn<QString>("box");
    const QString special =
        QStringLiteral("Forbidden...\r\r  The Folder \"%1\" is a special (S)VCD folder!  ");
    const int vcd11 = int(VideoCdType::Vcd11);
    const int vcd20 = int(VideoCdType::Vcd20);
    const int svcd = int(VideoCdType::Svcd10);
    QTest::newRow("root file") << vcd20 << ""
                               << "a.txt" << false << true << "";
    QTest::newRow("CDDA on a VCD")
        << vcd20 << ""
        << "cdda" << true << false << special.arg(QStringLiteral("CDDA"));
    QTest::newRow("CDDA on an SVCD") << svcd << ""
                                     << "cdda" << true << true << "";
    QTest::newRow("EXT on VCD 2.0") << vcd20 << "EXT"
                                    << "mine.txt" << false << true << "";
    QTest::newRow("EXT on SVCD") << svcd << "EXT"
                                 << "mine.txt" << false << true << "";
    QTest::newRow("EXT on VCD 1.1")
        << vcd11 << "EXT"
        << "mine.txt" << false << false << special.arg(QStringLiteral("EXT"));
    QTest::newRow("closed captions in EXT")
        << vcd20 << "EXT"
        << "capt01.dat" << false << false
        << "Forbidden...\r\r  Corvida does not support the CAPTnn.DAT closed caption "
           "(subtitles) format.  ";
    QTest::newRow("generated folder")
        << vcd20 << "VCD"
        << "x.txt" << false << false << special.arg(QStringLiteral("VCD"));
    QTest::newRow("generated name in EXT")
        << vcd20 << "EXT"
        << "lot_x.vcd" << false << false << special.arg(QStringLiteral("LOT_X.VCD"));
  }
  void insertionRules() {
    QFETCH(int, type);
    QFETCH(QString, target);
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(bool, inserted);
    QFETCH(QString, box);
    TScriptedUserInterface ui;
    TDisc d(static_cast<VideoCdType>(type));
    TIsoTreeNode* to = target.isEmpty() ? d.Root() : d.Top(target);
    QVERIFY(to);
    const int before = d.Tree.NodeCount();
    TIsoTreeNode* node = folder ? d.Tree.AddVirtualFolder(to, name, false, false)
                                : d.Tree.AddVirtualFile(to, name, false, false, 10, "/s/" + name);
    QCOMPARE(d.Tree.NodeCount() == before + 1, inserted);
    if (inserted) QCOMPARE(node->Parent(), to);
    QCOMPARE(ui.Requests.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
      QCOMPARE(ui.Requests[0].Text, box);
      QCOMPARE(ui.Requests[0].Kind, TMsgKind::Error);
    }
  }

  void duplicatesAndConflicts() {
    TScriptedUserInterface ui;
    TDisc d(VideoCdType::Vcd20);
    const QString first = WriteFile(dir.filePath(QStringLiteral("one/a.txt")), 10);
    const QString second = WriteFile(dir.filePath(QStringLiteral("two/A.TXT")), 20);
    TIsoTreeNode* a = d.Tree.AddFile(d.Root(), first, false, false, false);
    QVERIFY(a);
    const int count = d.Tree.NodeCount();
    QCOMPARE(d.Tree.AddFile(d.Root(), first, false, false, false), a);
    QVERIFY(d.Tree.Conflicts.isEmpty());
    QCOMPARE(d.Tree.AddFile(d.Root(), second, false, false, false), a);
    QCOMPARE(d.Tree.NodeCount(), count);
    QCOMPARE(d.Tree.Conflicts.size(), 1);
    QCOMPARE(d.Tree.Conflicts[0], QStringLiteral("At the ISO Filename:  \"/A.TXT\"\r\r   \"%1\"\r\r"
                                                 "is in conflict with\r\r   \"%2\"\r")
                                      .arg(second, first));
    QVERIFY(ui.Requests.isEmpty());
  }

  // Names are found through an index kept with the folder: it follows renames and removals,
  // and with duplicates allowed the first one shown is found.
  void findAfterRenameRemoveAndDuplicates() {
    TScriptedUserInterface ui;
    TDisc d(VideoCdType::Vcd20);
    TIsoTreeNode* a = d.Tree.AddFile(
        d.Root(), WriteFile(dir.filePath(QStringLiteral("f/a.txt")), 1), false, false, false);
    QVERIFY(a);
    QVERIFY(d.Tree.Rename(a, QStringLiteral("b.txt")));
    QCOMPARE(d.Top(QStringLiteral("b.TXT")), a);
    QCOMPARE(d.Top(QStringLiteral("A.TXT")), nullptr);
    d.Tree.DeleteSubtree(a, false);
    QCOMPARE(d.Top(QStringLiteral("B.TXT")), nullptr);
    d.Tree.NoDuplicates = false;
    TIsoTreeNode* first = d.Tree.AddFile(
        d.Root(), WriteFile(dir.filePath(QStringLiteral("g/c.txt")), 1), false, false, false);
    TIsoTreeNode* second = d.Tree.AddFile(
        d.Root(), WriteFile(dir.filePath(QStringLiteral("h/C.TXT")), 2), false, false, false);
    QVERIFY(first && second && first != second);
    const TIsoTreeNode* shownFirst =
        d.Root()->IndexOf(first) < d.Root()->IndexOf(second) ? first : second;
    QCOMPARE(d.Top(QStringLiteral("c.txt")), shownFirst);
    d.Tree.DeleteSubtree(const_cast<TIsoTreeNode*>(shownFirst), false);
    QCOMPARE(d.Top(QStringLiteral("c.txt")), shownFirst == first ? second : first);
  }

  void sizesAndMixedMode() {
    TScriptedUserInterface ui;
    TDisc d(VideoCdType::Vcd20, false);
    const qint64 real = d.Tree.SizeReal();
    const qint64 sectors = d.Tree.SizeSectors();
    TIsoTreeNode* folder = d.Tree.AddVirtualFolder(d.Root(), QStringLiteral("f"), false, false);
    TIsoTreeNode* good = d.Tree.AddFile(
        folder, WriteFile(dir.filePath(QStringLiteral("m/good.dat")), 4672), false, false, false);
    TIsoTreeNode* bad = d.Tree.AddFile(
        folder, WriteFile(dir.filePath(QStringLiteral("m/bad.dat")), 4000), false, false, false);
    QCOMPARE(good->Sectors(), 3);
    QCOMPARE(folder->SubTreeSizeOnCd(), 4672 + 4000);
    QCOMPARE(d.Tree.SizeReal(), real + 4672 + 4000);

    QVERIFY(d.Tree.SetMixedMode(good, true));
    QCOMPARE(good->Sectors(), 2);
    QCOMPARE(good->SizeOnCd(), 4748);
    QCOMPARE(good->SizeRounded(), 6144);
    QCOMPARE(folder->SubTreeSizeOnCd(), 4748 + 4000);
    QCOMPARE(folder->SubTreeSizeRounded(), 6144 + 4096);
    QCOMPARE(d.Tree.SizeReal(), real + 4748 + 4000);
    QCOMPARE(d.Tree.SizeSectors(), sectors + 2 + 2);
    QCOMPARE(IsoDiscFolders::UserFilesSectors(d.Tree, VideoCdType::Vcd20), 4);

    QVERIFY(!d.Tree.SetMixedMode(bad, true));
    QCOMPARE(ui.Requests.size(), 1);
    QCOMPARE(ui.Requests[0].Text,
             QStringLiteral("\rThis file must have a size multiple of 2336 and be not empty, if "
                            "you want to add it as a full 2336 bytes sectors file."));
    QVERIFY(!bad->MixedMode());

    d.Tree.DeleteSubtree(folder, false);
    QCOMPARE(d.Tree.SizeReal(), real);
    QCOMPARE(d.Tree.SizeSectors(), sectors);
  }

  // The estimate counts what the user put in EXT, not what the builder generates there.
  void userFilesInExtCount() {
    TDisc d(VideoCdType::Vcd20);
    d.Tree.AddVirtualFile(d.Top(QStringLiteral("EXT")), QStringLiteral("mine.txt"), false, false,
                          5000, QStringLiteral("/s/mine.txt"));
    QCOMPARE(IsoDiscFolders::UserFilesSectors(d.Tree, VideoCdType::Vcd20), 3);
  }

  void deleteKeepsGeneratedNodes() {
    TDisc d(VideoCdType::Vcd20);
    d.Files.Add(new TMpegFile(QStringLiteral("/m/v.mpg"), MpegItemKind::Sequence));
    IsoDiscFolders::RebuildAll(d.Tree, d.Files, d.Options);
    TIsoTreeNode* docs = d.Tree.AddVirtualFolder(d.Root(), QStringLiteral("docs"), false, false);
    d.Tree.AddVirtualFile(docs, QStringLiteral("a.txt"), false, false, 10, QStringLiteral("/a"));
    d.Tree.AddVirtualFile(d.Top(QStringLiteral("EXT")), QStringLiteral("b.txt"), false, false, 10,
                          QStringLiteral("/b"));
    d.Tree.DeleteSubtree(d.Root(), false);
    QCOMPARE(Shape(d.Root()),
             QStringLiteral("EXT*[LOT_X.VCD* PSD_X.VCD*] MPEGAV*[AVSEQ01.DAT*] SEGMENT* "
                            "VCD*[ENTRIES.VCD* INFO.VCD* LOT.VCD* PSD.VCD*]"));
    QCOMPARE(IsoDiscFolders::UserFilesSectors(d.Tree, VideoCdType::Vcd20), 0);
  }

  // A new disc type takes EXT away with the user's files in it.
  void typeChangeRebuildsExt() {
    TDisc d(VideoCdType::Vcd20);
    d.Tree.AddVirtualFile(d.Top(QStringLiteral("EXT")), QStringLiteral("b.txt"), false, false, 10,
                          QStringLiteral("/b"));
    d.Options.VideoCdType = VideoCdType::Svcd10;
    IsoDiscFolders::TypeChanged(d.Tree, VideoCdType::Vcd20, d.Options);
    QCOMPARE(Shape(d.Top(QStringLiteral("EXT"))), QStringLiteral("SCANDATA.DAT*"));
    QVERIFY(!d.Top(QStringLiteral("VCD")));
    QVERIFY(d.Top(QStringLiteral("SVCD")));
    QVERIFY(d.Tree.SvcdLayout);
  }

  // A folder tree twelve levels deep keeps its folders down to depth 8, each with its file.
  void deepFolders() {
    QString path = dir.filePath(QStringLiteral("deep"));
    for (int level = 1; level <= 12; ++level) {
      path += QStringLiteral("/d%1").arg(level);
      WriteFile(path + QStringLiteral("/f%1.txt").arg(level), 1);
    }
    TDisc d(VideoCdType::Vcd20);
    TIsoTreeNode* node =
        d.Tree.AddFolder(d.Root(), dir.filePath(QStringLiteral("deep/d1")), false, false);
    QVERIFY(node);
    int depth = 1;
    while (true) {
      QCOMPARE(node->TreeSubLevel(), depth);
      const TIsoTreeNode* file = node->Child(node->ChildCount() - 1);
      QCOMPARE(file->Text(), QStringLiteral("F%1.TXT").arg(depth));
      if (node->ChildCount() == 1) break;
      node = node->Child(0);
      ++depth;
    }
    QCOMPARE(depth, 8);
    QCOMPARE(node->IsoTreePath(), QStringLiteral("/D1/D2/D3/D4/D5/D6/D7/D8"));
  }

  // A folder is read as a directory listing with hidden and system entries shows it: folders
  // first, each kind in name order, links followed (a link that leads nowhere is left out: the
  // image build would stop on it), patterns matched in any case; times are the files' own.
  void folderScan_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("shape");
    QTest::newRow("every file") << "*.*"
                                << "A_SUB B_SUB[IN.TXT] _.HID ALPHA.TXT LINK.TXT ZETA.TXT";
    QTest::newRow("a pattern") << "*.txt"
                               << "A_SUB B_SUB[IN.TXT] ALPHA.TXT LINK.TXT ZETA.TXT";
    QTest::newRow("two patterns") << "zeta*; .h*"
                                  << "A_SUB B_SUB ZETA.TXT _.HID";
  }
  void folderScan() {
    QFETCH(QString, filter);
    QFETCH(QString, shape);
    const QString root = dir.filePath(QStringLiteral("scan"));
    if (!QFileInfo::exists(root)) {
      WriteFile(root + QStringLiteral("/b_sub/in.txt"), 3);
      QDir().mkpath(root + QStringLiteral("/a_sub"));
      WriteFile(root + QStringLiteral("/zeta.TXT"), 5);
      WriteFile(root + QStringLiteral("/alpha.txt"), 7);
      WriteFile(root + QStringLiteral("/.hidden"), 1);
      QVERIFY(QFile::link(root + QStringLiteral("/alpha.txt"), root + QStringLiteral("/link.txt")));
      QVERIFY(QFile::link(root + QStringLiteral("/nowhere"), root + QStringLiteral("/gone.txt")));
    }
    TDisc d(VideoCdType::Vcd20);
    d.Tree.ScanFilesFilter = filter;
    const TIsoTreeNode* node = d.Tree.AddFolder(d.Root(), root + QLatin1Char('/'), false, false);
    QVERIFY(node);
    QCOMPARE(Shape(node), shape);
    if (filter != QLatin1String("*.*")) return;
    const auto child = [&](const QString& text) { return d.Tree.FindChild(node, text); };
    QCOMPARE(child(QStringLiteral("LINK.TXT"))->SizeOnCd(), qint64(7));
    QVERIFY(!child(QStringLiteral("GONE.TXT")));
    QCOMPARE(child(QStringLiteral("ZETA.TXT"))->Origin(), root + QStringLiteral("/zeta.TXT"));
    QCOMPARE(child(QStringLiteral("B_SUB"))->Origin(), root + QStringLiteral("/b_sub"));
    QCOMPARE(child(QStringLiteral("ALPHA.TXT"))->LastModified(),
             QFileInfo(root + QStringLiteral("/alpha.txt")).lastModified());
  }

  // A file or folder the image builder could not read is refused, naming it, and the add goes
  // on with the rest; a folder is never added empty in its place.
  void unreadableRefused() {
    const QString root = dir.filePath(QStringLiteral("locked"));
    WriteFile(root + QStringLiteral("/ok.txt"), 2);
    const QString secret = WriteFile(root + QStringLiteral("/secret.txt"), 3);
    const QString closed = root + QStringLiteral("/closed");
    WriteFile(closed + QStringLiteral("/inside.txt"), 4);
    QVERIFY(::chmod(QFile::encodeName(secret).constData(), 0) == 0);
    QVERIFY(::chmod(QFile::encodeName(closed).constData(), 0) == 0);
    const auto reopen = qScopeGuard([&] {
      ::chmod(QFile::encodeName(closed).constData(), 0755);
      ::chmod(QFile::encodeName(secret).constData(), 0644);
    });
    TPlainReader plain;
    if (!plain.Active()) QSKIP("this thread cannot give up reading what it likes");
    TScriptedUserInterface ui;
    TDisc d(VideoCdType::Vcd20);
    const TIsoTreeNode* node = d.Tree.AddFolder(d.Root(), root, false, false);
    QVERIFY(node);
    QCOMPARE(Shape(node), QStringLiteral("OK.TXT"));
    QCOMPARE(ui.Requests.size(), 2);
    for (const TDialogRequest& request : std::as_const(ui.Requests)) {
      QCOMPARE(request.Kind, TMsgKind::Error);
      QVERIFY2(request.Text.contains(QStringLiteral("cannot be read")), qPrintable(request.Text));
    }
    QVERIFY(ui.Requests[0].Text.contains(QLatin1Char('"') + closed + QLatin1Char('"')));
    QVERIFY(ui.Requests[1].Text.contains(QLatin1Char('"') + secret + QLatin1Char('"')));

    // Given alone, each is refused the same way; Abort ends the add.
    const int count = d.Tree.NodeCount();
    QVERIFY(!d.Tree.AddFolder(d.Root(), closed, false, false));
    QVERIFY(!d.Tree.AddFile(d.Root(), secret, false, false, false));
    QCOMPARE(d.Tree.NodeCount(), count);
    QCOMPARE(ui.Requests.size(), 4);
    QVERIFY(ui.Requests[2].Text.contains(closed));
    QVERIFY(ui.Requests[3].Text.contains(secret));
    ui.Answers << TMsgButton::Cancel;
    QVERIFY(!d.Tree.AddFile(d.Root(), secret, false, false, false));
    QVERIFY(d.Tree.ScanStop);
  }

  // Only regular files and folders have something to write: the rest is left out, each named
  // with what it is, and the add goes on.
  void otherEntriesSkipped() {
    const QString root = dir.filePath(QStringLiteral("others"));
    WriteFile(root + QStringLiteral("/real.txt"), 5);
    QVERIFY(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe")).constData(), 0644) == 0);
    QVERIFY(MakeSocket(root + QStringLiteral("/sock")));
    QVERIFY(QFile::link(root + QStringLiteral("/nowhere"), root + QStringLiteral("/gone.txt")));
    TScriptedUserInterface ui;
    TDisc d(VideoCdType::Vcd20);
    const TIsoTreeNode* node = d.Tree.AddFolder(d.Root(), root, false, false);
    QVERIFY(node);
    QCOMPARE(Shape(node), QStringLiteral("REAL.TXT"));
    QVERIFY(ui.Requests.isEmpty());
    const QStringList expected{
        QLatin1Char('"') + root +
            QStringLiteral("/gone.txt\" is left out: it is a link that "
                           "leads nowhere, not a file or a folder"),
        QLatin1Char('"') + root + QStringLiteral("/pipe\" is left out: it is a named pipe (FIFO)"),
        QLatin1Char('"') + root + QStringLiteral("/sock\" is left out: it is a socket")};
    QCOMPARE(d.Tree.Skipped.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
      QVERIFY2(d.Tree.Skipped[i].startsWith(expected[i]), qPrintable(d.Tree.Skipped[i]));

    d.Tree.Skipped.clear();
    const int count = d.Tree.NodeCount();
    QVERIFY(!d.Tree.AddFile(d.Root(), root + QStringLiteral("/pipe"), false, false, false));
    QVERIFY(!d.Tree.AddFile(d.Root(), QStringLiteral("/dev/null"), false, false, false));
    QCOMPARE(d.Tree.NodeCount(), count);
    QCOMPARE(d.Tree.Skipped.size(), 2);
    QVERIFY(
        d.Tree.Skipped[1].contains(QStringLiteral("\"/dev/null\" is left out: it is a "
                                                  "character device")));
  }

  // A link back to a folder that holds it is found (the same device and inode), named, and
  // not followed: the content is added once.
  void linkLoop() {
    const QString root = dir.filePath(QStringLiteral("loop"));
    WriteFile(root + QStringLiteral("/a/f.txt"), 1);
    QVERIFY(QFile::link(root, root + QStringLiteral("/a/back")));
    QVERIFY(QFile::link(QStringLiteral("."), root + QStringLiteral("/self")));
    TDisc d(VideoCdType::Vcd20);
    const TIsoTreeNode* node = d.Tree.AddFolder(d.Root(), root, false, false);
    QVERIFY(node);
    QCOMPARE(Shape(node), QStringLiteral("A[F.TXT]"));
    QCOMPARE(d.Tree.Skipped.size(), 2);
    QVERIFY2(d.Tree.Skipped[0].startsWith(QLatin1Char('"') + root +
                                          QStringLiteral("/a/back\" is left out: it leads back "
                                                         "to \"") +
                                          root + QLatin1Char('"')),
             qPrintable(d.Tree.Skipped[0]));
    QVERIFY(d.Tree.Skipped[1].startsWith(QLatin1Char('"') + root + QStringLiteral("/self\"")));
  }

  // The builder makes these folders at the top on one disc type or another, and the rebuild
  // would replace what the user put there: they are refused (deeper down they are plain names).
  void reservedTopNames_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"CDI", "cdi", "MPEG2", "SVCD", "VCD", "MPEGAV", "SEGMENT"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }
  void reservedTopNames() {
    QFETCH(QString, name);
    TScriptedUserInterface ui;
    TDisc d(VideoCdType::Vcd20);
    const int count = d.Tree.NodeCount();
    QVERIFY(!d.Tree.AddVirtualFolder(d.Root(), name, false, false));
    QCOMPARE(d.Tree.NodeCount(), count);
    QCOMPARE(ui.Requests.size(), 1);
    QVERIFY(ui.Requests[0].Text.contains(QStringLiteral("is a special (S)VCD folder")));
    TIsoTreeNode* docs = d.Tree.AddVirtualFolder(d.Root(), QStringLiteral("DOCS"), false, false);
    QVERIFY(d.Tree.AddVirtualFolder(docs, name, false, false));
  }

  // Only the 0.7 tools fail on a source path with characters above code 127; the 2.0 tools
  // open any name.
  void specialCharacters() {
    TScriptedUserInterface ui;
    ui.Answers << TMsgButton::Cancel;
    const QString path =
        WriteFile(dir.filePath(QStringLiteral("\u00e9t\u00e9/r\u00e9sum\u00e9.txt")), 1);
    {
      TDisc d(VideoCdType::Vcd20);
      QVERIFY(d.Tree.AddFile(d.Root(), path, false, false, false));
      QVERIFY(ui.Requests.isEmpty());
    }
    TIsoTree::PlainSourcePathsOnly = true;
    TDisc d(VideoCdType::Vcd20);
    const int count = d.Tree.NodeCount();
    const bool added = d.Tree.AddFile(d.Root(), path, false, false, false);
    TIsoTree::PlainSourcePathsOnly = false;
    QVERIFY(!added);
    QCOMPARE(d.Tree.NodeCount(), count);
    QVERIFY(d.Tree.ScanStop);
    QCOMPARE(ui.Requests.size(), 1);
    QVERIFY(ui.Requests[0].Text.contains(QStringLiteral("Forbidden characters: \u00e9    ")));
    QCOMPARE(ui.Requests[0].Buttons, TMsgButton::Ok | TMsgButton::Cancel);
    TIsoTree::PlainSourcePathsOnly = true;
    d.Tree.ImagerVariant = 2;
    d.Tree.ScanStop = false;
    QVERIFY(d.Tree.AddFile(d.Root(), path, false, false, false));
    TIsoTree::PlainSourcePathsOnly = false;
  }

  // A folder scan that meets a name in bytes that are not UTF-8 text says why the file cannot
  // be used and leaves it out, instead of adding a source that names no file.
  void nameNotUtf8() {
    TScriptedUserInterface ui;
    TDisc d(VideoCdType::Vcd20);
    const QString folder = dir.filePath(QStringLiteral("latin1"));
    WriteFile(folder + QStringLiteral("/plain.txt"), 1);
    const QByteArray raw = QFile::encodeName(folder) + "/r\xE9sum\xE9.txt";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    // Qt cannot remove the file by its name: it goes here.
    const auto remove = qScopeGuard([&raw] { ::unlink(raw.constData()); });
    TIsoTreeNode* node = d.Tree.AddFolder(d.Root(), folder, false, false);
    QVERIFY(node);
    QCOMPARE(node->ChildCount(), 1);
    QCOMPARE(node->Child(0)->Origin(), folder + QStringLiteral("/plain.txt"));
    QCOMPARE(ui.Requests.size(), 1);
    QCOMPARE(ui.Requests[0].Kind, TMsgKind::Error);
    QVERIFY(ui.Requests[0].Text.contains(QLatin1String("not UTF-8 text")));
    QVERIFY(ui.Requests[0].Text.contains(QFile::decodeName(raw)));
  }

  void totalLimit() {
    TDisc d(VideoCdType::Vcd20);
    QVERIFY(!d.Tree.AddVirtualFile(d.Root(), QStringLiteral("huge.bin"), false, false,
                                   TIsoTree::MaxTotalBytes, QStringLiteral("/huge")));
    QVERIFY(d.Tree.ScanStop);
  }

  void isoLevel() {
    TScriptedUserInterface ui;
    TDisc d(VideoCdType::Vcd20);
    QCOMPARE(IsoDiscFolders::SetIsoLevel(d.Tree, true, 1, VideoCdType::Vcd20),
             TFileSystem::_IsoLevel1);
    QCOMPARE(IsoDiscFolders::SetIsoLevel(d.Tree, true, 2, VideoCdType::Vcd20),
             TFileSystem::_IsoLevel2);
    QCOMPARE(d.Tree
                 .AddVirtualFile(d.Root(), QStringLiteral("Long name.text"), false, false, 10,
                                 QStringLiteral("/x"))
                 ->Text(),
             QStringLiteral("Long_name.tex"));
    QCOMPARE(IsoDiscFolders::SetIsoLevel(d.Tree, false, 2, VideoCdType::Vcd20),
             TFileSystem::_IsoLevel2);
    QCOMPARE(ui.Requests.size(), 1);
    QCOMPARE(ui.Requests[0].Kind, TMsgKind::Warning);
  }
};

QTEST_GUILESS_MAIN(TestIsoTree)
#include "tst_isotree.moc"
