// The batches ask their questions and show their progress only through the windows installed
// above the file systems; without them nothing is replaced or deleted unasked.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileSys/FSysErrors.h"
#include "FileSys/FileOps.h"
#include "FileSys/FileSystem.h"
#include "Platform/StringList.h"
#include "support/MemFileSystem.h"

namespace {

// A progress that writes what the batch shows into a log.
class LoggedProgress : public IFileOpProgress {
public:
    explicit LoggedProgress(std::vector<std::string>& log) : log_(log) {}
    void Begin(int count) override { log_.push_back("begin " + std::to_string(count)); }
    void Step() override { log_.push_back("step"); }
    int BarPosition() const override { return 0; }
    int BarMax() const override { return 0; }
    void ShowPaths(const std::string& from, const std::string& to, bool) override {
        log_.push_back("paths " + from + " > " + to);
    }
    bool Cancelled() const override { return false; }

private:
    std::vector<std::string>& log_;
};

// A disk-like file system in the mount chain: src\a.txt, src\b.txt and dst\b.txt (the user's
// own). The confirmation options are those of `options`.
struct BatchWindows : ::testing::Test {
    TFileSystem* chain = AcquireFileSystem();
    TRef<TMemFileSystem> fs{new TMemFileSystem("M:", 5)};
    std::map<int, bool> options;
    TFileOpHost previousHost;
    // No window of the program: this floor has none.
    TFileOpWindows previousWindows = SetFileOpWindows(TFileOpWindows());
    std::vector<std::string> log;

    BatchWindows() {
        fs->AddNode("src\\a.txt", false, "A");
        fs->AddNode("src\\b.txt", false, "B");
        fs->AddNode("dst\\b.txt", false, "old B");
        chain->Mount(fs.Get());
        TFileOpHost host;
        host.getOption = [this](int bit) { return options[bit]; };
        host.setOption = [this](int bit, bool on) { options[bit] = on; };
        previousHost = SetFileOpHost(host);
    }
    ~BatchWindows() override {
        SetFileOpWindows(std::move(previousWindows));
        SetFileOpHost(std::move(previousHost));
        chain->Unmount(fs.Get());
        ReleaseFileSystem();
    }
    static void Fill(TStringList& list, const std::vector<std::string>& paths) {
        for (const std::string& p : paths) list.Add(p);
    }
    static std::vector<std::string> Vec(const TStringList& list) {
        std::vector<std::string> v;
        for (int i = 0; i < list.Count(); ++i) v.push_back(list[i]);
        return v;
    }
};

}  // namespace

TEST_F(BatchWindows, WithoutWindowsEveryQuestionIsCancelledAndNothingIsLost) {
    TStringList sources, dests;
    Fill(sources, {"M:\\src\\a.txt", "M:\\src\\b.txt"});
    Fill(dests, {"M:\\dst\\a.txt", "M:\\dst\\b.txt"});
    std::string message;
    try {
        chain->CopyFiles(sources, dests);
    } catch (const EFSysOperationAborted& e) {
        message = e.Message();
    }
    // The first pair asks nothing and goes; nobody answers the overwrite question of the second.
    EXPECT_EQ(message, "Overwrite aborted");
    EXPECT_EQ(Vec(sources), std::vector<std::string>{"M:\\src\\a.txt"});
    EXPECT_EQ(Vec(dests), std::vector<std::string>{"M:\\dst\\a.txt"});
    EXPECT_EQ(fs->ReadNode("dst\\a.txt"), "A");
    EXPECT_EQ(fs->ReadNode("dst\\b.txt"), "old B");
    EXPECT_EQ(RunningFileOpProgress(), nullptr);

    // A confirmation that is switched on and cannot be shown stops the batch.
    options[kConfirmDeleteBit] = true;
    TStringList doomed;
    Fill(doomed, {"M:\\src\\a.txt"});
    message.clear();
    try {
        chain->DeleteFiles(doomed, false);
    } catch (const EFSysOperationAborted& e) {
        message = e.Message();
    }
    EXPECT_EQ(message, "Delete Aborted");
    EXPECT_EQ(fs->ReadNode("src\\a.txt"), "A");
}

// A folder that says it is on the disk and is no place there (an in-memory stand-in, whose
// paths no disk knows) is asked what it holds through its listing, as a container's is: the
// file there, under another letter case, is asked about before anything replaces it.
TEST_F(BatchWindows, AFolderNoDiskHoldsIsAskedThroughItsListing) {
    struct Case {
        const char* what;
        int32_t id;  // 0: the items say they are on the disk
    };
    for (const Case& c : {Case{"says it is on the disk", 0}, Case{"a container", 6}}) {
        SCOPED_TRACE(c.what);
        TRef<TMemFileSystem> other(new TMemFileSystem("C:\\x\\Other.vkd?", c.id));
        other->AddNode("src\\b.txt", false, "B");
        other->AddNode("dst\\B.TXT", false, "old B");
        ASSERT_TRUE(chain->Mount(other.Get()));
        ASSERT_EQ(IsOnDisk(chain->GetItem("C:\\x\\Other.vkd?\\dst").Get()), c.id == 0);
        TStringList sources, dests;
        Fill(sources, {"C:\\x\\Other.vkd?\\src\\b.txt"});
        Fill(dests, {"C:\\x\\Other.vkd?\\dst\\b.txt"});
        std::string message;
        try {
            chain->CopyFiles(sources, dests);
        } catch (const EFSysOperationAborted& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, "Overwrite aborted");
        EXPECT_EQ(other->ReadNode("dst\\b.txt"), "old B");
        EXPECT_EQ(Vec(sources), std::vector<std::string>{});
        chain->Unmount(other.Get());
    }
}

TEST_F(BatchWindows, QuestionsAndProgressGoThroughTheInstalledWindows) {
    options[kConfirmCopyBit] = true;
    TFileOpWindows windows;
    windows.confirmCopy = [this](const std::string& source, const std::string& folder, int count, bool& dontShow) {
        log.push_back("confirm copy " + source + " > " + folder + " " + std::to_string(count));
        dontShow = true;
        return foaYes;
    };
    windows.confirmOverwrite = [this](IFSItem*, IFSItem* existing, TRef<IFSItem> folder, std::string& name,
                                      bool notLast) {
        log.push_back("overwrite " + existing->GetFullPath() + " in " + folder->GetFullPath() + " as " + name +
                      (notLast ? "" : " (last)"));
        name = "c.txt";
        return foaYes;
    };
    windows.openProgress = [this](uint8_t mode, const std::string& caption, const std::string& title) {
        log.push_back("progress " + std::to_string(mode) + " " + caption + " " + title);
        return std::unique_ptr<IFileOpProgress>(new LoggedProgress(log));
    };
    SetFileOpWindows(windows);

    TStringList sources, dests;
    Fill(sources, {"M:\\src\\a.txt", "M:\\src\\b.txt"});
    Fill(dests, {"M:\\dst\\a.txt", "M:\\dst\\b.txt"});
    chain->CopyFiles(sources, dests);
    EXPECT_EQ(log, (std::vector<std::string>{
                       "confirm copy M:\\src\\a.txt > M:\\dst 2",
                       "progress 1 Copying Files... From:",
                       "begin 2",
                       "paths M:\\src\\a.txt > M:\\dst\\a.txt",
                       "step",
                       "paths M:\\src\\b.txt > M:\\dst\\b.txt",
                       "overwrite M:\\dst\\b.txt in M:\\dst as b.txt (last)",
                       "step",
                   }));
    // The "Don't show" box turned the confirmation off; the renamed copy is listed as such.
    EXPECT_FALSE(options[kConfirmCopyBit]);
    EXPECT_EQ(Vec(dests), (std::vector<std::string>{"M:\\dst\\a.txt", "M:\\dst\\c.txt"}));
    EXPECT_EQ(fs->ReadNode("dst\\c.txt"), "B");
    EXPECT_EQ(fs->ReadNode("dst\\b.txt"), "old B");
    EXPECT_EQ(RunningFileOpProgress(), nullptr);
}
