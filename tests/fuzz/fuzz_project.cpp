// The project reader and the restore on any text. The integrity line is recomputed for the
// input so that the fuzzer reaches the parser and the restore instead of stopping at the
// integrity check. Items are "analysed" as small PAL videos, stills or audio by name, as the
// project tests do; every question is answered with its default button.
#include <QString>
#include <QStringList>

#include "vcdimager/ProjectFile.h"
#include "writer/WriterTestHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QStringList lines = ProjectFile::SplitLines(text);
  lines << ProjectFile::IntegrityLine(lines);

  TProjectDocument doc;
  if (ParseProjectLines(lines, QStringLiteral("fuzz.cpj"), doc)) return 0;

  TMpegFiles files;
  files.SetNbMaxFiles(Vcd::MaxFilesMainWindow);
  TIsoTree tree;
  tree.SetHasCdromRoot(true);
  TIsoDiscOptions options;
  options.VideoCdType = doc.Properties.VideoCdType;
  options.PbcEnabled = doc.Properties.PbcEnabled;
  IsoDiscFolders::RebuildAll(tree, files, options);
  TVcdProperties properties;
  TProjectLoadTarget target;
  target.MpegFiles = &files;
  target.IsoTree = &tree;
  target.Properties = &properties;
  target.Analyser = [](TMpegFile& item, QString&) {
    const QString name = item.FileName();
    FillKnownAnalysis(item, name.contains(QLatin1String("still"))   ? MpegItemKind::Still
                            : name.contains(QLatin1String("audio")) ? MpegItemKind::AudioOnly
                                                                    : MpegItemKind::Sequence);
    return true;
  };
  (void)RestoreProject(doc, target);
  // What was restored can be written again.
  properties.MpegFiles = &files;
  properties.IsoTree = &tree;
  properties.IsoRootNode = tree.RootNode();
  (void)ProjectFile::ProjectLines(properties);
  return 0;
}
