#pragma once

#include <QString>

// Outside tools are looked up in the tool's folder below the program's folder, then along
// the PATH. Returns the full path, or an empty text when the tool is nowhere.
QString FindTool(const QString& folderBelowProgram, const QString& toolName);
