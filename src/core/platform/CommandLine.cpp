/*
 * Turns the argument list into a TCommandLine by classifying each argument in turn.
 */
#include "platform/CommandLine.h"

#include <QFileInfo>

namespace {
bool EndsWith(const QString& argument, const char* extension) {
  return argument.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}
}  // namespace

TCommandLine ParseCommandLine(const QStringList& arguments) {
  TCommandLine result;
  for (const QString& argument : arguments) {
    if (argument.compare(QLatin1String("-noadmin"), Qt::CaseInsensitive) == 0) {
      result.SkipAdminCheck = true;
    } else if (argument.compare(QLatin1String("-trace"), Qt::CaseInsensitive) == 0) {
      result.TraceEnabled = true;
    } else if (EndsWith(argument, ".cpj")) {
      const QFileInfo info(argument);
      // Each existing project overwrites the last one, so the last existing ".cpj" wins; the same
      // holds for images.
      if (info.isFile()) result.PendingProjectFile = info.absoluteFilePath();
    } else if (EndsWith(argument, ".cue") || EndsWith(argument, ".toc") ||
               EndsWith(argument, ".xml")) {
      const QFileInfo info(argument);
      if (info.isFile()) result.PendingImageFile = info.absoluteFilePath();
    }
  }
  // Applied after the loop, so the project wins whatever the order of the arguments.
  if (!result.PendingProjectFile.isEmpty()) result.PendingImageFile.clear();
  return result;
}
