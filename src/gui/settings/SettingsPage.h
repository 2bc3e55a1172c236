#pragma once

#include <QVariant>

#include "pages/CorvidaFormTabbed.h"

class QCheckBox;

// What the main window tells the settings dialog about the tree it may show.
struct TSettingsTreeFlags {
  bool DevicesFound = true;
  bool ExpertMode = false;
};

// Base of the pages of the settings dialog. Each page is an embedded form like the window's
// own pages: the shell drives it through the same cycle (defaults, read, write, enabling,
// language); the dialog only shows it under a node of its tree. A page's controls are the
// live state that the rest of the program reads, so a change takes effect at once.
class TSettingsPage : public TCorvidaTabbedForm {
  Q_OBJECT

 public:
  using TCorvidaTabbedForm::TCorvidaTabbedForm;

  // The English text of the page's node in the tree.
  virtual QString NodeCaption() const = 0;
  // The language files' key of the page title; empty when the title is the translated
  // TabCaption itself.
  virtual QString TitleKey() const { return {}; }
  // The object name of the page whose node holds this one, empty for a top-level node.
  virtual QString ParentPageName() const { return {}; }
  // Whether the page has a node under the given flags.
  virtual bool PresentInTree(const TSettingsTreeFlags& flags) const {
    Q_UNUSED(flags);
    return true;
  }

  // The title shown above the page: the translated caption, trimmed.
  QString Title() const;

  // The bound boxes: their defaults, reading and writing (pages add their own after these).
  void RegisterDefaults() override;
  void ReadSettings() override;
  void WriteSettings() override;

 protected:
  // Binds a check box to a Boolean setting of the settings file: the page registers its
  // default, reads and writes it, and every click reaches the store at once, so that what
  // reads the store sees the change without waiting for the next save.
  void BindBox(QCheckBox* box, const QString& key, bool defaultValue);
  // A check box whose caption wraps within the page's width (the dialog's fonts grow with it,
  // so a long caption would never fit on one line): the box and a label beside it, which
  // carries the box's name (its key in the language files) and toggles the box when clicked.
  QCheckBox* AddWrappedBox(QWidget* holder, const QString& name, const QString& english);
  // Stores a value at once (the page's state is live).
  void StoreNow(const QString& key, const QVariant& value);

 private:
  struct TBoundBox {
    QCheckBox* Box;
    QString Key;
    bool Default;
  };
  QList<TBoundBox> m_boxes;
};
