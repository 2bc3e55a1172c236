#pragma once

#include "exec/CommandGui2Console.h"
#include "vcdimager/VcdImagerTools.h"

// One-line tag readers, shared by everything that reads tool output, analysis files and
// descriptions line by line.
bool IsTag(const QString& line, const QString& name);
bool IsEndTag(const QString& line, const QString& name);
QString TagText(const QString& line, const QString& name);
QString TagAttribute(const QString& line, const QString& name);

// The progress line of the internal protocol.
QString MakeProgressLine(const QString& message, int percent);
// Percent of (position - base) over (size - base), 100 when the span is empty, 0 when a
// value is not a number, limited to 0..100.
int ProgressPercent(const QString& position, const QString& size, qint64 base);

// Whether an autopadding message ("autopadding requires to insert additional X zero bytes
// into mpeg stream (due to Y unaligned packets of Z total)") describes harmless padding.
bool IsHarmlessPadding(const QString& message);
// Whether a "bad packet at packet ... stream byte offset X) -- remaining Y bytes of stream
// will be ignored" message describes a harmless cut tail.
bool IsHarmlessBadPacket(const QString& message);

// Parameters shared by every VCDImager command; the first is the tool flavour.
struct TVcdImagerParam : TCommandParam {
  int Flavour = VcdImagerTools::StandardFlavour;
};

// Base of the commands that run a VCDImager tool: removes the tools' noise, turns messages
// into log lines, progress reports into progress lines, and collects errors.
class TCommandVcd : public TCommandGui2Console {
  Q_OBJECT

 public:
  TCommandVcd(QObject* owner, std::shared_ptr<TVcdImagerParam> parameter, TOptions options);

  void FilterLine(QString& line) override;
  void Prepare(bool& ok) override;

  int Flavour() const { return m_flavour; }

 protected:
  void ProgressLine(QString& line);

  int m_flavour;
  QString m_lastId;
  qint64 m_progressBase = 0;
  // Lines still to come of a libxml2 message (its source line and caret).
  int m_xmlErrorFollowers = 0;
};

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
