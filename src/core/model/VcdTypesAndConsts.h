#pragma once

#include <QString>

// The vocabulary of a disc: types, TV systems, frame-rate classes, image types, the sector
// geometry and the limits every other module checks against.

enum class VideoCdType { Vcd11 = 0, Vcd20 = 1, Svcd10 = 2 };
enum class TvSystem { Pal = 0, Ntsc = 1 };
enum class FrameRateClass { Pal = 0, Ntsc = 1, NtscFilm = 2, Unknown = 3 };
enum class CdImageType { Cue = 0, AdvCue = 1, Toc = 2, Toast = 3 };

namespace Vcd {

// Sector geometry, bytes and sectors.
inline constexpr int MpegPayloadPerSector = 2324;
inline constexpr int RawSectorSize = 2352;
inline constexpr int RawSectorSizeNoSync = 2336;
inline constexpr int RiffDatHeaderSize = 44;
inline constexpr int SectorsPerSecond = 75;
inline constexpr int SectorsPerMinute = 4500;
inline constexpr int SegmentAllocationStep = 150;

// Disc limits.
inline constexpr int MaxDiscSectors = 449850;     // 99 min 58 s
inline constexpr int MaxSegmentSectors = 297000;  // 1980 x 150
inline constexpr int MaxSequences = 98;
inline constexpr int MaxSegments = 1980;
inline constexpr int MaxEntryPointsPerItem = 99;
inline constexpr int MaxEntryPointsAllSequences = 500;
inline constexpr int MinNumericKey = 1;
inline constexpr int MaxNumericKey = 99;
inline constexpr int MaxFilesMainWindow = 2079;
inline constexpr int MaxFilesDefault = 99;
inline constexpr int MinutesRequiring2336 = 98;
inline constexpr int MaxVolumeLabelLength = 32;
inline constexpr int MinCopies = 1;
inline constexpr int MaxCopies = 9;

// Gap and margin defaults (page defaults and the effective values with gaps not customised).
inline constexpr int DefaultLeadoutPregap = 150;
inline constexpr int DefaultTrackPregap = 150;
inline constexpr int DefaultVcdTrackFrontMargin = 30;
inline constexpr int DefaultVcdTrackRearMargin = 45;
inline constexpr int DefaultSvcdTrackFrontMargin = 0;
inline constexpr int DefaultSvcdTrackRearMargin = 0;
inline constexpr int MaxLeadoutPregap = 300;
inline constexpr int MinTrackPregap = 1;
inline constexpr int MaxTrackPregap = 300;
inline constexpr int MaxTrackMargin = 150;

// Disc minutes for a sector count: ceil(sectors / 4500).
int DiscMinutes(qint64 sectors);
// Sectors an MPEG payload of `bytes` occupies: ceil(bytes / 2324).
qint64 MpegSectors(qint64 bytes);

}  // namespace Vcd

// Conversions.
QString VideoCdTypeSelectorText(VideoCdType type);
QString VideoCdTypeSettingText(VideoCdType type);
QString VideoCdTypeXmlClass(VideoCdType type);
QString VideoCdTypeXmlVersion(VideoCdType type);
VideoCdType VideoCdTypeFromSetting(const QString& text);

QString TvSystemToText(TvSystem system);
TvSystem TvSystemFromText(const QString& text);

QString FrameRateClassToText(FrameRateClass rateClass);
FrameRateClass FrameRateClassFromRate(const QString& rateText);
// Class 0 gives PAL, classes 1 and 2 NTSC; an unknown class changes nothing.
TvSystem TvSystemFromFrameRateClass(FrameRateClass rateClass, TvSystem current);

QString CdImageTypeToText(CdImageType type);
CdImageType CdImageTypeFromText(const QString& text);
// The lower-cased text of the project files ("cue", "advcue", "toc", "toast").
QString CdImageTypeProjectText(CdImageType type);
// Extension of the main output file: "xml", "toc" or "bin".
QString MainOutputExtension(bool xmlOnly, CdImageType type);

// The process-wide current disc type; the main window's type selector is its only writer.
VideoCdType CurrentVideoCdType();
void SetCurrentVideoCdType(VideoCdType type);
bool IsVcd11();
bool IsVcd20();
bool IsSvcd();

// Gap and margin settings as the gaps page stores them, and their effective values.
struct TGapSettings {
  bool CustomizeGaps = false;
  int LeadoutPreGap = Vcd::DefaultLeadoutPregap;
  int TrackPreGap = Vcd::DefaultTrackPregap;
  int VcdTrackFrontMargin = Vcd::DefaultVcdTrackFrontMargin;
  int VcdTrackRearMargin = Vcd::DefaultVcdTrackRearMargin;
  int SvcdTrackFrontMargin = Vcd::DefaultSvcdTrackFrontMargin;
  int SvcdTrackRearMargin = Vcd::DefaultSvcdTrackRearMargin;
  bool operator==(const TGapSettings&) const = default;
};

struct TEffectiveGaps {
  int LeadoutPregap;
  int TrackPregap;
  int TrackFrontMargin;
  int TrackRearMargin;
};

// imagerVariant 2 is the alternative builder, which only knows a leadout pregap of 150.
TEffectiveGaps EffectiveGaps(const TGapSettings& settings, VideoCdType type, int imagerVariant);
