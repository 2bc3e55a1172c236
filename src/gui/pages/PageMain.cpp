/*
 * Builds the main page: the disc options (type, TV system, PlayBack Control, volume label, writer,
 * simulate, burn, copies, output file), the checkboxes shown only in expert mode, the MPEG list
 * with its actions, and the disc size bar. Changes made by code run with m_updatingControls set,
 * so the widgets' handlers emit ProjectChanged only for user changes. TypeChanged then reapplies
 * everything that depends on the disc type. Notifications from TMpegFiles drive
 * ListDependentControls and RefreshSizeBar, which lock the type and TV system while the list holds
 * files. Settings go through RegisterDefaults, then ReadSettings (which ends with TypeChanged),
 * then WriteSettings; the output box is kept in step with the shell's authoring OutputName.
 */
#include "pages/PageMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "Version.h"
#include "app/CorvidaForm.h"
#include "base/TextHelpers.h"
#include "exec/UserInterface.h"
#include "model/MpegFiles.h"
#include "model/MpegItemModel.h"
#include "model/VolumeLabel.h"
#include "pages/MpegListView.h"
#include "platform/FreeSpace.h"
#include "settings/Settings.h"
#include "settings/Translate.h"
#include "settings/TypedSettings.h"
#include "startup/ToolDiscovery.h"
#include "vcdimager/AuthoringPreparation.h"

namespace {

const QString kProduct = QStringLiteral(CORVIDA_PRODUCT_NAME);
// Labels whose caption is followed by a colon.
struct ColonCaption {
  const char* name;
  const char* english;
};
// Translate finds these labels by object name and appends a colon, so each name must match an
// objectName set in Build.
constexpr ColonCaption kColonCaptions[] = {{"LabelVideoCdType", "VideoCD type"},
                                           {"LabelTvSystem", "TV system"},
                                           {"LabelVolumeLabel", "Volume label"},
                                           {"LabelCdWriter", "CD Writer"},
                                           {"LabelCopies", "Copies"}};

}  // namespace

TPageMain::TPageMain(TCorvidaForm& shell, TMpegFiles& files, QWidget* parent)
    : TCorvidaTabbedForm(parent),
      m_shell(shell),
      m_files(files),
      m_model(new TMpegItemModel(&files, this)) {
  setObjectName(QStringLiteral("TabSheetMain"));
  // When the theme has no icon under the requested name, the generic video icon from the theme is
  // used instead.
  m_model->SetIconSource([](const QString& name) -> QVariant {
    return QIcon::fromTheme(name, QIcon::fromTheme(QStringLiteral("video-x-generic")));
  });
  Build();
  ConnectList();
}

TPageMain::~TPageMain() {
  // The view goes before the list it shows.
  m_listView->setModel(nullptr);
}

void TPageMain::Build() {
  auto* layout = new QVBoxLayout(this);

  auto* discBox = new QGroupBox(this);
  auto* disc = new QGridLayout(discBox);
  m_type = new QComboBox(discBox);
  m_type->setObjectName(QStringLiteral("ImgComboBoxVideoCdType"));
  // SetVideoCdType selects an entry by int(type), so this order must follow the VideoCdType
  // enumerators; CurrentType reads the choice back by its text.
  m_type->addItems(
      {QStringLiteral("VCD 1.1"), QStringLiteral("VCD 2.0"), QStringLiteral("SVCD 1.0")});
  m_tv = new QComboBox(discBox);
  m_tv->setObjectName(QStringLiteral("ImgComboBox_PAL_NTSC"));
  // SetTvSystem also selects by int(system), so this order must follow TvSystem.
  m_tv->addItems({QStringLiteral("PAL"), QStringLiteral("NTSC")});
  m_pbc = new QCheckBox(discBox);
  m_pbc->setObjectName(QStringLiteral("CheckBoxAddPbc"));
  SetCaption(m_pbc, QStringLiteral("Interactivity (PlayBack Control)"));
  m_volume = new QLineEdit(discBox);
  m_volume->setObjectName(QStringLiteral("EditVolumeLabel"));
  // Typing is capped at the label length limit; SetVolumeLabel cuts text set by code to the same
  // limit.
  m_volume->setMaxLength(Vcd::MaxVolumeLabelLength);
  auto label = [&](const char* name) {
    auto* l = new QLabel(discBox);
    l->setObjectName(QLatin1String(name));
    return l;
  };
  QLabel* typeLabel = label("LabelVideoCdType");
  QLabel* tvLabel = label("LabelTvSystem");
  QLabel* volumeLabel = label("LabelVolumeLabel");
  disc->addWidget(typeLabel, 0, 0);
  disc->addWidget(m_type, 0, 1);
  disc->addWidget(tvLabel, 0, 2);
  disc->addWidget(m_tv, 0, 3);
  disc->addWidget(m_pbc, 0, 4);
  disc->addWidget(volumeLabel, 1, 0);
  disc->addWidget(m_volume, 1, 1, 1, 3);
  // Stretching the empty sixth column keeps the disc controls packed to the left.
  disc->setColumnStretch(5, 1);

  m_writer = new QComboBox(discBox);
  m_writer->setObjectName(QStringLiteral("ImgComboBoxCdWriterMain"));
  // Entry 0 stands for "no writer" (its text is set in Translate), and real writers follow from
  // index 1, so a writer number is always the combo index minus one.
  m_writer->addItem(QString());
  // The combo stays disabled until SetWriters receives at least one writer line.
  m_writer->setEnabled(false);
  m_simulate = new QCheckBox(discBox);
  m_simulate->setObjectName(QStringLiteral("CheckBoxSimulate"));
  SetCaption(m_simulate, QStringLiteral("Simulate"));
  m_burn = new QCheckBox(discBox);
  m_burn->setObjectName(QStringLiteral("CheckBoxBurn"));
  SetCaption(m_burn, QStringLiteral("Burn"));
  m_copies = new QSpinBox(discBox);
  m_copies->setObjectName(QStringLiteral("SpinEditNbCopies"));
  m_copies->setRange(Vcd::MinCopies, Vcd::MaxCopies);
  QLabel* writerLabel = label("LabelCdWriter");
  QLabel* copiesLabel = label("LabelCopies");
  disc->addWidget(writerLabel, 2, 0);
  disc->addWidget(m_writer, 2, 1);
  disc->addWidget(m_simulate, 2, 2);
  disc->addWidget(m_burn, 2, 3);
  auto* copies = new QHBoxLayout;
  copies->addWidget(copiesLabel);
  copies->addWidget(m_copies);
  disc->addLayout(copies, 2, 4);

  m_outputLabel = label("LabelOutputFile");
  m_output = new QLineEdit(discBox);
  m_output->setObjectName(QStringLiteral("EditBinCueFilename"));
  m_browse = new QPushButton(discBox);
  m_browse->setObjectName(QStringLiteral("ButtonBinBrowse"));
  SetCaption(m_browse, QStringLiteral("Browse"));
  disc->addWidget(m_outputLabel, 3, 0);
  disc->addWidget(m_output, 3, 1, 1, 4);
  disc->addWidget(m_browse, 3, 5);
  layout->addWidget(discBox);

  auto* expert = new QHBoxLayout;
  m_xmlOnly = new QCheckBox(this);
  m_xmlOnly->setObjectName(QStringLiteral("CheckBoxXmlOnly"));
  SetCaption(m_xmlOnly, QStringLiteral("Generate the XML file only"));
  m_compliance = new QCheckBox(this);
  m_compliance->setObjectName(QStringLiteral("CheckBoxPerformSomeComplianceChecks"));
  SetCaption(m_compliance, QStringLiteral("Perform some MPEG compliance checks"));
  m_relax = new QCheckBox(this);
  m_relax->setObjectName(QStringLiteral("CheckBoxRelaxAPS"));
  SetCaption(m_relax,
             QStringLiteral("Relax the APS constraints for chapter entry points (not advised)"));
  expert->addWidget(m_xmlOnly);
  expert->addWidget(m_compliance);
  expert->addWidget(m_relax);
  expert->addStretch();
  layout->addLayout(expert);

  m_listHeading = new QLabel(this);
  m_listHeading->setObjectName(QStringLiteral("LabelMpegFiles"));
  layout->addWidget(m_listHeading);
  m_listView = new TMpegListView(this);
  m_listView->setModel(m_model);
  m_listView->setContextMenuPolicy(Qt::ActionsContextMenu);
  layout->addWidget(m_listView, 1);

  auto* buttons = new QHBoxLayout;
  m_addFiles =
      new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QString(), this);
  m_addFiles->setObjectName(QStringLiteral("ButtonAddMpg"));
  SetCaption(m_addFiles, QStringLiteral("Add Files"));
  m_clear = new QPushButton(style()->standardIcon(QStyle::SP_DialogResetButton), QString(), this);
  m_clear->setObjectName(QStringLiteral("ButtonClearAllMpegs"));
  SetCaption(m_clear, QStringLiteral("Clear"));
  buttons->addWidget(m_addFiles);
  buttons->addWidget(m_clear);
  m_sizeBar = new QProgressBar(this);
  m_sizeBar->setObjectName(QStringLiteral("CdrBar"));
  m_sizeBar->setRange(0, 100);
  // RefreshSizeBar replaces this format with the actual minute count.
  m_sizeBar->setFormat(QStringLiteral("%v min"));
  buttons->addWidget(m_sizeBar, 1);
  layout->addLayout(buttons);

  // Each action gets an object name for translation, a caption, an optional shortcut and a
  // connection to one of the page's slots.
  auto action = [this](const char* name, const char* english, const QKeySequence& key,
                       void (TPageMain::*slot)()) {
    auto* a = new QAction(this);
    a->setObjectName(QLatin1String(name));
    SetCaption(a, QLatin1String(english));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  m_actAdd = action("ActionAddFiles", "Add Files", {}, &TPageMain::AddFilesClicked);
  m_actAdd->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  m_actDelete = action("ActionDeleteSelected", "Delete Selected", {}, &TPageMain::DeleteSelected);
  m_actMoveTo = action("ActionMoveTo", "Move to...", QKeySequence(Qt::CTRL | Qt::Key_M),
                       &TPageMain::MoveToClicked);
  m_actClear = action("ActionClear", "Clear", QKeySequence(Qt::CTRL | Qt::Key_Delete),
                      &TPageMain::ClearClicked);
  // With ActionsContextMenu, the list's context menu shows exactly these four actions.
  m_listView->addActions(ListActions());

  // The guard keeps index changes made by code (ReadSettings, SetVideoCdType) from counting as a
  // user change of type.
  connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
    if (!m_updatingControls) TypeChanged(true);
  });
  connect(m_tv, &QComboBox::currentIndexChanged, this, [this] {
    if (!m_updatingControls) emit ProjectChanged();
  });
  connect(m_pbc, &QCheckBox::toggled, this, [this] {
    if (m_updatingControls) return;
    // InteractivityChanged goes out before ProjectChanged, so listeners update PBC-dependent state
    // before the project is marked changed.
    emit InteractivityChanged();
    emit ProjectChanged();
  });
  connect(m_compliance, &QCheckBox::toggled, this, [this] {
    if (!m_updatingControls) emit ProjectChanged();
  });
  connect(m_relax, &QCheckBox::toggled, this, [this] {
    if (!m_updatingControls) emit ProjectChanged();
  });
  // textEdited fires only on typing, so only the user's edits mark the project changed;
  // textChanged fires for every change and always reaches VolumeLabelChanged.
  connect(m_volume, &QLineEdit::textEdited, this, [this] { emit ProjectChanged(); });
  connect(m_volume, &QLineEdit::textChanged, this, &TPageMain::VolumeLabelChanged);
  // A typed label is kept as the user meant it, in the d-characters a disc label is made of.
  connect(m_volume, &QLineEdit::editingFinished, this, [this] {
    const QString typed = ::VolumeLabel::ToDCharacters(m_volume->text());
    if (typed != m_volume->text()) m_volume->setText(typed);
  });
  connect(m_xmlOnly, &QCheckBox::toggled, this, [this] {
    RefreshBurnControls();
    RefreshOutputBox();
  });
  // Outside expert mode, Burn and Simulate exclude each other, and one of them always stays
  // ticked: unticking Burn while Simulate is off ticks Simulate.
  connect(m_burn, &QCheckBox::clicked, this, [this](bool on) {
    if (on && !m_expertMode) m_simulate->setChecked(false);
    if (!on && !m_simulate->isChecked()) m_simulate->setChecked(true);
    RefreshBurnControls();
  });
  connect(m_simulate, &QCheckBox::clicked, this, [this](bool on) {
    if (on && !m_expertMode) m_burn->setChecked(false);
    // Unticking Simulate while Burn is off ticks it again at once, so the click has no effect.
    if (!on && !m_burn->isChecked()) m_simulate->setChecked(true);
    RefreshBurnControls();
  });
  connect(m_output, &QLineEdit::editingFinished, this, [this] {
    // The trimmed text becomes the authoring output name; the free space is then read for the
    // drive it points to.
    m_shell.Authoring().OutputName = m_output->text().trimmed();
    RefreshFreeSpace();
  });
  connect(m_browse, &QPushButton::clicked, this, &TPageMain::BrowseOutputClicked);
  connect(m_addFiles, &QPushButton::clicked, this, &TPageMain::AddFilesClicked);
  connect(m_clear, &QPushButton::clicked, this, &TPageMain::ClearClicked);
  connect(m_listView, &TMpegListView::AddRequested, this, &TPageMain::AddFilesClicked);
  connect(m_listView, &TMpegListView::DeleteRequested, this, &TPageMain::DeleteSelected);
  // The Delete and Move actions follow the selection and every change to the model's rows.
  connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TPageMain::RefreshSelectionActions);
  connect(m_model, &QAbstractItemModel::modelReset, this, &TPageMain::RefreshSelectionActions);
  connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TPageMain::RefreshSelectionActions);
  connect(m_model, &QAbstractItemModel::rowsInserted, this, &TPageMain::RefreshSelectionActions);
}

bool TPageMain::FillVolumeLabelOn() { return TypedSettings::FillVolumeLabel(GuiSettings()); }

void TPageMain::ConnectList() {
  // The first file added may derive the volume label from its file name, and it unlocks the
  // list-dependent controls.
  connect(&m_files, &TMpegFiles::OnNewNotify, this, [this](TMpegFile* item) {
    emit ProjectChanged();
    if (m_files.Count() == 1) {
      SetVolumeLabel(
          ::VolumeLabel::AfterFirstItem(VolumeLabel(), item->FileName(), FillVolumeLabelOn()));
      ListDependentControls();
    }
    // An add batch refreshes the bar when it repaints the list and at its end.
    if (!m_addBatchRunning) RefreshSizeBar();
  });
  connect(&m_files, &TMpegFiles::OnDeleteNotify, this, [this] {
    emit ProjectChanged();
    // Queued, the refresh runs once control returns to the event loop, after the deletion has
    // finished and the count is final.
    QMetaObject::invokeMethod(
        this,
        [this] {
          RefreshSizeBar();
          ListDependentControls();
        },
        Qt::QueuedConnection);
  });
  connect(&m_files, &TMpegFiles::OnMoveNotify, this, [this](int, int to) {
    emit ProjectChanged();
    // The moved file stays selected at its new row.
    m_listView->setCurrentIndex(m_model->index(to, 0));
  });
  connect(&m_files, &TMpegFiles::OnClearNotify, this, [this] {
    emit ProjectChanged();
    ListDependentControls();
    RefreshSizeBar();
  });
}

QList<QAction*> TPageMain::ListActions() const {
  return {m_actAdd, m_actDelete, m_actMoveTo, m_actClear};
}

// While the shell runs a job, every list command below returns without acting.
bool TPageMain::Busy() const { return m_shell.IsRunning(); }

// ---- The page cycle ---------------------------------------------------------------------

void TPageMain::RegisterDefaults() {
  TSettings& s = GuiSettings();
  struct Default {
    const char* name;
    TSettingType type;
    QVariant value;
  };
  // All these values are stored in the ini file; ReadSettings reads them back under the same
  // names.
  const Default defaults[] = {
      {"VcdType", TSettingType::stString, QStringLiteral("Vcd20")},
      {"TvSystem", TSettingType::stString, QStringLiteral("PAL")},
      {"UsePBC", TSettingType::stBoolean, true},
      {"XmlOnly", TSettingType::stBoolean, false},
      {"PerformComplianceChecks", TSettingType::stBoolean, true},
      {"RelaxAPS", TSettingType::stBoolean, false},
      {"LastInputFolder", TSettingType::stString, QString()},
      {"NoBadPacketsWarning", TSettingType::stBoolean, false},
      {"DoNotShowHighSvcdBitRateAgain", TSettingType::stBoolean, false},
  };
  for (const Default& d : defaults)
    s.Declare(QLatin1String(d.name), d.type, TSettingStorage::ssIniFile, d.value);
}

void TPageMain::ReadSettings() {
  const TSettings& s = GuiSettings();
  // The guard stops the setters below from emitting ProjectChanged or calling TypeChanged partway
  // through loading.
  m_updatingControls = true;
  SetVideoCdType(VideoCdTypeFromSetting(s.GetString(QStringLiteral("VcdType"))));
  SetTvSystem(TvSystemFromText(s.GetString(QStringLiteral("TvSystem"))));
  m_pbc->setChecked(s.GetBool(QStringLiteral("UsePBC")));
  m_xmlOnly->setChecked(s.GetBool(QStringLiteral("XmlOnly")));
  m_compliance->setChecked(s.GetBool(QStringLiteral("PerformComplianceChecks")));
  m_relax->setChecked(s.GetBool(QStringLiteral("RelaxAPS")));
  // Simulate is ticked when the stored value says so or when burning is off, so at least one of
  // the two ends up ticked.
  m_simulate->setChecked(s.GetBool(QStringLiteral("CdWriterSimulate")) ||
                         !s.GetBool(QStringLiteral("CdWriterBurn")));
  m_burn->setChecked(s.GetBool(QStringLiteral("CdWriterBurn")));
  // The stored copy count is clamped to 1..9, so a stored 0 becomes 1 and 12 becomes 9.
  m_copies->setValue(qBound(1, s.GetInt(QStringLiteral("NbCopies")), 9));
  m_lastInputFolder = s.GetString(QStringLiteral("LastInputFolder"));
  m_imageType = CdImageTypeFromText(s.GetString(QStringLiteral("CdImageType")));
  m_updatingControls = false;
  // Called after the guard is cleared, with byUser false: it applies the type-dependent PBC state,
  // volume label and list heading without marking the project changed.
  TypeChanged(false);
}

void TPageMain::WriteSettings() {
  TSettings& s = GuiSettings();
  s.SetValue(QStringLiteral("VcdType"), VideoCdTypeSettingText(CurrentType()));
  s.SetValue(QStringLiteral("TvSystem"), TvSystemToText(CurrentTvSystem()));
  s.SetValue(QStringLiteral("UsePBC"), m_pbc->isChecked());
  // The expert options are written only in expert mode; otherwise the stored values are left as
  // they were.
  if (m_expertMode) {
    s.SetValue(QStringLiteral("XmlOnly"), m_xmlOnly->isChecked());
    s.SetValue(QStringLiteral("PerformComplianceChecks"), m_compliance->isChecked());
    s.SetValue(QStringLiteral("RelaxAPS"), m_relax->isChecked());
  }
  s.SetValue(QStringLiteral("CdWriterSimulate"), m_simulate->isChecked());
  s.SetValue(QStringLiteral("CdWriterBurn"), m_burn->isChecked());
  s.SetValue(QStringLiteral("NbCopies"), m_copies->value());
  s.SetValue(QStringLiteral("LastInputFolder"), m_lastInputFolder);
}

void TPageMain::Translate() {
  TCorvidaTabbedForm::Translate();
  for (const ColonCaption& c : kColonCaptions)
    if (auto* l = findChild<QLabel*>(QLatin1String(c.name)))
      l->setText(CaptionOf(l, QLatin1String(c.english)) + QLatin1Char(':'));
  m_writer->setItemText(0, CaptionOf(m_writer, QStringLiteral("No CD writer")));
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
  // The headers are the model's; the view asks again once told they changed.
  emit m_model->headerDataChanged(Qt::Horizontal, 0, m_model->columnCount() - 1);
  // The old guard value is saved and restored, so a call made from inside a guarded block leaves
  // the guard as it found it.
  const bool updating = m_updatingControls;
  m_updatingControls = true;
  TypeChanged(false);
  m_updatingControls = updating;
  RefreshOutputBox();
  ListDependentControls();
}

void TPageMain::changeEvent(QEvent* event) {
  TCorvidaTabbedForm::changeEvent(event);
  // The Delete and Move actions are updated each time the page's enabled state changes.
  if (event->type() == QEvent::EnabledChange) RefreshSelectionActions();
}

// m_enabled is kept apart from the widget state because ListDependentControls and
// RefreshSelectionActions combine it with their own conditions.
void TPageMain::SetPageEnabled(bool enabled) {
  m_enabled = enabled;
  setEnabled(enabled);
  m_actAdd->setEnabled(enabled);
  if (enabled) ListDependentControls();
  RefreshSelectionActions();
}

void TPageMain::ExpertModeChanged(bool on) {
  m_expertMode = on;
  // Leaving expert mode makes Burn and Simulate exclusive again, so Burn is dropped when both are
  // ticked.
  if (!on && m_simulate->isChecked() && m_burn->isChecked()) m_burn->setChecked(false);
  m_xmlOnly->setVisible(on);
  m_compliance->setVisible(on);
  m_relax->setVisible(on);
  // Outside expert mode a run draws its own temporary name, or asks where the image goes: a
  // name typed into the box would be ignored, so the box only shows where the files go.
  m_output->setReadOnly(!on);
  // Outside expert mode, the hidden options go back to their stored values.
  if (!on) ResetExpertOptions();
  RefreshOutputBox();
  RefreshBurnControls();
}

void TPageMain::ResetExpertOptions() {
  const TSettings& s = GuiSettings();
  const bool updating = m_updatingControls;
  m_updatingControls = true;
  // Stored values are used only when XmlOnly is found in the settings; otherwise the three boxes
  // keep their state.
  if (s.Find(QStringLiteral("XmlOnly"))) {
    m_xmlOnly->setChecked(s.GetBool(QStringLiteral("XmlOnly")));
    m_compliance->setChecked(s.GetBool(QStringLiteral("PerformComplianceChecks")));
    m_relax->setChecked(s.GetBool(QStringLiteral("RelaxAPS")));
  }
  m_updatingControls = updating;
}

// ---- Disc state -------------------------------------------------------------------------

void TPageMain::SetVideoCdType(VideoCdType type) {
  const int index = int(type);
  // When the index does change, the guard silences the combo's handler, so TypeChanged runs at
  // most once, from the line below, and with byUser false.
  if (m_type->currentIndex() != index) {
    const bool updating = m_updatingControls;
    m_updatingControls = true;
    m_type->setCurrentIndex(index);
    m_updatingControls = updating;
  }
  if (!m_updatingControls) TypeChanged(false);
}

VideoCdType TPageMain::CurrentType() const {
  const QString text = m_type->currentText();
  // Any other text, including that of VCD 2.0, reads as VCD 2.0.
  if (text == QLatin1String("VCD 1.1")) return VideoCdType::Vcd11;
  if (text == QLatin1String("SVCD 1.0")) return VideoCdType::Svcd10;
  return VideoCdType::Vcd20;
}

void TPageMain::SetTvSystem(TvSystem system) { m_tv->setCurrentIndex(int(system)); }

TvSystem TPageMain::CurrentTvSystem() const { return TvSystemFromText(m_tv->currentText()); }

// PBC is ticked only while its box is enabled (that is, not for VCD 1.1); isEnabledTo(this)
// ignores a page disabled by its parents. SetPbcTicked below ticks it unconditionally.
void TPageMain::SetPbc(bool on) { m_pbc->setChecked(on && m_pbc->isEnabledTo(this)); }

void TPageMain::SetPbcTicked(bool on) { m_pbc->setChecked(on); }

// Enabled as the main page sees it: a run locks the whole page without changing the option.
bool TPageMain::PbcOn() const { return m_pbc->isEnabledTo(this) && m_pbc->isChecked(); }

void TPageMain::SetXmlOnly(bool on) { m_xmlOnly->setChecked(on); }
bool TPageMain::XmlOnlyTicked() const { return m_xmlOnly->isChecked(); }
void TPageMain::SetComplianceChecks(bool on) { m_compliance->setChecked(on); }
bool TPageMain::ComplianceTicked() const { return m_compliance->isChecked(); }
void TPageMain::SetRelaxedAps(bool on) { m_relax->setChecked(on); }
bool TPageMain::RelaxTicked() const { return m_relax->isChecked(); }

void TPageMain::SetVolumeLabel(const QString& label) {
  // Text longer than the limit is cut, keeping its start.
  m_volume->setText(label.left(Vcd::MaxVolumeLabelLength));
}

QString TPageMain::VolumeLabel() const { return m_volume->text(); }

// Unlike ShowOutputName, this also sets the authoring output name and reads the free space for the
// new location.
void TPageMain::SetOutputName(const QString& name) {
  m_output->setText(name);
  m_shell.Authoring().OutputName = name;
  RefreshFreeSpace();
}

void TPageMain::ShowOutputName(const QString& name) { m_output->setText(name); }

QString TPageMain::OutputBoxText() const { return m_output->text(); }

void TPageMain::SetImageType(CdImageType type) {
  m_imageType = type;
  RefreshBurnControls();
  RefreshOutputBox();
}

bool TPageMain::SimulateEnabled() const { return m_simulate->isEnabledTo(this); }
bool TPageMain::SimulateTicked() const { return m_simulate->isChecked(); }
bool TPageMain::BurnEnabled() const { return m_burn->isEnabledTo(this); }
bool TPageMain::BurnTicked() const { return m_burn->isChecked(); }
int TPageMain::Copies() const { return m_copies->value(); }

// Applies the disc type to PBC, the volume label and the list heading. VCD 1.1 forces PBC off and
// disables the box; a user switch away from VCD 1.1 ticks PBC again. The guard around these
// setChecked calls keeps the PBC handler quiet, and InteractivityChanged is emitted once at the
// end instead.
void TPageMain::TypeChanged(bool byUser) {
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
  m_volume->setText(::VolumeLabel::AfterTypeChange(m_volume->text(), type));
  m_listHeading->setText(
      FormatS(Tr(QStringLiteral("MPEG%s Video/Picture/Audio files")),
              type == VideoCdType::Svcd10 ? QStringLiteral("2") : QStringLiteral("1")) +
      QLatin1Char(':'));
  // m_lastType records this type, so the next call can tell whether the type changed away from VCD
  // 1.1.
  m_lastType = type;
  emit InteractivityChanged();
  if (byUser) emit ProjectChanged();
}

void TPageMain::ListDependentControls() {
  // Type, TV system and the compliance options can change only while the list is empty; Clear
  // needs at least one file. Each of these also needs the page to be enabled.
  const bool empty = m_files.Count() == 0;
  m_type->setEnabled(empty && m_enabled);
  m_tv->setEnabled(empty && m_enabled);
  m_compliance->setEnabled(empty && m_enabled);
  m_relax->setEnabled(empty && m_enabled);
  m_clear->setEnabled(!empty && m_enabled);
  m_actClear->setEnabled(!empty && m_enabled);
  const QString lines = Tr(QStringLiteral("Supports Files Drag'n Drop")) + QLatin1Char('\n') +
                        Tr(QStringLiteral("DEL to remove a File")) + QLatin1Char('\n') +
                        Tr(QStringLiteral("Drag a file to change its position"));
  // Once there are files, the tooltip first explains the checkbox (video sequence or segment)
  // before the usage lines.
  m_listView->setToolTip(
      empty ? lines
            : Tr(QStringLiteral("Checked means Video (\"Sequence\") / UnChecked means Picture or "
                                "Audio only (\"Segment\")")) +
                  QStringLiteral("\n\n") + lines);
  m_listView->FitColumns();
  // Emptying the list lets the volume label be reset for the current type.
  if (empty)
    SetVolumeLabel(
        ::VolumeLabel::AfterListEmptied(VolumeLabel(), CurrentType(), FillVolumeLabelOn()));
  RefreshSelectionActions();
  m_shell.RefreshGoButton();
}

void TPageMain::RefreshSelectionActions() {
  const bool selected = SelectedIndex().isValid();
  m_actDelete->setEnabled(m_enabled && selected);
  // Moving needs at least two files.
  m_actMoveTo->setEnabled(m_enabled && selected && m_files.Count() > 1);
}

void TPageMain::SetWriters(const QStringList& lines, int selected) {
  {
    // Blocking signals while refilling keeps WriterChosen from firing for the temporary indexes;
    // the loop keeps entry 0, the "no writer" entry.
    const QSignalBlocker block(m_writer);
    while (m_writer->count() > 1) m_writer->removeItem(1);
    m_writer->addItems(lines);
    // With three writers, selected 2 picks combo index 3; selected -1 or 5 falls back to index 0,
    // no writer.
    m_writer->setCurrentIndex(selected >= 0 && selected < lines.size() ? selected + 1 : 0);
  }
  m_writer->setEnabled(!lines.isEmpty());
  // The handler is connected only on the first call, so later calls do not stack duplicate
  // connections.
  if (!m_writerConnected) {
    m_writerConnected = true;
    connect(m_writer, &QComboBox::currentIndexChanged, this, [this](int index) {
      RefreshBurnControls();
      // A choice of the "no writer" entry reports -1.
      emit WriterChosen(index - 1);
    });
  }
  RefreshBurnControls();
}

void TPageMain::SelectWriter(int selected) {
  const QSignalBlocker block(m_writer);
  // The bound is checked against the combo itself: selected + 1 must be an existing entry, else
  // index 0.
  m_writer->setCurrentIndex(selected >= 0 && selected + 1 < m_writer->count() ? selected + 1 : 0);
  RefreshBurnControls();
}

void TPageMain::RefreshBurnControls() {
  const bool writerChosen = m_writer->currentIndex() > 0;
  // Burning needs a chosen writer, a full image rather than XML only, an image type other than
  // Toast, and a discovered VcdxBuild tool.
  const bool burnable = writerChosen && !m_xmlOnly->isChecked() &&
                        m_imageType != CdImageType::Toast && !Discovery().VcdxBuild.isEmpty();
  m_burn->setEnabled(burnable);
  m_simulate->setEnabled(burnable);
  // The copy count applies only when Burn is ticked.
  m_copies->setEnabled(burnable && m_burn->isChecked());
}

void TPageMain::RefreshOutputBox() {
  // XML-only counts only in expert mode, matching BrowseOutputClicked.
  const bool xmlOnly = m_xmlOnly->isChecked() && m_expertMode;
  m_outputLabel->setText(
      xmlOnly
          ? FormatS(Tr(QStringLiteral("%s Output File")), QStringLiteral("Xml")) + QLatin1Char(':')
          : FormatS(Tr(QStringLiteral("%s files")), QStringLiteral("CD")) + QLatin1Char(':'));
  QString name = m_output->text().trimmed();
  if (!name.isEmpty()) {
    const QFileInfo info(name);
    // Only the extension is replaced: "/tmp/disc.bin" becomes "/tmp/disc.xml" for XML only.
    // completeBaseName drops only the last suffix, so "a.b.cue" keeps "a.b", and a bare "disc"
    // gets the path "." and becomes "./disc." plus the extension.
    name = info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') +
           MainOutputExtension(xmlOnly, m_imageType);
    m_output->setText(name);
    m_shell.Authoring().OutputName = name;
  }
}

void TPageMain::RefreshFreeSpace() {
  TAuthoringPreparation& authoring = m_shell.Authoring();
  authoring.RefreshFreeSpace();
  // Reading the mount table is slow: done here, when the output name or the disk changes,
  // not at every size refresh.
  m_driveText.clear();
  const QString out = authoring.OutputName;
  // No output name means no drive, and the size tooltip then shows no drive in brackets.
  const QString drive = out.isEmpty() ? QString() : FreeSpace::MountPoint(out);
  if (!drive.isEmpty()) m_driveText = QStringLiteral(" (") + drive + QLatin1Char(')');
  RefreshSizeBar();
}

void TPageMain::RefreshSizeBar() {
  const TAuthoringPreparation& authoring = m_shell.Authoring();
  const TAuthoringInput input = m_shell.CollectAuthoringInput();
  const TDiscSize size = TAuthoringPreparation::Estimate(m_files, input);
  const int minutes = size.Minutes;
  // The bar's maximum is 80 minutes up to an 80-minute disc and 100 above it. Example: 74 gives 74
  // of 80, 90 gives 90 of 100, and 120 fills the bar at 100.
  m_sizeBar->setRange(0, qMax(80, minutes > 80 ? 100 : 80));
  m_sizeBar->setValue(qMin(minutes, m_sizeBar->maximum()));
  // The text always shows the real minute count, even when the bar is full.
  m_sizeBar->setFormat(QStringLiteral("%1 min").arg(minutes));
  QString hint = FormatS(Tr(QStringLiteral("A %s min (at least) CD-R(W) is required")),
                         QString::number(minutes)) +
                 QStringLiteral(".\n\n");
  // The image size line is left out when only the XML file is written.
  if (!input.XmlOnly)
    hint += Tr(QStringLiteral("CD image files")) + QStringLiteral(": ") +
            QString::number(size.MegaBytes) + QLatin1Char(' ') + Tr(QStringLiteral("MB")) +
            QLatin1Char('\n');
  const QString& drive = m_driveText;
  if (!authoring.FreeSpaceKnown)
    hint += Tr(QStringLiteral("Available Hard Disk Space")) + drive + QStringLiteral(": ") +
            Tr(QStringLiteral("unknown"));
  else if (input.XmlOnly && authoring.FreeSpaceMB == 0)
    hint += Tr(QStringLiteral("Available Hard Disk Space")) + drive + QStringLiteral(": ") +
            QString::number(authoring.FreeSpaceKB) + QLatin1Char(' ') + Tr(QStringLiteral("KB"));
  else
    hint += Tr(QStringLiteral("Available Hard Disk Space")) + drive + QStringLiteral(": ") +
            QString::number(authoring.FreeSpaceMB) + QLatin1Char(' ') + Tr(QStringLiteral("MB"));
  m_sizeBar->setToolTip(hint);
}

// ---- List commands ----------------------------------------------------------------------

void TPageMain::AddFilesClicked() {
  if (Busy()) return;
  // SVCD takes MPEG2 files (.m2p) and the VCD types MPEG1 files (.m1p); the dialog title and
  // filter follow.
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
  // Files are added in sorted order, and the next dialog opens in the folder of the first one.
  names.sort();
  m_lastInputFolder = QFileInfo(names.first()).absolutePath();
  // The same path as files dropped on the list: the add request checks the disc size.
  m_files.RequestAdd(names);
}

void TPageMain::ClearClicked() {
  if (Busy() || m_files.Count() == 0) return;
  UserInterface().PlaySoundName(QStringLiteral("SndPleaseConfirm"));
  // The confirmation uses OK as its default button; the list is cleared only on OK.
  const TMsgButton answer = UserInterface().Ask(
      TMsgKind::Confirmation, CR + Tr(QStringLiteral("Please confirm...")) + Blanks(7) + CR,
      TMsgButton::Ok | TMsgButton::Cancel, TMsgButton::Ok);
  if (answer == TMsgButton::Ok) m_files.Clear();
}

QModelIndex TPageMain::SelectedIndex() const {
  // Without a selection model no row is selected; otherwise the first selected row counts.
  const QModelIndexList rows = m_listView->selectionModel()
                                   ? m_listView->selectionModel()->selectedRows()
                                   : QModelIndexList();
  return rows.isEmpty() ? QModelIndex() : rows.constFirst();
}

void TPageMain::MoveToClicked() {
  const QModelIndex current = SelectedIndex();
  if (Busy() || !current.isValid() || m_files.Count() <= 1) return;
  bool ok = false;
  // The user sees positions from 1 to the count, starting at the current one; rows are one less.
  const int position = QInputDialog::getInt(this, kProduct, Tr(QStringLiteral("Move to position")),
                                            current.row() + 1, 1, m_files.Count(), 1, &ok);
  if (!ok) return;
  m_files.Move(current.row(), position - 1);
  m_listView->setCurrentIndex(m_model->index(position - 1, 0));
}

void TPageMain::DeleteSelected() {
  const QModelIndex current = SelectedIndex();
  if (Busy() || !current.isValid()) return;
  const int row = current.row();
  m_files.Delete(row);
  if (m_files.Count() > 0)
    m_listView->setCurrentIndex(m_model->index(qMin(row, m_files.Count() - 1), 0));
}

QString TPageMain::BrowseOutput(const QString& current, const QString& extension,
                                const QString& titleWord) {
  TAuthoringPreparation& authoring = m_shell.Authoring();
  QString word = titleWord;
  // Without a given title word, the dialog names an XML description for the xml extension and a CD
  // image for any other.
  if (word.isEmpty())
    word = extension == QLatin1String("xml") ? Tr(QStringLiteral("VideoCD XML description"))
                                             : Tr(QStringLiteral("CD Image"));
  QString start = current.isEmpty() ? QStringLiteral("videocd") : current;
  const QString lastOutputFolder = m_shell.LastOutputFolder();
  // A start name that is relative, or whose folder is not a directory, is replaced by videocd plus
  // the extension in the last output folder, or in the home folder when there is none.
  if (!QFileInfo(QFileInfo(start).absolutePath()).isDir() || QFileInfo(start).isRelative())
    start = (lastOutputFolder.isEmpty() ? QDir::homePath() : lastOutputFolder) +
            QStringLiteral("/videocd.") + extension;
  const QString chosen = QFileDialog::getSaveFileName(
      this, FormatS(Tr(QStringLiteral("Save %s file to")), word), start,
      FormatS(Tr(QStringLiteral("%s file")), word) + QStringLiteral(" (*.") + extension +
          QLatin1Char(')'));
  if (chosen.isEmpty()) return {};
  // An empty result from CheckOutputName means the choice was refused, and nothing is recorded.
  const QString checked = authoring.CheckOutputName(chosen, extension, false);
  if (checked.isEmpty()) return {};
  // The checked name is stored as confirmed, and its folder becomes the last output folder.
  authoring.Checked.Name = checked;
  authoring.Checked.Confirmed = true;
  m_shell.SetLastOutputFolder(QFileInfo(checked).absolutePath());
  return checked;
}

void TPageMain::BrowseOutputClicked() {
  const bool xmlOnly = m_expertMode && m_xmlOnly->isChecked();
  const QString ext = MainOutputExtension(xmlOnly, m_imageType);
  // The dialog starts from the current authoring output name, and a non-empty choice is applied
  // through SetOutputName.
  const QString chosen = BrowseOutput(m_shell.Authoring().OutputName, ext, QString());
  if (!chosen.isEmpty()) SetOutputName(chosen);
}

void TPageMain::SetAddBatchRunning(bool running) {
  // During a batch, drops onto the list are refused and repainting is off; the OnNewNotify handler
  // skips its size refresh. At the end, columns are fitted and the bar is refreshed once.
  m_addBatchRunning = running;
  m_listView->SetDragsAccepted(!running);
  m_listView->setUpdatesEnabled(!running);
  if (!running) {
    m_listView->FitColumns();
    RefreshSizeBar();
  }
}

void TPageMain::ItemAddedDuringBatch(const TMpegFile* item) {
  // Repainting every added still would make a batch of two thousand crawl.
  const int rows = m_files.Count();
  // The repaint interval grows with the list: with 50 rows every 10th add repaints, with 500 every
  // 30th, and above 1000 every 60th. Each video sequence repaints at once.
  const int every = rows <= 100 ? 10 : rows <= 1000 ? 30 : 60;
  if (item->IsSequence() || rows % every == 0) {
    RefreshSizeBar();
    m_listView->setUpdatesEnabled(true);
    m_listView->viewport()->update();
    // Events are processed without user input, so the window paints mid-batch while clicks and
    // keys wait until the batch ends.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_listView->setUpdatesEnabled(false);
  }
}
