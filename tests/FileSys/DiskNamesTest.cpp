// Which names a disk folder can hold as written: those it would change or hand to a device are
// refused, with a text that says why.
#include <gtest/gtest.h>

#include "FileSys/DiskNames.h"

TEST(DiskNames, NamesTheDiskWouldChangeOrHandToADevice) {
    using F = TDiskNameFault;
    struct {
        const char* name;
        F fault;
    } rows[] = {
        {"a", F::none},
        {"a.jpg", F::none},
        {".hidden", F::none},
        {" lead", F::none},              // a leading space stays
        {"two.dots.txt", F::none},
        {"a..b", F::none},
        {"\xC3\xA9t\xC3\xA9.jpg", F::none},
        {"", F::empty},
        {".", F::dots},
        {"..", F::dots},
        {"a.", F::trailingDotOrSpace},   // the disk makes it "a"
        {"b ", F::trailingDotOrSpace},   // the disk makes it "b"
        {"a. . ", F::trailingDotOrSpace},
        {"...", F::trailingDotOrSpace},
        {"a:b", F::badChar},             // would be a stream of the file "a"
        {"a*", F::badChar},
        {"a?b", F::badChar},
        {"a\"b", F::badChar},
        {"a<b", F::badChar},
        {"a>b", F::badChar},
        {"a|b", F::badChar},
        {"a/b", F::badChar},
        {"a\\b", F::badChar},
        {"tab\there", F::badChar},
        {"CON", F::device},
        {"con", F::device},
        {"Nul.txt", F::device},
        {"nul.tar.gz", F::device},
        {"NUL .txt", F::device},
        {"PRN", F::device},
        {"aux.jpg", F::device},
        {"COM1", F::device},
        {"com9.log", F::device},
        {"COM0", F::device},
        {"LPT1", F::device},
        {"lpt5.jpg", F::device},
        {"COM\xC2\xB9", F::device},      // COM with a superscript one
        {"LPT\xC2\xB3.txt", F::device},
        {"CONIN$", F::device},
        {"conout$.x", F::device},
        {"CONSOLE", F::none},
        {"COM10", F::none},
        {"LPT", F::none},
        {"COMA", F::none},
        {"xCON", F::none},
        {"CON_1.jpg", F::none},
        {"aux1.jpg", F::none},
    };
    for (auto& r : rows) {
        EXPECT_EQ(CheckDiskName(r.name), r.fault) << '"' << r.name << '"';
        EXPECT_EQ(DiskNameRefusal(r.name).empty(), r.fault == F::none) << '"' << r.name << '"';
    }
}

TEST(DiskNames, RefusalsSayWhy) {
    EXPECT_EQ(DiskNameRefusal("a."), "The name \"a.\" can not be used on a disk: it ends in a dot or a space.");
    EXPECT_EQ(DiskNameRefusal("nul.jpg"), "The name \"nul.jpg\" can not be used on a disk: it is the name of a device.");
    EXPECT_EQ(DiskNameRefusal("a:b"),
              "The name \"a:b\" can not be used on a disk: it holds a character a disk name can not have.");
    EXPECT_EQ(DiskNameRefusal("a.jpg"), "");
}

// Windows drops a trailing dot or space of a path's last name and a trailing dot of any folder
// name on it, so such a path reaches another item than the one listed under it. A folder name's
// trailing space is kept by Windows' own rules, but not by every parser of paths (the shell's
// under Wine does not find the path): it is refused as well.
TEST(DiskNames, PathsTheDiskWouldTakeForAnotherItem) {
    struct {
        const char* path;
        bool refused;
    } rows[] = {
        {"C:\\x\\odd", false},
        {"C:\\x\\odd.", true},
        {"C:\\x\\odd ", true},
        {"C:\\x\\odd. .", true},
        {"C:\\Hol.\\a.jpg", true},          // reaches C:\Hol\a.jpg
        {"C:\\Hol \\a.jpg", true},
        {"C:\\Hol ", true},
        {"\\\\server\\share\\a.b\\c.jpg", false},
        {"\\\\server\\share\\odd.", true},
        {"C:\\", false},
        {"C:\\x\\.hidden", false},
        {"C:\\x\\a..b", false},
    };
    for (auto& r : rows) EXPECT_EQ(!DiskPathRefusal(r.path).empty(), r.refused) << '"' << r.path << '"';
    EXPECT_EQ(DiskPathRefusal("C:\\x\\odd."),
              "C:\\x\\odd. is left as it is: the name \"odd.\" ends in a dot or a space, which Windows drops, so its "
              "path would reach another item.");
}
