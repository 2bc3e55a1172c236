#include "vcdimager/CommandVcdXMinfo.h"

#include <QFile>
#include <QFileInfo>

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "base/UserInterface.h"
#include "vcdimager/LoadSaveVCDxmInfo.h"
#include "vcdimager/ParseMpegAnalysis.h"
#include "vcdimager/UsefulMpeg.h"

namespace {

// An attribute of a tool line. The tool writes attribute names in lower case, so the quick
// exact search nearly always finds it; the general reader (which ignores case) is the fallback.
QString Attribute(const QString& line, QLatin1StringView key, const QString& name) {
  const qsizetype at = line.indexOf(key);
  if (at < 0) return TagAttribute(line, name);
  const qsizetype start = at + key.size();
  const qsizetype end = line.indexOf(QLatin1Char('"'), start);
  return (end < 0 ? line.mid(start) : line.mid(start, end - start)).trimmed();
}

// A scan report as vcdxminfo writes it, thousands of times per file:
//   <progress operation="scan" id="PATH" position="N" size="M" />
// read in one pass over the line, each attribute searched from the end of the one before.
// False when the line is not of this form (the general reader then takes it).
struct TScanReport {
  QStringView Operation;
  QStringView Id;
  QStringView Position;
  QStringView Size;
};

bool ReadScanReport(const QString& line, TScanReport& report) {
  // Searched as UTF-16 texts: a Latin-1 needle would be converted at every search.
  static const QString keys[] = {QStringLiteral(" operation=\""), QStringLiteral(" id=\""),
                                 QStringLiteral(" position=\""), QStringLiteral(" size=\"")};
  QStringView* values[] = {&report.Operation, &report.Id, &report.Position, &report.Size};
  const QStringView view(line);
  qsizetype from = 0;
  for (int i = 0; i < 4; ++i) {
    const qsizetype at = view.indexOf(keys[i], from);
    if (at < 0) return false;
    const qsizetype start = at + keys[i].size();
    const qsizetype end = view.indexOf(QLatin1Char('"'), start);
    if (end < 0) return false;
    *values[i] = view.mid(start, end - start).trimmed();
    from = end + 1;
  }
  return true;
}

QString BatchPrefix(int index, int total) {
  return QLatin1Char('[') + QString::number(index) + QLatin1Char('/') + QString::number(total) +
         QStringLiteral("] - ");
}

}  // namespace

TCommandInterface::TOptions TCommandVcdXMinfo::AnalysisOptions(const QString& mpegPath,
                                                               TCommandFinishedHandler finished,
                                                               TLogSink sink) {
  TOptions o;
  o.Name = QStringLiteral("MPEG Analyze: ") + mpegPath;
  o.ResetStatusAfter = true;
  o.ReportResult = false;
  o.FinishedHandler = std::move(finished);
  o.LogSink = std::move(sink);
  return o;
}

bool TCommandVcdXMinfo::IsTooBig(qint64 bytes) { return bytes / 1024 / 1024 > MaximumMiB; }

TCommandVcdXMinfo::TCommandVcdXMinfo(QObject* owner, std::shared_ptr<TMinfoParam> parameter,
                                     TOptions options)
    : TCommandVcd(owner, parameter, std::move(options)), m_param(std::move(parameter)) {
  const QString path = m_param->Item ? m_param->Item->FullPath() : m_param->MpegPath;
  Cancellable = QFileInfo(path.trimmed()).size() >= CancellableFromBytes;
  HangSeconds = DefaultHangSeconds;
}

QString TCommandVcdXMinfo::GetExecutable() {
  // Looked up once per command (the working folder is the tool's folder too).
  if (m_executable.isNull()) {
    m_executable = VcdImagerTools::Executable(TVcdTool::MpegInfo, m_flavour);
    // A tool that is not found is named in the failure, not left blank.
    if (m_executable.isEmpty()) m_executable = VcdImagerTools::ProgramName(TVcdTool::MpegInfo);
  }
  return m_executable;
}

QString TCommandVcdXMinfo::GetWorkingDirectory() {
  const QString tool = GetExecutable();
  return tool.isEmpty() ? QString() : QFileInfo(tool).absolutePath();
}

QStringList TCommandVcdXMinfo::GetParameters() {
  QStringList p{QStringLiteral("-v"), QStringLiteral("-i"), QStringLiteral("-p"),
                QStringLiteral("--gui"), QStringLiteral("-a")};
  if (m_param->RelaxedAps) p << QStringLiteral("--relaxed-aps");
  // The absolute path: a name that starts with "-" must not be read as an option.
  const QString path = m_param->Item ? m_param->Item->FullPath() : m_param->MpegPath.trimmed();
  p << VcdImagerTools::ToolPath(QFileInfo(path).absoluteFilePath());
  return p;
}

void TCommandVcdXMinfo::Waiting(bool on) {
  if (on) {
    m_waitingShown = true;
  } else {
    if (!m_waitingShown) return;
    m_waitingShown = false;
  }
  if (m_param->Environment.WaitingIndicator) m_param->Environment.WaitingIndicator(on);
}

void TCommandVcdXMinfo::Prepare(bool& ok) {
  m_waitingShown = false;
  m_riffSeen = false;
  m_packetTooLong = false;
  m_fromCache = false;
  m_lines.clear();
  m_rawLines.clear();
  m_linesText = 0;
  m_cutOff = false;
  m_parsed = false;
  m_scanId.clear();
  m_scanMessage = QString();
  m_scanLinePrefix.clear();
  m_scanPercent = -1;
  TMinfoParam& p = *m_param;

  // An item handed in belongs to the caller (a project's item restored in place).
  const bool itemMadeHere = !p.Item;
  if (!p.Item) {
    if (p.MpegPath.trimmed().isEmpty()) {
      m_status.SetFailed();
      ok = false;
      return;
    }
    MpegChecks::TNameCheck check = MpegChecks::CheckFileName(p.MpegPath, m_flavour);
    p.Item = std::move(check.Item);
    p.RejectedNotLast = !p.Item && p.Index != p.Total;
    if (!p.Item) {
      m_status.SetFailed();
      ok = false;
      return;
    }
  }
  const QString path = p.Item->FullPath();
  const QFileInfo info(path);

  if (QFileInfo::exists(AnalysisCache::FileName(path, p.RelaxedAps))) {
    if (p.Total > 1 && p.Environment.StatusText) {
      p.Environment.StatusText(BatchPrefix(p.Index, p.Total) +
                               FormatS(Tr(QStringLiteral("Scanning %s")), info.fileName()) +
                               QStringLiteral("..."));
    }
    QStringList cached = AnalysisCache::Load(path, p.RelaxedAps, p.Item->Crc());
    if (!cached.isEmpty()) {
      QStringList raw = cached;
      ParseMpegAnalysis(cached, *p.Item);
      if (p.Item->Analysed()) {
        m_rawLines = std::move(raw);
        m_lines = std::move(cached);
        m_parsed = true;
        m_fromCache = true;
        ok = false;
        m_status.SetSucceeded();
        OnSucceeded();
        return;
      }
      // A cache that does not read as an analysis (an older version stored whatever the
      // tool said) is dropped and the file analysed again.
      p.Item->ClearAnalysis();
      QFile::remove(AnalysisCache::FileName(path, p.RelaxedAps));
    }
  }

  const qint64 size = info.size();
  if (size / 1024 > WaitingAboveKiB) Waiting(true);
  if (IsTooBig(size)) {
    const QString cr = QStringLiteral("\r");
    const QString text =
        QLatin1Char('"') + path + QStringLiteral("\":") + QStringLiteral("    ") + cr + cr +
        QString::number(size / 1024 / 1024) + QLatin1Char(' ') + Tr(QStringLiteral("MB")) +
        QStringLiteral(":    ") + Tr(QStringLiteral("This MPEG file is too big")) +
        QStringLiteral(".      ") + cr + QStringLiteral("    ") +
        Tr(QStringLiteral(
            "Click on the \"Help\" link below to have an example on how to cut MPEG files")) +
        QStringLiteral(".      ");
    TDialogRequest request;
    request.Kind = TMsgKind::Error;
    request.Text = text;
    request.HelpPage = QStringLiteral("Cut");
    UserInterface().ShowDialog(request);
    p.TooBig = true;
    if (itemMadeHere) p.Item.reset();
    Waiting(false);
    m_status.SetFailed();
    ok = false;
    return;
  }
  if (!p.Environment.ImagerVersionText.isEmpty())
    Log(this, MakeLogTag({}, LogLevel::Information, p.Environment.ImagerVersionText));
  TCommandVcd::Prepare(ok);
}

void TCommandVcdXMinfo::InvalidStream(QString& line) {
  if (m_riffSeen) {
    line.clear();
    return;
  }
  const QString cr = QStringLiteral("\r");
  if (m_packetTooLong) {
    // A program stream with packets longer than a sector: a generic multiplexer made it.
    const QString sentence = Tr(QStringLiteral(
        "This MPEG file is a program stream whose packets are too large for a (S)VCD"));
    line = MakeLogTag({}, LogLevel::Assertion, sentence + QLatin1Char('.'));
    m_status.Errors
        << sentence + QLatin1Char('.') + cr << QString()
        << Tr(QStringLiteral(
               "It was made by a generic MPEG multiplexer, not for a VideoCD:^multiplex "
               "or encode it again for a VCD or an SVCD (packets of at most 2324 bytes)")) +
               QLatin1Char('.');
    return;
  }
  const QString format = Tr(QStringLiteral("%s only accepts/analyzes multiplexed program streams"));
  line = MakeLogTag({}, LogLevel::Assertion,
                    FormatS(format, QStringLiteral("GNU VCDImager")) + QLatin1Char('.'));
  m_status.Errors << FormatS(format, QStringLiteral("Corvida")) + QLatin1Char('.') + cr << QString()
                  << Tr(QStringLiteral(
                         "If this file is a working MPEG file,^check first that it is not an "
                         "elementary video or elementary audio stream only,^as a multiplexed "
                         "program stream (video AND audio, or MPEG still, or MPEG Audio only) is "
                         "required")) +
                         QLatin1Char('.');
}

void TCommandVcdXMinfo::FilterLine(QString& line) {
  line = line.trimmed();
  // Most lines are scan progress or analysis elements: they skip the message tests (none of
  // which can match an element the tool writes) and go straight to their place.
  static const QString progressTag = QStringLiteral("<progress ");
  static const QString logTag = QStringLiteral("<log");
  if (line.startsWith(progressTag)) {
    ScanProgress(line);
    return;
  }
  if (line.startsWith(QLatin1Char('<')) && !line.startsWith(logTag)) {
    KeepAnalysisLine(line);
    line.clear();
    return;
  }
  // The message tests search one lower-cased copy of the line (a case-insensitive search per
  // text costs several times more), and the tool lines' rules below share it.
  static const QString riff = QStringLiteral("looks like a riff header");
  static const QString deemedInvalid =
      QStringLiteral("input mpeg stream has been deemed invalid -- aborting");
  static const QString opening = QStringLiteral("trying to open mpeg stream");
  static const QString scanned = QStringLiteral("stream scan completed");
  static const QString tooLong = QStringLiteral("packet length beyond buffer");
  const QString lower = line.toLower();
  if (lower.contains(riff)) {
    m_riffSeen = true;
    const QString invalid =
        Tr(QStringLiteral("Invalid MPEG file, seems to be a \".dat\" file renamed to \".mpg\""));
    const QString advice = Tr(QStringLiteral(
        "Use Cdxa2mpeg in the tools page to try to convert it to a \"true\" Mpeg file"));
    line = MakeLogTag({}, LogLevel::Assertion,
                      invalid + QStringLiteral(". (") + advice + QLatin1Char(')'));
    m_status.Errors << invalid << advice;
  } else if (lower.contains(deemedInvalid)) {
    InvalidStream(line);
  } else if (IsTag(line, QStringLiteral("log")) &&
             (lower.contains(opening) || lower.contains(scanned))) {
    line.clear();
  } else {
    if (lower.contains(tooLong)) m_packetTooLong = true;
    FilterVcdLine(line, lower);
  }
  line = line.trimmed();
  if (line.isEmpty()) return;
  if (IsTag(line, QStringLiteral("corvidaprogress"))) {
    if (m_param->Total > 1) {
      const QString marker = QStringLiteral("message=\"");
      const qsizetype at = line.indexOf(marker);
      if (at >= 0) line.insert(at + marker.size(), BatchPrefix(m_param->Index, m_param->Total));
    }
  } else if (IsTag(line, QStringLiteral("log")) &&
             TagAttribute(line, QStringLiteral("level")) == LogLevel::Assertion) {
    // shown in the log at once
  } else if (line.startsWith(QLatin1Char('<'))) {
    KeepAnalysisLine(line);
    line.clear();
  }
}

QString TCommandVcdXMinfo::AnalysedPath() const {
  return m_param->Item ? m_param->Item->FullPath() : m_param->MpegPath.trimmed();
}

void TCommandVcdXMinfo::KeepAnalysisLine(const QString& line) {
  if (m_cutOff) return;
  m_linesText += line.size();
  if (m_linesText <= AnalysisTextLimit) {
    m_lines.append(line);
    return;
  }
  // The rest is dropped: the run fails whatever the tool's exit code says.
  m_cutOff = true;
  m_lines.clear();
  Failed = true;
  m_status.Errors << FormatS(Tr(QStringLiteral("The output of %s for %s passed %s MB: it was cut "
                                               "off and the analysis is not kept.")),
                             {QStringLiteral("vcdxminfo"), Quoted(AnalysedPath()),
                              QString::number(AnalysisTextLimit / 1024 / 1024)});
}

void TCommandVcdXMinfo::ScanProgress(QString& line) {
  TScanReport report;
  if (ReadScanReport(line, report) &&
      report.Operation.compare(QLatin1String("scan"), Qt::CaseInsensitive) == 0) {
    ScanReport(line, report.Id, report.Position, report.Size);
    return;
  }
  if (Attribute(line, QLatin1StringView(" operation=\""), QStringLiteral("operation"))
          .compare(QLatin1String("scan"), Qt::CaseInsensitive) != 0) {
    ProgressLine(line);
    if (m_param->Total > 1) {
      const QString marker = QStringLiteral("message=\"");
      const qsizetype at = line.indexOf(marker);
      if (at >= 0) line.insert(at + marker.size(), BatchPrefix(m_param->Index, m_param->Total));
    }
    return;
  }
  const QString id = Attribute(line, QLatin1StringView(" id=\""), QStringLiteral("id"));
  const QString position =
      Attribute(line, QLatin1StringView(" position=\""), QStringLiteral("position"));
  const QString size = Attribute(line, QLatin1StringView(" size=\""), QStringLiteral("size"));
  ScanReport(line, id, position, size);
}

void TCommandVcdXMinfo::ScanReport(QString& line, QStringView id, QStringView position,
                                   QStringView size) {
  // A scan reports its position thousands of times for a large file: the message is made once
  // per file, and a report that does not move the bar is dropped.
  if (m_scanMessage.isNull() || id != m_scanId) {
    m_scanId = id.toString();
    QString name = m_scanId;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    m_scanMessage = FormatS(Tr(QStringLiteral("Scanning %s")), name) + QStringLiteral("...");
    if (m_param->Total > 1) m_scanMessage.prepend(BatchPrefix(m_param->Index, m_param->Total));
    m_scanLinePrefix = ProgressLinePrefix(m_scanMessage);
    m_scanPercent = -1;
  }
  const int percent = ProgressPercent(position, size, 0);
  if (percent == m_scanPercent) {
    line.clear();
    return;
  }
  m_scanPercent = percent;
  line = MakeProgressLineFrom(m_scanLinePrefix, percent);
}

void TCommandVcdXMinfo::OnSucceeded() {
  TMinfoParam& p = *m_param;
  if (p.Item) {
    const QString path = p.Item->FullPath();
    // Stored only after a real run; a folder that cannot be written just means no cache.
    // Only an analysis that parsed is stored.
    if (!m_parsed) {
      m_rawLines = m_lines;
      ParseMpegAnalysis(m_lines, *p.Item);
      m_parsed = true;
    }
    if (!m_fromCache && p.Item->Analysed() && !p.Environment.NoMpegAnalyseStorage &&
        !m_rawLines.isEmpty() && QFileInfo::exists(path))
      AnalysisCache::Save(path, p.RelaxedAps, m_rawLines, p.Item->Crc(), p.Item->RealFileSize());
    if (p.KeepLines) p.AnalysisLines = m_rawLines;
    if (!p.Quiet) {
      for (const QString& line : m_lines)
        if (!line.trimmed().isEmpty()) Log(this, line);
    }
  }
  m_lines.clear();
  m_rawLines.clear();
  Waiting(false);
  SetResultTexts();
}

QStringList TCommandVcdXMinfo::MissingResult() {
  TMinfoParam& p = *m_param;
  if (!p.Item || m_parsed) return {};
  m_rawLines = m_lines;
  ParseMpegAnalysis(m_lines, *p.Item);
  m_parsed = true;
  if (p.Item->Analysed()) return {};
  // The tool said it succeeded, but what it wrote is no analysis.
  return {FormatS(Tr(QStringLiteral("%s ended without error, but its output for %s is not an "
                                    "analysis that can be read.")),
                  {QStringLiteral("vcdxminfo"), Quoted(p.Item->FullPath())})};
}

void TCommandVcdXMinfo::OnFailed() {
  Waiting(false);
  if (m_param->Item) m_param->Item->ClearAnalysis();
  m_lines.clear();
  m_rawLines.clear();
  SetResultTexts();
}

void TCommandVcdXMinfo::OnCancelled() {
  Waiting(false);
  if (m_param->Item) m_param->Item->ClearAnalysis();
  m_lines.clear();
  SetResultTexts();
}

void TCommandVcdXMinfo::SetResultTexts() {
  TMinfoParam& p = *m_param;
  const QString name = p.Item ? p.Item->FileName() : QFileInfo(p.MpegPath.trimmed()).fileName();
  p.SuccessText.clear();
  p.FailureText.clear();
  p.WarningsText.clear();
  if (m_status.IsSucceeded()) {
    const QString sentence = Tr(QStringLiteral("\"%s\" analyse succeeded")) + QLatin1Char('.');
    p.SuccessText = m_status.Infos.isEmpty() ? FormatS(sentence, name)
                                             : m_status.FormatInfos(sentence, name, true);
  }
  if (m_status.Finished) p.WarningsText = m_status.FormatWarnings();
  if (m_status.IsFailed()) {
    const QString sentence = Tr(QStringLiteral("\"%s\" analyse failed"));
    p.FailureText = m_status.Errors.isEmpty()
                        ? FormatS(sentence, name)
                        : m_status.FormatErrors(sentence + QStringLiteral(":\r"), name, false);
  }
}

TCommandVcdXMinfo* MakeAnalysisCommand(std::shared_ptr<TMinfoParam> param,
                                       TCommandFinishedHandler finished, TLogSink sink,
                                       QObject* owner) {
  const QString path = param->Item ? param->Item->FullPath() : param->MpegPath;
  return new TCommandVcdXMinfo(
      owner, param, TCommandVcdXMinfo::AnalysisOptions(path, std::move(finished), std::move(sink)));
}

QList<TCommandInterface*> MakeAnalysisBatch(const QStringList& files, bool relaxedAps,
                                            const TMinfoEnvironment& environment,
                                            TCommandFinishedHandler finished, TLogSink sink) {
  QList<TCommandInterface*> commands;
  const int total = static_cast<int>(files.size());
  for (int i = 0; i < total; ++i) {
    auto param = std::make_shared<TMinfoParam>();
    param->MpegPath = files[i];
    param->RelaxedAps = relaxedAps;
    param->Index = i + 1;
    param->Total = total;
    param->Environment = environment;
    commands << MakeAnalysisCommand(param, finished, sink);
  }
  return commands;
}
