#include "App/FolderPicker.h"

#include <algorithm>
#include <memory>

#include "App/AppConversions.h"
#include "App/AppRoutines.h"
#include "Engine/DirTreeView.h"
#include "Platform/MakeControl.h"

namespace {

constexpr int kMargin = 8, kButtonWidth = 75, kButtonHeight = 25;

}  // namespace

TfrmSelectDir::TfrmSelectDir(TComponent* owner) : TForm(owner) {
    SetName("frmSelectDir");
    SetCaption("Select Directory - ");
    SetPosition(TPosition::poScreenCenter);
    SetBorderIcons(biSystemMenu);
    SetClientSize(360, 320);
    tvFolders = new TDirTreeView(this);
    tvFolders->SetName("tvFolders");
    tvFolders->SetParent(this);
    tvFolders->SetReadOnly(true);
    tvFolders->SetHideSelection(false);
    tvFolders->OnChange = [this](TObject*, TTreeNode* node) { TreeChanged(node); };
    btnOK = MakeNamedButton(this, "btnOK", "OK", mrOk, 0, 0, kButtonWidth, kButtonHeight);
    btnOK->SetDefault(true);
    btnCancel = MakeNamedButton(this, "btnCancel", "Cancel", mrCancel, 0, 0, kButtonWidth, kButtonHeight);
    btnCancel->SetCancel(true);
    Resize();
}

void TfrmSelectDir::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmSelectDir";
}

void TfrmSelectDir::DoShow() {
    ApplyGeneralFont(*this);
    tvFolders->LoadOnce();
    TForm::DoShow();
}

void TfrmSelectDir::Resize() {
    // The buttons keep to the right edge; the tree takes the rest.
    const int w = ClientWidth(), h = ClientHeight();
    const int buttonsLeft = w - kMargin - kButtonWidth;
    if (tvFolders)
        tvFolders->SetBounds(kMargin, kMargin, std::max(0, buttonsLeft - 2 * kMargin), std::max(0, h - 2 * kMargin));
    if (btnOK) btnOK->SetBounds(buttonsLeft, kMargin, kButtonWidth, kButtonHeight);
    if (btnCancel) btnCancel->SetBounds(buttonsLeft, kMargin + kButtonHeight + 6, kButtonWidth, kButtonHeight);
    TForm::Resize();
}

void TfrmSelectDir::WndProc(TMessage& m) {
    TForm::WndProc(m);
    if (m.Msg == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
        info->ptMinTrackSize.x = kMinSize;
        info->ptMinTrackSize.y = kMinSize;
    }
}

std::string TfrmSelectDir::SelectedPath() const {
    return NodeFolderPath(tvFolders->Selected());
}

void TfrmSelectDir::StartAt(const std::string& path) {
    tvFolders->LoadOnce();
    if (TTreeNode* first = tvFolders->Items().GetFirstNode()) {
        first->Expand(false);
        if (!tvFolders->Selected()) tvFolders->SetSelected(first);
    }
    try {
        if (!path.empty()) tvFolders->SetPath(path);
    } catch (const std::exception&) {
        // Not a folder the tree can show: the picker starts at the top.
    }
    TreeChanged(tvFolders->Selected());
}

void TfrmSelectDir::TreeChanged(TTreeNode*) {
    SetCaption("Select Directory - " + DrivePathFromDisplayPath(SelectedPath()));
    btnOK->SetEnabled(!SelectedPath().empty());
}

std::string SelectDirectory(const std::string& start) {
    std::unique_ptr<TfrmSelectDir> picker(new TfrmSelectDir(nullptr));
    picker->StartAt(start);
    if (picker->ShowModal() != mrOk) return "";
    return picker->SelectedPath();
}
