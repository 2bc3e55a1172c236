/*
 * Folds album names to the allowed character set and derives from a disc's options the copy a disc
 * of its type can carry. Normalised works on a copy and clears each option the disc type or the
 * next-volume rule excludes, leaving the stored options as they are.
 */
#include "model/DiscOptions.h"

namespace AlbumId {

// Maps the listed accented capital and small letters of Latin-1 to their base letter; other
// characters below 128 are upper-cased and the rest pass unchanged, so Allowed later turns them
// into "_", e.g. 0xE9 gives E, "b" gives B, 0xDF stays.
QChar Folded(QChar c) {
  switch (c.unicode()) {
    case 0xC0:
    case 0xC2:
    case 0xC3:
    case 0xC4: return QLatin1Char('A');
    case 0xC8:
    case 0xC9:
    case 0xCA:
    case 0xCB: return QLatin1Char('E');
    case 0xCE:
    case 0xCF: return QLatin1Char('I');
    case 0xD4:
    case 0xD5:
    case 0xD6: return QLatin1Char('O');
    case 0xD9:
    case 0xDB:
    case 0xDC: return QLatin1Char('U');
    case 0xE0:
    case 0xE2:
    case 0xE3:
    case 0xE4: return QLatin1Char('A');
    case 0xE8:
    case 0xE9:
    case 0xEA:
    case 0xEB: return QLatin1Char('E');
    case 0xEE:
    case 0xEF: return QLatin1Char('I');
    case 0xF4:
    case 0xF5:
    case 0xF6: return QLatin1Char('O');
    case 0xF9:
    case 0xFB:
    case 0xFC: return QLatin1Char('U');
    default: break;
  }
  if (c.unicode() < 128) return QChar(c.toUpper());
  return c;
}

bool Allowed(QChar c) {
  return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

QString Normalised(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const QChar folded = Folded(c);
    // One output character per input character, so the length is kept: "Été 2" gives "ETE_2".
    out += Allowed(folded) ? folded : QLatin1Char('_');
  }
  return out;
}

}  // namespace AlbumId

TDiscOptions TDiscOptions::Normalised() const {
  TDiscOptions o = *this;
  const bool svcd = VideoCdType == ::VideoCdType::Svcd10;
  // PlayBack Control stays on only when it was on and the disc is not VCD 1.1.
  o.PbcEnabled = PbcEnabled && VideoCdType != ::VideoCdType::Vcd11;
  o.SvcdVcd30Mpegav = svcd && SvcdVcd30Mpegav;
  o.UpdateScanOffsets = svcd && UpdateScanOffsets;
  // The Options page's rule: a volume before the last of an album of several, with PlayBack
  // Control, has a next volume to start.
  const bool nextVolumeAllowed = VolumeCount > 1 && VolumeNumber < VolumeCount &&
                                 !AlbumId.trimmed().isEmpty() && o.PbcEnabled &&
                                 VideoCdType != ::VideoCdType::Vcd11;
  // Both next-volume flags are cleared unless the rule holds: volume 2 of 2 loses them because
  // VolumeNumber is not below VolumeCount. The rule reads the album name before normalising, so a
  // name of blanks only counts as empty.
  o.NextVolumeUseSequence2 = nextVolumeAllowed && NextVolumeUseSequence2;
  o.NextVolumeUseLid2 = nextVolumeAllowed && NextVolumeUseLid2;
  o.VolumeId = VolumeId.left(Vcd::MaxVolumeLabelLength);
  // The name is normalised before being cut to 16, so every kept character is already allowed.
  o.AlbumId = ::AlbumId::Normalised(AlbumId).left(::AlbumId::MaxLength);
  return o;
}

TEffectiveGaps TDiscOptions::WrittenGaps(int imagerVariant) const {
  return EffectiveGaps(Gaps, VideoCdType, imagerVariant);
}
