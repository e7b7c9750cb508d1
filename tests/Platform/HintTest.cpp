// Hints: the long part to the application, the short part popping up after a pause.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "Platform/HintWindow.h"
#include "Platform/StdCtrls.h"
#include "Platform/TimerService.h"

namespace {

struct HintTest : testing::Test {
    TManualTimerService timers;
    ITimerService* previous = SetTimerService(&timers);
    std::unique_ptr<TForm> form = MakeForm();
    TButton* open = new TButton(form.get());
    TButton* plain = new TButton(form.get());
    std::vector<std::string> hints;

    void SetUp() override {
        open->SetParent(form.get());
        open->SetHint("Open|Opens a picture");
        plain->SetParent(form.get());
        plain->SetHint("Plain");
        form->SetShowHint(true);  // the buttons follow their form
        Application->SetShowHint(true);
        Application->OnHint = [this](TObject*) { hints.push_back(Application->Hint()); };
        form->Show();
    }
    void TearDown() override {
        Application->MouseOver(nullptr);
        Application->OnHint = nullptr;
        SetTimerService(previous);
    }
    bool HintShowing() const { return Application->HintWindow() && Application->HintWindow()->Active(); }
};

TEST_F(HintTest, ShortHintPopsUpAfterThePauseAndGoesAfterTheHidePause) {
    Application->MouseOver(open);
    EXPECT_EQ(hints, std::vector<std::string>{"Opens a picture"});
    ASSERT_EQ(timers.Running().size(), 1u);
    EXPECT_EQ(timers.Interval(timers.Running()[0]), 500u);
    EXPECT_FALSE(HintShowing());
    timers.FireAll();
    ASSERT_TRUE(HintShowing());
    EXPECT_EQ(Application->HintWindow()->Caption(), "Open");
    EXPECT_TRUE(IsWindowVisible(Application->HintWindow()->Handle()));
    ASSERT_EQ(timers.Running().size(), 1u);
    EXPECT_EQ(timers.Interval(timers.Running()[0]), 2500u);
    timers.FireAll();
    EXPECT_FALSE(HintShowing());
    EXPECT_TRUE(timers.Running().empty());
}

TEST_F(HintTest, MovingOnWhileAHintShowsShowsTheNextOneSoon) {
    Application->MouseOver(open);
    timers.FireAll();
    Application->MouseOver(plain);
    EXPECT_FALSE(HintShowing());
    ASSERT_EQ(timers.Running().size(), 1u);
    EXPECT_EQ(timers.Interval(timers.Running()[0]), 50u);
    timers.FireAll();
    EXPECT_EQ(Application->HintWindow()->Caption(), "Plain");
    Application->MouseOver(nullptr);  // left the program's windows
    EXPECT_FALSE(HintShowing());
    EXPECT_EQ(hints, (std::vector<std::string>{"Opens a picture", "Plain", ""}));
}

TEST_F(HintTest, NoPopUpWhenHintsAreOffButTheLongHintStillCounts) {
    Application->SetShowHint(false);
    Application->MouseOver(open);
    EXPECT_TRUE(timers.Running().empty());
    EXPECT_EQ(hints, std::vector<std::string>{"Opens a picture"});
    Application->SetShowHint(true);
    plain->SetShowHint(false);  // its own choice now, not the form's
    Application->MouseOver(plain);
    EXPECT_TRUE(timers.Running().empty());
}

TEST_F(HintTest, AKeyCancelsTheHintAndAFreedControlIsForgotten) {
    bool vetoed = false;
    Application->OnShowHint = [&](std::string& text, bool& canShow, TControl* c) {
        EXPECT_EQ(c, open);
        text += "!";
        canShow = !vetoed;
    };
    Application->MouseOver(open);
    timers.FireAll();
    EXPECT_EQ(Application->HintWindow()->Caption(), "Open!");
    PostMessageW(open->Handle(), WM_KEYDOWN, VK_SHIFT, 1);
    Pump();
    EXPECT_FALSE(HintShowing());
    Application->OnShowHint = nullptr;

    Application->MouseOver(plain);
    delete plain;  // while its hint waits
    EXPECT_TRUE(timers.Running().empty());
    Application->MouseOver(open);  // no dangling control behind
    EXPECT_EQ(timers.Running().size(), 1u);
}

TEST(HintParts, ShortAndLong) {
    EXPECT_EQ(GetShortHint("Open|Opens a picture"), "Open");
    EXPECT_EQ(GetLongHint("Open|Opens a picture"), "Opens a picture");
    EXPECT_EQ(GetShortHint("Plain"), "Plain");
    EXPECT_EQ(GetLongHint("Plain"), "Plain");
}

}  // namespace
