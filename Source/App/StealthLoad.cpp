/*
 * Builds the small modal dialog that a stealth drive shows while it opens or when it is found
 * damaged, and wires it into the container file system. Each static Ask or Show method makes a
 * fresh dialog, hides or names the two choice buttons for its question, and returns ShowModal's
 * result. The hooks set by InstallStealthLoadHooks hand that result back to the container code.
 * The folder-tree window comes from a replaceable source kept in a function-local static, so tests
 * can swap it. ShowStealthError posts to that window only after its dialog has been destroyed.
 */
#include "App/StealthLoad.h"

#include <memory>

#include "App/AppGlobals.h"
#include "App/Browser.h"
#include "Engine/DirTreeView.h"
#include "FileSys/CFileSystem.h"
#include "Engine/CompoundScanForm.h"

namespace {

// The main window's folder tree, once the window has made it and its window exists.
HWND MainWindowFolderTree() {
    // Null while frmBrowser is null, so a dialog shown before the main window exists, or after it
    // is gone, posts nowhere.
    return frmBrowser ? frmBrowser->FolderTreeWindow() : nullptr;
}

TFolderTreeWindowSource& TreeSource() {
    // A function-local static, so the default is set on first use whatever the order of static
    // initialisation; SetFolderTreeWindowSource swaps its contents in place.
    static TFolderTreeWindowSource source = MainWindowFolderTree;
    return source;
}

constexpr int kIconSize = 32;

// Each question gets its own ownerless dialog, destroyed when the unique_ptr leaves the asking
// method.
std::unique_ptr<TfrmStealthLoad> NewDialog() { return std::make_unique<TfrmStealthLoad>(nullptr); }

}  // namespace

TfrmStealthLoad::TfrmStealthLoad(TComponent* owner) : TForm(owner) {
    SetName("frmStealthLoad");
    SetCaption("Stealth Load");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(398, 126);

    // The icon is painted by hand through PaintIcon, so SetIcon only has to store an identifier
    // and invalidate the box.
    imgIcon = new TPaintBox(this);
    imgIcon->SetParent(this);
    imgIcon->SetName("imgIcon");
    imgIcon->SetBounds(16, 16, kIconSize, kIconSize);
    imgIcon->OnPaint = [this](TObject*) { PaintIcon(); };

    lblMessage = new TLabel(this);
    lblMessage->SetParent(this);
    lblMessage->SetName("lblMessage");
    lblMessage->SetAutoSize(false);
    lblMessage->SetWordWrap(true);
    lblMessage->SetShowAccelChar(false);
    lblMessage->SetBounds(64, 14, 318, 68);

    // The buttons in tab order along the bottom; the choices are shown and named per question.
    btnChoice1 = new TButton(this);
    btnChoice1->SetParent(this);
    btnChoice1->SetName("btnChoice1");
    btnChoice1->SetBounds(8, 92, 110, 25);

    btnChoice2 = new TButton(this);
    btnChoice2->SetParent(this);
    btnChoice2->SetName("btnChoice2");
    btnChoice2->SetBounds(124, 92, 104, 25);

    btnCancel = new TButton(this);
    btnCancel->SetParent(this);
    btnCancel->SetName("btnCancel");
    btnCancel->SetCaption("Cancel");
    btnCancel->SetCancel(true);
    // Escape and the Cancel button both end the modal loop with mrCancel, the 2 that the callers
    // get back.
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetBounds(234, 92, 75, 25);

    btnHelp = new TButton(this);
    btnHelp->SetParent(this);
    btnHelp->SetName("btnHelp");
    btnHelp->SetCaption("&Help");
    btnHelp->SetBounds(315, 92, 75, 25);
}

void TfrmStealthLoad::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmStealthLoad";
}

void TfrmStealthLoad::SetIcon(LPCWSTR icon) {
    // Only stored here; the paint box draws it on its next paint, which the invalidation requests.
    icon_ = icon;
    imgIcon->Invalidate();
}

void TfrmStealthLoad::PaintIcon() {
    // A shared system icon: never destroyed.
    if (HICON icon = LoadIconW(nullptr, icon_))
        DrawIconEx(imgIcon->Canvas().Handle(), 0, 0, icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
}

int TfrmStealthLoad::AskNotShutDown() {
    auto form = NewDialog();
    form->lblMessage->SetCaption("This stealth drive was not properly shut down.");
    // Only the second choice and Cancel remain. "Scan For Errors" returns mrYes (6), and no button
    // is made the default.
    form->btnChoice1->SetVisible(false);
    form->btnChoice2->SetCaption("&Scan For Errors");
    form->btnChoice2->SetModalResult(mrYes);
    form->btnChoice2->SetDefault(false);
    return form->ShowModal();
}

int TfrmStealthLoad::AskUpdateVersion() {
    auto form = NewDialog();
    form->lblMessage->SetCaption(
        "This stealth drive was created with a previous version of Glimmora.\n"
        "Would you like me to update it (and scan for errors) now?");
    form->btnChoice1->SetCaption("&Update and Scan");
    form->btnChoice1->SetModalResult(mrYes);
    form->btnChoice2->SetCaption("&Update Only");
    form->btnChoice2->SetModalResult(mrOk);
    // "Update Only" is the default and takes focus, so Enter updates without scanning and returns
    // mrOk (1).
    form->btnChoice2->SetDefault(true);
    form->SetActiveControl(form->btnChoice2);
    return form->ShowModal();
}

int TfrmStealthLoad::ShowStealthError(const std::string& message) {
    int result;
    {
        auto form = NewDialog();
        // The message is the container's name, its path followed by "?".
        std::string path = message.empty() ? message : message.substr(0, message.size() - 1);
        form->SetCaption("Stealth Error (" + path + ")");
        form->SetIcon(IDI_ERROR);
        form->lblMessage->SetCaption(
            "An error has been detected while accessing this stealth drive.\n"
            "Please close the drive and run ZoviRarezid.");
        form->btnChoice1->SetVisible(false);
        form->btnChoice2->SetVisible(false);
        // Cancel is relabelled OK and made the default, so Enter and Escape both close the box
        // with mrCancel.
        form->btnCancel->SetCaption("OK");
        form->btnCancel->SetDefault(true);
        form->SetActiveControl(form->btnCancel);
        result = form->ShowModal();
    }
    // The inner braces destroy the dialog before this post, which is why the result was saved
    // inside them.
    if (HWND tree = FolderTreeWindow()) PostMessageW(tree, WM_LBUTTONUP, 0, 0);
    return result;
}

void InstallStealthLoadHooks() {
    TCompoundOpenHooks& hooks = CompoundOpenHooks();
    // The container code calls these while opening a drive and gets the button result as an int.
    hooks.askNotShutDown = [] { return TfrmStealthLoad::AskNotShutDown(); };
    hooks.askUpdateVersion = [] { return TfrmStealthLoad::AskUpdateVersion(); };
    hooks.scan = [](const std::string& fileName) { return TCompoundScan::ScanFile(fileName); };
}

TFolderTreeWindowSource SetFolderTreeWindowSource(TFolderTreeWindowSource source) {
    // The moved-from slot is left unspecified only until the next line overwrites it.
    TFolderTreeWindowSource previous = std::move(TreeSource());
    TreeSource() = std::move(source);
    return previous;
}

HWND FolderTreeWindow() {
    const TFolderTreeWindowSource& source = TreeSource();
    // An empty function installed through SetFolderTreeWindowSource yields null instead of
    // throwing bad_function_call.
    return source ? source() : nullptr;
}
