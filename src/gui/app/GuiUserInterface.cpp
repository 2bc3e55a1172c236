/*
 * Shows the core's dialog requests as Qt message boxes, mapping message kinds to icons and the
 * core's buttons to standard buttons through one table, and passes sound, file-choice and folder
 * requests on to the sound events, a file dialog and the desktop services.
 */
#include "app/GuiUserInterface.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "settings/SoundItem.h"
#include "settings/Translate.h"

namespace {

QMessageBox::Icon IconFor(TMsgKind kind) {
  switch (kind) {
    case TMsgKind::Information: return QMessageBox::Information;
    case TMsgKind::Warning: return QMessageBox::Warning;
    case TMsgKind::Error: return QMessageBox::Critical;
    case TMsgKind::Confirmation: return QMessageBox::Question;
  }
  // Reached only for a value outside the four listed kinds.
  return QMessageBox::NoIcon;
}

struct ButtonMap {
  TMsgButton ours;
  QMessageBox::StandardButton theirs;
};

// Used in both directions: the request's flags select buttons to add, and the clicked standard
// button is mapped back to ours.
constexpr ButtonMap kButtons[] = {{TMsgButton::Ok, QMessageBox::Ok},
                                  {TMsgButton::Cancel, QMessageBox::Cancel},
                                  {TMsgButton::Yes, QMessageBox::Yes},
                                  {TMsgButton::No, QMessageBox::No}};

}  // namespace

TDialogResult TGuiUserInterface::ShowDialog(const TDialogRequest& request) {
  // Messages are framed with carriage returns; the label breaks lines on line feeds.
  QString text = request.Text;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(IconFor(request.Kind), QStringLiteral("Corvida"), text, QMessageBox::NoButton,
                  m_parent);
  for (const ButtonMap& b : kButtons) {
    if (request.Buttons.testFlag(b.ours)) box.addButton(b.theirs);
  }
  // An empty button set still gets Ok so the box can be closed.
  if (request.Buttons == TMsgButton::None) box.addButton(QMessageBox::Ok);
  for (const auto& [ours, caption] : request.ButtonTexts) {
    for (const ButtonMap& b : kButtons) {
      // Captions apply only to buttons the box has; a caption for a button not requested is
      // ignored.
      if (b.ours == ours && box.button(b.theirs)) box.button(b.theirs)->setText(caption);
    }
  }
  for (const ButtonMap& b : kButtons) {
    if (b.ours == request.DefaultButton) box.setDefaultButton(b.theirs);
  }
  QCheckBox* check = nullptr;
  if (request.ShowDoNotShowAgain) {
    check = new QCheckBox(Tr(QStringLiteral("Don't show this message again")), &box);
    box.setCheckBox(check);
  }
  const int answer = box.exec();
  TDialogResult result;
  // When the returned code matches no row, the request's default button is reported.
  result.Button = request.DefaultButton;
  for (const ButtonMap& b : kButtons) {
    if (answer == b.theirs) result.Button = b.ours;
  }
  // False whenever the check box was not requested.
  result.DoNotShowAgain = check && check->isChecked();
  return result;
}

QString TGuiUserInterface::ChooseExistingFile(const QString& title, const QString& startFolder,
                                              const QString& filter) {
  return QFileDialog::getOpenFileName(m_parent, title, startFolder, filter);
}

void TGuiUserInterface::PlaySoundCode(int code) { SoundEvents().PlayByCode(code); }

void TGuiUserInterface::PlaySoundName(const QString& name) { SoundEvents().PlayByName(name); }

void TGuiUserInterface::StopSound() { SoundEvents().Stop(); }

bool TGuiUserInterface::OpenFolder(const QString& folder) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
