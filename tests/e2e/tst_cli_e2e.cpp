/*
 * Runs the command-line program as a child process and checks from the outside what it writes,
 * prints and returns. TRun and the run helpers capture exit code and output with time limits. The
 * vcd-info parsers and the Expected* builders turn the disc and the in-memory model into lines of
 * the same shape, so one QCOMPARE shows any difference. Each test slot takes a fresh numbered
 * folder under one temporary directory, copies or generates media there, and drives "new",
 * "options", "iso", "author" or "build". initTestCase must run first: it dumps the builder's DTD,
 * makes extra media with ffmpeg and points XDG_CONFIG_HOME at an empty settings folder, and init
 * resets the selection defaults before each case.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

#include "../writer/WriterTestHelpers.h"
#include "TestSupport.h"
#include "Version.h"
#include "model/PbcSelection.h"
#include "vcdimager/ProjectFile.h"
#include "vcdimager/SyncAnalysis.h"

// corvida-cli from the outside: projects made here (through the model, or by "corvida-cli new")
// are authored by the real program, and the discs are read back with the VCDImager tools: the
// entries and the PlayBack Control descriptors that vcd-info reads must be those the model
// designed, vcdxrip must give back the very MPEG files, the description must validate against
// the builder's document type, and cdrdao must accept the images.
namespace {

// Outcome of one child process. Code stays -1 when the process did not start, ran past its time
// limit or ended on a signal, so a test comparing it with 0, 1 or 2 fails in those cases. Out and
// Err are standard output and error decoded as UTF-8.
struct TRun {
  int Code = -1;
  QString Out;
  QString Err;
};

// Starts program with args, in workDir when one is given. It allows 30 s to start and 10 minutes
// to finish, and reads both streams only after the process has ended, so the whole output buffered
// by QProcess is returned.
TRun RunProgram(const QString& program, const QStringList& args, const QString& workDir = {}) {
  TRun run;
  QProcess process;
  if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
  process.start(program, args);
  // A program that cannot be found or started leaves the default TRun: Code -1 and empty text.
  if (!process.waitForStarted(30000)) return run;
  // On the 10-minute limit the child is killed and waited for, so it is reaped and does not keep
  // running after the call returns; the result again has Code -1.
  if (!process.waitForFinished(600000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  // exitCode() only has a meaning for a normal exit, so a crash or signal death is reported as -1
  // instead.
  run.Code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// Runs the program built for the tests, whose path is compiled in as CORVIDA_CLI_PATH. It inherits
// the test process's environment, including the XDG_CONFIG_HOME set in initTestCase.
TRun Cli(const QStringList& args, const QString& workDir = {}) {
  return RunProgram(QStringLiteral(CORVIDA_CLI_PATH), args, workDir);
}

// corvida-cli with changes to its environment ("NAME=VALUE"; "PATH+=FOLDER" puts FOLDER first
// on the search path).
TRun CliWith(const QStringList& environment, const QStringList& args) {
  TRun run;
  QProcess process;
  // Starts from the test process's own environment, so only the named variables differ from a
  // plain Cli run.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Entries apply in order, so a later entry for the same name wins. A plain entry splits at its
  // first '=': "A=B=C" sets A to "B=C", because section(…, 1) keeps everything after that first
  // '='.
  for (const QString& entry : environment) {
    // 6 is the length of "PATH+=". For example "PATH+=/t/tools" makes PATH "/t/tools:" followed by
    // the old value, so programs in that folder are found first.
    if (entry.startsWith(QLatin1String("PATH+=")))
      env.insert(QStringLiteral("PATH"), entry.mid(6) + QLatin1Char(':') + env.value("PATH"));
    else
      env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
  }
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(CORVIDA_CLI_PATH), args);
  // Start failure or timeout returns the default TRun: Code -1 and empty output.
  if (!process.waitForStarted(30000) || !process.waitForFinished(600000)) return run;
  run.Code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromUtf8(process.readAllStandardOutput());
  run.Err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// A stand-in for vcdxbuild that answers the version probe like 2.0.1, then, asked to build,
// writes the start of the image and its cue sheet, records its pid in the folder it runs in
// (the description's) and keeps working: a build still running when the test wants it.
const char* const kSlowBuilder = R"(#!/bin/sh
case "$1" in -V|--version) echo "vcdxbuild (GNU VCDImager) 2.0.1"; exit 0;; esac
bin=; cue=
for a in "$@"; do case "$a" in bin=*) bin="${a#bin=}";; cue=*) cue="${a#cue=}";; esac; done
printf 'partial' > "$bin"
printf 'FILE "x.bin" BINARY\n' > "$cue"
echo $$ > "${bin##*/}.pid"
echo '<progress operation="write" position="1" size="10"/>'
exec sleep 300
)";

// Whether a process is gone (or a zombie nobody reaped yet).
bool ProcessGone(qint64 pid) {
  // Reads /proc/PID/stat. A pid that no longer has an entry there has exited and been reaped.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  // No such file means no such process, so it counts as gone.
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray text = stat.readAll();
  // The command name sits in parentheses and may itself contain ')', so the search is for the last
  // ')'. The state letter follows it after one space, at close + 2.
  const qsizetype close = text.lastIndexOf(')');
  // A zombie ("Z") has stopped running and only waits to be reaped, so it also counts as gone. So
  // does text with no ')' at all.
  return close < 0 || text.mid(close + 2, 1) == "Z";
}

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// the same to callers.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, so callers can write deep paths in a fresh case folder. If the
// file cannot be opened nothing is written, but the path is still returned, so calls can be nested
// inside other expressions.
QString WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(content);
  return path;
}

// An empty or unreadable first file never counts as equal. A rip entry that was not found gives an
// empty path, hence empty bytes, and so fails the comparison even against an empty original.
bool SameBytes(const QString& a, const QString& b) {
  const QByteArray x = ReadAll(a);
  return !x.isEmpty() && x == ReadAll(b);
}

// Names only, no paths, of the image-like files in a folder. Tests compare the list with an empty
// one, or with {"victim.bin"}, to show that a refused or cancelled run left nothing behind.
// Descriptions (.xml) are not matched and are checked separately.
QStringList ImageFilesIn(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("*.bin"), QStringLiteral("*.cue"),
                                 QStringLiteral("*.toc"), QStringLiteral("*.img")},
                                QDir::Files);
}

// ---- What vcd-info reads from a disc --------------------------------------------------------

// "LID[4] @0x000c" -> "LID[4]"; "SEQUENCE[0] (0x0002)" -> "SEQUENCE[0]".
QString Bare(QString value) {
  // Removes one trailing " @0x…" offset or " (0x…)" number, with lowercase hex digits only and
  // only at the end of the text, together with the whitespace before it.
  static const QRegularExpression tail(QStringLiteral("\\s+(@0x[0-9a-f]+|\\(0x[0-9a-f]+\\))$"));
  // remove() changes the by-value copy in place, and trimmed() then drops the leading space left
  // by a "name: value" split.
  return value.remove(tail).trimmed();
}

// The entries of the first ENTRIES table: "ENTRY[i] track t SEQUENCE[k]", the video tracks
// counted from 1.
QStringList DiscEntries(const QString& info) {
  // Captures the entry index, the track number and the SEQUENCE[k] name. For example "  ENTRY[3]:
  // track# 2 (SEQUENCE[1])" becomes "ENTRY[3] track 2 SEQUENCE[1]", with toInt() dropping any
  // padding of the numbers.
  static const QRegularExpression entry(
      QStringLiteral("^\\s*ENTRY\\[(\\d+)\\]: track#\\s*(\\d+) \\((SEQUENCE\\[\\d+\\])\\)"));
  QStringList entries;
  // Separator lines before the first entry are ignored. Only a dashed line that follows at least
  // one entry ends the table, so entries of any later ENTRIES table are never added.
  bool seen = false;
  for (const QString& line : info.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = entry.match(line);
    if (m.hasMatch()) {
      entries << QStringLiteral("ENTRY[%1] track %2 %3")
                     .arg(m.captured(1).toInt())
                     .arg(m.captured(2).toInt())
                     .arg(m.captured(3));
      seen = true;
    } else if (seen && line.startsWith(QLatin1String("-----"))) {
      break;
    }
  }
  return entries;
}

// The descriptors of the first PSD table (VCD/PSD.VCD or SVCD/PSD.SVD), one line each.
QStringList DiscPsd(const QString& info) {
  // Captures the LID number and everything after the colon, the descriptor's kind. The PSD index
  // and the @0x offset are matched but not kept.
  static const QRegularExpression header(
      QStringLiteral("^PSD\\[\\d+\\] \\(LID\\[(\\d+)\\] @0x[0-9a-f]+\\): (.*)$"));
  QStringList records;
  // values holds the "name: value" pairs of the descriptor being read, and keys holds the targets
  // of its ofs[] lines in the order they appear. An empty lid means no descriptor is open.
  QMap<QString, QString> values;
  QStringList keys;
  QString lid;
  // Writes one line for the open descriptor in the same shape ExpectedPsd builds, then resets the
  // state. An end-list descriptor becomes "LID[n] end". Without ofs[] lines both bsn and keys are
  // "-". The values are split over two arg() calls because one call takes at most nine strings.
  auto flush = [&] {
    // Called at each header and once more at the end; the first call happens before any descriptor
    // has been read and writes nothing.
    if (lid.isEmpty()) return;
    if (values.value(QStringLiteral("kind")).startsWith(QLatin1String("end list"))) {
      records << QStringLiteral("LID[%1] end").arg(lid);
    } else {
      records << QStringLiteral(
                     "LID[%1] prev=%2 next=%3 return=%4 default=%5 timeout=%6 wait=%7 "
                     "loop=%8 play=%9 bsn=%10 keys=%11")
                     .arg(lid, values.value(QStringLiteral("prev")),
                          values.value(QStringLiteral("next")),
                          values.value(QStringLiteral("return")),
                          values.value(QStringLiteral("default")),
                          values.value(QStringLiteral("timeout")),
                          values.value(QStringLiteral("wait")),
                          values.value(QStringLiteral("loop")),
                          values.value(QStringLiteral("play-item")))
                     .arg(
                         keys.isEmpty() ? QStringLiteral("-") : values.value(QStringLiteral("BSN")),
                         keys.isEmpty() ? QStringLiteral("-") : keys.join(QLatin1Char(',')));
    }
    // Cleared so no value of one descriptor leaks into the next, for example a "timeout" that the
    // next descriptor does not list.
    values.clear();
    keys.clear();
    lid.clear();
  };
  bool inTable = false;
  for (const QString& raw : info.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    // Lines before the PSD file's own heading are skipped, and the heading line itself is skipped
    // too by the continue.
    if (!inTable) {
      inTable = line == QLatin1String("VCD/PSD.VCD") || line == QLatin1String("SVCD/PSD.SVD");
      continue;
    }
    // A dashed line ends the first PSD table. The flush after the loop then writes the last
    // descriptor.
    if (line.startsWith(QLatin1String("-----"))) break;
    const QRegularExpressionMatch m = header.match(line);
    if (m.hasMatch()) {
      flush();
      lid = m.captured(1);
      values[QStringLiteral("kind")] = m.captured(2);
      continue;
    }
    // Each ofs[] line is one numeric key in order; the part after the first ": ", stripped by
    // Bare, is its target.
    if (line.startsWith(QLatin1String("ofs["))) {
      keys << Bare(line.section(QStringLiteral(": "), 1));
      continue;
    }
    // Other lines carry " | "-separated "name: value" pairs. For example "prev: LID[1] @0x0008 |
    // next: LID[3] @0x0010" gives prev=LID[1] and next=LID[3]. A part with no name before its
    // colon is ignored, and a repeated name overwrites the earlier value.
    for (const QString& part : line.split(QStringLiteral(" | "))) {
      const qsizetype colon = part.indexOf(QLatin1Char(':'));
      if (colon > 0) values[part.left(colon).trimmed()] = Bare(part.mid(colon + 1));
    }
  }
  // Writes the last descriptor when the table ends without a separator or at the end of the text.
  flush();
  return records;
}

// ---- What the model designed ----------------------------------------------------------------

QList<const TPbcSelection*> SelectionsInOrder(const TMpegFiles& files) {
  // Every entry point of every file, file after file and point after point. This order gives the
  // list ids 1..N in ExpectedPsd, and plays there is built by the same walk, so the two lists line
  // up by index.
  QList<const TPbcSelection*> order;
  for (int i = 0; i < files.Count(); ++i) {
    const TEntryPointsList* list = files.Item(i)->EntryPoints();
    for (int e = 0; e < list->Count(); ++e) order << list->Selection(e);
  }
  return order;
}

// Only sequence items get entries. Each entry is numbered by the running total, and its track is
// the sequence number plus one. Example: a sequence with 3 entries, a still, then a sequence with
// 2 gives ENTRY[0..2] track 1 SEQUENCE[0] and ENTRY[3..4] track 2 SEQUENCE[1]. The still moves
// neither counter.
QStringList ExpectedEntries(const TMpegFiles& files) {
  QStringList entries;
  int sequence = 0;
  for (int i = 0; i < files.Count(); ++i) {
    const TMpegFile* item = files.Item(i);
    // Stills and audio-only items are segments and have no entry on the disc.
    if (!item->IsSequence()) continue;
    for (int e = 0; e < item->EntryPoints()->Count(); ++e)
      entries << QStringLiteral("ENTRY[%1] track %2 SEQUENCE[%3]")
                     .arg(entries.size())
                     .arg(sequence + 1)
                     .arg(sequence);
    // Moves on once per sequence file, not once per entry, so the next file's entries get the next
    // track.
    ++sequence;
  }
  return entries;
}

// The descriptors the model's selections make: the selections in numbering order take the list
// ids 1..N, the end of the disc N+1; a link to the selection itself names its own id; a link
// without target or to the disabled marker is disabled; numeric keys from the lowest to the
// highest key with a target, a key without target playing the selection itself and a disabled
// key the end of the disc.
QStringList ExpectedPsd(const TMpegFiles& files) {
  const QList<const TPbcSelection*> order = SelectionsInOrder(files);
  // The end-list descriptor takes the id after the last selection: with 7 selections it is LID[8].
  const int end = static_cast<int>(order.size()) + 1;
  QStringList plays;
  // entryBase counts the entries of the earlier sequences, so a chapter's ENTRY number matches the
  // running numbering in ExpectedEntries.
  int sequence = 0, segment = 0, entryBase = 0;
  for (int i = 0; i < files.Count(); ++i) {
    const TMpegFile* item = files.Item(i);
    const int count = item->EntryPoints()->Count();
    for (int e = 0; e < count; ++e) {
      // Every entry point of a segment item plays that segment. The first entry of a sequence
      // plays the sequence itself and later ones play their ENTRY. Example: sequences of 3 then 2
      // entries give SEQUENCE[0], ENTRY[1], ENTRY[2], SEQUENCE[1], ENTRY[4].
      if (!item->IsSequence())
        plays << QStringLiteral("SEGMENT[%1]").arg(segment);
      else if (e == 0)
        plays << QStringLiteral("SEQUENCE[%1]").arg(sequence);
      else
        plays << QStringLiteral("ENTRY[%1]").arg(entryBase + e);
    }
    // Both counters move once per file, after its entries, and only the counter of the file's own
    // kind moves.
    if (item->IsSequence()) {
      entryBase += count;
      ++sequence;
    } else {
      ++segment;
    }
  }
  QStringList records;
  for (qsizetype n = 0; n < order.size(); ++n) {
    const TPbcSelection* s = order[n];
    // Maps a link target to the text vcd-info shows. A null target or the disabled marker gives
    // "disabled", the end marker gives the end id, and "itself" is replaced by the selection being
    // written. Any other target gets its position in the order plus one.
    auto lid = [&](const TPbcSelection* target) {
      if (!target || target == SelectionDisabled()) return QStringLiteral("disabled");
      if (target == SelectionEnd()) return QStringLiteral("LID[%1]").arg(end);
      if (target == SelectionItself()) target = s;
      return QStringLiteral("LID[%1]").arg(order.indexOf(target) + 1);
    };
    // A timeout link is only expected when the selection loops at least once and its wait is
    // finite (0 or more); otherwise it is expected as "disabled".
    const QString timeout =
        s->LoopCount() > 0 && s->Wait() >= 0 ? lid(s->Timeout()) : QStringLiteral("disabled");
    // vcd-info shows an endless wait as "-1 secs".
    const QString wait = QStringLiteral("%1 secs").arg(s->Wait());
    // A non-immediate loop is the delayed kind. For example loop count 2 that is not immediate
    // gives "2 (delayed: yes)".
    const QString loop =
        QStringLiteral("%1 (delayed: %2)")
            .arg(s->LoopCount())
            .arg(s->LoopImmediate() ? QStringLiteral("no") : QStringLiteral("yes"));
    // first and last are the lowest and highest key numbers with a target, looked for only when
    // keys are enabled. Both stay 0 when there are none, and then the key list stays empty.
    int first = 0, last = 0;
    if (s->IsKeysEnabled()) {
      for (int k = TPbcSelection::FirstKey; k <= TPbcSelection::LastKey; ++k) {
        if (!s->Key(k)) continue;
        if (first == 0) first = k;
        last = k;
      }
    }
    QStringList keys;
    // Every key from first to last is listed, gaps included. A gap with no target plays the
    // selection itself (its own id n + 1), and a target that resolves to "disabled" goes to the
    // end. Example: keys 2 and 5 set gives four entries, for keys 2, 3, 4 and 5, where 3 and 4
    // name the selection's own id.
    for (int k = first; first > 0 && k <= last; ++k) {
      const TPbcSelection* target = s->Key(k);
      keys << (target ? lid(target) == QLatin1String("disabled")
                            ? QStringLiteral("LID[%1]").arg(end)
                            : lid(target)
                      : QStringLiteral("LID[%1]").arg(n + 1));
    }
    // bsn, the number of the first listed key, is written only when there are keys, so it always
    // agrees with the first key in the list.
    records << QStringLiteral(
                   "LID[%1] prev=%2 next=%3 return=%4 default=%5 timeout=%6 wait=%7 "
                   "loop=%8 play=%9 bsn=%10 keys=%11")
                   .arg(QString::number(n + 1), lid(s->Prev()), lid(s->Next()), lid(s->Return()),
                        lid(s->Default()), timeout, wait, loop, plays[n])
                   .arg(keys.isEmpty() ? QStringLiteral("-") : QString::number(first),
                        keys.isEmpty() ? QStringLiteral("-") : keys.join(QLatin1Char(',')));
  }
  // The end-of-disc descriptor comes last, after all selections, as in the table vcd-info prints.
  records << QStringLiteral("LID[%1] end").arg(end);
  return records;
}

// The files a rip gave back, by kind, in disc order, and the ISO files by name.
struct TRipped {
  // Absolute paths of the extracted sequence files, in the order the rip's description lists them.
  QStringList Sequences;
  QStringList Segments;
  // From the ISO 9660 name given in the rip's description (for example "README.TXT") to the
  // absolute path of the extracted file.
  QMap<QString, QString> Files;
};

// Paths in the rip's description are relative to its own folder. A file element's src is kept
// until the next name element, whose text becomes the key for it. A description that cannot be
// opened gives an empty TRipped, so the size and byte checks after it fail.
TRipped ReadRip(const QString& xmlFile) {
  TRipped rip;
  const QString folder = QFileInfo(xmlFile).absolutePath() + QLatin1Char('/');
  QFile file(xmlFile);
  if (!file.open(QIODevice::ReadOnly)) return rip;
  QXmlStreamReader xml(&file);
  QString fileSrc;
  while (!xml.atEnd()) {
    // readNext() returns the token type, and Invalid is 0; that token and any token that is not a
    // start element are skipped.
    if (!xml.readNext() || !xml.isStartElement()) continue;
    const QString src = xml.attributes().value(QStringLiteral("src")).toString();
    // Sequence and segment items are collected in document order, so they can be compared index by
    // index with the model's files.
    if (xml.name() == QLatin1String("sequence-item")) rip.Sequences << folder + src;
    if (xml.name() == QLatin1String("segment-item")) rip.Segments << folder + src;
    if (xml.name() == QLatin1String("file")) fileSrc = folder + src;
    // A name element with no file element before it is ignored. Clearing fileSrc ties each name to
    // one file only.
    if (xml.name() == QLatin1String("name") && !fileSrc.isEmpty()) {
      // readElementText() moves the reader past the end of the name element, so the loop goes on
      // after it.
      rip.Files[xml.readElementText()] = fileSrc;
      fileSrc.clear();
    }
  }
  return rip;
}

// Classifies a test medium by the start of its file name: "still…" is a still, "audio…" is audio
// only, and anything else is a sequence. The medium names used in authoredProject follow this
// pattern.
MpegItemKind KindOf(const QString& name) {
  if (name.startsWith(QLatin1String("still"))) return MpegItemKind::Still;
  if (name.startsWith(QLatin1String("audio"))) return MpegItemKind::AudioOnly;
  return MpegItemKind::Sequence;
}

}  // namespace

// A single temporary directory serves the whole run, and each case gets its own numbered folder in
// it, so files from one case never affect another.
class TestCliEndToEnd : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  // Path of the document type dumped from vcdxbuild in initTestCase; Validate checks descriptions
  // against it.
  QString m_dtd;
  // Counts the folders handed out, so each case folder name is unique during the run.
  int m_folders = 0;

  // A fresh folder of the temporary directory.
  QString Folder() {
    // The counter is incremented before use, so the first folder is case1. The folder is created
    // at once so callers can write into it.
    const QString folder = m_dir.filePath(QStringLiteral("case%1").arg(++m_folders));
    QDir().mkpath(folder);
    return folder;
  }

  // A copy of a test medium, or of one made here, in a folder (the analysis caches are written
  // next to it).
  QString Copy(const QString& folder, const QString& media) const {
    // Media generated in initTestCase at the top of the temporary directory win over the shipped
    // test media of the same name. An existing copy is kept, so asking twice for the same medium
    // in one folder copies it only once.
    const QString to = folder + QLatin1Char('/') + media;
    const QString made = m_dir.filePath(media);
    if (!QFile::exists(to)) QFile::copy(QFile::exists(made) ? made : TestMediaPath(media), to);
    return to;
  }

  // Validates a description against the builder's own document type.
  void Validate(const QString& xmlFile) {
    // --nonet keeps xmllint off the network, and --noout prints nothing on success. On failure
    // QVERIFY2 ends only this helper, so the calling test carries on after the reported failure.
    const TRun lint =
        RunProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"),
                                               QStringLiteral("--dtdvalid"), m_dtd, xmlFile});
    QVERIFY2(lint.Code == 0, qPrintable(lint.Err));
  }

  // Returns empty text when vcd-info fails and logs its output as a warning. Callers test
  // isEmpty() or search the text, and an empty result fails those checks.
  QString DiscInfo(const QString& cueFile) {
    const TRun info = RunProgram(QStringLiteral("vcd-info"),
                                 {QStringLiteral("-B"), QStringLiteral("--cue-file=") + cueFile});
    if (info.Code != 0) qWarning().noquote() << info.Out << info.Err;
    return info.Code == 0 ? info.Out : QString();
  }

  // Rips an image in a folder of its own and reads what came back.
  TRipped Rip(const QString& cueFile) {
    // vcdxrip writes its description and extracted files into its working folder, so each rip gets
    // a fresh folder. A failing rip is only logged; ReadRip then finds little or nothing, and the
    // later comparisons report it.
    const QString folder = Folder();
    const TRun rip = RunProgram(
        QStringLiteral("vcdxrip"),
        {QStringLiteral("-v"), QStringLiteral("--gui"), QStringLiteral("-p"), QStringLiteral("-o"),
         QStringLiteral("rip.xml"), QStringLiteral("--cue-file=") + cueFile},
        folder);
    if (rip.Code != 0) qWarning().noquote() << rip.Out << rip.Err;
    return ReadRip(folder + QStringLiteral("/rip.xml"));
  }

  // "corvida-cli new" into a folder; the arguments name media with a leading "%".
  TRun New(const QString& folder, QStringList args, const QString& project) {
    // Each "%NAME" becomes a copy of that medium in the case folder, so analysis caches land
    // beside the copy and not in the shared media. "-o PROJECT" is always appended after the
    // arguments.
    for (QString& a : args)
      if (a.startsWith(QLatin1Char('%'))) a = Copy(folder, a.mid(1));
    return Cli(QStringList{QStringLiteral("new")} + args +
               QStringList{QStringLiteral("-o"), project});
  }

 private slots:
  // Runs once before any test. Every later test needs the DTD, the generated media and the empty
  // settings folder made here.
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFileInfo(QStringLiteral(CORVIDA_CLI_PATH)).isExecutable(), "corvida-cli missing");
    QVERIFY2(QFileInfo(TestMediaPath(QStringLiteral("pal_vcd_6s.mpg"))).size() > 0,
             "test media missing");
    // The DTD comes from the installed builder, so descriptions are checked against the document
    // type of the builder that will build them.
    const TRun dtd = RunProgram(QStringLiteral("vcdxbuild"), {QStringLiteral("--dump-dtd")});
    QCOMPARE(dtd.Code, 0);
    m_dtd = WriteFile(m_dir.filePath(QStringLiteral("videocd.dtd")), dtd.Out.toUtf8());
    // The test media's NTSC clip is too short to join a project; this one is long enough.
    const TRun ffmpeg = RunProgram(QStringLiteral("ffmpeg"),
                                   {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                    "testsrc=size=352x240:rate=30000/1001", "-f", "lavfi", "-i",
                                    "sine=frequency=660:sample_rate=44100", "-t", "5", "-target",
                                    "ntsc-vcd", m_dir.filePath(QStringLiteral("ntsc_vcd_5s.mpg"))});
    QVERIFY2(ffmpeg.Code == 0, qPrintable(ffmpeg.Err));
    // Media the checks ask about unless their warning settings say otherwise: a PAL VCD clip
    // that needs autopadding, and one of a KVCD size (528x576).
    const TRun padded = RunProgram(QStringLiteral("ffmpeg"),
                                   {"-nostdin",
                                    "-loglevel",
                                    "error",
                                    "-y",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "testsrc=size=352x288:rate=25",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "sine=frequency=440:sample_rate=44100",
                                    "-t",
                                    "6",
                                    "-target",
                                    "pal-vcd",
                                    "-packetsize",
                                    "2000",
                                    "-f",
                                    "vcd",
                                    m_dir.filePath(QStringLiteral("pal_vcd_padded.mpg"))});
    QVERIFY2(padded.Code == 0, qPrintable(padded.Err));
    // A 6-second PAL clip forced to 528x576, used by the KVCD rows of warningSettings.
    const TRun kvcd =
        RunProgram(QStringLiteral("ffmpeg"),
                   {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=528x576:rate=25", "-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=44100", "-t", "6", "-target", "pal-vcd", "-s",
                    "528x576", m_dir.filePath(QStringLiteral("kvcd_528x576.mpg"))});
    QVERIFY2(kvcd.Code == 0, qPrintable(kvcd.Err));
    // corvida-cli reads the window's settings store: the tests' own, empty one.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
  }

  // Runs before every test function and every data row. It resets the class-wide defaults that new
  // selections take (a 2-second wait and numeric keys on), so each case starts from the same
  // values.
  void init() {
    TPbcSelection::SetDefaultWait(2);
    TPbcSelection::SetDefaultUseNumericKeys(true);
  }

  // Projects made through the model (chapters and custom interactivity cannot be given on the
  // command line), saved, then authored by corvida-cli: the disc holds what the model designed.
  void authoredProject_data() {
    // Each item is a medium name, optionally followed by "@" and comma-separated chapter times
    // that are added as entry points.
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("items");  // "file" or "file@chapter,chapter"
    QTest::newRow("VCD 2.0") << int(VideoCdType::Vcd20)
                             << QStringList{"pal_vcd_6s.mpg@0:00:02.000,0:00:04.000",
                                            "still_vcd_352.mpg", "pal_vcd.mpg@0:00:01.500",
                                            "still_vcd_704.mpg", "audio_only.mpg"};
    QTest::newRow("SVCD") << int(VideoCdType::Svcd10)
                          << QStringList{"pal_svcd.mpg@0:00:01.000,0:00:02.000",
                                         "still_svcd_480.mpg", "audio_only.mpg"};
  }
  void authoredProject() {
    QFETCH(int, type);
    QFETCH(QStringList, items);
    const QString folder = Folder();
    TTestProject t(static_cast<VideoCdType>(type), true);
    // Off so that "author" builds the image and cue sheet as well as the description.
    t.Properties->XmlOnly = false;
    t.Properties->VolumeId = QStringLiteral("E2E");
    t.Properties->MadeWithText = QStringLiteral("Corvida v") + QStringLiteral(CORVIDA_VERSION);
    {
      // The media are added inside this block, so the bracket's scope has ended before the
      // interactivity is edited below.
      TPbcUpdateBracket bracket;
      for (const QString& entry : items) {
        const QString name = entry.section(QLatin1Char('@'), 0, 0);
        // KindOf picks the item's kind from the medium's name, and Copy puts the medium in the
        // case folder so its analysis cache is written there.
        auto* item = new TMpegFile(Copy(folder, name), KindOf(name));
        QString refusal;
        // On failure the refusal text filled in by the analysis is printed.
        QVERIFY2(AnalyseSynchronously(*item, false, refusal), qPrintable(refusal));
        // A name without "@" has an empty part after it, and SkipEmptyParts turns that into no
        // chapters at all.
        for (const QString& time :
             entry.section(QLatin1Char('@'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
          QVERIFY(item->AddEntryPoint(time, true));
        QVERIFY(t.Files.Add(item));
      }
    }
    // The interactivity: no keys and a delayed double play on the first video; a timeout to the
    // third item on its first chapter; "next" to itself and an endless wait on the first still;
    // custom keys with gaps, one to the end of the disc, and a default link on the third item.
    TPbcSelection* first = t.Selection(0);
    first->SetNumericKeysMode(NumericKeysMode::None);
    first->SetLoopCount(2);
    first->SetLoopImmediate(false);
    t.Selection(0, 1)->SetTimeout(t.Selection(2));
    t.Selection(1)->SetNext(SelectionItself());
    t.Selection(1)->SetWait(-1);
    TPbcSelection* custom = t.Selection(2);
    custom->SetNumericKeysMode(NumericKeysMode::Custom);
    custom->ClearKeys();
    custom->SetKey(2, t.Selection(0, 1));
    custom->SetKey(5, SelectionEnd());
    custom->SetDefault(t.Selection(0));
    // Links are derived again after the hand edits above, and before the project is saved.
    t.Files.DeriveLinks();
    // The tree is rebuilt before ISO files are added, so the root and the EXT folder exist when
    // FindChild looks for EXT.
    t.RebuildTree();
    TIsoTreeNode* root = t.Tree.RootNode();
    // Written under folder/iso. It is compared byte for byte with its rip at the end of the test.
    const QString readme = WriteFile(folder + QStringLiteral("/iso/readme.txt"), "read me\n");
    QVERIFY(t.Tree.AddFile(root, readme, false, false, false));
    QVERIFY(t.Tree.AddFile(t.Tree.FindChild(root, QStringLiteral("EXT")),
                           WriteFile(folder + QStringLiteral("/iso/mine.txt"), "mine\n"), false,
                           false, false));
    const QString project = folder + QStringLiteral("/disc.cpj");
    QVERIFY(ProjectFile::SaveProject(project, *t.Properties));

    QDir().mkpath(folder + QStringLiteral("/out"));
    const QString base = folder + QStringLiteral("/out/disc");
    // Authors the saved project with an explicit output base. The program prints the three files
    // it made, one per line, in the order description, cue sheet, image.
    const TRun author = Cli({QStringLiteral("author"), project, QStringLiteral("-o"), base});
    QVERIFY2(author.Code == 0, qPrintable(author.Err));
    QCOMPARE(author.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             (QStringList{base + ".xml", base + ".cue", base + ".bin"}));
    Validate(base + QStringLiteral(".xml"));
    // The cue sheet names the bin file without its folder: the image can be moved.
    QVERIFY(ReadAll(base + QStringLiteral(".cue")).contains("FILE \"disc.bin\" BINARY"));

    const QString info = DiscInfo(base + QStringLiteral(".cue"));
    QVERIFY(!info.isEmpty());
    // The entries on the disc must be exactly those derived from the model's files, in order.
    QCOMPARE(DiscEntries(info), ExpectedEntries(t.Files));
    // Every PSD descriptor vcd-info reads must equal the line built from the model, end list
    // included.
    QCOMPARE(DiscPsd(info), ExpectedPsd(t.Files));
    QVERIFY(info.contains(QStringLiteral("README.TXT;1")));
    QVERIFY(info.contains(QStringLiteral("MINE.TXT;1")));

    const TRipped rip = Rip(base + QStringLiteral(".cue"));
    QStringList sequences, segments;
    // Splits the model's files by kind, keeping their order: stills and audio-only items are
    // segments. Each list is compared index by index with the rip's list of the same kind.
    for (int i = 0; i < t.Files.Count(); ++i)
      (t.Files.Item(i)->IsSequence() ? sequences : segments) << t.Files.Item(i)->FullPath();
    QCOMPARE(rip.Sequences.size(), sequences.size());
    QCOMPARE(rip.Segments.size(), segments.size());
    for (qsizetype i = 0; i < sequences.size(); ++i)
      QVERIFY2(SameBytes(rip.Sequences[i], sequences[i]), qPrintable(sequences[i]));
    for (qsizetype i = 0; i < segments.size(); ++i)
      QVERIFY2(SameBytes(rip.Segments[i], segments[i]), qPrintable(segments[i]));
    // The ISO file comes back under its disc name and must hold the same bytes as the file that
    // was added.
    QVERIFY(SameBytes(rip.Files.value(QStringLiteral("README.TXT")), readme));
  }

  // corvida-cli author describes the disc with every option the project holds: album, volumes,
  // next-volume flags, restriction, the SVCD options, custom gaps and the ISO files.
  void authorTakesEveryOption_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("VCD 2.0") << int(VideoCdType::Vcd20)
                             << QStringList{"<album-id>ALBUM_E2E</album-id>",
                                            "<volume-count>3</volume-count>",
                                            "<volume-number>2</volume-number>",
                                            "<next-volume-use-sequence2/>",
                                            "<next-volume-use-lid2/>",
                                            "<restriction>2</restriction>",
                                            "<option name=\"leadout pregap\" value=\"120\"/>",
                                            "<option name=\"track pregap\" value=\"160\"/>",
                                            "<option name=\"track front margin\" value=\"20\"/>",
                                            "<option name=\"track rear margin\" value=\"40\"/>",
                                            "<volume-id>OPTIONS_E2E</volume-id>",
                                            "<application-id>APP_E2E</application-id>",
                                            "readme.txt"};
    QTest::newRow("SVCD") << int(VideoCdType::Svcd10)
                          << QStringList{"<option name=\"svcd vcd30 mpegav\" value=\"true\"/>",
                                         "<option name=\"svcd vcd30 entrysvd\" value=\"true\"/>",
                                         "<option name=\"update scan offsets\" value=\"true\"/>",
                                         "<album-id>ALBUM_E2E</album-id>",
                                         "<restriction>2</restriction>",
                                         "<option name=\"track front margin\" value=\"20\"/>",
                                         "readme.txt"};
  }
  // Both rows use the same properties; each row lists only the elements its disc type is expected
  // to write. Only the description is made (--xml-only), and it must still validate.
  void authorTakesEveryOption() {
    QFETCH(int, type);
    QFETCH(QStringList, expected);
    const QString folder = Folder();
    const auto discType = static_cast<VideoCdType>(type);
    TTestProject t(discType, true);
    TVcdProperties& p = *t.Properties;
    p.VolumeId = QStringLiteral("OPTIONS_E2E");
    p.AlbumId = QStringLiteral("ALBUM_E2E");
    p.ApplicationId = QStringLiteral("APP_E2E");
    p.VolumeCount = 3;
    p.VolumeNumber = 2;
    p.NextVolumeUseSequence2 = p.NextVolumeUseLid2 = true;
    p.RestrictionCategory = 2;
    // A chained assignment: both flags are set to true.
    p.SvcdVcd30Mpegav = p.UpdateScanOffsets = true;
    p.Gaps.CustomizeGaps = true;
    p.Gaps.LeadoutPreGap = 120;
    p.Gaps.TrackPreGap = 160;
    // The VCD and the SVCD margins are both set, so whichever type the row authors, its
    // description must show a front margin of 20, and in the VCD row a rear margin of 40.
    p.Gaps.VcdTrackFrontMargin = p.Gaps.SvcdTrackFrontMargin = 20;
    p.Gaps.VcdTrackRearMargin = p.Gaps.SvcdTrackRearMargin = 40;
    p.MadeWithText = QStringLiteral("Corvida v") + QStringLiteral(CORVIDA_VERSION);
    // The one video matches the disc type, so its analysis accepts it for that disc.
    const QString video = discType == VideoCdType::Svcd10 ? QStringLiteral("pal_svcd.mpg")
                                                          : QStringLiteral("pal_vcd.mpg");
    {
      TPbcUpdateBracket bracket;
      auto* item = new TMpegFile(Copy(folder, video), MpegItemKind::Sequence);
      QString refusal;
      QVERIFY2(AnalyseSynchronously(*item, false, refusal), qPrintable(refusal));
      QVERIFY(t.Files.Add(item));
    }
    t.Files.DeriveLinks();
    t.RebuildTree();
    QVERIFY(t.Tree.AddFile(t.Tree.RootNode(),
                           WriteFile(folder + QStringLiteral("/iso/readme.txt"), "read me\n"),
                           false, false, false));
    const QString project = folder + QStringLiteral("/options.cpj");
    QVERIFY(ProjectFile::SaveProject(project, p));

    const QString base = folder + QStringLiteral("/out/options");
    QDir().mkpath(folder + QStringLiteral("/out"));
    const TRun author = Cli({QStringLiteral("author"), project, QStringLiteral("--xml-only"),
                             QStringLiteral("-o"), base});
    QVERIFY2(author.Code == 0, qPrintable(author.Err));
    Validate(base + QStringLiteral(".xml"));
    const QString xml = QString::fromUtf8(ReadAll(base + QStringLiteral(".xml")));
    // Plain substring checks: each element must appear, in any order.
    for (const QString& e : expected) QVERIFY2(xml.contains(e), qPrintable(e));
  }

  // A project prepared without a window: the disc options and the ISO files set by
  // "corvida-cli options" and "corvida-cli iso", saved, reopened with the same values, authored,
  // and read back from the disc: vcd-info shows the options and the files, vcdxrip gives the
  // plain files back byte for byte.
  void optionsAndIsoFiles() {
    const QString folder = Folder();
    const QString project = folder + QStringLiteral("/prepared.cpj");
    const TRun made =
        New(folder, {"-t", "vcd20", "-s", "pal", "--pbc", "%pal_vcd_6s.mpg"}, project);
    QVERIFY2(made.Code == 0, qPrintable(made.Err));
    // Sets every option through the command line alone. The project file is rewritten with these
    // values and a summary is printed.
    const TRun options =
        Cli({"options",        project, "--album",          "HOLIDAYS", "--volumes",        "2/3",
             "--restriction",  "1",     "--volume-label",   "SUMMER",   "--leadout-pregap", "200",
             "--track-pregap", "160",   "--front-margin",   "20",       "--rear-margin",    "40",
             "--wait",         "7",     "--application-id", "MYAPP"});
    QVERIFY2(options.Code == 0, qPrintable(options.Err));
    // Reopened, the project shows what was set; printing changes nothing.
    const QByteArray saved = ReadAll(project);
    const TRun shown = Cli({"options", project});
    QCOMPARE(shown.Code, 0);
    // Printing the options gives the same text that setting them printed, so the summary reflects
    // the values as saved.
    QCOMPARE(shown.Out, options.Out);
    QCOMPARE(ReadAll(project), saved);
    for (const char* line : {"album: HOLIDAYS\n", "volumes: 2/3\n", "restriction: 1\n",
                             "gaps: custom\n", "leadout-pregap: 200\n", "wait: 7\n"})
      QVERIFY2(shown.Out.contains(QLatin1String(line)), line);

    const QString docs = folder + QStringLiteral("/docs");
    WriteFile(docs + QStringLiteral("/my notes.txt"), "summer notes\n");
    WriteFile(docs + QStringLiteral("/sub/a_very_long_file_name.text"), "long name\n");
    // Two 2336-byte units, 4672 bytes, the size the --list line below expects for the mixed-mode
    // file.
    const QString form2 =
        WriteFile(folder + QStringLiteral("/track.dat"), QByteArray(2 * 2336, 'm'));
    const QString extra = WriteFile(folder + QStringLiteral("/extra.txt"), "in EXT\n");
    // "--add SOURCE:DEST" puts the source into the disc folder DEST. docs goes to the root and so
    // becomes /DOCS.
    const TRun iso = Cli({"iso", project, "--add", docs + ":/", "--add", extra + ":/EXT",
                          "--add-mixed", form2 + ":/DATA", "--mkdir", "/EMPTY", "--list"});
    QVERIFY2(iso.Code == 0, qPrintable(iso.Err));
    // Listing lines are tab-separated: path, size, form and origin. "my notes.txt" becomes
    // MY_NOTES.TXT with 13 bytes ("summer notes\n"), the long name is cut to A_VERY_L.TEX with 10
    // bytes ("long name\n"), EXTRA.TXT holds "in EXT\n" (7 bytes), and a folder has empty size and
    // form.
    for (const char* line :
         {"/DOCS/MY_NOTES.TXT\t13\tform1\tuser", "/DOCS/SUB/A_VERY_L.TEX\t10",
          "/EXT/EXTRA.TXT\t7\tform1\tuser", "/DATA/TRACK.DAT\t4672\tmixed", "/EMPTY/\t\t\tuser"})
      QVERIFY2(iso.Out.contains(QLatin1String(line)), qPrintable(iso.Out));
    // /EMPTY is removed again; the disc checked below must not contain it.
    const TRun removed = Cli({"iso", project, "--remove", "/EMPTY"});
    QVERIFY2(removed.Code == 0, qPrintable(removed.Err));

    const TRun author = Cli({"author", project, "-o", folder + QStringLiteral("/disc")});
    QVERIFY2(author.Code == 0, qPrintable(author.Err));
    const QString info = DiscInfo(folder + QStringLiteral("/disc.cue"));
    // vcd-info shows the options set above and the names of all the added files, mixed-mode file
    // included.
    for (const char* text :
         {"album id: `HOLIDAYS'", "volume count: 3", "volume number: 2", "restriction: 1",
          "volume id: `SUMMER'", "MY_NOTES.TXT;1", "A_VERY_L.TEX;1", "EXTRA.TXT;1", "TRACK.DAT;1"})
      QVERIFY2(info.contains(QLatin1String(text)), text);
    QVERIFY(!info.contains(QLatin1String("EMPTY")));
    const QString xml = QString::fromUtf8(ReadAll(folder + QStringLiteral("/disc.xml")));
    for (const char* text : {"<option name=\"leadout pregap\" value=\"200\"/>",
                             "<option name=\"track pregap\" value=\"160\"/>",
                             "<option name=\"track front margin\" value=\"20\"/>",
                             "<option name=\"track rear margin\" value=\"40\"/>",
                             "<application-id>MYAPP</application-id>"})
      QVERIFY2(xml.contains(QLatin1String(text)), text);
    // The plain files must come back byte for byte under their disc names.
    const TRipped rip = Rip(folder + QStringLiteral("/disc.cue"));
    QVERIFY(SameBytes(rip.Files.value(QStringLiteral("MY_NOTES.TXT")),
                      docs + QStringLiteral("/my notes.txt")));
    QVERIFY(SameBytes(rip.Files.value(QStringLiteral("A_VERY_L.TEX")),
                      docs + QStringLiteral("/sub/a_very_long_file_name.text")));
    // vcdxrip leaves out EXT, which the builder makes again; mixed-mode files come back as
    // their form 2 payload.
    QVERIFY2(!rip.Files.value(QStringLiteral("TRACK.DAT")).isEmpty(),
             qPrintable(rip.Files.keys().join(' ')));
  }

  // What "options" and "iso" refuse leaves the project as it was; what the image builder would
  // refuse is refused by "author" before it runs, naming the file.
  void optionsAndIsoRefusals_data() {
    // The exit code is 2 for an option value the program rejects and 1 for a change to the ISO
    // files that it refuses.
    QTest::addColumn<QStringList>("args");  // "@" stands for the project, "%" for its folder
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // "12345678901234567" has 17 characters, one more than the 16 allowed.
    QTest::newRow("album too long") << QStringList{"options", "@", "--album", "12345678901234567"}
                                    << 2 << "--album takes at most 16 characters";
    QTest::newRow("volume past the count")
        << QStringList{"options", "@", "--volumes", "4/3"} << 2 << "N at most M";
    QTest::newRow("restriction 4")
        << QStringList{"options", "@", "--restriction", "4"} << 2 << "from 0 to 3";
    QTest::newRow("SVCD option on a VCD")
        << QStringList{"options", "@", "--update-scan-offsets", "on"} << 2 << "needs an SVCD disc";
    QTest::newRow("leadout pregap 301")
        << QStringList{"options", "@", "--leadout-pregap", "301"} << 2 << "from 0 to 300";
    // odd.dat is written with 2337 bytes, one more than 2336, so its size is not a whole number of
    // units.
    QTest::newRow("mixed-mode file of a wrong size")
        << QStringList{"iso", "@", "--add-mixed", "%/odd.dat"} << 1 << "multiple of 2336";
    QTest::newRow("generated folder removed")
        << QStringList{"iso", "@", "--remove", "/VCD"} << 1 << "cannot be removed";
    QTest::newRow("missing file") << QStringList{"iso", "@", "--add", "%/nothing.txt"} << 1
                                  << "does not exist";
    QTest::newRow("same name twice")
        << QStringList{"iso", "@", "--add", "%/a/notes.txt", "--add", "%/b/NOTES.TXT"} << 1
        << "NOTES.TXT";
    // The disc's rebuild on save would drop what the user put into a folder the builder makes.
    QTest::newRow("folder the builder makes")
        << QStringList{"iso", "@", "--add", "%/a/notes.txt:/CDI"} << 1
        << "\"CDI\" is a special (S)VCD folder";
    QTest::newRow("destination climbing out")
        << QStringList{"iso", "@", "--add", "%/a/notes.txt:/../../ESC"} << 1
        << "the disc path \"/../../ESC\" names \"..\"";
    QTest::newRow("named pipe") << QStringList{"iso", "@", "--add", "%/pipe"} << 1
                                << "pipe\" is left out: it is a named pipe (FIFO)";
  }
  // Every row gets the same fixtures: odd.dat, two notes files whose names differ only in case,
  // and a named pipe. The project's bytes are kept to show afterwards that the refusal changed
  // nothing.
  void optionsAndIsoRefusals() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString folder = Folder();
    const QString project = folder + QStringLiteral("/p.cpj");
    const TRun made =
        New(folder, {"-t", "vcd20", "-s", "pal", "--pbc", "%pal_vcd_6s.mpg"}, project);
    QVERIFY2(made.Code == 0, qPrintable(made.Err));
    WriteFile(folder + QStringLiteral("/odd.dat"), QByteArray(2337, 'o'));
    WriteFile(folder + QStringLiteral("/a/notes.txt"), "a\n");
    WriteFile(folder + QStringLiteral("/b/NOTES.TXT"), "b\n");
    QVERIFY(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0644) == 0);
    const QByteArray before = ReadAll(project);
    // "@" becomes the project path, and a leading "%" becomes the case folder with the rest kept,
    // so "%/a/notes.txt:/CDI" keeps its ":/CDI" destination.
    for (QString& a : args) {
      if (a == QLatin1String("@")) a = project;
      if (a.startsWith(QLatin1Char('%'))) a = folder + a.mid(1);
    }
    const TRun run = Cli(args);
    QCOMPARE(run.Code, code);
    // Both streams are searched, because the message may appear on either.
    QVERIFY2((run.Err + run.Out).contains(message), qPrintable(run.Err + run.Out));
    QCOMPARE(ReadAll(project), before);
  }

  // A folder is added with what can go on a disc: what is neither a file nor a folder, and a
  // link back to a folder that holds it, are left out with a warning each; a folder or file that
  // cannot be read refuses the whole change (run without the capabilities that let root read
  // anything).
  void isoFolderWithOddEntries() {
    const QString folder = Folder();
    const QString project = folder + QStringLiteral("/p.cpj");
    const TRun made =
        New(folder, {"-t", "vcd20", "-s", "pal", "--pbc", "%pal_vcd_6s.mpg"}, project);
    QVERIFY2(made.Code == 0, qPrintable(made.Err));
    const QString docs = folder + QStringLiteral("/docs");
    WriteFile(docs + QStringLiteral("/sub/kept.txt"), "kept\n");
    QVERIFY(::mkfifo(QFile::encodeName(docs + QStringLiteral("/pipe")).constData(), 0644) == 0);
    // A link inside docs/sub that points back at docs, a folder that contains it; it is expected
    // to be left out with a warning.
    QVERIFY(QFile::link(docs, docs + QStringLiteral("/sub/up")));
    // Without ":DEST" the folder goes to the disc root under its own name, so its files appear
    // under /DOCS.
    const TRun added = Cli({"iso", project, "--add", docs, "--list"});
    QVERIFY2(added.Code == 0, qPrintable(added.Err));
    // kept.txt holds "kept\n", so its listed size is 5.
    QVERIFY2(added.Out.contains(QLatin1String("/DOCS/SUB/KEPT.TXT\t5")), qPrintable(added.Out));
    QVERIFY2(!added.Out.contains(QLatin1String("/DOCS/SUB/UP")), qPrintable(added.Out));
    QVERIFY2(added.Err.contains(QStringLiteral("warning: \"%1/pipe\" is left out: it is a named "
                                               "pipe (FIFO)")
                                    .arg(docs)),
             qPrintable(added.Err));
    QVERIFY2(added.Err.contains(QStringLiteral("warning: \"%1/sub/up\" is left out: it leads "
                                               "back to \"%1\"")
                                    .arg(docs)),
             qPrintable(added.Err));

    const QString closed = folder + QStringLiteral("/closed");
    WriteFile(closed + QStringLiteral("/inside.txt"), "inside\n");
    // Mode 0 makes the folder unreadable for a normal user.
    QVERIFY(::chmod(QFile::encodeName(closed).constData(), 0) == 0);
    // Gives the folder its permissions back when the test ends, even after an early failure, so
    // the temporary directory can be removed.
    const auto reopen = qScopeGuard([&] { ::chmod(QFile::encodeName(closed).constData(), 0755); });
    const QByteArray before = ReadAll(project);
    const QStringList args{"iso", project, "--add", closed + QStringLiteral(":/LOCKED")};
    TRun refused;
    // For root the permission bits do not apply, so the child is started through setpriv. It
    // removes the capabilities to override file permissions and to read any folder from the
    // bounding set, so the program meets the same refusal a normal user would.
    if (::geteuid() == 0) {
      const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
      if (setpriv.isEmpty()) QSKIP("root reads anything, and setpriv is not there to stop it");
      refused = RunProgram(setpriv, QStringList{"--bounding-set=-dac_override,-dac_read_search",
                                                "--", QStringLiteral(CORVIDA_CLI_PATH)} +
                                        args);
    } else {
      refused = Cli(args);
    }
    // The refusal must name the unreadable folder, and the project must keep its bytes, so nothing
    // of the change was applied.
    QCOMPARE(refused.Code, 1);
    QVERIFY2(refused.Err.contains(QStringLiteral("\"%1\" cannot be read").arg(closed)),
             qPrintable(refused.Err));
    QCOMPARE(ReadAll(project), before);
  }

  // A mixed-mode file that passed the size check when it was added but later grew is refused by
  // "author" before anything is built: exit code 1, a message naming the disc path, and no image
  // files.
  void isoFileChangedBeforeAuthoring() {
    const QString folder = Folder();
    const QString project = folder + QStringLiteral("/p.cpj");
    const TRun made =
        New(folder, {"-t", "vcd20", "-s", "pal", "--pbc", "%pal_vcd_6s.mpg"}, project);
    QVERIFY2(made.Code == 0, qPrintable(made.Err));
    const QString form2 = WriteFile(folder + QStringLiteral("/track.dat"), QByteArray(2336, 'm'));
    const TRun iso = Cli({"iso", project, "--add-mixed", form2});
    QVERIFY2(iso.Code == 0, qPrintable(iso.Err));
    // Rewritten with 2337 bytes, no longer a multiple of 2336.
    WriteFile(form2, QByteArray(2337, 'm'));
    const TRun author = Cli({"author", project, "-o", folder + QStringLiteral("/disc")});
    QCOMPARE(author.Code, 1);
    QVERIFY2(
        author.Err.contains(QLatin1String("\"/TRACK.DAT\" of the ISO 9660 part is a mixed-mode")),
        qPrintable(author.Err));
    // No image, cue sheet or toc file was left in the case folder.
    QCOMPARE(ImageFilesIn(folder), QStringList{});
  }

  // "corvida-cli new" on a simple project: the file survives a reload and a second save
  // unchanged; "author" makes a cue image cdrdao shows, a toc image cdrdao reads, or the
  // description alone.
  void newProject() {
    const QString folder = Folder();
    const QString project = folder + QStringLiteral("/simple.cpj");
    const QString readme = WriteFile(folder + QStringLiteral("/readme.txt"), "read me\n");
    const QString mine = WriteFile(folder + QStringLiteral("/mine.txt"), "mine\n");
    const TRun made =
        New(folder,
            {"-t", "vcd20", "-s", "pal", "--pbc", "%pal_vcd_6s.mpg", "%still_vcd_352.mpg",
             "%audio_only.mpg", "--iso-file", readme, "--ext-file", mine},
            project);
    QVERIFY2(made.Code == 0, qPrintable(made.Err));
    // On success "new" prints the path of the project it wrote.
    QCOMPARE(made.Out.trimmed(), project);

    {
      TMpegFiles files;
      files.SetNbMaxFiles(Vcd::MaxFilesMainWindow);
      TIsoTree tree;
      TProjectDocument doc;
      QVERIFY(!ReadProjectFile(project, doc));
      tree.SetHasCdromRoot(true);
      TIsoDiscOptions options;
      options.VideoCdType = doc.Properties.VideoCdType;
      options.PbcEnabled = doc.Properties.PbcEnabled;
      // The disc folders are built before the restore and again after it, once the files are
      // loaded, since the rebuild is given the file list.
      IsoDiscFolders::RebuildAll(tree, files, options);
      TVcdProperties p;
      TProjectLoadTarget target;
      target.MpegFiles = &files;
      target.IsoTree = &tree;
      target.Properties = &p;
      // Restoring a project analyses each MPEG file again; here the analysis runs synchronously
      // and fills in refusal on failure.
      target.Analyser = [](TMpegFile& item, QString& refusal) {
        return AnalyseSynchronously(item, false, refusal);
      };
      QVERIFY(RestoreProject(doc, target).Loaded());
      // The sequence, the still and the audio-only item, all three restored.
      QCOMPARE(files.Count(), 3);
      IsoDiscFolders::RebuildAll(tree, files, options);
      p.MpegFiles = &files;
      p.IsoTree = &tree;
      p.IsoRootNode = tree.RootNode();
      // The same text the other tests save with, so the second save can equal the first.
      p.MadeWithText = QStringLiteral("Corvida v") + QStringLiteral(CORVIDA_VERSION);
      QVERIFY(ProjectFile::SaveProject(folder + QStringLiteral("/again.cpj"), p));
      QCOMPARE(ReadAll(folder + QStringLiteral("/again.cpj")), ReadAll(project));
    }

    // Without -o the outputs are named after the project and written beside it, so this run makes
    // simple.cue and simple.bin.
    const TRun cue = Cli({QStringLiteral("author"), project});
    QVERIFY2(cue.Code == 0, qPrintable(cue.Err));
    const QString info = DiscInfo(folder + QStringLiteral("/simple.cue"));
    QVERIFY(info.contains(QStringLiteral("README.TXT;1")));
    QVERIFY(info.contains(QStringLiteral("MINE.TXT;1")));
    // The still and the audio-only item are the two segments.
    QVERIFY(info.contains(QStringLiteral("number of segments: 2")));
    // Run in the case folder: the cue sheet names its bin file without a folder, and the name is
    // looked up from there.
    const TRun show =
        RunProgram(QStringLiteral("cdrdao"),
                   {QStringLiteral("show-toc"), folder + QStringLiteral("/simple.cue")}, folder);
    QVERIFY2(show.Code == 0, qPrintable(show.Out + show.Err));

    // --image toc with base "t" makes t.toc, which cdrdao must read.
    const TRun toc =
        Cli({QStringLiteral("author"), project, QStringLiteral("--image"), QStringLiteral("toc"),
             QStringLiteral("-o"), folder + QStringLiteral("/t")});
    QVERIFY2(toc.Code == 0, qPrintable(toc.Err));
    const TRun tocInfo =
        RunProgram(QStringLiteral("cdrdao"),
                   {QStringLiteral("toc-info"), folder + QStringLiteral("/t.toc")}, folder);
    QVERIFY2(tocInfo.Code == 0, qPrintable(tocInfo.Out + tocInfo.Err));

    // --xml-only writes the description and no image, so x.bin must not exist.
    const TRun xml = Cli({QStringLiteral("author"), project, QStringLiteral("--xml-only"),
                          QStringLiteral("-o"), folder + QStringLiteral("/x")});
    QVERIFY2(xml.Code == 0, qPrintable(xml.Err));
    QVERIFY(QFile::exists(folder + QStringLiteral("/x.xml")));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/x.bin")));
    Validate(folder + QStringLiteral("/x.xml"));
  }

  // A VCD 2.0 of two stills and nothing else carries the PAL stock video.
  void stillsOnly() {
    // Two stills and no video. The project must record that it holds only segments, and the built
    // disc must carry the stock PAL video as its single sequence track.
    const QString folder = Folder();
    const QString project = folder + QStringLiteral("/stills.cpj");
    const TRun made = New(
        folder, {"-t", "vcd20", "-s", "pal", "--pbc", "%still_vcd_352.mpg", "%still_vcd_704.mpg"},
        project);
    QVERIFY2(made.Code == 0, qPrintable(made.Err));
    QVERIFY(ReadAll(project).contains("<option name=\"only segments\" value=\"true\"/>"));
    const TRun author = Cli({QStringLiteral("author"), project});
    QVERIFY2(author.Code == 0, qPrintable(author.Err));
    // The stock clip for PAL VCD 2.0; its file name is checked so the wrong stock clip cannot
    // pass.
    const QString stock = StockVideoPath(TvSystem::Pal, VideoCdType::Vcd20);
    QVERIFY(stock.endsWith(QLatin1String("/PhotoVCD2-PAL.mpg")));
    // The description's sequence item points at the stock clip by its absolute path.
    QVERIFY(
        ReadAll(folder + QStringLiteral("/stills.xml"))
            .contains(("<sequence-item src=\"" + stock + "\" id=\"Sequence-0003-01\">").toUtf8()));
    const QString info = DiscInfo(folder + QStringLiteral("/stills.cue"));
    QVERIFY(info.contains(QStringLiteral("number of segments: 2")));
    // The stock video is on the disc as its first sequence file.
    QVERIFY(info.contains(QStringLiteral("AVSEQ01.DAT;1")));
    const TRipped rip = Rip(folder + QStringLiteral("/stills.cue"));
    QCOMPARE(rip.Sequences.size(), 1);
    // The one sequence track rips back to the stock clip's exact bytes.
    QVERIFY(SameBytes(rip.Sequences[0], stock));
  }

  // What "new" refuses, what it asks, and its usage errors. A refused file leaves no project.
  void newRefusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");          // on standard error
    QTest::addColumn<QString>("projectContains");  // when a project is written
    // Prefix shared by most rows: a PAL VCD 2.0 project. Exit code 2 marks a usage error and 1 a
    // refused file.
    const QStringList palVcd{"-t", "vcd20", "-s", "pal"};
    // pal_vcd.mpg is refused as too short, unlike the 6-second clip that the other rows use.
    QTest::newRow("too short in normal mode")
        << palVcd + QStringList{"%pal_vcd.mpg"} << 1 << "too short"
        << "";
    QTest::newRow("too short in expert mode without checks")
        << palVcd + QStringList{"--expert", "--no-checks", "%pal_vcd.mpg"} << 1 << "too short"
        << "";
    // The child's standard input is a pipe, not a terminal, so the question about the TV system is
    // answered no and the file is refused.
    QTest::newRow("NTSC file, questions answered no without a terminal")
        << palVcd + QStringList{"%ntsc_vcd_5s.mpg"} << 1 << "(answered no"
        << "";
    QTest::newRow("NTSC file, TV system switched with --yes")
        << palVcd + QStringList{"--yes", "%ntsc_vcd_5s.mpg"} << 0 << "(answered yes)"
        << "<option name=\"tv system\" value=\"NTSC\"/>";
    QTest::newRow("expert mode without checks")
        << palVcd + QStringList{"--expert", "--no-checks", "%pal_vcd_6s.mpg"} << 0 << ""
        << "<option name=\"compliance checks\" value=\"false\"/>";
    QTest::newRow("missing file") << palVcd + QStringList{"/nowhere/clip.mpg"} << 1
                                  << "the file /nowhere/clip.mpg does not exist"
                                  << "";
    QTest::newRow("RIFF file") << palVcd + QStringList{"%riff_renamed.mpg"} << 1
                               << "seems to be a \".dat\" file renamed"
                               << "";
    QTest::newRow("one bad file of two")
        << palVcd + QStringList{"%pal_vcd_6s.mpg", "%empty.mpg"} << 1 << "1 of 2 files refused"
        << "";
    QTest::newRow("no type") << QStringList{"-s", "pal", "%pal_vcd_6s.mpg"} << 2 << "needs -t"
                             << "";
    QTest::newRow("unknown type") << QStringList{"-t", "dvd", "-s", "pal", "%pal_vcd_6s.mpg"} << 2
                                  << "-t takes"
                                  << "";
    QTest::newRow("interactivity on VCD 1.1")
        << QStringList{"-t", "vcd11", "-s", "pal", "--pbc", "%pal_vcd_6s.mpg"} << 2 << "--pbc needs"
        << "";
    QTest::newRow("EXT on VCD 1.1")
        << QStringList{"-t", "vcd11", "-s", "pal", "--ext-file", "x", "%pal_vcd_6s.mpg"} << 2
        << "--ext-file needs"
        << "";
    QTest::newRow("unknown option")
        << palVcd + QStringList{"--bogus", "%pal_vcd_6s.mpg"} << 2 << "Unknown option"
        << "";
  }
  // An empty message matches any output, so rows that expect nothing only check the exit code and
  // the project. The project must exist exactly when the run succeeded.
  void newRefusals() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, projectContains);
    const QString folder = Folder();
    const QString project = folder + QStringLiteral("/p.cpj");
    const TRun run = New(folder, args, project);
    QCOMPARE(run.Code, code);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    QCOMPARE(QFile::exists(project), code == 0);
    if (code == 0) QVERIFY(ReadAll(project).contains(projectContains.toUtf8()));
  }

  // What "author" refuses: nothing is built and no image is left behind.
  void authorRefusals_data() {
    // change names what is done to the case folder between "new" and "author"; an empty change
    // leaves everything as "new" made it.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("newArgs");
    QTest::addColumn<QStringList>("authorArgs");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QStringList simple{"-t", "vcd20", "-s", "pal", "--pbc", "%pal_vcd_6s.mpg"};
    // The volume id is changed in place without updating the project's integrity line, which
    // "author" must notice.
    QTest::newRow("hand-edited project")
        << "edit" << simple << QStringList{} << 1 << "has been modified outside of the program";
    QTest::newRow("MPEG file gone")
        << "remove" << simple << QStringList{} << 1 << "was not authored";
    QTest::newRow("ISO file gone")
        << "remove iso file" << simple + QStringList{"--iso-file", "%still_vcd_352.mpg"}
        << QStringList{} << 1 << "of the disc's ISO 9660 part does not exist";
    QTest::newRow("stills without interactivity")
        << "" << QStringList{"-t", "vcd20", "-s", "pal", "%still_vcd_352.mpg"} << QStringList{} << 1
        << "You need to activate Interactivity";
    QTest::newRow("unknown image type")
        << "" << simple << QStringList{"--image", "iso"} << 2 << "--image takes";
    QTest::newRow("missing project")
        << "delete project" << simple << QStringList{} << 1 << "Unable to open the project file";
    // Refused in words, not a crash (the item was freed twice).
    QTest::newRow("MPEG file grown past the size limit")
        << "grow" << simple << QStringList{} << 1 << "This MPEG file is too big";
  }
  // Each row makes a valid project first, then breaks one thing and runs "author". A refusal must
  // leave neither image files nor a description in the case folder.
  void authorRefusals() {
    QFETCH(QString, change);
    QFETCH(QStringList, newArgs);
    QFETCH(QStringList, authorArgs);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString folder = Folder();
    const QString project = folder + QStringLiteral("/p.cpj");
    const TRun made = New(folder, newArgs, project);
    QVERIFY2(made.Code == 0, qPrintable(made.Err));
    // Changes only the case of the volume id. The check after it makes sure the text really was
    // found and changed, so the row cannot pass against an untouched file.
    if (change == QLatin1String("edit")) {
      QByteArray text = ReadAll(project);
      text.replace("<volume-id>VIDEOCD</volume-id>", "<volume-id>videocd</volume-id>");
      QVERIFY(text != ReadAll(project));
      WriteFile(project, text);
    } else if (change == QLatin1String("remove")) {
      QVERIFY(QFile::remove(folder + QStringLiteral("/pal_vcd_6s.mpg")));
    } else if (change == QLatin1String("remove iso file")) {
      QVERIFY(QFile::remove(folder + QStringLiteral("/still_vcd_352.mpg")));
    } else if (change == QLatin1String("delete project")) {
      QVERIFY(QFile::remove(project));
    } else if (change == QLatin1String("grow")) {
      QFile grown(folder + QStringLiteral("/pal_vcd_6s.mpg"));
      QVERIFY(grown.open(QIODevice::ReadWrite));
      // 1101 × 1024 × 1024 = 1,154,482,176 bytes, one MiB past the 1100 MB limit. resize() grows
      // the file without writing data, so the disk holds almost nothing of it.
      QVERIFY(grown.resize(1101LL * 1024 * 1024));  // sparse
    }
    const TRun run = Cli(QStringList{QStringLiteral("author"), project} + authorArgs);
    QCOMPARE(run.Code, code);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    // For the grown file the message must also name its full path.
    if (change == QLatin1String("grow"))
      QVERIFY2(run.Err.contains(folder + QStringLiteral("/pal_vcd_6s.mpg")), qPrintable(run.Err));
    QCOMPARE(ImageFilesIn(folder), QStringList{});
    QVERIFY(!QFile::exists(folder + QStringLiteral("/p.xml")));
  }

  // Existing files are not replaced without --yes, whether the project's stored output name
  // or -o names them; a name with a control character or in a folder that cannot be written is
  // refused before anything is built.
  void projectOutputName_data() {
    // stored is raw XML attribute text. "&#10;" is a numeric character reference for a line feed,
    // so the parsed name contains a newline.
    QTest::addColumn<QString>("stored");  // the value as written in the project (XML text)
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("victimKept");
    QTest::newRow("existing files, no --yes")
        << "victim" << QStringList{} << 1 << "were not replaced" << true;
    QTest::newRow("existing files, --yes") << "victim" << QStringList{"--yes"} << 0 << "" << false;
    // The project stores another name, and -o points at the victim instead, so -o must be guarded
    // the same way.
    QTest::newRow("existing files, -o names them, no --yes")
        << "elsewhere" << QStringList{"-o", "@/victim"} << 1 << "were not replaced" << true;
    QTest::newRow("existing files, -o names them, --yes")
        << "elsewhere" << QStringList{"-o", "@/victim", "--yes"} << 0 << "" << false;
    QTest::newRow("line break") << "vic&#10;tim" << QStringList{} << 1 << "control character"
                                << true;
    QTest::newRow("folder that does not exist") << "/nonexistent-corvida/x" << QStringList{} << 1
                                                << "does not exist or cannot be written" << true;
  }
  // victim.bin holds "precious" and stands where the image would go. Each row checks whether it
  // kept those bytes and, on refusal, that it is the only image-like file.
  void projectOutputName() {
    QFETCH(QString, stored);
    QFETCH(QStringList, extra);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(bool, victimKept);
    const QString folder = Folder();
    const QString project = folder + QStringLiteral("/p.cpj");
    const TRun made =
        New(folder, {"-t", "vcd20", "-s", "pal", "--pbc", "%pal_vcd_6s.mpg"}, project);
    QVERIFY2(made.Code == 0, qPrintable(made.Err));
    // The project as the window would have saved it with an output name.
    QStringList lines = ProjectFile::SplitLines(QString::fromUtf8(ReadAll(project)));
    QVERIFY(ProjectFile::TakeIntegrity(lines));
    const qsizetype at = lines.indexOf(QRegularExpression(".*name=\"xml file only\".*"));
    QVERIFY(at >= 0);
    lines.insert(at + 1,
                 "<option name=\"output filename without extension\" value=\"" + stored + "\"/>");
    lines << ProjectFile::IntegrityLine(lines);
    // Lines are joined with CRLF and end with one, the way the project file is read back by
    // SplitLines.
    WriteFile(project, (lines.join("\r\n") + "\r\n").toUtf8());
    const QString victim = folder + QStringLiteral("/victim.bin");
    WriteFile(victim, "precious");
    // Every '@' in the extra arguments becomes the case folder, so "@/victim" names the victim's
    // base.
    for (QString& a : extra) a.replace('@', folder);
    const TRun run = Cli(QStringList{QStringLiteral("author"), project} + extra);
    QVERIFY2(run.Code == code, qPrintable(run.Err));
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    // With --yes the victim is replaced and no longer holds "precious"; without it the victim
    // keeps its bytes.
    QCOMPARE(ReadAll(victim) == "precious", victimKept);
    if (code != 0) QCOMPARE(ImageFilesIn(folder), QStringList{"victim.bin"});
  }

  // Image build failures through "build": the reason on standard error, exit code 1, no image.
  void buildFailures_data() {
    // xmlText is a complete description given straight to "build"; message is the text expected on
    // standard error.
    QTest::addColumn<QString>("xmlText");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << BuilderDescription({"/nowhere/clip.mpg"})
                                  << "the file /nowhere/clip.mpg does not exist";
    QTest::newRow("renamed CD-XA file") << BuilderDescription({TestMediaPath("riff_renamed.mpg")})
                                        << "seems to be a \".dat\" file renamed to \".mpg\"";
    QStringList sixty;
    // Sixty copies of the same medium, too much for one CD image.
    for (int i = 0; i < 60; ++i) sixty << TestMediaPath("pal_vcd_20mb.mpg");
    QTest::newRow("image too big") << BuilderDescription(sixty) << "CD image file too big";
    // "A<B" holds an unescaped '<', which no XML parser accepts, so the builder's parser fails.
    QTest::newRow("broken description")
        << BuilderDescription({TestMediaPath("pal_vcd.mpg")}, "A<B") << "parser error :";
  }
  void buildFailures() {
    QFETCH(QString, xmlText);
    QFETCH(QString, message);
    const QString folder = Folder();
    const QString xml = WriteFile(folder + QStringLiteral("/bad.xml"), xmlText.toUtf8());
    const TRun run =
        Cli({QStringLiteral("build"), xml, QStringLiteral("-o"), folder + QStringLiteral("/bad")});
    QCOMPARE(run.Code, 1);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    // Standard output stays empty on failure; a successful build prints the files it made there.
    QVERIFY(run.Out.isEmpty());
    QCOMPARE(ImageFilesIn(folder), QStringList{});
  }

  // SIGINT (Ctrl-C) and SIGTERM cancel an authoring run as the window's Cancel does: the
  // builder's process group ends, no part of the image stays, and the exit code tells the
  // signal (128 + its number).
  void interrupted_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("image");
    QTest::newRow("SIGINT, cue image") << int(SIGINT) << "cue";
    QTest::newRow("SIGTERM, cue image") << int(SIGTERM) << "cue";
  }
  // The run is started with the scripted builder first on PATH. The test waits for that builder to
  // write its pid, checks where the partial image is, and signals the program. It then checks the
  // exit code, the message, that the builder has ended and that no image or staging folder is
  // left.
  void interrupted() {
    QFETCH(int, signalNumber);
    QFETCH(QString, image);
    const QString folder = Folder();
    const QString project = folder + QStringLiteral("/p.cpj");
    const TRun made =
        New(folder, {"-t", "vcd20", "-s", "pal", "--pbc", "%pal_vcd_6s.mpg"}, project);
    QVERIFY2(made.Code == 0, qPrintable(made.Err));
    // The scripted vcdxbuild goes into a folder put in front of PATH, so the program finds it
    // before any installed builder.
    const QString tools = folder + QStringLiteral("/tools");
    QVERIFY(QDir().mkpath(tools));
    const QString builder = WriteFile(tools + QStringLiteral("/vcdxbuild"), kSlowBuilder);
    // The script needs the owner's execute bit to be started.
    QVERIFY(QFile::setPermissions(builder, QFile::permissions(builder) | QFile::ExeOwner));

    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"),
               tools + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(CORVIDA_CLI_PATH),
              {QStringLiteral("author"), project, QStringLiteral("--image"), image});
    QVERIFY(cli.waitForStarted(30000));
    // The script writes its pid in the folder it runs in, named after the image file plus ".pid".
    // With no -o the image is p.bin beside the project, so the pid file is p.bin.pid in the case
    // folder.
    const QString pidFile = folder + QStringLiteral("/p.bin.pid");
    // Polls until the pid file has content, for up to 60 s, so the builder is known to be running
    // before the signal is sent.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 60000);
    // The partial image is written beside its place, never under its name.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/p.bin")));
    // A hidden staging folder for the image is expected in the case folder while the build runs.
    QVERIFY(
        !QDir(folder).entryList(QDir::Dirs | QDir::Hidden).filter(".corvida-staging-").isEmpty());
    const qint64 builderPid = ReadAll(pidFile).trimmed().toLongLong();
    QVERIFY(builderPid > 0);
    QVERIFY(!ProcessGone(builderPid));

    // The signal goes to the program only, not to the builder. Stopping the builder must be the
    // program's own doing.
    QCOMPARE(::kill(static_cast<pid_t>(cli.processId()), signalNumber), 0);
    QVERIFY(cli.waitForFinished(30000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    // 128 plus the signal number: 130 for SIGINT (2) and 143 for SIGTERM (15).
    QCOMPARE(cli.exitCode(), 128 + signalNumber);
    QVERIFY2(err.contains("execution cancelled"), qPrintable(err));
    // The builder got the pid file's pid, and that process must have ended or be a zombie by now.
    QVERIFY(ProcessGone(builderPid));
    QCOMPARE(ImageFilesIn(folder), QStringList{});
    QCOMPARE(QDir(folder).entryList(QDir::Dirs | QDir::Hidden).filter(".corvida-staging-"),
             QStringList{});
  }

  // A corvida-cli that is killed outright (no chance to stop anything) takes its tools along:
  // the builder runs in a session of its own, but dies with its parent.
  void killedCliTakesItsToolsAlong() {
    const QString folder = Folder();
    const QString project = folder + QStringLiteral("/p.cpj");
    const TRun made =
        New(folder, {"-t", "vcd20", "-s", "pal", "--pbc", "%pal_vcd_6s.mpg"}, project);
    QVERIFY2(made.Code == 0, qPrintable(made.Err));
    const QString tools = folder + QStringLiteral("/tools");
    QVERIFY(QDir().mkpath(tools));
    const QString builder = WriteFile(tools + QStringLiteral("/vcdxbuild"), kSlowBuilder);
    QVERIFY(QFile::setPermissions(builder, QFile::permissions(builder) | QFile::ExeOwner));
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"),
               tools + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(CORVIDA_CLI_PATH), {QStringLiteral("author"), project});
    QVERIFY(cli.waitForStarted(30000));
    const QString pidFile = folder + QStringLiteral("/p.bin.pid");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 60000);
    const qint64 builderPid = ReadAll(pidFile).trimmed().toLongLong();
    QVERIFY(builderPid > 0);
    QVERIFY(!ProcessGone(builderPid));
    // SIGKILL cannot be caught, so the program has no chance to stop the builder itself.
    QCOMPARE(::kill(static_cast<pid_t>(cli.processId()), SIGKILL), 0);
    QVERIFY(cli.waitForFinished(30000));
    // The builder's end follows its parent's death, not at the same instant, so this polls for up
    // to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessGone(builderPid), 10000);
  }

  // "new" asks only the questions the settings store lets through: the window's warning
  // settings (Corvida.ini in the settings folder), overridden by --set. Without a terminal a
  // question is answered no and refuses the file.
  void warningSettings_data() {
    QTest::addColumn<QString>("media");
    // ini holds the lines written under the settings file's [Corvida] group; when it is empty, no
    // file is written at all.
    QTest::addColumn<QString>("ini");  // the settings file's lines, empty: no file
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // With no settings file, a KVCD-sized clip is accepted without a question.
    QTest::newRow("KVCD size, no settings file") << "kvcd_528x576.mpg"
                                                 << "" << QStringList{} << 0 << "";
    QTest::newRow("KVCD size, warning on in the settings file")
        << "kvcd_528x576.mpg"
        << "NoKVCDWarning=0" << QStringList{} << 1 << "KVCD MPEG";
    QTest::newRow("KVCD size, warning on in the file, off with --set")
        << "kvcd_528x576.mpg"
        << "NoKVCDWarning=0" << QStringList{"--set", "NoKVCDWarning=1"} << 0 << "";
    // The settings file turns off the padding warning, so the padded clip is accepted.
    QTest::newRow("autopadding, settings file's default")
        << "pal_vcd_padded.mpg"
        << "NoPaddingWarning=1" << QStringList{} << 0 << "";
    QTest::newRow("autopadding, warning on with --set")
        << "pal_vcd_padded.mpg"
        << "" << QStringList{"--set", "NoPaddingWarning=0"} << 1 << "requires autopadding";
    // An unknown name, or a value of the wrong type, is a usage error with exit code 2.
    QTest::newRow("unknown setting")
        << "pal_vcd_6s.mpg"
        << "" << QStringList{"--set", "NoSuchWarning=1"} << 2 << "--set takes NAME=VALUE";
    QTest::newRow("value of the wrong type") << "pal_vcd_6s.mpg"
                                             << "" << QStringList{"--set", "NoKVCDWarning=maybe"}
                                             << 2 << "is not a value of the setting NoKVCDWarning";
  }
  // Each case points XDG_CONFIG_HOME at its own folder, optionally with a settings file, and runs
  // "new" on one medium. The exit code, the message and whether the project exists are checked.
  void warningSettings() {
    QFETCH(QString, media);
    QFETCH(QString, ini);
    QFETCH(QStringList, extra);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString folder = Folder();
    const QString config = folder + QStringLiteral("/config");
    QVERIFY(QDir().mkpath(config));
    // Written as config/Corvida/Corvida.ini, the settings path under XDG_CONFIG_HOME.
    if (!ini.isEmpty())
      WriteFile(config + QStringLiteral("/Corvida/Corvida.ini"),
                ("[Corvida]\n" + ini + "\n").toUtf8());
    const QString project = folder + QStringLiteral("/p.cpj");
    const TRun run = CliWith({QStringLiteral("XDG_CONFIG_HOME=") + config},
                             QStringList{"new", "-t", "vcd20", "-s", "pal", "--pbc",
                                         Copy(folder, media), "-o", project} +
                                 extra);
    QVERIFY2(run.Code == code, qPrintable(run.Err));
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    QCOMPARE(QFile::exists(project), code == 0);
    // Exit code 1 here comes only from a question answered no, because standard input is not a
    // terminal.
    if (code == 1) QVERIFY2(run.Err.contains("(answered no"), qPrintable(run.Err));
    // The command line reads the store and never writes it.
    if (ini.isEmpty()) QVERIFY(!QFile::exists(config + QStringLiteral("/Corvida/Corvida.ini")));
  }

  // What corvida-cli says in its own terms: the VCDImager it found, no advice that points at
  // the window, the reason of a refusal, a missing file by its name, and usage lines that name
  // the command.
  void cliWording_data() {
    // '@' is replaced everywhere, in environment entries too, so "PATH=@" leaves only the case
    // folder on the search path.
    QTest::addColumn<QStringList>("args");  // "%NAME": a test medium, "@": the case's folder
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("says");  // in standard output and error together
    QTest::addColumn<QStringList>("neverSays");
    QTest::newRow("tools found at start")
        << QStringList{"analyse", "--log", "%pal_vcd_6s.mpg"} << QStringList{} << 0
        << QStringList{"VCDImager 2.0.1"} << QStringList{"No GNU VCDImager"};
    // With PATH set to the case folder no VCDImager tool can be found. The message must be about
    // the missing tool and say nothing about MPEG files.
    QTest::newRow("no VCDImager") << QStringList{"analyse", "%pal_vcd_6s.mpg"}
                                  << QStringList{"PATH=@"} << 1
                                  << QStringList{"\"vcdxbuild\" (from GNU VCDImager) not found"}
                                  << QStringList{"MPEG"};
    QTest::newRow("too big a file")
        << QStringList{"new", "-t", "vcd20", "-s", "pal", "@/big.mpg", "-o", "@/p.cpj"}
        << QStringList{} << 1
        << QStringList{"This MPEG file is too big",
                       "Cut it into smaller files with an MPEG cut tool"}
        << QStringList{"Help", "not an MPEG file"};
    QTest::newRow("too big a file, analysed")
        << QStringList{"analyse", "@/big.mpg"} << QStringList{} << 1
        << QStringList{"big.mpg is too big (1101 MB; at most 1100 MB)"}
        << QStringList{"Help", "not an MPEG file"};
    QTest::newRow("missing file, analysed")
        << QStringList{"analyse", "/nowhere/clip.mpg"} << QStringList{} << 1
        << QStringList{"the file /nowhere/clip.mpg does not exist"} << QStringList{"stat()"};
    QTest::newRow("not an MPEG name")
        << QStringList{"analyse", "@/big.mp2"} << QStringList{} << 1
        << QStringList{"big.mp2 is not an MPEG file"} << QStringList{"too big"};
    // "+author" starts a second run after a successful "new". Only the second run's output and
    // code are checked.
    QTest::newRow("stills without interactivity")
        << QStringList{"new", "-t",      "vcd20",   "-s",     "pal", "%still_vcd_352.mpg",
                       "-o",  "@/s.cpj", "+author", "@/s.cpj"}
        << QStringList{} << 1 << QStringList{"corvida-cli new --pbc"} << QStringList{};
    QTest::newRow("usage error names the command")
        << QStringList{"author"} << QStringList{} << 2
        << QStringList{"usage: corvida-cli author PROJECT.cpj", "corvida-cli author --help"}
        << QStringList{};
    QTest::newRow("unknown option names the command")
        << QStringList{"build", "--bogus"} << QStringList{} << 2
        << QStringList{"Usage: corvida-cli build [options] description"} << QStringList{};
    QTest::newRow("command help names the command")
        << QStringList{"new", "--help"} << QStringList{} << 0
        << QStringList{"Usage: corvida-cli new [options] FILE..."} << QStringList{};
  }
  // Every case gets a sparse big.mpg over the size limit and big.mp2, a real MPEG clip under a
  // name the program does not take as MPEG. The arguments and environment are expanded, and the
  // last run's combined output is searched for what it must and must not say.
  void cliWording() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, environment);
    QFETCH(int, code);
    QFETCH(QStringList, says);
    QFETCH(QStringList, neverSays);
    const QString folder = Folder();
    // A sparse file above the 1100 MB limit, and an MPEG file under a name that is none.
    {
      QFile big(folder + QStringLiteral("/big.mpg"));
      QVERIFY(big.open(QIODevice::WriteOnly));
      // 1101 MiB, written sparse, so the limit is passed without writing a gigabyte.
      QVERIFY(big.resize(qint64(1101) * 1024 * 1024));
    }
    QFile::copy(TestMediaPath("pal_vcd_6s.mpg"), folder + QStringLiteral("/big.mp2"));
    // '%' is expanded first, so a medium's copy is made before '@' replaces the case folder in the
    // remaining arguments.
    for (QString& a : args) {
      if (a.startsWith(QLatin1Char('%'))) a = Copy(folder, a.mid(1));
      a.replace(QLatin1Char('@'), folder);
    }
    for (QString& e : environment) e.replace(QLatin1Char('@'), folder);
    // "+COMMAND": a second run after the first, whose result is the one checked.
    const qsizetype second = args.indexOf(QRegularExpression(QStringLiteral("\\+.*")));
    // Index 0 is never taken as a second run, because the command itself comes first.
    if (second > 0) {
      const TRun first = CliWith(environment, args.mid(0, second));
      QVERIFY2(first.Code == 0, qPrintable(first.Err));
      args = args.mid(second);
      // The '+' is removed, so the second run starts with the plain command name.
      args[0].remove(0, 1);
    }
    const TRun run = CliWith(environment, args);
    const QString all = run.Out + run.Err;
    QVERIFY2(run.Code == code, qPrintable(all));
    for (const QString& text : says) QVERIFY2(all.contains(text), qPrintable(all));
    for (const QString& text : neverSays) QVERIFY2(!all.contains(text), qPrintable(all));
  }

  // On Linux a double quote is a character of a file name: an output name keeps it, and a
  // folder whose name holds quotes holds a project; only quotes around a whole pasted name go.
  void quotesInNames_data() {
    // Each row makes a project, authors it, and checks that the .bin has content, that its path is
    // printed, and that vcd-info reads the cue sheet beside it.
    QTest::addColumn<QString>("projectName");  // below the case's folder
    QTest::addColumn<QString>("output");       // the -o of author, "@": the case's folder
    QTest::addColumn<QString>("image");        // the .bin expected, below the case's folder
    // Quotes inside a name are kept as they are.
    QTest::newRow("quotes in the output name") << "p.cpj"
                                               << "@/out \"disc\""
                                               << "out \"disc\".bin";
    // Quotes around the whole name are removed, so the image is "out disc.bin".
    QTest::newRow("pasted output name in quotes") << "p.cpj"
                                                  << "\"@/out disc\""
                                                  << "out disc.bin";
    QTest::newRow("project in a folder with quotes") << "my \"best\" discs/p.cpj"
                                                     << ""
                                                     << "my \"best\" discs/p.bin";
  }
  void quotesInNames() {
    QFETCH(QString, projectName);
    QFETCH(QString, output);
    QFETCH(QString, image);
    const QString folder = Folder();
    const QString project = folder + QLatin1Char('/') + projectName;
    // The project may sit in a subfolder that must exist before "new" writes into it.
    QVERIFY(QDir().mkpath(QFileInfo(project).absolutePath()));
    const TRun made = New(folder, {"-t", "vcd20", "-s", "pal", "%pal_vcd_6s.mpg"}, project);
    QVERIFY2(made.Code == 0, qPrintable(made.Err));
    QCOMPARE(made.Out.trimmed(), project);
    QStringList args{QStringLiteral("author"), project};
    // replace() changes the fetched copy, so '@' becomes the case folder before it is passed on.
    if (!output.isEmpty()) args << QStringLiteral("-o") << output.replace('@', folder);
    const TRun run = Cli(args);
    QVERIFY2(run.Code == 0, qPrintable(run.Err));
    const QString bin = folder + QLatin1Char('/') + image;
    QVERIFY2(QFileInfo(bin).size() > 0, qPrintable(run.Out));
    QVERIFY(run.Out.contains(bin));
    // chopped(4) drops ".bin"; the cue sheet beside the image must read in vcd-info.
    QVERIFY(!DiscInfo(bin.chopped(4) + QStringLiteral(".cue")).isEmpty());
  }

  // The program's own words: help, version and the usage errors every command shares.
  void usage_data() {
    // Each row gives the arguments, the expected exit code and text that must appear in stdout and
    // stderr together.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("output");  // standard output and standard error together
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QStringLiteral("corvida-cli ") + QStringLiteral(CORVIDA_VERSION);
    QTest::newRow("help") << QStringList{"--help"} << 0 << "author PROJECT.cpj";
    QTest::newRow("command help") << QStringList{"author", "--help"} << 0 << "are replaced";
    // No command and an unknown command are usage errors with exit code 2.
    QTest::newRow("no command") << QStringList{} << 2 << "Usage: corvida-cli";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "unknown command";
    QTest::newRow("build without output") << QStringList{"build", "x.xml"} << 2 << "-o BASE";
    QTest::newRow("author without project") << QStringList{"author"} << 2 << "one project";
  }
  // Runs the program with no project or files; only the exit code and a substring of the combined
  // output are checked.
  void usage() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, output);
    const TRun run = Cli(args);
    QCOMPARE(run.Code, code);
    QVERIFY2((run.Out + run.Err).contains(output), qPrintable(run.Out + run.Err));
  }
};

// Runs the tests with a core application and no GUI. The moc include after it is needed because
// the test class with Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCliEndToEnd)
#include "tst_cli_e2e.moc"
