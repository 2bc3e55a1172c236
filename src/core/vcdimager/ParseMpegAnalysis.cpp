/*
 * Turns the line-per-element analysis of an MPEG file into values on a TMpegFile and rewrites each
 * line for the log. ParseMpegAnalysis trims every line and sends element lines to ElementLine,
 * which keeps a small TParseState across the loop: whether a video or audio stream is open and its
 * index, so that a bit-rate or aps element goes to the right setter. Log lines first go through
 * LogLine, which counts repeated complaints and empties noise; padding and bad-packet reports are
 * then recorded on the item or emptied. AnalysisSummaryLines reads the filled item back as display
 * lines.
 */
#include "vcdimager/ParseMpegAnalysis.h"

#include "base/Translate.h"
#include "exec/CommandInterface.h"
#include "model/MpegFile.h"
#include "vcdimager/CommandVcd.h"

namespace {

// Complaints the tool may repeat for every packet of a damaged file: the first ten are shown,
// the eleventh says that the rest is hidden.
constexpr int kRepeatsShown = 10;
// Matched as lower-case substrings of the lower-cased line; each has its own counter in
// TParseState::Repeats, at the same index.
const char* const kRepeated[] = {"unexpected start code", "pos != buflen",
                                 "packet not recognized as either version 1 or 2"};
// Must equal the number of entries in kRepeated, since it bounds both the loop over it and the
// size of Repeats.
constexpr int kRepeatedCount = 3;

// Log lines holding any of these are always emptied, with no count.
const char* const kLogNoise[] = {"gnu vcdimager", "unknown user data tag id",
                                 "strange (possibly non-compliant) user_data seen..."};

// Depth is a count of spaces: 2 for mpeg-properties, 4 for its children, 6 and 8 deeper.
QString Indented(const QString& line, int depth) { return QString(depth, QLatin1Char(' ')) + line; }

bool Has(const QString& lower, const char* what) { return lower.contains(QLatin1String(what)); }

// Lives for one call of ParseMpegAnalysis, so counts and the open stream never carry over from one
// MPEG file to the next.
struct TParseState {
  bool InVideo = false;
  bool InAudio = false;
  QString StreamIndex;
  int Repeats[kRepeatedCount] = {0, 0, 0};
};

// A log line: counts the repeated complaints and drops the noise. False when the line is done.
bool LogLine(QString& line, const QString& lower, TParseState& state) {
  // Only the first complaint found in a line is counted, since the loop returns on it.
  for (int i = 0; i < kRepeatedCount; ++i) {
    if (!Has(lower, kRepeated[i])) continue;
    // The 10 first lines are kept as they are; the 11th becomes the notice that more are hidden;
    // the 12th and later are emptied. For example, a 12th "pos != buflen" line comes out empty.
    const int seen = ++state.Repeats[i];
    if (seen == kRepeatsShown + 1) {
      line = MakeLogTag(
          {}, LogLevel::Debug,
          FormatS(
              Tr(QStringLiteral("from now, no more \"%s\" will be reported for this MPEG file")),
              QLatin1String(kRepeated[i])));
    } else if (seen > kRepeatsShown + 1) {
      line.clear();
    }
    // False even for a kept line, so a repeated complaint never reaches the padding or bad-packet
    // checks.
    return false;
  }
  for (const char* noise : kLogNoise) {
    if (Has(lower, noise)) {
      line.clear();
      return false;
    }
  }
  // An ordinary log line: the caller goes on to look for padding and bad-packet reports in it.
  return true;
}

// The name of the element a line starts or ends ("version" for "<version>1</version>" and
// for "</version>"), whether it ends it, and the element's text. Analysis lines hold one
// element each, so no general XML reading is needed.
struct TElement {
  QStringView Name;
  bool End = false;

  // For "<version>1</version>": from is 1, `to` stops at the '>' at index 8, Name is "version",
  // the text runs from 9 to the '<' at 10, giving "1". A line under 3 characters or not opening
  // with '<' keeps an empty Name and an empty text range.
  explicit TElement(const QString& line) : m_line(line) {
    if (line.size() < 3 || line[0] != QLatin1Char('<')) return;
    qsizetype from = 1;
    if (line[1] == QLatin1Char('/')) {
      End = true;
      from = 2;
    }
    qsizetype to = from;
    while (to < line.size() && line[to] != QLatin1Char('>') && line[to] != QLatin1Char(' ')) ++to;
    Name = QStringView(line).mid(from, to - from);
    const qsizetype gt = line.indexOf(QLatin1Char('>'), to);
    // No '>' after the name: the text range is empty at the line's end.
    m_textFrom = gt < 0 ? line.size() : gt + 1;
    const qsizetype lt = line.indexOf(QLatin1Char('<'), m_textFrom);
    m_textTo = lt < 0 ? line.size() : lt;
  }
  // Is matches only a start tag and IsEnd only an end tag, while comparing Name directly matches
  // both.
  bool Is(const char* name) const { return !End && Name == QLatin1String(name); }
  bool IsEnd(const char* name) const { return End && Name == QLatin1String(name); }
  QString Text() const { return m_line.mid(m_textFrom, m_textTo - m_textFrom).trimmed(); }

 private:
  // Both m_line and the Name view point into the caller's string, so a TElement must not outlive
  // it.
  const QString& m_line;
  qsizetype m_textFrom = 0;
  qsizetype m_textTo = 0;
};

// A line of the "mpeg-info" element.
void ElementLine(QString& line, const QString& lower, TMpegFile& item, TParseState& state) {
  // Built from the lower-cased line, so element names match whatever case the tool printed, and
  // Text() returns lower-case values.
  const TElement e(lower);
  if (e.IsEnd("mpeg-info")) {
    item.SetAnalysed(true);
  } else if (e.Name == QLatin1String("mpeg-properties")) {
    line = Indented(line, 2);
    state.InVideo = state.InAudio = false;
    state.StreamIndex.clear();
  } else if (e.Is("aps-list") || e.IsEnd("ogt-stream") || lower.startsWith(QLatin1String("<!--"))) {
    line = Indented(line, 6);
  } else if (e.IsEnd("aps-list")) {
    item.SortApsTimes();
    line = Indented(line, 6);
  } else if (e.Is("version")) {
    item.SetMpegVersion(e.Text());
    line = Indented(line, 4);
  } else if (e.Is("playing-time")) {
    item.SetPlayingTime(e.Text());
    line = Indented(line, 4);
  } else if (e.Is("pts-offset")) {
    item.SetPtsOffset(e.Text());
    line = Indented(line, 4);
  } else if (e.Is("packets")) {
    item.SetPackets(e.Text());
    line = Indented(line, 4);
  } else if (e.Is("bit-rate") && !state.InVideo && !state.InAudio) {
    item.SetBitrate(e.Text());
    line = Indented(line, 4);
  } else if (e.Is("ogt-stream")) {
    item.SetSubtitleStream(TagAttribute(lower, QStringLiteral("index")));
    line = Indented(line, 4);
  } else if (e.Is("video-stream") || e.Is("audio-stream")) {
    state.InVideo = e.Is("video-stream");
    state.InAudio = !state.InVideo;
    state.StreamIndex = TagAttribute(lower, QStringLiteral("index"));
    line = Indented(line, 4);
  } else if (e.IsEnd("video-stream") || e.IsEnd("audio-stream")) {
    state.InVideo = state.InAudio = false;
    line = Indented(line, 4);
  } else if (state.InVideo) {
    if (e.Is("aps")) {
      // Access points are chapter positions: only a motion video has them.
      if (state.StreamIndex == QLatin1String("0")) item.AddApsTime(e.Text());
      line = Indented(line, 8);
    } else if (e.Is("horizontal-size")) {
      item.SetVideoWidth(state.StreamIndex, e.Text());
      line = Indented(line, 6);
    } else if (e.Is("vertical-size")) {
      item.SetVideoHeight(state.StreamIndex, e.Text());
      line = Indented(line, 6);
    } else if (e.Is("frame-rate")) {
      item.SetVideoFrameRate(state.StreamIndex, e.Text());
      line = Indented(line, 6);
    } else if (e.Is("bit-rate")) {
      item.SetVideoBitrate(state.StreamIndex, e.Text());
      line = Indented(line, 6);
    }
  } else if (state.InAudio) {
    if (e.Is("layer")) {
      item.SetAudioLayer(state.StreamIndex, e.Text());
      line = Indented(line, 6);
    } else if (e.Is("sampling-frequency")) {
      item.SetAudioFrequency(state.StreamIndex, e.Text());
      line = Indented(line, 6);
    } else if (e.Is("bit-rate")) {
      item.SetAudioBitrate(state.StreamIndex, e.Text());
      line = Indented(line, 6);
    } else if (e.Is("mode")) {
      item.SetAudioMode(state.StreamIndex, e.Text());
      line = Indented(line, 6);
    }
  }
}

}  // namespace

// Lines are changed in place: trimmed, indented, replaced by a notice or emptied; none is removed,
// so the count stays the same.
void ParseMpegAnalysis(QStringList& lines, TMpegFile& item) {
  TParseState state;
  for (qsizetype n = 0; n < lines.size(); ++n) {
    QString& line = lines[n];
    line = line.trimmed();
    const QString lower = line.toLower();
    const bool isLog = IsTag(lower, QStringLiteral("log"));
    // A non-log element line is handled whole here and skips every message check below.
    if (!isLog && lower.startsWith(QLatin1Char('<'))) {
      // An element of the analysis: the tool's messages come as log elements.
      ElementLine(line, lower, item, state);
      continue;
    }
    // A log line LogLine has finished with (kept, replaced or emptied) goes no further.
    if (isLog && !LogLine(line, lower, state)) continue;

    // Only sets the flag; the line itself goes on to the checks below.
    if (Has(lower,
            "consider enabling the 'update scan offsets' option, if it is not enabled already!"))
      item.SetChineseSpecifications(true);
    if (Has(lower, "mpeg stream will be padded on the fly")) {
      line.clear();
      continue;
    }
    if (Has(lower, "autopadding requires to insert additional")) {
      // The report is the log element's text for a log line, the whole line otherwise; harmless
      // padding is still recorded but its line is emptied.
      const QString report = isLog ? TagText(line, QStringLiteral("log")).trimmed() : line;
      const bool harmless = IsHarmlessPadding(report);
      item.SetAutoPadding(report, true);
      item.SetAutoPaddingProblem(!harmless);
      if (harmless) line.clear();
      continue;
    }
    if (Has(lower, "bad packet at packet")) {
      const QString report = isLog ? TagText(line, QStringLiteral("log")).trimmed() : line;
      if (IsHarmlessBadPacket(report))
        line.clear();
      else
        item.SetBadPacketsReport(report);
      continue;
    }
    // A log line that matched nothing above stays as LogLine left it.
    if (isLog || IsTag(lower, QStringLiteral("mpeg-info"))) continue;
    ElementLine(line, lower, item, state);
  }
}

// Returns nothing before the analysis is complete, so a half-parsed item shows no streams.
QStringList AnalysisSummaryLines(const TMpegFile& item) {
  if (!item.Analysed()) return {};
  // Empty strings give the blank lines between the summary, the streams and the fingerprint and
  // size.
  QStringList lines{item.SummaryLine(), QString()};
  const QString videoLabel = Tr(QStringLiteral("Video Stream")) + QStringLiteral(": ");
  for (int n = 0; n < TMpegFile::VideoStreamCount; ++n) {
    const TVideoStream* v = item.VideoStream(n);
    if (!v) continue;
    lines << videoLabel + v->KindText + QStringLiteral(", ") + v->SizeText() +
                 QStringLiteral(", ") + v->FrameRate + QStringLiteral("fps (") +
                 FrameRateClassToText(v->FrameRateClass) + QStringLiteral("), ") + v->Bitrate;
  }
  const QString audioLabel = Tr(QStringLiteral("Audio Stream")) + QStringLiteral(": ");
  for (int n = 0; n < TMpegFile::AudioStreamCount; ++n) {
    const TAudioStream* a = item.AudioStream(n);
    if (!a) continue;
    lines << audioLabel + a->KindText + QStringLiteral(" MPEG layer") + a->Layer +
                 QLatin1Char(' ') + a->Mode + QStringLiteral(", ") + a->Frequency +
                 QStringLiteral(", ") + a->Bitrate;
  }
  lines << QString() << QStringLiteral("CRC = ") + item.Crc()
        << QStringLiteral("Size = ") + QString::number(item.RealFileSize());
  return lines;
}
