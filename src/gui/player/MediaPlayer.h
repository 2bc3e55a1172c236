#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <optional>

struct mpv_handle;
struct mpv_render_context;
struct mpv_render_param;

// How the player is made. The window renders through libmpv's render API ("libmpv"); tests
// and benchmarks run without any output ("null").
struct TMediaPlayerOptions {
  QString VideoOutput = QStringLiteral("libmpv");
  // Empty: mpv's own choice; "null" for silence.
  QString AudioOutput;
  // A file opens paused on its first frame.
  bool StartPaused = true;
};

enum class PlayerOpenState { Closed, Opening, Open };
enum class PlayerPlayState { Stopped, Paused, Playing };

// The chapters page's media player on libmpv: opens one file, plays, pauses, seeks exactly to a
// time or a frame of an MPEG program stream (hr-seek with a demuxer offset, so that the asked
// frame is shown and not the key frame before it), steps frame by frame both ways, reports the
// time and frame number, and grabs the current picture.
//
// Every call returns at once; what happened arrives through the signals (mpv's events are read
// on the Qt event loop).
class TMediaPlayer : public QObject {
  Q_OBJECT

 public:
  explicit TMediaPlayer(const TMediaPlayerOptions& options = {}, QObject* parent = nullptr);
  ~TMediaPlayer() override;
  TMediaPlayer(const TMediaPlayer&) = delete;
  TMediaPlayer& operator=(const TMediaPlayer&) = delete;

  // Whether libmpv could be started at all.
  bool IsUsable() const { return m_mpv != nullptr; }

  void Open(const QString& path);
  void Close();
  const QString& FileName() const { return m_fileName; }
  PlayerOpenState OpenState() const { return m_openState; }
  bool IsOpen() const { return m_openState == PlayerOpenState::Open; }
  PlayerPlayState PlayState() const;

  void Play();
  void Pause();
  // Pauses and goes back to the start.
  void Stop();

  // Seconds; 0 when unknown.
  double Duration() const;
  double Position() const;
  // Exact: the picture shown is the one at that time.
  void SetPosition(double seconds);
  // Frames per second of the video; 0 when unknown.
  double FrameRate() const;
  // 0 when the player cannot count frames.
  qint64 FrameCount() const;
  qint64 CurrentFrame() const;
  // Time of the first frame (seconds); frame n stands at this time + n / FrameRate().
  double FirstFrameTime() const { return m_firstFrameTime; }
  // The file's first time stamp (seconds), where the player's clock reads 0: its times are the
  // stream's time stamps less this one. None when the player does not tell it.
  std::optional<double> StartTimeStamp() const;
  void SetCurrentFrame(qint64 frame);
  void StepForward();
  void StepBackward();

  // Hundredths of a decibel, -4000..0 as the page uses it; 0 is full volume.
  void SetVolume(int hundredthsOfDb);

  // The current picture at the video's own size; a null image when there is none.
  QImage GrabFrame() const;

  // The render API on this player's video output ("libmpv"); none when it was refused.
  mpv_render_context* CreateRenderContext(mpv_render_param* params);
  void FreeRenderContext();
  mpv_render_context* RenderContext() const { return m_render; }

 signals:
  void openStateChanged(PlayerOpenState state);
  void playStateChanged(PlayerPlayState state);
  // The time shown changed (seconds).
  void positionChanged(double seconds);
  // A seek (or frame step) has landed: the picture of the asked time is shown.
  void seekFinished();
  void endReached();
  void warningRaised(const QString& text);
  void errorRaised(int code, const QString& text);
  // The render context has a new picture to draw.
  void frameReady();

 private:
  void ReadEvents();
  void SetOpenState(PlayerOpenState state);
  void Command(std::initializer_list<const char*> args);
  double DoubleProperty(const char* name) const;
  qint64 IntProperty(const char* name) const;

  mpv_handle* m_mpv = nullptr;
  mpv_render_context* m_render = nullptr;
  QString m_fileName;
  PlayerOpenState m_openState = PlayerOpenState::Closed;
  bool m_paused = true;
  bool m_seeking = false;
  bool m_stepping = false;
  bool m_awaitingFirstFrame = false;
  double m_firstFrameTime = 0;
  double m_stepFrom = 0;
  bool m_eventsQueued = false;
};
