#pragma once

#include <QString>

class TSettings;

// Typed reads of the settings that more than one place consults. A key is spelt once, here,
// and a setting that is not declared in the store reads as its default instead of as an empty
// value, so that a caller never depends on whether the page that owns it registered first.
namespace TypedSettings {

// The authoring page ("General").
bool FillVolumeLabel(const TSettings& s);
bool FillAlbumName(const TSettings& s);
bool ShowMruPath(const TSettings& s);
// Analyses are not stored next to the MPEG files (.vxm / .vxr).
bool NoMpegAnalyseStorage(const TSettings& s);
bool NoToolbar(const TSettings& s);
bool AutoRotateImages(const TSettings& s);
// The stored output folder as the user left it (folder part only, trimmed).
QString LastTempFolder(const TSettings& s);

// The Expert page.
bool EraseCdImageFiles(const TSettings& s);
bool EraseXmlFile(const TSettings& s);
bool XmlComments(const TSettings& s);

// The CD Images page.
bool Use2336BytesForImage(const TSettings& s);

// The Log page: "Log" holds "Detailed" for the verbose display, anything else is normal.
bool LogVerbose(const TSettings& s);
bool LogWarnings(const TSettings& s);
inline constexpr const char* LogNormalText = "Normal";
inline constexpr const char* LogDetailedText = "Detailed";

// The Themes page.
QString ThemeName(const TSettings& s);

// The Internet page.
QString Proxy(const TSettings& s);
int ProxyPort(const TSettings& s);
bool PerformCheck(const TSettings& s);
QString VersionUrl(const TSettings& s);
bool UsageReportsAllowed(const TSettings& s);

}  // namespace TypedSettings
