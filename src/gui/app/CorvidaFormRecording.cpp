// The window's disc-recording parts: the drive pages, the CD Tools page, the start-up drive
// scan with its watchdog, the writer on the main page and in the status bar.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>

#include "app/CorvidaForm.h"
#include "pages/PageCdTools.h"
#include "pages/PageMain.h"
#include "pages/PageTools.h"
#include "platform/DiscoveryResults.h"
#include "recording/CommandsCd.h"
#include "settings/DlgSettings.h"
#include "settings/PageSettingsCdDrives.h"
#include "settings/Settings.h"
#include "settings/Translate.h"

// Builds the CD Tools page and hands it two callbacks. Drives gives the writer page's cdrdao
// settings and, when a reader drive is selected, the reader's device node and driver. BurnChoices
// forwards to the writer page. The tab starts hidden, and DevicesScanned shows it once at least
// one drive line came back.
void TCorvidaForm::BuildRecordingPages(const TToolsHost& host) {
  TPageCdTools::TDrives drives;
  // The CD Tools page reads from the reader also while no writer is chosen.
  drives.Drives = [this] {
    // Before the scan fills m_devices, or without a writer page, callers still get a
    // default-constructed settings object rather than a null pointer.
    if (!m_cdWriter || m_devices.isEmpty()) return std::make_shared<TCdrDaoSettings>();
    auto s = m_cdWriter->CdrDaoSettings(&GuiSettings());
    if (m_cdReader && m_cdReader->DriveSelected()) {
      s->ReaderDevice = m_cdReader->DeviceNode();
      s->ReaderDriver = m_cdReader->DriverArgument();
    }
    return s;
  };
  drives.BurnChoices = [this] { return BurnChoices(); };
  // A disc is ripped from the reader or the writer chosen in the settings.
  if (m_toolsBuildRip) m_toolsBuildRip->Drives = drives.Drives;
  AddPage(m_toolsTabs, m_cdTools = new TPageCdTools(host, std::move(drives)));
  // Shown once the drive scan found a drive.
  m_toolsTabs->setTabVisible(m_toolsTabs->indexOf(m_cdTools), false);
}

// Unlike the Drives callback, this returns null when no writer drive is selected.
// StartAuthoringRun stores that null as the run's writer, so the run then only builds.
std::shared_ptr<const TCdrDaoSettings> TCorvidaForm::WriterForRun() const {
  if (!m_cdWriter || m_devices.isEmpty() || !m_cdWriter->DriveSelected()) return nullptr;
  auto s = m_cdWriter->CdrDaoSettings(&GuiSettings());
  if (m_cdReader && m_cdReader->DriveSelected()) {
    s->ReaderDevice = m_cdReader->DeviceNode();
    s->ReaderDriver = m_cdReader->DriverArgument();
  }
  return s;
}

TBurnOptions TCorvidaForm::BurnChoices() const {
  // Without a writer page, the choices are a default TBurnOptions.
  return m_cdWriter ? m_cdWriter->BurnChoices() : TBurnOptions();
}

// Runs the cdrdao drive scan through the command manager and ends in DevicesScanned, which sets
// m_deviceScanDone. When burning is off or no cdrdao executable is known, it skips the scan. It
// still reports an empty list with a reason, so the drive pages get set up and the CD Tools tab
// stays hidden.
void TCorvidaForm::StartDeviceScan() {
  if (m_deviceScanDone || !Discovery().BurningEnabled || TCommandCd::CdrdaoExecutable().isEmpty()) {
    // A scan already done is not reported a second time. The reason is "not found" when either the
    // executable path or the discovered cdrdao entry is empty, and "switched off" otherwise.
    if (!m_deviceScanDone)
      DevicesScanned({}, TCommandCd::CdrdaoExecutable().isEmpty() || Discovery().Cdrdao.isEmpty()
                             ? Tr(QStringLiteral("cdrdao was not found: no burning"))
                             : Tr(QStringLiteral("Burning is switched off in the settings")));
    return;
  }
  // This polls every 500 ms until the manager is idle, so the scan never shares the manager with
  // another run.
  if (m_manager.IsRunning()) {
    // Another run first (a project opened at start-up): the scan follows it.
    QTimer::singleShot(500, this, [this] { StartDeviceScan(); });
    return;
  }
  // The scan command fills info, and the completion callback below reads it, so the two share
  // ownership of it.
  auto info = std::make_shared<TCdScanInfo>();
  TCommandInterface::TOptions options =
      TCommandCdScan::ScanOptions([this](QObject*, const QString& line) { LogLine(line); });
  options.ReportResult = false;
  auto* scan = new TCommandCdScan(nullptr, info, std::move(options));
  // This is the watchdog limit for a scan that stops responding.
  scan->HangSeconds = ScanHangSeconds;
  m_manager.RunSimpleCommand(
      scan, TRunSound::None, TRunSound::None, [this, info, scan](TCommandsManager*, bool ok) {
        Q_UNUSED(scan);
        QString problem;
        // On failure, any lines already gathered are dropped. The message names the sysfs folder
        // when the scan flagged it as missing.
        if (!ok) {
          problem = Tr(QStringLiteral("The drive scan failed")) +
                    (info->SysfsMissing ? QStringLiteral(": /sys/bus/scsi/devices") : QString());
        }
        DevicesScanned(ok ? info->DeviceLines : QStringList(), problem);
      });
}

// Records the scan result and spreads it to every page that depends on drives. The m_toolsLinked
// and m_writerLinked flags make the signal connections at most once per window.
void TCorvidaForm::DevicesScanned(const QStringList& lines, const QString& problem) {
  m_deviceScanDone = true;
  m_devices = lines;
  if (!m_toolsLinked && m_cdTools) {
    m_toolsLinked = true;
    // The CD Tools page's drive choices follow the drives chosen in the settings.
    for (TPageSettingsCdDrive* page : {static_cast<TPageSettingsCdDrive*>(m_cdWriter),
                                       static_cast<TPageSettingsCdDrive*>(m_cdReader)})
      if (page)
        connect(page, &TPageSettingsCdDrive::DriveChanged, this, [this] {
          m_cdTools->DrivesChanged();
          if (m_toolsBuildRip) m_toolsBuildRip->DrivesChanged();
          RefreshWriterStatus();
        });
  }
  if (m_cdDevices) m_cdDevices->SetScanResult(lines, problem);
  if (m_cdWriter) m_cdWriter->SetDevices(lines);
  if (m_cdReader) m_cdReader->SetDevices(lines);
  if (m_toolsBuildRip) m_toolsBuildRip->SetDevicesFound(!lines.isEmpty());
  if (m_cdTools) {
    m_cdTools->SetDevicesFound(!lines.isEmpty());
    m_toolsTabs->setTabVisible(m_toolsTabs->indexOf(m_cdTools), !lines.isEmpty());
  }
  if (m_settingsDialog) m_settingsDialog->SetDevicesFound(!lines.isEmpty());
  if (m_main && m_cdWriter) {
    QStringList writers;
    // Index 0 of the writer combo is left out, so the main page's writer index is always the combo
    // index minus one. Combo index 2 becomes main index 1, and combo index 0 becomes -1.
    for (int i = 1; i < m_cdWriter->Drives()->count(); ++i)
      writers << m_cdWriter->Drives()->itemText(i);
    m_main->SetWriters(writers, m_cdWriter->Drives()->currentIndex() - 1);
    if (!m_writerLinked) {
      m_writerLinked = true;
      // The main page's choice goes back to the combo with one added, which mirrors the offset
      // used above.
      connect(m_main, &TPageMain::WriterChosen, this, [this](int index) {
        m_cdWriter->Drives()->setCurrentIndex(index + 1);
        RefreshWriterStatus();
      });
      connect(m_cdWriter, &TPageSettingsCdWriter::DriveChanged, this, [this] {
        m_main->SelectWriter(m_cdWriter->Drives()->currentIndex() - 1);
        RefreshWriterStatus();
      });
    }
  }
  // The warning is logged after every page has taken the empty or partial result.
  if (!problem.isEmpty()) LogLine(QStringLiteral("WARNING: ") + problem);
  RefreshWriterStatus();
}

void TCorvidaForm::ShowDiscInfo() {
  // This does nothing while a run is going on, before any drive was found, or while the CD Tools
  // page refuses disc info from the writer.
  if (!m_cdTools || m_devices.isEmpty() || IsRunning() || !m_cdTools->DiscInfoFromWriterEnabled())
    return;
  m_leftBar->setCurrentRow(2);
  m_toolsTabs->setCurrentWidget(m_cdTools);
  m_cdTools->ShowDiscInfo();
}

// Updates the disc-info action and status panel 2. Before the scan, the panel shows only the
// cdrdao version text. After it, the text becomes "<version> - <writer device node or 'No CD
// writer'>", and the tooltip shows the writer's full device line.
void TCorvidaForm::RefreshWriterStatus() {
  if (m_actDiscInfo)
    m_actDiscInfo->setEnabled(!m_devices.isEmpty() && m_cdTools &&
                              m_cdTools->DiscInfoFromWriterEnabled());
  QLabel* panel = m_statusPanels[2];
  // The action is updated even when this panel does not exist.
  if (!panel) return;
  QString text = Discovery().CdrdaoVersionText;
  if (m_deviceScanDone) {
    const QString writer = m_cdWriter && m_cdWriter->DriveSelected()
                               ? m_cdWriter->DeviceNode()
                               : Tr(QStringLiteral("No CD writer"));
    text += QStringLiteral(" - ") + writer;
    panel->setToolTip(m_cdWriter ? m_cdWriter->DeviceLine() : QString());
  }
  panel->setText(text);
}
