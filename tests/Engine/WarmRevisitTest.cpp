// A folder seen before: the files whose size and last-write time have not changed since they were
// keyed, well after their last write, keep their remembered key and are not read again; every
// other file is read (written within the margin of its keying, moved, changed, after "Refresh",
// with a damaged or missing list, inside a container). The clock that dates the keying is the
// injected one.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <functional>

#include "Engine/Crc32.h"
#include "FileSys/DiskBackedItem.h"
#include "Engine/KVMeta.h"
#include "Engine/KVMetaList.h"
#include "Engine/Loader.h"
#include "Engine/RecordIndex.h"
#include "Engine/TaskForm.h"
#include "Platform/Application.h"
#include "KVMetaTestSupport.h"
#include "Platform/Clock.h"
#include "support/MemFileSystem.h"
#include "support/TestSupport.h"

namespace {

constexpr uint64_t kSecond = 10'000'000;
constexpr uint64_t kWritten = 13'300'000'000 * kSecond;

// A picture on disk behind an in-memory item (whose listing gives its size and time), counting
// how often its bytes are opened.
class TCountingItem : public TDiskBackedItem {
public:
    TCountingItem(TRef<IFSItem> inner, std::string disk, int& opens) : TDiskBackedItem(std::move(inner), std::move(disk)), opens_(opens) {}
    std::unique_ptr<TStream> OpenStream(TFSOpenMode mode) override {
        ++opens_;
        return TDiskBackedItem::OpenStream(mode);
    }

private:
    int& opens_;
};

class LoaderWarmRevisit : public CacheFixture {
protected:
    void SetUp() override {
        CacheFixture::SetUp();
        StartManager();
        folder = programFolder + "pics\\";
        ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr));
        fs = new TMemFileSystem("M:", 0);  // disk-like
        SetClockService({nullptr, nullptr, [this] { return now; }});
    }
    void TearDown() override {
        SetClockService({});
        fs.Reset();
        CacheFixture::TearDown();
    }
    // Writes the file (disk and listing) with the given last-write time.
    void Put(const std::string& name, const std::vector<uint8_t>& bytes, uint64_t written) {
        WriteFileBytes(folder + name, bytes);
        TMemNode* node = fs->AddNode("\\pics\\" + name, false, std::string(bytes.begin(), bytes.end()));
        node->data.assign(bytes.begin(), bytes.end());
        node->modified.dwLowDateTime = uint32_t(written);
        node->modified.dwHighDateTime = uint32_t(written >> 32);
        fs->FindItem("M:\\pics")->RefreshFiles();
    }
    // One visit of a file as the loader makes it: a new list, the item without its record. The
    // number of times its bytes were opened.
    int Visit(const std::string& name, TRef<IKVMeta>* got = nullptr) {
        TRef<IFSItem> inner = fs->FindItem("M:\\pics\\" + name);
        inner->SetMeta(nullptr);
        int opens = 0;
        TRef<IFSItem> item(new TCountingItem(inner, folder + name, opens));
        TKVMetaList list(80, 80);
        TLoadResult result;
        LoadMeta(result, item.Get(), list, false);
        EXPECT_FALSE(result.failed) << name;
        if (result.meta) {
            EXPECT_GT(result.meta->GetThumbnailWidth(), 0) << name;
        }
        if (got) *got = result.meta;
        lastTrusted = result.trusted;
        return opens;
    }
    // The list as the program keeps it: written, and read by the next start.
    void Restart() {
        ASSERT_TRUE(manager->SaveKeyList());
        manager.reset();
        StartManager();
    }

    std::string folder;
    TRef<TMemFileSystem> fs;
    uint64_t now = kWritten + 60 * kSecond;
    bool lastTrusted = false;  // the last visit's record came from a remembered key
};

}  // namespace

TEST_F(LoaderWarmRevisit, UnchangedFileKeyedWellAfterItsWriteIsNotReadAgain) {
    const std::vector<uint8_t> picture = MakeBmpFile(120, 90, Gradient);
    Put("a.bmp", picture, kWritten);
    EXPECT_GE(Visit("a.bmp"), 1) << "the first visit reads the bytes";
    EXPECT_FALSE(lastTrusted);
    Restart();
    TRef<IKVMeta> meta;
    EXPECT_EQ(Visit("a.bmp", &meta), 0) << "the revisit reads no byte";
    EXPECT_TRUE(lastTrusted);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->GetKey(), Crc32(picture.data(), int64_t(picture.size())));
    EXPECT_EQ(meta->GetSize(), int32_t(picture.size()));
}

TEST_F(LoaderWarmRevisit, EveryOtherFileIsReadAgain) {
    const std::vector<uint8_t> picture = MakeBmpFile(120, 90, Gradient);
    const std::vector<uint8_t> other = MakeBmpFile(90, 120, Gradient);
    const std::string list = programFolder + "Data\\" + TMetaManager::kKeyListName;
    const struct {
        const char* what;
        uint64_t keyedAfter;  // how long after the write the first visit keys the file
        std::function<void()> between;
        const char* revisit;  // the name visited the second time
    } cases[] = {
        {"written within the margin of its keying", kSecond, nullptr, "a.bmp"},
        {"written in the same clock tick", 0, nullptr, "a.bmp"},
        {"the list damaged", 60 * kSecond,
         [&] {
             manager.reset();
             std::vector<uint8_t> bytes = ReadFileBytes(list);
             ASSERT_GT(bytes.size(), 20u);
             bytes[20] ^= 1;
             WriteFileBytes(list, bytes);
             StartManager();
         },
         "a.bmp"},
        {"the list missing", 60 * kSecond,
         [&] {
             manager.reset();
             ASSERT_TRUE(DeleteFileW(Utf8ToWide(list).c_str()));
             StartManager();
         },
         "a.bmp"},
        {"moved (a new path)", 60 * kSecond,
         [&] {
             fs->RemoveNode("\\pics\\a.bmp");
             Put("moved.bmp", picture, kWritten);
         },
         "moved.bmp"},
        {"Refresh", 60 * kSecond, [&] { RekeyFolderFromBytes(fs->FindItem("M:\\pics").Get()); },
         "a.bmp"},
        {"another size", 60 * kSecond, [&] { Put("a.bmp", other, kWritten); }, "a.bmp"},
        {"the same size, another time", 60 * kSecond,
         [&] {
             std::vector<uint8_t> changed = picture;
             changed[changed.size() - 1] ^= 0xFF;
             Put("a.bmp", changed, kWritten + 3600 * kSecond);
         },
         "a.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        manager.reset();
        RemoveTree(DataFolder());
        StartManager();
        fs = new TMemFileSystem("M:", 0);
        Put("a.bmp", picture, kWritten);
        now = kWritten + c.keyedAfter;
        EXPECT_GE(Visit("a.bmp"), 1);
        now = kWritten + 7200 * kSecond;
        Restart();
        if (c.between) c.between();
        TRef<IKVMeta> meta;
        EXPECT_GE(Visit(c.revisit, &meta), 1) << "read again";
        ASSERT_TRUE(meta);
        const std::vector<uint8_t> content = ReadFileBytes(folder + c.revisit);
        EXPECT_EQ(meta->GetKey(), Crc32(content.data(), int64_t(content.size()))) << "the record of what the file holds";
        // What was read is remembered (again), and trusted on the visit after.
        Restart();
        EXPECT_EQ(Visit(c.revisit), 0) << "the list was built again from the bytes";
    }
}

TEST_F(LoaderWarmRevisit, ARememberedKeyTheBytesContradictIsReadAndReplaced) {
    // A file put back with its old size and time but another content, and no thumbnail of the
    // remembered record on disk any more: the thumbnail's read shows the difference.
    const std::vector<uint8_t> picture = MakeBmpFile(120, 90, Gradient);
    Put("a.bmp", picture, kWritten);
    Visit("a.bmp");
    Restart();
    std::vector<uint8_t> changed = picture;
    changed[changed.size() - 1] ^= 0xFF;
    Put("a.bmp", changed, kWritten);
    ASSERT_TRUE(DeleteFileW(Utf8ToWide(DataFolder() + CacheFileName(Crc32(picture.data(), int64_t(picture.size())),
                                                                     int32_t(picture.size())))
                                .c_str()));
    TRef<IKVMeta> meta;
    Visit("a.bmp", &meta);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->GetKey(), Crc32(changed.data(), int64_t(changed.size())));
    EXPECT_FALSE(lastTrusted) << "keyed from the bytes after all";
}

TEST_F(LoaderWarmRevisit, ContainerFilesAreAlwaysRead) {
    const std::vector<uint8_t> picture = MakeBmpFile(120, 90, Gradient);
    fs = new TMemFileSystem("X:\\Safe?", 3);  // container-like
    WriteFileBytes(folder + "a.bmp", picture);
    TMemNode* node = fs->AddNode("\\a.bmp", false, std::string(picture.begin(), picture.end()));
    node->modified.dwLowDateTime = uint32_t(kWritten);
    node->modified.dwHighDateTime = uint32_t(kWritten >> 32);
    fs->GetRoot()->RefreshFiles();
    auto visit = [&] {
        TRef<IFSItem> inner = fs->FindItem("\\a.bmp");
        inner->SetMeta(nullptr);
        int opens = 0;
        TRef<IFSItem> item(new TCountingItem(inner, folder + "a.bmp", opens));
        TKVMetaList list(80, 80);
        TLoadResult result;
        LoadMeta(result, item.Get(), list, false);
        EXPECT_FALSE(result.failed);
        return opens;
    };
    EXPECT_GE(visit(), 1);
    Restart();
    EXPECT_GE(visit(), 1) << "a container's path may name another file next time";
    EXPECT_EQ(manager->RememberedKeyCount(), 0u);
}

TEST_F(LoaderWarmRevisit, CleanUpForgetsTheKeysOfTheRecordsItDeletes) {
    const std::vector<uint8_t> kept = MakeBmpFile(120, 90, Gradient);
    const std::vector<uint8_t> gone = MakeBmpFile(90, 120, Gradient);
    Put("kept.bmp", kept, kWritten);
    Put("gone.bmp", gone, kWritten);
    TRef<IKVMeta> keptMeta;
    Visit("kept.bmp", &keptMeta);
    Visit("gone.bmp");
    ASSERT_TRUE(keptMeta);
    keptMeta->SetInfo(TKeywordSet{}, "a description", "", "");
    keptMeta.Reset();
    fs->FindItem("M:\\pics\\kept.bmp")->SetMeta(nullptr);
    fs->FindItem("M:\\pics\\gone.bmp")->SetMeta(nullptr);
    EXPECT_EQ(manager->RememberedKeyCount(), 2u);
    EXPECT_EQ(manager->CleanUp(), 1);
    EXPECT_EQ(manager->RememberedKeyCount(), 1u) << "the deleted record's key is forgotten";
    Restart();
    EXPECT_EQ(manager->RememberedKeyCount(), 1u) << "and the list on disk agrees";
    EXPECT_EQ(Visit("kept.bmp"), 0);
}

TEST_F(LoaderWarmRevisit, TheTaskWindowKeepsTheListOnceItsLoadsRunDry) {
    Put("a.bmp", MakeBmpFile(120, 90, Gradient), kWritten);
    TRef<IFSItem> inner = fs->FindItem("M:\\pics\\a.bmp");
    int opens = 0;
    TRef<IFSItem> item(new TCountingItem(inner, folder + "a.bmp", opens));
    TKVMetaList list(80, 80);
    bool done = false;
    {
        TTaskForm form(nullptr);
        form.AddMetaTask(&list, item, [&](TRef<IKVMeta>, int) { done = true; }, 0, false);
        const DWORD start = GetTickCount();
        while (!done && GetTickCount() - start < 60000) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Application->ProcessMessages();
        }
        form.Shutdown();
    }
    ASSERT_TRUE(done);
    // On disk already, while the program runs on (a crash now would not lose it).
    const std::vector<uint8_t> file = ReadFileBytes(DataFolder() + TMetaManager::kKeyListName);
    TRememberedKeys written;
    ASSERT_TRUE(written.Load(file.data(), file.size()));
    ASSERT_NE(written.Find("M:\\pics\\a.bmp"), nullptr);
    EXPECT_EQ(written.Find("M:\\pics\\a.bmp")->size, uint32_t(inner->GetSize()));
    // The record's header too, in the index of the records.
    const std::vector<uint8_t> indexFile = ReadFileBytes(DataFolder() + TMetaManager::kRecordIndexName);
    TRecordIndex index;
    ASSERT_TRUE(index.Load(indexFile.data(), indexFile.size()));
    const std::vector<uint8_t> picture = ReadFileBytes(folder + "a.bmp");
    EXPECT_TRUE(index.Contains(Crc32(picture.data(), int64_t(picture.size())), int32_t(picture.size())));
}

TEST_F(LoaderWarmRevisit, RefreshReadsTheFoldersRecordsFromTheirCacheFilesAgain) {
    const std::vector<uint8_t> picture = MakeBmpFile(120, 90, Gradient);
    Put("a.bmp", picture, kWritten);
    TRef<IKVMeta> meta;
    Visit("a.bmp", &meta);
    ASSERT_TRUE(meta);
    const uint32_t key = meta->GetKey();
    const int32_t size = meta->GetSize();
    TIndexedRecord indexed;
    ASSERT_TRUE(manager->IndexedRecord(key, size, indexed));
    fs->FindItem("M:\\pics\\a.bmp")->SetMeta(meta.Get());
    meta.Reset();
    RekeyFolderFromBytes(fs->FindItem("M:\\pics").Get());
    EXPECT_FALSE(manager->IndexedRecord(key, size, indexed)) << "the folder's records are read from their files";
    EXPECT_GE(Visit("a.bmp"), 1) << "and the folder's files from their bytes";
    EXPECT_TRUE(manager->IndexedRecord(key, size, indexed)) << "and indexed again as read";
}

TEST_F(LoaderWarmRevisit, ABatchFindsTheRecordsOfUnchangedFilesAndHandsBackEveryOther) {
    // One batch over a folder of files in every state: only the unchanged ones, whose cache file
    // still matches the index, come back with their record (and read no byte); the others come
    // back without one, and the per-item load then gives each the record of what it holds.
    const std::vector<uint8_t> wide = MakeBmpFile(120, 90, Gradient);
    const std::vector<uint8_t> tall = MakeBmpFile(90, 120, Gradient);
    auto variant = [&](int n) {
        std::vector<uint8_t> v = wide;
        v[v.size() - 1 - size_t(n)] ^= 0x5A;
        return v;
    };
    const struct {
        const char* name;
        uint64_t keyedAfter;
        bool trusted;
        std::function<void(const std::string& name, uint32_t key, int32_t size)> between;
    } cases[] = {
        {"unchanged.bmp", 60 * kSecond, true, nullptr},
        {"size.bmp", 60 * kSecond, false, [&](const std::string& name, uint32_t, int32_t) { Put(name, tall, kWritten); }},
        {"date.bmp", 60 * kSecond, false,
         [&](const std::string& name, uint32_t, int32_t) { Put(name, variant(9), kWritten + 3600 * kSecond); }},
        {"margin.bmp", kSecond, false, nullptr},
        {"cachefile.bmp", 60 * kSecond, false,
         [&](const std::string&, uint32_t key, int32_t size) {
             // The cache file written behind the program's back: its time is no longer the index's.
             HANDLE h = CreateFileW(Utf8ToWide(DataFolder() + CacheFileName(key, size)).c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
             ASSERT_NE(h, INVALID_HANDLE_VALUE);
             FILETIME later{};
             const uint64_t t = kWritten + 9000 * kSecond;
             later.dwLowDateTime = uint32_t(t);
             later.dwHighDateTime = uint32_t(t >> 32);
             EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &later));
             CloseHandle(h);
         }},
        {"noindex.bmp", 60 * kSecond, false,
         [&](const std::string&, uint32_t key, int32_t size) { manager->ForgetIndexed(key, size); }},
    };
    // The first visit, each file keyed at its own moment after its write.
    int n = 0;
    std::vector<std::pair<uint32_t, int32_t>> keys;
    for (const auto& c : cases) {
        Put(c.name, variant(n++), kWritten);
        now = kWritten + c.keyedAfter;
        TRef<IKVMeta> meta;
        Visit(c.name, &meta);
        ASSERT_TRUE(meta) << c.name;
        keys.emplace_back(meta->GetKey(), meta->GetSize());
    }
    now = kWritten + 7200 * kSecond;
    Restart();
    for (size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].between) cases[i].between(cases[i].name, keys[i].first, keys[i].second);
    Restart();

    TKVMetaList list(80, 80);
    std::vector<int> opens(std::size(cases), 0);
    std::vector<TMetaBatchEntry> entries;
    for (size_t i = 0; i < std::size(cases); ++i) {
        TRef<IFSItem> inner = fs->FindItem(std::string("M:\\pics\\") + cases[i].name);
        inner->SetMeta(nullptr);
        TMetaBatchEntry e;
        e.item = new TCountingItem(inner, folder + cases[i].name, opens[i]);
        e.keepLocked = true;
        e.tag = int(i);
        entries.push_back(std::move(e));
    }
    std::vector<TMetaBatchEntry> back;
    bool last = false;
    {
        TTaskForm form(nullptr);
        form.AddMetaBatch(&list, entries, [&](TMetaBatchChunk& chunk, bool isLast) {
            for (TMetaBatchEntry& e : chunk) back.push_back(e);
            last = last || isLast;
        });
        const DWORD start = GetTickCount();
        while (!last && GetTickCount() - start < 60000) {
            MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            Application->ProcessMessages();
        }
        ASSERT_TRUE(last);
    }
    ASSERT_EQ(back.size(), std::size(cases)) << "every item comes back once";
    for (const TMetaBatchEntry& e : back) {
        const auto& c = cases[size_t(e.tag)];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(opens[size_t(e.tag)], 0) << "a batch reads no byte of a picture";
        const std::vector<uint8_t> content = ReadFileBytes(folder + c.name);
        const uint32_t key = Crc32(content.data(), int64_t(content.size()));
        TRef<IKVMeta> meta = e.meta;
        if (c.trusted) {
            ASSERT_TRUE(meta) << "found without the per-item load";
            EXPECT_EQ(e.item->GetMeta().Get(), meta.Get()) << "attached to its item";
            auto* own = dynamic_cast<TKVMeta*>(meta.Get());
            ASSERT_TRUE(own);
            EXPECT_EQ(own->LockCount(), 1) << "one lock for the requester";
            EXPECT_TRUE(own->HasThumbnail());
            meta->UnlockThumbnail();
        } else {
            EXPECT_FALSE(meta) << "handed back for the per-item load";
            EXPECT_FALSE(e.item->GetMeta());
            TLoadResult result;
            LoadMeta(result, e.item.Get(), list, false);
            meta = result.meta;
            ASSERT_TRUE(meta);
            // A file whose key stands needs only its record read from the cache file; the others
            // are read.
            const bool keyStands = std::string(c.name) == "cachefile.bmp" || std::string(c.name) == "noindex.bmp";
            if (keyStands)
                EXPECT_EQ(opens[size_t(e.tag)], 0) << "its record read from its cache file, the picture not";
            else
                EXPECT_GE(opens[size_t(e.tag)], 1) << "read from its bytes";
        }
        EXPECT_EQ(meta->GetKey(), key) << "the record of what the file holds";
        EXPECT_EQ(meta->GetSize(), int32_t(content.size()));
        EXPECT_GT(meta->GetThumbnailWidth(), 0);
    }
}

TEST_F(LoaderWarmRevisit, ABatchWhoseRequesterWentGivesItsLocksBack) {
    const std::vector<uint8_t> picture = MakeBmpFile(120, 90, Gradient);
    Put("a.bmp", picture, kWritten);
    TRef<IKVMeta> first;
    Visit("a.bmp", &first);
    ASSERT_TRUE(first);
    first.Reset();
    Restart();
    TKVMetaList list(80, 80);
    // Held here, so that the lock count can be read after the batch.
    TRef<IKVMeta> record = list.GetOrCreate(Crc32(picture.data(), int64_t(picture.size())), int32_t(picture.size()));
    int opens = 0;
    TRef<IFSItem> inner = fs->FindItem("M:\\pics\\a.bmp");
    inner->SetMeta(nullptr);
    TObject requester;
    TObject* window = &requester;
    bool heard = false;
    {
        TTaskForm form(nullptr);
        form.SetSlotKey(2, &window);
        TMetaBatchEntry e;
        e.item = new TCountingItem(inner, folder + "a.bmp", opens);
        e.keepLocked = true;
        form.AddMetaBatch(&list, {e}, [&](TMetaBatchChunk&, bool) { heard = true; }, &requester);
        window = nullptr;  // the requester goes before the chunk comes
        const DWORD start = GetTickCount();
        while (!form.Idle() && GetTickCount() - start < 60000) {
            MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            Application->ProcessMessages();
        }
        ASSERT_TRUE(form.Idle());
    }
    EXPECT_FALSE(heard);
    EXPECT_EQ(dynamic_cast<TKVMeta*>(record.Get())->LockCount(), 0) << "the lock taken for it is given back";
    EXPECT_EQ(opens, 0);
}

TEST_F(LoaderWarmRevisit, CopiesOfOnePictureResolvedTogetherShareOneRecord) {
    // Two files of the same bytes, and a third whose record the list holds already, resolved in
    // one call: one record per content, in the list once, alive for the process and its cache
    // file counted as in use until the last holder lets go.
    const std::vector<uint8_t> picture = MakeBmpFile(120, 90, Gradient);
    const std::vector<uint8_t> other = MakeBmpFile(90, 120, Gradient);
    for (const char* name : {"a.bmp", "b.bmp"}) Put(name, picture, kWritten);
    Put("c.bmp", other, kWritten);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) Visit(name);
    Restart();
    const uint32_t key = Crc32(picture.data(), int64_t(picture.size()));
    const int32_t size = int32_t(picture.size());
    std::string lower = CacheFileName(key, size);
    for (char& ch : lower) ch = char(tolower(static_cast<unsigned char>(ch)));
    {
        TKVMetaList list(80, 80);
        TRef<IKVMeta> held = list.GetOrCreate(Crc32(other.data(), int64_t(other.size())), int32_t(other.size()));
        std::vector<int> opens(3, 0);
        std::vector<TMetaBatchEntry> entries;
        int i = 0;
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
            TRef<IFSItem> inner = fs->FindItem(std::string("M:\\pics\\") + name);
            inner->SetMeta(nullptr);
            TMetaBatchEntry e;
            e.item = new TCountingItem(inner, folder + name, opens[size_t(i++)]);
            entries.push_back(std::move(e));
        }
        ResolveTrustedMeta(entries, list);
        ASSERT_TRUE(entries[0].meta && entries[1].meta && entries[2].meta);
        EXPECT_EQ(entries[0].meta.Get(), entries[1].meta.Get()) << "one record for one content";
        EXPECT_EQ(entries[2].meta.Get(), held.Get()) << "the list's own record";
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(opens, std::vector<int>(3, 0)) << "no byte of a picture read";
        EXPECT_EQ(TKVMeta::Find(key, size).Get(), entries[0].meta.Get()) << "the same record for the whole process";
        EXPECT_TRUE(manager->IsInUse(lower)) << "its cache file is in use, whatever the case of its name";
        EXPECT_FALSE(manager->IsInUse("Records.VZI")) << "no other file is";
        for (TMetaBatchEntry& e : entries) e.item->SetMeta(nullptr);
    }
    EXPECT_FALSE(manager->IsInUse(lower)) << "not once every holder has let go";
    EXPECT_TRUE(manager->InUse().empty());
}

TEST_F(LoaderWarmRevisit, ManyRecordsResolvedTogetherTakeTheirPlacesAmongTheListsOwn) {
    // Eight contents, three of whose records the list holds already, resolved in one call: each
    // file gets its own record, and the list finds every one of them by its key afterwards.
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) {
        pictures.push_back(MakeBmpFile(40 + 7 * i, 30 + 5 * (7 - i), Gradient));
        names.push_back("p" + std::to_string(i) + ".bmp");
        Put(names.back(), pictures.back(), kWritten);
        Visit(names.back());
    }
    Restart();
    auto keyOf = [&](size_t i) { return Crc32(pictures[i].data(), int64_t(pictures[i].size())); };
    auto sizeOf = [&](size_t i) { return int32_t(pictures[i].size()); };
    TKVMetaList list(80, 80);
    std::vector<TRef<IKVMeta>> held;
    for (size_t i : {1u, 4u, 6u}) held.push_back(list.GetOrCreate(keyOf(i), sizeOf(i)));
    std::vector<TMetaBatchEntry> entries;
    std::vector<int> opens(names.size(), 0);
    for (size_t i = 0; i < names.size(); ++i) {
        TRef<IFSItem> inner = fs->FindItem("M:\\pics\\" + names[i]);
        inner->SetMeta(nullptr);
        TMetaBatchEntry e;
        e.item = new TCountingItem(inner, folder + names[i], opens[i]);
        entries.push_back(std::move(e));
    }
    ResolveTrustedMeta(entries, list);
    EXPECT_EQ(list.Count(), 8);
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(entries[i].meta) << names[i];
        EXPECT_EQ(entries[i].meta->GetKey(), keyOf(i)) << names[i];
        EXPECT_EQ(list.Get(keyOf(i), sizeOf(i)).Get(), entries[i].meta.Get()) << names[i];
    }
    EXPECT_EQ(entries[1].meta.Get(), held[0].Get());
    EXPECT_EQ(opens, std::vector<int>(names.size(), 0)) << "no byte of a picture read";
    for (TMetaBatchEntry& e : entries) e.item->SetMeta(nullptr);
}
