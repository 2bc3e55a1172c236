/*
 * Keeps the current interface in a pointer that starts at a static silent instance. ShowMessage
 * and Ask build a TDialogRequest and hand it to the virtual ShowDialog.
 */
#include "base/UserInterface.h"

namespace {
TSilentUserInterface g_silent;
TUserInterface* g_current = &g_silent;
}  // namespace

void TUserInterface::ShowMessage(TMsgKind kind, const QString& text) {
  TDialogRequest request;
  request.Kind = kind;
  request.Text = text;
  ShowDialog(request);
}

TMsgButton TUserInterface::Ask(TMsgKind kind, const QString& text, TMsgButtons buttons,
                               TMsgButton defaultButton) {
  TDialogRequest request;
  request.Kind = kind;
  request.Text = text;
  request.Buttons = buttons;
  request.DefaultButton = defaultButton;
  return ShowDialog(request).Button;
}

TDialogResult TSilentUserInterface::ShowDialog(const TDialogRequest& request) {
  // No box is shown: the caller gets the request's default button and no "don't show again" tick.
  return {request.DefaultButton, false};
}

TUserInterface& UserInterface() { return *g_current; }

void SetUserInterface(TUserInterface* ui) { g_current = ui ? ui : &g_silent; }
