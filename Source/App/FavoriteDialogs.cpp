/*
 * Builds two favourite-folder dialogs in code: a notice for a favourites button that has no
 * folder, and a picker in which a folder tree and two fields choose a favourite's folder and name.
 * In the picker, tree changes fill the directory field and, until the user types a name, the name
 * field too. The filling_ flag tells those changes made by the code apart from typing. OK has no
 * modal result of its own, so its handler checks the name against the other favourites and may
 * create the folder before closing the dialog.
 */
#include "App/FavoriteDialogs.h"

#include <algorithm>

#include "App/FavoriteRules.h"
#include "App/AppRoutines.h"
#include "App/HelpService.h"
#include "Engine/DirTreeView.h"
#include "FileSys/FSPaths.h"
#include "Engine/Utils.h"
#include "Platform/Dialogs.h"
#include "Platform/MakeControl.h"

namespace {

TLabel* MakeLabel(TForm* form, const std::string& text, int x, int y, int w, int h) {
    auto* label = MakeControl<TLabel>(form, form, text, x, y, w, h);
    // Fixed bounds: the texts are set later and wrap within the width given here.
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    // The bounds are applied again now that autosizing is off, so the label keeps exactly this
    // size.
    label->SetBounds(x, y, w, h);
    return label;
}

TEdit* MakeEdit(TForm* form, const std::string& name, int x, int y, int w) {
    auto* edit = MakeControl<TEdit>(form, form, "", x, y, w, 21);
    edit->SetName(name);
    return edit;
}

}  // namespace

TfrmFavoritesNotBinded::TfrmFavoritesNotBinded(TComponent* owner) : TForm(owner) {
    SetName("frmFavoritesNotBinded");
    SetCaption("Favorites Buttons");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(330, 130);
    lblNotAssigned = MakeLabel(this, "There is no directory assigned to this button.", 12, 12, 306, 16);
    lblHowTo = MakeLabel(this,
                         "You can assign a favorite directory by pressing the down arrow on the right side of "
                         "this button.",
                         12, 36, 306, 32);
    btnOK = MakeNamedButton(this, "btnOK", "OK", mrOk, 243, 94, 75);
    btnOK->SetDefault(true);
    btnOK->SetCancel(true);
    Button1 = MakeNamedButton(this, "Button1", "More Information on Favorite Buttons", 0, 12, 94, 220);
    Button1->OnClick = [](TObject*) { ShowHelpTopic(73); };
}

void TfrmFavoritesNotBinded::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmFavoritesNotBinded";
}

TfrmSelectFavoriteDirectory::TfrmSelectFavoriteDirectory(TComponent* owner) : TForm(owner) {
    SetName("frmSelectFavoriteDirectory");
    SetCaption("Select Directory");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(420, 400);
    lblInstructions = MakeLabel(this, "", 12, 8, 396, 44);
    tvFolders = new TDirTreeView(this);
    tvFolders->SetName("tvFolders");
    tvFolders->SetParent(this);
    tvFolders->SetBounds(12, 56, 396, 220);
    tvFolders->OnChange = [this](TObject* s, TTreeNode* n) { TreeChanged(s, n); };
    lblName = MakeLabel(this, "Name:", 12, 288, 80, 16);
    txtName = MakeEdit(this, "txtName", 96, 285, 312);
    txtName->OnChange = [this](TObject*) {
        // Text set by the code itself arrives with filling_ true, so it never counts as typed.
        if (!filling_) nameTyped_ = true;
    };
    lblDirectory = MakeLabel(this, "Directory:", 12, 318, 80, 16);
    txtDirectory = MakeEdit(this, "txtDirectory", 96, 315, 312);
    txtDirectory->OnChange = [this](TObject*) { UpdateOK(); };
    // Modal result 0: OK closes the dialog only once btnOKClick has accepted the entries.
    btnOK = MakeNamedButton(this, "btnOK", "OK", 0, 171, 360, 75);
    btnOK->SetDefault(true);
    btnOK->OnClick = [this](TObject* s) { btnOKClick(s); };
    btnCancel = MakeNamedButton(this, "btnCancel", "Cancel", mrCancel, 252, 360, 75);
    btnCancel->SetCancel(true);
    btnHelp = MakeNamedButton(this, "btnHelp", "Help", 0, 333, 360, 75);
    btnHelp->OnClick = [](TObject*) { ShowHelpTopic(118); };
    // Run once here, so OK starts disabled while the directory field is empty.
    UpdateOK();
}

std::unique_ptr<TfrmSelectFavoriteDirectory> TfrmSelectFavoriteDirectory::Make(const std::string& caption,
                                                                                const std::string& instructions,
                                                                                std::vector<std::string> takenNames) {
    // The dialog is owned by no component; the returned pointer decides its lifetime.
    std::unique_ptr<TfrmSelectFavoriteDirectory> dialog(new TfrmSelectFavoriteDirectory(nullptr));
    dialog->SetCaption(caption);
    dialog->lblInstructions->SetCaption(instructions);
    // Every favourite's name, compared exactly against the cleaned name in btnOKClick.
    dialog->existingNames = std::move(takenNames);
    return dialog;
}

void TfrmSelectFavoriteDirectory::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmSelectFavoriteDirectory";
}

void TfrmSelectFavoriteDirectory::DoShow() {
    // The general font is applied and the tree loaded before the base class shows the form.
    ApplyGeneralFont(*this);
    tvFolders->LoadOnce();
    TForm::DoShow();
}

std::string TfrmSelectFavoriteDirectory::SelectedPath() const { return txtDirectory->Text(); }

void TfrmSelectFavoriteDirectory::StartAt(const std::string& path) {
    filling_ = true;
    txtDirectory->SetText(path);
    filling_ = false;
    try {
        tvFolders->LoadOnce();
        // Setting the tree's path may raise its OnChange, which fills the fields from the selected
        // folder.
        tvFolders->SetPath(path);
    } catch (const std::exception&) {
        // The tree cannot show it; the field keeps the folder.
    }
    // OK follows the directory field as the tree or the catch left it.
    UpdateOK();
}

void TfrmSelectFavoriteDirectory::EditFavorite(const std::string& name, const std::string& path, int index) {
    StartAt(path);
    // Set after the tree, which would otherwise put the folder's own name in; counted as typed,
    // so the favourite keeps its name while the user looks through the tree.
    txtName->SetText(name);
    nameTyped_ = true;
    // This index is skipped in the duplicate-name check, so the favourite may keep its own name.
    editedIndex = index;
}

void TfrmSelectFavoriteDirectory::TreeChanged(TObject*, TTreeNode* node) {
    IFSItem* folder = NodeFolder(node);
    // A node without a folder leaves both fields as they are.
    if (folder == nullptr) return;
    filling_ = true;
    // Both fields are set under filling_, so neither change counts as the user typing a name.
    txtDirectory->SetText(folder->GetFullPath());
    // The name follows the folder until the user has typed one.
    if (!nameTyped_) txtName->SetText(folder->GetName());
    filling_ = false;
    UpdateOK();
}

// Only an empty directory disables OK; whether the folder exists is checked when OK is pressed.
void TfrmSelectFavoriteDirectory::UpdateOK() { btnOK->SetEnabled(!txtDirectory->Text().empty()); }

void TfrmSelectFavoriteDirectory::btnOKClick(TObject*) {
    // Compared as the name will be stored, so a pasted TAB cannot sneak in a second favourite of
    // the same name.
    const std::string name = FavoriteRules::CleanName(txtName->Text()), folder = txtDirectory->Text();
    if (folder.empty()) return;
    // An empty name is never a duplicate. When editing entry 2, an equal name at index 2 is
    // allowed, while an equal name at any other index is refused.
    for (size_t i = 0; i < existingNames.size(); ++i)
        if (static_cast<int>(i) != editedIndex && !name.empty() && existingNames[i] == name) {
            ShowInfoMessage("A favorite with the name '" + name + "' already exists.\r\rPlease choose another name.");
            return;
        }
    // A missing folder is created only after the user agrees. The path is checked again after
    // ForceFolders, and the dialog stays open unless the folder now exists.
    if (!IsFolderPath(folder)) {
        if (AppMessageBox("This directory does not exist - create directory?", "", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        try {
            ForceFolders(folder);
        } catch (const std::exception& e) {
            ShowErrorMessage(e.what());
            return;
        }
        if (!IsFolderPath(folder)) return;
    }
    // Setting the modal result here is what closes the dialog with mrOk.
    SetModalResult(mrOk);
}
