// Paths shortened to a width: measured here one unit a byte, then once in a real font.
#include <gtest/gtest.h>

#include <string>

#include "Platform/FitText.h"
#include "Platform/Graphics.h"

namespace {
int Bytes(const std::string& s) { return static_cast<int>(s.size()); }
}  // namespace

TEST(FitPath, GivesUpFoldersFromTheLeftThenCutsTheName) {
    const std::string path = "C:\\Pictures\\2019\\Summer\\Stealth.vkd";
    struct Case {
        std::string text;
        int width;
        std::string shown;
    };
    const Case cases[] = {
        {path, 100, path},
        {path, Bytes(path), path},
        {path, Bytes(path) - 1, "C:\\...\\2019\\Summer\\Stealth.vkd"},
        {path, 25, "C:\\...\\Summer\\Stealth.vkd"},
        {path, 18, "C:\\...\\Stealth.vkd"},
        {path, 15, "...\\Stealth.vkd"},
        {path, 10, "Stealth..."},
        {path, 2, "..."},
        {"Holiday pictures", 10, "Holiday..."},
        {"\\\\server\\share\\pics\\a.jpg", 20, "\\...\\pics\\a.jpg"},
        // A name is never cut inside a character: "é" is two bytes.
        {"Ééé.jpg", 6, "É..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitPath(c.text, c.width, Bytes), c.shown) << c.text << " in " << c.width;
        // What a shortened text shows is known again as that text's.
        EXPECT_TRUE(IsFitPathOf(c.shown, c.text)) << c.shown;
    }
    for (const char* other : {"Holiday", "Holiday pics", "Holiday pictures 2", "Hol...tures", "C:\...\Stealth"})
        EXPECT_FALSE(IsFitPathOf(other, "Holiday pictures")) << other;
    EXPECT_FALSE(IsFitPathOf("C:\...\Summer\Stealth.vkd", "D:\Pictures\2019\Summer\Stealth.vkd"));
}

TEST(FitPath, InAFontTheResultFits) {
    TFont font;
    const std::string path = "C:\\users\\somebody\\Temp\\a rather long folder name\\and another one\\Drive.vkd";
    const std::string shown = FitPathToWidth(path, font, 150);
    EXPECT_NE(shown, path);
    EXPECT_EQ(shown.substr(0, 6), "C:\\...");
    EXPECT_EQ(shown.substr(shown.size() - 10), "\\Drive.vkd");
    EXPECT_EQ(FitPathToWidth(path, font, 0), path);
    EXPECT_EQ(FitPathToWidth("C:\\a.jpg", font, 500), "C:\\a.jpg");
}
