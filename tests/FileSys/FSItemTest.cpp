/*
 * Tests the file-system item layer over an in-memory file system. It covers names and paths,
 * listener order and removal during a notify, closing a subtree and the events metadata sends. It
 * also covers refreshing a listing; copy, move and rename with their refusals, cancels and
 * rollbacks; and locating an item by an id list. The fixture builds a small tree (a, a\b, a\b\c,
 * pics with two files), and each test reaches items by their full drive path. Listeners live in a
 * deque owned by the fixture and log "tag:event", so tests can compare the order of calls. Copy
 * and move tests swap in a progress host through ProgressWindowScope, which lets them watch
 * per-file callbacks and press Cancel.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "FSTestKit.h"
#include "FileSys/FSysErrors.h"
#include "FileSys/FileOps.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"
#include "support/MemFileSystem.h"

namespace {

// Records what an item tells its listeners.
struct Listener {
    Listener() = default;
    Listener(std::string t, std::vector<std::string>* l) : tag(std::move(t)), log(l) {}
    std::string tag;
    std::vector<std::string>* log = nullptr;
    // Event numbers in the order they arrived, for tests that do not need the tag.
    std::vector<int> events;
    // When set, On throws after recording, to show that one failing listener stops neither the
    // others nor the caller.
    bool raise = false;
    // When set, On removes its own handler, and alsoRemove if that is given, from this item while
    // the item is still notifying.
    IFSItem* removeFrom = nullptr;
    TFSNotifyEvent alsoRemove;
    // Records first, then removes, then throws, so even a listener that raises or removes itself
    // is still logged.
    void On(IFSItem*, TFSEvent e) {
        events.push_back(e);
        if (log) log->push_back(tag + ":" + std::to_string(int(e)));
        if (removeFrom) {
            removeFrom->RemoveListener(Handler());
            if (alsoRemove) removeFrom->RemoveListener(alsoRemove);
        }
        if (raise) throw EFSysError("listener failed");
    }
    // Binds On to this object. A handler made anew for the same Listener is found by
    // RemoveListener, which is what lets the tests remove with Handler() rather than keeping the
    // one they added.
    TFSNotifyEvent Handler() { return TFSNotifyEvent::Bind<&Listener::On>(this); }
};

// The progress of a batch as a window with a Cancel button, like the program's own: a click on
// the button is a message, seen only when the message loop runs.
class ProgressWindow : public TForm, public IFileOpProgress {
public:
    // A real form whose Cancel button only sets cancelled_; the batch learns of the click only by
    // polling Cancelled.
    explicit ProgressWindow(const std::string& caption) : TForm(nullptr) {
        SetCaption(caption);
        SetClientSize(380, 190);
        btnCancel = new TButton(this);
        btnCancel->SetParent(this);
        btnCancel->SetCaption("Cancel");
        btnCancel->SetBounds(295, 152, 75, 25);
        btnCancel->OnClick = [this](TObject*) { cancelled_ = true; };
    }
    TButton* btnCancel;

    // The bar and path reports do nothing, because these tests watch only cancellation.
    void Begin(int) override {}
    void Step() override {}
    int BarPosition() const override { return 0; }
    int BarMax() const override { return 0; }
    void ShowPaths(const std::string&, const std::string&, bool) override {}
    bool Cancelled() const override { return cancelled_; }

private:
    bool cancelled_ = false;
};

// The progress window of a batch and the observer the folder copy calls once per file, after
// the message loop ran (`call` counts from 1).
struct ProgressWindowScope {
    ProgressWindow progress;
    TFileOpHost previous;
    int calls = 0;
    // Shows the window, then installs a host whose onProgress raises calls and hands the window
    // and the count to onFile. The destructor puts back the host saved in previous, so each test
    // leaves the global host as it found it.
    ProgressWindowScope(uint8_t mode, std::function<void(ProgressWindow&, int call)> onFile)
        : progress(mode == fpmMove ? "Moving Files..." : "Copying Files...") {
        progress.Show();
        TFileOpHost host;
        host.onProgress = [this, onFile](int, int) { onFile(progress, ++calls); };
        previous = SetFileOpHost(host);
    }
    ~ProgressWindowScope() { SetFileOpHost(previous); }
};

struct FSItemTest : ::testing::Test {
    // Declared first so they outlive the items, which may still call them while they close.
    std::vector<std::string> log;
    // A deque, so the references L returns stay valid as more listeners are added; a vector could
    // move them when it grows.
    std::deque<Listener> listeners;
    // Each listener logs into the fixture's shared log under its tag, so tests can read the order
    // across items.
    Listener& L(std::string tag = "") { return listeners.emplace_back(std::move(tag), &log); }

    TRef<TMemFileSystem> fs{new TMemFileSystem("M:", 0)};
    TRef<IFSItem> root = fs->GetRoot();

    // Paths are relative to the drive; the first call creates a and a\b on its way to c, which
    // later tests reach directly.
    FSItemTest() {
        fs->AddNode("a\\b\\c", true);
        fs->AddNode("a\\b\\f.txt", false, "eff");
        fs->AddNode("a\\g.txt", false, "gee");
        fs->AddNode("pics\\photo.jpg", false, "jpeg bytes");
        fs->AddNode("pics\\big.bin", false, std::string(10000, 'z'));
    }
    // Releases the fixture's root reference before closing the file system; the listeners and the
    // log outlive both, because they were declared first.
    ~FSItemTest() override {
        root.Reset();
        fs->Close();
    }
    // Looks up by full drive path, so inner paths use backslashes and have no leading one.
    TRef<IFSItem> Item(const std::string& inner) { return fs->FindItem("M:\\" + inner); }
};

}  // namespace

TEST_F(FSItemTest, NamesPathsAndKeys) {
    EXPECT_EQ(root->GetName(), "M:");
    EXPECT_EQ(root->GetFileName(), "M:");  // no backslash part: the display name
    EXPECT_EQ(root->GetFullPath(), "M:\\");
    // With hideExtensions set, GetName drops the extension while GetFileName and GetFullPath keep
    // it.
    fs->hideExtensions = true;
    TRef<IFSItem> photo = Item("pics\\photo.jpg");
    EXPECT_EQ(photo->GetName(), "photo");
    EXPECT_EQ(photo->GetFileName(), "photo.jpg");
    EXPECT_EQ(photo->GetFullPath(), "M:\\pics\\photo.jpg");
    // 13 is the type row for jpg, the same row FileTypeRowOfExtension gives in the path tests.
    EXPECT_EQ(photo->GetFileType(), 13);
    // Returns those of the asked bits that the item has: an image file, not a folder.
    EXPECT_EQ(photo->GetCapabilities(fscImage | fscFile | fscFolder), fscImage | fscFile);
    // The size is the length of the content: "jpeg bytes" is 10 bytes.
    EXPECT_EQ(photo->GetSize(), 10u);
    TRef<IFSItem> pics = photo->GetParent();
    // Find matches a name in another case.
    EXPECT_EQ(pics->GetFiles().Find("PHOTO.JPG"), photo.Get());
    EXPECT_EQ(pics->GetCapabilities(0xFFFF) & (fscFolder | fscFile), fscFolder);
}

TEST_F(FSItemTest, ListenersRunLastFirstAndSurviveFailures) {
    TRef<IFSItem> a = Item("a");
    Listener &x = L("x"), &y = L("y"), &z = L("z");
    y.raise = true;
    a->AddListener(x.Handler());
    a->AddListener(y.Handler());
    // Added x, y, z and called z, y, x: the listener added last runs first. Event 7 is
    // fseMetaChanged.
    a->AddListener(z.Handler());
    // y throws, yet x still runs and Notify does not pass the error on.
    a->Notify(fseMetaChanged, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"z:7", "y:7", "x:7"}));
    a->RemoveListener(y.Handler());
    log.clear();
    a->Notify(fseMetaChanged, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"z:7", "x:7"}));
}

TEST_F(FSItemTest, ListenerMayRemoveItselfOrOthersDuringNotify) {
    TRef<IFSItem> a = Item("a");
    Listener &first = L("first"), &self = L("self");
    a->AddListener(first.Handler());
    a->AddListener(self.Handler());
    // self was added last, so it runs first and removes both itself and first. The first Notify
    // therefore logs only self, and the second logs nothing.
    self.removeFrom = a.Get();
    self.alsoRemove = first.Handler();  // removed before its turn: not called any more
    a->Notify(fseMetaChanged, nullptr);
    a->Notify(fseMetaChanged, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"self:7"}));
}

TEST_F(FSItemTest, ListenersCanChangeFromAnotherThreadDuringNotify) {
    TRef<IFSItem> a = Item("a");
    std::vector<Listener*> many;
    for (int i = 0; i < 50; ++i) many.push_back(&L());
    std::atomic<bool> stop{false};
    // The other thread keeps adding and removing 50 listeners that only record; meanwhile this
    // thread notifies 2000 times.
    std::thread other([&] {
        while (!stop) {
            for (Listener* l : many) a->AddListener(l->Handler());
            for (Listener* l : many) a->RemoveListener(l->Handler());
        }
    });
    Listener& steady = L();
    a->AddListener(steady.Handler());
    for (int i = 0; i < 2000; ++i) a->Notify(fseThumbnailChanged, nullptr);
    stop = true;
    other.join();
    // steady is never removed, so it must get exactly one event per Notify however the list
    // changed around it.
    EXPECT_EQ(steady.events.size(), 2000u);
}

TEST_F(FSItemTest, CloseGoesDeepestFirstAndLeavesTheParent) {
    TRef<IFSItem> a = Item("a");
    TRef<IFSItem> b = Item("a\\b"), c = Item("a\\b\\c"), f = Item("a\\b\\f.txt"), g = Item("a\\g.txt");
    Listener &la = L("a"), &lb = L("b"), &lc = L("c"), &lf = L("f"), &lg = L("g");
    a->AddListener(la.Handler());
    b->AddListener(lb.Handler());
    c->AddListener(lc.Handler());
    f->AddListener(lf.Handler());
    g->AddListener(lg.Handler());
    // Depth first, children before their folder: inside b, c (a folder, event 5) and then f (a
    // file, event 9); then b, g and finally a itself.
    a->Close();
    EXPECT_EQ(log, (std::vector<std::string>{"c:5", "f:9", "b:5", "g:9", "a:5"}));
    // a is unlinked from root and loses its parent, but the object stays usable for whoever still
    // holds it.
    EXPECT_EQ(root->GetFolders().Find("a"), nullptr);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetName(), "a");  // still answers its holders
    a->Close();                     // once only
    // The second Close added nothing to the log.
    EXPECT_EQ(log.size(), 5u);
}

TEST_F(FSItemTest, SetMetaSendsMetaThenThumbnail) {
    TRef<IFSItem> photo = Item("pics\\photo.jpg");
    Listener& l = L();
    photo->AddListener(l.Handler());
    TRef<FakeMeta> m1(new FakeMeta), m2(new FakeMeta);
    // Attaching metadata sends 7 and then 8; attaching the same object again sends nothing.
    photo->SetMeta(m1.Get());
    EXPECT_EQ(l.events, (std::vector<int>{7, 8}));
    photo->SetMeta(m1.Get());
    EXPECT_EQ(l.events.size(), 2u);
    l.events.clear();
    // The item passes on metadata signals: these three arrive as two events, so not every signal
    // is forwarded.
    m1->Fire(0);
    m1->Fire(1);
    m1->Fire(5);
    EXPECT_EQ(l.events, (std::vector<int>{8, 7}));
    l.events.clear();
    // Switching to m2 unhooks the item from m1 and hooks one listener onto m2. Each switch,
    // including the one to nullptr, sends 7 and then 8.
    photo->SetMeta(m2.Get());
    EXPECT_TRUE(m1->listeners.empty());
    EXPECT_EQ(m2->listeners.size(), 1u);
    photo->SetMeta(nullptr);
    EXPECT_EQ(l.events, (std::vector<int>{7, 8, 7, 8}));
    EXPECT_TRUE(m2->listeners.empty());
    EXPECT_EQ(photo->GetMeta(), nullptr);
}

TEST_F(FSItemTest, DestroyingAnItemLetsItsMetadataGoSilently) {
    TRef<FakeMeta> meta(new FakeMeta);
    {
        TRef<IFSItem> photo = Item("pics\\photo.jpg");
        photo->SetMeta(meta.Get());
        // Two references: the test's and the item's.
        EXPECT_EQ(meta->RefCount(), 2);
        Listener& l = L();
        photo->AddListener(l.Handler());
        // Close sends only 9, the file event, and removing a listener after Close still works.
        photo->Close();
        photo->RemoveListener(l.Handler());
        EXPECT_EQ(l.events, (std::vector<int>{9}));
    }
    // When the last item reference goes, the item releases its metadata reference and unhooks from
    // it without sending anything.
    EXPECT_EQ(meta->RefCount(), 1);
    EXPECT_TRUE(meta->listeners.empty());
}

TEST_F(FSItemTest, ListingTwiceKeepsItemsAndRefreshNoticesRewrites) {
    TRef<IFSItem> pics = Item("pics");
    pics->LoadFiles();
    std::vector<IFSItem*> before;
    for (int i = 0; i < pics->GetFiles().Count(); ++i) before.push_back(pics->GetFiles().Item(i));
    Listener& l = L();
    pics->AddListener(l.Handler());
    TRef<IFSItem> photo = pics->GetFiles().Find("photo.jpg");
    Listener& pl = L();
    photo->AddListener(pl.Handler());
    TRef<FakeMeta> meta(new FakeMeta);
    photo->SetMeta(meta.Get());
    pl.events.clear();

    // With nothing changed, a refresh keeps the same item objects in the same order, sends nothing
    // and keeps the metadata.
    pics->RefreshFiles();
    std::vector<IFSItem*> after;
    for (int i = 0; i < pics->GetFiles().Count(); ++i) after.push_back(pics->GetFiles().Item(i));
    EXPECT_EQ(before, after);
    EXPECT_TRUE(l.events.empty());
    EXPECT_EQ(photo->GetMeta().Get(), meta.Get());

    // After a rewrite of photo.jpg, an added file and a removed one, the refresh reuses the photo
    // object but drops its metadata and sends it 7 and 8. The folder is told 6 once, for new.png.
    fs->WriteNode("pics\\photo.jpg", "new content");
    fs->AddNode("pics\\new.png", false, "png");
    fs->RemoveNode("pics\\big.bin");
    pics->RefreshFiles();
    EXPECT_EQ(pics->GetFiles().Find("photo.jpg"), photo.Get());
    EXPECT_EQ(photo->GetMeta(), nullptr);
    // 11 bytes: "new content".
    EXPECT_EQ(photo->GetSize(), 11u);
    EXPECT_EQ(pl.events, (std::vector<int>{7, 8}));
    EXPECT_EQ(l.events, (std::vector<int>{6}));  // new.png; big.bin tells its own listeners
    EXPECT_EQ(pics->GetFiles().Find("big.bin"), nullptr);
    EXPECT_NE(pics->GetFiles().Find("new.png"), nullptr);
}

TEST_F(FSItemTest, CopyIntoItselfIsRefusedBeforeAnythingIsCreated) {
    TRef<IFSItem> a = Item("a"), b = Item("a\\b"), c = Item("a\\b\\c");
    struct Case {
        const char* what;
        IFSItem* dest;
        std::string newName;
        const char* message;
    } cases[] = {
        {"into itself", a.Get(), "", "Can not copy file into its self."},
        {"into its child", b.Get(), "", "Can not copy file into a subfolder of its self."},
        {"into a grandchild", c.Get(), "copy", "Can not copy file into a subfolder of its self."},
        {"onto itself in its parent", root.Get(), "A", "Can not copy file into its self."},
    };
    for (const Case& k : cases) {
        try {
            a->CopyTo(k.dest, k.newName);
            ADD_FAILURE() << k.what << ": copied";
        } catch (const EFSysCopyError& e) {
            EXPECT_EQ(e.Message(), k.message) << k.what;
        }
    }
    EXPECT_EQ(fs->NodeAt("a\\b\\a"), nullptr);
    EXPECT_EQ(fs->NodeAt("a\\b\\c\\copy"), nullptr);
    EXPECT_EQ(fs->NodeAt("a\\a"), nullptr);
    // a still holds only b and g.txt.
    EXPECT_EQ(fs->NodeAt("a")->children.size(), 2u);
}

TEST_F(FSItemTest, CopyOfAFileOntoItselfIsRefused) {
    TRef<IFSItem> g = Item("a\\g.txt");
    // An empty newName keeps the name g.txt, the same file; "G.TXT" is that name in another case.
    EXPECT_THROW(g->CopyTo(Item("a").Get(), ""), EFSysCopyError);
    EXPECT_THROW(g->CopyTo(Item("a").Get(), "G.TXT"), EFSysCopyError);
    EXPECT_EQ(fs->ReadNode("a\\g.txt"), "gee");
    g->CopyTo(Item("a").Get(), "h.txt");
    EXPECT_EQ(fs->ReadNode("a\\h.txt"), "gee");
}

TEST_F(FSItemTest, FolderCopyCopiesTheTreeAndAcrossFileSystems) {
    TRef<IFSItem> a = Item("a");
    // A copy leaves the source in place.
    a->CopyTo(root.Get(), "a2");
    EXPECT_EQ(fs->ReadNode("a2\\b\\f.txt"), "eff");
    EXPECT_EQ(fs->ReadNode("a2\\g.txt"), "gee");
    ASSERT_NE(fs->NodeAt("a2\\b\\c"), nullptr);
    EXPECT_EQ(fs->ReadNode("a\\g.txt"), "gee");

    TRef<TMemFileSystem> other(new TMemFileSystem("C:\\x\\Other.vkd?", 1));
    other->AddNode("a", true);  // same names, another file system: never "into itself"
    a->CopyTo(other->GetRoot().Get(), "");
    EXPECT_EQ(other->ReadNode("a\\b\\f.txt"), "eff");
    other->Close();
}

TEST_F(FSItemTest, FolderMoveRemovesTheSource) {
    TRef<IFSItem> a = Item("a");
    TRef<IFSItem> pics = Item("pics");
    // An empty newName keeps "a"; the item lists of both parents follow the move.
    a->MoveTo(pics.Get(), "");
    EXPECT_EQ(fs->NodeAt("a"), nullptr);
    EXPECT_EQ(fs->ReadNode("pics\\a\\b\\f.txt"), "eff");
    EXPECT_EQ(root->GetFolders().Find("a"), nullptr);
    EXPECT_NE(pics->GetFolders().Find("a"), nullptr);
}

TEST_F(FSItemTest, CancelDuringAMoveStopsAfterWhatWasDone) {
    fs->AddNode("many\\1.txt", false, "1");
    fs->AddNode("many\\2.txt", false, "2");
    fs->AddNode("many\\3.txt", false, "3");
    // The user presses Cancel in the batch's progress window while the first file goes: the
    // click is a message, seen only because the folder copy lets the message loop run per file.
    ProgressWindowScope scope(fpmMove, [](ProgressWindow& p, int call) {
        // Posted rather than clicked, the click waits in the queue until the copy runs the message
        // loop again before its next file.
        if (call == 1) PostMessageW(p.btnCancel->Handle(), BM_CLICK, 0, 0);
    });
    try {
        Item("many")->MoveTo(Item("pics").Get(), "");
        ADD_FAILURE() << "not cancelled";
    } catch (const EFSysOperationAborted& e) {
        EXPECT_EQ(e.Message(), "Move Cancled.");
    }
    EXPECT_TRUE(scope.progress.Cancelled());
    // Files go last entry first: 3.txt was moved before Cancel was seen; the rest and their
    // folder are where they were.
    EXPECT_EQ(fs->NodeAt("many\\3.txt"), nullptr);
    EXPECT_EQ(fs->ReadNode("pics\\many\\3.txt"), "3");
    EXPECT_EQ(fs->ReadNode("many\\2.txt"), "2");
    EXPECT_EQ(fs->ReadNode("many\\1.txt"), "1");
    EXPECT_EQ(fs->NodeAt("pics\\many\\2.txt"), nullptr);
}

TEST_F(FSItemTest, CancelBeforeTheFirstFileLeavesNoEmptyFolderBehind) {
    fs->AddNode("many\\1.txt", false, "1");
    fs->AddNode("many\\sub\\2.txt", false, "2");
    // The same tree is tried once as a copy and once as a move.
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        // A direct click takes effect at once, unlike the posted one above. The batch stops before
        // its first file, and the destination folder it made for the batch is not left behind.
        ProgressWindowScope scope(move ? fpmMove : fpmCopy, [](ProgressWindow& p, int) { p.btnCancel->Click(); });
        try {
            Item("many")->CopyFolderTo(Item("pics").Get(), "", move);
            ADD_FAILURE() << "not cancelled";
        } catch (const EFSysOperationAborted& e) {
            EXPECT_EQ(e.Message(), move ? "Move Cancled." : "Copy Cancled.");
        }
        EXPECT_EQ(fs->NodeAt("pics\\many"), nullptr);
        EXPECT_EQ(fs->ReadNode("many\\1.txt"), "1");
        EXPECT_EQ(fs->ReadNode("many\\sub\\2.txt"), "2");
    }
}

TEST_F(FSItemTest, FolderMoveKeepsASourceThatStillHoldsSomething) {
    fs->AddNode("many\\1.txt", false, "1");
    fs->AddNode("many\\2.txt", false, "2");
    TRef<IFSItem> many = Item("many");
    many->LoadFiles();
    // Written by another program after the folder was listed: the move does not know of it.
    fs->AddNode("many\\late.txt", false, "late");
    try {
        // The move carries the two listed files, then finds late.txt still in the folder and
        // refuses to delete it.
        many->MoveTo(Item("pics").Get(), "");
        ADD_FAILURE() << "the folder went with a file in it";
    } catch (const EFSysCopyError& e) {
        EXPECT_EQ(e.Message(), "Unable to Move M:\\many: the folder still holds items that were not moved.");
    }
    EXPECT_EQ(fs->ReadNode("many\\late.txt"), "late");
    EXPECT_EQ(fs->ReadNode("pics\\many\\1.txt"), "1");
    EXPECT_EQ(fs->ReadNode("pics\\many\\2.txt"), "2");
    EXPECT_EQ(fs->NodeAt("many\\1.txt"), nullptr);
    // The source folder's item stays listed under root.
    EXPECT_EQ(root->GetFolders().Find("many"), many.Get());
}

TEST_F(FSItemTest, FailedFileCopyLeavesNoPartialTarget) {
    TRef<IFSItem> big = Item("pics\\big.bin");
    TRef<IFSItem> a = Item("a");
    // writeBudget limits the bytes written, so 5000 of 10000 fails part way; -1 lets the copy
    // below complete.
    fs->writeBudget = 5000;
    EXPECT_THROW(big->CopyTo(a.Get(), ""), EWriteError);
    fs->writeBudget = -1;
    // The partial target is removed both from the disk and from the folder's list.
    EXPECT_EQ(fs->NodeAt("a\\big.bin"), nullptr);
    EXPECT_EQ(a->GetFiles().Find("big.bin"), nullptr);
    EXPECT_NE(fs->NodeAt("pics\\big.bin"), nullptr);
    big->CopyTo(a.Get(), "");
    EXPECT_EQ(fs->ReadNode("a\\big.bin"), std::string(10000, 'z'));
}

// A copy onto a file of the same name that fails part way (the destination fills up) leaves the
// old file as it was and nothing beside it; one that completes replaces it and leaves nothing
// beside it either.
TEST_F(FSItemTest, OverwriteKeepsTheOldFileUntilTheCopyIsComplete) {
    struct Case {
        const char* name;
        bool move;
        int64_t budget;
    };
    const Case cases[] = {{"copy fills up", false, 5000}, {"move fills up", true, 5000},
                          {"copy completes", false, -1}, {"move completes", true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same contents, rewritten and refreshed, because a successful
        // move deletes big.bin.
        fs->WriteNode("pics\\big.bin", std::string(10000, 'z'));
        fs->WriteNode("a\\g.txt", "gee");
        Item("pics")->RefreshFiles();
        TRef<IFSItem> a = Item("a");
        a->RefreshFiles();
        // The replaced file's record stays with the replaced bytes: carried onto the copy's
        // content it would write over the source's own keywords.
        TRef<FakeMeta> meta(new FakeMeta);
        Item("a\\g.txt")->SetMeta(meta.Get());
        fs->writeBudget = c.budget;
        bool failed = false;
        try {
            TRef<IFSItem> big = Item("pics\\big.bin");
            if (c.move)
                big->MoveTo(a.Get(), "g.txt");
            else
                big->CopyTo(a.Get(), "g.txt");
        } catch (const EWriteError&) {
            failed = true;
        }
        fs->writeBudget = -1;
        // A budget of 5000 fails and -1 completes.
        EXPECT_EQ(failed, c.budget >= 0);
        EXPECT_EQ(fs->ReadNode("a\\g.txt"), failed ? "gee" : std::string(10000, 'z'));
        // The source remains unless a move succeeded.
        EXPECT_EQ(fs->NodeAt("pics\\big.bin") != nullptr, failed || !c.move);
        // Nothing else in the folder: no copy on its way in, no old file set aside.
        std::vector<std::string> names;
        for (const auto& n : fs->NodeAt("a")->children) names.push_back(n->name);
        EXPECT_EQ(names, (std::vector<std::string>{"b", "g.txt"}));
        IFSItem* g = a->GetFiles().Find("g.txt");
        ASSERT_NE(g, nullptr);
        // The old record stays only with the old bytes, and rekeys stays 0 in every case.
        EXPECT_EQ(g->GetMeta().Get() == meta.Get(), failed);
        EXPECT_EQ(meta->rekeys, 0);
        a->RefreshFiles();
        // After a refresh the folder lists exactly one file, so no temporary file shows.
        EXPECT_EQ(a->GetFiles().Count(), 1);
        g = a->GetFiles().Find("g.txt");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetSize(), failed ? 3u : 10000u);
    }
}

TEST_F(FSItemTest, RenameReKeysAndRetypes) {
    TRef<IFSItem> photo = Item("pics\\photo.jpg");
    TRef<IFSItem> pics = Item("pics");
    ASSERT_EQ(photo->GetFileType(), 13);
    // Renaming to .png moves the type row from 13 to 20 and re-keys the folder's list under the
    // new name.
    photo->Rename("photo.png");
    EXPECT_EQ(photo->GetFileType(), 20);
    EXPECT_EQ(photo->GetFileName(), "photo.png");
    EXPECT_EQ(photo->GetFullPath(), "M:\\pics\\photo.png");
    EXPECT_EQ(pics->GetFiles().Find("photo.png"), photo.Get());
    EXPECT_EQ(pics->GetFiles().Find("photo.jpg"), nullptr);
    // The root cannot be renamed, and a file cannot take a sibling's name.
    EXPECT_THROW(root->Rename("x"), EFSysRenameError);
    EXPECT_THROW(photo->Rename("big.bin"), EFSysRenameError);
    // A renamed folder keeps its loaded children, whose paths follow.
    TRef<IFSItem> f = Item("a\\b\\f.txt");
    Item("a")->Rename("z");
    EXPECT_EQ(f->GetFullPath(), "M:\\z\\b\\f.txt");
    EXPECT_EQ(root->GetFolders().Find("z"), Item("z").Get());
}

TEST_F(FSItemTest, LocateItemByIdList) {
    // The list starts at the root node; each appended record is one folder or file step below it.
    TIdList list(TRef<IRefCounted>(fs->RootNode()), true, TRef<IIdListSource>(fs.Get()));
    // "B" matches folder b without regard to case.
    for (auto& r : {TMemFileSystem::MakeRecord(true, "a"), TMemFileSystem::MakeRecord(true, "B"),
                    TMemFileSystem::MakeRecord(false, "f.txt")})
        list.Append(r.data());
    TRef<IFSItem> found;
    ASSERT_TRUE(root->LocateItem(found, list));
    EXPECT_EQ(found->GetFullPath(), "M:\\a\\b\\f.txt");

    TIdList missing(TRef<IRefCounted>(fs->RootNode()), true, TRef<IIdListSource>(fs.Get()));
    for (auto& r : {TMemFileSystem::MakeRecord(true, "a"), TMemFileSystem::MakeRecord(true, "nope"),
                    TMemFileSystem::MakeRecord(false, "f.txt")})
        missing.Append(r.data());
    // With a missing middle step, LocateItem returns false and leaves found at the deepest match,
    // a; the list then holds 2 of its 3 records.
    EXPECT_FALSE(root->LocateItem(found, missing));
    EXPECT_EQ(found->GetFullPath(), "M:\\a");
    EXPECT_EQ(missing.ItemCount(), 2);

    TIdList empty(TRef<IRefCounted>(fs->RootNode()), true, TRef<IIdListSource>(fs.Get()));
    // An empty list locates the root itself.
    EXPECT_TRUE(root->LocateItem(found, empty));
    EXPECT_EQ(found.Get(), root.Get());
}

TEST_F(FSItemTest, AFileAndAFolderOfOneName) {
    fs->AddNode("twin", true);
    fs->AddNode("twin", false, "file");
    // When a folder and a file share the name twin, FindChild gives the folder, and LoadFiles
    // still lists the file.
    TRef<IFSItem> t = root->FindChild("twin");
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->GetFolderHandle(), nullptr);
    root->LoadFiles();
    EXPECT_NE(root->GetFiles().Find("twin"), nullptr);
}
