// Adding a full project to the item list: 98 sequences carrying 500 entry points and 1980
// stills. Once inside one update bracket (the links are derived once at the end), once with a
// link refresh after every Add. Prints both times and their ratio.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "model/MpegFiles.h"
#include "model/PbcSelection.h"

namespace {

constexpr int Sequences = 98;
constexpr int EntryPoints = 500;  // starts included
constexpr int Stills = 1980;
constexpr int Runs = 5;

// Synthetic items: no file behind them, a plausible size, chapters spread over the sequences.
std::vector<TMpegFile*> MakeProject() {
  TPbcUpdateBracket bracket;  // building the items alone derives nothing
  std::vector<TMpegFile*> items;
  int chaptersLeft = EntryPoints - Sequences;
  for (int i = 0; i < Sequences + Stills; ++i) {
    // Stills between the videos, as a photo disc with clips would have them.
    const bool sequence = i % 21 == 0 && i / 21 < Sequences;
    auto* item = new TMpegFile(QStringLiteral("/media/item%1.mpg").arg(i),
                               sequence ? MpegItemKind::Sequence : MpegItemKind::Still);
    item->SetRealFileSize(sequence ? 40'000'000 : 40'000);
    if (sequence) {
      const int sequencesLeft = Sequences - i / 21;
      const int chapters = (chaptersLeft + sequencesLeft - 1) / sequencesLeft;
      for (int c = 1; c <= chapters; ++c)
        item->AddEntryPoint(TimeText::FromMilliseconds(qint64(c) * 10000), true);
      chaptersLeft -= chapters;
    }
    items.push_back(item);
  }
  return items;
}

struct TRun {
  double Ms;
  int Refreshes;
  int Sequences;
  int Segments;
  int SequenceEntries;
  int Selections;
};

TRun AddAll(bool oneBracket) {
  TMpegFiles list;
  list.SetNbMaxFiles(Vcd::MaxFilesMainWindow);
  std::vector<TMpegFile*> items = MakeProject();
  int refreshes = 0;
  QObject::connect(&list, &TMpegFiles::LinksRefreshed, [&refreshes] { ++refreshes; });

  QElapsedTimer timer;
  timer.start();
  if (oneBracket) TPbcSelection::BeginUpdate();
  for (TMpegFile* item : items)
    if (!list.Add(item)) delete item;
  if (oneBracket) TPbcSelection::EndUpdate();
  const double ms = timer.nsecsElapsed() / 1e6;

  int selections = 0, sequenceEntries = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const int entries = list.Item(i)->EntryPoints()->Count();
    selections += entries;
    if (list.Item(i)->IsSequence()) sequenceEntries += entries;
  }
  // The derived graph must be complete either way.
  if (list.Item(list.Count() - 1)->EntryPoints()->Selection(0)->Next() != SelectionEnd())
    std::fprintf(stderr, "links not derived\n");
  return {ms, refreshes, list.NbSequences(), list.NbSegments(), sequenceEntries, selections};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<double> batched, each;
  TRun b{}, e{};
  for (int r = 0; r < Runs; ++r) {
    b = AddAll(true);
    batched.push_back(b.Ms);
    e = AddAll(false);
    each.push_back(e.Ms);
  }
  const double mb = Median(batched), me = Median(each);
  std::printf("project: %d sequences, %d stills, %d entry points of sequences, %d selections\n",
              b.Sequences, b.Segments, b.SequenceEntries, b.Selections);
  std::printf("one update bracket:      %9.2f ms  (%d link derivation)\n", mb, b.Refreshes);
  std::printf("refresh after every Add: %9.2f ms  (%d link derivations)\n", me, e.Refreshes);
  std::printf("ratio: %.1f x\n", me / mb);
  return 0;
}
