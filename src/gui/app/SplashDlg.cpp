/*
 * A frameless, always-on-top splash centred on the primary screen, showing the title, the version
 * and a status line that start-up updates. Because start-up blocks the event loop, each update
 * repaints at once and processes pending non-input events.
 */
#include "app/SplashDlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include "Version.h"

TSplashDlg::TSplashDlg(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("SplashDlg"));
  // Showing without activation leaves the keyboard focus where it was.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(440, 200);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(0x1f, 0x2a, 0x44));
  colours.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf2));
  setPalette(colours);

  auto* title = new QLabel(QStringLiteral(CORVIDA_PRODUCT_NAME), this);
  QFont titleFont = title->font();
  titleFont.setPointSize(titleFont.pointSize() * 2 + 6);
  titleFont.setBold(true);
  title->setFont(titleFont);
  auto* version = new QLabel(QStringLiteral(CORVIDA_VERSION), this);
  m_label = new QLabel(this);
  m_label->setObjectName(QStringLiteral("LabelInformation"));
  m_label->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  layout->addWidget(title);
  layout->addWidget(version);
  layout->addStretch(1);
  layout->addWidget(m_label);

  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TSplashDlg::ShowFaded() {
  const QString platform = QGuiApplication::platformName();
  // Fades only on X11 and Wayland platforms; elsewhere the splash appears at once.
  const bool translucent =
      platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
  if (!translucent) {
    show();
    Refresh();
    return;
  }
  setWindowOpacity(0.0);
  show();
  // A blocking fade of 51 steps from 0 to 250 out of 255, each with a repaint and a 4 ms sleep,
  // then full opacity.
  for (int opacity = 0; opacity <= 250; opacity += 5) {
    setWindowOpacity(opacity / 255.0);
    Refresh();
    QThread::msleep(4);
  }
  setWindowOpacity(1.0);
  Refresh();
}

void TSplashDlg::SetText(const QString& text) {
  m_label->setText(text);
  Refresh();
}

void TSplashDlg::AddDot() {
  // Dots are dropped while the splash is hidden, so its text does not grow unseen.
  if (!isVisible()) return;
  m_label->setText(m_label->text() + QLatin1Char('.'));
  Refresh();
}

QString TSplashDlg::Text() const { return m_label->text(); }

void TSplashDlg::Refresh() {
  // Start-up blocks the event loop while the tools answer: paint now.
  if (isVisible()) repaint();
  // User input stays queued, so nothing the user does is handled in the middle of start-up.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
