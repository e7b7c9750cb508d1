#include "App/Browser.h"

#include <windows.h>

#include "App/AppGlobals.h"
#include "App/ErrorHandler.h"
#include "App/SettingRoutines.h"
#include "Engine/FileSys/CFileSystem.h"
#include "Engine/FileSys/FileSystem.h"
#include "Engine/FileSys/NSFileSystem.h"
#include "Engine/KVMetaList.h"
#include "Engine/KVStatusBar.h"
#include "Engine/Keywords.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "Platform/Application.h"
#include "Platform/Barrier.h"
#include "Platform/Dialogs.h"

namespace {

const char* const kFormState = "Browser\\Form State\\";
constexpr int kAbsent = -9999;  // what a missing coordinate reads as
constexpr int kMinTrackWidth = 425;
constexpr int kMinTrackHeight = 200;

// True when the rectangle shows on one of the monitors, so a window put there can be reached.
bool OnSomeMonitor(const RECT& r) { return MonitorFromRect(&r, MONITOR_DEFAULTTONULL) != nullptr; }

}  // namespace

TfrmBrowser::TfrmBrowser(TComponent* owner) : TForm(owner) {
    frmBrowser = this;
    mainWindowRequester = this;
    SetName("frmBrowser");
    SetCaption("Glimmora - Browser");
    SetPosition(TPosition::poDefaultPosOnly);
    SetBounds(0, 0, 682, 452);
    SetKeyPreview(true);
    SetEnabled(false);  // start-up or the splash window enables it

    sbBrowser = new TkvStatusBar(this);
    sbBrowser->SetName("sbBrowser");
    sbBrowser->SetParent(this);
    for (int width : {200, 250, 100}) sbBrowser->Panels().Add()->SetWidth(width);

    pnlPreview = new TPanel(this);
    pnlPreview->SetName("pnlPreview");
    pnlPreview->SetParent(this);
    pnlPreview->SetAlign(TAlign::alLeft);
    pnlPreview->SetWidth(257);

    pnlFileList = new TPanel(this);
    pnlFileList->SetName("pnlFileList");
    pnlFileList->SetParent(this);
    pnlFileList->SetAlign(TAlign::alClient);

    OnShow = [this](TObject*) { FormShow(); };
    OnClose = [this](TObject*, TCloseAction& action) { FormClose(action); };
    FormCreate();
}

TfrmBrowser::~TfrmBrowser() {
    Guarded([this] { FormDestroy(); });
    if (frmBrowser == this) frmBrowser = nullptr;
    if (mainWindowRequester == this) mainWindowRequester = nullptr;
}

void TfrmBrowser::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmBrowser";
    params.classIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    params.exStyle |= WS_EX_APPWINDOW;
}

void TfrmBrowser::WndProc(TMessage& m) {
    TForm::WndProc(m);
    if (m.Msg == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
        info->ptMinTrackSize.x = kMinTrackWidth;
        info->ptMinTrackSize.y = kMinTrackHeight;
    }
}

void TfrmBrowser::FormCreate() {
    // The window holds the file systems it shows for as long as it lives.
    AcquireFileSystem();
    AcquireNSFileSystem();
    AcquireCompoundFileSystem();
    fileSystemsAcquired_ = true;
    InitState();
    LoadKeywordList();
    LoadFormState();
    ApplyFontPreferences();
}

void TfrmBrowser::InitState() {
    firstShow_ = true;
    leavingFromSlideShow_ = false;
    Application->SetTitle(kApplicationTitle);
    Application->SetHelpFile(ApplicationFolder() + "Glimmora.hlp");
    Application->OnException = [](TObject*, std::exception_ptr e) { HandleAppException("Global", e); };
    Application->SetShowHint(Preferences->General().GetOption(gpShowToolTips));
}

void TfrmBrowser::LoadKeywordList() {
    // A Keywords.kv that cannot be written leaves the default names in memory; the window opens.
    try {
        LoadKeywordNames();
    } catch (...) {
        HandleAppException("Global", std::current_exception());
    }
}

void TfrmBrowser::ApplyFontPreferences() {
    const TGeneralPreferences& g = Preferences->General();
    Font().SetName(g.FontName());
    Font().SetSize(g.FontSize());
    Font().SetColor(static_cast<TColor>(g.FontColor()));
    sbBrowser->Font().Assign(Font());
}

void TfrmBrowser::LoadFormState() {
    if (ReadSettingBool(kFormState, "Form Maximized", false)) {
        SetWindowState(TWindowState::wsMaximized);
        return;
    }
    const int top = ReadSettingInt(kFormState, "Top", kAbsent);
    const int left = ReadSettingInt(kFormState, "Left", kAbsent);
    const int width = ReadSettingInt(kFormState, "Width", kAbsent);
    const int height = ReadSettingInt(kFormState, "Height", kAbsent);
    RECT r{Left(), Top(), Left() + Width(), Top() + Height()};
    if (left != kAbsent) r.left = left;
    if (top != kAbsent) r.top = top;
    r.right = r.left + (width != kAbsent ? width : Width());
    r.bottom = r.top + (height != kAbsent ? height : Height());
    if (left == kAbsent && top == kAbsent && width == kAbsent && height == kAbsent) return;
    // A position saved on a monitor that is gone would put the window out of reach.
    if (!OnSomeMonitor(r)) return;
    SetPosition(TPosition::poDesigned);
    SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TfrmBrowser::SaveFormState() {
    if (WindowState() == TWindowState::wsMaximized) {
        WriteSettingBool(kFormState, "Form Maximized", true);
        return;
    }
    WriteSettingBool(kFormState, "Form Maximized", false);
    WriteSettingInt(kFormState, "Top", Top());
    WriteSettingInt(kFormState, "Left", Left());
    WriteSettingInt(kFormState, "Width", Width());
    WriteSettingInt(kFormState, "Height", Height());
}

bool TfrmBrowser::FolderExists(const std::string& path) { return !path.empty() && DirectoryExists(path); }

std::string TfrmBrowser::GetStartFolder() const {
    const TGeneralPreferences& g = Preferences->General();
    const std::string& wanted = g.GetOption(gpStartInLastFolder) ? g.StartFolder() : g.DefaultStartFolder();
    return FolderExists(wanted) ? wanted : std::string("C:\\");
}

void TfrmBrowser::GotoStartFolder() {
    SelectTreePath(GetStartFolder());
    ScheduleNextTask();
}

std::string TfrmBrowser::CurrentFolderPath() const { return {}; }

bool TfrmBrowser::IsShortCut(const MSG& msg) { return TForm::IsShortCut(msg); }

void TfrmBrowser::FormShow() {
    if (!firstShow_) return;
    GotoStartFolder();
    lastStatusMessage_ = "No Message";
    firstShow_ = false;
}

void TfrmBrowser::FormClose(TCloseAction& action) {
    if (leavingFromSlideShow_) {
        Hide();
        Repaint();
    } else if (Preferences->General().GetOption(gpConfirmExit)) {
        AppBeep(MB_ICONQUESTION);
        if (AppMessageBox("Exit Glimmora?", "", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            action = TCloseAction::caNone;
            return;
        }
    }
    const std::string folder = CurrentFolderPath();
    if (!folder.empty()) Preferences->General().SetStartFolder(folder);
    Hide();
    Repaint();
}

void TfrmBrowser::FormDestroy() {
    SaveFormState();
    FreeKeywordNames();
    if (fileSystemsAcquired_) {
        ReleaseCompoundFileSystem();
        ReleaseNSFileSystem();
        ReleaseFileSystem();
        fileSystemsAcquired_ = false;
    }
}
