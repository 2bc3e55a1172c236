/*
 * Turns one picture into an MPEG still. Launch checks the tools and paths, reserves temporary
 * names beside the still and the optional PC picture, then waits for a share of a process-wide
 * memory budget before a thread-pool worker loads, checks and transforms the picture into JPEG
 * frames in a temporary folder. Prepared, back on the main thread, returns the memory and steps
 * through jpeg2yuv piped into mpeg2enc for the frame and, for high-resolution VCD stills, its
 * companion, then runs mplex into the reserved file, renamed over the target only when complete. A
 * watchdog fails a tool gone quiet; Fail, Cancel and Release stop the tools and drop the
 * temporaries.
 */
#include "stills/StillEncoding.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPromise>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <deque>

#include "base/TextHelpers.h"
#include "base/Translate.h"
#include "exec/ConsoleIO.h"
#include "exec/LogLines.h"
#include "platform/DiscoveryResults.h"
#include "stills/JpegCheck.h"
#include "stills/StillPipeline.h"

namespace {

// The memory the pictures of a batch are prepared in: encodes side by side each read a
// picture, and a few large ones at once would take gigabytes. An encode waits for its share
// (its picture's estimated size); one alone always gets it.
struct TMemoryBudget {
  // Guards every field below; Acquire, Release, SetMemoryBudget and PeakMemory lock it before
  // reading or changing them.
  QMutex Mutex;
  // 1 GiB unless SetMemoryBudget sets another limit.
  qint64 Limit = qint64(1) << 30;
  qint64 InUse = 0;
  // Highest InUse since the last SetMemoryBudget, read by PeakMemory.
  qint64 Peak = 0;
  struct TWaiter {
    qint64 Bytes;
    std::function<bool()> Start;
  };
  // A first-in, first-out queue: a large picture at the front is not passed by smaller ones that
  // arrive after it.
  std::deque<TWaiter> Waiting;

  // An empty budget takes any size: with a 1 GiB limit a 1.5 GiB picture still runs once nothing
  // else holds memory.
  bool Fits(qint64 bytes) const { return InUse == 0 || InUse + bytes <= Limit; }
  void Take(qint64 bytes) {
    InUse += bytes;
    Peak = std::max(Peak, InUse);
  }
};

// One budget for the whole process, built on first use.
TMemoryBudget& Budget() {
  static TMemoryBudget budget;
  return budget;
}

void ReleaseStillMemory(qint64 bytes);

// Runs start when the budget has room for bytes (at once, or once enough is released);
// start returns false when it no longer needs them.
void AcquireStillMemory(qint64 bytes, std::function<bool()> start) {
  TMemoryBudget& budget = Budget();
  bool now = false;
  {
    QMutexLocker lock(&budget.Mutex);
    // A request starts at once only when nobody is waiting, which keeps arrival order.
    if (budget.Waiting.empty() && budget.Fits(bytes)) {
      budget.Take(bytes);
      now = true;
    } else {
      budget.Waiting.push_back({bytes, std::move(start)});
    }
  }
  // start runs outside the lock because it may itself release memory, which locks the same
  // non-recursive mutex; a start that declines gives its share back at once.
  if (now && !start()) ReleaseStillMemory(bytes);
}

// From any thread: the waiting encodes start on the main thread.
void ReleaseStillMemory(qint64 bytes) {
  auto release = [bytes] {
    TMemoryBudget& budget = Budget();
    std::vector<TMemoryBudget::TWaiter> ready;
    {
      QMutexLocker lock(&budget.Mutex);
      budget.InUse -= bytes;
      // Waiters start from the front while they fit: limit 1000, InUse 900 and a release of 600
      // leave 300; a front waiter of 500 makes 800, and a next one of 300 would make 1100, so it
      // waits.
      while (!budget.Waiting.empty() && budget.Fits(budget.Waiting.front().Bytes)) {
        budget.Take(budget.Waiting.front().Bytes);
        ready.push_back(std::move(budget.Waiting.front()));
        budget.Waiting.pop_front();
      }
    }
    // Started outside the lock; a waiter that no longer needs its share hands it back through a
    // further release.
    for (TMemoryBudget::TWaiter& waiter : ready)
      if (!waiter.Start()) ReleaseStillMemory(waiter.Bytes);
  };
  // With an application the release is queued to its thread, so the starts, which make timers and
  // watchers, run on the main thread; without one it runs at once on the calling thread.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, release, Qt::QueuedConnection);
  else
    release();
}

// What preparing a picture takes: the decoded picture, its copy in planes for the resampler
// and the conversions, about three times its 32-bit size.
qint64 PreparationBytes(const TStillJob& job) {
  const QSize decoded =
      DecodedSize(job.SourcePicture, job.AutoRotate,
                  FrameSourceSize(job.Transform.StillType, job.Transform.AspectCode));
  // An unknown decoded size counts as 0 pixels, leaving only the fixed 16 MiB.
  const qint64 pixels = decoded.isValid() ? qint64(decoded.width()) * decoded.height() : 0;
  // Twelve bytes per pixel are three 4-byte copies; a 50-megapixel picture needs 600,000,000 plus
  // 16,777,216 bytes, about 617 MB. The pixel count is capped at MaxPicturePixels.
  return std::min(pixels, MaxPicturePixels) * 12 + (qint64(16) << 20);
}

}  // namespace

// What the worker thread prepares: the frames handed to the encoder, in a temporary folder
// that lives as long as the command or the worker needs it.
struct TCommandStillEncode::TPrepared {
  // QTemporaryDir removes the folder and its files when this record is destroyed.
  QTemporaryDir Folder;
  QString Error;
  // The loaded picture, emitted once by Prepared and then dropped to free its memory.
  QImage Source;
  // The frame as it is shown on a computer screen, and what the PC picture is saved from.
  QImage Displayed;
  QString FrameJpeg, CompanionJpeg;
  QString Video, CompanionVideo;
  // The PC picture is written here, beside it, until the still is made; removed with the
  // last share of this record unless it replaced the PC picture (the worker may write it
  // after a cancel).
  QString PcTemporary;
  bool Companion = false;
  bool CaptionLeftOut = false, CompanionCaptionLeftOut = false;
  QString Corrupt;         // the warning for a picture that is not whole
  qint64 MemoryBytes = 0;  // the share of the memory budget held while the picture is prepared
  // The last share may be dropped on the worker thread; ReleaseStillMemory takes calls from any
  // thread.
  ~TPrepared() {
    if (!PcTemporary.isEmpty()) QFile::remove(PcTemporary);
    if (MemoryBytes > 0) ReleaseStillMemory(MemoryBytes);
  }
};

namespace {

// Empty when the path is a regular file with at least one byte; otherwise the message naming it.
QString NonEmptyFileMissing(const QString& path) {
  const QFileInfo info(path);
  if (info.isFile() && info.size() > 0) return {};
  return FormatS(Tr(QStringLiteral("Nothing was written to %s")), path);
}

// Runs on a worker thread. Each failure is written to out.Error and ends the preparation there, so
// the fields after it stay empty.
void PrepareFrames(const TStillJob& job, TCommandStillEncode::TPrepared& out) {
  if (!out.Folder.isValid()) {
    out.Error = Tr(QStringLiteral("Unable to create a temporary folder")) + QStringLiteral(": ") +
                out.Folder.errorString();
    return;
  }
  QString refused;
  out.Source =
      LoadPicture(job.SourcePicture, job.AutoRotate,
                  FrameSourceSize(job.Transform.StillType, job.Transform.AspectCode), &refused);
  if (out.Source.isNull()) {
    // When the loader gave no reason, a generic message is used instead.
    out.Error = refused.isEmpty() ? Tr(QStringLiteral("Invalid picture file")) : refused;
    return;
  }
  // A JPEG cut short is decoded without a word, its missing part grey: the user is told.
  if (CheckJpeg(job.SourcePicture) == TJpegCompleteness::Damaged)
    out.Corrupt = FormatS(Tr(QStringLiteral("Corrupt picture \"%s\": it ends early or is damaged, "
                                            "and its missing part shows grey")),
                          job.SourcePicture);
  // VCD stills get .m1v elementary streams, every other type .m2v.
  const bool vcd = IsVcdStill(job.Transform.StillType);
  const QString extension = vcd ? QStringLiteral(".m1v") : QStringLiteral(".m2v");
  out.FrameJpeg = out.Folder.filePath(QStringLiteral("still.jpg"));
  out.Video = out.Folder.filePath(QStringLiteral("still") + extension);
  const TTransformResult frame = Transform(out.Source, job.SourcePicture, false, job.Transform);
  out.CaptionLeftOut = frame.Geometry.CaptionLeftOut;
  if (!SaveJpeg(frame.Image, out.FrameJpeg)) {
    out.Error = FormatS(Tr(QStringLiteral("Unable to save the picture to \"%s\"")), out.FrameJpeg);
    return;
  }
  out.Displayed = ToDisplay(frame.Image, job.Transform.StillType, job.Transform.AspectCode);
  // PcTemporary is set only when a PC picture was asked for; the message names the final PC path,
  // not the hidden temporary.
  if (!out.PcTemporary.isEmpty() && !SaveJpeg(out.Displayed, out.PcTemporary)) {
    out.Error = FormatS(Tr(QStringLiteral("Unable to save the picture to \"%s\"")), job.PcPicture);
    return;
  }
  const TStillType type = job.Transform.StillType;
  out.Companion = HasCompanion(type);
  if (!out.Companion) return;
  // The companion uses the same transform settings with only the still type lowered.
  TTransformInfo low = job.Transform;
  low.StillType = LowResolutionCompanion(type);
  // A trailing underscore tells the companion's files from the frame's in the same folder.
  out.CompanionJpeg = out.Folder.filePath(QStringLiteral("still_.jpg"));
  out.CompanionVideo = out.Folder.filePath(QStringLiteral("still_") + extension);
  const TTransformResult companion = Transform(out.Source, job.SourcePicture, false, low);
  out.CompanionCaptionLeftOut = companion.Geometry.CaptionLeftOut;
  if (!SaveJpeg(companion.Image, out.CompanionJpeg))
    out.Error =
        FormatS(Tr(QStringLiteral("Unable to save the picture to \"%s\"")), out.CompanionJpeg);
}

void RemoveFile(const QString& path) {
  if (!path.isEmpty() && QFileInfo(path).isFile()) QFile::remove(path);
}

// An output is written in full under a name of its own beside it (".NAME.XXXXXX", created
// empty so that nobody else takes it, with the permissions a new file gets) and replaces
// the output only once complete: a failure or a cancel leaves an existing output as it was.
QString ReserveBeside(const QString& target, QString& error) {
  const QFileInfo info(target);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Up to 100 tries with six characters drawn from the 62 letters and digits; O_EXCL makes
  // creation fail when the name exists, and only that case leads to another try.
  for (int attempt = 0; attempt < 100; ++attempt) {
    QString suffix;
    for (int i = 0; i < 6; ++i)
      suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
    // For "/out/a.mpg" this gives a hidden name such as "/out/.a.mpg.Xy7Qb2" in the same folder,
    // so the later rename stays within one file system.
    const QString name =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + suffix;
    const int fd =
        ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    // Any other error, such as no permission or a read-only folder, ends the search with the
    // system's message.
    if (errno != EEXIST) {
      error = Tr(QStringLiteral("Unable to create")) + QStringLiteral(": ") + target +
              QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) +
              QLatin1Char(')');
      return {};
    }
  }
  // All 100 names were taken.
  error = Tr(QStringLiteral("Unable to create")) + QStringLiteral(": ") + target;
  return {};
}

QString ReplaceWith(const QString& complete, const QString& target) {
  // POSIX rename replaces an existing target in one step; empty on success, else the message with
  // the system error.
  if (::rename(QFile::encodeName(complete).constData(), QFile::encodeName(target).constData()) == 0)
    return {};
  return Tr(QStringLiteral("Unable to create")) + QStringLiteral(": ") + target +
         QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')');
}

}  // namespace

TStillTools TStillTools::FromDiscovery() {
  const TToolDiscovery& d = Discovery();
  TStillTools tools;
  // Without the MJPEG tools every path stays unset.
  if (!d.MjpegAvailable) return tools;
  tools.Jpeg2Yuv = d.Jpeg2Yuv;
  tools.Mpeg2Enc = d.Mpeg2Enc;
  tools.Mplex = d.Mplex;
  tools.MjpegFlavour = d.MjpegFlavour;
  return tools;
}

QString PrintfLiteral(const QString& fileName) {
  QString text = fileName;
  // Doubles each "%" so that a tool reading the name as a printf-style pattern sees it literally:
  // "50%.jpg" becomes "50%%.jpg".
  return text.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QString StillFileFor(const QString& picture, const QString& folder) {
  const QFileInfo info(picture);
  const QString dir = folder.isEmpty() ? info.absolutePath() : folder;
  // completeBaseName drops only the last suffix: "a.b.jpg" gives "a.b.mpg", in folder or, when
  // folder is empty, beside the picture.
  return QDir(dir).filePath(info.completeBaseName() + QStringLiteral(".mpg"));
}

QStringList StillFilesFor(const QStringList& pictures, const QString& folder) {
  QStringList natural;
  for (const QString& picture : pictures) natural << QDir::cleanPath(StillFileFor(picture, folder));
  const QSet<QString> naturalSet(natural.begin(), natural.end());
  QSet<QString> given;
  QStringList result;
  // A repeated name gets _2, _3 and so on, skipping any name another picture would get naturally:
  // x/a.jpg and y/a.png into folder f give f/a.mpg and f/a_2.mpg, or f/a_3.mpg when some picture's
  // own name is f/a_2.mpg.
  for (const QString& still : natural) {
    QString name = still;
    if (given.contains(name)) {
      const QFileInfo info(still);
      const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
      for (int n = 2;; ++n) {
        name = base + QStringLiteral("_%1.mpg").arg(n);
        if (!given.contains(name) && !naturalSet.contains(name)) break;
      }
    }
    given.insert(name);
    result << name;
  }
  return result;
}

QStringList DistinctPictures(const QStringList& pictures) {
  QStringList result;
  QSet<QString> seen;
  for (const QString& picture : pictures) {
    const QFileInfo info(picture);
    // Existing files compare by canonical path, so a link and the file it points to count once;
    // missing ones compare by cleaned path. The first spelling is kept and order is kept.
    const QString key = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(picture);
    if (seen.contains(key)) continue;
    seen.insert(key);
    result << picture;
  }
  return result;
}

QString CaptionLeftOutNote(bool frame, bool companion) {
  // The frame's note takes precedence; the companion's note is given only when the frame's caption
  // fits.
  if (frame)
    return Tr(
        QStringLiteral("The caption does not fit in the frame, even at 6 points: it is "
                       "left out. Shorten it, or choose a smaller font or margins."));
  if (companion)
    return Tr(QStringLiteral(
        "The caption does not fit in the low-resolution picture of the still, even at 6 "
        "points: it is left out there. Shorten it, or choose a smaller font or margins."));
  return {};
}

bool HasCompanion(TStillType type) {
  return type == TStillType::VcdNtscHigh || type == TStillType::VcdPalHigh;
}

QStringList Jpeg2YuvArguments(const QString& jpeg, bool pal) {
  // One progressive frame at 25 frames per second for PAL or 29.97 otherwise, from the escaped
  // JPEG name.
  return {QStringLiteral("-n"), QStringLiteral("1"),
          QStringLiteral("-f"), pal ? QStringLiteral("25") : QStringLiteral("29.97"),
          QStringLiteral("-I"), QStringLiteral("p"),
          QStringLiteral("-j"), PrintfLiteral(jpeg)};
}

QStringList Mpeg2EncArguments(const TEncoderOptions& o) {
  QStringList args{QStringLiteral("-T"), QString::number(o.TargetKb)};
  // None, 4:3 and 16:9 map to aspect values 1, 2 and 3.
  switch (o.Aspect) {
    case TAspectCode::None: args << QStringLiteral("-a") << QStringLiteral("1"); break;
    case TAspectCode::Display43: args << QStringLiteral("-a") << QStringLiteral("2"); break;
    case TAspectCode::Display169: args << QStringLiteral("-a") << QStringLiteral("3"); break;
  }
  // The display-size options are given for SVCD stills only; VCD stills get none.
  if (!o.Vcd) {
    // Flavour 5 and later get an option only for an uncorrected still; older flavours get one only
    // for a hacked still, flavour 1 the hack option and the others the correcting one.
    if (o.MjpegFlavour >= 5) {
      // mjpegtools 2 writes the old (hacked) display size by default and knows only the
      // option that corrects it.
      if (!o.SvcdHacked) args << QStringLiteral("--correct-svcd-hds");
    } else if (o.SvcdHacked) {
      args << (o.MjpegFlavour == 1 ? QStringLiteral("--hack-svcd-hds-bug")
                                   : QStringLiteral("--correct-svcd-hds"));
    }
  }
  // Format 6 for VCD stills and 7 otherwise, the same pair MplexArguments uses.
  args << QStringLiteral("-f") << (o.Vcd ? QStringLiteral("6") : QStringLiteral("7"));
  args << QStringLiteral("-o") << o.Output;
  return args;
}

QStringList MplexArguments(bool vcd, const QString& still, const QStringList& streams) {
  // The streams follow the output in the order given, which RunMplex chooses.
  return QStringList{QStringLiteral("-f"), vcd ? QStringLiteral("6") : QStringLiteral("7"),
                     QStringLiteral("-o"), PrintfLiteral(still)} +
         streams;
}

TStillLine ClassifyStillLine(const QString& raw, bool mplex) {
  TStillLine result;
  QString line = raw.trimmed();
  // A blank line stays Plain with empty text.
  if (line.isEmpty()) return result;
  // Whitespace is collapsed and a space after "(" removed before the prefixes are compared.
  line = line.simplified().replace(QStringLiteral("( "), QStringLiteral("(")).trimmed();
  static const struct {
    const char* Prefix;
    TStillLine::TKind Kind;
  } kPrefixes[] = {{"INFO:", TStillLine::TKind::Information},
                   {"++ WARN:", TStillLine::TKind::Warning},
                   {"**ERROR:", TStillLine::TKind::Error}};
  result.Text = line;
  // The first prefix that matches, ignoring case, sets the kind: "info:  done" becomes Information
  // with text "done".
  for (const auto& prefix : kPrefixes) {
    if (!line.startsWith(QLatin1String(prefix.Prefix), Qt::CaseInsensitive)) continue;
    result.Kind = prefix.Kind;
    result.Text = line.mid(qstrlen(prefix.Prefix)).trimmed();
    break;
  }
  // Only mplex's size error gets the hint, since FilterLine passes mplex as true only while mplex
  // runs.
  if (mplex && result.Kind == TStillLine::TKind::Error &&
      result.Text.contains(QLatin1String("larger than maximum permitted"), Qt::CaseInsensitive))
    result.Text += QStringLiteral(" (") +
                   Tr(QStringLiteral("Please increase the Mpeg Size [Quality]")) + QLatin1Char(')');
  return result;
}

// ---------------------------------------------------------------------------------------

namespace {
// Commands between their first Launch and DropTemporaryFiles; changed without a lock.
int g_running = 0;
}  // namespace

int TCommandStillEncode::Running() { return g_running; }

void TCommandStillEncode::SetMemoryBudget(qint64 bytes) {
  QMutexLocker lock(&Budget().Mutex);
  Budget().Limit = bytes;
  // The peak restarts from the current use, so a new measurement begins.
  Budget().Peak = Budget().InUse;
}

qint64 TCommandStillEncode::PeakMemory() {
  QMutexLocker lock(&Budget().Mutex);
  return Budget().Peak;
}

qint64 TCommandStillEncode::EstimatedMemory(const TStillJob& job) { return PreparationBytes(job); }

TCommandInterface::TOptions TCommandStillEncode::EncodeOptions(const TStillJob& job, TLogSink sink,
                                                               TCommandFinishedHandler ended) {
  TOptions o;
  o.FinishedHandler = std::move(ended);
  o.ResetStatusAfter = false;
  o.ReportResult = false;
  o.Name = Tr(QStringLiteral("Picture to .mpg still conversion"));
  // For instance "[3/10] - photo.jpg".
  o.StartMessage = QStringLiteral("[%1/%2] - ").arg(job.Index).arg(job.Count) +
                   QFileInfo(job.SourcePicture).fileName();
  o.LogSink = std::move(sink);
  return o;
}

TCommandStillEncode::TCommandStillEncode(QObject* owner, std::shared_ptr<TStillJob> job,
                                         TOptions options)
    : TCommandInterface(owner, job, std::move(options)), m_job(std::move(job)) {
  HangSeconds = DefaultHangSeconds;
}

TCommandStillEncode::~TCommandStillEncode() { Release(); }

void TCommandStillEncode::Launch(TCommandMemo* memo, TCompletionHandler completion) {
  // A cancelled command returns before the base Launch, so it never takes the completion handler.
  if (Cancelled) return;
  TCommandInterface::Launch(memo, std::move(completion));
  m_status.Executed = true;
  m_step = 0;
  // m_counted keeps a second Launch from counting the command twice in g_running.
  if (!m_counted) {
    m_counted = true;
    ++g_running;
  }
  Log(this, MakeLogTag({}, LogLevel::Information, StartMessage()));
  if (!m_job->Tools.Available()) {
    Fail(FormatS(Tr(QStringLiteral("\"%s\" not found")), QStringLiteral("MJPEG Tools")));
    return;
  }
  if (!QFileInfo(m_job->SourcePicture).isFile()) {
    Fail(FormatS(Tr(QStringLiteral("The file \"%s\" does not exist")), m_job->SourcePicture));
    return;
  }
  const QFileInfo still(m_job->StillFile);
  // The target must not be a folder, and its folder must exist.
  if (still.isDir() || !QFileInfo(still.absolutePath()).isDir()) {
    Fail(Tr(QStringLiteral("Unable to create")) + QStringLiteral(": ") + m_job->StillFile);
    return;
  }
  // The previous still of that name stays until the new one is complete.
  QString error;
  m_stillTemporary = ReserveBeside(m_job->StillFile, error);
  if (m_stillTemporary.isEmpty()) {
    Fail(error);
    return;
  }
  // A new record for each launch; the memory callback compares it with m_prepared to drop a start
  // meant for an earlier one.
  m_prepared = std::make_shared<TPrepared>();
  if (!m_job->PcPicture.isEmpty()) {
    m_prepared->PcTemporary = ReserveBeside(m_job->PcPicture, error);
    if (m_prepared->PcTemporary.isEmpty()) {
      Fail(error);
      return;
    }
  }

  // The picture is read and transformed on a worker thread (a 50-megapixel photo takes a
  // while, and the window or the other encodes of a batch go on meanwhile), once the batch's
  // memory budget has room for it.
  const qint64 bytes = PreparationBytes(*m_job);
  AcquireStillMemory(bytes,
                     [self = QPointer<TCommandStillEncode>(this), prepared = m_prepared, bytes] {
                       // Declines when the command was deleted, cancelled or relaunched meanwhile;
                       // the budget then takes the share back.
                       if (!self || self->Cancelled || self->m_prepared != prepared) return false;
                       // Set only once the share is granted, so the destructor returns only memory
                       // actually taken.
                       prepared->MemoryBytes = bytes;
                       self->StartPreparing();
                       return true;
                     });
}

void TCommandStillEncode::StartPreparing() {
  // The watcher lives in the command's thread, so Prepared runs on the main thread when the worker
  // finishes.
  m_watcher = new QFutureWatcher<void>(this);
  connect(m_watcher, &QFutureWatcher<void>::finished, this, &TCommandStillEncode::Prepared);
  auto promise = std::make_shared<QPromise<void>>();
  m_watcher->setFuture(promise->future());
  // The job is copied and the record shared, so the worker has its data even if the command is
  // gone before it ends.
  QThreadPool::globalInstance()->start([job = *m_job, prepared = m_prepared, promise] {
    promise->start();
    PrepareFrames(job, *prepared);
    promise->finish();
  });
}

void TCommandStillEncode::Prepared() {
  // Nothing is done after a cancel, or once the record was dropped.
  if (Cancelled || !m_prepared) return;
  if (!m_prepared->Source.isNull()) emit SourceLoaded(m_prepared->Source);
  // The pictures are made: the memory they took goes back to the batch.
  m_prepared->Source = QImage();
  // std::exchange sets MemoryBytes to 0 so the destructor does not return the same share again.
  if (m_prepared->MemoryBytes > 0) ReleaseStillMemory(std::exchange(m_prepared->MemoryBytes, 0));
  if (!m_prepared->Error.isEmpty()) {
    Fail(m_prepared->Error);
    return;
  }
  m_corrupt = !m_prepared->Corrupt.isEmpty();
  // The corrupt note comes before the caption note; each goes both to Warnings and to the log.
  for (const QString& note :
       {m_prepared->Corrupt,
        CaptionLeftOutNote(m_prepared->CaptionLeftOut, m_prepared->CompanionCaptionLeftOut)}) {
    if (note.isEmpty()) continue;
    m_status.Warnings << note;
    Log(this, MakeLogTag({}, LogLevel::Warning, note));
  }
  emit FramePrepared(m_prepared->Displayed);
  NextStep();
}

void TCommandStillEncode::NextStep() {
  if (Cancelled || !m_prepared) return;
  const TStillType type = m_job->Transform.StillType;
  // Step 1 encodes the frame, step 2 the companion when there is one; any later step, or step 2
  // without a companion, runs mplex.
  ++m_step;
  if (m_step == 1) {
    RunPipeline(m_prepared->FrameJpeg, m_prepared->Video, type);
  } else if (m_step == 2 && m_prepared->Companion) {
    RunPipeline(m_prepared->CompanionJpeg, m_prepared->CompanionVideo,
                LowResolutionCompanion(type));
  } else {
    RunMplex();
  }
}

void TCommandStillEncode::RunPipeline(const QString& jpeg, const QString& video, TStillType type) {
  TEncoderOptions encoder;
  encoder.TargetKb = StillTargetSize(m_job->Quality, type);
  encoder.Aspect = m_job->Transform.AspectCode;
  encoder.Vcd = IsVcdStill(type);
  encoder.SvcdHacked = m_job->SvcdHacked;
  encoder.MjpegFlavour = m_job->Tools.MjpegFlavour;
  encoder.Output = video;
  auto* pipeline = new TStillPipeline(this);
  m_pipeline = pipeline;
  // Each output line resets the clock CheckHung reads.
  pipeline->OnLine = [this](const QString& line) {
    m_lastSignOfLife.start();
    HandleLine(this, line);
  };
  // The watchdog is stopped first so a timeout cannot fire for a pipeline that has already ended.
  pipeline->OnDone = [this, video, pipeline](const TStillPipeline::TResult& result) {
    if (m_watchdog) m_watchdog->stop();
    pipeline->deleteLater();
    if (Cancelled) return;
    if (!result.Error.isEmpty()) {
      Fail(result.Error);
      return;
    }
    // mpeg2enc ends with 0 after an option it does not know: the stream must be there too.
    if (result.FirstExitCode != 0 || result.SecondExitCode != 0 || !m_status.Errors.isEmpty()) {
      Fail(FormatS(Tr(QStringLiteral("\"%s\" creation failed")), QFileInfo(video).fileName()) +
           QStringLiteral(" (jpeg2yuv %1, mpeg2enc %2)")
               .arg(result.FirstExitCode)
               .arg(result.SecondExitCode));
      return;
    }
    const QString missing = NonEmptyFileMissing(video);
    if (!missing.isEmpty()) {
      Fail(missing);
      return;
    }
    NextStep();
  };
  const TStillPipeline::TProgram first{m_job->Tools.Jpeg2Yuv,
                                       Jpeg2YuvArguments(jpeg, IsPalStill(type))};
  const TStillPipeline::TProgram second{m_job->Tools.Mpeg2Enc, Mpeg2EncArguments(encoder)};
  // The tools run inside the temporary folder.
  pipeline->Start(first, second, m_prepared->Folder.path());
  StartWatchdog(QFileInfo(first.Program).fileName() + QStringLiteral(" | ") +
                QFileInfo(second.Program).fileName());
  if (m_memo) {
    m_memo->AddLine(pipeline->CommandText());
    m_memo->AddLine(QString());
  }
}

void TCommandStillEncode::RunMplex() {
  QStringList streams;
  // A high-resolution VCD still goes after its low-resolution companion: the other order
  // ends in buffer under-runs for frames above about 96 KB.
  if (m_prepared->Companion) streams << m_prepared->CompanionVideo;
  streams << m_prepared->Video;
  auto* console = new TGUI2Console(this);
  m_console = console;
  // While set, FilterLine classifies lines as mplex's, so its size error gets the hint.
  m_mplexRunning = true;
  console->Application = m_job->Tools.Mplex;
  console->Arguments =
      MplexArguments(IsVcdStill(m_job->Transform.StillType), m_stillTemporary, streams);
  console->HomeDirectory = m_prepared->Folder.path();
  console->OnLine = [this](TGUI2Console*, const QString& line) {
    m_lastSignOfLife.start();
    HandleLine(this, line);
  };
  console->OnError = [this](TGUI2Console*, const QString& message) {
    // Errors reported after a cancel are not recorded.
    if (!Cancelled) m_status.Errors << message;
  };
  console->OnDone = [this, console](TGUI2Console*, quint32 exitCode) {
    if (m_watchdog) m_watchdog->stop();
    m_mplexRunning = false;
    console->deleteLater();
    if (Cancelled) return;
    if (exitCode != 0 || !m_status.Errors.isEmpty()) {
      Fail(FormatS(Tr(QStringLiteral("\"%s\" creation failed")), m_job->StillFile));
      return;
    }
    const QString missing = NonEmptyFileMissing(m_stillTemporary);
    if (!missing.isEmpty()) {
      Fail(missing);
      return;
    }
    QString error;
    // The PC picture is replaced first; once renamed, its temporary name is cleared so the
    // record's destructor cannot remove the new PC picture. If this fails, the still is left as it
    // was.
    if (!m_prepared->PcTemporary.isEmpty()) {
      error = ReplaceWith(m_prepared->PcTemporary, m_job->PcPicture);
      if (error.isEmpty()) m_prepared->PcTemporary.clear();
    }
    if (error.isEmpty()) error = ReplaceWith(m_stillTemporary, m_job->StillFile);
    if (!error.isEmpty()) {
      Fail(error);
      return;
    }
    // The reserved name is now the still itself, so DropTemporaryFiles must not remove it.
    m_stillTemporary.clear();
    Finished(this, 0);
  };
  if (m_memo) {
    m_memo->AddLine(console->Command());
    m_memo->AddLine(QString());
  }
  console->Start();
  StartWatchdog(QFileInfo(console->Application).fileName());
}

void TCommandStillEncode::StartWatchdog(const QString& tools) {
  m_hungTools = tools;
  // Zero or less turns the watchdog off; the timer is made once and reused by every tool run.
  if (HangSeconds <= 0) return;
  if (!m_watchdog) {
    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &QTimer::timeout, this, &TCommandStillEncode::CheckHung);
  }
  m_lastSignOfLife.start();
  m_watchdog->start(HangSeconds * 1000);
}

void TCommandStillEncode::CheckHung() {
  if (Cancelled || (!m_pipeline && !m_console)) return;
  // Each line is a sign of life; the watchdog waits again for what is left since the last.
  const qint64 limit = qint64(HangSeconds) * 1000;
  const qint64 quiet = m_lastSignOfLife.elapsed();
  if (quiet < limit) {
    m_watchdog->start(static_cast<int>(limit - quiet));
    return;
  }
  Fail(FormatS(Tr(QStringLiteral("%s gave no sign of life (no output, no progress) for %s "
                                 "seconds: it was taken as hung and stopped.")),
               {Quoted(m_hungTools), QString::number(HangSeconds)}));
}

// Rewrites the line in place as a log tag; warnings and errors are also collected, and any error
// later fails the step.
void TCommandStillEncode::FilterLine(QString& line) {
  const TStillLine classified = ClassifyStillLine(line, m_mplexRunning);
  switch (classified.Kind) {
    case TStillLine::TKind::Plain: line = classified.Text; break;
    case TStillLine::TKind::Information:
      line = MakeLogTag({}, LogLevel::Information, classified.Text);
      break;
    case TStillLine::TKind::Warning:
      line = MakeLogTag({}, LogLevel::Warning, classified.Text);
      m_status.Warnings << classified.Text;
      break;
    case TStillLine::TKind::Error:
      line = MakeLogTag({}, LogLevel::Error, classified.Text);
      m_status.Errors << classified.Text;
      break;
  }
}

void TCommandStillEncode::Fail(const QString& error) {
  // After a cancel the outcome stays cancelled, whatever error arrives later.
  if (Cancelled) return;
  StopTools();
  Failed = true;
  if (!error.isEmpty()) {
    m_status.Errors << error;
    Log(this, MakeLogTag({}, LogLevel::Error, error));
  }
  Finished(this, 1);
}

void TCommandStillEncode::StopTools() {
  if (m_watchdog) m_watchdog->stop();
  if (m_pipeline) {
    // The handlers are cleared before stopping, so the stopped pipeline cannot report an end and
    // start the next step.
    m_pipeline->OnDone = nullptr;
    m_pipeline->OnLine = nullptr;
    m_pipeline->Stop();
    m_pipeline->deleteLater();
  }
  if (m_console) {
    // Detaching first keeps mplex's end from reaching OnDone, which would rename a partial still.
    m_console->DetachHandlers();
    // The still being written is removed once mplex is really gone.
    m_console->Stop([still = m_stillTemporary] { RemoveFile(still); });
    m_console->deleteLater();
  }
  m_mplexRunning = false;
}

void TCommandStillEncode::DropTemporaryFiles() {
  if (m_watchdog) m_watchdog->stop();
  // Removes the reserved still file unless it became the still, which cleared the name.
  RemoveFile(m_stillTemporary);
  m_stillTemporary.clear();
  if (m_counted) {
    m_counted = false;
    --g_running;
  }
  if (m_watcher) {
    // Disconnected so a worker that finishes later does not call Prepared.
    m_watcher->disconnect(this);
    m_watcher = nullptr;
  }
  // The worker may still hold its share; the folder goes when the last share is dropped.
  m_prepared.reset();
}

void TCommandStillEncode::OnSucceeded() {
  m_status.Outcome = m_job->StillFile;
  m_status.Infos << Tr(QStringLiteral("Mpeg Still generation successful"));
  Log(this, MakeLogTag({}, LogLevel::Information,
                       Tr(QStringLiteral("Mpeg Still generation successful"))));
  DropTemporaryFiles();
}

void TCommandStillEncode::OnFailed() { DropTemporaryFiles(); }

void TCommandStillEncode::OnCancelled() { DropTemporaryFiles(); }

void TCommandStillEncode::Cancel() {
  if (Cancelled) return;
  // Set before stopping the tools so that every handler and Fail called afterwards returns early.
  Cancelled = true;
  StopTools();
  m_status.SetCancelled();
  Finished(this, 1);
}

void TCommandStillEncode::Terminate() { Cancel(); }

void TCommandStillEncode::Release() {
  // Cleared first so no completion handler is called once the command is released; the destructor
  // calls this too.
  m_completion = nullptr;
  StopTools();
  DropTemporaryFiles();
}
// The meta-object code is compiled here rather than with the rest of the core: a program
// links it, and the Qt libraries it needs, only when it uses this class.
#include "moc_StillEncoding.cpp"
