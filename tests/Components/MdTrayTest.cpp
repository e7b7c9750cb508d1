// The message-hook component and the tray icon on a real form: messages reach the components
// through the subclassed window before the form, the icon's shell calls are recorded through
// the replaceable shell call (one test makes the real call), and the icon follows its window.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Components/MdTray.h"
#include "Platform/Application.h"
#include "Platform/Forms.h"
#include "Platform/Menus.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

struct NotifyCall {
    DWORD message;
    DWORD cbSize;
    HWND wnd;
    UINT id;
    UINT flags;
    UINT callback;
    HICON icon;
    std::wstring tip;
};

// Records what each component sees, into a log shared with the form.
class LoggingComponent : public TmdMsgComponent {
public:
    LoggingComponent(TComponent* owner, std::string label, std::vector<std::string>& log)
        : TmdMsgComponent(owner), label_(std::move(label)), log_(log) {}
    void Dispatch(TMessage& m) override {
        if (m.Msg != watched) return;
        log_.push_back(label_ + ":" + std::to_string(m.Result));
        if (throws) throw std::runtime_error("handler failed");
        m.Result += 10;
    }
    UINT watched = WM_APP + 7;
    bool throws = false;

private:
    std::string label_;
    std::vector<std::string>& log_;
};

// A pop-up menu that records where it would pop up instead of running a modal menu.
class RecordingPopup : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    void Popup(int x, int y) override {
        shown.push_back(POINT{x, y});
        componentAtPopup = PopupComponent();
    }
    std::vector<POINT> shown;
    TComponent* componentAtPopup = nullptr;
};

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = SetShellNotifyIconFunc([this](DWORD message, NOTIFYICONDATAW& d) {
            calls.push_back({message, d.cbSize, d.hWnd, d.uID, d.uFlags, d.uCallbackMessage, d.hIcon, d.szTip});
            return answer;
        });
        form->SetBounds(50, 50, 300, 200);
    }
    void TearDown() override {
        form.reset();
        SetShellNotifyIconFunc(saved_);
    }

    // A tray on the form with an icon of its own, not yet shown.
    TmdTray* MakeTray() {
        auto* tray = new TmdTray(form.get());
        tray->Icon().SetHandle(LoadIconW(nullptr, IDI_APPLICATION));
        return tray;
    }
    // The form's own message method logs the watched message after the components.
    void LogFormMessages(UINT msg) {
        TWndMethod previous = form->WindowProc();
        form->SetWindowProc([this, previous, msg](TMessage& m) {
            if (m.Msg == msg) log.push_back("form:" + std::to_string(m.Result));
            previous(m);
        });
    }
    std::vector<NotifyCall> CallsOf(DWORD message) const {
        std::vector<NotifyCall> out;
        for (const auto& c : calls)
            if (c.message == message) out.push_back(c);
        return out;
    }

    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    std::vector<NotifyCall> calls;
    std::vector<std::string> log;
    BOOL answer = TRUE;

private:
    TShellNotifyIconFunc saved_;
};

// ---- the message hook -----------------------------------------------------------------------

TEST_F(TrayTest, TwoComponentsSeeEachMessageBeforeTheFormInCreationOrder) {
    auto* first = new LoggingComponent(form.get(), "first", log);
    auto* second = new LoggingComponent(form.get(), "second", log);
    LogFormMessages(WM_APP + 7);
    HWND wnd = form->Handle();
    first->SetHookedWindow(wnd);
    second->SetHookedWindow(wnd);

    SendMessageW(wnd, WM_APP + 7, 0, 0);

    // Each sees the result the one before left; the form's own procedure comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"first:0", "second:10", "form:0"}));
    // One subclass, two records.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)), MsgHookWndProc());
    EXPECT_EQ(MsgHookRecordCount(wnd), 2);

    // An unhooked component no longer sees anything; the other still does.
    first->UnhookWindow(wnd);
    log.clear();
    SendMessageW(wnd, WM_APP + 7, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"second:0", "form:0"}));
    EXPECT_EQ(MsgHookLiveCount(wnd), 1);
}

TEST_F(TrayTest, AFailingComponentDoesNotStopTheMessage) {
    auto* first = new LoggingComponent(form.get(), "first", log);
    auto* second = new LoggingComponent(form.get(), "second", log);
    first->throws = true;
    LogFormMessages(WM_APP + 7);
    first->SetHookedWindow(form->Handle());
    second->SetHookedWindow(form->Handle());
    BarrierExceptions().clear();

    SendMessageW(form->Handle(), WM_APP + 7, 0, 0);

    EXPECT_EQ(log, (std::vector<std::string>{"first:0", "second:0", "form:0"}));
    ASSERT_EQ(BarrierExceptions().size(), 1u);
    BarrierExceptions().clear();
}

// Someone else subclasses the window over ours; a component that hooks it afterwards must not
// subclass it a second time, or that other procedure would hand every message back to ours for
// ever.
LRESULT CALLBACK ForeignProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
WNDPROC foreignPrevious = nullptr;
int foreignSeen = 0;
LRESULT CALLBACK ForeignProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_APP + 7) ++foreignSeen;
    return CallWindowProcW(foreignPrevious, wnd, msg, wParam, lParam);
}

TEST_F(TrayTest, ASubclassOverOursIsNotLoopedThrough) {
    auto* first = new LoggingComponent(form.get(), "first", log);
    auto* second = new LoggingComponent(form.get(), "second", log);
    HWND wnd = form->Handle();
    first->SetHookedWindow(wnd);
    foreignSeen = 0;
    foreignPrevious = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForeignProc)));
    second->SetHookedWindow(wnd);

    SendMessageW(wnd, WM_APP + 7, 0, 0);

    EXPECT_EQ(foreignSeen, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"first:0", "second:10"}));
}

TEST_F(TrayTest, RecordsGoWithTheirWindowAndAFormComponentFollowsTheFormsNewWindow) {
    auto* c = new LoggingComponent(form.get(), "c", log);
    HWND old = form->Handle();
    c->SetHookedWindow(old);

    form->SetBorderStyle(TFormBorderStyle::bsDialog);  // a new window
    HWND now = form->Handle();
    ASSERT_NE(now, old);

    EXPECT_EQ(MsgHookRecordCount(old), 0);
    EXPECT_EQ(c->HookedWindow(), now);
    SendMessageW(now, WM_APP + 7, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"c:0"}));
    // The class library still knows its window.
    EXPECT_EQ(TWinControl::FromHandle(now), form.get());
}

TEST_F(TrayTest, WhileLoadingTheWindowIsOnlyRecordedUntilLoaded) {
    auto* c = new LoggingComponent(form.get(), "c", log);
    HWND wnd = form->Handle();
    WNDPROC own = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC));
    c->BeginLoad();
    c->SetHookedWindow(wnd);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)), own);
    EXPECT_EQ(MsgHookRecordCount(wnd), 0);

    c->Loaded();
    SendMessageW(wnd, WM_APP + 7, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"c:0"}));
}

// ---- the tray icon ------------------------------------------------------------------------------

struct TipCase {
    std::wstring tip;
    bool tipFlag;
    std::wstring shown;
};

TEST_F(TrayTest, TheTipIsCutTo63CharactersAndAnEmptyTipSendsNoTipFlag) {
    const std::wstring seventy(70, L'x');
    const std::wstring emoji = L"\U0001F600";  // two UTF-16 units
    const TipCase cases[] = {
        {seventy, true, seventy.substr(0, 63)},
        {L"", false, L""},
        {L"Raruzur Uvizeda", true, L"Raruzur Uvizeda"},
        {std::wstring(63, L'y'), true, std::wstring(63, L'y')},
        {std::wstring(62, L'z') + emoji, true, std::wstring(62, L'z')},  // never half a pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.tip));
        calls.clear();
        auto tray = std::unique_ptr<TmdTray>(MakeTray());
        tray->SetTip(WideToUtf8(c.tip));
        tray->SetActive(true);

        auto adds = CallsOf(NIM_ADD);
        ASSERT_EQ(adds.size(), 1u);
        EXPECT_EQ(adds[0].cbSize, static_cast<DWORD>(NOTIFYICONDATAW_V1_SIZE));
        EXPECT_EQ(adds[0].wnd, form->Handle());
        EXPECT_EQ(adds[0].id, 1u);
        EXPECT_EQ(adds[0].callback, 10124u);
        EXPECT_EQ(adds[0].icon, tray->Icon().Handle());
        EXPECT_EQ(adds[0].flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | (c.tipFlag ? NIF_TIP : 0)));
        EXPECT_EQ(adds[0].tip, c.shown);
        EXPECT_EQ(tray->Tip(), WideToUtf8(c.shown));

        // Modifying sends the same.
        tray->UpdateIcon();  // nothing changed: no call
        EXPECT_TRUE(CallsOf(NIM_MODIFY).empty());
        tray->SetTip(WideToUtf8(c.tip));
        auto mods = CallsOf(NIM_MODIFY);
        ASSERT_EQ(mods.size(), 1u);
        EXPECT_EQ(mods[0].flags, adds[0].flags);
        EXPECT_EQ(mods[0].tip, c.shown);
    }
}

TEST_F(TrayTest, ATipSetWhileTheIconWasNotShownReachesItWhenAdded) {
    auto* tray = MakeTray();
    tray->SetName("Tray");
    tray->SetTip("Raruzur Uvizeda");  // not shown yet: nothing sent
    EXPECT_TRUE(calls.empty());

    tray->Loaded();
    auto adds = CallsOf(NIM_ADD);
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_TRUE(adds[0].flags & NIF_TIP);
    EXPECT_EQ(adds[0].tip, L"Raruzur Uvizeda");
}

TEST_F(TrayTest, AnIconAddedAtLoadingWhileSetInactiveStillTakesLaterTips) {
    // The main window's order: inactive, loaded (which adds the icon), then the tip.
    auto* tray = MakeTray();
    tray->SetName("Tray");
    tray->SetActive(false);
    tray->Loaded();
    ASSERT_EQ(CallsOf(NIM_ADD).size(), 1u);
    EXPECT_EQ(CallsOf(NIM_ADD)[0].tip, L"Tray");  // the name until a tip is set

    tray->SetTip("Raruzur Uvizeda");
    auto mods = CallsOf(NIM_MODIFY);
    ASSERT_EQ(mods.size(), 1u);
    EXPECT_EQ(mods[0].tip, L"Raruzur Uvizeda");
    EXPECT_TRUE(mods[0].flags & NIF_TIP);
}

TEST_F(TrayTest, TheNameIsTheTipUntilATipIsSet) {
    auto tray = std::make_unique<TmdTray>(form.get());
    tray->SetName("Tray");
    EXPECT_EQ(tray->Tip(), "Tray");
    tray->SetName(std::string(80, 'n'));
    EXPECT_EQ(tray->Tip(), std::string(63, 'n'));
    tray->SetTip("Hint");
    tray->SetName("Other");
    EXPECT_EQ(tray->Tip(), "Hint");
    EXPECT_EQ(tray->Name(), "Other");
}

TEST_F(TrayTest, WithoutAnIconNothingIsAdded) {
    struct Case {
        const char* what;
        int index;
        bool clearNames;
    };
    // The test program has no icon resources at all, so "MAINICON" at index 0 finds nothing too.
    const Case cases[] = {{"index beyond the names", 1, false}, {"negative index", -1, false},
                          {"no names", 0, true}, {"name without a resource", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        auto tray = std::make_unique<TmdTray>(form.get());
        ASSERT_EQ(tray->IconResources().Count(), 1);
        EXPECT_EQ(tray->IconResources()[0], "MAINICON");
        if (c.clearNames) tray->IconResources().Clear();
        tray->SetIconIndex(c.index);
        tray->SetActive(true);
        EXPECT_TRUE(calls.empty());
        EXPECT_FALSE(tray->Active());
        EXPECT_FALSE(tray->Shown());
    }
}

TEST_F(TrayTest, ActiveReadsFalseUntilTheIconIsAdded) {
    auto* tray = new TmdTray(form.get());
    EXPECT_FALSE(tray->Active());  // stored True, but never added
    tray->SetTip("tip");            // inactive: nothing sent
    tray->Icon().SetHandle(LoadIconW(nullptr, IDI_APPLICATION));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(tray->Active());

    tray->SetActive(true);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_TRUE(tray->Active());
    EXPECT_TRUE(tray->Shown());
    // The hooked window is the owner form's.
    EXPECT_EQ(tray->HookedWindow(), form->Handle());

    tray->SetActive(false);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_FALSE(tray->Active());
    EXPECT_FALSE(tray->Shown());
}

TEST_F(TrayTest, TheIconChangesAreSentWhileShown) {
    auto* tray = MakeTray();
    tray->SetActive(true);
    calls.clear();
    tray->Icon().SetHandle(LoadIconW(nullptr, IDI_WARNING));
    ASSERT_EQ(CallsOf(NIM_MODIFY).size(), 1u);
    EXPECT_EQ(CallsOf(NIM_MODIFY)[0].icon, tray->Icon().Handle());
    // The index only counts without an icon of its own.
    tray->SetIconIndex(3);
    EXPECT_EQ(CallsOf(NIM_MODIFY).size(), 1u);
}

TEST_F(TrayTest, DestructionRemovesTheIcon) {
    auto* tray = MakeTray();
    tray->SetActive(true);
    HWND wnd = form->Handle();
    calls.clear();
    delete tray;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(calls[0].wnd, wnd);
    EXPECT_EQ(calls[0].id, 1u);

    // Freeing the form frees its tray: the icon goes once.
    MakeTray()->SetActive(true);
    calls.clear();
    form.reset();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_DELETE));
}

TEST_F(TrayTest, TheIconFollowsTheFormToItsNewWindow) {
    auto* tray = MakeTray();
    int clicks = 0;
    tray->SimpleFunction = [&](TObject*) { ++clicks; };
    tray->SetActive(true);
    HWND old = form->Handle();
    calls.clear();

    form->SetBorderStyle(TFormBorderStyle::bsSingle);
    HWND now = form->Handle();
    ASSERT_NE(now, old);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(calls[0].wnd, old);
    EXPECT_EQ(calls[1].message, static_cast<DWORD>(NIM_ADD));
    EXPECT_EQ(calls[1].wnd, now);

    SendMessageW(now, WM_TRAYICON, TrayIconId, WM_LBUTTONDOWN);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TrayTest, TheIconsMouseMessagesFireTheEvents) {
    struct Case {
        LPARAM mouse;
        std::vector<std::string> fired;
        LRESULT result;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, {"simple"}, 1},
        {WM_LBUTTONDBLCLK, {"default"}, 1},
        {WM_RBUTTONDOWN, {"menu", "popup"}, 1},
        {WM_MOUSEMOVE, {}, 0},
        {WM_RBUTTONUP, {}, 0},
    };
    auto* tray = MakeTray();
    auto* menu = new RecordingPopup(form.get());
    tray->SetPopupMenu(menu);
    std::vector<std::string> fired;
    tray->SimpleFunction = [&](TObject* s) { fired.push_back(s == tray ? "simple" : "?"); };
    tray->DefaultFunction = [&](TObject* s) { fired.push_back(s == tray ? "default" : "?"); };
    tray->ShowMenu = [&](TObject* s) { fired.push_back(s == tray ? "menu" : "?"); };
    tray->SetActive(true);
    HWND wnd = form->Handle();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.mouse);
        // Through the window, as the shell sends it.
        fired.clear();
        menu->shown.clear();
        SendMessageW(wnd, WM_TRAYICON, TrayIconId, c.mouse);
        if (!menu->shown.empty()) fired.push_back("popup");
        EXPECT_EQ(fired, c.fired);
        // The component's own result.
        fired.clear();
        TMessage m{WM_TRAYICON, TrayIconId, c.mouse, 0};
        tray->Dispatch(m);
        EXPECT_EQ(m.Result, c.result);
    }

    // The menu pops up at the cursor, for the tray.
    menu->shown.clear();
    SendMessageW(wnd, WM_TRAYICON, TrayIconId, WM_RBUTTONDOWN);
    POINT cursor{};
    GetCursorPos(&cursor);
    ASSERT_EQ(menu->shown.size(), 1u);
    EXPECT_EQ(menu->shown[0].x, cursor.x);
    EXPECT_EQ(menu->shown[0].y, cursor.y);
    EXPECT_EQ(menu->componentAtPopup, tray);

    // Without its automatic pop-up the menu stays shut; ShowMenu still runs.
    menu->SetAutoPopup(false);
    menu->shown.clear();
    fired.clear();
    SendMessageW(wnd, WM_TRAYICON, TrayIconId, WM_RBUTTONDOWN);
    EXPECT_TRUE(menu->shown.empty());
    EXPECT_EQ(fired, (std::vector<std::string>{"menu"}));
}

TEST_F(TrayTest, AFreedPopupMenuIsCleared) {
    auto* tray = MakeTray();
    auto* menu = new RecordingPopup(form.get());
    tray->SetPopupMenu(menu);
    tray->SetActive(true);
    delete menu;
    EXPECT_EQ(tray->PopupMenu(), nullptr);
    // A right click afterwards only runs the event.
    int shows = 0;
    tray->ShowMenu = [&](TObject*) { ++shows; };
    SendMessageW(form->Handle(), WM_TRAYICON, TrayIconId, WM_RBUTTONDOWN);
    EXPECT_EQ(shows, 1);
}

// The shell's own call. Wine's notification area lives in its explorer: the icon is added when
// that is running and the call fails cleanly otherwise; either way removing works and the
// window's callback still reaches the tray.
TEST_F(TrayTest, TheRealShellCallAddsAndRemovesTheIcon) {
    SetShellNotifyIconFunc({});
    auto* tray = MakeTray();
    tray->SetTip("Glimmora test icon");
    tray->SetActive(true);
    bool shown = tray->Shown();
    if (FindWindowW(L"Shell_TrayWnd", nullptr)) {
        EXPECT_TRUE(shown);
    }
    // A second modify of a shown icon is accepted by the shell.
    if (shown) {
        NOTIFYICONDATAW d = tray->IconData();
        EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &d));
    }
    tray->SetActive(false);
    EXPECT_FALSE(tray->Shown());
    if (shown) {
        // Gone: deleting it again fails.
        NOTIFYICONDATAW d = tray->IconData();
        EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &d));
    }
    RecordProperty("shown", shown ? "yes" : "no");
    std::printf("real notification icon shown: %s\n", shown ? "yes" : "no");
}

}  // namespace

// Run by hand to look at the icon: shows the program's icon in the notification area for a few
// seconds (take a screenshot meanwhile).
TEST(TrayShowcase, DISABLED_IconInTheNotificationArea) {
    HMODULE exe = LoadLibraryExW(L"glimmora.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    TForm form(nullptr);
    auto* tray = new TmdTray(&form);
    tray->SetName("Tray");
    if (exe)
        tray->Icon().SetHandle(static_cast<HICON>(LoadImageW(exe, L"MAINICON", IMAGE_ICON, 16, 16, 0)));
    else
        tray->Icon().SetHandle(LoadIconW(nullptr, IDI_APPLICATION));
    tray->SetTip("Raruzur Uvizeda");
    tray->Loaded();
    EXPECT_TRUE(tray->Shown());
    for (int i = 0; i < 60; ++i) {
        Application->ProcessMessages();
        Sleep(100);
    }
    if (exe) FreeLibrary(exe);
}
