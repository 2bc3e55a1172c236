#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

#include "CliCommands.h"
#include "Version.h"

namespace {

struct TCommandEntry {
  const char* name;
  const char* summary;
  int (*run)(const QStringList&, TCliContext&);
};

const TCommandEntry kCommands[] = {
    {"new",
     "new -t vcd11|vcd20|svcd -s pal|ntsc [--pbc] -o PROJECT.cpj [--iso-file PATH]...\n"
     "      [--ext-file PATH]... [--relaxed-aps] [--expert [--no-checks]] FILE...",
     &CmdNew},
    {"author", "author PROJECT.cpj [-o BASE] [--image cue|advcue|toc] [--sector-2336] [--xml-only]",
     &CmdAuthor},
    {"analyse", "analyse FILE... [--relaxed-aps]", &CmdAnalyse},
    {"build", "build DESCRIPTION.xml -o BASE [--image cue|advcue|toc] [--sector-2336]", &CmdBuild},
};

void PrintHelp(QTextStream& out) {
  out << "Usage: corvida-cli COMMAND [OPTIONS] [ARGUMENTS]\n"
         "\n"
         "Corvida authors Video CDs (VCD 1.1, VCD 2.0, SVCD) without its window.\n"
         "\n"
         "Commands:\n";
  for (const TCommandEntry& c : kCommands) out << "  " << c.summary << "\n";
  out << "\n"
         "Every command takes --help, --log (show the log), --verbose (debug lines too) and\n"
         "--yes (answer yes to every question; without a terminal, and without --yes,\n"
         "every question is answered no).\n"
         "\n"
         "Output files the command line names (or a project names) are replaced when they\n"
         "exist: naming them is the confirmation. \"corvida-cli COMMAND --help\" tells more.\n"
         "\n"
         "Options:\n"
         "  -h, --help     Show this help and exit.\n"
         "  -V, --version  Show the program's version and exit.\n"
         "\n"
         "Exit codes: 0 success, 1 refused or a tool failed, 2 wrong usage.\n";
}

}  // namespace

void AddCommonOptions(QCommandLineParser& parser) {
  parser.addOption({QStringLiteral("log"), QStringLiteral("Show the log on standard error.")});
  parser.addOption({QStringLiteral("verbose"), QStringLiteral("Show debug lines in the log.")});
  parser.addOption({QStringLiteral("yes"), QStringLiteral("Answer yes to every question.")});
}

bool ParseOrUsage(QCommandLineParser& parser, const QStringList& arguments, TCliContext& context) {
  if (!parser.parse(arguments)) {
    QTextStream(stderr) << "corvida-cli: " << parser.errorText() << "\n\n" << parser.helpText();
    return false;
  }
  if (parser.isSet(QStringLiteral("help"))) {
    QTextStream(stdout) << parser.helpText();
    std::exit(kExitOk);
  }
  context.Runner.ShowLog =
      parser.isSet(QStringLiteral("log")) || parser.isSet(QStringLiteral("verbose"));
  context.Runner.Verbose = parser.isSet(QStringLiteral("verbose"));
  context.Ui.AssumeYes = parser.isSet(QStringLiteral("yes"));
  return true;
}

int Usage(const QString& message) {
  QTextStream(stderr) << "corvida-cli: " << message << ". Try \"corvida-cli --help\".\n";
  return kExitUsage;
}

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("corvida-cli"));
  QCoreApplication::setApplicationVersion(QStringLiteral(CORVIDA_VERSION));
  QTextStream out(stdout);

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
  TCliContext context{runner, ui};
  for (const TCommandEntry& c : kCommands) {
    if (first == QLatin1String(c.name)) {
      // The command's own parser sees "corvida-cli COMMAND" as its program name.
      const int code =
          c.run(QStringList{args[0] + QLatin1Char(' ') + first} + args.mid(2), context);
      SetUserInterface(nullptr);
      return code;
    }
  }
  SetUserInterface(nullptr);
  return Usage(QStringLiteral("unknown command \"%1\"").arg(first));
}
