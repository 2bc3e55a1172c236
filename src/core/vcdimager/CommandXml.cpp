/*
 * Builds the VideoCD description from the properties in TXmlGenerationInfo and saves it, with no
 * process involved. Launch does the whole job synchronously and always ends by calling Finished
 * with 0 or 1. Messages go through HandleLine like a tool's output: Fail adds an "ERROR: " prefix,
 * which FilterLine strips back off into the status errors. Cancel finishes at once only after the
 * command has executed, and AfterRun deletes the saved file.
 */
#include "vcdimager/CommandXml.h"

#include <QFile>

#include "base/SafeSave.h"
#include "base/Translate.h"
#include "platform/OverwriteConfirmation.h"

namespace {

QString SuccessText() {
  // FilterLine compares lines with exactly this text, so both sides use the same translated
  // string.
  return Tr(QStringLiteral("Internally computed XML generated successfully"));
}
QString ErrorPrefix() { return Tr(QStringLiteral("ERROR")) + QStringLiteral(": "); }

// Lines end with a line feed; a failed write leaves any previous file as it was.
// Empty on success, else the reason.
std::optional<QString> SaveLines(const QString& fileName, const QStringList& lines) {
  QByteArray bytes;
  // Each line, the last included, ends with one line feed; the text is written as UTF-8.
  for (const QString& line : lines) bytes += line.toUtf8() + '\n';
  return SafeSave::WriteFile(fileName, bytes);
}

}  // namespace

TCommandInterface::TOptions TCommandXml::AuthoringOptions(TLogSink sink,
                                                          TCommandFinishedHandler finished) {
  TOptions o;
  o.ResetStatusAfter = true;
  o.ReportResult = true;
  o.FinishedHandler = std::move(finished);
  o.Name = Tr(QStringLiteral("Creation of the XML VideoCD descriptor file"));
  o.StartMessage = Tr(QStringLiteral(
                       "Generating the (internally computed) XML file and preparing its display")) +
                   QStringLiteral("...");
  o.LogSink = std::move(sink);
  return o;
}

TCommandXml::TCommandXml(QObject* owner, std::shared_ptr<TXmlGenerationInfo> info, TOptions options)
    : TCommandInterface(owner, info, std::move(options)), m_info(std::move(info)) {
  CommandKind = 4;
}

// Only a prefixed line or the exact success text reaches the status. For example, "ERROR: bad
// name" records the error "bad name"; any other line is ignored.
void TCommandXml::FilterLine(QString& line) {
  if (line.startsWith(ErrorPrefix()))
    m_status.Errors.append(line.mid(ErrorPrefix().size()));
  else if (line == SuccessText())
    m_status.Infos.append(line);
}

void TCommandXml::Launch(TCommandMemo* memo, TCompletionHandler completion) {
  TCommandInterface::Launch(memo, std::move(completion));
  // The memo, if any, gets the command's name and a blank line before any result.
  if (m_memo) {
    m_memo->AddLine(Name());
    m_memo->AddLine(QString());
  }
  m_status.Executed = true;
  // A cancel that came before Launch finishes the command at once with code 1.
  if (Cancelled) {
    Finished(this, 1);
    return;
  }

  TVcdProperties* properties = m_info ? m_info->Properties.get() : nullptr;
  if (!properties) {
    Fail(
        Tr(QStringLiteral("Unable to generate the internally computed XML file, execution "
                          "aborted...")));
    return;
  }
  // Both hooks run before the file name is checked, so OnXmlGenerated gets the generated text even
  // when the save is refused.
  if (m_info->OnBeforeXml) m_info->OnBeforeXml(this);
  properties->Lines.clear();
  WriteDescription(*properties);
  if (m_info->OnXmlGenerated)
    m_info->OnXmlGenerated(this, properties->Lines.join(QLatin1Char('\n')));

  // A name of only spaces counts as no name.
  if (properties->XmlFileName.trimmed().isEmpty()) {
    Fail(
        Tr(QStringLiteral("Unable to generate the internally computed XML file (bad filename), "
                          "execution aborted...")));
    return;
  }
  if (const auto failure = SaveLines(properties->XmlFileName, properties->Lines)) {
    Fail(Tr(QStringLiteral("Unable to create the new file ")) + QLatin1Char('"') +
         properties->XmlFileName + QLatin1Char('"') + QStringLiteral(" (") + *failure +
         QLatin1Char(')'));
    return;
  }
  HandleLine(this, SuccessText());
  Finished(this, 0);
}

// The message passes through HandleLine with the prefix, so FilterLine records it as an error
// before the status is marked failed and Finished runs with 1.
void TCommandXml::Fail(const QString& message) {
  Failed = true;
  HandleLine(this, ErrorPrefix() + message);
  m_status.SetFailed();
  Finished(this, 1);
}

void TCommandXml::Cancel() {
  // A second cancel, or a cancel after finishing, does nothing. Before execution only the flag is
  // set, and Launch acts on it.
  if (m_status.Finished || Cancelled) return;
  Cancelled = true;
  if (m_status.Executed) Finished(this, 1);
}

void TCommandXml::Terminate() { Cancel(); }

void TCommandXml::AfterRun() {
  const TVcdProperties* properties = m_info ? m_info->Properties.get() : nullptr;
  // An empty file name removes nothing.
  if (properties && !properties->XmlFileName.isEmpty()) QFile::remove(properties->XmlFileName);
}

void TCommandXml::OnSucceeded() {
  if (const TVcdProperties* properties = m_info ? m_info->Properties.get() : nullptr)
    WithdrawOverwriteConfirmation(properties->XmlFileName, {QStringLiteral("xml")});
}
