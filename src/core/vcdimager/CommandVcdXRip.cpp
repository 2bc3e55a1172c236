/*
 * Runs vcdxrip on a VideoCD image to write a description and, unless only the description is asked
 * for, the extracted sequences, segments and files. Prepare clears earlier results and opens a
 * staging folder, which becomes both the tool's working folder and the folder of the -o path.
 * GetParameters builds the command line from TRipParam. FilterLine turns the tool's output into
 * status infos and errors, and Finished fails a run whose staged description is missing or empty.
 * MissingResult commits the staging folder and records the names it put in place, which
 * OnSucceeded uses to fill ExtractedFiles; a failure or cancel discards the staging folder and may
 * delete the image.
 */
#include "vcdimager/CommandVcdXRip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "platform/OverwriteConfirmation.h"
#include "vcdimager/AuthoringPreparation.h"

namespace {

// A case-insensitive substring test, used by every output check below.
bool Has(const QString& text, const char* what) {
  return text.contains(QLatin1String(what), Qt::CaseInsensitive);
}

// A sector-mode mismatch: VCDImager 2.0.1 reports it as an unreadable volume descriptor or
// an unknown INFO signature (older versions said "unexpected descriptor type").
bool IsSectorModeSymptom(const QString& text) {
  // Any one of the four phrases is enough, in any letter case.
  return Has(text, "unexpected descriptor type") || Has(text, "unexcected descriptor type") ||
         Has(text, "unexpected PVD type") || Has(text, "unexpected ID signature encountered");
}

}  // namespace

// For example, "/x/disc.xml" gives the start message "Ripping /x/disc.xml..." in its translated
// form.
TCommandInterface::TOptions TCommandVcdXRip::RipOptions(const QString& xmlFile, TLogSink sink) {
  TOptions o;
  o.ResetStatusAfter = true;
  o.ReportResult = true;
  o.Name = Tr(QStringLiteral("VideoCD ripping"));
  o.StartMessage = FormatS(Tr(QStringLiteral("Ripping %s")), xmlFile) + QStringLiteral("...");
  o.LogSink = std::move(sink);
  return o;
}

QString TCommandVcdXRip::DescriptionOnlyNote() {
  return Tr(QStringLiteral(
      "Description only: vcdxrip does not read the sequences then, so every chapter time in the "
      "description is 0 and the chapters' real times are lost"));
}

QString TCommandVcdXRip::Sector2336Note() {
  return Tr(QStringLiteral(
      "VCDImager 2.0.1 cannot read 2336-byte sector images back (neither vcdxrip nor vcd-info): "
      "rip a 2352-byte image of the disc instead"));
}

TCommandVcdXRip::TCommandVcdXRip(QObject* owner, std::shared_ptr<TRipParam> parameter,
                                 TOptions options)
    : TCommandVcd(owner, parameter, std::move(options)), m_param(std::move(parameter)) {
  CommandKind = 1;
  // A cancel is then possible at any time; OnCancelled and CleanupAfterStop deal with what the
  // tool leaves behind.
  Cancellable = true;
}

QString TCommandVcdXRip::GetExecutable() {
  return VcdImagerTools::Executable(TVcdTool::Rip, m_flavour);
}

QString TCommandVcdXRip::GetWorkingDirectory() {
  // While staging is active, the tool runs inside the staging folder, so any relative output lands
  // there; otherwise it runs in the description's folder.
  return m_staging.IsActive() ? m_staging.Folder() : QFileInfo(m_param->XmlFile).absolutePath();
}

QStringList TCommandVcdXRip::GetParameters() {
  const TRipParam& p = *m_param;
  QStringList a{QStringLiteral("-v"), QStringLiteral("--gui"), QStringLiteral("-p")};
  if (p.Sector2336) a << QStringLiteral("--sector-2336");
  if (p.NoExtPsd) a << QStringLiteral("--no-ext-psd");
  // With XmlOnly, --norip is passed and the three skip switches are not passed at all, whatever
  // their values.
  if (p.XmlOnly) {
    a << QStringLiteral("--norip");
  } else {
    if (p.NoSequences) a << QStringLiteral("--nosequences");
    if (p.NoSegments) a << QStringLiteral("--nosegments");
    if (p.NoFiles) a << QStringLiteral("--nofiles");
  }
  // The -o path is the staged one, so the tool never writes over an existing description in place.
  a << QStringLiteral("-o") << VcdImagerTools::ToolPath(m_staging.Staged(p.XmlFile));
  // The image kind comes from the extension in any case, so "Disc.CUE" gives --cue-file=. Any
  // other extension, or none, is passed as --bin-file=.
  const QString suffix = QFileInfo(p.Image).suffix().toLower();
  QString source = QStringLiteral("--bin-file=");
  if (suffix == QLatin1String("nrg"))
    source = QStringLiteral("--nrg-file=");
  else if (suffix == QLatin1String("cue"))
    source = QStringLiteral("--cue-file=");
  else if (suffix == QLatin1String("toc"))
    source = QStringLiteral("--toc-file=");
  a << source + VcdImagerTools::ToolPath(p.Image);
  return a;
}

// Each name is resolved against the description's folder and cleaned. For example, "mpeg/../a.mpg"
// in /x/disc.xml becomes /x/a.mpg. An unreadable file gives an empty list.
QStringList TCommandVcdXRip::DescribedFiles(const QString& xmlFile) {
  QStringList files;
  QFile file(xmlFile);
  if (!file.open(QIODevice::ReadOnly)) return files;
  const QDir folder = QFileInfo(xmlFile).absoluteDir();
  QXmlStreamReader xml(&file);
  // The loop also ends on a parse error, because atEnd() is then true; the names read before the
  // error are kept. At most 100000 names are collected.
  while (!xml.atEnd() && files.size() < 100000) {
    // Only start elements are looked at; every other token is skipped.
    if (!xml.readNext() || !xml.isStartElement()) continue;
    const QString src = xml.attributes().value(QLatin1String("src")).toString();
    if (!src.isEmpty() &&
        (xml.name() == QLatin1String("sequence-item") ||
         xml.name() == QLatin1String("segment-item") || xml.name() == QLatin1String("file")))
      files << QDir::cleanPath(folder.absoluteFilePath(src));
  }
  return files;
}

void TCommandVcdXRip::Prepare(bool& ok) {
  // The previous run's results are cleared even when ok is already false, so a run that cannot
  // start leaves no stale list.
  m_param->ExtractedFiles.clear();
  m_committed.clear();
  if (ok && !TAuthoringPreparation::PrepareOutputFile(m_param->XmlFile)) ok = false;
  QString reason;
  // Each step runs only while ok stays true. The base Prepare is always called last, with whatever
  // ok has become.
  if (ok && !m_staging.Begin(QFileInfo(m_param->XmlFile).absolutePath(), &reason)) {
    TAuthoringPreparation::ShowUnableToCreate(m_param->XmlFile, reason);
    ok = false;
  }
  if (ok && !m_param->ImagerVersionText.isEmpty())
    Log(this, MakeLogTag({}, LogLevel::Information, m_param->ImagerVersionText));
  if (ok && m_param->Sector2336) {
    Log(this, MakeLogTag({}, LogLevel::Warning, Sector2336Note()));
  }
  if (ok && m_param->XmlOnly) {
    Log(this, MakeLogTag({}, LogLevel::Warning, DescriptionOnlyNote()));
  }
  TCommandVcd::Prepare(ok);
}

void TCommandVcdXRip::FilterLine(QString& line) {
  line = line.trimmed();
  const bool logElement = IsTag(line, QStringLiteral("log"));
  // A non-log line that mentions "done" is kept as an info before the base filter can rewrite the
  // line.
  if (!logElement && Has(line, "done")) m_status.Infos.append(line);
  // The base filter may change the line, so the checks below test IsTag again on its result.
  TCommandVcd::FilterLine(line);
  // vcdxrip reports a description it cannot write as a bare libxml2 I/O error and exits 0.
  if (!IsTag(line, QStringLiteral("log")) && line.startsWith(QLatin1String("I/O error"))) {
    // A repeated I/O error line is recorded once; the run fails even though the tool's exit code
    // is 0.
    if (!m_status.Errors.contains(line)) m_status.Errors.append(line);
    line = MakeLogTag({}, LogLevel::Error, line);
    Failed = true;
    return;
  }
  // Only log elements go on to the level and text checks below.
  if (!IsTag(line, QStringLiteral("log"))) return;
  const QString level = TagAttribute(line, QStringLiteral("level"));
  const QString text = TagText(line, QStringLiteral("log")).trimmed();
  if ((level == LogLevel::Information && Has(text, "done")) || Has(text, "writing xml description"))
    m_status.Infos.append(text);
  // At error or warning level, a sector-mode symptom is replaced by a note. The note asks whether
  // the image has 2336-byte sectors or, when the rip already uses that mode, explains that the
  // mode cannot be read back.
  if ((level == LogLevel::Error || level == LogLevel::Warning) && IsSectorModeSymptom(text)) {
    const QString note =
        Tr(QStringLiteral("unexpected descriptor type, check the bytes sectors mode")) +
        QStringLiteral(" (") +
        (m_param->Sector2336 ? Sector2336Note()
                             : Tr(QStringLiteral("is the image made of 2336-byte sectors?"))) +
        QLatin1Char(')');
    // The tool's own text may carry raw signature bytes: the note replaces it.
    line = MakeLogTag({}, level, note);
    if (level == LogLevel::Error) {
      // When the last error is the tool's own text, it is dropped so that only the note stands for
      // it; the note is added at most once.
      if (!m_status.Errors.isEmpty() && m_status.Errors.last() == text)
        m_status.Errors.removeLast();
      if (!m_status.Errors.contains(note)) m_status.Errors.append(note);
    }
  }
}

// Unless the run was cancelled, a missing or empty staged description fails the run even after
// exit code 0. A failed 2336-byte rip gets the sector note once. The base Finished is always
// called.
void TCommandVcdXRip::Finished(QObject* sender, quint32 exitCode) {
  if (!Cancelled) {
    const QFileInfo xml(m_staging.Staged(m_param->XmlFile));
    if (!xml.isFile() || xml.size() == 0) {
      Failed = true;
      m_status.Errors.append(
          FormatS(Tr(QStringLiteral("The description %s was not written")), m_param->XmlFile));
    }
    if (Failed && m_param->Sector2336 && !m_status.Errors.contains(Sector2336Note()))
      m_status.Errors.append(Sector2336Note());
  }
  TCommandVcd::Finished(sender, exitCode);
}

QStringList TCommandVcdXRip::MissingResult() {
  // Files of the rip's names already in the folder (another disc's rip, the user's) are
  // replaced only when the user says so; the description itself was asked for by name.
  QStringList replaced = m_staging.WouldReplace();
  replaced.removeAll(m_param->XmlFile);
  // When the user declines, nothing is moved: the staging folder is discarded and the message
  // lists the kept names.
  if (!replaced.isEmpty() && !ConfirmReplacing(replaced)) {
    m_staging.Discard();
    return {Tr(QStringLiteral("The rip was not put in place: files of the same names are in the "
                              "folder and were kept")) +
            QStringLiteral(": ") + replaced.join(QStringLiteral(", "))};
  }
  const QString staged = m_staging.Staged(m_param->XmlFile);
  const QStringList names = m_staging.StagedNames();
  QString reason;
  // If rewriting the staged description fails, the description's own path becomes the reason
  // shown.
  if (!m_staging.RewriteNames(staged)) reason = m_param->XmlFile;
  // The names are taken before the commit and are kept only if the commit succeeds; an empty list
  // returned means success.
  if (reason.isEmpty() && m_staging.Commit({}, &reason)) {
    m_committed = names;
    return {};
  }
  // Every failure path discards the staging folder and returns a single message.
  m_staging.Discard();
  return {Tr(QStringLiteral("Unable to create")) + QStringLiteral(": ") + reason};
}

void TCommandVcdXRip::OnSucceeded() {
  // What the description names and this run wrote: a description-only rip names files it
  // never extracted.
  m_param->ExtractedFiles.clear();
  const QString folder = QDir::cleanPath(QFileInfo(m_param->XmlFile).absolutePath());
  // A named file counts only if its name was committed and it lies directly in the description's
  // folder. For example, /x/mpeg/a.mpg is not counted even if a.mpg was committed. The order is
  // that of DescribedFiles.
  for (const QString& f : DescribedFiles(m_param->XmlFile))
    if (m_committed.contains(QFileInfo(f).fileName()) && QFileInfo(f).path() == folder)
      m_param->ExtractedFiles << f;
  // This covers the description's own name with the xml, bin, toc and cue extensions.
  WithdrawOverwriteConfirmation(m_param->XmlFile, {QStringLiteral("xml"), QStringLiteral("bin"),
                                                   QStringLiteral("toc"), QStringLiteral("cue")});
  const QString text = Tr(QStringLiteral("VideoCD description")) + QStringLiteral(": ") +
                       QDir::toNativeSeparators(m_param->XmlFile);
  m_status.Infos.append(text);
  if (!m_param->ExtractedFiles.isEmpty())
    m_status.Infos.append(Tr(QStringLiteral("Extracted files")) + QStringLiteral(": ") +
                          QString::number(m_param->ExtractedFiles.size()));
  // The result box shows the outcome: where the description is, and what it lacks.
  m_status.Outcome = text;
  if (m_param->XmlOnly) {
    m_status.Infos.append(DescriptionOnlyNote() + QLatin1Char('.'));
    // The note follows the location on its own line, after a carriage return.
    m_status.Outcome += QLatin1Char('\r') + DescriptionOnlyNote() + QLatin1Char('.');
  }
  Log(this, MakeLogTag({}, LogLevel::Information, text));
}

void TCommandVcdXRip::RemoveOutputs() {
  m_staging.Discard();
  // Only a rip that created the image itself deletes it.
  if (m_param->DeleteImageOnFailure) {
    QFile::remove(m_param->Image);
    const QFileInfo image(m_param->Image);
    // The .toc and .cue siblings are removed too, except the one with the image's own suffix,
    // which was already removed. For /x/d.cue, /x/d.toc goes; ext + 1 skips the dot for the
    // comparison.
    for (const char* ext : {".toc", ".cue"})
      if (image.suffix().compare(QLatin1String(ext + 1), Qt::CaseInsensitive) != 0)
        QFile::remove(image.absolutePath() + QLatin1Char('/') + image.completeBaseName() +
                      QLatin1String(ext));
  }
}

void TCommandVcdXRip::OnFailed() { RemoveOutputs(); }

void TCommandVcdXRip::OnCancelled() { RemoveOutputs(); }

// The remover is returned rather than run, so the caller can delete the folder after the process
// has stopped.
std::function<void()> TCommandVcdXRip::CleanupAfterStop() {
  // The ripper may still write for a moment after a cancel: its folder goes once it is gone.
  return m_staging.Remover();
}
