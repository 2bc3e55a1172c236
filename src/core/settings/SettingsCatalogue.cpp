/*
 * Declares the program's settings catalogue in a store and checks values given for a few of its
 * settings. DeclareCorvidaSettings walks a fixed table of name, type, storage and default, handing
 * each row to TSettings::Declare, then declares every start-up "don't show again" box as a
 * false-by-default Boolean in the settings file. Because Declare keeps the values of a name
 * already present and replaces its default only with a valid one, running it on a store that pages
 * have filled leaves their values in place. SettingValueRefusal does not touch any store: it maps
 * a name to a list or a range and returns the reason for refusing, or an empty text.
 */
#include "settings/SettingsCatalogue.h"

#include <QDate>

#include "settings/Settings.h"

namespace {

// One catalogue row; Default goes to Declare unchanged, so an invalid QVariant keeps whatever
// default the item already has.
struct TDeclaration {
  const char* Name;
  TSettingType Type;
  TSettingStorage Storage;
  QVariant Default;
};

}  // namespace

// DeclareCorvidaSettings declares each of these names as a Boolean in the settings file with
// default false, so a name added here gets its stored flag without a row in the table.
QStringList StartupDoNotShowNames() {
  return {QStringLiteral("DoNotShowNoVcdImagerAgain"),
          QStringLiteral("DoNotShowNoCdrdaoAgain"),
          QStringLiteral("DoNotShowNoMjpegAgain"),
          QStringLiteral("DoNotShowBadVcdImagerAgain"),
          QStringLiteral("DoNotShowBadCdrDaoAgain"),
          QStringLiteral("DoNotShowCdrdaoReadWarningAgain"),
          QStringLiteral("DoNotShowNoAspiDllAgain"),
          QStringLiteral("DoNotShowCdrDaoDisabledAgain"),
          QStringLiteral("DoNotShowBadMjpegtoolsAgain"),
          QStringLiteral("DoNotShowTooSmallDesktopAgain"),
          QStringLiteral("DoNotShowDVDPlayerRequiredAgain")};
}

// Rows are declared in table order, then the start-up names.
void DeclareCorvidaSettings(TSettings& settings) {
  using T = TSettingType;
  constexpr TSettingStorage File = TSettingStorage::ssIniFile;
  constexpr TSettingStorage Registry = TSettingStorage::ssRegistry;
  // An empty but valid text, so rows using it get a real empty-text default, unlike the QVariant()
  // rows (CreateBinFromWriter, NoToolbar), which leave the default as it is.
  const QString none;
  // Most rows live in the settings file; the Registry rows (the check switch and date, the drives'
  // configuration and information) are kept under the store's registry key instead.
  const TDeclaration declarations[] = {
      // Writer, reader and burning.
      {"CdWriterSelected", T::stString, File, none},
      {"CdReaderSelected", T::stString, File, none},
      // How long each kind of cdrdao run may stay silent before it is taken for hung.
      {"CdScanHangSeconds", T::stInteger, File, 60},
      {"DiscInfoHangSeconds", T::stInteger, File, 120},
      {"BlankHangSeconds", T::stInteger, File, 3600},
      {"ReadCdHangSeconds", T::stInteger, File, 600},
      {"WriteHangSeconds", T::stInteger, File, 900},
      {"UnlockHangSeconds", T::stInteger, File, 60},
      {"CdWriterSpeed", T::stString, File, QStringLiteral("4x")},
      {"CdWriterBuffer", T::stString, File, QStringLiteral("512")},
      {"CdWriterOverburn", T::stBoolean, File, false},
      {"DisableBurnProof", T::stBoolean, File, false},
      {"CdWriterEject", T::stBoolean, File, true},
      {"CdWriterForce", T::stBoolean, File, false},
      {"DisableReload", T::stBoolean, File, false},
      {"EnableAspiTools", T::stBoolean, File, false},
      {"ForceCdrdao", T::stBoolean, File, false},
      {"ForceNoCdrdao", T::stBoolean, File, false},
      {"PreferredAspi", T::stString, File, none},
      {"AspiWindowsWasOk", T::stBoolean, File, false},
      {"AspiAdaptecWasOk", T::stBoolean, File, false},
      {"AspiNeroWasOk", T::stBoolean, File, false},
      {"AspiCdrdaoWasOk", T::stBoolean, File, false},
      {"AspiCdrdaoSptiWasOk", T::stBoolean, File, false},
      {"CdWriterSimulate", T::stBoolean, File, true},
      {"CdWriterBurn", T::stBoolean, File, false},
      {"NbCopies", T::stInteger, File, 1},
      {"QuickBlankCdrw", T::stBoolean, File, true},
      {"DiscInfoFromWriter", T::stBoolean, File, false},
      {"CreateBinFromWriter", T::stBoolean, File, QVariant()},
      {"Use2336BytesForCreateBin", T::stBoolean, File, false},
      {"BurnBinTocSimulate", T::stBoolean, File, true},
      {"RipFrom", T::stString, File, QStringLiteral("image")},
      // Images, expert options, warnings, log, themes.
      {"CdImageType", T::stString, File, QStringLiteral("Cue")},
      {"Use2336BytesForImage", T::stBoolean, File, false},
      {"EraseCdImageFiles", T::stBoolean, File, false},
      {"EraseXmlFile", T::stBoolean, File, false},
      {"XmlComments", T::stBoolean, File, true},
      {"NoBlankWarning", T::stBoolean, File, false},
      {"ShowSDOWarning", T::stBoolean, File, false},
      {"NoPaddingWarning", T::stBoolean, File, true},
      {"NoKVCDWarning", T::stBoolean, File, true},
      {"SoundsEnabled", T::stBoolean, File, true},
      {"Log", T::stString, File, QStringLiteral("Normal")},
      // Seconds a tool may stay silent (no output, no progress) before it is taken as hung.
      {"AnalysisHangSeconds", T::stInteger, File, 300},
      {"BuildHangSeconds", T::stInteger, File, 600},
      {"StillHangSeconds", T::stInteger, File, 120},
      {"LogWarnings", T::stBoolean, File, false},
      {"SaveLog", T::stBoolean, File, false},
      {"SaveLogFilename", T::stString, File, none},
      {"Themes", T::stString, File, QStringLiteral("Default")},
      {"XpStyles", T::stBoolean, File, true},
      // The General page.
      {"FillVolumeLabel", T::stBoolean, File, false},
      {"FillAlbumName", T::stBoolean, File, false},
      {"ShowMruPath", T::stBoolean, File, false},
      {"NoMpegAnalyseStorage", T::stBoolean, File, false},
      {"AutoRotateImages", T::stBoolean, File, true},
      // Empty: the system's temporary folder.
      {"LastTempFolder", T::stString, File, none},
      // Version check.
      {"Proxy", T::stString, File, none},
      {"ProxyPort", T::stString, File, QStringLiteral("80")},
      {"PerformCheck", T::stBoolean, Registry, true},
      {"DoNotShowNoPersonalDataAgain", T::stBoolean, File, false},
      // The program's own release addresses (the guides and FAQ are pages of the home page).
      {"VersionCheckUrl", T::stString, File, QStringLiteral("https://corvida.invalid/version.txt")},
      {"VersionCheckAlternateUrl", T::stString, File, none},
      {"HomePageUrl", T::stString, File, QStringLiteral("https://corvida.invalid/")},
      // A null date: no check has been made yet.
      {"LastVersionCheckDate", T::stDate, Registry, QVariant(QDate())},
      {"CdWriterConf", T::stInteger, Registry, 0},
      {"CdReaderConf", T::stInteger, Registry, 0},
      {"CdWriterInfo", T::stString, Registry, none},
      {"CdReaderInfo", T::stString, Registry, none},
      // Start-up.
      {"Language", T::stString, File, QStringLiteral("English")},
      {"NoToolbar", T::stBoolean, File, QVariant()},
  };
  // The names are plain ASCII literals, hence fromLatin1; a name declared earlier, for example by
  // a page, has its type and storage updated and keeps its values.
  for (const TDeclaration& d : declarations)
    settings.Declare(QString::fromLatin1(d.Name), d.Type, d.Storage, d.Default);
  // Every start-up box gets the same Boolean, file-stored, false-by-default item.
  for (const QString& name : StartupDoNotShowNames())
    settings.Declare(name, T::stBoolean, File, false);
}

// Names are compared with case here, unlike the store's Find, so "nbcopies" passes unchecked.
// Example: NbCopies with "12" parses, lies above 9, and gets "takes a whole number from 1 to 9".
QString SettingValueRefusal(const QString& name, const QVariant& value) {
  // The value is turned into text, trimmed and matched ignoring case, so " max " and "4X" pass;
  // the refusal lists every entry joined by ", ".
  const auto oneOf = [&value](const QStringList& entries) {
    if (entries.contains(value.toString().trimmed(), Qt::CaseInsensitive)) return QString();
    return QStringLiteral("takes one of %1").arg(entries.join(QStringLiteral(", ")));
  };
  // The trimmed text must parse as a decimal int; "3.5", "" or an overflowing number fail to parse
  // and are refused like a number out of range.
  const auto range = [&value](int low, int high) {
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    if (ok && number >= low && number <= high) return QString();
    return QStringLiteral("takes a whole number from %1 to %2").arg(low).arg(high);
  };
  if (name == QLatin1String("CdWriterSpeed"))
    return oneOf({QStringLiteral("MAX"), QStringLiteral("32x"), QStringLiteral("24x"),
                  QStringLiteral("20x"), QStringLiteral("16x"), QStringLiteral("12x"),
                  QStringLiteral("10x"), QStringLiteral("8x"), QStringLiteral("6x"),
                  QStringLiteral("4x"), QStringLiteral("2x"), QStringLiteral("1x")});
  if (name == QLatin1String("CdWriterBuffer"))
    return oneOf({QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("128"),
                  QStringLiteral("256"), QStringLiteral("512"), QStringLiteral("1024")});
  // The nine catalogue names ending in "HangSeconds" (defaults 60 to 3600) fall in the range
  // below, as does any later name that follows that pattern.
  if (name == QLatin1String("NbCopies")) return range(1, 9);
  // A day: far beyond any tool's silence while it works.
  if (name.endsWith(QLatin1String("HangSeconds"))) return range(1, 86400);
  // Every other name, known or not, is accepted.
  return {};
}
