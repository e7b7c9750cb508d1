/*
 * Table tests for the path helpers: NormalizePath and its list form, MakeDrivePath, and the image
 * extension and type-row lookups. Each row pairs an input with its expected result, and a failing
 * row prints its input.
 */
#include <gtest/gtest.h>

#include "FileSys/FSPaths.h"

TEST(FSPaths, NormalizePath) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"C:/a//b/", "C:\\a\\b"},
        {"C:\\", "C:\\"},
        {"C:\\a\\", "C:\\a"},
        {"C:", "C:"},
        {"\\\\server\\share\\x", "\\\\server\\share\\x"},
        {"//server//share/", "\\\\server\\share"},
        {"\\x", "\\\\x"},
        {"\\\\\\\\x", "\\\\x"},
        {"C:\\Pictures\\Holiday.vkd?\\", "C:\\Pictures\\Holiday.vkd?\\"},
        {"C:\\Pictures\\Holiday.vkd?\\\\Beach\\", "C:\\Pictures\\Holiday.vkd?\\Beach"},
        {"C:\\Bilder\\\xC3\x84\\", "C:\\Bilder\\\xC3\x84"},
        {"a\\..\\b", "a\\..\\b"},
    };
    for (auto& c : cases) {
        std::string p = c.in;
        NormalizePath(p);
        EXPECT_EQ(p, c.out) << "from " << c.in;
    }
}

TEST(FSPaths, NormalizePathListKeepsTrailingBackslashes) {
    std::vector<std::string> list = {"C:/a/", "", "\\x\\\\y\\", "C:\\"};
    // Unlike NormalizePath, the list form keeps each entry's trailing backslash while still
    // collapsing doubled ones.
    NormalizePathList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"C:\\a\\", "", "\\\\x\\y\\", "C:\\"}));
}

TEST(FSPaths, MakeDrivePath) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\x\\Photos.vkd?\\a", "Photos:\\a"},
        {"C:\\x\\Photos.vkd?", "Photos:\\"},
        {"C:\\x\\Photos.vkd?\\", "Photos:\\"},
        {"C:\\x\\My.Photos.vkd?\\a", "My:\\a"},
        {"C:\\a.b\\Photos.vkd?\\x", "Photos:\\x"},
        {"\\\\srv\\share\\P.vkd?\\a\\b.jpg", "P:\\a\\b.jpg"},
        {"Photos.vkd?\\a", "Photos:\\a"},
        {"C:\\a\\b.jpg", "C:\\a\\b.jpg"},
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(MakeDrivePath(c.in), c.out) << "from " << c.in;
}

TEST(FSPaths, ImageExtensionsAndTypeRows) {
    struct {
        const char* ext;
        bool image;
        int row;
    } cases[] = {
        {".jpg", true, 13}, {"JPG", true, 13}, {"jpeg", true, 15}, {".png", true, 20}, {".TIFF", true, 8},
        {".bmp", true, 2},  {".pcd", true, 19}, {".vkd", false, 1}, {"", false, 0},    {"..jpg", false, 0},
        {":::", false, 0},  {".txt", false, 0}, {".jpgx", false, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(IsImageExtension(c.ext), c.image) << c.ext;
        std::string_view e = c.ext;
        // Strips one leading dot only for the row lookup, which is fed without it;
        // IsImageExtension accepts both forms. "..jpg" keeps a dot and matches nothing.
        if (!e.empty() && e[0] == '.') e.remove_prefix(1);
        EXPECT_EQ(FileTypeRowOfExtension(e), c.row) << c.ext;
    }
}
