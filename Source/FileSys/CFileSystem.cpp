/*
 * Opens or creates one container file through a TCompoundStore and presents it as a mountable file
 * system whose root is a TCFSItem over the store's root record. Create gives each instance the
 * next run-time id, then runs CreateNew or OpenExisting, and only after that joins the mount
 * chain; any failure on that path calls Close. OpenExisting settles old versions and unclean
 * shutdowns through the installed hooks, then checks the file id and password before the header is
 * marked mounted. Paths of the form container path, "?\", inner path are stripped by OwnsPath and
 * resolved by Walk. The remaining methods pass sector, entry and lock requests to the store for
 * the items and streams.
 */
#include "FileSys/CFileSystem.h"

#include <atomic>
#include <cstring>

#include "FileSys/CFSItem.h"
#include "FileSys/CompoundPassword.h"
#include "FileSys/CompoundWinFile.h"
#include "FileSys/FileSystem.h"

using namespace Compound;

namespace {

// Run-time ids: 0 is the disk; each container gets the next number, never reused in a run.
std::atomic<int32_t> g_lastRuntimeId{0};

// Counts the u16 size field plus the u32 handle; MakeIdList adds two zero bytes after them, so a
// whole list is 8 bytes.
constexpr uint16_t kIdSize = 6;

}  // namespace

void AcquireCompoundFileSystem() {}
void ReleaseCompoundFileSystem() {}

// A function-local static, so the hooks exist on first use whatever the static start-up order, and
// every open reads the same instance.
TCompoundOpenHooks& CompoundOpenHooks() {
    static TCompoundOpenHooks hooks;
    return hooks;
}

TCFileSystem::TCFileSystem(std::string fileName, int32_t runtimeId)
    : fileName_(std::move(fileName)), name_(fileName_ + "?"), runtimeId_(runtimeId) {
    // This is the reference that selfHeld_ tracks and Close releases once; without Close the
    // object is never freed.
    AddRef();  // held until Close
}

TCFileSystem::~TCFileSystem() {
    // Exceptions are swallowed because a destructor must not throw.
    try {
        if (root_) root_->Close();
    } catch (...) {
    }
    root_.Reset();
    // The store clears the mounted flag only when this object set it.
}

TRef<TCFileSystem> TCFileSystem::Create(const std::string& fileName, const std::string& password, uint32_t fileId,
                                        bool openExisting, bool mount, int32_t* runtimeId) {
    // The number is taken before the open, so a failed open still uses it up and ids stay unique
    // within the run.
    int32_t id = ++g_lastRuntimeId;
    if (runtimeId) *runtimeId = id;
    TRef<TCFileSystem> fs(new TCFileSystem(fileName, id));
    try {
        if (openExisting)
            fs->OpenExisting(password, fileId);
        else
            fs->CreateNew(password, fileId);
    } catch (...) {
        // Close drops the constructor's self-reference, so `fs` is the last holder and frees the
        // object as the exception leaves.
        fs->Close();
        throw;
    }
    if (mount) {
        try {
            if (TFileSystem* chain = FileSystem()) chain->Mount(fs.Get());
        } catch (...) {
            fs->Close();
            throw;
        }
    }
    return fs;
}

void TCFileSystem::CreateNew(const std::string& password, uint32_t fileId) {
    TPasswordField field = MakePasswordField(password);
    // CreateAlways: an existing file of that name is replaced.
    auto host = std::make_shared<TCompoundWinFile>(fileName_, TCompoundWinFile::TOpen::CreateAlways);
    store_ = std::make_unique<TCompoundStore>(host, name_);
    CfsCall(TCfsAction::General, [&] {
        store_->CreateNew(fileId, field, CompoundRootName(fileName_));
        store_->Mount();
    });
    // The root item has no parent and no holding folder; rootFolder_ keeps the root's records
    // loaded for as long as the container is open.
    rootFolder_ = CfsCall(TCfsAction::General, [&] { return TCompoundFolder::OpenRoot(*store_); });
    root_ = new TCFSItem(this, nullptr, nullptr, store_->Root());
}

// Opens the host file and reads the header; nothing is written.
void TCFileSystem::LoadStore() {
    // The previous store is released before a new host opens the same file.
    store_.reset();
    auto host = std::make_shared<TCompoundWinFile>(fileName_, TCompoundWinFile::TOpen::Existing);
    store_ = std::make_unique<TCompoundStore>(host, name_);
    try {
        store_->ReadHeader();
    } catch (const ECompoundError&) {
        throw EFOpenError("Invalid File Format");  // too short to be a container
    }
}

void TCFileSystem::OpenExisting(const std::string& password, uint32_t fileId) {
    if (!FileExists(fileName_)) throw EFOpenError("Unable to Open" + fileName_);
    const TCompoundOpenHooks& hooks = CompoundOpenHooks();
    auto scan = [&] {
        // The store is dropped before the hook runs so the scan has the file to itself; LoadStore
        // then reads the repaired header again.
        store_.reset();  // the scan needs the file to itself
        if (!hooks.scan) throw EFSysError("This stealth drive was not properly shut down.");
        if (!hooks.scan(fileName_)) throw EAbort("");
        LoadStore();
    };
    LoadStore();
    bool updateOnly = false;
    uint32_t version = store_->Header().version;
    if (version == kVersion2 || version == kVersion3) {
        // Without the hook the answer is 2, so version 2 and 3 files are refused rather than
        // changed silently. Answer 6 scans, 1 updates in place below, and any other answer goes
        // on.
        int answer = hooks.askUpdateVersion ? hooks.askUpdateVersion() : 2;
        if (answer == 2) throw EAbort("");
        if (answer == 6) {
            scan();
            version = store_->Header().version;
        } else if (answer == 1) {
            updateOnly = true;
            // This change is made in memory only; it means the not-shut-down question below is
            // skipped for version 2 files.
            if (version == kVersion2) store_->Header().mounted = 0;
        }
    } else if (version != kVersion) {
        throw EFOpenError("Invalid File Format");
    }
    CfsCall(TCfsAction::General, [&] { store_->CheckHeader(); });
    if (store_->Header().mounted) {
        // Without a dialog the scan is the only safe way on; without a scan the open is refused.
        int answer = hooks.askNotShutDown ? hooks.askNotShutDown() : 6;
        if (answer == 2) throw EAbort("");
        if (answer == 6) {
            scan();
            // A scan writes a sound header; it is read and checked again all the same.
            if (store_->Header().version != kVersion && store_->Header().version != kVersion3 &&
                store_->Header().version != kVersion2)
                throw EFOpenError("Invalid File Format");
            CfsCall(TCfsAction::General, [&] { store_->CheckHeader(); });
        }
    }
    // The file id is checked before the password. Both checks, like everything above them, come
    // before any write.
    if (store_->Header().fileId != fileId) throw EFOpenError("Invalid File ID");
    if (MakePasswordField(password) != store_->Header().password) throw EFSysInvalidPassword("Invalid Password.");
    // The root's records are read before anything is written.
    rootFolder_ = CfsCall(TCfsAction::General, [&] { return TCompoundFolder::OpenRoot(*store_); });
    // The root is held in a local and stored in root_ only after Mount succeeds, so on failure
    // root_ stays empty and Close has no root to close.
    TRef<IFSItem> root(new TCFSItem(this, nullptr, nullptr, store_->Root()));
    CfsCall(TCfsAction::General, [&] {
        if (updateOnly) {
            // Older versions left freed sectors unstamped.
            store_->StampFreeList();
            store_->Header().version = kVersion;
        }
        store_->Mount();
    });
    root_ = root;
}

// ---- IFileSystem --------------------------------------------------------------------

TRef<IFileSystem> TCFileSystem::GetNext() { return next_; }
void TCFileSystem::SetNext(IFileSystem* next) { next_ = next; }
TRef<IFSItem> TCFileSystem::GetRoot() { return root_; }

void TCFileSystem::Close() {
    // Keeps the object alive until the end, because the Release below may drop the last reference.
    TRef<TCFileSystem> keep(this);
    if (root_) {
        // Items are closed before the store, while their streams can still reach it.
        root_->Close();
        root_.Reset();
    }
    rootFolder_.reset();
    next_.Reset();
    if (store_) {
        try {
            store_->Close();  // mounted flag 0, host file closed
        } catch (...) {
        }
    }
    // selfHeld_ makes a second Close leave the reference count alone.
    if (selfHeld_) {
        selfHeld_ = false;
        Release();
    }
}

bool TCFileSystem::OwnsPath(std::string& path) {
    // For example, "C:\a.sd?\Docs\x.txt" becomes "Docs\x.txt", and "C:\a.sd?\\Docs" loses its
    // extra backslash as well. "C:\a.sd?" alone is refused because it is shorter than name_ plus
    // one.
    if (path.size() < name_.size() + 1 || !StartsText(name_, path) || path[name_.size()] != '\\') return false;
    std::string inner = path.substr(name_.size() + 1);
    if (!inner.empty() && inner[0] == '\\') inner.erase(0, 1);
    path = std::move(inner);
    return true;
}

// Follows the inner path from the root: folders first at every step, files only for the last
// part. On failure `path` holds the rest from the part that failed and `item` the last folder.
void TCFileSystem::Walk(std::string& path, TRef<IFSItem>& item, bool& found) {
    item = root_;
    if (!item) throw EFSysError("The stealth drive \"" + name_ + "\" is closed.");
    found = true;
    std::string rest = path;
    // An empty path stops at once with the root and found true.
    while (found && !rest.empty()) {
        size_t slash = rest.find('\\');
        std::string part = rest.substr(0, slash);
        std::string after = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        item->LoadFolders();
        TRef<IFSItem> next;
        // Folders are searched first, so where a folder and a file share a name, the folder wins.
        for (const auto& e : item->GetFolders().Snapshot())
            if (SameText(e.item->GetName(), part)) {
                next = e.item;
                break;
            }
        // A file name in the middle of a path never matches, because only the last part is looked
        // up among files.
        if (!next && after.empty()) {
            item->LoadFiles();
            for (const auto& e : item->GetFiles().Snapshot())
                if (SameText(e.item->GetName(), part)) {
                    next = e.item;
                    break;
                }
        }
        if (next) {
            item = next;
            rest = after;
        } else {
            found = false;
        }
    }
    // For "Docs\x.txt" with no "Docs", `path` keeps "Docs\x.txt" and `item` is the root.
    path = rest;
}

TRef<IFSItem> TCFileSystem::FindItem(const std::string& path) {
    std::string rest = path;
    TRef<IFSItem> item;
    bool found;
    Walk(rest, item, found);
    if (!found) throw EFSysInvalidPath(FormatFSysMessage("Invalid Path Name \"%s\"", path));
    return item;
}

std::unique_ptr<TStream> TCFileSystem::OpenFile(const std::string& path, TFSOpenMode mode) {
    std::string rest = path;
    TRef<IFSItem> item;
    bool found;
    Walk(rest, item, found);
    if (found) return item->OpenStream(mode);
    // The rest has no backslash only when the last part alone was missing. `item` is then its
    // folder: "Docs\new.txt" with "Docs" present creates "new.txt" in "Docs".
    if (rest.find('\\') == std::string::npos && mode == omCreate) return item->CreateFile(rest);
    throw EFOpenError(FormatFSysMessage("Unable to find \"%s\" to open.", path));
}

void TCFileSystem::DeleteItems(std::vector<std::string>& paths, bool toRecycleBin) {
    // What is done leaves the list; what failed stays in it.
    for (size_t i = 0; i < paths.size();) {
        try {
            std::string inner = paths[i];
            // Both full and inner paths are accepted: OwnsPath strips a full path, and any other
            // path is used as it stands.
            if (!OwnsPath(inner)) inner = paths[i];
            FindItem(inner)->Delete(toRecycleBin);
            // `i` is not advanced after an erase, because the next path has moved into slot i.
            paths.erase(paths.begin() + static_cast<long>(i));
        } catch (const Exception&) {
            // Only Exception is caught; any other error leaves the list part-trimmed and
            // propagates.
            ++i;
        }
    }
}

// ---- item-ID lists ---------------------------------------------------------------------

std::vector<uint8_t> TCFileSystem::MakeIdList(const std::shared_ptr<TCompoundRecord>& record) {
    std::vector<uint8_t> list(kIdSize + 2, 0);
    uint16_t size = kIdSize;
    std::memcpy(list.data(), &size, 2);
    PutU32(list.data() + 2, store_->HandleOf(record));
    return list;
}

std::shared_ptr<TCompoundRecord> TCFileSystem::RecordOfList(const uint8_t* list) {
    // A missing list, a closed container or a list of any other size resolves to nullptr.
    if (!list || !store_) return nullptr;
    uint16_t size;
    std::memcpy(&size, list, 2);
    if (size != kIdSize) return nullptr;
    return store_->RecordOf(GetU32(list + 2));
}

std::string TCFileSystem::GetIdListName(IRefCounted* context, const uint8_t* list, bool inFolder) {
    auto record = RecordOfList(list);
    std::string name;
    // An unresolved list gives an empty name.
    if (record) {
        TCompoundStore::Lock lock(store_->Mutex());
        name = record->entry.name;
    }
    if (inFolder) return name;
    auto* folder = dynamic_cast<IFSItem*>(context);
    if (!folder) return name_ + "\\";  // the root: the container's path, "?\"
    return IncludeTrailingBackslash(folder->GetFullPath()) + name;
}

int TCFileSystem::CompareIds(IRefCounted*, const uint8_t* a, const uint8_t* b) {
    auto x = RecordOfList(a), y = RecordOfList(b);
    // Unresolved lists sort before resolved ones; two unresolved lists compare equal.
    if (!x || !y) return x ? 1 : (y ? -1 : 0);
    TCompoundStore::Lock lock(store_->Mutex());
    // Folders sort before files, and names are compared only within the same kind.
    if (x->entry.IsFolder() != y->entry.IsFolder()) return x->entry.IsFolder() ? -1 : 1;
    return CompareCompoundNames(x->entry.name, y->entry.name);
}

// `a`, its terminator included, against the start of `b`: equal lists match, a shorter list
// never matches a longer one (its terminator meets the next ID). A search down the tree gives
// the first record of its list alone.
bool TCFileSystem::IsPrefix(IRefCounted*, const uint8_t* a, const uint8_t* b) {
    uint32_t sa = IdListSize(a), sb = IdListSize(b);
    // An empty list is the prefix of nothing.
    if (sa == 0 || sa > sb) return false;
    return std::memcmp(a, b, sa) == 0;
}

// ---- password ---------------------------------------------------------------------------

void TCFileSystem::SetPassword(const std::string& password) {
    TPasswordField field = MakePasswordField(password);
    CfsCall(TCfsAction::General, [&] { store_->SetPasswordField(field); });
}

bool TCFileSystem::CheckPassword(const std::string& password) {
    TPasswordField field = MakePasswordField(password);
    // The comparison is made under the store's mutex and, unlike the writes, outside CfsCall.
    TCompoundStore::Lock lock(store_->Mutex());
    return field == store_->Header().password;
}

uint32_t TCFileSystem::GetTotalSectors() { return store_->TotalSectors(); }

// ---- sectors, entries and the lock, for the items and streams ----------------------------

uint32_t TCFileSystem::AllocSector() {
    // Each store call below runs inside CfsCall, as every store write in this file does.
    return CfsCall(TCfsAction::General, [&] { return store_->AllocSector(); });
}

void TCFileSystem::FreeChain(uint32_t first) {
    CfsCall(TCfsAction::General, [&] { store_->FreeChain(first); });
}

void TCFileSystem::AppendSector(uint32_t& current, uint32_t& sequence, TCompoundSectorHeader& header) {
    CfsCall(TCfsAction::General, [&] { store_->AppendSector(current, sequence, header); });
}

void TCFileSystem::NewFolderEntry(std::string_view name, TCompoundEntry& entry) {
    CfsCall(TCfsAction::General, [&] { store_->NewFolderEntry(name, entry); });
}

void TCFileSystem::NewFileEntry(std::string_view name, TCompoundEntry& entry) {
    CfsCall(TCfsAction::General, [&] { store_->NewFileEntry(name, entry); });
}

ICompoundHostFile& TCFileSystem::GetStream() { return store_->GetStream(); }

void TCFileSystem::Lock() {
    // Only the acquire goes through CfsCall. Callers must pair each Lock with one Unlock on the
    // same thread.
    CfsCall(TCfsAction::General, [&] { store_->Mutex().lock(); });
}

void TCFileSystem::Unlock() { store_->Mutex().unlock(); }
