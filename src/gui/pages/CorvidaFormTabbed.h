#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <initializer_list>
#include <utility>

class QAction;
class TSettings;

// Base of every page shown inside a tab of the main window (or undocked into a window of its
// own), and the one interface through which the shell drives its pages. The shell keeps a
// list of them and runs the cycle in loops: ResetPage, AttachSettings, RegisterDefaults,
// then after the store is loaded ReadSettings; WriteSettings whenever the preferences are
// saved; SetPageEnabled around runs; ExpertModeChanged when the mode flips. A language
// switch reaches the page as QEvent::LanguageChange and calls Translate.
class TCorvidaTabbedForm : public QWidget {
  Q_OBJECT

 public:
  explicit TCorvidaTabbedForm(QWidget* parent = nullptr);

  // The English caption of the tab that holds the page.
  virtual QString TabCaption() const = 0;

  // Places the window holding the undocked page (the base centres it on the screen).
  virtual void PlaceUndocked();
  virtual void EmbeddedChanged(bool embedded) { Q_UNUSED(embedded); }
  virtual void PageShow() {}
  virtual void PageHide() {}
  // Sets every caption again in the current language (the base does the captions given to
  // SetCaption).
  virtual void Translate();
  virtual void AttachSettings(TSettings* store) { m_store = store; }
  virtual void ReadSettings() {}
  virtual void WriteSettings() {}
  virtual void RegisterDefaults() {}
  virtual void SetPageEnabled(bool enabled) { setEnabled(enabled); }
  virtual void ResetPage() {}
  virtual void ExpertModeChanged(bool expert) { Q_UNUSED(expert); }

  // Keeps PageShow and PageHide in step with the displayed tab.
  void SetDisplayed(bool displayed);
  bool IsHiddenPage() const { return m_hidden; }

 protected:
  void changeEvent(QEvent* event) override;

  // Sets a control's caption (button, label, check box, action) from its English text and
  // keeps that text, so that Translate can set it again in whatever language is current. The
  // control's object name is its key in the language files' "Translations".
  void SetCaption(QObject* control, const QString& english);

  // Declares the page's own settings (kept in the INI file) with their defaults; each takes
  // its default's type (boolean, integer, text). A setting the store does not know is
  // neither read nor saved.
  void DeclareSettings(std::initializer_list<std::pair<const char*, QVariant>> defaults);

  TSettings* m_store = nullptr;

 private:
  bool m_hidden = true;
  QList<QPair<QPointer<QObject>, QString>> m_captions;
};

// The caption of a control in the current language (see TranslatedCaption).
QString CaptionOf(const QObject* control, const QString& english);
