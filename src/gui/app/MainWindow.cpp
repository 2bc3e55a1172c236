/*
 * Builds a placeholder main window: a starting size, a centred hint label, and the product name
 * and version in the status bar.
 */
#include "app/MainWindow.h"

#include <QLabel>
#include <QStatusBar>

#include "Version.h"

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral(CORVIDA_PRODUCT_NAME));
  resize(1000, 700);
  auto* label = new QLabel(tr("Add MPEG files to start a Video CD project."), this);
  label->setAlignment(Qt::AlignCenter);
  setCentralWidget(label);
  statusBar()->showMessage(QStringLiteral(CORVIDA_PRODUCT_NAME " " CORVIDA_VERSION));
}
