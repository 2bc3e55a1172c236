#include "recording/CommandCd.h"

#include <QDir>

#include "base/UserInterface.h"
#include "platform/DiscoveryResults.h"
#include "platform/ToolLocator.h"

TCommandCd::TCommandCd(QObject* owner, std::shared_ptr<TCdrDaoParam> parameter,
                       std::shared_ptr<const TCdrDaoSettings> settings, TOptions options)
    : TCommandGui2Console(owner, parameter, std::move(options)),
      m_cdParam(std::move(parameter)),
      m_settings(std::move(settings)) {
  // Only a disc read may be cancelled; a write or a blank stopped halfway ruins the disc.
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
