/*
 * Reads named entries of a TSettings store as booleans, text and a port number, through two lookup
 * helpers that fall back in the same order: the stored value, then the item's declared default,
 * then the default given in the call. Some readers then tidy the text: they trim it, give a folder
 * path a trailing slash, or keep a port in range.
 */
#include "settings/TypedSettings.h"

#include <QFileInfo>

#include "settings/Settings.h"

namespace {

// A key missing from the store, or one whose value and declared default are both invalid, yields
// the fallback; otherwise QVariant::toBool converts the first valid of the two.
bool Flag(const TSettings& s, const char* name, bool fallback) {
  const TSettingItem* item = s.Find(QLatin1String(name));
  if (!item) return fallback;
  const QVariant& v = item->Value().isValid() ? item->Value() : item->ValueDefault();
  return v.isValid() ? v.toBool() : fallback;
}

// Same lookup order as Flag; the fallback is an empty string unless one is passed.
QString Text(const TSettings& s, const char* name, const QString& fallback = {}) {
  const TSettingItem* item = s.Find(QLatin1String(name));
  if (!item) return fallback;
  const QVariant& v = item->Value().isValid() ? item->Value() : item->ValueDefault();
  return v.isValid() ? v.toString() : fallback;
}

}  // namespace

namespace TypedSettings {

bool FillVolumeLabel(const TSettings& s) { return Flag(s, "FillVolumeLabel", false); }
bool FillAlbumName(const TSettings& s) { return Flag(s, "FillAlbumName", false); }
bool ShowMruPath(const TSettings& s) { return Flag(s, "ShowMruPath", false); }
bool NoMpegAnalyseStorage(const TSettings& s) { return Flag(s, "NoMpegAnalyseStorage", false); }
bool NoToolbar(const TSettings& s) { return Flag(s, "NoToolbar", false); }
bool AutoRotateImages(const TSettings& s) { return Flag(s, "AutoRotateImages", true); }

// Example: "/data/out/disc.bin" that is not a folder gives "/data/out/", and an existing folder
// "/data/out" gives "/data/out/". Empty text, or text already ending in "/", is returned as it is.
// isDir looks at the file system at the moment of the call.
QString LastTempFolder(const TSettings& s) {
  const QString text = Text(s, "LastTempFolder").trimmed();
  if (text.isEmpty() || text.endsWith(QLatin1Char('/'))) return text;
  // A stored file name keeps only its folder.
  const QFileInfo info(text);
  return info.isDir() ? text + QLatin1Char('/') : info.path() + QLatin1Char('/');
}

bool EraseCdImageFiles(const TSettings& s) { return Flag(s, "EraseCdImageFiles", false); }
bool EraseXmlFile(const TSettings& s) { return Flag(s, "EraseXmlFile", false); }
bool XmlComments(const TSettings& s) { return Flag(s, "XmlComments", true); }
bool Use2336BytesForImage(const TSettings& s) { return Flag(s, "Use2336BytesForImage", false); }

bool LogVerbose(const TSettings& s) {
  // The comparison ignores case, so "detailed" also counts; a missing key reads as empty and gives
  // false.
  return Text(s, "Log").compare(QLatin1String(LogDetailedText), Qt::CaseInsensitive) == 0;
}
bool LogWarnings(const TSettings& s) { return Flag(s, "LogWarnings", false); }

QString ThemeName(const TSettings& s) {
  // Text that is blank after trimming also falls back to "Default".
  const QString name = Text(s, "Themes", QStringLiteral("Default")).trimmed();
  return name.isEmpty() ? QStringLiteral("Default") : name;
}

QString Proxy(const TSettings& s) { return Text(s, "Proxy").trimmed(); }

int ProxyPort(const TSettings& s) {
  bool ok = false;
  // A missing key reads as "80". Text that is not a number, or a port of 0 or above 65535, also
  // gives 80: "8080" gives 8080, but "70000" gives 80.
  const int port = Text(s, "ProxyPort", QStringLiteral("80")).trimmed().toInt(&ok);
  return ok && port > 0 && port <= 65535 ? port : 80;
}

bool PerformCheck(const TSettings& s) { return Flag(s, "PerformCheck", true); }

QString VersionUrl(const TSettings& s) {
  const QString url = Text(s, "VersionCheckUrl").trimmed();
  // A stored value that is blank after trimming falls back to the built-in address.
  return url.isEmpty() ? QStringLiteral("https://corvida.invalid/version.txt") : url;
}

bool UsageReportsAllowed(const TSettings& s) { return Flag(s, "UsageReportsAllowed", false); }

}  // namespace TypedSettings
