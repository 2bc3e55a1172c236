/*
 * Shared page behaviour: an undocked page centres on the primary screen's free area, captions keep
 * their English text so Translate can pass it through Tr again, and PageShow or PageHide run only
 * when the displayed state flips.
 */
#include "app/CorvidaFormTabbed.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "settings/Translate.h"

TCorvidaTabbedForm::TCorvidaTabbedForm(QWidget* parent) : QWidget(parent) {}

void TCorvidaTabbedForm::PlaceUndocked() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

void TCorvidaTabbedForm::SetCaption(QWidget* control, const QString& english) {
  m_captions.append({control, english});
  if (auto* button = qobject_cast<QAbstractButton*>(control))
    button->setText(Tr(english));
  else if (auto* label = qobject_cast<QLabel*>(control))
    label->setText(Tr(english));
}

void TCorvidaTabbedForm::Translate() {
  // Copied and cleared because SetCaption appends each entry again; controls already destroyed
  // read as null through QPointer and drop out.
  const auto captions = m_captions;
  m_captions.clear();
  for (const auto& [control, english] : captions)
    if (control) SetCaption(control, english);
}

void TCorvidaTabbedForm::SetDisplayed(bool displayed) {
  if (displayed && m_hidden) {
    PageShow();
    m_hidden = false;
  } else if (!displayed && !m_hidden) {
    PageHide();
    m_hidden = true;
  }
}
