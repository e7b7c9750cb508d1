#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

#include "CompoundTestKit.h"
#include "FileSys/CompoundWinFile.h"
#include "FileSys/DiskBytes.h"
#include "FileSys/CFSItem.h"
#include "FileSys/CompoundPassword.h"
#include "FileSys/FileSystem.h"
#include "support/MemFileSystem.h"
#include "support/TestSupport.h"

using namespace Compound;

namespace {



std::string ReadStream(TStream& s) {
    std::string out(size_t(s.Size()), '\0');
    s.Seek(0, TSeekOrigin::soBeginning);
    if (!out.empty()) s.ReadBuffer(out.data(), int32_t(out.size()));
    return out;
}

class CompoundFS : public ::testing::Test {
protected:
    // Tests run side by side: each has its own file.
    std::string path = TempFolder() + "Glimmora Photos." + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".vkd";
    void SetUp() override {
        DeleteFileW(Utf8ToWide(path).c_str());
        CompoundOpenHooks() = {};
    }
    void TearDown() override {
        CompoundOpenHooks() = {};
        DeleteFileW(Utf8ToWide(path).c_str());
    }
    TRef<TCFileSystem> Open(const std::string& password = "pw", uint32_t fileId = kBrowserFileId) {
        return TCFileSystem::Create(path, password, fileId, true, false);
    }
    // A container with Trips\beach.jpg, Trips\2019\ and notes.txt, closed.
    void MakeSample() {
        auto fs = TCFileSystem::Create(path, "pw", kBrowserFileId, false, false);
        auto root = fs->GetRoot();
        auto trips = root->CreateFolder("Trips");
        trips->CreateFolder("2019");
        auto s = trips->CreateFile("beach.jpg");
        s->WriteBuffer("sand and sea", 12);
        s.reset();
        root->CreateFile("notes.txt")->WriteBuffer("hello", 5);
        fs->Close();
    }
    template <class E>
    std::string Refusal(const std::function<void()>& f) {
        try {
            f();
        } catch (const E& e) {
            return e.Message();
        } catch (const std::exception& e) {
            return std::string("<other> ") + e.what();
        }
        return "<nothing>";
    }
};

}  // namespace

TEST_F(CompoundFS, CreateBrowseAndReopen) {
    MakeSample();
    std::vector<uint8_t> disk = ReadDisk(path);
    EXPECT_EQ(disk[kHeaderMountedOffset], 0);  // closed cleanly
    auto fs = Open();
    auto root = fs->GetRoot();
    EXPECT_EQ(root->GetName(), "Glimmora Photos");
    EXPECT_EQ(root->GetFullPath(), path + "?\\");
    root->LoadFolders();
    root->LoadFiles();
    ASSERT_EQ(root->GetFolders().Count(), 1);
    ASSERT_EQ(root->GetFiles().Count(), 1);
    IFSItem* trips = root->GetFolders().Item(0);
    EXPECT_EQ(trips->GetName(), "Trips");
    auto beach = fs->FindItem("trips\\BEACH.JPG");
    EXPECT_EQ(beach->GetFullPath(), path + "?\\Trips\\beach.jpg");
    EXPECT_EQ(beach->GetSize(), 12u);
    EXPECT_EQ(ReadStream(*beach->OpenStream(omRead)), "sand and sea");
    EXPECT_EQ(beach->GetCapabilities(0xFFFF), fscCopy | fscDelete | fscMove | fscRename | fscContainer | fscFile | fscImage);
    EXPECT_EQ(root->GetCapabilities(0xFFFF), fscContainer | fscFolder | fscHasSubFolders);
    // Open now, and held for this object alone.
    EXPECT_THROW(Open(), EFOpenError);
    EXPECT_THROW(ReadDisk(path), EFOpenError);
    fs->Close();
    EXPECT_EQ(ReadDisk(path)[kHeaderMountedOffset], 0);
    // Everything after the close is refused, without touching the file.
    EXPECT_THROW(beach->OpenStream(omRead), EFSysError);
}

TEST_F(CompoundFS, FailedOpensLeaveTheFileByteIdentical) {
    MakeSample();
    std::vector<uint8_t> good = ReadDisk(path);
    EXPECT_EQ(Refusal<EFSysInvalidPassword>([&] { Open("wrong"); }), "Invalid Password.");
    EXPECT_EQ(Refusal<EFOpenError>([&] { Open("pw", 1234); }), "Invalid File ID");
    EXPECT_TRUE(ReadDisk(path) == good);

    std::vector<uint8_t> text(3000, 'T');
    WriteDisk(path, text);
    EXPECT_EQ(Refusal<EFOpenError>([&] { Open(); }), "Invalid File Format");
    EXPECT_TRUE(ReadDisk(path) == text);
    WriteDisk(path, std::vector<uint8_t>(100, 0));
    EXPECT_EQ(Refusal<EFOpenError>([&] { Open(); }), "Invalid File Format");

    // A container whose header is damaged is corrupt, and stays as it was.
    std::vector<uint8_t> bad = good;
    PutU32(bad.data() + 84, 999);  // free head past the end
    WriteDisk(path, bad);
    EXPECT_EQ(Refusal<EFSysCorruptFile>([&] { Open(); }), path + "?");
    EXPECT_TRUE(ReadDisk(path) == bad);

    // So is one whose root folder claims more records than it holds.
    bad = good;
    PutU32(bad.data() + kSectorSize + kSectorHeaderSize, 1000);
    WriteDisk(path, bad);
    EXPECT_EQ(Refusal<EFSysCorruptFile>([&] { Open(); }), path + "?");
    EXPECT_TRUE(ReadDisk(path) == bad);

    DeleteFileW(Utf8ToWide(path).c_str());
    EXPECT_EQ(Refusal<EFOpenError>([&] { Open(); }), "Unable to Open" + path);
}

TEST_F(CompoundFS, NotShutDownNeedsAScanOrTheUsersWord) {
    MakeSample();
    std::vector<uint8_t> left = ReadDisk(path);
    left[kHeaderMountedOffset] = 1;  // a crash left it mounted
    WriteDisk(path, left);
    EXPECT_EQ(Refusal<EFSysError>([&] { Open(); }), "This stealth drive was not properly shut down.");
    EXPECT_TRUE(ReadDisk(path) == left);
    CompoundOpenHooks().askNotShutDown = [] { return 2; };
    EXPECT_THROW(Open(), EAbort);
    EXPECT_TRUE(ReadDisk(path) == left);
    int scans = 0;
    CompoundOpenHooks().askNotShutDown = [] { return 6; };
    CompoundOpenHooks().scan = [&](const std::string& file) {
        ++scans;
        // The scan gets the file to itself.
        std::vector<uint8_t> b = ReadDisk(file);
        b[kHeaderMountedOffset] = 0;
        WriteDisk(file, b);
        return true;
    };
    Open()->Close();
    EXPECT_EQ(scans, 1);
    CompoundOpenHooks().askNotShutDown = [] { return 1; };  // "go on"
    WriteDisk(path, left);
    auto fs = Open();
    EXPECT_EQ(ReadStream(*fs->FindItem("notes.txt")->OpenStream(omRead)), "hello");
    fs->Close();
}

TEST_F(CompoundFS, OlderVersionUpdatedOnlyAfterThePasswordFits) {
    MakeSample();
    {
        auto fs = Open();
        fs->FindItem("notes.txt")->Delete(false);  // a sector on the free list
        fs->Close();
    }
    std::vector<uint8_t> old = ReadDisk(path);
    PutU32(old.data(), kVersion3);
    uint32_t freeHead = GetU32(old.data() + 84);
    ASSERT_NE(freeHead, 0u);
    PutU32(old.data() + freeHead * kSectorSize, 0);  // older files did not stamp freed sectors
    WriteDisk(path, old);
    CompoundOpenHooks().askUpdateVersion = [] { return 1; };  // "&Update Only"
    EXPECT_THROW(Open("wrong"), EFSysInvalidPassword);
    EXPECT_TRUE(ReadDisk(path) == old);
    Open()->Close();
    std::vector<uint8_t> now = ReadDisk(path);
    EXPECT_EQ(GetU32(now.data()), kVersion);
    EXPECT_EQ(GetU32(now.data() + freeHead * kSectorSize), kFreeSequence);
    CompoundOpenHooks().askUpdateVersion = [] { return 2; };
    PutU32(now.data(), kVersion2);
    WriteDisk(path, now);
    EXPECT_THROW(Open(), EAbort);
}

TEST_F(CompoundFS, PathsAndWalk) {
    MakeSample();
    auto fs = Open();
    std::string p = UpperCase(path) + "?\\a";
    EXPECT_TRUE(fs->OwnsPath(p));
    EXPECT_EQ(p, "a");
    std::string bare = path + "?";
    EXPECT_FALSE(fs->OwnsPath(bare));
    std::string other = path + "x?\\a";
    EXPECT_FALSE(fs->OwnsPath(other));
    // A folder named like a file is found first; a path through a file finds nothing.
    fs->FindItem("Trips")->CreateFolder("beach.jpg.d");
    EXPECT_EQ(Refusal<EFSysInvalidPath>([&] { fs->FindItem("Trips\\beach.jpg\\x"); }),
              "Invalid Path Name \"Trips\\beach.jpg\\x\"");
    EXPECT_EQ(fs->FindItem("")->GetName(), fs->GetRoot()->GetName());
    // Item-ID lists: a folder's list is a prefix of the lists below it, so an item is found again.
    auto trips = fs->FindItem("Trips");
    auto beach = fs->FindItem("Trips\\beach.jpg");
    TIdList below(nullptr, true, TRef<IIdListSource>(fs.Get()));
    below.CopyFrom(trips->GetIdList()->List());
    below.Append(beach->GetIdList()->List());
    // A list matches an equal one only: a shorter list never matches a longer one.
    EXPECT_FALSE(trips->GetIdList()->IsPrefix(below.List()));
    EXPECT_FALSE(beach->GetIdList()->IsPrefix(below.List()));
    EXPECT_TRUE(beach->GetIdList()->IsPrefix(beach->GetIdList()->List()));
    EXPECT_TRUE(trips->GetIdList()->IsPrefix(trips->GetIdList()->List()));
    EXPECT_FALSE(below.IsPrefix(trips->GetIdList()->List()));
    TRef<IFSItem> found;
    EXPECT_TRUE(fs->GetRoot()->LocateItem(found, below));
    EXPECT_TRUE(found.Get() == beach.Get());
    EXPECT_LT(fs->CompareIds(nullptr, trips->GetIdList()->List(), fs->FindItem("notes.txt")->GetIdList()->List()), 0);
    // Opening: create in an existing folder, refuse a missing one.
    auto s = fs->OpenFile("Trips\\new.jpg", omCreate);
    s->WriteBuffer("n", 1);
    s.reset();
    EXPECT_EQ(fs->FindItem("Trips\\new.jpg")->GetSize(), 1u);
    EXPECT_EQ(Refusal<EFOpenError>([&] { fs->OpenFile("Trips\\missing.jpg", omRead); }),
              "Unable to find \"Trips\\missing.jpg\" to open.");
    std::vector<std::string> doomed{path + "?\\Trips\\new.jpg", path + "?\\Trips\\nothing"};
    fs->DeleteItems(doomed, true);
    ASSERT_EQ(doomed.size(), 1u);  // what failed stays in the list
    EXPECT_EQ(doomed[0], path + "?\\Trips\\nothing");
    fs->Close();
}

TEST_F(CompoundFS, ItemOperationsAndTheirRefusals) {
    MakeSample();
    auto fs = Open();
    auto root = fs->GetRoot();
    auto trips = fs->FindItem("Trips");
    EXPECT_EQ(Refusal<EFSysRenameError>([&] { root->Rename("x"); }), "Can not rename root");
    EXPECT_EQ(Refusal<EFSysDeleteError>([&] { root->Delete(false); }),
              "Unable to delete root folder of \"Glimmora Photos\"");
    auto beach = fs->FindItem("Trips\\beach.jpg");
    EXPECT_EQ(Refusal<EFSysRenameError>([&] { beach->Rename("BEACH.jpg"); }),
              "\"BEACH.jpg\" already existes in \"Trips\".");
    EXPECT_THROW(beach->Rename(""), EFSysRenameError);
    EXPECT_EQ(Refusal<EFSysMkDirError>([&] { trips->CreateFolder("beach.jpg"); }), "Access Denied");
    EXPECT_EQ(Refusal<EFSysMkDirError>([&] { beach->CreateFolder("x"); }), "Access Denied");
    EXPECT_EQ(Refusal<EFOpenError>([&] { trips->OpenStream(omRead); }), "Access Denied");
    EXPECT_EQ(Refusal<EStreamError>([&] { beach->OpenStream(omRead)->WriteBuffer("x", 1); }), "Access Denied");
    EXPECT_EQ(Refusal<EFSysInvalidPath>([&] { beach->FindChild("x"); }), "\"beach.jpg\" is not a foloder.");

    beach->Rename("shore.jpg");
    EXPECT_EQ(beach->GetFullPath(), path + "?\\Trips\\shore.jpg");
    EXPECT_TRUE(trips->FindChild("shore.jpg").Get() == beach.Get());
    // The size is read live: a write through another stream shows at once, in both its forms
    // (the list's size column, the properties and the overwrite question read the full one).
    auto w = beach->OpenStream(omReadWrite);
    w->Seek(0, TSeekOrigin::soEnd);
    w->WriteBuffer(" and sun", 8);
    EXPECT_EQ(beach->GetSize(), 20u);
    EXPECT_EQ(beach->GetFullSize(), 20u);
    w.reset();
    // An existing file opened by CreateFile comes back empty.
    trips->CreateFile("shore.jpg").reset();
    EXPECT_EQ(beach->GetSize(), 0u);
    EXPECT_EQ(beach->GetFullSize(), 0u);
    // A file made and then written, as every copy into a drive is, shows what was written.
    trips->CreateFile("new.jpg")->WriteBuffer("0123456789", 10);
    EXPECT_EQ(trips->FindChild("new.jpg")->GetFullSize(), 10u);
    trips->Delete(false);
    EXPECT_THROW(fs->FindItem("Trips"), EFSysInvalidPath);
    fs->Close();
    auto again = Open();
    again->GetRoot()->LoadFolders();
    EXPECT_EQ(again->GetRoot()->GetFolders().Count(), 0);
    again->Close();
}

TEST_F(CompoundFS, MountedInTheChainAndDismounted) {
    MakeSample();
    AcquireFileSystem();
    int32_t first = 0, second = 0;
    auto fs = TCFileSystem::Create(path, "pw", kBrowserFileId, true, true, &first);
    EXPECT_TRUE(FileSystem()->IsMounted(fs.Get()));
    auto item = FileSystem()->GetItem(path + "?\\Trips\\beach.jpg");
    EXPECT_EQ(item->GetFileSystemId(), first);
    FileSystem()->Unmount(fs.Get());
    EXPECT_EQ(ReadDisk(path)[kHeaderMountedOffset], 0);
    EXPECT_THROW(item->OpenStream(omRead), EFSysError);
    auto fs2 = TCFileSystem::Create(path, "pw", kBrowserFileId, true, false, &second);
    EXPECT_EQ(second, first + 1);  // ids are never reused in a run
    fs2->Close();
    ReleaseFileSystem();
}

TEST_F(CompoundFS, PasswordChange) {
    MakeSample();
    auto fs = Open();
    EXPECT_TRUE(fs->CheckPassword("pw"));
    fs->SetPassword("new one");
    EXPECT_FALSE(fs->CheckPassword("pw"));
    fs->Close();
    EXPECT_THROW(Open("pw"), EFSysInvalidPassword);
    Open("new one")->Close();
}

// Two loader threads read files while this thread writes, renames and deletes others; then the
// drive is dismounted and opened again with every byte where it was.
TEST_F(CompoundFS, LoadersReadWhileTheInterfaceThreadChangesOthers) {
    auto fs = TCFileSystem::Create(path, "pw", kBrowserFileId, false, false);
    auto root = fs->GetRoot();
    auto album = root->CreateFolder("album");
    std::vector<TRef<IFSItem>> stable;
    std::vector<std::string> contents;
    for (int i = 0; i < 6; ++i) {
        std::string name = "photo" + std::to_string(i) + ".jpg";
        auto bytes = Pattern(1500 + size_t(i) * 2100, uint32_t(i + 1));
        contents.emplace_back(bytes.begin(), bytes.end());
        album->CreateFile(name)->WriteBuffer(bytes.data(), int32_t(bytes.size()));
        stable.push_back(album->FindChild(name));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, reads{0};
    auto loader = [&] {
        while (!stop || reads < 20) {
            for (size_t i = 0; i < stable.size(); ++i) {
                try {
                    if (ReadStream(*stable[i]->OpenStream(omRead)) != contents[i]) ++bad;
                    ++reads;
                } catch (...) {
                    ++bad;
                }
            }
        }
    };
    std::thread a(loader), b(loader);
    for (int round = 0; round < 40; ++round) {
        std::string name = "temp" + std::to_string(round);
        auto bytes = Pattern(size_t(700 + round * 450), uint32_t(50 + round));
        album->CreateFile(name)->WriteBuffer(bytes.data(), int32_t(bytes.size()));
        auto item = album->FindChild(name);
        item->Rename(name + ".jpg");
        if (round % 3 != 0) item->Delete(false);
        if (round % 10 == 0) album->CreateFolder("sub" + std::to_string(round))->CreateFile("x")->WriteBuffer("x", 1);
    }
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(bad.load(), 0);
    stable.clear();
    album.Reset();
    root.Reset();
    fs->Close();
    EXPECT_EQ(ReadDisk(path)[kHeaderMountedOffset], 0);

    auto again = Open();
    for (size_t i = 0; i < contents.size(); ++i)
        EXPECT_EQ(ReadStream(*again->FindItem("album\\photo" + std::to_string(i) + ".jpg")->OpenStream(omRead)), contents[i]);
    for (int round = 0; round < 40; round += 3) {
        auto bytes = Pattern(size_t(700 + round * 450), uint32_t(50 + round));
        EXPECT_EQ(ReadStream(*again->FindItem("album\\temp" + std::to_string(round) + ".jpg")->OpenStream(omRead)),
                  std::string(bytes.begin(), bytes.end()));
    }
    auto v = VerifyCompound(again->Store());
    EXPECT_TRUE(v.Sound());
    EXPECT_EQ(v.lostSectors, 0u);
    again->Close();
}

namespace {

class FakeMeta : public TRefCountedImpl<IKVMeta> {
public:
    bool fail = false;
    std::string seen;
    TRef<IKVMeta> renewed;
    void AddChangeListener(TKVMetaListener) override {}
    void RemoveChangeListener(TKVMetaListener) override {}
    TRef<IKVMeta> Rekey(TStream& content) override {
        seen = ReadStream(content);
        if (fail) throw EFSysError("rekey failed");
        return renewed ? renewed : TRef<IKVMeta>(this);
    }
};

}  // namespace

TEST_F(CompoundFS, RewriteRenewsTheMetadataAndNeverThrowsFromTheStreamsEnd) {
    MakeSample();
    auto fs = Open();
    auto trips = fs->FindItem("Trips");
    auto beach = fs->FindItem("Trips\\beach.jpg");
    TRef<FakeMeta> first(new FakeMeta), second(new FakeMeta);
    first->renewed = second;
    beach->SetMeta(first.Get());
    {
        auto s = trips->CreateFile("beach.jpg");  // the existing file, emptied
        s->WriteBuffer("waves", 5);
    }
    EXPECT_EQ(first->seen, "waves");
    EXPECT_TRUE(beach->GetMeta().Get() == second.Get());
    second->fail = true;
    EXPECT_NO_THROW({
        auto s = beach->OpenStream(omCreate);
        s->WriteBuffer("tide", 4);
    });
    EXPECT_EQ(second->seen, "tide");
    EXPECT_TRUE(beach->GetMeta().Get() == second.Get());
    beach->SetMeta(nullptr);
    fs->Close();
}

TEST_F(CompoundFS, DamagedFolderIsReportedWhenListed) {
    MakeSample();
    uint32_t tripsSector = 0;
    {
        auto host = std::make_shared<TCompoundWinFile>(path, TCompoundWinFile::TOpen::Existing);
        TCompoundStore store(host, path + "?");
        store.ReadHeader();
        auto root = TCompoundFolder::OpenRoot(store);
        tripsSector = root->Find("Trips")->entry.firstSector;
    }
    std::vector<uint8_t> bytes = ReadDisk(path);
    PutU32(bytes.data() + tripsSector * kSectorSize + kSectorHeaderSize, 99);  // more records than the stream holds
    WriteDisk(path, bytes);
    auto fs = Open();
    EXPECT_EQ(Refusal<EFSysCorruptFile>([&] { fs->FindItem("Trips\\beach.jpg"); }), path + "?");
    EXPECT_EQ(ReadStream(*fs->FindItem("notes.txt")->OpenStream(omRead)), "hello");  // the rest still works
    fs->Close();
    std::vector<uint8_t> after = ReadDisk(path);
    EXPECT_TRUE(after == bytes);
}

// The generic copy and move of the common item work into, inside and out of a stealth drive.
TEST_F(CompoundFS, CopyAndMoveThroughTheCommonItem) {
    MakeSample();
    auto fs = Open();
    TRef<TMemFileSystem> disk(new TMemFileSystem("M:", 0));
    disk->AddNode("\\shots\\one.jpg", false, "first shot");
    disk->AddNode("\\shots\\deep\\two.jpg", false, "second shot");
    auto shots = disk->FindItem("M:\\shots");
    shots->CopyTo(fs->GetRoot().Get(), "");
    EXPECT_EQ(ReadStream(*fs->FindItem("shots\\one.jpg")->OpenStream(omRead)), "first shot");
    EXPECT_EQ(ReadStream(*fs->FindItem("shots\\deep\\two.jpg")->OpenStream(omRead)), "second shot");
    // Inside the drive, and back out with a move.
    fs->FindItem("Trips")->CopyTo(fs->FindItem("shots").Get(), "Trips copy");
    EXPECT_EQ(ReadStream(*fs->FindItem("shots\\Trips copy\\beach.jpg")->OpenStream(omRead)), "sand and sea");
    EXPECT_THROW(fs->FindItem("Trips")->CopyTo(fs->FindItem("Trips\\2019").Get(), ""), EFSysError);
    fs->FindItem("notes.txt")->MoveTo(disk->FindItem("M:\\shots").Get(), "");
    EXPECT_EQ(disk->ReadNode("\\shots\\notes.txt"), "hello");
    EXPECT_THROW(fs->FindItem("notes.txt"), EFSysInvalidPath);
    fs->Close();
    disk->Close();
    auto again = Open();
    EXPECT_EQ(ReadStream(*again->FindItem("shots\\Trips copy\\beach.jpg")->OpenStream(omRead)), "sand and sea");
    auto v = VerifyCompound(again->Store());
    EXPECT_TRUE(v.Sound());
    EXPECT_EQ(v.lostSectors, 0u);
    again->Close();
}

// A stream the program still holds after the items over its file and folder were closed (the
// folder listed again, the tree collapsed) writes its size back all the same.
TEST_F(CompoundFS, StreamOutlivingItsItemsKeepsWhatItWrote) {
    MakeSample();
    auto fs = Open();
    auto s = fs->OpenFile("Trips\\beach.jpg", omReadWrite);
    fs->FindItem("Trips")->Close();
    std::string more(3000, 'x');
    s->Seek(0, TSeekOrigin::soEnd);
    s->WriteBuffer(more.data(), int32_t(more.size()));
    s.reset();
    fs->Close();
    fs = Open();
    auto beach = fs->FindItem("Trips\\beach.jpg");
    EXPECT_EQ(beach->GetSize(), 3012u);
    EXPECT_EQ(ReadStream(*beach->OpenStream(omRead)), "sand and sea" + more);
    fs->Close();
}

// A folder whose records hold an item the listing hides (a name repeated in other letters, as a
// damaged or foreign file may have; the scan renames it) is not deleted by a move of the folder:
// the hidden item would go with it unseen.
TEST_F(CompoundFS, AMovedFolderKeepsWhatItsListingHides) {
    uint32_t folderSector = 0;
    {
        auto fs = TCFileSystem::Create(path, "pw", kBrowserFileId, false, false);
        auto t = fs->GetRoot()->CreateFolder("T");
        t->CreateFile("a.jpg")->WriteBuffer("shown", 5);
        t->CreateFile("b.jpg")->WriteBuffer("hidden", 6);
        folderSector = static_cast<TCFSItem*>(t.Get())->Record()->entry.firstSector;
        fs->Close();
    }
    std::vector<uint8_t> bytes = ReadDisk(path);
    const char dup[] = "A.JPG";
    std::copy(dup, dup + sizeof dup, bytes.begin() + std::ptrdiff_t(CompoundKit::SlotAt(folderSector, 1) + 21));
    WriteDisk(path, bytes);

    auto fs = Open();
    TRef<TMemFileSystem> disk(new TMemFileSystem("M:", 0));
    disk->AddNode("\\out\\keep.txt", false, "k");
    auto t = fs->FindItem("T");
    t->LoadFiles();
    ASSERT_EQ(t->GetFiles().Count(), 1);
    EXPECT_THROW(t->MoveTo(disk->FindItem("M:\\out").Get(), ""), EFSysCopyError);
    EXPECT_EQ(disk->ReadNode("\\out\\T\\a.jpg"), "shown");
    disk->Close();
    fs->Close();

    // The folder and its hidden item are still in the drive, whole.
    CompoundKit kit;
    kit.file->Assign(ReadDisk(path));
    kit.Reopen();
    auto folder = kit.root->Find("T");
    ASSERT_TRUE(folder);
    auto records = TCompoundFolder::ReadUsedRecords(*kit.store, folder);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "A.JPG");
    auto child = kit.root->OpenChild(folder);
    EXPECT_EQ(CompoundKit::ReadAll(*child, child->Slots()[1]), std::vector<uint8_t>({'h', 'i', 'd', 'd', 'e', 'n'}));
    EXPECT_TRUE(VerifyCompound(*kit.store).Sound());
}
