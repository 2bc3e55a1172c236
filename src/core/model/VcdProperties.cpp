#include "model/VcdProperties.h"

void TVcdProperties::Reset() {
  ExpertMode = false;
  ComplianceChecks = true;
  XmlOnly = true;
  CdImageType = ::CdImageType::Cue;
  CdImageAs2336 = false;
  PbcDefaultWait = 2;
  PbcUseNumericKeys = true;
  AlwaysSegmentFolder = true;
  TvSystem = ::TvSystem::Pal;
  DefaultCdiApplication = false;
  DefaultCdiConfigFile = true;
  OnlySegmentsSequenceFile.clear();
  GapsCustomized = false;
  IsoLevel2 = false;
  VideoCdType = ::VideoCdType::Vcd20;
  SvcdVcd30Mpegav = false;
  UpdateScanOffsets = false;
  RelaxedAps = false;
  LeadoutPregap = 0;
  TrackPregap = Vcd::DefaultTrackPregap;
  TrackFrontMargin = Vcd::DefaultVcdTrackFrontMargin;
  TrackRearMargin = Vcd::DefaultVcdTrackRearMargin;
  AlbumId.clear();
  VolumeCount = 1;
  VolumeNumber = 1;
  NextVolumeUseSequence2 = false;
  NextVolumeUseLid2 = false;
  RestrictionCategory = 0;
  VolumeId.clear();
  ApplicationId.clear();
  IsoTree = nullptr;
  IsoRootNode = nullptr;
  MpegFiles = nullptr;
  PbcEnabled = false;
  OutputBaseName.clear();
  XmlFileName.clear();
  XmlComments = true;
  MadeWithText.clear();
  ImagerVariant = 0;
  LogVerbose = false;
  Simulate = true;
  EmptySegmentFolder = false;
  Lines.clear();
}

QString TVcdProperties::EffectiveVolumeId() const {
  return VolumeId.isEmpty() ? QStringLiteral("VIDEOCD") : VolumeId;
}

QString TVcdProperties::PublisherId() const {
  QString id = MadeWithText.toUpper();
  id.replace(QLatin1Char(' '), QLatin1Char('_'));
  id.remove(QLatin1Char('.'));
  return id;
}
