// corvida-cli chapters and pbc: the chapters of one sequence and the PlayBack Control of a
// project, edited and checked without a window.
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>
#include <memory>

#include "CliCommands.h"
#include "CliProject.h"
#include "chapters/ChapterCreation.h"
#include "chapters/ChapterImport.h"
#include "chapters/ChapterTime.h"
#include "chapters/SelectionHelpers.h"
#include "model/MpegFiles.h"
#include "model/PbcSelection.h"
#include "vcdimager/ProjectFile.h"

namespace {

using TOpenProject = TCliOpenProject;

// Opens the project with its links derived; prints the error and returns none when it cannot
// be used.
std::unique_ptr<TOpenProject> Open(const QString& path, TCliContext& context) {
  auto project = std::make_unique<TOpenProject>();
  if (!CliProject::Open(path, context, *project, QStringLiteral("cannot be edited")))
    return nullptr;
  // Links are derived only after a successful open, before any caller reads or edits selections.
  project->Items.DeriveLinks();
  return project;
}

bool Save(TOpenProject& project) { return CliProject::Save(project); }

// The item named by its number ("2", "0002") or its file name; none when there is no such item.
TMpegFile* FindItem(const TMpegFiles& items, const QString& name) {
  // A name that parses as an integer is compared only with item numbers, so "0002" finds item 2
  // and an all-digit file name is looked up as a number; other names match the file name or the
  // full path, first match wins.
  bool isNumber = false;
  const int number = name.toInt(&isNumber);
  for (int i = 0; i < items.Count(); ++i) {
    TMpegFile* item = items.Item(i);
    if (isNumber ? item->ItemNumber() == number
                 : (item->FileName() == name || item->FullPath() == name))
      return item;
  }
  return nullptr;
}

// A time on the command line: a time text, a foreign form, or seconds ("75.5").
std::optional<qint64> ParseTime(const QString& text) {
  // Time text is tried first, after pasted forms are normalized; only otherwise is the text read
  // as seconds, e.g. "75.5" gives 75500 ms, the +0.5 rounding to the nearest millisecond. Seconds
  // run from 0 to just under one second past LastTimeMs.
  const QString normal = ChapterTime::NormalizePastedTime(text.trimmed());
  if (ChapterTime::IsTimeText(normal)) return ChapterTime::TimeTextToMs(normal);
  bool ok = false;
  const double seconds = normal.toDouble(&ok);
  if (ok && seconds >= 0 && seconds < double(ChapterImport::LastTimeMs) / 1000.0 + 1)
    return qint64(seconds * 1000.0 + 0.5);
  return std::nullopt;
}

QString Label(const TPbcSelection* s) {
  // The sentinels are told apart by pointer identity; null is caught first, and any other
  // selection prints its trimmed play item id.
  if (!s) return QStringLiteral("-");
  if (s == SelectionEnd()) return QStringLiteral("end");
  if (s == SelectionItself()) return QStringLiteral("itself");
  if (s == SelectionDisabled()) return QStringLiteral("disabled");
  return s->PlayItemId().trimmed();
}

QString WithAuto(const TPbcSelection* target, bool isAuto) {
  // A trailing * marks a target derived automatically, e.g. "end*".
  return Label(target) + (isAuto ? QStringLiteral("*") : QString());
}

}  // namespace

int CmdChapters(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Adds chapters to one sequence of a project and saves it; each chapter moves to the\n"
      "nearest possible entry point. Without an option the chapters are only listed.\n"
      "ITEM is the item's number or its file name. Times are H:MM:SS.mmm, a form other tools\n"
      "print (HH:MM:SS:hh, HH:MM:SS.mmm, MM:SS,hh, HH:MM:SS,hh) or seconds."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("project"), QStringLiteral("The project (.cpj)."));
  parser.addPositionalArgument(QStringLiteral("item"), QStringLiteral("The sequence."));
  QCommandLineOption add(QStringLiteral("add"), QStringLiteral("A chapter at TIME (repeatable)."),
                         QStringLiteral("TIME"));
  QCommandLineOption every(QStringLiteral("every"), QStringLiteral("A chapter every SECONDS."),
                           QStringLiteral("SECONDS"));
  QCommandLineOption count(QStringLiteral("count"), QStringLiteral("N equidistant chapters."),
                           QStringLiteral("N"));
  QCommandLineOption import(QStringLiteral("import"),
                            QStringLiteral("Chapters from a file (ChapterXtractor, SmartRipper or "
                                           "one time per line)."),
                            QStringLiteral("FILE"));
  QCommandLineOption clear(QStringLiteral("clear"), QStringLiteral("Remove the chapters first."));
  parser.addOptions({add, every, count, import, clear});
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 2) return Usage(QStringLiteral("chapters needs a project and an item"));
  // ways counts the sources of new chapters, of which at most one may be given; --clear is not
  // among them, so it may stand alone or join one source, and with neither the command only lists.
  const int ways = (parser.isSet(add) ? 1 : 0) + (parser.isSet(every) ? 1 : 0) +
                   (parser.isSet(count) ? 1 : 0) + (parser.isSet(import) ? 1 : 0);
  if (ways > 1) return Usage(QStringLiteral("give one of --add, --every, --count and --import"));

  QList<qint64> times;
  // Every --add is parsed before the project is opened, so one bad time ends with a usage error
  // and nothing is read or written.
  for (const QString& text : parser.values(add)) {
    const auto ms = ParseTime(text);
    if (!ms) return Usage(QStringLiteral("\"%1\" is no time").arg(text));
    times << *ms;
  }
  double everySeconds = 0;
  if (parser.isSet(every)) {
    bool ok = false;
    everySeconds = parser.value(every).toDouble(&ok);
    // The upper limit of 36000 seconds is ten hours.
    if (!ok || everySeconds <= 0 || everySeconds > 36000)
      return Usage(QStringLiteral("--every takes a number of seconds above 0"));
  }
  int equidistant = 0;
  if (parser.isSet(count)) {
    bool ok = false;
    equidistant = parser.value(count).toInt(&ok);
    if (!ok || equidistant < 1 || equidistant > 99)
      return Usage(QStringLiteral("--count takes a number from 1 to 99"));
  }
  QStringList imported;
  if (parser.isSet(import)) {
    const QString file = parser.value(import);
    // The same reading as a file dropped on the window's chapter list.
    const ChapterImport::TChapterFile read = ChapterImport::ReadChapterFile(file);
    if (read.Refusal == ChapterImport::FileRefusal::Unreadable)
      return CliProject::Fail(QStringLiteral("\"%1\" cannot be read: %2").arg(file, read.Reason));
    if (read.Refusal == ChapterImport::FileRefusal::NoTimes)
      return CliProject::Fail(QStringLiteral("\"%1\" holds no chapter time").arg(file));
    // A parse problem only warns; the times that were read are still used.
    if (read.Problem != ChapterImport::ParseProblem::None)
      QTextStream(stderr) << "warning: " << ChapterImport::ProblemText(read.Problem) << "\n";
    imported = read.Times;
  }

  auto project = Open(positional.at(0), context);
  if (!project) return kExitFailure;
  TMpegFile* item = FindItem(project->Items, positional.at(1));
  if (!item)
    return CliProject::Fail(QStringLiteral("the project has no item \"%1\"").arg(positional.at(1)));
  // Only sequences carry entry points, so anything else is refused before any edit.
  if (!item->IsSequence())
    return CliProject::Fail(
        QStringLiteral("\"%1\" is no sequence: it has no chapters").arg(item->FileName()));

  int refused = 0;
  // edits decides whether the project is saved at the end; without any option nothing is written.
  const bool edits = ways > 0 || parser.isSet(clear);
  {
    // Every edit happens while the bracket is alive; it ends at the closing brace, or at an early
    // return inside it, before the refusal check and the save.
    TPbcUpdateBracket bracket;
    // Clearing first means the additions below start from an empty chapter list.
    if (parser.isSet(clear)) item->ResetEntryPoints();
    const qint64 duration = ChapterCreation::DurationMs(*item);
    // Imported times, sorted and limited to valid texts, join the --add times so they go through
    // the same AddAt loop and count toward refused.
    for (const QString& time : ChapterImport::SortedValidTimes(imported))
      times << ChapterTime::TimeTextToMs(time);
    for (qint64 ms : times) {
      // Each time moves to the nearest possible entry point; the two refusals are reported and
      // counted but the loop goes on, so every bad time is listed in one run.
      const ChapterCreation::TAddResult r = ChapterCreation::AddAt(*item, ms);
      if (r.Outcome == ChapterCreation::AddOutcome::BeyondDuration) {
        QTextStream(stderr) << "error: " << r.Time << " - Value bigger than the MPEG duration\n";
        ++refused;
      } else if (r.Outcome == ChapterCreation::AddOutcome::Refused) {
        QTextStream(stderr) << "error: " << ChapterTime::MsToTimeText(ms)
                            << " refused: the sequence has 99 entry points\n";
        ++refused;
      }
    }
    ChapterCreation::TPlan plan;
    if (everySeconds > 0)
      plan = ChapterCreation::PlanEvery(qint64(everySeconds * 1000 + 0.5), duration);
    if (equidistant > 0) plan = ChapterCreation::PlanEquidistant(equidistant, duration);
    if (everySeconds > 0 || equidistant > 0) {
      // Nothing means no plan could be made from the duration and gets its own message naming the
      // item; any other problem uses ProblemText.
      if (plan.Problem == ChapterCreation::PlanProblem::Nothing)
        return CliProject::Fail(
            QStringLiteral("the duration of \"%1\" is unknown").arg(item->FileName()));
      if (plan.Problem != ChapterCreation::PlanProblem::None)
        return CliProject::Fail(ChapterCreation::ProblemText(plan.Problem));
      ChapterCreation::AddPlan(*item, plan);
    }
  }
  // All or nothing: a time refused leaves the project as it was.
  if (refused > 0)
    return CliProject::Fail(
        QStringLiteral("the project was not changed: %1 of %2 times were refused.")
            .arg(refused)
            .arg(times.size()));
  // The save is reached only when something was asked to change and no time was refused.
  if (edits && !Save(*project)) return kExitFailure;
  QTextStream out(stdout);
  // The list printed is the item's entry points after the edits, or as loaded when nothing was
  // asked: each time with its selection's play item id.
  const TEntryPointsList* entries = item->EntryPoints();
  for (int i = 0; i < entries->Count(); ++i)
    out << entries->TimeText(i) << "  " << entries->Selection(i)->PlayItemId().trimmed() << "\n";
  return kExitOk;
}

int CmdPbc(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Prints the PlayBack Control of a project: one line per selection with its play count,\n"
      "wait, timeout target, Previous, Next, Return and Default targets and numeric keys.\n"
      "A target marked * is derived automatically; \"end\" is the end of the disc."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("project"), QStringLiteral("The project (.cpj)."));
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 1) return Usage(QStringLiteral("pbc needs one project file"));
  auto project = Open(positional.first(), context);
  if (!project) return kExitFailure;

  QTextStream out(stdout);
  const QStringList header{"selection", "time", "play",   "wait",    "timeout",
                           "prev",      "next", "return", "default", "keys"};
  QList<QStringList> rows;
  // One row per selection across every item of the project.
  for (TPbcSelection* s : SelectionHelpers::AllSelections(project->Items)) {
    const TEntryPointsList* entries = s->Item()->EntryPoints();
    QString time;
    // The selection's time is found by scanning its item's entry points for the one that points at
    // it; with no match the column stays empty.
    for (int i = 0; i < entries->Count(); ++i)
      if (entries->Selection(i) == s) time = entries->TimeText(i);
    QStringList keys;
    // Keys are listed only when enabled, each set key as number=target, e.g. "3=end"; a row
    // without any shows "-", and keys that are not custom get the "auto " prefix.
    if (s->IsKeysEnabled())
      for (int k = TPbcSelection::FirstKey; k <= TPbcSelection::LastKey; ++k)
        if (s->Key(k)) keys << QString::number(k) + QLatin1Char('=') + Label(s->Key(k));
    // A loop count of 0 prints as forever; below, a negative wait prints as infinite, with * when
    // the wait is automatic.
    const QString play =
        s->LoopCount() == 0 ? QStringLiteral("forever") : QString::number(s->LoopCount());
    const QString wait = (s->Wait() < 0 ? QStringLiteral("infinite") : QString::number(s->Wait())) +
                         (s->WaitIsAuto() ? QStringLiteral("*") : QString());
    rows << QStringList{s->PlayItemId().trimmed(),
                        time,
                        play,
                        wait,
                        WithAuto(s->Timeout(), s->TimeoutIsAuto()),
                        WithAuto(s->Prev(), s->PrevIsAuto()),
                        WithAuto(s->Next(), s->NextIsAuto()),
                        WithAuto(s->Return(), s->ReturnIsAuto()),
                        WithAuto(s->Default(), s->DefaultIsAuto()),
                        keys.isEmpty() ? QStringLiteral("-")
                                       : (s->IsKeysCustom() ? QString() : QStringLiteral("auto ")) +
                                             keys.join(QLatin1Char(' '))};
  }
  // Each column is as wide as its longest cell or header, e.g. "play" (4) against "forever" (7)
  // gives 7.
  QList<int> widths;
  for (int c = 0; c < header.size(); ++c) {
    int w = int(header[c].size());
    for (const QStringList& row : rows) w = std::max(w, int(row[c].size()));
    widths << w;
  }
  const auto print = [&](const QStringList& row) {
    QString line;
    // Every column but the last is padded to its width plus two, so a 7-wide column takes 9
    // characters; the last is written as is, leaving no trailing spaces.
    for (int c = 0; c < row.size(); ++c)
      line += c + 1 < row.size() ? row[c].leftJustified(widths[c] + 2) : row[c];
    out << line << "\n";
  };
  print(header);
  for (const QStringList& row : rows) print(row);
  return kExitOk;
}
