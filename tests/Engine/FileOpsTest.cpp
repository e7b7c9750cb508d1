// The batch file operations over real folders and a real container file: what the user answers,
// what lands where, what the lists say afterwards, and what an undo built from them may touch.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>

#include "Engine/FileOpDialog.h"
#include "Engine/FileOpProgress.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/CompoundVerify.h"
#include "FileSys/FSTestKit.h"
#include "FileSys/FSysErrors.h"
#include "FileSys/FileOpRules.h"
#include "FileSys/FileOps.h"
#include "FileSys/NSFileSystem.h"
#include "Platform/Dialogs.h"
#include "Platform/StringList.h"
#include "support/TestSupport.h"

namespace {

using Answer = std::function<int(TForm&)>;

// Answers the file-operation questions from a script and records what they said.
struct DialogScript {
    std::deque<Answer> answers;
    std::vector<std::string> captions, texts;
    TModalService previous;
    DialogScript() {
        previous = SetModalService([this](TForm& form) -> std::optional<int> {
            captions.push_back(form.Caption());
            if (auto* d = dynamic_cast<TFileOpDialog*>(&form)) texts.push_back(d->lblMessage->Caption());
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected question: " << form.Caption();
                return foaCancel;
            }
            Answer a = answers.front();
            answers.pop_front();
            return a(form);
        });
    }
    ~DialogScript() { SetModalService(previous); }
    void Then(int answer) {
        answers.push_back([answer](TForm&) { return answer; });
    }
    // Rename in the overwrite question, typing `name` in the rename form.
    void ThenRename(const std::string& name) {
        answers.push_back([this, name](TForm& form) {
            auto& d = dynamic_cast<TFileOpDialog&>(form);
            answers.push_front([name](TForm& f) {
                auto& r = dynamic_cast<TfrmFORename&>(f);
                r.txtName->SetText(name);
                return r.NameAcceptable() ? mrOk : mrCancel;
            });
            d.AskRename();
            return d.ModalResult();
        });
    }
};

struct List : TStringList {
    List(const std::vector<std::string>& v) { Set(*this, v); }
    static void Set(TStringList& l, const std::vector<std::string>& v) {
        l.Clear();
        for (const auto& s : v) l.Add(s);
    }
};

std::vector<std::string> Vec(const TStringList& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
    return v;
}

std::string ReadItem(const std::string& path) {
    try {
        auto s = FileSystem()->OpenFile(path, omRead);
        if (!s) return "(missing)";
        std::string out(size_t(s->Size()), '\0');
        if (!out.empty()) s->ReadBuffer(out.data(), int32_t(out.size()));
        return out;
    } catch (const std::exception&) {
        return "(missing)";
    }
}

// Disk folders src\ (a.jpg, b.jpg, c.txt, sub\d.jpg) and dst\ (b.jpg, which is the user's own),
// and a mounted container holding b.jpg of its own as well.
struct FileOps : DiskFixture {
    std::string box = dir / "box.vkd";
    TRef<TCFileSystem> drive;
    std::map<int, bool> options;
    TFileOpHost previousHost;
    TFileOpWindows previousWindows = SetFileOpWindows(ProgramFileOpWindows());
    int cancelBefore = -1;

    FileOps() {
        dir.MakeFolder("src");
        dir.Write("src\\a.jpg", "A");
        dir.Write("src\\b.jpg", "B");
        dir.Write("src\\c.txt", "C");
        dir.MakeFolder("src\\sub");
        dir.Write("src\\sub\\d.jpg", "D");
        dir.MakeFolder("dst");
        dir.Write("dst\\b.jpg", "old B");
        drive = TCFileSystem::Create(box, "pw", Compound::kBrowserFileId, false, true);
        drive->GetRoot()->CreateFile("b.jpg")->WriteBuffer("old B", 5);
        TFileOpHost host;
        host.getOption = [this](int bit) { return options[bit]; };
        host.setOption = [this](int bit, bool on) { options[bit] = on; };
        host.onProgress = [this](int position, int) {
            if (position == cancelBefore) FileOpProgress()->btnCancel->Click();
        };
        previousHost = SetFileOpHost(host);
    }
    ~FileOps() override {
        SetFileOpHost(previousHost);
        SetFileOpWindows(std::move(previousWindows));
        if (drive) chain->Unmount(drive.Get());
    }
    std::string Src(const std::string& n) { return dir / ("src\\" + n); }
    std::string Dst(bool container, const std::string& n) { return container ? box + "?\\" + n : dir / ("dst\\" + n); }
};

enum class Op { copy, move };

struct TransferCase {
    const char* name;
    Op op;
    bool container;
    std::function<void(DialogScript&)> answer;  // the overwrite question for b.jpg
    int cancelBefore;                           // progress Cancel before this pair, -1 none
    std::vector<std::string> done;              // names of the pairs left in the lists
    const char* renamedTo;                      // b.jpg's destination name after Rename
    bool raises;
    const char* bAtDestination;                 // b.jpg's content at the destination afterwards
    bool replacedB;                             // b.jpg listed as overwritten
};

}  // namespace

TEST_F(FileOps, TransferSafetyTable) {
    auto yes = [](DialogScript& s) { s.Then(foaYes); };
    auto skip = [](DialogScript& s) { s.Then(foaSkip); };
    auto cancel = [](DialogScript& s) { s.Then(foaCancel); };
    auto rename = [](DialogScript& s) { s.ThenRename("b2.jpg"); };
    auto none = [](DialogScript&) {};
    const TransferCase cases[] = {
        {"copy yes", Op::copy, false, yes, -1, {"a.jpg", "b.jpg", "c.txt"}, nullptr, false, "B", true},
        {"copy skip", Op::copy, false, skip, -1, {"a.jpg", "c.txt"}, nullptr, false, "old B", false},
        {"copy rename", Op::copy, false, rename, -1, {"a.jpg", "b.jpg", "c.txt"}, "b2.jpg", false, "old B", false},
        {"copy cancel at overwrite", Op::copy, false, cancel, -1, {"a.jpg"}, nullptr, true, "old B", false},
        {"copy cancel in progress", Op::copy, false, none, 1, {"a.jpg"}, nullptr, true, "old B", false},
        {"move yes", Op::move, false, yes, -1, {"a.jpg", "b.jpg", "c.txt"}, nullptr, false, "B", true},
        {"move skip", Op::move, false, skip, -1, {"a.jpg", "c.txt"}, nullptr, false, "old B", false},
        {"move rename", Op::move, false, rename, -1, {"a.jpg", "b.jpg", "c.txt"}, "b2.jpg", false, "old B", false},
        {"move cancel at overwrite", Op::move, false, cancel, -1, {"a.jpg"}, nullptr, true, "old B", false},
        {"container copy yes", Op::copy, true, yes, -1, {"a.jpg", "b.jpg", "c.txt"}, nullptr, false, "B", true},
        {"container copy skip", Op::copy, true, skip, -1, {"a.jpg", "c.txt"}, nullptr, false, "old B", false},
        {"container copy rename", Op::copy, true, rename, -1, {"a.jpg", "b.jpg", "c.txt"}, "b2.jpg", false, "old B", false},
        {"container move cancel in progress", Op::move, true, yes, 2, {"a.jpg", "b.jpg"}, nullptr, true, "B", true},
        {"container move yes", Op::move, true, yes, -1, {"a.jpg", "b.jpg", "c.txt"}, nullptr, false, "B", true},
    };
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same folders.
        for (const char* n : {"a.jpg", "b.jpg", "c.txt"}) {
            dir.Write(std::string("src\\") + n, std::string(1, char(std::toupper(n[0]))));
            for (bool inBox : {false, true}) {
                std::string d = Dst(inBox, n);
                if (std::string(n) != "b.jpg" && ReadItem(d) != "(missing)") chain->GetItem(d)->Delete(false);
            }
            if (ReadItem(Dst(c.container, "b2.jpg")) != "(missing)") chain->GetItem(Dst(c.container, "b2.jpg"))->Delete(false);
        }
        dir.Write("dst\\b.jpg", "old B");
        // Written behind the file system's back: its listings learn of them.
        chain->GetItem(dir / "src")->RefreshFiles();
        chain->GetItem(dir / "dst")->RefreshFiles();
        if (c.container) {
            chain->GetItem(Dst(true, "b.jpg"))->Delete(false);
            drive->GetRoot()->CreateFile("b.jpg")->WriteBuffer("old B", 5);
        }
        cancelBefore = c.cancelBefore;
        DialogScript script;
        // The clash comes second; it is not the last pair, so the question has all six buttons.
        if (c.cancelBefore != 1) c.answer(script);
        List sources({Src("a.jpg"), Src("b.jpg"), Src("c.txt")});
        List dests({Dst(c.container, "a.jpg"), Dst(c.container, "b.jpg"), Dst(c.container, "c.txt")});
        TStringList replaced;
        bool raised = false;
        try {
            if (c.op == Op::copy)
                chain->CopyFiles(sources, dests, &replaced);
            else
                chain->MoveFiles(sources, dests, &replaced);
        } catch (const EFSysOperationAborted&) {
            raised = true;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(raised, c.raises);
        EXPECT_TRUE(script.answers.empty());
        ASSERT_EQ(sources.Count(), int(c.done.size()));
        ASSERT_EQ(dests.Count(), int(c.done.size()));
        for (size_t i = 0; i < c.done.size(); ++i) {
            EXPECT_TRUE(SameText(sources[int(i)], Src(c.done[i])));
            std::string destName = c.renamedTo && c.done[i] == "b.jpg" ? c.renamedTo : c.done[i];
            EXPECT_TRUE(SameText(dests[int(i)], Dst(c.container, destName))) << dests[int(i)];
            // Every pair listed was done: the destination holds the source's bytes.
            EXPECT_EQ(ReadItem(dests[int(i)]), std::string(1, char(std::toupper(c.done[i][0]))));
            EXPECT_EQ(ReadItem(sources[int(i)]) == "(missing)", c.op == Op::move);
        }
        EXPECT_EQ(ReadItem(Dst(c.container, "b.jpg")), c.bAtDestination);
        EXPECT_EQ(replaced.Count(), c.replacedB ? 1 : 0);

        cancelBefore = -1;
        // The undo an operation records: every pair done less the ones the user overwrote.
        std::vector<std::string> us = Vec(sources), ud = Vec(dests);
        fileops::DropReplaced(us, ud, Vec(replaced));
        if (c.op == Op::copy) {
            List copies(ud);
            chain->DeleteFiles(copies, false);
        } else {
            List from(ud), to(us);
            chain->MoveFiles(from, to);
        }
        // What was at the destination before is there still, unless the user chose to replace it.
        EXPECT_EQ(ReadItem(Dst(c.container, "b.jpg")), c.replacedB ? "B" : "old B");
        for (const std::string& d : ud) EXPECT_EQ(ReadItem(d), "(missing)") << d;
        if (c.op == Op::move) {
            for (const std::string& s : us) EXPECT_NE(ReadItem(s), "(missing)") << s;
        }
        EXPECT_FALSE(FileOperationRunning());
    }
}

TEST_F(FileOps, OverwriteQuestionShowsEveryButtonButTheLastPairLosesTheAllButtons) {
    DialogScript script;
    std::vector<bool> allShown;
    auto look = [&](TForm& f) {
        auto& d = dynamic_cast<TFileOpDialog&>(f);
        int visible = 0;
        for (TButton* b : d.Button) visible += b->Visible();
        allShown.push_back(visible == 6);
        EXPECT_EQ(d.ButtonOf(TFileOpButton::fbCancel), d.Button[5]);
        return foaSkip;
    };
    script.answers = {look, look};
    dir.Write("dst\\a.jpg", "old A");
    List sources({Src("a.jpg"), Src("b.jpg")});
    List dests({Dst(false, "a.jpg"), Dst(false, "b.jpg")});
    chain->CopyFiles(sources, dests);
    EXPECT_EQ(allShown, (std::vector<bool>{true, false}));
    EXPECT_EQ(sources.Count(), 0);
    ASSERT_EQ(script.texts.size(), 2u);
    EXPECT_EQ(script.texts[0], "Replace " + Dst(false, "a.jpg") + " with " + Src("a.jpg") + "?");
    EXPECT_EQ(dir.Read("dst\\a.jpg"), "old A");
}

TEST_F(FileOps, YesToAllAndSkipAllHoldForTheRestOfTheBatch) {
    for (int answer : {foaYesToAll, foaSkipAll}) {
        dir.Write("dst\\a.jpg", "old A");
        dir.Write("dst\\b.jpg", "old B");
        DialogScript script;
        script.Then(answer);
        List sources({Src("a.jpg"), Src("b.jpg"), Src("c.txt")});
        List dests({Dst(false, "a.jpg"), Dst(false, "b.jpg"), Dst(false, "c.txt")});
        chain->CopyFiles(sources, dests);
        EXPECT_EQ(script.captions.size(), 1u);
        bool yes = answer == foaYesToAll;
        EXPECT_EQ(dir.Read("dst\\a.jpg"), yes ? "A" : "old A");
        EXPECT_EQ(dir.Read("dst\\b.jpg"), yes ? "B" : "old B");
        EXPECT_EQ(sources.Count(), yes ? 3 : 1);
        // Behind the file system's back: the next batch still sees that it is there.
        DeleteFileW(Utf8ToWide(Dst(false, "c.txt")).c_str());
        dir.Write("dst\\c.txt", "user's C");
        script.Then(foaSkip);
        List again({Src("c.txt")});
        List target({Dst(false, "c.txt")});
        chain->CopyFiles(again, target);
        EXPECT_EQ(dir.Read("dst\\c.txt"), "user's C");
        chain->GetItem(Dst(false, "c.txt"))->Delete(false);
    }
}

TEST_F(FileOps, RenameFormRefusesTakenAndBadNames) {
    TfrmFORename form(nullptr, chain->GetItem(dir / "dst"), "b.jpg");
    struct {
        const char* typed;
        bool ok;
    } rows[] = {{"b.jpg", false}, {"B.JPG", false}, {"", false}, {"x?.jpg", false}, {"..", false}, {"fresh.jpg", true}};
    for (auto& r : rows) {
        form.txtName->SetText(r.typed);
        form.UpdateOk();
        EXPECT_EQ(form.btnOK->Enabled(), r.ok) << r.typed;
    }
}

TEST_F(FileOps, RefusedBeforeAnythingHappens) {
    struct {
        const char* name;
        std::vector<std::string> sources, dests;
    } rows[] = {
        {"every pair onto itself", {Src("a.jpg"), Src("c.txt")}, {Src("A.JPG"), Src("c.txt")}},
        {"folder into itself", {Src("sub")}, {Src("sub\\sub")}},
        {"folder into its child", {dir / "src"}, {Src("sub\\src")}},
        {"container file onto itself", {box + "?\\b.jpg"}, {box + "?\\B.jpg"}},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        for (Op op : {Op::copy, Op::move}) {
            List s(r.sources), d(r.dests);
            EXPECT_THROW(op == Op::copy ? chain->CopyFiles(s, d) : chain->MoveFiles(s, d), EFSysCopyError);
            EXPECT_EQ(s.Count(), 0);
            EXPECT_EQ(d.Count(), 0);
        }
    }
    EXPECT_EQ(dir.Read("src\\a.jpg"), "A");
    EXPECT_EQ(ReadItem(box + "?\\b.jpg"), "old B");
    EXPECT_FALSE(dir.Exists("src\\sub\\sub"));
    // A pair onto itself is dropped, the rest goes on; so do items gathered from several
    // folders into one of them.
    List s({Src("a.jpg"), Src("c.txt"), Dst(false, "b.jpg")}),
        d({Src("A.JPG"), Dst(false, "c.txt"), Dst(false, "b.jpg")});
    chain->CopyFiles(s, d);
    EXPECT_EQ(Vec(d), std::vector<std::string>{Dst(false, "c.txt")});
    EXPECT_EQ(dir.Read("dst\\c.txt"), "C");
    EXPECT_EQ(dir.Read("dst\\b.jpg"), "old B");
    // Another name in the source's own folder is another file.
    List s2({Src("a.jpg")}), d2({Src("a2.jpg")});
    chain->CopyFiles(s2, d2);
    EXPECT_EQ(dir.Read("src\\a2.jpg"), "A");
}

TEST_F(FileOps, ErrorsSkipOrEndTheBatch) {
    {  // A missing source: Skip drops it and goes on.
        DialogScript script;
        script.Then(foaSkip);
        List s({Src("gone.jpg"), Src("a.jpg")}), d({Dst(false, "gone.jpg"), Dst(false, "a.jpg")});
        chain->CopyFiles(s, d);
        EXPECT_EQ(script.captions, std::vector<std::string>{"Copy Error"});
        EXPECT_EQ(Vec(s), std::vector<std::string>{Src("a.jpg")});
    }
    {  // Cancel turns the path error into the batch's copy error; what was done stays listed.
        DialogScript script;
        script.Then(foaCancel);
        List s({Src("c.txt"), Src("gone.jpg"), Src("sub\\d.jpg")});
        List d({Dst(false, "c.txt"), Dst(false, "gone.jpg"), Dst(false, "d.jpg")});
        EXPECT_THROW(chain->MoveFiles(s, d), EFSysCopyError);
        EXPECT_EQ(script.captions, std::vector<std::string>{"Move Error"});
        EXPECT_EQ(Vec(s), std::vector<std::string>{Src("c.txt")});
        EXPECT_FALSE(dir.Exists("dst\\d.jpg"));
    }
}

TEST_F(FileOps, ConfirmationsAndTheirDontShowBox) {
    options[kConfirmCopyBit] = true;
    DialogScript script;
    script.Then(foaCancel);
    List s({Src("a.jpg")}), d({Dst(false, "a.jpg")});
    EXPECT_THROW(chain->CopyFiles(s, d), EFSysOperationAborted);
    EXPECT_EQ(s.Count(), 0);
    EXPECT_FALSE(dir.Exists("dst\\a.jpg"));
    ASSERT_EQ(script.texts.size(), 1u);
    EXPECT_EQ(script.texts[0], "Copy " + Src("a.jpg") + " to " + dir / "dst" + "?");
    EXPECT_TRUE(options[kConfirmCopyBit]);

    options[kConfirmDeleteBit] = true;
    script.answers.push_back([](TForm& f) {
        auto& dlg = dynamic_cast<TFileOpDialog&>(f);
        // Without the recycle bin the delete is for good, and the question says so.
        EXPECT_EQ(dlg.lblMessage->Caption(),
                  "Delete selected files? They will not go to the Recycle Bin and cannot be restored.");
        dlg.chkDontShow->SetChecked(true);
        return foaYes;
    });
    List paths({Src("a.jpg"), Src("c.txt")});
    EXPECT_EQ(chain->DeleteFiles(paths, false), 2);
    EXPECT_FALSE(options[kConfirmDeleteBit]);
    EXPECT_FALSE(dir.Exists("src\\a.jpg"));

    // To the recycle bin, a disk file's question promises nothing; a stealth drive's says that
    // its file cannot be restored.
    options[kConfirmDeleteBit] = true;
    script.Then(foaCancel);
    script.Then(foaCancel);
    List disk({Src("b.jpg")}), inBox({box + "?\\b.jpg"});
    EXPECT_THROW(chain->DeleteFiles(disk, true), EFSysOperationAborted);
    EXPECT_THROW(chain->DeleteFiles(inBox, true), EFSysOperationAborted);
    ASSERT_EQ(script.texts.size(), 4u);
    EXPECT_EQ(script.texts[2], "Delete " + Src("b.jpg") + "?");
    EXPECT_EQ(script.texts[3], "Delete " + box + "?\\b.jpg? It will not go to the Recycle Bin and cannot be restored.");
    EXPECT_EQ(dir.Read("src\\b.jpg"), "B");
    EXPECT_EQ(ReadItem(box + "?\\b.jpg"), "old B");
}

TEST_F(FileOps, DeleteCountsAndKeepsWhatWasNotDeleted) {
    {  // Cancel in the progress window before the second: the first is gone, the rest listed.
        cancelBefore = 1;
        List paths({Src("a.jpg"), Src("b.jpg"), Src("c.txt")});
        TStringList deleted;
        EXPECT_THROW(chain->DeleteFiles(paths, false, nullptr, &deleted), EFSysOperationAborted);
        EXPECT_EQ(Vec(paths), (std::vector<std::string>{Src("b.jpg"), Src("c.txt")}));
        EXPECT_EQ(Vec(deleted), std::vector<std::string>{Src("a.jpg")});
        EXPECT_FALSE(dir.Exists("src\\a.jpg"));
        EXPECT_TRUE(dir.Exists("src\\b.jpg"));
        cancelBefore = -1;
    }
    {  // A missing path: Skip goes on, Cancel ends with a delete error.
        DialogScript script;
        script.Then(foaSkip);
        List paths({Src("gone"), Src("b.jpg")});
        TStringList deleted;
        EXPECT_EQ(chain->DeleteFiles(paths, false, nullptr, &deleted), 1);
        EXPECT_EQ(paths.Count(), 0);
        // The path skipped is not among those deleted.
        EXPECT_EQ(Vec(deleted), std::vector<std::string>{Src("b.jpg")});
        script.Then(foaCancel);
        List::Set(paths, {Src("gone"), Src("c.txt")});
        EXPECT_THROW(chain->DeleteFiles(paths, false), EFSysDeleteError);
        EXPECT_TRUE(dir.Exists("src\\c.txt"));
    }
    {  // To the recycle bin: only the disk's item counts as recycled.
        int recycled = -1;
        List paths({Src("c.txt"), box + "?\\b.jpg"});
        EXPECT_EQ(chain->DeleteFiles(paths, true, &recycled), 2);
        EXPECT_EQ(recycled, 1);
        EXPECT_FALSE(dir.Exists("src\\c.txt"));
        EXPECT_EQ(ReadItem(box + "?\\b.jpg"), "(missing)");
    }
}

TEST_F(FileOps, RenameNeverReplacesAndReportsItsOwnError) {
    DialogScript script;
    script.Then(foaSkip);
    List olds({Src("a.jpg"), Src("b.jpg")}), news({Src("a2.jpg"), Src("c.txt")});
    chain->RenameFiles(olds, news);
    EXPECT_EQ(Vec(news), std::vector<std::string>{Src("a2.jpg")});
    EXPECT_EQ(dir.Read("src\\c.txt"), "C");
    EXPECT_EQ(dir.Read("src\\b.jpg"), "B");
    EXPECT_EQ(dir.Read("src\\a2.jpg"), "A");
    ASSERT_EQ(script.texts.size(), 1u);
    EXPECT_EQ(script.texts[0], "Unable to rename " + Src("b.jpg") + " to c.txt.");
    // A path error answered Cancel ends as the batch's rename error.
    script.Then(foaCancel);
    List::Set(olds, {Src("gone.jpg")});
    List::Set(news, {Src("g.jpg")});
    EXPECT_THROW(chain->RenameFiles(olds, news), EFSysRenameError);
    EXPECT_EQ(olds.Count(), 0);
    // Inside the container too.
    List::Set(olds, {box + "?\\b.jpg"});
    List::Set(news, {box + "?\\b3.jpg"});
    chain->RenameFiles(olds, news);
    EXPECT_EQ(ReadItem(box + "?\\b3.jpg"), "old B");
    // Lists of unequal length are the caller's fault, reported with the place.
    List::Set(olds, {Src("a2.jpg")});
    news.Clear();
    try {
        chain->RenameFiles(olds, news);
        ADD_FAILURE();
    } catch (const EFileOpAssertion& e) {
        EXPECT_NE(e.Message().find("Rename stringlist must be of equal length (" ), std::string::npos);
        EXPECT_NE(e.Message().find("line"), std::string::npos);
    }
}

TEST_F(FileOps, ASecondBatchIsRefusedWhileOneRuns) {
    dir.Write("dst\\a.jpg", "old A");
    DialogScript script;
    int refused = 0;
    script.answers.push_back([&](TForm&) {
        // Every batch is refused, and its lists say it did nothing (a caller records from them
        // what Undo may take back).
        for (int kind = 0; kind < 4; ++kind) {
            List s({Src("c.txt")}), d({kind == 3 ? Src("c2.txt") : Dst(false, "c.txt")});
            try {
                if (kind == 0) chain->CopyFiles(s, d);
                if (kind == 1) chain->MoveFiles(s, d);
                if (kind == 2) chain->DeleteFiles(s, false);
                if (kind == 3) chain->RenameFiles(s, d);
            } catch (const EFSysOperationAborted&) {
                ++refused;
            }
            EXPECT_EQ(s.Count(), 0) << kind;
            EXPECT_EQ(d.Count(), kind == 2 ? 1 : 0) << kind;
        }
        return foaSkip;
    });
    List s({Src("a.jpg")}), d({Dst(false, "a.jpg")});
    chain->CopyFiles(s, d);
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(dir.Read("src\\c.txt"), "C");
    EXPECT_FALSE(dir.Exists("dst\\c.txt"));
    EXPECT_FALSE(FileOperationRunning());
}

TEST_F(FileOps, ProgressWindowHidesAMissingAnimation) {
    TFileOpProgress progress(fpmCopy, "Copying Files...", "From:");
    progress.Show();
    PumpMessages();
    // Wine's shell32 carries no clips; Windows' does. Either way nothing empty is shown.
    EXPECT_EQ(progress.Animate1->Visible(), progress.AnimationShown());
    EXPECT_EQ(FileOpProgress(), &progress);
    progress.btnCancel->Click();
    EXPECT_TRUE(progress.Cancelled());
}

// ---- folders into a container, overwrites that fail, files the listing may leave out ----------

namespace {

bool ItemExists(TFileSystem* chain, const std::string& path) {
    try {
        return chain->GetItem(path) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

// The names a disk folder holds, as the disk itself tells them.
std::vector<std::string> DiskNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(Utf8ToWide(folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::string n = WideToUtf8(fd.cFileName);
        if (n != "." && n != "..") names.push_back(n);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FileNames(IFSItem* folder) {
    folder->RefreshFiles();
    std::vector<std::string> names;
    for (int i = 0; i < folder->GetFiles().Count(); ++i) names.push_back(folder->GetFiles().Item(i)->GetFileName());
    return names;
}

}  // namespace

// A folder of five files copied or moved into the container; the user clicks Cancel in the
// progress window while the second file goes. The click is a message: it is seen because the
// folder copy lets the message loop run once per file, and it ends the copy before the third.
TEST_F(FileOps, CancelInsideAFolderGoingIntoAContainerLosesNothing) {
    auto content = [](int k) { return "content " + std::to_string(k); };
    auto name = [](int k) { return "five\\f" + std::to_string(k) + ".jpg"; };
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        dir.MakeFolder("src\\five");
        for (int k = 1; k <= 5; ++k) dir.Write("src\\" + name(k), content(k));
        chain->GetItem(dir / "src")->RefreshFolders();
        chain->GetItem(Src("five"))->RefreshFiles();

        // Called once for the pair, then once per file of the folder.
        int calls = 0;
        TFileOpHost host = FileOpHost();
        host.onProgress = [&](int, int) {
            if (++calls == 3) PostMessageW(FileOpProgress()->btnCancel->Handle(), BM_CLICK, 0, 0);
        };
        TFileOpHost saved = SetFileOpHost(host);
        List sources({Src("five")}), dests({Dst(true, "five")});
        TStringList replaced;
        std::string message;
        try {
            if (move)
                chain->MoveFiles(sources, dests, &replaced);
            else
                chain->CopyFiles(sources, dests, &replaced);
        } catch (const EFSysOperationAborted& e) {
            message = e.Message();
        }
        SetFileOpHost(saved);
        EXPECT_EQ(message, move ? "Move Cancled." : "Copy Cancled.");
        EXPECT_EQ(calls, 4);

        // The files go from the last entry of the list: f5 and f4 arrived, the rest never left.
        for (int k = 1; k <= 5; ++k) {
            bool arrived = k >= 4;
            EXPECT_EQ(ReadItem(Dst(true, name(k))), arrived ? content(k) : "(missing)") << k;
            EXPECT_EQ(dir.Read("src\\" + name(k)), move && arrived ? "(missing)" : content(k)) << k;
        }
        EXPECT_TRUE(dir.Exists("src\\five"));
        // The pair was partly done: it is listed, so the undo takes back exactly what arrived.
        ASSERT_EQ(sources.Count(), 1);
        ASSERT_EQ(dests.Count(), 1);
        EXPECT_TRUE(SameText(sources[0], Src("five")));
        EXPECT_TRUE(SameText(dests[0], Dst(true, "five")));
        EXPECT_EQ(replaced.Count(), 0);

        if (move) {
            DialogScript script;
            script.Then(foaYes);  // the source folder is still there: the files go back into it
            List from(Vec(dests)), to(Vec(sources));
            chain->MoveFiles(from, to);
            EXPECT_TRUE(script.answers.empty());
        } else {
            List copies(Vec(dests));
            chain->DeleteFiles(copies, false);
        }
        EXPECT_FALSE(ItemExists(chain, Dst(true, "five")));
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(dir.Read("src\\" + name(k)), content(k)) << k;
        auto verify = VerifyCompound(drive->Store());
        EXPECT_TRUE(verify.Sound()) << (verify.problems.empty() ? "" : verify.problems[0]);
        EXPECT_FALSE(FileOperationRunning());
    }
}

// A file copied or moved onto one of the same name in a container that fills up before the copy
// is complete: the old file stays byte for byte, nothing is left beside it, the source stays.
// With room again the same transfer replaces it and still leaves nothing beside it.
TEST_F(FileOps, OverwriteInAContainerThatFillsUpKeepsTheOldFile) {
    std::string oldBytes(3000, '\0'), newBytes(20000, '\0');
    for (size_t k = 0; k < oldBytes.size(); ++k) oldBytes[k] = char(k * 7 + 1);
    for (size_t k = 0; k < newBytes.size(); ++k) newBytes[k] = char(k * 13 + 5);
    TCompoundStore& store = drive->Store();
    struct Case {
        const char* name;
        bool move;
        bool full;
    };
    const Case cases[] = {{"copy, full", false, true}, {"move, full", true, true},
                          {"copy, room", false, false}, {"move, room", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("src\\photo.jpg", newBytes);
        chain->GetItem(dir / "src")->RefreshFiles();
        drive->GetRoot()->CreateFile("photo.jpg")->WriteBuffer(oldBytes.data(), int32_t(oldBytes.size()));
        uint32_t total = 0;
        if (c.full) {
            // Room for eight sectors: a file of that size is written and deleted, so that the
            // free list holds its sectors, and the container may grow no further.
            drive->GetRoot()->CreateFile("pad")->WriteBuffer(std::string(8 * 1024, 'p').data(), 8 * 1024);
            chain->GetItem(box + "?\\pad")->Delete(false);
            TCompoundStore::Lock lock(store.Mutex());
            total = store.Header().totalSectors;
            store.Header().totalSectors = Compound::kMaxSectors;
        }
        DialogScript script;
        script.Then(foaYes);  // "Replace ... photo.jpg with ...?"
        List sources({Src("photo.jpg")}), dests({Dst(true, "photo.jpg")});
        std::string failure;
        try {
            if (c.move)
                chain->MoveFiles(sources, dests);
            else
                chain->CopyFiles(sources, dests);
        } catch (const EFSysError& e) {
            failure = e.Message();
        }
        if (c.full) {
            TCompoundStore::Lock lock(store.Mutex());
            store.Header().totalSectors = total;
            store.WriteHeader();
        }
        EXPECT_TRUE(script.answers.empty());
        EXPECT_EQ(failure, c.full ? "Derizur Azuv has reached its maxium size." : "");
        EXPECT_EQ(sources.Count(), c.full ? 0 : 1);
        EXPECT_EQ(ReadItem(Dst(true, "photo.jpg")), c.full ? oldBytes : newBytes);
        EXPECT_EQ(dir.Read("src\\photo.jpg"), c.full || !c.move ? newBytes : "(missing)");
        EXPECT_EQ(FileNames(drive->GetRoot().Get()), (std::vector<std::string>{"b.jpg", "photo.jpg"}));
        auto verify = VerifyCompound(store);
        EXPECT_TRUE(verify.Sound()) << (verify.problems.empty() ? "" : verify.problems[0]);
        EXPECT_FALSE(FileOperationRunning());
    }
}

// The generic copy onto a disk file (from a container) replaces it whole and leaves nothing
// beside it.
TEST_F(FileOps, AContainerFileReplacesADiskFileWhole) {
    {
        auto s = chain->GetItem(Dst(true, "b.jpg"))->OpenStream(omCreate);
        s->WriteBuffer("box B", 5);
    }
    DialogScript script;
    script.Then(foaYes);
    List sources({Dst(true, "b.jpg")}), dests({dir / "dst\\b.jpg"});
    chain->CopyFiles(sources, dests);
    EXPECT_TRUE(script.answers.empty());
    EXPECT_EQ(dir.Read("dst\\b.jpg"), "box B");
    EXPECT_EQ(DiskNames(dir / "dst"), (std::vector<std::string>{"b.jpg"}));
    EXPECT_EQ(sources.Count(), 1);
}

// A disk folder moved into the container takes its hidden files and those hidden and system at
// once. Windows lists the latter only when asked with SHCONTF_INCLUDESUPERHIDDEN (Wine lists
// them with SHCONTF_INCLUDEHIDDEN alone); written to the documented behaviour: every file
// travels and the folder goes only once empty.
TEST_F(FileOps, AFolderMovedIntoAContainerTakesItsHiddenAndSystemFiles) {
    dir.MakeFolder("src\\hs");
    dir.Write("src\\hs\\seen.jpg", "seen");
    dir.Write("src\\hs\\hidden.jpg", "hidden");
    dir.Write("src\\hs\\secret.dat", "secret");
    SetFileAttributesW(Utf8ToWide(dir / "src\\hs\\hidden.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW(Utf8ToWide(dir / "src\\hs\\secret.dat").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    chain->GetItem(dir / "src")->RefreshFolders();
    List sources({Src("hs")}), dests({Dst(true, "hs")});
    chain->MoveFiles(sources, dests);
    EXPECT_EQ(ReadItem(Dst(true, "hs\\seen.jpg")), "seen");
    EXPECT_EQ(ReadItem(Dst(true, "hs\\hidden.jpg")), "hidden");
    EXPECT_EQ(ReadItem(Dst(true, "hs\\secret.dat")), "secret");
    EXPECT_FALSE(dir.Exists("src\\hs"));
    EXPECT_EQ(sources.Count(), 1);
}

// A file the folder's listing does not show (written after the folder was listed) is not moved;
// the folder stays with it and the pair is reported as the move's error, listed as partly done.
TEST_F(FileOps, AMovedFolderThatStillHoldsAFileStaysWithIt) {
    dir.MakeFolder("src\\late");
    dir.Write("src\\late\\a.jpg", "A");
    chain->GetItem(dir / "src")->RefreshFolders();
    chain->GetItem(Src("late"))->RefreshFiles();
    dir.Write("src\\late\\b.jpg", "B");  // behind the listing's back
    DialogScript script;
    script.Then(foaCancel);  // "Move Error"
    List sources({Src("late")}), dests({Dst(true, "late")});
    std::string message;
    try {
        chain->MoveFiles(sources, dests);
    } catch (const EFSysCopyError& e) {
        message = e.Message();
    }
    EXPECT_EQ(script.captions, (std::vector<std::string>{"Move Error"}));
    EXPECT_EQ(message, "Unable to Move " + chain->GetItem(Src("late"))->GetFullPath() +
                           ": the folder still holds items that were not moved.");
    EXPECT_EQ(dir.Read("src\\late\\b.jpg"), "B");
    EXPECT_EQ(dir.Read("src\\late\\a.jpg"), "(missing)");
    EXPECT_EQ(ReadItem(Dst(true, "late\\a.jpg")), "A");
    EXPECT_EQ(sources.Count(), 1);
    EXPECT_EQ(dests.Count(), 1);
}

TEST(FileOpDialogTexts, DeleteQuestionSaysWhatCannotBeRestored) {
    struct {
        int count, permanent;
        const char* expected;
    } rows[] = {
        {1, 0, "Delete C:\\a.jpg?"},
        {1, 1, "Delete C:\\a.jpg? It will not go to the Recycle Bin and cannot be restored."},
        {3, 0, "Delete selected files?"},
        {3, 3, "Delete selected files? They will not go to the Recycle Bin and cannot be restored."},
        {3, 1, "Delete selected files? Those in a stealth drive will not go to the Recycle Bin and cannot be restored."},
    };
    for (auto& r : rows) EXPECT_EQ(DeleteQuestion("C:\\a.jpg", r.count, r.permanent), r.expected);
}

namespace {

// Makes a file or folder through the file system that owns `folder` (disk or container).
void PutFile(const std::string& folder, const std::string& name, const std::string& content) {
    auto s = FileSystem()->GetItem(folder)->CreateFile(name);
    if (!content.empty()) s->WriteBuffer(content.data(), int32_t(content.size()));
}
void PutFolder(const std::string& folder, const std::string& name) { FileSystem()->GetItem(folder)->CreateFolder(name); }
void Remove(const std::string& path) {
    try {
        FileSystem()->GetItem(path)->Delete(false);
    } catch (const EFSysError&) {
    }
}

// Answers every overwrite question with `overwrite` and every error with `error`, `count` times.
void AnswerAll(DialogScript& script, int count, int overwrite, int error) {
    for (int k = 0; k < count; ++k)
        script.answers.push_back([=](TForm& f) { return f.Caption() == "Confirm Overwrite" ? overwrite : error; });
}

int CountOf(const std::vector<std::string>& v, const std::string& s) { return int(std::count(v.begin(), v.end(), s)); }

}  // namespace

// A container keeps "a." and "b " as written; the disk would make them "a" and "b" (and give
// "con.jpg" to a device). Moved to a disk folder with Yes To All, each such name is its pair's
// error, left in the container; "a" goes, and the only overwrite question is about the file the
// disk really holds. Whatever the order, nothing is lost and the lists hold only what was done.
TEST_F(FileOps, NamesTheDiskWouldChangeAreRefusedAndNothingIsLost) {
    const std::map<std::string, std::string> content = {{"a.", "DOT"}, {"a", "PLAIN"}, {"b ", "SPACE"}, {"con.jpg", "DEVICE"}};
    struct {
        std::vector<std::string> order;
        bool diskHasA;  // the disk folder holds an "a" of the user's own beforehand
    } rows[] = {
        {{"a.", "a", "b ", "con.jpg"}, false},
        {{"a", "a.", "con.jpg", "b "}, false},
        {{"a.", "a", "b ", "con.jpg"}, true},
        {{"b ", "con.jpg", "a", "a."}, true},
    };
    int row = 0;
    for (auto& r : rows) {
        SCOPED_TRACE(row);
        const std::string rel = "T" + std::to_string(row++), target = dir / rel;
        PutFolder(dir.Path(), rel);
        if (r.diskHasA) PutFile(target, "a", "OLD");
        for (auto& [name, bytes] : content) {
            Remove(box + "?\\" + name);
            PutFile(box + "?\\", name, bytes);
        }
        DialogScript script;
        AnswerAll(script, 4, foaYesToAll, foaSkip);
        List sources(std::vector<std::string>{}), dests(std::vector<std::string>{});
        for (const std::string& n : r.order) {
            sources.Add(box + "?\\" + n);
            dests.Add(target + "\\" + n);
        }
        TStringList replaced;
        chain->MoveFiles(sources, dests, &replaced);

        EXPECT_EQ(CountOf(script.captions, "Move Error"), 3);
        EXPECT_EQ(CountOf(script.captions, "Confirm Overwrite"), r.diskHasA ? 1 : 0);
        if (r.diskHasA) {
            size_t asked = size_t(std::find(script.captions.begin(), script.captions.end(), "Confirm Overwrite") - script.captions.begin());
            EXPECT_EQ(script.texts.at(asked), "Replace " + target + "\\a with " + box + "?\\a?");
        }
        EXPECT_EQ(Vec(sources), std::vector<std::string>{box + "?\\a"});
        EXPECT_EQ(Vec(dests), std::vector<std::string>{target + "\\a"});
        EXPECT_EQ(Vec(replaced), r.diskHasA ? std::vector<std::string>{target + "\\a"} : std::vector<std::string>{});
        // The disk holds exactly what was moved; the container everything that was refused.
        EXPECT_EQ(DiskNames(target), std::vector<std::string>{"a"});
        EXPECT_EQ(dir.Read(rel + "\\a"), "PLAIN");
        for (const char* kept : {"a.", "b ", "con.jpg"}) EXPECT_EQ(ReadItem(box + "?\\" + kept), content.at(kept)) << kept;
        EXPECT_EQ(ReadItem(box + "?\\a"), "(missing)");
        // The lists are an undo that works: moved back, "a" is in the container again.
        if (!r.diskHasA) {
            List from(Vec(dests)), to(Vec(sources));
            chain->MoveFiles(from, to);
            EXPECT_EQ(ReadItem(box + "?\\a"), "PLAIN");
            EXPECT_TRUE(DiskNames(target).empty());
        }
    }
}

// A container folder goes onto the disk name by name: one name inside that the disk would
// change, or two names the disk takes for one ("é.jpg" and "É.jpg"), refuse the whole folder
// before anything is made or moved; a folder without such names goes.
TEST_F(FileOps, AContainerFolderTheDiskCannotHoldIsRefusedWhole) {
    const std::string root = box + "?\\";
    PutFolder(root, "pics");
    PutFile(root + "pics", "ok.jpg", "OK");
    PutFile(root + "pics", "x.", "X");
    PutFolder(root, "dup");
    PutFile(root + "dup", "\xC3\xA9.jpg", "small");
    PutFile(root + "dup", "\xC3\x89.jpg", "CAPITAL");
    PutFolder(root, "deep");
    PutFolder(root + "deep", "inner");
    PutFile(root + "deep\\inner", "nul", "N");
    PutFolder(root, "fine");
    PutFile(root + "fine", "y.jpg", "Y");
    DialogScript script;
    AnswerAll(script, 3, foaCancel, foaSkip);
    List sources({root + "pics", root + "dup", root + "deep", root + "fine"});
    List dests({Dst(false, "pics"), Dst(false, "dup"), Dst(false, "deep"), Dst(false, "fine")});
    chain->MoveFiles(sources, dests);
    EXPECT_EQ(script.captions, (std::vector<std::string>{"Move Error", "Move Error", "Move Error"}));
    EXPECT_EQ(Vec(sources), std::vector<std::string>{root + "fine"});
    EXPECT_EQ(DiskNames(dir / "dst"), (std::vector<std::string>{"b.jpg", "fine"}));
    EXPECT_EQ(dir.Read("dst\\fine\\y.jpg"), "Y");
    EXPECT_EQ(ReadItem(root + "pics\\ok.jpg"), "OK");
    EXPECT_EQ(ReadItem(root + "pics\\x."), "X");
    EXPECT_EQ(ReadItem(root + "dup\\\xC3\xA9.jpg"), "small");
    EXPECT_EQ(ReadItem(root + "dup\\\xC3\x89.jpg"), "CAPITAL");
    EXPECT_EQ(ReadItem(root + "deep\\inner\\nul"), "N");
    EXPECT_EQ(ReadItem(root + "fine\\y.jpg"), "(missing)");
}

// A folder onto a file of the same name, or a file onto a folder: no Yes could be honoured (the
// shell reports the first as done and does nothing, and puts the file inside the folder), so the
// pair is refused before any question, with both left as they were, on every kind of
// destination.
TEST_F(FileOps, AFolderAndAFileOfTheSameNameNeverReplaceEachOther) {
    const std::string root = box + "?\\";
    PutFolder(root, "from");
    struct Place {
        bool container;
        std::string Folder(const FileOps& t, bool source) const {
            return container ? t.box + (source ? "?\\from" : "?\\") : t.dir / (source ? "src" : "dst");
        }
    };
    struct {
        const char* name;
        bool sourceIsFolder;
        Place from, to;
    } rows[] = {
        {"disk folder onto disk file", true, {false}, {false}},
        {"disk file onto disk folder", false, {false}, {false}},
        {"container folder onto disk file", true, {true}, {false}},
        {"container file onto disk folder", false, {true}, {false}},
        {"disk folder onto container file", true, {false}, {true}},
        {"disk file onto container folder", false, {false}, {true}},
        {"container folder onto container file", true, {true}, {true}},
        {"container file onto container folder", false, {true}, {true}},
    };
    for (auto& r : rows) {
        for (Op op : {Op::copy, Op::move}) {
            SCOPED_TRACE(std::string(r.name) + (op == Op::copy ? " (copy)" : " (move)"));
            std::string from = r.from.Folder(*this, true), to = r.to.Folder(*this, false);
            std::string source = IncludeTrailingBackslash(from) + "x", target = IncludeTrailingBackslash(to) + "x";
            Remove(source);
            Remove(target);
            if (r.sourceIsFolder) {
                PutFolder(from, "x");
                PutFile(source, "in.jpg", "IN");
                PutFile(to, "x", "USER");
            } else {
                PutFile(from, "x", "SRC");
                PutFolder(to, "x");
                PutFile(target, "keep.jpg", "KEEP");
            }
            DialogScript script;
            script.Then(foaSkip);
            List s({source}), d({target});
            TStringList replaced;
            op == Op::copy ? chain->CopyFiles(s, d, &replaced) : chain->MoveFiles(s, d, &replaced);
            EXPECT_EQ(script.captions, std::vector<std::string>{op == Op::copy ? "Copy Error" : "Move Error"});
            EXPECT_EQ(s.Count(), 0);
            EXPECT_EQ(d.Count(), 0);
            EXPECT_EQ(replaced.Count(), 0);
            if (r.sourceIsFolder) {
                EXPECT_EQ(ReadItem(source + "\\in.jpg"), "IN");
                EXPECT_EQ(ReadItem(target), "USER");
            } else {
                EXPECT_EQ(ReadItem(source), "SRC");
                EXPECT_EQ(ReadItem(target + "\\keep.jpg"), "KEEP");
                EXPECT_EQ(ReadItem(target + "\\x"), "(missing)");
            }
        }
    }
    // Cancel ends the batch with the refusal's own words.
    DialogScript script;
    script.Then(foaCancel);
    List s({Src("sub")}), d({Dst(false, "sub")});
    dir.Write("dst\\sub", "USER");
    try {
        chain->CopyFiles(s, d);
        ADD_FAILURE() << "no refusal";
    } catch (const EFSysCopyError& e) {
        EXPECT_EQ(e.Message(), "Can not replace the file " + Dst(false, "sub") + " with a folder.");
    }
    EXPECT_EQ(s.Count(), 0);
    // A disk item asked directly (without the batch) refuses the same way before the shell runs.
    TRef<IFSItem> dst = chain->GetItem(dir / "dst");
    EXPECT_THROW(chain->GetItem(Src("sub"))->CopyTo(dst.Get(), "sub"), EFSysCopyError);
    EXPECT_THROW(chain->GetItem(Src("sub"))->MoveTo(dst.Get(), "sub"), EFSysCopyError);
    dir.MakeFolder("dst\\a.jpg");
    dst->RefreshFolders();
    EXPECT_THROW(chain->GetItem(Src("a.jpg"))->MoveTo(dst.Get(), "a.jpg"), EFSysCopyError);
    EXPECT_EQ(dir.Read("dst\\sub"), "USER");
    EXPECT_EQ(dir.Read("src\\sub\\d.jpg"), "D");
    EXPECT_EQ(dir.Read("src\\a.jpg"), "A");
    EXPECT_FALSE(dir.Exists("dst\\a.jpg\\a.jpg"));
}

namespace {

// Shells that report a copy or move as done when it was not (wholly) done.
bool ClaimsWithoutDoing(bool, const std::string&, const std::string&) { return true; }
bool MovesByCopying(bool, const std::string& from, const std::string& to) {
    return CopyFileW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(), FALSE) != 0;
}
bool CopiesHalf(bool, const std::string&, const std::string& to) {
    HANDLE h = CreateFileW(Utf8ToWide(to).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(h, "h", 1, &n, nullptr);
    CloseHandle(h);
    return true;
}

struct ShellSwap {
    TShellTransfer old;
    explicit ShellSwap(TShellTransfer fake) : old(SetShellTransfer(fake)) {}
    ~ShellSwap() { SetShellTransfer(old); }
};

}  // namespace

// The shell's "done" is checked against the disk: a target that is not there (or not whole), or
// a moved source still in place, is the pair's error, and nothing is listed as done.
TEST_F(FileOps, AShellThatClaimsWhatItDidNotDoIsNotBelieved) {
    dir.Write("src\\big.jpg", "BIG BYTES");
    struct {
        const char* name;
        TShellTransfer shell;
        Op op;
        const char* file;
        bool landed;  // what the false shell left at the destination
    } rows[] = {
        {"nothing copied", &ClaimsWithoutDoing, Op::copy, "a.jpg", false},
        {"nothing moved", &ClaimsWithoutDoing, Op::move, "a.jpg", false},
        {"moved but the source stayed", &MovesByCopying, Op::move, "c.txt", true},
        {"copied in part", &CopiesHalf, Op::copy, "big.jpg", false},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        Remove(Dst(false, r.file));
        ShellSwap swap(r.shell);
        DialogScript script;
        script.Then(foaSkip);
        List s({Src(r.file)}), d({Dst(false, r.file)});
        r.op == Op::copy ? chain->CopyFiles(s, d) : chain->MoveFiles(s, d);
        EXPECT_EQ(script.captions, std::vector<std::string>{r.op == Op::copy ? "Copy Error" : "Move Error"});
        EXPECT_EQ(s.Count(), 0);
        EXPECT_EQ(dir.Exists("dst\\" + std::string(r.file)), r.landed);
        // The source is where it was, still known to its folder.
        EXPECT_NE(ReadItem(Src(r.file)), "(missing)");
        EXPECT_NE(chain->GetItem(dir / "src")->GetFiles().Find(r.file), nullptr);
    }
    // Asked directly, the disk item raises the copy error itself.
    ShellSwap swap(&ClaimsWithoutDoing);
    Remove(Dst(false, "a.jpg"));
    EXPECT_THROW(chain->GetItem(Src("a.jpg"))->CopyTo(chain->GetItem(dir / "dst").Get(), ""), EFSysCopyError);
}

namespace {

// Shells that break off part way: the target is cut short (a disk that fills up, a share that
// goes away) and the shell says so, or says nothing of it.
bool FailsPartWay(bool, const std::string&, const std::string& to) {
    CopiesHalf(false, std::string(), to);
    return false;
}

}  // namespace

// A copy or move onto a file the user chose to replace, broken off by the shell part way, leaves
// that file as it was: nothing half-written takes its name, and no stray file is left beside it.
TEST_F(FileOps, AShellThatBreaksOffWhileReplacingKeepsTheFileItWasToReplace) {
    dir.Write("src\\b.jpg", "NEW BYTES OF B");
    struct {
        const char* name;
        TShellTransfer shell;
        Op op;
    } rows[] = {
        {"copy, failure reported", &FailsPartWay, Op::copy},
        {"move, failure reported", &FailsPartWay, Op::move},
        {"copy, claimed done", &CopiesHalf, Op::copy},
        {"move, claimed done", &CopiesHalf, Op::move},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        dir.Write("dst\\b.jpg", "old B");
        chain->GetItem(dir / "dst")->RefreshFiles();
        ShellSwap swap(r.shell);
        DialogScript script;
        script.Then(foaYes);
        script.Then(foaSkip);
        List s({Src("b.jpg")}), d({Dst(false, "b.jpg")});
        TStringList replaced;
        r.op == Op::copy ? chain->CopyFiles(s, d, &replaced) : chain->MoveFiles(s, d, &replaced);
        EXPECT_EQ(script.captions, (std::vector<std::string>{"Confirm Overwrite", r.op == Op::copy ? "Copy Error" : "Move Error"}));
        EXPECT_EQ(s.Count(), 0);
        EXPECT_EQ(replaced.Count(), 0);
        EXPECT_EQ(dir.Read("dst\\b.jpg"), "old B");
        EXPECT_EQ(DiskNames(dir / "dst"), std::vector<std::string>{"b.jpg"});
        EXPECT_EQ(dir.Read("src\\b.jpg"), "NEW BYTES OF B");
    }
}

// A file is never put onto itself, whatever name the destination gives it: its short name finds
// the file itself, which is refused as the pair's error before any question of replacing it.
TEST_F(FileOps, AFileIsNeverPutOntoItselfUnderItsShortName) {
    dir.Write("src\\a rather long name.jpg", "LONG");
    chain->GetItem(dir / "src")->RefreshFiles();
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_NE(GetShortPathNameW(Utf8ToWide(Src("a rather long name.jpg")).c_str(), shortPath, MAX_PATH), 0u);
    const std::string shortName = fileops::NameOf(WideToUtf8(shortPath));
    ASSERT_NE(shortName, "a rather long name.jpg");
    for (Op op : {Op::copy, Op::move}) {
        SCOPED_TRACE(op == Op::copy ? "copy" : "move");
        DialogScript script;
        script.Then(foaSkip);
        List s({Src("a rather long name.jpg")}), d({Src(shortName)});
        op == Op::copy ? chain->CopyFiles(s, d) : chain->MoveFiles(s, d);
        EXPECT_EQ(script.captions, std::vector<std::string>{op == Op::copy ? "Copy Error" : "Move Error"});
        EXPECT_EQ(s.Count(), 0);
        EXPECT_EQ(dir.Read("src\\a rather long name.jpg"), "LONG");
        EXPECT_EQ(DiskNames(dir / "src"),
                  (std::vector<std::string>{"a rather long name.jpg", "a.jpg", "b.jpg", "c.txt", "sub"}));
        // Asked directly, the disk item refuses too, and leaves the file as it was.
        TRef<IFSItem> file = chain->GetItem(Src("a rather long name.jpg"));
        TRef<IFSItem> src = chain->GetItem(dir / "src");
        EXPECT_THROW(op == Op::copy ? file->CopyTo(src.Get(), shortName) : file->MoveTo(src.Get(), shortName), EFSysCopyError);
        EXPECT_EQ(dir.Read("src\\a rather long name.jpg"), "LONG");
    }
}

// A rename onto the disk never lets the disk choose another name: "a.jpg." (which it would make
// "a.jpg"), "b " and device names are the rename's error. A container keeps them as written.
TEST_F(FileOps, RenamesTheDiskWouldChangeAreRefused) {
    DialogScript script;
    AnswerAll(script, 3, foaCancel, foaSkip);
    List olds({Src("a.jpg"), Src("b.jpg"), Src("c.txt")}), news({Src("a.jpg."), Src("b "), Src("nul.txt")});
    chain->RenameFiles(olds, news);
    EXPECT_EQ(script.captions, (std::vector<std::string>{"Rename Error", "Rename Error", "Rename Error"}));
    EXPECT_EQ(olds.Count(), 0);
    EXPECT_EQ(DiskNames(dir / "src"), (std::vector<std::string>{"a.jpg", "b.jpg", "c.txt", "sub"}));
    // The item itself refuses too (an in-place rename of a list label).
    TRef<IFSItem> c = chain->GetItem(Src("c.txt"));
    EXPECT_THROW(c->Rename("c.txt "), EFSysRenameError);
    EXPECT_THROW(c->Rename("CON"), EFSysRenameError);
    EXPECT_EQ(c->GetFileName(), "c.txt");
    EXPECT_EQ(dir.Read("src\\c.txt"), "C");
    // Inside a container the name stays as written.
    List::Set(olds, {box + "?\\b.jpg"});
    List::Set(news, {box + "?\\b.jpg."});
    chain->RenameFiles(olds, news);
    EXPECT_EQ(ReadItem(box + "?\\b.jpg."), "old B");
    // What a name the disk would change hits on the disk is what the overwrite and rename
    // questions are about.
    TRef<IFSItem> hit = FindExistingChild(chain->GetItem(dir / "dst").Get(), "b.jpg.");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetFileName(), "b.jpg");
}

// A folder onto a folder of the same name, answered Yes, joins the two: what the destination
// held stays, the source's files arrive, and a move takes the source away. The checks of the
// result do not take that for a failure.
TEST_F(FileOps, AFolderOntoAFolderJoinsThem) {
    const std::string root = box + "?\\";
    PutFolder(root, "from");
    struct {
        const char* name;
        bool fromContainer, toContainer;
    } rows[] = {
        {"disk onto disk", false, false},
        {"container onto disk", true, false},
        {"disk onto container", false, true},
    };
    for (auto& r : rows) {
        for (Op op : {Op::copy, Op::move}) {
            SCOPED_TRACE(std::string(r.name) + (op == Op::copy ? " (copy)" : " (move)"));
            std::string from = r.fromContainer ? root + "from" : dir / "src";
            std::string to = r.toContainer ? root : dir / "dst";
            std::string source = IncludeTrailingBackslash(from) + "x", target = IncludeTrailingBackslash(to) + "x";
            Remove(source);
            Remove(target);
            PutFolder(from, "x");
            PutFile(source, "in.jpg", "IN");
            PutFolder(to, "x");
            PutFile(target, "keep.jpg", "KEEP");
            DialogScript script;
            script.Then(foaYes);
            List s({source}), d({target});
            TStringList replaced;
            op == Op::copy ? chain->CopyFiles(s, d, &replaced) : chain->MoveFiles(s, d, &replaced);
            EXPECT_EQ(script.captions, std::vector<std::string>{"Confirm Overwrite"});
            ASSERT_EQ(script.texts.size(), 1u);
            EXPECT_EQ(script.texts[0], chain->GetItem(to)->GetFullPath() + " already contains a folder x, replace?");
            EXPECT_EQ(Vec(s), std::vector<std::string>{source});
            EXPECT_EQ(Vec(replaced), std::vector<std::string>{target});
            EXPECT_EQ(ReadItem(target + "\\in.jpg"), "IN");
            EXPECT_EQ(ReadItem(target + "\\keep.jpg"), "KEEP");
            EXPECT_EQ(ReadItem(source + "\\in.jpg"), op == Op::copy ? "IN" : "(missing)");
        }
    }
}

namespace {

// A shell that copies as the shell does while another program drops a file into the folder
// being copied, and changes one that was copied already.
bool CopiesWhileAnotherProgramWrites(bool isMove, const std::string& from, const std::string& to) {
    std::wstring wfrom = Utf8ToWide(from) + L'\0', wto = Utf8ToWide(to) + L'\0';
    SHFILEOPSTRUCTW op{};
    op.wFunc = isMove ? FO_MOVE : FO_COPY;
    op.pFrom = wfrom.c_str();
    op.pTo = wto.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
    const bool done = SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted;
    for (const char* name : {"\\late.jpg", "\\in.jpg"}) {
        HANDLE h = CreateFileW(Utf8ToWide(from + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n = 0;
        WriteFile(h, "written meanwhile", 17, &n, nullptr);
        CloseHandle(h);
    }
    return done;
}

}  // namespace

// A folder moved onto a folder of its name is copied and then taken away: only when everything
// it holds by then is at the destination. What another program put into it, or changed in it,
// while the copy ran stays where it is, and the move is the pair's error.
TEST_F(FileOps, AJoiningMoveKeepsWhatArrivedInTheSourceMeanwhile) {
    const std::string source = dir / "src\\x", target = dir / "dst\\x";
    dir.MakeFolder("src\\x");
    dir.Write("src\\x\\in.jpg", "IN");
    dir.MakeFolder("dst\\x");
    dir.Write("dst\\x\\keep.jpg", "KEEP");
    chain->GetItem(dir / "src")->RefreshFolders();
    chain->GetItem(dir / "dst")->RefreshFolders();
    ShellSwap swap(&CopiesWhileAnotherProgramWrites);
    DialogScript script;
    script.Then(foaYes);
    script.Then(foaSkip);
    List s({source}), d({target});
    chain->MoveFiles(s, d);
    EXPECT_EQ(script.captions, (std::vector<std::string>{"Confirm Overwrite", "Move Error"}));
    EXPECT_EQ(dir.Read("src\\x\\late.jpg"), "written meanwhile");
    EXPECT_EQ(dir.Read("src\\x\\in.jpg"), "written meanwhile");
    EXPECT_EQ(dir.Read("dst\\x\\in.jpg"), "IN");
    EXPECT_EQ(dir.Read("dst\\x\\keep.jpg"), "KEEP");
}

namespace {

// A shell that breaks off a folder copy part way: the folder made, its file cut short.
bool CopiesAFolderInPart(bool, const std::string&, const std::string& to) {
    CreateDirectoryW(Utf8ToWide(to).c_str(), nullptr);
    HANDLE h = CreateFileW(Utf8ToWide(to + "\\d.jpg").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
    return false;
}

}  // namespace

// A folder copy the shell breaks off leaves nothing of itself: the source is all there, and a
// folder holding a file cut short under its own name is no copy. The pair is not done, and the
// batch does not count it among those copied.
TEST_F(FileOps, AFolderCopyBrokenOffLeavesNoHalfCopy) {
    ShellSwap swap(&CopiesAFolderInPart);
    DialogScript script;
    script.Then(foaSkip);
    List s({Src("sub")}), d({Dst(false, "sub")});
    chain->CopyFiles(s, d);
    EXPECT_EQ(script.captions, std::vector<std::string>{"Copy Error"});
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(d.Count(), 0);
    EXPECT_FALSE(dir.Exists("dst\\sub"));
    EXPECT_EQ(dir.Read("src\\sub\\d.jpg"), "D");
}

// A destination given as a folder alone keeps the source's name; a file of that name there is
// asked about like any other, never overwritten unasked.
TEST_F(FileOps, ADestinationWithoutANameIsAskedAboutUnderTheSourcesName) {
    DialogScript script;
    script.Then(foaSkip);
    List s({Src("b.jpg"), Src("a.jpg")}), d({dir / "dst\\", dir / "dst\\"});
    chain->CopyFiles(s, d);
    EXPECT_EQ(script.captions, std::vector<std::string>{"Confirm Overwrite"});
    EXPECT_EQ(Vec(s), std::vector<std::string>{Src("a.jpg")});
    EXPECT_EQ(dir.Read("dst\\b.jpg"), "old B");
    EXPECT_EQ(dir.Read("dst\\a.jpg"), "A");
}
