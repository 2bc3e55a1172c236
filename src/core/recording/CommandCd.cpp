#include "recording/CommandCd.h"

#include <QDir>

#include "base/UserInterface.h"
#include "platform/DiscoveryResults.h"
#include "platform/ToolLocator.h"
#include "settings/Settings.h"

namespace {

struct THang {
  TCommandCd::Kind Kind;
  const char* Setting;
  int Seconds;
};

// A write prints its progress every megabyte and a read every second; a full blank prints
// nothing until it ends, which may take the better part of an hour on a slow drive.
THang g_hang[] = {{TCommandCd::Scan, "CdScanHangSeconds", 60},
                  {TCommandCd::DiscInfo, "DiscInfoHangSeconds", 120},
                  {TCommandCd::Blank, "BlankHangSeconds", 3600},
                  {TCommandCd::Read, "ReadCdHangSeconds", 600},
                  {TCommandCd::Write, "WriteHangSeconds", 900},
                  {TCommandCd::Unlock, "UnlockHangSeconds", 60}};

}  // namespace

int TCommandCd::HangSecondsFor(Kind kind) {
  for (const THang& h : g_hang)
    if (h.Kind == kind) return h.Seconds;
  return 0;
}

void TCommandCd::ApplyHangSettings(const TSettings& settings) {
  for (THang& h : g_hang) {
    const QString key = QLatin1String(h.Setting);
    if (settings.Find(key)) h.Seconds = qMax(0, settings.GetInt(key));
  }
}

void TCommandCd::SetKind(Kind kind) {
  CommandKind = kind;
  HangSeconds = HangSecondsFor(kind);
}

TCommandCd::TCommandCd(QObject* owner, std::shared_ptr<TCdrDaoParam> parameter,
                       std::shared_ptr<const TCdrDaoSettings> settings, TOptions options)
    : TCommandGui2Console(owner, parameter, std::move(options)),
      m_cdParam(std::move(parameter)),
      m_settings(std::move(settings)) {
  // A write or a blank stopped halfway ruins the disc: they are not cancelled; the commands
  // that only look at the disc or the drive (scan, disc information, read, unlock) are.
  Cancellable = false;
  m_filter.OnDiscRequired = [] { UserInterface().PlaySoundCode(19); };
}

QString TCommandCd::CdrdaoExecutable() {
  const QString found = Discovery().Cdrdao;
  if (!found.isEmpty()) return found;
  return FindTool(QStringLiteral("CDRDAO"), QStringLiteral("cdrdao"));
}

QString TCommandCd::GetExecutable() {
  const QString exe = CdrdaoExecutable();
  return exe.isEmpty() ? QStringLiteral("cdrdao") : exe;
}

QString TCommandCd::GetWorkingDirectory() { return WorkingFolder(); }

QString TCommandCd::WorkingFolder() const { return QDir::homePath(); }

bool TCommandCd::HasArguments() const { return m_cdParam && m_cdParam->CdrdaoKind != 0; }

QStringList TCommandCd::DriveCommand(const QString& verb, bool fromWriter) const {
  if (!HasArguments() || !m_settings) return {};
  const QStringList device =
      fromWriter ? m_settings->WriterDeviceArgs() : m_settings->ReaderDeviceArgs();
  if (device.isEmpty()) return {};
  return QStringList{verb, QStringLiteral("-v"), QStringLiteral("2")} + device;
}

void TCommandCd::Prepare(bool&) { m_filter.Reset(); }

void TCommandCd::CommonFilter(QString& line) {
  TCommandGui2Console::FilterLine(line);
  if (line.isEmpty()) return;
  m_filter.Filter(line, m_status.Errors);
}

void TCommandCd::FilterLine(QString& line) { CommonFilter(line); }

QString TCommandCd::TransformText(const QString& text) {
  return TCdrDaoLineFilter::TransformText(text);
}
