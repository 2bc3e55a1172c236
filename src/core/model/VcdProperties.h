#pragma once

#include <QString>
#include <QStringList>

#include "model/VcdTypesAndConsts.h"

class TMpegFiles;
class TIsoTree;
class TIsoTreeNode;

// One snapshot of every disc option, taken when a description or a project file is written.
// The tree, node and item list are referenced, never owned.
// Field names follow the disc options they hold; the enumeration types are therefore
// written with their global qualifier inside the class.
class TVcdProperties {
 public:
  TVcdProperties() { Reset(); }
  void Reset();

  bool ExpertMode;
  bool ComplianceChecks;
  bool XmlOnly;
  ::CdImageType CdImageType;
  bool CdImageAs2336;
  int PbcDefaultWait;
  bool PbcUseNumericKeys;
  bool AlwaysSegmentFolder;
  ::TvSystem TvSystem;
  bool DefaultCdiApplication;
  bool DefaultCdiConfigFile;
  QString OnlySegmentsSequenceFile;
  bool GapsCustomized;
  bool IsoLevel2;
  ::VideoCdType VideoCdType;
  bool SvcdVcd30Mpegav;
  bool UpdateScanOffsets;
  bool RelaxedAps;
  int LeadoutPregap;
  int TrackPregap;
  int TrackFrontMargin;
  int TrackRearMargin;
  QString AlbumId;
  int VolumeCount;
  int VolumeNumber;
  bool NextVolumeUseSequence2;
  bool NextVolumeUseLid2;
  int RestrictionCategory;
  QString VolumeId;
  QString ApplicationId;
  TIsoTree* IsoTree;
  TIsoTreeNode* IsoRootNode;
  TMpegFiles* MpegFiles;
  bool PbcEnabled;
  QString OutputBaseName;
  QString XmlFileName;
  bool XmlComments;
  QString MadeWithText;
  int ImagerVariant;
  bool LogVerbose;
  bool Simulate;
  bool EmptySegmentFolder;
  QStringList Lines;

  // The volume ID as written: an empty label is described as "VIDEOCD".
  QString EffectiveVolumeId() const;
  // The publisher ID made from MadeWithText: upper-cased, blanks to "_", points removed.
  QString PublisherId() const;
};
