#pragma once

#include <QTranslator>

// Puts the language files behind Qt's own translation call, so that a language switch
// reaches every window through QEvent::LanguageChange and each page translates itself in
// its changeEvent.
//
// Context "Translations" stands for a control caption: the disambiguation names the control
// (its object name, which is the name the language files use) and the source text is its
// English caption. The control's "Translations" entry wins; without one the English caption
// is looked up in "Messages", as every other context is. A text without a translation gives
// an empty answer, so that Qt's own translators (and in the end the English text) apply.
class TLngTranslator : public QTranslator {
  Q_OBJECT

 public:
  static constexpr const char* CaptionContext = "Translations";

  explicit TLngTranslator(QObject* parent = nullptr);

  QString translate(const char* context, const char* sourceText,
                    const char* disambiguation = nullptr, int n = -1) const override;
  // Never empty: Qt skips empty translators and sends no LanguageChange for them.
  bool isEmpty() const override { return false; }

  // Installs the one bridge in the application, once; later calls do nothing.
  static void Install();
  // Installs the bridge again after the language service changed language: Qt then sends
  // LanguageChange to every window. The change is delivered before this returns.
  static void Reinstall();
};

// A control's caption in the current language: its "Translations" entry by object name,
// else the English caption's translation. Goes through Qt's translation call.
QString TranslatedCaption(const QString& controlName, const QString& english);
