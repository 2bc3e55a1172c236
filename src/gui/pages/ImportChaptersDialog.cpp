/*
 * Builds and runs the chapter import dialog: imported times on the left, offset controls in the
 * middle, computed times on the right. Prepare resets every control and fills the left list. Ask
 * then shows the dialog modally and, on acceptance, returns the right list. ComputeAfter passes
 * the left times, the start offset and the optional end to ChapterImport::ApplyOffsets and shows
 * the result. Clicking a left row proposes a key for the first chapter. The key check box turns
 * that proposal into the chosen key, which TakeChosenKey hands out once.
 */
#include "pages/ImportChaptersDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "base/Translate.h"
#include "chapters/ChapterImport.h"
#include "chapters/ChapterTime.h"
#include "pages/TimeEdit.h"

TImportChaptersDialog::TImportChaptersDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ImportChaptersDialog"));
  setWindowTitle(QStringLiteral("Corvida"));
  auto* grid = new QGridLayout(this);
  auto* title = new QLabel(QStringLiteral("  ") + Tr(QStringLiteral("Import Chapters")), this);
  grid->addWidget(title, 0, 0, 1, 3);
  m_before = new QListWidget(this);
  m_before->setObjectName(QStringLiteral("ImportChaptersBeforeListBox"));
  m_after = new QListWidget(this);
  m_after->setObjectName(QStringLiteral("ImportChaptersAfterListBox"));
  m_start = new TTimeEdit(this);
  m_start->setObjectName(QStringLiteral("ImportChaptersTimeEditBegin"));
  m_end = new TTimeEdit(this);
  m_end->setObjectName(QStringLiteral("ImportChaptersTimeEditEnd"));
  m_endBox = new QCheckBox(Tr(QStringLiteral("End offset")), this);
  m_endBox->setObjectName(QStringLiteral("ImportChaptersEndCheckBox"));
  m_compute = new QPushButton(QStringLiteral(">>"), this);
  m_compute->setObjectName(QStringLiteral("ImportChaptersOkBeginButton"));
  m_keyBox = new QCheckBox(this);
  m_keyBox->setObjectName(QStringLiteral("CheckBoxSetKeyStartAt"));
  // FormatS fills the two %s of the translated sentence with the two lists of supported formats.
  const QString hint = FormatS(
      Tr(QStringLiteral("Paste supports %s and %s time format")),
      {QStringLiteral("Corvida, SmartRipper, ChapterXtractor, Vegas"), QStringLiteral("TMPGEnc")});
  m_start->setToolTip(hint);
  m_end->setToolTip(hint);

  auto* middle = new QVBoxLayout;
  middle->addWidget(new QLabel(Tr(QStringLiteral("Start offset")), this));
  middle->addWidget(m_start);
  middle->addWidget(m_endBox);
  middle->addWidget(m_end);
  middle->addWidget(m_compute);
  middle->addStretch();
  grid->addWidget(m_before, 1, 0);
  grid->addLayout(middle, 1, 1);
  grid->addWidget(m_after, 1, 2);
  grid->addWidget(m_keyBox, 2, 0, 1, 3);
  auto* buttons = new QDialogButtonBox(this);
  m_ok = buttons->addButton(Tr(QStringLiteral("Ok")), QDialogButtonBox::AcceptRole);
  m_ok->setObjectName(QStringLiteral("ImportChaptersButtonOk"));
  QPushButton* cancel =
      buttons->addButton(Tr(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("ImportChaptersButtonCancel"));
  grid->addWidget(buttons, 3, 0, 1, 3);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(m_compute, &QPushButton::clicked, this, &TImportChaptersDialog::ComputeAfter);
  connect(m_start, &TTimeEdit::enterPressed, this, &TImportChaptersDialog::ComputeAfter);
  connect(m_end, &TTimeEdit::enterPressed, this, &TImportChaptersDialog::ComputeAfter);
  // The end editor is usable only while the end check box is ticked.
  connect(m_endBox, &QCheckBox::toggled, m_end, &QWidget::setEnabled);
  connect(m_before, &QListWidget::currentRowChanged, this, &TImportChaptersDialog::BeforeClicked);
  // With no row clicked the candidate is -1, so ticking the box still chooses no key.
  connect(m_keyBox, &QCheckBox::toggled, this,
          [this](bool on) { m_chosenKey = on ? m_candidateKey : -1; });
  // Ok follows the right list through its model, whether rows are added, removed or the list is
  // cleared.
  connect(m_after->model(), &QAbstractItemModel::rowsInserted, this,
          &TImportChaptersDialog::UpdateOk);
  connect(m_after->model(), &QAbstractItemModel::rowsRemoved, this,
          &TImportChaptersDialog::UpdateOk);
  connect(m_after->model(), &QAbstractItemModel::modelReset, this,
          &TImportChaptersDialog::UpdateOk);
  setMinimumSize(520, 360);
}

TImportChaptersDialog::~TImportChaptersDialog() {
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

bool TImportChaptersDialog::Prepare(const QStringList& times) {
  m_before->clear();
  m_after->clear();
  // Defaults: the start is zero and the end is the largest value the editor shows, with the end
  // unticked and disabled.
  m_start->setText(QStringLiteral("0:00:00.000"));
  m_end->setText(QStringLiteral("9:59:59.999"));
  m_endBox->setChecked(false);
  m_end->setEnabled(false);
  m_candidateKey = m_chosenKey = -1;
  m_keyBox->setChecked(false);
  // The label shows ": 0" until a row is clicked.
  m_keyBox->setText(Tr(QStringLiteral("Set first chapter to numeric key")) + QStringLiteral(": 0"));
  // Only valid times are listed, in sorted order.
  const QStringList valid = ChapterImport::SortedValidTimes(times);
  m_before->addItems(valid);
  m_before->setCurrentRow(-1);
  // Cleared again after filling, so no row change raised while filling leaves a key proposed.
  m_candidateKey = -1;
  UpdateOk();
  // False when no time was valid; Ask then returns nothing without showing the dialog.
  return !valid.isEmpty();
}

QStringList TImportChaptersDialog::Ask(const QStringList& times) {
  if (!Prepare(times)) return {};
  // Cancelling returns an empty list even when results were computed.
  if (exec() != QDialog::Accepted) return {};
  QStringList result;
  for (int i = 0; i < m_after->count(); ++i) result << m_after->item(i)->text();
  return result;
}

int TImportChaptersDialog::TakeChosenKey() {
  const int key = m_chosenKey;
  // Both keys are reset, so a second call returns -1.
  m_candidateKey = m_chosenKey = -1;
  return key;
}

void TImportChaptersDialog::ComputeAfter() {
  QStringList before;
  for (int i = 0; i < m_before->count(); ++i) before << m_before->item(i)->text();
  // When the end box is unticked no end is passed.
  const std::optional<qint64> end =
      m_endBox->isChecked() ? std::optional<qint64>(m_end->Milliseconds()) : std::nullopt;
  const ChapterImport::TOffsetResult r =
      ChapterImport::ApplyOffsets(before, m_start->Milliseconds(), end);
  // When ApplyOffsets drops the end, the end box is unticked and the editor reset, so the next
  // computation runs without an end.
  if (r.EndDropped) {
    m_endBox->setChecked(false);
    m_end->setText(QStringLiteral("9:59:59.999"));
  }
  m_after->clear();
  // Filling the list raises the model signals that re-enable Ok.
  m_after->addItems(r.Times);
}

void TImportChaptersDialog::BeforeClicked(int row) {
  // Row -1, from clearing or from no current row, is ignored.
  if (row < 0) return;
  m_start->setText(m_before->item(row)->text());
  // The key is one-based: clicking the third row (row 2) proposes 3. The clicked time also becomes
  // the start offset.
  m_candidateKey = row + 1;
  m_keyBox->setText(Tr(QStringLiteral("Set first chapter to numeric key")) + QStringLiteral(": ") +
                    QString::number(m_candidateKey));
  // If the key box is already ticked, the choice follows the newly clicked row at once.
  m_chosenKey = m_keyBox->isChecked() ? m_candidateKey : -1;
}

void TImportChaptersDialog::UpdateOk() { m_ok->setEnabled(m_after->count() > 0); }
