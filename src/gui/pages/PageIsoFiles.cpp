/*
 * Shows the disc's ISO file system as an editable tree: a QTreeView over a TIsoItemModel of the
 * shared TIsoTree, with buttons to add files, a folder or a folder's content, create named folders
 * and remove nodes. The page keeps its own disc type and PBC state and rebuilds the disc folders
 * through IsoDiscFolders when these change and each time the page is shown. During a folder scan
 * the tree calls the ScanYield hook, which repaints the size and lets only the Stop button take
 * input. The m_scanning and m_rebuilding flags hold back the size and UserFilesChanged updates, so
 * a scan or a rebuild reports once, when it ends.
 */
#include "pages/PageIsoFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "base/TextHelpers.h"
#include "base/UserInterface.h"
#include "iso/CdiFiles.h"
#include "iso/IsoDiscFolders.h"
#include "iso/IsoItemModel.h"
#include "iso/IsoTree.h"
#include "model/MpegFiles.h"
#include "platform/DiscoveryResults.h"
#include "settings/Translate.h"

namespace {

// Selects the dialog ChooseAndAdd opens; AddKindContent reaches AddFolder with contentOnly set, so
// the tree's AddFolderContent is used instead of AddFolder.
enum TAddKind { AddKindFiles, AddKindFolder, AddKindContent };

}  // namespace

namespace {

// Holds back the user's input for every widget but one.
class TOnlyStopInput : public QObject {
 public:
  // m_stop is the one widget whose input still passes while this filter is installed.
  explicit TOnlyStopInput(QWidget* stop) : m_stop(stop) {}

 protected:
  // As an application-wide filter it sees the events of every object; returning true swallows the
  // event. Mouse, key, wheel, drag, menu and touch events pass only when they are aimed at m_stop
  // itself, Close is always swallowed, and all other events (painting, timers) go through so the
  // window keeps redrawing.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::Wheel:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd: return watched != m_stop;
      case QEvent::Close: return true;  // the window stays until the scan ends
      default: return false;
    }
  }

 private:
  QWidget* m_stop;
};

}  // namespace

// m_type and m_pbc start as copies of the options; after this they change only through
// SetDiscState, and IsoOptions overlays them on m_options.
TPageIsoFiles::TPageIsoFiles(TIsoTree& tree, TMpegFiles& files, TDiscOptions& options,
                             QWidget* parent)
    : TCorvidaTabbedForm(parent),
      m_tree(tree),
      m_files(files),
      m_options(options),
      m_model(new TIsoItemModel(tree, this)),
      m_type(options.VideoCdType),
      m_pbc(options.PbcEnabled) {
  setObjectName(QStringLiteral("PageIsoFiles"));
  m_tree.NoNetworkFiles = false;
  auto* layout = new QVBoxLayout(this);
  m_title = new QLabel(this);
  m_title->setObjectName(QStringLiteral("LabelIsoTitle"));
  QFont bold = m_title->font();
  bold.setBold(true);
  m_title->setFont(bold);
  layout->addWidget(m_title);

  m_view = new QTreeView(this);
  m_view->setObjectName(QStringLiteral("CdTreeView"));
  m_view->setModel(m_model);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  // A key or a click on the selected row opens the name editor; Delete never reaches the editor's
  // trigger because eventFilter takes it first.
  m_view->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  m_view->setDragDropMode(QAbstractItemView::DropOnly);
  m_view->setAcceptDrops(true);
  m_view->setDropIndicatorShown(true);
  m_view->setDefaultDropAction(Qt::CopyAction);
  m_view->setUniformRowHeights(true);
  m_view->header()->setStretchLastSection(true);
  m_view->header()->setSectionResizeMode(QHeaderView::Interactive);
  m_view->setColumnWidth(TIsoItemModel::ColText, 220);
  m_view->setColumnWidth(TIsoItemModel::ColName, 180);
  m_view->setColumnWidth(TIsoItemModel::ColMixed, 90);
  // The page filters its own view so that Delete removes the selected node (see eventFilter).
  m_view->installEventFilter(this);
  layout->addWidget(m_view, 1);

  auto* buttons = new QGridLayout;
  // Each button gets an object name and a caption through SetCaption.
  auto button = [this](const QString& name, const QString& caption) {
    auto* b = new QPushButton(this);
    b->setObjectName(name);
    SetCaption(b, caption);
    return b;
  };
  m_addFiles = button(QStringLiteral("ButtonAddFiles"), QStringLiteral("Add Files"));
  m_addFolder = button(QStringLiteral("ButtonAddFolder"), QStringLiteral("Add Folder"));
  m_addContent = button(QStringLiteral("ButtonAddContent"), QStringLiteral("Add Content"));
  m_stop = button(QStringLiteral("ButtonStopAdd"), QStringLiteral("Stop Add"));
  // Enabled only between OnScanStart and OnScanStop.
  m_stop->setEnabled(false);
  m_remove = button(QStringLiteral("ButtonRemove"), QStringLiteral("Remove"));
  m_create = button(QStringLiteral("ButtonCreateFolder"), QStringLiteral("Create"));
  m_folderName = new QLineEdit(this);
  m_folderName->setObjectName(QStringLiteral("EditFolderName"));
  // Eight characters for ISO Level 1 names; SetIsoLevel raises this to 31 when Level 2 is in
  // force.
  m_folderName->setMaxLength(8);
  m_level2 = new QCheckBox(this);
  m_level2->setObjectName(QStringLiteral("CheckBoxIsoLevel2"));
  SetCaption(m_level2, QStringLiteral("ISO Level 2 allowed (lower cases and long filename)"));
  m_size = new QLabel(this);
  m_size->setObjectName(QStringLiteral("LabelIsoSize"));
  m_hint = new QLabel(this);
  m_hint->setObjectName(QStringLiteral("LabelIsoHint"));
  buttons->addWidget(m_addFiles, 0, 0);
  buttons->addWidget(m_addFolder, 0, 1);
  buttons->addWidget(m_addContent, 0, 2);
  buttons->addWidget(m_stop, 0, 3);
  buttons->addWidget(m_remove, 0, 4);
  auto* folderLabel = new QLabel(this);
  folderLabel->setObjectName(QStringLiteral("LabelFolderName"));
  SetCaption(folderLabel, QStringLiteral("New folder:"));
  buttons->addWidget(folderLabel, 1, 0);
  buttons->addWidget(m_folderName, 1, 1, 1, 2);
  buttons->addWidget(m_create, 1, 3);
  buttons->addWidget(m_level2, 2, 0, 1, 5);
  // The empty stretching column 5 keeps the five button columns at their natural width on the
  // left.
  buttons->setColumnStretch(5, 1);
  layout->addLayout(buttons);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_hint, 1);
  bottom->addWidget(m_size);
  layout->addLayout(bottom);

  connect(m_addFiles, &QPushButton::clicked, this, [this] { ChooseAndAdd(AddKindFiles); });
  connect(m_addFolder, &QPushButton::clicked, this, [this] { ChooseAndAdd(AddKindFolder); });
  connect(m_addContent, &QPushButton::clicked, this, [this] { ChooseAndAdd(AddKindContent); });
  // Only sets the tree's ScanStop flag; the button can be clicked mid-scan because ScanYield lets
  // its input through.
  connect(m_stop, &QPushButton::clicked, this, [this] { m_tree.ScanStop = true; });
  connect(m_remove, &QPushButton::clicked, this, &TPageIsoFiles::DeleteSelected);
  connect(m_create, &QPushButton::clicked, this, [this] { CreateFolder(m_folderName->text()); });
  connect(m_folderName, &QLineEdit::returnPressed, this,
          [this] { CreateFolder(m_folderName->text()); });
  // Uses clicked rather than toggled, so the setChecked call inside SetIsoLevel does not run
  // SetIsoLevel again.
  connect(m_level2, &QCheckBox::clicked, this, [this](bool on) { SetIsoLevel(on); });
  connect(m_model, &TIsoItemModel::TreeEdited, this, [this] {
    ShowConflicts();
    emit ProjectChanged();
  });
  // A folder scan shows its sizes as it goes and tells the disc estimate once, at its end.
  connect(&m_tree, &TIsoTree::OnSizeCdChanged, this, [this] {
    // Mid-scan the yield hook shows the size instead; during a rebuild the caller emits
    // UserFilesChanged once itself when it finishes.
    if (m_scanning) return;
    ShowSize();
    if (!m_rebuilding) emit UserFilesChanged();
  });
  // Captures this; the destructor clears it so the tree holds no hook into a destroyed page.
  m_tree.ScanYield = [this] {
    ShowSize();
    // Only the Stop button takes input while a scan runs: nothing else may change the tree
    // or the project under it.
    TOnlyStopInput filter(m_stop);
    // The filter lives on the stack, so it must be removed before it goes out of scope, right
    // after processEvents returns.
    qApp->installEventFilter(&filter);
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&filter);
  };
  // Locks every editing button for the length of the scan and frees Stop.
  connect(&m_tree, &TIsoTree::OnScanStart, this, [this] {
    m_scanning = true;
    m_stop->setEnabled(true);
    for (QPushButton* b : {m_addFiles, m_addFolder, m_addContent, m_create, m_remove})
      b->setEnabled(false);
  });
  connect(&m_tree, &TIsoTree::OnScanStop, this, [this] {
    m_scanning = false;
    m_stop->setEnabled(false);
    for (QPushButton* b : {m_addFiles, m_addFolder, m_addContent, m_create, m_remove})
      b->setEnabled(true);
    // One size update and one UserFilesChanged for the whole scan, unless it ran inside a rebuild.
    ShowSize();
    if (!m_rebuilding) emit UserFilesChanged();
  });
  connect(&m_tree, &TIsoTree::OnTitleChanged, this, [this] { RefreshTitle(); });
  // An existing tree is kept as it stands; only a tree without a root gets the default layout from
  // ResetTree.
  if (!m_tree.RootNode()) ResetTree();
  RefreshTitle();
  ShowSize();
}

// The model was created before the view, so as a child it is deleted first; detaching it here
// keeps the view from using a deleted model.
TPageIsoFiles::~TPageIsoFiles() {
  m_tree.ScanYield = nullptr;
  m_view->setModel(nullptr);
}

qint64 TPageIsoFiles::UserFilesSectors() const {
  return IsoDiscFolders::UserFilesSectors(m_tree, m_type);
}

// m_rebuilding holds back UserFilesChanged from the size signal during the rebuild, so exactly one
// is emitted at the end, after the nodes' expansion is applied again.
void TPageIsoFiles::RebuildAll() {
  m_rebuilding = true;
  IsoDiscFolders::RebuildAll(m_tree, m_files, IsoOptions());
  m_rebuilding = false;
  ApplyExpansion(m_tree.RootNode());
  emit UserFilesChanged();
}

void TPageIsoFiles::RebuildCdi() {
  m_rebuilding = true;
  IsoDiscFolders::RebuildCdiFolder(m_tree, IsoOptions());
  m_rebuilding = false;
  emit UserFilesChanged();
}

// A copy of the options with the page's own type and PBC laid over them, so rebuilds follow the
// state last given to SetDiscState.
TIsoDiscOptions TPageIsoFiles::IsoOptions() const {
  TDiscOptions options = m_options;
  options.VideoCdType = m_type;
  options.PbcEnabled = m_pbc;
  return IsoDiscFolders::OptionsFor(options, CdiFiles::Folder());
}

// Nothing happens when both values are unchanged. TypeChanged gets the old type and runs before
// RebuildAll, and both run under m_rebuilding.
void TPageIsoFiles::SetDiscState(VideoCdType type, bool pbcEnabled) {
  if (type == m_type && pbcEnabled == m_pbc) return;
  const VideoCdType oldType = m_type;
  m_type = type;
  m_pbc = pbcEnabled;
  m_rebuilding = true;
  if (type != oldType) IsoDiscFolders::TypeChanged(m_tree, oldType, IsoOptions());
  IsoDiscFolders::RebuildAll(m_tree, m_files, IsoOptions());
  m_rebuilding = false;
  ApplyExpansion(m_tree.RootNode());
  emit UserFilesChanged();
}

// Unlike RebuildAll, it emits no UserFilesChanged; it selects the root and refreshes the size.
void TPageIsoFiles::ResetTree() {
  m_rebuilding = true;
  IsoDiscFolders::ResetTree(m_tree, m_files, IsoOptions());
  m_rebuilding = false;
  ApplyExpansion(m_tree.RootNode());
  Select(m_tree.RootNode());
  ShowSize();
}

void TPageIsoFiles::ResetPage() { ResetTree(); }

void TPageIsoFiles::PageShow() {
  // The Level 2 check box is shown only when Discovery reports ImagerVariant 2.
  m_level2->setVisible(Discovery().ImagerVariant == 2);
  RebuildAll();
  ShowSize();
}

void TPageIsoFiles::ExpertModeChanged(bool expert) { Q_UNUSED(expert); }

// Recurses through every node: the root is always expanded, and every other node follows its own
// Expanded flag.
void TPageIsoFiles::ApplyExpansion(const TIsoTreeNode* node) {
  if (!node) return;
  m_view->setExpanded(m_model->IndexOf(node), node->Expanded() || node->IsRoot());
  for (int i = 0; i < node->ChildCount(); ++i) ApplyExpansion(node->Child(i));
}

// Maps the current row to its node and lets the tree pick the nearest folder; this is the target
// of every add and create.
TIsoTreeNode* TPageIsoFiles::SelectedFolder() const {
  return m_tree.NearestFolder(m_model->NodeOf(m_view->currentIndex()));
}

void TPageIsoFiles::Select(const TIsoTreeNode* node) {
  const QModelIndex index = m_model->IndexOf(node);
  // A node the model cannot place leaves the selection as it was.
  if (!index.isValid()) return;
  m_view->setCurrentIndex(index);
  m_view->scrollTo(index);
}

// Both lists are cleared first, so ShowConflicts reports only this add. Success is read from the
// node count: 40 nodes before and 43 after returns true, while an add that only skipped or
// conflicted leaves 40, returns false and emits no ProjectChanged, yet its messages are still
// shown.
bool TPageIsoFiles::AddFiles(const QStringList& paths) {
  if (paths.isEmpty()) return false;
  m_tree.Conflicts.clear();
  m_tree.Skipped.clear();
  const int before = m_tree.NodeCount();
  TIsoTreeNode* target = m_tree.AddFiles(SelectedFolder(), paths, false, false);
  const bool added = m_tree.NodeCount() != before;
  if (target) {
    m_view->expand(m_model->IndexOf(target));
    Select(target);
  }
  ShowConflicts();
  if (added) emit ProjectChanged();
  return added;
}

// Same pattern as AddFiles, with the returned node expanded and selected.
bool TPageIsoFiles::AddFolder(const QString& folder, bool contentOnly) {
  if (folder.isEmpty()) return false;
  m_tree.Conflicts.clear();
  m_tree.Skipped.clear();
  const int before = m_tree.NodeCount();
  TIsoTreeNode* target = SelectedFolder();
  TIsoTreeNode* node = contentOnly ? m_tree.AddFolderContent(target, folder, false, false)
                                   : m_tree.AddFolder(target, folder, false, false);
  const bool added = m_tree.NodeCount() != before;
  if (node) {
    m_view->expand(m_model->IndexOf(node));
    Select(node);
  }
  ShowConflicts();
  if (added) emit ProjectChanged();
  return added;
}

// The trimmed name goes to the tree; when the node count does not change, nothing is selected and
// false is returned.
bool TPageIsoFiles::CreateFolder(const QString& name) {
  if (name.trimmed().isEmpty()) return false;
  const int before = m_tree.NodeCount();
  TIsoTreeNode* node = m_tree.AddVirtualFolder(SelectedFolder(), name.trimmed(), false, false);
  if (m_tree.NodeCount() == before) return false;
  Select(node);
  emit ProjectChanged();
  return true;
}

void TPageIsoFiles::DeleteSelected() {
  TIsoTreeNode* node = m_model->NodeOf(m_view->currentIndex());
  if (!node) return;
  // The survivor to select: the node itself (when it keeps something built-in), else its
  // parent, else the root.
  TIsoTreeNode* parent = node->Parent();
  // The parent and the root flag are read before the delete, because the node may be gone
  // afterwards.
  const int before = m_tree.NodeCount();
  const bool isRoot = node->IsRoot();
  m_tree.DeleteSubtree(node, false);
  // An unchanged count means the tree removed nothing, so no signal is sent.
  if (m_tree.NodeCount() == before) return;
  // The node is kept when it is the root or is still a child of its parent; only then is its
  // pointer used again.
  const bool survived = isRoot || (parent && parent->IndexOf(node) >= 0);
  Select(survived ? node : parent ? parent : m_tree.RootNode());
  emit ProjectChanged();
}

bool TPageIsoFiles::eventFilter(QObject* watched, QEvent* event) {
  // An open name editor takes its own keys; the view sees only those of the tree.
  if (watched == m_view && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Delete is consumed here so the view does not act on it as well.
    if (key->key() == Qt::Key_Delete) {
      DeleteSelected();
      return true;
    }
  }
  return TCorvidaTabbedForm::eventFilter(watched, event);
}

void TPageIsoFiles::ChooseAndAdd(int kind) {
  if (kind == AddKindFiles) {
    const QStringList paths =
        QFileDialog::getOpenFileNames(this, Tr(QStringLiteral("Add Files")), m_lastFolder,
                                      Tr(QStringLiteral("All Files")) + QStringLiteral(" (*)"));
    if (paths.isEmpty()) return;
    // The next dialog opens in the folder of the first file chosen; a cancelled dialog returns an
    // empty list and changes nothing.
    m_lastFolder = QFileInfo(paths.first()).absolutePath();
    AddFiles(paths);
    return;
  }
  const QString folder = QFileDialog::getExistingDirectory(
      this,
      Tr(kind == AddKindFolder ? QStringLiteral("Select Directory")
                               : QStringLiteral("Select Directory For Content")),
      m_lastFolder);
  if (folder.isEmpty()) return;
  m_lastFolder = folder;
  AddFolder(folder, kind == AddKindContent);
}

void TPageIsoFiles::ShowConflicts() {
  // What the add left out, in one box: a folder may hold many such entries.
  const QStringList skipped = m_tree.Skipped;
  m_tree.Skipped.clear();
  if (!skipped.isEmpty()) {
    // With 20 skipped entries, the box lists 12 of them and then "and 8 more".
    constexpr int kShown = 12;
    QStringList lines = skipped.mid(0, kShown);
    if (skipped.size() > kShown)
      lines << FormatS(Tr(QStringLiteral("and %s more")), QString::number(skipped.size() - kShown));
    UserInterface().ShowMessage(TMsgKind::Warning, lines.join(CR + CR) + Blanks(3));
  }
  const QStringList conflicts = m_tree.Conflicts;
  m_tree.Conflicts.clear();
  const int n = int(conflicts.size());
  if (n == 0) return;
  const QString count = FormatS(
      Tr(n == 1 ? QStringLiteral("%s conflict occured") : QStringLiteral("%s conflicts occured")),
      QString::number(n));
  const QString question = count + QStringLiteral("...") + CR + CR + Blanks(3) +
                           Tr(n == 1 ? QStringLiteral("Do you want to see it ?")
                                     : QStringLiteral("Do you want to see them ?")) +
                           Blanks(7) + CR;
  // The question defaults to No; on Yes, each conflict gets its own box until the user presses
  // Cancel.
  if (UserInterface().Ask(TMsgKind::Confirmation, question, TMsgButton::Yes | TMsgButton::No,
                          TMsgButton::No) != TMsgButton::Yes)
    return;
  for (const QString& text : conflicts)
    if (UserInterface().Ask(TMsgKind::Warning, text, TMsgButton::Ok | TMsgButton::Cancel,
                            TMsgButton::Ok) == TMsgButton::Cancel)
      break;
}

void TPageIsoFiles::ShowSize() {
  m_size->setText(Tr(QStringLiteral("ISO File System size")) + QStringLiteral(":  ") +
                  CdTreeExtra::SizeText(m_tree.SizeCd()));
}

// Level 2 is asked for only when the box is both checked and visible. The mode the tree returns
// decides the outcome, so the check box, the option and the name length (31 or 8) follow what was
// applied, not what was asked.
void TPageIsoFiles::SetIsoLevel(bool level2) {
  const TFileSystem mode = IsoDiscFolders::SetIsoLevel(m_tree, level2 && m_level2->isVisible(),
                                                       Discovery().ImagerVariant, m_type);
  const bool isLevel2 = mode != TFileSystem::_IsoLevel1;
  m_options.IsoLevel2 = isLevel2;
  m_level2->setChecked(isLevel2);
  m_folderName->setMaxLength(isLevel2 ? 31 : 8);
  RefreshTitle();
  emit ProjectChanged();
}

void TPageIsoFiles::RefreshTitle() {
  // The title follows the tree's actual ISO mode, not the check box.
  const bool level2 = m_tree.TreeIsoMode() != TFileSystem::_IsoLevel1;
  m_title->setText(
      Blanks(2) +
      Tr(level2 ? QStringLiteral("Files to add to the ISO 9660 Level 2 CD File System")
                : QStringLiteral("Files to add to the ISO 9660 Level 1 (8.3) CD File System"))
          .trimmed());
}

void TPageIsoFiles::Translate() {
  TCorvidaTabbedForm::Translate();
  // The same text serves as a two-line tooltip and, with the line break replaced by " - ", as the
  // one-line hint label.
  const QString hint = Tr(QStringLiteral("Supports Files/Folders Drag'n Drop")) +
                       QLatin1Char('\n') + Tr(QStringLiteral("DEL to remove a File/Folder"));
  m_view->setToolTip(hint);
  m_hint->setText(hint.split(QLatin1Char('\n')).join(QStringLiteral(" - ")));
  RefreshTitle();
  ShowSize();
}
