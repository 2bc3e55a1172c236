#pragma once

#include "chapters/SelectionHelpers.h"
#include "pages/CorvidaFormTabbed.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class TMpegFiles;
class TNumericKeysModel;
class TPbcSelection;
class TPerformOnSelectionsDialog;
class TSelectionListModel;

// The Interactivity page: the PlayBack Control of every selection (sequence starts, chapters,
// segments). For the chosen one: how often it plays, the wait and the timeout target, whether
// keys act at once, the Previous, Next, Return and Default targets and the numeric keys.
// Derived values are shown in italics on a tinted ground; what the user sets stays as set.
// The lists are item models of the core over the project.
class TPageNavigation : public TCorvidaTabbedForm {
  Q_OBJECT

 public:
  explicit TPageNavigation(TMpegFiles& files, QWidget* parent = nullptr);
  QString TabCaption() const override { return QStringLiteral("Interactivity"); }

  void Translate() override;
  void PageShow() override;
  void PageHide() override;
  void ResetPage() override;

  TPbcSelection* Current() const;
  bool Choose(const TPbcSelection* selection);
  // The controls from the chosen selection.
  void Refresh();

  // The edits, as the controls do them.
  void SetPlay(int loopCount);
  void SetWait(int seconds);
  void SetTimeout(TPbcSelection* target);
  void SetImmediate(bool immediate);
  enum class Link { Previous, Next, Return, Default };
  void SetLink(Link link, TPbcSelection* target);
  void SetUseNumericKeys(bool use);
  void SetOverwriteKeys(bool custom);
  // "Also apply to" with a field, on the selections given (the dialog's answer).
  void ApplyTo(SelectionHelpers::ApplyField field, const QList<TPbcSelection*>& targets);
  void ResetSelections(const QList<TPbcSelection*>& targets);

  TPerformOnSelectionsDialog* HelpersDialog() const { return m_helpers; }
  QComboBox* SelectionCombo() const { return m_selections; }
  QComboBox* LinkCombo(Link link) const;
  QComboBox* TimeoutCombo() const { return m_timeout; }
  QTableView* KeysTable() const { return m_keysView; }
  // Saves the navigation map of the project (PNG or SVG).
  bool ExportMap(const QString& fileName) const;
  void ShowMap();

 signals:
  void ProjectChanged();

 private:
  void ApplyClicked(SelectionHelpers::ApplyField field);
  void SetLook(QWidget* control, bool automatic, bool enabled);
  void Edited();

  TMpegFiles& m_files;
  TSelectionListModel* m_selectionModel;
  TSelectionListModel* m_targetModel;
  TSelectionListModel* m_timeoutModel;
  TNumericKeysModel* m_keysModel;
  QComboBox* m_selections;
  QRadioButton* m_playOnce;
  QRadioButton* m_playTimes;
  QRadioButton* m_playForever;
  QSpinBox* m_playSpin;
  QRadioButton* m_waitInfinite;
  QRadioButton* m_waitSeconds;
  QSpinBox* m_waitSpin;
  QComboBox* m_timeout;
  QRadioButton* m_immediate;
  QRadioButton* m_delayed;
  QComboBox* m_links[4];
  QCheckBox* m_useKeys;
  QCheckBox* m_overwrite;
  QTableView* m_keysView;
  QPushButton* m_reset;
  QPushButton* m_resetMany;
  QList<QPair<QPushButton*, SelectionHelpers::ApplyField>> m_applyButtons;
  QList<QWidget*> m_waitGroup;
  TPerformOnSelectionsDialog* m_helpers;
  bool m_updating = false;
};
