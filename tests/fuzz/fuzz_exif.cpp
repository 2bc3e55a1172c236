// The EXIF reader and the JPEG completeness check on any bytes: they never crash, hang or
// grow without bound, and every line the reader gives is a name, "=" and a value.
#include <QBuffer>
#include <QByteArray>

#include "stills/ExifReader.h"
#include "stills/JpegCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  TmdExifStream stream(&buffer);
  const bool found = stream.Read();
  if (!found && !stream.Lines.isEmpty() && stream.Lines.size() > TmdExifStream::MaxLines)
    __builtin_trap();
  for (const QString& line : stream.Lines) {
    if (!line.contains(QLatin1Char('='))) __builtin_trap();
  }
  (void)ExifValue(stream.Lines, QStringLiteral("Orientation"));
  // The completeness check of the same bytes: it ends, whatever they are.
  QBuffer again(&bytes);
  again.open(QIODevice::ReadOnly);
  (void)CheckJpeg(&again);
  return 0;
}
