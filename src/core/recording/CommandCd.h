#pragma once

#include <memory>

#include "exec/CommandGui2Console.h"
#include "recording/CdrDaoLineFilter.h"
#include "recording/CdrDaoSettings.h"

class TSettings;

// The base of the commands that run cdrdao: the executable (the system's cdrdao, found at
// start-up or along PATH), the working folder, the shared line rules and progress phrases.
// cdrdao runs with the inherited environment; a command without drive options, or whose
// parameters lack what it needs, gets no arguments (cdrdao then prints its usage and fails).
class TCommandCd : public TCommandGui2Console {
  Q_OBJECT

 public:
  // Command kinds of the cdrdao commands.
  enum Kind { Scan = 5, Blank = 6, DiscInfo = 7, Read = 8, Write = 9, Unlock = 10 };

  TCommandCd(QObject* owner, std::shared_ptr<TCdrDaoParam> parameter,
             std::shared_ptr<const TCdrDaoSettings> settings, TOptions options);

  // The cdrdao the commands run: the one start-up accepted, else the first along PATH.
  static QString CdrdaoExecutable();
  // How long a run of each kind may stay silent (no line, no progress) before it is taken
  // for hung and stopped; 0 for no watchdog. Set from the settings (ApplyHangSettings).
  static int HangSecondsFor(Kind kind);
  // Reads the watchdog settings: CdScanHangSeconds, DiscInfoHangSeconds, BlankHangSeconds,
  // ReadCdHangSeconds, WriteHangSeconds, UnlockHangSeconds.
  static void ApplyHangSettings(const TSettings& settings);

  QString GetExecutable() override;
  QString GetWorkingDirectory() override;
  void Prepare(bool& ok) override;
  void FilterLine(QString& line) override;
  QString TransformText(const QString& text) override;

  const TCdrDaoLineFilter& LineFilter() const { return m_filter; }

 protected:
  // The command's kind, and with it its watchdog.
  void SetKind(Kind kind);
  // The shared rules, then nothing else: derived filters call this at their place.
  void CommonFilter(QString& line);
  // Folder cdrdao runs in; the image's folder for a write (names in cue and toc files
  // resolve from there), the user's home folder otherwise.
  virtual QString WorkingFolder() const;
  bool HasArguments() const;
  // "VERB -v 2 --device NODE [--driver NAME]" for the writer or the reader; empty when cdrdao
  // is not to be started or no such drive is chosen.
  QStringList DriveCommand(const QString& verb, bool fromWriter) const;

  std::shared_ptr<TCdrDaoParam> m_cdParam;
  std::shared_ptr<const TCdrDaoSettings> m_settings;
  TCdrDaoLineFilter m_filter;
};
