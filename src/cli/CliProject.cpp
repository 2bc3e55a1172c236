#include "CliProject.h"

#include <QFileInfo>
#include <QTextStream>

#include "CliCommands.h"
#include "Version.h"
#include "iso/CdiFiles.h"
#include "vcdimager/CommandVcdXMinfo.h"
#include "vcdimager/VcdImagerTools.h"

namespace CliProject {

TIsoDiscOptions DiscOptions(const TDiscOptions& p) {
  return IsoDiscFolders::OptionsFor(p, CdiFiles::Folder());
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
