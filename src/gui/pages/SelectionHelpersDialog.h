#pragma once

#include <QDialog>
#include <QList>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TMpegFiles;
class TPbcSelection;

// "Selection helpers": picks the selections an operation of the interactivity page applies to
// ("Reset actions to defaults for", "Also apply to"), with quick ways to mark all, none, the
// sequences, the segments, the inverse, or one sequence with its chapters.
class TPerformOnSelectionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TPerformOnSelectionsDialog(TMpegFiles& files, QWidget* parent = nullptr);

  // Fills the lists from the project.
  void Fill();
  // Prepares the dialog for a question (as Ask does, without showing it).
  void Prepare(const QString& question, const TPbcSelection* preselected, bool includeSegments);
  // Asks modally; the chosen selections in list order (none when cancelled).
  QList<TPbcSelection*> Ask(const QString& question, const TPbcSelection* preselected,
                            bool includeSegments);
  // What "Ok" returns now.
  QList<TPbcSelection*> Chosen() const;

  enum class Mark { All, None, Sequences, Segments, Inverse, SequenceAndChapters };
  void Apply(Mark mark);

  QListWidget* List() const { return m_list; }
  QComboBox* Sequences() const { return m_sequences; }

 private:
  void UpdateButtons();

  TMpegFiles& m_files;
  QListWidget* m_list;
  QComboBox* m_sequences;
  QPushButton* m_all;
  QPushButton* m_none;
  QPushButton* m_allSequences;
  QPushButton* m_allSegments;
  QPushButton* m_inverse;
  QPushButton* m_sequenceAndChapters;
  QList<QLabel*> m_sequenceLabels;
  // Each helper button with its label and its pop-up menu item, enabled with it.
  QList<QPair<QPushButton*, QLabel*>> m_buttonLabels;
  QList<QPair<QPushButton*, QAction*>> m_buttonActions;
  bool m_includeSegments = true;
  bool m_guard = false;
};
