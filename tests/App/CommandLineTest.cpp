/*
 * Checks the command-line helpers by their results: splitting a raw line into parameters, reading
 * a start switch letter, and making a path parameter absolute.
 */
#include <gtest/gtest.h>

#include "App/CommandLine.h"

#include <windows.h>

#include "Platform/SysUtils.h"

// Quotes are removed and may wrap spaces, a backslash just before a closing quote stays in the
// parameter, spaces and tabs separate parameters, and a quoted empty string gives an empty
// parameter.
TEST(CommandLine, SplitsLikeTheProgramExpects) {
    struct Case {
        const char* line;
        std::vector<std::string> params;
    } cases[] = {
        {"glimmora.exe", {"glimmora.exe"}},
        {"\"C:\\Program Files\\Glimmora\\glimmora.exe\" -B \"C:\\\"", {"C:\\Program Files\\Glimmora\\glimmora.exe", "-B", "C:\\"}},
        {"g.exe  /reg:ak2\t/Unreg ", {"g.exe", "/reg:ak2", "/Unreg"}},
        {"g.exe -V \"D:\\My Pictures\\a b.jpg\"", {"g.exe", "-V", "D:\\My Pictures\\a b.jpg"}},
        {"g.exe -S D:\\Pics\\", {"g.exe", "-S", "D:\\Pics\\"}},
        {"g.exe \"\"", {"g.exe", ""}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.params) << c.line;
}

// Only a dash or slash followed by exactly one character counts; the letter comes back upper-case,
// and anything else gives 0.
TEST(CommandLine, StartSwitchLetters) {
    EXPECT_EQ(StartSwitchLetter("-0"), '0');
    EXPECT_EQ(StartSwitchLetter("/b"), 'B');
    EXPECT_EQ(StartSwitchLetter("-v"), 'V');
    EXPECT_EQ(StartSwitchLetter("-10"), 0);
    EXPECT_EQ(StartSwitchLetter("x"), 0);
    EXPECT_EQ(StartSwitchLetter("+B"), 0);
}

// Relative names are joined to the current directory, while the empty string, a bare drive and a
// path with the '?' stealth marker come back unchanged.
TEST(CommandLine, PathsAreMadeWholeButDrivesAndStealthPathsStay) {
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    std::string here = WideToUtf8(current);
    if (here.back() != '\\') here += '\\';
    EXPECT_EQ(FullCommandLinePath("pics"), here + "pics");
    EXPECT_EQ(FullCommandLinePath("C:/Pics/a.jpg"), "C:\\Pics\\a.jpg");
    EXPECT_EQ(FullCommandLinePath("C:\\Pics\\"), "C:\\Pics\\");
    for (const char* same : {"", "D:", "C:\\safe.kvd?\\inner\\a.jpg"}) EXPECT_EQ(FullCommandLinePath(same), same);
}
