/*
 * Turns analysis results, which arrive as strings, into the stored values, display texts and disc
 * sizes of one project MPEG item. Each analysis setter trims its raw text, keeps it, and derives a
 * display form through the MpegTexts helpers. A stream setter creates the video or audio stream
 * object the first time its number is named, and once the item is marked analysed, the set of
 * present streams decides its kind. Access-point times gathered by AddApsTime feed the nearest,
 * previous and next searches, which AddEntryPoint uses to move chapter times before they reach the
 * TEntryPointsList made by the constructor. Sizes combine the real file size with the padding byte
 * count read from a builder line.
 */
#include "model/MpegFile.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

#include "model/CRC.h"
#include "model/MpegFiles.h"

namespace {
// Placeholder for every value the analysis has not supplied; the constructors and ClearAnalysis
// start texts with it.
const QString Unknown = QStringLiteral("?");

bool IsUnknown(const QString& text) { return text.isEmpty() || text == Unknown; }

// Only the exact trimmed texts "0", "1" and "2" count; "00", "3" or "x" give -1, so setters ignore
// them.
int StreamNumber(const QString& stream) {
  const QString t = stream.trimmed();
  if (t == QLatin1String("0")) return 0;
  if (t == QLatin1String("1")) return 1;
  if (t == QLatin1String("2")) return 2;
  return -1;
}

// Gives "25fps (" + the class text + ")", using the stripped frame rate.
QString RateAndClass(const TVideoStream& v) {
  return v.FrameRate + QStringLiteral("fps (") + FrameRateClassToText(v.FrameRateClass) +
         QLatin1Char(')');
}
}  // namespace

// ---------------------------------------------------------------------------------------------
namespace MpegTexts {

QString BitrateText(const QString& raw) {
  if (IsUnknown(raw)) return Unknown;
  // Decimal thousands: "1152000" gives "1152kbps", while "1151929" keeps "bps". Audio bit rates
  // use 1024 instead.
  if (raw.endsWith(QLatin1String("000"))) return raw.chopped(3) + QStringLiteral("kbps");
  return raw + QStringLiteral("bps");
}

QString SecondsText(const QString& raw) {
  QString t = raw.trimmed();
  if (IsUnknown(t)) return Unknown;
  // The point is added before trailing zeros are stripped, so "10" becomes "10." and keeps its
  // integer zero.
  if (!t.contains(QLatin1Char('.'))) t += QLatin1Char('.');
  while (t.endsWith(QLatin1Char('0'))) t.chop(1);
  t += QStringLiteral("000000");
  // Digits beyond three decimals are cut, not rounded: "1.23456" gives "1.234", "12.5" gives
  // "12.500", "3" gives "3.000".
  return t.left(t.indexOf(QLatin1Char('.')) + 4);
}

QString MillisecondsText(const QString& secondsText) {
  const qsizetype point = secondsText.indexOf(QLatin1Char('.'));
  if (point < 0) return Unknown;
  // Joins the integer part with up to three decimals; "?" has no point and stays "?".
  QString ms = secondsText.left(point) + secondsText.mid(point + 1, 3);
  while (ms.size() > 1 && ms.startsWith(QLatin1Char('0'))) ms.remove(0, 1);
  return ms;
}

QString StrippedFrameRate(const QString& raw) {
  QString t = raw.trimmed();
  if (IsUnknown(t)) return Unknown;
  // As in SecondsText, the point protects integer zeros: "30" gives "30", "29.970000" gives
  // "29.97".
  if (!t.contains(QLatin1Char('.'))) t += QLatin1Char('.');
  while (t.endsWith(QLatin1Char('0'))) t.chop(1);
  while (t.endsWith(QLatin1Char('.'))) t.chop(1);
  return t;
}

QString FrequencyDisplay(const QString& raw) {
  if (IsUnknown(raw)) return Unknown;
  // "48000" gives "48KHz"; "44100" does not end in "000" and gives "44100Hz".
  if (raw.endsWith(QLatin1String("000"))) return raw.chopped(3) + QStringLiteral("KHz");
  return raw + QStringLiteral("Hz");
}

QString AudioBitrateDisplay(const QString& raw) {
  if (IsUnknown(raw)) return Unknown;
  bool ok = false;
  const qint64 bits = raw.trimmed().toLongLong(&ok);
  // "229376" is 224 × 1024 and gives "224kbps"; "224000" is not a multiple of 1024 and gives
  // "224000bps"; zero gives "0bps".
  if (ok && bits != 0 && bits % 1024 == 0)
    return QString::number(bits / 1024) + QStringLiteral("kbps");
  return raw + QStringLiteral("bps");
}

QString AudioModeDisplay(const QString& raw) {
  // The match ignores letter case and surrounding spaces.
  const QString t = raw.trimmed().toLower();
  if (t == QLatin1String("stereo")) return QStringLiteral("Stereo");
  if (t == QLatin1String("joint_stereo")) return QStringLiteral("Joint Stereo");
  if (t == QLatin1String("dual_channel")) return QStringLiteral("Dual Channel");
  if (t == QLatin1String("single_channel")) return QStringLiteral("Single Channel");
  return QStringLiteral("Invalid");
}

bool IsMpegExtension(const QString& fileName) {
  // QFileInfo::suffix is the part after the last dot, so "clip.old.mpg" counts and "clip.mpg.bak"
  // does not.
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  return suffix == QLatin1String("mpeg") || suffix == QLatin1String("mpg") ||
         suffix == QLatin1String("m1p") || suffix == QLatin1String("m2p") ||
         suffix == QLatin1String("mmd");
}

}  // namespace MpegTexts

// ---------------------------------------------------------------------------------------------
TVideoStream::TVideoStream(int streamNumber)
    : KindText(KindTextFor(streamNumber)),
      WidthRaw(Unknown),
      Width(Unknown),
      HeightRaw(Unknown),
      Height(Unknown),
      FrameRateRaw(Unknown),
      FrameRate(Unknown),
      BitrateRaw(Unknown),
      Bitrate(Unknown) {}

QString TVideoStream::KindTextFor(int streamNumber) {
  switch (streamNumber) {
    case 0: return QStringLiteral("Motion Video");
    case 1: return QStringLiteral("Still Picture");
    case 2: return QStringLiteral("Secondary Still Picture");
    default: return Unknown;
  }
}

// Width and height have no separate display form: the raw and shown texts are the same.
void TVideoStream::SetWidth(const QString& raw) { WidthRaw = Width = raw.trimmed(); }
void TVideoStream::SetHeight(const QString& raw) { HeightRaw = Height = raw.trimmed(); }

void TVideoStream::SetFrameRate(const QString& raw) {
  FrameRateRaw = raw.trimmed();
  FrameRate = MpegTexts::StrippedFrameRate(FrameRateRaw);
  // The class is derived from the raw text, not from the stripped one.
  FrameRateClass = FrameRateClassFromRate(FrameRateRaw);
}

void TVideoStream::SetBitrate(const QString& raw) {
  BitrateRaw = raw.trimmed();
  Bitrate = MpegTexts::BitrateText(BitrateRaw);
}

TAudioStream::TAudioStream(int streamNumber)
    : KindText(KindTextFor(streamNumber)),
      ModeRaw(Unknown),
      Mode(Unknown),
      Layer(Unknown),
      FrequencyRaw(Unknown),
      Frequency(Unknown),
      BitrateRaw(Unknown),
      Bitrate(Unknown) {}

QString TAudioStream::KindTextFor(int streamNumber) {
  switch (streamNumber) {
    case 0: return QStringLiteral("Audio Standard");
    case 1: return QStringLiteral("Secondary Audio");
    case 2: return QStringLiteral("Extended Audio MC 5.1");
    default: return Unknown;
  }
}

void TAudioStream::SetMode(const QString& raw) {
  ModeRaw = raw.trimmed();
  Mode = MpegTexts::AudioModeDisplay(ModeRaw);
}

void TAudioStream::SetFrequency(const QString& raw) {
  FrequencyRaw = raw.trimmed();
  Frequency = MpegTexts::FrequencyDisplay(FrequencyRaw);
}

void TAudioStream::SetBitrate(const QString& raw) {
  BitrateRaw = raw.trimmed();
  Bitrate = MpegTexts::AudioBitrateDisplay(BitrateRaw);
}

// ---------------------------------------------------------------------------------------------
TMpegFile::TMpegFile(const QString& path, MpegItemKind kind) : m_kind(kind) {
  if (!path.isEmpty()) {
    const QFileInfo info(path);
    m_fullPath = info.absoluteFilePath();
    m_fileName = info.fileName();
    // A bare file name keeps an empty folder even though absolutePath would resolve it against the
    // current directory.
    if (path.contains(QLatin1Char('/'))) m_folder = info.absolutePath() + QLatin1Char('/');
    // A missing path or a non-file leaves size 0, an invalid date and the "00000000" fingerprint.
    if (info.exists() && info.isFile()) {
      m_realFileSize = info.size();
      m_fileDate = info.lastModified();
      m_crc = Crc::FileFingerprint(m_fullPath);
    }
  }
  // Nothing is analysed yet, so IsSequence reflects the kind given here; m_index is 0, so the item
  // number is 1 until SetPosition runs.
  m_entryPoints =
      std::make_unique<TEntryPointsList>(this, IsSequence(), 1, m_fileName, ItemNumber());
  // The list must exist before ResetEntryPoints adds the start entry to it.
  ClearAnalysis();
  ResetEntryPoints();
}

TMpegFile::~TMpegFile() {
  // The selections leave the project while the item is still whole.
  m_entryPoints->Clear();
}

void TMpegFile::SetPosition(int index) {
  m_index = index;
  // The item number is index + 1, so index 4 gives ids built from 5.
  m_entryPoints->Renumber(ItemNumber(), IsSequence());
}

QString TMpegFile::DateText() const {
  if (!m_fileDate.isValid()) return {};
  return QLocale().toString(m_fileDate.date(), QLocale::ShortFormat);
}

QString TMpegFile::TimeText() const {
  if (!m_fileDate.isValid()) return {};
  return QLocale().toString(m_fileDate.time(), QLocale::ShortFormat);
}

MpegItemKind TMpegFile::Kind() const {
  if (!m_analysed) return m_kind;
  // Motion video wins over stills. An analysed item with no stream at all falls back to the kind
  // given at creation.
  if (m_video[0]) return MpegItemKind::Sequence;
  if (m_video[1] || m_video[2]) return MpegItemKind::Still;
  if (m_audio[0] || m_audio[1] || m_audio[2]) return MpegItemKind::AudioOnly;
  return m_kind;
}

void TMpegFile::ClearAnalysis() {
  m_autoPaddingBytes = 0;
  m_autoPaddingMessage.clear();
  m_analysed = false;
  // Access-point times, entry points, the adjusted flag and the measured frame rate are not
  // touched here.
  m_mpegVersionRaw = m_playingTimeRaw = m_ptsOffsetRaw = m_packetsRaw = m_bitrateRaw = Unknown;
  m_mpegVersion = m_playingTime = m_playingTimeMs = m_ptsOffset = m_ptsOffsetMs = m_packets =
      m_bitrateText = Unknown;
  for (auto& v : m_video) v.reset();
  for (auto& a : m_audio) a.reset();
  m_subtitles.fill(false);
  // A new analysis brings its own reports.
  m_badPacketsReport.clear();
  m_chineseSpecifications = false;
  m_autoPaddingProblem = false;
}

QString TMpegFile::MpegTypeText() const {
  if (!m_analysed) return {};
  // Analysed without a version gives "MPEG?".
  return QStringLiteral("MPEG") + m_mpegVersion;
}

void TMpegFile::SetMpegVersion(const QString& raw) {
  m_mpegVersionRaw = raw.trimmed();
  // An empty raw text leaves the previous display value, which after ClearAnalysis is "?".
  if (!m_mpegVersionRaw.isEmpty()) m_mpegVersion = m_mpegVersionRaw;
}

void TMpegFile::SetPlayingTime(const QString& raw) {
  m_playingTimeRaw = raw.trimmed();
  m_playingTime = MpegTexts::SecondsText(m_playingTimeRaw);
  // "12.5" is stored as "12.500" and "12500".
  m_playingTimeMs = MpegTexts::MillisecondsText(m_playingTime);
}

void TMpegFile::SetPtsOffset(const QString& raw) {
  m_ptsOffsetRaw = raw.trimmed();
  m_ptsOffset = MpegTexts::SecondsText(m_ptsOffsetRaw);
  m_ptsOffsetMs = MpegTexts::MillisecondsText(m_ptsOffset);
}

void TMpegFile::SetPackets(const QString& raw) {
  m_packetsRaw = raw.trimmed();
  if (!m_packetsRaw.isEmpty()) m_packets = m_packetsRaw;
}

void TMpegFile::SetBitrate(const QString& raw) {
  m_bitrateRaw = raw.trimmed();
  m_bitrateText = MpegTexts::BitrateText(m_bitrateRaw);
}

void TMpegFile::SetSubtitleStream(const QString& number) {
  bool ok = false;
  const int n = number.trimmed().toInt(&ok);
  // Only subtitle streams 0 to 3 are recorded; other numbers and unreadable texts are dropped.
  if (ok && n >= 0 && n < 4) m_subtitles[static_cast<size_t>(n)] = true;
}

TVideoStream* TMpegFile::VideoStreamFor(const QString& stream) {
  const int n = StreamNumber(stream);
  if (n < 0) return nullptr;
  auto& slot = m_video[static_cast<size_t>(n)];
  // Created on first use, so any setter naming a stream makes that stream present for Kind,
  // StreamList and the relevant-stream lookups.
  if (!slot) slot = std::make_unique<TVideoStream>(n);
  return slot.get();
}

TAudioStream* TMpegFile::AudioStreamFor(const QString& stream) {
  const int n = StreamNumber(stream);
  if (n < 0) return nullptr;
  auto& slot = m_audio[static_cast<size_t>(n)];
  if (!slot) slot = std::make_unique<TAudioStream>(n);
  return slot.get();
}

void TMpegFile::SetVideoWidth(const QString& stream, const QString& raw) {
  if (TVideoStream* v = VideoStreamFor(stream)) v->SetWidth(raw);
}
void TMpegFile::SetVideoHeight(const QString& stream, const QString& raw) {
  if (TVideoStream* v = VideoStreamFor(stream)) v->SetHeight(raw);
}
void TMpegFile::SetVideoFrameRate(const QString& stream, const QString& raw) {
  if (TVideoStream* v = VideoStreamFor(stream)) v->SetFrameRate(raw);
}
void TMpegFile::SetVideoBitrate(const QString& stream, const QString& raw) {
  if (TVideoStream* v = VideoStreamFor(stream)) v->SetBitrate(raw);
}
void TMpegFile::SetAudioMode(const QString& stream, const QString& raw) {
  if (TAudioStream* a = AudioStreamFor(stream)) a->SetMode(raw);
}
void TMpegFile::SetAudioLayer(const QString& stream, const QString& raw) {
  if (TAudioStream* a = AudioStreamFor(stream)) a->Layer = raw.trimmed();
}
void TMpegFile::SetAudioFrequency(const QString& stream, const QString& raw) {
  if (TAudioStream* a = AudioStreamFor(stream)) a->SetFrequency(raw);
}
void TMpegFile::SetAudioBitrate(const QString& stream, const QString& raw) {
  if (TAudioStream* a = AudioStreamFor(stream)) a->SetBitrate(raw);
}

void TMpegFile::AddApsTime(const QString& secondsText) {
  bool ok = false;
  // The C locale reads "." as the decimal point whatever the user's locale is.
  const double seconds = QLocale::c().toDouble(secondsText.trimmed(), &ok);
  if (!ok || !std::isfinite(seconds)) return;
  // "1.520000" gives 1520. Values that round to 0 ms are dropped by the next check, as are values
  // beyond the int range.
  const double ms = std::nearbyint(seconds * 1000.0);
  if (ms <= 0 || ms > 2147483647.0) return;
  // AddUnique appends cheaply while times arrive in ascending order; otherwise SortApsTimes must
  // run before any search.
  m_apsTimes.AddUnique(static_cast<int>(ms));
}

const TVideoStream* TMpegFile::VideoStream(int n) const {
  if (n < 0 || n >= VideoStreamCount) return nullptr;
  return m_video[static_cast<size_t>(n)].get();
}

const TAudioStream* TMpegFile::AudioStream(int n) const {
  if (n < 0 || n >= AudioStreamCount) return nullptr;
  return m_audio[static_cast<size_t>(n)].get();
}

const TVideoStream* TMpegFile::RelevantVideoStream() const {
  switch (Kind()) {
    case MpegItemKind::Sequence: return m_video[0].get();
    // A still item prefers the still picture and falls back to the secondary still.
    case MpegItemKind::Still: return m_video[1] ? m_video[1].get() : m_video[2].get();
    case MpegItemKind::AudioOnly: break;
  }
  return nullptr;
}

const TAudioStream* TMpegFile::RelevantAudioStream() const {
  // Fixed order: standard, then secondary, then extended audio.
  for (const auto& a : m_audio)
    if (a) return a.get();
  return nullptr;
}

void TMpegFile::SetAutoPadding(const QString& line, bool keep) {
  m_autoPaddingBytes = 0;
  m_autoPaddingMessage.clear();
  // The search runs on a lower-case copy, but the number is cut from the original line at the same
  // positions.
  static const QString before = QStringLiteral("autopadding requires to insert additional");
  static const QString after = QStringLiteral("zero bytes into mpeg stream (due to ");
  const QString lower = line.toLower();
  const qsizetype start = lower.indexOf(before);
  const qsizetype end = lower.indexOf(after);
  if (start < 0 || end < 0) return;
  // The line is kept as soon as both phrases are found, even when the count between them turns out
  // unreadable.
  if (keep) m_autoPaddingMessage = line;
  const qsizetype from = start + before.size();
  if (end < from) return;
  bool ok = false;
  // For "...additional 1234 zero bytes into mpeg stream (due to ...", the text between the phrases
  // gives 1234; zero, negative or unreadable counts leave 0.
  const qint64 bytes = line.mid(from, end - from).trimmed().toLongLong(&ok);
  if (ok && bytes > 0) m_autoPaddingBytes = bytes;
}

qint64 TMpegFile::GetFileSize_Padded() const {
  // Padding bytes are added before the sector count is taken, and the result is that count times
  // the payload per sector.
  return Vcd::MpegSectors(m_realFileSize + m_autoPaddingBytes) * Vcd::MpegPayloadPerSector;
}

qint64 TMpegFile::GetBaseNbSector() const { return Vcd::MpegSectors(GetFileSize_Padded()); }

qint64 TMpegFile::GetNbSectorForDat(int front, int rear) const {
  const qint64 base = GetBaseNbSector();
  return IsSequence() ? base + front + rear : base;
}

qint64 TMpegFile::GetSizeAsDat(int front, int rear) const {
  // Raw sectors plus one RIFF header.
  return GetNbSectorForDat(front, rear) * Vcd::RawSectorSize + Vcd::RiffDatHeaderSize;
}

qint64 TMpegFile::GetNbSectorOnCd(int front, int rear) const {
  const qint64 sectors = GetNbSectorForDat(front, rear);
  if (IsSequence()) return sectors;
  const qint64 step = Vcd::SegmentAllocationStep;
  // Rounds up to a multiple of the step: with a step of 150, 151 sectors give 300.
  return (sectors + step - 1) / step * step;
}

TPbcSelection* TMpegFile::AddEntryPoint(const QString& time, bool exact) {
  // A non-sequence accepts only the start time.
  if (!IsSequence() && time != TimeText::Zero()) return nullptr;
  if (!TimeText::IsValid(time)) return nullptr;
  // The limit is checked before the lookup, so at the limit even an existing time gives none.
  if (m_entryPoints->Count() >= MaxEntryPoints) return nullptr;
  QString entry = time;
  // Existence is checked on the time as given, not on the adjusted one.
  if (m_entryPoints->IndexOf(time) < 0) {
    if (!exact) {
      // The flag is set whenever adjustment is tried, even if the time stays the same.
      m_entryAdjusted = true;
      const int nearest = NearestAps(static_cast<int>(TimeText::ToMilliseconds(time)));
      // With fewer than two access points NearestAps gives -1, so the entry falls to 0 ms, the
      // start entry. For "0:01:00.000" with points {59800, 60400}, the entry becomes
      // "0:00:59.800".
      const QString adjusted = TimeText::FromMilliseconds(nearest < 0 ? 0 : nearest);
      // An adjusted time of ten hours or more is not valid, so the original time is used.
      if (TimeText::IsValid(adjusted)) entry = adjusted;
    }
    // When the adjusted time already exists, Add changes nothing and that entry's selection is
    // returned.
    m_entryPoints->Add(entry, IsSequence());
  }
  return m_entryPoints->Selection(m_entryPoints->IndexOf(entry));
}

bool TMpegFile::DeleteEntryPoint(const QString& time) {
  if (time == TimeText::Zero()) return false;
  // IndexOf gives -1 for an absent time; true is returned either way.
  m_entryPoints->Delete(m_entryPoints->IndexOf(time));
  return true;
}

void TMpegFile::ResetEntryPoints() {
  TPbcUpdateBracket bracket;
  m_entryPoints->Clear();
  m_entryPoints->Add(TimeText::Zero(), IsSequence());
}

int TMpegFile::NearestAps(int ms) const {
  // A single access point also gives -1.
  if (m_apsTimes.Count() < 2) return -1;
  const TIntegerList::TSearch s = m_apsTimes.Search(ms);
  if (s.Exact >= 0) return m_apsTimes[s.Exact];
  const int below = m_apsTimes[s.Below];
  const int above = m_apsTimes[s.Above];
  // Ties go to the lower point: with {1000, 2000}, 1500 gives 1000 and 1600 gives 2000. The 64-bit
  // differences cannot overflow.
  return qAbs(qint64(ms) - below) <= qAbs(qint64(above) - ms) ? below : above;
}

int TMpegFile::PreviousAps(int ms) const {
  if (m_apsTimes.IsEmpty()) return -1;
  const TIntegerList::TSearch s = m_apsTimes.Search(ms);
  int previous = m_apsTimes[s.Below];
  // The nearest access point stands for the position itself: step beyond it.
  if (s.Exact < 0 && NearestAps(ms) == previous)
    previous = m_apsTimes[m_apsTimes.Search(previous).Below];
  return previous;
}

int TMpegFile::NextAps(int ms) const {
  if (m_apsTimes.IsEmpty()) return -1;
  const TIntegerList::TSearch s = m_apsTimes.Search(ms);
  int next = m_apsTimes[s.Above];
  // Mirror of PreviousAps: with {1000, 2000, 3000}, 1900 gives 3000 and 1400 gives 2000.
  if (s.Exact < 0 && NearestAps(ms) == next) next = m_apsTimes[m_apsTimes.Search(next).Above];
  return next;
}

double TMpegFile::FrameRateValue() const {
  const TVideoStream* v = m_analysed ? RelevantVideoStream() : nullptr;
  // A raw rate without a point, such as "25", gives 0; "25.000000" gives 25.
  if (!v || !v->FrameRateRaw.contains(QLatin1Char('.'))) return 0;
  bool ok = false;
  const double rate = QLocale::c().toDouble(v->FrameRateRaw, &ok);
  return ok ? rate : 0;
}

QString TMpegFile::AudioFrequency() const {
  const TAudioStream* a = RelevantAudioStream();
  if (!a || IsUnknown(a->FrequencyRaw)) return Unknown;
  // Built from the raw text ("44100 Hz"), not from the Frequency display ("44100Hz").
  return a->FrequencyRaw + QStringLiteral(" Hz");
}

QString TMpegFile::AudioBitrate() const {
  const TAudioStream* a = RelevantAudioStream();
  return a && !a->Bitrate.isEmpty() ? a->Bitrate : Unknown;
}

QString TMpegFile::AudioMode() const {
  const TAudioStream* a = RelevantAudioStream();
  // The "Invalid" display from AudioModeDisplay is shown as "?".
  if (!a || a->Mode == QLatin1String("Invalid") || a->Mode.isEmpty()) return Unknown;
  return a->Mode;
}

QString TMpegFile::AudioLayer() const {
  const TAudioStream* a = RelevantAudioStream();
  return a && !a->Layer.isEmpty() ? a->Layer : Unknown;
}

FrameRateClass TMpegFile::VideoFrameRateClass() const {
  const TVideoStream* v = RelevantVideoStream();
  return v ? v->FrameRateClass : FrameRateClass::Unknown;
}

QString TMpegFile::VideoFrameRate() const {
  const TVideoStream* v = RelevantVideoStream();
  return v && !v->FrameRate.isEmpty() ? v->FrameRate : Unknown;
}

QString TMpegFile::VideoWidth() const {
  const TVideoStream* v = RelevantVideoStream();
  return v && !v->Width.isEmpty() ? v->Width : Unknown;
}

QString TMpegFile::VideoHeight() const {
  const TVideoStream* v = RelevantVideoStream();
  return v && !v->Height.isEmpty() ? v->Height : Unknown;
}

qint64 TMpegFile::VideoBitrate() const {
  const TVideoStream* v = RelevantVideoStream();
  if (!v) return -1;
  bool ok = false;
  // The initial "?" fails to parse and gives -1.
  const qint64 bits = v->BitrateRaw.toLongLong(&ok);
  return ok ? bits : -1;
}

bool TMpegFile::AudioFrequencyNot44100() const {
  // Only an analysed audio-only item whose audio frequency is exactly "44100" returns false.
  if (!m_analysed || !IsAudioOnly()) return true;
  const TAudioStream* a = RelevantAudioStream();
  return !a || a->FrequencyRaw != QLatin1String("44100");
}

QString TMpegFile::SubtitleNumbers() const {
  QStringList numbers;
  for (int n = 0; n < 4; ++n)
    if (m_subtitles[static_cast<size_t>(n)]) numbers << QString::number(n);
  // Present subtitle numbers joined by ":", such as "0:2"; empty when none.
  return numbers.join(QLatin1Char(':'));
}

QString TMpegFile::StreamList() const {
  QStringList kinds;
  for (const auto& v : m_video)
    if (v) kinds << v->KindText;
  for (const auto& a : m_audio)
    if (a) kinds << a->KindText;
  const QString subtitles = SubtitleNumbers();
  if (!subtitles.isEmpty())
    kinds << QStringLiteral("OGT ") + subtitles + QStringLiteral(" (Subtitles,...)");
  // Video streams, then audio streams, in stream-number order: "Motion Video - Audio Standard -
  // OGT 0 (Subtitles,...)".
  return kinds.join(QStringLiteral(" - "));
}

QString TMpegFile::ListDescription() const {
  if (!m_analysed) return {};
  QString text;
  switch (Kind()) {
    case MpegItemKind::Sequence:
      text = QStringLiteral("MPEG") + m_mpegVersion;
      if (const TVideoStream* v = m_video[0].get())
        text += QStringLiteral(", ") + m_playingTime + QStringLiteral("s, ") + RateAndClass(*v) +
                QStringLiteral(", ") + v->SizeText();
      break;
    case MpegItemKind::Still: {
      text = QStringLiteral("MPEG") + m_mpegVersion;
      const TVideoStream* first = m_video[1] ? m_video[1].get() : m_video[2].get();
      if (first) {
        text +=
            QStringLiteral(", ") + RateAndClass(*first) + QStringLiteral(", ") + first->SizeText();
        // When both stills are present, the secondary still's size follows as " - 704x576".
        if (m_video[1] && m_video[2]) text += QStringLiteral(" - ") + m_video[2]->SizeText();
      }
      break;
    }
    case MpegItemKind::AudioOnly: text = AudioText(false); break;
  }
  const QString streams = StreamList();
  if (!streams.isEmpty()) text += QStringLiteral(", ") + streams;
  return text;
}

QString TMpegFile::AudioText(bool withKind) const {
  const TAudioStream* a = RelevantAudioStream();
  if (!a) return {};
  QString text = withKind ? a->KindText + QLatin1Char(' ') : QString();
  // Layer is the trimmed raw text, so "2" gives "MPEG layer2".
  return text + QStringLiteral("MPEG layer") + a->Layer + QLatin1Char(' ') + a->Mode +
         QStringLiteral(", ") + a->Frequency + QStringLiteral(", ") + a->Bitrate;
}

QString TMpegFile::VideoText() const {
  const TVideoStream* v = RelevantVideoStream();
  if (!v) return {};
  return v->KindText + QStringLiteral(", ") + v->SizeText() + QStringLiteral(", ") +
         RateAndClass(*v) + QStringLiteral(", ") + v->Bitrate;
}

QString TMpegFile::SummaryLine() const {
  if (!m_analysed) return {};
  // Uses the display forms, so unset values show as "?".
  QString text = QStringLiteral("MPEG") + m_mpegVersion + QStringLiteral(", PlayingTime=") +
                 m_playingTime + QStringLiteral("s, Bitrate=") + m_bitrateText +
                 QStringLiteral(", PtsOffset=") + m_ptsOffset + QStringLiteral("s, ") + m_packets +
                 QStringLiteral(" packets");
  const QString subtitles = SubtitleNumbers();
  if (!subtitles.isEmpty())
    text += QStringLiteral(", OGT ") + subtitles + QStringLiteral(" (Subtitles,...)");
  return text;
}
