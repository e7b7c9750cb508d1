/*
 * Builds a small fixed dialog with one centred status line, and a migration notice that opens this
 * window when the migration starts and frees it when the migration ends.
 */
#include "Engine/MetaManagerStatus.h"

TfrmStatusWindow::TfrmStatusWindow(TComponent* owner) : TForm(owner) {
    SetName("frmStatusWindow");
    SetCaption("Glimmora - Status");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBorderIcons(0);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(209, 37);

    lblStatus = new TLabel(this);
    lblStatus->SetParent(this);
    lblStatus->SetName("lblStatus");
    lblStatus->SetAutoSize(false);
    lblStatus->SetAlignment(taCenter);
    lblStatus->SetBounds(0, 12, 209, 16);
    lblStatus->SetCaption("Status");
}

TMigrationNotice StatusWindowNotice() {
    // The window lives in a shared holder, so every copy of the returned function opens and frees
    // the same window.
    auto window = std::make_shared<std::unique_ptr<TfrmStatusWindow>>();
    return [window](bool starting) {
        if (starting) {
            *window = std::make_unique<TfrmStatusWindow>(nullptr);
            (*window)->lblStatus->SetCaption("Updating Cache Items");
            (*window)->Show();
            (*window)->Update();
        } else {
            // Resetting the holder destroys the window; a second start first replaces any window
            // still shown.
            window->reset();
        }
    };
}
