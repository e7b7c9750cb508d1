#include "App/Browser.h"

#include <windows.h>

#include <algorithm>

#include "App/AppConversions.h"
#include "App/AppGlobals.h"
#include "App/ErrorHandler.h"
#include "App/SettingRoutines.h"
#include "App/dlgTipOfTheDay.h"
#include "Components/MdTray.h"
#include "Components/TBButton.h"
#include "Components/TBDock.h"
#include "Components/TBToolbar.h"
#include "Engine/DirTreeView.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/FSPaths.h"
#include "FileSys/FileSystem.h"
#include "FileSys/NSFileSystem.h"
#include "Engine/KVListView.h"
#include "Engine/KVMetaList.h"
#include "Engine/KVPreview.h"
#include "Engine/KVStatusBar.h"
#include "Engine/Keywords.h"
#include "Engine/Preferences.h"
#include "Engine/TaskForm.h"
#include "Engine/Utils.h"
#include "Platform/Application.h"
#include "Platform/Barrier.h"
#include "Platform/Dialogs.h"
#include "Show/CDToolbar.h"

int BrowserColumnCount();
int BrowserColumnDesignWidth(int index);
int BrowserColumnWidth(TListView* list, int index);

namespace {

// "\Software\Vandrel\Glimmora\Settings\Browser\Toolbars\" under the settings root.
std::string ToolbarKey() { return SettingsSectionPath("Browser\\Toolbars\\"); }
constexpr int kAbsent = Setting::kFrameNotStored;  // what a missing coordinate or size reads as
constexpr int kMinTrackWidth = 425;
constexpr int kMinTrackHeight = 200;
constexpr int kPreviewFloor = 30;  // the preview pane is never lower
constexpr int kPreviewBevel = 2;   // the pane is this much higher than the preview inside it

std::function<uint32_t()>& ColorCountProbe() {
    static std::function<uint32_t()> probe;
    return probe;
}

}  // namespace

namespace {
HMODULE resourceModule = nullptr;
}  // namespace

HMODULE BrowserResourceModule() { return resourceModule ? resourceModule : GetModuleHandleW(nullptr); }
void SetBrowserResourceModule(HMODULE module) { resourceModule = module; }

TfrmBrowser::TColorCountProbe TfrmBrowser::SetColorCountProbe(TColorCountProbe probe) {
    TColorCountProbe previous = std::move(ColorCountProbe());
    ColorCountProbe() = std::move(probe);
    return previous;
}

TfrmBrowser::TfrmBrowser(TComponent* owner) : TForm(owner) {
    frmBrowser = this;
    mainWindowRequester = this;
    SetName("frmBrowser");
    SetCaption("Glimmora - Browser");
    SetPosition(TPosition::poDefaultPosOnly);
    SetBounds(0, 0, 682, 452);
    SetKeyPreview(true);
    Font().SetName("MS Sans Serif");
    Font().SetSize(8);
    SetEnabled(false);  // start-up or the splash window enables it

    // What the window owns exists before any step that can fail, so that its teardown always
    // finds it.
    CreateOwnedObjects();
    CreateMenus();
    CreateLayout();
    CreateToolbars();
    CreateTimers();
    CreateTrayAndRecentFiles();
    WireFrameCommands();
    WireCDPlayerAndMail();
    WireBrowsing();
    WireFileOps();

    OnShow = [this](TObject*) { FormShow(); };
    OnClose = [this](TObject*, TCloseAction& action) { FormClose(action); };
    // A failing step goes to the program's exception handler and the window stays, as an
    // OnCreate handler's failure would: what it owns is there for FormDestroy in any case.
    Guarded([this] { FormCreate(); });
    menus_.mnuMain->SetForm(this);
    // Everything of the window is in place: the tray icon shows from the first turn of the
    // message loop, so that a program the boss key has hidden (every window and the task-bar
    // button) can be brought back from it. The drop targets come then too.
    PostDeferredStart(dsTray | dsDropTargets);
}

TfrmBrowser::~TfrmBrowser() {
    Guarded([this] { FormDestroy(); });
    if (frmBrowser == this) frmBrowser = nullptr;
    if (mainWindowRequester == this) mainWindowRequester = nullptr;
}

void TfrmBrowser::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmBrowser";
    params.classIcon = LoadIconW(BrowserResourceModule(), L"MAINICON");
    params.exStyle |= WS_EX_APPWINDOW;
}

void TfrmBrowser::CreateOwnedObjects() {
    const TBrowserPreferences& b = Preferences->Browser();
    metaList_ = std::make_unique<TKVMetaList>(b.ThumbnailWidth(), b.ThumbnailHeight());
    workSources_ = std::make_unique<TStringList>();
    workDestinations_ = std::make_unique<TStringList>();
    undo_ = std::make_unique<TUndo>();
    cutCopyList_ = std::make_unique<TStringList>();
}

// ---- creation ----------------------------------------------------------------------------

void TfrmBrowser::FormCreate() {
    // The application's message hook; the drop targets come with drag and drop; the list's
    // items-change event is browsing's (WireBrowsing).
    Application->OnMessage = [this](MSG& msg, bool& handled) { AppMessage(msg, handled); };
    // The file systems the window shows, for as long as it lives.
    AcquireFileSystem();
    AcquireNSFileSystem();
    AcquireCompoundFileSystem();
    fileSystemsAcquired_ = true;
    // The tree follows the mount chain from now on.
    panes_.TreeView1->Loaded();
    // The browsing state starts afresh.
    InitState();
    // The file-type filter and the keyword list from the settings.
    ApplyTypeFilterPreferences();
    LoadKeywordList();
    // Hear of changed browser settings.
    Preferences->Browser().AddListener(TPreferencesChangeEvent::Bind<&TfrmBrowser::PreferencesChanged>(this));
    listenerAdded_ = true;
    // The stored window placement, column widths, splitters, toolbar places and cursors.
    LoadFormState();
    LoadColumnWidths();
    LoadSplitters();
    RegLoadToolbarPositions(this, ToolbarKey());
    LoadCursors();
    // The tray icon's tip.
    ApplyTrayHint();
    // The recent stealth files: the window saves them when it goes, shown or not, so they are
    // read now (a run that never shows the window must not lose them).
    LoadRecentStealthFiles();
    // The window and status-bar font.
    ApplyFontPreferences();
    // The favourite buttons' saved bindings and handlers, and drops from other programs.
    WireFavorites();
    WireOleDrops();
    WireDragging();
    sortKey_ = 0;
    sortForward_ = true;
    ApplyListLook();
    // The metadata list exists since construction; it takes the list's thumbnail size.
    metaList_->SetThumbnailSize(panes_.ListView1->ThumbnailWidth(), panes_.ListView1->ThumbnailHeight());
    // The CD panel as it was left.
    LoadCDPanelState();
}

void TfrmBrowser::InitState() {
    selecting_ = false;
    pendingFolderRefresh_ = false;
    leavingFromSlideShow_ = false;
    startedAsSlideShow_ = false;
    firstShow_ = true;
    previewTarget_ = panes_.KVPreview1;
    Application->SetTitle(kApplicationTitle);
    Application->SetHelpFile(ApplicationFolder() + "Glimmora.hlp");
    Application->OnException = [](TObject*, std::exception_ptr e) { HandleAppException("Global", e); };
    Application->OnHint = [](TObject*) {};
    Application->SetShowHint(Preferences->General().GetOption(gpShowToolTips));
    // The preview pane at start follows "Show Preview": the splitter, the pane's panel and the
    // preview itself.
    const bool showPreview = Preferences->Browser().GetOption(bpShowPreview);
    panes_.splHoriz->SetVisible(showPreview);
    panes_.pnlOnlyPreview->SetVisible(showPreview);
    panes_.KVPreview1->SetVisible(panes_.splHoriz->Visible());
    previewOnly_ = false;
    findKind_ = 0;
    findText_.clear();
    findKeywords_ = {};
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
    panes_.sbBrowser->Font().Assign(Font());
}

void TfrmBrowser::LoadFormState() {
    if (ReadSetting(Setting::FrameMaximized)) {
        SetWindowState(TWindowState::wsMaximized);
        return;
    }
    const int top = ReadSetting(Setting::FrameTop);
    const int left = ReadSetting(Setting::FrameLeft);
    const int width = ReadSetting(Setting::FrameWidth);
    const int height = ReadSetting(Setting::FrameHeight);
    RECT r{Left(), Top(), Left() + Width(), Top() + Height()};
    if (left != kAbsent) r.left = left;
    if (top != kAbsent) r.top = top;
    r.right = r.left + (width != kAbsent ? width : Width());
    r.bottom = r.top + (height != kAbsent ? height : Height());
    if (left == kAbsent && top == kAbsent && width == kAbsent && height == kAbsent) return;
    // A position saved on a monitor that is gone would put the window out of reach: its title
    // bar, by which it is moved, must be on a screen.
    const RECT titleBar{r.left, r.top, r.right,
                        r.top + GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYCAPTION)};
    if (!Screen->Shows(titleBar)) return;
    SetPosition(TPosition::poDesigned);
    SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TfrmBrowser::SaveFormState() {
    // Minimised, the window is saved as the task bar would give it back: maximised, or with its
    // normal bounds (which it keeps while it shows as an icon).
    const TWindowState state = WindowState();
    if (state == TWindowState::wsMaximized || (state == TWindowState::wsMinimized && restoresMaximized_)) {
        WriteSetting(Setting::FrameMaximized, true);
        return;
    }
    WriteSetting(Setting::FrameMaximized, false);
    WriteSetting(Setting::FrameTop, Top());
    WriteSetting(Setting::FrameLeft, Left());
    WriteSetting(Setting::FrameWidth, Width());
    WriteSetting(Setting::FrameHeight, Height());
}

void TfrmBrowser::LoadColumnWidths() {
    for (int i = 0; i < BrowserColumnCount(); ++i)
        panes_.ListView1->Columns()[i]->SetWidth(
            ReadSettingOr(Setting::ColumnWidth, std::to_string(i), BrowserColumnDesignWidth(i)));
}

void TfrmBrowser::SaveColumnWidths() {
    for (int i = 0; i < BrowserColumnCount(); ++i)
        WriteSetting(Setting::ColumnWidth, std::to_string(i), BrowserColumnWidth(panes_.ListView1, i));
}

void TfrmBrowser::LoadSplitters() {
    const int vertical = ReadSetting(Setting::VerticalSplitter);
    if (vertical != kAbsent) panes_.pnlPreview->SetWidth(vertical);
    const int horiz = ReadSetting(Setting::HorizSplitter);
    if (horiz != kAbsent) panes_.pnlOnlyPreview->SetHeight(horiz + kPreviewBevel);
    KeepPreviewFloor();
}

void TfrmBrowser::KeepPreviewFloor() {
    if (panes_.pnlOnlyPreview->Height() < kPreviewFloor) panes_.pnlOnlyPreview->SetHeight(kPreviewFloor);
}

void TfrmBrowser::FitPanesToWindow() {
    // Widths and heights stored on a larger screen would push the file list (or the tree) out of
    // the window, its splitter with it: each keeps room of the preview's floor.
    const int right = bars_.dockRight->Visible() ? std::min(ClientWidth(), bars_.dockRight->Left()) : ClientWidth();
    const int width = right - panes_.pnlPreview->Left() - panes_.splVertical->Width() - kPreviewFloor;
    if (width >= kPreviewFloor && panes_.pnlPreview->Width() > width) panes_.pnlPreview->SetWidth(width);
    const int height = panes_.pnlPreview->ClientHeight() - panes_.splHoriz->Height() - kPreviewFloor;
    if (height >= kPreviewFloor && panes_.pnlOnlyPreview->Height() > height) panes_.pnlOnlyPreview->SetHeight(height);
}

void TfrmBrowser::SaveSplitters() {
    WriteSetting(Setting::VerticalSplitter, panes_.pnlPreview->Width());
    if (bars_.btnSorter->Down()) return;
    // A pane hidden throughout the run never laid the preview out: the height it will give the
    // preview is the pane's less its bevel, as the pane was made from the stored value.
    const bool laidOut = panes_.KVPreview1->Parent() == panes_.pnlOnlyPreview && panes_.pnlOnlyPreview->Visible();
    WriteSetting(Setting::HorizSplitter,
                 laidOut ? panes_.KVPreview1->Height() : panes_.pnlOnlyPreview->Height() - kPreviewBevel);
}

void TfrmBrowser::LoadCursors() {
    struct TCursorResource {
        int number;
        const wchar_t* name;
    };
    static constexpr TCursorResource kCursors[] = {
        {crBrowserPan, L"Pan"},   {crBrowserBlank, L"Blank"}, {crBrowserMove, L"Move"},
        {crBrowserCopy, L"Copy"}, {crBrowserGoto, L"Goto"},   {crBrowserCross, L"Cross"},
        {crBrowserMoveNonDrag, L"MoveNonDrag"}, {crBrowserCopyNonDrag, L"CopyNonDrag"}, {crDrag, L"Drag"},
    };
    for (const TCursorResource& c : kCursors)
        if (HCURSOR cursor = LoadCursorW(BrowserResourceModule(), c.name))
            Screen->SetCursors(static_cast<TCursor>(c.number), cursor);
}

void TfrmBrowser::ApplyListLook() {
    const TBrowserPreferences& b = Preferences->Browser();
    panes_.ListView1->SetThumbnailSize(b.ThumbnailWidth(), b.ThumbnailHeight());
    panes_.ListView1->SetBorderSize(b.BorderSize());
    panes_.ListView1->SetBorderColor(static_cast<TColor>(b.BorderColor()));
}

void TfrmBrowser::LoadCDPanelState() {
    // The drive and read-out the player takes when it starts; a window closed before that (or
    // never shown) writes them back as they were.
    cdDevice_ = ReadSetting(Setting::CDDrive);
    cdTimerDisplay_ = ReadSetting(Setting::CDTimerDisplay);
    cdShowTimer_ = ReadSetting(Setting::CDShowTimer);
    CDToolbar()->ShowCDTimer(cdShowTimer_);
    CDToolbar()->ShowCDControls(ReadSetting(Setting::CDShowControls));
}

// ---- first show --------------------------------------------------------------------------

// Folders inside mounted containers count too.
bool TfrmBrowser::FolderExists(const std::string& path) { return !path.empty() && IsFolderPath(path); }

std::string TfrmBrowser::GetStartFolder() const {
    const TGeneralPreferences& g = Preferences->General();
    const std::string& wanted = g.GetOption(gpStartInLastFolder) ? g.StartFolder() : g.DefaultStartFolder();
    return FolderExists(wanted) ? wanted : std::string("C:\\");
}

std::string TfrmBrowser::CurrentFolderPath() const { return NodeFolderPath(panes_.TreeView1->Selected()); }

void TfrmBrowser::GotoStartFolder() {
    SelectTreePath(GetStartFolder());
    ScheduleNextTask();
}

void TfrmBrowser::FormShow() {
    if (!firstShow_) {
        // A folder change that came while the window was hidden (the boss key) was not loaded:
        // it follows now, as any other.
        if (panes_.TreeView1->Selected() != currentNode_) panes_.tmrTreeviewChanged->SetEnabled(true);
        return;
    }
    GotoStartFolder();
    ApplyShowPreferences();
    ApplySavedView();
    LoadCDDrive();
    // Finding a drive and opening the CD device waits for the system: after the first paint,
    // with the look of no disc until then (what a start without a disc shows throughout).
    CDToolbar()->Player().NoDisc();
    // The stored panes are fitted to the window once it has the size it shows with.
    PostDeferredStart(dsCDPlayer | dsFitPanes);
    ShowStartFolder();
    firstShow_ = false;
}

void TfrmBrowser::PostDeferredStart(unsigned work) {
    deferredStart_ |= work;
    // A message per request: one lost with a window made again leaves the next to do the work.
    PostMessageW(Handle(), WM_BROWSER_AFTERFIRSTPAINT, 0, 0);
}

void TfrmBrowser::RunDeferredStart() {
    if (!deferredStart_) return;
    // A program already ending starts none of it (a player never started keeps its settings).
    if (Application->Terminated()) {
        deferredStart_ = 0;
        return;
    }
    // The window shown is drawn first, children too: what follows waits for the system.
    if (HandleAllocated() && IsWindowVisible(Handle()))
        RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    const unsigned work = deferredStart_;
    deferredStart_ = 0;
    if (work & dsFitPanes) Guarded([this] { FitPanesToWindow(); });
    // The tip first, as it is what the user sees next; not over a slide show started meanwhile.
    if ((work & dsTipOfTheDay) && !startedAsSlideShow_) Guarded([] { ShowTipOfTheDay(); });
    // A creation step that failed may have left a part out: what is missing is skipped.
    if ((work & dsTray) && panes_.Tray) Guarded([this] { panes_.Tray->Loaded(); });
    if ((work & dsDropTargets) && panes_.DropFileTarget_Tree && panes_.DropFileTarget_List)
        Guarded([this] { RegisterDropTargets(); });
    if ((work & dsCDPlayer) && cdToolbar_) {
        cdPlayerStarted_ = true;
        Guarded([this] { StartCDPlayer(); });
    }
}

bool TfrmBrowser::ColorWarningNeeded(uint32_t colorCount) { return colorCount >= 2 && colorCount <= 256; }

void TfrmBrowser::ApplyShowPreferences() {
    const uint32_t colors = ColorCountProbe() ? ColorCountProbe()() : GetScreenColorDepth();
    if (ColorWarningNeeded(colors))
        ShowInfoMessage(
            "You are currently running in 256 colors or less.\r\rWe recommend that you switch your Windows display "
            "settings to 16 or 24-bit colors for best image quality.");
    lastStatusMessage_ = "No Message";
    if (ReadSetting(Setting::ShowToolbarCaptions))
        ShowToolbarCaptions();
    else
        HideToolbarCaptions();
    const TBrowserPreferences& b = Preferences->Browser();
    ApplyShowOptions(false);
    showOptionsApplied_ = true;
    bars_.btnPreview->SetDown(panes_.KVPreview1->Visible());
    SetPreviewQuality(b.PreviewQuality());
    // The tip's window comes in front of the main window once that has been drawn: making and
    // showing a second top-level window first would keep the main window from the screen.
    if (!startedAsSlideShow_ && ReadSetting(Setting::ShowTips)) PostDeferredStart(dsTipOfTheDay);
    panes_.KVPreview1->SetColor(static_cast<TColor>(b.PreviewColor()));
    panes_.KVPreview1->SetStretch(b.PreviewScaling());
    cdTimerDisplay_ = ReadSetting(Setting::CDTimerDisplay);
    const bool autoSelect = b.GetOption(bpAutoSelect);
    panes_.TreeView1->SetHotTrack(autoSelect);
    panes_.ListView1->SetHotTrack(autoSelect);
}

void TfrmBrowser::LoadCDDrive() {
    // The device is opened by the CD player when it comes; until then the name is kept.
    cdDevice_ = ReadSetting(Setting::CDDrive);
}

// ---- closing -----------------------------------------------------------------------------

// Emptying takes every file of every recycle bin, other programs' deleted files too: Enter
// answers No.
const char* const kEmptyRecycleBinOnExitQuestion =
    "Empty Recycle Bin?\r\n\r\nEvery file in the Recycle Bin, not only those deleted here, will be deleted for "
    "good.";

void TfrmBrowser::FormClose(TCloseAction& action) {
    if (leavingFromSlideShow_) {
        Hide();
        Repaint();
    }
    const TGeneralPreferences& g = Preferences->General();
    if (g.GetOption(gpConfirmExit) && !leavingFromSlideShow_) {
        AppBeep(MB_ICONQUESTION);
        if (AppMessageBox("Exit Glimmora?", "", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            action = TCloseAction::caNone;
            return;
        }
    }
    RememberStartFolder();
    panes_.ListView1->Items().BeginUpdate();
    Hide();
    Repaint();
    if (g.GetOption(gpUseRecycleBin) && g.GetOption(gpEmptyRecycleBinOnExit) && bars_.btnEmptyTrashcan->Enabled()) {
        if (!g.GetOption(gpConfirmEmptyRecycleBin))
            EmptyRecycleBin();
        else if (AppMessageBox(kEmptyRecycleBinOnExitQuestion, "", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            EmptyRecycleBin();
    }
}

void TfrmBrowser::RememberStartFolder() {
    const std::string folder = CurrentFolderPath();
    if (!folder.empty()) Preferences->General().SetStartFolder(folder);
}

void TfrmBrowser::EmptyRecycleBin() {
    if (TFileSystem* fs = FileSystem()) fs->EmptyRecycleBins();
}

void TfrmBrowser::FormDestroy() {
    // Unhook from the application.
    Application->OnActivate = nullptr;
    if (Application->OnMessage) Application->OnMessage = nullptr;
    // The sorter's own view is not what is saved: the normal view comes back first.
    if (bars_.btnSorter->Down()) RestoreViewForSave();
    // The window placement, column widths and splitters.
    SaveFormState();
    SaveColumnWidths();
    SaveSplitters();
    // Toolbar captions on or off, and which toolbars and the status bar show: a window that never
    // showed never took them from the settings, which stay as they are.
    if (showOptionsApplied_) {
        WriteSetting(Setting::ShowToolbarCaptions, ToolbarCaptionsShown());
        TBrowserPreferences& b = Preferences->Browser();
        b.SetOption(bpShowMainToolbar, bars_.tbMain->Visible());
        b.SetOption(bpShowImageToolbar, bars_.tbImage->Visible());
        b.SetOption(bpShowSorterToolbar, bars_.tbSorter->Visible());
        b.SetOption(bpShowStatusbar, panes_.sbBrowser->Visible());
        b.SetOption(bpShowFavorites1Toolbar, bars_.tbFavorites1->Visible());
        b.SetOption(bpShowFavorites2Toolbar, bars_.tbFavorites2->Visible());
        b.SetOption(bpShowFavorites3Toolbar, bars_.tbFavorites3->Visible());
    }
    SaveAllFavoriteButtons();
    // The file-type filter.
    SaveTypeFilter();
    // The CD panel's look and the CD drive.
    SaveCDPlayer();
    WriteSetting(Setting::CDShowTimer, panes_.pnlCDTime->Visible());
    WriteSetting(Setting::CDShowControls, bars_.btnCDPlay->Visible());
    WriteSetting(Setting::CDTimerDisplay, cdTimerDisplay_);
    // The recent stealth drives; the undo record goes.
    SaveRecentStealthFiles();
    try {
        SaveStealthDriveList();
    } catch (...) {
        HandleAppException("Global", std::current_exception());
    }
    ResetUndo();
    WriteSetting(Setting::CDDrive, cdDevice_);
    // Empty the list, stop hearing of settings and store the toolbar places. No loader thread
    // may work on the window's record list once it goes (nor on the file systems given back).
    LoadFolderIntoList(nullptr);
    if (frmTask) frmTask->ForgetList(metaList_.get());
    if (listenerAdded_) {
        Preferences->Browser().RemoveListener(TPreferencesChangeEvent::Bind<&TfrmBrowser::PreferencesChanged>(this));
        listenerAdded_ = false;
    }
    // A failure here must not keep the stealth drives below from being closed properly.
    try {
        RegSaveToolbarPositions(this, ToolbarKey());
    } catch (...) {
        HandleAppException("Global", std::current_exception());
    }
    // Free what the window owns and give the file systems back.
    FreeKeywordNames();
    undo_.reset();
    cutCopyList_.reset();
    workSources_.reset();
    workDestinations_.reset();
    if (fileSystemsAcquired_) {
        ReleaseCompoundFileSystem();
        ReleaseNSFileSystem();
        ReleaseFileSystem();
        fileSystemsAcquired_ = false;
    }
    metaList_.reset();
}

void TfrmBrowser::ResetUndo() {
    // Only the button: the operation that follows writes the record again.
    bars_.btnUndo->SetHint("Undo");
    bars_.btnUndo->SetEnabled(false);
}

// ---- preferences -------------------------------------------------------------------------

void TfrmBrowser::PreferencesChanged(TBrowserPreferences* prefs, uint8_t changeSet) {
    if (bars_.btnSorter->Down()) {
        pendingFolderRefresh_ = true;
        return;
    }
    if (changeSet & (pcThumbnailWidth | pcThumbnailHeight | pcBorderSize)) {
        panes_.ListView1->Items().BeginUpdate();
        try {
            // Thumbnails on their way were made at the old size: the list bound again is a new
            // one for the load chain, which asks for them at the new size.
            requestItem_.Reset();
            panes_.ListView1->SetFolder(nullptr);
            metaList_->SetThumbnailSize(prefs->ThumbnailWidth(), prefs->ThumbnailHeight());
            panes_.ListView1->SetThumbnailSize(prefs->ThumbnailWidth(), prefs->ThumbnailHeight());
            panes_.ListView1->SetBorderSize(prefs->BorderSize());
            panes_.ListView1->SetBorderColor(static_cast<TColor>(prefs->BorderColor()));
            if (IFSItem* folder = NodeFolder(panes_.TreeView1->Selected())) panes_.ListView1->SetFolder(folder);
        } catch (...) {
            panes_.ListView1->Items().EndUpdate();
            throw;
        }
        panes_.ListView1->Items().EndUpdate();
        return;
    }
    panes_.ListView1->SetBorderColor(static_cast<TColor>(prefs->BorderColor()));
    panes_.ListView1->Invalidate();
}

void TfrmBrowser::RefreshAfterPreferences() { PreferencesChanged(&Preferences->Browser(), pcThumbnailWidth); }
