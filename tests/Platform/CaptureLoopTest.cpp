// The modal mouse loop: what ends it (the release, Escape, presses, the loss of the capture, a quit
// request, a handler), which messages its handlers see, which are swallowed and which dispatched,
// and that the capture is given back however it ends.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "GuiTestSupport.h"
#include "Platform/CaptureLoop.h"
#include "support/TestSupport.h"

namespace {

// The value lies in the application's private message range, so only the test's own posts carry
// it.
constexpr UINT kRunAction = WM_APP + 1;  // the window runs the test's action when dispatched

// A window that notes what reaches it and runs an action when a posted message asks.
struct LoopWindow : TForm {
    LoopWindow() : TForm(nullptr) { SetClientSize(200, 150); }
    int captureChanges = 0, keys = 0, chars = 0, buttons = 0, actions = 0;
    std::function<void()> action;
    // Counts what the loop dispatched to the window instead of swallowing. The action message runs
    // the action and returns without reaching TForm, while every other message goes on to it.
    void WndProc(TMessage& m) override {
        switch (m.Msg) {
            case WM_CAPTURECHANGED: ++captureChanges; break;
            case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: ++keys; break;
            case WM_CHAR: case WM_SYSCHAR: ++chars; break;
            case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_LBUTTONDOWN: ++buttons; break;
            case kRunAction:
                ++actions;
                if (action) action();
                return;
            default: break;
        }
        TForm::WndProc(m);
    }
};

// Holds the mouse capture while posted moves play out: a move the system makes for a window
// appearing under the pointer would reach it, so the suite runs with no other test beside it.
struct CaptureLoopPointerTest : testing::Test {
    LoopWindow window, other;
    std::vector<std::string> heard;  // what the handlers were given

    // Pump clears the messages that showing the windows queued, so only a test's own posts reach
    // the loop.
    void SetUp() override {
        window.SetBounds(100, 100, 220, 180);
        other.SetBounds(400, 100, 220, 180);
        window.Show();
        other.Show();
        Pump();
    }
    void TearDown() override {
        // A test that fails while the capture is held would otherwise pass the capture on to the
        // next test.
        if (GetCapture()) ReleaseCapture();
    }
    void Post(UINT msg, WPARAM w = 0, int x = 0, int y = 0) {
        // Posting rather than sending puts the message in the queue the loop reads from. The x and
        // y are client coordinates packed into lParam.
        PostMessageW(window.Handle(), msg, w, MAKELPARAM(x, y));
    }
    // Screen point of a client point of the window, as text.
    std::string At(int x, int y) {
        // Handlers report screen points, so the expected texts are built by converting the client
        // point the test posted.
        POINT p = window.ClientToScreen(POINT{x, y});
        return std::to_string(p.x) + "," + std::to_string(p.y);
    }
    void Listen(TCaptureLoop& loop) {
        auto point = [](POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
        loop.OnMouseMove = [this, point](const MSG&, POINT p) { heard.push_back("move " + point(p)); };
        loop.OnButtonUp = [this, point](const MSG&, POINT p) { heard.push_back("up " + point(p)); };
        loop.OnKey = [this](const MSG& msg) {
            // Key texts carry the virtual-key code in decimal: 'A' is 65, VK_ESCAPE is 27 and
            // VK_CONTROL is 17.
            heard.push_back(std::string(msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN ? "down " : "up ") +
                            std::to_string(msg.wParam));
        };
    }
};

TEST_F(CaptureLoopPointerTest, HandlersSeeTheMouseInScreenPointsAndTheReleaseEndsIt) {
    Post(WM_MOUSEMOVE, MK_LBUTTON, 10, 20);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 30, 5);
    Post(WM_LBUTTONUP, 0, 31, 6);
    // This move stays queued because the release ends the loop first, and the PeekMessage at the
    // end finds it still there.
    Post(WM_MOUSEMOVE, MK_LBUTTON, 50, 50);  // after the loop: not its business
    TCaptureEnd end;
    {
        TCaptureLoop loop(window.Handle());
        EXPECT_EQ(GetCapture(), window.Handle());
        Listen(loop);
        end = loop.Run();
        // The capture is still held after Run returns; the loop's destruction at the closing brace
        // releases it.
        EXPECT_EQ(GetCapture(), window.Handle()) << "held until the loop goes";
    }
    EXPECT_EQ(end, TCaptureEnd::ceReleased);
    EXPECT_EQ(heard, (std::vector<std::string>{"move " + At(10, 20), "move " + At(30, 5), "up " + At(31, 6)}));
    EXPECT_EQ(GetCapture(), nullptr);
    MSG left{};
    EXPECT_TRUE(PeekMessageW(&left, window.Handle(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
}

// Each row posts its messages, then a release that ends the loop unless something before it did.
TEST_F(CaptureLoopPointerTest, EscapeAndPressesEndItAsTheCallerChose) {
    // Each row holds the followed button, the two cancel switches, the messages posted before the
    // release, and the expected end and handler texts.
    struct Row {
        const char* name;
        TMouseButton button;
        bool otherButtonsCancel, escapeCancels;
        std::vector<std::pair<UINT, WPARAM>> posted;
        TCaptureEnd end;
        std::vector<std::string> heard;
    } rows[] = {
        {"escape", TMouseButton::mbLeft, false, true, {{WM_KEYDOWN, 'A'}, {WM_KEYDOWN, VK_ESCAPE}},
         TCaptureEnd::ceCancelled, {"down 65"}},
        {"escape with alt", TMouseButton::mbLeft, false, true, {{WM_SYSKEYDOWN, VK_ESCAPE}}, TCaptureEnd::ceCancelled, {}},
        {"escape swallowed", TMouseButton::mbLeft, false, false, {{WM_KEYDOWN, VK_ESCAPE}, {WM_KEYUP, VK_ESCAPE}},
         TCaptureEnd::ceReleased, {"down 27", "up 27", "up"}},
        {"escape let go", TMouseButton::mbLeft, false, true, {{WM_KEYUP, VK_ESCAPE}}, TCaptureEnd::ceReleased,
         {"up 27", "up"}},
        {"own button pressed again", TMouseButton::mbLeft, false, true, {{WM_LBUTTONDOWN, MK_LBUTTON}},
         TCaptureEnd::ceCancelled, {}},
        {"own button double click", TMouseButton::mbLeft, false, true, {{WM_LBUTTONDBLCLK, MK_LBUTTON}},
         TCaptureEnd::ceCancelled, {}},
        {"other buttons swallowed", TMouseButton::mbLeft, false, true,
         {{WM_RBUTTONDOWN, MK_RBUTTON}, {WM_RBUTTONUP, 0}, {WM_MBUTTONDOWN, MK_MBUTTON}},
         TCaptureEnd::ceReleased, {"up"}},
        {"other button cancels", TMouseButton::mbLeft, true, true, {{WM_RBUTTONDOWN, MK_RBUTTON}},
         TCaptureEnd::ceCancelled, {}},
        {"another button's release cancels", TMouseButton::mbRight, true, true, {{WM_MBUTTONUP, 0}},
         TCaptureEnd::ceCancelled, {}},
        {"the right button followed", TMouseButton::mbRight, false, true, {{WM_RBUTTONUP, 0}},
         TCaptureEnd::ceReleased, {"up"}},
    };
    // Escape cancels on its key-down, with or without Alt, only when EscapeCancels is set, and its
    // key-up never ends the loop. Pressing or double-clicking the followed button cancels whatever
    // OtherButtonsCancel says. Other buttons, pressed or released, cancel only when
    // OtherButtonsCancel is set and are swallowed otherwise.
    for (const Row& r : rows) {
        heard.clear();
        window.keys = window.chars = window.buttons = 0;
        for (auto [msg, w] : r.posted) Post(msg, w);
        // The closing release matches the followed button, so it ends the loop in the rows that
        // nothing cancelled.
        Post(r.button == TMouseButton::mbRight ? WM_RBUTTONUP : WM_LBUTTONUP);
        TCaptureEnd end;
        {
            TCaptureLoop loop(window.Handle());
            loop.Button = r.button;
            loop.OtherButtonsCancel = r.otherButtonsCancel;
            loop.EscapeCancels = r.escapeCancels;
            Listen(loop);
            // Replaces Listen's button handler with one that leaves out the point, so the rows
            // need no coordinates.
            loop.OnButtonUp = [this](const MSG&, POINT) { heard.push_back("up"); };
            end = loop.Run();
        }
        EXPECT_EQ(end, r.end) << r.name;
        EXPECT_EQ(heard, r.heard) << r.name;
        EXPECT_EQ(window.keys + window.buttons, 0) << r.name << ": keys and buttons are the loop's";
        EXPECT_EQ(GetCapture(), nullptr) << r.name;
        // In a cancelled row the posted release is still queued, and it would end the next row's
        // loop at once.
        Pump();  // a release the loop did not need
    }
}

TEST_F(CaptureLoopPointerTest, KeysAndCharactersAreSwallowedAndOtherMessagesDispatched) {
    window.action = [this] { heard.push_back("action"); };
    Post(WM_KEYDOWN, VK_CONTROL);
    Post(WM_CHAR, 'a');
    Post(kRunAction);
    Post(WM_KEYUP, VK_CONTROL);
    Post(WM_LBUTTONUP);
    {
        TCaptureLoop loop(window.Handle());
        Listen(loop);
        EXPECT_EQ(loop.Run(), TCaptureEnd::ceReleased);
    }
    // Handlers and dispatched messages interleave in posting order, and the WM_CHAR reaches
    // neither a handler nor the window.
    EXPECT_EQ(heard, (std::vector<std::string>{"down 17", "action", "up 17", "up " + At(0, 0)}));
    EXPECT_EQ(window.keys, 0);
    EXPECT_EQ(window.chars, 0);
}

// The capture going elsewhere is sent to the window as WM_CAPTURECHANGED; the loop ends before it
// takes another message, and a capture another window took stays with that window.
TEST_F(CaptureLoopPointerTest, TheLossOfTheCaptureEndsIt) {
    struct Row {
        const char* name;
        std::function<void()> action;
        HWND holderAfter;
    } rows[] = {
        {"taken by another window", [this] { SetCapture(other.Handle()); }, other.Handle()},
        {"released", [] { ReleaseCapture(); }, nullptr},
        {"cancel mode", [] { SendMessageW(GetCapture(), WM_CANCELMODE, 0, 0); ReleaseCapture(); }, nullptr},
    };
    for (const Row& r : rows) {
        heard.clear();
        window.captureChanges = 0;
        // Each action runs when the loop dispatches kRunAction, so the capture changes while Run
        // is waiting for its next message.
        window.action = r.action;
        Post(kRunAction);
        Post(WM_MOUSEMOVE, MK_LBUTTON, 5, 5);  // never reaches the loop's handler
        Post(WM_LBUTTONUP);
        TCaptureEnd end;
        {
            TCaptureLoop loop(window.Handle());
            Listen(loop);
            end = loop.Run();
        }
        EXPECT_EQ(end, TCaptureEnd::ceCaptureLost) << r.name;
        EXPECT_EQ(window.captureChanges, 1) << r.name;
        EXPECT_TRUE(heard.empty()) << r.name;
        // After the loop is destroyed, a capture that another window took stays with that window.
        EXPECT_EQ(GetCapture(), r.holderAfter) << r.name;
        if (GetCapture()) ReleaseCapture();
        // Drains the move and the release that the ended loop never took.
        Pump();
    }
}

TEST_F(CaptureLoopPointerTest, AHandlerOrADispatchedMessageMayEndIt) {
    for (bool released : {true, false})
        for (bool fromHandler : {true, false}) {
            SCOPED_TRACE(std::string(released ? "released" : "cancelled") + (fromHandler ? " by a handler" : " by a message"));
            // Set before Run so that the action, run by a dispatched message, can reach the loop.
            TCaptureLoop* running = nullptr;
            window.action = [&] { running->End(released); };
            // Ending by message posts the action ahead of the moves, so no move is handled. Ending
            // by handler stops after the first move.
            if (!fromHandler) Post(kRunAction);
            Post(WM_MOUSEMOVE, MK_LBUTTON, 1, 1);
            Post(WM_MOUSEMOVE, MK_LBUTTON, 2, 2);
            int moves = 0;
            TCaptureEnd end;
            {
                TCaptureLoop loop(window.Handle());
                running = &loop;
                loop.OnMouseMove = [&](const MSG&, POINT) {
                    ++moves;
                    if (fromHandler) loop.End(released);
                };
                end = loop.Run();
            }
            // The action captures this iteration's locals by reference, so it is cleared before
            // they go out of scope.
            window.action = nullptr;
            EXPECT_EQ(end, released ? TCaptureEnd::ceReleased : TCaptureEnd::ceCancelled);
            EXPECT_EQ(moves, fromHandler ? 1 : 0) << "the loop ends before its next message";
            EXPECT_EQ(GetCapture(), nullptr);
            Pump();
        }
    // Ended before it runs: it takes no message.
    Post(WM_MOUSEMOVE, MK_LBUTTON, 1, 1);
    {
        TCaptureLoop loop(window.Handle());
        // Ending before Run makes Run return at once with the chosen end, leaving the posted move
        // queued for Pump.
        loop.End(true);
        Listen(loop);
        EXPECT_EQ(loop.Run(), TCaptureEnd::ceReleased);
    }
    EXPECT_TRUE(heard.empty());
    Pump();
}

TEST_F(CaptureLoopPointerTest, AQuitRequestEndsItAndIsPostedAgain) {
    // Exit code 5 lets the test tell the re-posted quit apart from any other.
    PostQuitMessage(5);
    {
        TCaptureLoop loop(window.Handle());
        EXPECT_EQ(loop.Run(), TCaptureEnd::ceQuit);
    }
    EXPECT_EQ(GetCapture(), nullptr);
    MSG msg{};
    // The loop posts WM_QUIT again with its code so that an outer message loop still stops.
    // Removing it here keeps it from ending later pumping.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(CaptureLoopPointerTest, AnExceptionFromAHandlerGoesToTheCallerAndTheCaptureIsGivenBack) {
    Post(WM_MOUSEMOVE, MK_LBUTTON, 1, 1);
    // The loop lives inside the lambda, so its destructor runs while the exception unwinds out of
    // Run.
    auto run = [this] {
        TCaptureLoop loop(window.Handle());
        loop.OnMouseMove = [](const MSG&, POINT) { throw std::runtime_error("no"); };
        loop.Run();
    };
    EXPECT_THROW(run(), std::runtime_error);
    // The capture is gone once unwinding has destroyed the loop.
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
