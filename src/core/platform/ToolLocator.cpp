/*
 * Prefers an executable file in the given folder below the program's folder and otherwise searches
 * the PATH; an empty folder skips the first step.
 */
#include "platform/ToolLocator.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "platform/Folders.h"

QString FindTool(const QString& folderBelowProgram, const QString& toolName) {
  if (!folderBelowProgram.isEmpty()) {
    const QFileInfo local(Folders::ProgramFolder() + folderBelowProgram + QLatin1Char('/') +
                          toolName);
    if (local.isFile() && local.isExecutable()) return local.absoluteFilePath();
  }
  return QStandardPaths::findExecutable(toolName);
}
