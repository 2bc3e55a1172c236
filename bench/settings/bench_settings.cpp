// Reading, looking up and writing settings files of many sections: 4,000 and 40,000 sections,
// so that the time per section shows whether the reader stays linear (a reader that searched
// every earlier section at each header took 28 s for 40,000). Prints both times and the ratio
// of the time per section (goal: at most 2).
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "settings/IniFile.h"

namespace {

double Round(int count) {
  QByteArray text;
  for (int i = 0; i < count; ++i) text += "[Section" + QByteArray::number(i) + "]\nKey=v\n";
  QElapsedTimer timer;
  timer.start();
  TIniFile ini;
  ini.Parse(text);
  for (int i = 0; i < count; i += 7)
    ini.ReadString(QStringLiteral("SECTION%1").arg(i), QStringLiteral("key"));
  for (int i = 0; i < count; ++i)
    ini.WriteString(QStringLiteral("New%1").arg(i), QStringLiteral("K"), QStringLiteral("x"));
  const QByteArray saved = ini.Serialize();
  return timer.nsecsElapsed() / 1e6 + (saved.isEmpty() ? 1 : 0);
}

double Best(int count) {
  double best = 1e18;
  for (int r = 0; r < 5; ++r) best = std::min(best, Round(count));
  return best;
}

}  // namespace

int main() {
  const double small = Best(4000);
  const double large = Best(40000);
  std::printf("4,000 sections:  %.1f ms\n40,000 sections: %.1f ms\n", small, large);
  std::printf("time per section, 40,000 against 4,000: %.2f (goal <= 2)\n",
              (large / 40000) / (small / 4000));
  return 0;
}
