#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QPushButton;
class TTimeEdit;

// "Import Chapters": the imported times ("Before"), a start offset that becomes the new
// 0:00:00.000, an optional end, and the numeric key of the first chapter taken from the
// chapter clicked in the list. ">>" computes the result ("After").
class TImportChaptersDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TImportChaptersDialog(QWidget* parent = nullptr);
  // The lists tell of their rows while they are destroyed: no slot of a dialog that is going.
  ~TImportChaptersDialog() override;

  // Fills the dialog; false (the dialog is not shown) when the input holds no valid time.
  bool Prepare(const QStringList& times);
  // Shows it modally: the resulting times, or nothing when cancelled.
  QStringList Ask(const QStringList& times);
  // The key chosen for the first chapter, -1 when none; reading it forgets it.
  int TakeChosenKey();

  // The controls, for the tests.
  QListWidget* Before() const { return m_before; }
  QListWidget* After() const { return m_after; }
  TTimeEdit* Start() const { return m_start; }
  TTimeEdit* End() const { return m_end; }
  QCheckBox* EndBox() const { return m_endBox; }
  QCheckBox* KeyBox() const { return m_keyBox; }
  QPushButton* Compute() const { return m_compute; }
  QPushButton* OkButton() const { return m_ok; }

 private:
  void ComputeAfter();
  void BeforeClicked(int row);
  void UpdateOk();

  QListWidget* m_before;
  QListWidget* m_after;
  TTimeEdit* m_start;
  TTimeEdit* m_end;
  QCheckBox* m_endBox;
  QCheckBox* m_keyBox;
  QPushButton* m_compute;
  QPushButton* m_ok;
  int m_candidateKey = -1;
  int m_chosenKey = -1;
};
