#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include "CliRunner.h"
#include "CliUserInterface.h"

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct TCliContext {
  TCliRunner& Runner;
  TCliUserInterface& Ui;
};

// Options every command takes: --log, --verbose, --yes.
void AddCommonOptions(QCommandLineParser& parser);
// Parses; on an error prints it and the command's help on standard error. Applies the
// common options to the context. --help prints the help and exits.
bool ParseOrUsage(QCommandLineParser& parser, const QStringList& arguments, TCliContext& context);
// The command's help, whose usage line names "corvida-cli COMMAND" (not the program's path).
QString CommandHelp(const QCommandLineParser& parser);
// Prints a usage error and returns the usage exit code.
int Usage(const QString& message);

int CmdBuild(const QStringList& arguments, TCliContext& context);
int CmdAnalyse(const QStringList& arguments, TCliContext& context);
int CmdNew(const QStringList& arguments, TCliContext& context);
int CmdAuthor(const QStringList& arguments, TCliContext& context);
int CmdSettings(const QStringList& arguments, TCliContext& context);
int CmdRip(const QStringList& arguments, TCliContext& context);
int CmdDatToMpg(const QStringList& arguments, TCliContext& context);
int CmdImport(const QStringList& arguments, TCliContext& context);
int CmdOptions(const QStringList& arguments, TCliContext& context);
int CmdIso(const QStringList& arguments, TCliContext& context);
int CmdChapters(const QStringList& arguments, TCliContext& context);
int CmdPbc(const QStringList& arguments, TCliContext& context);
int CmdStills(const QStringList& arguments, TCliContext& context);
int CmdDevices(const QStringList& arguments, TCliContext& context);
int CmdDiscInfo(const QStringList& arguments, TCliContext& context);
int CmdBlank(const QStringList& arguments, TCliContext& context);
int CmdReadCd(const QStringList& arguments, TCliContext& context);
int CmdUnlock(const QStringList& arguments, TCliContext& context);
int CmdBurn(const QStringList& arguments, TCliContext& context);
