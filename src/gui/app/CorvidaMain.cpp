#include "app/CorvidaMain.h"

#include <QApplication>

#include "app/GuiUserInterface.h"
#include "app/MainWindow.h"
#include "exec/UserInterface.h"

int RunCorvida(QApplication& app) {
  TGuiUserInterface ui;
  SetUserInterface(&ui);
  TMainWindow window;
  ui.SetParentWindow(&window);
  window.show();
  const int code = app.exec();
  SetUserInterface(nullptr);
  return code;
}
