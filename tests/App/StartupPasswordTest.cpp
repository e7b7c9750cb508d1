// The application password at start: what each answer of the prompt leads to.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "PasswordScript.h"
#include "App/Startup.h"
#include "Engine/Preferences.h"
#include "Engine/Scramble.h"
#include "Platform/Dialogs.h"
#include "support/TestSupport.h"

namespace {

// Answers each password prompt from a script: a text typed and OK, or nothing for Cancel.
class StartupPassword : public testing::Test {
protected:
    void SetUp() override {
        Preferences = new TPreferences();
        Preferences->General().SetOption(gpUsePassword, true);
        Preferences->General().SetPassword(ScrambleText("Open Sesame"));
        Boxes().shown.clear();
    }
    void TearDown() override { FreeAndNil(Preferences); }
    TPasswordScript script;
    std::deque<std::optional<std::string>>& answers = script.answers;
    int& prompts = script.prompts;
};

TEST_F(StartupPassword, RightPasswordInAnyCaseGoesOn) {
    answers = {std::string("open SESAME")};
    EXPECT_FALSE(CheckStartupPassword());
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(Boxes().shown.empty());
}

TEST_F(StartupPassword, CancelEndsAtOnceWithoutAMessage) {
    answers = {std::string("wrong"), std::nullopt};
    EXPECT_TRUE(CheckStartupPassword());
    EXPECT_EQ(prompts, 2);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Incorrect password.\r\rYou have 2 tries remaining.");
}

TEST_F(StartupPassword, ThreeWrongTriesCountDownThenClose) {
    answers = {std::string("a"), std::string("b"), std::string("c"), std::string("Open Sesame")};
    EXPECT_TRUE(CheckStartupPassword());
    EXPECT_EQ(prompts, 3);
    ASSERT_EQ(Boxes().shown.size(), 3u);
    EXPECT_EQ(Boxes().shown[0].text, "Incorrect password.\r\rYou have 2 tries remaining.");
    EXPECT_EQ(Boxes().shown[1].text, "Incorrect password.\r\rYou have 1 try remaining.");
    EXPECT_EQ(Boxes().shown[2].text, "Incorrect Password.\r\rThe application will now close.");
}

TEST_F(StartupPassword, ADashTypedEndsLikeCancel) {
    // The prompt yields "-" for Cancel, so a typed "-" ends at once without a box, even when it
    // is the stored password itself.
    for (const char* stored : {"Open Sesame", "-"}) {
        SCOPED_TRACE(stored);
        Preferences->General().SetPassword(ScrambleText(stored));
        Boxes().shown.clear();
        prompts = 0;
        answers = {std::string("-"), std::string(stored)};
        EXPECT_TRUE(CheckStartupPassword());
        EXPECT_EQ(prompts, 1);
        EXPECT_TRUE(Boxes().shown.empty());
    }
}

TEST_F(StartupPassword, NoPromptWithoutUsePassword) {
    Preferences->General().SetOption(gpUsePassword, false);
    EXPECT_FALSE(CheckStartupPassword());
    EXPECT_EQ(prompts, 0);
}

}  // namespace
