#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "FileSys/ListingMerge.h"
#include "FSTestKit.h"
#include "support/MemFileSystem.h"

namespace {

// What the walk sees, one line per step: "+key" new, "-name" gone, "=key/name" in both.
std::vector<std::string> Steps(std::vector<std::string> fresh, const std::vector<std::string>& oldNames) {
    auto key = [](const std::string& s) -> const std::string& { return s; };
    listing::SortByKey(fresh, key);
    std::vector<TFSItemList::Entry> old;
    for (const std::string& n : oldNames) old.push_back(TFSItemList::Entry{n, nullptr});
    std::vector<std::string> steps;
    listing::Walk(
        fresh, key, old, [&](const std::string& e) { steps.push_back("+" + e); },
        [&](const TFSItemList::Entry& g) { steps.push_back("-" + g.name); },
        [&](const std::string& e, const TFSItemList::Entry& k) { steps.push_back("=" + e + "/" + k.name); });
    return steps;
}

using Lines = std::vector<std::string>;

TEST(ListingMerge, WalksBothSidesInKeyOrder) {
    struct Case {
        Lines fresh, old, steps;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{"b", "a", "c"}, {}, {"+a", "+b", "+c"}},  // the listing comes in any order
        {{}, {"a", "b"}, {"-a", "-b"}},
        {{"a", "b"}, {"a", "b"}, {"=a/a", "=b/b"}},
        {{"d", "a", "c"}, {"b", "c", "e"}, {"+a", "-b", "=c/c", "+d", "-e"}},
        // Keys compare with A to Z folded, as the child lists keep them.
        {{"B.jpg", "a.jpg"}, {"A.JPG", "b.jpg"}, {"=a.jpg/A.JPG", "=B.jpg/b.jpg"}},
        {{"_x", "Z"}, {"z"}, {"=Z/z", "+_x"}},  // '_' sorts after the folded letters
    };
    for (const Case& c : cases) EXPECT_EQ(Steps(c.fresh, c.old), c.steps) << ::testing::PrintToString(c.fresh);
}

// A folder of the in-memory file system, and the events of the folder and of its items in one
// log, in the order they came, as a view of the folder would see them.
struct MergeEvents : ::testing::Test {
    using Seen = std::vector<std::pair<int, std::string>>;  // (event, item name)
    struct Recorder {
        Seen* seen;
        std::string name;
        void On(IFSItem* item, TFSEvent e) { seen->emplace_back(int(e), item ? item->GetFileName() : name); }
    };
    // Declared before the file system: items still tell them while they close.
    Seen seen;
    std::deque<Recorder> recorders;
    TRef<TMemFileSystem> fs{new TMemFileSystem("M:", 0)};
    TRef<IFSItem> folder;

    MergeEvents() {
        fs->AddNode("f", true);
        folder = fs->FindItem("M:\\f");
    }
    ~MergeEvents() override {
        folder.Reset();
        fs->Close();
    }
    void Listen(IFSItem* item) {
        recorders.push_back(Recorder{&seen, item->GetFileName()});
        item->AddListener(TFSNotifyEvent::Bind<&Recorder::On>(&recorders.back()));
    }
};

TEST_F(MergeEvents, OneEventPerItemInKeyOrderAndNoneForARepeatedListing) {
    for (const char* name : {"c.jpg", "a.jpg", "e.jpg"}) fs->AddNode(std::string("f\\") + name, false, "x");
    fs->AddNode("f\\sub", true);
    Listen(folder.Get());

    folder->LoadFolders();
    folder->LoadFiles();
    EXPECT_EQ(seen, (Seen{{fseFolderAdded, "sub"}, {fseFileAdded, "a.jpg"}, {fseFileAdded, "c.jpg"}, {fseFileAdded, "e.jpg"}}));
    std::vector<IFSItem*> before = DiskFixture::Items(folder->GetFiles());
    for (IFSItem* item : before) Listen(item);

    // A second listing of an unchanged folder: the same objects, not a word.
    seen.clear();
    folder->RefreshFolders();
    folder->RefreshFiles();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(DiskFixture::Items(folder->GetFiles()), before);

    // Items come and go between the ones that stay: one event each, in key order.
    fs->RemoveNode("f\\a.jpg");
    fs->RemoveNode("f\\e.jpg");
    fs->AddNode("f\\b.jpg", false, "x");
    fs->AddNode("f\\d.jpg", false, "x");
    folder->RefreshFiles();
    EXPECT_EQ(seen, (Seen{{fseFileRemoved, "a.jpg"}, {fseFileAdded, "b.jpg"}, {fseFileAdded, "d.jpg"}, {fseFileRemoved, "e.jpg"}}));
    EXPECT_EQ(folder->GetFiles().Find("c.jpg"), before[1]);
}

}  // namespace
