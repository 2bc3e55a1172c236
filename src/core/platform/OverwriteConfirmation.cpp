/*
 * Keeps a process-wide list of output-name fields and clears their overwrite confirmation when a
 * command names files it produced. The list holds raw pointers that WithdrawOverwriteConfirmation
 * dereferences, so a field has to unregister before it is destroyed.
 */
#include "platform/OverwriteConfirmation.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

namespace {
QList<TConfirmedOutputName*>& Fields() {
  static QList<TConfirmedOutputName*> fields;
  return fields;
}
}  // namespace

void RegisterConfirmedOutputName(TConfirmedOutputName* field) {
  // Null and duplicate pointers are ignored, so a field registered twice needs only one
  // unregistration.
  if (field && !Fields().contains(field)) Fields().append(field);
}

void UnregisterConfirmedOutputName(TConfirmedOutputName* field) { Fields().removeAll(field); }

QString ComparablePath(const QString& path) {
  if (path.isEmpty()) return {};
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  // canonicalFilePath is empty for a file that does not exist, hence the fallback.
  if (!canonical.isEmpty()) return canonical;
  return QDir::cleanPath(info.absoluteFilePath());
}

void WithdrawOverwriteConfirmation(const QString& path, const QStringList& extensions) {
  const QFileInfo info(path);
  // "/out/disc.bin" with extensions {".CUE", "bin"} gives the candidates "/out/disc.cue" and
  // "/out/disc.bin".
  const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
  QStringList candidates;
  for (QString ext : extensions) {
    ext.remove(QLatin1Char('.'));
    candidates << ComparablePath(base + QLatin1Char('.') + ext.toLower());
  }
  for (TConfirmedOutputName* field : Fields()) {
    // Only fields that are still confirmed change.
    if (field->Confirmed && candidates.contains(ComparablePath(field->Name)))
      field->Confirmed = false;
  }
}
