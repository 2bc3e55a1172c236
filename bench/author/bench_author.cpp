// Authors a project of 98 motion videos (copies of one small clip, their analyses cached) with
// "corvida-cli author", and builds the same description with a bare vcdxbuild in the same run:
// the program's own work (reading the project, restoring and checking its items, the authoring
// checks, writing the description, reading the builder's output) against the builder alone.
// The clips last 4 seconds by default: the shortest motion video the acceptance checks let into
// a project. Usage: bench_author [VIDEOS (98)] [CLIP SECONDS (4)] [ROUNDS (5)]. Needs ffmpeg
// and vcdxbuild.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "../BenchClips.h"
#include "iso/IsoDiscFolders.h"
#include "iso/IsoTree.h"
#include "model/MpegFiles.h"
#include "model/PbcSelection.h"
#include "model/VcdProperties.h"
#include "vcdimager/ProjectFile.h"
#include "vcdimager/SyncAnalysis.h"
#include "vcdimager/VcdImagerTools.h"

namespace {

// The project: every clip a motion video with one chapter, interactivity on.
bool MakeProject(const QStringList& clips, const QString& projectFile) {
  TMpegFiles files;
  files.SetNbMaxFiles(Vcd::MaxFilesMainWindow);
  {
    TPbcUpdateBracket bracket;
    for (const QString& clip : clips) {
      auto* item = new TMpegFile(clip, MpegItemKind::Sequence);
      QString refusal;
      if (!AnalyseSynchronously(*item, false, refusal)) {
        std::fprintf(stderr, "%s\n", qPrintable(refusal));
        delete item;
        return false;
      }
      item->AddEntryPoint(QStringLiteral("0:00:01.000"), true);
      files.Add(item);
    }
  }
  files.DeriveLinks();
  TVcdProperties p;
  p.VideoCdType = VideoCdType::Vcd20;
  p.PbcEnabled = true;
  p.XmlOnly = false;
  p.VolumeId = QStringLiteral("BENCH");
  p.MadeWithText = QStringLiteral("Corvida bench");
  p.MpegFiles = &files;
  TIsoTree tree;
  tree.SetHasCdromRoot(true);
  TIsoDiscOptions options;
  options.PbcEnabled = true;
  IsoDiscFolders::RebuildAll(tree, files, options);
  p.IsoTree = &tree;
  p.IsoRootNode = tree.RootNode();
  QString error;
  if (!ProjectFile::SaveProject(projectFile, p, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const int count = argc > 1 ? atoi(argv[1]) : 98;
  const QString seconds = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("4");
  const int rounds = argc > 3 ? qMax(1, atoi(argv[3])) : 5;
  const QString builder = VcdImagerTools::Executable(TVcdTool::Build);
  if (builder.isEmpty()) {
    std::fprintf(stderr, "vcdxbuild not found\n");
    return 1;
  }
  QTemporaryDir dir;
  QString clip;
  const QStringList clips = MakeClipCopies(dir, seconds, count, &clip);
  if (clips.isEmpty()) return 1;
  const QString project = dir.filePath(QStringLiteral("bench.cpj"));
  if (!MakeProject(clips, project)) return 1;
  std::printf("%d motion videos, copies of a %s s clip of %lld bytes (analyses cached)\n", count,
              qPrintable(seconds), static_cast<long long>(QFile(clip).size()));

  // The description the program writes is the one the bare builder gets.
  const QString cli = QStringLiteral(CORVIDA_CLI_PATH);
  const QString base = dir.filePath(QStringLiteral("cli"));
  const QStringList author{QStringLiteral("author"), project, QStringLiteral("-o"), base};
  const QString xml = base + QStringLiteral(".xml");
  const QString bareBase = dir.filePath(QStringLiteral("bare"));
  const QStringList bareArgs{QStringLiteral("-v"),
                             QStringLiteral("--gui"),
                             QStringLiteral("-p"),
                             QStringLiteral("-i"),
                             QStringLiteral("bincue"),
                             QStringLiteral("-o"),
                             QStringLiteral("bin=") + bareBase + QStringLiteral(".bin"),
                             QStringLiteral("-o"),
                             QStringLiteral("cue=") + bareBase + QStringLiteral(".cue"),
                             xml};
  // One round of each first (files in the page cache, the analysis caches read once), then the
  // two take turns, the machine being shared, each reported by its best and its median round.
  const std::optional<TRoundTimes> times = TimeInTurns(
      rounds, [&] { return TimedRun(cli, author, dir.path()); },
      [&] { return TimedRun(builder, bareArgs, dir.path()); });
  if (!times) return 1;
  std::printf("image: %lld bytes\n", static_cast<long long>(QFile(base + ".bin").size()));
  const QList<qint64>& authored = times->Ours;
  const QList<qint64>& bare = times->Bare;
  std::printf("%d rounds, milliseconds (best / median)\n", rounds);
  std::printf("corvida-cli author: %6lld / %6lld\n", static_cast<long long>(BestOf(authored)),
              static_cast<long long>(MedianOf(authored)));
  std::printf("bare vcdxbuild:     %6lld / %6lld\n", static_cast<long long>(BestOf(bare)),
              static_cast<long long>(MedianOf(bare)));
  const double ratio = double(BestOf(authored)) / double(qMax<qint64>(1, BestOf(bare)));
  const double medianRatio = double(MedianOf(authored)) / double(qMax<qint64>(1, MedianOf(bare)));
  std::printf("author / bare vcdxbuild: %.2fx best, %.2fx median (goal <= 1.10x) %s\n", ratio,
              medianRatio, ratio <= 1.10 ? "ok" : "MISSED");
  return 0;
}
