#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Saves that never leave a half-written file: the bytes go to a temporary file beside the
// target ("NAME.XXXXXX"), are flushed to the disk, and only then replace the target. On any
// failure the previous file stays as it was and the reason is told in the system's words
// ("No space left on device").
namespace SafeSave {

// Writes `bytes` as `fileName`; empty on success, else the reason of the failure. Temporaries
// of earlier saves of the same file that were cut short (a killed program) are removed first.
std::optional<QString> WriteFile(const QString& fileName, const QByteArray& bytes);

// Removes the temporaries "NAME.XXXXXX" that an interrupted save of `fileName` left beside
// it; only names of that exact form that are at least `minimumAgeSeconds` old (a save of
// another running instance keeps its own). Returns how many were removed.
int RemoveStaleTemporaries(const QString& fileName, int minimumAgeSeconds = 60);

}  // namespace SafeSave
