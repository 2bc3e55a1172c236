/*
 * Gives every tabbed page its shared behaviour: caption translation, settings declaration,
 * centring when undocked, and show/hide bookkeeping. SetCaption records each control once with its
 * English text. Translate replays those records on every LanguageChange event, so a caption set
 * once follows later language switches. DeclareSettings depends on AttachSettings having stored
 * the settings object first.
 */
#include "pages/CorvidaFormTabbed.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "settings/LngTranslator.h"
#include "settings/Settings.h"

QString CaptionOf(const QObject* control, const QString& english) {
  // A null control looks up an empty object name.
  return TranslatedCaption(control ? control->objectName() : QString(), english);
}

TCorvidaTabbedForm::TCorvidaTabbedForm(QWidget* parent) : QWidget(parent) {}

void TCorvidaTabbedForm::DeclareSettings(
    std::initializer_list<std::pair<const char*, QVariant>> defaults) {
  // Without a store this call does nothing, so AttachSettings must come first.
  if (!m_store) return;
  for (const auto& [name, value] : defaults) {
    const int id = value.metaType().id();
    // The type follows the default's metatype: false gives a boolean, 0 an integer, and anything
    // else, a double included, text.
    const TSettingType type = id == QMetaType::Bool  ? TSettingType::stBoolean
                              : id == QMetaType::Int ? TSettingType::stInteger
                                                     : TSettingType::stString;
    m_store->Declare(QLatin1String(name), type, TSettingStorage::ssIniFile, value);
  }
}

void TCorvidaTabbedForm::PlaceUndocked() {
  QWidget* undocked = window();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Aligns the window's own centre with the centre of the screen's available area; nothing moves
    // when there is no primary screen.
    undocked->move(area.center() - undocked->rect().center());
  }
}

void TCorvidaTabbedForm::SetCaption(QObject* control, const QString& english) {
  bool known = false;
  // Each control is recorded once, with the first English text given. A later call with other text
  // changes the caption now, but Translate uses the first text.
  for (const auto& [kept, text] : m_captions) known = known || kept == control;
  if (!known) m_captions.append({control, english});
  const QString text = CaptionOf(control, english);
  // Controls of other types are still recorded, but their text is not set.
  if (auto* button = qobject_cast<QAbstractButton*>(control))
    button->setText(text);
  else if (auto* label = qobject_cast<QLabel*>(control))
    label->setText(text);
  else if (auto* action = qobject_cast<QAction*>(control))
    action->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(control))
    group->setTitle(text);
}

void TCorvidaTabbedForm::Translate() {
  for (const auto& [control, english] : m_captions)
    if (control) SetCaption(control, english);
}

void TCorvidaTabbedForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) Translate();
  QWidget::changeEvent(event);
}

void TCorvidaTabbedForm::SetDisplayed(bool displayed) {
  // m_hidden starts true, so the first SetDisplayed(true) calls PageShow. Repeated calls with the
  // same value do nothing.
  if (displayed && m_hidden) {
    PageShow();
    m_hidden = false;
  } else if (!displayed && !m_hidden) {
    PageHide();
    m_hidden = true;
  }
}
