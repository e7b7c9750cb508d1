// Help requests reach the help service with their topics; the favourites notice asks for its own.
#include <gtest/gtest.h>

#include <vector>

#include "App/HelpService.h"
#include "App/FavoriteDialogs.h"
#include "support/TestSupport.h"

namespace {

TEST(HelpService, EachRoutineAsksForItsTopic) {
    std::vector<int> asked;
    THelpService old = SetHelpService([&](int topic) { asked.push_back(topic); });
    HelpGettingStarted();
    HelpKeyboardShortcuts();
    HelpContentsAndIndex();
    HelpWhatIs();
    HelpSupport();
    TfrmFavoritesNotBinded notice(nullptr);
    notice.Button1->Click();
    SetHelpService(old);
    EXPECT_EQ(asked, (std::vector<int>{5, 124, kHelpIndex, 2, 134, 73}));
    // Without a service of its own the program says there is no help file.
    Boxes().shown.clear();
    SetHelpService({});
    HelpWhatIs();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "No help file is installed with this program.");
}

}  // namespace
