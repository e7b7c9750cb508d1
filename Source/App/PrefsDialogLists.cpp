// The list pages of the preferences dialog: favourite folders, keyword names, the application
// password and the key mapping.
#include "App/PrefsDialog.h"

#include <functional>

#include "App/AppGlobals.h"
#include "App/BossKey.h"
#include "App/Browser.h"
#include "App/FavoriteDialogs.h"
#include "App/FavoritesStore.h"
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

// Creates a menu item owned by owner, appends it to the end of the menu, and makes its click run
// `run`.
TMenuItem* AddMenuItem(TComponent* owner, TPopupMenu* menu, const char* caption, std::function<void()> run) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    item->OnClick = [run](TObject*) { run(); };
    menu->Items()->Add(item);
    return item;
}

// Creates a read-only report list with Group, Action and Keys columns and one row per entry. Each
// row is read at r[0], r[1] and r[2] without a check, so every row needs three strings.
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

// A keyword name on one line: line i of Keywords.kv names keyword i, so a line break inside a
// name would move every later name to another keyword. Each run of line breaks becomes a space.
std::string OneLine(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    // For example, "a\r\nb" and "a\n\n\nb" both become "a b", and a name that starts with a break
    // starts with a space.
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\r' && name[i] != '\n') {
            out.push_back(name[i]);
            continue;
        }
        while (i + 1 < name.size() && (name[i + 1] == '\r' || name[i + 1] == '\n')) ++i;
        out.push_back(' ');
    }
    return out;
}

}  // namespace

// Builds the Favourites, Keywords, Security and Key mapping pages and wires their handlers; all
// edits stay in lstTag, the keyword list or copy_ until OK.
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
    // Buttons go in a column at x = 446, 28 pixels apart.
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
        // The picker gets the current names, and it starts at the main window's folder when that
        // window exists.
        auto picker = TfrmSelectFavoriteDirectory::Make(
            "Add Favorite Directory",
            "Select a directory below to add it to the list.\rThe name field is a nickname by which you want to "
            "refer to the directory as.",
            FavoriteNames());
        if (frmBrowser) picker->StartAt(frmBrowser->CurrentFolderPath());
        if (picker->ShowModal() != mrOk) return;
        const std::string path = picker->SelectedPath();
        // A chosen folder that does not exist is created before it is added; an empty path is
        // added as it is.
        if (!path.empty() && !DirectoryExists(path)) ForceFolders(path);
        AddFavorite(picker->txtName->Text(), path);
    };
    btnEditTag->OnClick = [this](TObject*) {
        TListItem* row = sgTags->Selected();
        if (!row) return;
        auto picker = TfrmSelectFavoriteDirectory::Make("Edit Favorite Directory", "Edit the favorite directory.",
                                                        FavoriteNames());
        // The edit is given the row's name, its location (empty when the row has none) and its
        // index.
        picker->EditFavorite(row->Caption(), row->SubItems().empty() ? "" : row->SubItems()[0], row->Index());
        if (picker->ShowModal() != mrOk) return;
        // Grid rows and lstTag lines match one to one, since FillFavoritesGrid builds one row per
        // line, so the row index addresses the line.
        lstTag[static_cast<size_t>(row->Index())] =
            PrefsRules::FavoriteLine(picker->txtName->Text(), picker->SelectedPath());
        FillFavoritesGrid();
    };
    btnDeleteTag->OnClick = [this](TObject*) {
        if (TListItem* row = sgTags->Selected()) DeleteFavorite(row->Index());
    };
    popTags = new TPopupMenu(this);
    popTags->SetName("popTags");
    // The menu items click the buttons, so they take the same path, including the early return
    // when nothing is selected.
    popTags_Add = AddMenuItem(this, popTags, "&Add", [this] { btnAddTag->Click(); });
    popTags_Edit = AddMenuItem(this, popTags, "&Edit", [this] { btnEditTag->Click(); });
    popTags_Delete = AddMenuItem(this, popTags, "&Delete", [this] { btnDeleteTag->Click(); });
    // Edit and Delete, on the buttons and in the menu, are enabled only while a row is selected.
    sgTags->OnSelectItem = [this](TObject*, TListItem*, bool) {
        bool any = sgTags->Selected() != nullptr;
        btnEditTag->SetEnabled(any);
        btnDeleteTag->SetEnabled(any);
        popTags_Edit->SetEnabled(any);
        popTags_Delete->SetEnabled(any);
    };
    sgTags->OnDblClick = [this](TObject*) {
        if (sgTags->Selected()) btnEditTag->Click();
    };
    AddOption(fav, "chkShowDirs", "Show Directory Names on Menu", 8, 266, TOptionTarget::General, gpFavoritesShowDirectories)
        ->SetWidth(250);

    // Keywords.
    TTabSheet* kw = pages[pgKeywords];
    lstKeywords = new TListView(this);
    lstKeywords->SetName("lstKeywords");
    lstKeywords->SetViewStyle(TViewStyle::vsReport);
    lstKeywords->SetShowColumnHeaders(false);
    lstKeywords->SetHideSelection(false);
    lstKeywords->Columns().Add()->SetWidth(490);
    lstKeywords->SetBounds(8, 8, 520, 282);
    lstKeywords->SetParent(kw);
    // Any change of the list, a new selection included, counts as a change of the names.
    lstKeywords->OnSelectItem = [this](TObject*, TListItem*, bool) {
        if (!loading_) keywordsChanged_ = true;
    };
    lstKeywords->OnEdited = [this](TObject*, TListItem* item, std::string& text) {
        // An emptied name keeps the old one: line i of the file names keyword i.
        if (text.empty() && item) text = item->Caption();
        // Edited names are also flattened to one line, and the list counts as changed even if the
        // text stayed the same.
        text = OneLine(text);
        keywordsChanged_ = true;
    };
    lstKeywords->OnDblClick = [this](TObject*) { EditSelectedKeyword(); };
    // Setting key to 0 keeps F2 from being handled any further once the edit is opened here.
    lstKeywords->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key == VK_F2) {
            key = 0;
            EditSelectedKeyword();
        }
    };
    popKeywords = new TPopupMenu(this);
    popKeywords->SetName("popKeywords");
    popKeywords_Rename = AddMenuItem(this, popKeywords, "&Rename Keyword", [this] { EditSelectedKeyword(); });
    // Rename is enabled only with a selection, although EditSelectedKeyword would also fall back
    // to the focused item.
    popKeywords->OnPopup = [this](TObject*) { popKeywords_Rename->SetEnabled(lstKeywords->Selected() != nullptr); };
    // While the list has focus, Enter and Esc stop pressing OK and Cancel, so they can end or
    // cancel an in-place edit of a name.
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
    // No longer than the prompt that asks for it takes.
    txtPassword_General->SetMaxLength(kMaxPasswordLength);
    txtPassword_General->SetBounds(24, 32, 200, 21);
    txtPassword_General->SetParent(sec);
    // With OK not the default button, Enter reaches OnKeyDown below instead of closing the dialog.
    txtPassword_General->OnEnter = [this](TObject*) { btnOk->SetDefault(false); };
    txtPassword_General->OnExit = [this](TObject*) {
        btnOk->SetDefault(true);
        // Left because the dialog goes out of sight (the boss key, Cancel): nothing is asked
        // then; OK confirms a changed password itself.
        if (!Visible() || AllWindowsHidden()) return;
        // The stored password is kept scrambled, so the typed text is compared with its
        // unscrambled form; an unchanged text asks nothing.
        if (txtPassword_General->GetText() != UnscrambleText(copy_->General().Password())) ChangeApplicationPassword();
    };
    txtPassword_General->OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        // Enter with a changed text asks for confirmation at once; the key is swallowed.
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
    // Both radio buttons share one handler that stores whether Boss Key is checked, so a click on
    // Next Image stores false.
    for (TRadioButton* rb : {rbSpaceBar_BossKey, rbSpaceBar_NextImage})
        rb->OnClick = [this](TObject*) {
            if (!loading_) copy_->General().SetOption(gpBossKeySpaceBar, rbSpaceBar_BossKey->Checked());
        };
    // The key lists only display rows; nothing in them is read back or stored.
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

std::string TfrmPreferences::FavoritesFile() const {
    // The main window's file when it is open: one file, one reader and one writer.
    if (filesFolder_.empty() && frmBrowser) return frmBrowser->FavoritesFile();
    // Otherwise the favourites file is taken from the configured folder, or from the default one
    // when the folder is empty.
    return FavoritesStore::FilePath(filesFolder_);
}

std::string TfrmPreferences::KeywordsFile() const {
    // filesFolder_ must end with its separator, since the file name is appended directly.
    return filesFolder_.empty() ? KeywordsFilePath() : filesFolder_ + "Keywords.kv";
}

void TfrmPreferences::LoadKeywords() {
    // The same reading as the main window's: UTF-8, UTF-16 or the ANSI code page.
    TTextLines text;
    // A failed read leaves fewer lines, or none, which the loop below fills up.
    ReadTextLinesFile(KeywordsFile(), text);
    // No file, or one cut short: the keywords it does not name are listed by the names the
    // program gives them, so that each can be named here.
    for (int i = static_cast<int>(text.lines.size()); i < kKeywordCount; ++i)
        text.lines.push_back("Keyword " + std::to_string(i));
    // The encoding read is kept so that SaveKeywords writes the file back in the same encoding.
    keywordsEncoding_ = text.encoding;
    // loading_ is saved and restored rather than cleared, so a call made while the dialog is
    // already loading leaves it set. While it is set, the additions below do not mark the names as
    // changed.
    const bool was = loading_;
    loading_ = true;
    lstKeywords->Items().BeginUpdate();
    lstKeywords->Items().Clear();
    for (const std::string& name : text.lines) lstKeywords->Items().Add()->SetCaption(name);
    lstKeywords->Items().EndUpdate();
    loading_ = was;
    // A fresh load counts as unchanged.
    keywordsChanged_ = false;
}

void TfrmPreferences::EditSelectedKeyword() {
    // Falls back to the focused item when none is selected; then selects it, scrolls it into view
    // and opens it for in-place editing, which ends in OnEdited.
    TListItem* item = lstKeywords->Selected();
    if (!item) item = lstKeywords->ItemFocused();
    if (!item) return;
    item->SetSelected(true);
    item->MakeVisible(false);
    item->EditCaption();
}

void TfrmPreferences::RenameKeyword(int index, const std::string& name) {
    // An index out of range or an empty name is ignored, which matches the editor keeping the old
    // name when a name is emptied.
    if (index < 0 || index >= lstKeywords->Items().Count() || name.empty()) return;
    lstKeywords->Items()[index]->SetCaption(OneLine(name));
    keywordsChanged_ = true;
}

bool TfrmPreferences::SaveKeywords() {
    TTextLines text;
    text.encoding = keywordsEncoding_;
    // Every row is written in list order, since line i names keyword i.
    for (int i = 0; i < lstKeywords->Items().Count(); ++i) text.lines.push_back(lstKeywords->Items()[i]->Caption());
    std::string reason;
    // On failure, the path and the reason are shown and false is returned.
    if (!WriteTextLinesFile(KeywordsFile(), text, &reason)) {
        ShowErrorMessage("The keywords could not be saved to \"" + KeywordsFile() + "\".\r\r" + reason);
        return false;
    }
    try {
        // Once the file is written, the names in use are reloaded; if reloading throws,
        // LoadKeywordNames runs instead.
        ReloadKeywordNames();
    } catch (const std::exception&) {
        LoadKeywordNames();
    }
    return true;
}

bool TfrmPreferences::ChangeApplicationPassword() {
    // On every refusal below, the field is reset to the stored password, so the comparisons in
    // OnExit and Enter find no change and do not ask again.
    const std::string stored = UnscrambleText(copy_->General().Password());
    const std::string typed = txtPassword_General->GetText();
    // Typed at the start, "-" means Cancel: as the password, the program would never start again.
    if (typed == "-") {
        txtPassword_General->SetText(stored);
        ShowInfoMessage("\"-\" cannot be the password: at start-up it means Cancel.\r\rPassword not changed.");
        return false;
    }
    // An empty result means the prompt was cancelled.
    std::optional<std::string> again = AskPassword("Password", "Verify Password");
    if (!again) {
        txtPassword_General->SetText(stored);
        ShowInfoMessage("Change cancelled.\r\rPassword not changed.");
        return false;
    }
    if (*again != typed) {
        txtPassword_General->SetText(stored);
        ShowInfoMessage("The re-entered password is not the same.\r\rPassword not changed.");
        return false;
    }
    // previousPassword_ keeps the password as it was before this change.
    previousPassword_ = stored;
    // The new password goes into copy_ only, scrambled; it becomes live only through OK.
    copy_->General().SetPassword(ScrambleText(typed));
    // Leaving the field here runs its OnExit, which compares the text with the newly stored
    // password.
    if (chkUsePassword->CanFocus()) chkUsePassword->SetFocus();
    // The open stealth drives change at once, whatever becomes of the dialog.
    OfferStealthPasswordUpdate(previousPassword_, typed);
    return true;
}

void TfrmPreferences::LoadFavorites() {
    TTextLines text = FavoritesStore::LoadText(FavoritesFile());
    favoritesEncoding_ = text.encoding;
    lstTag = std::move(text.lines);
    while (!lstTag.empty() && lstTag.back().empty()) lstTag.pop_back();
}

// Writes lstTag back in the encoding it was read in. If the write fails, releasedButtons_ is kept,
// so RestoreReleasedButtons can still bind those buttons again.
bool TfrmPreferences::SaveFavorites() {
    TTextLines text;
    text.lines = lstTag;
    text.encoding = favoritesEncoding_;
    if (!FavoritesStore::SaveText(FavoritesFile(), text)) return false;
    // The deletions are saved: the buttons they released stay released.
    releasedButtons_.clear();
    // After a successful save, the main window saves all its favourite buttons.
    if (frmBrowser) frmBrowser->SaveAllFavoriteButtons();
    return true;
}

void TfrmPreferences::ReleaseFavoriteButtons(int row) {
    if (!frmBrowser) return;
    // Splits a line at its first tab into name and path; a line without a tab gets an empty path.
    auto favorite = [](const std::string& line) {
        const size_t tab = line.find('\t');
        return FavoriteRules::TFavorite{line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)};
    };
    // kept holds every favourite except the one at row; row must be valid, which DeleteFavorite
    // checks before calling here.
    std::vector<FavoriteRules::TFavorite> kept;
    for (size_t i = 0; i < lstTag.size(); ++i)
        if (static_cast<int>(i) != row) kept.push_back(favorite(lstTag[i]));
    // Whatever the main window unbinds is appended to releasedButtons_, so deletions add up until
    // OK or Cancel.
    for (FavoritesStore::TButtonBinding& b :
         frmBrowser->UnbindFavoriteButtons(favorite(lstTag[static_cast<size_t>(row)]), kept))
        releasedButtons_.push_back(std::move(b));
}

void TfrmPreferences::RestoreReleasedButtons() {
    if (releasedButtons_.empty()) return;
    // The latest release first, so that a button released twice ends as it was at the start.
    std::vector<FavoritesStore::TButtonBinding> bindings(releasedButtons_.rbegin(), releasedButtons_.rend());
    // The list is emptied before the restore, so a second call does nothing.
    releasedButtons_.clear();
    if (frmBrowser) frmBrowser->RestoreFavoriteButtons(bindings);
}

void TfrmPreferences::FillFavoritesGrid() {
    sgTags->Items().Clear();
    // One row per line: the text before the first tab is the name and the rest is the location. A
    // line without a tab becomes a name with an empty location.
    for (const std::string& line : lstTag) {
        size_t tab = line.find('\t');
        TListItem* item = sgTags->Items().Add();
        item->SetCaption(line.substr(0, tab));
        item->SubItems() = {tab == std::string::npos ? std::string() : line.substr(tab + 1)};
    }
    // Refilling drops the selection, so the selection-dependent commands are switched off to
    // match.
    btnEditTag->SetEnabled(false);
    btnDeleteTag->SetEnabled(false);
    popTags_Edit->SetEnabled(false);
    popTags_Delete->SetEnabled(false);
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
    // A line without a tab yields the whole line as its name.
    for (const std::string& line : lstTag) names.push_back(line.substr(0, line.find('\t')));
    return names;
}

void TfrmPreferences::DeleteFavorite(int row) {
    // Rows out of range and a declined confirmation both leave everything unchanged.
    if (row < 0 || row >= static_cast<int>(lstTag.size())) return;
    std::string name = lstTag[static_cast<size_t>(row)].substr(0, lstTag[static_cast<size_t>(row)].find('\t'));
    if (AppMessageBox("Delete " + name + "?", "", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The toolbar buttons bound to it are given back at once.
    ReleaseFavoriteButtons(row);
    lstTag.erase(lstTag.begin() + row);
    FillFavoritesGrid();
}
