// The task window with fake loaders that finish when a test says so: order of requests, the
// latest request per requester, gone requesters, loads that cannot start, shut-down.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "Engine/KVMeta.h"
#include "Engine/KVMetaList.h"
#include "Engine/TaskForm.h"
#include "support/MemFileSystem.h"
#include "Platform/Application.h"
#include "support/TestSupport.h"

namespace {

std::vector<std::string> gLog;  // starts and completions, in order

class FakeLoader : public TBackgroundLoader {
public:
    FakeLoader(HWND owner, WPARAM kind, bool* freed) : owner_(owner), kind_(kind), freed_(freed) {}
    ~FakeLoader() override {
        if (freed_) *freed_ = true;
    }
    bool waited = false;
    void WaitUntilDone() override { waited = true; }
    // Ends the load as the loader thread would: result stored, completion posted.
    void Finish(bool withResult) {
        result_.failed = !withResult && kind_ == tkMeta;
        loaded_ = true;
        PostMessageW(owner_, WM_TASKCOMPLETE, kind_, withResult ? 1 : 0);
    }

private:
    HWND owner_;
    WPARAM kind_;
    bool* freed_;
};

// An image that says when it goes.
class TrackedImage : public TKVImage {
public:
    explicit TrackedImage(bool* freed) : freed_(freed) {}
    ~TrackedImage() override { *freed_ = true; }

private:
    bool* freed_;
};

// A batch whose chunks a test puts ready.
class FakeBatch : public TMetaBatch {
public:
    std::vector<TMetaBatchEntry> entries;  // as asked
    std::vector<TMetaBatchChunk> ready;
    bool TakeReady(std::vector<TMetaBatchChunk>& chunks) override {
        for (TMetaBatchChunk& c : ready) chunks.push_back(std::move(c));
        ready.clear();
        return true;
    }
    void Stop() override {}
};

class FakeFactory : public ILoaderFactory {
public:
    FakeBatch* batch = nullptr;
    std::unique_ptr<TMetaBatch> StartMetaBatch(HWND, TKVMetaList*, std::vector<TMetaBatchEntry> entries) override {
        auto b = std::make_unique<FakeBatch>();
        b->entries = std::move(entries);
        batch = b.get();
        return b;
    }
    int workers = 1;
    int Workers() const override { return workers; }
    std::vector<FakeLoader*> metas;  // the metadata loads started, in order
    FakeLoader* last = nullptr;
    bool refuseThreads = false;
    bool loaderFreed = false;
    std::unique_ptr<TBackgroundLoader> StartImage(HWND owner, TRef<IFSItem>, const std::string& path, TImagePrepare) override {
        if (refuseThreads) throw Exception("Thread Initialization Failed");
        gLog.push_back("start " + path);
        auto l = std::make_unique<FakeLoader>(owner, tkImage, &loaderFreed);
        l->Result().fileName = path;
        last = l.get();
        return l;
    }
    std::unique_ptr<TBackgroundLoader> StartMeta(HWND owner, TKVMetaList*, TRef<IFSItem> item, bool,
                                                 const std::shared_ptr<TCompletionGate>&) override {
        if (refuseThreads) throw Exception("Thread Initialization Failed");
        gLog.push_back("start meta " + item->GetName());
        auto l = std::make_unique<FakeLoader>(owner, tkMeta, &loaderFreed);
        l->Result().item = item;
        last = l.get();
        metas.push_back(l.get());
        return l;
    }
    TRef<IFSItem> ResolvePath(const std::string& path) override {
        if (path.find("missing") != std::string::npos) throw Exception("missing not Mounted");
        return nullptr;
    }
};

void Pump() {
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
}

class TaskFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        Boxes().shown.clear();
        form = std::make_unique<TTaskForm>(nullptr);
        auto f = std::make_unique<FakeFactory>();
        factory = f.get();
        form->SetLoaderFactory(std::move(f));
        form->SetSlotKey(0, &slideShow);
        form->SetSlotKey(2, &mainWindow);
        slideShow = &slideShowWindow;
        mainWindow = &mainWindowWindow;
        fs = new TMemFileSystem("M:", 0);
        fsRef = fs;
        fs->AddNode("\\pics\\a.jpg", false, "aaa");
        fs->AddNode("\\pics\\b.jpg", false, "bbb");
    }
    void TearDown() override {
        form.reset();
        fsRef.Reset();
    }
    TImageTaskEvent ImageCallback(const std::string& who) {
        return [this, who](const std::string& name, std::unique_ptr<TKVImage> image, int tag) {
            gLog.push_back(who + " got " + name + (image ? " image" : " none") + " tag " + IntToStr(tag));
            kept = std::move(image);
        };
    }
    TMetaTaskEvent MetaCallback() {
        return [](TRef<IKVMeta> meta, int tag) {
            gLog.push_back(std::string("meta ") + (meta ? "record" : "none") + " tag " + IntToStr(tag));
        };
    }
    TRef<IFSItem> Item(const char* path) { return fs->FindItem(std::string("M:") + path); }

    TObject slideShowWindow, mainWindowWindow;
    TObject* slideShow = nullptr;
    TObject* mainWindow = nullptr;
    std::unique_ptr<TTaskForm> form;
    FakeFactory* factory = nullptr;
    TMemFileSystem* fs = nullptr;
    TRef<TMemFileSystem> fsRef;
    std::unique_ptr<TKVImage> kept;
};

}  // namespace

TEST_F(TaskFormTest, SlideShowFirstThenMainWindowThenMetadata) {
    form->AddMetaTask(nullptr, Item("\\pics\\a.jpg"), MetaCallback(), 7, true);
    form->AddImageTask(mainWindow, "M:\\pics\\main.jpg", 2, ImageCallback("main"));
    form->AddImageTask(slideShow, "M:\\pics\\slide.jpg", 0, ImageCallback("slide"));
    Pump();
    EXPECT_EQ(form->CurrentSlot(), 0);
    factory->last->Finish(true);
    Pump();
    EXPECT_EQ(form->CurrentSlot(), 2);
    factory->last->Finish(true);
    Pump();
    EXPECT_EQ(form->CurrentSlot(), TTaskForm::kMetaSlot);
    factory->last->Finish(true);
    Pump();
    EXPECT_FALSE(form->Busy());
    const std::vector<std::string> expected = {
        "start M:\\pics\\slide.jpg", "slide got M:\\pics\\slide.jpg none tag 0",
        "start M:\\pics\\main.jpg",  "main got M:\\pics\\main.jpg none tag 2",
        "start meta a.jpg",          "meta none tag 7",
    };
    EXPECT_EQ(gLog, expected);
}

TEST_F(TaskFormTest, LatestRequestWinsAndTheResultKeepsItsOwnPath) {
    form->AddMetaTask(nullptr, Item("\\pics\\a.jpg"), MetaCallback(), 1, true);
    Pump();
    form->AddImageTask(mainWindow, "M:\\one.jpg", 1, ImageCallback("main"));
    form->AddImageTask(mainWindow, "M:\\two.jpg", 2, ImageCallback("main"));
    form->AddImageTask(mainWindow, "M:\\three.jpg", 3, ImageCallback("main"));
    form->AddMetaTask(nullptr, Item("\\pics\\b.jpg"), MetaCallback(), 2, true);
    Pump();
    EXPECT_EQ(form->CurrentSlot(), TTaskForm::kMetaSlot) << "a WM_USER 0 while busy changes nothing";
    factory->last->Finish(true);
    Pump();
    // While three.jpg loads a newer request comes; the result still names three.jpg.
    form->AddImageTask(mainWindow, "M:\\four.jpg", 4, ImageCallback("main"));
    Pump();
    factory->last->Finish(true);
    Pump();
    factory->last->Finish(true);
    Pump();
    factory->last->Finish(true);
    Pump();
    const std::vector<std::string> expected = {
        "start meta a.jpg",          "meta none tag 1",
        "start M:\\three.jpg",       "main got M:\\three.jpg none tag 3",
        "start M:\\four.jpg",        "main got M:\\four.jpg none tag 4",
        "start meta b.jpg",          "meta none tag 2",
    };
    EXPECT_EQ(gLog, expected);
}

TEST_F(TaskFormTest, GoneRequesterFreesTheImageUnseen) {
    form->AddImageTask(slideShow, "M:\\s.jpg", 0, ImageCallback("slide"));
    form->AddImageTask(mainWindow, "M:\\m.jpg", 0, ImageCallback("main"));
    Pump();
    bool freed = false;
    factory->last->Result().image = std::make_unique<TrackedImage>(&freed);
    slideShow = nullptr;  // the slide-show window is destroyed
    factory->last->Finish(true);
    Pump();
    EXPECT_TRUE(freed);
    EXPECT_TRUE(factory->loaderFreed);
    const std::vector<std::string> expected = {"start M:\\s.jpg", "start M:\\m.jpg"};
    EXPECT_EQ(gLog, expected) << "no callback, and the next request starts";

    // A new window in the same variable is served as a requester of its own.
    TObject newShow;
    form->AddImageTask(mainWindow, "M:\\x.jpg", 0, ImageCallback("main"));
    factory->last->Finish(true);
    Pump();
    slideShow = &newShow;
    form->AddImageTask(slideShow, "M:\\y.jpg", 0, ImageCallback("new slide"));
    Pump();
    factory->last->Finish(true);  // x.jpg
    Pump();
    factory->last->Finish(true);  // y.jpg
    Pump();
    EXPECT_EQ(gLog.back(), "new slide got M:\\y.jpg none tag 0");
}

TEST_F(TaskFormTest, RequestsThatCannotStartCompleteWithNone) {
    form->AddImageTask(mainWindow, "M:\\missing.jpg", 5, ImageCallback("main"));
    form->AddMetaTask(nullptr, Item("\\pics\\a.jpg"), MetaCallback(), 6, true);
    Pump();
    const std::vector<std::string> expected = {"main got M:\\missing.jpg none tag 5", "start meta a.jpg"};
    EXPECT_EQ(gLog, expected) << "the chain goes on with the next request";
    factory->last->Finish(true);
    Pump();

    gLog.clear();
    factory->refuseThreads = true;
    form->AddImageTask(slideShow, "M:\\s.jpg", 1, ImageCallback("slide"));
    form->AddMetaTask(nullptr, Item("\\pics\\b.jpg"), MetaCallback(), 2, true);
    Pump();
    const std::vector<std::string> none = {"slide got M:\\s.jpg none tag 1", "meta none tag 2"};
    EXPECT_EQ(gLog, none);
    EXPECT_FALSE(form->Busy());
    EXPECT_TRUE(BarrierExceptions().empty());
}

TEST_F(TaskFormTest, UnknownCallerAndUnknownCompletion) {
    TObject stranger;
    try {
        form->AddImageTask(&stranger, "M:\\a.jpg", 0, ImageCallback("x"));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Unknown caller");
    }
    PostMessageW(form->Handle(), WM_TASKCOMPLETE, 9, 0);
    Pump();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Unknown Task Completed");
}

TEST_F(TaskFormTest, MetadataIsAttachedOnTheInterfaceThreadBeforeTheCallback) {
    struct Watch {
        std::vector<int> events;
        void On(IFSItem*, TFSEvent e) { events.push_back(e); }
    } watch;
    TRef<IFSItem> item = Item("\\pics\\a.jpg");
    item->AddListener(TFSNotifyEvent::Bind<&Watch::On>(&watch));
    TRef<IKVMeta> record = TKVMeta::CreateFailed();
    form->AddMetaTask(nullptr, item, [&](TRef<IKVMeta>, int) {
        gLog.push_back("callback sees " + std::string(item->GetMeta() == record ? "the record" : "nothing"));
    }, 0, true);
    Pump();
    factory->last->Result().meta = record;
    EXPECT_FALSE(item->GetMeta()) << "the loader leaves the item alone";
    factory->last->Finish(true);
    Pump();
    EXPECT_EQ(gLog.back(), "callback sees the record");
    EXPECT_EQ(watch.events, (std::vector<int>{fseMetaChanged, fseThumbnailChanged}));
    item->RemoveListener(TFSNotifyEvent::Bind<&Watch::On>(&watch));
}

TEST_F(TaskFormTest, ShutdownWaitsDropsTheResultAndStartsNothing) {
    form->AddImageTask(mainWindow, "M:\\a.jpg", 0, ImageCallback("main"));
    Pump();
    bool freed = false;
    factory->last->Result().image = std::make_unique<TrackedImage>(&freed);
    factory->last->Finish(true);  // the report is posted but not handled yet
    form->Shutdown();
    EXPECT_TRUE(freed);
    EXPECT_FALSE(form->Busy());
    form->AddImageTask(mainWindow, "M:\\b.jpg", 0, ImageCallback("main"));
    Pump();
    const std::vector<std::string> expected = {"start M:\\a.jpg"};
    EXPECT_EQ(gLog, expected);
}

TEST_F(TaskFormTest, GoneMetadataRequesterGivesItsLockBack) {
    TRef<IKVMeta> record = TKVMeta::CreateFailed();
    auto* meta = static_cast<TKVMeta*>(record.Get());
    form->AddMetaTask(nullptr, Item("\\pics\\a.jpg"), MetaCallback(), 3, true, mainWindow);
    Pump();
    record->LockThumbnail();  // what the loader takes for a requester that keeps it locked
    ASSERT_EQ(meta->LockCount(), 1);
    factory->last->Result().meta = record;
    mainWindow = nullptr;  // the main window went while the load ran
    factory->last->Finish(true);
    Pump();
    EXPECT_EQ(meta->LockCount(), 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"start meta a.jpg"})) << "no callback";
    EXPECT_EQ(Item("\\pics\\a.jpg")->GetMeta().Get(), record.Get()) << "the item still gets its record";
}

// A file rewritten by another program while its record was being made, its folder listed again
// meanwhile: the record of the earlier content is not given to it (nor the lock taken for it
// kept); the file is loaded again, and the requester hears only of that load.
TEST_F(TaskFormTest, AFileRewrittenWhileItLoadsIsLoadedAgain) {
    TRef<IFSItem> item = Item("\\pics\\a.jpg");
    form->AddMetaTask(nullptr, item, MetaCallback(), 3, true, mainWindow);
    Pump();
    ASSERT_EQ(factory->metas.size(), 1u);
    TRef<IKVMeta> earlier = TKVMeta::CreateFailed();
    earlier->LockThumbnail();  // what the loader takes for a requester that keeps it locked
    factory->metas[0]->Result().meta = earlier;
    fs->WriteNode("\\pics\\a.jpg", "rewritten");
    Item("\\pics")->RefreshFiles();
    ASSERT_EQ(Item("\\pics\\a.jpg").Get(), item.Get()) << "the listing keeps the item";
    factory->metas[0]->Finish(true);
    Pump();
    EXPECT_NE(item->GetMeta().Get(), earlier.Get());
    EXPECT_EQ(static_cast<TKVMeta*>(earlier.Get())->LockCount(), 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"start meta a.jpg", "start meta a.jpg"}));
    ASSERT_EQ(factory->metas.size(), 2u);
    TRef<IKVMeta> current = TKVMeta::CreateFailed();
    factory->metas[1]->Result().meta = current;
    factory->metas[1]->Finish(true);
    Pump();
    EXPECT_EQ(item->GetMeta().Get(), current.Get());
    EXPECT_EQ(gLog.back(), "meta record tag 3");
}

// The same in a batch: the record found for the file's earlier content comes back unresolved,
// its lock given back, for the requester to ask for the file on its own. So does a record found
// from a remembered key when "Refresh" ran while the batch was out (batch records all come from
// remembered keys).
TEST_F(TaskFormTest, ABatchRecordOfAFileRewrittenMeanwhileComesBackUnresolved) {
    const struct {
        const char* what;
        std::function<void()> meanwhile;
    } cases[] = {
        {"rewritten", [this] {
             fs->WriteNode("\\pics\\a.jpg", "rewritten");
             Item("\\pics")->RefreshFiles();
         }},
        {"refreshed", [this] { RekeyFolderFromBytes(Item("\\pics").Get()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRef<IFSItem> item = Item("\\pics\\a.jpg");
        TMetaBatchEntry asked;
        asked.item = item;
        asked.keepLocked = true;
        std::vector<TMetaBatchEntry> back;
        form->AddMetaBatch(nullptr, {asked}, [&](TMetaBatchChunk& chunk, bool) {
            for (TMetaBatchEntry& e : chunk) back.push_back(e);
        }, mainWindow);
        ASSERT_TRUE(factory->batch);
        TRef<IKVMeta> earlier = TKVMeta::CreateFailed();
        earlier->LockThumbnail();
        TMetaBatchChunk chunk = factory->batch->entries;
        chunk[0].meta = earlier;
        factory->batch->ready.push_back(std::move(chunk));
        c.meanwhile();
        PostMessageW(form->Handle(), WM_TASKCOMPLETE, tkBatch, 0);
        Pump();
        ASSERT_EQ(back.size(), 1u);
        EXPECT_FALSE(back[0].meta);
        EXPECT_NE(item->GetMeta().Get(), earlier.Get());
        EXPECT_EQ(static_cast<TKVMeta*>(earlier.Get())->LockCount(), 0);
    }
}

// "Refresh" while loads are out: a record found from a remembered key, without reading the file,
// is not attached once it lands (the key may be the very one the user refreshed to be rid of);
// the file is loaded again. A record keyed from the file's bytes stands.
TEST_F(TaskFormTest, ARememberedRecordLandingAfterARefreshIsLoadedAgain) {
    for (const bool remembered : {true, false}) {
        SCOPED_TRACE(remembered ? "remembered key" : "keyed from the bytes");
        TRef<IFSItem> item = Item("\\pics\\a.jpg");
        item->SetMeta(nullptr);
        factory->metas.clear();
        form->AddMetaTask(nullptr, item, MetaCallback(), 3, true, mainWindow);
        Pump();
        ASSERT_EQ(factory->metas.size(), 1u);
        TRef<IKVMeta> landed = TKVMeta::CreateFailed();
        landed->LockThumbnail();
        factory->metas[0]->Result().meta = landed;
        factory->metas[0]->Result().trusted = remembered;
        RekeyFolderFromBytes(Item("\\pics").Get());
        factory->metas[0]->Finish(true);
        Pump();
        if (!remembered) {
            EXPECT_EQ(item->GetMeta().Get(), landed.Get());
            EXPECT_EQ(factory->metas.size(), 1u);
            continue;
        }
        EXPECT_NE(item->GetMeta().Get(), landed.Get());
        EXPECT_EQ(static_cast<TKVMeta*>(landed.Get())->LockCount(), 0);
        ASSERT_EQ(factory->metas.size(), 2u) << "loaded again";
        factory->metas[1]->Result().meta = TKVMeta::CreateFailed();
        factory->metas[1]->Finish(true);
        Pump();
    }
}


// Several loads at once: the metadata loads fill the free places in the order asked, their
// results are handed over in the order they finish (a failed one too), a waiting image goes
// first as soon as a place is free and no new metadata load starts while it waits.
TEST_F(TaskFormTest, ManyWorkersHandResultsOverInTheOrderTheyFinish) {
    factory->workers = 3;
    for (const char* name : {"c", "d", "e"}) fs->AddNode(std::string("\\pics\\") + name + ".jpg", false, name);
    int tag = 0;
    for (const char* name : {"a", "b", "c", "d", "e"})
        form->AddMetaTask(nullptr, Item((std::string("\\pics\\") + name + ".jpg").c_str()), MetaCallback(), ++tag, true);
    Pump();
    ASSERT_EQ(factory->metas.size(), 3u);
    EXPECT_EQ(form->Capacity(), 3);
    EXPECT_EQ(form->CurrentSlot(), TTaskForm::kMetaSlot);

    factory->metas[2]->Finish(true);  // c
    Pump();
    ASSERT_EQ(factory->metas.size(), 4u) << "d takes c's place";
    form->AddImageTask(mainWindow, "M:\\pics\\view.jpg", 9, ImageCallback("main"));
    Pump();
    EXPECT_EQ(form->CurrentSlot(), TTaskForm::kMetaSlot) << "every place is taken: the image waits";
    factory->metas[0]->Finish(false);  // a failed
    Pump();
    EXPECT_EQ(form->CurrentSlot(), 2) << "the image takes the first free place";
    EXPECT_EQ(factory->metas.size(), 4u) << "e waits behind the image";
    factory->last->Finish(true);  // the image
    Pump();
    ASSERT_EQ(factory->metas.size(), 5u);
    for (size_t i : {3u, 1u, 4u}) {
        factory->metas[i]->Finish(true);
        Pump();
    }
    EXPECT_FALSE(form->Busy());
    EXPECT_TRUE(form->Idle());
    const std::vector<std::string> expected = {
        "start meta a.jpg", "start meta b.jpg", "start meta c.jpg",
        "meta none tag 3",  "start meta d.jpg",  // c had no record to give
        "meta none tag 1",  "start M:\\pics\\view.jpg",
        "main got M:\\pics\\view.jpg none tag 9", "start meta e.jpg",
        "meta none tag 4",  "meta none tag 2", "meta none tag 5",
    };
    EXPECT_EQ(gLog, expected);
}

TEST_F(TaskFormTest, AListThatGoesHasItsLoadsWaitedForOrDroppedAndTheOthersGoOn) {
    // A window that goes takes its record list with it: no load may work on the list after.
    factory->workers = 2;
    fs->AddNode("\\pics\\c.jpg", false, "ccc");
    fs->AddNode("\\pics\\d.jpg", false, "ddd");
    TKVMetaList going(64, 64), staying(64, 64);
    form->AddMetaTask(&going, Item("\\pics\\a.jpg"), MetaCallback(), 1, true);
    form->AddMetaTask(&staying, Item("\\pics\\b.jpg"), MetaCallback(), 2, false);
    form->AddMetaTask(&going, Item("\\pics\\c.jpg"), MetaCallback(), 3, false);
    form->AddMetaTask(&staying, Item("\\pics\\d.jpg"), MetaCallback(), 4, false);
    Pump();
    ASSERT_EQ(factory->metas.size(), 2u);
    FakeLoader* onGoing = factory->metas[0];
    FakeLoader* onStaying = factory->metas[1];
    TRef<IKVMeta> record = TKVMeta::CreateFailed();
    record->LockThumbnail();  // taken for a load that keeps it locked
    onGoing->Result().meta = record;

    form->ForgetList(&going);
    EXPECT_TRUE(onGoing->waited);
    EXPECT_FALSE(onStaying->waited);
    EXPECT_EQ(static_cast<TKVMeta*>(record.Get())->LockCount(), 0);
    Pump();
    onStaying->Finish(true);
    Pump();
    ASSERT_EQ(factory->metas.size(), 3u);
    factory->metas[2]->Finish(true);
    Pump();
    EXPECT_EQ(gLog, (std::vector<std::string>{"start meta a.jpg", "start meta b.jpg", "start meta d.jpg", "meta none tag 2",
                                              "meta none tag 4"}));
    EXPECT_TRUE(form->Idle());
}

TEST_F(TaskFormTest, ShutdownWithManyLoadsRunningGivesEveryLockBack) {
    factory->workers = 2;
    std::vector<TRef<IKVMeta>> records;
    for (const char* name : {"a", "b"}) {
        form->AddMetaTask(nullptr, Item((std::string("\\pics\\") + name + ".jpg").c_str()), MetaCallback(), 0, true);
    }
    Pump();
    ASSERT_EQ(factory->metas.size(), 2u);
    for (FakeLoader* loader : factory->metas) {
        TRef<IKVMeta> record = TKVMeta::CreateFailed();
        record->LockThumbnail();
        loader->Result().meta = record;
        records.push_back(record);
    }
    factory->metas[0]->Finish(true);
    form->Shutdown();
    for (const TRef<IKVMeta>& record : records) EXPECT_EQ(static_cast<TKVMeta*>(record.Get())->LockCount(), 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"start meta a.jpg", "start meta b.jpg"})) << "no callback";
}

// Loader threads: one per core while the free address space holds what each may need after the
// reserve; never none.
TEST(TaskFormLoaderThreads, OnePerCoreWhileTheAddressSpaceHoldsThem) {
    constexpr uint64_t MiB = uint64_t(1) << 20;
    const struct {
        int cores;
        uint64_t free;
        int threads;
    } cases[] = {
        {8, 3584 * MiB, 8},                                            // a large-address-aware process on 64-bit Windows
        {16, 3584 * MiB, 16},                                          // (3584 - 512) / 192 = 16
        {32, 3584 * MiB, 16},                                          // the address space, not the cores, bounds it
        {8, 1800 * MiB, 6},                                            // a 2 GiB process: (1800 - 512) / 192 = 6
        {8, 512 * MiB + 3 * kLoaderThreadBytes, 3},                    // exactly three fit
        {8, 512 * MiB + 3 * kLoaderThreadBytes - 1, 2},
        {8, 300 * MiB, 1},                                             // less than the reserve: still one
        {8, 0, 1},                                                     // the system could not tell
        {0, 3584 * MiB, 1},
        {1, 3584 * MiB, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoaderThreadsFor(c.cores, c.free), c.threads) << c.cores << " cores, " << c.free / MiB << " MiB free";
}
