// The list pages of the preferences dialog: favourite folders, keyword names, the application
// password and the key mapping.
#include "App/PrefsDialog.h"

#include <fstream>

#include "App/AppGlobals.h"
#include "App/Browser.h"
#include "App/FavoriteDialogs.h"
#include "App/PasswordPrompt.h"
#include "App/UpdateStealthPassword.h"
#include "Components/TBButton.h"
#include "FileSys/FSPaths.h"
#include "Engine/Keywords.h"
#include "Engine/Utils.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"

namespace {

std::string FavoritesFile() { return ExtractFilePath(Application->ExeName()) + "Favorite Directories.Dir"; }

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(Utf8ToWide(path).c_str(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(Utf8ToWide(path).c_str(), std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << "\r\n";
    return static_cast<bool>(out);
}

TListView* MakeKeyList(TComponent* owner, TWinControl* parent, int x, int y, int h,
                       const std::vector<std::vector<const char*>>& rows) {
    auto* lv = new TListView(owner);
    lv->SetViewStyle(TViewStyle::vsReport);
    lv->SetReadOnly(true);
    for (const char* c : {"Group", "Action", "Keys"}) lv->Columns().Add()->SetCaption(c);
    lv->Columns()[0]->SetWidth(70);
    lv->Columns()[1]->SetWidth(180);
    lv->Columns()[2]->SetWidth(170);
    lv->SetBounds(x, y, 520, h);
    lv->SetParent(parent);
    for (const auto& r : rows) {
        TListItem* item = lv->Items().Add();
        item->SetCaption(r[0]);
        item->SubItems() = {r[1], r[2]};
    }
    return lv;
}

}  // namespace

void TfrmPreferences::BuildListPages() {
    // Favourites.
    TTabSheet* fav = pages[pgFavorites];
    sgTags = new TListView(this);
    sgTags->SetName("sgTags");
    sgTags->SetViewStyle(TViewStyle::vsReport);
    sgTags->SetReadOnly(true);
    sgTags->SetHideSelection(false);
    sgTags->Columns().Add()->SetCaption("Name");
    sgTags->Columns().Add()->SetCaption("Location");
    sgTags->Columns()[0]->SetWidth(120);
    sgTags->Columns()[1]->SetWidth(290);
    sgTags->SetBounds(8, 8, 430, 250);
    sgTags->SetParent(fav);
    auto button = [this, fav](const char* name, const char* caption, int y) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetText(caption);
        b->SetBounds(446, y, 80, 24);
        b->SetParent(fav);
        return b;
    };
    btnAddTag = button("btnAddTag", "&Add", 8);
    btnEditTag = button("btnEditTag", "&Edit", 36);
    btnDeleteTag = button("btnDeleteTag", "&Delete", 64);
    btnAddTag->OnClick = [this](TObject*) {
        auto picker = TfrmSelectFavoriteDirectory::Make(
            "Add Favorite Directory",
            "Select a directory below to add it to the list.\rThe name field is a nickname by which you want to "
            "refer to the directory as.",
            FavoriteNames());
        if (frmBrowser) picker->StartAt(frmBrowser->CurrentFolderPath());
        if (picker->ShowModal() != mrOk) return;
        const std::string path = picker->SelectedPath();
        if (!path.empty() && !DirectoryExists(path)) ForceFolders(path);
        AddFavorite(picker->txtName->Text(), path);
    };
    btnEditTag->OnClick = [this](TObject*) {
        TListItem* row = sgTags->Selected();
        if (!row) return;
        auto picker = TfrmSelectFavoriteDirectory::Make("Edit Favorite Directory", "Edit the favorite directory.",
                                                        FavoriteNames());
        picker->EditFavorite(row->Caption(), row->SubItems().empty() ? "" : row->SubItems()[0], row->Index());
        if (picker->ShowModal() != mrOk) return;
        lstTag[static_cast<size_t>(row->Index())] =
            PrefsRules::FavoriteLine(picker->txtName->Text(), picker->SelectedPath());
        FillFavoritesGrid();
    };
    btnDeleteTag->OnClick = [this](TObject*) {
        if (TListItem* row = sgTags->Selected()) DeleteFavorite(row->Index());
    };
    sgTags->OnSelectItem = [this](TObject*, TListItem*, bool) {
        bool any = sgTags->Selected() != nullptr;
        btnEditTag->SetEnabled(any);
        btnDeleteTag->SetEnabled(any);
    };
    AddOption(fav, "chkShowDirs", "Show Directory Names on Menu", 8, 266, TOptionTarget::General, gpFavoritesShowDirectories)
        ->SetWidth(250);

    // Keywords.
    TTabSheet* kw = pages[pgKeywords];
    lstKeywords = new TListBox(this);
    lstKeywords->SetName("lstKeywords");
    lstKeywords->SetBounds(8, 8, 520, 282);
    lstKeywords->SetParent(kw);
    lstKeywords->OnClick = [this](TObject*) { keywordsChanged_ = true; };
    lstKeywords->OnEnter = [this](TObject*) {
        btnOk->SetDefault(false);
        btnCancel->SetCancel(false);
    };
    lstKeywords->OnExit = [this](TObject*) {
        btnOk->SetDefault(true);
        btnCancel->SetCancel(true);
    };

    // Security.
    TTabSheet* sec = pages[pgSecurity];
    chkUsePassword = AddOption(sec, "chkUsePassword", "Use Application Password", 8, 8, TOptionTarget::General, gpUsePassword);
    txtPassword_General = new TEdit(this);
    txtPassword_General->SetName("txtPassword_General");
    txtPassword_General->SetPasswordChar(L'*');
    txtPassword_General->SetBounds(24, 32, 200, 21);
    txtPassword_General->SetParent(sec);
    txtPassword_General->OnEnter = [this](TObject*) { btnOk->SetDefault(false); };
    txtPassword_General->OnExit = [this](TObject*) {
        btnOk->SetDefault(true);
        if (txtPassword_General->GetText() != UnscrambleText(copy_->General().Password())) ChangeApplicationPassword();
    };
    txtPassword_General->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key == VK_RETURN && txtPassword_General->GetText() != UnscrambleText(copy_->General().Password())) {
            key = 0;
            ChangeApplicationPassword();
        }
    };

    // Key mapping.
    TTabSheet* keys = pages[pgKeyMapping];
    rbSpaceBar_BossKey = new TRadioButton(this);
    rbSpaceBar_BossKey->SetName("rbSpaceBar_BossKey");
    rbSpaceBar_BossKey->SetText("Boss Key");
    rbSpaceBar_BossKey->SetBounds(8, 8, 100, 18);
    rbSpaceBar_BossKey->SetParent(keys);
    rbSpaceBar_NextImage = new TRadioButton(this);
    rbSpaceBar_NextImage->SetName("rbSpaceBar_NextImage");
    rbSpaceBar_NextImage->SetText("Next Image");
    rbSpaceBar_NextImage->SetBounds(116, 8, 100, 18);
    rbSpaceBar_NextImage->SetParent(keys);
    for (TRadioButton* rb : {rbSpaceBar_BossKey, rbSpaceBar_NextImage})
        rb->OnClick = [this](TObject*) {
            if (!loading_) copy_->General().SetOption(gpBossKeySpaceBar, rbSpaceBar_BossKey->Checked());
        };
    keyLists.push_back(MakeKeyList(this, keys, 8, 32, 110, {
        {"General", "Help", "F1"}, {"General", "Rename Selected Item", "F2"}, {"General", "Find Next", "F3"},
        {"General", "Refresh", "F5"}, {"General", "Select All", "Control + A"}, {"General", "MultiShow", "Control + M"},
        {"General", "Print", "Control + P"}, {"General", "SlideShow", "Control + S"}, {"General", "Undo", "Control + Z"},
        {"General", "Copy Item", "Control + Drag"}, {"General", "Move Item", "Shift + Drag"},
        {"General", "Copy Item Outside The App.", "Alt + Drag"}, {"General", "Exit", "Alt + X"},
        {"Previewer", "Fit", "Control + T"}, {"Previewer", "Fill", "Control + L"},
        {"Previewer", "Shrink To Fit", "Control + H"}, {"Previewer", "Enlarge To Fit", "Control + E"},
        {"Previewer", "Original Size", "Control + N"}, {"Previewer", "Zoom In", "KeyPad +"},
        {"Previewer", "Zoom Out", "KeyPad - "}}));
    keyLists.push_back(MakeKeyList(this, keys, 8, 146, 100, {
        {"General", "Panning", "Arrows"}, {"General", "Help", "F1"}, {"General", "Fit", "Control + T, F10"},
        {"General", "Fill", "Control + L, F9"}, {"General", "Shrink To Fit", "Control + H, F8"},
        {"General", "Enlarge To Fit", "Control + E, F7"}, {"General", "Original Size", "Control + N, F6"},
        {"General", "Zoom In", "KeyPad +"}, {"General", "Zoom Out", "KeyPad - "}, {"General", "First Image", "Home"},
        {"General", "Previous Image", "Page Up"}, {"General", "Next Image", "Page Down"},
        {"General", "Next Page", "Control + Page Down"}, {"General", "Last Image", "End"},
        {"General", "Pause SlideShow", "Pause"}}));
    keyLists.push_back(MakeKeyList(this, keys, 8, 250, 40, {{"Application", "Boss Key", "Space, Control + Space, F12"}}));
}

void TfrmPreferences::LoadKeywords() {
    std::vector<std::string> names;
    if (FileExists(KeywordsFilePath()))
        names = ReadLines(KeywordsFilePath());
    else
        for (int i = 0; i < kKeywordCount; ++i) names.push_back("Keyword " + std::to_string(i));
    lstKeywords->SetItems(names);
    keywordsChanged_ = false;
}

void TfrmPreferences::RenameKeyword(int index, const std::string& name) {
    if (index < 0 || index >= lstKeywords->ItemCount()) return;
    lstKeywords->DeleteItem(index);
    lstKeywords->InsertItem(index, name);
    lstKeywords->SetItemIndex(index);
    keywordsChanged_ = true;
}

void TfrmPreferences::SaveKeywords() {
    if (!WriteLines(KeywordsFilePath(), lstKeywords->Items())) {
        ShowErrorMessage("The keywords could not be saved to " + KeywordsFilePath() + ".");
        return;
    }
    try {
        ReloadKeywordNames();
    } catch (const std::exception&) {
        LoadKeywordNames();
    }
}

void TfrmPreferences::ChangeApplicationPassword() {
    const std::string stored = UnscrambleText(copy_->General().Password());
    const std::string typed = txtPassword_General->GetText();
    std::optional<std::string> again = AskPassword("Password", "Verify Password");
    if (!again) {
        txtPassword_General->SetText(stored);
        ShowInfoMessage("Change cancelled.\r\rPassword not changed.");
        return;
    }
    if (*again != typed) {
        txtPassword_General->SetText(stored);
        ShowInfoMessage("The re-entered password is not the same.\r\rPassword not changed.");
        return;
    }
    previousPassword_ = stored;
    copy_->General().SetPassword(ScrambleText(typed));
    if (chkUsePassword->CanFocus()) chkUsePassword->SetFocus();
    // The open stealth drives change at once, whatever becomes of the dialog.
    OfferStealthPasswordUpdate(previousPassword_, typed);
}

void TfrmPreferences::LoadFavorites() {
    lstTag.clear();
    if (FileExists(FavoritesFile())) lstTag = ReadLines(FavoritesFile());
    while (!lstTag.empty() && lstTag.back().empty()) lstTag.pop_back();
}

void TfrmPreferences::SaveFavorites() {
    WriteLines(FavoritesFile(), lstTag);
    // The toolbar buttons of favourites deleted in the dialog are given back now, on OK.
    if (!frmBrowser) return;
    for (const std::string& name : deletedFavorites_) frmBrowser->UnbindFavoriteButtons(name);
    deletedFavorites_.clear();
}

void TfrmPreferences::FillFavoritesGrid() {
    sgTags->Items().Clear();
    for (const std::string& line : lstTag) {
        size_t tab = line.find('\t');
        TListItem* item = sgTags->Items().Add();
        item->SetCaption(line.substr(0, tab));
        item->SubItems() = {tab == std::string::npos ? std::string() : line.substr(tab + 1)};
    }
    btnEditTag->SetEnabled(false);
    btnDeleteTag->SetEnabled(false);
}

void TfrmPreferences::AddFavorite(const std::string& name, const std::string& path) {
    std::string line = PrefsRules::FavoriteLine(name, path);
    TListItem* row = sgTags->Selected();
    if (row)
        lstTag.insert(lstTag.begin() + row->Index(), line);
    else
        lstTag.push_back(line);
    FillFavoritesGrid();
}

std::vector<std::string> TfrmPreferences::FavoriteNames() const {
    std::vector<std::string> names;
    for (const std::string& line : lstTag) names.push_back(line.substr(0, line.find('\t')));
    return names;
}

void TfrmPreferences::DeleteFavorite(int row) {
    if (row < 0 || row >= static_cast<int>(lstTag.size())) return;
    std::string name = lstTag[static_cast<size_t>(row)].substr(0, lstTag[static_cast<size_t>(row)].find('\t'));
    if (AppMessageBox("Delete " + name + "?", "", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    deletedFavorites_.push_back(name);
    lstTag.erase(lstTag.begin() + row);
    FillFavoritesGrid();
}
