// Dragging a splitter sizes the control before it, within MinSize on both sides.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "Platform/ExtCtrls.h"

namespace {

struct DragCase {
    const char* name;
    TAlign align;
    TResizeStyle style;
    int moveBy;        // mouse travel along the splitter's axis
    int expectedSize;  // the sized panel's width or height afterwards
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class SplitterDrag : public testing::TestWithParam<DragCase> {};

TEST_P(SplitterDrag, SizesTheNeighbourWithinLimits) {
    const DragCase& c = GetParam();
    auto form = MakeForm(400, 300);
    // Left and right splitters move along x and size widths; top and bottom ones move along y and
    // size heights.
    bool vertical = c.align == alLeft || c.align == alRight;
    auto* sized = new TPanel(form.get());
    sized->SetBounds(0, 0, 100, 100);
    sized->SetAlign(c.align);
    sized->SetParent(form.get());
    auto* splitter = new TSplitter(form.get());
    splitter->SetAlign(c.align);
    // Placed just inside the panel, so it lines up after it.
    splitter->SetBounds(c.align == alRight ? 296 : 100, c.align == alBottom ? 196 : 100, 3, 3);
    splitter->SetResizeStyle(c.style);
    splitter->SetParent(form.get());
    auto* rest = new TPanel(form.get());
    rest->SetAlign(alClient);
    rest->SetParent(form.get());
    int moved = 0;
    splitter->OnMoved = [&](TObject*) { ++moved; };
    form->Show();
    ASSERT_EQ(vertical ? sized->Width() : sized->Height(), 100);
    ASSERT_EQ(vertical ? splitter->Width() : splitter->Height(), 3);

    // One pixel inside the splitter, in form coordinates, because the mouse messages go to the
    // form.
    int x = splitter->Left() + 1, y = splitter->Top() + 1;
    auto send = [&](UINT msg, int px, int py) {
        SendMessageW(form->Handle(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(px, py));
    };
    send(WM_LBUTTONDOWN, x, y);
    if (vertical) x += c.moveBy;
    else y += c.moveBy;
    send(WM_MOUSEMOVE, x, y);
    send(WM_LBUTTONUP, x, y);

    EXPECT_EQ(vertical ? sized->Width() : sized->Height(), c.expectedSize);
    // OnMoved fires only when the size actually changes.
    EXPECT_EQ(moved, c.expectedSize == 100 ? 0 : 1);
    // The splitter follows the panel and the client panel takes what is left.
    int clientExtent = vertical ? rest->Width() : rest->Height();
    // For LeftWider this is 400 − 150 − 3 = 247.
    EXPECT_EQ(clientExtent, (vertical ? 400 : 300) - c.expectedSize - 3);
}

// LeftKeepsMinSize: 100 − 95 = 5 is stopped at 30. LeftLeavesMinSizeForTheRest: 600 is capped at
// 400 − 3 − 30 = 367, so the client panel keeps 30. BottomKeepsMinSize: moving down 90 would leave
// 10, which is raised to 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitterDrag,
    testing::Values(DragCase{"LeftWider", alLeft, TResizeStyle::rsPattern, 50, 150},
                    DragCase{"LeftLive", alLeft, TResizeStyle::rsUpdate, -40, 60},
                    DragCase{"LeftKeepsMinSize", alLeft, TResizeStyle::rsPattern, -95, 30},
                    DragCase{"LeftLeavesMinSizeForTheRest", alLeft, TResizeStyle::rsPattern, 500, 367},
                    DragCase{"RightGrowsLeftwards", alRight, TResizeStyle::rsPattern, -50, 150},
                    DragCase{"TopTaller", alTop, TResizeStyle::rsLine, 20, 120},
                    DragCase{"BottomKeepsMinSize", alBottom, TResizeStyle::rsPattern, 90, 30},
                    DragCase{"NoMoveNoEvent", alLeft, TResizeStyle::rsPattern, 0, 100}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
