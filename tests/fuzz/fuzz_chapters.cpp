// The chapter list readers (plain list, ChapterXtractor, SmartRipper) and the time conversions
// on any bytes: they never crash or hang, and every time they return is a valid time text
// that the import offsets keep valid.
#include <QByteArray>
#include <QString>
#include <cstdlib>

#include "chapters/ChapterImport.h"
#include "chapters/ChapterTime.h"

namespace {
void CheckTimes(const QStringList& times) {
  for (const QString& t : times)
    if (!ChapterTime::IsTimeText(t)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList lines = ChapterImport::SplitLines(text);
  const ChapterImport::TParse plain = ChapterImport::ParsePlainList(text);
  CheckTimes(plain.Times);
  CheckTimes(ChapterImport::ParseChapterXtractor(lines));
  CheckTimes(ChapterImport::ParseSmartRipper(lines, false).Times);
  const QStringList fromFile = ChapterImport::ParseSmartRipper(lines, true).Times;
  CheckTimes(fromFile);
  const ChapterImport::TOffsetResult shifted =
      ChapterImport::ApplyOffsets(plain.Times + fromFile, 1000, 60000);
  CheckTimes(shifted.Times);
  for (const QString& line : lines.mid(0, 64)) {
    const QString normal = ChapterTime::NormalizePastedTime(line);
    if (ChapterTime::DetectForm(line) != ChapterTime::ForeignForm::None &&
        !ChapterTime::IsTimeText(normal))
      std::abort();
    (void)ChapterTime::TimeTextToMs(line);
    (void)ChapterTime::SecondsTextToTimeText(line);
    (void)ChapterTime::FramesToMs(line, ChapterTime::NtscRate);
    (void)ChapterTime::RepairTens(line);
  }
  return 0;
}
