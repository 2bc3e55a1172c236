#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "exec/CommandInterface.h"
#include "exec/UserInterface.h"

// Paths the tests need.
QString TestDataPath(const QString& relative = {});
QString ConsoleHelperPath();
// A file of the test media (tests/media/make-media.sh), made by the "make_media" test; a test
// that uses them declares MEDIA in corvida_add_test.
QString TestMediaPath(const QString& name = {});

// A VCD 2.0 description for the image builder alone: one motion video per source, each with
// a second chapter at chapterSeconds when given ("1.500").
QString BuilderDescription(const QStringList& sources,
                           const QString& volume = QStringLiteral("TEST"),
                           const QString& chapterSeconds = {});

// A "Command Lines" memo that keeps what the commands wrote into it.
class TRecordingMemo : public TCommandMemo {
 public:
  QStringList lines;
  int LineCount() const override { return static_cast<int>(lines.size()); }
  void Clear() override { lines.clear(); }
  void AddLine(const QString& line) override { lines << line; }
  void ScrollToEnd() override {}
};

// Answers dialogs from a script and records every request and sound, so that a test can
// check exactly which boxes a run showed.
class TScriptedUserInterface : public TUserInterface {
 public:
  TScriptedUserInterface();
  ~TScriptedUserInterface() override;

  // Answers given in order; when none is left, the request's default button is used.
  QList<TMsgButton> Answers;
  QList<bool> DoNotShowAnswers;
  // Files "picked" in order when the core asks for one; empty (cancelled) when none is left.
  QStringList ChosenFiles;
  QStringList FileRequests;

  QList<TDialogRequest> Requests;
  QList<int> SoundCodes;
  QStringList SoundNames;
  int StopSoundCalls = 0;

  TDialogResult ShowDialog(const TDialogRequest& request) override;
  void PlaySoundCode(int code) override;
  void PlaySoundName(const QString& name) override;
  void StopSound() override;
  QString ChooseExistingFile(const QString& title, const QString& startFolder,
                             const QString& filter) override;
};

// A small tmpfs mounted in a temporary folder, for saves on a full disk. Mounting needs root:
// Mounted() is false otherwise and the test skips.
class TSmallDisk {
 public:
  explicit TSmallDisk(int kibibytes = 64);
  ~TSmallDisk();
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;

  bool Mounted() const { return m_mounted; }
  QString Path(const QString& name = {}) const;
  // Fills the disk with a filler file until at most `leave` bytes are free.
  void Fill(qint64 leave = 0);

 private:
  QString m_path;
  bool m_mounted = false;
};
