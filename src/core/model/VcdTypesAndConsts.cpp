/*
 * Converts disc types, TV systems, frame-rate classes and image types between their enums and the
 * texts used by the selector, the settings, the XML description and the project files. It rounds
 * byte and sector counts up to whole sectors and minutes, holds the process-wide current disc
 * type, and works out effective gaps. Every parser falls back to a fixed value for unrecognised
 * text.
 */
#include "model/VcdTypesAndConsts.h"

namespace {
// The current disc type is VCD 2.0 until SetCurrentVideoCdType changes it.
VideoCdType g_currentType = VideoCdType::Vcd20;
}

namespace Vcd {

// Rounds up: 4500 sectors give 1 minute and 4501 give (4501 + 4499) / 4500 = 2. A count of zero or
// less gives 0.
int DiscMinutes(qint64 sectors) {
  if (sectors <= 0) return 0;
  return static_cast<int>((sectors + SectorsPerMinute - 1) / SectorsPerMinute);
}

// Rounds up: 2324 bytes give 1 sector and 2325 give (2325 + 2323) / 2324 = 2.
qint64 MpegSectors(qint64 bytes) {
  if (bytes <= 0) return 0;
  return (bytes + MpegPayloadPerSector - 1) / MpegPayloadPerSector;
}

}  // namespace Vcd

// A value outside the enum gives an empty text.
QString VideoCdTypeSelectorText(VideoCdType type) {
  switch (type) {
    case VideoCdType::Vcd11: return QStringLiteral("VCD 1.1");
    case VideoCdType::Vcd20: return QStringLiteral("VCD 2.0");
    case VideoCdType::Svcd10: return QStringLiteral("SVCD 1.0");
  }
  return {};
}

QString VideoCdTypeSettingText(VideoCdType type) {
  switch (type) {
    case VideoCdType::Vcd11: return QStringLiteral("Vcd11");
    case VideoCdType::Vcd20: return QStringLiteral("Vcd20");
    case VideoCdType::Svcd10: return QStringLiteral("Svcd");
  }
  return {};
}

QString VideoCdTypeXmlClass(VideoCdType type) {
  return type == VideoCdType::Svcd10 ? QStringLiteral("svcd") : QStringLiteral("vcd");
}

QString VideoCdTypeXmlVersion(VideoCdType type) {
  switch (type) {
    case VideoCdType::Vcd11: return QStringLiteral("1.1");
    case VideoCdType::Vcd20: return QStringLiteral("2.0");
    case VideoCdType::Svcd10: return QStringLiteral("1.0");
  }
  return {};
}

// Matching is exact and case-sensitive, so for example "svcd" gives VCD 2.0, like any unknown
// text.
VideoCdType VideoCdTypeFromSetting(const QString& text) {
  if (text == QLatin1String("Svcd")) return VideoCdType::Svcd10;
  if (text == QLatin1String("Vcd11")) return VideoCdType::Vcd11;
  return VideoCdType::Vcd20;
}

QString TvSystemToText(TvSystem system) {
  return system == TvSystem::Ntsc ? QStringLiteral("NTSC") : QStringLiteral("PAL");
}

// The text is trimmed and upper-cased first. Both film spellings count as NTSC, and anything else
// is PAL.
TvSystem TvSystemFromText(const QString& text) {
  const QString t = text.trimmed().toUpper();
  if (t == QLatin1String("NTSC") || t == QLatin1String("FILM") || t == QLatin1String("NTSCFILM"))
    return TvSystem::Ntsc;
  return TvSystem::Pal;
}

QString FrameRateClassToText(FrameRateClass rateClass) {
  switch (rateClass) {
    case FrameRateClass::Pal: return QStringLiteral("PAL");
    case FrameRateClass::Ntsc: return QStringLiteral("NTSC");
    case FrameRateClass::NtscFilm: return QStringLiteral("NTSC Film");
    case FrameRateClass::Unknown: break;
  }
  return QStringLiteral("?");
}

// NTSC rates are matched by prefix. For any other text with a point, trailing zeros and then a
// trailing point are cut: "25.000" becomes "25", which is PAL. "250" has no point and keeps its
// zero, so it is Unknown, as is "50.00" (cut to "50").
FrameRateClass FrameRateClassFromRate(const QString& rateText) {
  if (rateText.startsWith(QLatin1String("29.9700"))) return FrameRateClass::Ntsc;
  if (rateText.startsWith(QLatin1String("23.9760"))) return FrameRateClass::NtscFilm;
  QString t = rateText;
  if (t.contains(QLatin1Char('.'))) {
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  }
  if (t == QLatin1String("25")) return FrameRateClass::Pal;
  return FrameRateClass::Unknown;
}

TvSystem TvSystemFromFrameRateClass(FrameRateClass rateClass, TvSystem current) {
  switch (rateClass) {
    case FrameRateClass::Pal: return TvSystem::Pal;
    case FrameRateClass::Ntsc:
    case FrameRateClass::NtscFilm: return TvSystem::Ntsc;
    case FrameRateClass::Unknown: break;
  }
  return current;
}

QString CdImageTypeToText(CdImageType type) {
  switch (type) {
    case CdImageType::Cue: return QStringLiteral("Cue");
    case CdImageType::AdvCue: return QStringLiteral("AdvCue");
    case CdImageType::Toc: return QStringLiteral("Toc");
    case CdImageType::Toast: return QStringLiteral("Toast");
  }
  return {};
}

// The text is trimmed and upper-cased first. Any unknown text gives Cue.
CdImageType CdImageTypeFromText(const QString& text) {
  const QString t = text.trimmed().toUpper();
  if (t == QLatin1String("TOAST")) return CdImageType::Toast;
  if (t == QLatin1String("TOC")) return CdImageType::Toc;
  if (t == QLatin1String("ADVCUE")) return CdImageType::AdvCue;
  return CdImageType::Cue;
}

QString CdImageTypeProjectText(CdImageType type) { return CdImageTypeToText(type).toLower(); }

// Toc and Toast both write a ".toc" file. Cue and AdvCue write ".bin", and xmlOnly overrides both.
QString MainOutputExtension(bool xmlOnly, CdImageType type) {
  if (xmlOnly) return QStringLiteral("xml");
  if (type == CdImageType::Toc || type == CdImageType::Toast) return QStringLiteral("toc");
  return QStringLiteral("bin");
}

VideoCdType CurrentVideoCdType() { return g_currentType; }
void SetCurrentVideoCdType(VideoCdType type) { g_currentType = type; }
bool IsVcd11() { return g_currentType == VideoCdType::Vcd11; }
bool IsVcd20() { return g_currentType == VideoCdType::Vcd20; }
bool IsSvcd() { return g_currentType == VideoCdType::Svcd10; }

// Without customised gaps, the defaults apply, with margins of 30/45 for VCD and 0/0 for SVCD.
// With customised gaps, the stored values apply and the margins are chosen by type. Imager variant
// 2 turns any positive leadout into 150: 300 becomes 150, and 0 stays 0.
TEffectiveGaps EffectiveGaps(const TGapSettings& s, VideoCdType type, int imagerVariant) {
  const bool svcd = type == VideoCdType::Svcd10;
  if (!s.CustomizeGaps) {
    return {Vcd::DefaultLeadoutPregap, Vcd::DefaultTrackPregap,
            svcd ? Vcd::DefaultSvcdTrackFrontMargin : Vcd::DefaultVcdTrackFrontMargin,
            svcd ? Vcd::DefaultSvcdTrackRearMargin : Vcd::DefaultVcdTrackRearMargin};
  }
  int leadout = s.LeadoutPreGap;
  if (imagerVariant == 2 && leadout > 0) leadout = Vcd::DefaultLeadoutPregap;
  return {leadout, s.TrackPreGap, svcd ? s.SvcdTrackFrontMargin : s.VcdTrackFrontMargin,
          svcd ? s.SvcdTrackRearMargin : s.VcdTrackRearMargin};
}
