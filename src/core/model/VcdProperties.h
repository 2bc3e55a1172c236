#pragma once

#include <QString>
#include <QStringList>

#include "model/DiscOptions.h"

class TMpegFiles;

// One snapshot of a disc, taken when a description or a project file is written: the disc's
// options (its TDiscOptions part, normalised by SetOptions) and what the run adds to them.
// The tree, node and item list are referenced, never owned.
class TVcdProperties : public TDiscOptions {
 public:
  TVcdProperties() = default;
  void Reset() { *this = TVcdProperties(); }
  // Takes the options a disc of their type can carry (TDiscOptions::Normalised).
  void SetOptions(const TDiscOptions& options) { Options() = options.Normalised(); }

  QString OnlySegmentsSequenceFile;
  TMpegFiles* MpegFiles = nullptr;
  QString OutputBaseName;
  QString XmlFileName;
  bool XmlComments = true;
  QString MadeWithText;
  int ImagerVariant = 0;
  bool LogVerbose = false;
  bool Simulate = true;
  bool EmptySegmentFolder = false;
  QStringList Lines;

  // The gaps and margins written into the description.
  TEffectiveGaps DescriptionGaps() const { return WrittenGaps(ImagerVariant); }
  // The volume ID as written: an empty label is described as "VIDEOCD".
  QString EffectiveVolumeId() const;
  // The publisher ID made from MadeWithText: upper-cased, blanks to "_", points removed.
  QString PublisherId() const;
};
