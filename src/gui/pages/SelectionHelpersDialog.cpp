/*
 * Builds the selection helpers dialog: a multi-selection list of the project's selections beside
 * buttons and pop-up menu items that mark groups of rows. Each list row carries a pointer to its
 * TPbcSelection in Qt::UserRole, and the combo box of sequences with chapters carries the same
 * kind of pointer. Every mark goes through Apply, which copies the list's current selection into a
 * SelectionHelpers::TMarks, lets it change the marks and writes them back. Chosen builds the
 * answer from the same kind of copy. Ask runs Prepare, which runs Fill, before the modal loop, so
 * the rows are rebuilt from the project each time it is asked.
 */
#include "pages/SelectionHelpersDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "base/Translate.h"
#include "chapters/SelectionHelpers.h"
#include "model/MpegFiles.h"
#include "model/PbcSelection.h"

namespace {
// Reads back the pointer Fill stored in the row; the row does not own the selection, so the
// pointer is only as good as the project's copy of it.
TPbcSelection* SelectionOf(const QListWidgetItem* row) {
  return static_cast<TPbcSelection*>(row->data(Qt::UserRole).value<void*>());
}
}  // namespace

TPerformOnSelectionsDialog::TPerformOnSelectionsDialog(TMpegFiles& files, QWidget* parent)
    : QDialog(parent), m_files(files) {
  setObjectName(QStringLiteral("PerformOnSelectionsDialog"));
  setMinimumSize(520, 460);
  auto* grid = new QGridLayout(this);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("ListViewMpegs"));
  m_list->setSelectionMode(QAbstractItemView::MultiSelection);
  grid->addWidget(new QLabel(Tr(QStringLiteral("Selection helpers")) + QStringLiteral(":"), this),
                  0, 1, 1, 2);
  // Next free grid row. The button lambda and the sequence widgets below advance it, and its final
  // value sets the list's span and the row of Ok and Cancel.
  int row = 1;
  // Adds one helper: a narrow button in column 1 with its caption label, buddied to it, in column
  // 2. It is wired to Apply with its mark and recorded with its label so that UpdateButtons can
  // grey the label with the button.
  const auto button = [&](const QString& name, const QString& text, const QString& caption,
                          Mark mark) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setMaximumWidth(32);
    auto* l = new QLabel(Tr(caption), this);
    l->setObjectName(QStringLiteral("Label") + name);
    l->setBuddy(b);
    grid->addWidget(b, row, 1);
    grid->addWidget(l, row, 2);
    ++row;
    // The mark is captured by value, so each button keeps its own mark after this lambda returns.
    connect(b, &QPushButton::clicked, this, [this, mark] { Apply(mark); });
    m_buttonLabels << qMakePair(b, l);
    return b;
  };
  m_all = button(QStringLiteral("SelectionsSelectAll"), QStringLiteral("+"),
                 QStringLiteral("Select all items"), Mark::All);
  m_none = button(QStringLiteral("SelectionsDeselectAll"), QStringLiteral("-"),
                  QStringLiteral("Deselect all items"), Mark::None);
  m_allSequences = button(QStringLiteral("SelectionsSelectAllSequences"), QStringLiteral("+"),
                          QStringLiteral("Select all sequences"), Mark::Sequences);
  m_allSegments = button(QStringLiteral("SelectionsSelectAllStills"), QStringLiteral("+"),
                         QStringLiteral("Select all segments"), Mark::Segments);
  m_inverse = button(QStringLiteral("SelectionsInverseSelection"), QStringLiteral("X"),
                     QStringLiteral("Inverse selection"), Mark::Inverse);
  auto* seqLabel =
      new QLabel(Tr(QStringLiteral("Sequences with chapters")) + QStringLiteral(":"), this);
  grid->addWidget(seqLabel, row++, 1, 1, 2);
  m_sequences = new QComboBox(this);
  m_sequences->setObjectName(QStringLiteral("ComboBoxSequences"));
  seqLabel->setBuddy(m_sequences);
  grid->addWidget(m_sequences, row++, 1, 1, 2);
  m_sequenceAndChapters = new QPushButton(QStringLiteral("+"), this);
  m_sequenceAndChapters->setObjectName(QStringLiteral("SelectionsSelectSequenceAndChapters"));
  m_sequenceAndChapters->setMaximumWidth(32);
  auto* andLabel = new QLabel(
      Tr(QStringLiteral("Select sequence and its chapters")) + QStringLiteral(":"), this);
  andLabel->setObjectName(QStringLiteral("LabelSelectionsSelectSequenceAndChapters"));
  andLabel->setBuddy(m_sequenceAndChapters);
  grid->addWidget(m_sequenceAndChapters, row, 1);
  grid->addWidget(andLabel, row++, 2);
  m_sequenceLabels = {seqLabel, andLabel};
  connect(m_sequenceAndChapters, &QPushButton::clicked, this,
          [this] { Apply(Mark::SequenceAndChapters); });
  // The list runs down beside the helpers, which keep to the top; Ok and Cancel have a row of
  // their own below both.
  grid->setRowStretch(row, 1);
  // The list spans rows 0 to row, including the stretched empty row, so it grows downward while
  // the helpers stay packed at the top.
  grid->addWidget(m_list, 0, 0, row + 1, 1);
  grid->setColumnStretch(0, 1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(Tr(QStringLiteral("Ok")), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("ButtonOk"));
  QPushButton* cancel =
      buttons->addButton(Tr(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("ButtonCancel"));
  // Cancel is the default button, so Enter in the dialog cancels rather than accepting the marks.
  cancel->setDefault(true);
  grid->addWidget(buttons, row + 1, 0, 1, 3);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // m_guard is set while Apply writes the marks back row by row, so the buttons are refreshed once
  // afterwards rather than once for each row that changes.
  connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
    if (!m_guard) UpdateButtons();
  });

  // The list's pop-up menu: the same marks as the buttons.
  m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Adds one pop-up item on the list. When it has a twin button, the pair goes into
  // m_buttonActions, so UpdateButtons enables and disables the item with that button; an item with
  // no twin keeps its enabled state.
  const auto action = [this](const QString& name, const QString& text, Mark mark,
                             QPushButton* twin) {
    auto* a = new QAction(Tr(text), m_list);
    a->setObjectName(name);
    // Keeps the item's shortcut, such as Select All, active only while the focus is in the list.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, [this, mark] { Apply(mark); });
    m_list->addAction(a);
    if (twin) m_buttonActions << qMakePair(twin, a);
    return a;
  };
  action(QStringLiteral("PopupSelectAll"), QStringLiteral("Select All"), Mark::All, m_all)
      ->setShortcut(QKeySequence::SelectAll);
  action(QStringLiteral("PopupSelectAllSequences"), QStringLiteral("Select all sequences"),
         Mark::Sequences, m_allSequences);
  action(QStringLiteral("PopupSelectAllStills"), QStringLiteral("Select all segments"),
         Mark::Segments, m_allSegments);
  action(QStringLiteral("PopupSelectInverseSelection"), QStringLiteral("Inverse selection"),
         Mark::Inverse, nullptr);
  action(QStringLiteral("PopupDeselectAll"), QStringLiteral("Deselect All"), Mark::None, m_none);
}

// Rebuilds both lists in the order SelectionHelpers gives. The list is cleared first, so a second
// call does not add the rows twice, and any earlier selection is dropped. Updates are turned off
// while rows are added so the list is repainted once.
void TPerformOnSelectionsDialog::Fill() {
  m_list->setUpdatesEnabled(false);
  m_list->clear();
  for (TPbcSelection* s : SelectionHelpers::AllSelections(m_files)) {
    auto* row = new QListWidgetItem(s->DisplayName(), m_list);
    // Stored as void*; SelectionOf and Apply cast it back to TPbcSelection*.
    row->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(s)));
  }
  m_list->setUpdatesEnabled(true);
  m_sequences->clear();
  for (TPbcSelection* s : SelectionHelpers::SequencesWithChapters(m_files))
    m_sequences->addItem(s->DisplayName(), QVariant::fromValue(static_cast<void*>(s)));
  UpdateButtons();
}

void TPerformOnSelectionsDialog::Prepare(const QString& question, const TPbcSelection* preselected,
                                         bool includeSegments) {
  Fill();
  m_includeSegments = includeSegments;
  // The question is trimmed and framed by two leading spaces and a trailing "...". Without
  // segments, the title is trimmed again before the note in parentheses is appended, so it still
  // starts with exactly two spaces.
  QString title = QStringLiteral("  ") + Tr(question).trimmed() + QStringLiteral("...");
  if (!includeSegments)
    title = QStringLiteral("  ") + title.trimmed() + QStringLiteral(" (") +
            Tr(QStringLiteral("NB: will not apply to the segments")) + QLatin1Char(')');
  setWindowTitle(title);
  // If the preselected selection is not among the sequences with chapters, findData gives -1 and
  // the first entry becomes current instead.
  if (preselected) {
    const int index = m_sequences->findData(
        QVariant::fromValue(static_cast<void*>(const_cast<TPbcSelection*>(preselected))));
    m_sequences->setCurrentIndex(index >= 0 ? index : 0);
  }
  UpdateButtons();
}

QList<TPbcSelection*> TPerformOnSelectionsDialog::Ask(const QString& question,
                                                      const TPbcSelection* preselected,
                                                      bool includeSegments) {
  Prepare(question, preselected, includeSegments);
  m_list->setFocus();
  // Anything other than Ok (Cancel, Escape, closing the window) returns an empty list.
  if (exec() != QDialog::Accepted) return {};
  return Chosen();
}

// Rebuilds the marks from the rows and their selected flags, in list order, and lets TMarks pick
// the answer with or without segments, as Prepare was told. The list itself is left unchanged.
QList<TPbcSelection*> TPerformOnSelectionsDialog::Chosen() const {
  QList<TPbcSelection*> rows;
  for (int i = 0; i < m_list->count(); ++i) rows << SelectionOf(m_list->item(i));
  SelectionHelpers::TMarks marks(rows);
  for (int i = 0; i < m_list->count(); ++i) marks.SetMarked(i, m_list->item(i)->isSelected());
  return marks.Chosen(m_includeSegments);
}

// Copies the list into TMarks the same way Chosen does, applies one mark, and then sets every
// row's selected state from the result.
void TPerformOnSelectionsDialog::Apply(Mark mark) {
  QList<TPbcSelection*> rows;
  for (int i = 0; i < m_list->count(); ++i) rows << SelectionOf(m_list->item(i));
  SelectionHelpers::TMarks marks(rows);
  for (int i = 0; i < m_list->count(); ++i) marks.SetMarked(i, m_list->item(i)->isSelected());
  switch (mark) {
    case Mark::All: marks.SelectAll(); break;
    case Mark::None: marks.DeselectAll(); break;
    case Mark::Sequences: marks.SelectAllSequences(); break;
    case Mark::Segments: marks.SelectAllSegments(); break;
    case Mark::Inverse: marks.Inverse(); break;
    case Mark::SequenceAndChapters:
      // The sequence-and-chapters mark does nothing when the combo box is disabled (no sequences
      // with chapters) or has no current entry; the rows are then written back unchanged.
      if (m_sequences->isEnabled() && m_sequences->currentIndex() >= 0)
        marks.SelectSequenceAndChapters(
            static_cast<TPbcSelection*>(m_sequences->currentData().value<void*>()));
      break;
  }
  m_guard = true;
  for (int i = 0; i < m_list->count(); ++i) m_list->item(i)->setSelected(marks.IsMarked(i));
  m_guard = false;
  UpdateButtons();
}

// Counts the selected rows k out of n. For example, with 5 rows all selected, select all, all
// sequences and all segments are disabled and deselect all is enabled. With 0 rows, all four are
// disabled, since 0 < 0 fails.
void TPerformOnSelectionsDialog::UpdateButtons() {
  const int n = m_list->count();
  int k = 0;
  for (int i = 0; i < n; ++i) k += m_list->item(i)->isSelected() ? 1 : 0;
  for (QPushButton* b : {m_all, m_allSequences, m_allSegments}) b->setEnabled(k < n);
  m_none->setEnabled(k > 0);
  // Labels and pop-up items copy their buttons' state, so they must be updated after the buttons
  // above.
  for (const auto& [button, label] : std::as_const(m_buttonLabels))
    label->setEnabled(button->isEnabled());
  for (const auto& [button, action] : std::as_const(m_buttonActions))
    action->setEnabled(button->isEnabled());
  const bool sequences = m_sequences->count() > 0;
  // Keeps an entry current whenever there is one, so the sequence-and-chapters mark always has a
  // target.
  if (sequences && m_sequences->currentIndex() < 0) m_sequences->setCurrentIndex(0);
  m_sequences->setEnabled(sequences);
  m_sequenceAndChapters->setEnabled(sequences);
  for (QLabel* l : m_sequenceLabels) l->setEnabled(sequences);
}
