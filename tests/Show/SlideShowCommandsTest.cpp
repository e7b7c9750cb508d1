// The slide-show window's commands driven in-process: images scaled ahead by the loader, help and
// preferences through the main window, the status message and its timer, auto hide, panning by
// keys and mouse, leaving with Alt+X, the show's message boxes, the popup's layout glyph, double
// clicks and the progress window.
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>

#include "SlideShowFixture.h"

#include "Components/TBButton.h"
#include "Components/TBToolbar.h"
#include "Engine/KVPreview.h"
#include "Engine/TaskForm.h"
#include "Engine/Preferences.h"
#include "Platform/Application.h"
#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"
#include "Platform/MenuShortCuts.h"
#include "Platform/Menus.h"
#include "Platform/StdCtrls.h"
#include "Platform/SysUtils.h"
#include "Show/SlideShowProgress.h"
#include "support/TestSupport.h"

namespace {

TMenuItem* ItemByCaption(TMenuItem* parent, const std::string& caption) {
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Caption() == caption) return parent->Items(i);
    return nullptr;
}

bool Topmost(TfrmSlideShow* s) { return (GetWindowLongW(s->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

}  // namespace

TEST_F(SlideShowFixture, TheLoaderScalesEachImageForItsPaneAhead) {
    Preferences->SlideShowSet(0).SetOption(spAutoRewind, true);
    OpenShow(folder);
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp" && show->PlayList().RunState() == prsRunning; }));
    for (const char* next : {"p2.bmp", "p4.bmp", "p5.bmp", "p1.bmp"}) {
        ASSERT_TRUE(PumpUntil([&] { return show->PlayList().HasPreloaded(); }));
        ASSERT_TRUE(FireShowTimer());
        EXPECT_EQ(ShownName(), next);
        EXPECT_TRUE(show->Pane(0)->HasDisplayCopy());
    }
    // Every image came with its display copy: none was scaled when it was put on screen.
    EXPECT_EQ(show->Pane(0)->CopiesMade(), 0);
    // A pane that changed size meanwhile scales the image itself.
    ASSERT_TRUE(PumpUntil([&] { return show->PlayList().HasPreloaded(); }));
    show->SetBounds(0, 0, 640, 480);
    ASSERT_TRUE(FireShowTimer());
    EXPECT_EQ(ShownName(), "p2.bmp");
    EXPECT_GE(show->Pane(0)->CopiesMade(), 1);
    const RECT client = show->Pane(0)->ClientRect();
    EXPECT_LE(show->Pane(0)->Layout().dest.right, client.right);
}

TEST_F(SlideShowFixture, HelpGoesThroughTheMainWindow) {
    OpenShow(folder);
    for (const char* caption : {"&Getting Started", "&Contents and Index", "Keyboard Shortcuts", "S&upport",
                                "What is Glimmora?", "Glimmora on the Web", "&About Glimmora"}) {
        TMenuItem* item = ItemByCaption(show->mnuHelp, caption);
        ASSERT_NE(item, nullptr) << caption;
        item->Click();
    }
    EXPECT_EQ(host.helps,
              (std::vector<TSlideShowHelp>{TSlideShowHelp::GettingStarted, TSlideShowHelp::ContentsAndIndex,
                                           TSlideShowHelp::KeyboardShortcuts, TSlideShowHelp::Support,
                                           TSlideShowHelp::WhatIs, TSlideShowHelp::HomePage, TSlideShowHelp::About}));
    host.helps.clear();
    show->btnContents->Click();
    ItemByCaption(show->popHelp->Items(), "Keyboard Shortcuts")->Click();
    TMenuItem* f1 = FindShortCutItem(show->mnuMain, ShortCut(VK_F1));
    ASSERT_NE(f1, nullptr);
    f1->Click();
    EXPECT_EQ(host.helps, (std::vector<TSlideShowHelp>{TSlideShowHelp::ContentsAndIndex,
                                                       TSlideShowHelp::KeyboardShortcuts,
                                                       TSlideShowHelp::ContentsAndIndex}));
}

TEST_F(SlideShowFixture, PreferencesChangedWhileTheShowIsOpenApplyToIt) {
    TSlideShowPreferences& set = Preferences->SlideShowSet(0);
    set.SetOption(spShowStatusbar, true);
    set.SetOption(spAutoHide, false);
    OpenShow(folder, false);
    show->SetFormStyle(TFormStyle::fsStayOnTop);
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    EXPECT_TRUE(Topmost(show));
    EXPECT_TRUE(show->sbSlideShow->Visible());

    // Cancelled: what the dialog did to the settings is not applied.
    const unsigned interval = show->Timer1->Interval();
    host.preferencesOk = false;
    host.preferences = [&] { set.SetDelay(7000); };
    TMenuItem* prefs = ItemByCaption(show->mnuSlideShow, "&Preferences...");
    ASSERT_NE(prefs, nullptr);
    prefs->Click();
    EXPECT_EQ(host.preferencesShown, 1);
    EXPECT_EQ(show->Timer1->Interval(), interval);

    // OK: delay, layout, display style, quality, colour and the status bar change in the open show.
    host.preferencesOk = true;
    host.preferences = [&] {
        set.SetDelay(120000);
        set.SetPaneLayout(1);
        set.SetImageScaling(isShrink);
        set.SetImageQuality(1);
        set.SetBorderColor(0x00FF00);
        set.SetOption(spShowStatusbar, false);
    };
    show->btnPrefs->Click();
    EXPECT_EQ(host.preferencesShown, 2);
    // The dialog shows above the show, which stays on top again afterwards.
    EXPECT_FALSE(host.topmostDuringDialog);
    EXPECT_TRUE(Topmost(show));
    EXPECT_EQ(show->Timer1->Interval(), 120000u);
    EXPECT_EQ(show->lblDelay->Caption(), "2 Minutes");
    EXPECT_EQ(show->tbDelay->Position(), 61);
    EXPECT_EQ(show->Layout(), 1);
    EXPECT_TRUE(show->Pane(1)->Visible());
    EXPECT_EQ(show->DisplayStyle(), isShrink);
    EXPECT_EQ(show->Pane(0)->Stretch(), isShrink);
    EXPECT_EQ(show->Pane(0)->Quality(), TPreviewQuality(1));
    EXPECT_EQ(show->Pane(0)->Color(), TColor(0x00FF00));
    EXPECT_EQ(show->pnlCanvas->Color(), TColor(0x00FF00));  // the strips the grid leaves too
    EXPECT_FALSE(show->sbSlideShow->Visible());
    // The new layout fills both panes.
    ASSERT_TRUE(PumpUntil([&] { return show->Pane(1)->Image() != nullptr; }));
}

TEST_F(SlideShowFixture, StatusMessageGoesWhenItsTimerFires) {
    OpenShow(folder);
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    show->ShowStatusMessage("Hello");
    EXPECT_EQ(show->StatusText(2), "Hello");
    ASSERT_TRUE(show->tmrStatus->Enabled());
    EXPECT_EQ(timers.Interval(show->tmrStatus->TimerId()), 5000u);
    // A second message starts the five seconds again.
    const std::uintptr_t first = show->tmrStatus->TimerId();
    show->ShowStatusMessage("Again");
    EXPECT_EQ(show->StatusText(2), "Again");
    EXPECT_EQ(timers.Interval(first), 0u);
    ASSERT_TRUE(timers.Fire(show->tmrStatus->TimerId()));
    EXPECT_FALSE(show->tmrStatus->Enabled());
    EXPECT_EQ(show->sbSlideShow->Panels().Count(), 2);
    EXPECT_EQ(show->StatusText(0), "Image 1 of 5");
    // A double click on the pane names its image there.
    SendMessageW(show->Pane(0)->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(show->StatusText(2), "Image Name: p1.bmp");
}

TEST_F(SlideShowFixture, AutoHideShowsTheBarsOnlyAtTheTopOfTheScreen) {
    TSlideShowPreferences& set = Preferences->SlideShowSet(0);
    for (int bit : {spShowMainToolbar, spShowStatusbar, spShowMainMenu}) set.SetOption(bit, true);
    set.SetOption(spShowCDToolbar, false);
    set.SetOption(spAutoHide, true);
    OpenShow(folder);
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    auto shown = [&] { return show->tbMain->Visible() && show->sbSlideShow->Visible() && show->mnuSlideShow->Visible(); };
    auto hidden = [&] { return !show->tbMain->Visible() && !show->sbSlideShow->Visible() && !show->mnuSlideShow->Visible(); };
    show->CheckAutoHide(100);
    ASSERT_TRUE(hidden());
    // The mouse over the pane, by its screen position: row 5 shows, row 6 hides.
    auto moveTo = [&](int screenY) {
        POINT p{50, screenY};
        ::ScreenToClient(show->Pane(0)->Handle(), &p);
        SendMessageW(show->Pane(0)->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    };
    RECT pane{};
    GetWindowRect(show->Pane(0)->Handle(), &pane);
    ASSERT_LE(pane.top, 5);
    moveTo(5);
    EXPECT_TRUE(shown());
    EXPECT_FALSE(show->tbCD->Visible());  // its option is off
    moveTo(6);
    EXPECT_TRUE(hidden());
    // Turning auto hide off shows what the options ask for.
    ItemByCaption(show->mnuSlideShow, "&Auto Hide")->Click();
    EXPECT_FALSE(set.GetOption(spAutoHide));
    EXPECT_TRUE(shown());
    moveTo(300);
    EXPECT_TRUE(shown());
}

TEST_F(SlideShowFixture, TheShowMenusOfTheMenuBarAndThePopupToggleTheBars) {
    TSlideShowPreferences& set = Preferences->SlideShowSet(0);
    set.SetOption(spAutoHide, false);
    set.SetOption(spShowStatusbar, true);
    set.SetOption(spShowMainToolbar, true);
    OpenShow(folder);
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    TMenuItem* bar = ItemByCaption(show->mnuSlideShow, "&Show");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(show->popShow, nullptr);
    ASSERT_EQ(ItemByCaption(show->popSlideShow->Items(), "&Show"), show->popShow);
    for (TMenuItem* menu : {bar, show->popShow}) {
        TMenuItem* status = ItemByCaption(menu, "&Status Bar");
        TMenuItem* toolbar = ItemByCaption(menu, "&Toolbar");
        ASSERT_TRUE(status && toolbar);
        status->Click();
        EXPECT_FALSE(set.GetOption(spShowStatusbar));
        EXPECT_FALSE(show->sbSlideShow->Visible());
        menu->Click();  // opening it sets the checks
        EXPECT_FALSE(status->Checked());
        EXPECT_TRUE(toolbar->Checked());
        status->Click();
        EXPECT_TRUE(show->sbSlideShow->Visible());
        menu->Click();
        EXPECT_TRUE(status->Checked());
    }
    // Closing the toolbar with its close button unchecks "&Toolbar".
    show->tbMain->OnClose(show->tbMain);
    show->popShow->Click();
    EXPECT_FALSE(ItemByCaption(show->popShow, "&Toolbar")->Checked());
}

TEST_F(SlideShowFixture, ArrowKeysAndTheMousePanTheEnlargedImage) {
    OpenShow(folder, false);
    show->SetStartPaused(true);
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    TKVPreview* pane = show->Pane(0);
    pane->SetZoom(20);
    ASSERT_TRUE(pane->CanPan());
    const TPreviewPoint overflow = pane->Layout().overflow;
    pane->Pan(-overflow.x, -overflow.y);  // to the right and bottom edges: pan 0
    // Each key in turn (a release first where asked) and the pan it leaves.
    struct Step {
        WORD key;
        TShiftState shift;
        bool releaseFirst;
        int x, y;
    } const steps[] = {
        // Left held: 1, then 5 and 9 more; released, it starts at 1 again.
        {VK_LEFT, 0, false, 1, 0}, {VK_LEFT, 0, false, 6, 0}, {VK_LEFT, 0, false, 15, 0}, {VK_LEFT, 0, true, 16, 0},
        // The other way: the direction comes from the key, the size from the step so far.
        {VK_RIGHT, 0, false, 15, 0}, {VK_RIGHT, 0, false, 10, 0},
        // Ctrl moves 40, Shift one.
        {VK_LEFT, ssCtrl, false, 50, 0}, {VK_LEFT, ssShift, false, 51, 0},
        {VK_UP, 0, true, 51, 1}, {VK_UP, 0, false, 51, 6}, {VK_DOWN, 0, false, 51, 5}};
    for (const Step& st : steps) {
        if (st.releaseFirst) show->KeyReleased();
        WORD key = st.key;
        show->HandleKey(key, st.shift);
        EXPECT_EQ(pane->Layout().pan, (TPreviewPoint{st.x, st.y})) << "after key " << st.key << " to " << st.x;
    }

    // Dragging with the left button pans by the movement, and lets the mouse go at the end.
    const HWND h = pane->Handle();
    const TPreviewPoint before = pane->Layout().pan;
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    EXPECT_EQ(GetCapture(), h);
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(110, 97));
    EXPECT_EQ(pane->Layout().pan.x, before.x + 10);
    EXPECT_EQ(pane->Layout().pan.y, before.y - 3);
    SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(150, 150));  // no button: no pan
    EXPECT_EQ(pane->Layout().pan.x, before.x + 10);
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(150, 150));
    EXPECT_NE(GetCapture(), h);
    // A drag whose capture was taken away (another window took the mouse before the button came
    // up): the next press starts a drag of its own, from its own point.
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    ASSERT_EQ(GetCapture(), h);
    ReleaseCapture();
    const TPreviewPoint lost = pane->Layout().pan;
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 60));
    EXPECT_EQ(GetCapture(), h);
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(65, 60));
    EXPECT_EQ(pane->Layout().pan.x, lost.x + 5);
    EXPECT_EQ(pane->Layout().pan.y, lost.y);
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(65, 60));
    // Not in a grid layout.
    show->ChangeLayout(1);
    const TPreviewPoint grid = show->Pane(0)->Layout().pan;
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 120));
    EXPECT_EQ(show->Pane(0)->Layout().pan, grid);
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(120, 120));
}

TEST_F(SlideShowFixture, AltXClosesLikeEscapeUnlessTheShowWasStartedAlone) {
    OpenShow(folder);
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    TMenuItem* exit = FindShortCutItem(show->mnuMain, ShortCut('X', scAlt));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->Caption(), "&Exit To Browser");
    // Started from the command line (the exit button shows): the program is asked to end.
    show->SetExitAppVisible(true);
    exit->Click();
    EXPECT_EQ(host.leaveRequests, 1);
    EXPECT_NE(frmSlideShow, nullptr);
    // Otherwise the show closes, back to the main window.
    show->SetExitAppVisible(false);
    host.leaving = false;
    exit->Click();
    EXPECT_EQ(host.leaveRequests, 1);
    ASSERT_TRUE(PumpUntil([&] { return host.destroyed == 1; }));
    show = nullptr;
    EXPECT_EQ(host.closed, 1);
}

TEST_F(SlideShowFixture, TheShowsMessageBoxesAreOwnedByIt) {
    OpenShow(folder, false);
    show->ClearPlayList();
    show->AddImage(folder + "\\p1.bmp");
    show->SetStartPaused(true);
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    const HWND wnd = show->Handle();
    show->DeleteShownImage();
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_EQ(Boxes().shown.back().text, "No pictures left in slideshow. Returning to browser.");
    EXPECT_EQ(Boxes().shown.back().owner, static_cast<void*>(wnd));
    ASSERT_TRUE(PumpUntil([&] { return host.destroyed == 1; }));
    show = nullptr;
}

namespace {

// The pixels of a bitmap, row by row.
std::vector<uint32_t> Pixels(TBitmap& b) {
    std::vector<uint32_t> out;
    b.SetPixelFormat(pf32bit);
    for (int y = 0; y < b.Height(); ++y) {
        const auto* row = static_cast<const uint32_t*>(b.ScanLine(y));
        out.insert(out.end(), row, row + b.Width());
    }
    return out;
}

}  // namespace

TEST_F(SlideShowFixture, ThePopupsLayoutItemShowsTheGlyphOfTheLayoutInForce) {
    OpenShow(folder);
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    ASSERT_NE(show->popLayout, nullptr);
    ASSERT_EQ(ItemByCaption(show->popSlideShow->Items(), "Layout"), show->popLayout);
    struct {
        int layout;
        const char* glyph;
    } const cases[] = {{2, "GLYPH_LAYOUT2X2"}, {4, "GLYPH_LAYOUT3X3"}, {0, "GLYPH_LAYOUT1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glyph);
        show->ChangeLayout(c.layout);
        show->popSlideShow->SetPopupComponent(show->sbSlideShow);
        show->popSlideShow->OnPopup(show->popSlideShow);
        TBitmap expected;
        expected.LoadFromResourceName(GetModuleHandleW(nullptr), c.glyph);
        ASSERT_FALSE(expected.Empty());
        ASSERT_EQ(show->popLayout->Bitmap().Width(), expected.Width());
        ASSERT_EQ(show->popLayout->Bitmap().Height(), expected.Height());
        EXPECT_EQ(Pixels(show->popLayout->Bitmap()), Pixels(expected));
    }
}

TEST_F(SlideShowFixture, DoubleClickNamesThePanesImageAndRefusesAnythingElse) {
    OpenShow(folder);
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    show->Pane(0)->OnDblClick(show->Pane(0));
    EXPECT_EQ(show->StatusText(2), "Image Name: p1.bmp");
    const size_t boxes = Boxes().shown.size();
    show->Pane(0)->OnDblClick(show->sbSlideShow);
    ASSERT_EQ(Boxes().shown.size(), boxes + 1);
    EXPECT_EQ(Boxes().shown.back().text, "Assert error DblClick");
}

TEST_F(SlideShowFixture, TheProgressWindowsSearchAnimationRunsUntilCancel) {
    TfrmSlideShowProgress progress(Application);
    EXPECT_EQ(progress.pbProgress->Min(), 0);
    EXPECT_EQ(progress.pbProgress->Max(), 100);
    progress.Show();
    ASSERT_TRUE(progress.aniSearch->HandleAllocated());
    wchar_t cls[64] = {};
    GetClassNameW(progress.aniSearch->Handle(), cls, 64);
    EXPECT_STREQ(cls, ANIMATE_CLASSW);
    EXPECT_TRUE(progress.aniSearch->Opened());
    EXPECT_TRUE(progress.aniSearch->Playing());
    progress.ShowFolder("C:\\Pictures\\Holiday");
    progress.btnCancel->Click();
    EXPECT_TRUE(progress.Cancelled());
    EXPECT_FALSE(progress.aniSearch->Playing());
    EXPECT_EQ(progress.lblLooking->Caption(), "Canceling Slideshow");
    EXPECT_EQ(progress.lblFolder->Caption(), "");
    EXPECT_EQ(progress.pbProgress->Position(), 100);
    progress.Hide();
}

// The keys reach the window through the message loop as the keyboard sends them, to the delay
// track bar, the one control that takes the focus: what the show does with a key must not also
// move the track bar (which would change the delay the set keeps).
TEST_F(SlideShowFixture, KeysTheShowHandlesLeaveTheDelayAlone) {
    TSlideShowPreferences& set = Preferences->SlideShowSet(0);
    set.SetOption(spAutoRewind, true);
    set.SetOption(spAutoHide, false);
    set.SetOption(spShowMainToolbar, true);
    set.SetDelay(SlideShowDelay::DelayOf(30));
    const int delay = set.Delay();
    OpenShow(folder, false);
    show->SetStartPaused(true);
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp" && show->PlayList().HasPreloaded(); }));
    ASSERT_EQ(show->tbDelay->Position(), 30);
    const HWND bar = show->tbDelay->Handle();
    SetFocus(bar);
    ASSERT_EQ(GetFocus(), bar);
    auto press = [&](WORD key) {
        PostMessageW(bar, WM_KEYDOWN, key, 1);
        PostMessageW(bar, WM_KEYUP, key, 0xC0000001);
        // Both messages are through once the loop is idle again.
        PumpUntil([&] {
            MSG m;
            return !PeekMessageW(&m, bar, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE);
        });
    };

    // Page Down steps on to the next picture and nothing else.
    press(VK_NEXT);
    EXPECT_TRUE(PumpUntil([&] { return ShownName() == "p2.bmp"; })) << ShownName();
    EXPECT_EQ(show->tbDelay->Position(), 30);
    EXPECT_EQ(set.Delay(), delay);

    for (WORD key : {VK_PRIOR, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END}) {
        press(key);
        EXPECT_EQ(show->tbDelay->Position(), 30) << "key " << key;
        EXPECT_EQ(set.Delay(), delay) << "key " << key;
    }
    show->Close();
    ASSERT_TRUE(PumpUntil([&] { return frmSlideShow == nullptr; }));
    show = nullptr;
    EXPECT_EQ(Preferences->SlideShowSet(0).Delay(), delay);
}

// Maximized with its main menu on, the window's menu bar is on the monitor, not above its top.
TEST_F(SlideShowFixture, TheMaximizedShowKeepsItsMenuBarOnTheScreen) {
    TSlideShowPreferences& set = Preferences->SlideShowSet(0);
    set.SetOption(spAutoHide, false);
    set.SetOption(spShowMainMenu, true);
    set.SetOption(spShowStatusbar, true);
    OpenShow(folder, false);
    show->SetWindowState(TWindowState::wsMaximized);
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    ASSERT_TRUE(IsZoomed(show->Handle()));
    ASSERT_TRUE(show->mnuSlideShow->Visible());
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(show->Handle(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT screen = monitor.rcMonitor;
    MENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetMenuBarInfo(show->Handle(), OBJID_MENU, 0, &bar));
    EXPECT_GT(bar.rcBar.bottom, bar.rcBar.top);
    EXPECT_GE(bar.rcBar.top, screen.top);
    EXPECT_LE(bar.rcBar.bottom, screen.bottom);
    EXPECT_GE(bar.rcBar.left, screen.left);
    RECT window{};
    GetWindowRect(show->Handle(), &window);
    EXPECT_EQ(window.top, screen.top);
    EXPECT_EQ(window.bottom, screen.bottom);
    // The status bar at the bottom is on the screen too.
    RECT status{};
    GetWindowRect(show->sbSlideShow->Handle(), &status);
    EXPECT_LE(status.bottom, screen.bottom);
}

// The grid fills the canvas whatever takes room beside it: the main toolbar docked on another
// side, floated off its dock, or grown by its captions.
TEST_F(SlideShowFixture, GridPanesFollowTheCanvasWhenTheToolbarMovesOrGrows) {
    TSlideShowPreferences& set = Preferences->SlideShowSet(0);
    set.SetPaneLayout(2);  // "2 x 2"
    set.SetOption(spAutoHide, false);
    set.SetOption(spShowMainToolbar, true);
    set.SetOption(spShowToolbarCaptions, false);
    OpenShow(folder);
    ASSERT_TRUE(PumpUntil([&] { return show->Pane(3)->Image() != nullptr; }));
    auto tiled = [&](const char* when) {
        Application->ProcessMessages();
        const RECT canvas = show->pnlCanvas->ClientRect();
        for (int i = 0; i <= 3; ++i) {
            const auto b = SlideShowLayout::PaneBounds(2, i, canvas.right, canvas.bottom);
            TKVPreview* pane = show->Pane(i);
            EXPECT_EQ(pane->Left(), b.left) << when << " pane " << i;
            EXPECT_EQ(pane->Top(), b.top) << when << " pane " << i;
            EXPECT_EQ(pane->Width(), b.width) << when << " pane " << i;
            EXPECT_EQ(pane->Height(), b.height) << when << " pane " << i;
        }
    };
    tiled("at the start");
    show->tbMain->SetDockedTo(show->dockLeft);
    tiled("docked on the left");
    show->tbMain->SetDockedTo(show->dockTop);
    tiled("docked on the top again");
    show->ShowToolbarCaptions();
    tiled("with captions");
    show->tbMain->SetDockedTo(nullptr);
    tiled("floating");
}

// The main window's delete may ask for a confirmation or report a failure: its windows show above
// the show, which stays on top again afterwards.
TEST_F(SlideShowFixture, DeleteGivesUpTheTopPlaceWhileTheMainWindowDeletes) {
    OpenShow(folder, false);
    show->SetFormStyle(TFormStyle::fsStayOnTop);
    show->SetStartPaused(true);
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    ASSERT_TRUE(Topmost(show));
    show->DeleteShownImage();
    ASSERT_EQ(host.deleted.size(), 1u);
    EXPECT_FALSE(host.topmostDuringDelete);
    EXPECT_TRUE(Topmost(show));
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p2.bmp"; }));
}

// The wheel reaches the window with the focus (as the system sends it), which in the show may be
// the delay bar once the user has moved it: the wheel still steps through the images and leaves
// the delay alone.
TEST_F(SlideShowFixture, TheWheelStepsWhereverTheFocusIs) {
    Preferences->SlideShowSet(0).SetOption(spShowMainToolbar, true);
    Preferences->SlideShowSet(0).SetOption(spAutoHide, false);
    OpenShow(folder, false);
    show->SetStartPaused(true);
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    const int delay = show->tbDelay->Position();
    RECT pane{};
    GetWindowRect(show->Pane(0)->Handle(), &pane);
    auto wheel = [&](HWND to, int delta) {
        SendMessageW(to, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(pane.left + 20, pane.top + 20));
    };
    struct Case {
        const char* focus;
        std::function<HWND()> window;
    } const cases[] = {{"the window", [&] { return show->Handle(); }},
                       {"the delay bar", [&] { return show->tbDelay->Handle(); }},
                       {"the pane", [&] { return show->Pane(0)->Handle(); }}};
    for (const Case& c : cases) {
        ASSERT_TRUE(PumpUntil([&] { return show->PlayList().HasPreloaded(); })) << c.focus;
        SetFocus(c.window());
        ASSERT_EQ(GetFocus(), c.window()) << c.focus;
        const std::string before = ShownName();
        wheel(GetFocus(), -WHEEL_DELTA);
        EXPECT_NE(ShownName(), before) << c.focus;
        EXPECT_EQ(show->tbDelay->Position(), delay) << c.focus;
    }
}

// On a monitor whose top is not the top of the primary one (above, below or offset beside it),
// the bars come at the top edge of the show, which covers its monitor: here the show's top row
// lies lower on the desktop.
TEST_F(SlideShowFixture, AutoHideCountsFromTheTopOfTheShowsMonitor) {
    TSlideShowPreferences& set = Preferences->SlideShowSet(0);
    for (int bit : {spShowMainToolbar, spShowStatusbar, spShowMainMenu}) set.SetOption(bit, true);
    set.SetOption(spShowCDToolbar, false);
    set.SetOption(spAutoHide, true);
    OpenShow(folder, false);
    show->SetBounds(0, 200, 800, 600);
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    RECT window{};
    GetWindowRect(show->Handle(), &window);
    ASSERT_EQ(window.top, 200);
    auto moveTo = [&](int screenY) {
        POINT p{50, screenY};
        ::ScreenToClient(show->Pane(0)->Handle(), &p);
        SendMessageW(show->Pane(0)->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    };
    moveTo(window.top + 100);
    EXPECT_FALSE(show->tbMain->Visible());
    RECT pane{};
    GetWindowRect(show->Pane(0)->Handle(), &pane);
    ASSERT_LE(pane.top, window.top + 5);
    moveTo(window.top + 5);
    EXPECT_TRUE(show->tbMain->Visible());
    EXPECT_TRUE(show->sbSlideShow->Visible());
    moveTo(window.top + 6);
    EXPECT_FALSE(show->tbMain->Visible());
}

// The program's error report opens in a window of its own: it shows above the show, which stays
// on top again afterwards (here a failure while the panes are filled).
TEST_F(SlideShowFixture, TheErrorReportShowsAboveTheShow) {
    OpenShow(folder, false);
    show->SetFormStyle(TFormStyle::fsStayOnTop);
    show->SetStartPaused(true);
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp" && show->PlayList().HasPreloaded(); }));
    ASSERT_TRUE(Topmost(show));
    host.tasks->SetSlotKey(0, nullptr);  // the next request fails: "Unknown caller"
    PostMessageW(show->Handle(), TfrmSlideShow::kStartPanesMessage, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !host.exceptions.empty(); }));
    host.tasks->SetSlotKey(0, &host.requester);
    ASSERT_EQ(host.exceptions, (std::vector<std::string>{"SS Start Panes"}));
    EXPECT_FALSE(host.topmostDuringReport);
    EXPECT_TRUE(Topmost(show));
}
