#include "App/PasswordPrompt.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "App/AppGlobals.h"
#include "App/AppRoutines.h"
#include "Engine/Preferences.h"
#include "Platform/FitText.h"

namespace {
constexpr int kDesignWidth = 250;  // the prompt's client width; the least
constexpr int kEdge = 12;          // the controls' distance from the sides
}

TfrmCheckPassword::TfrmCheckPassword(TComponent* owner) : TForm(owner) {
    SetName("frmCheckPassword");
    SetCaption("Password");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(250, 96);

    lblPassword = new TLabel(this);
    lblPassword->SetParent(this);
    lblPassword->SetCaption("Enter Password");
    lblPassword->SetBounds(12, 12, 226, 16);

    txtPassword = new TEdit(this);
    txtPassword->SetParent(this);
    txtPassword->SetName("txtPassword");
    txtPassword->SetPasswordChar('*');
    txtPassword->SetMaxLength(kMaxPasswordLength);
    txtPassword->SetBounds(12, 30, 226, 21);

    btnOK = new TButton(this);
    btnOK->SetParent(this);
    btnOK->SetCaption("OK");
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);
    btnOK->SetBounds(82, 62, 75, 25);

    btnCancel = new TButton(this);
    btnCancel->SetParent(this);
    btnCancel->SetCaption("Cancel");
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetBounds(163, 62, 75, 25);

    SetActiveControl(txtPassword);
}

void TfrmCheckPassword::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmCheckPassword";
}

void TfrmCheckPassword::DoShow() {
    ApplyGeneralFont(*this);
    FitToTexts();
    TForm::DoShow();
}

void TfrmCheckPassword::FitToTexts() {
    // The title bar holds the title beside the window's icon and its close button.
    const int titleRoom = GetSystemMetrics(SM_CXSMICON) + GetSystemMetrics(SM_CXSIZE) + 3 * 8;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | DS_MODALFRAME, FALSE, WS_EX_DLGMODALFRAME);
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int most = std::max(kDesignWidth, static_cast<int>(work.right - work.left - (frame.right - frame.left)));
    std::string title = Caption();
    int width = std::max({kDesignWidth, CaptionTextWidth(title) + titleRoom,
                          TextWidth(lblPassword->Caption(), Font()) + 2 * kEdge});
    if (width > most) {
        // Too long for the screen: the path gives up its middle folders, its drive and file
        // name stay.
        width = most;
        title = FitPath(title, width - titleRoom, [](const std::string& t) { return CaptionTextWidth(t); });
        SetCaption(title);
    }
    SetClientSize(width, ClientHeight());
    const int inner = width - 2 * kEdge;
    lblPassword->SetBounds(kEdge, lblPassword->Top(), inner, lblPassword->Height());
    txtPassword->SetBounds(kEdge, txtPassword->Top(), inner, txtPassword->Height());
    btnCancel->SetLeft(width - kEdge - btnCancel->Width());
    btnOK->SetLeft(btnCancel->Left() - 6 - btnOK->Width());
}

std::optional<std::string> AskPassword(const std::string& caption, const std::string& label) {
    std::unique_ptr<TfrmCheckPassword> form(new TfrmCheckPassword(nullptr));
    form->SetCaption(caption);
    form->lblPassword->SetCaption(label);
    if (form->ShowModal() != mrOk) return std::nullopt;
    return form->txtPassword->Text();
}
