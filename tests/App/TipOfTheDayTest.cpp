// The tip of the day: each category steps and wraps on its own; stored positions outside their
// range start again at the first tip; closing stores where each category stands.
#include <gtest/gtest.h>

#include <windows.h>

#include "App/SettingRoutines.h"
#include "App/dlgTipOfTheDay.h"
#include "PrivateRegistry.h"
#include "support/TestSupport.h"

namespace {

TEST(TipRules, StepsWrapAndOutOfRangeBecomesZero) {
    EXPECT_EQ(Tips::List(0).size(), 13u);
    EXPECT_EQ(Tips::List(1).size(), 7u);
    EXPECT_EQ(Tips::List(2).size(), 5u);
    struct Case {
        int category, index, next, previous;
    };
    for (Case c : {Case{0, 0, 1, 12}, {0, 12, 0, 11}, {1, 6, 0, 5}, {2, 4, 0, 3}, {2, 99, 1, 4}, {2, -3, 1, 4},
                   {7, 3, 4, 2}}) {
        EXPECT_EQ(Tips::Next(c.category, c.index), c.next) << c.category << "/" << c.index;
        EXPECT_EQ(Tips::Previous(c.category, c.index), c.previous) << c.category << "/" << c.index;
    }
    EXPECT_EQ(Tips::ValidCategory(3), 0);
    EXPECT_EQ(Tips::ValidCategory(-1), 0);
    EXPECT_EQ(&Tips::List(5), &Tips::List(0));
}

class TipWindow : public testing::Test {
protected:
    TPrivateSettings settings_{"tips"};
};

TEST_F(TipWindow, StoredPositionsOutOfRangeStartOverAndClosingStoresEachCategory) {
    WriteSettingInt("General\\Tip Of The Day\\", "Tip Category", 2);
    WriteSettingInt("General\\Tip Of The Day\\", "Current Slide Show Tip", 40);
    WriteSettingInt("General\\Tip Of The Day\\", "Current Viewer Tip", 3);
    auto* tip = new TfrmTipOfTheDay(nullptr);
    tip->Show();
    EXPECT_EQ(tip->Category(), 2);
    EXPECT_EQ(tip->Index(2), 1);  // 40 is no tip: from 0, one step
    EXPECT_EQ(tip->TipText(), Tips::List(2)[1]);
    SaveWindowShot(tip->Handle(), "tip_of_the_day");
    EXPECT_EQ(CutOffControls(tip->Handle()), std::vector<std::string>{});
    tip->rgCategory->Buttons(1)->Click();  // as the user picks it
    EXPECT_EQ(tip->TipText(), Tips::List(1)[3]);
    tip->btnPrevious->Click();
    EXPECT_EQ(tip->Index(1), 2);
    tip->chkShowTips->SetChecked(false);
    tip->Close();
    EXPECT_EQ(ReadSettingInt("General\\Tip Of The Day\\", "Tip Category", -1), 1);
    EXPECT_EQ(ReadSettingInt("General\\Tip Of The Day\\", "Current Viewer Tip", -1), 2);
    EXPECT_EQ(ReadSettingInt("General\\Tip Of The Day\\", "Current Slide Show Tip", -1), 1);
    EXPECT_EQ(ReadSettingInt("General\\Tip Of The Day\\", "Current Browser Tip", -1), 0);
    EXPECT_FALSE(ReadSettingBool("General\\Tip Of The Day\\", "Show Tips", true));
    PumpMessages();  // frees the window
}

}  // namespace

namespace {

// Every tip of every category stands whole in the window's tip area.
TEST_F(TipWindow, EveryTipStandsWhole) {
    std::unique_ptr<TfrmTipOfTheDay> tip(new TfrmTipOfTheDay(nullptr));
    tip->Show();
    for (int category = 0; category < Tips::kCategories; ++category)
        for (const std::string& text : Tips::List(category)) {
            tip->lblTip->SetText(text);
            PumpMessages();
            EXPECT_EQ(CutOffControls(tip->Handle()), std::vector<std::string>{}) << text;
        }
}

}  // namespace
