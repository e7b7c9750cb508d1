// Interruptions of every kind of change to a container. Random sequences (fixed seeds) of
// creating files and folders, writing, renaming, deleting and moving run against a model tree.
// Each change is replayed host write by host write: the file as a stop before every write would
// leave it, and every write torn at each 512-byte boundary inside it (only what lies before the
// boundary reached the disk, or only what lies after it), is opened as a container of its own and
// must show the model, except
// that the item being changed may show its state before or after the change:
//   - a new item is missing, or a file holds a beginning of its bytes;
//   - a written file holds, byte by byte, its old or its new bytes, and no more than the longer
//     (nor fewer than the old ones, unless the change was a rewrite or a smaller size);
//   - a renamed item shows under its old name or its new one, never both, never another;
//   - a deleted item is whole or gone; a moved file is whole where it was, or whole where it went
//     (a folder moves file by file, each of them so).
// Lost sectors and a size behind its chain are allowed: a scan mends both without loss.
// Also: the fixture written by earlier builds opens and reads back unchanged.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "FileSys/CompoundFolder.h"
#include "FileSys/CompoundVerify.h"

namespace {

int failures = 0;
std::string context;  // seed, step and cut, for messages

void Fail(const std::string& what) {
    std::fprintf(stderr, "FAILED %s: %s\n", context.c_str(), what.c_str());
    if (++failures > 20) std::exit(1);
}

using Data = std::vector<uint8_t>;

// ---- the model ----------------------------------------------------------------------

struct MFolder {
    std::map<std::string, MFolder> folders;
    std::map<std::string, Data> files;
    bool operator==(const MFolder&) const = default;
};

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        out.push_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    return out;
}

MFolder* At(MFolder& root, const std::string& path) {
    MFolder* f = &root;
    for (const auto& part : Split(path)) {
        auto it = f->folders.find(part);
        if (it == f->folders.end()) return nullptr;
        f = &it->second;
    }
    return f;
}

std::string Join(const std::string& folder, const std::string& name) { return folder.empty() ? name : folder + "/" + name; }

// Splits a path into its folder's path and its name.
void Parts(const std::string& path, std::string& folder, std::string& name) {
    size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- reading a container whole --------------------------------------------------------

bool ReadTree(TCompoundFolder& folder, MFolder& out) {
    for (const auto& r : folder.Children()) {
        if (r->entry.IsFolder()) {
            if (!ReadTree(*folder.OpenChild(r), out.folders[r->entry.name])) return false;
        } else {
            // A stop may leave a size ahead of the chain; what the chain holds is what counts.
            auto s = folder.OpenStream(r, TCompoundMode::Read);
            Data b(size_t(s->Size()));
            int32_t got = b.empty() ? 0 : s->Read(b.data(), int32_t(b.size()));
            b.resize(size_t(std::max(got, 0)));
            out.files[r->entry.name] = std::move(b);
        }
    }
    return true;
}

// Opens the bytes as a container and reads every item; false (with a failure) when that fails.
bool OpenWhole(const Data& bytes, MFolder& out, bool sizesMayLag) {
    auto host = std::make_shared<TCompoundMemoryFile>(bytes);
    try {
        TCompoundStore store(host, "cut.vkd?");
        store.ReadHeader();
        store.CheckHeader();
        auto root = TCompoundFolder::OpenRoot(store);
        if (!ReadTree(*root, out)) return false;
        auto v = VerifyCompound(store);
        for (const auto& p : v.problems)
            if (!sizesMayLag || p.find(" but chain holds ") == std::string::npos) Fail("check: " + p);
        if (!sizesMayLag && v.lostSectors) Fail("lost sectors: " + std::to_string(v.lostSectors));
    } catch (const ECompoundError& e) {
        Fail(std::string("open: ") + e.what());
        return false;
    }
    return true;
}

// ---- the change under test and what a stop in it may leave --------------------------------

enum class Kind { NewFile, NewFolder, Write, Rename, Delete, Move };

struct Change {
    Kind kind;
    std::string folder, name, newName, dest;  // paths of folders, names within them
    Data oldBytes, newBytes;
    bool mayShrink = false;  // a rewrite, or a smaller size
};

// True when `got` holds, byte by byte, `before` or `after`, no longer than the longer of them.
bool OldOrNew(const Data& got, const Data* before, const Data& after) {
    size_t lo = before ? before->size() : 0;
    if (got.size() > std::max(lo, after.size())) return false;
    for (size_t i = 0; i < got.size(); ++i) {
        bool old = before && i < lo && got[i] == (*before)[i];
        bool nu = i < after.size() && got[i] == after[i];
        if (!old && !nu) return false;
    }
    return true;
}

// A folder being moved, file by file as the common item moves it: each file of the tree (`want`)
// lies whole where it was (`from`) or whole where it goes (`to`), the copy on its way a beginning
// of its bytes, and nothing else lies in either.
void CheckMovedTree(const MFolder* from, const MFolder* to, const MFolder& want, const std::string& path) {
    for (const MFolder* side : {from, to}) {
        if (!side) continue;
        for (const auto& [n, b] : side->files)
            if (!want.files.count(n)) Fail("moved folder " + path + " holds another file " + n);
        for (const auto& [n, f] : side->folders)
            if (!want.folders.count(n)) Fail("moved folder " + path + " holds another folder " + n);
    }
    for (const auto& [n, b] : want.files) {
        bool whole = false;
        if (from && from->files.count(n)) {
            whole = from->files.at(n) == b;
            if (!whole) Fail("moved file " + path + "/" + n + " changed where it was");
        }
        if (to && to->files.count(n)) {
            if (!OldOrNew(to->files.at(n), nullptr, b)) Fail("moved file " + path + "/" + n + " holds other bytes where it went");
            whole = whole || to->files.at(n) == b;
        }
        if (!whole) Fail("moved file " + path + "/" + n + " whole nowhere");
    }
    for (const auto& [n, f] : want.folders) {
        const MFolder* a = from && from->folders.count(n) ? &from->folders.at(n) : nullptr;
        const MFolder* b = to && to->folders.count(n) ? &to->folders.at(n) : nullptr;
        CheckMovedTree(a, b, f, path + "/" + n);
    }
}

// Takes the changed item out of the tree read (`got`) and out of the model before the change
// (`want`), after checking it; the rest must then match exactly.
void CheckCut(const Change& c, const MFolder& before, MFolder got) {
    MFolder want = before;
    MFolder* g = At(got, c.folder);
    MFolder* w = At(want, c.folder);
    if (!g) return Fail("folder " + c.folder + " missing");
    switch (c.kind) {
    case Kind::NewFile:
        if (g->files.count(c.name) && !OldOrNew(g->files[c.name], nullptr, c.newBytes)) Fail("new file " + c.name + " holds other bytes");
        g->files.erase(c.name);
        break;
    case Kind::NewFolder:
        if (g->folders.count(c.name) && !(g->folders[c.name] == MFolder{})) Fail("new folder not empty");
        g->folders.erase(c.name);
        break;
    case Kind::Write:
        if (!g->files.count(c.name)) return Fail("written file " + c.name + " missing");
        if (!OldOrNew(g->files[c.name], &c.oldBytes, c.newBytes) || (!c.mayShrink && g->files[c.name].size() < c.oldBytes.size()))
            Fail("written file " + c.name + " holds neither old nor new bytes (" + std::to_string(g->files[c.name].size()) + " bytes, old " +
                 std::to_string(c.oldBytes.size()) + ", new " + std::to_string(c.newBytes.size()) + ")");
        g->files.erase(c.name);
        w->files.erase(c.name);
        break;
    case Kind::Rename: {
        bool isFolder = w->folders.count(c.name) > 0;
        int shown = 0;
        for (const auto& n : {c.name, c.newName}) {
            if (isFolder && g->folders.count(n)) {
                ++shown;
                if (!(g->folders[n] == w->folders[c.name])) Fail("renamed folder " + n + " changed");
                g->folders.erase(n);
            } else if (!isFolder && g->files.count(n)) {
                ++shown;
                if (g->files[n] != w->files[c.name]) Fail("renamed file " + n + " changed");
                g->files.erase(n);
            }
        }
        if (shown != 1) Fail("renamed item shows " + std::to_string(shown) + " times");
        w->folders.erase(c.name);
        w->files.erase(c.name);
        break;
    }
    case Kind::Delete:
        if (g->folders.count(c.name) && !(g->folders[c.name] == w->folders[c.name])) Fail("deleted folder changed");
        if (g->files.count(c.name) && g->files[c.name] != w->files[c.name]) Fail("deleted file changed");
        g->folders.erase(c.name);
        g->files.erase(c.name);
        w->folders.erase(c.name);
        w->files.erase(c.name);
        break;
    case Kind::Move: {
        MFolder* gd = At(got, c.dest);
        if (!gd) return Fail("move target missing");
        if (w->folders.count(c.name)) {
            const MFolder* a = g->folders.count(c.name) ? &g->folders[c.name] : nullptr;
            const MFolder* b = gd->folders.count(c.name) ? &gd->folders[c.name] : nullptr;
            CheckMovedTree(a, b, w->folders[c.name], c.name);
            g->folders.erase(c.name);
            gd->folders.erase(c.name);
            w->folders.erase(c.name);
            break;
        }
        bool whole = false;
        if (g->files.count(c.name)) {
            whole = g->files[c.name] == c.oldBytes;
            if (!whole) Fail("moved file changed where it was");
        }
        if (gd->files.count(c.name)) {
            if (!OldOrNew(gd->files[c.name], nullptr, c.oldBytes)) Fail("moved file holds other bytes where it went");
            whole = whole || gd->files[c.name] == c.oldBytes;
        }
        if (!whole) Fail("moved file whole nowhere");
        g->files.erase(c.name);
        gd->files.erase(c.name);
        w->files.erase(c.name);
        break;
    }
    }
    if (!(got == want)) Fail("an item the change did not touch differs");
}

// ---- the host file, recording every write ---------------------------------------------------

class TRecordingFile : public TCompoundMemoryFile {
public:
    struct Write {
        uint64_t offset;
        Data bytes;
    };
    std::vector<Write> log;
    bool recording = false;
    void WriteAt(uint64_t offset, const void* buffer, size_t count) override {
        if (recording) log.push_back({offset, Data(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + count)});
        TCompoundMemoryFile::WriteAt(offset, buffer, count);
    }
};

void Apply(Data& file, uint64_t offset, const uint8_t* data, size_t count) {
    if (file.size() < offset + count) file.resize(size_t(offset + count));
    std::memcpy(file.data() + offset, data, count);
}

// Replays the change's writes over the file as it was before it, checking each stop.
void CheckEveryStop(const Data& start, const std::vector<TRecordingFile::Write>& log, const Change& c, const MFolder& before,
                    const std::string& where, uint64_t& checked) {
    Data file = start;
    for (size_t k = 0; k < log.size(); ++k) {
        const auto& w = log[k];
        if (k > 0) {
            context = where + " stop before write " + std::to_string(k);
            MFolder got;
            if (OpenWhole(file, got, true)) CheckCut(c, before, std::move(got));
            ++checked;
        }
        for (uint64_t b = (w.offset / 512 + 1) * 512; b < w.offset + w.bytes.size(); b += 512) {
            for (bool tail : {false, true}) {
                Data torn = file;
                if (!tail)
                    Apply(torn, w.offset, w.bytes.data(), size_t(b - w.offset));
                else
                    Apply(torn, b, w.bytes.data() + (b - w.offset), size_t(w.offset + w.bytes.size() - b));
                context = where + " write " + std::to_string(k) + (tail ? " from " : " torn at ") + std::to_string(b);
                MFolder got;
                if (OpenWhole(torn, got, true)) CheckCut(c, before, std::move(got));
                ++checked;
            }
        }
        Apply(file, w.offset, w.bytes.data(), w.bytes.size());
    }
}

// ---- the program's side: changes made through the core, as the items make them ----------------

struct Runner {
    std::mt19937 rng;
    std::shared_ptr<TRecordingFile> host = std::make_shared<TRecordingFile>();
    std::unique_ptr<TCompoundStore> store;
    std::shared_ptr<TCompoundFolder> root;
    std::map<std::string, std::shared_ptr<TCompoundFolder>> open;  // folder objects kept, as items keep them
    MFolder model;
    int counter = 0;

    explicit Runner(uint32_t seed) : rng(seed) {
        store = std::make_unique<TCompoundStore>(host, "cut.vkd?");
        store->CreateNew(Compound::kBrowserFileId, TPasswordField{}, "cut");
        root = TCompoundFolder::OpenRoot(*store);
    }

    int64_t Pick(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); }
    Data Random(size_t n) {
        Data b(n);
        for (auto& x : b) x = uint8_t(rng());
        return b;
    }
    size_t SomeSize() {
        static const int64_t sizes[] = {0, 1, 100, 1023, 1024, 1025, 2048, 3000, 5000, 9000};
        return size_t(Pick(0, 3) == 0 ? Pick(0, 6000) : std::max<int64_t>(0, sizes[Pick(0, 9)] + Pick(-1, 1)));
    }
    // Short names, and long ones whose records cross sector ends.
    std::string NewName() {
        std::string n = "n" + std::to_string(++counter);
        if (Pick(0, 2) == 0) n += " " + std::string(size_t(Pick(100, 250)), char('a' + Pick(0, 25)));
        return n;
    }

    std::shared_ptr<TCompoundFolder> Folder(const std::string& path) {
        if (path.empty()) return root;
        auto it = open.find(path);
        if (it != open.end()) return it->second;
        std::string parent, name;
        Parts(path, parent, name);
        auto p = Folder(parent);
        auto f = p->OpenChild(p->Find(name));
        open[path] = f;
        return f;
    }

    void AllFolders(const MFolder& f, const std::string& path, std::vector<std::string>& out) {
        out.push_back(path);
        for (const auto& [n, sub] : f.folders) AllFolders(sub, Join(path, n), out);
    }
    std::vector<std::string> Folders() {
        std::vector<std::string> out;
        AllFolders(model, "", out);
        return out;
    }
    std::vector<std::pair<std::string, std::string>> Files() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& p : Folders())
            for (const auto& [n, b] : At(model, p)->files) out.emplace_back(p, n);
        return out;
    }

    void Write(TCompoundFolder& f, const std::shared_ptr<TCompoundRecord>& r, const Data& data, bool rewrite, int64_t at) {
        auto s = f.OpenStream(r, rewrite ? TCompoundMode::Rewrite : TCompoundMode::ReadWrite);
        s->Seek(at, TCompoundOrigin::Beginning);
        size_t chunk = size_t(Pick(0, 1) ? 4096 : Pick(300, 3000));
        for (size_t done = 0; done < data.size();) {
            size_t n = std::min(chunk, data.size() - done);
            s->Write(data.data() + done, int32_t(n));
            done += n;
        }
    }

    // Picks a change that can be made now, makes it and returns its description.
    Change Next() {
        auto folders = Folders();
        auto files = Files();
        Change c;
        int op = int(Pick(0, 11));
        if (op <= 2 || files.empty()) {
            c.kind = Kind::NewFile;
            c.folder = folders[size_t(Pick(0, int64_t(folders.size()) - 1))];
            c.name = NewName();
            c.newBytes = Random(SomeSize());
            auto f = Folder(c.folder);
            Write(*f, f->MakeFile(c.name), c.newBytes, true, 0);
            return c;
        }
        if (op == 3 && folders.size() < 8) {
            c.kind = Kind::NewFolder;
            c.folder = folders[size_t(Pick(0, int64_t(folders.size()) - 1))];
            c.name = NewName();
            Folder(c.folder)->MakeFolder(c.name);
            return c;
        }
        auto [fp, fn] = files[size_t(Pick(0, int64_t(files.size()) - 1))];
        if (op <= 6) {
            c.kind = Kind::Write;
            c.folder = fp;
            c.name = fn;
            c.oldBytes = At(model, fp)->files[fn];
            auto f = Folder(fp);
            if (Pick(0, 3) == 0) {  // a new size: zeros added, or the end cut off
                c.newBytes = c.oldBytes;
                c.newBytes.resize(SomeSize(), 0);
                c.mayShrink = true;
                f->OpenStream(f->Find(fn), TCompoundMode::ReadWrite)->SetSize(int64_t(c.newBytes.size()));
                return c;
            }
            bool rewrite = Pick(0, 1) == 0;
            c.mayShrink = rewrite;
            Data data = Random(SomeSize());
            int64_t at = rewrite ? 0 : Pick(0, int64_t(c.oldBytes.size()));
            c.newBytes = rewrite ? Data() : c.oldBytes;
            if (c.newBytes.size() < size_t(at) + data.size()) c.newBytes.resize(size_t(at) + data.size());
            std::copy(data.begin(), data.end(), c.newBytes.begin() + at);
            Write(*f, f->Find(fn), data, rewrite, at);
            return c;
        }
        // The file picked, or now and then a folder.
        c.folder = fp;
        c.name = fn;
        if (op <= 9 && Pick(0, 2) == 0 && folders.size() > 1) Parts(folders[size_t(Pick(1, int64_t(folders.size()) - 1))], c.folder, c.name);
        if (op <= 8) {
            c.kind = Kind::Rename;
            c.newName = NewName();
            auto f = Folder(c.folder);
            f->Rename(f->Find(c.name), c.newName);
            ForgetUnder(Join(c.folder, c.name));
            return c;
        }
        if (op == 9) {
            c.kind = Kind::Delete;
            auto f = Folder(c.folder);
            f->Delete(f->Find(c.name));
            ForgetUnder(Join(c.folder, c.name));
            return c;
        }
        if (Pick(0, 2) == 0 && folders.size() > 2) {
            // A folder goes into another that is not inside it and holds no item of its name.
            std::string path = folders[size_t(Pick(1, int64_t(folders.size()) - 1))];
            Parts(path, c.folder, c.name);
            std::vector<std::string> targets;
            for (const auto& p : folders)
                if (p != c.folder && p != path && p.rfind(path + "/", 0) != 0 && !At(model, p)->folders.count(c.name) &&
                    !At(model, p)->files.count(c.name))
                    targets.push_back(p);
            if (!targets.empty()) {
                c.kind = Kind::Move;
                c.dest = targets[size_t(Pick(0, int64_t(targets.size()) - 1))];
                MoveFolder(Folder(c.folder), c.name, Folder(c.dest), *At(model, path));
                ForgetUnder(path);
                return c;
            }
        }
        // A move copies the file into the other folder, then deletes it where it was.
        c.kind = Kind::Move;
        c.folder = fp;
        c.name = fn;
        c.oldBytes = At(model, fp)->files[fn];
        std::vector<std::string> targets;
        for (const auto& p : folders)
            if (p != fp && !At(model, p)->files.count(fn)) targets.push_back(p);
        if (targets.empty()) {
            c.kind = Kind::Delete;
            auto f = Folder(fp);
            f->Delete(f->Find(fn));
            return c;
        }
        c.dest = targets[size_t(Pick(0, int64_t(targets.size()) - 1))];
        auto from = Folder(fp);
        auto to = Folder(c.dest);
        Write(*to, to->MakeFile(fn), c.oldBytes, true, 0);
        from->Delete(from->Find(fn));
        return c;
    }

    // As the common item moves a folder: the folder made where it goes, each file copied and then
    // deleted, each sub-folder moved the same way, and the emptied folder deleted.
    void MoveFolder(const std::shared_ptr<TCompoundFolder>& from, const std::string& name,
                    const std::shared_ptr<TCompoundFolder>& to, const MFolder& tree) {
        auto source = from->OpenChild(from->Find(name));
        auto target = to->OpenChild(to->MakeFolder(name));
        for (const auto& [n, b] : tree.files) {
            Write(*target, target->MakeFile(n), b, true, 0);
            source->Delete(source->Find(n));
        }
        for (const auto& [n, sub] : tree.folders) MoveFolder(source, n, target, sub);
        from->Delete(from->Find(name));
    }

    void ForgetUnder(const std::string& path) {
        for (auto it = open.begin(); it != open.end();)
            it = it->first == path || it->first.rfind(path + "/", 0) == 0 ? open.erase(it) : std::next(it);
    }

    void Apply(const Change& c) {
        MFolder* f = At(model, c.folder);
        switch (c.kind) {
        case Kind::NewFile:
        case Kind::Write: f->files[c.name] = c.newBytes; break;
        case Kind::NewFolder: f->folders[c.name]; break;
        case Kind::Rename:
            if (f->folders.count(c.name)) {
                f->folders[c.newName] = std::move(f->folders[c.name]);
                f->folders.erase(c.name);
            } else {
                f->files[c.newName] = std::move(f->files[c.name]);
                f->files.erase(c.name);
            }
            break;
        case Kind::Delete:
            f->folders.erase(c.name);
            f->files.erase(c.name);
            break;
        case Kind::Move:
            if (f->folders.count(c.name)) {
                At(model, c.dest)->folders[c.name] = f->folders[c.name];
                f->folders.erase(c.name);
                break;
            }
            At(model, c.dest)->files[c.name] = c.oldBytes;
            f->files.erase(c.name);
            break;
        }
    }
};

const char* kKindNames[] = {"new file", "new folder", "write", "rename", "delete", "move"};
uint64_t kindCount[6] = {};
uint64_t folderMoves = 0;

uint64_t RunSeed(uint32_t seed, int steps) {
    Runner run(seed);
    uint64_t checked = 0;
    for (int step = 0; step < steps; ++step) {
        Data start = run.host->Bytes();
        MFolder before = run.model;
        run.host->log.clear();
        run.host->recording = true;
        Change c;
        try {
            c = run.Next();
        } catch (const ECompoundError& e) {
            context = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            Fail(std::string("change raised: ") + e.what());
            return checked;
        }
        run.host->recording = false;
        ++kindCount[int(c.kind)];
        if (c.kind == Kind::Move && At(run.model, c.folder)->folders.count(c.name)) ++folderMoves;
        run.Apply(c);
        std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " (" + kKindNames[int(c.kind)] + " " +
                            Join(c.folder, c.name.substr(0, 12)) + ")";
        CheckEveryStop(start, run.host->log, c, before, where, checked);
        // Done: the container shows the model exactly, in memory and when opened again.
        context = where + " done";
        MFolder got;
        if (ReadTree(*run.root, got) && !(got == run.model)) Fail("the container differs from the model");
        MFolder again;
        if (OpenWhole(run.host->Bytes(), again, false) && !(again == run.model)) Fail("the container opened again differs from the model");
        if (run.Pick(0, 9) == 0) run.open.clear();  // folders read again from the file
    }
    return checked;
}

// ---- the fixture written by an earlier build -----------------------------------------------

Data FixturePattern(size_t n, uint32_t seed) {
    Data v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = uint8_t(seed >> 16);
    }
    return v;
}

void CheckFixture() {
    context = "fixture";
    std::ifstream in(GLIMMORA_CONTAINER_FIXTURES "/earlier.vkd", std::ios::binary);
    Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return Fail("earlier.vkd not read");
    MFolder want;
    auto& trips = want.folders["Trips"];
    trips.files["beach.jpg"] = FixturePattern(3000, 1);
    trips.files["empty.bin"] = {};
    trips.folders["2019"].files["long " + std::string(200, 'n') + ".png"] = FixturePattern(1024, 3);
    for (int i = 1; i < 6; ++i)
        if (i != 2) want.files["file" + std::to_string(i) + ".dat"] = FixturePattern(size_t(700 * i + 1), uint32_t(10 + i));
    want.files["renamed.dat"] = FixturePattern(1, 10);
    want.files["big.bin"] = FixturePattern(9000, 30);
    MFolder got;
    if (OpenWhole(bytes, got, false) && !(got == want)) Fail("earlier.vkd reads back differently");
    // And it takes changes as any other.
    auto host = std::make_shared<TCompoundMemoryFile>(bytes);
    TCompoundStore store(host, "earlier.vkd?");
    store.ReadHeader();
    store.CheckHeader();
    auto root = TCompoundFolder::OpenRoot(store);
    root->Rename(root->Find("big.bin"), "bigger.bin");
    root->Delete(root->Find("Trips"));
    auto f = root->OpenStream(root->MakeFile("new.bin"), TCompoundMode::Rewrite);
    f->Write(bytes.data(), 5000);
    f.reset();
    auto v = VerifyCompound(store);
    if (!v.Sound() || v.lostSectors) Fail("earlier.vkd unsound after changes");
}

}  // namespace

int main() {
    CheckFixture();
    uint32_t seeds = std::getenv("CUT_SEEDS") ? uint32_t(std::atoi(std::getenv("CUT_SEEDS"))) : 20u;
    int steps = std::getenv("CUT_STEPS") ? std::atoi(std::getenv("CUT_STEPS")) : 50;
    uint64_t checked = 0;
    for (uint32_t seed = 1; seed <= seeds; ++seed) checked += RunSeed(seed, steps);
    std::fprintf(stderr, "container cut test: %llu interrupted states checked, %d failures; changes:", (unsigned long long)checked, failures);
    for (int k = 0; k < 6; ++k) std::fprintf(stderr, " %s %llu,", kKindNames[k], (unsigned long long)kindCount[k]);
    std::fprintf(stderr, " of which folder moves %llu\n", (unsigned long long)folderMoves);
    return failures == 0 ? 0 : 1;
}
