/*
 * Keeps the process-wide list of sound events, loads their WAV files, plays them through a
 * replaceable backend and mirrors their state in a settings store. Events are registered first;
 * AttachSettings declares their items and RegisterDefaults sets their defaults, so a store's Load
 * can fill them. ReadSettings then copies the stored switch, flags and files in and LoadAll reads
 * each file into memory; WriteSettings copies them back out. PlayByName needs the global switch,
 * the event's UseIt flag and loaded Content; with no backend installed, Backend creates a silent
 * one on first use.
 */
#include "settings/SoundItem.h"

#include <QFile>
#include <QFileInfo>

#include "base/Translate.h"
#include "platform/Folders.h"
#include "settings/Settings.h"

namespace {

struct EventDef {
  const char* name;
  const char* description;
  const char* file;
  bool use;
};

// This order is the registration order, hence the order of Items().
constexpr EventDef kEvents[] = {
    {"SndAuthoringSuccess", "Authoring Process Successful", "magic.wav", true},
    {"SndAuthoringFailure", "Authoring Process Unsuccessful", "siren.wav", true},
    {"SndSuccess", "Success", "success.wav", true},
    {"SndFailure", "Failure", "failure.wav", true},
    {"SndSeveralStillsEnded", "Generation of several MPEG stills ended", "done.wav", true},
    {"SndAddMpegEnded", "Addition of MPEG files ended", "finished.wav", false},
    {"SndDiscRequired", "A CD is required", "waiting.wav", true},
    {"SndEraseCdrwConfirm", "Erase CD-RW confirmation", "confirm.wav", true},
    {"SndPleaseConfirm", "Please confirm...", "question.wav", true},
    {"SndNewVersion", "A new version is available", "new version.wav", true},
    {"SndNoNewVersion", "No new version is available", "no new version.wav", true},
};

// Until the program installs its player, events play nothing.
class TSilentSoundBackend : public TSoundBackend {
 public:
  void Play(const QString&, const QByteArray&) override {}
  void Stop() override {}
  // Answers no without asking the system, so OutputAvailable reports no output until a real
  // backend is set, even on a machine with sound.
  bool OutputAvailable() const override { return false; }
};

}  // namespace

TSoundEvents::TSoundEvents() = default;
TSoundEvents::~TSoundEvents() = default;

// The folder is looked up once and each file name is appended directly to its text.
void TSoundEvents::RegisterStandardEvents() {
  const QString folder = Folders::DataSubFolder(QStringLiteral("Sounds"));
  for (const EventDef& e : kEvents) {
    Register(QString::fromLatin1(e.name), QString::fromLatin1(e.description),
             folder + QString::fromLatin1(e.file), e.use);
  }
}

// The new item starts with its current file and use equal to its defaults and no loaded Content; a
// name already present, ignoring case, is overwritten whole in its old place, losing its loaded
// sound and the user's choices.
void TSoundEvents::Register(const QString& name, const QString& description,
                            const QString& defaultFile, bool defaultUse) {
  TSoundItem item;
  item.Name = name;
  item.Description = description;
  item.DisplayedDescription = description;
  item.DefaultFileName = defaultFile;
  item.DefaultUse = defaultUse;
  item.FileName = defaultFile;
  item.UseIt = defaultUse;
  for (TSoundItem& existing : m_items) {
    if (existing.Name.compare(name, Qt::CaseInsensitive) == 0) {
      existing = item;
      return;
    }
  }
  m_items.append(item);
}

TSoundItem* TSoundEvents::Find(const QString& name) {
  for (TSoundItem& item : m_items) {
    if (item.Name.compare(name, Qt::CaseInsensitive) == 0) return &item;
  }
  return nullptr;
}

// Odd codes 5 to 17 give success; even codes 6 to 18, and 24, give failure. Example: 9 gives
// "SndSuccess", 24 "SndFailure", 0 or 25 "NoSnd", which PlayByName ignores.
QString TSoundEvents::NameForCode(int code) {
  switch (code) {
    case 1: return QStringLiteral("SndSeveralStillsEnded");
    case 2: return QStringLiteral("SndAddMpegEnded");
    case 3: return QStringLiteral("SndAuthoringSuccess");
    case 4: return QStringLiteral("SndAuthoringFailure");
    case 5:
    case 7:
    case 9:
    case 11:
    case 13:
    case 15:
    case 17: return QStringLiteral("SndSuccess");
    case 6:
    case 8:
    case 10:
    case 12:
    case 14:
    case 16:
    case 18:
    case 24: return QStringLiteral("SndFailure");
    case 19: return QStringLiteral("SndDiscRequired");
    case 20: return QStringLiteral("SndEraseCdrwConfirm");
    case 21: return QStringLiteral("SndPleaseConfirm");
    case 22: return QStringLiteral("SndNewVersion");
    case 23: return QStringLiteral("SndNoNewVersion");
    default: break;
  }
  return QStringLiteral("NoSnd");
}

// The backend is stopped before a loaded sound is dropped, and it is stopped as a whole, not only
// for this event. Content is cleared first, so a refused file never leaves the old sound behind:
// "Ding.WAV" that exists loads, "ding.mp3" clears FileName and UseIt.
bool TSoundEvents::AssignFile(const QString& name, const QString& fileName) {
  TSoundItem* item = Find(name);
  if (!item) return false;
  if (!item->Content.isEmpty()) Stop();
  item->Content.clear();
  const QString trimmed = fileName.trimmed();
  const QFileInfo info(trimmed);
  // A file that fails to open or reads zero bytes ends with empty Content and is refused like a
  // missing one.
  if (!trimmed.isEmpty() && info.isFile() && info.suffix().toLower() == QLatin1String("wav")) {
    QFile file(trimmed);
    if (file.open(QIODevice::ReadOnly)) item->Content = file.readAll();
  }
  if (item->Content.isEmpty()) {
    item->FileName.clear();
    item->UseIt = false;
    return false;
  }
  item->FileName = trimmed;
  return true;
}

// A flag cannot be on without a loaded sound.
void TSoundEvents::SetUseIt(const QString& name, bool use) {
  if (TSoundItem* item = Find(name)) item->UseIt = use && !item->Content.isEmpty();
}

// The flag is kept first because a refused file clears it; SetUseIt then restores it only where
// the sound loaded.
void TSoundEvents::LoadAll() {
  for (TSoundItem& item : m_items) {
    const bool use = item.UseIt;
    AssignFile(item.Name, item.FileName);
    SetUseIt(item.Name, use);
  }
}

// Loads nothing; LoadAll must follow, as ReadSettings does. Both fallback paths switch the event
// off, and a current file that is no usable WAV either is cleared.
void TSoundEvents::ReadEvent(const QString& name, bool useIt, const QString& storedFile) {
  TSoundItem* item = Find(name);
  if (!item) return;
  item->UseIt = useIt;
  const QString stored = storedFile.trimmed();
  auto usableWav = [](const QString& path) {
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.suffix().toLower() == QLatin1String("wav");
  };
  if (usableWav(stored)) {
    item->FileName = stored;
    return;
  }
  if (!usableWav(item->FileName)) item->FileName.clear();
  item->UseIt = false;
}

// Does nothing when unchanged; switching off stops whatever is playing.
void TSoundEvents::SetEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  if (!enabled) Stop();
}

// "NoSnd" is dropped before any lookup, even if an event of that name was registered.
void TSoundEvents::PlayByName(const QString& name) {
  if (!m_enabled || name.compare(QLatin1String("NoSnd"), Qt::CaseInsensitive) == 0) return;
  const TSoundItem* item = Find(name);
  if (!item || item->Content.isEmpty() || !item->UseIt) return;
  Backend().Play(item->Name, item->Content);
}

void TSoundEvents::PlayByCode(int code) { PlayByName(NameForCode(code)); }

// Ignores the use flag but still honours the global switch.
void TSoundEvents::PlayLoaded(const QString& name) {
  if (!m_enabled) return;
  const TSoundItem* item = Find(name);
  if (item && !item->Content.isEmpty()) Backend().Play(item->Name, item->Content);
}

// Does not create a backend when none is installed.
void TSoundEvents::Stop() {
  if (m_backend) m_backend->Stop();
}

void TSoundEvents::Translate() {
  for (TSoundItem& item : m_items) item.DisplayedDescription = Tr(item.Description);
}

namespace {
// Example: "SndSuccess" gives "SndSuccessUseIt" and "SndSuccessFile".
QString UseItName(const TSoundItem& item) { return item.Name + QStringLiteral("UseIt"); }
QString FileName(const TSoundItem& item) { return item.Name + QStringLiteral("File"); }
const QString kSoundsEnabled = QStringLiteral("SoundsEnabled");
}  // namespace

// Items are declared with file storage and no default; names already present keep their values.
void TSoundEvents::AttachSettings(TSettings& settings) const {
  for (const TSoundItem& item : m_items) {
    settings.Declare(UseItName(item), TSettingType::stBoolean);
    settings.Declare(FileName(item), TSettingType::stString);
  }
}

// The catalogue may already have declared "SoundsEnabled", so it is declared here only when
// missing; the default files are the full data-folder paths.
void TSoundEvents::RegisterDefaults(TSettings& settings) const {
  if (!settings.Find(kSoundsEnabled)) settings.Declare(kSoundsEnabled, TSettingType::stBoolean);
  settings.SetDefault(kSoundsEnabled, true);
  for (const TSoundItem& item : m_items) {
    settings.SetDefault(UseItName(item), item.DefaultUse);
    settings.SetDefault(FileName(item), item.DefaultFileName);
  }
}

// The switch is applied before the events; each event's stored values go through ReadEvent, then
// every file is loaded in one pass.
void TSoundEvents::ReadSettings(const TSettings& settings) {
  SetEnabled(settings.GetBool(kSoundsEnabled));
  for (qsizetype i = 0; i < m_items.size(); ++i) {
    const TSoundItem item = m_items[i];
    ReadEvent(item.Name, settings.GetBool(UseItName(item)), settings.GetString(FileName(item)));
  }
  LoadAll();
}

// The store's SetValue stores and notifies only for values that changed.
void TSoundEvents::WriteSettings(TSettings& settings) const {
  settings.SetValue(kSoundsEnabled, m_enabled);
  for (const TSoundItem& item : m_items) {
    settings.SetValue(UseItName(item), item.UseIt);
    settings.SetValue(FileName(item), item.FileName);
  }
}

void TSoundEvents::SetBackend(std::unique_ptr<TSoundBackend> backend) {
  m_backend = std::move(backend);
}

bool TSoundBackend::OutputAvailable() const { return SystemAudioOutputPresent(); }

// Looks for a server socket in the runtime folder, then for a server named in the environment,
// then reads at most 4096 bytes of the ALSA card list; a missing list means no output.
bool SystemAudioOutputPresent() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && (QFileInfo::exists(runtime + QStringLiteral("/pulse/native")) ||
                             QFileInfo::exists(runtime + QStringLiteral("/pipewire-0"))))
    return true;
  if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) return true;
  QFile cards(QStringLiteral("/proc/asound/cards"));
  if (!cards.open(QIODevice::ReadOnly)) return false;
  const QByteArray text = cards.read(4096).trimmed();
  return !text.isEmpty() && !text.contains("no soundcards");
}

bool TSoundEvents::OutputAvailable() { return Backend().OutputAvailable(); }

// Also recreates the silent backend after SetBackend(nullptr).
TSoundBackend& TSoundEvents::Backend() {
  if (!m_backend) m_backend = std::make_unique<TSilentSoundBackend>();
  return *m_backend;
}

// A function-local static, built on first call.
TSoundEvents& SoundEvents() {
  static TSoundEvents events;
  return events;
}
