/*
 * Runs the VideoCD image builder on a description file and checks what it left behind. Prepare
 * starts an output staging beside the image's destination and logs the imager version.
 * GetParameters picks the description, a temporary ASCII-escaped copy when the file is UTF-8 with
 * non-ASCII text, and the bin/cue or cdrdao options naming the staged base. FilterLine keeps the
 * builder's last lines and reported sector count, rewrites or drops log messages and marks
 * failures. MissingResult checks the staged files, post-processes the sheet and commits the
 * staging; OnSucceeded then reports the files, while OnFailed discards the staging.
 */
#include "vcdimager/CommandVcdXBuild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>

#include "base/FileNameText.h"
#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "platform/Folders.h"
#include "platform/OverwriteConfirmation.h"
#include "vcdimager/SaveVideoCD.h"

namespace {

QString LevelOf(const QString& line) { return TagAttribute(line, QStringLiteral("level")); }

bool Has(const QString& text, const char* what) {
  return text.contains(QLatin1String(what), Qt::CaseInsensitive);
}

// Replaces only the first occurrence, found ignoring case.
void ReplaceFirst(QString& text, const QString& what, const QString& with) {
  const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
  if (at >= 0) text.replace(at, what.size(), with);
}

// Rewrites a text file line by line through a temporary file beside it; the original is
// replaced only once the new content is complete.
bool RewriteLines(const QString& file, const std::function<bool(QString&)>& edit) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return false;
  // The file is split on LF only; a CR ending a line is handled per line below.
  const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
  in.close();
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    // The empty piece after a final newline is not written as an extra line.
    if (i == lines.size() - 1 && line.isEmpty()) break;
    const bool cr = line.endsWith(QLatin1Char('\r'));
    // The CR is removed before the edit and restored after it, so each line keeps its own CRLF or
    // LF ending.
    if (cr) line.chop(1);
    // An edit returning false drops the line from the new content.
    if (!edit(line)) continue;
    out.write(line.toUtf8());
    out.write(cr ? "\r\n" : "\n");
  }
  // Nothing replaces the original unless commit succeeds; failing to open either file returns
  // false with the file unchanged.
  return out.commit();
}

}  // namespace

TCommandInterface::TOptions TCommandVcdXBuild::AuthoringOptions(TCommandFinishedHandler buildEnded,
                                                                TLogSink sink) {
  TOptions o;
  // Status is reset afterwards and the result reported; the handler and log sink are moved in.
  o.ResetStatusAfter = true;
  o.ReportResult = true;
  o.FinishedHandler = std::move(buildEnded);
  o.Name = Tr(QStringLiteral("Creation of the VideoCD as disc image"));
  o.StartMessage = Tr(QStringLiteral("Please wait")) + QStringLiteral("...");
  o.LogSink = std::move(sink);
  return o;
}

TCommandVcdXBuild::TCommandVcdXBuild(QObject* owner, std::shared_ptr<TBuildParam> parameter,
                                     TOptions options)
    : TCommandVcd(owner, parameter, std::move(options)), m_param(std::move(parameter)) {
  CommandKind = 3;
  HangSeconds = DefaultHangSeconds;
}

QString TCommandVcdXBuild::GetExecutable() {
  const QString found = VcdImagerTools::Executable(TVcdTool::Build, m_flavour);
  // A tool that is not found is named in the failure, not left blank.
  return found.isEmpty() ? VcdImagerTools::ProgramName(TVcdTool::Build) : found;
}

QString TCommandVcdXBuild::GetWorkingDirectory() {
  // The builder runs in the folder of the user's description, even when it is given a temporary
  // copy.
  return QFileInfo(m_param->XmlFile).absolutePath();
}

QByteArray TCommandVcdXBuild::PlainDescription(const QByteArray& bytes) {
  // Empty means the original is used: all-ASCII bytes, bytes that are not UTF-8, or a declaration
  // naming an encoding other than utf-8 or utf8 in any case.
  if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) == 0; })) return {};
  // Bytes that are not UTF-8 are Latin-1 or another declared encoding: read as they are meant.
  if (!FileNameText::IsUtf8(bytes)) return {};
  static const QRegularExpression declaration(
      QStringLiteral("^\\s*<\\?xml[^>]*\\sencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
  QString text = QString::fromUtf8(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // The declaration must open the text, after an optional byte order mark, and is searched in the
  // first 200 characters only.
  const QRegularExpressionMatch declared = declaration.match(text.left(200));
  if (declared.hasMatch()) {
    const QString encoding = declared.captured(1).toLower();
    if (encoding != QLatin1String("utf-8") && encoding != QLatin1String("utf8")) return {};
  }
  return VideoCdXml::EscapeNonAscii(text).toUtf8();
}

QString TCommandVcdXBuild::DescriptionForTool() {
  // A copy from an earlier call is released before a new one is made.
  m_plainCopy.reset();
  const QString xml = m_param->XmlFile;
  constexpr qint64 kDescriptionSizeLimit = 64LL * 1024 * 1024;
  QFile file(xml);
  // A file over 64 MiB, or one that cannot be opened, goes to the tool as it is.
  if (file.size() > kDescriptionSizeLimit || !file.open(QIODevice::ReadOnly)) return xml;
  const QByteArray plain = PlainDescription(file.readAll());
  if (plain.isEmpty()) return xml;
  // Relative source paths are read from the working folder, the description's own: the copy
  // may be anywhere.
  const QString folder = Folders::DefaultTempFolder();
  QDir().mkpath(folder);
  auto copy = std::make_unique<QTemporaryFile>(folder + QStringLiteral("description-XXXXXX.xml"));
  // A short write or failed flush falls back to the original; the unfinished copy is released with
  // copy at return.
  if (!copy->open() || copy->write(plain) != plain.size() || !copy->flush()) return xml;
  copy->close();
  // The copy lives in m_plainCopy for the run: FilterLine maps its name back to the description,
  // and OnSucceeded, OnFailed and OnCancelled release it.
  m_plainCopy = std::move(copy);
  return m_plainCopy->fileName();
}

QStringList TCommandVcdXBuild::GetParameters() {
  // The base comes from StagedBase, the same call MissingResult uses, so the builder writes where
  // the check later looks.
  const QString base = VcdImagerTools::ToolPath(StagedBase());
  const QString xml = VcdImagerTools::ToolPath(DescriptionForTool());
  // Never "-q": it hides the line that reports the finished image.
  QStringList p{QStringLiteral("-v"), QStringLiteral("--gui"), QStringLiteral("-p")};
  const bool toc =
      m_param->ImageType == CdImageType::Toc || m_param->ImageType == CdImageType::Toast;
  // Toc and Toast use the cdrdao image type, every other type bincue; base /d/x gives bin=/d/x.bin
  // and cue=/d/x.cue, or img_base=/d/x with --cdrdao-file /d/x.
  p << QStringLiteral("-i") << (toc ? QStringLiteral("cdrdao") : QStringLiteral("bincue"));
  // MissingResult expects 2336-byte sectors under the same flag.
  if (m_param->As2336) p << QStringLiteral("-o") << QStringLiteral("sector=2336");
  if (toc) {
    p << QStringLiteral("-o") << QStringLiteral("img_base=") + base;
    p << QStringLiteral("--cdrdao-file") << base;
  } else {
    p << QStringLiteral("-o") << QStringLiteral("bin=") + base + QStringLiteral(".bin");
    p << QStringLiteral("-o") << QStringLiteral("cue=") + base + QStringLiteral(".cue");
  }
  p << xml;
  return p;
}

void TCommandVcdXBuild::Prepare(bool& ok) {
  // A sector count of -1 means none reported, which skips the size check in MissingResult; every
  // show-once flag is set so each first message shows.
  m_reportedSectors = -1;
  m_lastLines.clear();
  m_lastEntryKey.clear();
  m_pendingAssertion.clear();
  m_param->ChaptersMerged = false;
  for (bool& flag : m_param->ShowOnceFlags) flag = true;
  // The image is built beside its place and replaces files of its names only when whole.
  QString reason;
  // Staging starts only when nothing earlier failed and an output base is set; on failure the
  // reason is logged and collected, the command is marked failed and the base Prepare is skipped.
  if (ok && !m_param->OutputBase.isEmpty() &&
      !m_staging.Begin(QFileInfo(m_param->OutputBase).absolutePath(), &reason)) {
    const QString text = Tr(QStringLiteral("Unable to create")) + QStringLiteral(": ") +
                         m_param->OutputBase + QStringLiteral(" (") + reason + QLatin1Char(')');
    Log(this, MakeLogTag({}, LogLevel::Error, text));
    m_status.Errors << text;
    m_status.SetFailed();
    Failed = true;
    ok = false;
    return;
  }
  if (ok && !m_param->ImagerVersionText.isEmpty())
    Log(this, MakeLogTag({}, LogLevel::Information, m_param->ImagerVersionText));
  TCommandVcd::Prepare(ok);
}

void TCommandVcdXBuild::FilterLine(QString& line) {
  // The tool's messages name the user's description, not its plain copy.
  if (m_plainCopy) line.replace(m_plainCopy->fileName(), m_param->XmlFile);
  // The builder's own last lines, told when its result is missing.
  constexpr qsizetype kLastLines = 6;
  constexpr qsizetype kLastLineLength = 300;
  // At most six non-empty trimmed lines are kept, each cut to 300 characters, oldest dropped
  // first.
  if (!line.trimmed().isEmpty()) {
    m_lastLines << line.trimmed().left(kLastLineLength);
    if (m_lastLines.size() > kLastLines) m_lastLines.removeFirst();
  }
  if (const qsizetype at = line.indexOf(QLatin1String("image created with ")); at >= 0) {
    bool number = false;
    // 19 is the length of "image created with ": "image created with 1234 sectors" gives 1234, and
    // text that is not a number leaves the earlier count.
    const qsizetype start = at + 19;
    const qsizetype end = line.indexOf(QLatin1String(" sectors"), start);
    const qint64 sectors = end > start ? line.mid(start, end - start).toLongLong(&number) : -1;
    if (number && sectors >= 0) m_reportedSectors = sectors;
  }
  if (!m_pendingAssertion.isEmpty()) {
    // An assertion queued by FilterLogElement for a repeated entry point is logged when the next
    // line arrives, before that line is filtered.
    Log(this, m_pendingAssertion);
    m_pendingAssertion.clear();
  }
  const bool tooManyIsoEntries = Has(line, "directory section to big for a");
  // The line becomes a translated error before the base filter runs; an empty entry in Errors
  // precedes the explanation appended after that filter.
  if (tooManyIsoEntries) {
    line = MakeLogTag(
        {}, LogLevel::Error,
        Tr(QStringLiteral("Too many files/directories in the ISO 9660 part of the VideoCD")));
    m_status.Errors.append(QString());
    Failed = true;
  }
  TCommandVcd::FilterLine(line);
  line = line.trimmed();
  if (tooManyIsoEntries) {
    m_status.Errors.append(
        QLatin1Char('(') +
        Tr(QStringLiteral("A VideoCD has a small Table of Content for the ISO 9660 files")) +
        QStringLiteral(")."));
  }
  // Log elements get the builder's own rules; a plain line reporting success has its prefix
  // replaced, as "finished ok, image created with 1234 sectors" becomes "VideoCD, 1234 sectors",
  // and is kept as information.
  if (IsTag(line, QStringLiteral("log"))) {
    FilterLogElement(line);
  } else if (line.contains(QLatin1String("finished ok, "))) {
    ReplaceFirst(line, QStringLiteral("finished ok, image created with "),
                 Tr(QStringLiteral("VideoCD")) + QStringLiteral(", "));
    m_status.Infos.append(line);
  }
}

// The rules run in order and several end the method early, so a message matched by one rule is not
// seen by the later ones.
void TCommandVcdXBuild::FilterLogElement(QString& line) {
  const QString level = LevelOf(line);
  const bool debugOrWarning = level == LogLevel::Debug || level == LogLevel::Warning;
  QString text = TagText(line, QStringLiteral("log")).trimmed();

  // Same rewrite as in FilterLine, here with an untranslated "VideoCD".
  if (level == LogLevel::Information && text.contains(QLatin1String("finished ok, "))) {
    ReplaceFirst(text, QStringLiteral("finished ok, image created with "),
                 QStringLiteral("VideoCD, "));
    m_status.Infos.append(text);
    line = MakeLogTag({}, level, text);
  }
  if (debugOrWarning && text.contains(QLatin1String("closest possible entry point"))) {
    const qsizetype idAt = text.indexOf(QLatin1String("(id="));
    const qsizetype atAt = text.indexOf(QLatin1String(") at"));
    const QString marker = QStringLiteral("closest possible entry point at");
    const qsizetype timeAt = text.indexOf(marker);
    QString key;
    // The id is the text after "(id=" up to three characters before ") at"; the time part is up to
    // 20 characters after the marker.
    if (idAt >= 0 && atAt > idAt) key += text.mid(idAt + 4, atAt - idAt - 7);
    if (timeAt >= 0) key += text.mid(timeAt + marker.size(), 20);
    key = key.trimmed();
    // Only consecutive messages are compared, since every message updates the last key: ids A, B,
    // A raise no warning.
    if (!m_lastEntryKey.isEmpty() && key == m_lastEntryKey) {
      m_param->ChaptersMerged = true;
      m_pendingAssertion = MakeLogTag(
          {}, LogLevel::Assertion,
          Tr(QStringLiteral("Attention: several chapters at the same entry point (if it is not "
                            "what you wanted... change your chapters)")));
    }
    m_lastEntryKey = key;
  }
  if (debugOrWarning && text.contains(QLatin1String("falls into same sector as previous one")))
    m_param->ChaptersMerged = true;

  // A RIFF header marks a renamed ".dat" file: an error line and two explanation lines are
  // collected, the command fails, and no later rule runs.
  if (text.contains(QLatin1String("looks like a RIFF header"))) {
    line = MakeLogTag({}, LogLevel::Error,
                      QStringLiteral("Invalid MPEG file, seems to be a \".dat\" file renamed to "
                                     "\".mpg\". (Use Cdxa2mpeg in the tools page to try to convert "
                                     "it to a \"true\" Mpeg file)"));
    m_status.Errors
        << Tr(QStringLiteral("Invalid MPEG file, seems to be a \".dat\" file renamed to \".mpg\"."))
        << Tr(QStringLiteral(
               "(Use Cdxa2mpeg in the tools page to try to convert it to a \"true\" Mpeg file)"));
    Failed = true;
    return;
  }
  if (text.contains(QLatin1String("bad packet at packet"))) {
    // A harmless cut tail is dropped; any other bad packet becomes an assertion.
    line = IsHarmlessBadPacket(text) ? QString() : MakeLogTag({}, LogLevel::Assertion, text);
    return;
  }
  if (text.contains(QLatin1String("mpeg stream will be padded on the fly"))) {
    line.clear();
    return;
  }
  if (text.contains(QLatin1String("autopadding requires to insert additional"))) {
    // Harmless padding is dropped; any other amount becomes a warning.
    line = IsHarmlessPadding(text) ? QString() : MakeLogTag({}, LogLevel::Warning, text);
    return;
  }
  // The first matching text decides; the four texts of the third branch are dropped.
  if (text.contains(QLatin1String("may not fit on"))) {
    line = MakeLogTag({}, LogLevel::Assertion, text);
  } else if (text.contains(QLatin1String("is not reachable by PBC"))) {
    line = MakeLogTag({}, LogLevel::Information, text);
  } else if (text.contains(QLatin1String("mpeg stream contained no scan information")) ||
             text.contains(QLatin1String("playing time 0.000000")) ||
             text.contains(QLatin1String("OGT streams available: 0 0 0 0")) ||
             text.contains(QLatin1String("already scanned... not rescanning"))) {
    line.clear();
    return;
  } else if (text.contains(QLatin1String("this VCD type should not contain"))) {
    line = MakeLogTag({}, LogLevel::Warning, text);
  }
  // Too big an image adds an empty separator and advice to the errors and fails the command; the
  // line itself keeps whatever the rules above made of it.
  if (text.contains(QLatin1String("image too big ("))) {
    m_status.Errors
        << QString()
        << Tr(QStringLiteral("CD image file too big... (note that it will not solve the "
                             "problem, nor work, to use a DVD disc...)"))
        << Tr(QStringLiteral("You need to cut a too big MPEG file if any (in using a MPEG "
                             "cut tool), or put less MPEG files, to reduce the total "
                             "size")) +
               QLatin1Char('.')
        << Tr(QStringLiteral("Or, if you put many files in the ISO filesystem part, you "
                             "may need to remove some..."));
    Failed = true;
  }
  if (debugOrWarning &&
      (text.contains(QLatin1String("strange (possibly non-compliant) user_data seen...")) ||
       text.contains(QLatin1String("unknown user data tag id")))) {
    line.clear();
    return;
  }

  bool* flags = m_param->ShowOnceFlags;
  // A new sequence or track resets every flag, so each show-once message appears once per sequence
  // or track.
  if (line.contains(QLatin1String("<log level=\"debug\">adding sequence #")) ||
      line.contains(QLatin1String("<log level=\"information\">writing track "))) {
    for (int i = 0; i < TBuildParam::ShowOnceCount; ++i) flags[i] = true;
  }
  if (level == LogLevel::Debug) {
    // Each of the four data_id messages has its own flag at Cvd0 plus its index.
    static const char* const kCvd[] = {"Assuming CVD-style subtitles for data_id 0x00",
                                       "Assuming CVD-style subtitles for data_id 0x01",
                                       "Assuming CVD-style subtitles for data_id 0x02",
                                       "Assuming CVD-style subtitles for data_id 0x03"};
    for (int i = 0; i < 4; ++i) {
      if (text.contains(QLatin1String(kCvd[i]))) {
        // The first occurrence after a reset keeps its line; the flag then goes false and repeats
        // are cleared.
        if (!flags[TBuildParam::Cvd0 + i]) line.clear();
        flags[TBuildParam::Cvd0 + i] = false;
      }
    }
    if (text.contains(QLatin1String("non-MPEG1 audio stream header seen"))) {
      if (!flags[TBuildParam::NonMpeg1Audio]) line.clear();
      flags[TBuildParam::NonMpeg1Audio] = false;
    }
  }
  // Checked at any level: the first occurrence becomes a warning, repeats are dropped.
  if (text.contains(QLatin1String("not allowed for IEC62107 compliant SVCDs"))) {
    line = flags[TBuildParam::Iec62107] ? MakeLogTag({}, LogLevel::Warning, text) : QString();
    flags[TBuildParam::Iec62107] = false;
  }
}

void TCommandVcdXBuild::OnSucceeded() {
  m_plainCopy.reset();
  const QString base = m_param->OutputBase;
  WithdrawOverwriteConfirmation(
      base + QStringLiteral(".xml"),
      {QStringLiteral("xml"), QStringLiteral("bin"), QStringLiteral("toc"), QStringLiteral("cue")});
  QStringList named;
  // Cue and AdvCue need no change here, and Toc only has its quotes escaped.
  switch (m_param->ImageType) {
    case CdImageType::Cue:
    case CdImageType::AdvCue: break;
    case CdImageType::Toast: {
      // The files the table of contents names are read before it goes.
      named = ImageFiles(base, m_param->ImageType);
      QFile::remove(base + QStringLiteral(".toc"));
      for (const QString& f : named)
        if (f.endsWith(QLatin1String("_pregap.img"))) QFile::remove(f);
      break;
    }
    case CdImageType::Toc:
      // cdrdao reads a quote in a file name only as \".
      EscapeTocQuotes(base + QStringLiteral(".toc"));
      break;
  }
  // For the other types the list is taken now, after the table of contents was rewritten; only
  // existing files are reported, with native separators.
  if (named.isEmpty()) named = ImageFiles(base, m_param->ImageType);
  // The result and the log say where the image is.
  m_param->WrittenFiles.clear();
  for (const QString& f : named)
    if (QFileInfo::exists(f)) m_param->WrittenFiles << QDir::toNativeSeparators(f);
  if (!m_param->WrittenFiles.isEmpty()) {
    const QString text = Tr(QStringLiteral("CD image files")) + QStringLiteral(": ") +
                         m_param->WrittenFiles.join(QStringLiteral(", "));
    m_status.Infos.append(text);
    m_status.Outcome = text;
    Log(this, MakeLogTag({}, LogLevel::Information, text));
  }
}

QStringList TCommandVcdXBuild::MissingResult() {
  const QString base = StagedBase();
  QStringList reasons;
  const auto missing = [&](const QString& file) {
    reasons << FormatS(Tr(QStringLiteral("%s ended without error, but the image file %s was "
                                         "not written.")),
                       {QStringLiteral("vcdxbuild"), Quoted(file)});
  };
  // With a reported count the bin must match exactly: 1000 sectors need 2352000 bytes, or 2336000
  // with As2336.
  const qint64 sectorSize = m_param->As2336 ? 2336 : 2352;
  if (m_param->ImageType == CdImageType::Cue || m_param->ImageType == CdImageType::AdvCue) {
    const QString cue = base + QStringLiteral(".cue");
    const QFileInfo bin(base + QStringLiteral(".bin"));
    if (!QFileInfo(cue).isFile()) missing(cue);
    if (!bin.isFile()) {
      missing(bin.filePath());
    } else if (m_reportedSectors >= 0 && bin.size() != m_reportedSectors * sectorSize) {
      reasons << FormatS(Tr(QStringLiteral("%s reported an image of %s sectors (%s bytes), but "
                                           "the image file %s has %s bytes.")),
                         {QStringLiteral("vcdxbuild"), QString::number(m_reportedSectors),
                          QString::number(m_reportedSectors * sectorSize), Quoted(bin.filePath()),
                          QString::number(bin.size())});
    }
  } else {
    const QString toc = base + QStringLiteral(".toc");
    const QStringList data = TocDataFiles(base);
    // A missing table of contents is reported alone; one naming no builder data file reports the
    // first expected name; each listed data file that is absent is reported.
    if (!QFileInfo(toc).isFile()) {
      missing(toc);
    } else if (data.isEmpty()) {
      missing(base + QStringLiteral("_01.img"));
    }
    for (const QString& f : data)
      if (!QFileInfo(f).isFile()) missing(f);
  }
  // The last lines are added only when something is missing.
  if (!reasons.isEmpty() && !m_lastLines.isEmpty()) {
    reasons << Tr(QStringLiteral("The last lines of the tool were:"));
    for (const QString& line : m_lastLines) reasons << QStringLiteral("  ") + line;
  }
  if (!reasons.isEmpty()) {
    // The staged names mean nothing to the user: the image is named where it was to go.
    for (QString& r : reasons) r.replace(base, m_param->OutputBase);
    return reasons;
  }
  // Complete: the cue sheet or table of contents names the files where they go, then the
  // image replaces the files of its names.
  const bool cue =
      m_param->ImageType == CdImageType::Cue || m_param->ImageType == CdImageType::AdvCue;
  const QString sheet = base + (cue ? QStringLiteral(".cue") : QStringLiteral(".toc"));
  // Only cue sheets are post-processed: Cue drops FLAGS and the INDEX lines other than 00 and 01,
  // AdvCue keeps them, and both strip paths when LongBinNameOnly is set.
  if (cue) PostProcessCue(sheet, m_param->ImageType == CdImageType::Cue, m_param->LongBinNameOnly);
  QString reason;
  if (!m_staging.RewriteNames(sheet)) reason = sheet;
  if (reason.isEmpty() && m_staging.Commit({}, &reason)) return {};
  // A failed rename or commit discards the staging and reports the sheet or the commit's reason.
  m_staging.Discard();
  return {Tr(QStringLiteral("Unable to create")) + QStringLiteral(": ") + reason};
}

bool TCommandVcdXBuild::PostProcessCue(const QString& cueFile, bool simpleCue, bool bareBinName) {
  return RewriteLines(cueFile, [&](QString& line) {
    const QString upper = line.trimmed().toUpper();
    if (simpleCue) {
      if (upper.startsWith(QLatin1String("FLAGS"))) return false;
      if (upper.startsWith(QLatin1String("INDEX")) &&
          !upper.startsWith(QLatin1String("INDEX 00")) &&
          !upper.startsWith(QLatin1String("INDEX 01")))
        return false;
    }
    // With bareBinName, FILE "/tmp/a/v.bin" BINARY becomes FILE "v.bin" BINARY; both slash kinds
    // count as separators.
    const qsizetype at = line.indexOf(QLatin1String("FILE \""), 0, Qt::CaseInsensitive);
    if (at >= 0 && bareBinName) {
      const qsizetype start = at + 6;
      // The name runs to the line's last quote: it may hold quotes itself.
      const qsizetype end = line.lastIndexOf(QLatin1Char('"'));
      if (end > start) {
        QString name = line.mid(start, end - start);
        const qsizetype slash =
            qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
        line.replace(start, end - start, name.mid(slash + 1));
      }
    }
    // No short names exist here: without the bare-name option the full path stays.
    return true;
  });
}

bool TCommandVcdXBuild::TocDataFileName(const QString& line, QString& name, qsizetype* start,
                                        qsizetype* end) {
  static const QRegularExpression dataFile(QStringLiteral("^\\s*DATAFILE\\s+\""),
                                           QRegularExpression::CaseInsensitiveOption);
  // The name starts after DATAFILE and its opening quote (any case, leading spaces allowed) and
  // ends at the line's last quote; start and end bound the raw, still escaped text.
  const QRegularExpressionMatch match = dataFile.match(line);
  if (!match.hasMatch()) return false;
  // The name runs to the line's last quote: vcdxbuild writes the quotes of a name as they are,
  // the table of contents rewritten after the build as \".
  const qsizetype from = match.capturedEnd();
  const qsizetype to = line.lastIndexOf(QLatin1Char('"'));
  // A line whose only quote is the opening one gives a last quote before the name's start, and is
  // refused.
  if (to < from) return false;
  name = line.mid(from, to - from);
  name.replace(QLatin1String("\\\""), QLatin1String("\""));
  if (start) *start = from;
  if (end) *end = to;
  return true;
}

bool TCommandVcdXBuild::EscapeTocQuotes(const QString& tocFile) {
  return RewriteLines(tocFile, [](QString& line) {
    QString name;
    qsizetype start = 0, end = 0;
    // The name is unescaped first and then each quote is escaped, so a name already written as \"
    // is not escaped twice.
    if (TocDataFileName(line, name, &start, &end) && name.contains(QLatin1Char('"')))
      line.replace(start, end - start,
                   QString(name).replace(QLatin1String("\""), QLatin1String("\\\"")));
    return true;
  });
}

QStringList TCommandVcdXBuild::TocDataFiles(const QString& outputBase) {
  // Only the builder's own names count: "BASE_..." ending in ".img", in the folder of the
  // base. Whatever else a table of contents names (another disc's files, a path elsewhere)
  // is not this program's to replace or delete.
  const QFileInfo info(outputBase);
  const QDir dir(info.absolutePath());
  const QString prefix = info.fileName() + QLatin1Char('_');
  QFile toc(outputBase + QStringLiteral(".toc"));
  // A table of contents over 1 MiB, absent or unreadable gives an empty list.
  constexpr qint64 kTocSizeLimit = 1024 * 1024;
  if (!QFileInfo(toc.fileName()).isFile() || toc.size() > kTocSizeLimit ||
      !toc.open(QIODevice::ReadOnly))
    return {};
  QStringList files;
  const QStringList lines = QString::fromUtf8(toc.readAll()).split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    QString named;
    if (!TocDataFileName(line, named)) continue;
    // Only the part after the last slash counts, and the file is looked for in the base's folder
    // whatever path the line names.
    const QString name = named.mid(named.lastIndexOf(QLatin1Char('/')) + 1);
    // With base /d/vcd the prefix is "vcd_": "vcd_01.img" is kept, while "vcd_.img" (8 characters,
    // not more than 4 + 4) and names of another prefix are skipped.
    if (name.size() <= prefix.size() + 4 || !name.startsWith(prefix) ||
        !name.endsWith(QLatin1String(".img")))
      continue;
    const QString path = dir.filePath(name);
    // A file named twice is listed once.
    if (!files.contains(path)) files << path;
  }
  return files;
}

QStringList TCommandVcdXBuild::ImageFiles(const QString& outputBase, CdImageType type) {
  QStringList files;
  if (type == CdImageType::Cue || type == CdImageType::AdvCue) {
    files << outputBase + QStringLiteral(".cue") << outputBase + QStringLiteral(".bin");
  } else {
    // The table of contents comes first, so callers reversing the list handle it last.
    files << outputBase + QStringLiteral(".toc") << TocDataFiles(outputBase);
  }
  return files;
}

void TCommandVcdXBuild::DeleteImage(const QString& outputBase, CdImageType type) {
  // The table of contents last: it names the data files.
  QStringList files = ImageFiles(outputBase, type);
  // Reversed, a cue image removes the bin before the cue sheet.
  std::reverse(files.begin(), files.end());
  for (const QString& f : files) QFile::remove(f);
}

// A failed or cancelled build leaves the files of the image's names as they were: only the
// staging folder, which holds what the builder wrote, goes.
void TCommandVcdXBuild::OnFailed() {
  m_plainCopy.reset();
  // Discard leaves the files at the destination as they were.
  m_staging.Discard();
}

// The staging is left to the remover CleanupAfterStop returns.
void TCommandVcdXBuild::OnCancelled() { m_plainCopy.reset(); }

std::function<void()> TCommandVcdXBuild::CleanupAfterStop() {
  // The builder may still write for a moment after a cancel: its folder goes once it is gone.
  return m_staging.Remover();
}

// Removes the files named from OutputBase, the destination rather than the staged base, table of
// contents last.
void TCommandVcdXBuild::AfterRun() { DeleteImage(m_param->OutputBase, m_param->ImageType); }
