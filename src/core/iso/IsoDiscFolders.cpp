/*
 * Rebuilds the generated, built-in part of the disc's file tree from the disc options and the item
 * list, and works out the figures and modes that depend on it. OptionsFor reduces the disc options
 * to a TIsoDiscOptions. Each Rebuild function deletes its folders by name under the root and adds
 * them again as virtual built-in nodes, and RebuildAll runs them in a fixed order and then sorts
 * the root. UserFilesSectors subtracts the generated parts from the tree's size, and SetIsoLevel
 * uses that figure to decide whether a return to level 1 is allowed.
 */
#include "iso/IsoDiscFolders.h"

#include "base/Translate.h"
#include "base/UserInterface.h"
#include "model/MpegFiles.h"

namespace IsoDiscFolders {

namespace {

// One generated file: its name, the size the tree shows for it, and whether it exists only with
// PlayBack Control.
struct TGeneratedFile {
  const char* Name;
  qint64 Size;
  bool PbcOnly;
};

// The generated files of each layout's main folder; the EXT lists go into the EXT folder next to
// it.
const TGeneratedFile VcdFiles[] = {{"ENTRIES.VCD", 2048, false},
                                   {"INFO.VCD", 2048, false},
                                   {"LOT.VCD", 65536, true},
                                   {"PSD.VCD", 1024, true}};
const TGeneratedFile VcdExtFiles[] = {{"LOT_X.VCD", 65536, true}, {"PSD_X.VCD", 1024, true}};
const TGeneratedFile SvcdFiles[] = {{"ENTRIES.SVD", 2048, false}, {"INFO.SVD", 2048, false},
                                    {"SEARCH.DAT", 1024, false},  {"TRACKS.SVD", 2048, false},
                                    {"LOT.SVD", 65536, true},     {"PSD.SVD", 1024, true}};
const TGeneratedFile SvcdExtFiles[] = {{"SCANDATA.DAT", 1024, false}};

QString Generated() { return Tr(QStringLiteral("Generated")); }

// Adds each listed file to the folder as a virtual built-in file whose origin reads "Generated";
// with PBC off, the PBC-only files are deleted instead.
template <size_t N>
void AddGenerated(TIsoTree& tree, TIsoTreeNode* folder, const TGeneratedFile (&files)[N],
                  bool pbc) {
  for (const TGeneratedFile& file : files) {
    if (file.PbcOnly && !pbc) {
      // A file left from a disc with PlayBack Control goes with it.
      tree.DeleteChild(folder, QLatin1String(file.Name), true);
      continue;
    }
    tree.AddVirtualFile(folder, QLatin1String(file.Name), true, true, file.Size, Generated());
  }
}

qint64 SubTreeSectorsOf(const TIsoTreeNode* node) { return node ? node->SubTreeSectors() : 0; }

// Sectors of the built-in nodes of a subtree, the user's nodes left out.
qint64 BuiltInSectors(const TIsoTreeNode* node) {
  if (!node) return 0;
  qint64 sum = node->BuiltIn() ? node->Sectors() : 0;
  for (int i = 0; i < node->ChildCount(); ++i) sum += BuiltInSectors(node->Child(i));
  return sum;
}

bool IsSvcd(const TIsoDiscOptions& options) { return options.VideoCdType == VideoCdType::Svcd10; }

}  // namespace

TIsoDiscOptions OptionsFor(const TDiscOptions& p, const QString& cdiFolder) {
  TIsoDiscOptions o;
  o.VideoCdType = p.VideoCdType;
  // PBC is dropped for VCD 1.1 whatever the option says, and the CD-i application is dropped for
  // SVCD 1.0; SvcdBroken can only be set for SVCD 1.0.
  o.PbcEnabled = p.PbcEnabled && p.VideoCdType != VideoCdType::Vcd11;
  o.SvcdBroken = p.VideoCdType == VideoCdType::Svcd10 && p.SvcdVcd30Mpegav;
  o.UseCdiApplication = p.DefaultCdiApplication && p.VideoCdType != VideoCdType::Svcd10;
  o.UseCdiConfigFile = p.DefaultCdiConfigFile;
  o.CdiFolder = cdiFolder;
  // The margins do not depend on the image builder.
  const TEffectiveGaps gaps = EffectiveGaps(p.Gaps, p.VideoCdType, 1);
  // These margins are the ones the sequence and segment rebuilds pass to GetSizeAsDat for every
  // file size.
  o.FrontMargin = gaps.TrackFrontMargin;
  o.RearMargin = gaps.TrackRearMargin;
  return o;
}

void RebuildSpecialFolders(TIsoTree& tree, const TIsoDiscOptions& options) {
  TIsoTreeNode* root = tree.RootNode();
  if (!root) return;
  // Both layouts' main folders are deleted first, so switching between VCD and SVCD leaves no
  // stale folder. EXT is left in place here, so the user's files in it stay; TypeChanged deletes
  // EXT itself before calling this when the type really changes.
  tree.DeleteChild(root, QStringLiteral("SVCD"), true);
  tree.DeleteChild(root, QStringLiteral("VCD"), true);
  const bool pbc = options.PbcEnabled;
  if (!IsSvcd(options)) {
    // CDDA is removed only when the layout is VCD.
    tree.DeleteChild(root, QStringLiteral("CDDA"), true);
    tree.SvcdLayout = false;
    // The EXT flag is set only for VCD 2.0 here; the SVCD branch sets it unconditionally.
    tree.ExtOpen = options.VideoCdType == VideoCdType::Vcd20;
    TIsoTreeNode* ext = tree.AddVirtualFolder(root, QStringLiteral("EXT"), true, true);
    if (ext) AddGenerated(tree, ext, VcdExtFiles, pbc);
    TIsoTreeNode* vcd = tree.AddVirtualFolder(root, QStringLiteral("VCD"), true, true);
    if (vcd) {
      AddGenerated(tree, vcd, VcdFiles, pbc);
      tree.SetExpanded(vcd, false);
    }
  } else {
    tree.SvcdLayout = true;
    tree.ExtOpen = true;
    TIsoTreeNode* svcd = tree.AddVirtualFolder(root, QStringLiteral("SVCD"), true, true);
    if (svcd) {
      AddGenerated(tree, svcd, SvcdFiles, pbc);
      tree.SetExpanded(svcd, false);
    }
    TIsoTreeNode* ext = tree.AddVirtualFolder(root, QStringLiteral("EXT"), true, true);
    if (ext) {
      AddGenerated(tree, ext, SvcdExtFiles, pbc);
      tree.SetExpanded(ext, false);
    }
  }
  // The root is sorted so the new folders fall into place among the user's own.
  tree.SortChildren(root, false);
}

void RebuildSequenceFolder(TIsoTree& tree, const TMpegFiles& items,
                           const TIsoDiscOptions& options) {
  TIsoTreeNode* root = tree.RootNode();
  if (!root) return;
  tree.DeleteChild(root, QStringLiteral("MPEGAV"), true);
  tree.DeleteChild(root, QStringLiteral("MPEG2"), true);
  const bool svcd = IsSvcd(options);
  // The video folder is MPEG2 on an SVCD unless SvcdBroken asks for MPEGAV. Both names are deleted
  // above, so a change of type or of that option leaves only one video folder.
  const QString name =
      svcd && !options.SvcdBroken ? QStringLiteral("MPEG2") : QStringLiteral("MPEGAV");
  TIsoTreeNode* folder = tree.AddVirtualFolder(root, name, true, true);
  if (!folder) return;
  int number = 0;
  for (int i = 0; i < items.Count(); ++i) {
    const TMpegFile* item = items.Item(i);
    if (!item->IsSequence()) continue;
    // Only sequence items are counted, so the numbers run over videos alone even when stills sit
    // between them: the third video becomes AVSEQ03.DAT on a VCD and AVSEQ03.MPG on an SVCD. Past
    // 99 the number simply grows wider.
    ++number;
    const QString file = QStringLiteral("AVSEQ%1").arg(number, 2, 10, QLatin1Char('0')) +
                         (svcd ? QStringLiteral(".MPG") : QStringLiteral(".DAT"));
    // Each file's size is the item's size as a track file with the disc's margins, and its origin
    // is the item's own path.
    tree.AddVirtualFile(folder, file, true, true,
                        item->GetSizeAsDat(options.FrontMargin, options.RearMargin),
                        item->FullPath());
  }
  tree.SetExpanded(folder, false);
}

void RebuildSegmentFolder(TIsoTree& tree, const TMpegFiles& items, const TIsoDiscOptions& options) {
  TIsoTreeNode* root = tree.RootNode();
  if (!root) return;
  tree.DeleteChild(root, QStringLiteral("SEGMENT"), true);
  TIsoTreeNode* folder = tree.AddVirtualFolder(root, QStringLiteral("SEGMENT"), true, true);
  if (!folder) return;
  const bool svcd = IsSvcd(options);
  int number = 0;
  for (int i = 0; i < items.Count(); ++i) {
    const TMpegFile* item = items.Item(i);
    if (item->IsSequence()) continue;
    // Items that are not sequences are numbered separately with four digits, so the first one
    // becomes ITEM0001.DAT, or ITEM0001.MPG on an SVCD.
    ++number;
    const QString file = QStringLiteral("ITEM%1").arg(number, 4, 10, QLatin1Char('0')) +
                         (svcd ? QStringLiteral(".MPG") : QStringLiteral(".DAT"));
    tree.AddVirtualFile(folder, file, true, true,
                        item->GetSizeAsDat(options.FrontMargin, options.RearMargin),
                        item->FullPath());
  }
  tree.SetExpanded(folder, false);
}

void RebuildCdiFolder(TIsoTree& tree, const TIsoDiscOptions& options) {
  TIsoTreeNode* root = tree.RootNode();
  if (!root) return;
  tree.DeleteChild(root, QStringLiteral("CDI"), true);
  // The folder is always deleted first, so turning the application off removes it; with the
  // application on, the folder is rebuilt from the current CdiFolder.
  if (!options.UseCdiApplication) return;
  TIsoTreeNode* folder = tree.AddVirtualFolder(root, QStringLiteral("CDI"), true, true);
  if (!folder) return;
  QString cdi = options.CdiFolder;
  // A "/" is added only when missing, so "/x/Cdi" and "/x/Cdi/" give the same paths; an empty
  // folder leaves bare file names.
  if (!cdi.isEmpty() && !cdi.endsWith(QLatin1Char('/'))) cdi += QLatin1Char('/');
  tree.AddFile(folder, cdi + QStringLiteral("CDI_VCD.APP"), false, true, true);
  tree.AddFile(folder, cdi + QStringLiteral("CDI_TEXT.FNT"), false, true, true);
  // The picture file is a real-time file: full 2336-byte sectors.
  tree.AddFile(folder, cdi + QStringLiteral("CDI_IMAG.RTF"), true, true, true);
  // The configuration file is added only when its option is set.
  if (options.UseCdiConfigFile)
    tree.AddFile(folder, cdi + QStringLiteral("CDI_VCD.CFG"), false, true, true);
  tree.SetExpanded(folder, false);
}

void RebuildAll(TIsoTree& tree, const TMpegFiles& items, const TIsoDiscOptions& options) {
  // The special folders come first. The sort at the end also orders CDI, SEGMENT and the video
  // folder, which are added after RebuildSpecialFolders has done its own sort.
  RebuildSpecialFolders(tree, options);
  RebuildCdiFolder(tree, options);
  RebuildSegmentFolder(tree, items, options);
  RebuildSequenceFolder(tree, items, options);
  if (TIsoTreeNode* root = tree.RootNode()) tree.SortChildren(root, false);
}

void ResetTree(TIsoTree& tree, const TMpegFiles& items, const TIsoDiscOptions& options) {
  // The root is set up before the rebuild, since each Rebuild function does nothing when the tree
  // has no root.
  tree.SetHasCdromRoot(true);
  RebuildAll(tree, items, options);
}

void TypeChanged(TIsoTree& tree, VideoCdType oldType, const TIsoDiscOptions& options) {
  // An unchanged type does nothing, so the user's files in EXT survive when the same options are
  // applied again.
  if (oldType == options.VideoCdType) return;
  // EXT is deleted together with its contents because the VCD and SVCD layouts generate different
  // EXT files.
  tree.DeleteChild(tree.RootNode(), QStringLiteral("EXT"), true);
  RebuildSpecialFolders(tree, options);
}

qint64 UserFilesSectors(const TIsoTree& tree, VideoCdType type) {
  const TIsoTreeNode* root = tree.RootNode();
  if (!root) return 0;
  // Starts from the whole tree and subtracts the generated parts. For example, 5000 sectors with
  // 4000 in MPEGAV, 600 in SEGMENT and 100 in a built-in VCD leave 300, before EXT's generated
  // files are also taken off.
  qint64 sectors = tree.SizeSectors();
  sectors -= SubTreeSectorsOf(tree.FindChild(root, QStringLiteral("MPEGAV")));
  sectors -= SubTreeSectorsOf(tree.FindChild(root, QStringLiteral("MPEG2")));
  sectors -= SubTreeSectorsOf(tree.FindChild(root, QStringLiteral("SEGMENT")));
  const TIsoTreeNode* tables = tree.FindChild(
      root, type == VideoCdType::Svcd10 ? QStringLiteral("SVCD") : QStringLiteral("VCD"));
  if (tables && tables->BuiltIn()) sectors -= tables->SubTreeSectors();
  // The user's own files in EXT are user files like any other; only the generated ones are
  // already counted by the estimate.
  const TIsoTreeNode* ext = tree.FindChild(root, QStringLiteral("EXT"));
  if (ext && ext->BuiltIn()) sectors -= BuiltInSectors(ext);
  // The result never goes below zero, even if the subtractions exceed the total.
  return qMax<qint64>(0, sectors);
}

TFileSystem SetIsoLevel(TIsoTree& tree, bool level2Requested, int imagerVariant, VideoCdType type) {
  // Level 2 is granted only when it is asked for and the builder variant is 2; every other
  // combination goes the level 1 way.
  const bool level2 = level2Requested && imagerVariant == 2;
  if (level2) {
    tree.SetTreeIsoMode(TFileSystem::_IsoLevel2);
  } else if (tree.TreeIsoMode() != TFileSystem::_IsoLevel1) {
    // A return to level 1 happens only when no user sectors remain. Otherwise the mode stays as it
    // was and a warning is shown.
    if (UserFilesSectors(tree, type) == 0) {
      tree.SetTreeIsoMode(TFileSystem::_IsoLevel1);
    } else {
      UserInterface().ShowMessage(
          TMsgKind::Warning,
          QStringLiteral("\r") +
              Tr(QStringLiteral("You need to remove all the files and folders^you add yourself "
                                "here in the ISO filesystem part of the VideoCD")) +
              QStringLiteral(".   "));
    }
  }
  // Returns the mode actually in force, whether or not the request was granted.
  return tree.TreeIsoMode();
}

}  // namespace IsoDiscFolders
