// Help requests reach the help service with their topics; the favourites notice asks for its own.
// By default a topic opens its page beside the program.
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
    // Without a service of its own the program opens the topic's page beside it.
    Boxes().shown.clear();
    SetHelpService({});
    std::vector<std::string> pages;
    THelpPageOpener oldOpener = SetHelpPageOpener([&](const std::string& path) {
        pages.push_back(path);
        return true;
    });
    HelpWhatIs();
    SetHelpPageOpener(oldOpener);
    EXPECT_TRUE(Boxes().shown.empty());
    EXPECT_EQ(pages, std::vector<std::string>{HelpFolder() + "2.html"});
}

}  // namespace
