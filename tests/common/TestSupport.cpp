#include "TestSupport.h"

QString TestDataPath(const QString& relative) {
  QString path = QStringLiteral(CORVIDA_TEST_DATA_DIR);
  if (!relative.isEmpty()) path += QLatin1Char('/') + relative;
  return path;
}

QString ConsoleHelperPath() { return QStringLiteral(CORVIDA_CONSOLE_HELPER); }

QString TestMediaPath(const QString& name) {
  QString path = QStringLiteral(CORVIDA_TEST_MEDIA_DIR);
  if (!name.isEmpty()) path += QLatin1Char('/') + name;
  return path;
}

TScriptedUserInterface::TScriptedUserInterface() { SetUserInterface(this); }

TScriptedUserInterface::~TScriptedUserInterface() { SetUserInterface(nullptr); }

TDialogResult TScriptedUserInterface::ShowDialog(const TDialogRequest& request) {
  Requests.append(request);
  TDialogResult result;
  result.Button = Answers.isEmpty() ? request.DefaultButton : Answers.takeFirst();
  result.DoNotShowAgain = DoNotShowAnswers.isEmpty() ? false : DoNotShowAnswers.takeFirst();
  return result;
}

void TScriptedUserInterface::PlaySoundCode(int code) { SoundCodes.append(code); }

void TScriptedUserInterface::PlaySoundName(const QString& name) { SoundNames.append(name); }

void TScriptedUserInterface::StopSound() { ++StopSoundCalls; }
