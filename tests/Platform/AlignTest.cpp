// Aligned controls: the placing rules on their own, then panels inside a real form.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "Platform/Align.h"
#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"

namespace {

struct Placed {
    int left, top, width, height;
    bool operator==(const Placed& o) const {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
};

std::vector<Placed> Layout(std::vector<TAlignItem> items, TAlignBox area, int pinned = -1) {
    std::vector<Placed> out(items.size(), Placed{-1, -1, -1, -1});
    AlignItems(items, area, pinned, [&](int i, TAlignItem& b) { out[i] = {b.left, b.top, b.width, b.height}; });
    return out;
}

struct LayoutCase {
    const char* name;
    std::vector<TAlignItem> items;
    int pinned;
    std::vector<Placed> expected;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class AlignRules : public testing::TestWithParam<LayoutCase> {};

TEST_P(AlignRules, PlacesItemsInTheOrderTopBottomLeftRightClient) {
    EXPECT_EQ(Layout(GetParam().items, TAlignBox{0, 0, 400, 300}, GetParam().pinned), GetParam().expected);
}

const Placed kUntouched{-1, -1, -1, -1};

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignRules,
    testing::Values(
        // Left side panel, top bar and client: the top bar spans the whole width, as it is placed first.
        LayoutCase{"TopLeftClient",
                   {{alLeft, true, 0, 0, 100, 10}, {alTop, true, 0, 0, 10, 40}, {alClient, true, 0, 0, 1, 1}},
                   -1,
                   {{0, 40, 100, 260}, {0, 0, 400, 40}, {100, 40, 300, 260}}},
        // Two top bars stack by their current top edge, not by list order.
        LayoutCase{"TopsByPosition",
                   {{alTop, true, 0, 50, 10, 20}, {alTop, true, 0, 0, 10, 30}},
                   -1,
                   {{0, 30, 400, 20}, {0, 0, 400, 30}}},
        // Bottom and right ones go from the far edge inwards, the lowest or rightmost first.
        LayoutCase{"BottomsAndRights",
                   {{alBottom, true, 0, 200, 10, 19}, {alBottom, true, 0, 280, 10, 20}, {alRight, true, 300, 0, 50, 1}},
                   -1,
                   {{0, 261, 400, 19}, {0, 280, 400, 20}, {350, 0, 50, 261}}},
        // Hidden and unaligned items are left alone.
        LayoutCase{"HiddenAndNone",
                   {{alTop, false, 0, 0, 10, 40}, {alNone, true, 5, 5, 10, 10}, {alClient, true, 0, 0, 1, 1}},
                   -1,
                   {kUntouched, kUntouched, {0, 0, 400, 300}}},
        // The item being moved wins a tie with one already at that place.
        LayoutCase{"PinnedWinsTies",
                   {{alTop, true, 0, 0, 10, 30}, {alTop, true, 0, 0, 10, 20}},
                   1,
                   {{0, 20, 400, 30}, {0, 0, 400, 20}}},
        // More than fits: the client item gets no negative size.
        LayoutCase{"Overfull",
                   {{alLeft, true, 0, 0, 300, 1}, {alRight, true, 0, 0, 200, 1}, {alClient, true, 0, 0, 1, 1}},
                   -1,
                   {{0, 0, 300, 300}, {200, 0, 200, 300}, {300, 0, 0, 300}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AlignForm, PanelsAndStatusBarShareTheFormsClientArea) {
    auto form = MakeForm(400, 300);
    auto* top = new TPanel(form.get());
    top->SetHeight(40);
    top->SetAlign(alTop);
    top->SetParent(form.get());
    auto* left = new TPanel(form.get());
    left->SetWidth(120);
    left->SetAlign(alLeft);
    left->SetParent(form.get());
    auto* client = new TPanel(form.get());
    client->SetAlign(alClient);
    client->SetParent(form.get());
    auto* status = new TStatusBar(form.get());
    status->SetParent(form.get());
    // A panel inside the left one: its bevel (1 pixel) and border width stay free.
    left->SetBorderWidth(2);
    auto* inner = new TPanel(form.get());
    inner->SetAlign(alClient);
    inner->SetParent(left);
    form->Show();

    auto bounds = [](TControl* c) { return Placed{c->Left(), c->Top(), c->Width(), c->Height()}; };
    EXPECT_EQ(bounds(top), (Placed{0, 0, 400, 40}));
    EXPECT_EQ(bounds(status), (Placed{0, 281, 400, 19}));
    EXPECT_EQ(bounds(left), (Placed{0, 40, 120, 241}));
    EXPECT_EQ(bounds(client), (Placed{120, 40, 280, 241}));
    EXPECT_EQ(bounds(inner), (Placed{3, 3, 114, 235}));
    // The windows are where the objects say.
    RECT r{};
    GetWindowRect(client->Handle(), &r);
    MapWindowPoints(nullptr, form->Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ((Placed{r.left, r.top, r.right - r.left, r.bottom - r.top}), bounds(client));

    // Resizing the form lays everything out again; hiding a panel gives its room away.
    form->SetClientSize(500, 400);
    EXPECT_EQ(bounds(top), (Placed{0, 0, 500, 40}));
    EXPECT_EQ(bounds(client), (Placed{120, 40, 380, 341}));
    left->Hide();
    EXPECT_EQ(bounds(client), (Placed{0, 40, 500, 341}));
    // A top panel that grows pushes the others down.
    top->SetHeight(60);
    EXPECT_EQ(bounds(client), (Placed{0, 60, 500, 321}));
}

TEST(AlignForm, ResizeEventFollowsTheWindow) {
    auto form = MakeForm(200, 100);
    auto* panel = new TPanel(form.get());
    panel->SetAlign(alClient);
    panel->SetParent(form.get());
    int resized = 0;
    panel->OnResize = [&](TObject*) { ++resized; };
    form->Show();
    int before = resized;
    form->SetClientSize(260, 120);
    EXPECT_GT(resized, before);
    EXPECT_EQ(panel->Width(), 260);
}

}  // namespace
