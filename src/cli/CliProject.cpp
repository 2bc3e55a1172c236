#include "CliProject.h"

#include <QFileInfo>
#include <QTextStream>

#include "CliCommands.h"
#include "Version.h"
#include "platform/Folders.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/VcdImagerTools.h"

namespace CliProject {

TIsoDiscOptions DiscOptions(const TDiscOptions& p) {
  TIsoDiscOptions o;
  o.VideoCdType = p.VideoCdType;
  o.PbcEnabled = p.PbcEnabled && p.VideoCdType != VideoCdType::Vcd11;
  o.SvcdBroken = p.VideoCdType == VideoCdType::Svcd10 && p.SvcdVcd30Mpegav;
  o.UseCdiApplication = p.DefaultCdiApplication && p.VideoCdType != VideoCdType::Svcd10;
  o.UseCdiConfigFile = p.DefaultCdiConfigFile;
  o.CdiFolder = Folders::DataSubFolder(QStringLiteral("Cdi"));
  const TEffectiveGaps effective = p.WrittenGaps(VcdImagerTools::StandardFlavour);
  o.FrontMargin = effective.TrackFrontMargin;
  o.RearMargin = effective.TrackRearMargin;
  return o;
}

QString MadeWithText() {
  return QStringLiteral(CORVIDA_PRODUCT_NAME) + QStringLiteral(" v") +
         QStringLiteral(CORVIDA_VERSION);
}

QString RefusalText(const TMinfoParam& param) {
  const QString why = param.FailureText.trimmed();
  if (!why.isEmpty()) return why;
  return QFileInfo(param.MpegPath).isFile()
             ? QStringLiteral(
                   "not an MPEG file (its extension is none of .mpg, .mpeg, .m1p, "
                   ".m2p, .mmd)")
             : QStringLiteral("the file does not exist");
}

int Fail(const QString& text) {
  QTextStream(stderr) << "error: " << text << "\n";
  return kExitFailure;
}

}  // namespace CliProject
