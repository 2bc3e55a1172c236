#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "exec/CommandsManager.h"
#include "iso/IsoTree.h"
#include "model/DiscOptions.h"
#include "model/MpegFiles.h"
#include "vcdimager/AuthoringPreparation.h"
#include "vcdimager/AuthoringRun.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/ProjectFile.h"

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
class TPageOptions;
class TPageChapters;
class TPageIsoFiles;
class TPageNavigation;
class TPageXmlViewer;
class TPageToolsBuildRip;
class TPageToolsMpeg;
class TPageMpegStills;
class TPageCdTools;
class TPageSettingsCdWriter;
class TPageSettingsCdReader;
class TPageSettingsDevices;
struct TToolsHost;
class TCorvidaTabbedForm;
class TDlgSettings;
class TSettingsPage;

// The main window's shell: menus, toolbar, left bar, status bar, docking, and the list of
// pages it drives in loops (defaults, settings, language, enabling, expert mode). It owns the
// project (the MPEG list, its file name and state) and starts the runs: adding files, the
// authoring run behind "Go", the project actions.
class TCorvidaForm : public QMainWindow {
  Q_OBJECT

 public:
  // Page codes of ShowPage.
  enum PageCode {
    PageMain = 0,
    PageOptionsCode = 1,
    PageChaptersCode = 2,
    PageIsoFilesCode = 3,
    PageNavigationCode = 8,
    PageLogCode = 7,
    PageXml = 9
  };

  explicit TCorvidaForm(QWidget* parent = nullptr);
  ~TCorvidaForm() override;

  // The page cycle of the first show: defaults, load, read, apply.
  void StartUp();

  TMpegFiles& MpegFiles() { return *m_files; }
  // The project's disc options and ISO file tree: the option pages edit them, Open restores
  // into them and Save writes from them.
  TDiscOptions& DiscOptions() { return m_discOptions; }
  TIsoTree& IsoTree() { return m_isoTree; }
  TPageOptions* OptionsPage() const { return m_options; }
  TPageIsoFiles* IsoFilesPage() const { return m_isoFiles; }
  TPageChapters* ChaptersPage() const { return m_chapters; }
  TPageNavigation* NavigationPage() const { return m_navigation; }
  TCommandsManager& Manager() { return m_manager; }
  TPageLog* LogPage() const { return m_log; }
  TPageXmlViewer* XmlPage() const { return m_xml; }
  TPageMain* MainPage() const { return m_main; }
  TPageToolsBuildRip* ToolsBuildRipPage() const { return m_toolsBuildRip; }
  TPageToolsMpeg* ToolsMpegPage() const { return m_toolsMpeg; }
  TPageMpegStills* StillsPage() const { return m_stills; }
  TPageCdTools* CdToolsPage() const { return m_cdTools; }
  TPageSettingsCdWriter* CdWriterPage() const { return m_cdWriter; }
  // The drive scan of start-up (cdrdao scanbus), stopped by its watchdog when it hangs;
  // the drive pages, the main page's writer list and the status bar follow its result.
  void StartDeviceScan();
  // A scan that says nothing for this long is taken as hung: stopped, reported, start-up goes on.
  inline static int ScanHangSeconds = 30;
  bool DeviceScanDone() const { return m_deviceScanDone; }
  bool DevicesFound() const { return !m_devices.isEmpty(); }
  // The writer's options for a burn, and the writer page's burn choices.
  std::shared_ptr<const TCdrDaoSettings> WriterForRun() const;
  TBurnOptions BurnChoices() const;
  // The toolbar's "Disc Info": the CD Tools page shows what disc is in the writer.
  void ShowDiscInfo();
  const QList<TCorvidaTabbedForm*>& Pages() const { return m_pages; }
  TAuthoringPreparation& Authoring() { return m_authoring; }
  TAuthoringRun& AuthoringRun() { return m_run; }
  TMpegListView* ListView() const;
  // The settings dialog and its pages (they are pages of the shell's cycle too).
  TDlgSettings* SettingsDialog() const { return m_settingsDialog; }
  void OpenSettings(const QString& pageName = {});
  // After the start-up commands, when no file named on the command line is pending: the tip
  // of the day and the daily check for a new version.
  void StartPeripheryTasks();
  void ShowTipOfTheDay();

  // Workflows. Every add request (Add Files, files dropped on the list, the sample project)
  // comes here through the list's RequestAdd.
  void MpegFilesVcdAddRequest(const QStringList& names);
  void ButtonGoCancelClick();
  // A run of the command manager, or a project being loaded (a load is a run: Go, the project
  // actions and a project handed over by a second start wait for it).
  bool IsRunning() const { return m_manager.IsRunning() || m_loadingProject; }
  // The name of the disc operation under way in the writer (a write, a blank), which cannot
  // be stopped without ruining the disc; empty when there is none.
  QString DiscChangeInProgress() const;
  // The desktop session is ending: false (after saying why, when the user may be asked) while
  // a disc is being written or blanked, so that the session manager is asked to wait.
  bool SessionMayEnd(bool canAsk);
  bool LoadingProject() const { return m_loadingProject; }
  // The add batch is over (its run has finished and the links were derived once).
  bool AddBatchRunning() const { return m_addBatchRunning; }

  // Project actions; they return false when cancelled or refused.
  bool NewProject();
  bool OpenProject(const QString& fileName = {});
  // Opens a VideoCD description (a ripped disc's) as a new, unnamed project.
  bool OpenDescription(const QString& xmlFile);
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
  // After the first paint: the start-up command queue, then the drive scan (whatever was
  // named on the command line), then the project or image named there once idle.
  void RunCommandsAtStart(const QString& pendingProject, const QString& pendingImage = {});
  // A single command for the pages: queued and run alone, the log cleared first.
  void RunSingleCommand(TCommandInterface* command, TRunSound failureSound, TRunSound successSound,
                        TCommandsManager::TAllDone onAllDone = {}, bool showLog = false);
  // Once the program is idle: opens a project, or shows an image (.cue, .toc) in the CD Tools
  // page's burn box or a VideoCD description (.xml) in the build box; a project wins.
  void OpenPendingFile(const QString& projectFile, const QString& imageFile = {});
  void OpenSampleProject();

  // The log sink of the window: tool lines to the log page and the progress bar.
  void LogLine(const QString& line);
  // The log settings read once per run, not for every line.
  void RefreshLogOptions();

 signals:
  // A project load started by OpenProject has ended: loaded (possibly without some of its
  // items), or refused, cancelled or abandoned (the previous project is then unchanged).
  void ProjectLoadEnded(bool loaded);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Adds a page to a tab host and to the pages the shell drives.
  void AddPage(QTabWidget* host, TCorvidaTabbedForm* page);
  void AddSettingsPage(TSettingsPage* page);
  void ConnectSettingsPages();
  void BuildMenus();
  void BuildBottomPanel(QWidget* panel);
  void BuildStatusBar();
  void RetranslateCaptions();
  void RegisterDefaults();
  void ReadSettings();
  void WriteSettings();
  void SavePreferences();
  bool AskSaveChanges(bool playSound);
  // A read project (or imported description) loaded as a run; fileName empty for an import.
  bool StartProjectLoad(const std::shared_ptr<TProjectDocument>& doc, const QString& fileName);
  // What the analyses of an add batch and of a project load share: the tool version, the
  // cache setting and the window's waiting indicator.
  TMinfoEnvironment AnalysisEnvironment();
  // The second half of a project load, once its analyses have run.
  void RestoreLoadedProject(const TProjectDocument& doc, const QString& fileName,
                            const TProjectItemAnalyser& analyser, int itemsRemoved,
                            bool locatedItems);
  void EndProjectLoad(bool loaded);
  // The main page's controls from a disc's options (after Open).
  void ApplyDiscOptions(const TDiscOptions& options);
  // The tree's generated folders (SEGMENT, CDI, ...) for the current items and options.
  void RebuildIsoFolders();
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
  // Names every file an add request did not take, with the reason: one box, and the log.
  void ReportRefusedFiles(const QStringList& refused);

  TCommandsManager m_manager;
  TMpegFiles* m_files;
  TDiscOptions m_discOptions;
  TIsoTree m_isoTree;
  TAuthoringPreparation m_authoring;
  TAuthoringRun m_run{m_manager, m_authoring};

  // Shell.
  QListWidget* m_leftBar = nullptr;
  QStackedWidget* m_mainTabs = nullptr;
  QTabWidget* m_vcdTabs = nullptr;
  QTabWidget* m_logTabs = nullptr;
  TPageLog* m_log = nullptr;
  TPageXmlViewer* m_xml = nullptr;
  TPageMain* m_main = nullptr;
  TPageOptions* m_options = nullptr;
  TPageIsoFiles* m_isoFiles = nullptr;
  TPageChapters* m_chapters = nullptr;
  TPageNavigation* m_navigation = nullptr;
  QTabWidget* m_toolsTabs = nullptr;
  TPageToolsBuildRip* m_toolsBuildRip = nullptr;
  TPageToolsMpeg* m_toolsMpeg = nullptr;
  QTabWidget* m_pictureTabs = nullptr;
  TPageMpegStills* m_stills = nullptr;
  TPageCdTools* m_cdTools = nullptr;
  TPageSettingsCdWriter* m_cdWriter = nullptr;
  TPageSettingsCdReader* m_cdReader = nullptr;
  TPageSettingsDevices* m_cdDevices = nullptr;
  QStringList m_devices;
  bool m_deviceScanDone = false;
  bool m_writerLinked = false;
  bool m_toolsLinked = false;
  void BuildRecordingPages(const TToolsHost& host);
  void DevicesScanned(const QStringList& lines, const QString& problem);
  void RefreshWriterStatus();
  QAction* m_actAnalyseMpeg = nullptr;
  QList<TCorvidaTabbedForm*> m_pages;
  QWidget* m_goPanel = nullptr;
  TDlgSettings* m_settingsDialog = nullptr;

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
  QAction* m_actSettings = nullptr;
  QAction* m_actCheckVersion = nullptr;
  QAction* m_actDiscInfo = nullptr;
  QAction* m_actGuides = nullptr;
  QAction* m_actFaq = nullptr;
  QAction* m_actCredits = nullptr;
  QAction* m_actHistory = nullptr;
  QAction* m_actTip = nullptr;
  QMenu* m_fileMenu = nullptr;
  QMenu* m_listMenu = nullptr;
  QMenu* m_optionsMenu = nullptr;
  QMenu* m_helpMenu = nullptr;
  QMenu* m_recentMenu = nullptr;
  QMenu* m_languageMenu = nullptr;

  // State.
  QString m_projectFileName;
  // The file the window last read or wrote, and the stamp of what it read or wrote there: a
  // save over that file notices that another program (corvida-cli) changed it meanwhile.
  QString m_projectStampFile;
  QByteArray m_projectStamp;
  bool m_projectNameConfirmed = false;
  bool m_projectModified = false;
  // Items of the opened file were removed or refused: a save asks before replacing the file.
  int m_projectItemsLost = 0;
  bool m_loadingProject = false;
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
