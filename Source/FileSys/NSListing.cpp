// Listing a disk folder: the shell's enumeration merged into the item's child lists.
//
// A disk folder whose files are not loaded yet is enumerated once for its folders and files
// together: listing the folders and then the files (as the file list does) then costs one pass
// over the folder instead of two. The file records wait for the next LoadFiles of the same
// folder, which takes them only while they still tell the folder as it is: on the same thread,
// within two seconds, with no entry of the folder added, removed or renamed since (its
// last-write time unchanged) and no change made through this program. A refresh always asks
// the shell again.
#include <algorithm>
#include <map>
#include <mutex>

#include "FileSys/ListingMerge.h"
#include "FileSys/NSFileSystem.h"
#include "FileSys/NSInternal.h"
#include "Platform/Barrier.h"
#include "Platform/Clock.h"

namespace nsfs {

// One record of a listing, with its names and key.
struct Listed {
    std::string key;
    std::string display;
    std::string parsing;    // the full parsing name, or the file name alone when `onDisk`
    std::wstring diskName;  // the file name the record carries, when `onDisk`
    bool onDisk = false;    // a file of a disk folder named by its record: size and times come from the disk
    bool hasData = false;
    bool plainFolder = false;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    shell::TPidl pidl;
};

namespace {

// Hidden files, and those hidden and system at once, which the shell leaves out of a listing
// asked with SHCONTF_INCLUDEHIDDEN alone: a folder moved with a file left out would lose it.
constexpr SHCONTF kHidden = SHCONTF_INCLUDEHIDDEN | SHCONTF_INCLUDESUPERHIDDEN;
// Whether the sizes and times of a folder's files are read in one pass over the folder (on a
// thread of its own) rather than file by file: for many files, and more files than folders (the
// pass reads those too).
bool WholeFolderFor(size_t files, size_t folders) { return files >= 128 && files >= folders; }
constexpr uint32_t kAheadLifetime = 2000;  // milliseconds

// The display name, full parsing name and key of a record, from the shell.
void AskNames(IShellFolder* folder, Listed& e) {
    auto bytes = reinterpret_cast<const uint8_t*>(e.pidl.Get());
    e.display = shell::DisplayName(folder, bytes, SHGDN_INFOLDER);
    e.parsing = shell::DisplayName(folder, bytes, SHGDN_FORPARSING);
    e.key = TFSItem::FileNameOf(e.display, e.parsing);
}

// A sub-folder record. Virtual folders (control panel, printers) are not shown. A sub-folder of
// a disk folder that nothing customises (see TNSFSItem::IsPlainFolder) shows its own name: the
// record's data give name and attributes without asking the shell for names.
void TakeFolder(IShellFolder* folder, Found& f, bool diskFolder, std::vector<Listed>& out) {
    if (f.refused || !(f.attrs & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR))) return;
    bool onDisk = (f.attrs & SFGAO_FILESYSTEM) && diskFolder;
    if (onDisk && !f.hasFind) ReadFindData(folder, f);
    out.emplace_back();
    Listed& e = out.back();
    e.pidl = std::move(f.pidl);
    if (onDisk) {
        if (f.hasFind && (f.fileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(f.fileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT))) {
            e.parsing = e.display = e.key = WideToUtf8(f.name);
            e.plainFolder = true;
            return;
        }
    }
    AskNames(folder, e);
}

// A file record; folders that an enumeration of files lets through are dropped. A file of a disk
// folder is keyed by the file name its record carries; its display name, costly to ask for,
// waits until an item is made for it, so a second listing asks for none.
void TakeFile(IShellFolder* folder, Found& f, bool diskFolder, std::vector<Listed>& out) {
    if (f.refused || (f.attrs & SFGAO_FOLDER)) return;
    bool onDisk = (f.attrs & SFGAO_FILESYSTEM) && diskFolder;
    if (onDisk && !f.hasFind) ReadFindData(folder, f);
    out.emplace_back();
    Listed& e = out.back();
    e.pidl = std::move(f.pidl);
    if (onDisk) {
        if (f.hasFind) {
            e.diskName = std::move(f.name);
            e.key = e.parsing = WideToUtf8(e.diskName);
            e.onDisk = true;
            return;
        }
    }
    AskNames(folder, e);
}

// The folders (or the files) of one enumeration of their own.
void ListOne(IShellFolder* folder, bool folders, bool diskFolder, std::vector<Listed>& out) {
    std::vector<Found> found = Enumerate(folder, (folders ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS) | kHidden);
    std::vector<Found*> all;
    all.reserve(found.size());
    for (Found& f : found) all.push_back(&f);
    AskAttributesInBatches(folder, all, folders ? (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR) : (SFGAO_FOLDER | SFGAO_FILESYSTEM));
    out.reserve(found.size());
    for (Found& f : found) {
        if (folders)
            TakeFolder(folder, f, diskFolder, out);
        else
            TakeFile(folder, f, diskFolder, out);
    }
}

// The folders and files of a disk folder from one enumeration, told apart by what their records
// carry: a directory the shell treats as a folder is listed with the folders, any other entry
// the shell does not treat as a folder with the files. False when a record leaves open which of
// the two enumerations would list it (a file the shell opens as a folder, such as an archive):
// the folders are then enumerated on their own.
bool ListBoth(IShellFolder* folder, std::vector<Listed>& folders, std::vector<Listed>& files) {
    std::vector<Found> found = Enumerate(folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | kHidden);
    std::vector<Found*> dirs, others;
    for (Found& f : found) {
        ReadFindData(folder, f);
        if (!f.hasFind) return false;
        (f.fileAttributes & FILE_ATTRIBUTE_DIRECTORY ? dirs : others).push_back(&f);
    }
    // Directories mostly share all three attributes: one question per batch. Files differ from
    // each other in SFGAO_FOLDER alone.
    AskAttributesInBatches(folder, dirs, SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR);
    AskAttributesInBatches(folder, others, SFGAO_FOLDER | SFGAO_FILESYSTEM);
    for (Found* f : dirs)
        if (!f->refused && !(f->attrs & SFGAO_FOLDER)) return false;
    for (Found* f : others)
        if (!f->refused && (f->attrs & SFGAO_FOLDER)) return false;
    folders.reserve(dirs.size());
    for (Found* f : dirs) TakeFolder(folder, *f, true, folders);
    files.reserve(others.size());
    for (Found* f : others) TakeFile(folder, *f, true, files);
    return true;
}

// Sizes and times of the files named by their records, read from the disk by those names, from
// `whole` when given. A file the disk no longer knows by its name keeps none; its parsing name
// becomes its full path, as the shell would give it.
void ReadFileData(const std::string& folderPath, std::vector<Listed>& files, TFolderData* whole) {
    std::string prefix = IncludeTrailingBackslash(folderPath);
    for (Listed& e : files) {
        if (!e.onDisk) continue;
        if (const WIN32_FILE_ATTRIBUTE_DATA* d = whole ? whole->Find(e.diskName) : nullptr) {
            e.data = *d;
            e.hasData = true;
        } else if (ReadAttributes(prefix + e.parsing, e.data)) {
            e.hasData = true;
        } else {
            e.parsing = prefix + e.parsing;
        }
    }
}

const std::string& KeyOf(const Listed* e) { return e->key; }

std::vector<Listed*> SortedByKey(std::vector<Listed>& fresh) {
    std::vector<Listed*> sorted(fresh.size());
    for (size_t k = 0; k < fresh.size(); ++k) sorted[k] = &fresh[k];
    listing::SortByKey(sorted, KeyOf);
    return sorted;
}

// Items made for a listing but not added yet: closed (without a word to anyone, as they are in
// no list) when the listing stops half-way.
struct MadeItems {
    std::vector<TRef<TNSFSItem>> items;
    size_t added = 0;
    ~MadeItems() {
        for (size_t k = added; k < items.size(); ++k) Guarded([&] { items[k]->Close(); });
    }
};

// ---- file records fetched ahead ---------------------------------------------------

struct FilesAhead {
    const void* folder = nullptr;
    DWORD thread = 0;
    FILETIME stamp{};
    uint32_t tick = 0;
    std::vector<Listed> files;
};

// One folder's records at most: a folder tree opening folder after folder keeps no more.
std::mutex g_aheadLock;
std::unique_ptr<FilesAhead> g_ahead;

void StoreFilesAhead(const void* folder, const FILETIME& stamp, std::vector<Listed>&& files) {
    auto ahead = std::make_unique<FilesAhead>();
    ahead->folder = folder;
    ahead->thread = GetCurrentThreadId();
    ahead->stamp = stamp;
    ahead->tick = TickCount();
    ahead->files = std::move(files);
    std::lock_guard<std::mutex> lock(g_aheadLock);
    std::swap(g_ahead, ahead);  // the records held before go when `ahead` does, after the lock
}

bool TakeFilesAhead(const void* folder, const FILETIME& stamp, std::vector<Listed>& out) {
    std::unique_ptr<FilesAhead> ahead;
    {
        std::lock_guard<std::mutex> lock(g_aheadLock);
        if (g_ahead && (g_ahead->folder == folder || TickCount() - g_ahead->tick > kAheadLifetime)) ahead = std::move(g_ahead);
    }
    if (!ahead || ahead->folder != folder || ahead->thread != GetCurrentThreadId() ||
        TickCount() - ahead->tick > kAheadLifetime || CompareFileTime(&ahead->stamp, &stamp) != 0)
        return false;
    out = std::move(ahead->files);
    return true;
}

// Display names of the files of one listing. Whether the shell shows a file's extension depends
// on the extension alone, so the shell is asked once per extension and its answer (the whole
// file name, or the name without the extension) taken for the others; asking per file costs
// about a tenth of a millisecond under Wine. A folder with a desktop.ini may give its files
// names of their own: there every file is asked for.
class DisplayNames {
public:
    explicit DisplayNames(const std::vector<Listed>& listing) {
        for (const Listed& e : listing)
            if (SameText(e.key, "desktop.ini")) perFile_ = true;
    }
    std::string DisplayName(IShellFolder* folder, const uint8_t* record, const std::string& fileName) {
        if (perFile_) return shell::DisplayName(folder, record, SHGDN_INFOLDER);
        std::string ext = ExtractFileExt(fileName);
        size_t stemLength = fileName.size() - ext.size();
        const Mode* mode = ModeOf(ext);
        if (mode && *mode == Mode::whole) return fileName;
        if (mode && *mode == Mode::stem) return fileName.substr(0, stemLength);
        std::string shown = shell::DisplayName(folder, record, SHGDN_INFOLDER);
        if (!mode) {
            Mode learnt = Mode::ask;
            if (shown == fileName)
                learnt = Mode::whole;
            else if (!ext.empty() && stemLength > 0 && shown.compare(0, std::string::npos, fileName, 0, stemLength) == 0)
                learnt = Mode::stem;
            modes_[UpperCase(ext)] = learnt;
        }
        return shown;
    }

private:
    enum class Mode { whole, stem, ask };
    // Files of one folder mostly share a few extensions: the last one is compared first.
    const Mode* ModeOf(const std::string& ext) {
        if (last_ && ext == lastExt_) return last_;
        auto it = modes_.find(UpperCase(ext));
        if (it == modes_.end()) return nullptr;
        lastExt_ = ext;
        last_ = &it->second;
        return last_;
    }
    bool perFile_ = false;
    std::map<std::string, Mode> modes_;
    std::string lastExt_;
    const Mode* last_ = nullptr;
};

}  // namespace

void ForgetFilesAhead(const void* folder) {
    std::unique_ptr<FilesAhead> gone;
    std::lock_guard<std::mutex> lock(g_aheadLock);
    if (g_ahead && (!folder || g_ahead->folder == folder)) std::swap(gone, g_ahead);
}

}  // namespace nsfs

// ---- loading children ---------------------------------------------------------

std::string TNSFSItem::DiskFolderPath(WIN32_FILE_ATTRIBUTE_DATA& stamp) {
    if (!parent_) return std::string();
    std::string path = GetFullPath();
    if (path.empty() || !nsfs::ReadAttributes(path, stamp)) return std::string();
    return path;
}

void TNSFSItem::ListFolders(bool lookAhead) {
    IShellFolder* folder = shell::FolderOf(folderHandle_.Get());
    if (!folder) return;
    // Read before the enumeration: an entry changed while it runs changes the stamp too.
    WIN32_FILE_ATTRIBUTE_DATA stamp{};
    std::string folderPath = DiskFolderPath(stamp);
    std::vector<nsfs::Listed> folders, files;
    if (lookAhead && !folderPath.empty() && nsfs::ListBoth(folder, folders, files)) {
        nsfs::StoreFilesAhead(this, stamp.ftLastWriteTime, std::move(files));
    } else {
        folders.clear();
        nsfs::ListOne(folder, true, !folderPath.empty(), folders);
    }
    MergeFolders(folder, folders);
}

void TNSFSItem::LoadFolders() {
    if (foldersLoaded_ || !folderHandle_) return;
    ListFolders(!filesLoaded_);
    foldersLoaded_ = true;
}

void TNSFSItem::RefreshFolders() {
    foldersLoaded_ = false;
    if (!folderHandle_) return;
    ListFolders(false);
    foldersLoaded_ = true;
}

void TNSFSItem::LoadFiles() {
    if (filesLoaded_ || !folderHandle_) return;
    if (IShellFolder* folder = shell::FolderOf(folderHandle_.Get())) {
        WIN32_FILE_ATTRIBUTE_DATA stamp{};
        std::string folderPath = DiskFolderPath(stamp);
        std::vector<nsfs::Listed> files;
        nsfs::TFolderDataReader reader;
        if (folderPath.empty() || !nsfs::TakeFilesAhead(this, stamp.ftLastWriteTime, files)) {
            files.clear();
            // A folder that held many files the last time is read while the shell lists it.
            if (!folderPath.empty() && nsfs::WholeFolderFor(size_t(files_.Count()), size_t(folders_.Count()))) reader.Start(folderPath);
            nsfs::ListOne(folder, false, !folderPath.empty(), files);
        }
        MergeFiles(folder, folderPath, files, reader);
    }
    filesLoaded_ = true;
}

void TNSFSItem::RefreshFiles() {
    nsfs::ForgetFilesAhead(this);
    TFSItem::RefreshFiles();
}

void TNSFSItem::UnloadFiles() {
    nsfs::ForgetFilesAhead(this);
    TFSItem::UnloadFiles();
}

void TNSFSItem::MergeFolders(IShellFolder* folder, std::vector<nsfs::Listed>& fresh) {
    listing::MergeChildren(
        this, true, nsfs::SortedByKey(fresh), nsfs::KeyOf,
        [&](nsfs::Listed* e) {
            auto record = reinterpret_cast<const uint8_t*>(e->pidl.Get());
            TRef<IRefCounted> handle(new shell::TShellFolderHandle(folder, record));
            return TRef<IFSItem>(new TNSFSItem(fs_.Get(), this, handle, record, &e->display, &e->parsing, nullptr, e->plainFolder));
        },
        [](nsfs::Listed*, IFSItem*) {});
}

// The files of a disk folder take their sizes and times from one pass over the folder, made on
// a thread of its own while the listing is sorted and the items of new files are made. Only then
// are the new items added (with their events, in order) and the old ones closed.
void TNSFSItem::MergeFiles(IShellFolder* folder, const std::string& folderPath, std::vector<nsfs::Listed>& fresh,
                           nsfs::TFolderDataReader& reader) {
    size_t onDisk = static_cast<size_t>(std::count_if(fresh.begin(), fresh.end(), [](const nsfs::Listed& e) { return e.onDisk; }));
    if (!reader.Started() && nsfs::WholeFolderFor(onDisk, size_t(folders_.Count()))) reader.Start(folderPath);

    std::vector<nsfs::Listed*> sorted = nsfs::SortedByKey(fresh);
    nsfs::DisplayNames names(fresh);
    std::vector<TFSItemList::Entry> old = files_.Snapshot();
    nsfs::MadeItems made;
    const WIN32_FILE_ATTRIBUTE_DATA noDataYet{};
    listing::ForEachNew(sorted, nsfs::KeyOf, old, [&](nsfs::Listed* e) {
        auto record = reinterpret_cast<const uint8_t*>(e->pidl.Get());
        if (e->onDisk) e->display = names.DisplayName(folder, record, e->parsing);
        made.items.emplace_back(new TNSFSItem(fs_.Get(), this, TRef<IRefCounted>(), record, &e->display, &e->parsing,
                                              e->onDisk ? &noDataYet : nullptr));
    });
    if (onDisk) nsfs::ReadFileData(folderPath, fresh, reader.Wait());

    listing::MergeChildren(
        this, false, sorted, nsfs::KeyOf, old,
        [&](nsfs::Listed* e) {
            TNSFSItem* child = made.items[made.added].Get();
            if (e->hasData)
                child->SetFileData(e->data);
            else if (e->onDisk)
                child->ReadFileData();
            ++made.added;
            return TRef<IFSItem>(child);
        },
        [&](nsfs::Listed* e, IFSItem* kept) {
            // A file rewritten by another program keeps its item but loses its thumbnail.
            auto* item = static_cast<TNSFSItem*>(kept);
            WIN32_FILE_ATTRIBUTE_DATA data = e->data;
            if ((e->hasData || nsfs::ReadAttributes(e->parsing, data)) &&
                (data.nFileSizeLow != item->size_ || data.nFileSizeHigh != item->sizeHigh_ || !(nsfs::FromFileTime(data.ftLastWriteTime) == item->modified_))) {
                item->SetFileData(data);
                item->SetMeta(nullptr);
            }
        });
}

TRef<IFSItem> TNSFSItem::FindChild(const std::string& name) {
    LoadFolders();
    if (IFSItem* f = folders_.Find(name)) return f;
    LoadFiles();
    return files_.Find(name);
}
