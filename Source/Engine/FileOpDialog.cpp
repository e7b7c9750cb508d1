/*
 * Builds the file-operation questions as modal forms and bundles them for the batches.
 * TFileOpDialog is laid out in code: a message beside a system icon, six hidden buttons that
 * AddButton reveals from the right edge leftwards, an optional don't-show check box, and an
 * optional lower panel comparing two images. Arrange sizes all of it each time the dialog shows.
 * Confirm and Error build such dialogs, and Ask narrows any modal result to a button answer.
 * ConfirmOverwrite adds the Rename path through TfrmFORename, whose accepted name comes back
 * through NewName. ProgramFileOpWindows gathers the routines into one TFileOpWindows.
 */
#include "Engine/FileOpDialog.h"

#include <memory>

#include "Engine/FileOpProgress.h"
#include "FileSys/FSPaths.h"
#include "FileSys/FileOpRules.h"
#include "Platform/Dialogs.h"
#include "Platform/FitText.h"
#include "Platform/GdiGuards.h"

namespace {

// Layout sizes: the message label's width, each button's size and the gap between buttons, and the
// height of the image comparison panel and of each half inside it.
constexpr int kMessageWidth = 415;
constexpr int kButtonWidth = 75, kButtonHeight = 25, kButtonGap = 6;
constexpr int kImagePanelHeight = 232;

struct TButtonKind {
    const char* caption;
    int answer;
};
// Indexed by int(TFileOpButton), so the rows must stay in the enum's order. Rename's answer is 0
// because its button sets no modal result; its click runs AskRename instead.
const TButtonKind kKinds[] = {
    {"&Cancel", foaCancel}, {"&Rename", 0}, {"Skip A&ll", foaSkipAll},
    {"&Skip", foaSkip},     {"&Yes", foaYes}, {"Y&es To All", foaYesToAll},
};

// The height the text takes when wrapped to `width` in the control's font.
int WrappedHeight(TControl& control, const std::string& text, int width) {
    // Measures on a screen DC with the control's font selected. DT_CALCRECT makes DrawTextW only
    // grow r.bottom for the wrapped text. An empty text is measured as one space, so it still gets
    // a line's height. DT_NOPREFIX matches the label's SetShowAccelChar(false).
    Gdi::WindowDC dc(nullptr);
    Gdi::SelectGuard font(dc.Get(), control.Font().Handle());
    RECT r{0, 0, width, 0};
    std::wstring w = Utf8ToWide(text.empty() ? std::string(" ") : text);
    DrawTextW(dc.Get(), w.c_str(), int(w.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    return r.bottom - r.top;
}

template <class T>
T* Make(TWinControl* parent, int x, int y, int w, int h) {
    T* c = new T(parent);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
}

// The size comes from the host's formatter, or falls back to the raw count plus " bytes". Without
// a time formatter, every time line is left empty after its caption.
std::string Describe(IFSItem* item) {
    const TFileOpHost& host = FileOpHost();
    const uint64_t bytes = item->GetFullSize();
    std::string size = host.formatSize ? host.formatSize(int64_t(bytes)) : std::to_string(bytes) + " bytes";
    auto time = [&](const TFSFileTime& t) { return host.formatTime ? host.formatTime(t) : std::string(); };
    TFSFileTime created = item->GetCreatedTime(), modified = item->GetModifiedTime();
    // Items keep two times; the newer of them stands for the last access.
    TFSFileTime accessed = modified.Value() >= created.Value() ? modified : created;
    return "Size: " + size + "\nCreated: " + time(created) + "\nModified: " + time(modified) + "\nAccessed: " + time(accessed);
}

}  // namespace

// ---- TFileOpDialog ------------------------------------------------------------------

TFileOpDialog::TFileOpDialog(TComponent* owner) : TForm(owner) {
    // The client size set here is only a start; Arrange replaces it when the form shows.
    SetName("FileOpDialog");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBorderIcons(0);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(480, 120);

    imgIcon = new TImage(this);
    imgIcon->SetParent(this);
    imgIcon->SetBounds(10, 10, 32, 32);
    lblMessage = Make<TLabel>(this, 52, 10, kMessageWidth, 32);
    lblMessage->SetAutoSize(false);
    lblMessage->SetWordWrap(true);
    lblMessage->SetShowAccelChar(false);
    // All six buttons start hidden at the origin. AddButton gives them captions and makes them
    // visible, and Arrange positions them.
    for (int i = 0; i < 6; ++i) {
        Button[i] = Make<TButton>(this, 0, 0, kButtonWidth, kButtonHeight);
        Button[i]->SetName("Button" + std::to_string(i + 1));
        Button[i]->SetVisible(false);
    }
    chkDontShow = Make<TCheckBox>(this, 52, 0, 300, 17);
    chkDontShow->SetCaption("&Don't show this message again");
    chkDontShow->SetVisible(false);

    // 480 wide so it can hold two 235-wide halves, the second starting at 245 with a 10-wide gap.
    pnlImages = Make<TPanel>(this, 10, 0, 480, kImagePanelHeight);
    pnlImages->SetBevelOuter(bvNone);
    pnlImages->SetVisible(false);
    // Builds one column: a title, a word-wrapped values label, and a lowered preview panel at y
    // 122 that the host's showPreview draws into.
    auto half = [&](int x, const char* caption, TLabel*& values, TPanel*& preview) {
        TPanel* p = Make<TPanel>(pnlImages, x, 0, 235, kImagePanelHeight);
        p->SetBevelOuter(bvNone);
        TLabel* title = Make<TLabel>(p, 0, 0, 235, 16);
        title->SetCaption(caption);
        values = Make<TLabel>(p, 0, 18, 235, 100);
        values->SetAutoSize(false);
        values->SetWordWrap(true);
        values->SetShowAccelChar(false);
        preview = Make<TPanel>(p, 0, 122, 235, 110);
        preview->SetBevelOuter(bvLowered);
        preview->SetCaption("");
        return p;
    };
    pnlSource = half(0, "Image being transferred", lblSourceValues, pnlSourcePreview);
    pnlDestination = half(245, "Image at destination", lblDestValues, pnlDestPreview);
}

TButton* TFileOpDialog::AddButton(TFileOpButton kind) {
    if (used_ >= 6) throw EFileOpAssertion("Too many buttons");
    int k = int(kind);
    // Fills from the right. The first call takes Button[5], the second Button[4], and so on, so a
    // seventh call would index past the array; the check above raises before that.
    TButton* b = Button[5 - used_];
    ++used_;
    b->SetCaption(kKinds[k].caption);
    b->SetVisible(true);
    // A cancel button is the one Escape presses.
    if (kind == TFileOpButton::fbCancel) b->SetCancel(true);
    // Rename sets no modal result, so its click leaves the dialog open. Only a successful
    // AskRename closes it.
    if (kind == TFileOpButton::fbRename)
        b->OnClick = [this](TObject*) { AskRename(); };
    else
        b->SetModalResult(kKinds[k].answer);
    // Lets ButtonOf find the button; kinds never added stay null.
    byKind_[k] = b;
    return b;
}

TButton* TFileOpDialog::ButtonOf(TFileOpButton kind) const { return byKind_[int(kind)]; }

void TFileOpDialog::SetMessage(const std::string& caption, const std::string& text, LPCWSTR icon) {
    SetCaption(caption);
    lblMessage->SetCaption(text);
    // Loads a system icon by its IDI_ identifier. If that fails, the image stays as it was.
    if (HICON h = LoadIconW(nullptr, icon)) {
        TBitmap& bmp = imgIcon->Picture();
        bmp.SetSize(32, 32);
        RECT r{0, 0, 32, 32};
        // Paints the button-face colour first so transparent parts of the icon show that colour
        // instead of the bitmap's earlier contents.
        FillRect(bmp.Canvas().Handle(), &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawIconEx(bmp.Canvas().Handle(), 0, 0, h, 32, 32, 0, nullptr, DI_NORMAL);
    }
}

void TFileOpDialog::ShowImages(IFSItem* source, IFSItem* existing) {
    lblSourceValues->SetCaption(Describe(source));
    lblDestValues->SetCaption(Describe(existing));
    // Without a host preview routine, the two preview panels stay empty frames.
    if (const auto& show = FileOpHost().showPreview) {
        show(pnlSourcePreview, source);
        show(pnlDestPreview, existing);
    }
    pnlImages->SetVisible(true);
}

bool TFileOpDialog::AskRename() {
    // The rename form starts from the folder and name given by SetDestination.
    std::unique_ptr<TfrmFORename> form(new TfrmFORename(nullptr, destFolder_, newName_));
    if (form->ShowModal() != mrOk || !form->NameAcceptable()) return false;
    newName_ = form->txtName->Text();
    // Ends the overwrite dialog as if Yes were pressed; ConfirmOverwrite then reads NewName.
    SetModalResult(foaYes);
    return true;
}

void TFileOpDialog::Arrange() {
    // Never shorter than the 32-high icon.
    int textHeight = std::max(32, WrappedHeight(*lblMessage, lblMessage->Caption(), kMessageWidth));
    lblMessage->SetBounds(52, 10, kMessageWidth, textHeight);
    int y = 10 + textHeight;
    if (chkDontShow->Visible()) {
        chkDontShow->SetTop(y + 5);
        y = chkDontShow->Top() + chkDontShow->Height();
    }
    int buttonsTop = y + 10;
    int shown = 0;
    // Counts only visible buttons, so the hidden "all" buttons take no width.
    for (TButton* b : Button) shown += b->Visible();
    // Wide enough for the message, the row of buttons and, when shown, the two pictures.
    int width = std::max(52 + kMessageWidth + 13, 20 + shown * kButtonWidth + std::max(0, shown - 1) * kButtonGap);
    if (pnlImages->Visible()) width = std::max(width, 20 + 480);
    // Places visible buttons from the right margin leftwards and skips hidden ones, so no gaps
    // remain. With width 480, the first visible button sits at x 395 and the next at 314.
    int x = width - 10 - kButtonWidth;
    for (int i = 5; i >= 0; --i) {
        if (!Button[i]->Visible()) continue;
        Button[i]->SetBounds(x, buttonsTop, kButtonWidth, kButtonHeight);
        x -= kButtonWidth + kButtonGap;
    }
    int bottom = buttonsTop + kButtonHeight;
    if (pnlImages->Visible()) {
        pnlImages->SetBounds(10, bottom + 10, width - 20, kImagePanelHeight);
        // The image panel sits 10 below the buttons, with a bottom margin of 25 under it.
        SetClientSize(width, bottom + 10 + kImagePanelHeight + 25);
    } else {
        SetClientSize(width, bottom + 30);
    }
}

// Arranging here picks up the buttons, check box and panel that were made visible after
// construction.
void TFileOpDialog::DoShow() {
    Arrange();
    TForm::DoShow();
}

// ---- TfrmFORename -------------------------------------------------------------------

TfrmFORename::TfrmFORename(TComponent* owner, TRef<IFSItem> destFolder, const std::string& name)
    : TForm(owner), destFolder_(std::move(destFolder)) {
    SetName("frmFORename");
    SetCaption("Rename File");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(330, 150);
    lblOriginal = Make<TLabel>(this, 10, 10, 310, 16);
    lblOriginal->SetCaption("Original Name");
    lblName = Make<TLabel>(this, 20, 28, 300, 16);
    lblName->SetShowAccelChar(false);
    // A long name keeps to the window: cut at its end (the edit below holds it whole). The label
    // keeps its width from here on (its empty caption had shrunk it).
    lblName->SetAutoSize(false);
    lblName->SetBounds(20, 28, 300, 16);
    // Shortened to the label's fixed width of 300.
    lblName->SetCaption(FitPathToWidth(name, lblName->Font(), lblName->Width()));
    lblPrompt = Make<TLabel>(this, 10, 54, 310, 16);
    lblPrompt->SetCaption("Rename file being transferred to:");
    txtName = Make<TEdit>(this, 10, 72, 310, 21);
    txtName->SetMaxLength(260);
    txtName->SetText(name);
    // Re-checks the name on every edit, so OK is enabled only while the name is acceptable.
    txtName->OnChange = [this](TObject*) { UpdateOk(); };
    btnOK = Make<TButton>(this, 164, 112, 75, 25);
    btnOK->SetCaption("OK");
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);
    // The name may have been taken since the button was enabled: checked again on the press.
    btnOK->OnClick = [this](TObject*) {
        // Clears the mrOk the button's modal result sets, so the form stays open.
        if (!NameAcceptable()) SetModalResult(mrNone);
    };
    btnCancel = Make<TButton>(this, 245, 112, 75, 25);
    btnCancel->SetCaption("Cancel");
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    SetActiveControl(txtName);
    // Sets OK's first state from the starting name.
    UpdateOk();
}

bool TfrmFORename::NameAcceptable() {
    std::string name = txtName->Text();
    // Rejects empty names, "." and "..", and forbidden characters before the folder is touched.
    if (name.empty() || name == "." || name == ".." || fileops::HasBadNameChar(name)) return false;
    try {
        // With no folder, or when the lookup throws, the name counts as unacceptable, so OK stays
        // disabled instead of an error showing.
        return destFolder_ && !FindExistingChild(destFolder_.Get(), name);
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmFORename::UpdateOk() { btnOK->SetEnabled(NameAcceptable()); }

// ---- dialog routines ----------------------------------------------------------------

namespace {

int Ask(TFileOpDialog& dialog) {
    int answer = dialog.ShowModal();
    // Only the buttons' answers count; anything else that ends the dialog is a cancel.
    return answer == foaSkipAll || answer == foaSkip || answer == foaYes || answer == foaYesToAll ? answer : foaCancel;
}

int Confirm(const std::string& caption, const std::string& text, bool& dontShow) {
    std::unique_ptr<TFileOpDialog> d(new TFileOpDialog(nullptr));
    // Cancel takes the right edge, with Yes to its left as the default that Enter presses.
    d->SetMessage(caption, text, IDI_QUESTION);
    d->AddButton(TFileOpButton::fbCancel);
    d->AddButton(TFileOpButton::fbYes)->SetDefault(true);
    d->chkDontShow->SetVisible(true);
    int answer = Ask(*d);
    // Read after the modal ends, whatever the answer, so the caller gets the box's state even on a
    // cancel.
    dontShow = d->chkDontShow->Checked();
    return answer == foaYes ? foaYes : foaCancel;
}

int Error(const std::string& caption, const std::string& text) {
    std::unique_ptr<TFileOpDialog> d(new TFileOpDialog(nullptr));
    d->SetMessage(caption, text, IDI_WARNING);
    d->AddButton(TFileOpButton::fbCancel);
    // Skip is the default, so Enter skips the failed item rather than stopping the batch.
    d->AddButton(TFileOpButton::fbSkip)->SetDefault(true);
    return Ask(*d) == foaSkip ? foaSkip : foaCancel;
}

// Used only by the copy and move questions; rename, delete and error texts show paths as given.
std::string Display(const std::string& path) { return MakeDrivePath(path); }

}  // namespace

int ConfirmCopy(const std::string& source, const std::string& destFolder, int count, bool& dontShow) {
    return Confirm("Confirm Copy",
                   count == 1 ? "Copy " + Display(source) + " to " + Display(destFolder) + "?"
                              : "Copy selected files to " + Display(destFolder) + "?",
                   dontShow);
}

int ConfirmMove(const std::string& source, const std::string& destFolder, int count, bool& dontShow) {
    return Confirm("Confirm Move",
                   count == 1 ? "Move " + Display(source) + " to " + Display(destFolder) + "?"
                              : "Move selected files to " + Display(destFolder) + "?",
                   dontShow);
}

int ConfirmRename(const std::string& oldPath, const std::string& newPath, bool& dontShow) {
    return Confirm("Confirm Rename", "Rename " + oldPath + " to " + newPath + "?", dontShow);
}

// For example, count 3 with permanent 1 gives "Delete selected files? Those in a stealth drive …",
// while permanent 3 gives "… They will not go …". Permanent 0 or less adds nothing.
std::string DeleteQuestion(const std::string& path, int count, int permanent) {
    std::string text = count == 1 ? "Delete " + path + "?" : std::string("Delete selected files?");
    if (permanent <= 0) return text;
    if (count == 1) return text + " It will not go to the Recycle Bin and cannot be restored.";
    if (permanent >= count) return text + " They will not go to the Recycle Bin and cannot be restored.";
    return text + " Those in a stealth drive will not go to the Recycle Bin and cannot be restored.";
}

int ConfirmDelete(const std::string& path, int count, int permanent, bool& dontShow) {
    return Confirm("Confirm Delete", DeleteQuestion(path, count, permanent), dontShow);
}

int CopyErrorDialog(const std::string& source, const std::string& destFolder) {
    return Error("Copy Error", "Unable to copy " + source + " to " + destFolder + ".");
}

int MoveErrorDialog(const std::string& source, const std::string& destFolder) {
    return Error("Move Error", "Unable to move " + source + " to " + destFolder + ".");
}

int RenameErrorDialog(const std::string& oldPath, const std::string& newName) {
    return Error("Rename Error", "Unable to rename " + oldPath + " to " + newName + ".");
}

int DeleteErrorDialog(const std::string& path) { return Error("Delete Error", "Unable to delete " + path + "."); }

std::unique_ptr<TFileOpDialog> CreateOverwriteDialog(IFSItem* source, IFSItem* existing, TRef<IFSItem> destFolder,
                                                     const std::string& name, bool notLast) {
    std::unique_ptr<TFileOpDialog> d(new TFileOpDialog(nullptr));
    std::string text;
    // For an existing folder, the text names the destination folder (empty when none) and the
    // folder's name; for anything else, it gives both full paths.
    if (existing->GetCapabilities(fscFolder) & fscFolder)
        text = (destFolder ? destFolder->GetFullPath() : std::string()) + " already contains a folder " +
               existing->GetFileName() + ", replace?";
    else
        text = "Replace " + existing->GetFullPath() + " with " + source->GetFullPath() + "?";
    d->SetMessage("Confirm Overwrite", text, IDI_WARNING);
    // From the right edge: Cancel, Rename, Skip All, Skip, Yes, Yes To All.
    d->AddButton(TFileOpButton::fbCancel);
    d->AddButton(TFileOpButton::fbRename);
    TButton* skipAll = d->AddButton(TFileOpButton::fbSkipAll);
    d->AddButton(TFileOpButton::fbSkip);
    d->AddButton(TFileOpButton::fbYes)->SetDefault(true);
    TButton* yesToAll = d->AddButton(TFileOpButton::fbYesToAll);
    // Without notLast, both "all" buttons are hidden, and Arrange closes the gap they leave.
    skipAll->SetVisible(notLast);
    yesToAll->SetVisible(notLast);
    // Only items that report the image capability get the comparison panel.
    if (existing->GetCapabilities(fscImage) & fscImage) d->ShowImages(source, existing);
    // Gives AskRename its folder and its starting name.
    d->SetDestination(std::move(destFolder), name);
    return d;
}

int ConfirmOverwrite(IFSItem* source, IFSItem* existing, TRef<IFSItem> destFolder, std::string& name, bool notLast) {
    std::unique_ptr<TFileOpDialog> d = CreateOverwriteDialog(source, existing, std::move(destFolder), name, notLast);
    int answer = Ask(*d);
    // The last pair has no "all" buttons: such an answer means this pair only.
    if (!notLast && answer == foaSkipAll) answer = foaSkip;
    if (!notLast && answer == foaYesToAll) answer = foaYes;
    // Without a rename, NewName is still the name passed in, so `name` stays the same.
    if (answer == foaYes) name = d->NewName();
    return answer;
}

bool IsValidFileName(const std::string& name) {
    if (!fileops::HasBadNameChar(name)) return true;
    // Beeps first, then explains in a modal error box.
    AppBeep(MB_ICONEXCLAMATION);
    AppMessageBox("A file name can not contain '\\ / : * ? \" < > |'", "", MB_OK | MB_ICONERROR);
    return false;
}

TFileOpWindows ProgramFileOpWindows() {
    TFileOpWindows windows;
    windows.confirmCopy = ConfirmCopy;
    windows.confirmMove = ConfirmMove;
    windows.confirmRename = ConfirmRename;
    windows.confirmDelete = ConfirmDelete;
    windows.copyError = CopyErrorDialog;
    windows.moveError = MoveErrorDialog;
    windows.renameError = RenameErrorDialog;
    windows.deleteError = DeleteErrorDialog;
    windows.confirmOverwrite = ConfirmOverwrite;
    // Each batch gets its own progress window, owned by the caller through the unique_ptr.
    windows.openProgress = [](uint8_t mode, const std::string& caption, const std::string& title) {
        return std::unique_ptr<IFileOpProgress>(new TFileOpProgress(mode, caption, title));
    };
    return windows;
}
