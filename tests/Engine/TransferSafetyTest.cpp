// Nothing a user had is lost by a transfer. Whatever a batch copy, move, rename or delete meets
// (the user's answers, Cancel in the progress window, clashing names, a destination that fills
// up, a source that cannot be read), every file that existed before is afterwards at its place
// or where the batch put it, unless the user chose to replace it, and the lists the batch leaves
// name exactly what was done, so that an undo built from them reverses exactly that.
//
// One table of cases runs on the in-memory file system (a disk-like and a container-like one)
// and on real disk folders beside a real mounted container; each case ends with the same check.
// A seeded random walk of batches runs the same check after every step on the in-memory one.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/FileOpDialog.h"
#include "Engine/FileOpProgress.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/FSTestKit.h"
#include "FileSys/FSysErrors.h"
#include "FileSys/FileOpRules.h"
#include "FileSys/FileOps.h"
#include "FileSys/FileSystem.h"
#include "FileSys/NSFileSystem.h"
#include "Platform/Dialogs.h"
#include "Platform/StringList.h"
#include "support/MemFileSystem.h"
#include "support/TestSupport.h"

namespace {

// ---- what the file systems hold ----------------------------------------------------------

std::string Fold(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

bool SamePathText(const std::string& a, const std::string& b) { return Fold(a) == Fold(b); }

// `path` is `base` or lies below it.
bool AtOrBelow(const std::string& path, const std::string& base) {
    std::string p = Fold(path), b = Fold(base);
    if (p.size() < b.size() || p.compare(0, b.size(), b) != 0) return false;
    return p.size() == b.size() || p[b.size()] == '\\' || (!b.empty() && b.back() == '\\');
}

// `path` moved from below `from` to below `to`.
std::string Rebase(const std::string& path, const std::string& from, const std::string& to) {
    return to + path.substr(from.size());
}

struct Entry {
    std::string path;  // as the file system spells it
    bool folder = false;
    std::string content;
};

// Every folder and file of the places a case uses, keyed by path without regard to case.
class Snapshot {
public:
    void Add(const std::string& path, bool folder, std::string content = {}) {
        entries_[Fold(path)] = Entry{path, folder, std::move(content)};
    }
    const Entry* Find(const std::string& path) const {
        auto it = entries_.find(Fold(path));
        return it == entries_.end() ? nullptr : &it->second;
    }
    bool Has(const std::string& path) const { return Find(path) != nullptr; }
    std::vector<const Entry*> Under(const std::string& base) const {
        std::vector<const Entry*> out;
        const std::string key = Fold(base);
        for (auto it = entries_.lower_bound(key); it != entries_.end() && it->first.compare(0, key.size(), key) == 0; ++it)
            if (AtOrBelow(it->second.path, base)) out.push_back(&it->second);
        return out;
    }
    const std::map<std::string, Entry>& All() const { return entries_; }
    void Erase(const std::string& path) { entries_.erase(Fold(path)); }
    int FilesIn(const std::string& folder) const {
        int n = 0;
        for (const Entry* e : Under(folder))
            if (!e->folder && SamePathText(fileops::FolderOf(e->path), folder)) ++n;
        return n;
    }

private:
    std::map<std::string, Entry> entries_;
};

std::string Describe(const Entry* e) {
    if (!e) return "(nothing)";
    if (e->folder) return "a folder";
    return e->content.size() > 40 ? "\"" + e->content.substr(0, 40) + "...\"" : "\"" + e->content + "\"";
}

std::string ReadAll(TStream& s) {
    std::string out(size_t(s.Size()), '\0');
    if (!out.empty()) s.ReadBuffer(out.data(), int32_t(out.size()));
    return out;
}

// Pseudo-random bytes unique to `seed`, for files large enough to fill a destination.
std::string Bulk(const std::string& seed, size_t n) {
    uint32_t x = 2166136261u;
    for (char c : seed) x = (x ^ uint8_t(c)) * 16777619u;
    std::string out(n, '\0');
    for (char& c : out) {
        x = x * 1103515245u + 12345u;
        c = char('a' + (x >> 16) % 26);
    }
    return out;
}

// ---- the two places a case runs in -------------------------------------------------------

// A place in a case: the disk side or the container side, and a path below its top folder.
struct Loc {
    bool box = false;
    std::string rel;
};
Loc D(std::string rel) { return Loc{false, std::move(rel)}; }
Loc B(std::string rel) { return Loc{true, std::move(rel)}; }

class World {
public:
    virtual ~World() = default;
    virtual TFileSystem& Chain() = 0;
    virtual std::string Path(const Loc& l) const = 0;
    virtual void MakeFolder(const Loc& l) = 0;
    virtual void PutFile(const Loc& l, const std::string& content) = 0;
    virtual Snapshot Snap() = 0;
    // Reads of the file fail after `bytes` bytes; on a real disk the file is held open by another
    // program and cannot be read at all.
    virtual void BreakReads(const Loc& l, int64_t bytes) = 0;
    virtual void HealReads() = 0;
    // The destination takes only this many more bytes (-1: no limit).
    virtual void LimitWrites(int64_t bytes) = 0;
    virtual void HideAsSystem(const Loc& l) = 0;
    virtual const char* Name() const = 0;
};

// A disk-like and a container-like in-memory file system in the mount chain. Neither says it is
// a disk, so neither is checked against the real disk.
class MemWorld : public World {
public:
    static constexpr const char* kBox = "M:\\box.vkd?";
    MemWorld() : chain_(AcquireFileSystem()) {
        disk_->AddNode("d", true);
        chain_->Mount(disk_.Get());
        chain_->Mount(box_.Get());
    }
    ~MemWorld() override {
        chain_->Unmount(box_.Get());
        chain_->Unmount(disk_.Get());
        ReleaseFileSystem();
    }
    TFileSystem& Chain() override { return *chain_; }
    std::string Path(const Loc& l) const override { return l.box ? std::string(kBox) + "\\" + l.rel : "M:\\d\\" + l.rel; }
    void MakeFolder(const Loc& l) override { Fs(l).AddNode(Inner(l), true); }
    void PutFile(const Loc& l, const std::string& content) override { Fs(l).AddNode(Inner(l), false, content); }
    Snapshot Snap() override {
        Snapshot s;
        Walk(*disk_, disk_->NodeAt("d"), s);
        Walk(*box_, box_->RootNode(), s);
        return s;
    }
    void BreakReads(const Loc& l, int64_t bytes) override {
        TMemNode* node = Fs(l).NodeAt(Inner(l));
        ASSERT_NE(node, nullptr) << l.rel;
        node->readableBytes = bytes;
        broken_.emplace_back(node);
    }
    void HealReads() override {
        for (auto& n : broken_) n->readableBytes = -1;
        broken_.clear();
    }
    void LimitWrites(int64_t bytes) override { disk_->writeBudget = box_->writeBudget = bytes; }
    void HideAsSystem(const Loc&) override { ADD_FAILURE() << "the in-memory file system has no attributes"; }
    const char* Name() const override { return "mem"; }

    TMemFileSystem& Fs(const Loc& l) { return l.box ? *box_ : *disk_; }
    static std::string Inner(const Loc& l) { return l.box ? l.rel : "d\\" + l.rel; }
    std::vector<TRef<TMemFileSystem>> Systems() { return {disk_, box_}; }

private:
    static void Walk(TMemFileSystem& fs, TMemNode* node, Snapshot& s) {
        if (!node) return;
        s.Add(fs.PathOfNode(node), node->folder, node->folder ? std::string() : std::string(node->data.begin(), node->data.end()));
        for (const TRef<TMemNode>& c : node->children) Walk(fs, c.Get(), s);
    }

    TFileSystem* chain_;
    TRef<TMemFileSystem> disk_{new TMemFileSystem("M:", 7)};
    TRef<TMemFileSystem> box_{new TMemFileSystem(kBox, 8)};
    std::vector<TRef<TMemNode>> broken_;
};

// A scratch folder on the real disk and a real container file beside it, mounted.
class RealWorld : public World {
public:
    explicit RealWorld(const std::string& tag) : dir_(tag) {
        dir_.MakeFolder("d");
        box_ = dir_ / "box.vkd";
        drive_ = TCFileSystem::Create(box_, "pw", Compound::kBrowserFileId, false, true);
    }
    ~RealWorld() override {
        HealReads();
        if (drive_) chain_->Unmount(drive_.Get());
        drive_.Reset();
        ReleaseNSFileSystem();
        if (SUCCEEDED(ole_)) OleUninitialize();
    }
    TFileSystem& Chain() override { return *chain_; }
    std::string Path(const Loc& l) const override { return l.box ? box_ + "?\\" + l.rel : dir_ / ("d\\" + l.rel); }
    void MakeFolder(const Loc& l) override {
        if (!l.box)
            dir_.MakeFolder("d\\" + l.rel);
        else
            Parent(l)->CreateFolder(fileops::NameOf(l.rel));
    }
    void PutFile(const Loc& l, const std::string& content) override {
        if (!l.box) {
            dir_.Write("d\\" + l.rel, content);
            return;
        }
        auto s = Parent(l)->CreateFile(fileops::NameOf(l.rel));
        if (!content.empty()) s->WriteBuffer(content.data(), int32_t(content.size()));
    }
    Snapshot Snap() override {
        Snapshot s;
        WalkDisk(dir_ / "d", s);
        TRef<IFSItem> root = drive_->GetRoot();
        WalkBox(root.Get(), box_ + "?", s);
        return s;
    }
    void BreakReads(const Loc& l, int64_t) override {
        ASSERT_FALSE(l.box) << "only a disk file can be held open by another program";
        std::string path = Path(l);
        HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
        held_[Fold(path)] = h;
    }
    void HealReads() override {
        for (auto& [path, h] : held_) CloseHandle(h);
        held_.clear();
    }
    void LimitWrites(int64_t bytes) override {
        if (bytes >= 0) ADD_FAILURE() << "a real disk or container does not fill up on request";
    }
    void HideAsSystem(const Loc& l) override {
        ASSERT_FALSE(l.box);
        SetFileAttributesW(Utf8ToWide(Path(l)).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    }
    const char* Name() const override { return "real"; }

private:
    TRef<IFSItem> Parent(const Loc& l) {
        std::string folder = fileops::FolderOf(Path(l));
        return chain_->GetItem(folder);
    }
    // What is on the disk, read past the program: names as the disk keeps them.
    void WalkDisk(const std::string& path, Snapshot& s) {
        s.Add(path, true);
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW(Utf8ToWide(path + "\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return;
        do {
            std::string name = WideToUtf8(fd.cFileName);
            if (name == "." || name == "..") continue;
            std::string full = path + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                WalkDisk(full, s);
            else
                s.Add(full, false, ReadDiskFile(full));
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    std::string ReadDiskFile(const std::string& path) {
        HANDLE h;
        bool own = true;
        if (auto it = held_.find(Fold(path)); it != held_.end()) {
            h = it->second;
            own = false;
            SetFilePointer(h, 0, nullptr, FILE_BEGIN);
        } else {
            h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
        }
        if (h == INVALID_HANDLE_VALUE) return "(unreadable)";
        std::string out(GetFileSize(h, nullptr), '\0');
        DWORD got = 0;
        if (!out.empty()) ReadFile(h, out.data(), DWORD(out.size()), &got, nullptr);
        if (own) CloseHandle(h);
        return out;
    }
    // What the container holds: it is changed only through its own items.
    void WalkBox(IFSItem* folder, const std::string& path, Snapshot& s) {
        s.Add(path.back() == '?' ? path + "\\" : path, true);
        folder->RefreshFolders();
        folder->RefreshFiles();
        for (const auto& e : folder->GetFiles().Snapshot()) {
            auto stream = e.item->OpenStream(omRead);
            s.Add(path + "\\" + e.item->GetFileName(), false, ReadAll(*stream));
        }
        for (const auto& e : folder->GetFolders().Snapshot()) WalkBox(e.item.Get(), path + "\\" + e.item->GetFileName(), s);
    }

    HRESULT ole_ = OleInitialize(nullptr);
    ScratchFolder dir_;
    TNSFileSystem* ns_ = AcquireNSFileSystem();
    TFileSystem* chain_ = FileSystem();
    std::string box_;
    TRef<TCFileSystem> drive_;
    std::map<std::string, HANDLE> held_;
};

// ---- one batch, its answers and its outcome ----------------------------------------------

enum class Op { copy, move, rename, remove };

const char* OpName(Op op) {
    switch (op) {
    case Op::copy: return "copy";
    case Op::move: return "move";
    case Op::rename: return "rename";
    default: return "delete";
    }
}

// An answer to the overwrite question that chooses "&Rename" and types a new name.
constexpr int kRenameAnswer = 100;

// Answers the questions of the batches as a user would and records what was asked.
struct UserAnswers {
    std::vector<int> overwrite;  // in order; when used up, a question is unexpected
    std::vector<std::string> renameTo;
    int onError = foaSkip;
    bool strict = true;  // an unexpected question is a failure (else it is skipped)
    size_t nextOverwrite = 0, nextRename = 0;
    std::vector<std::string> asked;
    TModalService previous;

    UserAnswers() {
        previous = SetModalService([this](TForm& form) -> std::optional<int> { return Answer(form); });
    }
    ~UserAnswers() { SetModalService(previous); }
    void Reset(std::vector<int> o, int error) {
        overwrite = std::move(o);
        onError = error;
        nextOverwrite = 0;
        asked.clear();
    }
    int Answer(TForm& form) {
        asked.push_back(form.Caption());
        if (auto* r = dynamic_cast<TfrmFORename*>(&form)) {
            r->txtName->SetText(nextRename < renameTo.size() ? renameTo[nextRename++] : "renamed.bin");
            return r->NameAcceptable() ? mrOk : mrCancel;
        }
        auto* d = dynamic_cast<TFileOpDialog*>(&form);
        if (!d) {
            ADD_FAILURE() << "unexpected window: " << form.Caption();
            return mrCancel;
        }
        if (form.Caption() == "Confirm Overwrite") {
            if (nextOverwrite >= overwrite.size()) {
                if (strict) ADD_FAILURE() << "unexpected question: " << d->lblMessage->Caption();
                return strict ? foaCancel : foaSkip;
            }
            int a = overwrite[nextOverwrite++];
            if (a != kRenameAnswer) return a;
            d->AskRename();
            return d->ModalResult();
        }
        if (form.Caption().find("Error") != std::string::npos) return onError;
        ADD_FAILURE() << "unexpected question: " << form.Caption();
        return foaCancel;
    }
};

// The program around the batches: its questions and progress window, no confirmations; Cancel
// in the progress window before a chosen pair. `quiet` keeps the progress window from showing
// (as sorter mode does).
struct ProgramHost {
    int cancelBefore = -1;
    TFileOpHost previous;
    TFileOpWindows previousWindows = SetFileOpWindows(ProgramFileOpWindows());
    explicit ProgramHost(bool quiet) {
        TFileOpHost host;
        host.getOption = [](int) { return false; };
        host.setOption = [](int, bool) {};
        host.onProgress = [this](int position, int) {
            if (position == cancelBefore && FileOpProgress()) FileOpProgress()->btnCancel->Click();
        };
        if (quiet) {
            host.sorterMode = [] { return true; };
            host.statusProgress = [](bool) { return true; };
        }
        previous = SetFileOpHost(host);
    }
    ~ProgramHost() {
        SetFileOpHost(previous);
        SetFileOpWindows(std::move(previousWindows));
    }
};

// Presses Cancel in the progress window as soon as a file appears in a folder the batch made in
// `dest`: the moment a folder transfer has begun its first file.
class CancelAtFirstFile {
public:
    explicit CancelAtFirstFile(TRef<IFSItem> dest) : dest_(std::move(dest)) { dest_->AddListener(DestHandler()); }
    ~CancelAtFirstFile() {
        dest_->RemoveListener(DestHandler());
        for (auto& f : watched_) f->RemoveListener(FolderHandler());
    }
    bool Pressed() const { return pressed_; }

private:
    void OnDest(IFSItem* item, TFSEvent e) {
        if (e != fseFolderAdded || !item) return;
        item->AddListener(FolderHandler());
        watched_.emplace_back(item);
    }
    void OnFolder(IFSItem*, TFSEvent e) {
        if (e != fseFileAdded || pressed_ || !FileOpProgress()) return;
        FileOpProgress()->btnCancel->Click();
        pressed_ = true;
    }
    TFSNotifyEvent DestHandler() { return TFSNotifyEvent::Bind<&CancelAtFirstFile::OnDest>(this); }
    TFSNotifyEvent FolderHandler() { return TFSNotifyEvent::Bind<&CancelAtFirstFile::OnFolder>(this); }

    TRef<IFSItem> dest_;
    std::vector<TRef<IFSItem>> watched_;
    bool pressed_ = false;
};

enum class Raised { nothing, aborted, copyError, renameError, deleteError, other };

// One batch as asked and as it ended.
struct Step {
    Op op = Op::copy;
    std::vector<std::string> sources, dests;          // as handed in (delete: sources only)
    std::vector<std::string> doneSources, doneDests;  // the pairs left in the lists
    std::vector<std::string> replaced;                // destinations overwritten by the user's choice
    std::vector<std::string> left;                    // delete: the paths left in the list
    int deleted = -1;                                 // delete: the count it returned
    Raised raised = Raised::nothing;
    std::string message;
};

std::vector<std::string> Vec(const TStringList& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
    return v;
}

void Fill(TStringList& l, const std::vector<std::string>& v) {
    l.Clear();
    for (const auto& s : v) l.Add(s);
}

Step RunBatch(TFileSystem& chain, Op op, const std::vector<std::string>& sources, const std::vector<std::string>& dests) {
    Step s;
    s.op = op;
    s.sources = sources;
    s.dests = dests;
    TStringList a, b, replaced;
    Fill(a, sources);
    Fill(b, dests);
    try {
        switch (op) {
        case Op::copy: chain.CopyFiles(a, b, &replaced); break;
        case Op::move: chain.MoveFiles(a, b, &replaced); break;
        case Op::rename: chain.RenameFiles(a, b); break;
        case Op::remove: s.deleted = chain.DeleteFiles(a, false); break;
        }
    } catch (const EFSysOperationAborted& e) {
        s.raised = Raised::aborted;
        s.message = e.Message();
    } catch (const EFSysCopyError& e) {
        s.raised = Raised::copyError;
        s.message = e.Message();
    } catch (const EFSysRenameError& e) {
        s.raised = Raised::renameError;
        s.message = e.Message();
    } catch (const EFSysDeleteError& e) {
        s.raised = Raised::deleteError;
        s.message = e.Message();
    } catch (const Exception& e) {
        s.raised = Raised::other;
        s.message = std::string(e.ClassName()) + ": " + e.Message();
    } catch (const std::exception& e) {
        s.raised = Raised::other;
        s.message = e.what();
    }
    if (op == Op::remove) {
        s.left = Vec(a);
    } else {
        s.doneSources = Vec(a);
        s.doneDests = Vec(b);
        s.replaced = Vec(replaced);
    }
    return s;
}

std::string Show(const Step& s) {
    std::ostringstream o;
    o << OpName(s.op) << " of";
    for (size_t i = 0; i < s.sources.size(); ++i) o << " [" << s.sources[i] << (s.op == Op::remove ? "" : " -> " + s.dests[i]) << "]";
    o << "; lists left:";
    if (s.op == Op::remove)
        for (const auto& p : s.left) o << " [" << p << "]";
    else
        for (size_t i = 0; i < s.doneSources.size(); ++i) o << " [" << s.doneSources[i] << " -> " << s.doneDests[i] << "]";
    if (!s.replaced.empty()) o << "; replaced " << s.replaced.size();
    if (s.raised != Raised::nothing) o << "; raised " << s.message;
    return o.str();
}

// ---- the one check -----------------------------------------------------------------------

// Every file that existed before the batch is afterwards at its place or where a pair of the
// batch took it, or the user chose to replace it (a listed pair over an existing destination);
// every pair left in the lists really happened (the destination holds what the source held, and a
// moved or renamed source is gone); every pair dropped from them did not happen (a moved source
// is still there, a file's destination got nothing new); a delete's count and the paths it left
// are true. Returns what broke the rule, empty when nothing did.
std::vector<std::string> Violations(const Snapshot& before, const Snapshot& after, const Step& step) {
    std::vector<std::string> out;
    const bool transfer = step.op != Op::remove;
    const bool moves = step.op == Op::move || step.op == Op::rename;
    auto listed = [&](const std::string& source) {
        for (const auto& s : step.doneSources)
            if (SamePathText(s, source)) return true;
        return false;
    };
    auto replacedDest = [&](const std::string& dest) {
        for (const auto& r : step.replaced)
            if (SamePathText(r, dest)) return true;
        return false;
    };
    // Pairs a file may have gone by: the ones asked and the ones done (a rename of the target
    // in the overwrite question changes the destination).
    std::vector<std::pair<std::string, std::string>> routes;
    if (transfer) {
        for (size_t i = 0; i < step.sources.size() && i < step.dests.size(); ++i) routes.emplace_back(step.sources[i], step.dests[i]);
        for (size_t i = 0; i < step.doneSources.size() && i < step.doneDests.size(); ++i)
            routes.emplace_back(step.doneSources[i], step.doneDests[i]);
    }

    // 1. Nothing lost.
    for (const auto& [key, e] : before.All()) {
        if (e.folder) continue;
        const Entry* now = after.Find(e.path);
        if (now && !now->folder && now->content == e.content) continue;
        bool kept = false;
        for (const auto& [s, d] : routes) {
            if (!AtOrBelow(e.path, s)) continue;
            const Entry* there = after.Find(Rebase(e.path, s, d));
            if (there && !there->folder && there->content == e.content) kept = true;
        }
        if (step.op == Op::remove)
            for (const auto& p : step.sources)
                if (AtOrBelow(e.path, p) && !after.Has(p)) kept = true;  // deleted as asked
        for (size_t i = 0; i < step.doneSources.size() && !kept; ++i) {
            const std::string& s = step.doneSources[i];
            const std::string& d = step.doneDests[i];
            // Replaced by the user's Yes: the listed pair put its own file at this very place.
            if (replacedDest(d) && AtOrBelow(e.path, d)) {
                const Entry* from = before.Find(Rebase(e.path, d, s));
                if (from && !from->folder) kept = true;
            }
        }
        if (!kept) out.push_back("lost: " + e.path + " held " + Describe(&e) + ", now " + Describe(now));
    }

    // 2. Every listed pair happened.
    for (size_t i = 0; transfer && i < step.doneSources.size(); ++i) {
        const std::string& s = step.doneSources[i];
        const std::string& d = i < step.doneDests.size() ? step.doneDests[i] : std::string();
        const Entry* was = before.Find(s);
        if (!was) {
            out.push_back("listed as done, but its source " + s + " did not exist");
            continue;
        }
        const Entry* now = after.Find(d);
        if (!now) {
            out.push_back("listed as done, but " + d + " does not exist");
            continue;
        }
        if (now->folder != was->folder) out.push_back("listed as done, but " + d + " is " + (now->folder ? "a folder" : "a file") + " and " + s + " was not");
        // A folder pair that ended part way (Cancel or a failure between its files) stays listed,
        // so that an undo takes back what did arrive: what is missing at the destination must
        // then still be at its source.
        bool partial = false;
        for (const Entry* e : before.Under(s)) {
            std::string target = Rebase(e->path, s, d);
            const Entry* t = after.Find(target);
            if (t && t->folder == e->folder && t->content == e->content) continue;
            const Entry* stayed = after.Find(e->path);
            if (was->folder && !t && stayed && stayed->folder == e->folder && stayed->content == e->content) {
                partial = true;
                continue;
            }
            out.push_back("listed as done, but " + target + " holds " + Describe(t) + " instead of " + Describe(e));
        }
        for (const Entry* e : after.Under(d))
            if (!before.Has(e->path) && !before.Has(Rebase(e->path, d, s)))
                out.push_back("listed as done, but " + e->path + " appeared, which " + s + " did not hold");
        if (moves) {
            bool refilled = false;  // a later pair of the batch put something at the old place
            for (const auto& other : step.doneDests) refilled = refilled || SamePathText(other, s);
            if (!SamePathText(s, d) && !refilled && !partial && after.Has(s)) out.push_back("listed as moved, but " + s + " is still there");
            if (SamePathText(s, d) && fileops::NameOf(now->path) != fileops::NameOf(d))
                out.push_back("listed as renamed to " + d + ", but the name is " + now->path);
        }
    }

    // 3. Every pair dropped from the lists did not happen.
    for (size_t i = 0; transfer && i < step.sources.size() && i < step.dests.size(); ++i) {
        const std::string& s = step.sources[i];
        const std::string& d = step.dests[i];
        if (listed(s) || SamePathText(s, d)) continue;
        const Entry* was = before.Find(s);
        if (!was) continue;
        if (moves && !after.Has(s)) out.push_back("not listed, but " + s + " is gone");
        // A file is done or not; a folder may have been done in part (Cancel or a full disk
        // between its files), which the check of lost files covers.
        if (!was->folder)
            for (const Entry* e : after.Under(d))
                if (!before.Has(e->path)) out.push_back("not listed, but " + e->path + " was made");
    }

    // 4. A delete tells the truth.
    if (step.op == Op::remove) {
        int gone = 0;
        for (const auto& p : step.sources) gone += before.Has(p) && !after.Has(p);
        if (step.raised == Raised::nothing && step.deleted != gone)
            out.push_back("reported " + std::to_string(step.deleted) + " deleted, but " + std::to_string(gone) + " are gone");
        for (const auto& p : step.left)
            if (before.Has(p) && !after.Has(p)) out.push_back("left in the list as not deleted, but " + p + " is gone");
    }

    // 5. Nothing appeared outside the destinations.
    for (const auto& [key, e] : after.All()) {
        if (before.Has(e.path)) continue;
        bool inside = false;
        for (const auto& [s, d] : routes) inside = inside || AtOrBelow(e.path, d);
        if (!inside) out.push_back("appeared outside every destination: " + e.path);
    }
    return out;
}

std::string Lines(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += "\n  " + s;
    return out;
}

// The reverse batch an undo runs on the lists a batch left: the copies deleted, the moved items
// moved back, the renamed ones renamed back. Pairs whose destination the user replaced are left
// alone (undoing them would take away what was there before).
Step UndoOf(TFileSystem& chain, const Step& done) {
    std::vector<std::string> us = done.doneSources, ud = done.doneDests;
    fileops::DropReplaced(us, ud, done.replaced);
    switch (done.op) {
    case Op::copy: return RunBatch(chain, Op::remove, ud, {});
    case Op::move: return RunBatch(chain, Op::move, ud, us);
    default: return RunBatch(chain, Op::rename, ud, us);
    }
}

// After a complete undo everything is as it was before the batch, except the pairs the undo left
// alone, which stay as the batch left them.
std::vector<std::string> NotRestored(const Snapshot& before, const Snapshot& afterBatch, const Snapshot& afterUndo,
                                     const Step& batch) {
    Snapshot expected = before;
    std::vector<std::string> us = batch.doneSources, ud = batch.doneDests, dropped;
    fileops::DropReplaced(us, ud, batch.replaced);
    for (size_t i = 0; i < batch.doneSources.size(); ++i) {
        bool kept = false;
        for (const auto& u : us) kept = kept || SamePathText(u, batch.doneSources[i]);
        if (kept) continue;
        for (const std::string& base : {batch.doneSources[i], batch.doneDests[i]}) {
            for (const Entry* e : before.Under(base)) expected.Erase(e->path);
            for (const Entry* e : afterBatch.Under(base)) expected.Add(e->path, e->folder, e->content);
        }
    }
    std::vector<std::string> out;
    for (const auto& [key, e] : expected.All()) {
        const Entry* now = afterUndo.Find(e.path);
        if (!now || now->folder != e.folder || now->content != e.content || now->path != e.path)
            out.push_back("after the undo " + e.path + " holds " + Describe(now) + (now && now->path != e.path ? " as " + now->path : "") +
                          " instead of " + Describe(&e));
    }
    for (const auto& [key, e] : afterUndo.All())
        if (!expected.Has(e.path)) out.push_back("after the undo " + e.path + " is there and was not before");
    return out;
}

// ---- the table ---------------------------------------------------------------------------

enum class Where { both, mem, real };
enum class Ends { returns, aborted, refused, fails, either };

struct Row {
    const char* name;
    Where where = Where::both;
    Op op = Op::copy;
    std::vector<std::pair<Loc, Loc>> pairs;  // a delete uses the first of each
    // More items before the batch: a file with that content ("@n": n bytes of its own), or a
    // folder (nullptr).
    std::vector<std::pair<Loc, const char*>> extra;
    std::vector<int> overwrite;        // answers to the overwrite questions, in order
    int onError = foaSkip;             // answer to the error questions
    int cancelBefore = -1;             // Cancel in the progress window before this pair
    bool cancelInFolder = false;       // Cancel once the first pair's folder has its first file
    int64_t writable = -1;             // bytes the destination takes before it is full
    std::optional<Loc> unreadable;     // a source whose reads fail after 100 bytes
    std::vector<Loc> hiddenSystem;     // files made hidden and system
    Ends ends = Ends::returns;
    std::optional<std::vector<int>> done;  // the pairs the lists hold afterwards (unset: any)
    bool undo = false;                 // reverse what was done and expect the start again
    std::vector<std::string> asked;    // questions the user must have seen
};

std::pair<Loc, Loc> Del(Loc l) { return {l, l}; }

// Each row names only what differs from the defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const std::vector<Row>& Rows() {
    using V = std::vector<int>;
    static const std::vector<Row> rows = {
        // Plain transfers, each undone.
        {.name = "copy_files_and_folder", .pairs = {{D("src\\a.jpg"), D("dst\\a.jpg")}, {D("src\\sub"), D("dst\\sub")}}, .done = V{0, 1}, .undo = true},
        {.name = "copy_into_container", .pairs = {{D("src\\a.jpg"), B("dst\\a.jpg")}, {D("src\\sub"), B("dst\\sub")}}, .done = V{0, 1}, .undo = true},
        {.name = "copy_out_of_container", .pairs = {{B("src\\a.jpg"), D("dst\\a.jpg")}, {B("src\\sub"), D("dst\\sub")}}, .done = V{0, 1}, .undo = true},
        {.name = "move_files_and_folder", .op = Op::move, .pairs = {{D("src\\a.jpg"), D("dst\\a.jpg")}, {D("src\\sub"), D("dst\\sub")}}, .done = V{0, 1}, .undo = true},
        {.name = "move_into_container", .op = Op::move, .pairs = {{D("src\\a.jpg"), B("dst\\a.jpg")}, {D("src\\sub"), B("dst\\sub")}}, .done = V{0, 1}, .undo = true},
        {.name = "move_out_of_container", .op = Op::move, .pairs = {{B("src\\a.jpg"), D("dst\\a.jpg")}, {B("src\\sub"), D("dst\\sub")}}, .done = V{0, 1}, .undo = true},
        {.name = "move_inside_container", .op = Op::move, .pairs = {{B("src\\a.jpg"), B("dst\\a.jpg")}, {B("src\\sub"), B("dst\\sub")}}, .done = V{0, 1}, .undo = true},
        {.name = "rename_file_and_folder", .op = Op::rename, .pairs = {{D("src\\a.jpg"), D("src\\x.jpg")}, {D("src\\sub"), D("src\\sub2")}}, .done = V{0, 1}, .undo = true},
        {.name = "rename_inside_container", .op = Op::rename, .pairs = {{B("src\\a.jpg"), B("src\\x.jpg")}, {B("src\\sub"), B("src\\sub2")}}, .done = V{0, 1}, .undo = true},
        // Windows renames; where the disk keeps the old letter case the pair must not be listed.
        {.name = "rename_case_only", .op = Op::rename, .pairs = {{D("src\\a.jpg"), D("src\\A.JPG")}}, .undo = true},
        // The container refuses a change of letter case only (its names ignore case): the pair's error.
        {.name = "rename_case_only_in_container", .op = Op::rename, .pairs = {{B("src\\a.jpg"), B("src\\A.JPG")}}, .undo = true},
        {.name = "rename_onto_a_taken_name", .op = Op::rename, .pairs = {{D("src\\a.jpg"), D("src\\b.jpg")}, {B("src\\a.jpg"), B("src\\b.jpg")}}, .done = V{}, .asked = {"Rename Error", "Rename Error"}},
        {.name = "delete_files_and_folders", .op = Op::remove, .pairs = {Del(D("src\\a.jpg")), Del(D("src\\sub")), Del(B("src\\b.jpg")), Del(B("src\\sub"))}},
        {.name = "delete_cancel_between_files", .op = Op::remove, .pairs = {Del(D("src\\a.jpg")), Del(B("src\\b.jpg")), Del(D("src\\c.txt"))}, .cancelBefore = 1, .ends = Ends::aborted},
        {.name = "delete_what_is_not_there", .op = Op::remove, .pairs = {Del(D("src\\gone.jpg")), Del(D("src\\a.jpg"))}, .asked = {"Delete Error"}},

        // The overwrite question.
        {.name = "copy_over_a_file_yes", .pairs = {{D("src\\a.jpg"), D("dst\\a.jpg")}, {D("src\\b.jpg"), D("dst\\b.jpg")}, {D("src\\c.txt"), D("dst\\c.txt")}},
         .extra = {{D("dst\\b.jpg"), "the user's own b"}}, .overwrite = {foaYes}, .done = V{0, 1, 2}, .undo = true, .asked = {"Confirm Overwrite"}},
        {.name = "copy_over_a_file_skip", .pairs = {{D("src\\a.jpg"), D("dst\\a.jpg")}, {D("src\\b.jpg"), D("dst\\b.jpg")}, {D("src\\c.txt"), D("dst\\c.txt")}},
         .extra = {{D("dst\\b.jpg"), "the user's own b"}}, .overwrite = {foaSkip}, .done = V{0, 2}, .undo = true, .asked = {"Confirm Overwrite"}},
        {.name = "copy_over_a_file_renamed", .pairs = {{D("src\\a.jpg"), B("dst\\a.jpg")}, {D("src\\b.jpg"), B("dst\\b.jpg")}},
         .extra = {{B("dst\\b.jpg"), "the user's own b"}}, .overwrite = {kRenameAnswer}, .done = V{0, 1}, .undo = true, .asked = {"Confirm Overwrite", "Rename File"}},
        {.name = "move_over_files_yes_to_all", .op = Op::move, .pairs = {{D("src\\a.jpg"), D("dst\\a.jpg")}, {D("src\\b.jpg"), D("dst\\b.jpg")}, {D("src\\c.txt"), D("dst\\c.txt")}},
         .extra = {{D("dst\\a.jpg"), "the user's own a"}, {D("dst\\b.jpg"), "the user's own b"}}, .overwrite = {foaYesToAll}, .done = V{0, 1, 2}, .undo = true, .asked = {"Confirm Overwrite"}},
        {.name = "move_into_container_skip_all", .op = Op::move, .pairs = {{D("src\\a.jpg"), B("dst\\a.jpg")}, {D("src\\b.jpg"), B("dst\\b.jpg")}, {D("src\\c.txt"), B("dst\\c.txt")}},
         .extra = {{B("dst\\a.jpg"), "the user's own a"}, {B("dst\\b.jpg"), "the user's own b"}}, .overwrite = {foaSkipAll}, .done = V{2}, .undo = true, .asked = {"Confirm Overwrite"}},
        {.name = "move_cancel_at_the_question", .op = Op::move, .pairs = {{D("src\\a.jpg"), B("dst\\a.jpg")}, {D("src\\b.jpg"), B("dst\\b.jpg")}, {D("src\\c.txt"), B("dst\\c.txt")}},
         .extra = {{B("dst\\b.jpg"), "the user's own b"}}, .overwrite = {foaCancel}, .ends = Ends::aborted, .done = V{0}, .undo = true},
        {.name = "copy_folder_onto_folder_yes", .pairs = {{D("src\\sub"), D("dst\\sub")}},
         .extra = {{D("dst\\sub"), nullptr}, {D("dst\\sub\\own.jpg"), "the user's own"}, {D("dst\\sub\\d.jpg"), "the user's own d"}}, .overwrite = {foaYes}, .undo = true, .asked = {"Confirm Overwrite"}},
        {.name = "move_folder_onto_container_folder_yes", .op = Op::move, .pairs = {{D("src\\sub"), B("dst\\sub")}},
         .extra = {{B("dst\\sub"), nullptr}, {B("dst\\sub\\own.jpg"), "the user's own"}, {B("dst\\sub\\d.jpg"), "the user's own d"}}, .overwrite = {foaYes}, .done = V{0}, .undo = true, .asked = {"Confirm Overwrite"}},

        // Into itself, onto itself, from several folders.
        {.name = "copy_folder_into_itself", .pairs = {{D("src\\sub"), D("src\\sub\\sub")}}, .ends = Ends::refused, .done = V{}},
        {.name = "move_folder_into_its_subfolder", .op = Op::move, .pairs = {{D("src"), D("src\\sub\\deep\\src")}}, .ends = Ends::refused, .done = V{}},
        {.name = "move_container_folder_into_itself", .op = Op::move, .pairs = {{B("src\\sub"), B("src\\sub\\sub")}}, .ends = Ends::refused, .done = V{}},
        {.name = "copy_onto_itself", .pairs = {{D("src\\a.jpg"), D("src\\A.JPG")}, {D("src\\c.txt"), D("dst\\c.txt")}}, .done = V{1}, .undo = true},
        {.name = "copy_from_two_folders_into_one_of_them", .pairs = {{D("src\\a.jpg"), D("dst\\a.jpg")}, {D("dst\\e.jpg"), D("dst\\e.jpg")}},
         .extra = {{D("dst\\e.jpg"), "already there"}}, .done = V{0}, .undo = true},
        // Each pair goes to the other's folder; no pair is onto itself, so none is refused.
        {.name = "move_between_two_folders_both_ways", .op = Op::move, .pairs = {{D("src\\a.jpg"), D("dst\\a.jpg")}, {D("dst\\e.jpg"), D("src\\e.jpg")}},
         .extra = {{D("dst\\e.jpg"), "from the other folder"}}, .done = V{0, 1}, .undo = true},

        // Cancel in the progress window.
        {.name = "copy_cancel_between_files", .pairs = {{D("src\\a.jpg"), B("dst\\a.jpg")}, {D("src\\b.jpg"), B("dst\\b.jpg")}, {D("src\\c.txt"), B("dst\\c.txt")}},
         .cancelBefore = 1, .ends = Ends::aborted, .done = V{0}, .undo = true},
        {.name = "move_cancel_between_files", .op = Op::move, .pairs = {{D("src\\a.jpg"), B("dst\\a.jpg")}, {D("src\\sub"), B("dst\\sub")}, {D("src\\c.txt"), B("dst\\c.txt")}},
         .cancelBefore = 2, .ends = Ends::aborted, .done = V{0, 1}, .undo = true},
        {.name = "copy_cancel_inside_folder", .pairs = {{D("src\\five"), B("dst\\five")}}, .cancelInFolder = true, .ends = Ends::aborted, .done = V{0}, .undo = true},
        {.name = "move_cancel_inside_folder", .op = Op::move, .pairs = {{D("src\\five"), B("dst\\five")}}, .cancelInFolder = true, .ends = Ends::aborted, .done = V{0}},

        // Clashes of kind: the pair's error, both left as they were.
        {.name = "copy_file_onto_folder_yes", .pairs = {{D("src\\x"), D("dst\\x")}, {D("src\\a.jpg"), D("dst\\a.jpg")}},
         .extra = {{D("src\\x"), "a file called x"}, {D("dst\\x"), nullptr}, {D("dst\\x\\in.jpg"), "inside the folder x"}},
         .overwrite = {foaYes}, .done = V{1}, .asked = {"Copy Error"}},
        {.name = "copy_folder_onto_file_yes", .pairs = {{D("src\\y"), D("dst\\y")}, {D("src\\a.jpg"), D("dst\\a.jpg")}},
         .extra = {{D("src\\y"), nullptr}, {D("src\\y\\in.jpg"), "inside the folder y"}, {D("dst\\y"), "a file called y"}},
         .overwrite = {foaYes}, .done = V{1}, .asked = {"Copy Error"}},
        {.name = "copy_file_onto_container_folder_yes", .pairs = {{D("src\\x"), B("dst\\x")}, {D("src\\a.jpg"), B("dst\\a.jpg")}},
         .extra = {{D("src\\x"), "a file called x"}, {B("dst\\x"), nullptr}, {B("dst\\x\\in.jpg"), "inside the folder x"}},
         .overwrite = {foaYes}, .done = V{1}, .asked = {"Copy Error"}},
        {.name = "copy_folder_onto_container_file_yes", .pairs = {{D("src\\y"), B("dst\\y")}, {D("src\\a.jpg"), B("dst\\a.jpg")}},
         .extra = {{D("src\\y"), nullptr}, {D("src\\y\\in.jpg"), "inside the folder y"}, {B("dst\\y"), "a file called y"}},
         .overwrite = {foaYes}, .done = V{1}, .asked = {"Copy Error"}},

        // Names: letter case only, and names the disk cannot hold as written.
        {.name = "copy_clash_in_letter_case_skip", .pairs = {{D("src\\a.jpg"), D("dst\\a.jpg")}},
         .extra = {{D("dst\\A.JPG"), "the user's own A"}}, .overwrite = {foaSkip}, .done = V{}, .asked = {"Confirm Overwrite"}},
        {.name = "copy_clash_in_letter_case_into_container_yes", .pairs = {{D("src\\a.jpg"), B("dst\\a.jpg")}},
         .extra = {{B("dst\\A.JPG"), "the user's own A"}}, .overwrite = {foaYes}, .done = V{0}, .asked = {"Confirm Overwrite"}},
        {.name = "move_trailing_dot_out_of_container", .where = Where::real, .op = Op::move, .pairs = {{B("src\\t\\a."), D("dst\\a.")}, {B("src\\t\\a"), D("dst\\a")}},
         .extra = {{B("src\\t"), nullptr}, {B("src\\t\\a."), "DOT"}, {B("src\\t\\a"), "PLAIN"}}, .overwrite = {foaYesToAll}, .done = V{1}, .asked = {"Move Error"}},
        {.name = "copy_trailing_space_out_of_container", .where = Where::real, .pairs = {{B("src\\t\\b "), D("dst\\b ")}},
         .extra = {{B("src\\t"), nullptr}, {B("src\\t\\b "), "SPACE"}}, .overwrite = {foaYes}, .done = V{}, .asked = {"Copy Error"}},
        {.name = "move_device_names_out_of_container", .where = Where::real, .op = Op::move, .pairs = {{B("src\\t\\CON"), D("dst\\CON")}, {B("src\\t\\nul.jpg"), D("dst\\nul.jpg")}},
         .extra = {{B("src\\t"), nullptr}, {B("src\\t\\CON"), "CONSOLE"}, {B("src\\t\\nul.jpg"), "NOTHING"}}, .overwrite = {foaYes, foaYes}, .done = V{}, .asked = {"Move Error", "Move Error"}},

        // A destination that fills up.
        {.name = "copy_fills_up", .where = Where::mem, .pairs = {{D("src\\big.bin"), B("dst\\big.bin")}, {D("src\\a.jpg"), B("dst\\a.jpg")}},
         .extra = {{D("src\\big.bin"), "@3000"}}, .writable = 1000, .ends = Ends::either},
        {.name = "copy_fills_up_over_a_file_yes", .where = Where::mem, .pairs = {{D("src\\big.bin"), B("dst\\big.bin")}},
         .extra = {{D("src\\big.bin"), "@3000"}, {B("dst\\big.bin"), "@2500"}}, .overwrite = {foaYes}, .writable = 1000, .ends = Ends::either, .done = V{}},
        {.name = "move_folder_fills_up", .where = Where::mem, .op = Op::move, .pairs = {{D("src\\five"), B("dst\\five")}}, .writable = 1500, .ends = Ends::either, .done = V{0}},

        // A source that cannot be read.
        {.name = "copy_unreadable", .pairs = {{D("src\\big.bin"), B("dst\\big.bin")}, {D("src\\a.jpg"), B("dst\\a.jpg")}},
         .extra = {{D("src\\big.bin"), "@3000"}}, .unreadable = D("src\\big.bin"), .ends = Ends::either},
        {.name = "copy_unreadable_on_disk", .pairs = {{D("src\\big.bin"), D("dst\\big.bin")}, {D("src\\a.jpg"), D("dst\\a.jpg")}},
         .extra = {{D("src\\big.bin"), "@3000"}}, .unreadable = D("src\\big.bin"), .ends = Ends::either},
        {.name = "move_unreadable", .op = Op::move, .pairs = {{D("src\\big.bin"), B("dst\\big.bin")}, {D("src\\a.jpg"), B("dst\\a.jpg")}},
         .extra = {{D("src\\big.bin"), "@3000"}}, .unreadable = D("src\\big.bin"), .ends = Ends::either},
        {.name = "copy_unreadable_over_a_file_yes", .pairs = {{D("src\\big.bin"), B("dst\\big.bin")}},
         .extra = {{D("src\\big.bin"), "@3000"}, {B("dst\\big.bin"), "@2500"}}, .overwrite = {foaYes}, .unreadable = D("src\\big.bin"), .ends = Ends::either, .done = V{}},

        // Hidden and system files go with their folder.
        {.name = "move_folder_with_hidden_system_file_into_container", .where = Where::real, .op = Op::move, .pairs = {{D("src\\hid"), B("dst\\hid")}},
         .extra = {{D("src\\hid"), nullptr}, {D("src\\hid\\h.jpg"), "hidden and system"}, {D("src\\hid\\n.jpg"), "plain"}},
         .hiddenSystem = {D("src\\hid\\h.jpg")}, .done = V{0}},
    };
    return rows;
}
#pragma GCC diagnostic pop

// The same start for every case: src\ and dst\ on each side, and a folder of five files.
void BuildStart(World& w, const Row& row) {
    for (bool box : {false, true}) {
        auto at = [&](const std::string& rel) { return Loc{box, rel}; };
        for (const char* f : {"src", "dst", "src\\sub", "src\\sub\\deep"}) w.MakeFolder(at(f));
        for (const char* f : {"src\\a.jpg", "src\\b.jpg", "src\\c.txt", "src\\sub\\d.jpg", "src\\sub\\deep\\e.jpg"})
            w.PutFile(at(f), std::string(box ? "box:" : "disk:") + f);
    }
    w.MakeFolder(D("src\\five"));
    for (int i = 1; i <= 5; ++i) w.PutFile(D("src\\five\\" + std::to_string(i) + ".jpg"), Bulk("five" + std::to_string(i), 700));
    for (const auto& [loc, content] : row.extra) {
        if (!content)
            w.MakeFolder(loc);
        else if (content[0] == '@')
            w.PutFile(loc, Bulk(w.Path(loc) + "#", size_t(std::stoi(content + 1))));
        else
            w.PutFile(loc, content);
    }
    for (const Loc& l : row.hiddenSystem) w.HideAsSystem(l);
}

bool EndsAs(Ends ends, Raised raised) {
    switch (ends) {
    case Ends::returns: return raised == Raised::nothing;
    case Ends::aborted: return raised == Raised::aborted;
    case Ends::refused: return raised == Raised::copyError;
    case Ends::fails: return raised != Raised::nothing;
    default: return true;
    }
}

struct Instance {
    const Row* row;
    bool real;
    std::string Name() const { return std::string(real ? "real_" : "mem_") + row->name; }
};

std::vector<Instance> Instances() {
    std::vector<Instance> out;
    for (const Row& r : Rows()) {
        if (r.where != Where::real) out.push_back({&r, false});
        if (r.where != Where::mem) out.push_back({&r, true});
    }
    return out;
}

void PrintTo(const Instance& i, std::ostream* os) { *os << i.Name(); }

class TransferSafety : public ::testing::TestWithParam<Instance> {};

}  // namespace

TEST_P(TransferSafety, NothingIsLostAndTheListsTellWhatWasDone) {
    const Instance& inst = GetParam();
    const Row& row = *inst.row;

    std::unique_ptr<World> world;
    if (inst.real)
        world = std::make_unique<RealWorld>("ts-" + inst.Name());
    else
        world = std::make_unique<MemWorld>();
    World& w = *world;
    ProgramHost host(false);
    UserAnswers user;
    BuildStart(w, row);

    std::vector<std::string> sources, dests;
    for (const auto& [s, d] : row.pairs) {
        sources.push_back(w.Path(s));
        if (row.op != Op::remove) dests.push_back(w.Path(d));
    }
    for (size_t i = 0; i < row.overwrite.size(); ++i) user.renameTo.push_back("renamed" + std::to_string(i) + ".jpg");
    user.Reset(row.overwrite, row.onError);
    host.cancelBefore = row.cancelBefore;
    std::unique_ptr<CancelAtFirstFile> cancelInside;
    if (row.cancelInFolder) cancelInside = std::make_unique<CancelAtFirstFile>(w.Chain().GetItem(fileops::FolderOf(dests[0])));
    if (row.unreadable) w.BreakReads(*row.unreadable, 100);

    Snapshot before = w.Snap();
    w.LimitWrites(row.writable);
    Step step = RunBatch(w.Chain(), row.op, sources, dests);
    w.LimitWrites(-1);
    Snapshot after = w.Snap();
    w.HealReads();
    host.cancelBefore = -1;
    SCOPED_TRACE(Show(step));

    // The one rule every case keeps.
    std::vector<std::string> broken = Violations(before, after, step);
    EXPECT_TRUE(broken.empty()) << Lines(broken);

    // How this case ends, what it asked and which pairs it did.
    EXPECT_TRUE(EndsAs(row.ends, step.raised)) << "ended with " << (step.message.empty() ? "no exception" : step.message);
    std::vector<std::string> expectAsked = row.asked;
    for (const std::string& q : expectAsked) {
        auto it = std::find(user.asked.begin(), user.asked.end(), q);
        if (it == user.asked.end()) {
            ADD_FAILURE() << "the user was not asked \"" << q << "\"";
            continue;
        }
        user.asked.erase(it);
    }
    if (row.done) {
        std::vector<std::string> expected;
        for (int i : *row.done) expected.push_back(Fold(sources[size_t(i)]));
        std::vector<std::string> listed;
        for (const auto& s : row.op == Op::remove ? std::vector<std::string>{} : step.doneSources) listed.push_back(Fold(s));
        EXPECT_EQ(listed, expected);
    }
    if (row.cancelInFolder) {
        ASSERT_TRUE(cancelInside->Pressed()) << "the folder copy never began a file";
        // Cancel is seen between the files: the folder is not finished.
        EXPECT_LT(after.FilesIn(dests[0]), before.FilesIn(sources[0]));
    }
    cancelInside.reset();
    EXPECT_FALSE(FileOperationRunning());
    EXPECT_EQ(FileOpProgress(), nullptr);

    if (!row.undo) return;
    user.Reset({}, foaCancel);
    Step undo = UndoOf(w.Chain(), step);
    Snapshot undone = w.Snap();
    SCOPED_TRACE("undo: " + Show(undo));
    broken = Violations(after, undone, undo);
    EXPECT_TRUE(broken.empty()) << Lines(broken);
    EXPECT_EQ(undo.raised, Raised::nothing) << undo.message;
    std::vector<std::string> wrong = NotRestored(before, after, undone, step);
    EXPECT_TRUE(wrong.empty()) << Lines(wrong);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransferSafety, ::testing::ValuesIn(Instances()),
                         [](const ::testing::TestParamInfo<Instance>& info) { return info.param.Name(); });

// ---- random sequences --------------------------------------------------------------------

namespace {

// A seeded walk of batches on the in-memory file systems: copies, moves, renames and deletes of
// random items to random places, random answers, Cancel at random pairs, a destination that
// fills up and sources that fail, undos of what was just done, and new files now and then. The
// rule is checked after every step.
class RandomWalk {
public:
    explicit RandomWalk(uint32_t seed) : seed_(seed), rng_(seed), host_(true) {
        user_.strict = false;
        for (bool box : {false, true}) {
            auto at = [&](const std::string& rel) { return Loc{box, rel}; };
            for (const char* f : {"p", "q", "p\\r"}) w_.MakeFolder(at(f));
            for (const char* f : {"p\\1.jpg", "p\\2.jpg", "q\\3.txt", "p\\r\\4.jpg", "5.jpg"}) w_.PutFile(at(f), Unique());
        }
    }

    // Runs `steps` steps; the first broken rule ends the walk with a failure that says where.
    void Run(int steps) {
        for (step_ = 0; step_ < steps; ++step_) {
            Snapshot before = w_.Snap();
            std::optional<Step> s = Next(before);
            if (!s) continue;
            Snapshot after = w_.Snap();
            std::vector<std::string> broken = Violations(before, after, *s);
            if (!broken.empty()) {
                ADD_FAILURE() << "seed " << seed_ << ", step " << step_ << ": " << Show(*s) << Lines(broken);
                return;
            }
            if (FileOperationRunning() || FileOpProgress()) {
                ADD_FAILURE() << "seed " << seed_ << ", step " << step_ << ": the batch did not end";
                return;
            }
        }
    }

private:
    uint32_t Pick(uint32_t n) { return n ? rng_() % n : 0; }
    std::string Unique() { return "content " + std::to_string(seed_) + "." + std::to_string(++made_); }

    std::optional<Step> Next(const Snapshot& now) {
        // Folders and their children as the file systems hold them now.
        std::vector<std::string> folders;
        std::map<std::string, std::vector<const Entry*>> children;
        int files = 0;
        for (const auto& [key, e] : now.All()) {
            if (e.folder) folders.push_back(e.path);
            files += !e.folder;
            std::string parent = fileops::FolderOf(e.path);
            if (!parent.empty() && !SamePathText(parent, e.path) && !e.path.empty() && e.path.back() != '\\')
                children[Fold(parent)].push_back(&e);
        }
        std::vector<std::string> parents;
        for (const auto& f : folders)
            if (!children[Fold(f)].empty()) parents.push_back(f);
        uint32_t roll = Pick(100);
        if (files > 45 && roll < 60) roll = 75;  // keep the trees small
        if (roll >= 80 && roll < 90 && last_) {
            Step undo = UndoOf(w_.Chain(), *last_);
            last_.reset();
            return undo;
        }
        if (roll >= 90 || parents.empty()) {
            Create(folders[Pick(uint32_t(folders.size()))]);
            last_.reset();
            return std::nullopt;
        }
        std::string from = parents[Pick(uint32_t(parents.size()))];
        for (const auto& p : parents)
            if (SamePathText(p, lastFrom_) && Pick(2)) from = p;
        lastFrom_ = from;
        std::vector<const Entry*> kids = children[Fold(from)];
        std::vector<std::string> sources;
        for (uint32_t k = 1 + Pick(3); k > 0 && !kids.empty(); --k) {
            size_t i = Pick(uint32_t(kids.size()));
            sources.push_back(kids[i]->path);
            kids.erase(kids.begin() + long(i));
        }
        Op op = roll < 35 ? Op::copy : roll < 60 ? Op::move : roll < 72 ? Op::rename : Op::remove;
        std::vector<std::string> dests;
        if (op == Op::copy || op == Op::move) {
            // Often the same place again, so that names clash.
            std::string to = !lastTo_.empty() && now.Has(lastTo_) && Pick(2) ? lastTo_ : folders[Pick(uint32_t(folders.size()))];
            if (SamePathText(to, from) && Pick(5)) to = folders[Pick(uint32_t(folders.size()))];
            lastTo_ = to;
            for (const auto& s : sources) dests.push_back(IncludeTrailingBackslash(to) + fileops::NameOf(s));
        } else if (op == Op::rename) {
            for (const auto& s : sources) dests.push_back(IncludeTrailingBackslash(from) + NewName(s, children[Fold(from)]));
        }
        SetUpAnswers(sources.size());
        // Cancel at a random pair now and then; a full destination or a failing source now and then.
        host_.cancelBefore = Pick(8) == 0 ? int(Pick(uint32_t(sources.size()) + 1)) : -1;
        std::vector<TRef<TMemNode>> broken;
        int64_t budget = -1;
        if (op == Op::copy || op == Op::move) {
            uint32_t f = Pick(10);
            if (f == 0) budget = Pick(60);
            if (f == 1) {
                for (const auto& s : sources)
                    for (const Entry* e : now.Under(s))
                        if (!e->folder && broken.empty()) {
                            TMemNode* node = Node(e->path);
                            if (node) {
                                node->readableBytes = int64_t(Pick(uint32_t(e->content.size()) + 1));
                                broken.emplace_back(node);
                            }
                        }
            }
        }
        for (auto& fs : w_.Systems()) fs->writeBudget = budget;
        Step s = RunBatch(w_.Chain(), op, sources, dests);
        for (auto& fs : w_.Systems()) fs->writeBudget = -1;
        for (auto& n : broken) n->readableBytes = -1;
        host_.cancelBefore = -1;
        last_.reset();
        if (op != Op::remove && !s.doneSources.empty()) last_ = s;
        return s;
    }

    // A new name: a fresh one, one of a sibling (a clash), or the same in other letter case.
    std::string NewName(const std::string& source, const std::vector<const Entry*>& siblings) {
        std::string name = fileops::NameOf(source);
        switch (Pick(4)) {
        case 0: return Fold(name);
        case 1: return fileops::NameOf(siblings[Pick(uint32_t(siblings.size()))]->path);
        default: return "n" + std::to_string(++made_) + ExtractFileExt(name);
        }
    }

    void SetUpAnswers(size_t pairs) {
        static const int kinds[] = {foaYes, foaYes, foaSkip, foaYesToAll, foaSkipAll, kRenameAnswer, foaCancel};
        std::vector<int> answers;
        for (size_t i = 0; i < pairs; ++i) answers.push_back(kinds[Pick(7)]);
        user_.renameTo.clear();
        user_.nextRename = 0;
        for (size_t i = 0; i < pairs; ++i) user_.renameTo.push_back("r" + std::to_string(++made_) + ".jpg");
        user_.Reset(answers, Pick(6) == 0 ? foaCancel : foaSkip);
    }

    // A new file or folder made through the items, as the program makes them.
    void Create(const std::string& folder) {
        TRef<IFSItem> item = w_.Chain().GetItem(folder);
        std::string name = (Pick(3) == 0 ? "g" : "f") + std::to_string(++made_);
        if (name[0] == 'g') {
            item->CreateFolder(name);
            return;
        }
        std::string content = Unique();
        auto s = item->CreateFile(name + ".jpg");
        s->WriteBuffer(content.data(), int32_t(content.size()));
    }

    TMemNode* Node(const std::string& path) {
        for (auto& fs : w_.Systems()) {
            std::string inner = path;
            if (fs->OwnsPath(inner)) {
                if (inner.rfind("M:", 0) == 0) inner.erase(0, 2);
                return fs->NodeAt(inner);
            }
        }
        return nullptr;
    }

    uint32_t seed_;
    std::mt19937 rng_;
    MemWorld w_;
    ProgramHost host_;
    UserAnswers user_;
    std::optional<Step> last_;
    std::string lastFrom_, lastTo_;
    int step_ = 0;
    int made_ = 0;
};

}  // namespace

TEST(TransferSafetyWalk, RandomSequencesKeepEveryFileAndTellTheTruth) {
    for (uint32_t seed : {11u, 23u, 37u, 41u}) {
        RandomWalk walk(seed);
        walk.Run(200);
        if (HasFailure()) break;
    }
}
