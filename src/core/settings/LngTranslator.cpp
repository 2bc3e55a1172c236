/*
 * Connects Qt's translation call to the language service: one TLngTranslator, kept in g_bridge and
 * owned by the application object, answers QCoreApplication::translate from the loaded language
 * table. Install creates and installs it once; Reinstall registers it again after a language
 * switch so that Qt notifies every window.
 */
#include "settings/LngTranslator.h"

#include <QCoreApplication>
#include <QEvent>

#include "settings/Language.h"

namespace {

TLngTranslator* g_bridge = nullptr;

QString Unescaped(QString value) {
  value.replace(QLatin1Char('~'), QLatin1Char('\t'));
  value.replace(QLatin1Char('^'), QLatin1Char('\n'));
  return value;
}

}  // namespace

TLngTranslator::TLngTranslator(QObject* parent) : QTranslator(parent) {}

QString TLngTranslator::translate(const char* context, const char* sourceText,
                                  const char* disambiguation, int n) const {
  Q_UNUSED(n);
  // With the service off or uninitialised every text is left to Qt; n is ignored, so plural forms
  // get no handling of their own.
  if (!sourceText || !LanguageInitialised() || !LanguageEnabled()) return {};
  const QString english = QString::fromUtf8(sourceText);
  if (context && qstrcmp(context, CaptionContext) == 0 && disambiguation && *disambiguation) {
    const QString value = TranslationValue(QString::fromUtf8(disambiguation)).trimmed();
    if (!value.isEmpty()) return Unescaped(value);
  }
  const QString translated = TranslateMessage(english);
  // TranslateMessage hands back the English text when nothing is found, which becomes an empty
  // answer here.
  return translated == english ? QString() : translated;
}

void TLngTranslator::Install() {
  if (!g_bridge) Reinstall();
}

void TLngTranslator::Reinstall() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  if (!g_bridge) {
    g_bridge = new TLngTranslator(app);
  } else {
    // Taking the bridge out and installing it again is what makes Qt post a new LanguageChange.
    QCoreApplication::removeTranslator(g_bridge);
  }
  QCoreApplication::installTranslator(g_bridge);
  // Qt posts the change to each top-level window; they hear it now, not at the next turn
  // of the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

QString TranslatedCaption(const QString& controlName, const QString& english) {
  const QByteArray source = english.toUtf8();
  const QByteArray name = controlName.toUtf8();
  return QCoreApplication::translate(TLngTranslator::CaptionContext, source.constData(),
                                     name.isEmpty() ? nullptr : name.constData());
}
