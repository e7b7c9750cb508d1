/*
 * Builds the drive properties dialog in code: one General page holding the drive's name, its
 * container path and a password button, with OK and Help below the page. SetDrive fills the two
 * value labels after construction, each fitted to the width fixed here.
 */
#include "App/DriveProperties.h"

#include "App/HelpService.h"
#include "Platform/FitText.h"
#include "Platform/MakeControl.h"

TfrmProperties_Drives::TfrmProperties_Drives(TComponent* owner) : TForm(owner) {
    SetName("frmProperties_Drives");
    SetCaption("Properties");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(360, 232);
    pcProperties = MakeControl<TPageControl>(this, this, "", 6, 6, 348, 184);
    tsGeneral = new TTabSheet(this);
    tsGeneral->SetPageControl(pcProperties);
    tsGeneral->SetCaption("General");

    // The value labels keep their width (the path is shortened to it) and show "&" as it is.
    auto value = [this](int left, int top, int width) {
        TLabel* label = MakeControl<TLabel>(this, tsGeneral, "", left, top, width, 16);
        label->SetAutoSize(false);
        label->SetShowAccelChar(false);
        return label;
    };
    auto rule = [this](int top) {
        MakeControl<TBevel>(this, tsGeneral, "", 12, top, 316, 2)->SetShape(TBevelShape::bsTopLine);
    };
    lblName = value(12, 14, 316);
    rule(40);
    MakeControl<TLabel>(this, tsGeneral, "Location:", 12, 54, 70, 16);
    lblPath = value(84, 54, 244);
    rule(84);
    MakeControl<TLabel>(this, tsGeneral, "Password:", 12, 102, 70, 16);
    Button1 = MakeControl<TButton>(this, tsGeneral, "Change Password", 84, 97, 120, 25);

    btnOk = MakeControl<TButton>(this, this, "OK", 198, 199, 75, 25);
    btnOk->SetDefault(true);
    // OK closes the dialog with mrOk; nothing on the page is applied when it closes.
    btnOk->SetModalResult(mrOk);
    btnHelp = MakeControl<TButton>(this, this, "&Help", 279, 199, 75, 25);
    btnHelp->OnClick = [this](TObject*) { btnHelpClick(); };
    // Escape closes the dialog as OK does: it changes nothing by itself.
    btnOk->SetCancel(true);
}

void TfrmProperties_Drives::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    // The class name is set after the base parameters, so it replaces whatever TForm put there.
    params.className = L"TfrmProperties_Drives";
}

void TfrmProperties_Drives::SetDrive(const std::string& name, const std::string& path) {
    // Name and path are each shortened to their own label's current font and width, so the labels
    // must exist and keep their size before this is called.
    lblName->SetCaption(FitPathToWidth(name, lblName->Font(), lblName->Width()));
    lblPath->SetCaption(FitPathToWidth(path, lblPath->Font(), lblPath->Width()));
}

void TfrmProperties_Drives::btnHelpClick() { ShowHelpTopic(46); }
