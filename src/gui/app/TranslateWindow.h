#pragma once

#include <QStringList>

class QWidget;

// Translates the captions of a window. Each name is a control name (its caption is meant)
// or "Control.Property" ("Caption", "Hint", "Text", "Items" or a Qt property name). The
// value is the "Translations" entry of that name; "~" becomes a tab and "^" a line break.
// The English value a control had when first seen is kept, so that switching back to
// English (or to a language without that entry) restores it. Controls are found by object
// name, ignoring case; unknown names are skipped.
void TranslateWindow(QWidget* window, const QStringList& controlNames);
