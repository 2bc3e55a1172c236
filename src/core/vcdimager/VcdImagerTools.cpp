#include "vcdimager/VcdImagerTools.h"

#include "platform/ToolLocator.h"

namespace VcdImagerTools {

QString ProgramName(TVcdTool tool) {
  switch (tool) {
    case TVcdTool::MpegInfo: return QStringLiteral("vcdxminfo");
    case TVcdTool::Build: return QStringLiteral("vcdxbuild");
    case TVcdTool::Rip: return QStringLiteral("vcdxrip");
    case TVcdTool::CdxaToMpeg: return QStringLiteral("cdxa2mpeg");
  }
  return {};
}

QString Executable(TVcdTool tool, int flavour) {
  if (flavour != StandardFlavour) return {};
  return FindTool(QStringLiteral("VCDImager"), ProgramName(tool));
}

QString ToolPath(const QString& path) {
  if (path.startsWith(QLatin1String("\\\\"))) {
    QString p = path;
    return p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  }
  return path;
}

}  // namespace VcdImagerTools
