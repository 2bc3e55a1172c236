#pragma once

#include <QSet>
#include <QStringList>

#include "platform/OutputStaging.h"
#include "vcdimager/CommandVcd.h"

// What a rip extracts and from where.
struct TRipParam : TVcdImagerParam {
  bool Sector2336 = false;  // the image uses 2336-byte sectors
  bool NoExtPsd = false;    // ignore /EXT/PSD_X.VCD
  bool NoSequences = false;
  bool NoSegments = false;
  bool NoFiles = false;
  // The description only; the three "no" options above are then meaningless.
  bool XmlOnly = false;
  QString XmlFile;  // full path of the description to write
  QString Image;    // full path of the image (.bin, .cue, .toc or .nrg)
  bool DeleteImageOnFailure = false;
  // The VCDImager version text logged when the rip starts.
  QString ImagerVersionText;
  // After a successful rip: the files the description names that the rip wrote (segments,
  // sequences, then the other files), full paths.
  QStringList ExtractedFiles;
};

// Takes a VideoCD image apart with vcdxrip: a description and the extracted MPEG sequences,
// segments and other files, all in the description's folder.
class TCommandVcdXRip : public TCommandVcd {
  Q_OBJECT

 public:
  // Name "VideoCD ripping", start message "Ripping DESCRIPTION...", a result of its own.
  static TOptions RipOptions(const QString& xmlFile, TLogSink sink = {});
  // The files a description names by "src", full paths, in the order it names them.
  static QStringList DescribedFiles(const QString& xmlFile);
  // The plain-words notes shown next to a rip.
  static QString DescriptionOnlyNote();
  static QString Sector2336Note();

  TCommandVcdXRip(QObject* owner, std::shared_ptr<TRipParam> parameter, TOptions options);

  void FilterLine(QString& line) override;
  void Prepare(bool& ok) override;
  QString GetExecutable() override;
  QStringList GetParameters() override;
  QString GetWorkingDirectory() override;
  void Finished(QObject* sender, quint32 exitCode) override;
  QStringList MissingResult() override;
  void OnSucceeded() override;
  void OnFailed() override;
  void OnCancelled() override;
  std::function<void()> CleanupAfterStop() override;

  TRipParam& Param() const { return *m_param; }

 private:
  void RemoveOutputs();

  std::shared_ptr<TRipParam> m_param;
  // Everything the ripper writes goes to the staging folder (its working folder) and is moved
  // into the description's folder only when the rip is complete.
  TOutputStaging m_staging;
  // The names of the files this run put in place.
  QStringList m_committed;
};
