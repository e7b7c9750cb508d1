// The disk item: names, type information, capabilities, creation, rename, delete, copy, move.
#include "FileSys/NSFileSystem.h"

#include <shellapi.h>

#include "FileSys/DiskNames.h"
#include "FileSys/FSPaths.h"
#include "FileSys/FSysErrors.h"
#include "FileSys/FileSystem.h"
#include "FileSys/IconManager.h"
#include "FileSys/NSInternal.h"
#include "FileSys/ShellNotify.h"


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
    sizeHigh_ = data.nFileSizeHigh;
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
        SetTypeInfo(data.row, std::move(data.typeName), data.iconIndex, data.openIconIndex);
        return;
    }
    if (folderHandle_ && (plainFolder_ || IsPlainFolder())) {
        // Every plain disk folder has the shell's folder icon and type name: asking the shell
        // per folder costs tens of milliseconds each under Wine.
        TFileTypeData data = IconManager().GetKeyInfo("<Folder>");
        SetTypeInfo(0, std::move(data.typeName), data.iconIndex, data.openIconIndex);
        return;
    }
    // Folders, programs and shortcuts have icons of their own: the shell is asked for this very
    // item when they are first read. The item's full record is taken now, while its parents are
    // the ones it is named by.
    std::vector<uint8_t> absolute = AbsoluteList();
    std::lock_guard<std::mutex> lock(typeLock_);
    shellRecord_ = std::move(absolute);
    fileType_ = 0;
    typeInfoDue_ = true;
}

void TNSFSItem::QueryTypeInfo() {
    std::vector<uint8_t> absolute = std::move(shellRecord_);
    shellRecord_.clear();
    if (absolute.size() < 2) return;
    auto pidl = reinterpret_cast<LPCWSTR>(absolute.data());
    SHFILEINFOW info{};
    typeName_.clear();
    if (SHGetFileInfoW(pidl, 0, &info, sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_TYPENAME)) {
        iconIndex_ = info.iIcon;
        typeName_ = WideToUtf8(info.szTypeName);
    }
    info = SHFILEINFOW{};
    if (SHGetFileInfoW(pidl, 0, &info, sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_OPENICON)) openIconIndex_ = info.iIcon;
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

// ---- streams and creation -------------------------------------------------------

// A change of an item on a path Windows would take for another item's is refused before it starts:
// it would act on the other item ("odd." on "odd"), or on nothing (RefuseDiskPath).
std::unique_ptr<TStream> TNSFSItem::OpenStream(TFSOpenMode mode) {
    if (mode != omRead) RefuseDiskPath<EFSysError>(GetFullPath());
    return std::make_unique<TNSFileStream>(GetFullPath(), OpenModeWord(mode), this);
}

std::unique_ptr<TStream> TNSFSItem::CreateFile(const std::string& name) {
    // The disk would create another name than the one asked for (or open a device).
    if (std::string why = DiskNameRefusal(name); !why.empty()) throw EFSysCopyError(why);
    std::string path = GetFullPath() + "\\" + name;
    NormalizePath(path);
    RefuseDiskPath<EFSysCopyError>(path);
    auto stream = std::make_unique<TNSFileStream>(path, fmCreate, nullptr);
    RefreshFiles();
    return stream;
}

TRef<IFSItem> TNSFSItem::CreateFolder(const std::string& name) {
    if (!folderHandle_) throw EInvalidOperation("CreateFolder on a file");
    if (std::string why = DiskNameRefusal(name); !name.empty() && !why.empty()) throw EFSysMkDirError(why);
    std::string path = GetFullPath() + "\\" + name;
    NormalizePath(path);
    if (!name.empty()) RefuseDiskPath<EFSysMkDirError>(path);
    if (name.empty() || !CreateDirectoryW(Utf8ToWide(path).c_str(), nullptr))
        throw EFSysMkDirError(FormatFSysMessage("Unable to create folder %s.", path));
    RefreshFolders();
    return folders_.Find(name);
}

// ---- rename, delete, copy and move ----------------------------------------------

namespace {

// The name under which the disk holds `path` (its letter case as stored), empty when nothing is there.
std::string DiskNameOf(const std::string& path) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(Utf8ToWide(path).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    FindClose(h);
    return WideToUtf8(fd.cFileName);
}

}  // namespace

void TNSFSItem::Rename(const std::string& newName) {
    TRef<IFSItem> parent = parent_;
    if (!parent) throw EFSysRenameError("Can not rename file system root");
    // The shell would silently give the item another name than the one asked for.
    if (std::string why = DiskNameRefusal(newName); !newName.empty() && !why.empty()) throw EFSysRenameError(why);
    RefuseDiskPath<EFSysRenameError>(GetFullPath());
    IShellFolder* folder = ParentFolder();
    std::wstring wname = Utf8ToWide(newName);
    shell::TPidl renamed;
    auto record = reinterpret_cast<PCUITEMID_CHILD>(idList_->List());
    TShellQuiet quiet({GetFullPath(), IncludeTrailingBackslash(parent->GetFullPath()) + newName});
    nsfs::ForgetFilesAhead();
    if (!folder || newName.empty() ||
        FAILED(folder->SetNameOf(nullptr, record, wname.c_str(), SHGDN_INFOLDER | SHGDN_FORPARSING, reinterpret_cast<PITEMID_CHILD*>(renamed.Put()))) ||
        !renamed.Get())
        throw EFSysRenameError(FormatFSysMessage("Unable to rename %s.", newName));
    // A change of letter case alone may be answered with success while the disk keeps the old
    // name (Wine does so): the disk is asked which name it holds, and the file system's own
    // rename is tried before the rename is called done.
    std::string path = IncludeTrailingBackslash(parent->GetFullPath()) + newName;
    std::string held = DiskNameOf(path);
    if (!held.empty() && held != newName && SameText(held, newName)) {
        std::string heldPath = IncludeTrailingBackslash(parent->GetFullPath()) + held;
        MoveFileW(Utf8ToWide(heldPath).c_str(), Utf8ToWide(path).c_str());
        if (DiskNameOf(path) != newName) throw EFSysRenameError(FormatFSysMessage("Unable to rename %s.", newName));
        // The record the shell returned names the old letters: the item takes the one the disk now has.
        std::wstring w = Utf8ToWide(newName);
        ULONG eaten = 0;
        shell::TPidl parsed;
        if (SUCCEEDED(folder->ParseDisplayName(nullptr, nullptr, w.data(), &eaten, parsed.Put(), nullptr)) && parsed.Get())
            renamed = std::move(parsed);
    }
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
    if (watching_) {
        // The shell watches a folder by the item-ID list it had: it is watched again under its new one.
        Watch(false);
        try {
            Watch(true);
        } catch (...) {
            // the shell refused: the folder is no longer followed, the rename itself stands
        }
    }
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
    RefuseDiskPath<EFSysDeleteError>(path);
    TShellQuiet quiet({path});
    if (!nsfs::ShellOperation(FO_DELETE, path, nullptr, nsfs::DeleteFlags(toRecycleBin)))
        throw EFSysDeleteError(FormatFSysMessage("Unable to delete %s", path));
    Close();
}

// Neither the item nor a disk folder it goes to may lie on a path Windows would take for another.
void TNSFSItem::RefuseAlteredTransfer(IFSItem* destFolder) {
    RefuseDiskPath<EFSysCopyError>(GetFullPath());
    if (destFolder && IsOnDisk(destFolder)) RefuseDiskPath<EFSysCopyError>(destFolder->GetFullPath());
}

void TNSFSItem::CopyTo(IFSItem* destFolder, const std::string& newName) {
    RefuseAlteredTransfer(destFolder);
    if (!IsOnDisk(destFolder))
        TFSItem::CopyTo(destFolder, newName);
    else
        ShellCopy(destFolder, newName, false);
}

void TNSFSItem::MoveTo(IFSItem* destFolder, const std::string& newName) {
    RefuseAlteredTransfer(destFolder);
    if (!IsOnDisk(destFolder))
        TFSItem::MoveTo(destFolder, newName);
    else
        ShellCopy(destFolder, newName, true);
}

namespace {

bool ShellTransfer(bool isMove, const std::string& from, const std::string& to) {
    return nsfs::ShellOperation(isMove ? FO_MOVE : FO_COPY, from, &to, 0);
}

TShellTransfer& Transfer() {
    static TShellTransfer transfer = &ShellTransfer;
    return transfer;
}

bool IsFolderAttribute(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// One item below a disk folder: its path relative to the folder, its kind and size.
struct TDiskEntry {
    std::wstring path;
    bool folder = false;
    uint64_t size = 0;
};

// Everything below a disk folder, as the disk lists it.
void ReadDiskTree(const std::wstring& root, const std::wstring& rel, std::vector<TDiskEntry>& out) {
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW((root + L"\\" + rel + L"*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> folders;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        bool folder = IsFolderAttribute(found.dwFileAttributes);
        out.push_back({rel + name, folder, (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow});
        // A linked folder is checked itself, not followed (it may lead back up).
        if (folder && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) folders.push_back(rel + name + L"\\");
    } while (FindNextFileW(h, &found));
    FindClose(h);
    for (const std::wstring& f : folders) ReadDiskTree(root, f, out);
}

// The disk holds at `target` an item of that kind (and a file of that size), with every item of
// `tree` below it.
bool DiskHolds(const std::string& target, bool folder, uint64_t size, const std::vector<TDiskEntry>& tree) {
    std::wstring root = Utf8ToWide(target);
    auto holds = [](const std::wstring& path, bool isFolder, uint64_t bytes) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
        if (IsFolderAttribute(data.dwFileAttributes) != isFolder) return false;
        return isFolder || ((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow) == bytes;
    };
    if (!holds(root, folder, size)) return false;
    for (const TDiskEntry& e : tree)
        if (!holds(root + L"\\" + e.path, e.folder, e.size)) return false;
    return true;
}

bool DiskHasPath(const std::string& path) { return GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

uint64_t SizeOf(const WIN32_FILE_ATTRIBUTE_DATA& data) { return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow; }

// Two paths that name one item of the disk (a short name, another spelling of the path).
bool SameDiskItem(const std::string& a, const std::string& b) {
    auto open = [](const std::string& path) {
        return CreateFileW(Utf8ToWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    };
    HANDLE ha = open(a);
    if (ha == INVALID_HANDLE_VALUE) return false;
    HANDLE hb = open(b);
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    const bool same = hb != INVALID_HANDLE_VALUE && GetFileInformationByHandle(ha, &ia) && GetFileInformationByHandle(hb, &ib) &&
                      ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
                      ia.nFileIndexLow == ib.nFileIndexLow;
    if (hb != INVALID_HANDLE_VALUE) CloseHandle(hb);
    CloseHandle(ha);
    return same;
}

// A path in the disk folder that nothing there carries; empty when none was found.
std::string FreeDiskPath(const std::string& folder) {
    static unsigned counter = 0;
    for (int tries = 0; tries < 1000; ++tries) {
        std::string path = IncludeTrailingBackslash(folder) + "~glm" + std::to_string(GetCurrentProcessId()) + "_" +
                           std::to_string(++counter) + ".tmp";
        if (!DiskHasPath(path)) return path;
    }
    return std::string();
}

// Removes a file of the disk, also a read-only one; false when it stays.
bool RemoveDiskFile(const std::string& path) {
    std::wstring w = Utf8ToWide(path);
    SetFileAttributesW(w.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(w.c_str()) != 0;
}

// Reads again every list a folder and its folders have loaded: a join changes them below the top.
void RefreshLoaded(IFSItem* folder) {
    if (folder->FoldersLoaded()) folder->RefreshFolders();
    if (folder->FilesLoaded()) folder->RefreshFiles();
    for (const TFSItemList::Entry& e : folder->GetFolders().Snapshot()) RefreshLoaded(e.item.Get());
}

}  // namespace

TShellTransfer SetShellTransfer(TShellTransfer transfer) {
    TShellTransfer old = Transfer();
    Transfer() = transfer ? transfer : &ShellTransfer;
    return old;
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
    if (std::string why = DiskNameRefusal(name); !why.empty()) throw EFSysCopyError(why);

    const bool isFolder = folderHandle_ != nullptr;
    std::string source = GetFullPath();
    std::string destPath = dest->GetFullPath();
    // The full target path, so a renamed copy lands under its new name.
    std::string target = IncludeTrailingBackslash(destPath) + name;
    const std::string failed = FormatFSysMessage(isMove ? "Unable to Move %s" : "Unable to Copy %s", source);
    // The shell puts a file onto a folder inside that folder, and reports a folder onto a file
    // as done without doing anything: an item of the other kind is never replaced.
    DWORD there = GetFileAttributesW(Utf8ToWide(target).c_str());
    if (there != INVALID_FILE_ATTRIBUTES && IsFolderAttribute(there) != isFolder)
        throw EFSysCopyError(KindClashRefusal(target, IsFolderAttribute(there)));
    // The target may be the item itself under another name (its short name): never onto itself.
    if (there != INVALID_FILE_ATTRIBUTES && SameDiskItem(source, target)) throw EFSysCopyError("Can not copy file into its self.");
    // A folder onto a folder of its name joins the two. The shell is given the destination
    // folder (a target path that exists would put the folder inside the one there), and a move
    // is a copy and then the source's removal: the shell's own move of a folder onto one that
    // exists may do nothing and report it done.
    const bool join = isFolder && there != INVALID_FILE_ATTRIBUTES;
    if (join && !SameText(name, fileName_)) throw EFSysCopyError(FormatFSysMessage("%s already exists.", target));
    WIN32_FILE_ATTRIBUTE_DATA before{};
    const bool sourceKnown = nsfs::ReadAttributes(source, before);
    std::vector<TDiskEntry> tree;
    if (isFolder && sourceKnown) ReadDiskTree(Utf8ToWide(source), std::wstring(), tree);
    const bool joinedMove = join && isMove && sourceKnown;

    // A file that replaces another takes its name only once it is whole: the file there steps
    // aside first, goes once the new one is in place, and gets its name back should the transfer
    // break off (the shell would have cut it short and left it so).
    const std::string aside = !isFolder && there != INVALID_FILE_ATTRIBUTES ? FreeDiskPath(destPath) : std::string();
    if (!isFolder && there != INVALID_FILE_ATTRIBUTES && aside.empty()) throw EFSysCopyError(failed);
    TShellQuiet quiet({target, isMove ? source : std::string(), aside});
    if (!aside.empty() && !MoveFileW(Utf8ToWide(target).c_str(), Utf8ToWide(aside).c_str())) throw EFSysCopyError(failed);
    bool done = Transfer()(isMove && !joinedMove, source, join ? destPath : target);
    // The shell's word is not taken for it: the target must be there, of the item's kind, with
    // all the folder held (each file of its size), and a moved source must be gone. Items the
    // disk has no path for (shell objects) can only be taken at the shell's word.
    const uint64_t size = SizeOf(before);
    if (done && sourceKnown) {
        done = DiskHolds(target, isFolder, size, tree);
        // Only what the destination is proven to hold leaves the source: everything the source
        // holds now, also what another program put into it or changed in it while the copy ran.
        if (done && joinedMove) {
            std::vector<TDiskEntry> now;
            ReadDiskTree(Utf8ToWide(source), std::wstring(), now);
            if (DiskHolds(target, true, 0, now)) nsfs::ShellOperation(FO_DELETE, source, nullptr, 0);
        }
        if (isMove && DiskHasPath(source)) done = false;
    }
    if (!done && !isFolder) {
        // What a broken transfer left under the target's name goes while the source is still
        // whole at its place: a file cut short, or anything where the file set aside returns.
        // (With the source gone, what arrived may be all there is of it: it stays.)
        WIN32_FILE_ATTRIBUTE_DATA now{}, left{};
        const bool sourceWhole = sourceKnown && nsfs::ReadAttributes(source, now) && !IsFolderAttribute(now.dwFileAttributes) &&
                                 SizeOf(now) == size;
        if (sourceWhole && nsfs::ReadAttributes(target, left) && !IsFolderAttribute(left.dwFileAttributes) &&
            (!aside.empty() || SizeOf(left) != size))
            RemoveDiskFile(target);
        if (!aside.empty() && !DiskHasPath(target)) MoveFileW(Utf8ToWide(aside).c_str(), Utf8ToWide(target).c_str());
    }
    // A folder copy broken off leaves nothing of itself while its source is there (a file in it
    // may have been cut short under its own name); what it made was not there before.
    if (!done && isFolder && !isMove && !join && sourceKnown && DiskHasPath(source) && DiskHasPath(target))
        nsfs::ShellOperation(FO_DELETE, target, nullptr, 0);
    // The file replaced goes; should it not, it stays beside the new one under its aside name.
    if (done && !aside.empty()) RemoveDiskFile(aside);
    dest->RefreshFolders();
    dest->RefreshFiles();
    TRef<IFSItem> made = dest->FindChild(name);
    if (join && made) RefreshLoaded(made.Get());
    if (!done) {
        // A source the shell took away anyway leaves the tree; one still there stays listed.
        if (isMove && !DiskHasPath(source)) Close();
        throw EFSysCopyError(failed);
    }
    if (made) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (auto* ns = dynamic_cast<INSFSItem*>(made.Get()); ns && nsfs::ReadAttributes(target, data)) ns->SetFileData(data);
        made->SetMeta(GetMeta().Get());
    }
    if (isMove) Close();
}
