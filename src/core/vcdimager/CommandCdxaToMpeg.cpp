#include "vcdimager/CommandCdxaToMpeg.h"

#include <QFile>
#include <QFileInfo>

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "platform/OverwriteConfirmation.h"
#include "vcdimager/AuthoringPreparation.h"

namespace {

const struct {
  const char* prefix;
  const QString& level;
} kPrefixes[] = {{"**ERROR:", LogLevel::Error},
                 {"--DEBUG:", LogLevel::Debug},
                 {"++ WARN:", LogLevel::Warning},
                 {"INFO:", LogLevel::Information},
                 {"!ASSERT:", LogLevel::Assertion}};

QString WithoutQuotes(QString text) { return text.remove(QLatin1Char('"')); }

void RemoveWritable(const QString& path) {
  const QFileInfo info(path);
  if (info.isFile() && info.isWritable()) QFile::remove(path);
}

}  // namespace

TCommandInterface::TOptions TCommandCdxaToMpeg::ConversionOptions(TCommandFinishedHandler ended,
                                                                  TLogSink sink) {
  TOptions o;
  o.ResetStatusAfter = true;
  o.ReportResult = true;
  o.FinishedHandler = std::move(ended);
  o.Name = Tr(QStringLiteral(".dat to .mpg conversion"));
  o.StartMessage = Tr(QStringLiteral("Please wait")) + QStringLiteral("...");
  o.LogSink = std::move(sink);
  return o;
}

const QStringList& TCommandCdxaToMpeg::InputExtensions() {
  static const QStringList extensions{QStringLiteral("dat"),  QStringLiteral("mmd"),
                                      QStringLiteral("m2p"),  QStringLiteral("m1p"),
                                      QStringLiteral("mpeg"), QStringLiteral("mpg")};
  return extensions;
}

bool TCommandCdxaToMpeg::SameFile(const QString& a, const QString& b) {
  return ComparablePath(a) == ComparablePath(b);
}

TCommandCdxaToMpeg::TCommandCdxaToMpeg(QObject* owner, std::shared_ptr<TDatToMpgParam> parameter,
                                       TOptions options)
    : TCommandVcd(owner, parameter, std::move(options)), m_param(std::move(parameter)) {
  CommandKind = 1;
}

QString TCommandCdxaToMpeg::GetExecutable() {
  return VcdImagerTools::Executable(TVcdTool::CdxaToMpeg, m_flavour);
}

QStringList TCommandCdxaToMpeg::GetParameters() {
  return {VcdImagerTools::ToolPath(m_param->InputFile),
          VcdImagerTools::ToolPath(m_param->OutputFile)};
}

QString TCommandCdxaToMpeg::GetWorkingDirectory() {
  return QFileInfo(m_param->OutputFile).absolutePath();
}

void TCommandCdxaToMpeg::Prepare(bool& ok) {
  ok = false;
  m_notCdxa = false;
  m_param->InputFile = WithoutQuotes(m_param->InputFile);
  if (m_param->InputFile.isEmpty() || !QFileInfo(m_param->InputFile).isFile()) return;
  m_param->OutputFile = WithoutQuotes(m_param->OutputFile);
  if (m_param->OutputFile.isEmpty()) return;
  // Writing the output over the input would destroy the input before it is read.
  if (SameFile(m_param->InputFile, m_param->OutputFile)) {
    UserInterface().ShowMessage(TMsgKind::Error,
                                CR + Tr(QStringLiteral("The files must be different")) + CR);
    return;
  }
  if (!TAuthoringPreparation::PrepareOutputFile(m_param->OutputFile)) return;
  ok = true;
  if (!m_param->ImagerVersionText.isEmpty())
    Log(this, MakeLogTag({}, LogLevel::Information, m_param->ImagerVersionText));
  TCommandVcd::Prepare(ok);
}

void TCommandCdxaToMpeg::FilterLine(QString& line) {
  line = line.trimmed();
  if (line.startsWith(QLatin1String("PROGRES:"), Qt::CaseInsensitive)) line = line.mid(8).trimmed();
  for (const auto& prefix : kPrefixes) {
    if (line.startsWith(QLatin1String(prefix.prefix), Qt::CaseInsensitive)) {
      line = MakeLogTag({}, prefix.level, line.mid(qstrlen(prefix.prefix)).trimmed());
      break;
    }
  }
  if (!IsTag(line, QStringLiteral("log"))) {
    TCommandVcd::FilterLine(line);
    return;
  }
  const QString level = TagAttribute(line, QStringLiteral("level"));
  const QString text = TagText(line, QStringLiteral("log")).trimmed();
  if (level == LogLevel::Information &&
      text.contains(QLatin1String("extraction done"), Qt::CaseInsensitive)) {
    m_status.Infos.append(text);
  } else if (level == LogLevel::Error) {
    m_status.Errors.append(text);
    Failed = true;
  } else if (text.contains(QLatin1String("unknown chunk id"), Qt::CaseInsensitive)) {
    // Not a RIFF file at all: the tool writes an empty output and exits 0.
    m_notCdxa = true;
  } else if (text.contains(QLatin1String("premature end of file"), Qt::CaseInsensitive)) {
    m_status.Errors.append(text);
    Failed = true;
  }
}

void TCommandCdxaToMpeg::Finished(QObject* sender, quint32 exitCode) {
  if (!Cancelled) {
    const QFileInfo out(m_param->OutputFile);
    if (m_notCdxa || !out.isFile() || out.size() == 0) {
      Failed = true;
      m_status.Errors.append(
          m_notCdxa
              ? FormatS(Tr(QStringLiteral("%s is not a RIFF CD-XA (\".dat\") file")),
                        m_param->InputFile)
              : FormatS(Tr(QStringLiteral("Nothing was written to %s")), m_param->OutputFile));
    }
  }
  TCommandVcd::Finished(sender, exitCode);
}

void TCommandCdxaToMpeg::OnSucceeded() {
  WithdrawOverwriteConfirmation(m_param->OutputFile, {QStringLiteral("mpg")});
  m_status.Outcome = m_param->OutputFile;
}

void TCommandCdxaToMpeg::OnFailed() { RemoveWritable(m_param->OutputFile); }

void TCommandCdxaToMpeg::OnCancelled() { RemoveWritable(m_param->OutputFile); }

std::function<void()> TCommandCdxaToMpeg::CleanupAfterStop() {
  return [file = m_param->OutputFile] { RemoveWritable(file); };
}
