#include "app/CorvidaFormTabbed.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/TranslateWindow.h"

TCorvidaTabbedForm::TCorvidaTabbedForm(QWidget* parent) : QWidget(parent) {}

void TCorvidaTabbedForm::PlaceUndocked() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

void TCorvidaTabbedForm::Translate() { TranslateWindow(this, TranslatedNames); }

void TCorvidaTabbedForm::SetDisplayed(bool displayed) {
  if (displayed && m_hidden) {
    PageShow();
    m_hidden = false;
  } else if (!displayed && !m_hidden) {
    PageHide();
    m_hidden = true;
  }
}
