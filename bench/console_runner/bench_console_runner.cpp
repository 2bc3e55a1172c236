// Pushes 20 MB of short lines from the helper program through TGUI2Console to a handler that
// keeps them, and compares with `helper | wc -l`, the floor for splitting lines. Also reports
// the longest event-loop stall seen by a 1 ms timer while the lines arrive.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <cstdio>

#include "exec/ConsoleIO.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QString helper = QStringLiteral(CORVIDA_CONSOLE_HELPER);
  const int megabytes = argc > 1 ? atoi(argv[1]) : 20;
  const QStringList args{QStringLiteral("flood:%1").arg(megabytes)};

  // Floor: the same output through a pipe into wc -l.
  QElapsedTimer floorTimer;
  floorTimer.start();
  QProcess shell;
  shell.start(QStringLiteral("/bin/sh"),
              {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$1\" | wc -l"), helper, args[0]});
  shell.waitForFinished(-1);
  const qint64 floorMs = floorTimer.elapsed();
  const long floorLines = QString::fromLatin1(shell.readAll()).trimmed().toLong();

  QStringList kept;
  bool done = false;
  bool ordered = true;
  qint64 longestStall = 0;
  QElapsedTimer sinceTick;
  QTimer probe;
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    longestStall = qMax(longestStall, sinceTick.elapsed());
    sinceTick.restart();
  });

  TGUI2Console console;
  console.Application = helper;
  console.Arguments = args;
  console.OnLine = [&](TGUI2Console*, const QString& line) {
    if (ordered && !kept.isEmpty()) {
      const long previous = kept.last().mid(5, 9).toLong();
      ordered = line.mid(5, 9).toLong() == previous + 1;
    }
    kept.append(line);
  };
  console.OnDone = [&](TGUI2Console*, quint32) {
    done = true;
    app.quit();
  };
  QElapsedTimer ours;
  ours.start();
  sinceTick.start();
  probe.start();
  console.Start();
  app.exec();
  const qint64 oursMs = ours.elapsed();
  probe.stop();

  std::printf("console_runner: %d MB of short lines\n", megabytes);
  std::printf("  lines kept by TGUI2Console : %lld (wc -l counted %ld)%s\n",
              static_cast<long long>(kept.size()), floorLines,
              kept.size() == floorLines && ordered ? "" : "  LOST OR REORDERED");
  std::printf("  TGUI2Console               : %lld ms\n", static_cast<long long>(oursMs));
  std::printf("  helper | wc -l (floor)     : %lld ms\n", static_cast<long long>(floorMs));
  std::printf("  ratio                      : %.2f (goal <= 10)\n",
              floorMs > 0 ? double(oursMs) / double(floorMs) : 0.0);
  std::printf("  longest event-loop stall   : %lld ms (goal <= 20)\n",
              static_cast<long long>(longestStall));
  return done && kept.size() == floorLines && ordered ? 0 : 1;
}
