// The readers of a VideoCD image's ISO 9660 directory and of a RIFF CD-XA header on any bytes:
// they never crash or hang, every folder is read once, and what they find lies in the input.
#include <QBuffer>
#include <QByteArray>

#include "vcdimager/CommandCdxaToMpeg.h"
#include "vcdimager/ImageExtents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return 0;
  static const int kSizes[] = {2352, 2336, 2048};
  const QList<ImageExtents::TExtent> files = ImageExtents::Files(buffer, kSizes[size % 3]);
  if (files.size() > 20000) __builtin_trap();
  for (const ImageExtents::TExtent& f : files)
    if (f.Sectors < 0 || f.FirstSector < 0) __builtin_trap();
  const TCdxaData cdxa = TCommandCdxaToMpeg::ReadCdxaData(buffer);
  if (cdxa.Valid && cdxa.Offset + cdxa.Sectors * 2352 > static_cast<qint64>(size)) __builtin_trap();
  return 0;
}
