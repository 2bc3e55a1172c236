/*
 * Holds the cdrdao drive pages. TPageSettingsCdDrive is the shared base: a drive combo whose entry
 * 0 means no drive, and a driver combo enabled only for a real drive. SetDevices fills the drives
 * from a scan and restores the choice remembered as Base64 of its entry text. OnDriveSelected then
 * chooses the driver remembered for that drive, else the one the driver database proposes, and
 * calls DriverSelected, which the writer page redefines to enable its burn-proof box. The writer
 * page adds speed, buffers and option boxes, from which it builds TCdrDaoSettings and
 * TBurnOptions. TPageSettingsDevices shows the scan result and switches the burning engine for the
 * next start.
 */
#include "settings/PageSettingsCdDrives.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "Version.h"
#include "base/TextHelpers.h"
#include "base/UserInterface.h"
#include "platform/DiscoveryResults.h"
#include "recording/DriverDatabase.h"
#include "settings/Settings.h"
#include "settings/Translate.h"

namespace {

// The writer and reader pages keep their chosen drive under separate keys.
QString SelectedKey(bool writer) {
  return writer ? QStringLiteral("CdWriterSelected") : QStringLiteral("CdReaderSelected");
}

// The entry is trimmed before encoding, so blanks around a drive line do not change the key
// written by WriteSettings and matched by SetDevices.
QString Base64(const QString& text) {
  return QString::fromLatin1(text.trimmed().toUtf8().toBase64());
}

// Matching ignores case and surrounding blanks, and the first match wins: "Generic-MMC " selects
// "generic-mmc". Without a match, the current index is left unchanged.
void SelectText(QComboBox* box, const QString& text) {
  for (int i = 0; i < box->count(); ++i)
    if (box->itemText(i).trimmed().toLower() == text.trimmed().toLower()) {
      box->setCurrentIndex(i);
      return;
    }
}

}  // namespace

QStringList TPageSettingsCdDrive::DriverNames(bool writer) {
  QStringList names = {QStringLiteral(" default"),        QStringLiteral("generic-mmc"),
                       QStringLiteral("generic-mmc-raw"), QStringLiteral("cdd2600"),
                       QStringLiteral("ricoh-mp6200"),    QStringLiteral("sony-cdu920"),
                       QStringLiteral("sony-cdu948"),     QStringLiteral("taiyo-yuden"),
                       QStringLiteral("teac-cdr55"),      QStringLiteral("yamaha-cdr10x")};
  // cdrdao's plextor, plextor-scan and toshiba drivers read only: no choice for a writer.
  if (!writer)
    names << QStringLiteral("plextor") << QStringLiteral("plextor-scan")
          << QStringLiteral("toshiba");
  // The leading blank sorts " default" before every other name, so it is always entry 0;
  // OnDriveSelected relies on this when it resets to index 0.
  names.sort();
  return names;
}

TPageSettingsCdDrive::TPageSettingsCdDrive(bool writer, QWidget* parent)
    : TSettingsPage(parent), m_writer(writer) {
  setObjectName(writer ? QStringLiteral("PageSettingsCdrdaoCdWriter")
                       : QStringLiteral("PageSettingsCdrdaoCdReader"));
  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox(this);
  box->setObjectName(writer ? QStringLiteral("GroupBoxCdWriter")
                            : QStringLiteral("GroupBoxCdReader"));
  auto* form = new QFormLayout(box);
  m_drives = new QComboBox(box);
  m_drives->setObjectName(writer ? QStringLiteral("ComboBoxCdWriter")
                                 : QStringLiteral("ComboBoxCdReader"));
  // Entry 0 stands for "no drive"; DriveSelected, DeviceLine and the driver combo's enabling all
  // test for an index above 0.
  m_drives->addItem(EntryZero());
  m_drivers = new QComboBox(box);
  m_drivers->setObjectName(writer ? QStringLiteral("ComboBoxWriterDriver")
                                  : QStringLiteral("ComboBoxReaderDriver"));
  m_drivers->addItems(DriverNames(writer));
  auto* driveLabel = new QLabel(box);
  driveLabel->setObjectName(writer ? QStringLiteral("LabelCdWriter")
                                   : QStringLiteral("LabelCdReader"));
  auto* driverLabel = new QLabel(box);
  driverLabel->setObjectName(writer ? QStringLiteral("LabelWriterDriver")
                                    : QStringLiteral("LabelReaderDriver"));
  form->addRow(driveLabel, m_drives);
  form->addRow(driverLabel, m_drivers);
  layout->addWidget(box);
  SetCaption(box, writer ? QStringLiteral(" CD Writer ") : QStringLiteral(" CD Reader "));
  SetCaption(driveLabel, writer ? QStringLiteral("Writer") : QStringLiteral("Reader"));
  SetCaption(driverLabel, QStringLiteral("Driver"));
  connect(m_drives, &QComboBox::currentIndexChanged, this, [this](int i) { OnDriveSelected(i); });
  // A driver the user picks is remembered for the drive at once.
  connect(m_drivers, &QComboBox::currentIndexChanged, this, [this] {
    DriverSelected();
    if (DriveSelected())
      TDriverDatabase::RememberDriver(DeviceLine(), m_drivers->currentText(), m_writer);
  });
  // Stays disabled until OnDriveSelected sees a real drive.
  m_drivers->setEnabled(false);
}

QString TPageSettingsCdDrive::EntryZero() const {
  return m_writer ? QStringLiteral("CD Image File Recorder") : QStringLiteral("No CD reader");
}

// An empty combo reports index -1, so it also counts as no drive.
bool TPageSettingsCdDrive::DriveSelected() const { return m_drives->currentIndex() > 0; }

QString TPageSettingsCdDrive::DeviceLine() const {
  return DriveSelected() ? m_drives->currentText() : QString();
}

QString TPageSettingsCdDrive::DeviceNode() const {
  // Keeps the text before the first ": "; "/dev/sr0: Vendor Model" gives "/dev/sr0", and no drive
  // gives empty.
  return DeviceLine().section(QStringLiteral(": "), 0, 0).trimmed();
}

QString TPageSettingsCdDrive::DriverArgument() const {
  return TDriverDatabase::Instance().DriverArgument(DeviceLine(), m_drivers->currentText(), false);
}

void TPageSettingsCdDrive::SetDevices(const QStringList& lines) {
  // With the signals blocked, removing and adding items does not run OnDriveSelected once per
  // item; it is called once at the end instead. The loop keeps entry 0.
  const QSignalBlocker block(m_drives);
  while (m_drives->count() > 1) m_drives->removeItem(1);
  const TDriverDatabase& db = TDriverDatabase::Instance();
  // A writer list keeps the drives the tables do not call readers only.
  for (const QString& line : lines) {
    const QString key = TDriverDatabase::DriveKey(line);
    // The writer list drops a drive only when the tables know it as a reader and not as a writer;
    // unknown drives stay.
    if (m_writer && db.IsKnownReader(key) && !db.IsKnownWriter(key)) continue;
    m_drives->addItem(line);
  }
  // An empty scan leaves this false, so WriteSettings will not replace the remembered choice with
  // entry 0.
  m_devicesListed = !lines.isEmpty();
  // The remembered choice, entry 0 ("CD Image File Recorder", "No CD reader") included, in
  // English or as the language showed it; else the first drive.
  int chosen = -1;
  for (int i = 0; i < m_drives->count() && chosen < 0 && !m_selectedKey.isEmpty(); ++i)
    if (Base64(m_drives->itemText(i)) == m_selectedKey) chosen = i;
  // The remembered choice may be entry 0 in its English text even when the combo shows it
  // otherwise.
  if (chosen < 0 && !m_selectedKey.isEmpty() && Base64(EntryZero()) == m_selectedKey) chosen = 0;
  // Without a remembered choice, or with one no longer listed, the first real drive is taken, or
  // entry 0 when the scan found none.
  if (chosen < 0) chosen = m_drives->count() > 1 ? 1 : 0;
  m_drives->setCurrentIndex(chosen);
  // Cleared so that OnDriveSelected picks the driver afresh after a rescan, even for the same
  // drive line.
  m_lastLine.clear();
  OnDriveSelected(chosen);
}

void TPageSettingsCdDrive::OnDriveSelected(int index) {
  m_drivers->setEnabled(index > 0);
  if (index > 0) {
    const QString line = m_drives->itemText(index).trimmed().toUpper();
    // The driver is picked only when the drive differs from the last real one. Going to entry 0
    // and back to the same drive keeps the user's driver, because index 0 leaves m_lastLine as it
    // is.
    if (line != m_lastLine) {
      QString driver = TDriverDatabase::RememberedDriver(m_drives->itemText(index), m_writer);
      if (driver.isEmpty())
        driver = TDriverDatabase::Instance().DriverForDrive(m_drives->itemText(index), m_writer);
      const QSignalBlocker block(m_drivers);
      // Resetting to " default" first means a driver name that matches no entry yields the default
      // rather than the previous drive's driver.
      m_drivers->setCurrentIndex(0);
      SelectText(m_drivers, driver);
    }
    m_lastLine = line;
  }
  DriverSelected();
  // DriveChanged is emitted for every selection, entry 0 included.
  emit DriveChanged();
}

// The base page has nothing that depends on the driver.
void TPageSettingsCdDrive::DriverSelected() {}

void TPageSettingsCdDrive::RegisterDefaults() {
  TSettingsPage::RegisterDefaults();
  if (m_store)
    m_store->Declare(SelectedKey(m_writer), TSettingType::stString, TSettingStorage::ssIniFile,
                     QString());
}

void TPageSettingsCdDrive::ReadSettings() {
  TSettingsPage::ReadSettings();
  // Only the key is read here; it takes effect at the next SetDevices.
  if (m_store) m_selectedKey = m_store->GetString(SelectedKey(m_writer));
}

void TPageSettingsCdDrive::WriteSettings() {
  TSettingsPage::WriteSettings();
  // Until a scan listed drives the list shows no choice of the user's.
  if (!m_store || !m_devicesListed) return;
  // The Base64 of the shown entry is stored, so entry 0 is remembered as well as real drives.
  m_store->SetValue(SelectedKey(m_writer), Base64(m_drives->currentText()));
  if (DriveSelected())
    TDriverDatabase::RememberDriver(DeviceLine(), m_drivers->currentText(), m_writer);
}

// --- writer ----------------------------------------------------------------------------

TPageSettingsCdWriter::TPageSettingsCdWriter(QWidget* parent) : TPageSettingsCdDrive(true, parent) {
  // The options group is appended to the QVBoxLayout created by the base constructor, which the
  // static casts below rely on.
  auto* options = new QGroupBox(this);
  options->setObjectName(QStringLiteral("GroupBoxWriterOptions"));
  auto* form = new QFormLayout(options);
  m_speed = new QComboBox(options);
  m_speed->setObjectName(QStringLiteral("ComboBoxCdWriterSpeed"));
  m_speed->addItems({QStringLiteral("MAX"), QStringLiteral("32x"), QStringLiteral("24x"),
                     QStringLiteral("20x"), QStringLiteral("16x"), QStringLiteral("12x"),
                     QStringLiteral("10x"), QStringLiteral("8x"), QStringLiteral("6x"),
                     QStringLiteral("4x"), QStringLiteral("2x"), QStringLiteral("1x")});
  m_buffers = new QComboBox(options);
  m_buffers->setObjectName(QStringLiteral("ComboBoxCdWriterBuffer"));
  m_buffers->addItems({QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("128"),
                       QStringLiteral("256"), QStringLiteral("512"), QStringLiteral("1024")});
  auto* speedLabel = new QLabel(options);
  speedLabel->setObjectName(QStringLiteral("LabelCdWriterSpeed"));
  auto* bufferLabel = new QLabel(options);
  bufferLabel->setObjectName(QStringLiteral("LabelCdWriterBuffer"));
  form->addRow(speedLabel, m_speed);
  form->addRow(bufferLabel, m_buffers);
  const auto box = [&](const char* name, const QString& caption, const char* key, bool byDefault) {
    auto* b = new QCheckBox(options);
    b->setObjectName(QLatin1String(name));
    SetCaption(b, caption);
    BindBox(b, QLatin1String(key), byDefault);
    form->addRow(b);
    return b;
  };
  m_overburn = box("CheckBoxOverburn", QStringLiteral("Allow Overburn"), "CdWriterOverburn", false);
  m_burnProof = box("CheckBoxDisableBurnProof",
                    QStringLiteral("Disable BURN Proof (Buffer underrun protection)"),
                    "DisableBurnProof", false);
  m_eject = box("CheckBoxEject", QStringLiteral("Eject CD after writing"), "CdWriterEject", true);
  m_force = box("CheckBoxForce", QStringLiteral("Force Execution"), "CdWriterForce", false);
  m_noReload =
      box("CheckBoxDisableReload", QStringLiteral("Disable disc reload"), "DisableReload", false);
  static_cast<QVBoxLayout*>(layout())->addWidget(options);
  static_cast<QVBoxLayout*>(layout())->addStretch(1);
  SetCaption(options, QStringLiteral(" Options "));
  SetCaption(speedLabel, QStringLiteral("Speed"));
  SetCaption(bufferLabel, QStringLiteral("Buffers"));
  // Speed and buffers are stored as soon as they change, trimmed.
  connect(m_speed, &QComboBox::currentIndexChanged, this,
          [this] { StoreNow(QStringLiteral("CdWriterSpeed"), m_speed->currentText().trimmed()); });
  connect(m_buffers, &QComboBox::currentIndexChanged, this, [this] {
    StoreNow(QStringLiteral("CdWriterBuffer"), m_buffers->currentText().trimmed());
  });
  // The connections already exist, so these default selections also go through StoreNow;
  // ReadSettings may replace them later.
  SelectText(m_speed, QStringLiteral("4x"));
  SelectText(m_buffers, QStringLiteral("512"));
  // Sets the burn-proof box's initial state; with no drive selected yet, it is disabled.
  DriverSelected();
  Translate();
}

void TPageSettingsCdWriter::Translate() {
  TPageSettingsCdDrive::Translate();
  const auto hint = [](const QString& text, std::initializer_list<QWidget*> controls) {
    // findChild can return null, so null controls are skipped.
    for (QWidget* control : controls)
      if (control) control->setToolTip(text);
  };
  hint(Tr(QStringLiteral("Force execution of writing operations")), {m_force});
  hint(Tr(QStringLiteral("A too high speed, even if burn succeeded,^may lead to jurky audio/video "
                         "(S)VCD playback on your DVD Player")),
       {m_speed, findChild<QLabel*>(QStringLiteral("LabelCdWriterSpeed"))});
  hint(FormatS(Tr(QStringLiteral("By default %s will not allow to write more data on a medium than "
                                 "specified by the current medium.^This option allows to ignore "
                                 "this condition.")),
               QStringLiteral(CORVIDA_PRODUCT_NAME)),
       {m_overburn});
  hint(Tr(QStringLiteral("Some drivers may seem to work (burn succeeded)^but may lead to "
                         "unreadable CDR or^jurky audio/video (S)VCD playback on your DVD Player")),
       {m_drivers, findChild<QLabel*>(QStringLiteral("LabelWriterDriver"))});
}

int TPageSettingsCdWriter::SpeedNumber(const QString& entry) { return CdrdaoSpeedNumber(entry); }

void TPageSettingsCdWriter::ReadSettings() {
  TPageSettingsCdDrive::ReadSettings();
  if (!m_store) return;
  // An entry the lists do not hold leaves the selection as it is.
  for (const auto& [box, key] : {std::pair{m_speed, QStringLiteral("CdWriterSpeed")},
                                 std::pair{m_buffers, QStringLiteral("CdWriterBuffer")}})
    if (m_store->Find(key)) SelectText(box, m_store->GetString(key));
}

bool TPageSettingsCdWriter::BurnProofApplies() const {
  // The page's own state, not whether a locked window disables it around it (the start-up
  // scan fills the lists while the window is locked).
  return DriveSelected() && DriverTakesBurnProof(m_drivers->currentText());
}

void TPageSettingsCdWriter::DriverSelected() { m_burnProof->setEnabled(BurnProofApplies()); }

std::shared_ptr<TCdrDaoSettings> TPageSettingsCdWriter::CdrDaoSettings(TSettings* store) const {
  auto s = std::make_shared<TCdrDaoSettings>();
  s->Settings = store;
  // With no drive, only the store is filled in; every writer field keeps its default.
  if (!DriveSelected()) return s;
  s->WriterDevice = DeviceNode();
  s->WriterDriver = DriverArgument();
  s->WriterSpeed = SpeedNumber(m_speed->currentText());
  s->WriterBuffers = CdrdaoBufferCount(m_buffers->currentText());
  s->BurnProofOff = BurnProofApplies() && m_burnProof->isChecked();
  // The version text loses "Cdrdao" (any case), dots and blanks, then is joined with the part of
  // the drive line after its first ": ". For example, "/dev/sr0: Vendor Model" with driver
  // generic-mmc gives "<version>,Vendor Model] [generic-mmc]".
  QString version = Discovery().CdrdaoVersionText;
  version.remove(QStringLiteral("Cdrdao"), Qt::CaseInsensitive);
  version.remove(QLatin1Char('.'));
  version.remove(QLatin1Char(' '));
  s->WriterInfo = version + QLatin1Char(',') +
                  DeviceLine().section(QStringLiteral(": "), 1).trimmed() + QStringLiteral("] [") +
                  m_drivers->currentText().trimmed() + QLatin1Char(']');
  return s;
}

TBurnOptions TPageSettingsCdWriter::BurnChoices() const {
  TBurnOptions o;
  o.Eject = m_eject->isChecked();
  o.Reload = !m_noReload->isChecked();
  o.Overburn = m_overburn->isChecked();
  o.Force = m_force->isChecked();
  // Blanking is confirmed unless the store holds NoBlankWarning set to true; without a store, it
  // is always confirmed.
  o.ConfirmBlank = !(m_store && m_store->Find(QStringLiteral("NoBlankWarning")) &&
                     m_store->GetBool(QStringLiteral("NoBlankWarning")));
  return o;
}

// --- reader ----------------------------------------------------------------------------

TPageSettingsCdReader::TPageSettingsCdReader(QWidget* parent)
    : TPageSettingsCdDrive(false, parent) {
  // The reader page adds only a stretch below the base page's group box.
  static_cast<QVBoxLayout*>(layout())->addStretch(1);
}

// --- devices ---------------------------------------------------------------------------

TPageSettingsDevices::TPageSettingsDevices(QWidget* parent) : TSettingsPage(parent) {
  setObjectName(QStringLiteral("PageSettingsCdrdaoDevices"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(this);
  label->setObjectName(QStringLiteral("LabelDevicesFound"));
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("ListBoxDevices"));
  m_cdrdao = new QLabel(this);
  m_cdrdao->setObjectName(QStringLiteral("LabelCdrdaoVersion"));
  m_problem = new QLabel(this);
  m_problem->setObjectName(QStringLiteral("LabelScanProblem"));
  m_problem->setWordWrap(true);
  m_useCdrdao = new QCheckBox(this);
  m_useCdrdao->setObjectName(QStringLiteral("CheckBoxUseCdrdao"));
  layout->addWidget(label);
  layout->addWidget(m_list, 1);
  layout->addWidget(m_problem);
  layout->addWidget(m_cdrdao);
  layout->addWidget(m_useCdrdao);
  SetCaption(label, QStringLiteral("Drives found:"));
  SetCaption(m_useCdrdao, QStringLiteral("Use the internal burning engine (CDRDAO)"));
  m_cdrdao->setText(Discovery().CdrdaoVersionText);
  // The box shows whether this run burns; clearing it switches burning off from the next
  // start (ForceNoCdrdao), ticking it on again. Without cdrdao there is nothing to switch.
  m_useCdrdao->setChecked(Discovery().BurningEnabled);
  m_useCdrdao->setEnabled(!Discovery().Cdrdao.isEmpty());
  connect(m_useCdrdao, &QCheckBox::clicked, this, &TPageSettingsDevices::UseCdrdaoClicked);
  // This line is shown until SetScanResult replaces it.
  m_list->addItem(QStringLiteral("(scanning...)"));
}

bool TPageSettingsDevices::PresentInTree(const TSettingsTreeFlags& flags) const {
  // The node is shown when a scan found drives or when a cdrdao path was discovered.
  return flags.DevicesFound || !Discovery().Cdrdao.isEmpty();
}

void TPageSettingsDevices::UseCdrdaoClicked(bool on) {
  // The two keys are always written as opposites; the choice takes effect only after a restart, as
  // the messages say.
  StoreNow(QStringLiteral("ForceCdrdao"), on);
  StoreNow(QStringLiteral("ForceNoCdrdao"), !on);
  const QString restart =
      FormatS(
          Tr(QStringLiteral("You need to restart %s in order to take the changes into account")),
          QStringLiteral(CORVIDA_PRODUCT_NAME)) +
      Blanks(5);
  if (on)
    UserInterface().ShowMessage(
        TMsgKind::Warning, CR + Tr(QStringLiteral("Warning: You may experience some problems...")) +
                               Blanks(5) + CR + CR + restart);
  else
    UserInterface().ShowMessage(TMsgKind::Information, CR + restart);
}

void TPageSettingsDevices::SetScanResult(const QStringList& lines, const QString& problem) {
  // Clearing removes "(scanning...)". An empty scan shows "(none)", and an empty problem text
  // leaves the problem label blank.
  m_list->clear();
  m_list->addItems(lines);
  if (lines.isEmpty()) m_list->addItem(QStringLiteral("(none)"));
  m_problem->setText(problem);
}
