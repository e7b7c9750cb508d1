// The rules of the batch file operations that need no file system: which pairs of a transfer
// go, what a batch did of its list, container paths and new names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FileSys/FileOpRules.h"

TEST(FileOpRules, TransferChecksAtDiskAndContainerRoots) {
    using fileops::TTransferCheck;
    struct {
        std::vector<std::string> sources, dests;
        TTransferCheck expected;
        size_t left;
    } rows[] = {
        // Another name in the same folder is another file.
        {{"C:\\a.jpg"}, {"C:\\b.jpg"}, TTransferCheck::ok, 1},
        {{"C:\\a.jpg"}, {"c:\\A.JPG"}, TTransferCheck::sameFile, 0},
        {{"D:\\f\\\\a.jpg"}, {"D:/f/a.jpg"}, TTransferCheck::sameFile, 0},
        {{"C:\\x"}, {"C:\\x\\y\\x"}, TTransferCheck::intoItself, 1},
        {{"C:\\x"}, {"C:\\xy\\x"}, TTransferCheck::ok, 1},
        {{"C:\\p.vkd?\\a.jpg"}, {"C:\\p.vkd?\\b.jpg"}, TTransferCheck::ok, 1},
        {{"C:\\p.vkd?\\a.jpg"}, {"C:\\P.VKD?\\a.jpg"}, TTransferCheck::sameFile, 0},
        {{"C:\\p.vkd?\\a"}, {"C:\\p.vkd?\\a\\b\\a"}, TTransferCheck::intoItself, 1},
        {{"C:\\p.vkd?\\a.jpg"}, {"C:\\a.jpg"}, TTransferCheck::ok, 1},
        // A stealth drive's own file into that drive.
        {{"C:\\p.vkd"}, {"C:\\p.vkd?\\p.vkd"}, TTransferCheck::intoItself, 1},
        {{"C:\\x\\p.vkd"}, {"c:\\X\\P.VKD?\\a\\p.vkd"}, TTransferCheck::intoItself, 1},
        {{"C:\\p.vkd"}, {"C:\\p.vkd2?\\p.vkd"}, TTransferCheck::ok, 1},
        // A selection gathered from several folders into one of them: the items already there
        // are left out, the others go.
        {{"D:\\f\\a.jpg", "D:\\g\\b.jpg"}, {"D:\\g\\a.jpg", "D:\\g\\b.jpg"}, TTransferCheck::ok, 1},
        {{"D:\\f\\a.jpg", "D:\\g\\b.jpg", "D:\\h\\c.jpg"},
         {"D:\\g\\a.jpg", "D:\\g\\b.jpg", "D:\\g\\c.jpg"},
         TTransferCheck::ok,
         2},
        {{"D:\\f\\a.jpg", "D:\\g\\b.jpg"}, {"D:\\g\\a.jpg", "D:\\f\\b.jpg"}, TTransferCheck::ok, 2},
        {{"C:\\p.vkd?\\a.jpg", "C:\\b.jpg"}, {"C:\\p.vkd?\\A.jpg", "C:\\p.vkd?\\b.jpg"}, TTransferCheck::ok, 1},
        // Every pair onto itself: nothing is left to do, and the user is told why.
        {{"D:\\f\\a.jpg", "D:\\g\\b.jpg"}, {"D:\\f\\a.jpg", "D:\\G\\B.JPG"}, TTransferCheck::sameFile, 0},
        // A folder into itself also when another pair of the batch leads there.
        {{"C:\\x", "C:\\y.jpg"}, {"D:\\x", "C:\\x\\y.jpg"}, TTransferCheck::intoItself, 2},
        {{}, {}, TTransferCheck::ok, 0},
    };
    for (auto& r : rows) {
        auto s = r.sources, d = r.dests;
        EXPECT_EQ(fileops::CheckTransfer(s, d), r.expected)
            << (r.sources.empty() ? std::string() : r.sources[0] + " -> " + r.dests[0]);
        EXPECT_EQ(s.size(), r.left);
        EXPECT_EQ(d.size(), r.left);
    }
    EXPECT_EQ(fileops::TransferRefusal(TTransferCheck::sameFile), "The source and destination are the same.");
    EXPECT_EQ(fileops::FolderOf("C:\\a.jpg"), "C:\\");
    EXPECT_EQ(fileops::FolderOf("C:\\p.vkd?\\a.jpg"), "C:\\p.vkd?\\");
    EXPECT_EQ(fileops::FolderOf("C:\\p\\a.jpg"), "C:\\p");
}

TEST(FileOpRules, DoneMaskFollowsWhatABatchLeftOfItsList) {
    using V = std::vector<std::string>;
    struct {
        V handed, done;
        std::vector<bool> expected;
    } rows[] = {
        {{"C:\\a", "C:\\b", "C:\\c"}, {"C:\\a", "C:\\b", "C:\\c"}, {true, true, true}},
        {{"C:\\a", "C:\\b", "C:\\c"}, {"C:\\a"}, {true, false, false}},
        {{"C:\\a", "C:\\b", "C:\\c"}, {"C:\\b"}, {false, true, false}},
        {{"C:\\a", "C:\\b", "C:\\c"}, {"c:\\A", "C:/c"}, {true, false, true}},
        {{"C:\\a", "C:\\b"}, {}, {false, false}},
        // The same path twice: each done entry stands for one of them, in order.
        {{"C:\\a", "C:\\a"}, {"C:\\a"}, {true, false}},
        {{"C:\\p.vkd?\\a", "C:\\a"}, {"C:\\a"}, {false, true}},
    };
    for (auto& r : rows) EXPECT_EQ(fileops::DoneMask(r.handed, r.done), r.expected) << r.handed.size() << "/" << r.done.size();
}

TEST(FileOpRules, ContainerPaths) {
    struct {
        const char* path;
        bool container;
    } rows[] = {
        {"C:\\Pictures\\Holiday.vkd?\\Beach\\1.jpg", true},
        {"C:\\Pictures\\Holiday.vkd?\\", true},
        {"C:\\Pictures\\1.jpg", false},
        {"\\\\?\\C:\\Pictures\\1.jpg", false},
        {"\\\\server\\share\\x.vkd?\\a.jpg", true},
        {"", false},
    };
    for (auto& r : rows) EXPECT_EQ(fileops::IsContainerPath(r.path), r.container) << r.path;
}

TEST(FileOpRules, NewNames) {
    using fileops::TNameCheck;
    struct {
        const char* oldName;
        const char* typed;
        bool isFile;
        TNameCheck expected;
        const char* result;
    } rows[] = {
        {"img1.jpg", "holiday", true, TNameCheck::accepted, "holiday.jpg"},
        {"img1.jpg", "holiday.png", true, TNameCheck::accepted, "holiday.png"},
        {"img1.jpg", "IMG1.JPG", true, TNameCheck::unchanged, ""},
        {"img1.jpg", "IMG1", true, TNameCheck::unchanged, ""},
        {"img1.jpg", "", true, TNameCheck::empty, ""},
        {"img1.jpg", "..", true, TNameCheck::dots, ""},
        {"img1.jpg", "a|b", true, TNameCheck::badChar, ""},
        {"Trips", "Trips 2", false, TNameCheck::accepted, "Trips 2"},
        {"Trips.2019", "Trips", false, TNameCheck::accepted, "Trips"},
    };
    for (auto& r : rows) {
        std::string out;
        EXPECT_EQ(fileops::CheckNewName(r.oldName, r.typed, r.isFile, out), r.expected) << r.typed;
        EXPECT_EQ(out, r.result);
    }
    std::vector<std::string> taken{"New Folder", "New Folder1"};
    EXPECT_EQ(fileops::FreeFolderName([&](const std::string& n) {
                  return std::find(taken.begin(), taken.end(), n) != taken.end();
              }),
              "New Folder2");
}
