/*
 * Caches shell type information per key (icon index, open icon index, type name and file-type
 * row), asked of SHGetFileInfoW with SHGFI_USEFILEATTRIBUTES, so the shell judges from name and
 * attributes alone. Keys are upper-cased extensions or the "<Folder>" and "<Drive>" keys the
 * constructor seeds; GetKeyInfo fills a missing entry under a mutex. A worker thread builds the
 * system image lists and first entries at start-up.
 */
#include "FileSys/IconManager.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <thread>

#include "FileSys/FSIntf.h"
#include "FileSys/FSPaths.h"
#include "Platform/ListView.h"

namespace shellinfo {

// Two queries without disk access: the open icon, then the icon and type name.
TFileTypeData Query(const std::string& path, DWORD attributes) {
    TFileTypeData data;
    std::wstring w = Utf8ToWide(path);
    SHFILEINFOW info{};
    if (SHGetFileInfoW(w.c_str(), attributes, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_OPENICON | SHGFI_USEFILEATTRIBUTES))
        data.openIconIndex = info.iIcon;
    info = SHFILEINFOW{};
    if (SHGetFileInfoW(w.c_str(), attributes, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES)) {
        data.iconIndex = info.iIcon;
        data.typeName = WideToUtf8(info.szTypeName);
    }
    return data;
}

}  // namespace shellinfo

// Keys equal under CompareText share one entry.
bool TIconManager::KeyLess::operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }

TIconManager::TIconManager() {
    std::string exeFolder = ExcludeTrailingBackslash(ApplicationFolder());
    cache_["<Folder>"] = shellinfo::Query(exeFolder, FILE_ATTRIBUTE_DIRECTORY);
    TFileTypeData drive = shellinfo::Query("C:\\", FILE_ATTRIBUTE_DIRECTORY);
    drive.typeName = "Redivov Oride";
    cache_["<Drive>"] = drive;
}

TFileTypeData TIconManager::GetKeyInfo(const std::string& key) {
    // Lookup and fill both run under the lock, so concurrent callers asking for a new key query
    // the shell once.
    std::lock_guard<std::mutex> lock(lock_);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    // With attributes 0 and SHGFI_USEFILEATTRIBUTES the made-up path is never looked up on disk;
    // only its name counts.
    TFileTypeData data = shellinfo::Query("C:\\Fake" + key, 0);
    std::string_view ext = key;
    // ".JPG" gives "JPG" for the row lookup; an empty key gets row 0.
    if (!ext.empty() && ext[0] == '.') ext.remove_prefix(1);
    data.row = ext.empty() ? 0 : FileTypeRowOfExtension(ext);
    cache_[key] = data;
    return data;
}

TFileTypeData TIconManager::GetTypeInfo(IFSItem* item) {
    std::string key;
    if (item->GetCapabilities(fscFolder) & fscFolder) {
        // A folder with a nonzero file system id and no parent counts as a drive.
        key = item->GetFileSystemId() != 0 && !item->GetParent() ? "<Drive>" : "<Folder>";
    } else {
        std::string path = item->GetFullPath();
        std::string ext = ExtractFileExt(path);
        // Upper-casing makes "a.jpg" and "b.JPG" share the ".JPG" entry.
        key = UpperCase(ext);
    }
    return GetKeyInfo(key);
}

TIconManager& IconManager() {
    // A function-local static is initialized once even when the warm-up thread and another thread
    // reach it together.
    static TIconManager manager;
    return manager;
}

namespace {
std::thread warmUp;
}  // namespace

void StartShellIconWarmUp() {
    // A call while an earlier thread has not been joined does nothing.
    if (warmUp.joinable()) return;
    warmUp = std::thread([] {
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        try {
            SystemSmallImages();
            SystemLargeImages();
            IconManager().GetKeyInfo(".JPG");
        } catch (...) {
            // Nothing is lost: whoever asks next makes what is missing.
        }
        // CoUninitialize pairs only with a successful CoInitializeEx, which includes the
        // already-initialized result.
        if (SUCCEEDED(com)) CoUninitialize();
    });
}

void EndShellIconWarmUp() {
    if (warmUp.joinable()) warmUp.join();
}
