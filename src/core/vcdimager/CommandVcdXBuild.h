#pragma once

#include <QTemporaryFile>
#include <memory>

#include "model/VcdTypesAndConsts.h"
#include "platform/OutputStaging.h"
#include "vcdimager/CommandVcd.h"

struct TBuildParam : TVcdImagerParam {
  bool LogVerbose = false;
  bool As2336 = false;
  CdImageType ImageType = CdImageType::Cue;
  QString OutputBase;  // full path of the image without extension
  QString XmlFile;     // full path of the description
  // Set when the builder put two chapters on the same entry point.
  bool ChaptersMerged = false;
  // Write the bare bin file name into the cue sheet ("Expert_LongBinNameOnly", on unless the
  // user turned it off): a cue sheet with an absolute path breaks when the image is moved.
  bool LongBinNameOnly = true;
  // The image files a successful build left (the .bin and .cue, or the .toc and its _NN.img).
  QStringList WrittenFiles;
  // The VCDImager version text logged when the build starts.
  QString ImagerVersionText;

  // Show-once flags: IEC 62107 warning, CVD subtitle notes for data ids 0x00-0x03, the
  // non-MPEG1 audio note and two spare flags.
  enum ShowOnce { Iec62107, Cvd0, Cvd1, Cvd2, Cvd3, NonMpeg1Audio, Spare1, Spare2, ShowOnceCount };
  bool ShowOnceFlags[ShowOnceCount] = {true, true, true, true, true, true, true, true};
};

// Builds the disc image from a description with vcdxbuild, BIN/CUE or cdrdao TOC.
class TCommandVcdXBuild : public TCommandVcd {
  Q_OBJECT

 public:
  // The authoring run's build command: named, with its start message, reporting its result.
  static TOptions AuthoringOptions(TCommandFinishedHandler buildEnded, TLogSink sink);

  // Seconds without a line from the tool before it is taken as hung (the setting
  // "BuildHangSeconds"; 0: no limit).
  inline static int DefaultHangSeconds = 600;

  TCommandVcdXBuild(QObject* owner, std::shared_ptr<TBuildParam> parameter, TOptions options);

  void FilterLine(QString& line) override;
  void Prepare(bool& ok) override;
  QString GetExecutable() override;
  QStringList GetParameters() override;
  QString GetWorkingDirectory() override;
  void OnSucceeded() override;
  QStringList MissingResult() override;
  void OnFailed() override;
  void OnCancelled() override;
  void AfterRun() override;
  std::function<void()> CleanupAfterStop() override;

  TBuildParam& Param() const { return *m_param; }

  // The text of a description as vcdxbuild must be given it: the tool reads a description's
  // raw bytes as Latin-1 ("é" in UTF-8 becomes "Ã©", and a source path no longer opens), but
  // reads numeric character references right. UTF-8 text with characters above code 127, where
  // no other encoding is declared, comes back with each of them spelt "&#N;" (a leading
  // byte-order mark dropped); anything else, nothing (the file is given as it is).
  static QByteArray PlainDescription(const QByteArray& bytes);

  // Cue sheet rewriting after a build, usable on its own.
  static bool PostProcessCue(const QString& cueFile, bool simpleCue, bool bareBinName);
  // The data files "BASE_NN.img" that the table of contents BASE.toc names, by their literal
  // names in the folder of the base (never a pattern).
  static QStringList TocDataFiles(const QString& outputBase);
  // The file name of a table of contents' DATAFILE line (its quotes written as they are or as
  // \"), with where it stands in the line; false for another line.
  static bool TocDataFileName(const QString& line, QString& name, qsizetype* start = nullptr,
                              qsizetype* end = nullptr);
  // Rewrites the quotes in the DATAFILE names of a table of contents as \", the form cdrdao
  // reads.
  static bool EscapeTocQuotes(const QString& tocFile);
  // The image files of an output base for an image type: for a table of contents, the .toc
  // and the data files it names.
  static QStringList ImageFiles(const QString& outputBase, CdImageType type);
  static void DeleteImage(const QString& outputBase, CdImageType type);

 private:
  void FilterLogElement(QString& line);
  // The description file given to the tool: the user's, or a plain copy of it in the
  // temporary folder (see PlainDescription), kept until the command ends.
  QString DescriptionForTool();

  std::unique_ptr<QTemporaryFile> m_plainCopy;

  // The image as the builder writes it: in the staging folder until it is complete.
  QString StagedBase() const { return m_staging.Staged(m_param->OutputBase); }

  std::shared_ptr<TBuildParam> m_param;
  TOutputStaging m_staging;
  QString m_lastEntryKey;
  QString m_pendingAssertion;
  // The sectors of the finished image the builder reported (-1: none), and its last lines.
  qint64 m_reportedSectors = -1;
  QStringList m_lastLines;
};
