// The main window's browsing rules without a window: zoom steps, the item counts of the status
// bar, the command state of each kind of selection, the view styles and the two list searches.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "App/BrowserState.h"
#include "FileSys/FSIntf.h"

using namespace browse;

TEST(BrowserZoom, KeyStepsByModifier) {
    EXPECT_EQ(ZoomKeyStep(false, false, false), 0.1L);
    EXPECT_EQ(ZoomKeyStep(false, true, false), 0.01L);
    EXPECT_EQ(ZoomKeyStep(true, false, false), 0.002L);
    EXPECT_FALSE(ZoomKeyStep(true, true, false));
    EXPECT_FALSE(ZoomKeyStep(false, false, true));
    EXPECT_FALSE(ZoomKeyStep(false, true, true));
}

TEST(BrowserZoom, StepsAreRoundedToAThousandthAndNeverReachZero) {
    // Ten tenths up from 1 land on 2 exactly, so the "200%" item ticks.
    long double z = 1.0L;
    for (int i = 0; i < 10; ++i) z = SteppedZoom(z, 1, 0.1L);
    EXPECT_EQ(z, RoundZoom(2.0L));
    EXPECT_TRUE(ZoomItemTicked(z, 200));
    // A fitted zoom with many digits steps to a thousandth.
    EXPECT_EQ(SteppedZoom(0.123456L, 1, 0.01L), RoundZoom(0.133L));
    // Minus at 0.1 would give 0: the zoom stays.
    EXPECT_EQ(SteppedZoom(0.1L, -1, 0.1L), 0.1L);
    // Down to the smallest zoom by Shift steps, and no further.
    EXPECT_EQ(SteppedZoom(0.004L, -1, 0.002L), RoundZoom(0.002L));
    EXPECT_EQ(SteppedZoom(0.002L, -1, 0.002L), 0.002L);
    // Tenths down from 1: the last applied step leaves 0.1, the next one is refused.
    z = 1.0L;
    for (int i = 0; i < 20; ++i) z = SteppedZoom(z, -1, 0.1L);
    EXPECT_EQ(z, RoundZoom(0.1L));
}

TEST(BrowserZoom, ItemsTickByRoundedPercentage) {
    EXPECT_TRUE(ZoomItemTicked(1.5L, 150));
    EXPECT_FALSE(ZoomItemTicked(1.5L, 125));
    // 0.75 reached from 0.5 by 25 steps of 0.01 carries no binary dust into the comparison.
    long double z = 0.5L;
    for (int i = 0; i < 25; ++i) z += 0.01L;
    EXPECT_TRUE(ZoomItemTicked(z, 75));
    EXPECT_FALSE(ZoomItemTicked(0.3L, 25));
}

TEST(BrowserStatusText, ItemCounts) {
    EXPECT_EQ(ItemCountsText(0, 0, 0, 0), "No Items");
    EXPECT_EQ(ItemCountsText(1, 3000, 0, 0), "One Item (3KB), 0 Selected (0K)");
    EXPECT_EQ(ItemCountsText(1, 3000, 1, 3000), "One Item (3KB), 1 Selected (3KB)");
    EXPECT_EQ(ItemCountsText(5, 10240, 0, 0), "5 Items (10KB), 0 Selected (0K)");
    EXPECT_EQ(ItemCountsText(5, 10240, 2, 4096), "5 Items (10KB), 2 Selected (4KB)");
    EXPECT_EQ(ItemCountsText(1234, 10240, 1001, 4096), "1,234 Items (10KB), 1,001 Selected (4KB)");
}

namespace {

struct CommandCase {
    const char* name;
    TSelectionSummary selection;
    TCommandState expected;
};

TSelectionSummary Sel(int count, uint16_t caps, bool allImages, bool focused = true, bool container = false,
                      bool printer = true) {
    TSelectionSummary s;
    s.count = count;
    s.firstCapabilities = caps;
    s.allImages = allImages;
    s.listFocused = focused;
    s.containerFolder = container;
    s.printerInstalled = printer;
    return s;
}

// view, edit, rename, delete, properties, print, send, cut/copy, hint, panel 1
TCommandState St(bool view, bool edit, bool rename, bool del, bool props, bool print, bool send,
                 std::optional<bool> cutCopy, bool hint, TPanelText panel1) {
    TCommandState c;
    c.view = view, c.edit = edit, c.rename = rename, c.del = del, c.properties = props, c.print = print;
    c.send = send, c.cutCopy = cutCopy, c.editHint = hint, c.panel1 = panel1;
    return c;
}

constexpr uint16_t kImage = fscImage | fscFile | fscCopy | fscDelete | fscRename;
constexpr TPanelText kCaption = TPanelText::Caption, kEmpty = TPanelText::Empty, kKeep = TPanelText::Unchanged;

}  // namespace

TEST(BrowserCommandState, EveryKindOfSelection) {
    const std::vector<CommandCase> cases = {
        {"none", Sel(0, 0, true), St(false, false, false, false, false, false, false, false, false, kKeep)},
        {"one image", Sel(1, kImage, true), St(true, true, true, true, true, true, true, true, true, kCaption)},
        {"one image, no printer", Sel(1, kImage, true, true, false, false),
         St(true, true, true, true, true, false, true, true, true, kCaption)},
        {"one image, list not focused", Sel(1, kImage, true, false),
         St(true, true, true, true, true, true, true, std::nullopt, true, kCaption)},
        {"one image in a container", Sel(1, kImage, true, true, true),
         St(true, true, true, true, true, true, false, true, true, kCaption)},
        {"one read-only image", Sel(1, fscImage | fscFile | fscCopy, true),
         St(true, true, false, false, true, true, true, true, true, kCaption)},
        {"one folder", Sel(1, fscFolder | fscRename | fscDelete | fscCopy, false),
         St(false, false, true, true, false, false, true, true, false, kCaption)},
        {"one folder in a container", Sel(1, fscFolder | fscContainer, false, true, true),
         St(false, false, false, false, false, false, false, true, false, kCaption)},
        {"one other file", Sel(1, fscFile | fscRename, false),
         St(false, false, true, false, true, false, true, true, false, kCaption)},
        {"several images", Sel(3, kImage, true), St(false, false, false, true, false, false, true, true, false, kEmpty)},
        {"several images in a container", Sel(3, kImage, true, true, true),
         St(false, false, false, true, false, false, false, true, false, kEmpty)},
        {"two images and a folder", Sel(3, kImage, false),
         St(false, false, false, true, false, false, false, true, false, kEmpty)},
        {"several, list not focused", Sel(2, kImage, true, false),
         St(false, false, false, true, false, false, true, std::nullopt, false, kEmpty)},
    };
    for (const CommandCase& c : cases) {
        const TCommandState got = CommandStateFor(c.selection);
        EXPECT_TRUE(got == c.expected) << c.name << ": view " << got.view << " edit " << got.edit << " rename "
                                       << got.rename << " delete " << got.del << " props " << got.properties
                                       << " print " << got.print << " send " << got.send;
    }
}

TEST(BrowserViewStyles, CaptionsAndCycle) {
    EXPECT_STREQ(ViewStyleCaption(0), "Large Icons");
    EXPECT_STREQ(ViewStyleCaption(4), "Thumbnails");
    std::vector<int> seen;
    int v = 0;
    for (int i = 0; i < 6; ++i) seen.push_back(v = NextViewStyle(v));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 0, 1}));
    EXPECT_EQ(NextViewStyle(9), 0);
}

TEST(BrowserListSearch, LoadChainStartsAtTheFirstVisibleItemThenWraps) {
    std::vector<int> order;
    std::set<int> loaded;
    auto needs = [&](int i) { return !loaded.count(i); };
    for (;;) {
        const int next = FindItemToLoad(40, 100, needs);
        if (next < 0) break;
        order.push_back(next);
        loaded.insert(next);
    }
    ASSERT_EQ(order.size(), 100u);
    EXPECT_EQ(order.front(), 40);
    EXPECT_EQ(order[59], 99);
    EXPECT_EQ(order[60], 0);
    EXPECT_EQ(order.back(), 39);
    EXPECT_EQ(FindItemToLoad(-1, 100, needs), -1);
}

namespace {

// Items laid out as the list view lays them: rows of `across` (icons) or columns of `down` (list).
struct Grid {
    int count, across, down;
    TViewKind kind;
    int Column(int i) const { return kind == TViewKind::List ? i / down : i % across; }
    int Row(int i) const { return kind == TViewKind::List ? i % down : i / across; }
    int At(int column, int row) const {
        if (column < 0 || row < 0) return -1;
        const int i = kind == TViewKind::List ? column * down + row : row * across + column;
        if (kind == TViewKind::List ? row >= down : column >= across) return -1;
        return i < count ? i : -1;
    }
    int operator()(int i, TNeighbour d) const {
        switch (d) {
            case TNeighbour::Above: return At(Column(i), Row(i) - 1);
            case TNeighbour::Below: return At(Column(i), Row(i) + 1);
            case TNeighbour::Left: return At(Column(i) - 1, Row(i));
            case TNeighbour::Right: return At(Column(i) + 1, Row(i));
        }
        return -1;
    }
};

std::vector<int> WalkBack(const Grid& g, int from, int steps) {
    std::vector<int> out;
    for (int i = 0; i < steps; ++i) out.push_back(from = PreviousInView(from, g.count, g.kind, std::cref(g)));
    return out;
}

}  // namespace

TEST(BrowserListSearch, PreviousItemFollowsTheView) {
    // Icons, rows of 4, ten items: from the left of a row to the right-most of the row above.
    const Grid icons{10, 4, 0, TViewKind::Icons};
    EXPECT_EQ(WalkBack(icons, 9, 4), (std::vector<int>{8, 7, 6, 5}));
    EXPECT_EQ(WalkBack(icons, 4, 2), (std::vector<int>{3, 2}));
    EXPECT_EQ(WalkBack(icons, 0, 1), (std::vector<int>{9})) << "before the first comes the last";
    // List, columns of 3: from the top of a column to the bottom of the column to the left.
    const Grid list{8, 0, 3, TViewKind::List};
    EXPECT_EQ(WalkBack(list, 6, 3), (std::vector<int>{5, 4, 3}));
    EXPECT_EQ(WalkBack(list, 3, 1), (std::vector<int>{2}));
    EXPECT_EQ(WalkBack(list, 0, 1), (std::vector<int>{7}));
    // Details: the row above, the last before the first.
    auto rowsOnly = [&](int i, TNeighbour d) { return d == TNeighbour::Above ? (i > 0 ? i - 1 : -1) : -1; };
    EXPECT_EQ(PreviousInView(3, 5, TViewKind::Details, rowsOnly), 2);
    EXPECT_EQ(PreviousInView(0, 5, TViewKind::Details, rowsOnly), 4);
}

TEST(BrowserListSearch, PreviousImageEndsInAListWithoutImages) {
    const Grid icons{7, 3, 0, TViewKind::Icons};
    int asked = 0;
    auto noImage = [&](int) { return ++asked, false; };
    EXPECT_EQ(FindPreviousImage(3, 7, TViewKind::Icons, std::cref(icons), noImage), -1);
    EXPECT_LE(asked, 7) << "one pass at most";
    auto evenImages = [](int i) { return i % 2 == 0; };
    EXPECT_EQ(FindPreviousImage(3, 7, TViewKind::Icons, std::cref(icons), evenImages), 2);
    EXPECT_EQ(FindPreviousImage(0, 7, TViewKind::Icons, std::cref(icons), evenImages), 6) << "wraps to the end";
    // A neighbour query that finds nothing at all still ends.
    auto nothing = [](int, TNeighbour) { return -1; };
    EXPECT_EQ(FindPreviousImage(0, 7, TViewKind::Details, nothing, [](int) { return false; }), -1);
}
