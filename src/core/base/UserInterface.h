#pragma once

#include <QFlags>
#include <QList>
#include <QPair>
#include <QString>

// Everything the core needs from a person goes through this interface: message boxes,
// questions, and sounds. The window implements it with real dialogs, corvida-cli with the
// terminal, and tests with a script. The core itself never opens a window.

enum class TMsgKind { Information, Warning, Error, Confirmation };

enum class TMsgButton { None = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8 };
Q_DECLARE_FLAGS(TMsgButtons, TMsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgButtons)

struct TDialogRequest {
  TMsgKind Kind = TMsgKind::Information;
  QString Text;  // already translated and filled
  TMsgButtons Buttons = TMsgButton::Ok;
  TMsgButton DefaultButton = TMsgButton::Ok;
  // When set, the box carries a "Don't show this message again" check box.
  bool ShowDoNotShowAgain = false;
  // Name of a help page the box links to, empty for none.
  QString HelpPage;
  // Captions that replace the standard ones of some buttons ("Locate...", "Remove").
  QList<QPair<TMsgButton, QString>> ButtonTexts;
};

struct TDialogResult {
  TMsgButton Button = TMsgButton::Ok;
  bool DoNotShowAgain = false;
};

class TUserInterface {
 public:
  virtual ~TUserInterface() = default;

  virtual TDialogResult ShowDialog(const TDialogRequest& request) = 0;
  // Sound codes are those of the sound events; 0 plays nothing.
  virtual void PlaySoundCode(int code) = 0;
  virtual void PlaySoundName(const QString& name) = 0;
  virtual void StopSound() = 0;
  // An existing file the person picks (such as the new place of a moved MPEG file), starting
  // in `startFolder`. Empty when cancelled or when nobody is there to pick one.
  virtual QString ChooseExistingFile(const QString& /*title*/, const QString& /*startFolder*/,
                                     const QString& /*filter*/) {
    return {};
  }

  // Shorthands over ShowDialog.
  void ShowMessage(TMsgKind kind, const QString& text);
  TMsgButton Ask(TMsgKind kind, const QString& text, TMsgButtons buttons, TMsgButton defaultButton);
};

// A silent interface: every box is answered with its default button and nothing plays.
// Used until the window or the command line installs its own.
class TSilentUserInterface : public TUserInterface {
 public:
  TDialogResult ShowDialog(const TDialogRequest& request) override;
  void PlaySoundCode(int) override {}
  void PlaySoundName(const QString&) override {}
  void StopSound() override {}
};

// The process-wide interface; never null. Installing nullptr restores the silent one.
TUserInterface& UserInterface();
void SetUserInterface(TUserInterface* ui);
