/*
 * Shared helpers for the windows: fonts from the general settings, the hourglass cursor, shell
 * actions such as web pages and desktop shortcuts, status messages, and placing a sample image in
 * its container. ApplyGeneralFont and ShowStatusMessage return early while the settings or the
 * main window are missing. CreateDesktopShortcut gets its folder from DesktopFolder.
 */
#include "App/AppRoutines.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shellapi.h>

#include "App/AppGlobals.h"
#include "App/Browser.h"
#include "App/FolderPicker.h"
#include "App/dlgAbout.h"
#include "Engine/KVStatusBar.h"
#include "Platform/ExtCtrls.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "Platform/Dialogs.h"
#include "Platform/Forms.h"
#include "Platform/Registry.h"
#include "Platform/StdCtrls.h"
#include "Platform/SysUtils.h"

void ApplyGeneralFont(TControl& control) {
    if (!Preferences) return;
    const TGeneralPreferences& g = Preferences->General();
    control.Font().SetName(g.FontName());
    control.Font().SetSize(g.FontSize());
    control.Font().SetColor(static_cast<TColor>(g.FontColor()));
}

void HourglassOn() { Screen->SetCursor(crHourGlass); }
void HourglassOff() { Screen->SetCursor(crDefault); }

void OpenWebPage(const std::string& address) {
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(GetDesktopWindow(), L"open", Utf8ToWide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with a value above 32; 32 or less is an error code.
    if (result < 33) ShowErrorMessage("An Error occurred while bringing up the Web Page.");
}

void ShowNotImplemented() {
    AppBeep(MB_ICONEXCLAMATION);
    ShowInfoMessage("This feature is not yet implemented.");
}

void ShowSecurityPreferences() { ShowNotImplemented(); }

void RunAboutDialog() { ShowAboutBox(); }

void ShowStatusMessage(const std::string& text, int sound) {
    // The sound plays only with a non-empty text, so clearing the message stays silent.
    if (!text.empty() && sound != -1) AppBeep(static_cast<unsigned>(sound));
    if (!frmBrowser) return;
    frmBrowser->ShowStatusMessage(text);  // which paints it at once
}

void PlaceImageFitWidth(TWinControl& container, TImage& picture) {
    const int cw = container.ClientWidth(), ch = container.ClientHeight();
    const int pw = picture.Picture().Width(), ph = picture.Picture().Height();
    picture.SetAlign(alNone);
    picture.SetStretch(true);
    // The height keeps the picture's aspect at the container's width: a 400x300 picture in a
    // 200-wide container gets 300*200/400 = 150. The 64-bit product avoids overflow, and a zero
    // picture width gives height 0.
    const int h = pw > 0 ? static_cast<int>(static_cast<long long>(ph) * cw / pw) : 0;
    // A picture taller than the container gets a negative top, so its overflow is split evenly
    // above and below.
    picture.SetBounds(0, (ch - h) / 2, cw, h);
}

void PlaceImageCentered(TWinControl& container, TImage& picture) {
    const int pw = picture.Picture().Width(), ph = picture.Picture().Height();
    picture.SetAlign(alNone);
    picture.SetStretch(false);
    picture.SetBounds((container.ClientWidth() - pw) / 2, (container.ClientHeight() - ph) / 2, pw, ph);
}

void PlaceImageFill(TWinControl& container, TImage& picture) {
    (void)container;
    picture.SetStretch(true);
    picture.SetAlign(alClient);
}

void SelectFolderIntoEdit(TEdit& edit) {
    const std::string text = edit.GetText();
    const std::string start = !text.empty() && DirectoryExists(text) ? text : std::string("C:\\");
    std::string chosen = SelectDirectory(start);
    // A cancelled picker returns empty, and the edit keeps its text.
    if (!chosen.empty()) edit.SetText(chosen);
}

std::string DesktopFolder() {
    wchar_t path[MAX_PATH] = {};
    // An empty result counts as a failure, so the registry value is tried next.
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path)) && path[0])
        return WideToUtf8(path);
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (reg.OpenKeyReadOnly("Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders") &&
        reg.ValueExists("Desktop"))
        return reg.ReadString("Desktop");
    return "";
}

bool CreateDesktopShortcut(const std::string& arguments, const std::string& target, const std::string& workingFolder,
                           const std::string& linkName) {
    const std::string desktop = DesktopFolder();
    if (desktop.empty()) return false;
    // COM must be initialised on this thread before CoCreateInstance can make the shell link.
    HRESULT init = CoInitialize(nullptr);
    bool saved = false;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        link->SetArguments(Utf8ToWide(arguments).c_str());
        link->SetPath(Utf8ToWide(target).c_str());
        link->SetWorkingDirectory(Utf8ToWide(workingFolder).c_str());
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            // The link is written to exactly desktop\linkName; no extension is added here.
            saved = SUCCEEDED(file->Save(Utf8ToWide(IncludeTrailingBackslash(desktop) + linkName).c_str(), TRUE));
            file->Release();
        }
        link->Release();
    }
    // Uninitialise only when CoInitialize succeeded, which includes a thread that was already
    // initialised; a failed call must not be balanced.
    if (SUCCEEDED(init)) CoUninitialize();
    return saved;
}
