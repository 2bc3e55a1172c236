#pragma once

#include <functional>

#include "exec/UserInterface.h"

// The terminal's side of the user interface: boxes are printed on standard error in plain
// words; questions are asked on a terminal, answered "yes" under --yes, and answered "no"
// when nobody is there to answer.
class TCliUserInterface : public TUserInterface {
 public:
  bool AssumeYes = false;
  bool Interactive = false;
  // Error boxes shown so far: a command that goes on after a refusal (a folder scan that
  // skips a file) fails at its end all the same.
  int ErrorsShown = 0;
  // Called before a box is printed: ends a progress line left on the terminal.
  std::function<void()> BeforeOutput;

  TDialogResult ShowDialog(const TDialogRequest& request) override;
  void PlaySoundCode(int) override {}
  void PlaySoundName(const QString&) override {}
  void StopSound() override {}

  // A message as the terminal shows it: carriage returns become line breaks, runs of blanks
  // at line ends go, empty lines at both ends go.
  static QString PlainText(const QString& text);
  // The command line's words where a text of the core points at the window (a help link, a
  // page, a check box) or quotes a tool's raw message: what to do here instead.
  static QString ConsoleWording(const QString& text);
};
