/*
 * Keeps a disc's volume label in step with the item list and the disc type without touching a
 * label the user typed. IsDefault decides which labels count as replaceable, ToDCharacters turns a
 * file name into a label, and each After function returns either a new label or `current`
 * unchanged.
 */
#include "model/VolumeLabel.h"

#include <QFileInfo>

namespace VolumeLabel {

namespace {

const QString kVcdLabel = QStringLiteral("VIDEOCD");
const QString kSvcdLabel = QStringLiteral("SUPER_VIDEOCD");

}  // namespace

QString DefaultFor(VideoCdType type) {
  // Svcd10 is the only type that gets the SVCD label; every other VideoCdType gets the VCD one.
  return type == VideoCdType::Svcd10 ? kSvcdLabel : kVcdLabel;
}

bool IsDefault(const QString& label) {
  const QString trimmed = label.trimmed();
  return trimmed.isEmpty() || trimmed.compare(kVcdLabel, Qt::CaseInsensitive) == 0 ||
         trimmed.compare(kSvcdLabel, Qt::CaseInsensitive) == 0;
}

QString ToDCharacters(const QString& label) {
  // Decomposed, an accented letter is its base letter followed by combining marks.
  const QString decomposed = label.trimmed().normalized(QString::NormalizationForm_KD);
  QString out;
  out.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    // Dropping the combining marks keeps the base letter, so "é" becomes "e" and then "E".
    if (c.isMark()) continue;
    const QChar upper = c.toUpper();
    const char16_t u = upper.unicode();
    const bool dChar = (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    // Any other character, space and "-" included, becomes "_": "my disc-1" gives "MY_DISC_1".
    out += dChar ? upper : QLatin1Char('_');
    // Checked after each append, so the result never exceeds Vcd::MaxVolumeLabelLength even when
    // one character decomposes into several.
    if (out.size() == Vcd::MaxVolumeLabelLength) break;
  }
  return out;
}

QString AfterFirstItem(const QString& current, const QString& fileName, bool fillVolumeLabel) {
  if (!fillVolumeLabel || !IsDefault(current)) return current;
  // completeBaseName drops only the last extension, and the cut to 20 happens before conversion:
  // "Holiday.part1.mpg" gives "HOLIDAY_PART1".
  const QString made = ToDCharacters(QFileInfo(fileName).completeBaseName().left(20));
  // A name that yields nothing, such as one of blanks only, keeps the current label.
  return made.isEmpty() ? current : made;
}

QString AfterListEmptied(const QString& current, VideoCdType type, bool fillVolumeLabel) {
  // With the setting on, the label is reset even when the user typed it.
  return fillVolumeLabel ? DefaultFor(type) : current;
}

QString AfterTypeChange(const QString& current, VideoCdType type) {
  const QString trimmed = current.trimmed();
  // Only an exact default label (ignoring case and surrounding blanks) is swapped, and the
  // canonical upper-case spelling is returned.
  if (type == VideoCdType::Svcd10 && trimmed.compare(kVcdLabel, Qt::CaseInsensitive) == 0)
    return kSvcdLabel;
  if (type != VideoCdType::Svcd10 && trimmed.compare(kSvcdLabel, Qt::CaseInsensitive) == 0)
    return kVcdLabel;
  return current;
}

}  // namespace VolumeLabel
