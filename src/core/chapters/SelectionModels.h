#pragma once

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QPointer>
#include <utility>
#include <vector>

class TMpegFiles;
class TPbcSelection;

// The selections of a project as a list, for the interactivity page's lists: every selection
// (items in project order, entries in time order), optionally framed by the special targets.
// Rows are kept as (item, entry) positions and resolved when read, so that a row never points
// to a selection that is gone; the list follows the project through its signals.
class TSelectionListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum class Targets {
    // The selections only.
    None,
    // "Event Disabled" first, then the selections, "Itself" and "VideoCD END" (the key lists).
    All,
    // The selections, "Itself" and "VideoCD END" (the timeout list).
    WithoutDisabled,
  };
  enum Role { SelectionRole = Qt::UserRole + 1, KindRole, IsSpecialRole };

  TSelectionListModel(TMpegFiles& files, Targets targets, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  TPbcSelection* Selection(int row) const;
  // Row of a selection; -1 when it is not listed.
  int RowOf(const TPbcSelection* selection) const;
  // Row of the entry whose name is exactly `name`; -1 when none.
  int RowOfName(const QString& name) const;
  // Brings the rows in line with the project (a reset when they changed, else a refresh).
  void Sync();
  // An inactive list (its page is hidden) does not follow the project until it is active
  // again; its rows still never point to a selection that is gone.
  void SetActive(bool active);
  bool IsActive() const { return m_active; }

  // The names the page shows for the special targets.
  static QString NameOf(const TPbcSelection* selection);

 private:
  std::vector<std::pair<int, int>> CurrentRows() const;

  TMpegFiles& m_files;
  Targets m_targets;
  bool m_active = true;
  bool m_stale = false;
  // (item, entry) of each selection row.
  std::vector<std::pair<int, int>> m_rows;
};

// The numeric keys of one selection: rows 1 to 99, columns "Key" and "Play" (the target's
// name). The "Play" cell is editable in Custom mode: a name from the key list (or nothing).
class TNumericKeysModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TNumericKeysModel(TMpegFiles& files, QObject* parent = nullptr);

  void SetSelection(TPbcSelection* selection);
  TPbcSelection* Selection() const { return m_selection; }
  // Reads the keys again (after the mode or the chapters changed).
  void Refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The names a key may take: empty, every selection, "Itself" and "VideoCD END".
  QStringList PickList() const;

 signals:
  void keyEdited(int key);

 private:
  TMpegFiles& m_files;
  TPbcSelection* m_selection = nullptr;
};
