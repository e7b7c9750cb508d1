// The boss key over the real main window: everything that showed hides, the tray's Restore
// brings back exactly that, behind the application password when it is on; a playing CD pauses
// and plays on.
#include <gtest/gtest.h>

#include <deque>

#include "App/AppRoutines.h"
#include "App/BossKey.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVStatusBar.h"
#include "BrowserFixture.h"
#include "PasswordScript.h"
#include "Components/MdTray.h"
#include "Engine/Preferences.h"
#include "Engine/Scramble.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Show/CDToolbar.h"
#include "Show/FakeCDDevice.h"
#include "support/TestSupport.h"

namespace {

class BossKeyTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        dev.disc = {true, {{2000, 60000}, {62000, 90000}}, 152000};
        SetCDDeviceMaker([this] { return std::make_unique<TFakeCDDevice>(dev); });
        OpenBrowser();
        ASSERT_TRUE(WaitChainIdle());
        shown.SetBounds(50, 50, 200, 100);
        shown.Show();
        hidden.SetBounds(60, 60, 200, 100);
        hidden.HandleNeeded();
        Pump();
        Boxes().shown.clear();
    }
    void TearDown() override {
        passwords.reset();
        if (AllWindowsHidden()) {
            Preferences->General().SetOption(gpUsePassword, false);
            RestoreAllWindows();
        }
        BrowserFixture::TearDown();
        SetCDDeviceMaker(nullptr);
    }
    static bool Visible(TForm& f) { return f.HandleAllocated() && IsWindowVisible(f.Handle()); }
    void RestoreFromTray() {
        M().popTray_Restore->Click();
        Pump();
    }
    void AnswerPasswords(std::deque<std::optional<std::string>> script) {
        passwords.reset();  // the old script's end clears the modal service: before the new one
        passwords = std::make_unique<TPasswordScript>();
        passwords->answers = std::move(script);
    }
    TFakeCDDevice::Shared dev;
    TForm shown{nullptr}, hidden{nullptr};
    std::unique_ptr<TPasswordScript> passwords;
};

TEST_F(BossKeyTest, HidesEverythingAndRestoresOnlyWhatShowed) {
    // The window's tray starts inactive (loading puts its icon up all the same, where the
    // desktop has a notification area; the test bed's virtual display has none).
    EXPECT_FALSE(Panes().Tray->Active());
    Bars().btnCDPlay->Click();
    ASSERT_EQ(dev.mode, TCDMode::Playing);
    Run("Boss key");
    Pump();
    EXPECT_TRUE(AllWindowsHidden());
    EXPECT_EQ(Panes().Tray->Tag(), 1);
    EXPECT_FALSE(Visible(B()));
    EXPECT_FALSE(Visible(shown));
    EXPECT_FALSE(IsWindowVisible(Application->Handle()));
    EXPECT_EQ(dev.mode, TCDMode::Paused);
    // A second boss key while hidden changes nothing.
    Run("Boss key");
    EXPECT_EQ(BossKeyHiddenWindows().size(), 2u);

    RestoreFromTray();
    EXPECT_FALSE(AllWindowsHidden());
    EXPECT_EQ(Panes().Tray->Tag(), 0);
    EXPECT_TRUE(Visible(B()));
    EXPECT_TRUE(Visible(shown));
    EXPECT_FALSE(Visible(hidden));
    EXPECT_TRUE(IsWindowVisible(Application->Handle()));
    EXPECT_EQ(dev.mode, TCDMode::Playing);
}

TEST_F(BossKeyTest, ThePasswordHelpersCompareWithoutLetterCase) {
    Preferences->General().SetPassword(ScrambleText("Secret"));
    EXPECT_TRUE(PasswordMatches("sECRET"));
    EXPECT_FALSE(PasswordMatches("Secre"));
    AnswerPasswords({std::nullopt, std::string("typed")});
    EXPECT_EQ(PromptPassword(), "-");  // cancelled
    EXPECT_EQ(PromptPassword(), "typed");
}

TEST_F(BossKeyTest, ACDPausedByTheUserStaysPaused) {
    Bars().btnCDPlay->Click();
    Bars().btnCDPause->Click();
    ASSERT_EQ(dev.mode, TCDMode::Paused);
    Run("Boss key");
    RestoreFromTray();
    EXPECT_EQ(dev.mode, TCDMode::Paused);
}

TEST_F(BossKeyTest, ThePasswordGuardsTheRestore) {
    Preferences->General().SetOption(gpUsePassword, true);
    Preferences->General().SetPassword(ScrambleText("Open Sesame"));
    Run("Boss key");
    AnswerPasswords({std::nullopt});
    RestoreFromTray();
    EXPECT_TRUE(AllWindowsHidden());
    EXPECT_FALSE(Visible(B()));
    EXPECT_TRUE(Boxes().shown.empty());

    AnswerPasswords({std::string("wrong"), std::string("open sesame")});
    RestoreFromTray();
    EXPECT_FALSE(AllWindowsHidden());
    EXPECT_TRUE(Visible(B()));
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Incorrect password.\r\rYou have 2 tries remaining.");
}

// After the third wrong password the box says the program closes, and it does: the exit
// question is not asked, and nothing hidden comes back.
TEST_F(BossKeyTest, ThreeWrongPasswordsCloseWithoutTheExitQuestion) {
    Preferences->General().SetOption(gpUsePassword, true);
    Preferences->General().SetOption(gpConfirmExit, true);
    Preferences->General().SetPassword(ScrambleText("Open Sesame"));
    Run("Boss key");
    AnswerPasswords({std::string("a"), std::string("b"), std::string("c")});
    bool closed = false;
    auto previous = B().OnClose;
    B().OnClose = [&](TObject* s, TCloseAction& a) {
        if (previous) previous(s, a);
        closed = a != TCloseAction::caNone;
        a = TCloseAction::caNone;  // the fixture frees the window itself
    };
    RestoreFromTray();
    EXPECT_TRUE(closed);
    EXPECT_EQ(passwords->prompts, 3);
    ASSERT_EQ(Boxes().shown.size(), 3u);
    EXPECT_EQ(Boxes().shown[2].text, "Incorrect Password.\r\rThe application will now close.");
    EXPECT_FALSE(Visible(shown));
    EXPECT_FALSE(AllWindowsHidden());
    B().OnClose = previous;
    B().SetLeavingFromSlideShow(false);
}

// A folder chosen in the tree just before the boss key (or the tree moving off a folder that
// went meanwhile) is loaded once the window is back: the list and the tree agree again.
TEST_F(BossKeyTest, AFolderChangeThatCameWhileHiddenFollowsTheRestore) {
    const std::string other = BrowseFolders().other;
    const std::uintptr_t before = Panes().tmrTreeviewChanged->TimerId();
    W().SelectTreePath(other);
    ASSERT_TRUE(PumpUntil([&] { return Panes().tmrTreeviewChanged->TimerId() != before; }, 5000));
    Run("Boss key");
    Pump();
    FireFolderTimer();  // hidden: nothing loads
    EXPECT_EQ(Lower(Panel(2)), Lower(BrowseFolders().pics));
    RestoreFromTray();
    ASSERT_TRUE(PumpUntil([&] { return FolderTimerRunning(); }, 5000));
    ASSERT_TRUE(FireFolderTimer());
    EXPECT_EQ(Lower(Panel(2)), Lower(other));
    EXPECT_NE(Item("lonely.bmp"), nullptr);
    ASSERT_TRUE(WaitChainIdle());
}



// The shared routines the windows call by name.
class AppRoutinesTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        OpenBrowser();
        ASSERT_TRUE(WaitChainIdle());
        Boxes().shown.clear();
    }
};

TEST_F(AppRoutinesTest, AStatusMessagePlaysItsSoundAndIsPaintedAtOnce) {
    std::vector<unsigned> beeps;
    TBeepService old = SetBeepService([&](unsigned type) { beeps.push_back(type); });
    TkvStatusBar* bar = Panes().sbBrowser;
    ShowStatusMessage("Copied", MB_ICONEXCLAMATION);
    EXPECT_EQ(beeps, (std::vector<unsigned>{MB_ICONEXCLAMATION}));
    ASSERT_EQ(bar->Panels().Count(), 4);
    EXPECT_EQ(bar->Panels()[3]->Text(), "Copied");
    // Painted now, before the message loop runs again: nothing of the bar waits to be painted.
    EXPECT_FALSE(GetUpdateRect(bar->Handle(), nullptr, FALSE));
    // -1: no sound; the same fourth panel takes the next message; an empty text takes it away.
    ShowStatusMessage("Moved", -1);
    EXPECT_EQ(beeps.size(), 1u);
    EXPECT_EQ(bar->Panels().Count(), 4);
    EXPECT_EQ(bar->Panels()[3]->Text(), "Moved");
    ShowStatusMessage("", MB_ICONEXCLAMATION);
    EXPECT_EQ(bar->Panels().Count(), 3);
    EXPECT_EQ(beeps.size(), 1u);

    const size_t before = beeps.size();
    ShowSecurityPreferences();
    ASSERT_GT(beeps.size(), before);
    EXPECT_EQ(beeps[before], static_cast<unsigned>(MB_ICONEXCLAMATION));
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "This feature is not yet implemented.");
    SetBeepService(old);
}

}  // namespace
