#pragma once

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

#include "exec/CommandInterface.h"
#include "stills/StillTransform.h"

class QTimer;
class TGUI2Console;
class TStillPipeline;

// The mjpegtools programs a still is made with.
struct TStillTools {
  QString Jpeg2Yuv;
  QString Mpeg2Enc;
  QString Mplex;
  // 1..4: mjpegtools 1.6 (1 is 1.6.0-beta1); 5: mjpegtools 2.x.
  int MjpegFlavour = 5;
  bool Available() const { return !Jpeg2Yuv.isEmpty() && !Mpeg2Enc.isEmpty() && !Mplex.isEmpty(); }
  static TStillTools FromDiscovery();
};

// One picture to turn into one still: everything the encode needs, filled by its creator.
struct TStillJob : TCommandParam {
  QString SourcePicture;
  QString StillFile;  // the ".mpg" written
  QString PcPicture;  // a copy at display proportions, or empty
  bool AutoRotate = true;
  int Quality = 100;  // 0..100
  bool SvcdHacked = false;
  TTransformInfo Transform;
  TStillTools Tools;
  int Index = 1;  // 1-based number in the batch
  int Count = 1;
};

// "%" doubled: jpeg2yuv -j and mplex -o read their file name as a printf pattern.
QString PrintfLiteral(const QString& fileName);
// The still's name for a picture: its base name + ".mpg" in the folder (the picture's own
// folder when folder is empty).
QString StillFileFor(const QString& picture, const QString& folder);
// The stills of a batch, one per picture and never two of the same name: a picture whose
// still would take a name already given in the batch (a.jpg and sub/a.jpg into one folder,
// x.jpg and x.png) gets "_2", "_3"... after its base name, avoiding every name the batch
// gives. A picture listed twice is one picture: callers pass each once.
QStringList StillFilesFor(const QStringList& pictures, const QString& folder);
// The pictures in their order, each once (the same file named twice counts once).
QStringList DistinctPictures(const QStringList& pictures);

// Why a still's pictures carry no caption (the still's frame, or the low-resolution
// companion of a high-resolution VCD still); empty when both carry it or none was asked.
QString CaptionLeftOutNote(bool frame, bool companion);
// Whether a still type has a low-resolution companion.
bool HasCompanion(TStillType type);

QStringList Jpeg2YuvArguments(const QString& jpeg, bool pal);
struct TEncoderOptions {
  int TargetKb = 42;
  TAspectCode Aspect = TAspectCode::Display43;
  bool Vcd = true;
  bool SvcdHacked = false;
  int MjpegFlavour = 5;
  QString Output;
};
QStringList Mpeg2EncArguments(const TEncoderOptions& options);
// Streams in the order mplex gets them.
QStringList MplexArguments(bool vcd, const QString& still, const QStringList& streams);

// One output line of the mjpegtools, as the log shows it.
struct TStillLine {
  enum class TKind { Plain, Information, Warning, Error };
  TKind Kind = TKind::Plain;
  QString Text;  // empty: nothing to show
};
TStillLine ClassifyStillLine(const QString& line, bool mplex);

// Makes one still from one picture: the transform (on a worker thread), jpeg2yuv | mpeg2enc
// for the frame (and for the low-resolution companion of a high-resolution VCD still), then
// mplex. Temporary files live in a folder of their own that goes away however the command
// ends. Each command is independent of every other, so a batch may run several at once.
class TCommandStillEncode : public TCommandInterface {
  Q_OBJECT

 public:
  // Name "Picture to .mpg still conversion", start message "[k/n] - picture.jpg", no result
  // box of its own (a batch summarises).
  static TOptions EncodeOptions(const TStillJob& job, TLogSink sink = {},
                                TCommandFinishedHandler ended = {});
  // Encodes running in this program now (several run side by side in a batch).
  static int Running();
  // The memory the encodes of this program prepare their pictures in at once (1 GiB unless
  // set): an encode whose picture does not fit waits for others to finish theirs.
  static void SetMemoryBudget(qint64 bytes);
  // The most the budget has had in use since it was set; an encode's estimated share.
  static qint64 PeakMemory();
  static qint64 EstimatedMemory(const TStillJob& job);
  // The watchdog: a step (jpeg2yuv | mpeg2enc, or mplex) that writes no line for this many
  // seconds is taken as hung and stopped ("StillHangSeconds"; 0: no limit).
  inline static int DefaultHangSeconds = 120;
  int HangSeconds = 0;

  TCommandStillEncode(QObject* owner, std::shared_ptr<TStillJob> job, TOptions options);
  ~TCommandStillEncode() override;

  void Launch(TCommandMemo* memo, TCompletionHandler completion) override;
  void FilterLine(QString& line) override;
  void Cancel() override;
  void Terminate() override;
  void Release() override;
  void OnSucceeded() override;
  void OnFailed() override;
  void OnCancelled() override;

  TStillJob& Job() const { return *m_job; }
  // The picture is not whole (a JPEG cut short): the still shows its missing part grey.
  bool CorruptPicture() const { return m_corrupt; }

 signals:
  // The picture as read (turned upright) and the prepared frame at display proportions.
  void SourceLoaded(const QImage& picture);
  void FramePrepared(const QImage& displayed);

 public:
  struct TPrepared;

 private:
  void StartPreparing();
  void StartWatchdog(const QString& tools);
  void CheckHung();
  void Prepared();
  void NextStep();
  void RunPipeline(const QString& jpeg, const QString& video, TStillType type);
  void RunMplex();
  void Fail(const QString& error);
  void StopTools();
  void DropTemporaryFiles();

  std::shared_ptr<TStillJob> m_job;
  std::shared_ptr<TPrepared> m_prepared;
  QFutureWatcher<void>* m_watcher = nullptr;
  QPointer<TStillPipeline> m_pipeline;
  QPointer<TGUI2Console> m_console;
  // Where the still is written until it replaces the output.
  QString m_stillTemporary;
  QTimer* m_watchdog = nullptr;
  QElapsedTimer m_lastSignOfLife;
  QString m_hungTools;
  int m_step = 0;
  bool m_mplexRunning = false;
  bool m_counted = false;
  bool m_corrupt = false;
};
