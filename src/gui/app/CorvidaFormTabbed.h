#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class TSettings;

// Base of every page shown inside a tab of the main window (or undocked into a window of its
// own). The main window drives the cycle: ResetPage, AttachSettings, RegisterDefaults, then
// after the store is loaded ReadSettings; WriteSettings whenever the preferences are saved.
class TCorvidaTabbedForm : public QWidget {
  Q_OBJECT

 public:
  explicit TCorvidaTabbedForm(QWidget* parent = nullptr);

  virtual void PlaceUndocked();
  virtual void EmbeddedChanged(bool embedded) { Q_UNUSED(embedded); }
  virtual void PageShow() {}
  virtual void PageHide() {}
  virtual void Translate();
  virtual void AttachSettings(TSettings* store) { m_store = store; }
  virtual void ReadSettings() {}
  virtual void WriteSettings() {}
  virtual void RegisterDefaults() {}
  virtual void SetPageEnabled(bool enabled) { setEnabled(enabled); }
  virtual void ResetPage() {}

  // Keeps PageShow and PageHide in step with the displayed tab.
  void SetDisplayed(bool displayed);
  bool IsHiddenPage() const { return m_hidden; }

 protected:
  // Sets a button's or a label's caption from its English text and keeps that text, so that
  // Translate can set it again in whatever language is current.
  void SetCaption(QWidget* control, const QString& english);

  TSettings* m_store = nullptr;

 private:
  bool m_hidden = true;
  QList<QPair<QPointer<QWidget>, QString>> m_captions;
};
