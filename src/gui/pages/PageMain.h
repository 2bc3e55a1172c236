#pragma once

#include <QModelIndex>

#include "model/VcdTypesAndConsts.h"
#include "pages/CorvidaFormTabbed.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TCorvidaForm;
class TMpegFile;
class TMpegFiles;
class TMpegItemModel;
class TMpegListView;

// The "Main" page: the disc's type, TV system, interactivity, burn choices, volume label and
// output file, the MPEG list with its commands, and the disc size bar. It edits the shell's
// project (its MPEG list and output name) and tells the shell of every project change.
class TPageMain : public TCorvidaTabbedForm {
  Q_OBJECT

 public:
  TPageMain(TCorvidaForm& shell, TMpegFiles& files, QWidget* parent = nullptr);
  ~TPageMain() override;

  QString TabCaption() const override { return QStringLiteral("Main"); }
  void Translate() override;
  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;
  void SetPageEnabled(bool enabled) override;
  void ExpertModeChanged(bool expert) override;

  // The list commands, for the shell's menu and the list's pop-up menu.
  QList<QAction*> ListActions() const;

  // Disc state.
  void SetVideoCdType(VideoCdType type);
  VideoCdType CurrentType() const;
  void SetTvSystem(TvSystem system);
  TvSystem CurrentTvSystem() const;
  // Ticks the box when it is enabled (the user's way).
  void SetPbc(bool on);
  // Sets the box as stored, enabled or not (a loaded project).
  void SetPbcTicked(bool on);
  bool PbcOn() const;
  void SetXmlOnly(bool on);
  bool XmlOnlyTicked() const;
  void SetComplianceChecks(bool on);
  bool ComplianceTicked() const;
  void SetRelaxedAps(bool on);
  bool RelaxTicked() const;
  void SetVolumeLabel(const QString& label);
  QString VolumeLabel() const;
  // Sets the output box and the run's output name, and refreshes the free space.
  void SetOutputName(const QString& name);
  // Sets the output box only.
  void ShowOutputName(const QString& name);
  QString OutputBoxText() const;
  void SetImageType(CdImageType type);
  CdImageType ImageType() const { return m_imageType; }
  // Burn choices as the authoring run takes them (enabled as the page sees them: a run locks
  // the whole page without changing them).
  // The writers the scan found (entry 0 stays "No CD writer") and the one selected; choosing
  // here reports WriterChosen with the index in the lines (-1 for none).
  void SetWriters(const QStringList& lines, int selected);
  void SelectWriter(int selected);
  QComboBox* WriterBox() const { return m_writer; }
  bool SimulateEnabled() const;
  bool SimulateTicked() const;
  bool BurnEnabled() const;
  bool BurnTicked() const;
  int Copies() const;
  QString LastInputFolder() const { return m_lastInputFolder; }

  // While set, control changes are not project changes (a project being loaded).
  void SetUpdatingControls(bool updating) { m_updatingControls = updating; }

  // The type-changed notification (the selector, a project reset, a loaded project).
  void TypeChanged(bool byUser);
  void ListDependentControls();
  void RefreshBurnControls();
  void RefreshOutputBox();
  void RefreshSizeBar();
  void RefreshFreeSpace();
  // The expert options back to their stored values (outside expert mode a project cannot
  // change them).
  void ResetExpertOptions();

  // The output browse dialog; the checked name, or empty when cancelled.
  QString BrowseOutput(const QString& current, const QString& extension, const QString& titleWord);

  TMpegListView* ListView() const { return m_listView; }
  TMpegItemModel* Model() const { return m_model; }

  // List commands.
  void AddFilesClicked();
  void ClearClicked();
  void MoveToClicked();
  void DeleteSelected();
  void BrowseOutputClicked();
  // The add batch is starting or has ended: the view ignores drags and stops painting.
  void SetAddBatchRunning(bool running);
  // One more accepted item of an add batch: repaints now and then.
  void ItemAddedDuringBatch(const TMpegFile* item);

 signals:
  // The user changed the project (list, type, TV system, boxes, label).
  void ProjectChanged();
  // The interactivity or the type changed: the shell shows or hides its dependent tabs.
  void InteractivityChanged();
  void WriterChosen(int index);
  // The volume label's text changed, typed or set.
  void VolumeLabelChanged(const QString& label);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // The authoring setting "Use the first sequence added to fill in the Volume Label".
  static bool FillVolumeLabelOn();
  void Build();
  void ConnectList();
  void RefreshSelectionActions();
  // The selected row (Delete and Move act on it), invalid when none is selected.
  QModelIndex SelectedIndex() const;
  bool Busy() const;

  TCorvidaForm& m_shell;
  TMpegFiles& m_files;
  TMpegItemModel* m_model;

  QComboBox* m_type = nullptr;
  QComboBox* m_tv = nullptr;
  QCheckBox* m_pbc = nullptr;
  QComboBox* m_writer = nullptr;
  bool m_writerConnected = false;
  QCheckBox* m_simulate = nullptr;
  QCheckBox* m_burn = nullptr;
  QSpinBox* m_copies = nullptr;
  QLineEdit* m_volume = nullptr;
  QLabel* m_outputLabel = nullptr;
  QLineEdit* m_output = nullptr;
  QPushButton* m_browse = nullptr;
  QCheckBox* m_xmlOnly = nullptr;
  QCheckBox* m_compliance = nullptr;
  QCheckBox* m_relax = nullptr;
  QLabel* m_listHeading = nullptr;
  TMpegListView* m_listView = nullptr;
  QPushButton* m_addFiles = nullptr;
  QPushButton* m_clear = nullptr;
  QProgressBar* m_sizeBar = nullptr;

  QAction* m_actAdd = nullptr;
  QAction* m_actDelete = nullptr;
  QAction* m_actMoveTo = nullptr;
  QAction* m_actClear = nullptr;

  bool m_enabled = true;
  bool m_expertMode = false;
  bool m_updatingControls = false;
  bool m_addBatchRunning = false;
  CdImageType m_imageType = CdImageType::Cue;
  VideoCdType m_lastType = VideoCdType::Vcd20;
  QString m_driveText;
  QString m_lastInputFolder;
};
