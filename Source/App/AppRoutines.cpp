#include "App/AppRoutines.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shellapi.h>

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
    if (result < 33) ShowErrorMessage("An Error occurred while bringing up the Web Page.");
}

void ShowNotImplemented() {
    AppBeep(MB_ICONEXCLAMATION);
    ShowInfoMessage("This feature is not yet implemented.");
}

namespace {

int CALLBACK StartAt(HWND wnd, UINT msg, LPARAM, LPARAM data) {
    if (msg == BFFM_INITIALIZED) SendMessageW(wnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

std::string ShellPickFolder(const std::string& start, const std::string& caption) {
    std::wstring title = Utf8ToWide(caption), startW = Utf8ToWide(start);
    BROWSEINFOW bi{};
    bi.hwndOwner = GetActiveWindow();
    bi.lpszTitle = title.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    bi.lpfn = StartAt;
    bi.lParam = reinterpret_cast<LPARAM>(startW.c_str());
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
    if (!pidl) return "";
    wchar_t path[MAX_PATH] = {};
    bool ok = SHGetPathFromIDListW(pidl, path);
    CoTaskMemFree(pidl);
    return ok ? WideToUtf8(path) : "";
}

TFolderPickerService& Picker() {
    static TFolderPickerService service = ShellPickFolder;
    return service;
}

}  // namespace

TFolderPickerService SetFolderPickerService(TFolderPickerService service) {
    TFolderPickerService old = Picker();
    Picker() = service ? std::move(service) : TFolderPickerService(ShellPickFolder);
    return old;
}

std::string PickFolder(const std::string& start, const std::string& caption) { return Picker()(start, caption); }

void SelectFolderIntoEdit(TEdit& edit) {
    const std::string text = edit.GetText();
    const std::string start = !text.empty() && DirectoryExists(text) ? text : std::string("C:\\");
    std::string chosen = PickFolder(start, "Select a folder");
    if (!chosen.empty()) edit.SetText(chosen);
}

std::string DesktopFolder() {
    wchar_t path[MAX_PATH] = {};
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
            saved = SUCCEEDED(file->Save(Utf8ToWide(IncludeTrailingBackslash(desktop) + linkName).c_str(), TRUE));
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return saved;
}
