// The analysis reader on any text: the parser that fills an item from vcdxminfo's lines, the
// summary made from the item, and the cache's comment lines. Never a crash, a hang or
// undefined behaviour.
#include <QString>
#include <QStringList>

#include "model/MpegFile.h"
#include "vcdimager/LoadSaveVCDxmInfo.h"
#include "vcdimager/ParseMpegAnalysis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QStringList lines = text.split(QLatin1Char('\n'));
  {
    QStringList cacheLines = lines;
    (void)AnalysisCache::TakeCommentValue(cacheLines, QStringLiteral("size"));
    (void)AnalysisCache::TakeCommentValue(cacheLines, QStringLiteral("fingerprint"));
  }
  TMpegFile item(QStringLiteral("/nonexistent/fuzz.mpg"));
  ParseMpegAnalysis(lines, item);
  (void)AnalysisSummaryLines(item);
  (void)item.Kind();
  return 0;
}
