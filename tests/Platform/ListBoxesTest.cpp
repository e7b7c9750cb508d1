// List boxes, combo boxes and radio groups.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "Platform/ExtCtrls.h"
#include "Platform/StdCtrls.h"

namespace {

// Each control is created with the form as owner and parent, so the fixture's form frees them all
// at teardown.
struct ListBoxesTest : testing::Test {
    std::unique_ptr<TForm> form = MakeForm(300, 240);
    template <class T>
    T* Add() {
        auto* c = new T(form.get());
        c->SetParent(form.get());
        return c;
    }
    // What the control's parent hears when the user picks something.
    void UserNotice(TWinControl* c, WORD code) {
        // The command id is 0, so only the control's window handle in lParam can tell the form
        // which control sent the notification code.
        SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(c->Handle()));
    }
};

TEST_F(ListBoxesTest, ListBoxItemsFollowTheWindowAndSelectionIsReported) {
    // The items are set before any window exists. LB_GETCOUNT after Show proves they were copied
    // into the real list box, and the later count proves AddItem and DeleteItem keep the window in
    // step.
    auto* list = Add<TListBox>();
    list->SetItems({"Large Icons", "Small Icons", "List"});
    list->SetItemIndex(1);
    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    EXPECT_EQ(SendMessageW(list->Handle(), LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(list->ItemIndex(), 1);
    list->AddItem("Details");
    list->DeleteItem(0);
    EXPECT_EQ(list->Items(), (std::vector<std::string>{"Small Icons", "List", "Details"}));
    EXPECT_EQ(SendMessageW(list->Handle(), LB_GETCOUNT, 0, 0), 3);
    // LB_SETCURSEL sends no notification by itself, so UserNotice stands in for the LBN_SELCHANGE
    // a real click would send.
    SendMessageW(list->Handle(), LB_SETCURSEL, 2, 0);
    UserNotice(list, LBN_SELCHANGE);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->ItemIndex(), 2);
    // "list" finds "List" at index 1, so the search ignores case.
    EXPECT_EQ(list->IndexOfItem("list"), 1);
    // The list holds three items, so index 7 is out of range and throws instead of being ignored.
    EXPECT_THROW(list->DeleteItem(7), EListError);

    // Turning sorting on reorders the existing items. After that, AddItem returns the sorted
    // position: "Thumbnails" goes after "Small Icons" at 3, and "Icons" goes between "Details" and
    // "List" at 1.
    list->SetSorted(true);
    EXPECT_EQ(list->Items(), (std::vector<std::string>{"Details", "List", "Small Icons"}));
    EXPECT_EQ(list->AddItem("Thumbnails"), 3);
    EXPECT_EQ(list->AddItem("Icons"), 1);
}

TEST_F(ListBoxesTest, ComboBoxPicksItemsAndKeepsItsClosedHeight) {
    auto* combo = Add<TComboBox>();
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    combo->SetItems({"Low", "Medium", "High"});
    // The index and Text are checked before and after Show, so the selection must survive creation
    // of the window.
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), "High");
    std::vector<int> changes;
    combo->OnChange = [&](TObject*) { changes.push_back(combo->ItemIndex()); };
    form->Show();
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), "High");
    // A closed combo box is one line tall. The bounds of 10 and 40 only check that Height reports
    // that line, not the dropped-down list.
    int closed = combo->Height();
    EXPECT_GT(closed, 10);
    EXPECT_LT(closed, 40);
    combo->SetBounds(10, 10, 200, closed);
    EXPECT_EQ(combo->Height(), closed);
    EXPECT_EQ(combo->Width(), 200);
    // The handler reads ItemIndex, so it must already be 0 by the time OnChange runs.
    SendMessageW(combo->Handle(), CB_SETCURSEL, 0, 0);
    UserNotice(combo, CBN_SELCHANGE);
    EXPECT_EQ(changes, std::vector<int>{0});
    EXPECT_EQ(combo->Text(), "Low");
}

// With two columns and four items, items 0 and 1 fill the first column and items 2 and 3 the
// second, so button 2 sits level with button 0 and to the right of button 1.
TEST_F(ListBoxesTest, RadioGroupChecksOneItemAndReportsTheUsersChoice) {
    auto* group = Add<TRadioGroup>();
    group->SetBounds(0, 0, 200, 120);
    group->SetCaption("Category");
    group->SetColumns(2);
    group->SetItems({"All", "Browsing", "Slide Show", "Editing"});
    group->SetItemIndex(1);
    int clicks = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    EXPECT_TRUE(group->Buttons(1)->Checked());
    EXPECT_EQ(clicks, 0);  // set in code: no event
    // BM_CLICK goes through the real button, so the group learns of the choice the same way as
    // from the mouse.
    SendMessageW(group->Buttons(3)->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(group->ItemIndex(), 3);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(group->Buttons(1)->Checked());
    // Two columns: the third item starts the second one.
    EXPECT_GT(group->Buttons(2)->Left(), group->Buttons(1)->Left());
    EXPECT_EQ(group->Buttons(2)->Top(), group->Buttons(0)->Top());
    // Replacing the items rebuilds the buttons down to one and drops the old selection to -1.
    group->SetItems({"One"});
    EXPECT_EQ(group->ControlCount(), 1);
    EXPECT_EQ(group->ItemIndex(), -1);
}

// Item 1 is checked in code before the window exists, so the check must be carried into the
// control without raising OnClickCheck.
TEST_F(ListBoxesTest, CheckListBoxTogglesOnItsBoxesAndKeepsChecksWithTheirItems) {
    auto* list = Add<TCheckListBox>();
    list->SetBounds(0, 0, 200, 150);
    list->SetItems({"Keyword 0", "Keyword 1", "Keyword 2"});
    list->SetChecked(1, true);
    int clicks = 0;
    list->OnClickCheck = [&](TObject*) { ++clicks; };
    form->Show();
    EXPECT_GE(SendMessageW(list->Handle(), LB_GETITEMHEIGHT, 0, 0), 14);  // room for the box
    EXPECT_EQ(clicks, 0);  // set in code: no event
    RECT row{};
    SendMessageW(list->Handle(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
    // y is the vertical middle of row 2, so the clicks below land inside that row.
    int y = (row.top + row.bottom) / 2;
    // x = 5 lies on the check box at the row's left edge, so it toggles item 2 and raises
    // OnClickCheck. x = 60 lies on the text and only selects.
    SendMessageW(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, y));  // on the box
    SendMessageW(list->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, y));
    EXPECT_TRUE(list->Checked(2));
    EXPECT_EQ(clicks, 1);
    SendMessageW(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, y));  // on the text: selects only
    SendMessageW(list->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(60, y));
    EXPECT_TRUE(list->Checked(2));
    EXPECT_EQ(list->ItemIndex(), 2);
    SendMessageW(list->Handle(), WM_KEYDOWN, VK_SPACE, 1);  // Space toggles the selected item
    EXPECT_FALSE(list->Checked(2));
    EXPECT_EQ(clicks, 2);
    // Old items 1 (checked) and 2 (now unchecked) become items 0 and 1. The insert then shifts
    // them to 1 and 2.
    list->DeleteItem(0);  // the checks move with their items
    EXPECT_TRUE(list->Checked(0));
    EXPECT_FALSE(list->Checked(1));
    list->InsertItem(0, "Keyword new");
    EXPECT_FALSE(list->Checked(0));
    EXPECT_TRUE(list->Checked(1));
    // After the insert there are three items (0 to 2), so 3 is out of range.
    EXPECT_THROW(list->Checked(3), EListError);
}

}  // namespace
