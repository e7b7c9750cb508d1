// The main window's launchers: the built-in and external editors, printing, the wallpaper, the
// clipboard and the file properties.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <climits>
#include <memory>

#include "App/Browser.h"
#include "App/AppRoutines.h"
#include "App/ErrorHandler.h"
#include "App/HelpService.h"
#include "App/ImageClipboard.h"
#include "App/Launchers.h"
#include "App/PropertiesDialog.h"
#include "App/SettingRoutines.h"
#include "App/dlgWhatsNew.h"
#include "Components/TBButton.h"
#include "Engine/KVListView.h"
#include "Engine/Keywords.h"
#include "Engine/KVPreview.h"
#include "Engine/Preferences.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Platform/Menus.h"
#include "Platform/SysUtils.h"
#include "Show/ImageEditor.h"
#include "Show/PrintImage.h"

namespace launch {

const char* const kContainerEditMessage =
    "This image is inside a stealth drive. Other programs can not open it there: copy it to a disk folder first.";
const char* const kNoEditorMessage = "No external editor is chosen. Choose one in the preferences.";

std::string WallpaperPath(const std::string& appDataFolder) {
    return appDataFolder + "\\Vandrel\\Glimmora\\Glimmora Wallpaper.BMP";
}

// CSIDL_FLAG_CREATE makes the shell create the folder if it is missing. A failed call gives an
// empty string rather than a partial path.
std::string UserAppDataFolder() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path))) return {};
    return WideToUtf8(path);
}

// Creates every folder level above the file, one level at a time. An already existing folder
// counts as success, and a path without a backslash needs nothing.
bool MakeFoldersFor(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    if (slash == std::string::npos) return true;
    const std::string folder = path.substr(0, slash);
    // The search starts at index 3 to skip a drive root such as "C:\". For "C:\A\B\f.bmp" the
    // folder is "C:\A\B": the first backslash found is at 4, so "C:\A" is made; the next search
    // gives npos, so the whole "C:\A\B" is made and the loop returns true.
    for (size_t at = folder.find('\\', 3); ; at = folder.find('\\', at + 1)) {
        const std::wstring part = Utf8ToWide(folder.substr(0, at));
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
        if (at == std::string::npos) return true;
    }
}

bool IsProgram(const std::string& program) {
    const std::wstring wide = Utf8ToWide(program);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // A path with no readable attributes is not refused; running it is left to the shell.
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    // Command scripts and shortcuts run with the parameter too.
    const std::string ext = UpperCase(ExtractFileExt(program));
    if (ext == ".BAT" || ext == ".CMD" || ext == ".LNK" || ext == ".PIF") return true;
    // SHGFI_EXETYPE returns 0 for anything that is not an executable.
    return SHGetFileInfoW(wide.c_str(), 0, nullptr, 0, SHGFI_EXETYPE) != 0;
}

// The quotes keep a path with spaces together as one argument.
std::string EditorParameter(const std::string& path) { return "\"" + path + "\""; }

namespace {
// A function-local static holding the replacement opener. While it is empty, ShellOpen falls back
// to ShellExecuteW.
TShellOpen& OpenService() {
    static TShellOpen service;
    return service;
}
}  // namespace

// Swaps in a new opener and returns the old one, so the caller can put it back.
TShellOpen SetShellOpen(TShellOpen open) {
    TShellOpen previous = std::move(OpenService());
    OpenService() = std::move(open);
    return previous;
}

intptr_t ShellOpen(const std::string& program, const std::string& parameter) {
    if (OpenService()) return OpenService()(program, parameter);
    // ShellExecuteW reports success with a value above 32, which is why OpenImageEditor treats 32
    // or less as failure.
    return reinterpret_cast<intptr_t>(ShellExecuteW(Application ? Application->Handle() : nullptr, L"open",
                                                    Utf8ToWide(program).c_str(), Utf8ToWide(parameter).c_str(),
                                                    nullptr, SW_SHOWNORMAL));
}

}  // namespace launch

namespace {

// The editor's place on the screen, kept between runs.
constexpr int32_t kNotStored = Setting::kEditorNotStored;

// A stored maximized state wins over any stored place. With all four values unstored, the form
// keeps its default place.
void RestoreEditorPlace(TForm& form) {
    if (ReadSetting(Setting::EditorMaximized)) {
        form.SetWindowState(TWindowState::wsMaximized);
        return;
    }
    const int32_t top = ReadSetting(Setting::EditorTop);
    const int32_t left = ReadSetting(Setting::EditorLeft);
    const int32_t width = ReadSetting(Setting::EditorWidth);
    const int32_t height = ReadSetting(Setting::EditorHeight);
    if (top == kNotStored && left == kNotStored && width == kNotStored && height == kNotStored) return;
    // Unstored coordinates fall back to the form's own, and non-positive sizes to its own size.
    // For example, left 100, top unstored, width 800 and height 0 on a 600×400 form at (50,60)
    // give the rectangle (100,60)–(900,460).
    const int x = left != kNotStored ? left : form.Left(), y = top != kNotStored ? top : form.Top();
    const RECT r{x, y, x + (width > 0 ? width : form.Width()), y + (height > 0 ? height : form.Height())};
    // A place on a monitor that is gone would put the editor out of reach: it opens centred.
    if (!Screen->Shows(r)) return;
    // poDesigned keeps the form at the bounds set next instead of letting its position rule move
    // it.
    form.SetPosition(TPosition::poDesigned);
    form.SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void StoreEditorPlace(TForm& form) {
    const bool maximized = form.WindowState() == TWindowState::wsMaximized;
    WriteSetting(Setting::EditorMaximized, maximized);
    // A maximized editor keeps the last normal place stored earlier, so un-maximizing next time
    // has somewhere to go.
    if (maximized) return;
    WriteSetting(Setting::EditorTop, form.Top());
    WriteSetting(Setting::EditorLeft, form.Left());
    WriteSetting(Setting::EditorWidth, form.Width());
    WriteSetting(Setting::EditorHeight, form.Height());
}

// True when the preview holds this item's picture (a hidden pane may still hold an earlier one).
bool PreviewHolds(const TBrowserPanes& p, IFSItem* item) {
    const TKVImage* image = p.KVPreview1->Image();
    // The image must be decoded (a handle) and name the same file, ignoring case, as the item.
    return item && image && image->Handle() && SameText(image->FileName(), item->GetFullPath());
}

}  // namespace

// Makes the preview hold the selected item's picture: it loads in the background, and the
// window stays alive meanwhile. False when it can not be read or the selection moved on.
bool TfrmBrowser::LoadSelectionIntoPreview(TfrmBrowser& b, const TBrowserPanes& p) {
    TListItem* selected = p.ListView1->Selected();
    IFSItem* item = ListItemFS(selected);
    // An already loaded picture answers true at once, and no item answers false.
    if (!item || PreviewHolds(p, item)) return item != nullptr;
    if (!ItemIsImage(item)) return false;  // a folder or another file never shows
    b.ShowSelectionInPreview();
    // Waits for up to 30 seconds, pumping messages so the background load can deliver and the
    // window keeps responding. The wait stops early when the picture arrives, when the selection
    // changes or when the load chain goes idle. DWORD subtraction keeps the elapsed time right
    // across a tick-count wrap.
    const DWORD start = GetTickCount();
    // A picture that can not be read leaves the chain idle without it: no use waiting longer.
    while (!PreviewHolds(p, item) && GetTickCount() - start < 30000 && p.ListView1->Selected() == selected &&
           !b.LoadChainIdle()) {
        Application->ProcessMessages();
        // Sleeps up to 50 ms, or until input arrives, between pumps instead of spinning.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    // The selection is checked again: a picture that arrived for an item no longer selected does
    // not count.
    return p.ListView1->Selected() == selected && PreviewHolds(p, item);
}

// The selected picture in the preview, loaded first when a hidden preview pane holds another one
// (with nothing selected, whatever the preview shows). None, said so, when it can not be read.
const TKVImage* TfrmBrowser::SelectedPictureInPreview(TfrmBrowser& b, const TBrowserPanes& p) {
    // With no selection there is nothing to load, so an existing preview image is accepted as it
    // is.
    const bool ready = p.ListView1->Selected() ? LoadSelectionIntoPreview(b, p) : p.KVPreview1->Image() != nullptr;
    const TKVImage* image = p.KVPreview1->Image();
    if (ready && image && image->Handle()) return image;
    AppMessageBox("This image cannot be read.", "", MB_OK | MB_ICONINFORMATION);
    return nullptr;
}

namespace {

// A picture held reduced (larger than the imaging library decodes whole) can not be edited or
// printed: every pixel would be needed. Said so, naming the command; true when it is so.
bool RefuseReducedPicture(const TKVImage& image, const std::string& command) {
    int width = 0, height = 0;
    // Reduced fills in the picture's full size, which the message quotes.
    if (!image.Reduced(&width, &height)) return false;
    AppMessageBox("The picture is too large to " + command + " (" + IntToStr(width) + " \xC3\x97 " + IntToStr(height) +
                      " pixels).",
                  "", MB_OK | MB_ICONINFORMATION);
    return true;
}

}  // namespace

void TfrmBrowser::ShowWhatsNew() { ShowWhatsNewWindow(); }

void TfrmBrowser::PrinterSetup() { PrintJob::RunPrinterSetup(Handle()); }

void TfrmBrowser::ShowFileProperties(TListItem* listItem) {
    if (IFSItem* item = ListItemFS(listItem)) ShowFileProperties(item);
}

void TfrmBrowser::OpenImageEditor() {
    IFSItem* item = ListItemFS(panes_.ListView1->Selected());
    if (!item) return;
    const std::string path = item->GetFullPath();
    // With the built-in editor switched off, the picture goes to the external program from the
    // preferences instead.
    if (!Preferences->General().GetOption(gpUseTollwindEditor)) {
        // A path containing '?' is taken as an item inside a stealth drive, which an outside
        // program cannot open.
        if (path.find('?') != std::string::npos) {
            AppMessageBox(launch::kContainerEditMessage, "", MB_OK | MB_ICONINFORMATION);
            return;
        }
        const std::string program = Preferences->General().EditWith();
        if (program.empty()) {
            AppMessageBox(launch::kNoEditorMessage, "", MB_OK | MB_ICONINFORMATION);
            return;
        }
        // A chosen file that is not a program, or a shell launch returning 32 or less, gives the
        // same error message.
        if (!launch::IsProgram(program) || launch::ShellOpen(program, launch::EditorParameter(path)) <= 32)
            AppMessageBox("An error occurred while bringing up the Editor.", "", MB_OK | MB_ICONERROR);
        return;
    }
    // Edit what is selected, never an earlier picture a hidden preview pane still holds.
    if (!LoadSelectionIntoPreview(*this, panes_)) {
        AppMessageBox("This image cannot be read. Exiting edit.", "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (RefuseReducedPicture(*panes_.KVPreview1->Image(), "edit")) return;
    try {
        TEditorHost host;
        // The file itself is written over: the item's own folder, whatever the tree shows.
        const size_t slash = path.find_last_of('\\');
        // Without a backslash in the path, the folder falls back to the tree's current folder and
        // the name to the item's own file name.
        host.folder = slash == std::string::npos ? CurrentFolderPath() : path.substr(0, slash);
        host.fileName = slash == std::string::npos ? item->GetFileName() : path.substr(slash + 1);
        // The editor reports back through these callbacks: a saved image replaces the preview's,
        // the list is refreshed, and a Save As folder is stored in the settings.
        host.showSaved = [this](std::unique_ptr<TKVImage> image) { panes_.KVPreview1->SetImage(std::move(image)); };
        host.refreshList = [this] { RefreshSelectedFolder(); };
        host.storeSaveAsFolder = [](const std::string& folder) {
            WriteSetting(Setting::EditorSaveAsLocation, folder);
        };
        std::unique_ptr<TfrmPreview> editor(new TfrmPreview(nullptr, host));
        editor->SetCaption("Edit " + path);
        {
            THourglassScope busy;
            editor->SetSource(*panes_.KVPreview1->Image(), Preferences->Editor().ImageQuality());
            const int page = ReadSetting(Setting::EditorPage);
            // A stored page outside 0 to 7 is ignored, and the editor keeps its default page.
            if (page >= 0 && page <= 7) editor->SetPageNumber(page);
            editor->chkConfirmSave->SetChecked(ReadSetting(Setting::ConfirmSave));
            editor->sbtnShowReference->SetChecked(ReadSetting(Setting::ShowReferenceImage));
            RestoreEditorPlace(*editor);
        }
        editor->ShowModal();
        // The editor's place and settings are written back only after the modal run ends.
        StoreEditorPlace(*editor);
        Preferences->Editor().SetImageScaling(editor->ModifiedImage->Stretch());
        WriteSetting(Setting::EditorPage, editor->PageNumber());
        WriteSetting(Setting::ConfirmSave, editor->chkConfirmSave->Checked());
        WriteSetting(Setting::ShowReferenceImage, editor->sbtnShowReference->Checked());
        Preferences->Editor().SetImageQuality(static_cast<uint8_t>(editor->Quality()));
    } catch (...) {
        HandleAppException("Show Viewer - Internal Editor", std::current_exception());
    }
}

void TfrmBrowser::PrintSelection() {
    IFSItem* item = ListItemFS(panes_.ListView1->Selected());
    if (!item) return;
    // The printer check comes before loading, so a missing printer never waits on the picture.
    if (!PrintJob::HasPrinter()) {
        AppMessageBox(PrintJob::kNoPrinterMessage, "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!LoadSelectionIntoPreview(*this, panes_)) {
        AppMessageBox("This image cannot be read.", "", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (RefuseReducedPicture(*panes_.KVPreview1->Image(), "print")) return;
    try {
        std::unique_ptr<TfrmPrintImage> dialog(new TfrmPrintImage(nullptr));
        dialog->SetPrintImage(*panes_.KVPreview1->Image());
        dialog->PrintName = item->GetName();
        dialog->SetCaption("Print " + item->GetName());
        dialog->btnHelp->OnClick = [](TObject*) { ShowHelpTopic(45); };
        dialog->ShowModal();
    } catch (...) {
        HandleAppException("Print Image", std::current_exception());
    }
}

void TfrmBrowser::SetAsWallpaper() {
    // SelectedPictureInPreview has already shown a message when it returns null.
    const TKVImage* image = SelectedPictureInPreview(*this, panes_);
    if (!image) return;
    try {
        THourglassScope busy;
        const std::string path = launch::WallpaperPath(launch::UserAppDataFolder());
        // A folder that cannot be made throws, and HandleAppException reports it instead of
        // attempting a save.
        if (!launch::MakeFoldersFor(path)) throw EImageError("Can not save image.");
        image->SaveToFile(path);
        // SystemParametersInfoW takes a non-const buffer, hence the local wide string.
        // SPIF_UPDATEINIFILE keeps the wallpaper across sessions, and SPIF_SENDCHANGE tells
        // running windows about it.
        std::wstring wide = Utf8ToWide(path);
        if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, wide.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
            AppMessageBox("The desktop wallpaper could not be set.", "", MB_OK | MB_ICONERROR);
    } catch (...) {
        HandleAppException("Set As Wallpaper", std::current_exception());
    }
}

void TfrmBrowser::CopyImageToClipboard() {
    const TKVImage* image = SelectedPictureInPreview(*this, panes_);
    if (!image) return;
    THourglassScope busy;
    if (!launch::PutImageOnClipboard(Handle(), *image))
        AppMessageBox("The image could not be copied to the clipboard.", "", MB_OK | MB_ICONERROR);
}

void TfrmBrowser::ShowFileProperties(IFSItem* item) {
    if (!item) return;
    // The dialog is created outside the try, so it still opens, partly filled, when filling
    // throws.
    std::unique_ptr<TfrmProperties> dialog(new TfrmProperties(nullptr));
    try {
        // A keyword file that can not be read leaves the list empty: every keyword stays as it is.
        std::vector<std::string> keywordNames;
        try {
            keywordNames = ReadKeywordFile(KeywordsFilePath());
        } catch (...) {
            HandleAppException("Set Item Information", std::current_exception());
        }
        dialog->SetIcon(panes_.ListView1->LargeImages(), item->GetIconIndex());
        // The preview's image is passed only when it holds this very item; otherwise the dialog
        // gets none.
        dialog->Fill(item, ItemIsImage(item) && PreviewHolds(panes_, item) ? panes_.KVPreview1->Image() : nullptr,
                     keywordNames);
    } catch (...) {
        HandleAppException("Set Item Information", std::current_exception());
    }
    // A confirmed dialog refreshes the folder only in report view, whose columns show the details
    // the dialog can change.
    if (dialog->ShowModal() == mrOk && panes_.ListView1->ViewStyle() == TViewStyle::vsReport) RefreshSelectedFolder();
}
