/*
 * Turns cdrdao's output into log lines and progress: a TCdrDaoLineFilter keeps per-run flags that
 * Reset clears, Filter tidies, drops or annotates each line and collects error lines,
 * TransformText translates known progress phrases, and the free functions parse write progress,
 * read position and disc length into a message and a percent. BadDiscLine lets the invalid-disc
 * advice appear once per run however many lines trigger it.
 */
#include "recording/CdrDaoLineFilter.h"

#include <grp.h>
#include <sys/stat.h>

#include "base/TextHelpers.h"
#include "base/Translate.h"

namespace {

bool StartsWith(const QString& line, const char* what) {
  return line.startsWith(QLatin1String(what), Qt::CaseInsensitive);
}
bool Has(const QString& line, const char* what) {
  return line.contains(QLatin1String(what), Qt::CaseInsensitive);
}

// Lines starting with any of these, compared without case, are dropped whole.
const char* const kNoiseStarts[] = {"?: I/O error",
                                    "CDB:",
                                    "status:",
                                    "Sense Bytes:",
                                    "Sense Key:",
                                    "Sense Code:",
                                    "Sense flags:",
                                    "Cdrdao version",
                                    "SCSI interface",
                                    "L-EC encoding",
                                    "burnatonce extensions version",
                                    "Paranoia DAE",
                                    "Check http",
                                    "Using lib",
                                    "Process can be aborted",
                                    "WARNING: Cannot read driver table",
                                    "WARNING: Environment"};

// The personal name cdrdao's banner gives after "(C)".
const char* const kBannerName = "Andreas Mueller";

}  // namespace

void TCdrDaoLineFilter::Reset() {
  UsageSeen = false;
  NoDriverSeen = false;
  BadDiscReported = false;
}

QString TCdrDaoLineFilter::BadDiscAdvice() {
  return QStringLiteral("error: ") +
         Tr(QStringLiteral("The inserted disc does not seem to be a valid CD-R or CD-RW disc.")) +
         QLatin1Char(' ') +
         FormatS(Tr(QStringLiteral("Note that you must not use DVD discs with %s.")),
                 QStringLiteral("Corvida"));
}

QString TCdrDaoLineFilter::BadDiscLine() {
  if (BadDiscReported) return {};
  BadDiscReported = true;
  return BadDiscAdvice();
}

QString TCdrDaoLineFilter::DeviceGroup(const QString& node) {
  // The group comes from the node's owning group id; a failed stat or an id with no group entry
  // gives an empty text.
  struct stat st {};
  if (::stat(node.toLocal8Bit().constData(), &st) != 0) return {};
  const struct group* g = ::getgrgid(st.st_gid);
  return g ? QString::fromLocal8Bit(g->gr_name) : QString();
}

void TCdrDaoLineFilter::Filter(QString& line, QStringList& errors) {
  line = line.trimmed();
  while (line.contains(QLatin1String("  "))) line.replace(QLatin1String("  "), QLatin1String(" "));
  line.replace(QLatin1String("( "), QLatin1String("("));
  if (line.contains(QLatin1Char(':'))) line.replace(QLatin1String(" :"), QLatin1String(":"));
  line = line.trimmed();
  if (line.isEmpty()) return;
  for (const char* noise : kNoiseStarts) {
    if (StartsWith(line, noise)) {
      line.clear();
      return;
    }
  }
  if (line.contains(QLatin1String(kBannerName))) {
    line.clear();
    return;
  }
  // cdrdao's own hint about the --device syntax speaks of options the user never types.
  if (Has(line, "Please use option '--device {")) {
    line.clear();
    return;
  }

  // The line itself stays logged; the callback fires for every such line, so once per retry
  // message.
  if (Has(line, "Unit not ready, still trying") && OnDiscRequired) OnDiscRequired();
  const bool isError = StartsWith(line, "error");
  if (isError && Has(line, "No driver found for") &&
      line.contains(QLatin1String(", available drivers:"))) {
    NoDriverSeen = true;
    // Removes exactly the 20 characters of ", available drivers:", so whatever follows on the line
    // stays; NoDriverSeen then drops the non-error lines that follow.
    line.remove(line.indexOf(QLatin1String(", available drivers:")), 20);
    line += QStringLiteral(" (") +
            Tr(QStringLiteral("Use \"Driver\" in the \"CD Writer/Reader\" settings page to set a "
                              "driver manually")) +
            QLatin1Char(')');
  }
  if (Has(line, "assertion \"lba >= 0\" failed") ||
      Has(line, "does not accept any cue sheet variant")) {
    // The first trigger in a run becomes the advice, which starts with "error" and so is collected
    // below; a later trigger gets an empty line and is dropped.
    line = BadDiscLine();
    if (!line.isEmpty())
      line += QLatin1Char(' ') +
              Tr(QStringLiteral("If the disc is good, the drive may refuse cue sheets: build the "
                                "image as a CDRDAO TOC instead"));
  }
  if (line.isEmpty()) return;
  // The device node cannot be opened: the user is not in the group that owns it.
  if (isError && Has(line, "Unable to open SCSI device") && Has(line, "Permission denied")) {
    // The node runs from after "device " to the next colon: "error: Unable to open SCSI device
    // /dev/sr0: Permission denied" gives /dev/sr0; with no colon after it the node is empty.
    const int from = line.indexOf(QLatin1String("device "), 0, Qt::CaseInsensitive) + 7;
    const int to = line.indexOf(QLatin1Char(':'), from);
    const QString node = to > from ? line.mid(from, to - from).trimmed() : QString();
    QString group = DeviceGroup(node);
    if (group.isEmpty()) group = QStringLiteral("cdrom");
    line += QStringLiteral(" (") +
            FormatS(Tr(QStringLiteral("You may not use %s: join the group \"%s\" that owns it "
                                      "(for example: sudo adduser $USER %s), then log in again")),
                    {node, group, group}) +
            QLatin1Char(')');
  }
  if (StartsWith(line, "Usage")) UsageSeen = true;
  // From the usage line on, and after a no-driver error, only lines starting with "error" survive
  // until Reset; the usage line itself is dropped.
  if ((UsageSeen || NoDriverSeen) && !StartsWith(line, "error")) {
    line.clear();
    return;
  }
  // Only the first five characters go, so "error: x" is stored as ": x".
  if (StartsWith(line, "error")) errors << line.mid(5);
}

QString TCdrDaoLineFilter::TransformText(const QString& text) {
  static const char* const kPhrases[] = {"Unit not ready, still trying",
                                         "Unit not ready, giving up",
                                         "Cannot setup device",
                                         "Using driver:",
                                         "Blanking disk",
                                         "Blanking time",
                                         "Trying to unlock drive",
                                         "Starting write at speed",
                                         "Starting write simulation at speed",
                                         "Writing track",
                                         "Writing finished successfully",
                                         "Simulation finished successfully",
                                         "No driver found for"};
  QString result = text;
  // Each phrase is replaced at its first match only, found without case, by the translation of the
  // phrase as listed.
  for (const char* phrase : kPhrases) {
    const QString p = QLatin1String(phrase);
    const int at = result.indexOf(p, 0, Qt::CaseInsensitive);
    if (at >= 0) result.replace(at, p.size(), Tr(p));
  }
  // Most lines do not name BURN-Proof: its translations are looked up only for those that do.
  if (result.contains(QLatin1String("Turning BURN-Proof"))) {
    result.replace(QLatin1String("Turning BURN-Proof on"),
                   FormatS(Tr(QStringLiteral("Turning %s on")), QStringLiteral("BURN-Proof")));
    result.replace(QLatin1String("Turning BURN-Proof off"),
                   FormatS(Tr(QStringLiteral("Turning %s off")), QStringLiteral("BURN-Proof")));
  }
  return result.trimmed();
}

TCdProgress WriteProgress(const QString& line) {
  TCdProgress progress;
  // Skips the six characters of "Wrote "; with the header's sample, "of" sits at 4 and "MB" at 11,
  // so the total is the four characters from 7, trimmed to 650, and 100*100/650 gives 15.
  const QString rest = line.mid(6);
  const int buffer = rest.indexOf(QLatin1String("(Buffer"));
  QString bufferText = buffer >= 0 ? rest.mid(buffer) : rest;
  // Every dot is removed from the buffer part, not only the final one.
  bufferText.remove(QLatin1Char('.'));
  const int of = rest.indexOf(QLatin1String("of"));
  const QString written = of >= 0 ? rest.left(of).trimmed() : rest.trimmed();
  QString total;
  if (of >= 0) {
    const int mb = rest.indexOf(QLatin1String("MB"), of);
    total = rest.mid(of + 3, mb >= 0 ? mb - of - 3 : -1).trimmed();
  }
  bool okW = false, okT = false;
  const qint64 w = written.toLongLong(&okW);
  const qint64 t = total.toLongLong(&okT);
  int percent = 0;
  // The percent stays 0 when either number fails to parse or the total is 0, and is clamped to
  // 0..100.
  if (okW && okT && t > 0) percent = static_cast<int>(qBound(qint64(0), w * 100 / t, qint64(100)));
  progress.Percent = percent;
  QString message = FormatS(Tr(QStringLiteral("Wrote %s MB of %s MB")), {written, total}) +
                    QStringLiteral(" - ") + bufferText;
  // Only an untranslated "Wrote" is turned into "Written".
  message.replace(QLatin1String("Wrote"), QLatin1String("Written"));
  progress.Message = message;
  return progress;
}

namespace {

// "12:34:56" gives 754 seconds and "12:34"; frames are ignored, missing or unparsable parts count
// as 0, and negative values or more than 10000 minutes give 0 while the text is still set.
int MinutesSeconds(const QString& mmss, QString* text) {
  // "mm:ss:ff" or "mm:ss"
  const QStringList parts = mmss.split(QLatin1Char(':'));
  const int mm = parts.value(0).trimmed().toInt();
  const int ss = parts.value(1).trimmed().toInt();
  if (text) *text = parts.value(0).trimmed() + QLatin1Char(':') + parts.value(1).trimmed();
  if (mm < 0 || ss < 0 || mm > 10000) return 0;
  return mm * 60 + ss;
}

}  // namespace

int LeadOutSeconds(const QString& line, QString* text) {
  const int colon = line.indexOf(QLatin1Char(':'));
  if (colon < 2) {
    if (text) text->clear();
    return 0;
  }
  // Keeps the line from two characters before its first colon and cuts at "(": "...
  // 72:14:30(1234)" gives "72:14:30", 4334 seconds and "72:14".
  QString time = line.mid(colon - 2);
  const int paren = time.indexOf(QLatin1Char('('));
  if (paren >= 0) time.truncate(paren);
  return MinutesSeconds(time.trimmed(), text);
}

TCdProgress ReadProgress(const QString& position, int lengthSeconds, const QString& lengthText) {
  TCdProgress progress;
  QString shown;
  const int seconds = MinutesSeconds(position.trimmed(), &shown);
  // With a length, "05:00:10" against 600 seconds and "10:00" gives "05:00 / 10:00" and 50;
  // without one, "05:00s" and 0.
  if (lengthSeconds >= 1) {
    progress.Message = shown + QStringLiteral(" / ") + lengthText;
    progress.Percent = qBound(0, static_cast<int>(qint64(seconds) * 100 / lengthSeconds), 100);
  } else {
    progress.Message = shown + QStringLiteral("s");
  }
  return progress;
}
