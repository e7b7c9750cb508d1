// The slide-show window: construction, the panes and their layouts, the play list's view (the
// preloaded image, the timer, the status bar), filling the panes, and closing.
#include "Show/SlideShowWindow.h"

#include <windows.h>

#include "Components/TBButton.h"
#include "Components/TBDock.h"
#include "Components/TBToolbar.h"
#include "FileSys/FileSystem.h"
#include "Engine/KVPreview.h"
#include "Engine/Preferences.h"
#include "Engine/TaskForm.h"
#include "Engine/Utils.h"
#include "Imaging/KVImage.h"
#include "Platform/Application.h"
#include "Platform/Barrier.h"
#include "Platform/ComCtrls.h"
#include "Platform/Dialogs.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Menus.h"
#include "Platform/StdCtrls.h"
#include "Platform/SysUtils.h"
#include "Show/SlideShowHost.h"
#include "Show/SlideShowProgress.h"

TfrmSlideShow* frmSlideShow = nullptr;

namespace {

constexpr int kImageCapability = 0x200;

}  // namespace

TfrmSlideShow::TfrmSlideShow(TComponent* owner, ISlideShowHost& host) : TForm(owner), host_(host) {
    SetName("frmSlideShow");
    SetCaption("Vandrel's Glimmora - Slide Show");
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetColor(0);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetKeyPreview(true);
    SetWindowState(TWindowState::wsMaximized);
    CreateComponents();
    CreateMenus();
    CreateToolbars();
    WirePanes();
    OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) { HandleKey(key, shift); };
    OnKeyUp = [this](TObject*, WORD&, TShiftState) { KeyReleased(); };
    quality_ = panes_[0]->Quality();
    // Made with the largest layout and then set to one pane, so that the switch runs.
    layout_ = 4;
    SetLayout(0);
    // The default set decides the order, whatever set the caller selects afterwards.
    list_.SetShuffled(Preferences->SlideShowSet(0).ImageSequencing() == 1);
    frmSlideShow = this;
    host_.SlideShowCreated(this);
    try {
        RegLoadToolbarPositions(this, host_.ToolbarKey());
    } catch (...) {
        // Positions that cannot be read leave the toolbars where they were made.
    }
}

TfrmSlideShow::~TfrmSlideShow() {
    Guarded([&] { RegSaveToolbarPositions(this, host_.ToolbarKey()); });
    Timer1->SetEnabled(false);
    pnlCanvas->OnResize = nullptr;  // the panes go before the canvas does
    // Freed without closing (the program ends another way): the main window's CD controls go
    // back to it rather than with this window's CD toolbar.
    if (holdsCDControls_) Guarded([&] { host_.MoveCDControls(nullptr); });
    if (frmSlideShow == this) frmSlideShow = nullptr;
    Guarded([&] { host_.SlideShowDestroyed(); });
    FreePreloaded();
}

void TfrmSlideShow::CreateComponents() {
    sbSlideShow = new TStatusBar(this);
    sbSlideShow->SetName("sbSlideShow");
    sbSlideShow->SetAlign(alBottom);
    sbSlideShow->SetParent(this);
    sbSlideShow->Panels().Add()->SetWidth(150);
    sbSlideShow->Panels().Add()->SetWidth(200);
    struct {
        TDock** dock;
        const char* name;
        TDockPosition position;
    } const docks[] = {{&dockTop, "dockTop", dpTop},
                       {&dockBottom, "dockBottom", dpBottom},
                       {&dockLeft, "dockLeft", dpLeft},
                       {&dockRight, "dockRight", dpRight}};
    for (const auto& d : docks) {
        *d.dock = new TDock(this);
        (*d.dock)->SetName(d.name);
        (*d.dock)->SetPosition(d.position);
        (*d.dock)->SetParent(this);
    }
    pnlCanvas = new TPanel(this);
    pnlCanvas->SetName("pnlCanvas");
    pnlCanvas->SetBevelOuter(bvNone);
    pnlCanvas->SetCaption("");
    pnlCanvas->SetColor(0);
    pnlCanvas->SetAlign(alClient);
    pnlCanvas->SetParent(this);
    for (int i = 0; i < SlideShowLayout::kPaneCount; ++i) {
        auto* pane = new TKVPreview(this);
        pane->SetName("KVPreview" + IntToStr(i + 1));
        pane->SetVisible(false);
        pane->SetParent(pnlCanvas);
        panes_[static_cast<size_t>(i)] = pane;
    }
    // The grid follows the canvas whatever changes its size: a toolbar docked on another side or
    // floated off, captions shown, a bar shown or hidden.
    pnlCanvas->OnResize = [this](TObject*) { ArrangePanes(); };
    Timer1 = new TTimer(this);
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this](TObject*) { list_.TimerFired(); };
    tmrStatus = new TTimer(this);
    tmrStatus->SetEnabled(false);
    tmrStatus->SetInterval(5000);
    tmrStatus->OnTimer = [this](TObject*) {
        tmrStatus->SetEnabled(false);
        ShowStatusMessage("");
    };
}

TSlideShowPreferences& TfrmSlideShow::Settings() { return Preferences->SlideShowSet(setNumber_); }
bool TfrmSlideShow::Option(int bit) { return Settings().GetOption(bit); }
void TfrmSlideShow::SetOption(int bit, bool on) { Settings().SetOption(bit, on); }

void TfrmSlideShow::SelectSettings(int setNumber) {
    setNumber_ = setNumber;
    TSlideShowPreferences& s = Settings();
    SetLayout(s.PaneLayout() < SlideShowLayout::kLayoutCount ? s.PaneLayout() : 0);
    // The stored delay as it stands; the delay bar cuts it to its step below at the first show.
    Timer1->SetInterval(unsigned(s.Delay() > 0 ? s.Delay() : 0));
    SetQuality(s.ImageQuality() <= 2 ? s.ImageQuality() : 2);
    SetDisplayStyle(s.ImageScaling() <= 5 ? s.ImageScaling() : 4);
    SetPaneColor(s.BorderColor());
}

void TfrmSlideShow::SetStartPaused(bool v) {
    startPaused_ = v;
    if (v) list_.SetShuffled(false);
}

void TfrmSlideShow::SetExitAppVisible(bool v) { btnExitApp->SetVisible(v); }

// ---- the list from a folder ----------------------------------------------------------------

namespace {

// False when the progress window's Cancel was pressed.
bool WalkFolder(IFSItem* folder, bool subFolders, TPlayList& list, TfrmSlideShowProgress* progress) {
    folder->LoadFiles();
    if (progress) {
        progress->ShowFolder(folder->GetFullPath());
        Application->ProcessMessages();
        if (progress->Cancelled()) return false;
    }
    TFSItemList& files = folder->GetFiles();
    for (int i = 0; i < files.Count(); ++i) {
        IFSItem* file = files.Item(i);
        if (file->GetCapabilities(kImageCapability)) list.Add(file->GetFullPath());
    }
    if (!subFolders) return true;
    folder->LoadFolders();
    std::vector<TFSItemList::Entry> folders = folder->GetFolders().Snapshot();
    for (const TFSItemList::Entry& f : folders)
        if (!WalkFolder(f.item.Get(), true, list, progress)) return false;
    return true;
}

}  // namespace

void TfrmSlideShow::AddFiles(const std::string& folder, bool subFolders) {
    try {
        if (!FileSystem()) return;
        TRef<IFSItem> item = FileSystem()->GetItem(folder);
        if (item) WalkFolder(item.Get(), subFolders, list_, progress_);
    } catch (...) {
        // What was found before the failure stays in the list.
    }
}

// ---- panes -------------------------------------------------------------------------------

void TfrmSlideShow::SetLayout(int layout) {
    using namespace SlideShowLayout;
    if (layout < 0 || layout >= kLayoutCount) layout = 0;
    btnDelete->SetEnabled(layout == 0);
    if (layout == layout_) return;
    const int last = SlideShowLayout::Layout(layout).lastPane;
    for (int i = 0; i < kPaneCount; ++i) {
        panes_[size_t(i)]->SetVisible(false);
        if (i > last) panes_[size_t(i)]->SetImage(nullptr);
    }
    lockMask_ = kAllLocked;
    for (int i = 0; i <= last; ++i) {
        panes_[size_t(i)]->SetVisible(true);
        lockMask_ &= uint16_t(~(1u << i));
    }
    if (layout_ >= layout) {
        if (currentPane_ > last) currentPane_ = 0;
    } else if (panes_[size_t(currentPane_)]->Image()) {
        currentPane_ = SlideShowLayout::Layout(layout_).lastPane + 1;
    }
    layout_ = layout;
    ArrangePanes();
}

void TfrmSlideShow::SetCurrentPane(int pane) {
    if (pane < 0 || pane > SlideShowLayout::Layout(layout_).lastPane) throw Exception("Invalid Pane for current layout");
    currentPane_ = pane;
}

void TfrmSlideShow::NextPane() {
    currentPane_ = currentPane_ >= SlideShowLayout::Layout(layout_).lastPane ? 0 : currentPane_ + 1;
}

void TfrmSlideShow::SkipLockedPanes() {
    if (lockMask_ == SlideShowLayout::kAllLocked) return;
    do NextPane();
    while (lockMask_ & (1u << currentPane_));
}

void TfrmSlideShow::ArrangePanes() {
    if (!pnlCanvas->HandleAllocated()) return;
    const RECT r = pnlCanvas->ClientRect();
    const int last = SlideShowLayout::Layout(layout_).lastPane;
    for (int i = last; i >= 0; --i) {
        TKVPreview* pane = panes_[size_t(i)];
        if (layout_ == 0) {
            pane->SetAlign(alClient);
            continue;
        }
        pane->SetAlign(alNone);
        const auto b = SlideShowLayout::PaneBounds(layout_, i, r.right - r.left, r.bottom - r.top);
        pane->SetBounds(b.left, b.top, b.width, b.height);
    }
}

void TfrmSlideShow::SetQuality(int quality) {
    for (TKVPreview* p : panes_) p->SetQuality(TPreviewQuality(quality));
    quality_ = quality;
    Settings().SetImageQuality(uint8_t(quality));
}

void TfrmSlideShow::SetDisplayStyle(int style) {
    for (TKVPreview* p : panes_) p->SetStretch(uint8_t(style));
    displayStyle_ = style;
    Settings().SetImageScaling(uint8_t(style));
    ApplyPointerRule();
}

void TfrmSlideShow::SetPaneColor(uint32_t color) {
    paneColor_ = color;
    for (TKVPreview* p : panes_) p->SetColor(TColor(color));
}

// ---- the play list's view ------------------------------------------------------------------

void TfrmSlideShow::RequestImage(const std::string& path) {
    TTaskForm* tasks = host_.Tasks();
    if (!tasks) return;
    // The image is scaled for the pane that will show it while it is decoded, so that putting
    // it on screen costs no scaling when its time comes.
    auto slot = std::make_shared<TPreparedSlot>();
    const TPreviewFit fit = panes_[size_t(currentPane_)]->Fit();
    tasks->AddImageTask(
        this, path, 0,
        [this, slot](const std::string& name, std::unique_ptr<TKVImage> image, int) {
            TPreparedDisplay prepared = slot->Take(image.get());
            ImageLoaded(name, std::move(image), std::move(prepared));
        },
        [slot, fit](const TKVImage& image) { slot->Put(&image, PrepareDisplay(image, fit)); });
}

void TfrmSlideShow::ImageLoaded(const std::string& path, std::unique_ptr<TKVImage> image, TPreparedDisplay prepared) {
    try {
        // A result for a place the show has left, or arriving while it closes, is freed unseen.
        if (list_.Closing() || !list_.IsLatestRequest(path)) return;
        preloaded_ = std::move(image);
        preloadedDisplay_ = std::move(prepared);
        list_.ImageLoaded(path, preloaded_ != nullptr);
    } catch (...) {
        ReportFailure("SS Load Image Notify", std::current_exception());
    }
}

void TfrmSlideShow::SkipLockedPane() {
    if (lockMask_ & (1u << currentPane_)) SkipLockedPanes();
}

void TfrmSlideShow::ShowPreloaded() {
    panes_[size_t(currentPane_)]->SetImage(std::move(preloaded_), std::move(preloadedDisplay_));
    SkipLockedPanes();
}

void TfrmSlideShow::FreePreloaded() {
    preloaded_.reset();
    preloadedDisplay_ = TPreparedDisplay{};
}

void TfrmSlideShow::SetTimerEnabled(bool on) { Timer1->SetEnabled(on); }

void TfrmSlideShow::SetPauseDown(bool down) {
    btnPause->SetDown(down);
    mnuPause->SetChecked(down);
}

bool TfrmSlideShow::PauseDown() { return btnPause->Down(); }

void TfrmSlideShow::ShowImageNumber(const std::string& number, const std::string& path) {
    sbSlideShow->Panels()[0]->SetText(number);
    sbSlideShow->Panels()[1]->SetText(path);
}

void TfrmSlideShow::ListEmptied() {
    AppBeep(MB_ICONASTERISK);
    ShowBox("There are no more pictures in the slideshow. Exiting.", MB_OK | MB_ICONINFORMATION);
    Close();
}

// The error report opens in a window of its own, which the show would otherwise cover.
void TfrmSlideShow::ReportFailure(const std::string& place, std::exception_ptr failure) {
    WhileNotTopmost([&] { host_.ReportException(place, failure); });
}

int TfrmSlideShow::ShowBox(const std::string& text, unsigned flags) {
    return AppMessageBox(text, "", flags, HandleAllocated() ? Handle() : nullptr);
}

void TfrmSlideShow::ReapplyDisplayStyle() { panes_[0]->SetStretch(uint8_t(displayStyle_)); }

bool TfrmSlideShow::AutoRewind() { return Option(spAutoRewind); }

void TfrmSlideShow::SetDelayPosition(int position) {
    const int p = SlideShowDelay::ClampPosition(position);
    Settings().SetDelay(SlideShowDelay::DelayOf(p));
    Timer1->SetInterval(unsigned(SlideShowDelay::DelayOf(p)));
    lblDelay->SetCaption(SlideShowDelay::LabelOf(p));
    if (tbDelay->Position() != p) tbDelay->SetPosition(p);
}

// ---- status ------------------------------------------------------------------------------

void TfrmSlideShow::ShowStatusMessage(const std::string& text, int beep) {
    TStatusPanels& panels = sbSlideShow->Panels();
    if (text.empty()) {
        if (panels.Count() > 2) panels.Delete(2);
        return;
    }
    if (beep != -1) AppBeep(unsigned(beep));
    while (panels.Count() < 3) panels.Add()->SetWidth(400);
    panels[2]->SetText(text);
    sbSlideShow->Repaint();
    tmrStatus->SetEnabled(false);
    tmrStatus->SetEnabled(true);
}

std::string TfrmSlideShow::StatusText(int panel) const {
    TStatusPanels& panels = sbSlideShow->Panels();
    return panel < panels.Count() ? panels[panel]->Text() : std::string();
}

// ---- showing, filling, closing -------------------------------------------------------------

void TfrmSlideShow::DoShow() {
    TForm::DoShow();
    if (firstShow_) FirstShow();
}

void TfrmSlideShow::FirstShow() {
    host_.HideSplash();
    host_.MoveCDControls(tbCD);
    holdsCDControls_ = true;
    HideMenus();
    ApplySettingsToWindow();
    if (list_.RunState() == prsNew) list_.Start();
    PostMessageW(Handle(), kStartPanesMessage, 0, 0);
    firstShow_ = false;
}

void TfrmSlideShow::ApplySettingsToWindow() {
    ApplyShowOptions();
    const int position = SlideShowDelay::PositionOf(Settings().Delay());
    tbDelay->SetPosition(position);
    SetDelayPosition(position);
    const TGeneralPreferences& g = Preferences->General();
    if (!g.FontName().empty()) Font().SetName(g.FontName());
    if (g.FontSize() > 0) Font().SetSize(g.FontSize());
    Font().SetColor(TColor(g.FontColor()));
    SetDisplayStyle(Settings().ImageScaling() <= 5 ? Settings().ImageScaling() : 4);
    SetPaneColor(Settings().BorderColor());
    if (Option(spShowToolbarCaptions))
        ShowToolbarCaptions();
    else
        HideToolbarCaptions();
    ApplyPointerRule();
    ShowLayoutGlyph();
    ArrangePanes();
}

void TfrmSlideShow::ApplyPreferences(bool scalingEntered) {
    TSlideShowPreferences& s = Settings();
    const TGeneralPreferences& g = Preferences->General();
    if (!g.FontName().empty()) Font().SetName(g.FontName());
    if (g.FontSize() > 0) Font().SetSize(g.FontSize());
    Font().SetColor(TColor(g.FontColor()));
    // The buttons and the delay's label take the size of their texts in the font now in use.
    if (captionsShown_)
        ShowToolbarCaptions();
    else
        HideToolbarCaptions();
    // While the bars hide themselves they stay hidden until the pointer reaches the top.
    if (!Option(spAutoHide)) {
        ShowMenus();
        tbMain->SetVisible(Option(spShowMainToolbar));
        sbSlideShow->SetVisible(Option(spShowStatusbar));
        tbCD->SetVisible(Preferences->Browser().GetOption(bpShowCDToolbar));
    }
    const int position = SlideShowDelay::PositionOf(s.Delay());
    tbDelay->SetPosition(position);
    SetDelayPosition(position);
    pnlCanvas->SetColor(TColor(s.BorderColor()));
    SetPaneColor(s.BorderColor());
    SetQuality(s.ImageQuality() <= 2 ? s.ImageQuality() : 2);
    if (scalingEntered && s.ImageScaling() != panes_[0]->Stretch())
        SetDisplayStyle(s.ImageScaling() <= 5 ? s.ImageScaling() : 4);
    ApplyPointerRule();
    const int layout = s.PaneLayout() < SlideShowLayout::kLayoutCount ? s.PaneLayout() : 0;
    if (layout != layout_) {
        ChangeLayout(layout);
        SetDelayPosition(SlideShowDelay::PositionOf(s.Delay()));
    }
    ArrangePanes();
}

void TfrmSlideShow::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmSlideShow";
}

void TfrmSlideShow::WndProc(TMessage& m) {
    if (m.Msg == kStartPanesMessage) {
        ++handlerDepth_;
        try {
            StartPanes(m.WParam);
        } catch (...) {
            ReportFailure("SS Start Panes", std::current_exception());
        }
        if (--handlerDepth_ == 0 && destroyPending_) Release();
        m.Result = 0;
        return;
    }
    if (m.Msg == WM_MOUSEWHEEL) {
        WheelTurned(GET_WHEEL_DELTA_WPARAM(m.WParam));
        m.Result = 0;
        return;
    }
    if (m.Msg == WM_CONTEXTMENU) {
        POINT p{static_cast<short>(LOWORD(m.LParam)), static_cast<short>(HIWORD(m.LParam))};
        if (m.LParam == -1) GetCursorPos(&p);
        PanePopup(p);
        m.Result = 0;
        return;
    }
    TForm::WndProc(m);
    if (m.Msg == WM_GETMINMAXINFO) FitMaximizedToMonitor(*reinterpret_cast<MINMAXINFO*>(m.LParam));
    if (m.Msg == WM_SIZE) ArrangePanes();
}

// Maximized, the window covers its monitor exactly, menu bar included. The system's own placement
// of a borderless window with a menu may count the menu bar as a frame and put it above the top
// of the screen, where "Show Main Menu" would show nothing. The values given are those of the
// primary monitor; the system moves them onto the monitor the window maximizes on.
void TfrmSlideShow::FitMaximizedToMonitor(MINMAXINFO& info) {
    if (GetWindowLongW(Handle(), GWL_STYLE) & (WS_THICKFRAME | WS_CAPTION)) return;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    info.ptMaxPosition = POINT{0, 0};
    info.ptMaxSize = POINT{width, height};
    if (info.ptMaxTrackSize.x < width) info.ptMaxTrackSize.x = width;
    if (info.ptMaxTrackSize.y < height) info.ptMaxTrackSize.y = height;
}

void TfrmSlideShow::StartPanes(WPARAM refill) {
    Timer1->SetEnabled(false);
    for (TKVPreview* p : panes_) p->SetImage(nullptr);
    const int fills = SlideShowLayout::PaneFills(layout_, list_.RunState() != prsNew, refill == 1);
    for (int i = 0; i < fills && !list_.Closing(); ++i) {
        // A file that does not decode already asked for its neighbour: wait for an image.
        while (!list_.Closing() && !list_.HasPreloaded()) {
            // Without a task window no image will ever come: the show gives up.
            TTaskForm* tasks = host_.Tasks();
            if (!tasks || tasks->Closing()) {
                list_.SetClosing();
                break;
            }
            Application->ProcessMessages();
            if (list_.Closing() || list_.HasPreloaded()) break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        if (list_.Closing()) return;
        list_.ClearLoadFailed();
        list_.StepForward();
    }
    if (list_.Closing()) return;
    if (layoutChanged_) {
        layoutChanged_ = false;
    } else if (viewOne_ || (startPaused_ && list_.RunState() == prsNew)) {
        // A show that opens paused still puts its first image on screen: with one pane and
        // nothing shown yet the fill above put none there, and a bare pause would leave the
        // pane empty until the user steps. (The View command pauses the show itself right after
        // showing it, so for it the fill has shown the image and the pause below is all.)
        list_.Resume();
        list_.Pause();
    } else if (startPaused_) {
        list_.Pause();
    } else {
        list_.Resume();
    }
}

void TfrmSlideShow::DoHide() {
    TForm::DoHide();
    wasRunning_ = list_.RunState() == prsRunning;
    if (wasRunning_ && !list_.Closing()) list_.Pause();
}

void TfrmSlideShow::DoClose(TCloseAction& action) {
    TForm::DoClose(action);
    if (action == TCloseAction::caNone) return;
    const bool leaving = host_.LeavingApplication();
    const int shown = list_.ShownIndex();
    if (!leaving && shown >= 0 && shown < list_.Count())
        host_.SelectItemByName(ExtractFileName(list_.Active()[size_t(shown)]));
    host_.HideSplash();
    list_.SetClosing();
    Timer1->SetEnabled(false);
    host_.MoveCDControls(nullptr);
    holdsCDControls_ = false;
    action = TCloseAction::caHide;
    // A handler further up the stack may still be pumping messages: the window goes once the
    // outermost one has returned.
    if (handlerDepth_ > 0)
        destroyPending_ = true;
    else
        Release();
    if (frmSlideShow == this) frmSlideShow = nullptr;
    if (!leaving) host_.SlideShowClosed();
}
