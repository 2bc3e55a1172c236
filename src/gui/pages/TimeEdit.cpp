/*
 * Wraps a line edit in a fixed H:MM:SS.mmm input mask and leaves the time arithmetic to
 * ChapterTime. RepairTens checks the typed text after each edit. The paste key is taken over by
 * PasteTime, which normalises the clipboard text before the same check.
 */
#include "pages/TimeEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "chapters/ChapterTime.h"

TTimeEdit::TTimeEdit(QWidget* parent) : QLineEdit(parent) {
  // After the ';', the mask names a blank as the fill for unfilled positions, which displayText
  // keeps in place.
  setInputMask(QStringLiteral("0:00:00.000; "));
  setText(QStringLiteral("0:00:00.000"));
  connect(this, &QLineEdit::textEdited, this, &TTimeEdit::RepairTens);
  connect(this, &QLineEdit::returnPressed, this, &TTimeEdit::enterPressed);
  // The mask's text with one extra digit, plus a margin, gives the minimum width; the field may
  // grow 24 pixels beyond it.
  const int width = fontMetrics().horizontalAdvance(QStringLiteral("0:00:00.0000")) + 16;
  setMinimumWidth(width);
  setMaximumWidth(width + 24);
}

// The shown text keeps every position (a blank where nothing was typed); text() would drop
// the blanks and shift the fields.
qint64 TTimeEdit::Milliseconds() const { return ChapterTime::TimeTextToMs(displayText()); }

void TTimeEdit::SetMilliseconds(qint64 ms) { setText(ChapterTime::MsToTimeText(ms)); }

void TTimeEdit::RepairTens() {
  const ChapterTime::TTensRepair repair = ChapterTime::RepairTens(displayText());
  // A negative LastRepaired means no digit needed changing, so there is no beep and no rewrite.
  if (repair.LastRepaired < 0) return;
  QApplication::beep();
  setText(repair.Text);
  setSelection(repair.LastRepaired + 1, 1);
}

void TTimeEdit::PasteTime() {
  QClipboard* clipboard = QApplication::clipboard();
  const QString pasted = clipboard->text().trimmed();
  if (pasted.isEmpty()) return;
  const QString normal = ChapterTime::NormalizePastedTime(pasted);
  if (normal != pasted) clipboard->setText(normal);
  setText(normal);
  RepairTens();
}

void TTimeEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    PasteTime();
    return;
  }
  QLineEdit::keyPressEvent(event);
}
