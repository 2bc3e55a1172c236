/*
 * The analyse command turns each named file into an absolute path and runs a single analysis batch
 * through the runner, with one slot per core. A report callback prints each file's path on
 * standard output, followed by its indented summary or the reason the analysis was refused. Any
 * refused file makes the exit code a failure, but the other files are still analysed.
 */
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include "CliCommands.h"
#include "CliProject.h"
#include "startup/ToolDiscovery.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/ParseMpegAnalysis.h"

int CmdAnalyse(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Analyses MPEG files with vcdxminfo (or its cache) and prints a summary."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The MPEG files."),
                               QStringLiteral("FILE..."));
  QCommandLineOption relaxed(QStringLiteral("relaxed-aps"),
                             QStringLiteral("Relax the APS constraints for chapter entry points."));
  parser.addOption(relaxed);
  AddCommonOptions(parser);
  // ParseOrUsage handles the help option and parse errors, which leave with the usage code.
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  const QStringList files = parser.positionalArguments();
  if (files.isEmpty()) return Usage(QStringLiteral("analyse needs at least one MPEG file"));

  bool allAnalysed = true;
  QTextStream out(stdout);
  auto report = [&](TCommandInterface*, TExecuteStatus&, bool&, TCommandParam* param) {
    // The cast relies on every parameter of the analysis batch being a TMinfoParam.
    auto* p = static_cast<TMinfoParam*>(param);
    out << p->MpegPath << "\n";
    if (p->Item && p->Item->Analysed()) {
      for (const QString& line : AnalysisSummaryLines(*p->Item))
        out << (line.isEmpty() ? QString() : QStringLiteral("  ") + line) << "\n";
    } else {
      allAnalysed = false;
      const QString why = CliProject::RefusalText(*p);
      out << "  "
          << TCliUserInterface::PlainText(why).replace(QLatin1Char('\n'), QStringLiteral("\n  "))
          << "\n";
    }
    out << Qt::flush;
  };
  TMinfoEnvironment environment;
  environment.ImagerVersionText = Discovery().ImagerVersionText;
  QStringList absolute;
  for (const QString& f : files) absolute << QFileInfo(f).absoluteFilePath();
  context.Runner.Run(MakeAnalysisBatch(absolute, parser.isSet(relaxed), environment, report,
                                       context.Runner.LogSink()),
                     QStringLiteral("MpegAnalyse"), false, TRunOptions::OneSlotPerCore);
  return allAnalysed ? kExitOk : kExitFailure;
}
