#pragma once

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

  // Control names whose captions the language service translates.
  QStringList TranslatedNames;

 protected:
  TSettings* m_store = nullptr;

 private:
  bool m_hidden = true;
};
