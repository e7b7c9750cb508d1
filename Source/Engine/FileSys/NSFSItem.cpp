#include "Engine/FileSys/NSFileSystem.h"

#include <shellapi.h>

#include "Engine/FileSys/ShellNotify.h"

#include <algorithm>
#include <map>

#include "Engine/FileSys/FSPaths.h"
#include "Engine/FileSys/FSysErrors.h"
#include "Engine/FileSys/FileSystem.h"
#include "Engine/FileSys/IconManager.h"

namespace nsfs {

bool ShellOperation(UINT func, const std::string& from, const std::string* to, FILEOP_FLAGS extra);

std::unique_ptr<TIdList> ListFor(TNSFileSystem* fs, IFSItem* parent, const uint8_t* record) {
    TRef<IRefCounted> context = parent ? parent->GetFolderHandle() : fs->DesktopHandle();
    auto list = std::make_unique<TIdList>(context, true, TRef<IIdListSource>(fs));
    list->CopyFrom(record);
    return list;
}

TFSFileTime FromFileTime(const FILETIME& t) {
    TFSFileTime out;
    out.dwLowDateTime = t.dwLowDateTime;
    out.dwHighDateTime = t.dwHighDateTime;
    return out;
}

bool ReadAttributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data) != 0;
}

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

TNSFSItem::TNSFSItem(TNSFileSystem* fs, IFSItem* parent, TRef<IRefCounted> folderHandle, const uint8_t* record,
                     const std::string* displayName, const std::string* parsingName, const WIN32_FILE_ATTRIBUTE_DATA* data,
                     bool plainFolder)
    : TFSItem(parent, folderHandle, nsfs::ListFor(fs, parent, record), !(displayName && parsingName)),
      fs_(fs), plainFolder_(plainFolder && folderHandle) {
    if (displayName && parsingName) {
        name_ = *displayName;
        fileName_ = FileNameOf(*displayName, *parsingName);
    }
    if (data)
        SetFileData(*data);
    else if (!folderHandle_ && parent)
        ReadFileData();
    UpdateTypeInfo();
}

void TNSFSItem::SetFileData(const WIN32_FILE_ATTRIBUTE_DATA& data) {
    size_ = data.nFileSizeLow;
    modified_ = nsfs::FromFileTime(data.ftLastWriteTime);
    created_ = nsfs::FromFileTime(data.ftCreationTime);
}

bool TNSFSItem::ReadFileData() {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!nsfs::ReadAttributes(GetFullPath(), data)) return false;
    SetFileData(data);
    return true;
}

IShellFolder* TNSFSItem::ParentFolder() {
    TRef<IFSItem> parent = parent_;
    return parent ? shell::FolderOf(parent->GetFolderHandle().Get()) : fs_->Desktop();
}

std::vector<uint8_t> TNSFSItem::AbsoluteList() {
    std::vector<IFSItem*> chain;
    TRef<IFSItem> keep(this);
    for (TRef<IFSItem> p(this); p; p = p->GetParent()) chain.push_back(p.Get());
    std::vector<uint8_t> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        TIdList* list = (*it)->GetIdList();
        uint32_t n = list ? IdListSize(list->List()) : 0;
        if (n > 2) out.insert(out.end(), list->List(), list->List() + n - 2);
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

void TNSFSItem::UpdateTypeInfo() {
    std::string ext = LowerCase(ExtractFileExt(fileName_));
    if (!folderHandle_ && ext != ".exe" && ext != ".lnk") {
        // By extension, as every item of any file system; the file name has it already.
        TFileTypeData data = IconManager().GetKeyInfo(UpperCase(ExtractFileExt(fileName_)));
        fileType_ = data.row;
        typeName_ = data.typeName;
        openIconIndex_ = data.openIconIndex;
        iconIndex_ = data.iconIndex;
        return;
    }
    if (folderHandle_ && (plainFolder_ || IsPlainFolder())) {
        // Every plain disk folder has the shell's folder icon and type name: asking the shell
        // per folder costs tens of milliseconds each under Wine.
        TFileTypeData data = IconManager().GetKeyInfo("<Folder>");
        typeName_ = data.typeName;
        iconIndex_ = data.iconIndex;
        openIconIndex_ = data.openIconIndex;
        fileType_ = 0;
        return;
    }
    // Folders, programs and shortcuts have icons of their own: ask the shell for this very item.
    std::vector<uint8_t> absolute = AbsoluteList();
    auto pidl = reinterpret_cast<LPCWSTR>(absolute.data());
    SHFILEINFOW info{};
    typeName_.clear();
    if (SHGetFileInfoW(pidl, 0, &info, sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_TYPENAME)) {
        iconIndex_ = info.iIcon;
        typeName_ = WideToUtf8(info.szTypeName);
    }
    info = SHFILEINFOW{};
    if (SHGetFileInfoW(pidl, 0, &info, sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_OPENICON)) openIconIndex_ = info.iIcon;
    fileType_ = 0;
}

// A folder of a disk path below a drive or share root that nothing customises: no read-only or
// system attribute (the marks of a folder with its own icon), no reparse point.
bool TNSFSItem::IsPlainFolder() {
    TRef<IFSItem> parent = parent_;
    if (!parent || !parent->GetParent()) return false;
    std::string path = GetFullPath();
    // "C:\" and shorter are drive roots; so is anything that is no drive or UNC path.
    if (path.size() < 4 || !(path[1] == ':' || (path[0] == '\\' && path[1] == '\\'))) return false;
    if (path[0] == '\\') {  // \\server\share is a root too
        size_t share = path.find('\\', 2);
        if (share == std::string::npos || path.find('\\', share + 1) == std::string::npos) return false;
    }
    DWORD attrs = GetFileAttributesW(Utf8ToWide(path).c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY)) return false;
    return !(attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT));
}

uint16_t TNSFSItem::GetCapabilities(uint16_t mask) {
    uint16_t caps = 0;
    if (mask & fscDisk) caps |= fscDisk;
    if ((mask & fscFolder) && folderHandle_) caps |= fscFolder;
    if ((mask & fscFile) && !folderHandle_) caps |= fscFile;
    if ((mask & fscImage) && !folderHandle_ && IsImageExtension(ExtractFileExt(fileName_))) caps |= fscImage;
    static const struct {
        uint16_t cap;
        SFGAOF attr;
    } kMap[] = {{fscCopy, SFGAO_CANCOPY},   {fscDelete, SFGAO_CANDELETE}, {fscMove, SFGAO_CANMOVE},
                {fscRename, SFGAO_CANRENAME}, {fscShared, SFGAO_SHARE},     {fscShortcut, SFGAO_LINK},
                {fscReadOnly, SFGAO_READONLY}, {fscHasSubFolders, SFGAO_HASSUBFOLDER}};
    SFGAOF asked = 0;
    for (auto& m : kMap)
        if (mask & m.cap) asked |= m.attr;
    if (asked && idList_->ItemCount() > 0) {
        IShellFolder* folder = ParentFolder();
        if (!folder) return caps;
        auto record = reinterpret_cast<PCUITEMID_CHILD>(idList_->List());
        SFGAOF attrs = asked;
        shell::OleCheck(folder->GetAttributesOf(1, &record, &attrs));
        for (auto& m : kMap)
            if ((mask & m.cap) && (attrs & m.attr)) caps |= m.cap;
    }
    return caps;
}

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

// ---- streams and creation -------------------------------------------------------

std::unique_ptr<TStream> TNSFSItem::OpenStream(TFSOpenMode mode) {
    return std::make_unique<TNSFileStream>(GetFullPath(), OpenModeWord(mode), this);
}

std::unique_ptr<TStream> TNSFSItem::CreateFile(const std::string& name) {
    std::string path = GetFullPath() + "\\" + name;
    NormalizePath(path);
    auto stream = std::make_unique<TNSFileStream>(path, fmCreate, nullptr);
    RefreshFiles();
    return stream;
}

TRef<IFSItem> TNSFSItem::CreateFolder(const std::string& name) {
    if (!folderHandle_) throw EInvalidOperation("CreateFolder on a file");
    std::string path = GetFullPath() + "\\" + name;
    NormalizePath(path);
    if (name.empty() || !CreateDirectoryW(Utf8ToWide(path).c_str(), nullptr))
        throw EFSysMkDirError(FormatFSysMessage("Unable to create folder %s.", path));
    RefreshFolders();
    return folders_.Find(name);
}

// ---- rename, delete, copy and move ----------------------------------------------

void TNSFSItem::Rename(const std::string& newName) {
    TRef<IFSItem> parent = parent_;
    if (!parent) throw EFSysRenameError("Can not rename file system root");
    IShellFolder* folder = ParentFolder();
    std::wstring wname = Utf8ToWide(newName);
    shell::TPidl renamed;
    auto record = reinterpret_cast<PCUITEMID_CHILD>(idList_->List());
    TShellQuiet quiet;
    if (!folder || newName.empty() ||
        FAILED(folder->SetNameOf(nullptr, record, wname.c_str(), SHGDN_INFOLDER | SHGDN_FORPARSING, reinterpret_cast<PITEMID_CHILD*>(renamed.Put()))) ||
        !renamed.Get())
        throw EFSysRenameError(FormatFSysMessage("Unable to rename %s.", newName));
    if (!closed_) TakeNewRecord(reinterpret_cast<const uint8_t*>(renamed.Get()));
}

void TNSFSItem::TakeNewRecord(const uint8_t* record) {
    TRef<IFSItem> self(this);
    Assign(parent_.Get(), record);
    if (folderHandle_)
        if (IShellFolder* parentFolder = ParentFolder()) Rebind(parentFolder);
}

// A renamed folder binds its folder object again; its children take it as their base.
void TNSFSItem::Rebind(IShellFolder* parentFolder) {
    shell::TComPtr<IShellFolder> own;
    if (FAILED(parentFolder->BindToObject(reinterpret_cast<PCUIDLIST_RELATIVE>(idList_->List()), nullptr, IID_IShellFolder, own.PutVoid())) || !own)
        return;
    TRef<IRefCounted> handle(new shell::TShellFolderHandle(own.Get()));
    SetFolderHandle(handle);
    for (TFSItemList* list : {&files_, &folders_}) {
        for (const TFSItemList::Entry& e : list->Snapshot()) {
            e.item->GetIdList()->SetContext(handle);
            if (auto* sub = dynamic_cast<TNSFSItem*>(e.item.Get()); sub && sub->folderHandle_) sub->Rebind(own.Get());
        }
    }
}

void TNSFSItem::Delete(bool toRecycleBin) {
    TRef<IFSItem> self(this);
    std::string path = GetFullPath();
    TShellQuiet quiet;
    if (!nsfs::ShellOperation(FO_DELETE, path, nullptr, toRecycleBin ? FOF_ALLOWUNDO : 0))
        throw EFSysDeleteError(FormatFSysMessage("Unable to delete %s", path));
    Close();
}

void TNSFSItem::CopyTo(IFSItem* destFolder, const std::string& newName) {
    if (!(destFolder->GetCapabilities(fscDisk) & fscDisk))
        TFSItem::CopyTo(destFolder, newName);
    else
        ShellCopy(destFolder, newName, false);
}

void TNSFSItem::MoveTo(IFSItem* destFolder, const std::string& newName) {
    if (!(destFolder->GetCapabilities(fscDisk) & fscDisk))
        TFSItem::MoveTo(destFolder, newName);
    else
        ShellCopy(destFolder, newName, true);
}

void TNSFSItem::ShellCopy(IFSItem* dest, const std::string& newName, bool isMove) {
    TRef<IFSItem> self(this);
    std::string name = newName.empty() ? fileName_ : newName;
    // The shell would ask or fail in its own way; refuse before it starts.
    TRef<IFSItem> parent = parent_;
    if (SameFSItem(this, dest) || (parent && SameFSItem(parent.Get(), dest) && SameText(name, fileName_)))
        throw EFSysCopyError("Can not copy file into its self.");
    if (folderHandle_)
        for (TRef<IFSItem> p = dest->GetParent(); p; p = p->GetParent())
            if (SameFSItem(this, p.Get())) throw EFSysCopyError("Can not copy file into a subfolder of its self.");

    std::string source = GetFullPath();
    std::string destPath = dest->GetFullPath();
    // The full target path, folders included, so a renamed copy lands under its new name.
    std::string target = IncludeTrailingBackslash(destPath) + name;
    TShellQuiet quiet;
    if (!nsfs::ShellOperation(isMove ? FO_MOVE : FO_COPY, source, &target, 0))
        throw EFSysCopyError(FormatFSysMessage(isMove ? "Unable to Move %s" : "Unable to Copy %s", source));
    dest->RefreshFolders();
    dest->RefreshFiles();
    if (TRef<IFSItem> made = dest->FindChild(name)) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (auto* ns = dynamic_cast<INSFSItem*>(made.Get()); ns && nsfs::ReadAttributes(target, data)) ns->SetFileData(data);
        made->SetMeta(GetMeta().Get());
    }
    if (isMove) Close();
}

// ---- the stream ---------------------------------------------------------------

TNSFileStream::TNSFileStream(const std::string& path, uint32_t modeWord, IFSItem* item)
    : file_(std::make_unique<TFileStream>(path, modeWord)), path_(path), mode_(modeWord), item_(item) {}

TNSFileStream::~TNSFileStream() {
    bool wrote = (mode_ & fmCreate) == fmCreate || (mode_ & 3) != 0;
    file_.reset();  // the file is closed before anyone reads it again
    if (!wrote) return;
    try {
        TRef<IFSItem> item = item_;
        if (!item && FileSystem()) item = FileSystem()->GetItem(path_);
        if (!item) return;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (auto* ns = dynamic_cast<INSFSItem*>(item.Get()); ns && nsfs::ReadAttributes(path_, data)) ns->SetFileData(data);
        if (TRef<IKVMeta> meta = item->GetMeta()) {
            TFileStream content(path_, fmOpenRead | fmShareDenyWrite);
            TRef<IKVMeta> renewed = meta->Rekey(content);
            item->SetMeta(renewed.Get());
        }
    } catch (...) {
        // A destructor must not throw; the item keeps its old data until the next refresh.
    }
}
