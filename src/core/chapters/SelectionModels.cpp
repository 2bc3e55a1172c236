/*
 * Presents the project's selections to the interactivity page as two Qt models: a flat list of
 * every entry point, optionally framed by the special targets, and a 99-row table of one
 * selection's numeric keys. The list stores (item, entry) positions from CurrentRows and turns a
 * row into a selection only when it is read, so every project signal just calls Sync, which either
 * resets the model or repaints it. The key table holds a plain selection pointer, which it drops
 * when that selection's item is deleted or the project is cleared. Its names come from the list
 * model's NameOf and the helpers' AllSelections.
 */
#include "chapters/SelectionModels.h"

#include "chapters/SelectionHelpers.h"
#include "model/MpegFiles.h"
#include "model/PbcSelection.h"

TSelectionListModel::TSelectionListModel(TMpegFiles& files, Targets targets, QObject* parent)
    : QAbstractListModel(parent), m_files(files), m_targets(targets) {
  // The rows are filled once here; later they change only through Sync.
  m_rows = CurrentRows();
  for (auto signal :
       {&TMpegFiles::LinksRefreshed, &TMpegFiles::OnClearNotify, &TMpegFiles::OnUpdateNotify})
    connect(&files, signal, this, &TSelectionListModel::Sync);
  connect(&files, &TMpegFiles::OnNewNotify, this, &TSelectionListModel::Sync);
  connect(&files, &TMpegFiles::OnDeleteNotify, this, [this] {
    // The item is leaving: rows are resolved from positions, so a reset now is safe.
    Sync();
  });
  connect(&files, &TMpegFiles::OnMoveNotify, this, &TSelectionListModel::Sync);
}

// One pair per entry point, item by item and entry by entry inside each item: two items with 2 and
// 3 entries give (0,0), (0,1), (1,0), (1,1), (1,2).
std::vector<std::pair<int, int>> TSelectionListModel::CurrentRows() const {
  std::vector<std::pair<int, int>> rows;
  for (int i = 0; i < m_files.Count(); ++i) {
    const TEntryPointsList* entries = m_files.Item(i)->EntryPoints();
    for (int e = 0; e < entries->Count(); ++e) rows.emplace_back(i, e);
  }
  return rows;
}

void TSelectionListModel::SetActive(bool active) {
  m_active = active;
  if (active && m_stale) Sync();
}

// A hidden list only remembers that it missed a change. SetActive(true) then catches up with a
// single Sync instead of one per signal.
void TSelectionListModel::Sync() {
  if (!m_active) {
    m_stale = true;
    return;
  }
  m_stale = false;
  std::vector<std::pair<int, int>> rows = CurrentRows();
  // When the positions are the same, only the names or kinds may have changed, so every row is
  // repainted instead of being reset. A reset would drop the views' current index.
  if (rows != m_rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
  } else if (rowCount() > 0) {
    emit dataChanged(index(0), index(rowCount() - 1));
  }
}

int TSelectionListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // With Targets::All and 5 selections there are 8 rows: 0 is "Event Disabled", 1 to 5 are the
  // selections, 6 is "Itself" and 7 is "VideoCD END". WithoutDisabled drops row 0.
  const int specials = m_targets == Targets::All               ? 3
                       : m_targets == Targets::WithoutDisabled ? 2
                                                               : 0;
  return static_cast<int>(m_rows.size()) + specials;
}

TPbcSelection* TSelectionListModel::Selection(int row) const {
  if (row < 0 || row >= rowCount()) return nullptr;
  if (m_targets == Targets::All) {
    if (row == 0) return SelectionDisabled();
    // Past the leading "Event Disabled" row, the rows are numbered as in WithoutDisabled.
    --row;
  }
  const int n = static_cast<int>(m_rows.size());
  if (row < n) {
    const auto [item, entry] = m_rows[static_cast<size_t>(row)];
    const TMpegFile* file = m_files.Item(item);
    return file ? file->EntryPoints()->Selection(entry) : nullptr;
  }
  // In the 8-row example, row 7 becomes 6 after the shift. That is past n = 5, so it gives
  // "VideoCD END"; row 6 becomes 5 == n and gives "Itself".
  return row == n ? SelectionItself() : SelectionEnd();
}

int TSelectionListModel::RowOf(const TPbcSelection* selection) const {
  if (!selection) return -1;
  // A linear scan that resolves every row, so its cost grows with the size of the project.
  for (int row = 0; row < rowCount(); ++row)
    if (Selection(row) == selection) return row;
  return -1;
}

int TSelectionListModel::RowOfName(const QString& name) const {
  // The first row with that name wins when names repeat.
  for (int row = 0; row < rowCount(); ++row)
    if (NameOf(Selection(row)) == name) return row;
  return -1;
}

QString TSelectionListModel::NameOf(const TPbcSelection* selection) {
  if (!selection) return {};
  if (selection == SelectionDisabled()) return QStringLiteral("Event Disabled");
  if (selection == SelectionItself()) return QStringLiteral("Itself");
  if (selection == SelectionEnd()) return QStringLiteral("VideoCD END");
  return selection->DisplayName();
}

QVariant TSelectionListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  TPbcSelection* selection = Selection(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return NameOf(selection);
    case SelectionRole: return QVariant::fromValue(static_cast<void*>(selection));
    case KindRole: return selection ? static_cast<int>(selection->Kind()) : -1;
    // Only the special targets have no owning item, so this flag tells them apart from real
    // selections.
    case IsSpecialRole: return selection && !selection->Item();
    default: return {};
  }
}

// ---- Numeric keys --------------------------------------------------------------------------

TNumericKeysModel::TNumericKeysModel(TMpegFiles& files, QObject* parent)
    : QAbstractTableModel(parent), m_files(files) {
  connect(&files, &TMpegFiles::LinksRefreshed, this, &TNumericKeysModel::Refresh);
  connect(&files, &TMpegFiles::OnDeleteNotify, this, [this](TMpegFile* item) {
    // Without this the table would keep a pointer into the deleted item.
    if (m_selection && m_selection->Item() == item) SetSelection(nullptr);
  });
  connect(&files, &TMpegFiles::OnClearNotify, this, [this] { SetSelection(nullptr); });
}

void TNumericKeysModel::SetSelection(TPbcSelection* selection) {
  m_selection = selection;
  Refresh();
}

void TNumericKeysModel::Refresh() {
  // Repaints both columns of all LastKey rows; the row count itself never changes.
  emit dataChanged(index(0, 0), index(TPbcSelection::LastKey - 1, 1));
}

int TNumericKeysModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : TPbcSelection::LastKey;
}

int TNumericKeysModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant TNumericKeysModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= 2) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  // Row 0 is key 1, so row r shows key r + 1.
  const int key = index.row() + 1;
  if (index.column() == 0) return QString::number(key);
  // The "Play" column stays blank when no selection is shown or its keys are disabled.
  if (!m_selection || !m_selection->IsKeysEnabled()) return QString();
  return TSelectionListModel::NameOf(m_selection->Key(key));
}

QVariant TNumericKeysModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal)
    return section == 0 ? QStringLiteral("Key") : QStringLiteral("Play");
  return QString::number(section + 1);
}

Qt::ItemFlags TNumericKeysModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Editing is allowed only in the "Play" column of a selection in Custom mode. This also
  // guarantees that setData has a selection to write to.
  if (index.column() == 1 && m_selection && m_selection->IsKeysCustom()) f |= Qt::ItemIsEditable;
  return f;
}

QStringList TNumericKeysModel::PickList() const {
  // The leading empty name lets a key be cleared. "Event Disabled" is not offered, but setData
  // still accepts it by name.
  QStringList names{QString()};
  for (const TPbcSelection* s : SelectionHelpers::AllSelections(m_files)) names << s->DisplayName();
  names << TSelectionListModel::NameOf(SelectionItself())
        << TSelectionListModel::NameOf(SelectionEnd());
  return names;
}

bool TNumericKeysModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  const QString name = value.toString().trimmed();
  TPbcSelection* target = nullptr;
  // The special names are checked first, then the first selection with that display name. An empty
  // or unknown name leaves target null, which clears the key.
  if (!name.isEmpty()) {
    if (name == TSelectionListModel::NameOf(SelectionItself()))
      target = SelectionItself();
    else if (name == TSelectionListModel::NameOf(SelectionEnd()))
      target = SelectionEnd();
    else if (name == TSelectionListModel::NameOf(SelectionDisabled()))
      target = SelectionDisabled();
    for (TPbcSelection* s : SelectionHelpers::AllSelections(m_files))
      if (!target && s->DisplayName() == name) target = s;
  }
  const int key = index.row() + 1;
  // The flags check above ensures m_selection is set at this point.
  m_selection->SetKey(key, target);
  emit dataChanged(index, index);
  emit keyEdited(key);
  return true;
}
