/*
 * The main window of the authoring program: a left bar of up to four rows picks one of four tab
 * hosts in a stacked widget (authoring, log, tools, picture encoder), and every tab page and
 * settings page joins m_pages, the list that the translation, settings, expert-mode and enable
 * loops walk. The constructor builds widgets, menus and signal connections with built-in values;
 * StartUp then runs once to declare defaults, load the settings, apply the watchdog limits and
 * push the values into the pages. Runs go through TCommandsManager and TAuthoringRun, whose
 * signals lock the interface, drive the Go/Cancel button and feed log lines, with progress
 * repaints throttled by a timer. The form owns the disc options and the ISO tree that several
 * pages edit, and quitting is refused while a disc is being written or blanked.
 */
#include "app/CorvidaForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSessionManager>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

#include "Version.h"
#include "app/GuiUserInterface.h"
#include "app/ShellDialogs.h"
#include "base/TextHelpers.h"
#include "exec/LogLines.h"
#include "exec/UserInterface.h"
#include "iso/IsoDiscFolders.h"
#include "model/EntryPointsList.h"
#include "model/PbcSelection.h"
#include "model/VolumeLabel.h"
#include "pages/MpegListView.h"
#include "pages/PageChapters.h"
#include "pages/PageIsoFiles.h"
#include "pages/PageLog.h"
#include "pages/PageMain.h"
#include "pages/PageNavigation.h"
#include "pages/PageOptions.h"
#include "pages/PageStills.h"
#include "pages/PageTools.h"
#include "pages/PageXmlViewer.h"
#include "platform/Folders.h"
#include "platform/FreeSpace.h"
#include "recording/CommandCd.h"
#include "recording/CommandsCd.h"
#include "settings/DlgSettings.h"
#include "settings/Language.h"
#include "settings/LngTranslator.h"
#include "settings/PageSettingsAuthoring.h"
#include "settings/PageSettingsCdDrives.h"
#include "settings/PageSettingsCdImage.h"
#include "settings/PageSettingsExpert.h"
#include "settings/PageSettingsInternet.h"
#include "settings/PageSettingsLog.h"
#include "settings/PageSettingsSounds.h"
#include "settings/PageSettingsThemes.h"
#include "settings/PageSettingsWarnings.h"
#include "settings/Settings.h"
#include "settings/SoundItem.h"
#include "settings/Translate.h"
#include "settings/TypedSettings.h"
#include "startup/ToolDiscovery.h"
#include "vcdimager/VcdImagerTools.h"

namespace {

// The volume label the disc gets for the text of the label box.
QString LabelOnDisc(const QString& label) {
  // A throwaway disc description applies EffectiveVolumeId to the typed text, so the ISO tree's
  // root title follows the same rule the build uses for the label.
  TVcdProperties disc;
  disc.VolumeId = label;
  return disc.EffectiveVolumeId();
}

// Product name shown in the window title, the status bar, undocked windows, the About box and the
// MadeWithText of each authoring run.
const QString kProduct = QStringLiteral(CORVIDA_PRODUCT_NAME);
// Maps the classifier's kinds to the log page's kinds; any kind without a case here, such as
// Progress, gives TLogKind::None. LogLine stops Progress and None entries before calling this.
TLogKind KindOf(TLogEntry::Kind kind) {
  switch (kind) {
    case TLogEntry::Kind::Information: return TLogKind::Information;
    case TLogEntry::Kind::Warning: return TLogKind::Warning;
    case TLogEntry::Kind::Error: return TLogKind::Error;
    case TLogEntry::Kind::Debug: return TLogKind::Debug;
    case TLogEntry::Kind::Assertion: return TLogKind::Assertion;
    case TLogEntry::Kind::Unknown: return TLogKind::Unknown;
    default: break;
  }
  return TLogKind::None;
}

// The window of an undocked page; closing it docks the page back.
class TUndockedWindow : public QWidget {
 public:
  // Qt::Window makes the widget a separate window while it stays a child of the form, so the form
  // still owns and deletes it; the margin-free layout lets the page fill the window.
  explicit TUndockedWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  // Run when the window is closed; DockPage sets it to dock the page back.
  std::function<void()> Closing;

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    // std::exchange empties Closing before calling it, so a second close event does nothing and
    // the docking runs at most once per undocking.
    if (auto closing = std::exchange(Closing, nullptr)) closing();
  }
};

// Returns the LastTempFolder setting when present and not empty, otherwise
// Folders::DefaultTempFolder(); e.g. a stored "/tmp/work" gives "/tmp/work/".
QString TempFolder() {
  QString folder = GuiSettings().Find(QStringLiteral("LastTempFolder"))
                       ? GuiSettings().GetString(QStringLiteral("LastTempFolder"))
                       : QString();
  if (folder.isEmpty()) folder = Folders::DefaultTempFolder();
  // The slash lets callers append a file name directly, as in TempFolder() + "videocd.bin".
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

}  // namespace

// Only builds: widgets, pages, menus and connections are made here with built-in values, while the
// stored settings reach them later, when StartUp runs.
TCorvidaForm::TCorvidaForm(QWidget* parent) : QMainWindow(parent), m_files(new TMpegFiles(this)) {
  // Captions are looked up through Qt's translation call: the bridge to the language files
  // is there before the first caption is set.
  TLngTranslator::Install();
  setObjectName(QStringLiteral("CorvidaForm"));
  setWindowTitle(kProduct);
  setWindowIcon(QIcon::fromTheme(
      QStringLiteral("corvida"),
      QIcon(Folders::DataSubFolder(QStringLiteral("icons")) + QStringLiteral("corvida.png"))));
  // Caps the number of files in the shared list at Vcd::MaxFilesMainWindow.
  m_files->SetNbMaxFiles(Vcd::MaxFilesMainWindow);
  OpenFolder = [](const QString& folder) { return TGuiUserInterface::OpenFolder(folder); };

  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* body = new QHBoxLayout;
  outer->addLayout(body, 1);

  m_leftBar = new QListWidget(central);
  m_leftBar->setObjectName(QStringLiteral("LeftBar"));
  m_leftBar->setViewMode(QListView::ListMode);
  m_leftBar->setFixedWidth(110);
  m_leftBar->setIconSize(QSize(32, 32));
  const QStyle* st = style();
  auto addBar = [&](const QString& text, QStyle::StandardPixmap icon) {
    auto* item = new QListWidgetItem(st->standardIcon(icon), text, m_leftBar);
    item->setTextAlignment(Qt::AlignCenter);
    item->setSizeHint(QSize(100, 64));
    return item;
  };
  // Rows are created in the same order as the hosts are added to the stacked widget, because the
  // row number is used directly as the stack index; ShowPage, the Analyse MPEG action and
  // RetranslateCaptions also address rows 0 to 3 by number. Hiding a row keeps its index, so the
  // mapping survives a missing tool set.
  addBar(Tr(QStringLiteral("VideoCD")) + QLatin1Char('\n') + Tr(QStringLiteral("Authoring")),
         QStyle::SP_DriveCDIcon);
  addBar(Tr(QStringLiteral("Log")), QStyle::SP_FileDialogDetailedView);
  // The tools are there only when their programs are.
  addBar(Tr(QStringLiteral("Tools")), QStyle::SP_ComputerIcon)
      ->setHidden(Discovery().ImagerVariant == 0 && !Discovery().BurningEnabled);
  // The picture encoder is there only when the mjpegtools are.
  addBar(Tr(QStringLiteral("Picture")) + QLatin1Char('\n') + Tr(QStringLiteral("Encoder")),
         QStyle::SP_DesktopIcon)
      ->setHidden(!Discovery().MjpegAvailable);
  body->addWidget(m_leftBar);

  m_mainTabs = new QStackedWidget(central);
  body->addWidget(m_mainTabs, 1);

  m_vcdTabs = new QTabWidget(m_mainTabs);
  m_vcdTabs->setObjectName(QStringLiteral("PageControlVcd"));
  m_mainTabs->addWidget(m_vcdTabs);
  m_logTabs = new QTabWidget(m_mainTabs);
  m_logTabs->setObjectName(QStringLiteral("PageControlLog"));
  m_mainTabs->addWidget(m_logTabs);
  m_toolsTabs = new QTabWidget(m_mainTabs);
  m_toolsTabs->setObjectName(QStringLiteral("PageControlTools"));
  m_mainTabs->addWidget(m_toolsTabs);
  m_pictureTabs = new QTabWidget(m_mainTabs);
  m_pictureTabs->setObjectName(QStringLiteral("PageControlPictureEncoder"));
  m_mainTabs->addWidget(m_pictureTabs);

  // The pages; each new page is one line here.
  AddPage(m_vcdTabs, m_main = new TPageMain(*this, *m_files));
  // The Options page and, below, the ISO Files page keep references to the form's m_discOptions
  // and m_isoTree, which is why the destructor deletes them before those members go.
  AddPage(m_vcdTabs, m_options = new TPageOptions(m_discOptions));
  AddPage(m_vcdTabs, m_chapters = new TPageChapters(*m_files));
  AddPage(m_vcdTabs, m_navigation = new TPageNavigation(*m_files));
  AddPage(m_vcdTabs, m_isoFiles = new TPageIsoFiles(m_isoTree, *m_files, m_discOptions));
  // The Log page is created before the tools host, which takes its command-line view.
  AddPage(m_logTabs, m_log = new TPageLog);
  AddPage(m_logTabs, m_xml = new TPageXmlViewer);
  // One host is shared by the tool and picture pages: they run through the same command manager,
  // log through LogLine (the sender argument is dropped) and can bring the Log page forward.
  const TToolsHost toolsHost{&m_manager, [this](QObject*, const QString& line) { LogLine(line); },
                             [this] { ShowPage(PageLogCode); }, m_log->CommandLines()};
  AddPage(m_toolsTabs, m_toolsBuildRip = new TPageToolsBuildRip(toolsHost));
  AddPage(m_toolsTabs, m_toolsMpeg = new TPageToolsMpeg(toolsHost));
  // Stills sent from the picture encoder join the project through the same handler as files the
  // list asks to add.
  AddPage(m_pictureTabs, m_stills = new TPageMpegStills(toolsHost));
  connect(m_stills, &TPageMpegStills::AddStillsRequested, this,
          &TCorvidaForm::MpegFilesVcdAddRequest);
  // The recording pages receive the same host.
  BuildRecordingPages(toolsHost);
  // A ripped disc opened as a project, once the rip's run has ended.
  connect(m_toolsBuildRip, &TPageToolsBuildRip::OpenDescriptionRequested, this,
          [this](const QString& xmlFile) {
            // The zero-delay timer lets the tools page return from its signal before
            // OpenDescription replaces the project; the Main page comes forward only when the
            // description opened.
            QTimer::singleShot(0, this, [this, xmlFile] {
              if (OpenDescription(xmlFile)) ShowPage(PageMain);
            });
          });
  // An edit on any page marks the project modified, which stars the window title.
  connect(m_main, &TPageMain::ProjectChanged, this, [this] { SetProjectModified(true); });
  // The disc's root in the ISO tree shows the label the disc gets.
  connect(m_main, &TPageMain::VolumeLabelChanged, this,
          [this](const QString& label) { m_isoTree.SetTitle(LabelOnDisc(label)); });
  // A change of disc type or PlayBack Control is passed to the two pages that depend on it, then
  // RefreshTabs shows or hides the Interactivity tab.
  connect(m_main, &TPageMain::InteractivityChanged, this, [this] {
    m_options->SetDiscState(CurrentType(), PbcOn());
    m_isoFiles->SetDiscState(CurrentType(), PbcOn());
    RefreshTabs();
  });
  connect(m_options, &TPageOptions::ProjectChanged, this, [this] { SetProjectModified(true); });
  connect(m_chapters, &TPageChapters::ProjectChanged, this, [this] { SetProjectModified(true); });
  // An empty text hides the bar's text instead of showing a blank one.
  connect(m_chapters, &TPageChapters::StatusText, this,
          [this](const QString& text) { SetStatusText(text, !text.isEmpty()); });
  connect(m_navigation, &TPageNavigation::ProjectChanged, this,
          [this] { SetProjectModified(true); });
  // The default wait and numeric-keys mode reach every selection that follows the defaults.
  connect(m_options, &TPageOptions::DefaultWaitChanged, this,
          [this](int seconds) { m_files->ApplyDefaultWait(seconds); });
  connect(m_options, &TPageOptions::NumericKeysDefaultChanged, this,
          [this](bool use) { m_files->ApplyDefaultNumericKeys(use); });
  connect(m_options->CdiPage(), &TPageOptionsCdi::CdiChanged, m_isoFiles,
          &TPageIsoFiles::RebuildCdi);
  connect(m_isoFiles, &TPageIsoFiles::ProjectChanged, this, [this] { SetProjectModified(true); });
  // User files in the ISO tree count toward the disc's size, so the size bar is refreshed.
  connect(m_isoFiles, &TPageIsoFiles::UserFilesChanged, this, [this] { RefreshSizeBar(); });
  // The settings dialog's pages; each new one is one line here.
  m_settingsDialog = new TDlgSettings(this);
  m_settingsDialog->SetDevicesFound(false);  // until the drive scan found one
  // Settings pages join m_pages as well, so they take part in translation, defaults, reading,
  // writing and expert mode; RefreshTabs leaves them to the dialog.
  AddSettingsPage(new TPageSettingsAuthoring);
  AddSettingsPage(new TPageSettingsExpert);
  AddSettingsPage(new TPageSettingsCdImage);
  AddSettingsPage(m_cdDevices = new TPageSettingsDevices);
  AddSettingsPage(m_cdWriter = new TPageSettingsCdWriter);
  AddSettingsPage(m_cdReader = new TPageSettingsCdReader);
  AddSettingsPage(new TPageSettingsWarnings);
  AddSettingsPage(new TPageSettingsLog);
  AddSettingsPage(new TPageSettingsSounds);
  AddSettingsPage(new TPageSettingsThemes);
  AddSettingsPage(new TPageSettingsInternet);
  // Must follow the AddSettingsPage calls: it finds the pages by object name, and a page not yet
  // added is silently skipped.
  ConnectSettingsPages();
  // The same button toggles: a page whose window is not the form is undocked and goes back, any
  // other page leaves.
  connect(m_log->DockButton(), &QPushButton::clicked, this,
          [this] { DockPage(m_log, m_log->window() != this); });
  connect(m_xml->DockButton(), &QPushButton::clicked, this,
          [this] { DockPage(m_xml, m_xml->window() != this); });

  // Switching host changes which page is displayed, so RefreshTabs runs after the index changes.
  connect(m_leftBar, &QListWidget::currentRowChanged, this, [this](int row) {
    m_mainTabs->setCurrentIndex(row);
    RefreshTabs();
  });
  connect(m_vcdTabs, &QTabWidget::currentChanged, this, [this] { RefreshTabs(); });
  connect(m_logTabs, &QTabWidget::currentChanged, this, [this] { RefreshTabs(); });

  // Progress repaints are coalesced: the single-shot timer, started only when idle, paints the
  // latest pending text and position 80 ms after the first report of a burst; e.g. thirty reports
  // within those 80 ms give one repaint showing the thirtieth.
  m_progressTimer.setSingleShot(true);
  m_progressTimer.setInterval(80);
  connect(&m_progressTimer, &QTimer::timeout, this, [this] {
    // The bar replaces %p% with its value as a percentage, shown after two spaces.
    m_runBar->setFormat(m_pendingProgressText + QStringLiteral("  %p%"));
    m_runBar->setTextVisible(true);
    m_runBar->setValue(m_pendingProgress);
  });
  m_goPanel = new QWidget(central);
  BuildBottomPanel(m_goPanel);
  outer->addWidget(m_goPanel);
  setCentralWidget(central);

  // BuildMenus ends with RetranslateCaptions, which sets the Go caption, so the bottom panel must
  // be built first.
  BuildMenus();
  BuildStatusBar();
  connect(m_files, &TMpegFiles::OnAddRequest, this, &TCorvidaForm::MpegFilesVcdAddRequest);

  // The command manager's notifications.
  connect(&m_manager, &TCommandsManager::Log, this, &TCorvidaForm::LogLine);
  // At each run's start the log options are read once for the whole run, the interface is locked,
  // Go waits for CancelAllowed, and m_cancelSent is cleared so the first Cancel click of this run
  // reaches the manager.
  connect(&m_manager, &TCommandsManager::RunStart, this, [this](const QString&) {
    RefreshLogOptions();
    EnableUserInterface(false, QStringLiteral("_BeforeCommands"));
    m_go->setEnabled(false);
    SetStatusText(QString(), true);
    m_log->CommandLines()->Clear();
    m_cancelSent = false;
  });
  connect(&m_manager, &TCommandsManager::CancelAllowed, this, [this](bool allowed) {
    const QString cancel = Tr(QStringLiteral("Cancel"));
    if (m_go->text() != cancel) m_go->setText(cancel);
    // An add batch stays cancellable between its files even when each small file's analysis
    // cannot be interrupted: the cancel then stops the batch after the current file.
    m_go->setEnabled(allowed || m_addBatchRunning);
  });
  // resetStatus chooses whether the waiting bar and status text are cleared between commands; when
  // false they stay for the next command.
  connect(&m_manager, &TCommandsManager::AfterCommand, this, [this](bool resetStatus) {
    m_log->AddLog(TLogKind::None, QString());
    if (resetStatus) {
      StopWaiting();
      SetStatusText(QString(), true);
    }
  });
  // RefreshGoButton returns early while IsRunning is true, so it is asked again here once the run
  // has fully ended.
  connect(&m_manager, &TCommandsManager::AfterRunFinished, this, &TCorvidaForm::RefreshGoButton);
  // The pending progress repaint is stopped so it cannot draw over the cleared bar; Go goes back
  // to its translated caption, EnableUserInterface then decides whether it may be enabled, and
  // free space is read again.
  connect(&m_manager, &TCommandsManager::RunFinished, this, [this] {
    m_progressTimer.stop();
    StopWaiting();
    m_go->setEnabled(false);
    SetStatusText(QString(), false);
    m_go->setText(CaptionOf(m_go, QStringLiteral("Go")));
    EnableUserInterface(true, QStringLiteral("_AfterCommands"));
    RefreshFreeSpace();
  });

  // Callbacks the authoring run uses to ask for an output name, confirm an overwrite and log; each
  // reaches the window's own widgets.
  m_authoring.BrowseOutput = [this](const QString& current, const QString& ext) {
    return m_main->BrowseOutput(current, ext, QString());
  };
  m_authoring.ConfirmOverwrite = [this](const QString& existing, const QString& ext) {
    const QString upper = ext.toUpper();
    // The dialog's title is the overwrite question, and DontConfirmOverwrite stops Qt asking it a
    // second time; e.g. ext "bin" gives the title "BIN file already exists... Confirm overwrite "
    // and the filter "BIN file (*.bin)". The chosen name is returned, empty when the dialog is
    // cancelled.
    return QFileDialog::getSaveFileName(
        this,
        FormatS(Tr(QStringLiteral("%s file already exists... Confirm overwrite")), upper) +
            QLatin1Char(' '),
        existing,
        FormatS(Tr(QStringLiteral("%s file")), upper) + QStringLiteral(" (*.") + ext +
            QLatin1Char(')'),
        nullptr, QFileDialog::DontConfirmOverwrite);
  };
  m_authoring.Log = [this](const QString& line) { LogLine(line); };

  // The authoring run behind Go: the window follows it through its signals.
  connect(&m_run, &TAuthoringRun::Starting, this, [this](const QString& outputName) {
    m_main->ShowOutputName(outputName);
    ShowPage(PageLogCode);
    EnableUserInterface(true, QStringLiteral("GoVcdCreation3"));
  });
  connect(&m_run, &TAuthoringRun::XmlGenerated, this,
          [this](const QString& text) { m_xml->ShowXml(text); });
  // Only the first image file is checked and offered.
  connect(&m_run, &TAuthoringRun::Finished, this, [this](const TAuthoringResult& result) {
    // After the success box of an image build, the window offers to open the image's folder,
    // when the image is still there (a burn outside expert mode removes its temporary image).
    if (result.Succeeded && !result.ImageFiles.isEmpty() &&
        QFileInfo::exists(result.ImageFiles.first())) {
      const QString image = result.ImageFiles.first();
      // Deferred with a zero-delay timer so the offer appears after the Finished handlers have
      // returned; the path is copied into the lambda.
      QTimer::singleShot(0, this, [this, image] { OfferImageFolder(image); });
    }
  });

#ifndef QT_NO_SESSIONMANAGER
  // The end of the desktop session (logout, shutdown) while a disc is written: best effort,
  // the session manager is asked to wait when it lets the program speak.
  connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
    // Nothing is held up unless a blank or a non-simulated write is in progress.
    if (DiscChangeInProgress().isEmpty()) return;
    const bool canAsk = session.allowsInteraction() || session.allowsErrorInteraction();
    // The logout can only be cancelled when interaction is allowed; release() then ends this
    // program's interaction phase so the session manager can go on.
    if (!SessionMayEnd(canAsk) && canAsk) session.cancel();
    if (canAsk) session.release();
  });
#endif

  // The tree gets its CD-ROM root and a title from the main page's current label before its
  // folders are built.
  m_isoTree.SetHasCdromRoot(true);
  m_isoTree.SetTitle(LabelOnDisc(m_main->VolumeLabel()));
  RebuildIsoFolders();
  // The default output is "videocd.bin" in the temporary folder, e.g. "/tmp/work/videocd.bin".
  m_authoring.OutputName = TempFolder() + QStringLiteral("videocd.bin");
  m_main->ShowOutputName(m_authoring.OutputName);

  resize(1000, 720);
  setMinimumSize(800, 600);
  // Pages translate once here with the language active at construction, and again in StartUp after
  // the settings are loaded.
  for (TCorvidaTabbedForm* page : m_pages) page->Translate();
  m_main->TypeChanged(false);
  m_main->ListDependentControls();
  // ask is false, so no question is asked; the call also pushes expert mode to every page and the
  // settings dialog and resets the output name.
  SetExpertMode(false, false);
  // Selecting row 0 fires currentRowChanged, which shows the authoring host and lets RefreshTabs
  // mark the displayed page.
  m_leftBar->setCurrentRow(0);
}

TCorvidaForm::~TCorvidaForm() {
  // The list (the window's first child) goes before the pages: the view lets go of it first.
  m_main->ListView()->setModel(nullptr);
  // The pages that edit the tree and the options go before those members do.
  m_pages.removeOne(m_isoFiles);
  // Child widgets are deleted only by the QWidget base destructor, which runs after members such
  // as m_isoTree and m_discOptions are gone; these two pages are therefore deleted here, each
  // removed from m_pages first so the list holds no deleted page.
  delete m_isoFiles;
  m_pages.removeOne(m_options);
  delete m_options;
}

// The tab caption goes through CaptionOf, keyed on the page; joining m_pages decides which pages
// take part in the shared loops.
void TCorvidaForm::AddPage(QTabWidget* host, TCorvidaTabbedForm* page) {
  host->addTab(page, CaptionOf(page, page->TabCaption()));
  m_pages.append(page);
}

void TCorvidaForm::AddSettingsPage(TSettingsPage* page) {
  m_settingsDialog->AddPage(page);
  m_pages.append(page);
}

// What the settings pages change reaches the window at once.
void TCorvidaForm::ConnectSettingsPages() {
  // Each lookup casts by object name; when a page is absent or of another class, its connections
  // are skipped.
  const TDlgSettings* dlg = m_settingsDialog;
  if (auto* page = qobject_cast<TPageSettingsAuthoring*>(
          dlg->Page(QStringLiteral("PageSettingsAuthoring")))) {
    connect(page, &TPageSettingsAuthoring::MruPathChanged, this, [this] { RebuildRecentMenu(); });
    connect(page, &TPageSettingsAuthoring::TempFolderChanged, this, [this](const QString& folder) {
      // The file name of the current output is moved into the new folder; a blank name falls back
      // to "videocd.bin". E.g. output "/a/disc.bin" and folder "/b/" give "/b/disc.bin".
      QString name = QFileInfo(m_authoring.OutputName).fileName().trimmed();
      if (name.isEmpty()) name = QStringLiteral("videocd.bin");
      SetOutputName(folder + name);
    });
  }
  if (auto* page =
          qobject_cast<TPageSettingsCdImage*>(dlg->Page(QStringLiteral("PageSettingsCdImage")))) {
    connect(page, &TPageSettingsCdImage::ImageTypeChosen, this,
            [this](CdImageType type) { SetImageType(type); });
    connect(page, &TPageSettingsCdImage::SectorSizeChanged, this, [this] { RefreshSizeBar(); });
  }
  if (auto* page = qobject_cast<TPageSettingsLog*>(dlg->Page(QStringLiteral("PageSettingsLog")))) {
    connect(page, &TPageSettingsLog::DisplayChanged, this, [this] { RefreshLogOptions(); });
    connect(page, &TPageSettingsLog::LogFileChanged, this,
            [this](const QString& file) { m_log->SetLogFile(file); });
  }
  if (auto* page =
          qobject_cast<TPageSettingsInternet*>(dlg->Page(QStringLiteral("PageSettingsInternet")))) {
    // Lets the Internet page ask whether a run is going before it acts.
    page->Busy = [this] { return IsRunning(); };
    // The interface stays locked between the start and the end of a manual version check.
    connect(page, &TPageSettingsInternet::ManualCheckStarted, this,
            [this] { EnableUserInterface(false, QStringLiteral("PerformWebCheck")); });
    connect(page, &TPageSettingsInternet::ManualCheckEnded, this,
            [this] { EnableUserInterface(true, QStringLiteral("PerformWebCheck")); });
  }
}

void TCorvidaForm::ShowTipOfTheDay() {
  auto* dialog = new TDlgTipOfTheDay(GuiSettings(), this);
  // The dialog is modeless and frees itself when it closes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
}

// Reads ShowTipsAtStartup from the settings, so it belongs after StartUp has loaded them; the
// daily check runs only when the Internet page exists.
void TCorvidaForm::StartPeripheryTasks() {
  if (GuiSettings().GetBool(QStringLiteral("ShowTipsAtStartup"))) ShowTipOfTheDay();
  if (auto* page = qobject_cast<TPageSettingsInternet*>(
          m_settingsDialog->Page(QStringLiteral("PageSettingsInternet"))))
    page->StartDailyCheck();
}

// Ignored while a run is going, without any message.
void TCorvidaForm::OpenSettings(const QString& pageName) {
  if (IsRunning()) return;
  m_settingsDialog->OpenSettings(pageName);
}

TMpegListView* TCorvidaForm::ListView() const { return m_main->ListView(); }

void TCorvidaForm::BuildBottomPanel(QWidget* panel) {
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  m_waitingBar = new QProgressBar(panel);
  m_waitingBar->setObjectName(QStringLiteral("WaitingBar"));
  // A 0..0 range turns the bar into Qt's busy indicator.
  m_waitingBar->setRange(0, 0);
  m_waitingBar->setFixedWidth(80);
  m_waitingBar->setTextVisible(false);
  m_waitingBar->hide();
  // The run bar shows both progress and the status text: SetStatusText writes its format and
  // colour.
  m_runBar = new QProgressBar(panel);
  m_runBar->setObjectName(QStringLiteral("RunProgressBar"));
  m_runBar->setRange(0, 100);
  m_runBar->setValue(0);
  m_runBar->setTextVisible(false);
  m_go = new QPushButton(Tr(QStringLiteral("Go")), panel);
  m_go->setObjectName(QStringLiteral("ButtonGoCancel"));
  m_go->setMinimumWidth(100);
  QFont bold = m_go->font();
  bold.setBold(true);
  m_go->setFont(bold);
  layout->addWidget(m_waitingBar);
  layout->addWidget(m_runBar, 1);
  layout->addWidget(m_go);
  connect(m_go, &QPushButton::clicked, this, &TCorvidaForm::ButtonGoCancelClick);
}

// Eight labels: panel 5 is a normal widget that stretches, the others are permanent ones on the
// right. Only panels 0 to 3 get text here: the program's version, the two tools' version texts and
// the MjpegTools text.
void TCorvidaForm::BuildStatusBar() {
  for (int i = 0; i < 8; ++i) {
    m_statusPanels[i] = new QLabel(this);
    m_statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    if (i == 5)
      statusBar()->addWidget(m_statusPanels[i], 1);
    else
      statusBar()->addPermanentWidget(m_statusPanels[i]);
  }
  const TToolDiscovery& tools = Discovery();
  m_statusPanels[0]->setText(kProduct + QStringLiteral(" v") + QStringLiteral(CORVIDA_VERSION));
  m_statusPanels[1]->setText(tools.ImagerVersionText);
  m_statusPanels[2]->setText(tools.CdrdaoVersionText);
  QString mjpeg = tools.MjpegAvailable ? QStringLiteral("MjpegTools ") + tools.MjpegVersionText
                                       : Tr(QStringLiteral("No MjpegTools"));
  mjpeg.remove(QStringLiteral("-rc2"));
  m_statusPanels[3]->setText(mjpeg);
}

// Menu and action texts stay empty here: RetranslateCaptions, called at the end, fills them, so
// each new captioned action also needs a row in its tables.
void TCorvidaForm::BuildMenus() {
  // Menus and actions carry object names: they are their keys in the language files.
  auto named = [](auto* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
  };
  m_fileMenu = named(menuBar()->addMenu(QString()), "MenuFile");
  m_actNew = named(
      m_fileMenu->addAction(style()->standardIcon(QStyle::SP_FileIcon), QString(),
                            QKeySequence(Qt::CTRL | Qt::Key_N), this, [this] { NewProject(); }),
      "ActionNewProject");
  m_actOpen = named(
      m_fileMenu->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QString(),
                            QKeySequence(Qt::CTRL | Qt::Key_O), this, [this] { OpenProject(); }),
      "ActionOpenProject");
  m_actSave = named(
      m_fileMenu->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(),
                            QKeySequence(Qt::CTRL | Qt::Key_S), this, [this] { SaveProject(); }),
      "ActionSave");
  m_actSaveAs =
      named(m_fileMenu->addAction(QString(), this, [this] { SaveProjectAs(); }), "ActionSaveAs");
  m_recentMenu = named(m_fileMenu->addMenu(QString()), "MenuRecentProjects");
  m_fileMenu->addSeparator();
  // Page Setup is the printer's set-up only: it does not switch pages (the XML viewer may be
  // hidden outside expert mode).
  m_actPageSetup =
      named(m_fileMenu->addAction(QString(), this, [this] { m_xml->PageSetupClicked(); }),
            "ActionPageSetup");
  // Print asks ShowPage for the XML page, which switches only in expert mode or raises an undocked
  // viewer, then prints in any case.
  m_actPrint = named(m_fileMenu->addAction(QString(), QKeySequence(Qt::CTRL | Qt::Key_P), this,
                                           [this] {
                                             ShowPage(PageXml);
                                             m_xml->PrintClicked();
                                           }),
                     "ActionPrintXml");
  m_fileMenu->addSeparator();
  // Exit goes through close(), so closeEvent's checks apply as for the window's own close button.
  m_actExit = named(m_fileMenu->addAction(QString(), this, &QWidget::close), "ActionExit");

  m_listMenu = named(menuBar()->addMenu(QString()), "MenuMpegFiles");
  // The MPEG Files menu shows the main page's list actions; the toolbar also takes the first of
  // them, so that list must not be empty.
  m_listMenu->addActions(m_main->ListActions());

  m_optionsMenu = named(menuBar()->addMenu(QString()), "MenuOptions");
  m_actExpert = named(m_optionsMenu->addAction(QString()), "ActionExpertMode");
  m_actExpert->setCheckable(true);
  connect(m_actExpert, &QAction::triggered, this, [this](bool on) { SetExpertMode(on, true); });
  m_actOnTop = named(m_optionsMenu->addAction(QString()), "ActionAlwaysOnTop");
  m_actOnTop->setCheckable(true);
  connect(m_actOnTop, &QAction::toggled, this, [this](bool on) {
    // Changing a window flag hides a visible window in Qt, so show() brings it back.
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    show();
  });
  m_actRemember = named(m_optionsMenu->addAction(QString()), "ActionRememberSizePosition");
  m_actRemember->setCheckable(true);
  m_optionsMenu->addSeparator();
  m_actSettings =
      named(m_optionsMenu->addAction(style()->standardIcon(QStyle::SP_FileDialogInfoView),
                                     QString(), this, [this] { OpenSettings(); }),
            "ActionSettings");
  m_languageMenu = named(menuBar()->addMenu(QString()), "MenuLanguage");

  m_helpMenu = named(menuBar()->addMenu(QString()), "MenuHelp");
  m_actSample = named(m_helpMenu->addAction(QString(), this, &TCorvidaForm::OpenSampleProject),
                      "ActionOpenSampleProject");
  // Looks the Internet page up each time an action fires.
  auto internet = [this] {
    return qobject_cast<TPageSettingsInternet*>(
        m_settingsDialog->Page(QStringLiteral("PageSettingsInternet")));
  };
  m_actGuides =
      named(m_helpMenu->addAction(QString(), this, [internet] { internet()->OpenGuides(); }),
            "ActionOnlineGuides");
  m_actFaq = named(m_helpMenu->addAction(QString(), this, [internet] { internet()->OpenFaq(); }),
                   "ActionOnlineFaq");
  m_actCheckVersion =
      named(m_helpMenu->addAction(style()->standardIcon(QStyle::SP_BrowserReload), QString(), this,
                                  [internet] { internet()->ButtonCheckNewVersionClick(); }),
            "ActionCheckNewVersion");
  m_helpMenu->addSeparator();
  m_actTip = named(m_helpMenu->addAction(QString(), this, &TCorvidaForm::ShowTipOfTheDay),
                   "ActionTipOfTheDay");
  m_actHistory =
      named(m_helpMenu->addAction(QString(), this,
                                  [this] {
                                    ShellDialogs::ShowText(this, QStringLiteral("DlgHistory"),
                                                           Tr(QStringLiteral("History")),
                                                           ShellDialogs::HistoryText());
                                  }),
            "ActionHistory");
  m_actCredits =
      named(m_helpMenu->addAction(QString(), this,
                                  [this] {
                                    ShellDialogs::ShowText(this, QStringLiteral("DlgCredits"),
                                                           Tr(QStringLiteral("Credits")),
                                                           ShellDialogs::CreditsText());
                                  }),
            "ActionCredits");
  m_actAbout = named(m_helpMenu->addAction(QString(), this,
                                           [] {
                                             UserInterface().ShowMessage(
                                                 TMsgKind::Information,
                                                 kProduct + QStringLiteral(" v") +
                                                     QStringLiteral(CORVIDA_VERSION) + CR + CR +
                                                     Tr(QStringLiteral("Video CD authoring (VCD "
                                                                       "1.1, VCD 2.0, SVCD)")));
                                           }),
                     "ActionAbout");

  QToolBar* bar = addToolBar(QString());
  bar->setObjectName(QStringLiteral("MainToolbar"));
  bar->setMovable(false);
  bar->addAction(m_actNew);
  bar->addAction(m_actOpen);
  bar->addAction(m_actSave);
  bar->addSeparator();
  bar->addAction(m_main->ListActions().constFirst());
  bar->addSeparator();
  bar->addAction(m_actSettings);
  bar->addAction(m_actCheckVersion);
  // Opens the Tools host (row 2) on the MPEG page and starts a browse and analysis; the action is
  // enabled only when an imager variant was found.
  m_actAnalyseMpeg = bar->addAction(QString(), this, [this] {
    m_leftBar->setCurrentRow(2);
    m_toolsTabs->setCurrentWidget(m_toolsMpeg);
    m_toolsMpeg->BrowseAndAnalyse();
  });
  m_actAnalyseMpeg->setObjectName(QStringLiteral("ActionAnalyseMpeg"));
  m_actAnalyseMpeg->setEnabled(Discovery().ImagerVariant != 0);
  m_actDiscInfo = bar->addAction(Tr(QStringLiteral("Disc Info")), this, [this] { ShowDiscInfo(); });
  m_actDiscInfo->setObjectName(QStringLiteral("ActionDiscInfo"));
  m_actDiscInfo->setEnabled(false);  // until the drive scan found a drive
  RetranslateCaptions();
}

void TCorvidaForm::StartUp() {
  if (m_startedUp) return;
  m_startedUp = true;
  // Defaults are declared before loading so stored values override them; the hang limits need the
  // loaded values, and ReadSettings then hands them to the pages and actions.
  RegisterDefaults();
  GuiSettings().Load();
  // How long a silent tool may run before it is taken for hung.
  VcdImagerTools::ApplyHangSettings(GuiSettings());
  TCommandCd::ApplyHangSettings(GuiSettings());
  ReadSettings();
  m_options->SetDiscState(CurrentType(), PbcOn());
  m_options->GapsPage()->SetToastMode(ImageType() == CdImageType::Toast);
  m_isoFiles->SetDiscState(CurrentType(), PbcOn());
  for (TCorvidaTabbedForm* page : m_pages) page->Translate();
  RetranslateCaptions();
  RebuildLanguageMenu();
  RebuildRecentMenu();
  if (auto* bar = findChild<QToolBar*>(QStringLiteral("MainToolbar")))
    bar->setVisible(!TypedSettings::NoToolbar(GuiSettings()));
  m_main->SetVolumeLabel(::VolumeLabel::DefaultFor(CurrentType()));
  m_discOptions.CdImageAs2336 = TypedSettings::Use2336BytesForImage(GuiSettings());
  RefreshFreeSpace();
  // Last, so the title starts unmodified whatever the steps above reported.
  SetProjectModified(false);
}

// Declares the form's own keys with ini storage, then attaches each page to the settings and lets
// it declare its own; StartUp runs this before Load.
void TCorvidaForm::RegisterDefaults() {
  TSettings& s = GuiSettings();
  struct Default {
    const char* name;
    TSettingType type;
    QVariant value;
  };
  const Default defaults[] = {
      {"ExpertMode", TSettingType::stBoolean, false},
      {"AlwaysOnTop", TSettingType::stBoolean, false},
      {"RememberSizePosition", TSettingType::stBoolean, true},
      {"LastOutputFolder", TSettingType::stString, QString()},
      {"LastTempFolder", TSettingType::stString, Folders::DefaultTempFolder()},
      {"Expert_LongBinNameOnly", TSettingType::stBoolean, true},
      {"DisplayXmlInColor", TSettingType::stBoolean, false},
      {"WindowGeometry", TSettingType::stString, QString()},
  };
  for (const Default& d : defaults)
    s.Declare(QLatin1String(d.name), d.type, TSettingStorage::ssIniFile, d.value);
  s.Declare(QStringLiteral("MRUList"), TSettingType::stString, TSettingStorage::ssIniFile,
            QString());
  TDlgTipOfTheDay::RegisterDefaults(s);
  for (TCorvidaTabbedForm* page : m_pages) {
    page->AttachSettings(&s);
    page->RegisterDefaults();
  }
}

void TCorvidaForm::ReadSettings() {
  const TSettings& s = GuiSettings();
  for (TCorvidaTabbedForm* page : m_pages) page->ReadSettings();
  m_actOnTop->setChecked(s.GetBool(QStringLiteral("AlwaysOnTop")));
  m_actRemember->setChecked(s.GetBool(QStringLiteral("RememberSizePosition")));
  m_lastOutputFolder = s.GetString(QStringLiteral("LastOutputFolder"));
  // The list is stored as one string joined by newlines; SkipEmptyParts turns an empty string into
  // an empty list.
  m_recent = s.GetString(QStringLiteral("MRUList")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // ask is false: reading settings never prompts.
  SetExpertMode(s.GetBool(QStringLiteral("ExpertMode")), false);
  RefreshLogOptions();
  // The geometry is kept as Base64 text; it is restored only when Remember is ticked and the
  // decoded bytes are not empty.
  if (m_actRemember->isChecked()) {
    const QByteArray geometry =
        QByteArray::fromBase64(s.GetString(QStringLiteral("WindowGeometry")).toLatin1());
    if (!geometry.isEmpty()) restoreGeometry(geometry);
  }
}

// Mirrors ReadSettings; the geometry is written even when Remember is off, and ReadSettings then
// ignores it.
void TCorvidaForm::WriteSettings() {
  TSettings& s = GuiSettings();
  for (TCorvidaTabbedForm* page : m_pages) page->WriteSettings();
  s.SetValue(QStringLiteral("ExpertMode"), m_expertMode);
  s.SetValue(QStringLiteral("AlwaysOnTop"), m_actOnTop->isChecked());
  s.SetValue(QStringLiteral("RememberSizePosition"), m_actRemember->isChecked());
  s.SetValue(QStringLiteral("LastOutputFolder"), m_lastOutputFolder);
  s.SetValue(QStringLiteral("MRUList"), m_recent.join(QLatin1Char('\n')));
  s.SetValue(QStringLiteral("Language"), LanguageDisplayName());
  s.SetValue(QStringLiteral("WindowGeometry"), QString::fromLatin1(saveGeometry().toBase64()));
  SoundEvents().WriteSettings(s);
}

// Runs before each authoring run and when the window closes.
void TCorvidaForm::SavePreferences() {
  WriteSettings();
  GuiSettings().Save();
}

// The shell's own captions; the pages translate theirs when they hear LanguageChange.
void TCorvidaForm::RetranslateCaptions() {
  // During a run Go reads Cancel, so its caption is left alone.
  if (!IsRunning()) m_go->setText(CaptionOf(m_go, QStringLiteral("Go")));
  // Each page's tab is found in whichever host holds it; an undocked page is in no host and gets
  // no tab text.
  for (TCorvidaTabbedForm* page : m_pages)
    for (QTabWidget* host : {m_vcdTabs, m_logTabs, m_toolsTabs, m_pictureTabs})
      if (host->indexOf(page) >= 0)
        host->setTabText(host->indexOf(page), CaptionOf(page, page->TabCaption()));
  // Items 0 to 3 are the rows in the order they were created.
  m_leftBar->item(0)->setText(Tr(QStringLiteral("VideoCD")) + QLatin1Char('\n') +
                              Tr(QStringLiteral("Authoring")));
  m_leftBar->item(1)->setText(Tr(QStringLiteral("Log")));
  m_leftBar->item(2)->setText(Tr(QStringLiteral("Tools")));
  m_leftBar->item(3)->setText(Tr(QStringLiteral("Picture")) + QLatin1Char('\n') +
                              Tr(QStringLiteral("Encoder")));
  m_actAnalyseMpeg->setText(Tr(QStringLiteral("Analyse MPEG")));
  struct MenuCaption {
    QMenu* menu;
    const char* english;
  };
  const MenuCaption menus[] = {{m_fileMenu, "&File"},       {m_listMenu, "&MPEG Files"},
                               {m_optionsMenu, "&Options"}, {m_languageMenu, "&Language"},
                               {m_helpMenu, "&Help"},       {m_recentMenu, "&Recent Projects"}};
  for (const MenuCaption& m : menus) m.menu->setTitle(CaptionOf(m.menu, QLatin1String(m.english)));
  struct ActionCaption {
    QAction* action;
    const char* english;
  };
  const ActionCaption actions[] = {{m_actNew, "&New Project"},
                                   {m_actOpen, "&Open Project..."},
                                   {m_actSave, "&Save"},
                                   {m_actSaveAs, "Save &as..."},
                                   {m_actPageSetup, "Page Se&tup"},
                                   {m_actPrint, "&Print XML"},
                                   {m_actExit, "E&xit"},
                                   {m_actExpert, "Expert Mode"},
                                   {m_actSample, "Open Sample Project"},
                                   {m_actSettings, "&Settings..."},
                                   {m_actGuides, "Online &guides"},
                                   {m_actFaq, "Online &FAQ"},
                                   {m_actCheckVersion, "&Check for a new version"},
                                   {m_actTip, "&Tip of the Day..."},
                                   {m_actHistory, "&History"},
                                   {m_actCredits, "Credits"}};
  for (const ActionCaption& a : actions)
    a.action->setText(CaptionOf(a.action, QLatin1String(a.english)));
  const QString product = kProduct;
  // FormatS puts the product name in place of %s, e.g. "&About %s" becomes "&About " followed by
  // the name.
  m_actOnTop->setText(FormatS(CaptionOf(m_actOnTop, QStringLiteral("%s &always on top")), product));
  m_actRemember->setText(
      FormatS(CaptionOf(m_actRemember, QStringLiteral("&Remember %s size and position")), product));
  m_actAbout->setText(FormatS(CaptionOf(m_actAbout, QStringLiteral("&About %s")), product));
  if (auto* bar = findChild<QToolBar*>(QStringLiteral("MainToolbar")))
    bar->setWindowTitle(Tr(QStringLiteral("Toolbar")));
}

void TCorvidaForm::changeEvent(QEvent* event) {
  // RetranslateCaptions needs the bottom panel and the menus, so a LanguageChange arriving before
  // they are built is only passed on.
  if (event->type() == QEvent::LanguageChange && m_go) RetranslateCaptions();
  QMainWindow::changeEvent(event);
}

void TCorvidaForm::SwitchLanguage(const QString& name) {
  // English, in any letter case, switches the language files off; any other name loads that
  // language.
  if (name.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0)
    InitLanguage(false);
  else
    InitLanguage(true, {}, true, name);
  SyncToolkitTexts();
  // Every window and page hears LanguageChange and translates itself.
  TLngTranslator::Reinstall();
  // The menu is rebuilt so the check mark follows the new language.
  RebuildLanguageMenu();
  SoundEvents().Translate();
}

void TCorvidaForm::RebuildLanguageMenu() {
  // clear() drops the previous actions; the menu is refilled with English first, then one action
  // per entry of LanguageList.
  m_languageMenu->clear();
  auto* english = m_languageMenu->addAction(QStringLiteral("English"));
  english->setCheckable(true);
  english->setChecked(LanguageDisplayName() == QLatin1String("English"));
  connect(english, &QAction::triggered, this,
          [this] { SwitchLanguage(QStringLiteral("English")); });
  for (const QString& entry : LanguageList()) {
    // The entry is shown as listed; only the name taken from it is compared, without case, to the
    // active language.
    const QString name = LanguageNameFromEntry(entry);
    auto* action = m_languageMenu->addAction(entry);
    action->setCheckable(true);
    action->setChecked(name.compare(LanguageDisplayName(), Qt::CaseInsensitive) == 0);
    connect(action, &QAction::triggered, this, [this, name] { SwitchLanguage(name); });
  }
}

void TCorvidaForm::RebuildRecentMenu() {
  m_recentMenu->clear();
  QStringList kept;
  // Entries whose file is gone or whose name does not end in ".cpj" (any case) are dropped, and at
  // most 8 are kept; the filtered list replaces m_recent, so WriteSettings stores it. E.g. ten
  // entries with one missing file leave the first 8 of the other nine.
  for (const QString& f : m_recent)
    if (QFileInfo::exists(f) && f.endsWith(QLatin1String(".cpj"), Qt::CaseInsensitive)) kept << f;
  m_recent = kept.mid(0, 8);
  // With ShowMruPath off the item shows completeBaseName, e.g. "/p/my.show.cpj" gives "my.show";
  // the full path is always the tooltip.
  for (const QString& f : m_recent)
    m_recentMenu
        ->addAction(TypedSettings::ShowMruPath(GuiSettings()) ? f : QFileInfo(f).completeBaseName(),
                    this, [this, f] { OpenProject(f); })
        ->setToolTip(f);
  // The menu stays disabled while the interface is locked.
  m_recentMenu->setEnabled(!m_recent.isEmpty() && m_uiEnabled);
}

void TCorvidaForm::AddRecent(const QString& fileName) {
  // Moves the file to the front without duplicates, e.g. a, b, c plus b gives b, a, c; the rebuild
  // then applies the existence check and the cap of 8.
  m_recent.removeAll(fileName);
  m_recent.prepend(fileName);
  RebuildRecentMenu();
}

// ---- Main page state, for the runs, the project files and the tests ----------------------

void TCorvidaForm::SetVideoCdType(VideoCdType type) { m_main->SetVideoCdType(type); }
// These accessors forward to the main page, except OutputName, which reads the authoring state's
// name.
VideoCdType TCorvidaForm::CurrentType() const { return m_main->CurrentType(); }
void TCorvidaForm::SetTvSystem(TvSystem system) { m_main->SetTvSystem(system); }
TvSystem TCorvidaForm::CurrentTvSystem() const { return m_main->CurrentTvSystem(); }
void TCorvidaForm::SetPbc(bool on) { m_main->SetPbc(on); }
bool TCorvidaForm::PbcOn() const { return m_main->PbcOn(); }
void TCorvidaForm::SetXmlOnly(bool on) { m_main->SetXmlOnly(on); }
void TCorvidaForm::SetComplianceChecks(bool on) { m_main->SetComplianceChecks(on); }
void TCorvidaForm::SetVolumeLabel(const QString& label) { m_main->SetVolumeLabel(label); }
QString TCorvidaForm::VolumeLabel() const { return m_main->VolumeLabel(); }
void TCorvidaForm::SetOutputName(const QString& name) { m_main->SetOutputName(name); }
QString TCorvidaForm::OutputName() const { return m_authoring.OutputName; }
// Keeps three places in step: the main page, the Gaps page's Toast mode and the CD Images settings
// page, when it exists.
void TCorvidaForm::SetImageType(CdImageType type) {
  m_main->SetImageType(type);
  m_options->GapsPage()->SetToastMode(type == CdImageType::Toast);
  // The CD Images page shows the type the window works with (a project may bring its own).
  if (auto* page = qobject_cast<TPageSettingsCdImage*>(
          m_settingsDialog->Page(QStringLiteral("PageSettingsCdImage"))))
    page->SetImageType(type);
}
CdImageType TCorvidaForm::ImageType() const { return m_main->ImageType(); }
void TCorvidaForm::RefreshSizeBar() { m_main->RefreshSizeBar(); }
void TCorvidaForm::RefreshFreeSpace() { m_main->RefreshFreeSpace(); }

void TCorvidaForm::SetExpertMode(bool on, bool ask) {
  // Only leaving expert mode with ask set prompts; the default answer is No.
  if (!on && m_expertMode && ask) {
    const TMsgButton answer = UserInterface().Ask(
        TMsgKind::Warning,
        Tr(QStringLiteral(
            "Switching to non-expert mode will reset to defaults all \"expert\" options!")) +
            Blanks(8) + CR + CR + Tr(QStringLiteral("Do you want to continue ?")) + Blanks(3),
        TMsgButton::Yes | TMsgButton::No, TMsgButton::No);
    if (answer != TMsgButton::Yes) {
      // The user's click has already unchecked the action, so refusing re-checks it.
      m_actExpert->setChecked(true);
      return;
    }
  }
  m_expertMode = on;
  m_actExpert->setChecked(on);
  m_settingsDialog->SetExpertMode(on);
  for (TCorvidaTabbedForm* page : m_pages) page->ExpertModeChanged(on);
  // Every change of mode sets the output back to "videocd.bin" in the temporary folder.
  SetOutputName(TempFolder() + QStringLiteral("videocd.bin"));
  m_main->RefreshOutputBox();
  // Outside expert mode the XML tab is hidden, so an undocked viewer is docked back first.
  if (!on && m_xml->window() != this) DockPage(m_xml, true);
  RefreshTabs();
}

// Title example: project "/x/film.cpj", modified, gives "*film.cpj - " followed by the product
// name; with no project file only the product name, starred when modified.
void TCorvidaForm::SetProjectModified(bool modified) {
  m_projectModified = modified;
  QString title = kProduct;
  if (!m_projectFileName.isEmpty())
    title = QFileInfo(m_projectFileName).fileName() + QStringLiteral(" - ") + kProduct;
  if (modified) title.prepend(QLatin1Char('*'));
  setWindowTitle(title);
}

// ---- Pages, tabs, status ----------------------------------------------------------------

void TCorvidaForm::RefreshTabs() {
  // Returns while the bottom panel is not built, since it is shown or hidden below.
  if (!m_goPanel) return;
  const int xmlIndex = m_logTabs->indexOf(m_xml);
  if (xmlIndex >= 0) m_logTabs->setTabVisible(xmlIndex, m_expertMode);
  // The Interactivity tab is there exactly while the disc has PlayBack Control.
  const int navigationIndex = m_vcdTabs->indexOf(m_navigation);
  if (navigationIndex >= 0) {
    if (!PbcOn() && m_vcdTabs->currentWidget() == m_navigation) m_vcdTabs->setCurrentWidget(m_main);
    m_vcdTabs->setTabVisible(navigationIndex, PbcOn());
  }
  // A hidden tab must not stay the current one: its host would show an empty area.
  if (!m_expertMode && m_logTabs->currentWidget() == m_xml && m_logTabs->indexOf(m_log) >= 0)
    m_logTabs->setCurrentWidget(m_log);
  const bool vcdShown = m_mainTabs->currentWidget() == m_vcdTabs;
  const bool logShown = m_mainTabs->currentWidget() == m_logTabs;
  // Go stays visible through a run on any host; otherwise only the authoring and log hosts show
  // it.
  m_goPanel->setVisible(m_manager.IsRunning() || vcdShown || logShown);
  for (TCorvidaTabbedForm* page : m_pages) {
    // The settings dialog tells its own pages.
    if (m_settingsDialog->HoldsPage(page)) continue;
    QTabWidget* host = m_vcdTabs->indexOf(page) >= 0       ? m_vcdTabs
                       : m_logTabs->indexOf(page) >= 0     ? m_logTabs
                       : m_toolsTabs->indexOf(page) >= 0   ? m_toolsTabs
                       : m_pictureTabs->indexOf(page) >= 0 ? m_pictureTabs
                                                           : nullptr;
    // At most one page is told it is displayed: the current tab of the shown host. An undocked
    // page is in no host and is told it is not.
    page->SetDisplayed(host && m_mainTabs->currentWidget() == host &&
                       host->currentWidget() == page);
  }
  // Free space is read again each time tabs refresh while the main page is on screen.
  if (vcdShown && m_vcdTabs->currentWidget() == m_main) RefreshFreeSpace();
}

void TCorvidaForm::ShowPage(int code) {
  if (code == PageLogCode || code == PageXml) {
    TCorvidaTabbedForm* page =
        code == PageLogCode ? static_cast<TCorvidaTabbedForm*>(m_log) : m_xml;
    // An undocked Log or XML page is brought forward in its own window instead of switching tabs.
    if (page->window() != this) {
      page->window()->raise();
      page->window()->activateWindow();
      return;
    }
    // The XML viewer is an expert page: outside expert mode its tab is hidden.
    if (page == m_xml && !m_expertMode) return;
    m_leftBar->setCurrentRow(1);
    m_logTabs->setCurrentWidget(page);
  } else {
    m_leftBar->setCurrentRow(0);
    QWidget* page = m_main;
    if (code == PageOptionsCode) page = m_options;
    if (code == PageIsoFilesCode) page = m_isoFiles;
    if (code == PageChaptersCode) page = m_chapters;
    // Without PlayBack Control the Interactivity request falls back to the main page; unknown
    // codes do too.
    if (code == PageNavigationCode && PbcOn()) page = m_navigation;
    m_vcdTabs->setCurrentWidget(page);
  }
  RefreshTabs();
}

void TCorvidaForm::DockPage(TCorvidaTabbedForm* page, bool dock) {
  // holder is the undocked window, or null while the page sits in the log host.
  QWidget* holder = page->window() != this ? page->window() : nullptr;
  if (dock) {
    if (!holder) return;
    const bool isLog = page == m_log;
    // The Log goes back to index 0 and the XML viewer to 1, their places at construction.
    m_logTabs->insertTab(isLog ? 0 : 1, page, CaptionOf(page, page->TabCaption()));
    // The tab host lays out only its current page: the page gets the host's place now.
    if (QWidget* stack = page->parentWidget()) page->setGeometry(stack->contentsRect());
    holder->hide();
    // deleteLater matters when docking starts from the window's own closeEvent: the window is
    // destroyed only after that event returns.
    holder->deleteLater();
    page->EmbeddedChanged(true);
  } else {
    // Undocking a page that is already undocked does nothing, as does docking one that is not.
    if (holder) return;
    const int index = m_logTabs->indexOf(page);
    if (index >= 0) m_logTabs->removeTab(index);
    // The page goes into a window of its own and stays a child widget: it never becomes a
    // top-level window, whose geometry the window system would still be changing after the
    // page came back.
    auto* window = new TUndockedWindow(this);
    window->setObjectName(page->objectName() + QStringLiteral("Window"));
    window->setWindowTitle(kProduct);
    window->layout()->addWidget(page);
    window->resize(700, 500);
    // Closing the window runs DockPage(page, true), so the page comes back before its window goes.
    window->Closing = [this, page] { DockPage(page, true); };
    page->show();
    page->PlaceUndocked();
    window->show();
    page->EmbeddedChanged(false);
  }
  RefreshTabs();
}

// Every status change resets the bar's value to 0. A leading asterisk marks an alert when shown:
// it is stripped and the Base colour becomes light red, e.g. "*Disc full" shows "Disc full".
// Otherwise Base takes the application's Button colour.
void TCorvidaForm::SetStatusText(const QString& text, bool shown) {
  m_runBar->setValue(0);
  QString t = text;
  QPalette palette = m_runBar->palette();
  if (shown && t.startsWith(QLatin1Char('*'))) {
    t.remove(0, 1);
    palette.setColor(QPalette::Base, QColor(0xff, 0xc0, 0xc0));
  } else {
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
  }
  m_runBar->setPalette(palette);
  m_runBar->setFormat(t);
  // Hidden when asked, or when no text remains, as with "*" alone.
  m_runBar->setTextVisible(shown && !t.isEmpty());
}

void TCorvidaForm::StartWaiting(const QString& text) {
  m_waitingBar->show();
  SetStatusText(text, true);
  // The full bar carries the waiting text beside the busy indicator.
  m_runBar->setValue(100);
}

void TCorvidaForm::StopWaiting() {
  m_waitingBar->hide();
  SetStatusText(QString(), false);
}

// The two flags are cached so LogLine does not read the settings for each line; they are refreshed
// at each run's start and when the Log settings change.
void TCorvidaForm::RefreshLogOptions() {
  const TSettings& s = GuiSettings();
  m_logWarnings = TypedSettings::LogWarnings(s);
  // The Log page stores "Detailed" for its "Verbose" button.
  m_logVerbose = TypedSettings::LogVerbose(s);
}

void TCorvidaForm::LogLine(const QString& line) {
  const bool showWarnings = m_logWarnings;
  const bool verbose = m_logVerbose;
  // Whether warnings and verbose lines are kept is decided by the classifier with the cached
  // flags.
  const TLogEntry entry = ClassifyLogLine(line, showWarnings, verbose);
  // Progress entries never reach the log: the first one hides the busy indicator, and all go to
  // the throttled run bar.
  if (entry.EntryKind == TLogEntry::Kind::Progress) {
    if (m_waitingBar->isVisible()) StopWaiting();
    // A batch of small files reports progress far faster than anyone reads it: the bar
    // shows the latest report a few times a second instead of repainting for each.
    m_pendingProgressText = entry.Text;
    m_pendingProgress = entry.Position;
    if (!m_progressTimer.isActive()) m_progressTimer.start();
    return;
  }
  if (entry.EntryKind == TLogEntry::Kind::None) return;
  m_log->AddLog(KindOf(entry.EntryKind), entry.Text);
}

void TCorvidaForm::EnableUserInterface(bool enabled, const QString& traceName) {
  Q_UNUSED(traceName);
  m_uiEnabled = enabled;
  // The Log and XML pages stay usable while the rest is locked, so a run can be followed.
  for (TCorvidaTabbedForm* page : m_pages)
    if (page != m_log && page != m_xml) page->SetPageEnabled(enabled);
  for (QAction* a : {m_actNew, m_actOpen, m_actSaveAs, m_actExpert, m_actSample, m_actSettings,
                     m_actCheckVersion})
    a->setEnabled(enabled);
  // Save on a project never saved is Save As: it can always act.
  m_actSave->setEnabled(enabled);
  // Print needs XML text to print.
  m_actPrint->setEnabled(enabled && !m_xml->Text().isEmpty());
  m_recentMenu->setEnabled(enabled && !m_recent.isEmpty());
  m_languageMenu->setEnabled(enabled);
  // Their items do nothing during a run: the menus say so.
  m_listMenu->setEnabled(enabled);
  m_optionsMenu->setEnabled(enabled);
  RefreshGoButton();
}

void TCorvidaForm::RefreshGoButton() {
  if (!m_go || IsRunning()) return;
  // During a run the manager's signals drive Go; otherwise it needs an unlocked interface and at
  // least one file.
  m_go->setEnabled(m_uiEnabled && m_files->Count() > 0);
}

// Collects one run's input; TempFolder and the settings are read at call time, so a change made
// before Go counts.
TAuthoringInput TCorvidaForm::CollectAuthoringInput() const {
  TAuthoringInput in;
  // The options without a control here (album, volumes, gaps, CD-i, the ISO tree...) come
  // from the project; the main page's controls give the rest.
  in.Options() = m_discOptions;
  const TSettings& s = GuiSettings();
  in.ExpertMode = m_expertMode;
  in.ComplianceChecks = m_main->ComplianceTicked();
  // XML-only is honoured only in expert mode, whatever the box says.
  in.XmlOnly = m_expertMode && m_main->XmlOnlyTicked();
  in.CdImageType = m_main->ImageType();
  in.TvSystem = CurrentTvSystem();
  in.PbcEnabled = PbcOn();
  in.VideoCdType = CurrentType();
  in.RelaxedAps = m_main->RelaxTicked();
  in.VolumeId = VolumeLabel();
  // The input holds a non-const pointer to the form's tree, so const is cast away; the tree stays
  // owned by the form.
  in.IsoTree = const_cast<TIsoTree*>(&m_isoTree);
  in.IsoRootNode = m_isoTree.RootNode();
  // The sectors taken by user files are counted for the current disc type.
  in.UserIsoSectors = IsoDiscFolders::UserFilesSectors(m_isoTree, in.VideoCdType);
  in.XmlComments = TypedSettings::XmlComments(s);
  in.LogVerbose = TypedSettings::LogVerbose(s);
  in.ImagerVariant = Discovery().ImagerVariant;
  in.MadeWithText = kProduct + QStringLiteral(" v") + QStringLiteral(CORVIDA_VERSION);
  in.SimulateEnabled = m_main->SimulateEnabled();
  in.SimulateTicked = m_main->SimulateTicked();
  in.BurnEnabled = m_main->BurnEnabled();
  in.BurnTicked = m_main->BurnTicked();
  in.Copies = m_main->Copies();
  in.DeleteImagesSetting = TypedSettings::EraseCdImageFiles(s);
  in.DeleteXmlSetting = TypedSettings::EraseXmlFile(s);
  in.TempFolder = TempFolder();
  return in;
}

// ---- Runs -------------------------------------------------------------------------------

void TCorvidaForm::ButtonGoCancelClick() {
  // While running, the button is Cancel, and it sends one cancel per run; m_cancelSent is cleared
  // at RunStart.
  if (IsRunning()) {
    if (!m_cancelSent) {
      m_cancelSent = true;
      m_manager.Cancel();
    }
    return;
  }
  // Preferences are saved before each run starts.
  SavePreferences();
  StartAuthoringRun();
}

// Returns the name of the current command when it blanks a disc or writes one for real; a finished
// command, a simulated write or any other command gives an empty string.
QString TCorvidaForm::DiscChangeInProgress() const {
  const TCommandInterface* command = m_manager.Current();
  if (!command || command->Status().Finished) return {};
  if (command->CommandKind == TCommandCd::Blank) return command->Name();
  if (command->CommandKind != TCommandCd::Write) return {};
  // A write whose parameter is not a TCdWriteInfo counts as no disc change.
  const auto* info = dynamic_cast<const TCdWriteInfo*>(command->Parameter());
  return info && !info->Simulate ? command->Name() : QString();
}

namespace {

// Said when quitting is refused because the writer is working on a disc.
void ExplainDiscChange(const QString& operation) {
  UserInterface().ShowMessage(
      TMsgKind::Warning,
      CR +
          FormatS(Tr(QStringLiteral("\"%s\" is in progress: stopping it now would ruin the disc.")),
                  operation) +
          Blanks(5) + CR + CR + Tr(QStringLiteral("Please wait until it has ended, then quit.")) +
          Blanks(5) + CR);
}

}  // namespace

// Shows the explanation only when the session allows interaction; returns false whenever a disc
// change is going.
bool TCorvidaForm::SessionMayEnd(bool canAsk) {
  const QString operation = DiscChangeInProgress();
  if (operation.isEmpty()) return true;
  if (canAsk) ExplainDiscChange(operation);
  return false;
}

void TCorvidaForm::closeEvent(QCloseEvent* event) {
  // A write or a blank cannot be stopped: the disc would be lost. Quitting waits for its end.
  if (const QString operation = DiscChangeInProgress(); !operation.isEmpty()) {
    // Quitting is refused outright, without a question.
    ExplainDiscChange(operation);
    event->ignore();
    return;
  }
  // Any other run may be stopped: after a confirmed quit the run is cancelled and the window
  // closes, and an unsaved project is not asked about in that case.
  if (IsRunning()) {
    UserInterface().PlaySoundName(QStringLiteral("SndPleaseConfirm"));
    const TMsgButton answer =
        UserInterface().Ask(TMsgKind::Confirmation,
                            CR + Tr(QStringLiteral("Please confirm that you want to quit")) +
                                QStringLiteral("...") + Blanks(7) + CR,
                            TMsgButton::Ok | TMsgButton::Cancel, TMsgButton::Cancel);
    if (answer != TMsgButton::Ok) {
      event->ignore();
      return;
    }
    m_manager.Cancel();
  } else if (m_projectModified) {
    if (!AskSaveChanges(false)) {
      event->ignore();
      return;
    }
  }
  // Reached by every accepted close, so preferences are saved on each quit.
  SavePreferences();
  event->accept();
}

// Returns whether the caller may go on: Cancel gives false, No gives true without saving, and Yes,
// the default, gives SaveProject's result, so a false result from the save keeps the window open.
bool TCorvidaForm::AskSaveChanges(bool playSound) {
  if (playSound) UserInterface().PlaySoundName(QStringLiteral("SndPleaseConfirm"));
  const TMsgButton answer = UserInterface().Ask(
      TMsgKind::Information,
      CR + Tr(QStringLiteral("Do you want to save the changes ?")) + Blanks(7) + CR,
      TMsgButton::Yes | TMsgButton::No | TMsgButton::Cancel, TMsgButton::Yes);
  if (answer == TMsgButton::Cancel) return false;
  // A named project is saved where it is; only a project never saved asks for a name.
  if (answer == TMsgButton::Yes) return SaveProject();
  return true;
}
