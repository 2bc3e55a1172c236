#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>

// Makes a PAL VCD test clip of `seconds` in `dir` with ffmpeg and `count` copies of it
// ("clip000.mpg"...). Returns the copies, or nothing, said on stderr, when ffmpeg failed; `clip`
// receives the original's path.
inline QStringList MakeClipCopies(const QTemporaryDir& dir, const QString& seconds, int count,
                                  QString* clip = nullptr) {
  const QString original = dir.filePath(QStringLiteral("clip.mpg"));
  const int made = QProcess::execute(
      QStringLiteral("ffmpeg"),
      {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
       "testsrc=size=352x288:rate=25", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100",
       "-t", seconds, "-target", "pal-vcd", original});
  if (made != 0 || !QFile::exists(original)) {
    std::fprintf(stderr, "ffmpeg could not make the clip\n");
    return {};
  }
  if (clip) *clip = original;
  QStringList copies;
  for (int i = 0; i < count; ++i) {
    const QString f = dir.filePath(QStringLiteral("clip%1.mpg").arg(i, 3, 10, QLatin1Char('0')));
    QFile::copy(original, f);
    copies << f;
  }
  return copies;
}

// A VCD 2.0 description of one motion video a clip, each with its default entry and, with
// `chapters`, a second entry at one second. Volume "BENCH", paths as given.
inline QString ClipsDescription(const QStringList& clips, bool chapters) {
  QString items;
  for (int i = 0; i < clips.size(); ++i)
    items +=
        QStringLiteral(
            "<sequence-item src=\"%1\" id=\"seq%2\"><default-entry id=\"e%2\"/>%3"
            "</sequence-item>\n")
            .arg(clips[i])
            .arg(i)
            .arg(chapters ? QStringLiteral("<entry id=\"c%1\">1.000</entry>").arg(i) : QString());
  return QStringLiteral(
             "<?xml version=\"1.0\"?>\n<!DOCTYPE videocd PUBLIC \"-//GNU//DTD VideoCD//EN\" "
             "\"http://www.gnu.org/software/vcdimager/videocd.dtd\">\n"
             "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" class=\"vcd\" "
             "version=\"2.0\"><info><album-id/><volume-count>1</volume-count>"
             "<volume-number>1</volume-number><restriction>0</restriction></info>"
             "<pvd><volume-id>BENCH</volume-id><system-id>CD-RTOS CD-BRIDGE</system-id>"
             "<application-id/><preparer-id/><publisher-id/></pvd>\n"
             "<sequence-items>\n%1</sequence-items></videocd>\n")
      .arg(items);
}

// Runs a program to its end, its output thrown away: the milliseconds it took, or -1 when it did
// not start, crashed or exited with a code other than 0. An empty `workDir` or `env` leaves the
// bench's own.
inline qint64 TimedRun(const QString& program, const QStringList& args,
                       const QString& workDir = QString(),
                       const QProcessEnvironment& env = QProcessEnvironment()) {
  QProcess process;
  if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
  if (!env.isEmpty()) process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer timer;
  timer.start();
  process.start(program, args);
  if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return -1;
  return timer.elapsed();
}

// The fastest and the middle of a bench's round times (-1 when there are none).
inline qint64 BestOf(const QList<qint64>& times) {
  return times.isEmpty() ? -1 : *std::min_element(times.begin(), times.end());
}

inline qint64 MedianOf(QList<qint64> times) {
  if (times.isEmpty()) return -1;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The round times of the program's way and of the bare tool's way of doing one job.
struct TRoundTimes {
  QList<qint64> Ours;
  QList<qint64> Bare;
};

// Runs `ours` and `bare` (each returning its milliseconds, -1 on failure) once to fill the
// caches, then `rounds` times in turn, the machine being shared. Nothing, said on stderr, when a
// run failed.
template <class Ours, class Bare>
std::optional<TRoundTimes> TimeInTurns(int rounds, Ours ours, Bare bare) {
  if (ours() < 0 || bare() < 0) {
    std::fprintf(stderr, "a first run failed\n");
    return std::nullopt;
  }
  TRoundTimes times;
  for (int r = 0; r < rounds; ++r) {
    times.Ours << ours();
    times.Bare << bare();
    if (times.Ours.last() < 0 || times.Bare.last() < 0) {
      std::fprintf(stderr, "round %d failed\n", r + 1);
      return std::nullopt;
    }
  }
  return times;
}

// Prints the best and the median round of both ways and their ratios, each line led by
// `indent`; the two labels come padded to one width.
inline void PrintComparison(const char* indent, const char* oursLabel, const char* bareLabel,
                            const TRoundTimes& times) {
  std::printf("%s%s best %lld ms, median %lld ms\n", indent, oursLabel,
              static_cast<long long>(BestOf(times.Ours)),
              static_cast<long long>(MedianOf(times.Ours)));
  std::printf("%s%s best %lld ms, median %lld ms\n", indent, bareLabel,
              static_cast<long long>(BestOf(times.Bare)),
              static_cast<long long>(MedianOf(times.Bare)));
  std::printf("%sratio: best %.3f, median %.3f (goal at most 1.10)\n", indent,
              static_cast<double>(BestOf(times.Ours)) /
                  static_cast<double>(qMax<qint64>(1, BestOf(times.Bare))),
              static_cast<double>(MedianOf(times.Ours)) /
                  static_cast<double>(qMax<qint64>(1, MedianOf(times.Bare))));
}
