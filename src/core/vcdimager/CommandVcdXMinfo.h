#pragma once

#include <QStringList>
#include <functional>
#include <memory>

#include "model/MpegFile.h"
#include "vcdimager/CommandVcd.h"

// What an analysis needs from its surroundings besides the file: the authoring setting that
// turns the analysis cache off, the version text logged before the tool runs, and the main
// window's waiting indicator and status text (both optional).
struct TMinfoEnvironment {
  bool NoMpegAnalyseStorage = false;  // authoring setting "NoMpegAnalyseStorage"
  QString ImagerVersionText;          // "VCDImager 2.0.1", found at start-up
  std::function<void(bool on)> WaitingIndicator;
  std::function<void(const QString& text)> StatusText;
};

// The parameters of one analysis.
struct TMinfoParam : TVcdImagerParam {
  QString MpegPath;
  // Made by the file-name checks when the command starts, unless given. The finished handler
  // takes it (TakeItem) when it keeps it; otherwise it dies with the parameters.
  std::unique_ptr<TMpegFile> Item;
  bool RelaxedAps = false;
  // Result texts, set whenever the analysis ends (success, failure or cancellation).
  QString FailureText;
  QString SuccessText;
  QString WarningsText;
  // Position of the file in a batch of analyses.
  int Index = 1;
  int Total = 1;
  // The file-name checks refused the file while more files of the batch follow.
  bool RejectedNotLast = false;
  // The file was refused as too big (its box was shown).
  bool TooBig = false;
  // The analysis lines are not copied to the log.
  bool Quiet = false;
  // Keeps the analysis lines of a successful analysis in AnalysisLines (as the tool or the
  // cache gave them), so that an item can be filled from them later without a tool run.
  bool KeepLines = false;
  QStringList AnalysisLines;
  TMinfoEnvironment Environment;

  TMpegFile* TakeItem() { return Item.release(); }
};

// Analyses one MPEG file with vcdxminfo, or takes the analysis from its cache file, and fills
// the item with it. The analysis lines are kept apart from the log, stored in the cache after a
// successful run of the tool and parsed into the item.
class TCommandVcdXMinfo : public TCommandVcd {
  Q_OBJECT

 public:
  // Files below this size are analysed in a moment: their analysis cannot be cancelled.
  static constexpr qint64 CancellableFromBytes = 5000000;
  // A waiting indicator is shown for files above this many KiB.
  static constexpr qint64 WaitingAboveKiB = 500;
  // Files above this many MiB are refused.
  static constexpr qint64 MaximumMiB = 1100;
  // The analysis text kept of one run (characters): a real analysis is far below it; the rest
  // of a tool that floods its output is cut off and the run fails. Lowered by tests.
  inline static qint64 AnalysisTextLimit = 32 * 1024 * 1024;

  // Name "MPEG Analyze: " + the path, no start message, status reset after the command, no
  // result dialog of its own (the finished handler shows the result texts).
  static TOptions AnalysisOptions(const QString& mpegPath, TCommandFinishedHandler finished,
                                  TLogSink sink);
  // Whether a file of this size is refused as too big.
  static bool IsTooBig(qint64 bytes);

  // Seconds without a line from the tool before it is taken as hung (the setting
  // "AnalysisHangSeconds"; 0: no limit).
  inline static int DefaultHangSeconds = 300;

  TCommandVcdXMinfo(QObject* owner, std::shared_ptr<TMinfoParam> parameter, TOptions options);

  void FilterLine(QString& line) override;
  void Prepare(bool& ok) override;
  QString GetExecutable() override;
  QStringList GetParameters() override;
  QString GetWorkingDirectory() override;
  void OnSucceeded() override;
  QStringList MissingResult() override;
  void OnFailed() override;
  void OnCancelled() override;

  TMinfoParam& Param() const { return *m_param; }
  bool FromCache() const { return m_fromCache; }
  bool WaitingShown() const { return m_waitingShown; }
  bool RiffSeen() const { return m_riffSeen; }
  const QStringList& CapturedLines() const { return m_lines; }

 private:
  void Waiting(bool on);
  void SetResultTexts();
  void InvalidStream(QString& line);
  void ScanProgress(QString& line);
  void ScanReport(QString& line, QStringView id, QStringView position, QStringView size);
  void KeepAnalysisLine(const QString& line);
  QString AnalysedPath() const;

  std::shared_ptr<TMinfoParam> m_param;
  QString m_executable;
  QStringList m_lines;
  // The analysis as the tool wrote it (cached once it parsed), its size, and whether it was
  // cut off; m_lines is the parsed copy once the run ended.
  QStringList m_rawLines;
  qint64 m_linesText = 0;
  bool m_cutOff = false;
  bool m_parsed = false;
  bool m_fromCache = false;
  bool m_waitingShown = false;
  bool m_riffSeen = false;
  // The tool met a packet longer than a (S)VCD sector holds.
  bool m_packetTooLong = false;
  // The scan's progress message, made once per file, and the last percent sent.
  QString m_scanId;
  QString m_scanMessage;
  QString m_scanLinePrefix;
  int m_scanPercent = -1;
};

// The analysis command of one file, as the main window, the tools page and corvida-cli queue
// it; `finished` is called when it ends, with its TMinfoParam.
TCommandVcdXMinfo* MakeAnalysisCommand(std::shared_ptr<TMinfoParam> param,
                                       TCommandFinishedHandler finished, TLogSink sink,
                                       QObject* owner = nullptr);

// One analysis command per file, numbered 1..N of N, all with the same settings; queue them
// in one run with StopOnFailure off.
QList<TCommandInterface*> MakeAnalysisBatch(const QStringList& files, bool relaxedAps,
                                            const TMinfoEnvironment& environment,
                                            TCommandFinishedHandler finished, TLogSink sink);
