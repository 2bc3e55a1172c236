#include "app/CorvidaForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "Version.h"
#include "app/MpegListView.h"
#include "app/PageLog.h"
#include "app/PageXmlViewer.h"
#include "exec/UserInterface.h"
#include "model/MpegItemModel.h"
#include "platform/Folders.h"
#include "platform/FreeSpace.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/SoundItem.h"
#include "settings/Translate.h"
#include "startup/ToolDiscovery.h"
#include "vcdimager/CommandVcd.h"
#include "vcdimager/CommandVcdXBuild.h"

namespace {

const QString kProduct = QStringLiteral(CORVIDA_PRODUCT_NAME);
const QString CR = QStringLiteral("\r");

QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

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

QString TempFolder() {
  QString folder = GuiSettings().Find(QStringLiteral("LastTempFolder"))
                       ? GuiSettings().GetString(QStringLiteral("LastTempFolder"))
                       : QString();
  if (folder.isEmpty()) folder = Folders::DefaultTempFolder();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

}  // namespace

TCorvidaForm::TCorvidaForm(QWidget* parent) : QMainWindow(parent), m_files(new TMpegFiles(this)) {
  setObjectName(QStringLiteral("CorvidaForm"));
  setWindowTitle(kProduct);
  setWindowIcon(QIcon::fromTheme(
      QStringLiteral("corvida"),
      QIcon(Folders::DataSubFolder(QStringLiteral("icons")) + QStringLiteral("corvida.png"))));
  m_files->SetNbMaxFiles(Vcd::MaxFilesMainWindow);
  m_model = new TMpegItemModel(m_files, this);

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
  addBar(Tr(QStringLiteral("VideoCD")) + QLatin1Char('\n') + Tr(QStringLiteral("Authoring")),
         QStyle::SP_DriveCDIcon);
  addBar(Tr(QStringLiteral("Log")), QStyle::SP_FileDialogDetailedView);
  body->addWidget(m_leftBar);

  m_mainTabs = new QStackedWidget(central);
  body->addWidget(m_mainTabs, 1);

  m_vcdTabs = new QTabWidget(m_mainTabs);
  m_vcdTabs->setObjectName(QStringLiteral("PageControlVcd"));
  m_mainPage = new QWidget(m_vcdTabs);
  m_mainPage->setObjectName(QStringLiteral("TabSheetMain"));
  BuildMainPage(m_mainPage);
  m_vcdTabs->addTab(m_mainPage, Tr(QStringLiteral("Main")));
  m_mainTabs->addWidget(m_vcdTabs);

  m_logTabs = new QTabWidget(m_mainTabs);
  m_logTabs->setObjectName(QStringLiteral("PageControlLog"));
  m_log = new TPageLog(m_logTabs);
  m_xml = new TPageXmlViewer(m_logTabs);
  m_logTabs->addTab(m_log, Tr(QStringLiteral("Log")));
  m_logTabs->addTab(m_xml, Tr(QStringLiteral("Xml Viewer")));
  m_mainTabs->addWidget(m_logTabs);
  connect(m_log->DockButton(), &QPushButton::clicked, this,
          [this] { DockPage(m_log, m_log->window() != this); });
  connect(m_xml->DockButton(), &QPushButton::clicked, this,
          [this] { DockPage(m_xml, m_xml->window() != this); });

  connect(m_leftBar, &QListWidget::currentRowChanged, this, [this](int row) {
    m_mainTabs->setCurrentIndex(row);
    RefreshTabs();
  });
  connect(m_vcdTabs, &QTabWidget::currentChanged, this, [this] { RefreshTabs(); });
  connect(m_logTabs, &QTabWidget::currentChanged, this, [this] { RefreshTabs(); });

  m_progressTimer.setSingleShot(true);
  m_progressTimer.setInterval(80);
  connect(&m_progressTimer, &QTimer::timeout, this, [this] {
    m_runBar->setFormat(m_pendingProgressText + QStringLiteral("  %p%"));
    m_runBar->setTextVisible(true);
    m_runBar->setValue(m_pendingProgress);
  });
  m_goPanel = new QWidget(central);
  BuildBottomPanel(m_goPanel);
  outer->addWidget(m_goPanel);
  setCentralWidget(central);

  BuildMenus();
  BuildStatusBar();
  ConnectList();

  // The command manager's notifications.
  connect(&m_manager, &TCommandsManager::Log, this, &TCorvidaForm::LogLine);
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
  connect(&m_manager, &TCommandsManager::AfterCommand, this, [this](bool resetStatus) {
    m_log->AddLog(TLogKind::None, QString());
    if (resetStatus) {
      StopWaiting();
      SetStatusText(QString(), true);
    }
  });
  connect(&m_manager, &TCommandsManager::RunFinished, this, [this] {
    m_progressTimer.stop();
    StopWaiting();
    m_go->setEnabled(false);
    SetStatusText(QString(), false);
    m_go->setText(Tr(QStringLiteral("Go")));
    EnableUserInterface(true, QStringLiteral("_AfterCommands"));
    m_go->setEnabled(true);
    RefreshFreeSpace();
  });

  m_authoring.BrowseOutput = [this](const QString& current, const QString& ext) {
    return BrowseOutput(current, ext, QString());
  };
  m_authoring.ConfirmOverwrite = [this](const QString& existing, const QString& ext) {
    const QString upper = ext.toUpper();
    return QFileDialog::getSaveFileName(
        this,
        FormatS(Tr(QStringLiteral("%s file already exists... Confirm overwrite")), upper) +
            QLatin1Char(' '),
        existing,
        FormatS(Tr(QStringLiteral("%s file")), upper) + QStringLiteral(" (*.") + ext +
            QLatin1Char(')'),
        nullptr, QFileDialog::DontConfirmOverwrite);
  };
  m_authoring.ProcessEvents = [] { QApplication::processEvents(); };
  m_authoring.OutputName = TempFolder() + QStringLiteral("videocd.bin");
  m_output->setText(m_authoring.OutputName);

  resize(1000, 720);
  setMinimumSize(800, 600);
  TypeChanged(false);
  ListDependentControls();
  SetExpertMode(false, false);
  m_leftBar->setCurrentRow(0);
}

TCorvidaForm::~TCorvidaForm() {
  // The pages go before the list they show.
  m_listView->setModel(nullptr);
}

void TCorvidaForm::BuildMainPage(QWidget* page) {
  auto* layout = new QVBoxLayout(page);

  auto* discBox = new QGroupBox(page);
  auto* disc = new QGridLayout(discBox);
  m_type = new QComboBox(discBox);
  m_type->setObjectName(QStringLiteral("ImgComboBoxVideoCdType"));
  m_type->addItems(
      {QStringLiteral("VCD 1.1"), QStringLiteral("VCD 2.0"), QStringLiteral("SVCD 1.0")});
  m_tv = new QComboBox(discBox);
  m_tv->setObjectName(QStringLiteral("ImgComboBox_PAL_NTSC"));
  m_tv->addItems({QStringLiteral("PAL"), QStringLiteral("NTSC")});
  m_pbc = new QCheckBox(Tr(QStringLiteral("Interactivity (PlayBack Control)")), discBox);
  m_pbc->setObjectName(QStringLiteral("CheckBoxAddPbc"));
  m_volume = new QLineEdit(discBox);
  m_volume->setObjectName(QStringLiteral("EditVolumeLabel"));
  m_volume->setMaxLength(Vcd::MaxVolumeLabelLength);
  auto* typeLabel = new QLabel(Tr(QStringLiteral("VideoCD type")) + QLatin1Char(':'), discBox);
  typeLabel->setObjectName(QStringLiteral("LabelVideoCdType"));
  auto* tvLabel = new QLabel(Tr(QStringLiteral("TV system")) + QLatin1Char(':'), discBox);
  tvLabel->setObjectName(QStringLiteral("LabelTvSystem"));
  auto* volumeLabel = new QLabel(Tr(QStringLiteral("Volume label")) + QLatin1Char(':'), discBox);
  volumeLabel->setObjectName(QStringLiteral("LabelVolumeLabel"));
  disc->addWidget(typeLabel, 0, 0);
  disc->addWidget(m_type, 0, 1);
  disc->addWidget(tvLabel, 0, 2);
  disc->addWidget(m_tv, 0, 3);
  disc->addWidget(m_pbc, 0, 4);
  disc->addWidget(volumeLabel, 1, 0);
  disc->addWidget(m_volume, 1, 1, 1, 3);
  disc->setColumnStretch(5, 1);

  m_writer = new QComboBox(discBox);
  m_writer->setObjectName(QStringLiteral("ImgComboBoxCdWriterMain"));
  m_writer->addItem(Tr(QStringLiteral("No CD writer")));
  m_writer->setEnabled(false);
  m_simulate = new QCheckBox(Tr(QStringLiteral("Simulate")), discBox);
  m_simulate->setObjectName(QStringLiteral("CheckBoxSimulate"));
  m_burn = new QCheckBox(Tr(QStringLiteral("Burn")), discBox);
  m_burn->setObjectName(QStringLiteral("CheckBoxBurn"));
  m_copies = new QSpinBox(discBox);
  m_copies->setObjectName(QStringLiteral("SpinEditNbCopies"));
  m_copies->setRange(Vcd::MinCopies, Vcd::MaxCopies);
  auto* writerLabel = new QLabel(Tr(QStringLiteral("CD Writer")) + QLatin1Char(':'), discBox);
  writerLabel->setObjectName(QStringLiteral("LabelCdWriter"));
  auto* copiesLabel = new QLabel(Tr(QStringLiteral("Copies")) + QLatin1Char(':'), discBox);
  copiesLabel->setObjectName(QStringLiteral("LabelCopies"));
  disc->addWidget(writerLabel, 2, 0);
  disc->addWidget(m_writer, 2, 1);
  disc->addWidget(m_simulate, 2, 2);
  disc->addWidget(m_burn, 2, 3);
  auto* copies = new QHBoxLayout;
  copies->addWidget(copiesLabel);
  copies->addWidget(m_copies);
  disc->addLayout(copies, 2, 4);

  m_outputLabel = new QLabel(discBox);
  m_outputLabel->setObjectName(QStringLiteral("LabelOutputFile"));
  m_output = new QLineEdit(discBox);
  m_output->setObjectName(QStringLiteral("EditBinCueFilename"));
  m_browse = new QPushButton(Tr(QStringLiteral("Browse")), discBox);
  m_browse->setObjectName(QStringLiteral("ButtonBinBrowse"));
  disc->addWidget(m_outputLabel, 3, 0);
  disc->addWidget(m_output, 3, 1, 1, 4);
  disc->addWidget(m_browse, 3, 5);
  layout->addWidget(discBox);

  auto* expert = new QHBoxLayout;
  m_xmlOnly = new QCheckBox(Tr(QStringLiteral("Generate the XML file only")), page);
  m_xmlOnly->setObjectName(QStringLiteral("CheckBoxXmlOnly"));
  m_compliance = new QCheckBox(Tr(QStringLiteral("Perform some MPEG compliance checks")), page);
  m_compliance->setObjectName(QStringLiteral("CheckBoxPerformSomeComplianceChecks"));
  m_relax = new QCheckBox(
      Tr(QStringLiteral("Relax the APS constraints for chapter entry points (not advised)")), page);
  m_relax->setObjectName(QStringLiteral("CheckBoxRelaxAPS"));
  expert->addWidget(m_xmlOnly);
  expert->addWidget(m_compliance);
  expert->addWidget(m_relax);
  expert->addStretch();
  layout->addLayout(expert);

  m_listHeading = new QLabel(page);
  m_listHeading->setObjectName(QStringLiteral("LabelMpegFiles"));
  layout->addWidget(m_listHeading);
  m_listView = new TMpegListView(page);
  m_listView->setModel(m_model);
  m_listView->setContextMenuPolicy(Qt::ActionsContextMenu);
  layout->addWidget(m_listView, 1);

  auto* buttons = new QHBoxLayout;
  m_addFiles = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder),
                               Tr(QStringLiteral("Add Files")), page);
  m_addFiles->setObjectName(QStringLiteral("ButtonAddMpg"));
  m_clear = new QPushButton(style()->standardIcon(QStyle::SP_DialogResetButton),
                            Tr(QStringLiteral("Clear")), page);
  m_clear->setObjectName(QStringLiteral("ButtonClearAllMpegs"));
  buttons->addWidget(m_addFiles);
  buttons->addWidget(m_clear);
  m_sizeBar = new QProgressBar(page);
  m_sizeBar->setObjectName(QStringLiteral("CdrBar"));
  m_sizeBar->setRange(0, 100);
  m_sizeBar->setFormat(QStringLiteral("%v min"));
  buttons->addWidget(m_sizeBar, 1);
  layout->addLayout(buttons);

  connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
    if (!m_updatingControls) TypeChanged(true);
  });
  connect(m_tv, &QComboBox::currentIndexChanged, this, [this] {
    if (!m_updatingControls) SetProjectModified(true);
  });
  connect(m_pbc, &QCheckBox::toggled, this, [this] {
    if (m_updatingControls) return;
    RefreshTabs();
    SetProjectModified(true);
  });
  connect(m_compliance, &QCheckBox::toggled, this, [this] {
    if (!m_updatingControls) SetProjectModified(true);
  });
  connect(m_relax, &QCheckBox::toggled, this, [this] {
    if (!m_updatingControls) SetProjectModified(true);
  });
  connect(m_volume, &QLineEdit::textEdited, this, [this] { SetProjectModified(true); });
  connect(m_xmlOnly, &QCheckBox::toggled, this, [this] {
    RefreshBurnControls();
    RefreshOutputBox();
  });
  connect(m_burn, &QCheckBox::clicked, this, [this](bool on) {
    if (on && !m_expertMode) m_simulate->setChecked(false);
    if (!on && !m_simulate->isChecked()) m_simulate->setChecked(true);
    RefreshBurnControls();
  });
  connect(m_simulate, &QCheckBox::clicked, this, [this](bool on) {
    if (on && !m_expertMode) m_burn->setChecked(false);
    if (!on && !m_burn->isChecked()) m_simulate->setChecked(true);
    RefreshBurnControls();
  });
  connect(m_output, &QLineEdit::editingFinished, this, [this] {
    m_authoring.OutputName = m_output->text().trimmed();
    RefreshFreeSpace();
  });
  connect(m_browse, &QPushButton::clicked, this, &TCorvidaForm::BrowseOutputClicked);
  connect(m_addFiles, &QPushButton::clicked, this, &TCorvidaForm::AddFilesClicked);
  connect(m_clear, &QPushButton::clicked, this, &TCorvidaForm::ClearClicked);
  connect(m_listView, &TMpegListView::AddRequested, this, &TCorvidaForm::AddFilesClicked);
  connect(m_listView, &TMpegListView::DeleteRequested, this, &TCorvidaForm::DeleteSelected);
}

void TCorvidaForm::BuildBottomPanel(QWidget* panel) {
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  m_waitingBar = new QProgressBar(panel);
  m_waitingBar->setObjectName(QStringLiteral("WaitingBar"));
  m_waitingBar->setRange(0, 0);
  m_waitingBar->setFixedWidth(80);
  m_waitingBar->setTextVisible(false);
  m_waitingBar->hide();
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

void TCorvidaForm::BuildMenus() {
  QMenu* file = menuBar()->addMenu(Tr(QStringLiteral("&File")));
  file->setObjectName(QStringLiteral("MenuFile"));
  m_actNew = file->addAction(style()->standardIcon(QStyle::SP_FileIcon),
                             Tr(QStringLiteral("&New Project")), QKeySequence(Qt::CTRL | Qt::Key_N),
                             this, [this] { NewProject(); });
  m_actOpen = file->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton),
                              Tr(QStringLiteral("&Open Project...")),
                              QKeySequence(Qt::CTRL | Qt::Key_O), this, [this] { OpenProject(); });
  m_actSave = file->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                              Tr(QStringLiteral("&Save")), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                              [this] { SaveProject(); });
  m_actSaveAs =
      file->addAction(Tr(QStringLiteral("Save &as...")), this, [this] { SaveProjectAs(); });
  m_recentMenu = file->addMenu(Tr(QStringLiteral("&Recent Projects")));
  file->addSeparator();
  m_actPageSetup = file->addAction(Tr(QStringLiteral("Page Se&tup")), this, [this] {
    ShowPage(PageXml);
    m_xml->PageSetupClicked();
  });
  m_actPrint = file->addAction(Tr(QStringLiteral("&Print XML")), QKeySequence(Qt::CTRL | Qt::Key_P),
                               this, [this] {
                                 ShowPage(PageXml);
                                 m_xml->PrintClicked();
                               });
  file->addSeparator();
  file->addAction(Tr(QStringLiteral("E&xit")), this, &QWidget::close);

  QMenu* list = menuBar()->addMenu(Tr(QStringLiteral("&MPEG Files")));
  list->setObjectName(QStringLiteral("MenuMpegFiles"));
  QAction* add =
      list->addAction(Tr(QStringLiteral("Add Files")), this, &TCorvidaForm::AddFilesClicked);
  add->setObjectName(QStringLiteral("ActionAddFiles"));
  m_actDelete =
      list->addAction(Tr(QStringLiteral("Delete Selected")), this, &TCorvidaForm::DeleteSelected);
  m_actMoveTo =
      list->addAction(Tr(QStringLiteral("Move to...")), QKeySequence(Qt::CTRL | Qt::Key_M), this,
                      &TCorvidaForm::MoveToClicked);
  m_actClear = list->addAction(Tr(QStringLiteral("Clear")), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                               this, &TCorvidaForm::ClearClicked);
  m_listView->addActions({add, m_actDelete, m_actMoveTo, m_actClear});

  QMenu* options = menuBar()->addMenu(Tr(QStringLiteral("&Options")));
  options->setObjectName(QStringLiteral("MenuOptions"));
  m_actExpert = options->addAction(Tr(QStringLiteral("Expert Mode")));
  m_actExpert->setCheckable(true);
  connect(m_actExpert, &QAction::triggered, this, [this](bool on) { SetExpertMode(on, true); });
  m_actOnTop = options->addAction(FormatS(Tr(QStringLiteral("%s &always on top")), kProduct));
  m_actOnTop->setCheckable(true);
  connect(m_actOnTop, &QAction::toggled, this, [this](bool on) {
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    show();
  });
  m_actRemember =
      options->addAction(FormatS(Tr(QStringLiteral("&Remember %s size and position")), kProduct));
  m_actRemember->setCheckable(true);
  m_languageMenu = menuBar()->addMenu(Tr(QStringLiteral("&Language")));

  QMenu* help = menuBar()->addMenu(Tr(QStringLiteral("&Help")));
  help->setObjectName(QStringLiteral("MenuHelp"));
  m_actSample = help->addAction(Tr(QStringLiteral("Open Sample Project")), this,
                                &TCorvidaForm::OpenSampleProject);
  help->addAction(FormatS(Tr(QStringLiteral("&About %s")), kProduct), this, [this] {
    UserInterface().ShowMessage(
        TMsgKind::Information,
        kProduct + QStringLiteral(" v") + QStringLiteral(CORVIDA_VERSION) + CR + CR +
            Tr(QStringLiteral("Video CD authoring (VCD 1.1, VCD 2.0, SVCD)")));
  });

  QToolBar* bar = addToolBar(Tr(QStringLiteral("Toolbar")));
  bar->setObjectName(QStringLiteral("MainToolbar"));
  bar->setMovable(false);
  bar->addAction(m_actNew);
  bar->addAction(m_actOpen);
  bar->addAction(m_actSave);
  bar->addSeparator();
  add->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  bar->addAction(add);
}

void TCorvidaForm::ConnectList() {
  connect(m_files, &TMpegFiles::OnAddRequest, this, &TCorvidaForm::MpegFilesVcdAddRequest);
  connect(m_files, &TMpegFiles::OnNewNotify, this, [this](TMpegFile* item) {
    SetProjectModified(true);
    if (m_files->Count() == 1) {
      SetVolumeLabel(VolumeLabelFromFirstItem(VolumeLabel(), item->FileName()));
      ListDependentControls();
    }
    // An add batch refreshes the bar when it repaints the list and at its end.
    if (!m_addBatchRunning) RefreshSizeBar();
  });
  connect(m_files, &TMpegFiles::OnDeleteNotify, this, [this] {
    SetProjectModified(true);
    QMetaObject::invokeMethod(
        this,
        [this] {
          RefreshSizeBar();
          ListDependentControls();
        },
        Qt::QueuedConnection);
  });
  connect(m_files, &TMpegFiles::OnMoveNotify, this, [this](int, int to) {
    SetProjectModified(true);
    m_listView->setCurrentIndex(m_model->index(to, 0));
  });
  connect(m_files, &TMpegFiles::OnClearNotify, this, [this] {
    SetProjectModified(true);
    ListDependentControls();
    RefreshSizeBar();
  });
}

void TCorvidaForm::StartUp() {
  if (m_startedUp) return;
  m_startedUp = true;
  RegisterDefaults();
  GuiSettings().Load();
  ReadSettings();
  TranslateAll();
  RebuildLanguageMenu();
  RebuildRecentMenu();
  SetVolumeLabel(CurrentType() == VideoCdType::Svcd10 ? QStringLiteral("SUPER_VIDEOCD")
                                                      : QStringLiteral("VIDEOCD"));
  RefreshFreeSpace();
  SetProjectModified(false);
}

void TCorvidaForm::RegisterDefaults() {
  TSettings& s = GuiSettings();
  struct Default {
    const char* name;
    TSettingType type;
    QVariant value;
  };
  const Default defaults[] = {
      {"VcdType", TSettingType::stString, QStringLiteral("Vcd20")},
      {"TvSystem", TSettingType::stString, QStringLiteral("PAL")},
      {"UsePBC", TSettingType::stBoolean, true},
      {"XmlOnly", TSettingType::stBoolean, false},
      {"PerformComplianceChecks", TSettingType::stBoolean, true},
      {"RelaxAPS", TSettingType::stBoolean, false},
      {"ExpertMode", TSettingType::stBoolean, false},
      {"AlwaysOnTop", TSettingType::stBoolean, false},
      {"RememberSizePosition", TSettingType::stBoolean, true},
      {"LastInputFolder", TSettingType::stString, QString()},
      {"LastOutputFolder", TSettingType::stString, QString()},
      {"NoBadPacketsWarning", TSettingType::stBoolean, false},
      {"DoNotShowHighSvcdBitRateAgain", TSettingType::stBoolean, false},
      {"LastTempFolder", TSettingType::stString, Folders::DefaultTempFolder()},
      {"Expert_LongBinNameOnly", TSettingType::stBoolean, false},
      {"DisplayXmlInColor", TSettingType::stBoolean, false},
      {"WindowGeometry", TSettingType::stString, QString()},
  };
  for (const Default& d : defaults)
    s.Declare(QLatin1String(d.name), d.type, TSettingStorage::ssIniFile, d.value);
  s.Declare(QStringLiteral("MRUList"), TSettingType::stString, TSettingStorage::ssIniFile,
            QString());
  m_xml->AttachSettings(&s);
  m_log->AttachSettings(&s);
}

void TCorvidaForm::ReadSettings() {
  const TSettings& s = GuiSettings();
  m_updatingControls = true;
  SetVideoCdType(VideoCdTypeFromSetting(s.GetString(QStringLiteral("VcdType"))));
  SetTvSystem(TvSystemFromText(s.GetString(QStringLiteral("TvSystem"))));
  m_pbc->setChecked(s.GetBool(QStringLiteral("UsePBC")));
  m_xmlOnly->setChecked(s.GetBool(QStringLiteral("XmlOnly")));
  m_compliance->setChecked(s.GetBool(QStringLiteral("PerformComplianceChecks")));
  m_relax->setChecked(s.GetBool(QStringLiteral("RelaxAPS")));
  m_simulate->setChecked(s.GetBool(QStringLiteral("CdWriterSimulate")) ||
                         !s.GetBool(QStringLiteral("CdWriterBurn")));
  m_burn->setChecked(s.GetBool(QStringLiteral("CdWriterBurn")));
  m_copies->setValue(qBound(1, s.GetInt(QStringLiteral("NbCopies")), 9));
  m_actOnTop->setChecked(s.GetBool(QStringLiteral("AlwaysOnTop")));
  m_actRemember->setChecked(s.GetBool(QStringLiteral("RememberSizePosition")));
  m_lastInputFolder = s.GetString(QStringLiteral("LastInputFolder"));
  m_lastOutputFolder = s.GetString(QStringLiteral("LastOutputFolder"));
  m_imageType = CdImageTypeFromText(s.GetString(QStringLiteral("CdImageType")));
  m_recent = s.GetString(QStringLiteral("MRUList")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  m_updatingControls = false;
  TypeChanged(false);
  SetExpertMode(s.GetBool(QStringLiteral("ExpertMode")), false);
  m_xml->ReadSettings();
  RefreshLogOptions();
  if (m_actRemember->isChecked()) {
    const QByteArray geometry =
        QByteArray::fromBase64(s.GetString(QStringLiteral("WindowGeometry")).toLatin1());
    if (!geometry.isEmpty()) restoreGeometry(geometry);
  }
}

void TCorvidaForm::WriteSettings() {
  TSettings& s = GuiSettings();
  s.SetValue(QStringLiteral("VcdType"), VideoCdTypeSettingText(CurrentType()));
  s.SetValue(QStringLiteral("TvSystem"), TvSystemToText(CurrentTvSystem()));
  s.SetValue(QStringLiteral("UsePBC"), m_pbc->isChecked());
  s.SetValue(QStringLiteral("ExpertMode"), m_expertMode);
  if (m_expertMode) {
    s.SetValue(QStringLiteral("XmlOnly"), m_xmlOnly->isChecked());
    s.SetValue(QStringLiteral("PerformComplianceChecks"), m_compliance->isChecked());
    s.SetValue(QStringLiteral("RelaxAPS"), m_relax->isChecked());
  }
  s.SetValue(QStringLiteral("CdWriterSimulate"), m_simulate->isChecked());
  s.SetValue(QStringLiteral("CdWriterBurn"), m_burn->isChecked());
  s.SetValue(QStringLiteral("NbCopies"), m_copies->value());
  s.SetValue(QStringLiteral("AlwaysOnTop"), m_actOnTop->isChecked());
  s.SetValue(QStringLiteral("RememberSizePosition"), m_actRemember->isChecked());
  s.SetValue(QStringLiteral("LastInputFolder"), m_lastInputFolder);
  s.SetValue(QStringLiteral("LastOutputFolder"), m_lastOutputFolder);
  s.SetValue(QStringLiteral("MRUList"), m_recent.join(QLatin1Char('\n')));
  s.SetValue(QStringLiteral("Language"), LanguageDisplayName());
  s.SetValue(QStringLiteral("WindowGeometry"), QString::fromLatin1(saveGeometry().toBase64()));
  m_xml->WriteSettings();
  SoundEvents().WriteSettings(s);
}

void TCorvidaForm::SavePreferences() {
  WriteSettings();
  GuiSettings().Save();
}

void TCorvidaForm::RetranslateCaptions() {
  const QString colon = QStringLiteral(":");
  struct Caption {
    const char* name;
    const char* english;
    bool colon;
  };
  static const Caption captions[] = {
      {"CheckBoxAddPbc", "Interactivity (PlayBack Control)", false},
      {"CheckBoxSimulate", "Simulate", false},
      {"CheckBoxBurn", "Burn", false},
      {"CheckBoxXmlOnly", "Generate the XML file only", false},
      {"CheckBoxPerformSomeComplianceChecks", "Perform some MPEG compliance checks", false},
      {"CheckBoxRelaxAPS", "Relax the APS constraints for chapter entry points (not advised)",
       false},
      {"ButtonAddMpg", "Add Files", false},
      {"ButtonClearAllMpegs", "Clear", false},
      {"ButtonBinBrowse", "Browse", false},
      {"LabelVideoCdType", "VideoCD type", true},
      {"LabelTvSystem", "TV system", true},
      {"LabelVolumeLabel", "Volume label", true},
      {"LabelCdWriter", "CD Writer", true},
      {"LabelCopies", "Copies", true},
  };
  for (const Caption& c : captions) {
    const QString text = Tr(QLatin1String(c.english)) + (c.colon ? colon : QString());
    if (auto* button = findChild<QAbstractButton*>(QLatin1String(c.name)))
      button->setText(text);
    else if (auto* label = findChild<QLabel*>(QLatin1String(c.name)))
      label->setText(text);
  }
  if (!IsRunning()) m_go->setText(Tr(QStringLiteral("Go")));
  m_writer->setItemText(0, Tr(QStringLiteral("No CD writer")));
  m_vcdTabs->setTabText(m_vcdTabs->indexOf(m_mainPage), Tr(QStringLiteral("Main")));
  if (m_logTabs->indexOf(m_log) >= 0)
    m_logTabs->setTabText(m_logTabs->indexOf(m_log), Tr(QStringLiteral("Log")));
  if (m_logTabs->indexOf(m_xml) >= 0)
    m_logTabs->setTabText(m_logTabs->indexOf(m_xml), Tr(QStringLiteral("Xml Viewer")));
  m_leftBar->item(0)->setText(Tr(QStringLiteral("VideoCD")) + QLatin1Char('\n') +
                              Tr(QStringLiteral("Authoring")));
  m_leftBar->item(1)->setText(Tr(QStringLiteral("Log")));
  const QString product = kProduct;
  struct MenuCaption {
    const char* name;
    const char* english;
  };
  static const MenuCaption menus[] = {{"MenuFile", "&File"},
                                      {"MenuMpegFiles", "&MPEG Files"},
                                      {"MenuOptions", "&Options"},
                                      {"MenuHelp", "&Help"}};
  for (const MenuCaption& m : menus)
    if (auto* menu = findChild<QMenu*>(QLatin1String(m.name)))
      menu->setTitle(Tr(QLatin1String(m.english)));
  m_languageMenu->setTitle(Tr(QStringLiteral("&Language")));
  m_recentMenu->setTitle(Tr(QStringLiteral("&Recent Projects")));
  m_actNew->setText(Tr(QStringLiteral("&New Project")));
  m_actOpen->setText(Tr(QStringLiteral("&Open Project...")));
  m_actSave->setText(Tr(QStringLiteral("&Save")));
  m_actSaveAs->setText(Tr(QStringLiteral("Save &as...")));
  m_actPageSetup->setText(Tr(QStringLiteral("Page Se&tup")));
  m_actPrint->setText(Tr(QStringLiteral("&Print XML")));
  m_actDelete->setText(Tr(QStringLiteral("Delete Selected")));
  m_actMoveTo->setText(Tr(QStringLiteral("Move to...")));
  m_actClear->setText(Tr(QStringLiteral("Clear")));
  m_actExpert->setText(Tr(QStringLiteral("Expert Mode")));
  m_actOnTop->setText(FormatS(Tr(QStringLiteral("%s &always on top")), product));
  m_actRemember->setText(FormatS(Tr(QStringLiteral("&Remember %s size and position")), product));
  m_actSample->setText(Tr(QStringLiteral("Open Sample Project")));
  if (auto* add = findChild<QAction*>(QStringLiteral("ActionAddFiles")))
    add->setText(Tr(QStringLiteral("Add Files")));
  TypeChanged(false);
}

void TCorvidaForm::SwitchLanguage(const QString& name) {
  if (name.compare(QLatin1String("English"), Qt::CaseInsensitive) == 0)
    InitLanguage(false);
  else
    InitLanguage(true, {}, true, name);
  SyncToolkitTexts();
  TranslateAll();
  RebuildLanguageMenu();
  SoundEvents().Translate();
}

void TCorvidaForm::TranslateAll() {
  RetranslateCaptions();
  m_log->Translate();
  m_xml->Translate();
  m_listView->EmptyLines = {
      Tr(QStringLiteral("Add here MPEG files compliant with the VideoCD specifications")),
      Tr(QStringLiteral("(MPEG Videos and/or MPEG Pictures and/or MPEG Audio only files [MPEG "
                        "Layer2, not Mp3])")) +
          QLatin1Char('.')};
  // A translation that lost the word MPEG would mislead: the English line stands then.
  if (m_listView->EmptyLines[0].count(QStringLiteral("MPEG")) != 1)
    m_listView->EmptyLines[0] =
        QStringLiteral("Add here MPEG files compliant with the VideoCD specifications.");
  if (m_listView->EmptyLines[1].count(QStringLiteral("MPEG")) != 4)
    m_listView->EmptyLines[1] = QStringLiteral(
        "(MPEG Videos and/or MPEG Pictures and/or MPEG Audio only files [MPEG Layer2, not Mp3]).");
  m_listView->viewport()->update();
  RefreshOutputBox();
  ListDependentControls();
}

void TCorvidaForm::RebuildLanguageMenu() {
  m_languageMenu->clear();
  auto* english = m_languageMenu->addAction(QStringLiteral("English"));
  english->setCheckable(true);
  english->setChecked(LanguageDisplayName() == QLatin1String("English"));
  connect(english, &QAction::triggered, this,
          [this] { SwitchLanguage(QStringLiteral("English")); });
  for (const QString& entry : LanguageList()) {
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
  for (const QString& f : m_recent)
    if (QFileInfo::exists(f) && f.endsWith(QLatin1String(".cpj"), Qt::CaseInsensitive)) kept << f;
  m_recent = kept.mid(0, 8);
  for (const QString& f : m_recent)
    m_recentMenu->addAction(QFileInfo(f).fileName(), this, [this, f] { OpenProject(f); })
        ->setToolTip(f);
  m_recentMenu->setEnabled(!m_recent.isEmpty() && m_uiEnabled);
}

void TCorvidaForm::AddRecent(const QString& fileName) {
  m_recent.removeAll(fileName);
  m_recent.prepend(fileName);
  RebuildRecentMenu();
}

// ---- Main page state --------------------------------------------------------------------

void TCorvidaForm::SetVideoCdType(VideoCdType type) {
  const int index = int(type);
  if (m_type->currentIndex() != index) {
    const bool updating = m_updatingControls;
    m_updatingControls = true;
    m_type->setCurrentIndex(index);
    m_updatingControls = updating;
  }
  if (!m_updatingControls) TypeChanged(false);
}

VideoCdType TCorvidaForm::CurrentType() const {
  const QString text = m_type->currentText();
  if (text == QLatin1String("VCD 1.1")) return VideoCdType::Vcd11;
  if (text == QLatin1String("SVCD 1.0")) return VideoCdType::Svcd10;
  return VideoCdType::Vcd20;
}

void TCorvidaForm::SetTvSystem(TvSystem system) { m_tv->setCurrentIndex(int(system)); }

TvSystem TCorvidaForm::CurrentTvSystem() const { return TvSystemFromText(m_tv->currentText()); }

void TCorvidaForm::SetPbc(bool on) { m_pbc->setChecked(on && m_pbc->isEnabledTo(m_mainPage)); }

// Enabled as the main page sees it: a run locks the whole page without changing the option.
bool TCorvidaForm::PbcOn() const { return m_pbc->isEnabledTo(m_mainPage) && m_pbc->isChecked(); }

void TCorvidaForm::TypeChanged(bool byUser) {
  const VideoCdType type = CurrentType();
  SetCurrentVideoCdType(type);
  const bool wasVcd11 = m_lastType == VideoCdType::Vcd11;
  const bool updating = m_updatingControls;
  m_updatingControls = true;
  if (type == VideoCdType::Vcd11)
    m_pbc->setChecked(false);
  else if (wasVcd11 && byUser)
    m_pbc->setChecked(true);
  m_pbc->setEnabled(type != VideoCdType::Vcd11);
  m_updatingControls = updating;
  const QString label = m_volume->text();
  if (type == VideoCdType::Svcd10 &&
      label.compare(QLatin1String("VIDEOCD"), Qt::CaseInsensitive) == 0)
    m_volume->setText(QStringLiteral("SUPER_VIDEOCD"));
  else if (type != VideoCdType::Svcd10 &&
           label.compare(QLatin1String("SUPER_VIDEOCD"), Qt::CaseInsensitive) == 0)
    m_volume->setText(QStringLiteral("VIDEOCD"));
  m_listHeading->setText(
      FormatS(Tr(QStringLiteral("MPEG%s Video/Picture/Audio files")),
              type == VideoCdType::Svcd10 ? QStringLiteral("2") : QStringLiteral("1")) +
      QLatin1Char(':'));
  m_lastType = type;
  RefreshTabs();
  if (byUser) SetProjectModified(true);
}

void TCorvidaForm::ListDependentControls() {
  const bool empty = m_files->Count() == 0;
  m_type->setEnabled(empty && m_uiEnabled);
  m_tv->setEnabled(empty && m_uiEnabled);
  m_compliance->setEnabled(empty && m_uiEnabled);
  m_relax->setEnabled(empty && m_uiEnabled);
  m_clear->setEnabled(!empty && m_uiEnabled);
  m_actClear->setEnabled(!empty && m_uiEnabled);
  const QString lines = Tr(QStringLiteral("Supports Files Drag'n Drop")) + QLatin1Char('\n') +
                        Tr(QStringLiteral("DEL to remove a File")) + QLatin1Char('\n') +
                        Tr(QStringLiteral("Drag a file to change its position"));
  m_listView->setToolTip(
      empty ? lines
            : Tr(QStringLiteral("Checked means Video (\"Sequence\") / UnChecked means Picture or "
                                "Audio only (\"Segment\")")) +
                  QStringLiteral("\n\n") + lines);
  m_listView->FitColumns();
  if (empty) {
    SetVolumeLabel(CurrentType() == VideoCdType::Svcd10 ? QStringLiteral("SUPER_VIDEOCD")
                                                        : QStringLiteral("VIDEOCD"));
  }
}

void TCorvidaForm::RefreshBurnControls() {
  // No drive is found on this machine yet: recording comes with the disc-recording work.
  const bool writerChosen = m_writer->currentIndex() > 0;
  const bool burnable = writerChosen && !m_xmlOnly->isChecked() &&
                        m_imageType != CdImageType::Toast && !Discovery().VcdxBuild.isEmpty();
  m_burn->setEnabled(burnable);
  m_simulate->setEnabled(burnable);
  m_copies->setEnabled(burnable && m_burn->isChecked());
}

void TCorvidaForm::RefreshOutputBox() {
  const bool xmlOnly = m_xmlOnly->isChecked() && m_expertMode;
  m_outputLabel->setText(
      xmlOnly
          ? FormatS(Tr(QStringLiteral("%s Output File")), QStringLiteral("Xml")) + QLatin1Char(':')
          : FormatS(Tr(QStringLiteral("%s files")), QStringLiteral("CD")) + QLatin1Char(':'));
  QString name = m_output->text().trimmed();
  if (!name.isEmpty()) {
    const QFileInfo info(name);
    name = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') +
           MainOutputExtension(xmlOnly, m_imageType);
    m_output->setText(name);
    m_authoring.OutputName = name;
  }
}

void TCorvidaForm::SetExpertMode(bool on, bool ask) {
  if (!on && m_expertMode && ask) {
    const TMsgButton answer = UserInterface().Ask(
        TMsgKind::Warning,
        Tr(QStringLiteral(
            "Switching to non-expert mode will reset to defaults all \"expert\" options!")) +
            Blanks(8) + CR + CR + Tr(QStringLiteral("Do you want to continue ?")) + Blanks(3),
        TMsgButton::Yes | TMsgButton::No, TMsgButton::No);
    if (answer != TMsgButton::Yes) {
      m_actExpert->setChecked(true);
      return;
    }
  }
  m_expertMode = on;
  m_actExpert->setChecked(on);
  if (!on && m_simulate->isChecked() && m_burn->isChecked()) m_burn->setChecked(false);
  SetOutputName(TempFolder() + QStringLiteral("videocd.bin"));
  m_xmlOnly->setVisible(on);
  m_compliance->setVisible(on);
  m_relax->setVisible(on);
  if (!on) {
    const TSettings& s = GuiSettings();
    const bool updating = m_updatingControls;
    m_updatingControls = true;
    if (s.Find(QStringLiteral("XmlOnly"))) {
      m_xmlOnly->setChecked(s.GetBool(QStringLiteral("XmlOnly")));
      m_compliance->setChecked(s.GetBool(QStringLiteral("PerformComplianceChecks")));
      m_relax->setChecked(s.GetBool(QStringLiteral("RelaxAPS")));
    }
    m_updatingControls = updating;
    if (m_xml->window() != this) DockPage(m_xml, true);
  }
  RefreshOutputBox();
  RefreshBurnControls();
  RefreshTabs();
}

void TCorvidaForm::SetXmlOnly(bool on) { m_xmlOnly->setChecked(on); }

void TCorvidaForm::SetComplianceChecks(bool on) { m_compliance->setChecked(on); }

void TCorvidaForm::SetVolumeLabel(const QString& label) {
  m_volume->setText(label.left(Vcd::MaxVolumeLabelLength));
}

QString TCorvidaForm::VolumeLabel() const { return m_volume->text(); }

void TCorvidaForm::SetOutputName(const QString& name) {
  m_output->setText(name);
  m_authoring.OutputName = name;
  RefreshFreeSpace();
}

QString TCorvidaForm::OutputName() const { return m_authoring.OutputName; }

void TCorvidaForm::SetImageType(CdImageType type) {
  m_imageType = type;
  RefreshBurnControls();
  RefreshOutputBox();
}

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
  const int xmlIndex = m_logTabs->indexOf(m_xml);
  if (xmlIndex >= 0) m_logTabs->setTabVisible(xmlIndex, m_expertMode);
  const bool vcdShown = m_mainTabs->currentWidget() == m_vcdTabs;
  const bool logShown = m_mainTabs->currentWidget() == m_logTabs;
  m_goPanel->setVisible(m_manager.IsRunning() || vcdShown || logShown);
  m_log->SetDisplayed(logShown && m_logTabs->currentWidget() == m_log);
  m_xml->SetDisplayed(logShown && m_logTabs->currentWidget() == m_xml);
  if (vcdShown && m_vcdTabs->currentWidget() == m_mainPage) RefreshFreeSpace();
}

void TCorvidaForm::ShowPage(int code) {
  if (code == PageLogCode || code == PageXml) {
    TCorvidaTabbedForm* page =
        code == PageLogCode ? static_cast<TCorvidaTabbedForm*>(m_log) : m_xml;
    if (page->window() != this) {
      page->window()->raise();
      page->window()->activateWindow();
      return;
    }
    m_leftBar->setCurrentRow(1);
    m_logTabs->setCurrentWidget(page);
  } else {
    m_leftBar->setCurrentRow(0);
    m_vcdTabs->setCurrentWidget(m_mainPage);
  }
  RefreshTabs();
}

void TCorvidaForm::DockPage(TCorvidaTabbedForm* page, bool dock) {
  if (dock) {
    page->setParent(m_logTabs);
    page->setWindowFlags(Qt::Widget);
    const bool isLog = page == m_log;
    m_logTabs->insertTab(isLog ? 0 : 1, page,
                         isLog ? Tr(QStringLiteral("Log")) : Tr(QStringLiteral("Xml Viewer")));
    page->show();
    page->EmbeddedChanged(true);
  } else {
    const int index = m_logTabs->indexOf(page);
    if (index >= 0) m_logTabs->removeTab(index);
    page->setParent(this, Qt::Window);
    page->resize(700, 500);
    page->setWindowTitle(kProduct);
    page->PlaceUndocked();
    page->show();
    page->EmbeddedChanged(false);
  }
  RefreshTabs();
}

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
  m_runBar->setTextVisible(shown && !t.isEmpty());
}

void TCorvidaForm::StartWaiting(const QString& text) {
  m_waitingBar->show();
  SetStatusText(text, true);
  m_runBar->setValue(100);
}

void TCorvidaForm::StopWaiting() {
  m_waitingBar->hide();
  SetStatusText(QString(), false);
}

void TCorvidaForm::RefreshLogOptions() {
  const TSettings& s = GuiSettings();
  m_logWarnings = s.Find(QStringLiteral("LogWarnings")) && s.GetBool(QStringLiteral("LogWarnings"));
  m_logVerbose =
      s.Find(QStringLiteral("Log")) &&
      s.GetString(QStringLiteral("Log")).compare(QLatin1String("Verbose"), Qt::CaseInsensitive) ==
          0;
}

void TCorvidaForm::LogLine(const QString& line) {
  const bool showWarnings = m_logWarnings;
  const bool verbose = m_logVerbose;
  const TLogEntry entry = ClassifyLogLine(line, showWarnings, verbose);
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
  m_mainPage->setEnabled(enabled);
  for (QAction* a : {m_actNew, m_actOpen, m_actSaveAs, m_actExpert, m_actSample})
    a->setEnabled(enabled);
  m_actSave->setEnabled(enabled && !m_projectFileName.isEmpty());
  m_actPrint->setEnabled(enabled && !m_xml->Text().isEmpty());
  m_recentMenu->setEnabled(enabled && !m_recent.isEmpty());
  m_languageMenu->setEnabled(enabled);
  if (enabled) ListDependentControls();
}

void TCorvidaForm::RefreshFreeSpace() {
  m_authoring.RefreshFreeSpace();
  // Reading the mount table is slow: done here, when the output name or the disk changes,
  // not at every size refresh.
  m_driveText.clear();
  const QString out = m_authoring.OutputName;
  const QString drive = out.isEmpty() ? QString() : FreeSpace::MountPoint(out);
  if (!drive.isEmpty()) m_driveText = QStringLiteral(" (") + drive + QLatin1Char(')');
  RefreshSizeBar();
}

void TCorvidaForm::RefreshSizeBar() {
  const TAuthoringInput input = CollectAuthoringInput();
  const TDiscSize size = TAuthoringPreparation::Estimate(*m_files, input);
  const int minutes = size.Minutes;
  m_sizeBar->setRange(0, qMax(80, minutes > 80 ? 100 : 80));
  m_sizeBar->setValue(qMin(minutes, m_sizeBar->maximum()));
  m_sizeBar->setFormat(QStringLiteral("%1 min").arg(minutes));
  QString hint = FormatS(Tr(QStringLiteral("A %s min (at least) CD-R(W) is required")),
                         QString::number(minutes)) +
                 QStringLiteral(".\n\n");
  if (!input.XmlOnly)
    hint += Tr(QStringLiteral("CD image files")) + QStringLiteral(": ") +
            QString::number(size.MegaBytes) + QLatin1Char(' ') + Tr(QStringLiteral("MB")) +
            QLatin1Char('\n');
  const QString& drive = m_driveText;
  if (input.XmlOnly && m_authoring.FreeSpaceMB == 0)
    hint += Tr(QStringLiteral("Available Hard Disk Space")) + drive + QStringLiteral(": ") +
            QString::number(m_authoring.FreeSpaceKB) + QLatin1Char(' ') + Tr(QStringLiteral("KB"));
  else
    hint += Tr(QStringLiteral("Available Hard Disk Space")) + drive + QStringLiteral(": ") +
            QString::number(m_authoring.FreeSpaceMB) + QLatin1Char(' ') + Tr(QStringLiteral("MB"));
  m_sizeBar->setToolTip(hint);
}

TAuthoringInput TCorvidaForm::CollectAuthoringInput() const {
  TAuthoringInput in;
  const TSettings& s = GuiSettings();
  auto flag = [&](const char* name, bool fallback) {
    return s.Find(QLatin1String(name)) ? s.GetBool(QLatin1String(name)) : fallback;
  };
  in.ExpertMode = m_expertMode;
  in.ComplianceChecks = m_compliance->isChecked();
  in.XmlOnly = m_expertMode && m_xmlOnly->isChecked();
  in.CdImageType = m_imageType;
  in.CdImageAs2336 = flag("Use2336BytesForImage", false);
  in.TvSystem = CurrentTvSystem();
  in.PbcEnabled = PbcOn();
  in.VideoCdType = CurrentType();
  in.RelaxedAps = m_relax->isChecked();
  in.VolumeLabel = VolumeLabel();
  in.XmlComments = flag("XmlComments", true);
  in.LogVerbose =
      s.Find(QStringLiteral("Log")) &&
      s.GetString(QStringLiteral("Log")).compare(QLatin1String("Verbose"), Qt::CaseInsensitive) ==
          0;
  in.ImagerVariant = Discovery().ImagerVariant;
  in.MadeWithText = kProduct + QStringLiteral(" v") + QStringLiteral(CORVIDA_VERSION);
  in.SimulateEnabled = m_simulate->isEnabledTo(m_mainPage);
  in.SimulateTicked = m_simulate->isChecked();
  in.BurnEnabled = m_burn->isEnabledTo(m_mainPage);
  in.BurnTicked = m_burn->isChecked();
  in.Copies = m_copies->value();
  in.DeleteImagesSetting = flag("EraseCdImageFiles", true);
  in.DeleteXmlSetting = flag("EraseXmlFile", true);
  in.TempFolder = TempFolder();
  return in;
}

// ---- List commands ----------------------------------------------------------------------

void TCorvidaForm::AddFilesClicked() {
  if (IsRunning()) return;
  const bool svcd = CurrentType() == VideoCdType::Svcd10;
  const QString title =
      svcd ? FormatS(Tr(QStringLiteral("Add %s files")), QStringLiteral("MPEG2")) +
                 QStringLiteral(" (") + Tr(QStringLiteral("for SVCD")) + QLatin1Char(')')
           : FormatS(Tr(QStringLiteral("Add %s files")), QStringLiteral("MPEG1")) +
                 QStringLiteral(" (") + Tr(QStringLiteral("for VCD")) + QLatin1Char(')');
  const QString filter = svcd ? FormatS(Tr(QStringLiteral("%s file")), QStringLiteral("MPEG2")) +
                                    QStringLiteral(" (*.mpg *.mpeg *.m2p *.mmd)")
                              : FormatS(Tr(QStringLiteral("%s file")), QStringLiteral("MPEG1")) +
                                    QStringLiteral(" (*.mpg *.mpeg *.m1p *.mmd)");
  QStringList names = QFileDialog::getOpenFileNames(this, title, m_lastInputFolder, filter);
  if (names.isEmpty()) return;
  names.sort();
  m_lastInputFolder = QFileInfo(names.first()).absolutePath();
  if (!TAuthoringPreparation::Estimate(*m_files, CollectAuthoringInput()).AcceptsNewFiles()) return;
  m_files->RequestAdd(names);
}

void TCorvidaForm::ClearClicked() {
  if (IsRunning() || m_files->Count() == 0) return;
  UserInterface().PlaySoundName(QStringLiteral("SndPleaseConfirm"));
  const TMsgButton answer = UserInterface().Ask(
      TMsgKind::Confirmation, CR + Tr(QStringLiteral("Please confirm...")) + Blanks(7) + CR,
      TMsgButton::Ok | TMsgButton::Cancel, TMsgButton::Ok);
  if (answer == TMsgButton::Ok) m_files->Clear();
}

void TCorvidaForm::MoveToClicked() {
  const QModelIndex current = m_listView->currentIndex();
  if (IsRunning() || !current.isValid() || m_files->Count() <= 1) return;
  bool ok = false;
  const int position = QInputDialog::getInt(this, kProduct, Tr(QStringLiteral("Move to position")),
                                            current.row() + 1, 1, m_files->Count(), 1, &ok);
  if (!ok) return;
  m_files->Move(current.row(), position - 1);
  m_listView->setCurrentIndex(m_model->index(position - 1, 0));
}

void TCorvidaForm::DeleteSelected() {
  const QModelIndex current = m_listView->currentIndex();
  if (IsRunning() || !current.isValid()) return;
  const int row = current.row();
  m_files->Delete(row);
  if (m_files->Count() > 0)
    m_listView->setCurrentIndex(m_model->index(qMin(row, m_files->Count() - 1), 0));
}

QString TCorvidaForm::BrowseOutput(const QString& current, const QString& extension,
                                   const QString& titleWord) {
  QString word = titleWord;
  if (word.isEmpty())
    word = extension == QLatin1String("xml") ? Tr(QStringLiteral("VideoCD XML description"))
                                             : Tr(QStringLiteral("CD Image"));
  QString start = current.isEmpty() ? QStringLiteral("videocd") : current;
  if (!QFileInfo(QFileInfo(start).absolutePath()).isDir() || QFileInfo(start).isRelative())
    start = (m_lastOutputFolder.isEmpty() ? QDir::homePath() : m_lastOutputFolder) +
            QStringLiteral("/videocd.") + extension;
  const QString chosen = QFileDialog::getSaveFileName(
      this, FormatS(Tr(QStringLiteral("Save %s file to")), word), start,
      FormatS(Tr(QStringLiteral("%s file")), word) + QStringLiteral(" (*.") + extension +
          QLatin1Char(')'));
  if (chosen.isEmpty()) return {};
  const QString checked = m_authoring.CheckOutputName(chosen, extension, false);
  if (checked.isEmpty()) return {};
  m_authoring.Checked.Name = checked;
  m_authoring.Checked.Confirmed = true;
  m_lastOutputFolder = QFileInfo(checked).absolutePath();
  return checked;
}

void TCorvidaForm::BrowseOutputClicked() {
  const bool xmlOnly = m_expertMode && m_xmlOnly->isChecked();
  const QString ext = MainOutputExtension(xmlOnly, m_imageType);
  const QString chosen = BrowseOutput(m_authoring.OutputName, ext, QString());
  if (!chosen.isEmpty()) SetOutputName(chosen);
}

// ---- Runs -------------------------------------------------------------------------------

void TCorvidaForm::ButtonGoCancelClick() {
  if (IsRunning()) {
    if (!m_cancelSent) {
      m_cancelSent = true;
      m_manager.Cancel();
    }
    return;
  }
  SavePreferences();
  StartAuthoringRun();
}

void TCorvidaForm::closeEvent(QCloseEvent* event) {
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
  } else if (m_projectModified && m_files->Count() > 0) {
    if (!AskSaveChanges(false)) {
      event->ignore();
      return;
    }
  }
  SavePreferences();
  event->accept();
}

bool TCorvidaForm::AskSaveChanges(bool playSound) {
  if (playSound) UserInterface().PlaySoundName(QStringLiteral("SndPleaseConfirm"));
  const TMsgButton answer = UserInterface().Ask(
      TMsgKind::Information,
      CR + Tr(QStringLiteral("Do you want to save the changes ?")) + Blanks(7) + CR,
      TMsgButton::Yes | TMsgButton::No | TMsgButton::Cancel, TMsgButton::Yes);
  if (answer == TMsgButton::Cancel) return false;
  if (answer == TMsgButton::Yes) return SaveProjectAs();
  return true;
}
