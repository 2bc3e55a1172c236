/*
 * Runs the program from the command line to the end of the event loop. A second start only hands
 * its file to the running one and exits. The first start shows the splash, runs the start-up
 * checks, builds the main window, registers and loads the settings in a fixed order, then queues
 * the pending file for when the loop is idle. TCorvidaStartup holds that file, and later starts
 * replace it through Receive. After the loop returns, the language and sounds are written back and
 * the store saved.
 */
#include "app/CorvidaMain.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <exception>

#include "Version.h"
#include "app/CorvidaForm.h"
#include "app/GuiUserInterface.h"
#include "app/MpvPlayer.h"
#include "app/SplashDlg.h"
#include "exec/UserInterface.h"
#include "platform/Folders.h"
#include "platform/SingleInstance.h"
#include "platform/StartupTrace.h"
#include "settings/Language.h"
#include "settings/Settings.h"
#include "settings/SettingsCatalogue.h"
#include "settings/SoundItem.h"
#include "settings/Translate.h"
#include "startup/Startup.h"

namespace {

const QString kProgram = QStringLiteral(CORVIDA_PRODUCT_NAME);

// Shown only when another start could not hand its file over: the file would otherwise be
// lost without a word.
void ShowHandOverFailure(const TCommandLine& commandLine) {
  // A project takes precedence over an image, as in SetPending.
  const QString file = !commandLine.PendingProjectFile.isEmpty() ? commandLine.PendingProjectFile
                                                                 : commandLine.PendingImageFile;
  if (file.isEmpty()) return;
  UserInterface().ShowMessage(
      TMsgKind::Warning,
      FormatS(Tr(QStringLiteral("%s is already running but does not answer: \"%s\" could not be "
                                "handed over to it.")),
              {kProgram, file}));
}

}  // namespace

TCorvidaStartup::TCorvidaStartup(QObject* parent) : QObject(parent) {}

void TCorvidaStartup::SetPending(const QString& projectFile, const QString& imageFile) {
  PendingProjectFile = projectFile;
  // Only one of the two is kept: when a project is named, the image is cleared.
  PendingImageFile = projectFile.isEmpty() ? imageFile : QString();
}

void TCorvidaStartup::Receive(const QString& projectFile, const QString& imageFile) {
  SetPending(projectFile, imageFile);
  Trace(QStringLiteral("Pending file from another start: ") + projectFile + imageFile);
  // Emits the members after SetPending filtered them, so a project sent with an image arrives with
  // an empty image.
  emit PendingFileReceived(PendingProjectFile, PendingImageFile);
}

int RunCorvida(QApplication& app) {
  const TCommandLine commandLine = ParseCommandLine(app.arguments().mid(1));
  TGuiUserInterface ui;
  SetUserInterface(&ui);
  // Declared after ui, so it is destroyed first and the global pointer is cleared before ui goes
  // away, on every return path.
  struct TRestoreInterface {
    ~TRestoreInterface() { SetUserInterface(nullptr); }
  } restoreInterface;

  TSingleInstance instance;
  // Another instance holds the claim: the language is loaded only so the failure message is
  // translated, and the exit code is 0 either way.
  if (!instance.Claim()) {
    InitStartupLanguage(Folders::SettingsFilePath());
    if (!instance.HandOver(commandLine)) ShowHandOverFailure(commandLine);
    return 0;
  }

  TCorvidaStartup startupState;
  startupState.SetPending(commandLine.PendingProjectFile, commandLine.PendingImageFile);
  QObject::connect(&instance, &TSingleInstance::FileReceived, &startupState,
                   &TCorvidaStartup::Receive);

  auto* splash = new TSplashDlg;
  splash->ShowFaded();
  // Messages during start-up are parented to the splash until the main window exists.
  ui.SetParentWindow(splash);

  TStartup startup;
  startup.Environment.CanCreatePlayer = MediaLibraryCanCreatePlayer;
  startup.OnSplashText = [splash](const QString& text) { splash->SetText(text); };
  startup.OnSplashDot = [splash] { splash->AddDot(); };
  // A failed start-up deletes the splash and ends with 1 without saving any settings.
  if (!startup.Run(commandLine)) {
    Trace(QStringLiteral("Start-up ended"));
    splash->hide();
    delete splash;
    return 1;
  }

  QApplication::setApplicationDisplayName(kProgram);
  Trace(QStringLiteral("Forms creation."));
  splash->SetText(Tr(QStringLiteral("Objects creation")));
  TCorvidaForm window;
  Trace(QStringLiteral("Forms creation done!"));

  // The page cycle: the catalogue and the sounds register their defaults, then the window
  // registers its own, loads the store and reads the values.
  splash->SetText(Tr(QStringLiteral("Initialization")));
  TSettings& settings = GuiSettings();
  DeclareCorvidaSettings(settings);
  SoundEvents().SetBackend(MakeMpvSoundBackend());
  SoundEvents().RegisterStandardEvents();
  SoundEvents().Translate();
  SoundEvents().AttachSettings(settings);
  splash->SetText(Tr(QStringLiteral("Default settings")));
  settings.SetDefault(QStringLiteral("Language"), LanguageDisplayName());
  SoundEvents().RegisterDefaults(settings);
  splash->SetText(Tr(QStringLiteral("User settings")));
  window.StartUp();
  SoundEvents().ReadSettings(settings);
  splash->SetText(Tr(QStringLiteral("Finalizing")));

  QObject::connect(&startupState, &TCorvidaStartup::PendingFileReceived, &window,
                   [&window](const QString& project, const QString& image) {
                     window.OpenPendingFile(project, image);
                   });
  {
    const QString project = startupState.PendingProjectFile;
    const QString image = startupState.PendingImageFile;
    // A zero delay runs the commands once the event loop is going, after the window is shown; the
    // names are copied now, and files received later go through the connection above instead.
    QTimer::singleShot(0, &window,
                       [&window, project, image] { window.RunCommandsAtStart(project, image); });
  }
  QObject::connect(&instance, &TSingleInstance::ActivationRequested, &window, [&window] {
    window.showNormal();
    window.raise();
    window.activateWindow();
  });

  // Dialogs from here on belong to the main window; switched before the splash is deleted.
  ui.SetParentWindow(&window);
  splash->hide();
  delete splash;
  window.show();

  int code = 0;
  try {
    code = app.exec();
  } catch (const std::exception& error) {
    QMessageBox::information(
        nullptr, kProgram,
        QStringLiteral("Application.Run Exception:\n") + QString::fromLocal8Bit(error.what()));
    // An exception escaping the loop ends with 1 and skips saving the settings.
    return 1;
  }

  // Reached only when the event loop ends normally.
  settings.SetValue(QStringLiteral("Language"), LanguageDisplayName());
  SoundEvents().WriteSettings(settings);
  settings.Save();
  return code;
}
