#pragma once

#include <QString>

// The start-up trace "debug.txt" (the "-trace" switch). Each line is the date, a blank, the
// time, " - " and the text, or an empty line for an empty text. The first line a process
// writes empties the file; the file is closed after every line, so that a trace survives a
// crash.

// Switches the trace on or off; fileName empty means Folders::TraceFilePath().
void EnableStartupTrace(bool enabled, const QString& fileName = {});
bool StartupTraceEnabled();
QString StartupTraceFile();
void Trace(const QString& text);
