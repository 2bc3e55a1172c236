#pragma once

#include <QDateTime>
#include <QString>

// One node of the disc's file tree described before it is inserted: a file read from disk, a
// folder, or a file or folder created by name (virtual). Sizes are 64-bit: a file of several
// gigabytes must not wrap round to a small or negative size.
struct TIsoFileData {
  // Bytes of a form 1 sector and of a mixed-mode (form 2) sector.
  static constexpr int Form1SectorSize = 2048;
  static constexpr int Form2SectorSize = 2336;
  static constexpr int RawSectorSize = 2352;
  static constexpr int RiffHeaderSize = 44;

  qint64 Size = 0;  // bytes; 0 for folders
  // Stored as full 2336-byte sectors (form 2).
  bool MixedMode = false;
  // Generated structure: the user can neither add into it nor delete it.
  bool BuiltIn = false;
  bool IsFolder = false;
  // The node's text in the tree: the ISO name (the long name in Joliet mode).
  QString Text;
  // The source file; empty for folders created by name; the item's path for AVSEQ and ITEM
  // files; "Generated" for the other generated files.
  QString Origin;
  // The long name (the file's own name, or the name given).
  QString Name;
  QString IsoName;
  // Invalid when unknown.
  QDateTime LastModified;
  // Created by name, not read from disk.
  bool Virtual = false;
  // "/" + the ISO names down to this node; empty for the root.
  QString IsoTreePath;
  int IsoLength = 0;

  // ceil(Size / 2336) in mixed mode, else ceil(Size / 2048).
  qint64 Sectors() const;
  // A mixed-mode file takes whole raw sectors plus a RIFF header on the disc.
  qint64 SizeOnCd() const;
  // SizeOnCd rounded up to whole 2048-byte blocks.
  qint64 SizeRounded() const;
  // Whether the size allows mixed mode: a positive multiple of 2336.
  static bool MixedModeAllowed(qint64 size);
};
