/*
 * Test helpers for chapters. One builds an analysed sequence with a given duration and frame rate,
 * placing a possible entry point every apsStepMs. The other reads back a sequence's entry-point
 * times as text.
 */
#pragma once

#include "../model/ModelTestHelpers.h"

// An analysed sequence of `seconds` with a possible entry point every `apsStepMs` (0: none).
inline TMpegFile* AddAnalysedSequence(TMpegFiles& list, const QString& name, double seconds,
                                      int apsStepMs = 500, const QString& rate = "25.000000") {
  TMpegFile* item = MakeItem(name);
  item->SetVideoFrameRate(QStringLiteral("0"), rate);
  item->SetPlayingTime(QString::number(seconds, 'f', 6));
  // Points start at apsStepMs and stop before the duration, so none is added at 0. For 40 s at 500
  // ms this gives 79 points, from 0.5 s to 39.5 s.
  if (apsStepMs > 0)
    for (qint64 ms = apsStepMs; ms < qint64(seconds * 1000); ms += apsStepMs)
      item->AddApsTime(QString::number(double(ms) / 1000.0, 'f', 6));
  item->SortApsTimes();
  item->SetAnalysed(true);
  list.Add(item);
  return item;
}

inline QStringList EntryTimes(const TMpegFile* item) {
  QStringList times;
  for (int i = 0; i < item->EntryPoints()->Count(); ++i) times << item->EntryPoints()->TimeText(i);
  return times;
}
