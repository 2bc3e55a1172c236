#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <memory>

#include "CliCommands.h"
#include "recording/BurnSequence.h"
#include "recording/CdrDaoSettings.h"
#include "settings/Settings.h"

// The drive options of the disc commands.
struct TDriveOptions {
  QCommandLineOption Device{QStringLiteral("device"),
                            QStringLiteral("The writer's device node (default: the first drive "
                                           "the scan finds)."),
                            QStringLiteral("NODE")};
  QCommandLineOption Driver{QStringLiteral("driver"),
                            QStringLiteral("The cdrdao driver (default: from the driver tables, "
                                           "or cdrdao's choice with --device)."),
                            QStringLiteral("NAME")};
  QCommandLineOption Speed{QStringLiteral("speed"), QStringLiteral("Writing speed (0: maximum)."),
                           QStringLiteral("N")};
  void Add(QCommandLineParser& parser, bool speed) {
    parser.addOption(Device);
    parser.addOption(Driver);
    if (speed) parser.addOption(Speed);
  }
};

// The burn options the command line shares with "author --burn".
struct TBurnCliOptions {
  QCommandLineOption Simulate{QStringLiteral("simulate"),
                              QStringLiteral("Simulate the write only (the laser stays off).")};
  QCommandLineOption Copies{
      QStringLiteral("copies"),
      QStringLiteral("Number of discs to write, 1 to 9 (asks for the next disc)."),
      QStringLiteral("N"), QStringLiteral("1")};
  QCommandLineOption Eject{QStringLiteral("eject"),
                           QStringLiteral("Eject the disc after writing (also when the "
                                          "settings say so: CdWriterEject).")};
  QCommandLineOption Overburn{
      QStringLiteral("overburn"),
      QStringLiteral("Write even when the image seems larger than the disc.")};
  void Add(QCommandLineParser& parser) { parser.addOptions({Simulate, Copies, Eject, Overburn}); }
  // 0 on a bad --copies.
  int CopyCount(const QCommandLineParser& parser) const {
    bool ok = false;
    const int n = parser.value(Copies).toInt(&ok);
    return ok && n >= 1 && n <= 9 ? n : 0;
  }
  // The writer settings of the window (Corvida.ini), with what the command line adds.
  TBurnOptions Options(const QCommandLineParser& parser) const {
    TBurnOptions o = StoredBurnChoices(GuiSettings());
    o.Simulate = parser.isSet(Simulate);
    o.Burn = !parser.isSet(Simulate);
    o.Copies = CopyCount(parser);
    o.Eject = o.Eject || parser.isSet(Eject) || o.Copies > 1;
    o.Overburn = o.Overburn || parser.isSet(Overburn);
    return o;
  }
};

// The writer's drive options from the command line, or from the first drive the scan finds;
// null with the exit code set when there is none.
std::shared_ptr<TCdrDaoSettings> Writer(QCommandLineParser& parser, TDriveOptions& o,
                                        TCliContext& context, int* exitCode);
