/*
 * Maps each VCDImager tool to its program name and executable, rewrites network paths for the
 * tools, and copies the hang limits from the settings into the static DefaultHangSeconds of the
 * analysis, build and still-encoding commands, as they stand when ApplyHangSettings is called.
 */
#include "vcdimager/VcdImagerTools.h"

#include "platform/ToolLocator.h"
#include "settings/Settings.h"
#include "stills/StillEncoding.h"
#include "vcdimager/CommandVcdXBuild.h"
#include "vcdimager/CommandVcdXMinfo.h"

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
  // Only a path starting with two backslashes changes, e.g. "\\srv\share\a.mpg" becomes
  // "//srv/share/a.mpg"; the copy is needed because replace works in place.
  if (path.startsWith(QLatin1String("\\\\"))) {
    QString p = path;
    return p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  }
  return path;
}

void ApplyHangSettings(const TSettings& settings) {
  const auto read = [&settings](const char* name, int& target) {
    const QString key = QString::fromLatin1(name);
    // A key missing from the settings leaves the current default as it is.
    if (settings.Find(key)) target = qMax(0, settings.GetInt(key));
  };
  read("AnalysisHangSeconds", TCommandVcdXMinfo::DefaultHangSeconds);
  read("BuildHangSeconds", TCommandVcdXBuild::DefaultHangSeconds);
  read("StillHangSeconds", TCommandStillEncode::DefaultHangSeconds);
}

}  // namespace VcdImagerTools
