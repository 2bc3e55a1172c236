#pragma once

#include <QString>
#include <QStringList>

// An output-name field remembers the last name that passed the output-name check and
// whether the user confirmed overwriting it. Commands withdraw that confirmation for the
// files they produced, so that the next run asks again before overwriting them.
struct TConfirmedOutputName {
  QString Name;
  bool Confirmed = false;
};

// Fields register themselves for their lifetime.
void RegisterConfirmedOutputName(TConfirmedOutputName* field);
void UnregisterConfirmedOutputName(TConfirmedOutputName* field);

// Clears the flag of every registered field whose remembered name is path without its
// extension + "." + one of the extensions (taken without dots, lower-cased). Names are
// compared as canonical paths: Linux file names are case-sensitive.
void WithdrawOverwriteConfirmation(const QString& path, const QStringList& extensions);

// The path that decides whether two names are the same file: the canonical path of an
// existing file, the cleaned absolute path otherwise.
QString ComparablePath(const QString& path);
