#pragma once

#include "vcdimager/CommandVcd.h"

struct TDatToMpgParam : TVcdImagerParam {
  QString OutputFile;  // full path of the MPEG file to write
  QString InputFile;   // full path of the RIFF CD-XA file (".dat") to read
  // The VCDImager version text logged when the conversion starts.
  QString ImagerVersionText;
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

  TCommandCdxaToMpeg(QObject* owner, std::shared_ptr<TDatToMpgParam> parameter, TOptions options);

  void FilterLine(QString& line) override;
  void Prepare(bool& ok) override;
  QString GetExecutable() override;
  QStringList GetParameters() override;
  QString GetWorkingDirectory() override;
  void Finished(QObject* sender, quint32 exitCode) override;
  void OnSucceeded() override;
  void OnFailed() override;
  void OnCancelled() override;
  std::function<void()> CleanupAfterStop() override;

  TDatToMpgParam& Param() const { return *m_param; }

 private:
  std::shared_ptr<TDatToMpgParam> m_param;
  bool m_notCdxa = false;
};
