// Listing a disk folder: the shell's enumeration merged into the item's child lists.
#include <algorithm>
#include <map>

#include "Engine/FileSys/NSFileSystem.h"
#include "Engine/FileSys/NSInternal.h"

namespace nsfs {

// One record of an enumeration, with its names and key.
struct Listed {
    std::string key;
    std::string display;
    std::string parsing;  // the full parsing name, or the file name alone when `hasData`
    bool hasData = false;
    bool plainFolder = false;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    shell::TPidl pidl;
};

// The file name the record carries from the enumeration, and the file's size and times read
// from the disk by that name: one shell call fewer per file than asking for the parsing name.
// (The times inside the record itself are not used: Wine keeps them to two seconds and leaves
// the creation time out, so they would not compare with what the streams read.)
bool FileDataOf(IShellFolder* folder, PCUITEMID_CHILD child, const std::string& folderPath, Listed& entry) {
    WIN32_FIND_DATAW fd{};
    if (folderPath.empty() || FAILED(SHGetDataFromIDListW(folder, child, SHGDFIL_FINDDATA, &fd, sizeof fd)) || !fd.cFileName[0])
        return false;
    std::string name = WideToUtf8(fd.cFileName);
    if (!ReadAttributes(IncludeTrailingBackslash(folderPath) + name, entry.data)) return false;
    entry.parsing = std::move(name);
    entry.hasData = true;
    return true;
}

// A sub-folder of a disk folder that nothing customises (see TNSFSItem::IsPlainFolder) shows its
// own name: the record's data give name and attributes without asking the shell for names.
bool PlainFolderOf(IShellFolder* folder, PCUITEMID_CHILD child, Listed& entry) {
    WIN32_FIND_DATAW fd{};
    if (FAILED(SHGetDataFromIDListW(folder, child, SHGDFIL_FINDDATA, &fd, sizeof fd)) || !fd.cFileName[0]) return false;
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (fd.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT)))
        return false;
    entry.parsing = entry.display = entry.key = WideToUtf8(fd.cFileName);
    entry.plainFolder = true;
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
        std::string ext = UpperCase(ExtractFileExt(fileName));
        std::string stem = fileName.substr(0, fileName.size() - ext.size());
        auto it = modes_.find(ext);
        if (it != modes_.end() && it->second == Mode::whole) return fileName;
        if (it != modes_.end() && it->second == Mode::stem) return stem;
        std::string shown = shell::DisplayName(folder, record, SHGDN_INFOLDER);
        if (it == modes_.end()) {
            if (shown == fileName)
                modes_[ext] = Mode::whole;
            else if (!ext.empty() && !stem.empty() && shown == stem)
                modes_[ext] = Mode::stem;
            else
                modes_[ext] = Mode::ask;
        }
        return shown;
    }

private:
    enum class Mode { whole, stem, ask };
    bool perFile_ = false;
    std::map<std::string, Mode> modes_;
};

}  // namespace nsfs

// ---- loading children ---------------------------------------------------------

void TNSFSItem::Merge(bool folders) {
    IShellFolder* folder = shell::FolderOf(folderHandle_.Get());
    if (!folder) return;
    shell::TComPtr<IEnumIDList> items;
    SHCONTF flags = (folders ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS) | SHCONTF_INCLUDEHIDDEN;
    HRESULT hr = folder->EnumObjects(nullptr, flags, items.Put());
    shell::OleCheck(hr);
    std::vector<nsfs::Listed> fresh;
    // A folder of the disk itself (not the desktop or a virtual folder) names its files directly.
    std::string folderPath;
    if (parent_) {
        folderPath = GetFullPath();
        if (GetFileAttributesW(Utf8ToWide(folderPath).c_str()) == INVALID_FILE_ATTRIBUTES) folderPath.clear();
    }
    if (hr == S_OK && items) {
        for (;;) {
            nsfs::Listed entry;
            ULONG fetched = 0;
            if (items->Next(1, entry.pidl.Put(), &fetched) != S_OK || fetched == 0) break;
            auto child = reinterpret_cast<PCUITEMID_CHILD>(entry.pidl.Get());
            SFGAOF attrs = folders ? (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR) : (SFGAO_FOLDER | SFGAO_FILESYSTEM);
            if (FAILED(folder->GetAttributesOf(1, &child, &attrs))) continue;
            // Virtual folders (control panel, printers) are not shown; nor are folders that an
            // enumeration of files lets through.
            if (folders && !(attrs & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR))) continue;
            if (!folders && (attrs & SFGAO_FOLDER)) continue;
            auto bytes = reinterpret_cast<const uint8_t*>(entry.pidl.Get());
            if (folders && (attrs & SFGAO_FILESYSTEM) && !folderPath.empty() && nsfs::PlainFolderOf(folder, child, entry)) {
                // named already
            } else if ((attrs & SFGAO_FILESYSTEM) && !folders && nsfs::FileDataOf(folder, child, folderPath, entry)) {
                // Keyed by its file name; the display name, costly to ask for, waits until an
                // item is made for it, so a second listing asks for none.
                entry.key = entry.parsing;
            } else {
                entry.display = shell::DisplayName(folder, bytes, SHGDN_INFOLDER);
                entry.parsing = shell::DisplayName(folder, bytes, SHGDN_FORPARSING);
                entry.key = FileNameOf(entry.display, entry.parsing);
            }
            fresh.push_back(std::move(entry));
        }
    }
    std::stable_sort(fresh.begin(), fresh.end(), [](const nsfs::Listed& a, const nsfs::Listed& b) { return CompareText(a.key, b.key) < 0; });

    nsfs::DisplayNames names(fresh);
    TFSItemList& list = folders ? folders_ : files_;
    std::vector<TFSItemList::Entry> old = list.Snapshot();
    size_t i = 0, j = 0;
    while (i < fresh.size() || j < old.size()) {
        int c = i == fresh.size() ? 1 : j == old.size() ? -1 : CompareText(fresh[i].key, old[j].name);
        if (c < 0) {
            nsfs::Listed& e = fresh[i++];
            auto record = reinterpret_cast<const uint8_t*>(e.pidl.Get());
            if (folders) {
                TRef<IRefCounted> handle(new shell::TShellFolderHandle(folder, record));
                TRef<IFSItem> child(new TNSFSItem(fs_.Get(), this, handle, record, &e.display, &e.parsing, nullptr, e.plainFolder));
                AddFolder(child.Get());
            } else {
                if (e.hasData) e.display = names.DisplayName(folder, record, e.parsing);
                TRef<IFSItem> child(new TNSFSItem(fs_.Get(), this, TRef<IRefCounted>(), record, &e.display, &e.parsing, e.hasData ? &e.data : nullptr));
                AddFile(child.Get());
            }
        } else if (c > 0) {
            old[j++].item->Close();
        } else {
            if (!folders) {
                // A file rewritten by another program keeps its item but loses its thumbnail.
                auto* item = static_cast<TNSFSItem*>(old[j].item.Get());
                WIN32_FILE_ATTRIBUTE_DATA data = fresh[i].data;
                if ((fresh[i].hasData || nsfs::ReadAttributes(fresh[i].parsing, data)) &&
                    (data.nFileSizeLow != item->size_ || !(nsfs::FromFileTime(data.ftLastWriteTime) == item->modified_))) {
                    item->SetFileData(data);
                    item->SetMeta(nullptr);
                }
            }
            ++i;
            ++j;
        }
    }
}

void TNSFSItem::LoadFolders() {
    if (foldersLoaded_ || !folderHandle_) return;
    Merge(true);
    foldersLoaded_ = true;
}

void TNSFSItem::LoadFiles() {
    if (filesLoaded_ || !folderHandle_) return;
    Merge(false);
    filesLoaded_ = true;
}

TRef<IFSItem> TNSFSItem::FindChild(const std::string& name) {
    LoadFolders();
    if (IFSItem* f = folders_.Find(name)) return f;
    LoadFiles();
    return files_.Find(name);
}
