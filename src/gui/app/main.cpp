/*
 * Creates the Qt application and sets the name, version and organisation that Qt reports, then
 * returns RunCorvida's result as the exit code.
 */
#include <QApplication>

#include "Version.h"
#include "app/CorvidaMain.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral(CORVIDA_PRODUCT_NAME));
  QApplication::setApplicationVersion(QStringLiteral(CORVIDA_VERSION));
  QApplication::setOrganizationName(QStringLiteral("Orrery.Works"));
  return RunCorvida(app);
}
