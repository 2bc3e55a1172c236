/*
 * Walks the ISO 9660 folder tree inside a disc image to find each file's sectors, and reports an
 * image that ends before the last sector of one of its files. DataFile resolves a .bin, or a .cue
 * naming exactly one file, to the data file. Files checks the volume descriptor at sector 16 and
 * descends the folders through ReadFolder, which gathers results in a shared TWalk. Shortfall
 * compares those extents with the sectors the data file holds. Limits on the entry count, depth
 * and folder size bound the walk on a damaged image.
 */
#include "vcdimager/ImageExtents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include "base/TextHelpers.h"
#include "base/Translate.h"

namespace ImageExtents {

namespace {

constexpr int kBlock = 2048;
// The walk stops at 20000 files, ignores folders nested more than 8 levels below the root, and
// skips any folder record over 1 MiB.
constexpr int kMaxEntries = 20000;
constexpr int kMaxDepth = 8;
constexpr qint64 kMaxFolderBytes = 1024 * 1024;

// The user data of one sector: after the sync, header and subheader of a raw sector, after the
// subheader of a 2336-byte one.
QByteArray Block(QIODevice& image, int sectorSize, qint64 sector) {
  // A 2352-byte sector skips 24 bytes: 12 of sync, 4 of header and 8 of subheader. A 2336-byte
  // sector skips 8; any other size is read as plain 2048-byte sectors. For example, sector 16 of a
  // 2352-byte image starts reading at 16*2352+24 = 37656.
  const int offset = sectorSize == 2352 ? 24 : sectorSize == 2336 ? 8 : 0;
  if (sector < 0 || !image.seek(sector * sectorSize + offset)) return {};
  const QByteArray data = image.read(kBlock);
  // A short read gives an empty result, which callers treat as unreadable.
  return data.size() == kBlock ? data : QByteArray();
}

// The caller must keep at+4 within the array.
quint32 Le32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }

struct TWalk {
  QIODevice& Image;
  int SectorSize;
  QList<TExtent> Files;
  // The first sectors of folders already read, so a folder that points back into the tree is not
  // read twice.
  QSet<qint64> Seen;
};

void ReadFolder(TWalk& walk, qint64 first, qint64 bytes, const QString& path, int depth) {
  if (depth > kMaxDepth || walk.Seen.contains(first) || bytes <= 0 || bytes > kMaxFolderBytes)
    return;
  walk.Seen.insert(first);
  // Rounds up: 4096 bytes is 2 blocks, 4097 is 3.
  const qint64 blocks = (bytes + kBlock - 1) / kBlock;
  for (qint64 b = 0; b < blocks && walk.Files.size() < kMaxEntries; ++b) {
    const QByteArray block = Block(walk.Image, walk.SectorSize, first + b);
    // An unreadable block ends this folder; the files found so far are kept.
    if (block.isEmpty()) return;
    int at = 0;
    // 34 bytes is the smallest record: 33 fixed bytes plus a one-byte name.
    while (at + 34 <= kBlock && walk.Files.size() < kMaxEntries) {
      const int length = static_cast<unsigned char>(block[at]);
      if (length == 0) break;  // the rest of the block is padding
      // A malformed record abandons the rest of this folder.
      if (length < 34 || at + length > kBlock) return;
      // The extent is at byte 2, the size at 10, the flags at 25 (bit 1 marks a folder), the name
      // length at 32 and the name at 33.
      const qint64 extent = Le32(block, at + 2);
      const qint64 size = Le32(block, at + 10);
      const bool folder = (static_cast<unsigned char>(block[at + 25]) & 0x02) != 0;
      const int nameLength = static_cast<unsigned char>(block[at + 32]);
      if (33 + nameLength > length) return;
      const QByteArray name = block.mid(at + 33, nameLength);
      at += length;
      // "." and ".." are one byte, 0 and 1.
      if (nameLength == 1 && (name[0] == '\0' || name[0] == '\1')) continue;
      // Paths start from an empty root, so a root file gets "/NAME", with the name's bytes taken
      // as Latin-1 exactly as stored.
      const QString child = path + QLatin1Char('/') + QString::fromLatin1(name);
      if (folder)
        ReadFolder(walk, extent, size, child, depth + 1);
      else
        walk.Files.append({child, extent, (size + kBlock - 1) / kBlock});
    }
  }
}

}  // namespace

QString DataFile(const QString& image) {
  const QString suffix = QFileInfo(image).suffix().toLower();
  if (suffix == QLatin1String("bin")) return image;
  // Any extension other than bin or cue gives an empty name.
  if (suffix != QLatin1String("cue")) return {};
  QFile cue(image);
  constexpr qint64 kCueLimit = 256 * 1024;
  // A cue sheet over 256 KiB, or one that cannot be opened, gives an empty name.
  if (cue.size() > kCueLimit || !cue.open(QIODevice::ReadOnly)) return {};
  static const QRegularExpression fileLine(QStringLiteral("^\\s*FILE\\s+\"([^\"]+)\""),
                                           QRegularExpression::CaseInsensitiveOption);
  QStringList named;
  for (const QString& line : QString::fromUtf8(cue.readAll()).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = fileLine.match(line);
    if (m.hasMatch()) named << m.captured(1);
  }
  // No FILE line, or more than one, gives an empty name. The single name is resolved against the
  // cue sheet's folder.
  if (named.size() != 1) return {};
  return QFileInfo(image).absoluteDir().absoluteFilePath(named.first());
}

QList<TExtent> Files(QIODevice& image, int sectorSize) {
  TWalk walk{image, sectorSize, {}, {}};
  const QByteArray pvd = Block(image, sectorSize, 16);
  // Sector 16 must start with type 1 and "CD001"; otherwise no files are listed.
  if (pvd.isEmpty() || pvd[0] != '\1' || pvd.mid(1, 5) != "CD001") return {};
  // The root folder's record inside the volume descriptor.
  const qint64 rootExtent = Le32(pvd, 156 + 2);
  const qint64 rootSize = Le32(pvd, 156 + 10);
  ReadFolder(walk, rootExtent, rootSize, QString(), 0);
  return walk.Files;
}

QString Shortfall(const QString& image, int sectorSize) {
  const QString data = DataFile(image);
  if (data.isEmpty()) return {};
  QFile file(data);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Only whole sectors count; a trailing partial sector is ignored.
  const qint64 sectors = file.size() / sectorSize;
  for (const TExtent& e : Files(file, sectorSize)) {
    // The first file that runs past the end is reported. For example, with 1000 sectors, a file at
    // 990 spanning 20 sectors ends at 1010, so the image is incomplete.
    if (e.FirstSector + e.Sectors <= sectors) continue;
    return FormatS(
        Tr(QStringLiteral("The image %s is incomplete: it ends at sector %s, but the "
                          "disc places its file %s up to sector %s")),
        {data, QString::number(sectors), e.Path, QString::number(e.FirstSector + e.Sectors)});
  }
  // Empty when there is no data file, it cannot be read, or every file fits.
  return {};
}

}  // namespace ImageExtents
