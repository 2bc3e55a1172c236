#pragma once

#include <QString>

// The VCDImager console tools. Only the standard tool set (flavour 1) exists on Linux; any
// other flavour gives no executable, and the command's start then fails.
enum class TVcdTool { MpegInfo, Build, Rip, CdxaToMpeg };

class TSettings;

namespace VcdImagerTools {

inline constexpr int StandardFlavour = 1;

// Name of the tool's program ("vcdxminfo", "vcdxbuild", "vcdxrip", "cdxa2mpeg").
QString ProgramName(TVcdTool tool);
// Full path of the tool for a flavour: the "VCDImager" folder below the program's folder,
// then the PATH. Empty when the flavour is not 1 or the tool is nowhere.
QString Executable(TVcdTool tool, int flavour = StandardFlavour);
// A network path is passed with every backslash turned into "/".
QString ToolPath(const QString& path);
// Takes the watchdog limits of the analysis and the image build from the settings
// ("AnalysisHangSeconds", "BuildHangSeconds", and "StillHangSeconds" for the mjpegtools
// steps of a still; a negative value counts as 0, no limit).
void ApplyHangSettings(const TSettings& settings);

}  // namespace VcdImagerTools
