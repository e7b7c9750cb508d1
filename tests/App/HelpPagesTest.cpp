// The help shipped beside the program: every topic the program asks for has its page, the
// keyboard-shortcuts page lists the keys of the main window's command table, and the Help menu,
// its pop-up, F1, the toolbar and the dialogs' Help buttons open the page of their topic (seen
// through the page opener, so no browser starts).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "App/BrowserCommandKeys.h"
#include "App/FavoriteDialogs.h"
#include "App/HelpPages.h"
#include "App/HelpService.h"
#include "App/PrefsDialog.h"
#include "App/RenameDialogs.h"
#include "App/dlgException.h"
#include "App/dlgGroupKeywords.h"
#include "BrowserFixture.h"
#include "Engine/Preferences.h"
#include "Platform/StdCtrls.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

// The path goes through a wide string so non-ASCII folders open. A file that cannot be opened
// yields empty text, so the finds that follow fail instead of crashing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(std::filesystem::path(Utf8ToWide(path)), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The default help service with the pages it hands to the browser recorded.
class HelpPagesOpened {
public:
    HelpPagesOpened() {
        // Installing an empty service selects the program's own page lookup. The opener keeps only
        // the name after the last backslash and answers with answer, which lets a test make the
        // browser fail.
        service_ = SetHelpService({});
        opener_ = SetHelpPageOpener([this](const std::string& path) {
            opened.push_back(path.substr(path.find_last_of('\\') + 1));
            return answer;
        });
        // Boxes are cleared so that each use sees only the messages shown since it was made.
        Boxes().shown.clear();
    }
    // The opener and the service are restored in the reverse order of their installation.
    ~HelpPagesOpened() {
        SetHelpPageOpener(opener_);
        SetHelpService(service_);
    }
    std::vector<std::string> opened;  // page names
    bool answer = true;

private:
    THelpService service_;
    THelpPageOpener opener_;
};

TEST(HelpPages, EveryTopicHasItsPageBesideTheProgram) {
    EXPECT_TRUE(FileExists(HelpFolder() + "index.html"));
    EXPECT_TRUE(FileExists(HelpFolder() + "help.css"));
    for (const THelpTopic& topic : HelpTopics()) {
        // Every topic needs a page with a heading, and a link to it from the contents page.
        const std::string page = ReadFile(HelpFolder() + HelpPageName(topic.number));
        EXPECT_NE(page.find("<h1>"), std::string::npos) << topic.number << " " << topic.title;
        // The contents page leads to it.
        EXPECT_NE(ReadFile(HelpFolder() + "index.html").find("href=\"" + HelpPageName(topic.number) + "\""), std::string::npos)
            << topic.number;
    }
}

// Only exact file names count: "45.htm" and "2.html.bak" do not. The keyboard topic is never
// reported, even when it is missing from the written set. Missing numbers come back in the topics'
// order.
TEST(HelpPages, TheCheckNamesEveryTopicWithoutAPage) {
    const std::vector<THelpTopic> topics = {{2, "What Is"}, {45, "Printing"}, {kKeyboardShortcutsTopic, "Keys"}};
    struct Case {
        std::set<std::string> written;
        std::vector<int> missing;
    };
    const Case cases[] = {
        {{"2.html", "45.html"}, {}},  // the contents and the keys are written by the build
        {{"2.html"}, {45}},
        {{"45.htm", "2.html.bak"}, {2, 45}},
        {{}, {2, 45}},
    };
    for (const Case& c : cases) EXPECT_EQ(TopicsWithoutPage(topics, c.written), c.missing) << c.written.size();
}

TEST(HelpPages, KeyboardShortcutsPageListsEveryKeyOfTheCommandTable) {
    const std::string page = ReadFile(HelpFolder() + HelpPageName(kKeyboardShortcutsTopic));
    const std::vector<TBrowserCommandKeys> commands = BrowserCommandKeys();
    // Without this floor, an empty command table and a page with no rows would pass.
    ASSERT_GE(commands.size(), 20u);
    size_t rows = 0;
    // The search restarts one past each match, so the same row is never counted twice.
    for (size_t at = page.find("<tr><td>"); at != std::string::npos; at = page.find("<tr><td>", at + 1)) ++rows;
    EXPECT_EQ(rows, commands.size());
    for (const TBrowserCommandKeys& command : commands) {
        std::string keys;
        // A command's keys are joined with ", " in table order, as the page lists them.
        for (const TBrowserCommandKey& key : command.keys) keys += (keys.empty() ? "" : ", ") + HelpKeyText(key);
        EXPECT_NE(page.find("<tr><td>" + command.name + "</td><td>" + keys + "</td></tr>"), std::string::npos)
            << command.name;
    }
    // Samples read the way the menus show them.
    for (const char* row : {"<td>Contents and index</td><td>F1</td>", "<td>Print</td><td>Ctrl+P</td>",
                            "<td>Boss key</td><td>F12, Ctrl+Space, Space</td>",
                            "<td>Delete</td><td>Del (also with Shift, Ctrl or Alt)</td>"})
        EXPECT_NE(page.find(row), std::string::npos) << row;
}

TEST(HelpService, OpensTheTopicsPageOrSaysWhyNot) {
    struct Case {
        int topic;
        bool openerAnswer;
        std::vector<std::string> opened;
        const char* box;  // the start of the error shown, or null
    };
    // An opener that answers false brings up an error box. Topic 9999 has no page, so the browser
    // is not asked and a different message starts the box.
    const Case cases[] = {
        {45, true, {"45.html"}, nullptr},
        {kHelpIndex, true, {"index.html"}, nullptr},
        {45, false, {"45.html"}, "An Error occurred while bringing up the help page"},
        {9999, true, {}, "The help page"},  // no such page: the browser is not asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        // A fresh recorder for each case resets both the pages and the boxes.
        HelpPagesOpened help;
        help.answer = c.openerAnswer;
        ShowHelpTopic(c.topic);
        EXPECT_EQ(help.opened, c.opened);
        if (!c.box) {
            EXPECT_TRUE(Boxes().shown.empty());
            continue;
        }
        ASSERT_EQ(Boxes().shown.size(), 1u);
        // rfind with position 0 tests only whether the text starts with the expected words.
        EXPECT_EQ(Boxes().shown[0].text.rfind(c.box, 0), 0u) << Boxes().shown[0].text;
    }
}

TEST(HelpPages, DialogHelpButtonsOpenTheirTopicsPage) {
    struct Case {
        const char* what;
        std::function<void()> press;
        const char* page;
    };
    const Case cases[] = {
        {"favourites notice", [] { TfrmFavoritesNotBinded(nullptr).Button1->Click(); }, "73.html"},
        {"group keywords", [] { TfrmGroupKeywordAssign(nullptr, {}).btnHelp->Click(); }, "1001.html"},
        {"error report", [] { TfrmException(nullptr).btnHelp->Click(); }, "133.html"},
    };
    for (const Case& c : cases) {
        HelpPagesOpened help;
        c.press();
        EXPECT_EQ(help.opened, std::vector<std::string>{c.page}) << c.what;
        EXPECT_TRUE(Boxes().shown.empty()) << c.what;
    }
}

// Each page of the preferences with a topic opens it, from the button and from F1.
TEST(HelpPages, PreferencesPagesOpenTheirTopicsPage) {
    // The preferences dialog reads the global Preferences, so it is created first and freed only
    // after the dialog's block has ended.
    Preferences = new TPreferences();
    Preferences->ResetDefaults();
    {
        TfrmPreferences dialog(nullptr);
        dialog.Show();
        PumpMessages();
        const std::pair<int, const char*> pages[] = {
            {TfrmPreferences::pgGeneral, "103.html"},   {TfrmPreferences::pgBrowser, "110.html"},
            {TfrmPreferences::pgSlideShow, "113.html"}, {TfrmPreferences::pgFavorites, "121.html"},
            {TfrmPreferences::pgKeywords, "122.html"},  {TfrmPreferences::pgSecurity, "123.html"},
        };
        for (const auto& [index, page] : pages) {
            dialog.pcOptions->SetActivePageIndex(index);
            HelpPagesOpened help;
            dialog.btnHelp->Click();
            // F1 goes through the message queue, so the test waits, up to 10000, until both the
            // button's page and F1's page have been recorded.
            PostMessageW(dialog.btnOk->Handle(), WM_KEYDOWN, VK_F1, 0);
            PumpMessagesUntil([&] { return help.opened.size() == 2; }, 10000);
            EXPECT_EQ(help.opened, (std::vector<std::string>{page, page})) << index;
        }
    }
    FreeAndNil(Preferences);
}

class BrowserHelpTest : public BrowserFixture {};

TEST_F(BrowserHelpTest, HelpMenuItsPopUpTheToolbarAndF1OpenTheirPages) {
    // Keys and toolbar clicks go through the idle browser's message loop, so each case waits for
    // its page.
    OpenBrowserIdle();
    TBrowserMenus& m = M();
    struct Case {
        const char* what;
        std::function<void()> press;
        const char* page;
    };
    // click turns a menu item into a press action for the case table.
    auto click = [](TMenuItem* item) { return [item] { item->Click(); }; };
    const Case cases[] = {
        {"Help > Contents and Index", click(m.mnuMain_Help_Contents), "index.html"},
        {"pop-up Contents and Index", click(m.popHelp_Contents), "index.html"},
        {"toolbar Contents and Index", [this] { Bars().btnContentsAndIndex->Click(); }, "index.html"},
        {"F1", [this] { PostMessageW(Panes().ListView1->Handle(), WM_KEYDOWN, VK_F1, 0); }, "index.html"},
        {"Help > Getting Started", click(m.mnuMain_Help_GettingStarted), "5.html"},
        {"pop-up Getting Started", click(m.popHelp_GettingStarted), "5.html"},
        {"Help > Keyboard Shortcuts", click(m.keyboardShortcuts2), "124.html"},
        {"pop-up Keyboard Shortcuts", click(m.KeyboardShortcuts1), "124.html"},
        {"Help > What Is", click(m.mnuMain_Help_WhatIs), "2.html"},
        {"pop-up What Is", click(m.popHelp_WhatIs), "2.html"},
        {"Help > Support", click(m.mnuMain_Help_Support), "134.html"},
        {"pop-up Support", click(m.popHelp_Support), "134.html"},
        {"Group Rename's Help", [this] { TfrmGroupRename(nullptr, B()).btnHelp->Click(); }, "1002.html"},
    };
    for (const Case& c : cases) {
        HelpPagesOpened help;
        c.press();
        PumpMessagesUntil([&] { return !help.opened.empty(); }, 10000);
        EXPECT_EQ(help.opened, std::vector<std::string>{c.page}) << c.what;
        EXPECT_TRUE(Boxes().shown.empty()) << c.what;
    }
}

}  // namespace
