// The main window's drop rules: drops refused into the folder the files come from and into a
// dragged folder itself, destinations, and the tree's scrolling bands.
#include <gtest/gtest.h>

#include "App/DropRules.h"

using namespace DropRules;

TEST(DropRules, PathWithinStopsAtABackslash) {
    struct Case {
        const char* path;
        const char* folder;
        bool within;
    };
    const Case cases[] = {
        {"C:\\Pics", "C:\\Pics", true},          {"c:\\pics\\2024", "C:\\Pics", true},
        {"C:\\Pictures", "C:\\Pics", false},     {"C:\\Pics\\", "c:/PICS", true},
        {"C:\\", "C:\\Pics", false},             {"D:\\Pics", "C:\\Pics", false},
        {"C:\\Фото\\Лето", "C:\\фото", true},    {"", "C:\\Pics", false},
        {"C:\\Pics", "C:\\", true},
    };
    for (const Case& c : cases) EXPECT_EQ(PathWithin(c.path, c.folder), c.within) << c.path << " in " << c.folder;
}

TEST(DropRules, DropsRefusedWhereNothingWouldMoveOrAFolderWouldEnterItself) {
    std::vector<TDraggedItem> files = {{"C:\\Pics\\a.jpg", false}, {"C:\\Pics\\b.jpg", false}};
    EXPECT_TRUE(ListDropAllowed("D:\\Family", "C:\\Pics", files));
    EXPECT_FALSE(ListDropAllowed("c:\\pics\\", "C:\\Pics", files));
    std::vector<TDraggedItem> withFolder = {{"C:\\Pics\\a.jpg", false}, {"C:\\Pics\\Trip", true}};
    EXPECT_FALSE(ListDropAllowed("C:\\Pics\\Trip", "C:\\Pics", withFolder));
    EXPECT_FALSE(ListDropAllowed("C:\\Pics\\TRIP\\Day 1", "C:\\Pics", withFolder));
    EXPECT_TRUE(ListDropAllowed("C:\\Pics\\Trip 2", "C:\\Pics", withFolder));
    // A folder whose name only occurs inside the target's path is no reason to refuse.
    EXPECT_TRUE(ListDropAllowed("D:\\Backup\\C\\Pics\\Trip", "C:\\Pics", withFolder));

    // A stealth drive's own file onto a folder inside that drive would go into itself.
    std::vector<TDraggedItem> withDrive = {{"C:\\Pics\\a.jpg", false}, {"C:\\Pics\\box.vkd", false}};
    EXPECT_FALSE(ListDropAllowed("C:\\Pics\\box.vkd?\\", "C:\\Pics", withDrive));
    EXPECT_FALSE(ListDropAllowed("c:\\pics\\BOX.VKD?\\Trips\\Day 1", "C:\\Pics", withDrive));
    EXPECT_TRUE(ListDropAllowed("C:\\Pics\\box.vkd2?\\Trips", "C:\\Pics", withDrive));
    EXPECT_TRUE(ListDropAllowed("C:\\Other\\box.vkd?\\Trips", "C:\\Pics", withDrive));

    EXPECT_FALSE(TreeDropAllowed("C:\\Pics\\Trip", "C:\\Pics\\Trip"));
    EXPECT_FALSE(TreeDropAllowed("C:\\Pics", "C:\\Pics\\Trip"));       // where it sits already
    EXPECT_FALSE(TreeDropAllowed("C:\\Pics\\Trip\\x", "C:\\Pics\\Trip"));
    EXPECT_TRUE(TreeDropAllowed("C:\\Pics\\Trip2", "C:\\Pics\\Trip"));
    EXPECT_TRUE(TreeDropAllowed("C:\\", "C:\\Pics\\Trip"));

    EXPECT_EQ(DestinationOf("D:\\Family", "C:\\Pics\\a.jpg"), "D:\\Family\\a.jpg");
    EXPECT_EQ(DestinationOf("D:\\", "C:\\Pics\\Trip\\"), "D:\\Trip");
}

TEST(DropRules, AutoScrollBands) {
    // A tree of 200 x 300 with a font 16 high (m = 8) and a vertical scroll bar (v = 16).
    struct Case {
        int x, y;
        bool inside, middle, up, down, left, right;
    };
    const Case cases[] = {
        {100, 150, true, true, false, false, false, false},
        {100, 17, true, false, true, false, false, false},
        {100, 18, true, false, false, false, false, false},  // the edge of the band: neither
        {100, 19, true, true, false, false, false, false},
        {100, 277, true, false, false, true, false, false},
        {3, 150, true, true, false, false, true, false},
        {199, 150, true, true, false, false, false, true},
        {-1, 150, false, false, false, false, false, false},
        {100, 300, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        TAutoScroll s = AutoScrollAt(c.x, c.y, 200, 300, -16, false, true);
        EXPECT_EQ(s.inside, c.inside) << c.x << "," << c.y;
        EXPECT_EQ(s.middle, c.middle) << c.x << "," << c.y;
        EXPECT_EQ(s.lineUp, c.up) << c.x << "," << c.y;
        EXPECT_EQ(s.lineDown, c.down) << c.x << "," << c.y;
        EXPECT_EQ(s.pageLeft, c.left) << c.x << "," << c.y;
        EXPECT_EQ(s.pageRight, c.right) << c.x << "," << c.y;
    }
}
