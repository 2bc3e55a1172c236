#pragma once

#include "exec/CommandGui2Console.h"
#include "exec/LogLines.h"
#include "vcdimager/VcdImagerTools.h"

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
  // FilterLine on a trimmed line and its lower-cased copy, for a derived filter that has made
  // the copy already.
  void FilterVcdLine(QString& line, const QString& lower);

  int m_flavour;
  QString m_lastId;
  qint64 m_progressBase = 0;
  // Lines still to come of a libxml2 message (its source line and caret).
  int m_xmlErrorFollowers = 0;
};
