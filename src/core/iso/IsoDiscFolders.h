#pragma once

#include <QString>

#include "iso/IsoTree.h"
#include "model/DiscOptions.h"
#include "model/VcdTypesAndConsts.h"

class TMpegFiles;

// What the generated part of the disc's file tree depends on.
struct TIsoDiscOptions {
  ::VideoCdType VideoCdType = ::VideoCdType::Vcd20;
  bool PbcEnabled = false;
  // SVCD only: the videos go to MPEGAV instead of MPEG2 (for players that need it).
  bool SvcdBroken = false;
  // The CD-i application is put on the disc, with or without its configuration file.
  bool UseCdiApplication = false;
  bool UseCdiConfigFile = false;
  // Folder of the CD-i files.
  QString CdiFolder;
  // Effective track margins, for the sizes of the video tracks as files.
  int FrontMargin = Vcd::DefaultVcdTrackFrontMargin;
  int RearMargin = Vcd::DefaultVcdTrackRearMargin;
};

// The folders and files the image builder generates, rebuilt in the tree as built-in nodes:
// VCD or SVCD with the disc's tables, EXT, the video folder with one AVSEQ file per video,
// SEGMENT with one ITEM file per still or audio item, and CDI with the CD-i application.
namespace IsoDiscFolders {

// The options the generated folders depend on, from a disc's options; cdiFolder holds the
// CD-i application's files.
TIsoDiscOptions OptionsFor(const TDiscOptions& options, const QString& cdiFolder);

// VCD or SVCD, EXT and their generated files; sets the tree's SVCD layout and EXT flags.
void RebuildSpecialFolders(TIsoTree& tree, const TIsoDiscOptions& options);
// MPEGAV (or MPEG2 on an SVCD) with AVSEQnn.DAT (or .MPG) per video.
void RebuildSequenceFolder(TIsoTree& tree, const TMpegFiles& items, const TIsoDiscOptions& options);
// SEGMENT with ITEMnnnn.DAT (or .MPG) per still or audio item.
void RebuildSegmentFolder(TIsoTree& tree, const TMpegFiles& items, const TIsoDiscOptions& options);
// CDI with the CD-i application files, when the application is used.
void RebuildCdiFolder(TIsoTree& tree, const TIsoDiscOptions& options);
// All four: special folders, CDI, SEGMENT and the video folder.
void RebuildAll(TIsoTree& tree, const TMpegFiles& items, const TIsoDiscOptions& options);
// A fresh tree: a new root with the tree's title (the volume label), then all four.
void ResetTree(TIsoTree& tree, const TMpegFiles& items, const TIsoDiscOptions& options);
// A change of disc type drops EXT (with what the user put in it) and rebuilds the special
// folders.
void TypeChanged(TIsoTree& tree, ::VideoCdType oldType, const TIsoDiscOptions& options);

// Sectors of what the user added to the disc, for the disc size estimate: everything but the
// video folder, SEGMENT, the VCD or SVCD folder and the generated files of EXT.
qint64 UserFilesSectors(const TIsoTree& tree, ::VideoCdType type);

// Switches the naming mode. Level 2 is granted only with the alternative image builder;
// going back to level 1 needs a tree without the user's own files (the user is told).
// Returns the mode in force afterwards.
TFileSystem SetIsoLevel(TIsoTree& tree, bool level2Requested, int imagerVariant,
                        ::VideoCdType type);

}  // namespace IsoDiscFolders
