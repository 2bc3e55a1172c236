// The VCDImager line filters (the image build's and the analysis's, with the filter they
// share) and the log page's line classifier on any text: every line of the input goes through
// them as a tool's output would. Never a crash, a hang or undefined behaviour.
#include <QString>
#include <QStringList>

#include "exec/LogLines.h"
#include "vcdimager/CommandVcdXBuild.h"
#include "vcdimager/CommandVcdXMinfo.h"

namespace {

TCommandInterface::TOptions Options() {
  TCommandInterface::TOptions o;
  o.Name = QStringLiteral("fuzz");
  o.ReportResult = false;
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QStringList lines = text.split(QLatin1Char('\n'));

  auto buildParam = std::make_shared<TBuildParam>();
  buildParam->OutputBase = QStringLiteral("/nonexistent/fuzz");
  TCommandVcdXBuild build(nullptr, buildParam, Options());
  bool ok = true;
  build.Prepare(ok);

  auto minfoParam = std::make_shared<TMinfoParam>();
  minfoParam->MpegPath = QStringLiteral("/nonexistent/fuzz.mpg");
  minfoParam->Item = std::make_unique<TMpegFile>(minfoParam->MpegPath);
  minfoParam->Quiet = true;
  TCommandVcdXMinfo minfo(nullptr, minfoParam, Options());

  for (const QString& line : lines) {
    build.HandleLine(&build, line);
    minfo.HandleLine(&minfo, line);
    (void)ClassifyLogLine(line, true, true);
  }
  (void)build.MissingResult();
  (void)minfo.MissingResult();
  return 0;
}
