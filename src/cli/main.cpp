#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include "Version.h"

namespace {

constexpr int kExitUsage = 2;

void PrintHelp(QTextStream& out) {
  out << "Usage: corvida-cli [--help] [--version]\n"
         "\n"
         "Corvida authors Video CDs (VCD 1.1, VCD 2.0, SVCD) without its window.\n"
         "\n"
         "Options:\n"
         "  -h, --help     Show this help and exit.\n"
         "  -V, --version  Show the program's version and exit.\n";
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral(CORVIDA_PRODUCT_NAME));
  QCoreApplication::setApplicationVersion(QStringLiteral(CORVIDA_VERSION));
  QTextStream out(stdout);
  QTextStream err(stderr);

  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty() || args.first() == QLatin1String("--help") ||
      args.first() == QLatin1String("-h")) {
    PrintHelp(out);
    return args.isEmpty() ? kExitUsage : 0;
  }
  if (args.first() == QLatin1String("--version") || args.first() == QLatin1String("-V")) {
    out << "corvida-cli " << CORVIDA_VERSION << "\n";
    return 0;
  }
  err << "corvida-cli: unknown command \"" << args.first() << "\". Try \"corvida-cli --help\".\n";
  return kExitUsage;
}
