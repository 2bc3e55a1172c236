/*
 * Applies a language's "Translations" entries to the named controls of a window through Qt
 * properties. For each name, TranslateWindow builds a control path and a property, finds the
 * control by object name, and maps the language-file property name to a Qt property. It then
 * writes the text through WriteProperty. A hash shared by every call keeps the first non-empty
 * value read for each path, and an empty translation falls back to that value. The language must
 * be initialised first; SyncToolkitTexts runs even when the window is null.
 */
#include "app/TranslateWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMetaProperty>
#include <QWidget>

#include "exec/UserInterface.h"
#include "settings/Language.h"

namespace {

// Control path (lower case) -> its English value when first seen.
QHash<QString, QString>& SavedCaptions() {
  // Function-local static, built on first use and shared by every window and every call. Its keys
  // are lower-cased paths, so names differ only by case map to one entry.
  static QHash<QString, QString> saved;
  return saved;
}

// Looks at the window itself first, then at every descendant, since findChildren searches
// recursively. The first object whose name matches, ignoring case, wins, and later duplicates are
// never reached. Returns null when nothing matches.
QObject* FindControl(QWidget* window, const QString& name) {
  if (window->objectName().compare(name, Qt::CaseInsensitive) == 0) return window;
  const QList<QObject*> children = window->findChildren<QObject*>();
  for (QObject* child : children) {
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
  }
  return nullptr;
}

// The Qt property a property name of the language files stands for.
QByteArray QtProperty(QObject* control, const QString& property) {
  // "Caption" is resolved by control type: group boxes and menus take "title", top-level widgets
  // other than labels take "windowTitle", and anything else takes "text". Other names are matched
  // case-insensitively against the declared properties, so "tooltip" becomes "toolTip". An unknown
  // name passes through unchanged and is later dropped by WriteProperty.
  const QString p = property.toLower();
  if (p == QLatin1String("caption")) {
    if (qobject_cast<QGroupBox*>(control) || qobject_cast<QMenu*>(control)) return "title";
    if (auto* widget = qobject_cast<QWidget*>(control);
        widget && widget->isWindow() && !qobject_cast<QLabel*>(control))
      return "windowTitle";
    return "text";
  }
  if (p == QLatin1String("hint")) return "toolTip";
  // "Items" and "Lines" both become the pseudo-property "items", which ReadProperty and
  // WriteProperty handle specially for combo boxes.
  if (p == QLatin1String("items") || p == QLatin1String("lines")) return "items";
  const QMetaObject* meta = control->metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) {
    if (QLatin1String(meta->property(i).name()).compare(property, Qt::CaseInsensitive) == 0)
      return meta->property(i).name();
  }
  return property.toLatin1();
}

// Splits on commas and trims each entry. Only a trailing empty entry is dropped: "a, b," gives [a,
// b], while "a,,b" keeps its empty middle entry.
QStringList SplitItems(const QString& value) {
  QStringList items = value.split(QLatin1Char(','));
  for (QString& item : items) item = item.trimmed();
  if (!items.isEmpty() && items.last().isEmpty()) items.removeLast();
  return items;
}

// Combo items are joined with ", ", the form SplitItems reads back, so a saved value can be
// written again unchanged. A missing property yields an empty string, which TranslateWindow never
// saves.
QString ReadProperty(QObject* control, const QByteArray& property) {
  if (property == "items") {
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
      QStringList items;
      for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
      return items.join(QStringLiteral(", "));
    }
  }
  const QVariant value = control->property(property.constData());
  if (value.typeId() == QMetaType::QStringList)
    return value.toStringList().join(QStringLiteral(", "));
  return value.toString();
}

void WriteProperty(QObject* control, const QByteArray& property, const QString& value) {
  if (property == "items") {
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
      const QStringList items = SplitItems(value);
      // Items are renamed by index up to the shorter of the two lists. For example, a combo with
      // three items given "One, Two" renames the first two and keeps the third.
      for (int i = 0; i < combo->count() && i < items.size(); ++i) combo->setItemText(i, items[i]);
      return;
    }
  }
  const int index = control->metaObject()->indexOfProperty(property.constData());
  // A property the control does not declare is ignored without notice.
  if (index < 0) return;
  const QMetaProperty meta = control->metaObject()->property(index);
  switch (meta.typeId()) {
    case QMetaType::QString: meta.write(control, value); break;
    case QMetaType::Int: {
      bool ok = false;
      // The text is trimmed before parsing: " 12 " writes 12, while "abc" leaves the property
      // unchanged.
      const int number = value.trimmed().toInt(&ok);
      if (ok) meta.write(control, number);
      break;
    }
    // Any other type is given the split list, which fits string-list properties.
    default: meta.write(control, SplitItems(value)); break;
  }
}

}  // namespace

void TranslateWindow(QWidget* window, const QStringList& controlNames) {
  if (!LanguageInitialised()) {
    UserInterface().ShowMessage(TMsgKind::Error,
                                QStringLiteral("Language has not been initialised"));
    return;
  }
  SyncToolkitTexts();
  if (!window) return;
  for (const QString& rawName : controlNames) {
    const QString name = rawName.trimmed();
    if (name.isEmpty()) continue;
    // With the language switched off the value stays empty, so the saved value below is restored.
    QString value = LanguageEnabled() ? TranslationValue(name) : QString();
    value.replace(QLatin1Char('~'), QLatin1Char('\t'));
    value.replace(QLatin1Char('^'), QLatin1Char('\n'));
    // A bare name means its caption: "OkButton" becomes "OkButton.Caption". "Box.Items" splits at
    // its last dot into control "Box" and property "Items".
    const QString path = name.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".Caption");
    const qsizetype point = path.lastIndexOf(QLatin1Char('.'));
    QObject* control = FindControl(window, path.left(point));
    if (!control) continue;
    const QByteArray property = QtProperty(control, path.mid(point + 1));
    const QString key = path.toLower();
    QHash<QString, QString>& saved = SavedCaptions();
    // The fallback is chosen before the current value is read, so a control still holding
    // translated text gets back the saved value.
    if (value.isEmpty() && saved.contains(key)) value = saved.value(key);
    const QString current = ReadProperty(control, property);
    // A value is saved only the first time its path is seen holding non-empty text; later reads,
    // which may already be translated, never replace it.
    if (!current.isEmpty() && !saved.contains(key)) saved.insert(key, current);
    // An empty value with nothing saved leaves the control untouched.
    if (!value.isEmpty()) WriteProperty(control, property, value);
  }
}
