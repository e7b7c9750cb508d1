/*
 * Builds the two rename dialogs in code and works out the group rename's new names. The single
 * prompt only returns the typed text. The group dialog rebuilds its preview (a list of old and new
 * names plus the matching full-path lists) from the browser's current selection whenever the
 * prefix, start number or format changes, and hands those lists to the browser's batch rename on
 * OK. Its prefix, start and format are read from the settings when built and written back when
 * destroyed.
 */
#include "App/RenameDialogs.h"

#include <memory>

#include "App/AppRoutines.h"
#include "App/Browser.h"
#include "App/HelpService.h"
#include "App/SettingRoutines.h"
#include "FileSys/FileOps.h"
#include "Engine/KVListView.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"

namespace {

// Creates a control owned by and placed on `parent` at the given bounds.
template <class T>
T* Make(TWinControl* parent, int x, int y, int w, int h) {
    T* c = new T(parent);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
}

}  // namespace

// ---- TfrmRenameFile -------------------------------------------------------------------------

TfrmRenameFile::TfrmRenameFile(TComponent* owner) : TForm(owner) {
    SetName("frmRenameFile");
    SetCaption("Rename File");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(300, 96);
    lblRename = Make<TLabel>(this, 10, 10, 280, 16);
    lblRename->SetCaption("Rename File");
    txtRename = Make<TEdit>(this, 10, 30, 280, 21);
    txtRename->SetMaxLength(260);
    btnOk = Make<TButton>(this, 134, 62, 75, 25);
    btnOk->SetCaption("OK");
    btnOk->SetDefault(true);
    btnOk->SetModalResult(mrOk);
    btnCancel = Make<TButton>(this, 215, 62, 75, 25);
    btnCancel->SetCaption("Cancel");
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    SetActiveControl(txtRename);
}

void TfrmRenameFile::DoShow() {
    ApplyGeneralFont(*this);
    TForm::DoShow();
}

bool AskRenameFile(const std::string& name, std::string& typed) {
    // No owner: the unique_ptr alone frees the form when the function returns; on Cancel `typed`
    // is left as it was.
    std::unique_ptr<TfrmRenameFile> form(new TfrmRenameFile(nullptr));
    form->txtRename->SetText(name);
    if (form->ShowModal() != mrOk) return false;
    typed = form->txtRename->Text();
    return true;
}

// ---- TfrmGroupRename ------------------------------------------------------------------------

std::string GroupRenameName(const std::string& prefix, int n, int format, const std::string& ext) {
    std::string digits = std::to_string(n);
    // Pads with leading zeros to format + 1 digits and never shortens: n 7 with format 2 gives
    // "007", n 12345 with format 1 stays "12345".
    if (int(digits.size()) < format + 1) digits.insert(0, size_t(format + 1) - digits.size(), '0');
    // The prefix is taken as it stands, a percent sign included.
    return prefix + digits + ext;
}

std::string GroupRenameFailureText(const std::string& oldPath, const std::string& newPath, const std::string& why) {
    std::string text = "The group rename was not successfull.";
    std::string detail;
    if (!oldPath.empty())
        detail = ExtractFileName(oldPath) + " was not renamed to " + ExtractFileName(newPath) + ".";
    // Lines are separated by "\r"; with no paths and no reason the text is the first sentence
    // alone.
    if (!why.empty()) detail += (detail.empty() ? "" : "\r") + why;
    if (!detail.empty()) text += "\r\r" + detail;
    return text;
}

TfrmGroupRename::TfrmGroupRename(TComponent* owner, TfrmBrowser& browser) : TForm(owner), browser_(browser) {
    SetName("frmGroupRename");
    SetCaption("Group Rename");
    SetBorderStyle(TFormBorderStyle::bsSizeable);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(440, 400);
    lblFilename = Make<TLabel>(this, 10, 12, 80, 16);
    lblFilename->SetCaption("&File prefix");
    txtFilename = Make<TEdit>(this, 95, 10, 200, 21);
    lblInc = Make<TLabel>(this, 10, 42, 80, 16);
    lblInc->SetCaption("&Start at");
    seInc = Make<TSpinEdit>(this, 95, 40, 80, 21);
    seInc->SetName("seInc");
    seInc->SetMinValue(1);
    seInc->SetMaxValue(1000000);
    seInc->SetValue(1);
    rgIncrement = Make<TRadioGroup>(this, 10, 70, 420, 110);
    rgIncrement->SetCaption("&Increment Formats");
    rgIncrement->SetItems({"1, 2, 3, 4", "01, 02, 03, 04", "001, 002, 003, 004", "0001, 0002, 0003, 0004",
                           "00001, 00002, 00003, 00004"});
    lvFiles = Make<TListView>(this, 10, 188, 420, 165);
    lvFiles->SetViewStyle(TViewStyle::vsReport);
    for (const char* title : {"Old Name", "New Name"}) {
        TListColumn* c = lvFiles->Columns().Add();
        c->SetCaption(title);
        c->SetWidth(200);
    }
    // The second column takes the width the first leaves, but never less than 20 pixels.
    lvFiles->OnResize = [this](TObject*) {
        if (lvFiles->Columns().Count() == 2)
            lvFiles->Columns()[1]->SetWidth(std::max(20, lvFiles->ClientWidth() - lvFiles->Columns()[0]->Width()));
    };
    OK = Make<TButton>(this, 194, 364, 75, 25);
    OK->SetCaption("OK");
    OK->SetDefault(true);
    // The dialog closes only when OKClick reports success; otherwise it stays open for another
    // try.
    OK->OnClick = [this](TObject*) {
        if (OKClick()) SetModalResult(mrOk);
    };
    Cancel = Make<TButton>(this, 275, 364, 75, 25);
    Cancel->SetCaption("Cancel");
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
    btnHelp = Make<TButton>(this, 356, 364, 75, 25);
    btnHelp->SetCaption("Help");
    btnHelp->OnClick = [](TObject*) { ShowHelpTopic(1002); };

    // FormCreate: the last prefix, start and format.
    rgIncrement->SetItemIndex(ReadSetting(Setting::GroupRenameIncrementFormat));
    txtFilename->SetText(ReadSetting(Setting::GroupRenameFilePrefix));
    seInc->SetValue(ReadSetting(Setting::GroupRenameIncrementValueStart));
    // The change handlers are attached only after the saved values are set, so filling the
    // controls here builds no preview; DoShow builds the first one.
    auto changed = [this](TObject*) { UpdatePreview(); };
    txtFilename->OnChange = changed;
    seInc->OnChange = changed;
    rgIncrement->OnClick = changed;
}

TfrmGroupRename::~TfrmGroupRename() {
    // ItemIndex is -1 when no format is chosen; 0 is stored instead, the same format UpdatePreview
    // falls back to.
    WriteSetting(Setting::GroupRenameIncrementFormat, std::max(0, rgIncrement->ItemIndex()));
    WriteSetting(Setting::GroupRenameFilePrefix, txtFilename->Text());
    WriteSetting(Setting::GroupRenameIncrementValueStart, seInc->Value());
}

void TfrmGroupRename::DoShow() {
    UpdatePreview();
    TForm::DoShow();
}

void TfrmGroupRename::UpdatePreview() {
    // The row list and both path lists are cleared together and filled in step, so row i,
    // OldPaths()[i] and NewPaths()[i] describe the same item.
    TListUpdateGuard update(lvFiles->Items());
    lvFiles->Items().Clear();
    oldPaths_.Clear();
    newPaths_.Clear();
    // Numbers go only to items that have a file-system item, so a skipped list item uses up no
    // number: with start 5, the third included item gets 7.
    int n = seInc->Value();
    const int format = std::max(0, rgIncrement->ItemIndex());
    for (TListItem* item : browser_.SelectedListItems()) {
        IFSItem* fs = ListItemFS(item);
        if (!fs) continue;
        // The extension of the real file name: a caption may be shown without one.
        std::string ext = TfrmBrowser::ItemIsFolder(fs) ? std::string() : ExtractFileExt(fs->GetFileName());
        std::string oldPath = fs->GetFullPath();
        std::string newName = GroupRenameName(txtFilename->Text(), n++, format, ext);
        oldPaths_.Add(oldPath);
        // The new file stays in the old one's folder; only the name part changes.
        newPaths_.Add(ExtractFilePath(oldPath) + newName);
        TListItem* row = lvFiles->Items().Add();
        // The name the list shows (its rows take their text from the item, not a caption).
        row->SetCaption(fs->GetName());
        row->SetSubItem(0, newName);
    }
}

bool TfrmGroupRename::OKClick() {
    // The prefix is part of each new name: a folder separator in it would name another folder.
    if (txtFilename->Text().find_first_of("\\/") != std::string::npos) {
        ShowInfoMessage(GroupRenameFailureText("", "", "A file prefix can not hold \"\\\" or \"/\"."));
        return false;
    }
    // Rebuilt right before renaming so the paths match the prefix, format and selection as they
    // are now.
    UpdatePreview();
    // The batch renames pair by pair; a taken or unusable name is its rename error, which the
    // user skips (that file keeps its name) or cancels (the rest keep theirs).
    if (browser_.DoRenameItems(oldPaths_, newPaths_, false)) return true;
    const TfrmBrowser::TRenameStop& stop = browser_.LastRenameStop();
    ShowInfoMessage(GroupRenameFailureText(stop.oldPath, stop.newPath, stop.why));
    // Rebuilt after the failed batch so the preview is taken afresh from the browser's selection.
    UpdatePreview();
    return false;
}
