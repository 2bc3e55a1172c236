#pragma once

#include <QIODevice>

#include "platform/OutputStaging.h"
#include "vcdimager/CommandVcd.h"

struct TDatToMpgParam : TVcdImagerParam {
  QString OutputFile;  // full path of the MPEG file to write
  QString InputFile;   // full path of the RIFF CD-XA file (".dat") to read
  // The VCDImager version text logged when the conversion starts.
  QString ImagerVersionText;
};

// Where the sectors of a RIFF CD-XA file are: the data chunk's offset and its whole 2352-byte
// sectors. Valid is false for a file that is not RIFF CD-XA.
struct TCdxaData {
  bool Valid = false;
  qint64 Offset = 0;
  qint64 Sectors = 0;
};

// Turns a track copied from a VideoCD (a RIFF CD-XA ".dat" file) into a plain MPEG file with
// cdxa2mpeg.
class TCommandCdxaToMpeg : public TCommandVcd {
  Q_OBJECT

 public:
  // Name ".dat to .mpg conversion", start message "Please wait...", a result of its own.
  static TOptions ConversionOptions(TCommandFinishedHandler ended = {}, TLogSink sink = {});
  // The input extensions the tools page accepts.
  static const QStringList& InputExtensions();
  // Whether two names are one file: canonical paths, so a symbolic link to the input is the
  // input, and letter case matters as it does on Linux.
  static bool SameFile(const QString& a, const QString& b);

  // The data chunk of a RIFF CD-XA file (the chunks before it are skipped by their sizes).
  static TCdxaData ReadCdxaData(QIODevice& in);
  // The evidence that `output` is the whole conversion of `input`: empty when it holds, else
  // what is missing. The converter drops the empty sectors before the first and after the
  // last sector with data and writes 2324 bytes for each sector between: the output can be
  // no longer than that, and it may have no gap (a region never written, as a full disk
  // leaves it) where the input's sectors hold data.
  static QString MissingEvidence(const QString& input, const QString& output);

  TCommandCdxaToMpeg(QObject* owner, std::shared_ptr<TDatToMpgParam> parameter, TOptions options);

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

  TDatToMpgParam& Param() const { return *m_param; }

 private:
  std::shared_ptr<TDatToMpgParam> m_param;
  TOutputStaging m_staging;
  bool m_notCdxa = false;
};
