#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "model/EntryPointsList.h"
#include "model/IntList.h"
#include "model/VcdTypesAndConsts.h"

class TMpegFiles;

// What an MPEG item becomes on the disc: a sequence track, or a still or audio segment.
enum class MpegItemKind { Sequence = 0, Still = 1, AudioOnly = 2 };

// One video stream of an analysed file. Texts start as "?".
struct TVideoStream {
  // Stream number 0 motion video, 1 still picture, 2 secondary still picture.
  explicit TVideoStream(int streamNumber);
  static QString KindTextFor(int streamNumber);

  QString KindText;
  QString WidthRaw, Width;
  QString HeightRaw, Height;
  QString FrameRateRaw;
  QString FrameRate;  // without trailing zeros and point
  QString BitrateRaw, Bitrate;
  ::FrameRateClass FrameRateClass = ::FrameRateClass::Unknown;

  void SetWidth(const QString& raw);
  void SetHeight(const QString& raw);
  void SetFrameRate(const QString& raw);
  void SetBitrate(const QString& raw);
  // "352x288"
  QString SizeText() const { return Width + QLatin1Char('x') + Height; }
};

// One audio stream of an analysed file. Texts start as "?".
struct TAudioStream {
  // Stream number 0 standard audio, 1 secondary audio, 2 extended audio (MC 5.1).
  explicit TAudioStream(int streamNumber);
  static QString KindTextFor(int streamNumber);

  QString KindText;
  QString ModeRaw;
  QString Mode;  // "Stereo", "Joint Stereo", "Dual Channel", "Single Channel" or "Invalid"
  QString Layer;
  QString FrequencyRaw, Frequency;  // "44100Hz", "48KHz"
  QString BitrateRaw, Bitrate;      // "224kbps"

  void SetMode(const QString& raw);
  void SetFrequency(const QString& raw);
  void SetBitrate(const QString& raw);
};

// Display forms shared by items and streams.
namespace MpegTexts {
// "2000" gives "2kbps", "1151929" gives "1151929bps".
QString BitrateText(const QString& raw);
// Seconds with exactly three decimals ("0.5" gives "0.500").
QString SecondsText(const QString& raw);
// The same value in whole milliseconds ("0.500" gives "500").
QString MillisecondsText(const QString& secondsText);
// Frame rate without trailing zeros and point ("25.000000" gives "25").
QString StrippedFrameRate(const QString& raw);
// "44100" gives "44100Hz", "48000" gives "48KHz".
QString FrequencyDisplay(const QString& raw);
// Bits per second divisible by 1024 give "Nkbps", anything else "Nbps".
QString AudioBitrateDisplay(const QString& raw);
// "joint_stereo" gives "Joint Stereo"; unknown modes give "Invalid".
QString AudioModeDisplay(const QString& raw);
// Extensions accepted for MPEG files (letter case ignored).
bool IsMpegExtension(const QString& fileName);
}  // namespace MpegTexts

// One MPEG file of the project: what the file system says about it, what the analysis found,
// the room it takes on the disc, its place in the project list and its entry points.
class TMpegFile {
 public:
  static constexpr int VideoStreamCount = 3;
  static constexpr int AudioStreamCount = 3;
  static constexpr int MaxEntryPoints = Vcd::MaxEntryPointsPerItem;

  // Reads name, size, date and fingerprint when `path` names an existing file; the kind is
  // corrected once the analysis has filled the streams.
  TMpegFile(const QString& path, MpegItemKind kind = MpegItemKind::Sequence);
  ~TMpegFile();
  TMpegFile(const TMpegFile&) = delete;
  TMpegFile& operator=(const TMpegFile&) = delete;

  // --- Position in the project.
  TMpegFiles* Owner() const { return m_owner; }
  int Index() const { return m_index; }
  int ItemNumber() const { return m_index + 1; }
  QString ItemNumberText() const { return VcdIds::ItemNumberText(ItemNumber()); }
  // Also renumbers the entry points.
  void SetPosition(int index);

  // --- File.
  const QString& FileName() const { return m_fileName; }
  const QString& FullPath() const { return m_fullPath; }
  // With a trailing "/"; empty when the path has no folder.
  const QString& Folder() const { return m_folder; }
  qint64 RealFileSize() const { return m_realFileSize; }
  const QDateTime& FileDate() const { return m_fileDate; }
  // Local date and time of FileDate; empty when it is unknown.
  QString DateText() const;
  QString TimeText() const;
  // Fingerprint, 8 upper-case hexadecimal digits ("00000000" when unreadable).
  const QString& Crc() const { return m_crc; }
  // Sets the fingerprint without reading the file (items made without a file).
  void SetCrc(const QString& crc) { m_crc = crc; }
  // Sets the size without reading the file (items made without a file).
  void SetRealFileSize(qint64 bytes) { m_realFileSize = bytes; }

  // --- Kind: from the streams once analysed, else the kind given at creation.
  MpegItemKind Kind() const;
  bool IsSequence() const { return Kind() == MpegItemKind::Sequence; }
  bool IsStill() const { return Kind() == MpegItemKind::Still; }
  bool IsAudioOnly() const { return Kind() == MpegItemKind::AudioOnly; }

  // --- Analysis values.
  bool Analysed() const { return m_analysed; }
  void SetAnalysed(bool analysed) { m_analysed = analysed; }
  void ClearAnalysis();
  const QString& MpegVersionRaw() const { return m_mpegVersionRaw; }
  const QString& MpegVersion() const { return m_mpegVersion; }
  const QString& PlayingTimeRaw() const { return m_playingTimeRaw; }
  const QString& PlayingTime() const { return m_playingTime; }
  const QString& PlayingTimeMs() const { return m_playingTimeMs; }
  const QString& PtsOffsetRaw() const { return m_ptsOffsetRaw; }
  const QString& PtsOffset() const { return m_ptsOffset; }
  const QString& PtsOffsetMs() const { return m_ptsOffsetMs; }
  const QString& PacketsRaw() const { return m_packetsRaw; }
  const QString& Packets() const { return m_packets; }
  const QString& BitrateRaw() const { return m_bitrateRaw; }
  const QString& BitrateText() const { return m_bitrateText; }
  bool SubtitleStream(int n) const {
    return n >= 0 && n < 4 && m_subtitles[static_cast<size_t>(n)];
  }
  // "MPEG1", "MPEG2" ("MPEG" + the analysed version); empty when not analysed.
  QString MpegTypeText() const;

  // Setters of the analysis; stream numbers are the texts "0", "1" and "2" (others are ignored).
  void SetMpegVersion(const QString& raw);
  void SetPlayingTime(const QString& raw);
  void SetPtsOffset(const QString& raw);
  void SetPackets(const QString& raw);
  void SetBitrate(const QString& raw);
  void SetSubtitleStream(const QString& number);
  void SetVideoWidth(const QString& stream, const QString& raw);
  void SetVideoHeight(const QString& stream, const QString& raw);
  void SetVideoFrameRate(const QString& stream, const QString& raw);
  void SetVideoBitrate(const QString& stream, const QString& raw);
  void SetAudioMode(const QString& stream, const QString& raw);
  void SetAudioLayer(const QString& stream, const QString& raw);
  void SetAudioFrequency(const QString& stream, const QString& raw);
  void SetAudioBitrate(const QString& stream, const QString& raw);
  // An access point in seconds ("1.520000"); 0, unreadable texts and duplicates are ignored.
  void AddApsTime(const QString& secondsText);
  void SortApsTimes() { m_apsTimes.Sort(); }

  // Streams by number; none when absent.
  const TVideoStream* VideoStream(int n) const;
  const TAudioStream* AudioStream(int n) const;
  // The motion video of a sequence, the still (or secondary still) of a still item.
  const TVideoStream* RelevantVideoStream() const;
  // The first present of standard, secondary and extended audio.
  const TAudioStream* RelevantAudioStream() const;

  // Reports of the analysis, read by the compliance checks.
  const QString& BadPacketsReport() const { return m_badPacketsReport; }
  void SetBadPacketsReport(const QString& report) { m_badPacketsReport = report; }
  bool ChineseSpecifications() const { return m_chineseSpecifications; }
  void SetChineseSpecifications(bool chinese) { m_chineseSpecifications = chinese; }
  bool AutoPaddingProblem() const { return m_autoPaddingProblem; }
  void SetAutoPaddingProblem(bool problem) { m_autoPaddingProblem = problem; }

  // --- Auto-padding: the zero bytes the image builder adds to the stream.
  qint64 AutoPaddingBytes() const { return m_autoPaddingBytes; }
  const QString& AutoPaddingMessage() const { return m_autoPaddingMessage; }
  // Reads the byte count from a builder line; keeps the line itself when `keep`.
  void SetAutoPadding(const QString& line, bool keep);

  // --- Sizes.
  qint64 GetFileSize_Padded() const;
  qint64 GetBaseNbSector() const;
  // Margins are added to sequences only.
  qint64 GetNbSectorForDat(int front, int rear) const;
  // Size of the item extracted as a CD-XA ".dat" file.
  qint64 GetSizeAsDat(int front, int rear) const;
  // Stills and audio items take whole steps of 150 sectors.
  qint64 GetNbSectorOnCd(int front, int rear) const;

  // --- Entry points.
  TEntryPointsList* EntryPoints() const { return m_entryPoints.get(); }
  const TIntegerList& ApsTimes() const { return m_apsTimes; }
  bool EntryAdjusted() const { return m_entryAdjusted; }
  void SetEntryAdjusted(bool adjusted) { m_entryAdjusted = adjusted; }
  int FirstChapterKey() const { return m_entryPoints->FirstChapterKey(); }
  // Frames per second measured by the player (frame count over total time); 0 when unknown.
  double MeasuredFrameRate() const { return m_measuredFrameRate; }
  void SetMeasuredFrameRate(double rate) { m_measuredFrameRate = rate > 0 ? rate : 0; }
  void SetFirstChapterKey(int key) { m_entryPoints->SetFirstChapterKey(key); }
  // Adds a chapter (or returns the existing entry). Unless `exact`, the time moves to the
  // nearest access point. Refused (none) for an invalid time, a chapter of an item that is not
  // a sequence, or when the item already has 99 entry points.
  TPbcSelection* AddEntryPoint(const QString& time, bool exact);
  // The start cannot be deleted.
  bool DeleteEntryPoint(const QString& time);
  // Back to the single start entry.
  void ResetEntryPoints();
  // Access points around a position in milliseconds; -1 when there is none.
  int NearestAps(int ms) const;
  int PreviousAps(int ms) const;
  int NextAps(int ms) const;

  // --- Display.
  // Frame rate of the relevant video stream as a number; 0 when unknown.
  double FrameRateValue() const;
  // Each "?" when unknown or when the item has no such stream.
  QString AudioFrequency() const;  // "44100 Hz"
  QString AudioBitrate() const;    // "224kbps"
  QString AudioMode() const;
  QString AudioLayer() const;
  ::FrameRateClass VideoFrameRateClass() const;
  QString VideoFrameRate() const;
  QString VideoWidth() const;
  QString VideoHeight() const;
  // Raw bit rate of the relevant video stream; -1 when unknown.
  qint64 VideoBitrate() const;
  bool AudioFrequencyNot44100() const;

  // "Motion Video - Audio Standard", then the subtitle streams.
  QString StreamList() const;
  // The "Mpeg Information" column of the MPEG list; empty when not analysed.
  QString ListDescription() const;
  // "MPEG layer2 Joint Stereo, 44100Hz, 224kbps", optionally preceded by the stream kind.
  QString AudioText(bool withKind) const;
  // Motion video description for the tools page.
  QString VideoText() const;
  // One-line summary for the tools page; empty when not analysed.
  QString SummaryLine() const;

 private:
  friend class TMpegFiles;
  TVideoStream* VideoStreamFor(const QString& stream);
  TAudioStream* AudioStreamFor(const QString& stream);
  QString SubtitleNumbers() const;

  TMpegFiles* m_owner = nullptr;
  bool m_countedAsSequence = false;  // kind when it joined the list
  int m_index = 0;
  MpegItemKind m_kind;
  QString m_fileName, m_fullPath, m_folder;
  qint64 m_realFileSize = 0;
  QDateTime m_fileDate;
  QString m_crc = QStringLiteral("00000000");

  bool m_analysed = false;
  QString m_mpegVersionRaw, m_playingTimeRaw, m_ptsOffsetRaw, m_packetsRaw, m_bitrateRaw;
  QString m_mpegVersion, m_playingTime, m_playingTimeMs, m_ptsOffset, m_ptsOffsetMs, m_packets,
      m_bitrateText;
  std::array<bool, 4> m_subtitles{};
  std::array<std::unique_ptr<TVideoStream>, VideoStreamCount> m_video;
  std::array<std::unique_ptr<TAudioStream>, AudioStreamCount> m_audio;
  QString m_badPacketsReport;
  bool m_chineseSpecifications = false;
  bool m_autoPaddingProblem = false;
  qint64 m_autoPaddingBytes = 0;
  QString m_autoPaddingMessage;

  TIntegerList m_apsTimes;
  bool m_entryAdjusted = false;
  double m_measuredFrameRate = 0;
  std::unique_ptr<TEntryPointsList> m_entryPoints;
};

Q_DECLARE_METATYPE(TMpegFile*)
