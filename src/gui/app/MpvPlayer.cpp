#include "app/MpvPlayer.h"

#include <mpv/client.h>

#include <QFile>
#include <QTemporaryDir>
#include <clocale>

namespace {

// Plays through libmpv. The in-memory copy is written once to a private temporary file,
// which is what mpv reads; audio output that cannot open a device stays silent.
class TMpvSoundBackend : public TSoundBackend {
 public:
  ~TMpvSoundBackend() override {
    if (m_mpv) mpv_terminate_destroy(m_mpv);
  }

  void Play(const QString& name, const QByteArray& wav) override {
    if (!Init()) return;
    const QString path = m_dir.filePath(QString::number(qHash(name)) + QStringLiteral(".wav"));
    QFile file(path);
    if (!file.exists() || file.size() != wav.size()) {
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
      file.write(wav);
      file.close();
    }
    const QByteArray local = QFile::encodeName(path);
    const char* cmd[] = {"loadfile", local.constData(), "replace", nullptr};
    mpv_command_async(m_mpv, 0, cmd);
  }

  void Stop() override {
    if (!m_mpv) return;
    const char* cmd[] = {"stop", nullptr};
    mpv_command_async(m_mpv, 0, cmd);
  }

 private:
  bool Init() {
    if (m_mpv) return true;
    if (m_failed || !m_dir.isValid()) return false;
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    m_mpv = mpv_create();
    if (!m_mpv) {
      m_failed = true;
      return false;
    }
    mpv_set_option_string(m_mpv, "video", "no");
    mpv_set_option_string(m_mpv, "terminal", "no");
    mpv_set_option_string(m_mpv, "idle", "yes");
    mpv_set_option_string(m_mpv, "audio-display", "no");
    mpv_set_option_string(m_mpv, "config", "no");
    if (mpv_initialize(m_mpv) < 0) {
      mpv_terminate_destroy(m_mpv);
      m_mpv = nullptr;
      m_failed = true;
      return false;
    }
    return true;
  }

  mpv_handle* m_mpv = nullptr;
  bool m_failed = false;
  QTemporaryDir m_dir;
};

}  // namespace

std::unique_ptr<TSoundBackend> MakeMpvSoundBackend() {
  return std::make_unique<TMpvSoundBackend>();
}

bool MediaLibraryCanCreatePlayer() {
  // libmpv refuses to start unless numbers are formatted the C way.
  std::setlocale(LC_NUMERIC, "C");
  mpv_handle* player = mpv_create();
  if (!player) return false;
  mpv_set_option_string(player, "config", "no");
  mpv_set_option_string(player, "terminal", "no");
  mpv_set_option_string(player, "vo", "null");
  mpv_set_option_string(player, "ao", "null");
  mpv_set_option_string(player, "idle", "yes");
  const bool ok = mpv_initialize(player) >= 0;
  mpv_terminate_destroy(player);
  return ok;
}
