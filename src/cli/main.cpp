#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#ifdef CORVIDA_CLI_STILLS
#include <QGuiApplication>
#endif
#include <QStringList>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "CliCommands.h"
#include "CliSignals.h"
#include "Version.h"
#include "base/FileNameText.h"
#include "recording/CommandCd.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "startup/ToolDiscovery.h"
#include "vcdimager/VcdImagerTools.h"

namespace {

#ifndef CORVIDA_CLI_STILLS
// Never called: main hands "stills" to its own program first.
int CmdStillsElsewhere(const QStringList&, TCliContext&) { return kExitFailure; }

// Runs "corvida-cli-stills" (beside this program) with the same arguments in place of this
// process; returns only when it cannot be started.
int RunStillsProgram(char* argv[]) {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  QByteArray path = n > 0 ? QByteArray(self, int(n)) : QByteArray(argv[0]);
  path = path.left(path.lastIndexOf('/') + 1) + "corvida-cli-stills";
  ::execv(path.constData(), argv);
  const int error = errno;
  std::fprintf(stderr, "corvida-cli: the still encoder \"%s\" cannot be started: %s.\n",
               path.constData(), std::strerror(error));
  return kExitFailure;
}
#endif

struct TCommandEntry {
  const char* name;
  const char* summary;
  int (*run)(const QStringList&, TCliContext&);
  // Whether the command drives VCDImager: only those search for it first (the disc commands
  // and the settings work without it).
  bool imager = true;
};

const char* const kStillsSummary =
    "stills -t vcd|svcd -s pal|ntsc [--resolution low|high] [--quality Q] [--crop P]\n"
    "      [--aspect none|4:3|16:9] [--filter F] [--anti-flicker S] [--background C]\n"
    "      [--caption TEXT] [--jobs N] -o FOLDER PICTURE...|FOLDER";

#ifdef CORVIDA_CLI_STILLS
// The still encoder draws captions and reads pictures with Qt Gui; it is a program of its
// own so that every other command starts without loading the graphics libraries.
const TCommandEntry kCommands[] = {
    {"stills", kStillsSummary, &CmdStills},
};
#else
const TCommandEntry kCommands[] = {
    {"new",
     "new -t vcd11|vcd20|svcd -s pal|ntsc [--pbc] -o PROJECT.cpj [--iso-file PATH]...\n"
     "      [--ext-file PATH]... [--relaxed-aps] [--expert [--no-checks]] FILE...",
     &CmdNew},
    {"author",
     "author PROJECT.cpj [-o BASE] [--image cue|advcue|toc] [--sector-2336] [--xml-only]\n"
     "      [--burn [--simulate] [--copies N] [--device NODE] [--speed N] [--eject] [--overburn]]",
     &CmdAuthor},
    {"analyse", "analyse FILE... [--relaxed-aps]", &CmdAnalyse},
    {"build", "build DESCRIPTION.xml -o BASE [--image cue|advcue|toc] [--sector-2336]", &CmdBuild},
    {"settings", "settings [--list | --get NAME | --set NAME=VALUE | --reset NAME]", &CmdSettings,
     false},
    {"rip",
     "rip IMAGE.cue|IMAGE.bin|--device NODE -o DESCRIPTION.xml [--xml-only] [--no-sequences]\n"
     "      [--no-segments] [--no-files] [--no-ext-psd] [--sector-2336]",
     &CmdRip},
    {"dat2mpg", "dat2mpg IN.dat OUT.mpg", &CmdDatToMpg},
    {"import", "import DESCRIPTION.xml -o PROJECT.cpj", &CmdImport},
    {"options",
     "options PROJECT.cpj [--album TEXT] [--volumes N/M] [--gaps default|custom]\n"
     "      [--leadout-pregap N] [--cdi on|off] [--...] (no option: print them)",
     &CmdOptions},
    {"iso",
     "iso PROJECT.cpj [--add PATH[:DEST]] [--add-mixed PATH[:DEST]] [--mkdir DEST]\n"
     "      [--remove DEST] [--list]",
     &CmdIso},
    {"chapters",
     "chapters PROJECT.cpj ITEM [--clear] [--add TIME... | --every SECONDS | --count N |\n"
     "      --import FILE]",
     &CmdChapters},
    {"pbc", "pbc PROJECT.cpj", &CmdPbc},
    {"stills", kStillsSummary, &CmdStillsElsewhere},
    {"devices", "devices", &CmdDevices, false},
    {"disc-info", "disc-info [--device NODE]", &CmdDiscInfo, false},
    {"blank", "blank [--quick] [--device NODE] [--speed N]", &CmdBlank, false},
    {"read-cd", "read-cd -o BASE [--device NODE] [--sector-2336]", &CmdReadCd, false},
    {"unlock", "unlock [--device NODE]", &CmdUnlock, false},
    {"burn",
     "burn IMAGE.cue|IMAGE.toc [--simulate] [--copies N] [--device NODE] [--speed N]\n"
     "      [--eject] [--overburn]",
     &CmdBurn, false},
};
#endif

// The command being run, for its usage lines.
const TCommandEntry* g_command = nullptr;

// The settings the commands read, from the same store as the window's (Corvida.ini in the
// settings folder). Read only: the command line never writes it.
void LoadSettings() {
  TSettings& settings = GuiSettings();
  DeclareCorvidaSettings(settings);
  // The window's main page declares these two with its own names.
  settings.Declare(QStringLiteral("NoBadPacketsWarning"), TSettingType::stBoolean,
                   TSettingStorage::ssIniFile, false);
  settings.Declare(QStringLiteral("DoNotShowHighSvcdBitRateAgain"), TSettingType::stBoolean,
                   TSettingStorage::ssIniFile, false);
  settings.Load();
}

// "--set NAME=VALUE": the value for this run only; false (with the reason shown) when the name
// is not a setting or the value does not read as its type.
bool ApplySettingOverride(const QString& assignment) {
  const qsizetype eq = assignment.indexOf(QLatin1Char('='));
  const QString name = assignment.left(eq).trimmed();
  TSettingItem* item = eq > 0 ? GuiSettings().Find(name) : nullptr;
  if (!item) {
    Usage(QStringLiteral("--set takes NAME=VALUE with the name of a setting (\"%1\")")
              .arg(assignment));
    return false;
  }
  const QVariant value =
      TSettings::ValueFromText(assignment.mid(eq + 1).trimmed(), item->DataType(), QVariant());
  if (!value.isValid()) {
    Usage(QStringLiteral("--set: \"%1\" is not a value of the setting %2")
              .arg(assignment.mid(eq + 1), name));
    return false;
  }
  if (const QString refusal = SettingValueRefusal(item->Name(), value); !refusal.isEmpty()) {
    Usage(QStringLiteral("--set: the setting %1 %2 (\"%3\")")
              .arg(item->Name(), refusal, assignment.mid(eq + 1).trimmed()));
    return false;
  }
  GuiSettings().SetValue(name, value);
  return true;
}

// The start-up's search for VCDImager, as the window makes it: the tools and their version,
// which the analyses log and the checks depend on. A missing or refused VCDImager ends the
// program with its box.
void DiscoverTools() {
  static bool done = false;
  if (done) return;
  done = true;
  TDiscoveryEnvironment environment;
  if (FindVcdImager(DiscoveryForStartup(), environment) != TFindOutcome::Usable)
    std::exit(kExitFailure);
}

void PrintHelp(QTextStream& out) {
  out << "Usage: corvida-cli COMMAND [OPTIONS] [ARGUMENTS]\n"
         "\n"
         "Corvida authors Video CDs (VCD 1.1, VCD 2.0, SVCD) without its window.\n"
         "\n"
         "Commands:\n";
  for (const TCommandEntry& c : kCommands) out << "  " << c.summary << "\n";
  out << "\n"
         "Every command takes --help, --log (show the log), --verbose (debug lines too),\n"
         "--yes (answer yes to every question; without a terminal, and without --yes,\n"
         "every question is answered no) and --set NAME=VALUE (a setting of the window's\n"
         "Corvida.ini for this run, e.g. NoKVCDWarning=0; the file is read, never written).\n"
         "\n"
         "Output files the command line names (or a project names) are replaced when they\n"
         "exist: naming them is the confirmation. \"corvida-cli COMMAND --help\" tells more.\n"
         "\n"
         "Options:\n"
         "  -h, --help     Show this help and exit.\n"
         "  -V, --version  Show the program's version and exit.\n"
         "\n"
         "Exit codes: 0 success, 1 refused or a tool failed, 2 wrong usage, 130 and 143\n"
         "interrupted by SIGINT or SIGTERM (the run is cancelled; no part of an image stays).\n";
}

}  // namespace

// The parser's usage line names the program's path only.
QString CommandHelp(const QCommandLineParser& parser) {
  QString text = parser.helpText();
  if (!g_command) return text;
  const QString usage = QStringLiteral("Usage: ") + QCoreApplication::arguments().constFirst();
  if (text.startsWith(usage))
    text.replace(0, usage.size(),
                 QStringLiteral("Usage: corvida-cli ") + QLatin1String(g_command->name));
  return text;
}

void AddCommonOptions(QCommandLineParser& parser) {
  parser.addOption({QStringLiteral("log"), QStringLiteral("Show the log on standard error.")});
  parser.addOption({QStringLiteral("verbose"), QStringLiteral("Show debug lines in the log.")});
  parser.addOption({QStringLiteral("yes"), QStringLiteral("Answer yes to every question.")});
  parser.addOption(
      {QStringLiteral("set"),
       QStringLiteral("Use VALUE for the setting NAME of Corvida.ini in this run only\n"
                      "(repeatable), e.g. NoKVCDWarning=0 or NoBadPacketsWarning=1."),
       QStringLiteral("NAME=VALUE")});
}

bool ParseOrUsage(QCommandLineParser& parser, const QStringList& arguments, TCliContext& context) {
  if (!parser.parse(arguments)) {
    QTextStream(stderr) << "corvida-cli: " << parser.errorText() << "\n\n" << CommandHelp(parser);
    return false;
  }
  if (parser.isSet(QStringLiteral("help"))) {
    QTextStream(stdout) << CommandHelp(parser);
    std::exit(kExitOk);
  }
  for (const QString& assignment : parser.values(QStringLiteral("set")))
    if (!ApplySettingOverride(assignment)) return false;
  VcdImagerTools::ApplyHangSettings(GuiSettings());
  TCommandCd::ApplyHangSettings(GuiSettings());
  context.Runner.ShowLog =
      parser.isSet(QStringLiteral("log")) || parser.isSet(QStringLiteral("verbose"));
  context.Runner.Verbose = parser.isSet(QStringLiteral("verbose"));
  context.Ui.AssumeYes = parser.isSet(QStringLiteral("yes"));
  if (!g_command || g_command->imager) DiscoverTools();
  return true;
}

int Usage(const QString& message) {
  QTextStream err(stderr);
  err << "corvida-cli: " << message << ".\n";
  if (g_command) {
    err << "usage: corvida-cli " << g_command->summary << "\n"
        << "Try \"corvida-cli " << g_command->name << " --help\".\n";
  } else {
    err << "Try \"corvida-cli --help\".\n";
  }
  return kExitUsage;
}

int main(int argc, char* argv[]) {
  std::unique_ptr<QCoreApplication> application;
#ifdef CORVIDA_CLI_STILLS
  // Captions are drawn with fonts, which need the GUI application (without a screen).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  application = std::make_unique<QGuiApplication>(argc, argv);
#else
  if (argc > 1 && qstrcmp(argv[1], "stills") == 0) return RunStillsProgram(argv);
  application = std::make_unique<QCoreApplication>(argc, argv);
#endif
  QCoreApplication& app = *application;
  QCoreApplication::setApplicationName(QStringLiteral("corvida-cli"));
  QCoreApplication::setApplicationVersion(QStringLiteral(CORVIDA_VERSION));
  QTextStream out(stdout);

  // An argument in bytes that are not UTF-8 text would be read with U+FFFD in their place: a
  // name that no longer names the user's file, or an output written under another name.
  for (int i = 1; i < argc; ++i) {
    if (FileNameText::IsUtf8(QByteArray(argv[i]))) continue;
    QTextStream(stderr)
        << "corvida-cli: the argument \"" << FileNameText::Spelt(QByteArray(argv[i]))
        << "\" is not UTF-8 text (the bytes shown as \\xNN are not): file names are kept as "
           "UTF-8 text, in projects, in descriptions and on the tools' command lines, so this "
           "one cannot be used. Rename the file (for example with convmv).\n";
    return kExitFailure;
  }
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    PrintHelp(out);
    return kExitUsage;
  }
  const QString first = args[1];
  if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
      first == QLatin1String("help")) {
    PrintHelp(out);
    return kExitOk;
  }
  if (first == QLatin1String("--version") || first == QLatin1String("-V")) {
    out << "corvida-cli " << CORVIDA_VERSION << "\n";
    return kExitOk;
  }
  TCliUserInterface ui;
  ui.Interactive = ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO);
  SetUserInterface(&ui);
  TCliRunner runner;
  runner.Progress = ::isatty(STDERR_FILENO);
  ui.BeforeOutput = [&runner] { runner.EndProgress(); };
  TCliContext context{runner, ui};
  TCliSignals interruption;
  LoadSettings();
  for (const TCommandEntry& c : kCommands) {
    if (first == QLatin1String(c.name)) {
      g_command = &c;
      // The command's own parser sees "corvida-cli COMMAND" as its program name.
      const int code =
          c.run(QStringList{args[0] + QLatin1Char(' ') + first} + args.mid(2), context);
      SetUserInterface(nullptr);
      QCoreApplication::processEvents();  // a signal that came in after the last run
      if (interruption.Received() != 0) {
        runner.WaitForStoppedTools();
        QTextStream(stderr) << "corvida-cli: interrupted by "
                            << (interruption.Received() == SIGINT ? "SIGINT" : "SIGTERM")
                            << ": the run was cancelled.\n";
        return interruption.ExitCode();
      }
      return code;
    }
  }
  SetUserInterface(nullptr);
  return Usage(QStringLiteral("unknown command \"%1\"").arg(first));
}
