// The main window's command table walked row by row: every item, button and key of a row runs
// that row's command and no other, no key belongs to two rows, no command item of the menus is
// left outside the table, and the menus enable each item by its row's rule.
#include <gtest/gtest.h>

#include <windows.h>

#include <iostream>
#include <map>
#include <set>

#include "BrowserFixture.h"
#include "Components/TBButton.h"
#include "Components/TBToolbar.h"
#include "Engine/KVListView.h"
#include "Engine/KVPreview.h"
#include "Platform/MenuShortCuts.h"
#include "support/TestSupport.h"

namespace {

using TRule = browse::TEnableRule;

class BrowserCommandTableTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        OpenBrowser();
        ASSERT_TRUE(WaitChainIdle());
        // Commands are recorded, not run (Exit would close the window, others open dialogs).
        W().SetCommandFilter([this](const std::string& name) {
            ran.push_back(name);
            return false;
        });
    }
    void TearDown() override {
        W().SetCommandFilter({});
        BrowserFixture::TearDown();
    }

    // A key with its modifiers held, posted to the list and run by the message loop.
    void PressKey(WORD key, uint16_t modifiers) {
        BYTE state[256], saved[256];
        GetKeyboardState(state);
        std::copy(std::begin(state), std::end(state), std::begin(saved));
        if (modifiers & scCtrl) state[VK_CONTROL] = 0x80;
        if (modifiers & scShift) state[VK_SHIFT] = 0x80;
        const bool alt = (modifiers & scAlt) != 0;
        if (alt) state[VK_MENU] = 0x80;
        SetKeyboardState(state);
        PostMessageW(Panes().ListView1->Handle(), alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? (1 << 29) : 0);
        Pump();
        SetKeyboardState(saved);
    }

    std::vector<TPopupMenu*> PopupMenus() {
        TBrowserMenus& m = M();
        return {m.popBrowser, m.popDirectory, m.popPreview, m.popViews, m.popToolbars, m.popStatusBar, m.popTray,
                m.popFileOp,  m.popListViewDrop, m.popHelp, m.popFind,  m.popLayout,  m.popFavorites, m.popCD};
    }

    static void Leaves(TMenuItem* item, std::vector<TMenuItem*>& out) {
        for (int i = 0; i < item->Count(); ++i) {
            TMenuItem* child = item->Items(i);
            if (child->IsLine()) continue;
            if (child->Count() == 0)
                out.push_back(child);
            else
                Leaves(child, out);
        }
    }

    std::vector<std::string> ran;
};

TEST_F(BrowserCommandTableTest, EveryItemButtonAndKeyOfARowRunsThatRow) {
    int keys = 0;
    for (const TBrowserTestAccess::TCommandInfo& c : W().Commands()) {
        for (TMenuItem* item : c.items) {
            ran.clear();
            ASSERT_TRUE(bool(item->OnClick)) << c.name << " " << item->Caption();
            item->OnClick(item);
            EXPECT_EQ(ran, std::vector<std::string>{c.name}) << item->Caption();
        }
        for (TToolbarButton* button : c.buttons) {
            ran.clear();
            ASSERT_TRUE(bool(button->OnClick)) << c.name;
            button->OnClick(button);
            EXPECT_EQ(ran, std::vector<std::string>{c.name}) << button->Name();
        }
        for (uint16_t key : c.keys) {
            ++keys;
            ran.clear();
            PressKey(WORD(key & 0xFF), key & (scCtrl | scShift | scAlt));
            EXPECT_EQ(ran, std::vector<std::string>{c.name}) << ShortCutToText(key & ~TBrowserTestAccess::kAnyModifiers);
            if (key & TBrowserTestAccess::kAnyModifiers) {  // the same with any modifier held
                ran.clear();
                PressKey(WORD(key & 0xFF), scShift);
                EXPECT_EQ(ran, std::vector<std::string>{c.name}) << "Shift+" << (key & 0xFF);
            }
        }
    }
    EXPECT_GE(keys, 12);
}

TEST_F(BrowserCommandTableTest, EachKeyBelongsToOneRow) {
    std::map<uint16_t, std::string> owner;  // key with modifiers -> row
    std::map<int, std::string> anyOwner;    // keys read with any modifiers -> row
    std::vector<std::pair<uint16_t, std::string>> all;
    for (const TBrowserTestAccess::TCommandInfo& c : W().Commands()) {
        if (c.shortCut) all.emplace_back(c.shortCut, c.name);
        for (uint16_t key : c.keys) all.emplace_back(key, c.name);
    }
    for (const auto& [key, name] : all) {
        if (key & TBrowserTestAccess::kAnyModifiers)
            EXPECT_TRUE(anyOwner.emplace(key & 0xFF, name).second) << name << " and " << anyOwner[key & 0xFF];
        else
            EXPECT_TRUE(owner.emplace(key, name).second) << name << " and " << owner[key];
    }
    for (const auto& [key, name] : owner)
        EXPECT_EQ(anyOwner.count(key & 0xFF), 0u) << name << " and " << anyOwner[key & 0xFF];
}

// A command is named once, and its name reaches its own row.
TEST_F(BrowserCommandTableTest, EachRowIsRunByItsOwnName) {
    std::set<std::string> names;
    for (const TBrowserTestAccess::TCommandInfo& c : W().Commands()) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name << " names two rows";
        ran.clear();
        Run(c.name);
        EXPECT_EQ(ran, std::vector<std::string>{c.name});
    }
}

// Outside the table stay only the lists that change while the program runs: the recent stealth
// files, the mounted drives, the favourite folders of Copy To, Move To and the favourite buttons,
// and the CD player's pop-up; and of the buttons the favourite buttons (bound by the user), the
// CD player's and Find, which opens its menu.
TEST_F(BrowserCommandTableTest, EveryCommandItemAndButtonIsInTheTable) {
    TBrowserTestAccess b = W();
    std::set<TObject*> inTable;
    for (const TBrowserTestAccess::TCommandInfo& c : b.Commands()) {
        inTable.insert(c.items.begin(), c.items.end());
        inTable.insert(c.buttons.begin(), c.buttons.end());
    }
    std::vector<TMenuItem*> leaves;
    Leaves(M().mnuMain->Items(), leaves);
    for (TPopupMenu* menu : PopupMenus()) Leaves(menu->Items(), leaves);
    const std::set<TMenuItem*> lists = {M().RecentStealthFiles1, M().mnuMain_File_UnMount};
    const std::set<TMenuItem*> listParents = {M().RecentStealthFiles1, M().mnuMain_File_UnMount, M().mnuMain_Image_CopyTo,
                                              M().mnuMain_Image_MoveTo, M().popBrowser_CopyTo, M().popBrowser_MoveTo,
                                              M().popFavorites->Items(), M().popCD->Items()};
    int commandItems = 0;
    for (TMenuItem* item : leaves) {
        if (inTable.count(item)) {
            ++commandItems;
            continue;
        }
        bool dynamic = lists.count(item) != 0;
        for (TMenuItem* p = item->Parent(); p && !dynamic; p = p->Parent()) dynamic = listParents.count(p) != 0;
        EXPECT_TRUE(dynamic) << item->Name() << " \"" << item->Caption() << "\" is in no row";
    }

    std::set<TToolbarButton*> outside(std::begin(Bars().btnFav), std::end(Bars().btnFav));
    outside.insert(Bars().btnFind);
    int buttons = 0, commandButtons = 0;
    for (TToolbar* bar : {Bars().tbMain, Bars().tbImage, Bars().tbSorter, Bars().tbFavorites1, Bars().tbFavorites2, Bars().tbFavorites3, Bars().tbCD})
        for (int i = 0; i < bar->ControlCount(); ++i)
            if (auto* button = dynamic_cast<TToolbarButton*>(bar->Controls(i))) {
                ++buttons;
                if (inTable.count(button))
                    ++commandButtons;
                else
                    EXPECT_TRUE(bar == Bars().tbCD || outside.count(button)) << button->Name() << " is in no row";
            }
    std::cout << "leaf items " << leaves.size() << ", in the table " << commandItems << "; buttons " << buttons
              << ", in the table " << commandButtons << "\n";
}

TEST_F(BrowserCommandTableTest, MenusEnableEachItemByItsRowsRule) {
    TBrowserTestAccess b = W();
    SelectOnly("img01.bmp");
    Pump();
    const std::vector<TBrowserTestAccess::TCommandInfo> commands = b.Commands();
    const auto followers = b.CommandFollowers();
    // The rules a button holds: every item of such a row takes the button's state.
    for (bool on : {true, false}) {
        for (const TBrowserTestAccess::TCommandInfo& c : commands)
            if (browse::HeldByButton(c.rule))
                for (TToolbarButton* button : c.buttons) button->SetEnabled(on);
        b.UpdateCommandStates();
        for (const TBrowserTestAccess::TCommandInfo& c : commands) {
            if (!browse::HeldByButton(c.rule)) continue;
            for (TMenuItem* item : c.items) EXPECT_EQ(item->Enabled(), on) << c.name << " " << item->Caption();
        }
        for (const auto& [item, rule] : followers) {
            if (browse::HeldByButton(rule)) {
                EXPECT_EQ(item->Enabled(), on) << item->Caption();
            }
        }
    }
    // One button apart from the others: only its command's items follow.
    Bars().btnEditor->SetEnabled(true);
    Bars().btnSend->SetEnabled(true);
    EXPECT_TRUE(Enabled("Set as wallpaper"));
    EXPECT_TRUE(Enabled("Group rename"));
    EXPECT_FALSE(Enabled("View"));
    EXPECT_FALSE(Enabled("Edit from the File menu"));  // the File menu's Edit goes with View

    // The rules worked out as a menu opens.
    struct Case {
        const char* what;
        std::function<void(bool)> make;
        TRule rule;
    };
    const Case cases[] = {
        {"the cut/copy list has an action", [&](bool on) { b.SetCutCopyAction(on ? 1 : 0); }, TRule::CutCopyPending},
        {"the preview holds an image",
         [&](bool on) {
             if (!on) Panes().KVPreview1->SetImage(nullptr);
         },
         TRule::PreviewImage},
    };
    for (const Case& c : cases) {
        for (bool on : {true, false}) {
            if (on && c.rule == TRule::PreviewImage) {
                Panes().KVPreview1->SetVisible(true);
                Panes().KVPreview1->SetImage(nullptr);
                SelectOnly("img02.bmp");
                Pump();
                ASSERT_TRUE(PumpUntil([&] { return Panes().KVPreview1->Image() != nullptr; }));
            }
            c.make(on);
            b.UpdateCommandStates();
            int checked = 0;
            for (const TBrowserTestAccess::TCommandInfo& command : commands)
                if (command.rule == c.rule)
                    for (TMenuItem* item : command.items) {
                        ++checked;
                        EXPECT_EQ(item->Enabled(), on) << c.what << ": " << item->Caption();
                    }
            for (const auto& [item, rule] : followers) {
                if (rule == c.rule) {
                    EXPECT_EQ(item->Enabled(), on) << c.what << ": " << item->Caption();
                }
            }
            EXPECT_GT(checked, 0) << c.what;
        }
    }
    b.SetCutCopyAction(0);
}

}  // namespace
