#pragma once

#include <QLineEdit>

// The chapter time field: "H:MM:SS.mmm" typed into a mask, the tens of minutes and seconds kept
// below 6 (a 6 to 9 there becomes 0 with a beep), and a pasted time in another tool's form
// (HH:MM:SS:hh, HH:MM:SS.mmm, HH:MM:SS.hh, MM:SS,hh, HH:MM:SS,hh) rewritten as a time text,
// on the clipboard too. Enter raises enterPressed.
class TTimeEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TTimeEdit(QWidget* parent = nullptr);

  qint64 Milliseconds() const;
  void SetMilliseconds(qint64 ms);
  // Pastes the clipboard's text as the paste key does.
  void PasteTime();

 signals:
  void enterPressed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void RepairTens();
};
