#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class TSettings;

// A named sound event: a moment the program marks with a short WAV sound.
struct TSoundItem {
  QString Name;                  // the key, e.g. "SndSuccess"
  QString Description;           // as registered, English
  QString DisplayedDescription;  // its translation
  QString DefaultFileName;       // full path of the shipped sound
  bool DefaultUse = true;
  QString FileName;  // full path, empty for none
  bool UseIt = false;
  QByteArray Content;  // the whole file, empty when no sound is loaded
};

// Plays WAV data asynchronously; starting a sound stops the one playing. A machine without
// an audio device plays nothing.
class TSoundBackend {
 public:
  virtual ~TSoundBackend() = default;
  virtual void Play(const QString& name, const QByteArray& wav) = 0;
  virtual void Stop() = 0;
  // Whether played sounds can be heard at all: the base asks the system for a sound server or
  // a sound card; a backend that plays nothing says no.
  virtual bool OutputAvailable() const;
};

// Whether this machine has a sound server (PulseAudio or PipeWire) or an ALSA sound card.
bool SystemAudioOutputPresent();

// The process-wide list of sound events.
class TSoundEvents {
 public:
  TSoundEvents();
  ~TSoundEvents();

  // Registers the program's events in their list order, with their default files in the
  // data folder's "Sounds".
  void RegisterStandardEvents();
  // Registering a name already in the list replaces the older event.
  void Register(const QString& name, const QString& description, const QString& defaultFile,
                bool defaultUse);

  const QList<TSoundItem>& Items() const { return m_items; }
  TSoundItem* Find(const QString& name);

  // Sound code to event name; "NoSnd" for 0 and for codes that stand for nothing.
  static QString NameForCode(int code);

  // Assigns a file to an event: accepted when it exists and its extension is ".wav" (any
  // case); the file is then loaded whole. A refused name or an empty file clears the event's
  // file and switches it off. Returns whether a sound is loaded.
  bool AssignFile(const QString& name, const QString& fileName);
  // The flag becomes on only when asked for and a sound is loaded.
  void SetUseIt(const QString& name, bool use);
  // Assigns every event its file again and applies its use flag.
  void LoadAll();
  // Reading one event's stored values: an unusable stored file falls back to the current
  // (default) file when that exists, and switches the event off.
  void ReadEvent(const QString& name, bool useIt, const QString& storedFile);

  void SetEnabled(bool enabled);
  bool Enabled() const { return m_enabled; }

  void PlayByName(const QString& name);
  void PlayByCode(int code);
  // Plays an event's loaded sound whatever its use flag (the settings page's play button).
  void PlayLoaded(const QString& name);
  void Stop();
  // Whether sounds can be heard here; without an output they are silent, never an error.
  bool OutputAvailable();

  // Sets every displayed description from the translation service.
  void Translate();

  // The events' settings in a store: "SoundsEnabled" and, for every event, its name + "UseIt"
  // (Boolean) and its name + "File" (text). Attaching declares the event items; registering
  // the defaults sets "SoundsEnabled" true and every event's default use and file; reading
  // applies "SoundsEnabled" and every event's stored values, then loads every sound;
  // writing stores the switch and every event's two values.
  void AttachSettings(TSettings& settings) const;
  void RegisterDefaults(TSettings& settings) const;
  void ReadSettings(const TSettings& settings);
  void WriteSettings(TSettings& settings) const;

  // Replaces the playing service: the window installs its media player, tests a recorder;
  // nullptr restores the default, which plays nothing.
  void SetBackend(std::unique_ptr<TSoundBackend> backend);

 private:
  TSoundBackend& Backend();

  QList<TSoundItem> m_items;
  bool m_enabled = true;
  std::unique_ptr<TSoundBackend> m_backend;
};

TSoundEvents& SoundEvents();
