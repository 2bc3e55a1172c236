#pragma once

#include <QString>

#include "model/VcdTypesAndConsts.h"

class TIsoTree;
class TIsoTreeNode;

// The album name of a disc (its "album id"): at most 16 characters A-Z, 0-9 and "_".
namespace AlbumId {
inline constexpr int MaxLength = 16;
// The plain upper-case letter an accented Latin or lower-case letter folds to; other
// characters are left as they are.
QChar Folded(QChar c);
// Whether a character may stand in an album name.
bool Allowed(QChar c);
// The name with every letter folded and every other character (a blank) as "_".
QString Normalised(const QString& text);
}  // namespace AlbumId

// Every option of one disc, as the main page, the option pages, a project file and corvida-cli
// hold it. The defaults below are those of a new project; nothing else in the program states
// them again.
//
// Field names follow the disc options they hold; the enumeration types are therefore written
// with their global qualifier inside the struct.
struct TDiscOptions {
  // The disc.
  ::VideoCdType VideoCdType = ::VideoCdType::Vcd20;
  ::TvSystem TvSystem = ::TvSystem::Pal;
  // A new VCD 2.0 or SVCD disc has PlayBack Control; a VCD 1.1 disc never has it.
  bool PbcEnabled = true;

  // Labels. VolumeId is the volume label (empty is described as "VIDEOCD").
  QString VolumeId;
  QString AlbumId;
  QString ApplicationId;
  int VolumeCount = 1;
  int VolumeNumber = 1;
  bool NextVolumeUseSequence2 = false;
  bool NextVolumeUseLid2 = false;
  int RestrictionCategory = 0;

  // Gaps and margins as the gaps page holds them.
  TGapSettings Gaps;

  // Option boxes.
  bool SvcdVcd30Mpegav = false;
  bool UpdateScanOffsets = false;
  bool RelaxedAps = false;
  bool AlwaysSegmentFolder = true;
  int PbcDefaultWait = 2;
  bool PbcUseNumericKeys = true;
  bool IsoLevel2 = false;
  ::CdImageType CdImageType = ::CdImageType::Cue;
  bool CdImageAs2336 = false;
  // "Generate the XML file only": off, as the box's stored value is for a new project.
  bool XmlOnly = false;
  bool ComplianceChecks = true;
  // The expert mode the project was saved in.
  bool ExpertMode = false;

  // CD-i.
  bool DefaultCdiApplication = false;
  bool DefaultCdiConfigFile = true;

  // The ISO 9660 part: the tree of the ISO files page and its root (not owned).
  TIsoTree* IsoTree = nullptr;
  TIsoTreeNode* IsoRootNode = nullptr;

  // The options as a disc of this type can carry them: no PlayBack Control on VCD 1.1, the
  // SVCD-only options only on an SVCD, the next-volume flags only as the Options page offers
  // them (an album, a volume before the last, PlayBack Control), a label of at most 32
  // characters and the album name normalised (AlbumId::Normalised, at most 16 characters).
  TDiscOptions Normalised() const;
  // The gaps and margins written for this disc.
  TEffectiveGaps WrittenGaps(int imagerVariant) const;

  TDiscOptions& Options() { return *this; }
  const TDiscOptions& Options() const { return *this; }
  bool operator==(const TDiscOptions&) const = default;
};
