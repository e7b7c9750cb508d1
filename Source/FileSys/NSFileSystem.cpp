/*
 * Keeps one process-wide disk file system, made and mounted into the file-system chain by the
 * first acquire and unmounted by the last release. Its constructor builds the desktop root item
 * and routes shell change notices to ChangeHandler. FindItem turns a path into an ID list with the
 * desktop folder and locates its item from the root. Writes and deletes refuse paths that
 * DiskPathRefusal rejects; deletes and other changes go through ShellOperation. The IIdListSource
 * methods name and compare records with the folder object of the context they are given.
 */
#include "FileSys/NSFileSystem.h"

#include <shellapi.h>

#include <mutex>

#include "FileSys/DiskNames.h"
#include "FileSys/FSPaths.h"
#include "FileSys/FSysErrors.h"
#include "FileSys/FileSystem.h"
#include "FileSys/NSInternal.h"
#include "FileSys/ShellNotify.h"
#include "Platform/Registry.h"

namespace {

// Owns one reference for as long as g_diskAcquired is above zero.
TNSFileSystem* g_disk = nullptr;
int g_diskAcquired = 0;

}  // namespace

std::string LocateUserDesktop() {
    static std::once_flag once;
    static std::string desktop;
    // A throw from the lambda leaves the flag unset, so the next call tries again.
    std::call_once(once, [] {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path))) {
            desktop = WideToUtf8(path);
            return;
        }
        // Used only when the shell call fails.
        TRegistry reg(0x20019 /* KEY_READ */);
        reg.SetRootKey(HKEY_CURRENT_USER);
        if (!reg.OpenKeyReadOnly("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"))
            throw ERegistryException("Unable to locate user desktop");
        desktop = reg.ReadString("Desktop");
    });
    return desktop;
}

// TNSFileStream counts a stream as written when the fmCreate bits are set or the low two bits are
// non-zero. So only omCreate and omReadWrite streams refresh their item on close.
uint32_t OpenModeWord(TFSOpenMode mode) {
    switch (mode) {
    case omCreate: return fmCreate;
    case omReadWrite: return fmOpenReadWrite | fmShareExclusive;
    default: return fmOpenRead | fmShareDenyWrite;
    }
}

// Acquires and releases nest. For example, two acquires then two releases drop the count 2→1,
// which returns early, then 1→0, which unmounts and releases.
TNSFileSystem* AcquireNSFileSystem() {
    if (!g_disk) {
        TFileSystem* chain = AcquireFileSystem();
        shell::TComPtr<IShellFolder> desktop;
        shell::OleCheck(SHGetDesktopFolder(desktop.Put()));
        TRef<TNSFileSystem> fs(new TNSFileSystem(desktop.Get()));
        chain->Mount(fs.Get());
        g_disk = fs.Get();
        g_disk->AddRef();  // the acquire count's reference
    }
    ++g_diskAcquired;
    return g_disk;
}

void ReleaseNSFileSystem() {
    // A release with no acquire outstanding is ignored.
    if (g_diskAcquired == 0 || --g_diskAcquired > 0) return;
    // The global is cleared first, so NSFileSystem() returns null while the chain unmounts it.
    TNSFileSystem* fs = std::exchange(g_disk, nullptr);
    if (TFileSystem* chain = FileSystem()) chain->Unmount(fs);
    fs->Release();
    // Balances the AcquireFileSystem made by the first acquire.
    ReleaseFileSystem();
}

TNSFileSystem* NSFileSystem() { return g_disk; }

// ---- the file system ------------------------------------------------------------

TNSFileSystem::TNSFileSystem(IShellFolder* desktop)
    : desktop_(desktop), desktopHandle_(new shell::TShellFolderHandle(desktop)) {
    // Fills the desktop path cache now, so a desktop that can not be located fails construction.
    LocateUserDesktop();
    const uint8_t empty[2] = {0, 0};
    // Two zero bytes make an empty record, the desktop's own.
    root_ = new TNSFSItem(this, nullptr, desktopHandle_, empty);
    // A window left from an earlier instance is revived instead of being made again.
    if (!NameSpaceUpdate())
        new TFrmNameSpaceUpdate();
    else
        NameSpaceUpdate()->Revive();
    NameSpaceUpdate()->SetRootCallback(TShellChangeCallback::Bind<&TNSFileSystem::ChangeHandler>(this));
}

void TNSFileSystem::Close() {
    if (TFrmNameSpaceUpdate* update = NameSpaceUpdate()) {
        // The callback is cleared before the tree closes, so no notice reaches closing items.
        update->SetRootCallback(TShellChangeCallback());
        update->Shutdown();
    }
    // root_ is moved out, so it is null afterwards and FindItem then throws.
    if (TRef<IFSItem> root = std::move(root_)) root->Close();
    next_.Reset();
}

std::unique_ptr<TStream> TNSFileSystem::OpenFile(const std::string& path, TFSOpenMode mode) {
    // Written through a path Windows takes for another item's, another file would be written.
    if (mode != omRead) RefuseDiskPath<EFSysError>(path);
    // The stream gets the item so that closing a written stream refreshes that item's data.
    TRef<IFSItem> item = FindItem(path);
    return std::make_unique<TNSFileStream>(path, OpenModeWord(mode), item.Get());
}

namespace nsfs {

// A list of one path for SHFileOperation: the path, then two zero characters.
std::wstring DoubleZero(const std::string& path) {
    // c_str adds one more zero. For "C:\a" the buffer ends "a\0\0\0", which ends the list after
    // one path.
    std::wstring w = Utf8ToWide(path);
    w.push_back(L'\0');
    w.push_back(L'\0');
    return w;
}

// Any non-zero result counts as failure (Wine answers 2 for a missing file), as does an abort.
bool ShellOperation(UINT func, const std::string& from, const std::string* to, FILEOP_FLAGS extra) {
    // Cached file records would be stale after the operation, so all of them are dropped first.
    ForgetFilesAhead();
    std::wstring wfrom = DoubleZero(from);
    std::wstring wto = to ? DoubleZero(*to) : std::wstring();
    SHFILEOPSTRUCTW op{};
    op.wFunc = func;
    op.pFrom = wfrom.c_str();
    op.pTo = to ? wto.c_str() : nullptr;
    op.fFlags = static_cast<FILEOP_FLAGS>(FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR | extra);
    int result = SHFileOperationW(&op);
    return result == 0 && !op.fAnyOperationsAborted;
}

FILEOP_FLAGS DeleteFlags(bool toRecycleBin) {
    // Without the recycle bin no extra flag is set, and the shell deletes for good without asking.
    return toRecycleBin ? static_cast<FILEOP_FLAGS>(FOF_ALLOWUNDO | FOF_WANTNUKEWARNING) : 0;
}

std::unique_ptr<TIdList> ListFor(TNSFileSystem* fs, IFSItem* parent, const uint8_t* record) {
    // A root-level record is read with the desktop's folder object.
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

}  // namespace nsfs

void TNSFileSystem::DeleteItems(std::vector<std::string>& paths, bool toRecycleBin) {
    // Successful paths are erased in place. For example, [a, b, c] with only b failing ends as
    // [b].
    for (size_t i = 0; i < paths.size();) {
        // A path Windows takes for another item's would delete that item: it stays, as failed.
        if (DiskPathRefusal(paths[i]).empty() && nsfs::ShellOperation(FO_DELETE, paths[i], nullptr, nsfs::DeleteFlags(toRecycleBin)))
            paths.erase(paths.begin() + static_cast<long>(i));
        else
            ++i;  // the failed path stays for the caller to report
    }
}

TRef<IFSItem> TNSFileSystem::FindItem(const std::string& path) {
    std::wstring w = Utf8ToWide(path);
    shell::TPidl pidl;
    ULONG eaten = 0;
    // An empty path is rejected before the shell is asked.
    if (w.empty() || FAILED(desktop_->ParseDisplayName(nullptr, nullptr, w.data(), &eaten, pidl.Put(), nullptr)) || !pidl.Get())
        throw EFSysInvalidPath(FormatFSysMessage("Can not parse %s.", path));
    TIdList list(desktopHandle_, false, TRef<IIdListSource>(this));
    list.Attach(reinterpret_cast<uint8_t*>(pidl.Get()));
    TRef<IFSItem> item;
    // Besides a path the tree does not hold, a closed file system (null root) also throws here.
    if (!root_ || !root_->LocateItem(item, list)) throw EFSysInvalidPath(FormatFSysMessage("Unable to find %s", path));
    return item;
}

void TNSFileSystem::EmptyRecycleBin() {
    HRESULT hr = SHEmptyRecycleBinW(nullptr, nullptr, SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND);
    // E_UNEXPECTED is what the shell answers for a bin that is already empty.
    if (FAILED(hr) && hr != E_UNEXPECTED) throw EFSysError("Could not empty the recycle bin.");
}

// ---- naming and comparing lists ---------------------------------------------------

std::string TNSFileSystem::GetIdListName(IRefCounted* context, const uint8_t* list, bool inFolder) {
    IShellFolder* folder = shell::FolderOf(context);
    if (!folder) return std::string();
    // The desktop's own record (a size of two bytes or less) gets the cached user desktop path
    // instead of the shell's parsing name.
    if (!inFolder && IdListSize(list) <= 2 && folder == desktop_.Get()) return LocateUserDesktop();
    return shell::DisplayName(folder, list, inFolder ? SHGDN_INFOLDER : SHGDN_FORPARSING);
}

int TNSFileSystem::CompareIds(IRefCounted* context, const uint8_t* a, const uint8_t* b) {
    IShellFolder* folder = shell::FolderOf(context);
    if (!folder) return 0;
    HRESULT hr = folder->CompareIDs(0, reinterpret_cast<PCUIDLIST_RELATIVE>(a), reinterpret_cast<PCUIDLIST_RELATIVE>(b));
    // The low 16 bits are read as signed. For example, 0xFFFF becomes -1, so the order comes out
    // as negative, zero or positive.
    return static_cast<short>(HRESULT_CODE(hr));
}

bool TNSFileSystem::IsPrefix(IRefCounted* context, const uint8_t* a, const uint8_t* b) {
    IShellFolder* folder = shell::FolderOf(context);
    if (!folder || !b) return false;
    // The first record of b alone, in a copy: the caller's list is never written to.
    std::vector<uint8_t> first = shell::FirstRecord(b);
    HRESULT hr = folder->CompareIDs(0, reinterpret_cast<PCUIDLIST_RELATIVE>(a), reinterpret_cast<PCUIDLIST_RELATIVE>(first.data()));
    // a is a prefix when it equals b's first record alone.
    return SUCCEEDED(hr) && HRESULT_CODE(hr) == 0;
}
