// One real chain of metadata loads over a folder of files on disk, as the main window runs it:
// good images (two with the same content), a file another program holds open exclusively, a
// file that is no image, an empty file, and one whose cache file was cut short. Every item ends
// with a record or a failure, each asked for once.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "FileSys/FileSystem.h"
#include "FileSys/DiskBackedItem.h"
#include "support/MemFileSystem.h"
#include "Engine/Crc32.h"
#include "Engine/KVMeta.h"
#include "Engine/KVMetaList.h"
#include "Engine/TaskForm.h"
#include "Imaging/FitGeometry.h"
#include "KVMetaTestSupport.h"
#include "Platform/Application.h"

using namespace kvmeta_file;

namespace {

// A stream that says it holds `size` zero bytes without holding them.
class TEndlessStream : public TStream {
public:
    explicit TEndlessStream(int64_t size) : size_(size) {}
    int32_t Read(void* buffer, int32_t count) override {
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, size_ - position_));
        std::memset(buffer, 0, size_t(n));
        position_ += n;
        return int32_t(n);
    }
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soEnd ? size_ : position_;
        if (base + offset < 0) return -1;
        return position_ = base + offset;
    }
    int64_t Size() override { return size_; }

private:
    int64_t size_, position_ = 0;
};

// A file of 2 GiB or more, as far as the loader can tell.
class THugeItem : public TDiskBackedItem {
public:
    using TDiskBackedItem::TDiskBackedItem;
    std::unique_ptr<TStream> OpenStream(TFSOpenMode) override {
        return std::make_unique<TEndlessStream>(int64_t(1) << 31);
    }
};

class LoaderChainTest : public CacheFixture {
protected:
    void SetUp() override {
        CacheFixture::SetUp();
        StartManager();
        folder = programFolder + "pics\\";
        ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr));
        fs = new TMemFileSystem("M:", 0);
        fsRef = fs;
        chain = AcquireFileSystem();
        chain->Mount(fs);
    }
    void TearDown() override {
        items.clear();
        chain->Unmount(fs);
        ReleaseFileSystem();
        fsRef.Reset();
        CacheFixture::TearDown();
    }
    TRef<IFSItem> AddFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteFileBytes(folder + name, bytes);
        fs->AddNode("\\pics\\" + name, false, std::string(bytes.begin(), bytes.end()));
        fs->FindItem("M:\\pics")->RefreshFiles();
        TRef<IFSItem> item(new TDiskBackedItem(fs->FindItem("M:\\pics\\" + name), folder + name));
        items.push_back(item);
        return item;
    }
    // The main window's rule: the first item without a record, or whose record wants a thumbnail.
    static bool NeedsMeta(IFSItem* item) {
        TRef<IKVMeta> meta = item->GetMeta();
        return !meta || meta->NeedsThumbnail(80, 80);
    }
    void Schedule(TTaskForm& form, TKVMetaList& list) {
        for (const TRef<IFSItem>& item : items)
            if (NeedsMeta(item.Get())) {
                ++requests;
                if (requests > 3 * int(items.size())) return;  // a loop: the test fails below
                busy = true;
                form.AddMetaTask(&list, item, [&](TRef<IKVMeta>, int) {
                    busy = false;
                    Schedule(form, list);
                }, 0, true);
                return;
            }
    }
    void PumpWhile(const std::function<bool()>& more) {
        const DWORD start = GetTickCount();
        while (more() && GetTickCount() - start < 60000) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Application->ProcessMessages();
        }
    }

    std::string folder;
    TMemFileSystem* fs = nullptr;
    TRef<TMemFileSystem> fsRef;
    TFileSystem* chain = nullptr;
    std::vector<TRef<IFSItem>> items;
    int requests = 0;
    bool busy = false;
};

}  // namespace

TEST_F(LoaderChainTest, EveryItemEndsWithARecordOrAFailureAskedForOnce) {
    const std::vector<uint8_t> picture = MakeBmpFile(200, 150, Gradient);
    const std::vector<uint8_t> other = MakeBmpFile(120, 240, Gradient);
    const std::string junkText = "no picture in here";
    TRef<IFSItem> good1 = AddFile("good1.bmp", picture);
    TRef<IFSItem> good2 = AddFile("good2.bmp", picture);
    TRef<IFSItem> held = AddFile("held.bmp", other);
    TRef<IFSItem> junk = AddFile("junk.bmp", std::vector<uint8_t>(junkText.begin(), junkText.end()));
    TRef<IFSItem> empty = AddFile("empty.bmp", {});
    std::vector<uint8_t> cutContent = MakeBmpFile(90, 90, Gradient);
    TRef<IFSItem> cut = AddFile("cut.bmp", cutContent);
    // Its cache file claims a thumbnail but lost most of it; the keywords must survive.
    const uint32_t cutKey = Crc32(cutContent.data(), int64_t(cutContent.size()));
    std::vector<uint8_t> cutCache = Concat(MakeHeader(0x21, "remember", 90, 90, 80, 80), MakeDib24(80, 80, Gradient));
    cutCache.resize(kHeaderSize + 500);
    WriteFileBytes(DataFolder() + CacheFileName(cutKey, int32_t(cutContent.size())), cutCache);

    HANDLE hold = CreateFileW(Utf8ToWide(folder + "held.bmp").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);

    TKVMetaList list(80, 80);
    {
        TTaskForm form(nullptr);
        Schedule(form, list);
        PumpWhile([&] { return busy; });
        EXPECT_FALSE(busy) << "the chain stalled";
        form.Shutdown();
    }
    CloseHandle(hold);

    EXPECT_EQ(requests, int(items.size())) << "each item asked for once: no loop";
    for (const TRef<IFSItem>& item : items) {
        TRef<IKVMeta> meta = item->GetMeta();
        ASSERT_TRUE(meta) << item->GetName();
        EXPECT_TRUE(meta->HasThumbnail() || meta->ThumbnailFailed()) << item->GetName();
    }
    EXPECT_EQ(good1->GetMeta().Get(), good2->GetMeta().Get()) << "one content, one record";
    EXPECT_TRUE(good1->GetMeta()->HasThumbnail());
    EXPECT_TRUE(held->GetMeta()->ThumbnailFailed());
    EXPECT_TRUE(junk->GetMeta()->ThumbnailFailed());
    EXPECT_TRUE(empty->GetMeta()->ThumbnailFailed());
    EXPECT_TRUE(cut->GetMeta()->HasThumbnail());
    EXPECT_EQ(cut->GetMeta()->GetDescription(), "remember");

    // The cache files as they lie on disk.
    std::vector<uint8_t> file =
        ReadFileBytes(DataFolder() + CacheFileName(Crc32(picture.data(), int64_t(picture.size())), int32_t(picture.size())));
    ASSERT_GT(file.size(), kHeaderSize);
    TKVMetaHeader h;
    std::copy(file.begin(), file.begin() + kHeaderSize, h.bytes.begin());
    EXPECT_EQ(h.ImageWidth(), 200);
    EXPECT_EQ(h.ImageHeight(), 150);
    EXPECT_EQ(h.ThumbWidth(), 80);
    EXPECT_EQ(h.ThumbHeight(), 60);
    EXPECT_TRUE(ThumbnailTailValid(file.data() + kHeaderSize, file.size() - kHeaderSize, 80, 60));
    std::vector<uint8_t> cutFile = ReadFileBytes(DataFolder() + CacheFileName(cutKey, int32_t(cutContent.size())));
    ASSERT_GT(cutFile.size(), kHeaderSize);
    EXPECT_EQ(cutFile[kKeywordsOffset], 0x21);
    EXPECT_TRUE(ThumbnailTailValid(cutFile.data() + kHeaderSize, cutFile.size() - kHeaderSize, 80, 80));
    EXPECT_FALSE(PathExists(DataFolder() + CacheFileName(Crc32(other.data(), int64_t(other.size())), int32_t(other.size()))))
        << "nothing written for a file that could not be read";
    EXPECT_FALSE(PathExists(DataFolder() + CacheFileName(0, 0))) << "nor for an empty one";
}

TEST_F(LoaderChainTest, ImageRequestsThroughTheMountChain) {
    AddFile("photo.bmp", MakeBmpFile(64, 48, Gradient));
    TObject mainWindow;
    TObject* mainVar = &mainWindow;
    TTaskForm form(nullptr);
    form.SetSlotKey(2, &mainVar);
    std::vector<std::string> got;
    std::unique_ptr<TKVImage> shown;
    auto callback = [&](const std::string& name, std::unique_ptr<TKVImage> image, int) {
        got.push_back(name + (image ? " image" : " none"));
        if (image) shown = std::move(image);
    };
    form.AddImageTask(mainVar, "M:\\pics\\photo.bmp", 0, callback);
    PumpWhile([&] { return got.size() < 1; });
    form.AddImageTask(mainVar, "M:\\pics\\gone.bmp", 0, callback);
    PumpWhile([&] { return got.size() < 2; });
    ASSERT_EQ(got, (std::vector<std::string>{"M:\\pics\\photo.bmp image", "M:\\pics\\gone.bmp none"}));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->Width(), 64);
    EXPECT_EQ(shown->Height(), 48);

    // A request's own preparation runs on the loader thread before its image arrives; one
    // replaced before it started goes with it, and a file that does not decode has none.
    const DWORD uiThread = GetCurrentThreadId();
    std::vector<std::string> prepared;  // written by the loader thread before the result is posted
    DWORD preparedOn = uiThread;
    int preparedWidth = 0;
    auto prepare = [&](const std::string& tag) {
        return [&, tag](const TKVImage& image) {
            preparedOn = GetCurrentThreadId();
            preparedWidth = image.Width();
            prepared.push_back(tag);
        };
    };
    got.clear();
    form.AddImageTask(mainVar, "M:\\pics\\gone.bmp", 0, callback, prepare("replaced"));
    form.AddImageTask(mainVar, "M:\\pics\\photo.bmp", 0, callback, prepare("photo"));
    PumpWhile([&] { return got.size() < 1; });
    form.AddImageTask(mainVar, "M:\\pics\\gone.bmp", 0, callback, prepare("gone"));
    PumpWhile([&] { return got.size() < 2; });
    EXPECT_EQ(got, (std::vector<std::string>{"M:\\pics\\photo.bmp image", "M:\\pics\\gone.bmp none"}));
    EXPECT_EQ(prepared, (std::vector<std::string>{"photo"}));
    EXPECT_NE(preparedOn, uiThread);
    EXPECT_EQ(preparedWidth, 64);
}

TEST_F(LoaderChainTest, FilesOfTwoGibibytesOrMoreAreMarkedFailed) {
    TRef<IFSItem> normal = AddFile("huge.bmp", {1, 2, 3});
    TRef<IFSItem> huge(new THugeItem(fs->FindItem("M:\\pics\\huge.bmp"), folder + "huge.bmp"));
    TKVMetaList list(80, 80);
    TLoadResult result;
    LoadMeta(result, huge.Get(), list, true);
    EXPECT_TRUE(result.failed);
    ASSERT_TRUE(result.meta);
    EXPECT_TRUE(result.meta->ThumbnailFailed());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(manager->InUse().empty()) << "no cache file is named for it";
    // One byte less fits the record's signed size and is keyed.
    uint32_t key = 0;
    int32_t size = 0;
    struct TJustFits : THugeItem {
        using THugeItem::THugeItem;
        std::unique_ptr<TStream> OpenStream(TFSOpenMode) override {
            return std::make_unique<TEndlessStream>((int64_t(1) << 31) - 1);
        }
    };
    TRef<IFSItem> fits(new TJustFits(fs->FindItem("M:\\pics\\huge.bmp"), folder + "huge.bmp"));
    EXPECT_TRUE(KeyItem(fits.Get(), key, size));
    EXPECT_EQ(size, INT32_MAX);
}

TEST_F(LoaderChainTest, TheLoadStepsLeaveTheItemAlone) {
    TRef<IFSItem> item = AddFile("alone.bmp", MakeBmpFile(50, 40, Gradient));
    struct Watch {
        int events = 0;
        void On(IFSItem*, TFSEvent) { ++events; }
    } watch;
    item->AddListener(TFSNotifyEvent::Bind<&Watch::On>(&watch));
    TKVMetaList list(80, 80);
    TLoadResult result;
    LoadMeta(result, item.Get(), list, true);
    ASSERT_TRUE(result.meta);
    EXPECT_FALSE(result.failed);
    EXPECT_TRUE(result.meta->HasThumbnail());
    EXPECT_FALSE(item->GetMeta()) << "attaching is the interface thread's work";
    EXPECT_EQ(watch.events, 0);
    item->RemoveListener(TFSNotifyEvent::Bind<&Watch::On>(&watch));
}

// A file without a record is read once: its bytes are keyed and the thumbnail is made from the
// same bytes. A second load finds the record and its thumbnail and only keys the file again.
TEST_F(LoaderChainTest, AFileIsReadOnceForItsKeyAndItsThumbnail) {
    struct TCountingItem : TDiskBackedItem {
        using TDiskBackedItem::TDiskBackedItem;
        int opens = 0;
        std::unique_ptr<TStream> OpenStream(TFSOpenMode mode) override {
            ++opens;
            return TDiskBackedItem::OpenStream(mode);
        }
    };
    AddFile("once.bmp", MakeBmpFile(120, 90, Gradient));
    auto* counting = new TCountingItem(fs->FindItem("M:\\pics\\once.bmp"), folder + "once.bmp");
    TRef<IFSItem> item(counting);
    TKVMetaList list(80, 80);
    TLoadResult result;
    LoadMeta(result, item.Get(), list, false);
    ASSERT_TRUE(result.meta);
    EXPECT_EQ(result.meta->GetThumbnailWidth(), 80);
    EXPECT_EQ(counting->opens, 1);

    TKVMetaList warm(80, 80);
    auto* again = new TCountingItem(fs->FindItem("M:\\pics\\once.bmp"), folder + "once.bmp");
    TRef<IFSItem> second(again);
    TLoadResult found;
    LoadMeta(found, second.Get(), warm, true);
    EXPECT_TRUE(found.meta->HasThumbnail());
    EXPECT_EQ(again->opens, 0) << "unchanged since it was keyed: its remembered key is used";

    // Keyed from its bytes again (Refresh): one read for the key, the thumbnail from the cache.
    RekeyFolderFromBytes(fs->FindItem("M:\\pics").Get());
    TKVMetaList rekeyed(80, 80);
    auto* third = new TCountingItem(fs->FindItem("M:\\pics\\once.bmp"), folder + "once.bmp");
    TRef<IFSItem> thirdRef(third);
    TLoadResult keyed;
    LoadMeta(keyed, thirdRef.Get(), rekeyed, true);
    EXPECT_TRUE(keyed.meta->HasThumbnail());
    EXPECT_EQ(third->opens, 1);
}

// Several loader threads at once, as the task window runs them: the requests go out as long as
// places are free, the results come back in any order, and each item is still asked for once,
// one content keeps one record (made once, locked once for each item that asked), and a file
// that is no picture ends failed without holding anything up.
TEST_F(LoaderChainTest, ManyWorkersAskForEachItemOnceAndShareOneRecordPerContent) {
    const std::vector<uint8_t> picture = MakeBmpFile(200, 150, Gradient);
    std::vector<TRef<IFSItem>> copies;
    for (int i = 0; i < 8; ++i) copies.push_back(AddFile("copy" + IntToStr(i) + ".bmp", picture));
    for (int i = 0; i < 6; ++i) AddFile("other" + IntToStr(i) + ".bmp", MakeBmpFile(60 + 10 * i, 50, Gradient));
    const std::string junkText = "no picture in here either";
    TRef<IFSItem> junk = AddFile("junk.bmp", std::vector<uint8_t>(junkText.begin(), junkText.end()));

    TKVMetaList list(80, 80);
    std::map<IFSItem*, int> asked;
    int out = 0, maxOut = 0;
    {
        TTaskForm form(nullptr);
        ASSERT_GT(form.Capacity(), 1) << "this machine runs one load at a time";
        std::function<void()> schedule = [&] {
            for (const TRef<IFSItem>& item : items) {
                if (out >= form.Capacity()) return;
                if (asked.count(item.Get()) || !NeedsMeta(item.Get())) continue;
                ++asked[item.Get()];
                ++out;
                maxOut = std::max(maxOut, out);
                form.AddMetaTask(&list, item, [&](TRef<IKVMeta>, int) {
                    --out;
                    schedule();
                }, 0, true);
            }
        };
        schedule();
        PumpWhile([&] { return out > 0; });
        EXPECT_EQ(out, 0) << "the chain stalled";
        form.Shutdown();
    }
    EXPECT_GT(maxOut, 1);
    EXPECT_EQ(asked.size(), items.size());
    for (const auto& [item, count] : asked) EXPECT_EQ(count, 1) << item->GetName();
    auto* shared = dynamic_cast<TKVMeta*>(copies[0]->GetMeta().Get());
    ASSERT_NE(shared, nullptr);
    for (const TRef<IFSItem>& copy : copies) EXPECT_EQ(copy->GetMeta().Get(), shared);
    EXPECT_TRUE(shared->HasThumbnail());
    EXPECT_EQ(shared->LockCount(), int(copies.size()));
    for (const TRef<IFSItem>& item : items)
        if (item.Get() != junk.Get()) { EXPECT_TRUE(item->GetMeta()->HasThumbnail()) << item->GetName(); }
    EXPECT_TRUE(junk->GetMeta()->ThumbnailFailed());
}

// Loads that end while the window has not yet taken their report in post no report of their
// own: the one on its way takes them all. Once the window opens the gate, the next load that
// ends reports again, and every result is complete when its report is taken.
TEST_F(LoaderChainTest, LoadsEndingBeforeTheirReportIsTakenShareIt) {
    for (int i = 0; i < 5; ++i) AddFile("shared" + IntToStr(i) + ".bmp", MakeBmpFile(40 + 10 * i, 30, Gradient));
    TRef<IFSItem> late = AddFile("late.bmp", MakeBmpFile(90, 30, Gradient));
    items.pop_back();
    TKVMetaList list(80, 80);
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    auto reports = [&] {
        int n = 0;
        MSG msg;
        while (PeekMessageW(&msg, owner, WM_TASKCOMPLETE, WM_TASKCOMPLETE, PM_REMOVE)) {
            EXPECT_EQ(msg.wParam, WPARAM(tkMeta));
            ++n;
        }
        return n;
    };
    auto gate = std::make_shared<TCompletionGate>();
    {
        TLoaderWorker worker;
        std::vector<std::unique_ptr<TMetaLoader>> loads;
        // Nothing takes the reports in meanwhile: this thread only waits for the loads' ends.
        for (const TRef<IFSItem>& item : items)
            loads.push_back(std::make_unique<TMetaLoader>(worker, owner, &list, item, false, gate));
        for (const auto& load : loads) load->WaitUntilDone();
        EXPECT_EQ(reports(), 1);
        for (const auto& load : loads) {
            ASSERT_TRUE(load->Loaded());
            EXPECT_TRUE(load->GetMeta()) << load->Result().item->GetName();
        }

        gate->Open();  // the window takes the results in
        auto last = std::make_unique<TMetaLoader>(worker, owner, &list, late, false, gate);
        last->WaitUntilDone();
        EXPECT_EQ(reports(), 1) << "a load ending after the results were taken in reports again";
        EXPECT_TRUE(last->GetMeta());
    }
    DestroyWindow(owner);
}
