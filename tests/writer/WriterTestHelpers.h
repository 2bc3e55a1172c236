#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "iso/IsoDiscFolders.h"
#include "iso/IsoTree.h"
#include "model/MpegFiles.h"
#include "model/VcdProperties.h"
#include "vcdimager/SaveVideoCD.h"

// A project as the main window holds it: the item list, the ISO tree with its generated
// folders, and a snapshot wired to both.
struct TTestProject {
  TMpegFiles Files;
  TIsoTree Tree;
  std::shared_ptr<TVcdProperties> Properties = std::make_shared<TVcdProperties>();

  explicit TTestProject(VideoCdType type = VideoCdType::Vcd20, bool pbc = true) {
    Files.SetNbMaxFiles(Vcd::MaxFilesMainWindow);
    TVcdProperties& p = *Properties;
    p.VideoCdType = type;
    p.PbcEnabled = pbc;
    p.MadeWithText = QStringLiteral("Corvida v1.0");
    p.VolumeId = QStringLiteral("TEST");
    p.MpegFiles = &Files;
    p.IsoTree = &Tree;
    Tree.SetHasCdromRoot(true);
    p.IsoRootNode = Tree.RootNode();
    RebuildTree();
  }

  TIsoDiscOptions DiscOptions() const {
    TIsoDiscOptions o;
    o.VideoCdType = Properties->VideoCdType;
    o.PbcEnabled = Properties->PbcEnabled;
    const bool svcd = o.VideoCdType == VideoCdType::Svcd10;
    o.FrontMargin = svcd ? 0 : Vcd::DefaultVcdTrackFrontMargin;
    o.RearMargin = svcd ? 0 : Vcd::DefaultVcdTrackRearMargin;
    return o;
  }
  void RebuildTree() { IsoDiscFolders::RebuildAll(Tree, Files, DiscOptions()); }

  // A motion video with chapters given as entry times ("0:01:05.040").
  TMpegFile* AddSequence(const QString& path, const QStringList& chapters = {}) {
    auto* item = new TMpegFile(path, MpegItemKind::Sequence);
    for (const QString& time : chapters) item->AddEntryPoint(time, true);
    Files.Add(item);
    return item;
  }
  TMpegFile* AddSegment(const QString& path) {
    auto* item = new TMpegFile(path, MpegItemKind::Still);
    Files.Add(item);
    return item;
  }
  TPbcSelection* Selection(int item, int entry = 0) const {
    return Files.Item(item)->EntryPoints()->Selection(entry);
  }

  QStringList Description() {
    WriteDescription(*Properties);
    return Properties->Lines;
  }
  QStringList Project() {
    WriteProject(*Properties);
    return Properties->Lines;
  }
};

// Fills an item as the analysis of the small test files does (values of real vcdxminfo runs):
// a PAL VCD video with audio, a still picture (stream 2 for a high-resolution still), or an
// audio-only stream.
inline void FillKnownAnalysis(TMpegFile& item, MpegItemKind kind, bool highResolution = false) {
  item.SetMpegVersion(QStringLiteral("1"));
  item.SetBitrate(QStringLiteral("1411200"));
  const QString audio = QStringLiteral("0");
  if (kind == MpegItemKind::Sequence) {
    const QString video = QStringLiteral("0");
    item.SetPlayingTime(QStringLiteral("5.970911"));
    item.SetVideoWidth(video, QStringLiteral("352"));
    item.SetVideoHeight(video, QStringLiteral("288"));
    item.SetVideoFrameRate(video, QStringLiteral("25.000000"));
    item.SetVideoBitrate(video, QStringLiteral("1150000"));
  } else if (kind == MpegItemKind::Still) {
    const QString video = highResolution ? QStringLiteral("2") : QStringLiteral("1");
    item.SetPlayingTime(QStringLiteral("0.000000"));
    item.SetVideoWidth(video, highResolution ? QStringLiteral("704") : QStringLiteral("352"));
    item.SetVideoHeight(video, highResolution ? QStringLiteral("576") : QStringLiteral("288"));
    item.SetVideoFrameRate(video, QStringLiteral("25.000000"));
  }
  if (kind != MpegItemKind::Still) {
    item.SetAudioLayer(audio, QStringLiteral("2"));
    item.SetAudioFrequency(audio, QStringLiteral("44100"));
    item.SetAudioBitrate(audio, QStringLiteral("229376"));
    item.SetAudioMode(audio, QStringLiteral("stereo"));
  }
  item.SetAnalysed(true);
}

// The lines of a text that contain a fragment.
inline QStringList LinesWith(const QStringList& lines, const QString& fragment) {
  QStringList found;
  for (const QString& line : lines)
    if (line.contains(fragment)) found << line;
  return found;
}
