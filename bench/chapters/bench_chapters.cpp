// Chapters through the window's pages against the model alone, in one run: a project of 98
// sequences receives 500 entry points (every sequence's chapter list pasted on the Chapters
// page, each paste one update bracket, with the Interactivity page listening) and the same
// entry points through the items' own chapter operation; then the links of the finished
// project are derived again. A sequence holds at most 99 entry points, so the 500 are spread
// over the 98 sequences; one sequence filled to 99 is timed both ways as well. Prints both
// times, their ratio (goal: at most 2) and the longest single page operation, which is how
// long the event loop stalls (goal: at most 50 ms). Usage: bench_chapters [ROUNDS (5)].
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "chapters/ChapterCreation.h"
#include "chapters/ChapterTime.h"
#include "model/MpegFiles.h"
#include "model/PbcSelection.h"
#include "pages/PageChapters.h"
#include "pages/PageNavigation.h"

namespace {

constexpr int Sequences = 98;
constexpr int Entries = 500;

// 98 analysed sequences of a minute, a possible entry point every half second.
void MakeProject(TMpegFiles& files) {
  TPbcUpdateBracket bracket;
  for (int i = 0; i < Sequences; ++i) {
    auto* item = new TMpegFile(QStringLiteral("/nonexistent/clip%1.mpg").arg(i));
    item->SetVideoFrameRate(QStringLiteral("0"), QStringLiteral("25.000000"));
    item->SetPlayingTime(QStringLiteral("60.000000"));
    for (int ms = 500; ms < 60000; ms += 500)
      item->AddApsTime(QString::number(ms / 1000.0, 'f', 6));
    item->SortApsTimes();
    item->SetAnalysed(true);
    files.Add(item);
  }
}

// The chapter times of sequence i: 500 entry points in all, the starts included.
QStringList ChapterTimes(int i) {
  const int chapters =
      (Entries - Sequences) / Sequences + (i < (Entries - Sequences) % Sequences ? 1 : 0);
  QStringList times;
  for (int c = 1; c <= chapters; ++c) times << ChapterTime::MsToTimeText(c * 10000LL + 130);
  return times;
}

int CountEntries(const TMpegFiles& files) {
  int n = 0;
  for (int i = 0; i < files.Count(); ++i) n += files.Item(i)->EntryPoints()->Count();
  return n;
}

struct TResult {
  double Ms = 0;
  double LongestMs = 0;
};

TResult ThroughModel() {
  TMpegFiles files;
  MakeProject(files);
  TResult r;
  for (int i = 0; i < Sequences; ++i) {
    QElapsedTimer one;
    one.start();
    {
      TPbcUpdateBracket bracket;
      for (const QString& t : ChapterTimes(i)) files.Item(i)->AddEntryPoint(t, false);
    }
    const double ms = one.nsecsElapsed() / 1e6;
    r.Ms += ms;
    r.LongestMs = std::max(r.LongestMs, ms);
  }
  if (CountEntries(files) != Entries)
    std::fprintf(stderr, "model: %d entries\n", CountEntries(files));
  return r;
}

TResult ThroughPages() {
  TMpegFiles files;
  MakeProject(files);
  TPageChapters chapters(files);
  TPageNavigation navigation(files);
  chapters.resize(1000, 700);
  navigation.resize(1000, 700);
  chapters.show();
  navigation.show();
  // The user has looked at the Interactivity tab, then went to the Chapters tab.
  navigation.SetDisplayed(true);
  navigation.SetDisplayed(false);
  chapters.SetDisplayed(true);
  QApplication::processEvents();
  TResult r;
  for (int i = 0; i < Sequences; ++i) {
    chapters.ChooseItem(files.Item(i));
    QApplication::clipboard()->setText(ChapterTimes(i).join(QStringLiteral("\r\n")));
    QApplication::processEvents();
    // The paste (one update bracket) and the repaint it causes.
    QElapsedTimer one;
    one.start();
    chapters.PastePlain();
    QApplication::processEvents();
    const double ms = one.nsecsElapsed() / 1e6;
    r.Ms += ms;
    r.LongestMs = std::max(r.LongestMs, ms);
  }
  // Back on the Interactivity tab: it catches up with the 500 entry points at once.
  chapters.SetDisplayed(false);
  QElapsedTimer show;
  show.start();
  navigation.SetDisplayed(true);
  QApplication::processEvents();
  r.LongestMs = std::max(r.LongestMs, show.nsecsElapsed() / 1e6);
  if (CountEntries(files) != Entries)
    std::fprintf(stderr, "pages: %d entries\n", CountEntries(files));
  return r;
}

// 98 chapters half a second apart: with the start, all a sequence takes.
QStringList FullList() {
  QStringList times;
  for (int c = 1; c <= 98; ++c) times << ChapterTime::MsToTimeText(c * 500LL);
  return times;
}

// One sequence filled to its 99 entry points in one batch (one paste on the page).
TResult OneSequence(bool page) {
  TMpegFiles files;
  MakeProject(files);
  TResult r;
  QElapsedTimer timer;
  if (page) {
    TPageChapters chapters(files);
    TPageNavigation navigation(files);
    chapters.show();
    navigation.show();
    navigation.SetDisplayed(true);
    navigation.SetDisplayed(false);
    chapters.SetDisplayed(true);
    chapters.ChooseItem(files.Item(0));
    QApplication::clipboard()->setText(FullList().join(QStringLiteral("\r\n")));
    QApplication::processEvents();
    timer.start();
    chapters.PastePlain();
    QApplication::processEvents();
    r.Ms = timer.nsecsElapsed() / 1e6;
  } else {
    timer.start();
    ChapterCreation::TPlan plan;
    for (const QString& t : FullList()) plan.TimesMs << ChapterTime::TimeTextToMs(t);
    ChapterCreation::AddPlan(*files.Item(0), plan);
    r.Ms = timer.nsecsElapsed() / 1e6;
  }
  r.LongestMs = r.Ms;
  if (files.Item(0)->EntryPoints()->Count() != 99)
    std::fprintf(stderr, "%s: %d entries in one sequence\n", page ? "page" : "model",
                 files.Item(0)->EntryPoints()->Count());
  return r;
}

// The links of the finished project derived again: by the model alone, and with the
// Interactivity page on screen following them (its lists and controls refreshed).
std::pair<double, double> DeriveLinks() {
  TMpegFiles files;
  MakeProject(files);
  for (int i = 0; i < Sequences; ++i) {
    TPbcUpdateBracket bracket;
    for (const QString& t : ChapterTimes(i)) files.Item(i)->AddEntryPoint(t, false);
  }
  QElapsedTimer timer;
  timer.start();
  files.DeriveLinks();
  const double alone = timer.nsecsElapsed() / 1e6;
  TPageNavigation navigation(files);
  navigation.show();
  navigation.SetDisplayed(true);
  QApplication::processEvents();
  timer.restart();
  TPbcSelection::RequestLinkRefresh(true);
  QApplication::processEvents();
  return {alone, timer.nsecsElapsed() / 1e6};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
  TPbcSelection::SetDefaultWait(2);
  TPbcSelection::SetDefaultUseNumericKeys(true);
  // The best of the rounds: the least disturbed by the rest of the machine.
  TResult model{1e18, 0}, pages{1e18, 0}, oneModel{1e18, 0}, onePage{1e18, 0};
  double derive = 1e18, deriveShown = 1e18;
  double longest = 0;
  for (int round = 0; round < rounds; ++round) {
    const TResult m = ThroughModel();
    const TResult p = ThroughPages();
    const TResult om = OneSequence(false);
    const TResult op = OneSequence(true);
    model.Ms = std::min(model.Ms, m.Ms);
    pages.Ms = std::min(pages.Ms, p.Ms);
    oneModel.Ms = std::min(oneModel.Ms, om.Ms);
    onePage.Ms = std::min(onePage.Ms, op.Ms);
    longest = std::max({longest, p.LongestMs, op.LongestMs});
    const auto [alone, shown] = DeriveLinks();
    derive = std::min(derive, alone);
    deriveShown = std::min(deriveShown, shown);
    longest = std::max(longest, shown);
  }
  std::printf(
      "500 entry points over 98 sequences: pages %.1f ms, model alone %.1f ms, ratio %.2f "
      "(goal <= 2)\n",
      pages.Ms, model.Ms, pages.Ms / std::max(0.001, model.Ms));
  std::printf(
      "one sequence filled to 99 in one batch: page %.1f ms, model alone %.1f ms, ratio "
      "%.2f\n",
      onePage.Ms, oneModel.Ms, onePage.Ms / std::max(0.001, oneModel.Ms));
  std::printf(
      "links of the 98-sequence, 500-entry project derived again: model alone %.2f ms, "
      "with the Interactivity page shown %.2f ms\n",
      derive, deriveShown);
  std::printf("longest event-loop stall on the pages: %.1f ms (goal <= 50)\n", longest);
  return 0;
}
