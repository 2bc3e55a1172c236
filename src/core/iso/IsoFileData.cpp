/*
 * Works out a file node's sector count and its byte sizes on the disc from Size and MixedMode.
 */
#include "iso/IsoFileData.h"

namespace {
// Zero or negative sizes take no sectors.
qint64 CeilDiv(qint64 value, qint64 step) { return value <= 0 ? 0 : (value + step - 1) / step; }
}  // namespace

qint64 TIsoFileData::Sectors() const {
  return CeilDiv(Size, MixedMode ? Form2SectorSize : Form1SectorSize);
}

qint64 TIsoFileData::SizeOnCd() const {
  // For example, 4672 bytes in mixed mode make 2 sectors, so 2*2352+44 = 4748 bytes on the CD,
  // which rounds up to 6144.
  if (MixedMode && Size > 0) return Sectors() * RawSectorSize + RiffHeaderSize;
  return Size;
}

qint64 TIsoFileData::SizeRounded() const {
  return CeilDiv(SizeOnCd(), Form1SectorSize) * Form1SectorSize;
}

bool TIsoFileData::MixedModeAllowed(qint64 size) { return size > 0 && size % Form2SectorSize == 0; }
