/*
 * Table-driven checks of two pure conversions. The first turns a browser display path, where "?"
 * ends a drive or container name, into a drive path. The second turns a bit depth with planes into
 * a colour count.
 */
#include <gtest/gtest.h>

#include "App/AppConversions.h"

TEST(AppConversions, DrivePathFromDisplayPath) {
    struct Case {
        const char* display;
        const char* drive;
    } cases[] = {
        {"My Computer\\C?", "C:\\"},
        {"C?", "C:\\"},
        {"My Computer\\D?\\Pictures\\Trips", "D:\\Pictures\\Trips"},
        {"Desktop\\My Computer\\E?\\", "E:\\"},
        {"My Computer\\Holiday.vkd?", "Holiday:\\"},
        {"My Computer\\Holiday.vkd?\\Day 1", "Holiday:\\Day 1"},
        {"My Computer\\C?\\a.b\\c.jpg", "C:\\a.b\\c.jpg"},  // dots after the "?" stay
        {"C:\\Pictures", "C:\\Pictures"},                 // no "?": unchanged
        {"", ""},
        {"?", ":\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(DrivePathFromDisplayPath(c.display), c.drive) << c.display;
}

// Bits times planes gives the shift, so 1 bit on 4 planes gives 2^4 = 16. A shift of 32 in 32 bits
// wraps to 1.
TEST(AppConversions, ColorCountWrapsTheShiftAt32Bits) {
    struct Case {
        int bits, planes;
        uint32_t colors;
    } cases[] = {
        {1, 1, 2}, {4, 1, 16}, {1, 4, 16}, {8, 1, 256}, {16, 1, 65536}, {24, 1, 16777216}, {32, 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorCountFromDepth(c.bits, c.planes), c.colors) << c.bits << "x" << c.planes;
}
