/*
 * Drives one libmpv instance from Qt. The constructor sets options for exact seeking and for
 * opening paused, and commands are sent asynchronously, so every call returns at once. mpv's
 * wakeup callback runs on an mpv thread and queues ReadEvents onto the player's thread. ReadEvents
 * drains the events and turns them into the open state, the pause flag, seek and step completion,
 * and the signals. m_firstFrameTime, set when the first picture after a load appears, is the
 * origin of frame numbers in CurrentFrame and SetCurrentFrame.
 */
#include "player/MediaPlayer.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <clocale>
#include <cmath>

namespace {

// Reply ids passed to mpv_observe_property; ReadEvents tells property changes apart by
// event->reply_userdata. Starting at 1 keeps them apart from the 0 that Command uses for its
// asynchronous replies.
enum ObservedProperty : uint64_t { TimePos = 1, PauseFlag, EofReached };

}  // namespace

TMediaPlayer::TMediaPlayer(const TMediaPlayerOptions& options, QObject* parent) : QObject(parent) {
  // libmpv refuses to start unless numbers are formatted the C way.
  std::setlocale(LC_NUMERIC, "C");
  m_mpv = mpv_create();
  // When mpv_create fails, m_mpv stays null, every method that checks it does nothing, and
  // IsUsable reports false.
  if (!m_mpv) return;
  const auto set = [this](const char* name, const QString& value) {
    mpv_set_option_string(m_mpv, name, value.toUtf8().constData());
  };
  set("config", QStringLiteral("no"));
  set("terminal", QStringLiteral("no"));
  set("idle", QStringLiteral("yes"));
  set("input-default-bindings", QStringLiteral("no"));
  set("osc", QStringLiteral("no"));
  set("vo", options.VideoOutput);
  // An empty AudioOutput leaves "ao" unset.
  if (!options.AudioOutput.isEmpty()) set("ao", options.AudioOutput);
  // Exact seeks: decode from a point one second before the target so that the frame asked for is
  // shown, not the key frame before it; stay on the last frame at the end.
  set("hr-seek", QStringLiteral("yes"));
  set("hr-seek-demuxer-offset", QStringLiteral("1.0"));
  set("keep-open", QStringLiteral("yes"));
  set("pause", options.StartPaused ? QStringLiteral("yes") : QStringLiteral("no"));
  set("audio-display", QStringLiteral("no"));
  set("hwdec", QStringLiteral("no"));
  // A failed initialise destroys the handle and leaves the player unusable, as if creation had
  // failed.
  if (mpv_initialize(m_mpv) < 0) {
    mpv_terminate_destroy(m_mpv);
    m_mpv = nullptr;
    return;
  }
  // m_paused starts from the option rather than waiting for the first pause property event.
  m_paused = options.StartPaused;
  // Each observed property then arrives as MPV_EVENT_PROPERTY_CHANGE with its id as
  // reply_userdata.
  mpv_observe_property(m_mpv, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
  mpv_observe_property(m_mpv, PauseFlag, "pause", MPV_FORMAT_FLAG);
  mpv_observe_property(m_mpv, EofReached, "eof-reached", MPV_FORMAT_FLAG);
  // Messages at warning level and above arrive as MPV_EVENT_LOG_MESSAGE and are passed on as
  // warningRaised.
  mpv_request_log_messages(m_mpv, "warn");
  mpv_set_wakeup_callback(
      m_mpv,
      [](void* self) {
        // Called on one of mpv's threads: the events are read on the player's own thread.
        auto* player = static_cast<TMediaPlayer*>(self);
        QMetaObject::invokeMethod(
            player, [player] { player->ReadEvents(); }, Qt::QueuedConnection);
      },
      this);
}

// Removes the wakeup callback first so that no more ReadEvents calls are queued for this object.
// The render context is freed before mpv_terminate_destroy, as libmpv requires.
TMediaPlayer::~TMediaPlayer() {
  if (!m_mpv) return;
  mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
  FreeRenderContext();
  mpv_terminate_destroy(m_mpv);
}

mpv_render_context* TMediaPlayer::CreateRenderContext(mpv_render_param* params) {
  // A second call returns the existing context and ignores its params; the result is null when the
  // player is unusable.
  if (!m_mpv || m_render) return m_render;
  if (mpv_render_context_create(&m_render, m_mpv, params) < 0) {
    m_render = nullptr;
    return nullptr;
  }
  // Like the wakeup callback, this runs on an mpv thread, so frameReady is emitted through a
  // queued call on the player's thread.
  mpv_render_context_set_update_callback(
      m_render,
      [](void* self) {
        auto* player = static_cast<TMediaPlayer*>(self);
        QMetaObject::invokeMethod(
            player, [player] { emit player->frameReady(); }, Qt::QueuedConnection);
      },
      this);
  return m_render;
}

void TMediaPlayer::FreeRenderContext() {
  if (!m_render) return;
  // The callback is cleared before the context is freed so that no frameReady is queued for a
  // context that is gone.
  mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
  mpv_render_context_free(m_render);
  m_render = nullptr;
}

// mpv expects a null-terminated argv. The command is sent with reply id 0, and ReadEvents ignores
// its reply.
void TMediaPlayer::Command(std::initializer_list<const char*> args) {
  if (!m_mpv) return;
  std::vector<const char*> argv(args);
  argv.push_back(nullptr);
  mpv_command_async(m_mpv, 0, argv.data());
}

void TMediaPlayer::Open(const QString& path) {
  if (!m_mpv) return;
  // Until the first picture is shown, the state stays Opening and the frame origin is reset to 0.
  m_fileName = path;
  m_firstFrameTime = 0;
  SetOpenState(PlayerOpenState::Opening);
  // QFile::encodeName gives the path in the local 8-bit encoding for mpv.
  const QByteArray local = QFile::encodeName(path);
  // "replace" ends any file already playing. The stop END_FILE for that file is ignored while the
  // state is Opening.
  Command({"loadfile", local.constData(), "replace"});
}

void TMediaPlayer::Close() {
  if (!m_mpv) return;
  // Close sets Closed at once rather than waiting for mpv's END_FILE event.
  Command({"stop"});
  m_fileName.clear();
  SetOpenState(PlayerOpenState::Closed);
}

PlayerPlayState TMediaPlayer::PlayState() const {
  // While a file is still Opening, the state reads Stopped.
  if (!IsOpen()) return PlayerPlayState::Stopped;
  return m_paused ? PlayerPlayState::Paused : PlayerPlayState::Playing;
}

void TMediaPlayer::Play() {
  if (!IsOpen()) return;
  int no = 0;
  // Only asks mpv for the change; m_paused and playStateChanged follow when the pause property
  // event arrives.
  mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &no);
}

void TMediaPlayer::Pause() {
  if (!IsOpen()) return;
  int yes = 1;
  mpv_set_property(m_mpv, "pause", MPV_FORMAT_FLAG, &yes);
}

void TMediaPlayer::Stop() {
  Pause();
  SetPosition(0);
}

double TMediaPlayer::DoubleProperty(const char* name) const {
  double value = 0;
  if (!m_mpv || mpv_get_property(m_mpv, name, MPV_FORMAT_DOUBLE, &value) < 0) return 0;
  // A failed read and a non-finite value both give 0, for example a duration that is not yet
  // known.
  return std::isfinite(value) ? value : 0;
}

qint64 TMediaPlayer::IntProperty(const char* name) const {
  int64_t value = 0;
  if (!m_mpv || mpv_get_property(m_mpv, name, MPV_FORMAT_INT64, &value) < 0) return 0;
  return value;
}

double TMediaPlayer::Duration() const { return IsOpen() ? DoubleProperty("duration") : 0; }
double TMediaPlayer::Position() const { return IsOpen() ? DoubleProperty("time-pos") : 0; }
// Unlike DoubleProperty, this keeps an unknown value apart from a real 0.
std::optional<double> TMediaPlayer::StartTimeStamp() const {
  double value = 0;
  if (!IsOpen() || mpv_get_property(m_mpv, "demuxer-start-time", MPV_FORMAT_DOUBLE, &value) < 0 ||
      !std::isfinite(value))
    return std::nullopt;
  return value;
}
double TMediaPlayer::FrameRate() const { return IsOpen() ? DoubleProperty("container-fps") : 0; }
qint64 TMediaPlayer::FrameCount() const {
  return IsOpen() ? IntProperty("estimated-frame-count") : 0;
}
// Example: at 25 fps with the first frame at 0.04 s, a position of 1.04 s gives (1.04 - 0.04) * 25
// = frame 25.
qint64 TMediaPlayer::CurrentFrame() const {
  const double rate = FrameRate();
  if (!IsOpen() || rate <= 0) return 0;
  return qRound64((Position() - m_firstFrameTime) * rate);
}

void TMediaPlayer::SetPosition(double seconds) {
  if (!IsOpen()) return;
  m_seeking = true;
  // Negative targets become 0, and the time is printed with six decimals: 1.04 is sent as
  // "1.040000".
  const QByteArray target = QByteArray::number(seconds < 0 ? 0 : seconds, 'f', 6);
  // m_seeking makes the next PLAYBACK_RESTART emit positionChanged and seekFinished.
  Command({"seek", target.constData(), "absolute+exact"});
}

void TMediaPlayer::SetCurrentFrame(qint64 frame) {
  const double rate = FrameRate();
  // With an unknown rate, no seek is made. SetPosition itself checks that a file is open.
  if (rate <= 0) return;
  // The frame's own time: an exact seek shows the first frame from there on (within a few
  // milliseconds), that is this one.
  SetPosition(m_firstFrameTime + static_cast<double>(frame < 0 ? 0 : frame) / rate);
}

void TMediaPlayer::StepForward() {
  if (!IsOpen()) return;
  // A step forward decodes one more frame without a seek: it has landed when the time moves.
  m_stepping = true;
  // The starting time is compared against each later time-pos change in ReadEvents.
  m_stepFrom = Position();
  Command({"frame-step"});
}

void TMediaPlayer::StepBackward() {
  if (!IsOpen()) return;
  // Completion of the backward step is reported the same way as a seek, on the next playback
  // restart.
  m_seeking = true;
  Command({"frame-back-step"});
}

void TMediaPlayer::SetVolume(int hundredthsOfDb) {
  if (!m_mpv) return;
  // mpv's volume is a percentage of the amplitude.
  double percent = 100.0 * std::pow(10.0, double(hundredthsOfDb) / 2000.0);
  // At -4000 (-40 dB) or below, the volume is forced to silence instead of the 1 percent the
  // formula gives.
  if (hundredthsOfDb <= -4000) percent = 0;
  mpv_set_property(m_mpv, "volume", MPV_FORMAT_DOUBLE, &percent);
}

QImage TMediaPlayer::GrabFrame() const {
  if (!IsOpen()) return {};
  const char* args[] = {"screenshot-raw", "video", nullptr};
  mpv_node result;
  // When the command fails, the result is not filled in, so the function returns before freeing
  // it.
  if (mpv_command_ret(m_mpv, args, &result) < 0) return {};
  QImage image;
  if (result.format == MPV_FORMAT_NODE_MAP) {
    qint64 w = 0, h = 0, stride = 0;
    QByteArray format;
    const mpv_byte_array* data = nullptr;
    const mpv_node_list* map = result.u.list;
    for (int i = 0; i < map->num; ++i) {
      const QByteArray key(map->keys[i]);
      const mpv_node& v = map->values[i];
      if (key == "w" && v.format == MPV_FORMAT_INT64) w = v.u.int64;
      if (key == "h" && v.format == MPV_FORMAT_INT64) h = v.u.int64;
      if (key == "stride" && v.format == MPV_FORMAT_INT64) stride = v.u.int64;
      if (key == "format" && v.format == MPV_FORMAT_STRING) format = v.u.string;
      if (key == "data" && v.format == MPV_FORMAT_BYTE_ARRAY) data = v.u.ba;
    }
    // Accepts only bgr0 with consistent sizes: a stride of at least 4 bytes per pixel and at least
    // stride * h bytes of data. For example, 720 x 576 needs a stride of at least 2880 and at
    // least 1658880 bytes.
    if (data && format == "bgr0" && w > 0 && h > 0 && stride >= w * 4 &&
        qint64(data->size) >= stride * h) {
      // bgr0 in memory is Qt's RGB32 on a little-endian machine.
      image = QImage(static_cast<const uchar*>(data->data), int(w), int(h), int(stride),
                     QImage::Format_RGB32)
                  .copy();
    }
  }
  mpv_free_node_contents(&result);
  return image;
}

void TMediaPlayer::SetOpenState(PlayerOpenState state) {
  // Signals only on a real change of state.
  if (m_openState == state) return;
  m_openState = state;
  emit openStateChanged(state);
}

void TMediaPlayer::ReadEvents() {
  // A slot connected to a signal emitted here may delete the player; the QPointer then stops the
  // loop before m_mpv is touched.
  QPointer<TMediaPlayer> self(this);
  while (self && m_mpv) {
    // A timeout of 0 returns at once, with MPV_EVENT_NONE when the queue is empty. One wakeup may
    // stand for several events, so all of them are read.
    mpv_event* event = mpv_wait_event(m_mpv, 0);
    if (event->event_id == MPV_EVENT_NONE) break;
    switch (event->event_id) {
      // Only arms the wait; the state becomes Open on the following playback restart, once a
      // picture is shown.
      case MPV_EVENT_FILE_LOADED: m_awaitingFirstFrame = true; break;
      case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<mpv_event_end_file*>(event->data);
        // A file that failed to play closes the player and reports mpv's error code with its text.
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
          emit errorRaised(end->error, QString::fromUtf8(mpv_error_string(end->error)));
          m_fileName.clear();
          SetOpenState(PlayerOpenState::Closed);
        } else if (end->reason == MPV_END_FILE_REASON_STOP &&
                   m_openState != PlayerOpenState::Opening) {
          SetOpenState(PlayerOpenState::Closed);
        }
        break;
      }
      case MPV_EVENT_PLAYBACK_RESTART:
        if (m_awaitingFirstFrame) {
          // The first picture is shown: its time is where frame 0 stands (a program stream's
          // video often starts a little after its audio).
          m_awaitingFirstFrame = false;
          m_firstFrameTime = DoubleProperty("time-pos");
          SetOpenState(PlayerOpenState::Open);
          emit playStateChanged(PlayState());
          emit positionChanged(Position());
        } else if (m_seeking) {
          m_seeking = false;
          emit positionChanged(Position());
          emit seekFinished();
        }
        break;
      case MPV_EVENT_LOG_MESSAGE: {
        const auto* msg = static_cast<mpv_event_log_message*>(event->data);
        emit warningRaised(QString::fromUtf8(msg->prefix) + QStringLiteral(": ") +
                           QString::fromUtf8(msg->text).trimmed());
        break;
      }
      case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* prop = static_cast<mpv_event_property*>(event->data);
        if (event->reply_userdata == TimePos && prop->format == MPV_FORMAT_DOUBLE) {
          emit positionChanged(*static_cast<double*>(prop->data));
          // A forward step has landed when time-pos moves more than a microsecond from where it
          // began, unless a seek is also pending.
          if (m_stepping && !m_seeking &&
              std::abs(*static_cast<double*>(prop->data) - m_stepFrom) > 1e-6) {
            m_stepping = false;
            emit seekFinished();
          }
        }
        if (event->reply_userdata == PauseFlag && prop->format == MPV_FORMAT_FLAG) {
          // m_paused follows mpv only here, whether the change came from Play, Pause or mpv
          // itself.
          m_paused = *static_cast<int*>(prop->data) != 0;
          emit playStateChanged(PlayState());
        }
        // With keep-open, eof-reached turns true at the end and endReached is emitted; its change
        // back to false emits nothing.
        if (event->reply_userdata == EofReached && prop->format == MPV_FORMAT_FLAG &&
            *static_cast<int*>(prop->data) != 0)
          emit endReached();
        break;
      }
      default: break;
    }
  }
}
