#pragma once

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// Makes a PAL VCD test clip of `seconds` in `dir` with ffmpeg and `count` copies of it
// ("clip000.mpg"...). Returns the copies, or nothing when ffmpeg failed; `clip` receives the
// original's path.
inline QStringList MakeClipCopies(const QTemporaryDir& dir, const QString& seconds, int count,
                                  QString* clip = nullptr) {
  const QString original = dir.filePath(QStringLiteral("clip.mpg"));
  const int made = QProcess::execute(
      QStringLiteral("ffmpeg"),
      {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
       "testsrc=size=352x288:rate=25", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
       "-t", seconds, "-target", "pal-vcd", original});
  if (made != 0 || !QFile::exists(original)) return {};
  if (clip) *clip = original;
  QStringList copies;
  for (int i = 0; i < count; ++i) {
    const QString f = dir.filePath(QStringLiteral("clip%1.mpg").arg(i, 3, 10, QLatin1Char('0')));
    QFile::copy(original, f);
    copies << f;
  }
  return copies;
}
