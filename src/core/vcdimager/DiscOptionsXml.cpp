/*
 * Reads the disc options of a VideoCD description from its option, info and pvd elements into
 * TDiscOptions. A Strict or Lenient policy decides how values are taken. Each element reader
 * consumes the element the caller has just entered, up to its end tag. Values go through ToBool,
 * ToInt, StrictNumber and StrictText. A strict failure is raised on the reader itself, and only
 * the first one is kept, so the caller checks hasError() afterwards. Texts are cut to
 * kMaxTextLength under both policies.
 */
#include "vcdimager/DiscOptionsXml.h"

namespace DiscOptionsXml {
namespace {

// The longest free text (an album, volume or application id) a project may hold: an imported
// description is held to it as a project file is, so that what is imported can be saved and
// read again.
constexpr qsizetype kMaxTextLength = 256;

// A missing attribute gives an empty string.
QString Attr(const QXmlStreamReader& xml, const char* name) {
  return xml.attributes().value(QLatin1String(name)).toString();
}

// Strict makes a child element inside a value an error; Lenient skips it and keeps the surrounding
// text.
QString ElementText(QXmlStreamReader& xml, TPolicy policy) {
  return xml.readElementText(policy == TPolicy::Strict ? QXmlStreamReader::ErrorOnUnexpectedElement
                                                       : QXmlStreamReader::SkipChildElements);
}

// A number of <info>: checked against its range when strict.
int InfoNumber(QXmlStreamReader& xml, TPolicy policy, int fallback, int low, int high,
               const char* what) {
  // Lenient does no range check. For example, "70000" as a volume count is kept as 70000, while a
  // non-number gives the fallback.
  const QString text = ElementText(xml, policy);
  return policy == TPolicy::Strict ? StrictNumber(xml, text, fallback, low, high, what)
                                   : ToInt(text, fallback);
}

}  // namespace

// Class and version must both match; nothing is returned when no type matches.
std::optional<VideoCdType> DiscType(const QString& cls, const QString& version) {
  std::optional<VideoCdType> found;
  for (VideoCdType type : {VideoCdType::Vcd11, VideoCdType::Vcd20, VideoCdType::Svcd10})
    if (VideoCdTypeXmlClass(type) == cls && VideoCdTypeXmlVersion(type) == version) found = type;
  return found;
}

void ReadOption(QXmlStreamReader& xml, TDiscOptions& options, TPolicy policy) {
  TDiscOptions& p = options;
  const QString name = Attr(xml, "name");
  const QString value = Attr(xml, "value");
  // Names match exactly and case-sensitively, and an unknown name changes nothing. Gap and margin
  // values use ToInt under both policies, so a non-number keeps the current value. A margin sets
  // both the VCD and SVCD fields.
  if (name == QLatin1String("svcd vcd30 mpegav"))
    p.SvcdVcd30Mpegav = ToBool(value, policy);
  else if (name == QLatin1String("update scan offsets"))
    p.UpdateScanOffsets = ToBool(value, policy);
  else if (name == QLatin1String("relaxed aps"))
    p.RelaxedAps = ToBool(value, policy);
  else if (name == QLatin1String("leadout pregap"))
    p.Gaps.LeadoutPreGap = ToInt(value, p.Gaps.LeadoutPreGap);
  else if (name == QLatin1String("track pregap"))
    p.Gaps.TrackPreGap = ToInt(value, p.Gaps.TrackPreGap);
  else if (name == QLatin1String("track front margin"))
    p.Gaps.VcdTrackFrontMargin = p.Gaps.SvcdTrackFrontMargin =
        ToInt(value, p.Gaps.VcdTrackFrontMargin);
  else if (name == QLatin1String("track rear margin"))
    p.Gaps.VcdTrackRearMargin = p.Gaps.SvcdTrackRearMargin =
        ToInt(value, p.Gaps.VcdTrackRearMargin);
  // Under Lenient, any name containing "gap" or "margin" marks the gaps as customised, even one
  // that is not recognised or has a bad value.
  if (policy == TPolicy::Lenient &&
      (name.contains(QLatin1String("gap")) || name.contains(QLatin1String("margin"))))
    p.Gaps.CustomizeGaps = true;
  xml.skipCurrentElement();
}

void ReadInfo(QXmlStreamReader& xml, TDiscOptions& options, TPolicy policy) {
  TDiscOptions& p = options;
  // Loops over the children until the end tag of info.
  while (xml.readNextStartElement()) {
    const QStringView name = xml.name();
    if (name == QLatin1String("album-id")) {
      // StrictText applies under both policies, so an album id over 256 characters raises an error
      // even when Lenient.
      p.AlbumId = StrictText(xml, ElementText(xml, policy), kMaxTextLength, "album id");
    } else if (name == QLatin1String("volume-count")) {
      p.VolumeCount = InfoNumber(xml, policy, 1, 1, 65535, "volume count");
    } else if (name == QLatin1String("volume-number")) {
      p.VolumeNumber = InfoNumber(xml, policy, 1, 1, 65535, "volume number");
    } else if (name == QLatin1String("restriction")) {
      // The restriction must be 0 to 3 and defaults to 0.
      p.RestrictionCategory = InfoNumber(xml, policy, 0, 0, 3, "restriction");
    } else {
      // Mere presence sets these flags; their content is skipped, and nothing here clears them.
      if (name == QLatin1String("next-volume-use-sequence2")) p.NextVolumeUseSequence2 = true;
      if (name == QLatin1String("next-volume-use-lid2")) p.NextVolumeUseLid2 = true;
      xml.skipCurrentElement();
    }
  }
}

void ReadPvd(QXmlStreamReader& xml, TDiscOptions& options, TPolicy policy) {
  // Any child other than the two ids is skipped whole.
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("volume-id"))
      options.VolumeId = StrictText(xml, ElementText(xml, policy), kMaxTextLength, "volume id");
    else if (xml.name() == QLatin1String("application-id"))
      options.ApplicationId =
          StrictText(xml, ElementText(xml, policy), kMaxTextLength, "application id");
    else
      xml.skipCurrentElement();
  }
}

bool ToBool(QStringView text, TPolicy policy) {
  // Under Strict, only "true" in any case counts, after trimming: " TRUE " gives true, "1" gives
  // false.
  if (policy == TPolicy::Strict) return text.trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
  const QString t = text.trimmed().toString().toLower();
  return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
}

int ToInt(QStringView text, int fallback) {
  bool ok = false;
  // "12 " gives 12, while "1e3", or a value beyond the int range, gives the fallback.
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : fallback;
}

int StrictNumber(QXmlStreamReader& xml, const QString& text, int fallback, int low, int high,
                 const char* what) {
  // Text of only spaces gives the fallback with no error.
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return fallback;
  bool ok = false;
  // The number is parsed as a long long, so "99999999999" is reported as out of range rather than
  // taken as a non-number.
  const qlonglong value = trimmed.toLongLong(&ok);
  if (ok && value >= low && value <= high) return static_cast<int>(value);
  // Only the first error is raised; the fallback is returned either way.
  if (!xml.hasError())
    xml.raiseError(QStringLiteral("the %1 \"%2\" is not a whole number from %3 to %4")
                       .arg(QLatin1String(what), Shown(trimmed))
                       .arg(low)
                       .arg(high));
  return fallback;
}

QString StrictText(QXmlStreamReader& xml, const QString& text, qsizetype limit, const char* what) {
  // The text is cut to the limit whether or not an error is raised.
  if (text.size() > limit && !xml.hasError())
    xml.raiseError(QStringLiteral("the %1 \"%2\" is longer than %3 characters")
                       .arg(QLatin1String(what), Shown(text))
                       .arg(limit));
  return text.left(limit);
}

QString Shown(const QString& value) {
  // For example, a 41-character value shows as its first 40 characters followed by "...".
  return value.size() > 40 ? value.left(40) + QStringLiteral("...") : value;
}

}  // namespace DiscOptionsXml
