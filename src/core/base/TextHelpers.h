#pragma once

#include <QString>

// Pieces the message and log texts are made of. Box texts break lines with CR; the user
// interface shows it as a new line.
inline const QString CR = QStringLiteral("\r");

// n blanks, the padding the texts carry around their sentences.
inline QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

// text between double quotes.
inline QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }
