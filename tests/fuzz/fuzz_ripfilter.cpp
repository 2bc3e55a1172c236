// The line filters of the rip and of the CD-XA conversion on any output: they never crash or
// hang, and an error line always leaves the command failed or an error recorded.
#include <QByteArray>
#include <QStringList>

#include "vcdimager/CommandCdxaToMpeg.h"
#include "vcdimager/CommandVcdXRip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QList<QByteArray> lines = bytes.split('\n');
  auto rip = std::make_shared<TRipParam>();
  rip->XmlFile = QStringLiteral("/nonexistent/rip.xml");
  rip->Image = QStringLiteral("/nonexistent/disc.bin");
  rip->Sector2336 = size % 2 == 1;
  TCommandVcdXRip ripCommand(nullptr, rip, TCommandVcdXRip::RipOptions(rip->XmlFile));
  auto dat = std::make_shared<TDatToMpgParam>();
  dat->InputFile = QStringLiteral("/nonexistent/a.dat");
  dat->OutputFile = QStringLiteral("/nonexistent/a.mpg");
  TCommandCdxaToMpeg datCommand(nullptr, dat, TCommandCdxaToMpeg::ConversionOptions());
  for (const QByteArray& raw : lines) {
    const QString text = QString::fromUtf8(raw);
    const bool error = text.trimmed().startsWith(QLatin1String("**ERROR:")) &&
                       !text.trimmed().mid(8).trimmed().isEmpty();
    QString line = text;
    ripCommand.FilterLine(line);
    if (error && ripCommand.Status().Errors.isEmpty()) __builtin_trap();
    line = text;
    datCommand.FilterLine(line);
    if (error && !datCommand.Failed) __builtin_trap();
  }
  return 0;
}
