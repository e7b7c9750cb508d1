// The main window with the start-up windows: the tip of the day at the first show when the
// setting asks for it, the splash that enables the window when its time is up, and the release
// notes of the Help menu.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>

#include "App/AppGlobals.h"
#include "App/SettingRoutines.h"
#include "App/dlgAbout.h"
#include "App/dlgTipOfTheDay.h"
#include "BrowserFixture.h"
#include "Platform/Dialogs.h"
#include "Platform/Menus.h"
#include "support/TestSupport.h"

namespace {

const char* const kTips = "General\\Tip Of The Day\\";

TfrmTipOfTheDay* OpenTip() {
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto* tip = dynamic_cast<TfrmTipOfTheDay*>(Screen->Forms(i))) return tip;
    return nullptr;
}

class BrowserStartWindowsTest : public BrowserFixture {
protected:
    void TearDown() override {
        if (TfrmTipOfTheDay* tip = OpenTip()) delete tip;
        delete frmSplash;
        SetModalService(previousModal_);
        BrowserFixture::TearDown();
    }
    TModalService previousModal_ = SetModalService(nullptr);
};

TEST_F(BrowserStartWindowsTest, TipOfTheDayOpensAtTheFirstShowOnlyWhenTheSettingSaysSo) {
    OpenBrowser();
    EXPECT_EQ(OpenTip(), nullptr) << "turned off";
    delete browser;
    browser = nullptr;

    WriteSettingBool(kTips, "Show Tips", true);
    WriteSettingInt(kTips, "Current Browser Tip", 99);  // no such tip: from the first again
    OpenBrowser();
    TfrmTipOfTheDay* tip = OpenTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->Visible());
    EXPECT_TRUE(tip->chkShowTips->Checked());
    EXPECT_EQ(tip->Category(), 0);
    EXPECT_EQ(tip->Index(0), 1);
    EXPECT_FALSE(B().Enabled()) << "the tip holds the main window while it is open";
    // A second show is no first show.
    B().Hide();
    B().Show();
    Pump();
    int tips = 0;
    for (int i = 0; i < Screen->FormCount(); ++i) tips += dynamic_cast<TfrmTipOfTheDay*>(Screen->Forms(i)) != nullptr;
    EXPECT_EQ(tips, 1);
    tip->btnClose->Click();
    EXPECT_TRUE(PumpUntil([] { return OpenTip() == nullptr; }));
    EXPECT_TRUE(B().Enabled());
}

// The main window reaches the screen first: the tip's window is made only once the main window
// is visible and its panes are drawn, so that a second top-level window does not hold it back.
struct TTipCreationWatch {
    static inline int tips = 0, afterTheBrowserWasDrawn = 0;
    static LRESULT CALLBACK Hook(int code, WPARAM w, LPARAM l) {
        if (code == HCBT_CREATEWND) {
            const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(l)->lpcs;
            if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && std::wcscmp(cs->lpszName, L"Tip of the Day") == 0) {
                ++tips;
                const HWND browser = frmBrowser && frmBrowser->HandleAllocated() ? frmBrowser->Handle() : nullptr;
                // Its own client area is not looked at: under Wine the X server's exposure of the
                // newly mapped frame can mark it for painting again after its first paint.
                bool drawn = browser && IsWindowVisible(browser);
                for (HWND c = drawn ? GetWindow(browser, GW_CHILD) : nullptr; drawn && c; c = GetWindow(c, GW_HWNDNEXT))
                    drawn = !IsWindowVisible(c) || !GetUpdateRect(c, nullptr, FALSE);
                afterTheBrowserWasDrawn += drawn;
            }
        }
        return CallNextHookEx(nullptr, code, w, l);
    }
};

TEST_F(BrowserStartWindowsTest, TipOfTheDayIsMadeOnceTheMainWindowIsOnTheScreen) {
    WriteSettingBool(kTips, "Show Tips", true);
    TTipCreationWatch::tips = TTipCreationWatch::afterTheBrowserWasDrawn = 0;
    struct THook {
        HHOOK h = SetWindowsHookExW(WH_CBT, TTipCreationWatch::Hook, nullptr, GetCurrentThreadId());
        ~THook() {
            if (h) UnhookWindowsHookEx(h);
        }
    } hook;
    ASSERT_NE(hook.h, nullptr);
    OpenBrowser();
    EXPECT_TRUE(PumpUntil([] { return OpenTip() != nullptr; }));
    EXPECT_EQ(TTipCreationWatch::tips, 1);
    EXPECT_EQ(TTipCreationWatch::afterTheBrowserWasDrawn, 1);
    ASSERT_NE(OpenTip(), nullptr);
    EXPECT_TRUE(IsWindowVisible(OpenTip()->Handle()));
}

// True when `upper` lies above `lower` in the z-order of the top-level windows.
bool Above(HWND upper, HWND lower) {
    for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w == lower) return true;
    return false;
}

// The tip comes up while the main window shows for the first time (normal or maximised), and
// when the Help menu asks for it: each time it is owned by the main window and lies above it.
TEST_F(BrowserStartWindowsTest, TipOfTheDayComesUpInFrontOfTheMainWindowItBelongsTo) {
    struct Case {
        const char* name;
        bool maximised, fromMenu;
    };
    for (Case c : {Case{"first show", false, false}, {"first show maximised", true, false}, {"Help menu", false, true}}) {
        SCOPED_TRACE(c.name);
        WriteSettingBool(kTips, "Show Tips", !c.fromMenu);
        openMaximised = c.maximised;
        OpenBrowser();
        if (c.fromMenu) M().mnuMain_Help_TipOfTheDay->Click();
        TfrmTipOfTheDay* tip = OpenTip();
        ASSERT_NE(tip, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(tip->Handle()) && IsWindowVisible(B().Handle()); }));
        EXPECT_EQ(GetWindow(tip->Handle(), GW_OWNER), B().Handle());
        EXPECT_TRUE(PumpUntil([&] { return Above(tip->Handle(), B().Handle()); }));
        SaveWindowShot(GetDesktopWindow(), std::string("tip_over_browser_") + (c.maximised ? "max" : c.fromMenu ? "menu" : "normal"));
        tip->btnClose->Click();
        EXPECT_TRUE(PumpUntil([] { return OpenTip() == nullptr; }));
        delete browser;
        browser = nullptr;
    }
}

TEST_F(BrowserStartWindowsTest, SplashTimerEnablesTheMainWindowAndTheTipHidesTheSplash) {
    auto* splash = new TfrmSplash(nullptr);
    frmSplash = splash;
    splash->Show();
    OpenBrowser();
    B().SetEnabled(false);  // as start-up leaves it while the splash shows
    ASSERT_TRUE(timers.Fire(splash->Timer1->TimerId()));
    EXPECT_TRUE(B().Enabled());
    EXPECT_EQ(frmSplash, nullptr);
    Pump();

    // The tip of the day puts a splash that is still up out of its way.
    splash = new TfrmSplash(nullptr);
    frmSplash = splash;
    splash->Show();
    ShowTipOfTheDay();
    EXPECT_FALSE(splash->Visible());
    ASSERT_NE(OpenTip(), nullptr);
}

TEST_F(BrowserStartWindowsTest, WhatsNewCommandOpensTheReleaseNotes) {
    std::vector<std::string> modals;
    SetModalService([&](TForm& form) -> std::optional<int> {
        modals.push_back(form.Name());
        return mrOk;
    });
    OpenBrowser();
    M().mnuMain_Help_WhatsNew->Click();
    EXPECT_EQ(modals, std::vector<std::string>{"frmWhatsNew"});
    EXPECT_NE(W().LastStatusMessage(), "{Not Yet Implemented}");
}

}  // namespace
