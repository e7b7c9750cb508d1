// Menu shortcuts: their texts, the entry that shows them, and the key handling that finds the
// item, tells its menus they open and clicks it.
#include <gtest/gtest.h>

#include <string>

#include "GuiTestSupport.h"
#include "Platform/MenuShortCuts.h"
#include "Platform/Menus.h"
#include "Platform/SysUtils.h"

namespace {

TEST(MenuShortCuts, Texts) {
    struct Case {
        TShortCut key;
        const char* text;
    };
    // Modifiers are written as Shift before Ctrl, some keys get short names such as Del, and the
    // empty shortcut 0 yields an empty text.
    const Case cases[] = {
        {ShortCut('X', scCtrl), "Ctrl+X"},     {ShortCut('X', scAlt), "Alt+X"},   {ShortCut(VK_F12), "F12"},
        {ShortCut('0', scCtrl), "Ctrl+0"},     {ShortCut(VK_DELETE, scShift | scCtrl), "Shift+Ctrl+Del"},
        {ShortCut(VK_F1), "F1"},               {0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortCutToText(c.key), c.text) << c.text;
}

// A key press as the message loop sees it, with Ctrl held or not.
MSG KeyDown(WORD key, bool ctrl) {
    // The thread's keyboard state is changed so the shortcut check sees Ctrl held. Both VK_CONTROL
    // and VK_LCONTROL are set, and the state persists until changed again.
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_CONTROL] = ctrl ? 0x80 : 0;
    state[VK_LCONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(state);
    MSG m{};
    m.message = WM_KEYDOWN;
    m.wParam = key;
    return m;
}

// Clearing Ctrl at teardown keeps the held-down state from leaking into later tests.
struct KeyStateReset {
    ~KeyStateReset() { KeyDown(0, false); }
};

class MenuShortCutsTest : public testing::Test {
protected:
    // Image's OnClick stands for its menu opening. It decides Cut's enabled state from cutAllowed,
    // which lets the tests see whether the key handling opens the parent before checking the item.
    // Boss is hidden yet keeps F12.
    void SetUp() override {
        image = Add(menu.Items(), "&Image");
        cut = Add(image, "Cu&t");
        SetMenuItemShortCut(cut, ShortCut('X', scCtrl));
        boss = Add(image, "Boss");
        boss->SetVisible(false);
        SetMenuItemShortCut(boss, ShortCut(VK_F12));
        image->OnClick = [this](TObject*) {
            ++opened;
            cut->SetEnabled(cutAllowed);
        };
        cut->OnClick = [this](TObject*) { ++cuts; };
        boss->OnClick = [this](TObject*) { ++bosses; };
    }
    TMenuItem* Add(TMenuItem* parent, const std::string& caption) {
        // The menu is the owner of each item, while the parent item holds it as a child entry.
        auto* item = new TMenuItem(&menu);
        item->SetCaption(caption);
        parent->Add(item);
        return item;
    }

    TMainMenu menu{nullptr};
    TMenuItem *image = nullptr, *cut = nullptr, *boss = nullptr;
    bool cutAllowed = true;
    int opened = 0, cuts = 0, bosses = 0;
    KeyStateReset reset;
};

TEST_F(MenuShortCutsTest, EntryShowsTheKeyAfterTheCaption) {
    HMENU h = image->Handle();
    wchar_t buffer[64] = {};
    GetMenuStringW(h, 0, buffer, 64, MF_BYPOSITION);
    // The entry shows the caption, a tab, then the shortcut text, while the caption itself is left
    // as it was.
    EXPECT_EQ(WideToUtf8(buffer), "Cu&t\tCtrl+X");
    EXPECT_EQ(cut->Caption(), "Cu&t");  // the caption itself is unchanged
}

TEST_F(MenuShortCutsTest, KeyOpensTheMenusAboveAndClicksTheItem) {
    // Ctrl+X matches Cut, so its parent's OnClick runs once before Cut is clicked.
    EXPECT_TRUE(MenuIsShortCut(&menu, KeyDown('X', true)));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(cuts, 1);
    EXPECT_FALSE(MenuIsShortCut(&menu, KeyDown('X', false)));  // plain X is no shortcut
    EXPECT_EQ(cuts, 1);
}

TEST_F(MenuShortCutsTest, ItemDisabledByItsMenuIsNotClickedButTheKeyIsUsed) {
    cutAllowed = false;
    // The key is still reported as a shortcut (true) even though the opening handler disabled Cut
    // and so Cut is not clicked.
    EXPECT_TRUE(MenuIsShortCut(&menu, KeyDown('X', true)));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(cuts, 0);
}

TEST_F(MenuShortCutsTest, ItemInADisabledSubMenuIsNotClicked) {
    TMenuItem* sub = Add(image, "&Slide Show");
    TMenuItem* setting = Add(sub, "Setting &1");
    SetMenuItemShortCut(setting, ShortCut('1', scCtrl));
    int settings = 0;
    setting->OnClick = [&](TObject*) { ++settings; };
    bool subAllowed = false;
    // The replacing handler disables the sub-menu whenever Image opens, so the first Ctrl+1 is
    // used but reaches no click. The second arrives after the sub-menu is enabled.
    image->OnClick = [&](TObject*) { sub->SetEnabled(subAllowed); };
    EXPECT_TRUE(MenuIsShortCut(&menu, KeyDown('1', true)));
    EXPECT_EQ(settings, 0);
    subAllowed = true;
    EXPECT_TRUE(MenuIsShortCut(&menu, KeyDown('1', true)));
    EXPECT_EQ(settings, 1);
}

TEST_F(MenuShortCutsTest, HiddenItemsKeepTheirKeys) {
    EXPECT_TRUE(MenuIsShortCut(&menu, KeyDown(VK_F12, false)));
    EXPECT_EQ(bosses, 1);
}

TEST_F(MenuShortCutsTest, FreedItemLeavesNoKeyBehind) {
    // Deleting the item must drop its Ctrl+X, so the key no longer matches anything.
    delete cut;
    cut = nullptr;
    EXPECT_FALSE(MenuIsShortCut(&menu, KeyDown('X', true)));
}

}  // namespace
