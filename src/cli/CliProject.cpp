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
  return IsoDiscFolders::OptionsFor(p, Folders::DataSubFolder(QStringLiteral("Cdi")));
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
