#pragma once

#include <QString>

// The log-line protocol: the lines commands hand to the log are plain text, "<log
// level=...>text</log>" messages or "<corvidaprogress .../>" progress lines. Everything that
// writes or shows them (tool commands, the log page, corvida-cli) reads them here.

// Log levels of the internal log line protocol.
namespace LogLevel {
inline const QString Error = QStringLiteral("error");
inline const QString Warning = QStringLiteral("warning");
inline const QString Information = QStringLiteral("information");
inline const QString Debug = QStringLiteral("debug");
inline const QString Assertion = QStringLiteral("assertion");
inline const QString Unknown = QStringLiteral("unknown");
}  // namespace LogLevel

// A log line of the internal protocol: <log level="LEVEL">TEXT</log>. Remove, when given,
// is taken out of Text once (ignoring case) first; the result is empty when Text is.
QString MakeLogTag(const QString& remove, const QString& level, const QString& text);

// One-line tag readers, shared by everything that reads tool output, analysis files and
// descriptions line by line.
bool IsTag(const QString& line, const QString& name);
bool IsEndTag(const QString& line, const QString& name);
QString TagText(const QString& line, const QString& name);
QString TagAttribute(const QString& line, const QString& name);

// The progress line of the internal protocol.
QString MakeProgressLine(const QString& message, int percent);
// The same in two steps, for a tool that reports one message thousands of times: the part
// before the percent, made once, then the line of each percent.
QString ProgressLinePrefix(const QString& message);
QString MakeProgressLineFrom(const QString& prefix, int percent);
// Percent of (position - base) over (size - base), 100 when the span is empty, 0 when a
// value is not a number, limited to 0..100.
int ProgressPercent(const QString& position, const QString& size, qint64 base);
int ProgressPercent(QStringView position, QStringView size, qint64 base);

// What the log page does with one line of the internal protocol.
struct TLogEntry {
  enum class Kind { None, Information, Warning, Error, Debug, Assertion, Unknown, Progress };
  Kind EntryKind = Kind::None;  // None: the line is not shown
  QString Text;
  int Position = 0;  // progress lines only
};

// Classifies one line for the log page; warnings show only with "Show Warnings", debug lines
// only with "Verbose".
TLogEntry ClassifyLogLine(const QString& line, bool showWarnings, bool verbose);
