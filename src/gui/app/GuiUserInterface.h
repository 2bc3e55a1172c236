#pragma once

#include <QPointer>
#include <QWidget>

#include "exec/UserInterface.h"

// The window's side of the user interface: real message boxes and the sound events.
class TGuiUserInterface : public TUserInterface {
 public:
  void SetParentWindow(QWidget* window) { m_parent = window; }

  TDialogResult ShowDialog(const TDialogRequest& request) override;
  void PlaySoundCode(int code) override;
  void PlaySoundName(const QString& name) override;
  void StopSound() override;
  QString ChooseExistingFile(const QString& title, const QString& startFolder,
                             const QString& filter) override;

  // Opens a folder in the desktop's file manager.
  static bool OpenFolder(const QString& folder);

 private:
  QPointer<QWidget> m_parent;
};
