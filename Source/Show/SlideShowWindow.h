// TfrmSlideShow: the full-screen slide-show window. One to nine panes in a grid, a toolbar, a
// main menu, a status bar and the CD player's toolbar. What is played and when is TPlayList's;
// this window owns the panes, the preloaded image, the timers and the keys.
#pragma once

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "Engine/KVPreview.h"
#include "Platform/Forms.h"
#include "Show/PlayList.h"
#include "Show/SlideShowLayout.h"

class ISlideShowHost;
enum class TSlideShowHelp;
class TDock;
class TLabel;
class TMainMenu;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSlideShowPreferences;
class TStatusBar;
class TTimer;
class TToolbar;
class TToolbarButton;
class TTrackBar;

class TfrmSlideShow : public TForm, private IPlayListView {
public:
    static constexpr UINT kStartPanesMessage = WM_USER + 120;

    TfrmSlideShow(TComponent* owner, ISlideShowHost& host);
    ~TfrmSlideShow() override;

    // ---- what the callers set before showing ----
    void SelectSettings(int setNumber);
    int SetNumber() const { return setNumber_; }
    TSlideShowPreferences& Settings();
    void ClearPlayList() { list_.Clear(); }
    void AddImage(const std::string& path) { list_.Add(path); }
    // Adds the folder's images (and its sub-folders' after them); never raises.
    void AddFiles(const std::string& folder, bool subFolders);
    void SetCurrentImage(const std::string& path) { list_.SetCurrentImage(path); }
    int Count() const { return list_.Count(); }
    void SetStartPaused(bool v);
    bool StartPaused() const { return startPaused_; }
    void SetViewOne(bool v) { viewOne_ = v; }
    void SetKeepIndex(bool v) { list_.SetKeepIndex(v); }
    void SetStartFile(const std::string& path) { list_.SetStartFile(path); }
    void SetShuffled(bool v) { list_.SetShuffled(v); }
    // The button that leaves the program (a show started from the command line).
    void SetExitAppVisible(bool v);
    // The progress window while the caller fills the list (AddFiles shows each folder in it).
    void SetProgress(class TfrmSlideShowProgress* progress) { progress_ = progress; }

    // ---- running ----
    TPlayList& PlayList() { return list_; }
    void Pause() { list_.Pause(); }
    void Resume() { list_.Resume(); }
    void TogglePause() { list_.TogglePause(); }
    void StepForward() { list_.StepForward(); }
    void StepBack() { list_.StepBack(); }
    void SetDelayPosition(int position);
    bool Closing() const { return list_.Closing(); }
    bool WasRunning() const { return wasRunning_; }
    // The window's shortcut test: its menus' keys. The main window offers its own keys here
    // while a show is open.
    bool IsShortCut(const MSG& msg) override;

    // ---- panes ----
    void SetLayout(int layout);
    int Layout() const { return layout_; }
    // Layout change by the user: stored, panes refilled.
    void ChangeLayout(int layout);
    void SetCurrentPane(int pane);
    int CurrentPane() const { return currentPane_; }
    void NextPane();
    void SkipLockedPanes();
    void ArrangePanes();
    uint16_t LockMask() const { return lockMask_; }
    void ToggleLockKey(int digit);
    void TogglePaneLock(int pane);
    void LockAllPanes();
    void SetQuality(int quality);
    void SetDisplayStyle(int style);
    int DisplayStyle() const { return displayStyle_; }
    void SetPaneColor(uint32_t color);
    TKVPreview* Pane(int i) const { return panes_[static_cast<size_t>(i)]; }
    void ApplyPointerRule();

    // ---- status ----
    void ShowStatusMessage(const std::string& text, int beep = -1);
    std::string StatusText(int panel) const;

    // ---- commands ----
    void DeleteShownImage();
    bool DeleteEnabled() const;
    void ShowFirst() { list_.ShowFirst(); }
    void ShowLast() { list_.ShowLast(); }
    // Esc: the exit-application button when it shows, else close.
    void EscapePressed();
    void ExitApplication();
    void HandleKey(WORD& key, TShiftState shift);
    void KeyReleased();
    void ZoomFirstPane(int direction, TShiftState shift);
    // A double click on a pane names its image in the status bar.
    void PaneDoubleClick(TObject* sender);
    void CheckAutoHide(int screenY);
    void ApplyShowOptions();
    void ShowMenus();
    void HideMenus();
    // The preferences dialog (through the main window); OK applies the set's values to the show.
    void OpenPreferences();
    void OpenHelp(TSlideShowHelp help);
    // The settings after the preferences dialog's OK: font, menus, toolbars and status bar (the
    // CD toolbar by the browser's "Show CD Toolbar"), delay, colour, quality, the panes' scaling
    // only when the dialog's scaling choice was entered (a fit chosen while the show runs stays
    // otherwise), pointer and layout.
    void ApplyPreferences(bool scalingEntered = true);
    void ShowToolbarCaptions();
    void HideToolbarCaptions();

    // Components.
    TPanel* pnlCanvas = nullptr;
    TDock *dockTop = nullptr, *dockBottom = nullptr, *dockLeft = nullptr, *dockRight = nullptr;
    TToolbar *tbMain = nullptr, *tbCD = nullptr;
    TToolbarButton *btnLayout = nullptr, *btnPrefs = nullptr, *btnContents = nullptr, *btnExit = nullptr,
                   *btnExitApp = nullptr, *btnPause = nullptr, *btnFirst = nullptr, *btnPrevious = nullptr,
                   *btnNext = nullptr, *btnLast = nullptr, *btnDelete = nullptr;
    TTrackBar* tbDelay = nullptr;
    TLabel* lblDelay = nullptr;
    TStatusBar* sbSlideShow = nullptr;
    TTimer* Timer1 = nullptr;
    TTimer* tmrStatus = nullptr;
    TMainMenu* mnuMain = nullptr;
    TMenuItem *mnuSlideShow = nullptr, *mnuImages = nullptr, *mnuHelp = nullptr;
    TMenuItem *mnuPause = nullptr, *mnuLockAll = nullptr, *mnuDelete = nullptr;
    TMenuItem* mnuStyle[5] = {};  // 1 Original .. 5 Fill, by style - 1
    TPopupMenu* popSlideShow = nullptr;
    TMenuItem *popPaneLocked = nullptr, *popPaneLockedLine = nullptr, *popPause = nullptr, *popDelete = nullptr,
              *popShow = nullptr, *popAutoHide = nullptr, *popShowPointer = nullptr, *popLayout = nullptr;
    TPopupMenu* popSlideShowLayout = nullptr;
    TPopupMenu* popHelp = nullptr;

protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& m) override;
    void DoShow() override;
    void DoHide() override;
    void DoClose(TCloseAction& action) override;

private:
    // IPlayListView
    void RequestImage(const std::string& path) override;
    bool AllPanesLocked() override { return lockMask_ == SlideShowLayout::kAllLocked; }
    void SkipLockedPane() override;
    void ShowPreloaded() override;
    void FreePreloaded() override;
    void SetTimerEnabled(bool on) override;
    void SetPauseDown(bool down) override;
    bool PauseDown() override;
    void ShowImageNumber(const std::string& number, const std::string& path) override;
    void ShowMessage(const std::string& text) override { ShowStatusMessage(text, -1); }
    void ListEmptied() override;
    void ReapplyDisplayStyle() override;
    bool AutoRewind() override;

    // The keys of the show itself (HandleKey consumes them after acting).
    static bool IsShowKey(WORD key);
    void HandleShowKey(WORD& key, TShiftState shift);
    void FitMaximizedToMonitor(MINMAXINFO& info);
    void CreateComponents();
    void CreateMenus();
    TMenuItem* AddShowMenu(TMenuItem* parent);
    void CreateToolbars();
    void ShowLayoutGlyph();
    void WirePanes();
    void FirstShow();
    // What the first show and the preferences apply: the shown elements, delay, font, style,
    // colour, toolbar captions and the pointer.
    void ApplySettingsToWindow();
    void WhileNotTopmost(const std::function<void()>& run);
    void StartPanes(WPARAM refill);
    void ImageLoaded(const std::string& path, std::unique_ptr<TKVImage> image, TPreparedDisplay prepared);
    void SetOption(int bit, bool on);
    bool Option(int bit);
    int PaneOf(TObject* sender) const;
    // The mouse wheel, wherever the system sends it (the window with the focus): down is Next,
    // up is Previous.
    void WheelTurned(int delta);
    void PanePopup(POINT screen);
    void CloseShow();
    // The program's error report for a failure at that place, shown above the show.
    void ReportFailure(const std::string& place, std::exception_ptr failure);
    // A message box above the show (owned by it).
    int ShowBox(const std::string& text, unsigned flags);

    ISlideShowHost& host_;
    TPlayList list_{*this};
    std::array<TKVPreview*, SlideShowLayout::kPaneCount> panes_{};
    std::unique_ptr<TKVImage> preloaded_;
    TPreparedDisplay preloadedDisplay_;  // its display copy, made by the loader
    int setNumber_ = 0;
    int currentPane_ = 0;
    int layout_ = 4;
    int quality_ = 2;
    int displayStyle_ = 4;
    uint32_t paneColor_ = 0;
    uint16_t lockMask_ = 0;
    bool firstShow_ = true;
    bool viewOne_ = false;
    bool startPaused_ = false;
    bool layoutChanged_ = false;
    bool wasRunning_ = false;
    bool arrowHeld_ = false;
    int arrowDir_ = 0;
    int arrowStep_ = 0;
    bool dragging_ = false;
    POINT lastMouse_{};
    int handlerDepth_ = 0;       // nested handlers that pump messages
    bool destroyPending_ = false;
    bool captionsShown_ = false;
    bool holdsCDControls_ = false;  // the main window's, from the first show until closing
    class TfrmSlideShowProgress* progress_ = nullptr;
};

// The one slide-show window while it exists.
extern TfrmSlideShow* frmSlideShow;
