// The batch file operations over real folders and a real container file: what the user answers,
// what lands where, what the lists say afterwards, and what an undo built from them may touch.
#include <gtest/gtest.h>

#include <windows.h>

#include <deque>
#include <functional>
#include <map>

#include "Engine/FileSys/CFileSystem.h"
#include "Engine/FileSys/CompoundFormat.h"
#include "Engine/FileSys/FSysErrors.h"
#include "Engine/FileSys/FileOpDialog.h"
#include "Engine/FileSys/FileOpProgress.h"
#include "Engine/FileSys/FileOpRules.h"
#include "Engine/FileSys/FileOps.h"
#include "FSTestKit.h"
#include "Platform/Dialogs.h"
#include "Platform/StringList.h"
#include "support/TestSupport.h"

namespace {

using Answer = std::function<int(TForm&)>;

// Answers the file-operation questions from a script and records what they said.
struct DialogScript {
    // Answers are consumed front first, one for each modal form shown.
    std::deque<Answer> answers;
    // A caption is recorded for every form, but a message text only for a TFileOpDialog.
    std::vector<std::string> captions, texts;
    // The hook that was in place is restored by the destructor, so a script in an inner scope
    // hands back to the one outside it.
    TModalService previous;
    DialogScript() {
        previous = SetModalService([this](TForm& form) -> std::optional<int> {
            captions.push_back(form.Caption());
            if (auto* d = dynamic_cast<TFileOpDialog*>(&form)) texts.push_back(d->lblMessage->Caption());
            // A question the script did not expect fails the test and is answered Cancel, which
            // ends the batch instead of hanging it.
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
        // AskRename opens the rename form modally from inside this answer. Its reply is pushed to
        // the front so that it is the very next answer taken, ahead of answers queued for later
        // questions. The overwrite dialog's ModalResult after AskRename is then returned as this
        // answer.
        answers.push_back([this, name](TForm& form) {
            auto& d = dynamic_cast<TFileOpDialog&>(form);
            answers.push_front([name](TForm& f) {
                auto& r = dynamic_cast<TfrmFORename&>(f);
                r.txtName->SetText(name);
                // mrOk is returned only when the form accepts the name; otherwise the rename form
                // is cancelled.
                return r.NameAcceptable() ? mrOk : mrCancel;
            });
            d.AskRename();
            return d.ModalResult();
        });
    }
};

struct List : TStringList {
    List(const std::vector<std::string>& v) { Set(*this, v); }
    // The list is cleared first, so a reused list holds only the new paths.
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

// The item is read through FileSystem(), so disk paths and container paths are read the same way.
// A null stream or any thrown std::exception both give the "(missing)" marker.
std::string ReadItem(const std::string& path) {
    try {
        auto s = FileSystem()->OpenFile(path, omRead);
        if (!s) return "(missing)";
        std::string out(size_t(s->Size()), '\0');
        // ReadBuffer is skipped for an empty file, so a zero-length read is never asked for.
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
    // Option bits that the operations read and write. operator[] makes an unset bit read as false.
    std::map<int, bool> options;
    TFileOpHost previousHost;
    // A value of -1 never equals a progress position, so no Cancel is clicked.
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
        // The container gets its own "old B" in b.jpg, so container transfers meet the same clash
        // as dst\.
        drive->GetRoot()->CreateFile("b.jpg")->WriteBuffer("old B", 5);
        TFileOpHost host;
        host.getOption = [this](int bit) { return options[bit]; };
        host.setOption = [this](int bit, bool on) { options[bit] = on; };
        // The progress window's Cancel is clicked when the reported position equals cancelBefore.
        // With 1, the batch is cancelled before its second pair.
        host.onProgress = [this](int position, int) {
            if (position == cancelBefore) FileOpProgress()->btnCancel->Click();
        };
        // SetFileOpHost returns the host it replaces, and the destructor restores it.
        previousHost = SetFileOpHost(host);
    }
    ~FileOps() override {
        SetFileOpHost(previousHost);
        if (drive) chain->Unmount(drive.Get());
    }
    std::string Src(const std::string& n) { return dir / ("src\\" + n); }
    // Container paths are the container file's path, then "?\", then the path inside the
    // container.
    std::string Dst(bool container, const std::string& n) { return container ? box + "?\\" + n : dir / ("dst\\" + n); }
};

enum class Op { copy, move };

struct TransferCase {
    const char* name;
    Op op;
    bool container;
    // The answer hook queues the reply to b.jpg's overwrite question.
    std::function<void(DialogScript&)> answer;  // the overwrite question for b.jpg
    int cancelBefore;                           // progress Cancel before this pair, -1 none
    std::vector<std::string> done;              // names of the pairs left in the lists
    const char* renamedTo;                      // b.jpg's destination name after Rename
    // Set when the batch is expected to end with EFSysOperationAborted.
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
    // Take "container move cancel in progress" as an example. Cancel comes before pair 2, after
    // b.jpg was answered Yes, so a.jpg and b.jpg stay listed, c.txt stays in src, and b.jpg is
    // listed as replaced.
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
            // Each source gets its name's capital initial as content, for example a.jpg gets "A".
            // The checks below rely on this.
            dir.Write(std::string("src\\") + n, std::string(1, char(std::toupper(n[0]))));
            for (bool inBox : {false, true}) {
                std::string d = Dst(inBox, n);
                // Only b.jpg is kept at the destination, because it is the clash every case needs.
                // The others are removed from both the disk folder and the container.
                if (std::string(n) != "b.jpg" && ReadItem(d) != "(missing)") chain->GetItem(d)->Delete(false);
            }
            if (ReadItem(Dst(c.container, "b2.jpg")) != "(missing)") chain->GetItem(Dst(c.container, "b2.jpg"))->Delete(false);
        }
        dir.Write("dst\\b.jpg", "old B");
        // Written behind the file system's back: its listings learn of them.
        chain->GetItem(dir / "src")->RefreshFiles();
        chain->GetItem(dir / "dst")->RefreshFiles();
        // An earlier case may have replaced the container's b.jpg, so it is deleted and written
        // again as "old B".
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
        // Every scripted answer must have been used.
        EXPECT_TRUE(script.answers.empty());
        // After the batch, the lists hold only the pairs that were done, in their original order.
        ASSERT_EQ(sources.Count(), int(c.done.size()));
        ASSERT_EQ(dests.Count(), int(c.done.size()));
        for (size_t i = 0; i < c.done.size(); ++i) {
            EXPECT_TRUE(SameText(sources[int(i)], Src(c.done[i])));
            // In the rename cases, b.jpg's destination entry carries the name typed in the rename
            // form.
            std::string destName = c.renamedTo && c.done[i] == "b.jpg" ? c.renamedTo : c.done[i];
            EXPECT_TRUE(SameText(dests[int(i)], Dst(c.container, destName))) << dests[int(i)];
            // Every pair listed was done: the destination holds the source's bytes.
            EXPECT_EQ(ReadItem(dests[int(i)]), std::string(1, char(std::toupper(c.done[i][0]))));
            // A move leaves no source behind, while a copy keeps it.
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
            // A copy is undone by deleting its copies, without the recycle bin.
            chain->DeleteFiles(copies, false);
        } else {
            List from(ud), to(us);
            // A move is undone by moving each destination back to its source.
            chain->MoveFiles(from, to);
        }
        // What was at the destination before is there still, unless the user chose to replace it.
        EXPECT_EQ(ReadItem(Dst(c.container, "b.jpg")), c.replacedB ? "B" : "old B");
        // Each pair that was undone no longer exists at its destination.
        for (const std::string& d : ud) EXPECT_EQ(ReadItem(d), "(missing)") << d;
        if (c.op == Op::move) {
            for (const std::string& s : us) EXPECT_NE(ReadItem(s), "(missing)") << s;
        }
        EXPECT_FALSE(FileOperationRunning());
    }
}

// Both a.jpg and b.jpg clash and both are answered Skip. The first question shows all six buttons
// and the last shows fewer, while Cancel stays at Button[5] both times.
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
    // Skipping every pair leaves both lists empty.
    EXPECT_EQ(sources.Count(), 0);
    ASSERT_EQ(script.texts.size(), 2u);
    EXPECT_EQ(script.texts[0], "Replace " + Dst(false, "a.jpg") + " with " + Src("a.jpg") + "?");
    EXPECT_EQ(dir.Read("dst\\a.jpg"), "old A");
}

TEST_F(FileOps, YesToAllAndSkipAllHoldForTheRestOfTheBatch) {
    // One answer covers both clashes, so only one question is asked. With Yes to All all three
    // pairs are done; with Skip All only c.txt, which did not clash, is copied.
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
        // c.txt is removed so that the next pass starts with no clash on it.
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
        // UpdateOk recomputes the OK button's state from the typed text.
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
    // Each row is refused with EFSysCopyError for both copy and move, and both lists come back
    // empty.
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        for (Op op : {Op::copy, Op::move}) {
            List s(r.sources), d(r.dests);
            EXPECT_THROW(op == Op::copy ? chain->CopyFiles(s, d) : chain->MoveFiles(s, d), EFSysCopyError);
            EXPECT_EQ(s.Count(), 0);
            EXPECT_EQ(d.Count(), 0);
        }
    }
    // The refused batches changed nothing on disk or in the container.
    EXPECT_EQ(dir.Read("src\\a.jpg"), "A");
    EXPECT_EQ(ReadItem(box + "?\\b.jpg"), "old B");
    EXPECT_FALSE(dir.Exists("src\\sub\\sub"));
    // A pair onto itself is dropped, the rest goes on; so do items gathered from several
    // folders into one of them.
    List s({Src("a.jpg"), Src("c.txt"), Dst(false, "b.jpg")}),
        d({Src("A.JPG"), Dst(false, "c.txt"), Dst(false, "b.jpg")});
    // a.jpg onto A.JPG and dst's b.jpg onto itself are dropped, so only the c.txt pair remains and
    // is carried out.
    chain->CopyFiles(s, d);
    EXPECT_EQ(Vec(d), std::vector<std::string>{Dst(false, "c.txt")});
    EXPECT_EQ(dir.Read("dst\\c.txt"), "C");
    EXPECT_EQ(dir.Read("dst\\b.jpg"), "old B");
    // Another name in the source's own folder is another file.
    List s2({Src("a.jpg")}), d2({Src("a2.jpg")});
    // Copying to another name in the same folder is allowed and makes a second file.
    chain->CopyFiles(s2, d2);
    EXPECT_EQ(dir.Read("src\\a2.jpg"), "A");
}

TEST_F(FileOps, ErrorsSkipOrEndTheBatch) {
    {  // A missing source: Skip drops it and goes on.
        DialogScript script;
        script.Then(foaSkip);
        // The missing source raises a "Copy Error" question. Skip drops that pair and a.jpg is
        // still copied.
        List s({Src("gone.jpg"), Src("a.jpg")}), d({Dst(false, "gone.jpg"), Dst(false, "a.jpg")});
        chain->CopyFiles(s, d);
        EXPECT_EQ(script.captions, std::vector<std::string>{"Copy Error"});
        EXPECT_EQ(Vec(s), std::vector<std::string>{Src("a.jpg")});
    }
    {  // Cancel turns the path error into the batch's copy error; what was done stays listed.
        DialogScript script;
        script.Then(foaCancel);
        // c.txt is moved first, then the missing file's error is answered Cancel. MoveFiles throws
        // EFSysCopyError, only c.txt stays listed, and d.jpg is never reached.
        List s({Src("c.txt"), Src("gone.jpg"), Src("sub\\d.jpg")});
        List d({Dst(false, "c.txt"), Dst(false, "gone.jpg"), Dst(false, "d.jpg")});
        EXPECT_THROW(chain->MoveFiles(s, d), EFSysCopyError);
        EXPECT_EQ(script.captions, std::vector<std::string>{"Move Error"});
        EXPECT_EQ(Vec(s), std::vector<std::string>{Src("c.txt")});
        EXPECT_FALSE(dir.Exists("dst\\d.jpg"));
    }
}

TEST_F(FileOps, ConfirmationsAndTheirDontShowBox) {
    // With the copy confirmation on, a question comes before anything is copied. Cancel throws
    // EFSysOperationAborted and empties the list, and the option stays on because its box was not
    // ticked.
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
        // Ticking the box clears kConfirmDeleteBit through the host.
        dlg.chkDontShow->SetChecked(true);
        return foaYes;
    });
    List paths({Src("a.jpg"), Src("c.txt")});
    // DeleteFiles returns the number of items deleted.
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
    // The texts add up across the whole script: [0] is the copy question, [1] the first delete
    // question, and [2] and [3] the two recycle-bin questions.
    ASSERT_EQ(script.texts.size(), 4u);
    EXPECT_EQ(script.texts[2], "Delete " + Src("b.jpg") + "?");
    EXPECT_EQ(script.texts[3], "Delete " + box + "?\\b.jpg? It will not go to the Recycle Bin and cannot be restored.");
    EXPECT_EQ(dir.Read("src\\b.jpg"), "B");
    EXPECT_EQ(ReadItem(box + "?\\b.jpg"), "old B");
}

TEST_F(FileOps, DeleteCountsAndKeepsWhatWasNotDeleted) {
    {  // Cancel in the progress window before the second: the first is gone, the rest listed.
        // Cancel comes before pair 1, so a.jpg is deleted and the paths left are the ones not
        // done.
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
        // The missing path is skipped, so one item is deleted. The paths list ends empty and only
        // b.jpg is reported as deleted.
        EXPECT_EQ(chain->DeleteFiles(paths, false, nullptr, &deleted), 1);
        EXPECT_EQ(paths.Count(), 0);
        // The path skipped is not among those deleted.
        EXPECT_EQ(Vec(deleted), std::vector<std::string>{Src("b.jpg")});
        script.Then(foaCancel);
        List::Set(paths, {Src("gone"), Src("c.txt")});
        // A missing path answered Cancel throws EFSysDeleteError. c.txt comes after it and is left
        // in place.
        EXPECT_THROW(chain->DeleteFiles(paths, false), EFSysDeleteError);
        EXPECT_TRUE(dir.Exists("src\\c.txt"));
    }
    {  // To the recycle bin: only the disk's item counts as recycled.
        int recycled = -1;
        List paths({Src("c.txt"), box + "?\\b.jpg"});
        // Both items are deleted and counted, but only the disk's file is counted as recycled.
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
    // a.jpg is renamed to a2.jpg, but b.jpg onto the existing c.txt is refused with a question
    // rather than replacing it. Skip leaves only the done pair in news.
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
    // A missing file answered Cancel throws EFSysRenameError and empties the list.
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
    // Lists of unequal length throw EFileOpAssertion, whose message names the check and a line.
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
    bool refused = false;
    // While the first batch's overwrite question is open, a second CopyFiles is attempted. It
    // throws EFSysOperationAborted and copies nothing.
    script.answers.push_back([&](TForm&) {
        List s({Src("c.txt")}), d({Dst(false, "c.txt")});
        try {
            chain->CopyFiles(s, d);
        } catch (const EFSysOperationAborted&) {
            refused = true;
        }
        return foaSkip;
    });
    List s({Src("a.jpg")}), d({Dst(false, "a.jpg")});
    chain->CopyFiles(s, d);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(dir.Exists("dst\\c.txt"));
    // The running flag is cleared once the outer batch ends.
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
    // CheckTransfer drops each pair whose destination is its own source, comparing without regard
    // to case, doubled separators or slash direction. For instance D:\f\a.jpg and D:\g\b.jpg into
    // D:\g leaves one pair, ok. Only when every pair is dropped is the result sameFile with
    // nothing left. intoItself keeps the lists whole, even when another pair of the batch leads
    // into the folder. C:\xy is not inside C:\x, because a prefix counts only up to a separator.
    for (auto& r : rows) {
        auto s = r.sources, d = r.dests;
        EXPECT_EQ(fileops::CheckTransfer(s, d), r.expected)
            << (r.sources.empty() ? std::string() : r.sources[0] + " -> " + r.dests[0]);
        EXPECT_EQ(s.size(), r.left);
        EXPECT_EQ(d.size(), r.left);
    }
    EXPECT_EQ(fileops::TransferRefusal(TTransferCheck::sameFile), "The source and destination are the same.");
    // FolderOf keeps the trailing separator for a drive root and for a container root, but drops
    // it for an ordinary folder.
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
    // DoneMask marks the handed entries that appear in done, ignoring case and slash direction.
    // Each done entry matches one handed entry, in order, and a container path never matches a
    // disk path with the same ending.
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
    // A "?\" after a file name marks a container path, on a UNC share too, but the "\\?\"
    // long-path prefix does not. An empty path is not a container path.
    for (auto& r : rows) EXPECT_EQ(fileops::IsContainerPath(r.path), r.container) << r.path;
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
    // With one item the question names it. If no item is permanent nothing is added; if all are,
    // the warning covers them all; if only some are, it names those in a stealth drive.
    for (auto& r : rows) EXPECT_EQ(DeleteQuestion("C:\\a.jpg", r.count, r.permanent), r.expected);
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
    // For a file, a typed name without an extension takes the old one: "holiday" becomes
    // "holiday.jpg", and "IMG1" becomes a case-only match of the old name, so it is unchanged. A
    // folder takes the typed name as it is. out stays empty unless the name is accepted.
    for (auto& r : rows) {
        std::string out;
        EXPECT_EQ(fileops::CheckNewName(r.oldName, r.typed, r.isFile, out), r.expected) << r.typed;
        EXPECT_EQ(out, r.result);
    }
    std::vector<std::string> taken{"New Folder", "New Folder1"};
    // With "New Folder" and "New Folder1" taken, the next free name is "New Folder2".
    EXPECT_EQ(fileops::FreeFolderName([&](const std::string& n) {
                  return std::find(taken.begin(), taken.end(), n) != taken.end();
              }),
              "New Folder2");
}
