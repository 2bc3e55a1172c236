// The mjpegtools line filter on any bytes, line by line as the pipeline cuts them: it never
// crashes, and a shown line has neither double blanks nor blanks around it.
#include <QByteArray>
#include <QString>

#include "stills/StillEncoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const QByteArray& raw : bytes.split('\n')) {
    for (bool mplex : {false, true}) {
      const TStillLine line = ClassifyStillLine(QString::fromUtf8(raw), mplex);
      if (line.Text.contains(QStringLiteral("  "))) __builtin_trap();
      if (line.Kind != TStillLine::TKind::Plain && line.Text != line.Text.trimmed())
        __builtin_trap();
    }
  }
  return 0;
}
