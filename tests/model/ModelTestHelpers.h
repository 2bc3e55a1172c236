#pragma once

#include <QString>

#include "model/MpegFile.h"
#include "model/MpegFiles.h"

// Items without a file behind them: a name, a kind and a size are enough for the model.
inline TMpegFile* MakeItem(const QString& name, MpegItemKind kind = MpegItemKind::Sequence,
                           qint64 bytes = 0) {
  auto* item = new TMpegFile(QStringLiteral("/nonexistent/") + name, kind);
  item->SetRealFileSize(bytes);
  return item;
}

// Adds a sequence with chapters at the given whole seconds (0 is the start, always present).
inline TMpegFile* AddSequence(TMpegFiles& list, const QString& name,
                              const QList<int>& chapterSeconds = {}) {
  TMpegFile* item = MakeItem(name);
  for (int s : chapterSeconds)
    item->AddEntryPoint(TimeText::FromMilliseconds(qint64(s) * 1000), true);
  list.Add(item);
  return item;
}

inline TMpegFile* AddStill(TMpegFiles& list, const QString& name) {
  TMpegFile* item = MakeItem(name, MpegItemKind::Still);
  list.Add(item);
  return item;
}
