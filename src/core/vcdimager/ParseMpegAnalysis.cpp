#include "vcdimager/ParseMpegAnalysis.h"

#include <QCoreApplication>

#include "exec/CommandInterface.h"
#include "model/MpegFile.h"
#include "settings/Translate.h"
#include "vcdimager/CommandVcd.h"

namespace {

// Complaints the tool may repeat for every packet of a damaged file: the first ten are shown,
// the eleventh says that the rest is hidden.
constexpr int kRepeatsShown = 10;
const char* const kRepeated[] = {"unexpected start code", "pos != buflen",
                                 "packet not recognized as either version 1 or 2"};
constexpr int kRepeatedCount = 3;

const char* const kLogNoise[] = {"gnu vcdimager", "unknown user data tag id",
                                 "strange (possibly non-compliant) user_data seen..."};

constexpr int kServiceEvery = 10000;

QString Indented(const QString& line, int depth) { return QString(depth, QLatin1Char(' ')) + line; }

bool Has(const QString& lower, const char* what) { return lower.contains(QLatin1String(what)); }

struct TParseState {
  bool InVideo = false;
  bool InAudio = false;
  QString StreamIndex;
  int Repeats[kRepeatedCount] = {0, 0, 0};
};

// A log line: counts the repeated complaints and drops the noise. False when the line is done.
bool LogLine(QString& line, const QString& lower, TParseState& state) {
  for (int i = 0; i < kRepeatedCount; ++i) {
    if (!Has(lower, kRepeated[i])) continue;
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
    return false;
  }
  for (const char* noise : kLogNoise) {
    if (Has(lower, noise)) {
      line.clear();
      return false;
    }
  }
  return true;
}

// A line of the "mpeg-info" element.
void ElementLine(QString& line, const QString& lower, TMpegFile& item, TParseState& state) {
  const auto text = [&](const char* name) { return TagText(lower, QLatin1String(name)).trimmed(); };
  const auto is = [&](const char* name) { return IsTag(lower, QLatin1String(name)); };
  const auto isEnd = [&](const char* name) { return IsEndTag(lower, QLatin1String(name)); };

  if (isEnd("mpeg-info")) {
    item.SetAnalysed(true);
  } else if (is("mpeg-properties") || isEnd("mpeg-properties")) {
    line = Indented(line, 2);
    state.InVideo = state.InAudio = false;
    state.StreamIndex.clear();
  } else if (is("aps-list") || isEnd("ogt-stream") || lower.startsWith(QLatin1String("<!--"))) {
    line = Indented(line, 6);
  } else if (isEnd("aps-list")) {
    item.SortApsTimes();
    line = Indented(line, 6);
  } else if (is("version")) {
    item.SetMpegVersion(text("version"));
    line = Indented(line, 4);
  } else if (is("playing-time")) {
    item.SetPlayingTime(text("playing-time"));
    line = Indented(line, 4);
  } else if (is("pts-offset")) {
    item.SetPtsOffset(text("pts-offset"));
    line = Indented(line, 4);
  } else if (is("packets")) {
    item.SetPackets(text("packets"));
    line = Indented(line, 4);
  } else if (is("bit-rate") && !state.InVideo && !state.InAudio) {
    item.SetBitrate(text("bit-rate"));
    line = Indented(line, 4);
  } else if (is("ogt-stream")) {
    item.SetSubtitleStream(TagAttribute(lower, QStringLiteral("index")));
    line = Indented(line, 4);
  } else if (is("video-stream")) {
    state.InVideo = true;
    state.InAudio = false;
    state.StreamIndex = TagAttribute(lower, QStringLiteral("index"));
    line = Indented(line, 4);
  } else if (is("audio-stream")) {
    state.InVideo = false;
    state.InAudio = true;
    state.StreamIndex = TagAttribute(lower, QStringLiteral("index"));
    line = Indented(line, 4);
  } else if (isEnd("video-stream") || isEnd("audio-stream")) {
    state.InVideo = state.InAudio = false;
    line = Indented(line, 4);
  } else if (state.InVideo) {
    if (lower.startsWith(QLatin1String("<aps packet"))) {
      // Access points are chapter positions: only a motion video has them.
      QString seconds = lower.mid(lower.indexOf(QLatin1Char('>')) + 1);
      seconds.remove(QStringLiteral("</aps>"));
      if (state.StreamIndex == QLatin1String("0")) item.AddApsTime(seconds.trimmed());
      line = Indented(line, 8);
    } else if (is("horizontal-size")) {
      item.SetVideoWidth(state.StreamIndex, text("horizontal-size"));
      line = Indented(line, 6);
    } else if (is("vertical-size")) {
      item.SetVideoHeight(state.StreamIndex, text("vertical-size"));
      line = Indented(line, 6);
    } else if (is("frame-rate")) {
      item.SetVideoFrameRate(state.StreamIndex, text("frame-rate"));
      line = Indented(line, 6);
    } else if (is("bit-rate")) {
      item.SetVideoBitrate(state.StreamIndex, text("bit-rate"));
      line = Indented(line, 6);
    }
  } else if (state.InAudio) {
    if (is("layer")) {
      item.SetAudioLayer(state.StreamIndex, text("layer"));
      line = Indented(line, 6);
    } else if (is("sampling-frequency")) {
      item.SetAudioFrequency(state.StreamIndex, text("sampling-frequency"));
      line = Indented(line, 6);
    } else if (is("bit-rate")) {
      item.SetAudioBitrate(state.StreamIndex, text("bit-rate"));
      line = Indented(line, 6);
    } else if (is("mode")) {
      item.SetAudioMode(state.StreamIndex, text("mode"));
      line = Indented(line, 6);
    }
  }
}

}  // namespace

void ParseMpegAnalysis(QStringList& lines, TMpegFile& item) {
  TParseState state;
  for (qsizetype n = 0; n < lines.size(); ++n) {
    if (n > 0 && n % kServiceEvery == 0 && QCoreApplication::instance())
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QString& line = lines[n];
    line = line.trimmed();
    const QString lower = line.toLower();
    const bool isLog = IsTag(lower, QStringLiteral("log"));
    if (isLog && !LogLine(line, lower, state)) continue;

    if (Has(lower,
            "consider enabling the 'update scan offsets' option, if it is not enabled already!"))
      item.SetChineseSpecifications(true);
    if (Has(lower, "mpeg stream will be padded on the fly")) {
      line.clear();
      continue;
    }
    if (Has(lower, "autopadding requires to insert additional")) {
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
    if (isLog || IsTag(lower, QStringLiteral("mpeg-info"))) continue;
    ElementLine(line, lower, item, state);
  }
}

QStringList AnalysisSummaryLines(const TMpegFile& item) {
  if (!item.Analysed()) return {};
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
