#include "CliProject.h"

#include <QFileInfo>
#include <QTextStream>

#include "CliCommands.h"
#include "Version.h"
#include "platform/Folders.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/VcdImagerTools.h"

namespace CliProject {

TIsoDiscOptions DiscOptions(const TVcdProperties& p) {
  TIsoDiscOptions o;
  o.VideoCdType = p.VideoCdType;
  o.PbcEnabled = p.PbcEnabled && p.VideoCdType != VideoCdType::Vcd11;
  o.SvcdBroken = p.VideoCdType == VideoCdType::Svcd10 && p.SvcdVcd30Mpegav;
  o.UseCdiApplication = p.DefaultCdiApplication && p.VideoCdType != VideoCdType::Svcd10;
  o.UseCdiConfigFile = p.DefaultCdiConfigFile;
  o.CdiFolder = Folders::DataSubFolder(QStringLiteral("Cdi"));
  TGapSettings gaps;
  gaps.CustomizeGaps = p.GapsCustomized;
  if (p.GapsCustomized) {
    gaps.LeadoutPreGap = p.LeadoutPregap;
    gaps.TrackPreGap = p.TrackPregap;
    gaps.VcdTrackFrontMargin = gaps.SvcdTrackFrontMargin = p.TrackFrontMargin;
    gaps.VcdTrackRearMargin = gaps.SvcdTrackRearMargin = p.TrackRearMargin;
  }
  const TEffectiveGaps effective =
      EffectiveGaps(gaps, p.VideoCdType, VcdImagerTools::StandardFlavour);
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
  if (!why.isEmpty()) return TCliUserInterface::ConsoleWording(why);
  const QString path = QFileInfo(param.MpegPath.trimmed()).absoluteFilePath();
  if (param.TooBig)
    return QStringLiteral("the file %1 is too big (%2 MB; at most %3 MB)")
        .arg(path)
        .arg(QFileInfo(path).size() / 1024 / 1024)
        .arg(TCommandVcdXMinfo::MaximumMiB);
  if (!QFileInfo(path).isFile()) return QStringLiteral("the file %1 does not exist").arg(path);
  return QStringLiteral(
             "the file %1 is not an MPEG file (its extension is none of .mpg, .mpeg, .m1p, "
             ".m2p, .mmd)")
      .arg(path);
}

int Fail(const QString& text) {
  QTextStream(stderr) << "error: " << text << "\n";
  return kExitFailure;
}

}  // namespace CliProject
