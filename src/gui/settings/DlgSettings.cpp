/*
 * Builds a settings dialog with a splitter holding a page tree on the left and, on the right, a
 * stack of pages under a bold title panel, plus an Ok button that only accepts. AddPage keeps
 * m_pages sorted by each page's position in kNodeOrder, and RebuildTree walks that list. A page
 * whose parent page was not placed earlier therefore becomes a top-level node. Each node stores
 * its page's object name under PageNameRole. Every change of the current node runs
 * ShowSelectedNode, which raises the page, tells each page whether it is displayed and emits
 * PageSelected.
 */
#include "settings/DlgSettings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "settings/Translate.h"

namespace {

// The order of the nodes; the recording pages slot in by their names.
const char* const kNodeOrder[] = {"PageSettingsAuthoring",      "PageSettingsExpert",
                                  "PageSettingsCdImage",        "PageSettingsCdrdaoDevices",
                                  "PageSettingsCdrdaoCdWriter", "PageSettingsCdrdaoCdReader",
                                  "PageSettingsWarnings",       "PageSettingsLog",
                                  "PageSettingsSounds",         "PageSettingsThemes",
                                  "PageSettingsInternet"};

// Gives the index of the name in kNodeOrder, or the entry count (11) when it is absent, so unknown
// pages sort after all known ones; for example, "PageSettingsExpert" gives 1 and any other name
// gives 11.
int OrderOf(const QString& name) {
  const auto* begin = std::begin(kNodeOrder);
  const auto* end = std::end(kNodeOrder);
  const auto* found =
      std::find_if(begin, end, [&](const char* n) { return name == QLatin1String(n); });
  return int(found - begin);
}

// Tree nodes keep their page's object name under this role; SelectPage, ShowSelectedNode and
// changeEvent find pages by it.
constexpr int PageNameRole = Qt::UserRole + 1;

}  // namespace

TDlgSettings::TDlgSettings(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DlgSettings"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowModality(Qt::ApplicationModal);
  setSizeGripEnabled(true);
  setMinimumSize(MinimumWidth, MinimumHeight);
  // A font set in pixels reports a point size of -1, so 9.0 is then used as the base for
  // ScaleFonts.
  m_basePointSize = font().pointSizeF() > 0 ? font().pointSizeF() : 9.0;

  auto* outer = new QVBoxLayout(this);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  m_tree = new QTreeWidget(splitter);
  m_tree->setObjectName(QStringLiteral("TreeViewSettings"));
  m_tree->setHeaderHidden(true);
  m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_tree->setMinimumWidth(160);
  m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* right = new QWidget(splitter);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  m_titlePanel = new QWidget(right);
  m_titlePanel->setObjectName(QStringLiteral("PanelSettingsTop"));
  auto* titleLayout = new QHBoxLayout(m_titlePanel);
  titleLayout->setContentsMargins(6, 2, 6, 2);
  m_title = new QLabel(m_titlePanel);
  m_title->setObjectName(QStringLiteral("SettingsPageLabel"));
  QFont bold = m_title->font();
  bold.setBold(true);
  m_title->setFont(bold);
  titleLayout->addWidget(m_title);
  m_host = new QStackedWidget(right);
  m_host->setObjectName(QStringLiteral("EmbeddedFormControlSettings"));
  rightLayout->addWidget(m_titlePanel);
  rightLayout->addWidget(m_host, 1);
  splitter->addWidget(m_tree);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  splitter->setChildrenCollapsible(false);
  outer->addWidget(splitter, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_ok = new QPushButton(this);
  m_ok->setObjectName(QStringLiteral("SettingsButtonOk"));
  m_ok->setDefault(true);
  buttons->addWidget(m_ok);
  outer->addLayout(buttons);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  // The tree's current-node signal is the single path to ShowSelectedNode for user clicks;
  // RebuildTree blocks it while it clears and refills the tree.
  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { ShowSelectedNode(); });
  Retranslate();
  resize(MinimumWidth, MinimumHeight);
}

// Inserts before the first page with a greater order, so pages of equal order (two unknown names,
// say) keep the order in which they were added. The stack's order does not matter, because pages
// are raised by pointer.
void TDlgSettings::AddPage(TSettingsPage* page) {
  const int order = OrderOf(page->objectName());
  auto at = std::find_if(m_pages.begin(), m_pages.end(),
                         [&](const TSettingsPage* p) { return OrderOf(p->objectName()) > order; });
  m_pages.insert(at, page);
  m_host->addWidget(page);
}

TSettingsPage* TDlgSettings::Page(const QString& objectName) const {
  for (TSettingsPage* page : m_pages)
    if (page->objectName() == objectName) return page;
  return nullptr;
}

bool TDlgSettings::HoldsPage(const QObject* page) const {
  return std::any_of(m_pages.begin(), m_pages.end(),
                     [page](const TSettingsPage* p) { return p == page; });
}

void TDlgSettings::RebuildTree() {
  // Blocked so that clearing and refilling do not run ShowSelectedNode on a half-built tree;
  // callers select a node afterwards.
  const QSignalBlocker blocker(m_tree);
  m_tree->clear();
  const QStyle* st = style();
  QHash<QString, QTreeWidgetItem*> nodes;
  for (TSettingsPage* page : m_pages) {
    // A page left out of the tree also leaves out its name as a parent, so its child pages become
    // top-level nodes.
    if (!page->PresentInTree(m_flags)) continue;
    QTreeWidgetItem* parent = nodes.value(page->ParentPageName());
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, Tr(page->NodeCaption()));
    item->setData(0, PageNameRole, page->objectName());
    item->setIcon(0, st->standardIcon(parent ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
    nodes.insert(page->objectName(), item);
  }
  // Expanding runs only after every item exists, because a node gets its children only later in
  // the loop.
  for (QTreeWidgetItem* item : std::as_const(nodes))
    if (item->childCount() > 0) item->setExpanded(true);
}

bool TDlgSettings::SelectPage(const QString& pageName) {
  // The first matching node in depth-first order wins.
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
    if ((*it)->data(0, PageNameRole).toString() == pageName) {
      m_tree->setCurrentItem(*it);
      // Selecting the node that is already current still shows its page.
      ShowSelectedNode();
      return true;
    }
  }
  return false;
}

void TDlgSettings::OpenSettings(const QString& pageName) {
  Retranslate();
  RebuildTree();
  // "General" is selected first, so a name with no node still leaves a page shown. Each successful
  // call runs ShowSelectedNode, so PageSelected can be emitted twice here.
  SelectPage(QStringLiteral("PageSettingsAuthoring"));
  if (!pageName.isEmpty()) SelectPage(pageName);
  resize(MinimumWidth, MinimumHeight);
  // The dialog is centred on the primary screen's available area; without a screen it keeps its
  // position.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  show();
  raise();
  activateWindow();
}

// A node whose name matches no page still updates m_embeddedFormName. In that case the stack keeps
// its widget, every page is marked not displayed and the title panel hides.
void TDlgSettings::ShowSelectedNode() {
  const QTreeWidgetItem* item = m_tree->currentItem();
  if (!item) return;
  m_embeddedFormName = item->data(0, PageNameRole).toString();
  TSettingsPage* shown = Page(m_embeddedFormName);
  if (shown) m_host->setCurrentWidget(shown);
  for (TSettingsPage* page : m_pages) page->SetDisplayed(page == shown);
  const QString title = shown ? shown->Title() : QString();
  m_title->setText(title);
  m_titlePanel->setVisible(!title.isEmpty());
  emit PageSelected(m_embeddedFormName);
}

QString TDlgSettings::PageTitle() const { return m_title->text(); }
bool TDlgSettings::TitleShown() const { return !m_titlePanel->isHidden(); }

// Only one indent level is applied: a node at any depth below the top gets two blanks.
QStringList TDlgSettings::NodeTexts() const {
  QStringList texts;
  for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
    texts << ((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
  return texts;
}

void TDlgSettings::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ScaleFonts();
}

// The fonts grow and shrink with the window, from its minimum size up.
void TDlgSettings::ScaleFonts() {
  // The flag stops a resize triggered while the font is being set from running ScaleFonts again
  // inside itself.
  if (m_scaling) return;
  m_scaling = true;
  // The smaller ratio limits growth. A 975×420 window gives min(1.5, 1.0) = 1.0, which keeps the
  // base size; 1300×840 gives 2.0, turning a base of 9 into 18, clamped to 6–48.
  const double factor = std::min(double(width()) / MinimumWidth, double(height()) / MinimumHeight);
  QFont f = font();
  f.setPointSizeF(std::clamp(m_basePointSize * factor, MinimumPointSize, MaximumPointSize));
  // The font is set only when it differs, which avoids a relayout on every resize. The title label
  // holds its own font, so it is given the new size in bold as well.
  if (f != font()) {
    setFont(f);
    QFont bold = f;
    bold.setBold(true);
    m_title->setFont(bold);
  }
  m_scaling = false;
}

// Covers only the window title and the button; node captions and page titles are set by
// RebuildTree, ShowSelectedNode and changeEvent.
void TDlgSettings::Retranslate() {
  setWindowTitle(Tr(QStringLiteral("Settings")));
  m_ok->setText(Tr(QStringLiteral("Ok")));
}

void TDlgSettings::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    Retranslate();
    // Captions are changed in place rather than rebuilding the tree, so the current node and the
    // expansion stay as they were.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
      if (const TSettingsPage* page = Page((*it)->data(0, PageNameRole).toString()))
        (*it)->setText(0, Tr(page->NodeCaption()));
    if (const TSettingsPage* shown = Page(m_embeddedFormName)) {
      m_title->setText(shown->Title());
      m_titlePanel->setVisible(!m_title->text().isEmpty());
    }
  }
  QDialog::changeEvent(event);
}
