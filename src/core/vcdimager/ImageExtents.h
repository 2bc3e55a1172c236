#pragma once

#include <QIODevice>
#include <QList>
#include <QString>

// What a VideoCD image says about its own files: the ISO 9660 directory of the disc names
// every file (the MPEG tracks' ".DAT" files included) with the sectors it takes. A rip is only
// complete when the image holds all of them: a truncated image still rips, with short files
// and no word from the ripper.
namespace ImageExtents {

struct TExtent {
  QString Path;  // as the disc names it, "/MPEGAV/AVSEQ01.DAT;1"
  qint64 FirstSector = 0;
  qint64 Sectors = 0;
};

// The file holding the sectors of a rip source: a .bin itself, the one file a .cue names (its
// folder taken from the cue's). Empty for other kinds (.nrg, .toc) and for a cue sheet that
// names several files or none.
QString DataFile(const QString& image);

// The files of the ISO 9660 tree of an image of `sectorSize`-byte sectors (2352 raw, 2336
// without sync and header, 2048 plain), folders left out. Empty when the image holds no ISO
// 9660 volume. At most a few thousand entries, every folder read once.
QList<TExtent> Files(QIODevice& image, int sectorSize);

// The evidence that an image holds every file its directory names: empty when it does (or
// when the image cannot tell), else the first file that reaches past its end.
QString Shortfall(const QString& image, int sectorSize);

}  // namespace ImageExtents
