// Toolbar buttons on a real form: groups, drop-down menus, auto-repeat with a manual timer.
#include <gtest/gtest.h>

#include <memory>

#include "Components/TBButton.h"
#include "Platform/Application.h"
#include "Platform/Forms.h"
#include "Platform/TimerService.h"
#include "support/TestSupport.h"

namespace {

struct ButtonTest : testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    void SetUp() override {
        form->SetBounds(40, 40, 300, 200);  // away from the display's centre, where the pointer rests
        BarrierExceptions().clear();
    }
    TToolbarButton* AddButton(int left, int group = 0) {
        auto* b = new TToolbarButton(form.get());
        b->SetParent(form.get());
        b->SetBounds(left, 10, 30, 30);
        b->SetGroupIndex(group);
        return b;
    }
    // A press and a release through the form's window, as the mouse would make them.
    void Press(TToolbarButton* b, int dx = 15, int dy = 15) {
        SendMessageW(form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(b->Left() + dx, b->Top() + dy));
    }
    void Release(TToolbarButton* b, int dx = 15, int dy = 15) {
        SendMessageW(form->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(b->Left() + dx, b->Top() + dy));
    }
    void ClickOn(TToolbarButton* b) {
        Press(b);
        Release(b);
    }
};

TEST_F(ButtonTest, AButtonOutsideAGroupIsNeverDown) {
    TToolbarButton* b = AddButton(10);
    b->SetDown(true);
    EXPECT_FALSE(b->Down());
    b->SetNumGlyphs(7);
    EXPECT_EQ(b->NumGlyphs(), 5);
    b->SetNumGlyphs(0);
    EXPECT_EQ(b->NumGlyphs(), 1);
}

TEST_F(ButtonTest, AGroupWithoutAllowAllUpKeepsOneButtonDown) {
    TToolbarButton* a = AddButton(10, 1);
    TToolbarButton* b = AddButton(50, 1);
    int clicks = 0;
    a->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    ClickOn(a);
    EXPECT_TRUE(a->Down());
    EXPECT_EQ(clicks, 1);
    ClickOn(a);  // clicking the down one keeps it down
    EXPECT_TRUE(a->Down());
    EXPECT_EQ(clicks, 2);
    ClickOn(b);
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_EQ(a->State(), bsUp);
    EXPECT_EQ(b->State(), bsExclusive);
    b->SetDown(false);  // not even through the property
    EXPECT_TRUE(b->Down());
}

TEST_F(ButtonTest, OnlyADownButtonHasADoubleClick) {
    TToolbarButton* a = AddButton(10, 4);
    a->SetAllowAllUp(true);
    int clicks = 0, doubles = 0;
    a->OnClick = [&](TObject*) { ++clicks; };
    a->OnDblClick = [&](TObject*) { ++doubles; };
    form->Show();
    ClickOn(a);  // goes down
    ASSERT_TRUE(a->Down());
    SendMessageW(form->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(25, 25));
    Release(a);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(a->Down());
    a->SetDown(false);
    ClickOn(a);
    a->SetDown(false);
    SendMessageW(form->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(25, 25));
    Release(a);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(clicks, 3);  // the second press of the pair clicked
}

// Alt and the letter after "&" click the button, whatever the script of that letter; a key that
// only shares a byte of the letter's encoding does not.
TEST_F(ButtonTest, TheCaptionsAcceleratorClicksTheButtonInAnyScript) {
    const struct {
        const char* caption;
        wchar_t key, other;
    } cases[] = {
        {"&Find", L'f', L'g'},
        {"\xD0\xA4&\xD0\xBE\xD1\x82\xD0\xBE", L'\x41E', L'\xD0'},  // "Ф&ото": Alt+О, not Alt+Ð
        {"&\xC3\x89t\xC3\xA9", L'\xE9', L'\xC3'},                       // "&Été": Alt+é, not Alt+Ã
        {"R&&D", L'd', L'd'},                                              // "&&" is a plain "&"
    };
    TToolbarButton* b = AddButton(10);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    for (const auto& c : cases) {
        b->SetCaption(c.caption);
        clicks = 0;
        SendMessageW(form->Handle(), WM_SYSCHAR, c.other, 0);
        EXPECT_EQ(clicks, 0) << c.caption;
        SendMessageW(form->Handle(), WM_SYSCHAR, c.key, 0);
        EXPECT_EQ(clicks, c.key == c.other ? 0 : 1) << c.caption;
    }
    b->SetCaption("&Find");
    b->SetDisplayMode(dmGlyphOnly);  // a hidden caption has no accelerator
    clicks = 0;
    SendMessageW(form->Handle(), WM_SYSCHAR, L'f', 0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, AllowAllUpLetsTheDownButtonGoUpAndSpreadsToTheGroup) {
    TToolbarButton* a = AddButton(10, 2);
    TToolbarButton* b = AddButton(50, 2);
    TToolbarButton* other = AddButton(90, 3);
    a->SetAllowAllUp(true);
    EXPECT_TRUE(b->AllowAllUp());
    EXPECT_FALSE(other->AllowAllUp());
    form->Show();
    ClickOn(b);
    EXPECT_TRUE(b->Down());
    ClickOn(b);
    EXPECT_FALSE(b->Down());
    EXPECT_FALSE(a->Down());
}

TEST_F(ButtonTest, APressOutsideTheButtonAfterPressingItDoesNotClick) {
    TToolbarButton* a = AddButton(10);
    int clicks = 0;
    a->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    Press(a);
    EXPECT_EQ(a->State(), bsDown);
    SendMessageW(form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 150));
    EXPECT_EQ(a->State(), bsUp);
    Release(a, 190, 140);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ButtonTest, TheMouseOverAButtonMakesItHotUntilItMovesElsewhere) {
    TManualTimerService timers;  // the hover check by timer is not wanted here
    ITimerService* before = SetTimerService(&timers);
    struct Restore {
        ITimerService* s;
        ~Restore() { SetTimerService(s); }
    } restore{before};
    // The real cursor is elsewhere: the hover timer's check must not interfere.
    auto oldProbe = TToolbarButton::SetCursorProbe([](POINT& p, HWND& under) {
        p = POINT{-1000, -1000};
        under = nullptr;
    });
    struct RestoreProbe {
        TToolbarButton::TCursorProbe p;
        ~RestoreProbe() { TToolbarButton::SetCursorProbe(std::move(p)); }
    } restoreProbe{std::move(oldProbe)};
    TToolbarButton* a = AddButton(10);
    TToolbarButton* b = AddButton(50);
    a->SetShowBorderWhenInactive(true);
    b->SetShowBorderWhenInactive(true);
    int enters = 0, exits = 0;
    a->OnMouseEnter = [&](TObject*) { ++enters; };
    a->OnMouseExit = [&](TObject*) { ++exits; };
    form->Show();
    SendMessageW(form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(TToolbarButton::HotButton(), a);
    EXPECT_EQ(a->State(), bsMouseIn);
    EXPECT_EQ(enters, 1);
    SendMessageW(form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(21, 21));
    EXPECT_EQ(enters, 1);  // once
    // Another button takes over: the first one leaves.
    SendMessageW(form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(60, 20));
    EXPECT_EQ(TToolbarButton::HotButton(), b);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(a->State(), bsUp);
    // A queued move over the bare form makes the hot button leave (the thread's hook sees it).
    PostMessageW(form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(200, 150));
    Application->ProcessMessages();
    EXPECT_EQ(TToolbarButton::HotButton(), nullptr);
    EXPECT_EQ(b->State(), bsUp);
    // A disabled button is never hot and shows its disabled state.
    a->SetEnabled(false);
    SendMessageW(form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(TToolbarButton::HotButton(), nullptr);
    EXPECT_EQ(a->State(), bsDisabled);
    a->SetEnabled(true);
    EXPECT_EQ(a->State(), bsUp);
}

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndMenu();
}

// Closes the menu the way a click on the button would: the press waits in the queue.
HWND pressTarget = nullptr;
LPARAM pressOnButton = 0, pressElsewhere = 0;
void CALLBACK CloseMenuByClicking(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    EndMenu();
    PostMessageW(pressTarget, WM_LBUTTONDOWN, MK_LBUTTON, pressOnButton);
    PostMessageW(pressTarget, WM_RBUTTONDOWN, MK_RBUTTON, pressElsewhere);
}

TEST_F(ButtonTest, TheClickThatClosesTheMenuDoesNotOpenItAgain) {
    TPopupMenu menu(form.get());
    auto* item = new TMenuItem(&menu);
    item->SetCaption("Favourite");
    menu.Items()->Add(item);
    int popups = 0, elsewhere = 0;
    menu.OnPopup = [&](TObject*) { ++popups; };
    TToolbarButton* b = AddButton(10);
    b->SetDropdownMenu(&menu);
    form->OnMouseDown = [&](TObject*, TMouseButton button, TShiftState, int, int) {
        if (button == TMouseButton::mbRight) ++elsewhere;
    };
    form->Show();
    pressTarget = form->Handle();
    pressOnButton = MAKELPARAM(b->Left() + 5, b->Top() + 5);
    pressElsewhere = MAKELPARAM(200, 150);
    SetTimer(nullptr, 0, 50, &CloseMenuByClicking);
    Press(b, 5, 5);
    Release(b, 5, 5);
    Application->ProcessMessages();
    EXPECT_EQ(popups, 1);     // the press over the button was dropped
    EXPECT_EQ(elsewhere, 1);  // the other one went back to the queue and arrived
    EXPECT_EQ(b->State(), bsUp);
}

TEST_F(ButtonTest, AComboOpensItsMenuFromTheArrowPartOnlyAndAPlainDropDownClicksFirst) {
    TPopupMenu menu(form.get());
    auto* item = new TMenuItem(&menu);
    item->SetCaption("Favourite");
    menu.Items()->Add(item);
    int popups = 0, clicks = 0;
    menu.OnPopup = [&](TObject*) { ++popups; };
    TToolbarButton* combo = AddButton(10);
    combo->SetWidth(40);
    combo->SetDropdownMenu(&menu);
    combo->SetDropdownCombo(true);
    combo->OnClick = [&](TObject*) { ++clicks; };
    form->Show();

    SetTimer(nullptr, 0, 50, &CloseMenu);
    Press(combo, 35, 15);  // the menu runs and closes within the press
    Release(combo, 35, 15);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(menu.PopupComponent(), combo);
    EXPECT_EQ(combo->State(), bsUp);

    ClickOn(combo);  // the main part
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(clicks, 1);

    combo->SetDropdownCombo(false);  // a plain drop-down: OnClick, then the menu
    SetTimer(nullptr, 0, 50, &CloseMenu);
    Press(combo, 5, 5);
    Release(combo, 5, 5);
    EXPECT_EQ(popups, 2);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, ARepeatingButtonClicksAtOnceThenAfterTheDelayThenAtTheInterval) {
    TManualTimerService timers;
    ITimerService* before = SetTimerService(&timers);
    struct Restore {
        ITimerService* s;
        ~Restore() { SetTimerService(s); }
    } restore{before};
    {
        TToolbarButton* b = AddButton(10);
        b->SetRepeating(true);
        int clicks = 0;
        b->OnClick = [&](TObject*) { ++clicks; };
        form->Show();
        // The mouse stays over the button while it is held.
        POINT centre = form->ClientToScreen(POINT{b->Left() + 15, b->Top() + 15});
        HWND formWnd = form->Handle();
        auto oldProbe = TToolbarButton::SetCursorProbe([&](POINT& p, HWND& under) {
            p = centre;
            under = formWnd;
        });
        struct RestoreProbe {
            TToolbarButton::TCursorProbe p;
            ~RestoreProbe() { TToolbarButton::SetCursorProbe(std::move(p)); }
        } restoreProbe{std::move(oldProbe)};

        Press(b);
        EXPECT_EQ(clicks, 1);  // at 0 ms
        auto running = [&] {
            std::uintptr_t id = 0;
            for (std::uintptr_t t : timers.Running())
                if (timers.Interval(t) == 400 || timers.Interval(t) == 100) id = t;
            return id;
        };
        std::uintptr_t t = running();
        ASSERT_NE(t, 0u);
        EXPECT_EQ(timers.Interval(t), 400u);
        timers.Fire(t);
        EXPECT_EQ(clicks, 2);  // at 400 ms
        t = running();
        ASSERT_NE(t, 0u);
        EXPECT_EQ(timers.Interval(t), 100u);
        timers.Fire(t);
        timers.Fire(running());
        EXPECT_EQ(clicks, 4);  // 500, 600 ms
        Release(b);
        EXPECT_EQ(clicks, 4);  // the release of a repeating button does not click
        EXPECT_EQ(running(), 0u);
        delete b;
    }
    form.reset();
}

}  // namespace
