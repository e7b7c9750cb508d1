// Docks and toolbars on a real form: arrangement, floating and docking again, the drag loop fed
// with queued mouse messages, the close button, and positions saved to the registry and
// restored into a fresh form.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "Components/TBButton.h"
#include "Components/TBToolbar.h"
#include "Platform/Application.h"
#include "Platform/Registry.h"
#include "support/DibSurface.h"
#include "support/TestSupport.h"

namespace {

// Builds a 500 by 400 form with one dock on each side, for the tests to add toolbars to; the form
// is held by a unique_ptr, so it is destroyed when a DockedForm leaves scope and each test starts
// on a new one.
struct DockedForm {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    // Plain pointers to the four docks made in the constructor, each created with the form as
    // owner and parent; the struct never deletes them itself.
    TDock* top;
    TDock* bottom;
    TDock* left;
    TDock* right;

    DockedForm() {
        form->SetBounds(100, 100, 500, 400);
        // The names given here are what saved positions use to refer to a dock, as the "DockedTo"
        // value "dockBottom" in the position tests shows.
        top = AddDock("dockTop", dpTop);
        bottom = AddDock("dockBottom", dpBottom);
        left = AddDock("dockLeft", dpLeft);
        right = AddDock("dockRight", dpRight);
    }
    // Sets the name and the side before the parent, so the dock already knows its side when it
    // joins the form.
    TDock* AddDock(const std::string& name, TDockPosition p) {
        auto* d = new TDock(form.get());
        d->SetName(name);
        d->SetPosition(p);
        d->SetParent(form.get());
        return d;
    }
    // Adds a toolbar with `buttons` buttons of 23 by 22 pixels, the size all the expected widths
    // and heights below are built from. Hide-when-inactive is switched off so a floating toolbar
    // stays visible while another program is active; the one test that needs it switches it back
    // on. The buttons are parented to the bar before the bar goes into `where`.
    TToolbar* AddToolbar(const std::string& name, int buttons, TWinControl* where) {
        auto* bar = new TToolbar(form.get());
        bar->SetName(name);
        bar->SetCaption(name);
        bar->SetHideWhenInactive(false);
        for (int i = 0; i < buttons; ++i) {
            auto* b = new TToolbarButton(form.get());
            b->SetBounds(0, 0, 23, 22);
            b->SetParent(bar);
        }
        bar->SetParent(where);
        return bar;
    }
    // Handles the messages that showing queues, so layout and painting are done before a test
    // checks anything.
    void Show() {
        form->Show();
        Application->ProcessMessages();
    }
};

// Window rectangle in screen coordinates, frame included; the zero-initialised rectangle is
// returned as it is if GetWindowRect fails.
RECT ScreenRect(TWinControl* c) {
    RECT r{};
    GetWindowRect(c->Handle(), &r);
    return r;
}

// Two toolbars on the top dock: the first sits at x 0 and the second starts where the first ends,
// on one row of 26 pixels.
TEST(Dock, ToolbarsOnATopDockSitSideBySideAndSizeTheDock) {
    DockedForm f;
    TToolbar* a = f.AddToolbar("tbMain", 2, f.top);
    TToolbar* b = f.AddToolbar("tbImage", 3, f.top);
    f.Show();
    EXPECT_EQ(a->Left(), 0);
    // 46 pixels of buttons, 2 pixels of border on each side and 9 for the handle: 46 + 4 + 9 = 59.
    EXPECT_EQ(a->Width(), 2 * 23 + 2 + 2 + 9);  // borders and the drag handle
    // The 22-pixel buttons plus 2 pixels of border at top and bottom.
    EXPECT_EQ(a->Height(), 26);
    // The second bar starts at x 59, and its DockPos, the offset along the dock, is the same
    // value.
    EXPECT_EQ(b->Left(), a->Width());
    EXPECT_EQ(b->DockPos(), a->Width());
    // The top dock takes the height of its one row; the bottom dock, with nothing on it, has no
    // height.
    EXPECT_EQ(f.top->Height(), 26);
    EXPECT_EQ(f.bottom->Height(), 0);
    // The buttons lie after the handle, inside the client area.
    RECT client{};
    // The client area is exactly the two buttons, 46 by 22, so the borders and the handle lie in
    // the non-client frame.
    GetClientRect(a->Handle(), &client);
    EXPECT_EQ(client.right, 46);
    EXPECT_EQ(client.bottom, 22);

    // A hidden toolbar leaves the dock; its row goes when it held nothing else.
    b->SetDockRow(1);
    // A second row doubles the dock: 2 * 26 = 52.
    EXPECT_EQ(f.top->Height(), 52);
    // Hidden, the bar no longer counts in the layout, row 1 is empty and goes, and the dock falls
    // back to 26; shown again, row 1 comes back.
    b->Hide();
    EXPECT_EQ(f.top->Height(), 26);
    b->Show();
    EXPECT_EQ(f.top->Height(), 52);
}

// On a side dock the roles swap: the bar is as wide as a button plus borders, and its length is 3
// * 22 + 4 + 9 = 79.
TEST(Dock, ALeftDockStacksItsToolbarsVertically) {
    DockedForm f;
    TToolbar* a = f.AddToolbar("tbSorter", 3, f.left);
    f.Show();
    EXPECT_EQ(a->Width(), 23 + 4);  // the row is as wide as the widest button
    EXPECT_EQ(a->Height(), 3 * 22 + 2 + 2 + 9);
    EXPECT_EQ(f.left->Width(), 27);
}

// Floating a docked toolbar and docking it again on another dock: OnDockChanged fires once for the
// float, the dock it left shrinks to 0, and the floating carrier window is owned by the form.
TEST(Dock, AToolbarFloatsOnItsFormAndDocksAgain) {
    DockedForm f;
    TToolbar* a = f.AddToolbar("tbMain", 3, f.top);
    f.Show();
    int changes = 0;
    a->OnDockChanged = [&](TObject*) { ++changes; };
    // The floating position is set before the toolbar leaves the dock, so the carrier opens at
    // (300, 250) on the screen.
    a->SetFloatingPosition(POINT{300, 250});
    a->SetDockedTo(nullptr);
    Application->ProcessMessages();
    ASSERT_TRUE(a->Floating());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.top->Height(), 0);
    EXPECT_TRUE(f.top->DockList().empty());
    HWND carrier = a->FloatingParent()->Handle();
    EXPECT_TRUE(IsWindowVisible(carrier));
    // The carrier's owner is the form, which keeps it above the form and ties its visibility to
    // the form's.
    EXPECT_EQ(GetWindow(carrier, GW_OWNER), f.form->Handle());
    RECT r = ScreenRect(a);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 250);
    SIZE floating = a->FloatingSize();
    // Only the widths are compared: the toolbar's window is as wide as its stored floating size.
    EXPECT_EQ(r.right - r.left, floating.cx);

    // Docking again reparents the toolbar to the bottom dock, which grows to one row of 26.
    a->SetDockedTo(f.bottom);
    EXPECT_FALSE(a->Floating());
    EXPECT_EQ(a->Parent(), f.bottom);
    EXPECT_EQ(f.bottom->Height(), 26);
    EXPECT_FALSE(IsWindow(carrier));  // the carrier went with the floating
}

// Hiding the form hides the floating carrier and showing the form shows it again; hiding the
// toolbar itself hides the carrier as well.
TEST(Dock, AFloatingToolbarHidesAndShowsWithItsForm) {
    DockedForm f;
    TToolbar* a = f.AddToolbar("tbMain", 2, f.top);
    f.Show();
    a->SetFloatingPosition(POINT{300, 300});
    a->SetDockedTo(nullptr);
    HWND carrier = a->FloatingParent()->Handle();
    ASSERT_TRUE(IsWindowVisible(carrier));
    f.form->Hide();
    EXPECT_FALSE(IsWindowVisible(carrier));
    f.form->Show();
    EXPECT_TRUE(IsWindowVisible(carrier));
    a->Hide();
    EXPECT_FALSE(IsWindowVisible(carrier));
    a->Show();
    EXPECT_TRUE(IsWindowVisible(carrier));
}

// Alt+letter sent to the form as WM_SYSCHAR reaches the button whose caption has that letter
// marked with '&', on a docked toolbar as well as on a floating one; each key clicks only its own
// button.
TEST(Dock, AltKeysOfTheFormReachTheButtonsOfItsFloatingToolbars) {
    DockedForm f;
    TToolbar* docked = f.AddToolbar("tbMain", 1, f.top);
    TToolbar* floating = f.AddToolbar("tbImage", 1, f.top);
    auto* first = static_cast<TToolbarButton*>(docked->Controls(0));
    auto* second = static_cast<TToolbarButton*>(floating->Controls(0));
    first->SetCaption("&Docked");
    second->SetCaption("&Floating");
    int firstClicks = 0, secondClicks = 0;
    first->OnClick = [&](TObject*) { ++firstClicks; };
    second->OnClick = [&](TObject*) { ++secondClicks; };
    f.Show();
    floating->SetFloatingPosition(POINT{300, 300});
    floating->SetDockedTo(nullptr);
    ASSERT_TRUE(floating->Floating());
    // 'f' matches "&Floating", the button on the floating toolbar, so only that button's click
    // handler runs.
    SendMessageW(f.form->Handle(), WM_SYSCHAR, 'f', 0);
    EXPECT_EQ(secondClicks, 1);
    SendMessageW(f.form->Handle(), WM_SYSCHAR, 'd', 0);
    EXPECT_EQ(firstClicks, 1);
    EXPECT_EQ(secondClicks, 1);
    // A floating toolbar that was closed takes no keys.
    floating->Hide();
    // With its toolbar hidden, 'f' no longer reaches the button, and the count stays at 1.
    SendMessageW(f.form->Handle(), WM_SYSCHAR, 'f', 0);
    EXPECT_EQ(secondClicks, 1);
}

// Counts the messages of one kind queued for one window. Each one taken off the queue is posted
// back with wParam and lParam 0, so only the number survives and the copies go to the end of the
// queue.
int PendingMessages(HWND wnd, UINT msg) {
    // Takes them all off the queue to count them, then posts them back.
    int n = 0;
    MSG m;
    while (PeekMessageW(&m, wnd, msg, msg, PM_REMOVE)) ++n;
    for (int i = 0; i < n; ++i) PostMessageW(wnd, msg, 0, 0);
    return n;
}

// Changing the caption, the close button and the caption again on a floating toolbar asks for a
// frame redraw three times, yet only one redraw message is queued for its window; handling the
// queue removes it.
TEST(Dock, FrameRepaintsOfAFloatingToolbarAreDeferredAndNeverPileUp) {
    // The message number the toolbar posts to itself to ask for its frame to be redrawn.
    constexpr UINT RedrawFrameMessage = 6063;
    DockedForm f;
    TToolbar* a = f.AddToolbar("tbMain", 2, f.top);
    f.Show();
    a->SetFloatingPosition(POINT{300, 300});
    a->SetDockedTo(nullptr);
    // Handles anything the float itself queued, so the count starts from 0.
    Application->ProcessMessages();
    HWND wnd = a->Handle();
    ASSERT_EQ(PendingMessages(wnd, RedrawFrameMessage), 0);
    a->SetCaption("Images");
    a->SetCloseButton(false);
    a->SetCaption("Pictures");
    EXPECT_EQ(PendingMessages(wnd, RedrawFrameMessage), 1);
    // The frame is drawn when the queue comes to the request.
    Application->ProcessMessages();
    EXPECT_EQ(PendingMessages(wnd, RedrawFrameMessage), 0);
}

// Activating the carrier of a hidden floating toolbar must not leave activation on an invisible
// window: the form's OnActivate fires.
TEST(Dock, AHiddenFloatingWindowThatGetsActivatedPassesTheActivationOn) {
    DockedForm f;
    TToolbar* a = f.AddToolbar("tbMain", 2, f.top);
    f.Show();
    a->SetFloatingPosition(POINT{300, 300});
    a->SetDockedTo(nullptr);
    HWND carrier = a->FloatingParent()->Handle();
    a->Hide();
    ASSERT_FALSE(IsWindowVisible(carrier));
    // Counted as it happens: other programs on the display may take the activation afterwards,
    // and give it back to the form (a second activation) before the call returns.
    int formActivations = 0;
    f.form->OnActivate = [&](TObject*) { ++formActivations; };
    SetActiveWindow(carrier);
    // At least once, not exactly once, since the form may be activated again before
    // SetActiveWindow returns.
    EXPECT_GE(formActivations, 1);
}

// Escape handed to the floating carrier as a dialog key is taken (Perform returns 1) and activates
// the form that owns the carrier, even while another form is active.
TEST(Dock, EscapeOnAFloatingWindowActivatesItsForm) {
    DockedForm f;
    TToolbar* a = f.AddToolbar("tbMain", 1, f.top);
    f.Show();
    a->SetFloatingPosition(POINT{300, 300});
    a->SetDockedTo(nullptr);
    TFloatingWindowParent* carrier = a->FloatingParent();
    // Another form holds the activation; Escape in the floating window gives it back to its own
    // (counted as it happens: other programs on the display may take the activation afterwards).
    TForm other(nullptr);
    other.SetBounds(50, 50, 200, 100);
    other.Show();
    SetActiveWindow(other.Handle());
    int formActivations = 0;
    f.form->OnActivate = [&](TObject*) { ++formActivations; };
    EXPECT_EQ(carrier->Perform(CM_DIALOGKEY, VK_ESCAPE, 0), 1);
    EXPECT_EQ(formActivations, 1);
}

// A background picture set on the left dock is tiled from the form's client origin, so the dock
// and the toolbar on it continue one pattern with no seam; with transparency on, the colour of the
// tile's bottom-left pixel shows the dock's colour instead.
TEST(Dock, TheBackgroundIsTiledFromTheFormsOriginOverDocksAndToolbars) {
    DockedForm f;
    TToolbar* a = f.AddToolbar("tbMain", 2, f.left);
    f.AddToolbar("tbImage", 2, f.top);
    f.Show();
    // A 3 x 3 picture: red, except green at (1, 0) and magenta at the bottom left.
    TBitmap tile;
    tile.SetPixelFormat(pf32bit);
    tile.SetSize(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) SetPixelV(tile.DC(), x, y, RGB(200, 0, 0));
    SetPixelV(tile.DC(), 1, 0, RGB(0, 200, 0));
    SetPixelV(tile.DC(), 0, 2, RGB(255, 0, 255));
    // Finishes the batched GDI drawing before the bitmap is handed to the dock.
    GdiFlush();
    f.left->SetBackground(tile);
    // The colour expected at form-client point (px, py). ((p % 3) + 3) % 3 keeps the tile index in
    // 0..2 for negative points too: for p = -1, -1 % 3 is -1, plus 3 is 2, so the pixel comes from
    // column 2.
    auto expected = [](int px, int py) {
        int x = ((px % 3) + 3) % 3, y = ((py % 3) + 3) % 3;
        if (x == 1 && y == 0) return RGB(0, 200, 0);
        if (x == 0 && y == 2) return RGB(255, 0, 255);
        return RGB(200, 0, 0);
    };
    DibSurface dock(f.left->Width(), f.left->Height());
    // WM_PRINTCLIENT has the dock paint its client area into the memory DIB, which can then be
    // read pixel by pixel.
    f.left->Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dock.dc()), PRF_CLIENT);
    // The dock's top inside the form turns its rows into form rows; x is used with no offset, so
    // the left dock's client area is taken to start at the form's x 0.
    const int oy = f.left->Top();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dock.At(x, y + 40), expected(x, y + 40 + oy)) << x << "," << y;

    // The docked toolbar carries the same pattern on, from the same origin.
    DibSurface bar(a->ClientWidth(), a->ClientHeight());
    a->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(bar.dc()));
    // The bar's client origin in form coordinates; adding it to each bar pixel gives the tile
    // pixel the pattern must show there.
    POINT o = f.form->ScreenToClient(a->ClientToScreen(POINT{0, 0}));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(bar.At(x, y), expected(x + o.x, y + o.y)) << x << "," << y;

    // Transparent: the bottom-left colour gives way to the dock's colour.
    f.left->SetColor(static_cast<TColor>(RGB(1, 2, 3)));
    f.left->SetBackgroundTransparent(true);
    DibSurface again(f.left->Width(), f.left->Height());
    f.left->Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(again.dc()), PRF_CLIENT);
    for (int y = 40; y < 46; ++y)
        for (int x = 0; x < 3; ++x) {
            // Where the tile would show magenta (the bottom-left colour) the dock's colour RGB(1,
            // 2, 3) is expected; every other pixel keeps its tile colour.
            COLORREF want = expected(x, y + oy) == RGB(255, 0, 255) ? RGB(1, 2, 3) : expected(x, y + oy);
            EXPECT_EQ(again.At(x, y), want) << x << "," << y;
        }
}

// A floating toolbar set to hide when inactive hides when the application is deactivated and comes
// back when it is active again; one with the setting off stays visible.
TEST(Dock, AFloatingToolbarThatHidesWhenInactiveFollowsTheApplicationsActivation) {
    bool active = true;
    // Replaces the application's activation probe with one that reads `active`, so the test
    // decides what the toolbar sees, and keeps the old probe in `old`.
    auto old = SetApplicationActiveProbe([&] { return active; });
    // Puts the old probe back when the test ends, also when an ASSERT returns early. It is
    // declared before the form, so it is destroyed after it and the test probe stays in place
    // while the form is torn down.
    struct Restore {
        TApplicationActiveProbe p;
        ~Restore() { SetApplicationActiveProbe(std::move(p)); }
    } restore{std::move(old)};
    DockedForm f;
    TToolbar* a = f.AddToolbar("tbMain", 2, f.top);
    a->SetHideWhenInactive(true);
    f.Show();
    a->SetFloatingPosition(POINT{300, 300});
    a->SetDockedTo(nullptr);
    HWND carrier = a->FloatingParent()->Handle();
    ASSERT_TRUE(IsWindowVisible(carrier));
    // The deactivation reaches the floating window through the thread's hook.
    active = false;
    // The probe is switched first because the toolbar reads it when the WM_ACTIVATEAPP sent to the
    // form reaches it.
    SendMessageW(f.form->Handle(), WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(carrier));
    active = true;
    SendMessageW(f.form->Handle(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(IsWindowVisible(carrier));
    // One that stays when inactive does not follow.
    a->SetHideWhenInactive(false);
    active = false;
    SendMessageW(f.form->Handle(), WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_TRUE(IsWindowVisible(carrier));
}

// Misplacements throw EInvalidOperation: a toolbar put on a plain control, a dock moved to another
// side once it is on the form, or a separator put anywhere but on a toolbar.
TEST(Dock, PlacementRulesRaise) {
    DockedForm f;
    TToolbar* a = f.AddToolbar("tbMain", 1, f.top);
    auto* panel = new TCustomControl(f.form.get());
    panel->SetParent(f.form.get());
    EXPECT_THROW(a->SetParent(panel), EInvalidOperation);
    EXPECT_THROW(f.top->SetPosition(dpLeft), EInvalidOperation);
    auto* sep = new TToolbarSep(f.form.get());
    EXPECT_THROW(sep->SetParent(f.form.get()), EInvalidOperation);
    // On a toolbar the separator is accepted, and its parent changes.
    sep->SetParent(a);
    EXPECT_EQ(sep->Parent(), a);
}

// A toolbar lays itself out again when a control joins it, is hidden, shown, taken off or deleted,
// or changes size; a full-size toolbar takes the whole dock width on a row of its own.
TEST(Dock, AToolbarFollowsTheControlsThatJoinOrHideAndAFullSizeOneTakesTheLength) {
    DockedForm f;
    TToolbar* a = f.AddToolbar("tbMain", 2, f.top);
    f.Show();
    // 2 * 23 buttons plus 13 for borders and handle (4 + 9) gives 59.
    EXPECT_EQ(a->Width(), 2 * 23 + 13);
    auto* extra = new TToolbarButton(f.form.get());
    extra->SetBounds(0, 0, 23, 22);
    extra->SetParent(a);
    EXPECT_EQ(a->Width(), 3 * 23 + 13);
    // The new button goes after the two others, at client x 2 * 23 = 46.
    EXPECT_EQ(extra->Left(), 46);
    extra->Hide();
    EXPECT_EQ(a->Width(), 2 * 23 + 13);
    extra->Show();
    EXPECT_EQ(a->Width(), 3 * 23 + 13);
    // Taken off the toolbar, or freed, the control leaves no gap behind.
    extra->SetParent(nullptr);
    EXPECT_EQ(a->Width(), 2 * 23 + 13);
    extra->SetParent(a);
    EXPECT_EQ(a->Width(), 3 * 23 + 13);
    // Deleting the button takes its width off the toolbar just as taking it off does.
    delete extra;
    EXPECT_EQ(a->Width(), 2 * 23 + 13);
    // Buttons made larger (captions shown) make the toolbar and its row larger.
    for (int i = 0; i < a->ControlCount(); ++i)
        if (a->Controls(i)->Visible()) a->Controls(i)->SetBounds(0, 0, 55, 40);
    EXPECT_EQ(a->Width(), 2 * 55 + 13);
    EXPECT_EQ(a->Height(), 44);
    EXPECT_EQ(f.top->Height(), 44);
    // Back to 23 by 22, the row, and so the dock, return to 26.
    for (int i = 0; i < a->ControlCount(); ++i) a->Controls(i)->SetBounds(0, 0, 23, 22);
    EXPECT_EQ(f.top->Height(), 26);
    TToolbar* b = f.AddToolbar("tbImage", 1, f.top);
    b->SetFullSize(true);
    // A full-size toolbar is as long as the dock's client width, whatever its buttons need.
    EXPECT_EQ(b->Width(), f.top->ClientWidth());
    // A row of its own: the others of its row move one row further.
    EXPECT_EQ(b->DockRow(), 0);
    EXPECT_EQ(a->DockRow(), 1);
    EXPECT_EQ(f.top->Height(), 52);
}

// A dock is rejected as the child of a tool window or of another dock.
TEST(Dock, ADockCanNotGoIntoAToolWindowOrAnotherDock) {
    DockedForm f;
    TToolbar* a = f.AddToolbar("tbMain", 1, f.top);
    auto* d = new TDock(f.form.get());
    EXPECT_THROW(d->SetParent(a), EInvalidOperation);
    EXPECT_THROW(d->SetParent(f.top), EInvalidOperation);
}

// ---- the drag loop ------------------------------------------------------------------

struct DragTest : testing::Test {
    // Each drag test gets a form with two toolbars on the top dock: `bar`, with three buttons,
    // first at x 0, then tbImage.
    DockedForm f;
    TToolbar* bar = nullptr;
    void SetUp() override {
        // Empties the list that BarrierExceptions returns, so nothing left by an earlier test is
        // in it.
        BarrierExceptions().clear();
        bar = f.AddToolbar("tbMain", 3, f.top);
        f.AddToolbar("tbImage", 2, f.top);
        f.Show();
    }
    // Queues a mouse message for the drag loop at a screen point.
    void Post(UINT msg, POINT screen, WPARAM keys = 0) {
        // The point is converted to the bar's client coordinates because the drag loop reads mouse
        // messages posted to the bar's window. The WORD casts keep negative coordinates as 16-bit
        // two's complement for MAKELPARAM: -5 becomes 0xFFFB.
        POINT c = screen;
        ScreenToClient(bar->Handle(), &c);
        PostMessageW(bar->Handle(), msg, keys, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
    }
    // Middle of a control's window rectangle in screen coordinates, rounded down by integer
    // division.
    POINT Centre(TWinControl* c) {
        RECT r = ScreenRect(c);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

// The messages are queued before BeginMoving is called, because it runs the drag loop to its end
// before it returns; the loop then takes the move and the release from the queue.
TEST_F(DragTest, DroppingOverTheLeftDockDocksThere) {
    RECT leftDock = ScreenRect(f.left);
    // An empty dock is a 1-pixel strip for the overlap test: the outline must reach it.
    POINT target{leftDock.left + 1, (leftDock.top + leftDock.bottom) / 2};
    // Makes sure the left dock spans the form's height, so the target lies inside it; on failure
    // its rectangle is printed.
    ASSERT_GT(leftDock.bottom - leftDock.top, 100) << leftDock.left << "," << leftDock.top << "," << leftDock.right;
    Post(WM_MOUSEMOVE, target, MK_LBUTTON);
    Post(WM_LBUTTONUP, target);
    bar->BeginMoving(2, 2);
    EXPECT_EQ(bar->DockedTo(), f.left);
    EXPECT_EQ(GetCapture(), nullptr);
    // On the left dock the three-button bar stands upright and the dock takes its width: 23 + 4 =
    // 27.
    EXPECT_EQ(f.left->Width(), 27);
}

// Escape during the drag cancels it, leaving the toolbar on its dock; letting go at the form's
// centre, away from every dock, floats the toolbar with the cursor still over its caption.
TEST_F(DragTest, DroppingFarFromEveryDockFloatsAndEscapeCancels) {
    POINT centre = Centre(f.form.get());
    Post(WM_MOUSEMOVE, centre, MK_LBUTTON);
    // Post passes its keys argument as wParam, so this is a key-down with key code 0.
    Post(WM_KEYDOWN, centre);  // a key that is not Escape is swallowed
    PostMessageW(bar->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    bar->BeginMoving(2, 2);
    EXPECT_EQ(bar->DockedTo(), f.top);
    EXPECT_EQ(GetCapture(), nullptr);

    Post(WM_MOUSEMOVE, centre, MK_LBUTTON);
    Post(WM_LBUTTONUP, centre);
    bar->BeginMoving(2, 2);
    EXPECT_TRUE(bar->Floating());
    RECT r = ScreenRect(bar->FloatingParent());
    EXPECT_TRUE(PtInRect(&r, centre));  // still under the cursor, in its caption
    // The cursor lies above the bottom of the top frame edge, which is the caption of the floating
    // window.
    EXPECT_LT(centre.y - r.top, bar->FrameSizes(nullptr).top);
}

// With Ctrl held, letting go over a dock floats the toolbar; a dock whose OnRequestDock refuses is
// no target, and the toolbar floats there too.
TEST_F(DragTest, CtrlFloatsEvenOverADockAndARefusingDockIsPassedOver) {
    RECT bottomDock = ScreenRect(f.bottom);
    // Five pixels above the bottom dock; the empty dock still counts as a target there, as the
    // refusing handler being asked shows.
    POINT over{(bottomDock.left + bottomDock.right) / 2, bottomDock.top - 5};
    // Ctrl goes to the queue first, so the loop sees it before the move and the release.
    PostMessageW(bar->Handle(), WM_KEYDOWN, VK_CONTROL, 0);
    Post(WM_MOUSEMOVE, over, MK_LBUTTON);
    Post(WM_LBUTTONUP, over);
    bar->BeginMoving(2, 2);
    EXPECT_TRUE(bar->Floating());

    bar->SetDockedTo(f.top);
    int asked = 0;
    f.bottom->OnRequestDock = [&](TObject*, TCustomToolWindow* which, bool& accept) {
        EXPECT_EQ(which, bar);
        ++asked;
        accept = false;
    };
    Post(WM_MOUSEMOVE, over, MK_LBUTTON);
    Post(WM_LBUTTONUP, over);
    bar->BeginMoving(2, 2);
    // Only more than zero is checked, since the dock may be asked again on each move.
    EXPECT_GT(asked, 0);
    EXPECT_TRUE(bar->Floating());
}

// A quit request during the drag (even one that arrives while pending paints are handled)
// ends the drag and stays for the message loop.
TEST_F(DragTest, AQuitMessageEndsTheDragAndIsPostedAgain) {
    POINT centre = Centre(f.form.get());
    Post(WM_MOUSEMOVE, centre, MK_LBUTTON);
    PostQuitMessage(7);
    bar->BeginMoving(2, 2);
    EXPECT_EQ(bar->DockedTo(), f.top);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(ToolWindowLoopActive());
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(DragTest, ADockTheToolbarMayNotGoToIsNotATarget) {
    // DockableTo is a bit mask with one bit per dock position; clearing bit 1u << dpLeft leaves
    // every dock allowed but the left one.
    bar->SetDockableTo(DockableToAll & ~(1u << dpLeft));
    RECT leftDock = ScreenRect(f.left);
    POINT target{leftDock.left + 1, (leftDock.top + leftDock.bottom) / 2};
    Post(WM_MOUSEMOVE, target, MK_LBUTTON);
    Post(WM_LBUTTONUP, target);
    bar->BeginMoving(2, 2);
    EXPECT_TRUE(bar->Floating());
}

// An exception thrown by a dock's OnRequestDock leaves BeginMoving, and the capture is released
// and the loop state cleared on the way out; the toolbar stays on the top dock.
TEST_F(DragTest, AnExceptionInsideTheLoopStillGivesTheMouseBack) {
    f.bottom->OnRequestDock = [](TObject*, TCustomToolWindow*, bool&) { throw std::runtime_error("refused rudely"); };
    RECT bottomDock = ScreenRect(f.bottom);
    POINT over{(bottomDock.left + bottomDock.right) / 2, bottomDock.top - 5};
    Post(WM_MOUSEMOVE, over, MK_LBUTTON);
    EXPECT_THROW(bar->BeginMoving(2, 2), std::runtime_error);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(bar->DockedTo(), f.top);
    // The lock and the outline went with the loop. (The desktop lock is one for the whole
    // display, which other test programs may hold now, so it is not probed here.)
    EXPECT_FALSE(ToolWindowLoopActive());
}

// Pressing the close button of a floating toolbar hides it before OnClose runs, and OnClose runs
// once.
TEST_F(DragTest, TheCloseButtonHidesTheFloatingToolbarAndCallsOnClose) {
    bar->SetFloatingPosition(POINT{200, 200});
    bar->SetDockedTo(nullptr);
    Application->ProcessMessages();
    int closes = 0;
    bar->OnClose = [&](TObject*) {
        EXPECT_FALSE(bar->Visible());
        ++closes;
    };
    RECT wr = ScreenRect(bar);
    RECT frame = bar->FrameSizes(nullptr);
    // A point 4 pixels in from the right frame edge and 4 pixels below the frame's bottom size;
    // the ASSERT that follows confirms it lands on the close button.
    POINT onClose{wr.right - frame.right - 4, wr.top + frame.bottom + 4};
    LRESULT hit = SendMessageW(bar->Handle(), WM_NCHITTEST, 0, MAKELPARAM(onClose.x, onClose.y));
    ASSERT_EQ(hit, HTCLOSE);
    // The release is queued before the press is sent, because the press handler follows the mouse
    // until the button comes up.
    Post(WM_LBUTTONUP, onClose);
    SendMessageW(bar->Handle(), WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(onClose.x, onClose.y));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(IsWindowVisible(bar->FloatingParent()->Handle()));
    EXPECT_EQ(GetCapture(), nullptr);
}

// Dragging the right edge of a floating toolbar snaps its width to the sizes at which its controls
// wrap into more lines: narrower means taller and a nonzero FloatingRightX, a width past the
// one-line layout sets FloatingRightX back to 0, and Escape leaves the wrap width as it was.
TEST_F(DragTest, ResizingAFloatingToolbarSnapsToTheWrappedSizes) {
    // A separator and three more buttons give the bar six buttons, enough to wrap into more than
    // one line.
    auto* sep = new TToolbarSep(f.form.get());
    sep->SetParent(bar);
    for (int i = 0; i < 3; ++i) {
        auto* b = new TToolbarButton(f.form.get());
        b->SetBounds(0, 0, 23, 22);
        b->SetParent(bar);
    }
    bar->SetFloatingPosition(POINT{150, 300});
    bar->SetDockedTo(nullptr);
    Application->ProcessMessages();
    RECT before = ScreenRect(bar->FloatingParent());
    POINT edge{before.right - 1, (before.top + before.bottom) / 2};
    // The point one pixel inside the right edge must hit HTRIGHT for the press below to start a
    // resize.
    ASSERT_EQ(SendMessageW(bar->Handle(), WM_NCHITTEST, 0, MAKELPARAM(edge.x, edge.y)), HTRIGHT);
    POINT to{edge.x - 70, edge.y};
    Post(WM_MOUSEMOVE, to, MK_LBUTTON);
    Post(WM_LBUTTONUP, to);
    // The release was queued before this press, so the resize loop ends at `to`.
    SendMessageW(bar->Handle(), WM_NCLBUTTONDOWN, HTRIGHT, MAKELPARAM(edge.x, edge.y));
    RECT after = ScreenRect(bar->FloatingParent());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_NE(bar->FloatingRightX(), 0);
    EXPECT_EQ(after.left, before.left);  // the left edge stays
    EXPECT_LT(after.right - after.left, before.right - before.left);
    EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
    // The snapped width never reaches past the point where the mouse let go; the 1 allows for the
    // pixel the edge was grabbed at.
    EXPECT_LE(after.right, to.x + 1);  // no wider than where the edge was let go

    // Wider than the one-line layout is not possible; that size means no wrapping.
    edge = POINT{after.right - 1, (after.top + after.bottom) / 2};
    to = POINT{edge.x + 400, edge.y};
    Post(WM_MOUSEMOVE, to, MK_LBUTTON);
    Post(WM_LBUTTONUP, to);
    SendMessageW(bar->Handle(), WM_NCLBUTTONDOWN, HTRIGHT, MAKELPARAM(edge.x, edge.y));
    RECT wide = ScreenRect(bar->FloatingParent());
    // No wrapping: the window is back to the width of the one-line layout it had before the first
    // resize.
    EXPECT_EQ(bar->FloatingRightX(), 0);
    EXPECT_EQ(wide.right - wide.left, before.right - before.left);

    // Escape cancels and keeps the wrap width.
    edge = POINT{wide.right - 1, (wide.top + wide.bottom) / 2};
    Post(WM_MOUSEMOVE, POINT{edge.x - 70, edge.y}, MK_LBUTTON);
    PostMessageW(bar->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    SendMessageW(bar->Handle(), WM_NCLBUTTONDOWN, HTRIGHT, MAKELPARAM(edge.x, edge.y));
    EXPECT_EQ(bar->FloatingRightX(), 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

// A double click on a docked toolbar's surface floats it, and one on the floating toolbar docks it
// on its default dock at row 0, position 0, with the bar that was there moved to after it.
TEST_F(DragTest, DoubleClicksFloatADockedToolbarAndDockAFloatingOneAtItsDefaultDock) {
    TToolbar* other = dynamic_cast<TToolbar*>(f.form->FindComponent("tbImage"));
    ASSERT_NE(other, nullptr);
    bar->SetDefaultDock(f.top);
    bar->SurfacePressed(1, 1, true);
    EXPECT_TRUE(bar->Floating());
    bar->SurfacePressed(1, 1, true);
    EXPECT_EQ(bar->DockedTo(), f.top);
    EXPECT_EQ(bar->DockRow(), 0);
    EXPECT_EQ(bar->DockPos(), 0);  // first on row 0
    EXPECT_EQ(other->DockPos(), bar->Width());
}

// ---- saved positions ----------------------------------------------------------------

struct PositionsTest : testing::Test {
    // The process id in the key keeps test programs that run at the same time apart; TearDown
    // deletes the whole root.
    std::string root = "\\Software\\GlimmoraTest\\" + IntToStr(static_cast<long long>(GetCurrentProcessId())) + "-toolbars";
    std::string key = root + "\\Toolbars";
    void TearDown() override {
        TRegistry reg;
        reg.DeleteKey(root);
    }
    // Writes one value, creating the section's key if it is not there.
    void Put(const std::string& section, const std::string& name, const std::string& value) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key + "\\" + section, true));
        reg.WriteString(name, value);
    }
    // Returns "<missing>" when the key or the value does not exist, so an absent value is never
    // mistaken for a stored empty string.
    std::string Get(const std::string& section, const std::string& name) {
        TRegistry reg;
        if (!reg.OpenKey(key + "\\" + section, false) || !reg.ValueExists(name)) return "<missing>";
        return reg.ReadString(name);
    }
};

// Saves the positions of three toolbars, destroys the form, and loads them into a new one: a
// hidden toolbar stays hidden, a docked one goes to its saved dock, and a floating one floats at
// its saved point with its saved wrap width.
TEST_F(PositionsTest, PositionsSurviveARestartIntoAFreshForm) {
    {
        DockedForm f;
        TToolbar* main = f.AddToolbar("tbMain", 3, f.top);
        TToolbar* image = f.AddToolbar("tbImage", 2, f.top);
        TToolbar* sorter = f.AddToolbar("tbSorter", 4, f.top);
        f.Show();
        image->SetDockedTo(f.bottom);
        image->SetDockRow(1);
        sorter->SetFloatingPosition(POINT{320, 260});
        sorter->SetFloatingRightX(60);
        sorter->SetDockedTo(nullptr);
        main->Hide();
        RegSaveToolbarPositions(f.form.get(), key);
    }
    EXPECT_EQ(Get("tbMain", "Rev"), "2");
    EXPECT_EQ(Get("tbMain", "Visible"), "0");
    EXPECT_EQ(Get("tbImage", "DockedTo"), "dockBottom");
    // "+" marks a floating toolbar, where a docked one stores its dock's name.
    EXPECT_EQ(Get("tbSorter", "DockedTo"), "+");
    EXPECT_EQ(Get("tbSorter", "FloatLeft"), "320");
    EXPECT_EQ(Get("tbSorter", "FloatRightX"), "60");

    DockedForm g;
    TToolbar* main = g.AddToolbar("tbMain", 3, g.top);
    TToolbar* image = g.AddToolbar("tbImage", 2, g.top);
    TToolbar* sorter = g.AddToolbar("tbSorter", 4, g.top);
    g.Show();
    RegLoadToolbarPositions(g.form.get(), key);
    Application->ProcessMessages();
    EXPECT_FALSE(main->Visible());
    EXPECT_EQ(image->DockedTo(), g.bottom);
    // Saved on row 1, the toolbar comes back on row 0 because it is alone on the bottom dock.
    EXPECT_EQ(image->DockRow(), 0);  // the only row there
    ASSERT_TRUE(sorter->Floating());
    EXPECT_EQ(sorter->FloatingRightX(), 60);
    RECT r = ScreenRect(sorter->FloatingParent());
    EXPECT_EQ(r.left, 320);
    EXPECT_EQ(r.top, 260);
}

// Values of another revision are ignored, a dock name with no dock keeps the toolbar where it is,
// a floating point far off the screen is moved back into view, and extreme row and position
// numbers are brought into range.
TEST_F(PositionsTest, OtherRevisionsMissingDocksAndWildNumbersAreHandled) {
    Put("tbMain", "Rev", "1");
    Put("tbMain", "DockedTo", "dockBottom");
    Put("tbImage", "Rev", "2");
    Put("tbImage", "DockedTo", "dockNowhere");
    Put("tbSorter", "Rev", "2");
    Put("tbSorter", "DockedTo", "+");
    Put("tbSorter", "FloatLeft", "-30000");
    Put("tbSorter", "FloatTop", "-30000");
    Put("tbCD", "Rev", "2");
    Put("tbCD", "DockedTo", "dockBottom");
    // The largest and smallest 32-bit values, written as text the way the loader reads them.
    Put("tbCD", "DockRow", "2147483647");
    Put("tbCD", "DockPos", "-2147483648");

    DockedForm g;
    TToolbar* main = g.AddToolbar("tbMain", 3, g.top);
    TToolbar* image = g.AddToolbar("tbImage", 2, g.top);
    TToolbar* sorter = g.AddToolbar("tbSorter", 4, g.top);
    TToolbar* cd = g.AddToolbar("tbCD", 4, g.top);
    g.Show();
    RegLoadToolbarPositions(g.form.get(), key);
    EXPECT_EQ(main->DockedTo(), g.top);   // Rev 1 is ignored
    EXPECT_EQ(image->DockedTo(), g.top);  // no such dock
    ASSERT_TRUE(sorter->Floating());
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT r = ScreenRect(sorter->FloatingParent()), common{};
    // Only an overlap with the work area is checked, not an exact position.
    EXPECT_TRUE(IntersectRect(&common, &r, &work)) << r.left << "," << r.top;  // moved back on screen
    EXPECT_EQ(cd->DockedTo(), g.bottom);
    // On an empty bottom dock the INT_MAX row and the INT_MIN position both end at 0.
    EXPECT_EQ(cd->DockRow(), 0);
    EXPECT_EQ(cd->DockPos(), 0);
}

// The main window's seven toolbars, as the browser lays them out at first.
void AddSevenToolbars(DockedForm& f) {
    // Three toolbars on the top dock and four on the bottom one, with their button counts.
    f.AddToolbar("tbMain", 10, f.top);
    f.AddToolbar("tbImage", 3, f.top);
    f.AddToolbar("tbCD", 7, f.top);
    f.AddToolbar("tbFavorites1", 5, f.bottom);
    f.AddToolbar("tbFavorites2", 5, f.bottom);
    f.AddToolbar("tbFavorites3", 5, f.bottom);
    f.AddToolbar("tbSorter", 9, f.bottom);
}

// A toolbar's placement in a form that can be compared between two runs: the dock's name, "+" when
// floating and empty when on no dock; row and position -1 when floating; floating point (0, 0)
// when docked.
struct Placement {
    std::string dock;
    int row, pos;
    bool visible;
    POINT floating;
    int rightX;
};

// Reads the placements of the seven toolbars in one fixed order, so entries with the same index
// refer to the same toolbar in both forms.
std::vector<Placement> PlacementsOf(DockedForm& f) {
    std::vector<Placement> out;
    for (const char* name : {"tbMain", "tbImage", "tbCD", "tbFavorites1", "tbFavorites2", "tbFavorites3", "tbSorter"}) {
        auto* bar = dynamic_cast<TToolbar*>(f.form->FindComponent(name));
        Placement p{};
        p.dock = bar->Floating() ? "+" : bar->DockedTo() ? bar->DockedTo()->Name() : "";
        p.row = bar->Floating() ? -1 : bar->DockRow();
        p.pos = bar->Floating() ? -1 : bar->DockPos();
        p.visible = bar->Visible();
        p.floating = bar->Floating() ? bar->FloatingPosition() : POINT{0, 0};
        p.rightX = bar->FloatingRightX();
        out.push_back(p);
    }
    return out;
}

// Moves tbCD onto the right dock by a drag, floats tbFavorites2 and narrows it, hides
// tbFavorites3, then saves; a new form that loads the positions must match every field of every
// toolbar.
TEST_F(PositionsTest, TheMainWindowsSevenToolbarsKeepTheirLayoutAcrossARestart) {
    std::vector<Placement> before;
    {
        DockedForm f;
        AddSevenToolbars(f);
        f.Show();
        auto* cd = dynamic_cast<TToolbar*>(f.form->FindComponent("tbCD"));
        auto* fav2 = dynamic_cast<TToolbar*>(f.form->FindComponent("tbFavorites2"));
        auto* fav3 = dynamic_cast<TToolbar*>(f.form->FindComponent("tbFavorites3"));
        // Drag the CD player onto the right dock.
        RECT rightDock = ScreenRect(f.right);
        // The right dock's left edge, at its vertical middle.
        POINT to{rightDock.left, (rightDock.top + rightDock.bottom) / 2};
        POINT c = to;
        ScreenToClient(cd->Handle(), &c);
        PostMessageW(cd->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
        PostMessageW(cd->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
        cd->BeginMoving(2, 2);
        ASSERT_EQ(cd->DockedTo(), f.right);
        // Float a favourites toolbar by a double click and make it narrower.
        fav2->SurfacePressed(1, 1, true);
        ASSERT_TRUE(fav2->Floating());
        Application->ProcessMessages();
        RECT r = ScreenRect(fav2->FloatingParent());
        POINT edge{r.right - 1, (r.top + r.bottom) / 2};
        POINT narrower{edge.x - 60, edge.y};
        c = narrower;
        ScreenToClient(fav2->Handle(), &c);
        PostMessageW(fav2->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
        PostMessageW(fav2->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
        // The move and the release were queued before the edge is pressed, so the resize ends 60
        // pixels to the left and the toolbar wraps.
        SendMessageW(fav2->Handle(), WM_NCLBUTTONDOWN, HTRIGHT, MAKELPARAM(edge.x, edge.y));
        ASSERT_NE(fav2->FloatingRightX(), 0);
        fav3->Hide();
        before = PlacementsOf(f);
        RegSaveToolbarPositions(f.form.get(), key);
    }
    DockedForm g;
    AddSevenToolbars(g);
    g.Show();
    RegLoadToolbarPositions(g.form.get(), key);
    std::vector<Placement> after = PlacementsOf(g);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // The index is printed with each failed field, telling which toolbar differs.
        EXPECT_EQ(after[i].dock, before[i].dock) << i;
        EXPECT_EQ(after[i].row, before[i].row) << i;
        EXPECT_EQ(after[i].pos, before[i].pos) << i;
        EXPECT_EQ(after[i].visible, before[i].visible) << i;
        EXPECT_EQ(after[i].floating.x, before[i].floating.x) << i;
        EXPECT_EQ(after[i].floating.y, before[i].floating.y) << i;
        EXPECT_EQ(after[i].rightX, before[i].rightX) << i;
    }
}

// A form that is made at one size and shown at a larger one (a window restored maximised) gets
// its toolbars where they were saved: the narrower dock it had while hidden moves none of them
// for good, and a run that never shows it saves them back as they were.
TEST_F(PositionsTest, PositionsLoadedIntoAHiddenNarrowerFormHoldWhenItShowsWide) {
    // A toolbar saved at position 600 in a 900-wide form keeps that position through a load into a
    // hidden 400-wide form: that form lays it out within its dock, yet saves 600 back, and once
    // widened to 900 and shown it puts the toolbar at 600.
    int savedPos = 0;
    {
        DockedForm f;
        f.form->SetWidth(900);
        f.AddToolbar("tbMain", 3, f.top);
        TToolbar* image = f.AddToolbar("tbImage", 2, f.top);
        f.Show();
        image->SetDockPos(600);
        ASSERT_EQ(image->DockPos(), 600);
        savedPos = image->DockPos();
        RegSaveToolbarPositions(f.form.get(), key);
    }
    {
        // Never shown: what it saves is what it read.
        DockedForm g;
        g.form->SetWidth(400);
        g.AddToolbar("tbMain", 3, g.top);
        TToolbar* image = g.AddToolbar("tbImage", 2, g.top);
        RegLoadToolbarPositions(g.form.get(), key);
        // The hidden form's layout keeps the toolbar inside the 400-wide dock.
        EXPECT_LE(image->Left() + image->Width(), g.top->ClientWidth());  // laid out within the dock
        RegSaveToolbarPositions(g.form.get(), key);
    }
    // What the hidden form saved is the position it read.
    EXPECT_EQ(Get("tbImage", "DockPos"), IntToStr(savedPos));
    DockedForm h;
    h.form->SetWidth(400);
    h.AddToolbar("tbMain", 3, h.top);
    TToolbar* image = h.AddToolbar("tbImage", 2, h.top);
    RegLoadToolbarPositions(h.form.get(), key);
    // Widened before it is shown for the first time, so the first layout the form shows has room
    // for position 600.
    h.form->SetWidth(900);
    h.Show();
    EXPECT_EQ(image->DockPos(), savedPos);
    EXPECT_EQ(image->Left(), savedPos);
    // Shown, a dock made too short moves the row in for good, as a user sees it happen.
    h.form->SetWidth(400);
    Application->ProcessMessages();
    EXPECT_LT(image->DockPos(), savedPos);
    EXPECT_LE(image->Left() + image->Width(), h.top->ClientWidth());
}

// A minimised form has no client area: its docks shrink to nothing and grow back on restoring,
// and the toolbars come back where they were.
TEST_F(PositionsTest, MinimisingAndRestoringTheFormMovesNoToolbar) {
    DockedForm f;
    f.form->SetWidth(900);
    f.AddToolbar("tbMain", 3, f.top);
    TToolbar* image = f.AddToolbar("tbImage", 2, f.top);
    TToolbar* cd = f.AddToolbar("tbCD", 2, f.left);
    f.Show();
    image->SetDockPos(600);
    cd->SetDockPos(200);
    ShowWindow(f.form->Handle(), SW_MINIMIZE);
    Application->ProcessMessages();
    ASSERT_TRUE(IsIconic(f.form->Handle()));
    ShowWindow(f.form->Handle(), SW_RESTORE);
    Application->ProcessMessages();
    EXPECT_EQ(image->DockPos(), 600);
    EXPECT_EQ(image->Left(), 600);
    EXPECT_EQ(cd->DockPos(), 200);
    // On the left dock the position runs downwards, so it is the toolbar's Top.
    EXPECT_EQ(cd->Top(), 200);
}

// A toolbar with an empty name has no section to be saved under, and saving throws
// EInvalidOperation.
TEST_F(PositionsTest, UnnamedToolWindowsCanNotBeSaved) {
    DockedForm f;
    f.AddToolbar("", 1, f.top);
    EXPECT_THROW(RegSaveToolbarPositions(f.form.get(), key), EInvalidOperation);
}

}  // namespace
