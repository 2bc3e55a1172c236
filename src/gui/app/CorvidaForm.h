#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "exec/CommandsManager.h"
#include "model/MpegFiles.h"
#include "vcdimager/AuthoringPreparation.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TMpegListView;
class TPageLog;
class TPageMain;
class TPageXmlViewer;
class TPageToolsBuildRip;
class TPageToolsMpeg;
class TCorvidaTabbedForm;

// The main window's shell: menus, toolbar, left bar, status bar, docking, and the list of
// pages it drives in loops (defaults, settings, language, enabling, expert mode). It owns the
// project (the MPEG list, its file name and state) and starts the runs: adding files, the
// authoring run behind "Go", the project actions.
class TCorvidaForm : public QMainWindow {
  Q_OBJECT

 public:
  // Page codes of ShowPage.
  enum PageCode { PageMain = 0, PageLogCode = 7, PageXml = 9 };

  explicit TCorvidaForm(QWidget* parent = nullptr);
  ~TCorvidaForm() override;

  // The page cycle of the first show: defaults, load, read, apply.
  void StartUp();

  TMpegFiles& MpegFiles() { return *m_files; }
  TCommandsManager& Manager() { return m_manager; }
  TPageLog* LogPage() const { return m_log; }
  TPageXmlViewer* XmlPage() const { return m_xml; }
  TPageMain* MainPage() const { return m_main; }
  TPageToolsBuildRip* ToolsBuildRipPage() const { return m_toolsBuildRip; }
  TPageToolsMpeg* ToolsMpegPage() const { return m_toolsMpeg; }
  const QList<TCorvidaTabbedForm*>& Pages() const { return m_pages; }
  TAuthoringPreparation& Authoring() { return m_authoring; }
  TMpegListView* ListView() const;

  // Workflows. Every add request (Add Files, files dropped on the list, the sample project)
  // comes here through the list's RequestAdd.
  void MpegFilesVcdAddRequest(const QStringList& names);
  void ButtonGoCancelClick();
  bool IsRunning() const { return m_manager.IsRunning(); }
  // The add batch is over (its run has finished and the links were derived once).
  bool AddBatchRunning() const { return m_addBatchRunning; }

  // Project actions; they return false when cancelled or refused.
  bool NewProject();
  bool OpenProject(const QString& fileName = {});
  bool SaveProject();
  bool SaveProjectAs(const QString& fileName = {});
  QString ProjectFileName() const { return m_projectFileName; }
  bool ProjectModified() const { return m_projectModified; }
  void SetProjectModified(bool modified);

  // Main page state, for the pages, the tests and the project files.
  void SetVideoCdType(VideoCdType type);
  VideoCdType CurrentType() const;
  void SetTvSystem(TvSystem system);
  TvSystem CurrentTvSystem() const;
  void SetPbc(bool on);
  bool PbcOn() const;
  void SetExpertMode(bool on, bool ask = true);
  bool ExpertMode() const { return m_expertMode; }
  void SetXmlOnly(bool on);
  void SetComplianceChecks(bool on);
  void SetVolumeLabel(const QString& label);
  QString VolumeLabel() const;
  void SetOutputName(const QString& name);
  QString OutputName() const;
  void SetImageType(CdImageType type);
  CdImageType ImageType() const;
  // The values of the main page as the authoring run takes them.
  TAuthoringInput CollectAuthoringInput() const;

  void ShowPage(int code);
  // Switches the interface language ("English" or a language's display name) and translates
  // the window again.
  void SwitchLanguage(const QString& name);
  void EnableUserInterface(bool enabled, const QString& traceName);
  // "Go" can act when idle, the interface is enabled and the project holds an item.
  void RefreshGoButton();
  // Shows or hides the tabs that depend on the options and the displayed page.
  void RefreshTabs();
  void RefreshSizeBar();
  void RefreshFreeSpace();
  QString LastOutputFolder() const { return m_lastOutputFolder; }
  void SetLastOutputFolder(const QString& folder) { m_lastOutputFolder = folder; }
  // Opens a folder in the desktop's file manager after the user agreed (tests replace it).
  std::function<bool(const QString& folder)> OpenFolder;
  // After the first paint: the start-up command queue (the device scan joins it with the
  // disc-recording work), then the project named on the command line once idle.
  void RunCommandsAtStart(const QString& pendingProject);
  // A single command for the pages: queued and run alone, the log cleared first.
  void RunSingleCommand(TCommandInterface* command, int failureSound, int successSound,
                        TCommandsManager::TAllDone onAllDone = {}, bool showLog = false);
  // Opens a project (or does nothing) once the program is idle.
  void OpenPendingFile(const QString& projectFile);
  void OpenSampleProject();

  // The log sink of the window: tool lines to the log page and the progress bar.
  void LogLine(const QString& line);
  // The log settings read once per run, not for every line.
  void RefreshLogOptions();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Adds a page to a tab host and to the pages the shell drives.
  void AddPage(QTabWidget* host, TCorvidaTabbedForm* page);
  void BuildMenus();
  void BuildBottomPanel(QWidget* panel);
  void BuildStatusBar();
  void RetranslateCaptions();
  void RegisterDefaults();
  void ReadSettings();
  void WriteSettings();
  void SavePreferences();
  bool AskSaveChanges(bool playSound);
  // After a successful image build: offers to open the folder holding the image.
  void OfferImageFolder(const QString& imageFile);
  void StartRunStatus();
  void FinishRunStatus();
  void SetStatusText(const QString& text, bool shown);
  void StartWaiting(const QString& text);
  void StopWaiting();
  void RebuildRecentMenu();
  void AddRecent(const QString& fileName);
  void RebuildLanguageMenu();
  void DockPage(TCorvidaTabbedForm* page, bool dock);
  void StartAuthoringRun();
  void AddAnalysedMpeg(TCommandInterface* sender, TExecuteStatus& status, bool& continueRun);
  void EndOfAddBatch();

  TCommandsManager m_manager;
  TMpegFiles* m_files;
  TAuthoringPreparation m_authoring;

  // Shell.
  QListWidget* m_leftBar = nullptr;
  QStackedWidget* m_mainTabs = nullptr;
  QTabWidget* m_vcdTabs = nullptr;
  QTabWidget* m_logTabs = nullptr;
  TPageLog* m_log = nullptr;
  TPageXmlViewer* m_xml = nullptr;
  TPageMain* m_main = nullptr;
  QTabWidget* m_toolsTabs = nullptr;
  TPageToolsBuildRip* m_toolsBuildRip = nullptr;
  TPageToolsMpeg* m_toolsMpeg = nullptr;
  QAction* m_actAnalyseMpeg = nullptr;
  QList<TCorvidaTabbedForm*> m_pages;
  QWidget* m_goPanel = nullptr;

  // Bottom panel and status bar.
  QProgressBar* m_runBar = nullptr;
  QProgressBar* m_waitingBar = nullptr;
  QPushButton* m_go = nullptr;
  QLabel* m_statusPanels[8] = {};

  // Menus.
  QAction* m_actNew = nullptr;
  QAction* m_actOpen = nullptr;
  QAction* m_actSave = nullptr;
  QAction* m_actSaveAs = nullptr;
  QAction* m_actExpert = nullptr;
  QAction* m_actOnTop = nullptr;
  QAction* m_actRemember = nullptr;
  QAction* m_actPrint = nullptr;
  QAction* m_actPageSetup = nullptr;
  QAction* m_actSample = nullptr;
  QAction* m_actExit = nullptr;
  QAction* m_actAbout = nullptr;
  QMenu* m_fileMenu = nullptr;
  QMenu* m_listMenu = nullptr;
  QMenu* m_optionsMenu = nullptr;
  QMenu* m_helpMenu = nullptr;
  QMenu* m_recentMenu = nullptr;
  QMenu* m_languageMenu = nullptr;

  // State.
  QString m_projectFileName;
  bool m_projectNameConfirmed = false;
  bool m_projectModified = false;
  bool m_expertMode = false;
  bool m_cancelSent = false;
  bool m_uiEnabled = true;
  bool m_addBatchRunning = false;
  bool m_startedUp = false;
  QTimer m_progressTimer;
  QString m_pendingProgressText;
  int m_pendingProgress = 0;
  bool m_logWarnings = false;
  bool m_logVerbose = false;
  QString m_lastOutputFolder;
  QStringList m_recent;
};
