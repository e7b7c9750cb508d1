/*
 * Tests the shared mount chain, which is acquired at the start of each test and released in the
 * fixture's destructor. In-memory file systems are mounted on it: a disk-like "M:" with id 0 and
 * two containers. The tests check the order of mounting and unmounting, the events sent to chain
 * listeners, how paths are routed to the file system that owns them, the counted acquire and
 * release of the chain, and the helpers IsFolderPath and ForceFolders.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileSys/FSPaths.h"
#include "FileSys/FSysErrors.h"
#include "FileSys/FileSystem.h"
#include "support/MemFileSystem.h"

namespace {

constexpr const char* kPhotos = "C:\\x\\Photos.vkd?";

// Keeps every (event, item) pair it hears. It can also add its tag to a shared log and throw an
// error to play a failing listener. Handler binds to `this`, so a Recorder must outlive its
// registration.
struct Recorder {
    std::vector<std::pair<int, IFSItem*>> events;
    std::string tag;
    std::vector<std::string>* log = nullptr;
    bool raise = false;
    void On(IFSItem* item, TFSEvent e) {
        events.emplace_back(e, item);
        if (log) log->push_back(tag);
        if (raise) throw EFSysError("listener failed");
    }
    TFSNotifyEvent Handler() { return TFSNotifyEvent::Bind<&Recorder::On>(this); }
};

struct MountChainTest : ::testing::Test {
    TFileSystem* chain = AcquireFileSystem();
    TRef<TMemFileSystem> disk{new TMemFileSystem("M:", 0)};
    TRef<TMemFileSystem> photos{new TMemFileSystem(kPhotos, 1)};
    TRef<TMemFileSystem> other{new TMemFileSystem("C:\\x\\Other.vkd?", 2)};

    MountChainTest() {
        disk->AddNode("a\\b", true);
        disk->AddNode("a\\f.jpg", false, "x");
        photos->AddNode("Beach\\1.jpg", false, "jpeg");
    }
    ~MountChainTest() override { ReleaseFileSystem(); }

    // Lists the mounted file systems in chain order by following GetFirst and GetNext.
    std::vector<IFileSystem*> Chain() {
        std::vector<IFileSystem*> out;
        for (TRef<IFileSystem> fs = chain->GetFirst(); fs; fs = fs->GetNext()) out.push_back(fs.Get());
        return out;
    }
};

}  // namespace

TEST_F(MountChainTest, ListenerHearsEveryMountedFileSystemFirst) {
    chain->Mount(disk.Get());
    chain->Mount(photos.Get());
    Recorder r;
    chain->AddListener(r.Handler());
    // A new listener first hears one fseMounted for each file system already mounted, in mount
    // order.
    ASSERT_EQ(r.events.size(), 2u);
    EXPECT_EQ(r.events[0], std::make_pair(int(fseMounted), disk->GetRoot().Get()));
    EXPECT_EQ(r.events[1], std::make_pair(int(fseMounted), photos->GetRoot().Get()));
    chain->Mount(other.Get());
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_EQ(r.events[2], std::make_pair(int(fseMounted), other->GetRoot().Get()));
    // A fresh Handler() of the same recorder is enough to remove it, so no event reaches it after
    // this.
    chain->RemoveListener(r.Handler());
    chain->Unmount(other.Get());
    EXPECT_EQ(r.events.size(), 3u);
}

TEST_F(MountChainTest, ListenersRunInRegistrationOrderPastAFailingOne) {
    std::vector<std::string> log;
    Recorder a, b, c;
    a.tag = "a", b.tag = "b", c.tag = "c";
    a.log = b.log = c.log = &log;
    b.raise = true;
    chain->AddListener(a.Handler());
    chain->AddListener(b.Handler());
    chain->AddListener(c.Handler());
    chain->Mount(disk.Get());
    // `b` throws, yet `c` still runs, and Mount does not pass the error on, or this test would
    // fail.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(MountChainTest, MountingTwiceIsRefused) {
    EXPECT_TRUE(chain->Mount(disk.Get()));
    EXPECT_TRUE(chain->Mount(photos.Get()));
    Recorder r;
    chain->AddListener(r.Handler());
    // Drops the events replayed to the new listener, so only those of the refused mounts would
    // remain.
    r.events.clear();
    EXPECT_FALSE(chain->Mount(disk.Get()));
    EXPECT_FALSE(chain->Mount(photos.Get()));
    EXPECT_FALSE(chain->Mount(nullptr));
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(Chain(), (std::vector<IFileSystem*>{disk.Get(), photos.Get()}));
}

TEST_F(MountChainTest, GetItemRoutesToTheOwner) {
    chain->Mount(disk.Get());
    chain->Mount(photos.Get());
    // Forward slashes, doubled separators and a trailing separator all resolve to the same item,
    // which reports its path in canonical form.
    TRef<IFSItem> b = chain->GetItem("M:/a//b/");
    EXPECT_EQ(b->GetFullPath(), "M:\\a\\b");
    EXPECT_EQ(b->GetFileSystemId(), 0);
    // The container's path matches regardless of letter case. The full path is built from the
    // mounted casing.
    TRef<IFSItem> one = chain->GetItem("c:\\x\\photos.vkd?\\Beach\\1.jpg");
    EXPECT_EQ(one->GetFileSystemId(), 1);
    EXPECT_EQ(one->GetFullPath(), std::string(kPhotos) + "\\Beach\\1.jpg");
    EXPECT_EQ(chain->GetItem(std::string(kPhotos) + "\\").Get(), photos->GetRoot().Get());
    EXPECT_EQ(chain->GetItem(kPhotos).Get(), photos->GetRoot().Get());
    try {
        chain->GetItem("C:\\x\\Other.vkd?\\a//");
        FAIL() << "an unmounted container was resolved";
    } catch (const EFSysInvalidPath& e) {
        // The message names the path with its trailing separators removed.
        EXPECT_EQ(e.Message(), "C:\\x\\Other.vkd?\\a not Mounted");
    }
    EXPECT_THROW(chain->GetItem("M:\\nothing"), EFSysInvalidPath);
    // OpenFile on an unmounted container gives null instead of throwing, unlike GetItem.
    EXPECT_EQ(chain->OpenFile("C:\\x\\Other.vkd?\\a", omRead), nullptr);
}

TEST_F(MountChainTest, UnmountHeadMiddleAndAbsent) {
    struct Case {
        const char* what;
        int which;  // 0 disk (head), 1 photos (middle), 2 other (never mounted)
        std::vector<int> left;
    } cases[] = {{"head", 0, {1, 3}}, {"middle", 1, {0, 3}}, {"absent", 2, {0, 1, 3}}};
    for (const Case& c : cases) {
        TRef<TMemFileSystem> all[] = {TRef<TMemFileSystem>(new TMemFileSystem("M:", 0)),
                                      TRef<TMemFileSystem>(new TMemFileSystem(kPhotos, 1)),
                                      TRef<TMemFileSystem>(new TMemFileSystem("C:\\x\\Other.vkd?", 2)),
                                      TRef<TMemFileSystem>(new TMemFileSystem("C:\\x\\Last.vkd?", 3))};
        chain->Mount(all[0].Get());
        chain->Mount(all[1].Get());
        chain->Mount(all[3].Get());
        Recorder r;
        chain->AddListener(r.Handler());
        r.events.clear();
        // The root is taken before unmounting because Unmount clears it. In every case, the
        // never-mounted one included, the test expects exactly one fseUnmounted event carrying
        // that root.
        IFSItem* root = all[c.which]->GetRoot().Get();
        chain->Unmount(all[c.which].Get());
        ASSERT_EQ(r.events.size(), 1u) << c.what;
        EXPECT_EQ(r.events[0], std::make_pair(int(fseUnmounted), root)) << c.what;
        EXPECT_EQ(all[c.which]->GetRoot(), nullptr) << c.what << ": not closed";
        EXPECT_EQ(all[c.which]->GetNext(), nullptr) << c.what << ": still linked";
        std::vector<IFileSystem*> expected;
        for (int i : c.left) expected.push_back(all[i].Get());
        EXPECT_EQ(Chain(), expected) << c.what;
        chain->RemoveListener(r.Handler());
        // Empties the chain so the next case starts from nothing.
        for (int i : c.left) chain->Unmount(all[i].Get());
        EXPECT_EQ(chain->GetFirst(), nullptr);
    }
    // Unmounting null is expected to return without throwing.
    chain->Unmount(nullptr);
}

TEST_F(MountChainTest, ReleasingTheChainClosesWhatIsMountedWithoutEvents) {
    TFileSystem* again = AcquireFileSystem();
    // Acquiring again returns the same chain and adds one more hold, so two releases follow.
    EXPECT_EQ(again, chain);
    chain->Mount(disk.Get());
    chain->Mount(photos.Get());
    Recorder r;
    chain->AddListener(r.Handler());
    r.events.clear();
    ReleaseFileSystem();
    EXPECT_EQ(FileSystem(), chain);  // one acquire is still open
    ReleaseFileSystem();
    EXPECT_EQ(FileSystem(), nullptr);
    // The final release closes every mounted file system without telling the listener.
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(disk->GetRoot(), nullptr);
    EXPECT_EQ(photos->GetRoot(), nullptr);
    // Takes the chain again, so the fixture's release stays balanced.
    chain = AcquireFileSystem();  // for the fixture's release
}

TEST_F(MountChainTest, IsFolderPath) {
    chain->Mount(disk.Get());
    // A trailing backslash still names a folder, and so does the drive root.
    EXPECT_TRUE(IsFolderPath("M:\\a\\b\\"));
    EXPECT_TRUE(IsFolderPath("M:\\"));
    EXPECT_FALSE(IsFolderPath("M:\\a\\f.jpg"));
    EXPECT_FALSE(IsFolderPath("M:\\a\\missing"));
    EXPECT_FALSE(IsFolderPath("C:\\x\\Nowhere.vkd?\\a"));
}

TEST_F(MountChainTest, ForceFoldersMakesWhatIsMissingAndStopsAtRoots) {
    chain->Mount(disk.Get());
    chain->Mount(photos.Get());
    // Every missing folder from a\b down is created: c, then d.
    ForceFolders("M:\\a\\b\\c\\d");
    ASSERT_NE(disk->NodeAt("a\\b\\c\\d"), nullptr);
    EXPECT_TRUE(disk->NodeAt("a\\b\\c\\d")->folder);
    ForceFolders(std::string(kPhotos) + "\\New\\Inner\\");
    ASSERT_NE(photos->NodeAt("New\\Inner"), nullptr);
    // A drive, share or container that does not exist: nothing to make, and no endless descent.
    ForceFolders("Q:\\x\\y");
    ForceFolders("\\\\nohost\\noshare\\x\\y");
    ForceFolders("nobackslash");
    ForceFolders("C:\\x\\Nowhere.vkd?\\a\\b");
    // None of the unreachable roots led to anything being made on the mounted disk.
    EXPECT_EQ(disk->NodeAt("x"), nullptr);
}
