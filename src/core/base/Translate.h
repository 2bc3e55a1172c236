#pragma once

#include <QString>
#include <functional>

// Every text shown is looked up by its English wording. The language service installs the
// lookup; until then texts stay English. "~" becomes a tab and "^" a line break either way.
QString Tr(const QString& english);

using TTranslator = std::function<QString(const QString&)>;
void SetTranslator(TTranslator translator);

// Fills "%s" placeholders in order, after translation.
QString FormatS(const QString& format, const QStringList& args);
QString FormatS(const QString& format, const QString& arg);
