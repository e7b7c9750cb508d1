// Menus on real HMENUs: the entries follow the item tree, commands reach the items, and pop-up
// menus open and close.
#include <gtest/gtest.h>

#include <string>

#include "GuiTestSupport.h"
#include "Platform/Menus.h"
#include "Platform/SysUtils.h"

namespace {

// Reads an entry's text by position into a zeroed buffer of 128 wide characters and returns it as
// UTF-8.
std::string EntryText(HMENU menu, UINT pos) {
    wchar_t buffer[128] = {};
    GetMenuStringW(menu, pos, buffer, 128, MF_BYPOSITION);
    return WideToUtf8(buffer);
}

UINT EntryState(HMENU menu, UINT pos) { return GetMenuState(menu, pos, MF_BYPOSITION); }

// The owner frees the item, but it belongs to no parent until Add or Insert is called.
TMenuItem* NewItem(TComponent* owner, const std::string& caption) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    return item;
}

TEST(Menus, EntriesFollowTheItemsAsTheyChange) {
    TPopupMenu menu(nullptr);
    TMenuItem* open = NewItem(&menu, "&Open");
    // A caption of "-" makes the entry a separator.
    TMenuItem* line = NewItem(&menu, "-");
    TMenuItem* recent = NewItem(&menu, "&Recent");
    menu.Items()->Add(open);
    menu.Items()->Add(line);
    menu.Items()->Add(recent);
    HMENU h = menu.Handle();
    ASSERT_EQ(GetMenuItemCount(h), 3);
    EXPECT_EQ(EntryText(h, 0), "&Open");
    EXPECT_TRUE(EntryState(h, 1) & MF_SEPARATOR);
    // The entry's id is the item's Command, which is how WM_COMMAND finds the item later.
    EXPECT_EQ(GetMenuItemID(h, 0), open->Command());

    open->SetChecked(true);
    open->SetEnabled(false);
    EXPECT_TRUE(EntryState(h, 0) & MF_CHECKED);
    EXPECT_TRUE(EntryState(h, 0) & MF_GRAYED);

    // A sub-item turns the entry into a sub-menu; hidden items leave no entry.
    TMenuItem* first = NewItem(&menu, "first.jpg");
    // Adding a child turns entry 2 into a sub-menu whose handle is Recent's own, and FromHandle
    // maps that handle back to the item.
    recent->Add(first);
    HMENU sub = GetSubMenu(h, 2);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub, recent->Handle());
    EXPECT_EQ(TMenuItem::FromHandle(sub), recent);
    EXPECT_EQ(EntryText(sub, 0), "first.jpg");
    line->SetVisible(false);
    // With the separator hidden, only two entries remain and Recent moves up to position 1.
    ASSERT_EQ(GetMenuItemCount(h), 2);
    EXPECT_EQ(EntryText(h, 1), "&Recent");

    recent->Insert(0, NewItem(&menu, "second.jpg"));
    EXPECT_EQ(EntryText(sub, 0), "second.jpg");
    recent->Delete(0);
    EXPECT_EQ(GetMenuItemCount(sub), 1);
    // Find matches captions ignoring case.
    EXPECT_EQ(recent->Find("FIRST.JPG"), first);
    delete first;  // leaves its parent on the way out
    EXPECT_EQ(recent->Count(), 0);
    // With no children left, Recent's entry is no longer a sub-menu.
    EXPECT_EQ(GetSubMenu(h, 1), nullptr);
}

TEST(Menus, CheckingARadioItemClearsItsGroup) {
    TPopupMenu menu(nullptr);
    TMenuItem* items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = NewItem(&menu, "View " + IntToStr(i));
        items[i]->SetRadioItem(true);
        // Items 0 and 1 share group 1, and item 2 is alone in group 2.
        items[i]->SetGroupIndex(i < 2 ? 1 : 2);
        menu.Items()->Add(items[i]);
    }
    items[0]->SetChecked(true);
    items[2]->SetChecked(true);
    // Checking item 1 clears item 0 in its group, but item 2 in another group stays checked.
    items[1]->SetChecked(true);
    EXPECT_FALSE(items[0]->Checked());
    EXPECT_TRUE(items[1]->Checked());
    EXPECT_TRUE(items[2]->Checked());  // another group
    HMENU h = menu.Handle();
    EXPECT_FALSE(EntryState(h, 0) & MF_CHECKED);
    EXPECT_TRUE(EntryState(h, 1) & MF_CHECKED);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    // MFT_RADIOCHECK in the entry type makes the menu draw a radio mark instead of a tick.
    GetMenuItemInfoW(h, 1, TRUE, &info);
    EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
}

TEST(Menus, AFormsMenuBarRoutesCommandsAndPopupNoticesToTheItems) {
    auto form = MakeForm();
    TMainMenu bar(form.get());
    TMenuItem* file = NewItem(&bar, "&File");
    TMenuItem* exitItem = NewItem(&bar, "E&xit");
    bar.Items()->Add(file);
    file->Add(exitItem);
    int exits = 0, opened = 0;
    exitItem->OnClick = [&](TObject* s) {
        EXPECT_EQ(s, exitItem);
        ++exits;
    };
    file->OnClick = [&](TObject*) { ++opened; };
    // SetForm attaches the bar to the form's window, so GetMenu returns the bar's handle.
    bar.SetForm(form.get());
    HWND wnd = form->Handle();
    ASSERT_EQ(GetMenu(wnd), bar.Handle());
    EXPECT_EQ(EntryText(GetMenu(wnd), 0), "&File");

    // A WM_COMMAND carrying the item's command id reaches its OnClick with the item as sender.
    SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(exitItem->Command(), 0), 0);
    EXPECT_EQ(exits, 1);
    // WM_INITMENUPOPUP with File's sub-menu handle runs File's OnClick, the notice that its menu
    // opens.
    SendMessageW(wnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file->Handle()), 0);
    EXPECT_EQ(opened, 1);
    exitItem->SetEnabled(false);
    SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(exitItem->Command(), 0), 0);
    EXPECT_EQ(exits, 1);  // a disabled item does nothing

    // Items added at run time work like the others.
    TMenuItem* later = NewItem(&bar, "&Later");
    int laters = 0;
    later->OnClick = [&](TObject*) { ++laters; };
    // The later item gets its own command id, which routes like the ones already there.
    file->Insert(0, later);
    SendMessageW(wnd, WM_COMMAND, MAKEWPARAM(later->Command(), 0), 0);
    EXPECT_EQ(laters, 1);
    EXPECT_EQ(EntryText(file->Handle(), 0), "&Later");
}

TEST(Menus, TheBarOutlivesTheFormsWindowAndTheFormOutlivesTheBar) {
    auto form = MakeForm();
    auto bar = std::make_unique<TMainMenu>(nullptr);
    bar->Items()->Add(NewItem(bar.get(), "&File"));
    bar->SetForm(form.get());
    HMENU h = bar->Handle();
    // Destroying only the form's window must leave the bar's menu alive, because the bar still
    // owns it.
    form->DestroyHandle();
    EXPECT_TRUE(IsMenu(h));  // the window let go of it instead of destroying it
    bar.reset();
    EXPECT_FALSE(IsMenu(h));
    SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(100, 0), 0);  // no menu any more: no harm
}

// The pop-up closes from a timer while TrackPopupMenu runs its loop.
UINT_PTR closer = 0;
// A thread timer (no window) fires inside TrackPopupMenu's modal loop. It kills itself so it runs
// once, then EndMenu closes the menu without a choice.
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndMenu();
}
// "#32768" is the system class of pop-up menu windows. Enumeration stops at the first visible one
// and stores its handle.
BOOL CALLBACK FindMenuWindow(HWND wnd, LPARAM data) {
    wchar_t name[16] = {};
    GetClassNameW(wnd, name, 16);
    if (lstrcmpW(name, L"#32768") == 0 && IsWindowVisible(wnd)) {
        *reinterpret_cast<HWND*>(data) = wnd;
        return FALSE;
    }
    return TRUE;
}

// The pop-up menu window of this thread (other test programs may have menus open too).
HWND ThreadMenuWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindMenuWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

void CALLBACK ChooseSecond(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND popup = ThreadMenuWindow();
    if (!popup) {  // no menu to talk to: close it so the test fails instead of waiting
        EndMenu();
        return;
    }
    // From no selection, the first Down highlights Alpha and the second Beta, so Enter chooses
    // Beta.
    PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
}

TEST(Menus, APopupMenuRunsItsEventsAndTheChosenItem) {
    auto form = MakeForm();
    form->Show();
    TPopupMenu menu(form.get());
    TMenuItem* a = NewItem(&menu, "&Alpha");
    TMenuItem* b = NewItem(&menu, "&Beta");
    menu.Items()->Add(a);
    menu.Items()->Add(b);
    int popups = 0, alphas = 0, betas = 0;
    TPopupMenu* seen = nullptr;
    menu.OnPopup = [&](TObject*) {
        ++popups;
        seen = ActivePopupMenu();
    };
    a->OnClick = [&](TObject*) { ++alphas; };
    b->OnClick = [&](TObject*) { ++betas; };
    menu.SetPopupComponent(form.get());

    // Popup runs a modal loop and returns only after the menu closes, so the timer must be started
    // beforehand to end it.
    closer = SetTimer(nullptr, 0, 50, &CloseMenu);
    menu.Popup(100, 100);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(alphas + betas, 0);
    // The active pop-up menu is cleared once Popup returns, while the pop-up component stays set.
    EXPECT_EQ(ActivePopupMenu(), nullptr);
    EXPECT_EQ(menu.PopupComponent(), form.get());

    SetTimer(nullptr, 0, 50, &ChooseSecond);
    menu.SetAlignment(TPopupAlignment::paRight);
    // The menu is aligned to the right of the point. The posted keys choose Beta, so Beta's
    // OnClick runs once and Alpha's never.
    menu.Popup(200, 100);
    EXPECT_EQ(popups, 2);
    EXPECT_EQ(betas, 1);
    EXPECT_EQ(alphas, 0);
    (void)seen;
}

}  // namespace
