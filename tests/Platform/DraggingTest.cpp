// Drags between the program's own controls: the threshold, the control under the cursor (window-
// less ones included), drops in the target's coordinates, and the ways a drag ends without one.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "Platform/Dragging.h"
#include "Platform/ExtCtrls.h"
#include "support/TestSupport.h"

namespace {

// The press is at 100,100. The threshold counts as passed once either axis has moved at least
// threshold units. So 109,109 with threshold 10 is not passed but 110,100 is, and threshold 0 is
// passed even with no move.
TEST(DragRulesTest, ThresholdCountsEitherDirectionFromThePress) {
    struct Row {
        POINT now;
        int threshold;
        bool passed;
    } rows[] = {
        {{100, 100}, 10, false}, {{109, 109}, 10, false}, {{110, 100}, 10, true}, {{100, 90}, 10, true},
        {{91, 109}, 10, false},  {{90, 100}, 10, true},   {{101, 100}, 1, true},  {{100, 100}, 0, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(dragrules::ThresholdPassed(POINT{100, 100}, r.now, r.threshold), r.passed)
            << r.now.x << "," << r.now.y << " threshold " << r.threshold;
}

TEST(DragRulesTest, MouseKeyFlagsGiveTheShiftState) {
    struct Row {
        WPARAM keys;
        TShiftState shift;
    } rows[] = {
        {0, 0},
        {MK_LBUTTON, ssLeft},
        {MK_RBUTTON | MK_CONTROL, ssRight | ssCtrl},
        {MK_MBUTTON | MK_SHIFT, ssMiddle | ssShift},
    };
    // Only the bits the flags can set are compared: Alt is masked off, because no MK_ flag stands
    // for it.
    for (const Row& r : rows) EXPECT_EQ(MouseKeysShiftState(r.keys) & ~ssAlt, r.shift) << r.keys;
    EXPECT_EQ(dragrules::ButtonFlag(TMouseButton::mbRight), static_cast<WPARAM>(MK_RBUTTON));
}

// A window-less target on a panel beside the source panel.
struct Box : TGraphicControl {
    explicit Box(TComponent* owner) : TGraphicControl(owner) {}
};

// Holds the mouse capture while posted moves play out: a move the system makes for a window
// appearing under the pointer would reach it, so the suite runs with no other test beside it.
struct DraggingPointerTest : testing::Test {
    std::unique_ptr<TForm> form = MakeForm(300, 200);
    TPanel* source = new TPanel(form.get());
    TPanel* panel = new TPanel(form.get());
    Box* box = new Box(form.get());
    // These sites carry the drag handlers for the source panel and the window-less box.
    TDragSite sourceSite{source};
    TDragSite boxSite{box};
    std::vector<std::string> log;
    // The answer the box's drag-over handler gives; rows of the refusal test set it to false.
    bool accept = true;
    // BeginDrag's return value. It is true only when the drag ended in a drop.
    bool result = false;
    HCURSOR cursorAtEnd = nullptr;  // the cursor the drag showed last
    TMouseButton button = TMouseButton::mbLeft;

    // The source panel covers x 0–100 of the form and the target panel covers x 100–300, with the
    // box at 50,50 inside the target panel. Pump lets the windows appear before any messages are
    // posted.
    void SetUp() override {
        source->SetBounds(0, 0, 100, 200);
        source->SetParent(form.get());
        panel->SetBounds(100, 0, 200, 200);
        panel->SetParent(form.get());
        box->SetBounds(50, 50, 60, 40);
        box->SetParent(panel);
        form->Show();
        Pump();
        sourceSite.DragCursor = crHandPoint;
        // BeginDrag runs until the drag ends, with a threshold of 10. So the messages each test
        // posts before Press are handled inside this handler, and result is set by the time Press
        // returns.
        source->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
            result = BeginDrag(sourceSite, b, POINT{x, y}, false, 10);
        };
        source->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
            log.push_back("mouse up " + std::to_string(x) + "," + std::to_string(y));
        };
        sourceSite.OnStartDrag = [this](TObject* sender, TDragObject& drag) {
            log.push_back(std::string("start") + (sender == source && drag.source == source ? "" : " elsewhere"));
        };
        sourceSite.OnEndDrag = [this](TObject*, TObject* target, int, int) {
            cursorAtEnd = GetCursor();
            log.push_back(std::string("end ") + (target == box ? "on box" : target ? "elsewhere" : "nowhere"));
        };
        boxSite.OnDragOver = [this](TObject* sender, TObject* from, int x, int y, TDragState state, bool& ok) {
            // The array must follow the order of TDragState, because the state's integer value
            // indexes it.
            static const char* const kStates[] = {"enter", "leave", "over"};
            const TDragObject* drag = CurrentDrag();
            log.push_back(std::string(kStates[static_cast<int>(state)]) + " " + std::to_string(x) + "," +
                          std::to_string(y) + (drag && (drag->shift & ssCtrl) ? " ctrl" : "") +
                          (sender == box && from == source ? "" : " wrong"));
            ok = accept;
        };
        boxSite.OnDragDrop = [this](TObject*, TObject*, int x, int y) {
            log.push_back("drop " + std::to_string(x) + "," + std::to_string(y));
        };
    }
    // A mouse message at a point of `over`, as the capture on the source delivers it.
    void Post(UINT msg, TControl* over, int x, int y, WPARAM keys) {
        // The source holds the capture, so the point is moved from over's client area into the
        // source's through screen coordinates. For example, box point 10,10 becomes source point
        // 160,60, since the box is at 50,50 in a panel at 100,0.
        POINT p = source->ScreenToClient(over->ClientToScreen(POINT{x, y}));
        // The short casts keep each coordinate within the 16 bits that MAKELPARAM packs.
        PostMessageW(source->Handle(), msg, keys, MAKELPARAM(static_cast<short>(p.x), static_cast<short>(p.y)));
    }
    void Press(int x, int y) {
        {
            // The whole drag runs inside this SendMessageW while held is in scope. The test
            // without held sends the same press and gets no drag.
            THeldButton held(VK_LBUTTON);
            SendMessageW(source->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        }
        // Pump handles whatever the drag left in the queue.
        Pump();
    }
};

TEST_F(DraggingPointerTest, DropsOnAWindowlessControlInItsOwnCoordinates) {
    // The move to 25,25 is 5 units from the press at 20,20. The move to box 10,10 is source point
    // 160,60, which passes the threshold and starts the drag.
    Post(WM_MOUSEMOVE, source, 25, 25, MK_LBUTTON);  // within the threshold: no drag yet
    Post(WM_MOUSEMOVE, box, 10, 10, MK_LBUTTON);
    Post(WM_MOUSEMOVE, box, 30, 20, MK_LBUTTON | MK_CONTROL);
    Post(WM_LBUTTONUP, box, 30, 20, 0);
    Press(20, 20);
    EXPECT_TRUE(result);
    // The release asks the box once more ("over 30,20", now without Ctrl) before it drops there.
    EXPECT_EQ(log, (std::vector<std::string>{"start", "enter 10,10", "over 30,20 ctrl", "over 30,20", "drop 30,20",
                                              "end on box"}));
    EXPECT_EQ(cursorAtEnd, Screen->Cursors(crHandPoint));  // the source's drag cursor over a taker
    // After the drag, no drag is current and the capture has been released.
    EXPECT_EQ(CurrentDrag(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DraggingPointerTest, DragsEndWithoutADropWhenRefusedCancelledOrLetGo) {
    struct Row {
        const char* name;
        bool accept;
        UINT lastMsg;
        WPARAM lastKeys;
        std::vector<std::string> log;
    } rows[] = {
        {"refused", false, WM_LBUTTONUP, 0, {"start", "enter 10,10", "over 10,10", "leave 10,10", "end nowhere"}},
        {"escape", true, WM_KEYDOWN, VK_ESCAPE, {"start", "enter 10,10", "leave 10,10", "end nowhere"}},
        {"other button", true, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON,
         {"start", "enter 10,10", "leave 10,10", "end nowhere"}},
        {"button let go unseen", true, WM_MOUSEMOVE, 0, {"start", "enter 10,10", "leave 10,10", "end nowhere"}},
    };
    // The rows share one fixture, so the log is cleared and accept reset each time. Each row's
    // messages are posted before Press, because the drag consumes them.
    for (const Row& r : rows) {
        log.clear();
        accept = r.accept;
        Post(WM_MOUSEMOVE, box, 10, 10, MK_LBUTTON);
        // Escape is posted as a key press to the source, which holds the capture.
        if (r.lastMsg == WM_KEYDOWN)
            PostMessageW(source->Handle(), WM_KEYDOWN, r.lastKeys, 0);
        else
            Post(r.lastMsg, box, 10, 10, r.lastKeys);
        Press(20, 20);
        EXPECT_FALSE(result) << r.name;
        EXPECT_EQ(log, r.log) << r.name;
        if (!r.accept) {
            // A refused drop ends with the no-drop cursor showing.
            EXPECT_EQ(cursorAtEnd, Screen->Cursors(crNoDrop)) << r.name;
        }
        EXPECT_EQ(CurrentDrag(), nullptr) << r.name;
        EXPECT_EQ(GetCapture(), nullptr) << r.name;
    }
}

TEST_F(DraggingPointerTest, AReleaseWithinTheThresholdIsAPlainClick) {
    // The move from 20,20 to 29,11 is 9 units on each axis, under the threshold of 10. So the
    // release arrives as a plain mouse up.
    Post(WM_MOUSEMOVE, source, 29, 11, MK_LBUTTON);
    Post(WM_LBUTTONUP, source, 29, 11, 0);
    Press(20, 20);
    EXPECT_FALSE(result);
    // No drag began; the control sees the end of its click.
    EXPECT_EQ(log, (std::vector<std::string>{"mouse up 29,11"}));
}

TEST_F(DraggingPointerTest, NothingHappensWhenTheButtonIsNoLongerHeld) {
    // The control's own handling of the press took the release already.
    Post(WM_MOUSEMOVE, box, 10, 10, 0);
    // This press is sent without the left button held, so BeginDrag returns false at once. The
    // posted move that Pump then handles logs nothing.
    SendMessageW(source->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_FALSE(result);
    EXPECT_EQ(CurrentDrag(), nullptr);
    Pump();
    EXPECT_TRUE(log.empty());
}

TEST_F(DraggingPointerTest, EndDragFromAHandlerDropsOrCancels) {
    for (bool drop : {true, false}) {
        log.clear();
        // The replacement handler logs nothing. So the expected logs hold only start, drop and
        // end, and the cancelled one has no leave.
        boxSite.OnDragOver = [&](TObject*, TObject*, int, int, TDragState state, bool& ok) {
            ok = true;
            if (state == TDragState::dsDragEnter) EndDrag(drop);
        };
        Post(WM_MOUSEMOVE, box, 10, 10, MK_LBUTTON);
        Press(20, 20);
        EXPECT_EQ(result, drop);
        const std::vector<std::string> dropped = {"start", "drop 10,10", "end on box"};
        const std::vector<std::string> cancelled = {"start", "end nowhere"};
        EXPECT_EQ(log, drop ? dropped : cancelled);
    }
}

}  // namespace
