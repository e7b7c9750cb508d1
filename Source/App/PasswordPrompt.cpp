#include "App/PasswordPrompt.h"

#include <memory>

#include "App/AppGlobals.h"
#include "App/AppRoutines.h"
#include "Engine/Preferences.h"

namespace {
constexpr int kMaxPasswordLength = 60;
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
    TForm::DoShow();
}

std::optional<std::string> AskPassword(const std::string& caption, const std::string& label) {
    std::unique_ptr<TfrmCheckPassword> form(new TfrmCheckPassword(nullptr));
    form->SetCaption(caption);
    form->lblPassword->SetCaption(label);
    if (form->ShowModal() != mrOk) return std::nullopt;
    return form->txtPassword->Text();
}
