#include "App/FindDialogs.h"

#include <windows.h>

#include "App/KeywordChecks.h"
#include "Engine/Keywords.h"
#include "Platform/MakeControl.h"
#include "Platform/StringList.h"
#include "Platform/SysUtils.h"

namespace {

constexpr int kKeywordFormWidth = 220;
constexpr int kKeywordFormMinHeight = 100;

TButton* MakeButton(TWinControl* parent, TForm* owner, const char* caption, int result, int left, int top) {
    auto* b = MakeControl<TButton>(owner, parent, caption, left, top, 75, 25);
    b->SetModalResult(result);
    return b;
}

}  // namespace

// ---- find by name or description -----------------------------------------------------------

TfrmFind::TfrmFind(TComponent* owner) : TForm(owner) {
    SetName("frmFind");
    SetCaption("Find Image");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(260, 92);

    lblFind = new TLabel(this);
    lblFind->SetParent(this);
    lblFind->SetCaption("Image Name to Find:");
    lblFind->SetBounds(12, 10, 236, 16);

    txtFind = new TEdit(this);
    txtFind->SetParent(this);
    txtFind->SetName("txtFind");
    txtFind->SetBounds(12, 28, 236, 21);

    btnOK = MakeButton(this, this, "OK", mrOk, 92, 58);
    btnOK->SetDefault(true);
    btnCancel = MakeButton(this, this, "Cancel", mrCancel, 173, 58);
    btnCancel->SetCancel(true);
    SetActiveControl(txtFind);
}

void TfrmFind::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmFind";
}

// ---- find by keywords ----------------------------------------------------------------------

TfrmFindKeyword::TfrmFindKeyword(TComponent* owner) : TForm(owner) {
    SetName("frmFindKeyword");
    SetCaption("Find Keyword");
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(kKeywordFormWidth, 300);

    pnlButtons = new TPanel(this);
    pnlButtons->SetParent(this);
    pnlButtons->SetBevelOuter(bvNone);
    pnlButtons->SetHeight(37);
    pnlButtons->SetAlign(alBottom);

    cklstKeywords = new TCheckListBox(this);
    cklstKeywords->SetParent(this);
    cklstKeywords->SetName("cklstKeywords");
    cklstKeywords->SetAlign(alClient);

    btnOK = MakeButton(pnlButtons, this, "OK", mrNone, 30, 6);
    btnOK->SetDefault(true);
    btnOK->OnClick = [this](TObject*) { btnOkClick(); };
    btnCancel = MakeButton(pnlButtons, this, "Cancel", mrCancel, 114, 6);
    btnCancel->SetCancel(true);
    SetActiveControl(cklstKeywords);
}

void TfrmFindKeyword::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmFindKeyword";
}

void TfrmFindKeyword::DoShow() {
    FormShow();
    TForm::DoShow();
}

void TfrmFindKeyword::FormShow() {
    // The names as the file holds them now; without the file the list stays empty.
    std::vector<std::string> names = ReadKeywordFile(KeywordsFilePath());
    if (!names.empty()) cklstKeywords->SetItems(names);
}

void TfrmFindKeyword::btnOkClick() {
    Keywords = CheckedKeywords(*cklstKeywords, TKeywordSet{});
    SetModalResult(mrOk);
}

void TfrmFindKeyword::WndProc(TMessage& m) {
    TForm::WndProc(m);
    if (m.Msg == WM_GETMINMAXINFO) {
        // The width stays as designed; the height may grow, down to a floor.
        auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
        info->ptMinTrackSize.x = info->ptMaxTrackSize.x = Width();
        info->ptMinTrackSize.y = kKeywordFormMinHeight;
    }
}
