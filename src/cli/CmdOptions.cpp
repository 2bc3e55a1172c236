/*
 * Shows or changes a project's disc options from one table. Entries() lists each option with its
 * name, value name, help, the disc types that allow it, and an Apply function that checks a value
 * and writes it into TVcdProperties. It returns an empty text on success and the reason otherwise.
 * CmdOptions registers one parser option per entry in table order, so options[i] always matches
 * Entries()[i]. After the project is opened, each given option is applied in table order and the
 * first refusal exits before saving. Without options the values are printed; with them, the
 * defaults are pushed to the items, the options are normalised and checked, and the project is
 * saved and printed.
 */
#include <QCommandLineParser>
#include <QRegularExpression>
#include <QTextStream>
#include <functional>
#include <vector>

#include "CliCommands.h"
#include "CliProject.h"
#include "iso/CdiFiles.h"
#include "model/VcdTypesAndConsts.h"

namespace {

// The limits of the Options page's controls.
constexpr int kMaxAlbumLength = AlbumId::MaxLength;
// The longest accepted application id.
constexpr int kMaxApplicationIdLength = 20;
// The upper bound of both N and M in --volumes N/M.
constexpr int kMaxVolumes = 65534;
// The upper bound of --wait.
constexpr int kMaxWait = 65534;
// The highest restriction category; 0 means none.
constexpr int kMaxRestriction = 3;

// What an option needs of the disc.
enum class TNeeds { Any, Vcd20OrSvcd, Svcd, Vcd, NotSvcd };

// Vcd and NotSvcd accept the same types (VCD 1.1 and VCD 2.0), and Vcd20OrSvcd excludes only VCD
// 1.1.
bool DiscAllows(TNeeds needs, VideoCdType type) {
  switch (needs) {
    case TNeeds::Any: return true;
    case TNeeds::Vcd20OrSvcd: return type != VideoCdType::Vcd11;
    case TNeeds::Svcd: return type == VideoCdType::Svcd10;
    case TNeeds::Vcd: return type != VideoCdType::Svcd10;
    case TNeeds::NotSvcd: return type != VideoCdType::Svcd10;
  }
  return true;
}

// Any gives an empty text. Since DiscAllows always accepts Any, that text is never put into a
// refusal.
QString NeedsText(TNeeds needs) {
  switch (needs) {
    case TNeeds::Vcd20OrSvcd: return QStringLiteral("a VCD 2.0 or SVCD disc");
    case TNeeds::Svcd: return QStringLiteral("an SVCD disc");
    case TNeeds::Vcd:
    case TNeeds::NotSvcd: return QStringLiteral("a VCD 1.1 or VCD 2.0 disc");
    case TNeeds::Any: break;
  }
  return {};
}

// One option of the command: its name, value name, help, what the disc must be, and how its
// value is applied (an empty result, or the reason the value is refused).
struct TOptionEntry {
  // The option name as typed after "--", and the key EntryIndex searches for.
  const char* Name;
  const char* ValueName;
  const char* Help;
  TNeeds Needs;
  // Writes the value into the properties, returning an empty text on success or the reason the
  // value is refused.
  std::function<QString(const QString&, TVcdProperties&)> Apply;
};

// Case is ignored: "ON", "yes" and "1" mean on; "off", "no" and "0" mean off. On a refusal, result
// is not touched.
QString OnOff(const QString& value, bool& result) {
  const QString v = value.toLower();
  if (v == QLatin1String("on") || v == QLatin1String("yes") || v == QLatin1String("1")) {
    result = true;
    return {};
  }
  if (v == QLatin1String("off") || v == QLatin1String("no") || v == QLatin1String("0")) {
    result = false;
    return {};
  }
  return QStringLiteral("takes on or off");
}

// The value is trimmed before parsing, and both bounds are inclusive. " 7 " gives 7. "7.5", or 400
// against 0 to 300, gives "takes a whole number from 0 to 300" and leaves result as it was.
QString Number(const QString& value, int low, int high, int& result) {
  bool ok = false;
  const int n = value.trimmed().toInt(&ok);
  if (!ok || n < low || n > high)
    return QStringLiteral("takes a whole number from %1 to %2").arg(low).arg(high);
  result = n;
  return {};
}

// The limit counts QString units. Characters below 0x20 and 0x7F are refused; any other character
// passes.
QString Text(const QString& value, int limit, QString& result) {
  if (value.size() > limit) return QStringLiteral("takes at most %1 characters").arg(limit);
  for (const QChar c : value)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      return QStringLiteral("takes no control character (a line break or the like)");
  result = value;
  return {};
}

// The pointer to a TDiscOptions member is applied to a TVcdProperties object, which compiles
// because TVcdProperties has TDiscOptions as an accessible base.
std::function<QString(const QString&, TVcdProperties&)> Flag(bool TDiscOptions::*field) {
  return [field](const QString& v, TVcdProperties& p) { return OnOff(v, p.*field); };
}

// A gap value: the gaps become customised ones.
std::function<QString(const QString&, TVcdProperties&)> Gap(int TGapSettings::*vcdField,
                                                            int TGapSettings::*svcdField, int low,
                                                            int high) {
  // An SVCD disc takes the SVCD field and any other disc the VCD field; the pregaps pass the same
  // member for both. Only an accepted value makes the gaps custom.
  return [=](const QString& v, TVcdProperties& p) {
    int& field = p.VideoCdType == VideoCdType::Svcd10 ? p.Gaps.*svcdField : p.Gaps.*vcdField;
    const QString refusal = Number(v, low, high, field);
    if (refusal.isEmpty()) p.Gaps.CustomizeGaps = true;
    return refusal;
  };
}

// Built once on first use. The order of this table is the order in which options are registered,
// applied and indexed.
const std::vector<TOptionEntry>& Entries() {
  static const std::vector<TOptionEntry> entries{
      {"volume-label", "TEXT", "The volume label (up to 32 characters).", TNeeds::Any,
       [](const QString& v, TVcdProperties& p) {
         return Text(v, Vcd::MaxVolumeLabelLength, p.VolumeId);
       }},
      {"album", "TEXT",
       "The album name (up to 16 characters; letters are stored upper-case without\n"
       "accents, other characters as \"_\", as the Options page stores them).",
       TNeeds::Any,
       [](const QString& v, TVcdProperties& p) {
         const QString refusal = Text(v, kMaxAlbumLength, p.AlbumId);
         // Normalising comes after the length check, so the check applies to the text as typed.
         if (refusal.isEmpty()) p.AlbumId = AlbumId::Normalised(p.AlbumId);
         return refusal;
       }},
      {"volumes", "N/M", "This disc is volume N of an album of M discs.", TNeeds::Any,
       [](const QString& v, TVcdProperties& p) {
         // Spaces are allowed around both numbers and the slash, so "3 / 5" means volume 3 of 5.
         // "4/3" is refused because N is larger than M.
         static const QRegularExpression form(QStringLiteral("^\\s*(\\d+)\\s*/\\s*(\\d+)\\s*$"));
         const QRegularExpressionMatch m = form.match(v);
         int number = 0;
         int count = 0;
         if (!m.hasMatch() || !Number(m.captured(1), 1, kMaxVolumes, number).isEmpty() ||
             !Number(m.captured(2), 1, kMaxVolumes, count).isEmpty())
           return QStringLiteral("takes N/M, two whole numbers from 1 to %1").arg(kMaxVolumes);
         if (number > count) return QStringLiteral("takes N/M with N at most M");
         p.VolumeNumber = number;
         p.VolumeCount = count;
         return QString();
       }},
      {"restriction", "N", "The restriction category, 0 (none) to 3.", TNeeds::Any,
       [](const QString& v, TVcdProperties& p) {
         return Number(v, 0, kMaxRestriction, p.RestrictionCategory);
       }},
      {"pbc", "on|off", "Interactivity (PlayBack Control).", TNeeds::Vcd20OrSvcd,
       Flag(&TDiscOptions::PbcEnabled)},
      {"wait", "SECONDS", "The time to wait after each item by default.", TNeeds::Vcd20OrSvcd,
       [](const QString& v, TVcdProperties& p) {
         return Number(v, 0, kMaxWait, p.PbcDefaultWait);
       }},
      {"numeric-keys", "on|off", "Numeric keys select the items.", TNeeds::Vcd20OrSvcd,
       Flag(&TDiscOptions::PbcUseNumericKeys)},
      {"next-volume-sequence2", "on|off",
       "Next volume: start with the second sequence (an album, not its last volume, PBC).",
       TNeeds::Vcd20OrSvcd, Flag(&TDiscOptions::NextVolumeUseSequence2)},
      {"next-volume-lid2", "on|off",
       "Next volume: start with the second list (an album, not its last volume, PBC).",
       TNeeds::Vcd20OrSvcd, Flag(&TDiscOptions::NextVolumeUseLid2)},
      {"gaps", "default|custom", "The gaps and margins: the defaults, or the values given.",
       TNeeds::Any,
       [](const QString& v, TVcdProperties& p) {
         const QString t = v.toLower();
         if (t == QLatin1String("default")) {
           // "default" replaces the whole gap settings with a default-constructed TGapSettings.
           // Because this entry comes before the gap entries in the table, "--gaps default
           // --track-pregap 10" ends with a pregap of 10 and custom gaps.
           p.Gaps = TGapSettings();
           return QString();
         }
         if (t == QLatin1String("custom")) {
           p.Gaps.CustomizeGaps = true;
           return QString();
         }
         return QStringLiteral("takes default or custom");
       }},
      {"leadout-pregap", "SECTORS", "The leadout pre-gap, 0 to 300.", TNeeds::Any,
       Gap(&TGapSettings::LeadoutPreGap, &TGapSettings::LeadoutPreGap, 0, Vcd::MaxLeadoutPregap)},
      {"track-pregap", "SECTORS", "The track pre-gap, 1 to 300.", TNeeds::Any,
       Gap(&TGapSettings::TrackPreGap, &TGapSettings::TrackPreGap, Vcd::MinTrackPregap,
           Vcd::MaxTrackPregap)},
      {"front-margin", "SECTORS", "The track front margin, 0 to 150.", TNeeds::Any,
       Gap(&TGapSettings::VcdTrackFrontMargin, &TGapSettings::SvcdTrackFrontMargin, 0,
           Vcd::MaxTrackMargin)},
      {"rear-margin", "SECTORS", "The track rear margin, 0 to 150.", TNeeds::Any,
       Gap(&TGapSettings::VcdTrackRearMargin, &TGapSettings::SvcdTrackRearMargin, 0,
           Vcd::MaxTrackMargin)},
      {"svcd-vcd30-mpegav", "on|off", "SVCD: name the MPEG folder MPEGAV (VCD 3.0 players).",
       TNeeds::Svcd, Flag(&TDiscOptions::SvcdVcd30Mpegav)},
      {"update-scan-offsets", "on|off", "SVCD: update the scan data offsets of the MPEG files.",
       TNeeds::Svcd, Flag(&TDiscOptions::UpdateScanOffsets)},
      {"relaxed-aps", "on|off", "Relax the APS constraints for chapter entry points.", TNeeds::Any,
       Flag(&TDiscOptions::RelaxedAps)},
      {"segment-folder", "on|off", "Always write the SEGMENT folder.", TNeeds::Any,
       Flag(&TDiscOptions::AlwaysSegmentFolder)},
      {"cdi", "on|off",
       "VCD 1.1 / 2.0: the default CD-i application (its files are read from the data\n"
       "folder's Cdi or $XDG_DATA_HOME/corvida/Cdi; they are not shipped).",
       TNeeds::NotSvcd,
       [](const QString& v, TVcdProperties& p) {
         // Turning CD-i on requires its files to be present. The application id is filled only
         // when it is empty, and turning CD-i off leaves the id as it is.
         const QString refusal = OnOff(v, p.DefaultCdiApplication);
         if (!refusal.isEmpty()) return refusal;
         if (p.DefaultCdiApplication) {
           if (const QString missing = CdiFiles::MissingFilesRefusal(); !missing.isEmpty())
             return TCliUserInterface::ConsoleWording(missing);
           if (p.ApplicationId.isEmpty()) p.ApplicationId = CdiFiles::ApplicationId();
         }
         return QString();
       }},
      {"cdi-config", "on|off", "With --cdi: put the CD-i configuration file on the disc.",
       TNeeds::NotSvcd, Flag(&TDiscOptions::DefaultCdiConfigFile)},
      {"application-id", "TEXT", "The application id (up to 20 characters).", TNeeds::Any,
       [](const QString& v, TVcdProperties& p) {
         return Text(v, kMaxApplicationIdLength, p.ApplicationId);
       }},
      {"image", "cue|advcue|toc", "The image type of an authoring run.", TNeeds::Any,
       [](const QString& v, TVcdProperties& p) {
         const QString t = v.toLower();
         // Case is ignored, and the lowered text is what gets converted.
         if (t != QLatin1String("cue") && t != QLatin1String("advcue") && t != QLatin1String("toc"))
           return QStringLiteral("takes cue, advcue or toc");
         p.CdImageType = CdImageTypeFromText(t);
         return QString();
       }},
      {"sector-2336", "on|off", "Use 2336-byte sectors in the image (instead of 2352).",
       TNeeds::Any, Flag(&TDiscOptions::CdImageAs2336)},
  };
  return entries;
}

// The place of an option in Entries().
std::size_t EntryIndex(const char* name) {
  for (std::size_t i = 0; i < Entries().size(); ++i)
    if (qstrcmp(Entries()[i].Name, name) == 0) return i;
  return 0;
}
// These indexes let CmdOptions ask whether --wait or --numeric-keys was given.
std::size_t WaitOption() { return EntryIndex("wait"); }
std::size_t NumericKeysOption() { return EntryIndex("numeric-keys"); }

QString Shown(bool value) { return value ? QStringLiteral("on") : QStringLiteral("off"); }

// The options as "name: value" lines, in the order of the command's options.
void Print(const TVcdProperties& p) {
  QTextStream out(stdout);
  // The printed gap values come from WrittenGaps(0), not directly from p.Gaps.
  const TEffectiveGaps gaps = p.WrittenGaps(0);
  out << "type: " << VideoCdTypeSelectorText(p.VideoCdType) << "\n"
      << "tv system: " << TvSystemToText(p.TvSystem) << "\n"
      << "volume-label: " << p.VolumeId << "\n"
      << "album: " << p.AlbumId << "\n"
      << "volumes: " << p.VolumeNumber << "/" << p.VolumeCount << "\n"
      << "restriction: " << p.RestrictionCategory << "\n"
      << "pbc: " << Shown(p.PbcEnabled) << "\n"
      << "wait: " << p.PbcDefaultWait << "\n"
      << "numeric-keys: " << Shown(p.PbcUseNumericKeys) << "\n"
      << "next-volume-sequence2: " << Shown(p.NextVolumeUseSequence2) << "\n"
      << "next-volume-lid2: " << Shown(p.NextVolumeUseLid2) << "\n"
      << "gaps: " << (p.Gaps.CustomizeGaps ? "custom" : "default") << "\n"
      << "leadout-pregap: " << gaps.LeadoutPregap << "\n"
      << "track-pregap: " << gaps.TrackPregap << "\n"
      << "front-margin: " << gaps.TrackFrontMargin << "\n"
      << "rear-margin: " << gaps.TrackRearMargin << "\n"
      << "svcd-vcd30-mpegav: " << Shown(p.SvcdVcd30Mpegav) << "\n"
      << "update-scan-offsets: " << Shown(p.UpdateScanOffsets) << "\n"
      << "relaxed-aps: " << Shown(p.RelaxedAps) << "\n"
      << "segment-folder: " << Shown(p.AlwaysSegmentFolder) << "\n"
      << "cdi: " << Shown(p.DefaultCdiApplication) << "\n"
      << "cdi-config: " << Shown(p.DefaultCdiConfigFile) << "\n"
      << "application-id: " << p.ApplicationId << "\n"
      << "image: " << CdImageTypeProjectText(p.CdImageType) << "\n"
      << "sector-2336: " << Shown(p.CdImageAs2336) << "\n";
}

}  // namespace

int CmdOptions(const QStringList& arguments, TCliContext& context) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Shows or changes the disc options of a project, as the Options page does, and saves\n"
      "the project. Without an option it prints every option as \"name: value\". A value\n"
      "outside what the page allows, or an option the disc type does not have, is refused and\n"
      "the project is left as it is. Setting a gap or margin makes the gaps custom ones."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("project"),
                               QStringLiteral("The project file (.cpj)."));
  // Filled in table order, so index i of this vector and of Entries() name the same option.
  std::vector<QCommandLineOption> options;
  for (const TOptionEntry& e : Entries()) {
    options.emplace_back(QString::fromLatin1(e.Name), QString::fromLatin1(e.Help),
                         QString::fromLatin1(e.ValueName));
    parser.addOption(options.back());
  }
  AddCommonOptions(parser);
  if (!ParseOrUsage(parser, arguments, context)) return kExitUsage;
  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 1) return Usage(QStringLiteral("options needs one project file"));

  TCliOpenProject project;
  // The project opens with the note "was not changed" for when the command fails.
  if (!CliProject::Open(positional.first(), context, project, QStringLiteral("was not changed")))
    return kExitFailure;
  TVcdProperties& p = project.Properties;
  bool changed = false;
  // Options are applied in table order, not command-line order. A repeated option applies each
  // value in turn, so "--wait 3 --wait 5" ends with 5.
  for (std::size_t i = 0; i < Entries().size(); ++i) {
    const TOptionEntry& e = Entries()[i];
    if (!parser.isSet(options[i])) continue;
    const QString name = QString::fromLatin1(e.Name);
    // The check uses the project's own disc type, for example --pbc on a VCD 1.1 project.
    if (!DiscAllows(e.Needs, p.VideoCdType))
      return Usage(QStringLiteral("--%1 needs %2").arg(name, NeedsText(e.Needs)));
    for (const QString& value : parser.values(options[i])) {
      if (const QString refusal = e.Apply(value, p); !refusal.isEmpty())
        return Usage(QStringLiteral("--%1 %2 (\"%3\")").arg(name, refusal, value));
    }
    changed = true;
  }
  // Without any option the values are printed and nothing is saved.
  if (!changed) {
    Print(p);
    return kExitOk;
  }
  // As on the Options page: the defaults reach every selection that follows them.
  if (parser.isSet(options[WaitOption()])) project.Items.ApplyDefaultWait(p.PbcDefaultWait);
  if (parser.isSet(options[NumericKeysOption()]))
    project.Items.ApplyDefaultNumericKeys(p.PbcUseNumericKeys);
  // The next-volume flags are recorded before normalising. If either was on and normalising turns
  // both off, the command is refused and nothing is saved.
  const bool nextVolume = p.NextVolumeUseSequence2 || p.NextVolumeUseLid2;
  p.SetOptions(p.Options().Normalised());
  if (nextVolume && !p.NextVolumeUseSequence2 && !p.NextVolumeUseLid2)
    return Usage(QStringLiteral(
        "--next-volume-sequence2 and --next-volume-lid2 need an album, a volume before the "
        "last one (--volumes N/M with N < M) and PBC"));
  // The values are printed after a successful save, showing what was written.
  if (!CliProject::Save(project)) return kExitFailure;
  Print(p);
  return kExitOk;
}
