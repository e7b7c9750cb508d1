#include "Engine/MetaManager.h"

#include <windows.h>

#include <algorithm>
#include <set>

#include "Engine/KVMeta.h"
#include "Engine/KVMetaFile.h"
#include "Engine/MetaCacheFile.h"

namespace {

TSlimMutex gInstanceLock;
TMetaManager* gInstance = nullptr;

uint64_t LiveKey(uint32_t key, int32_t size) { return uint64_t(uint32_t(size)) << 32 | key; }

// Every file name of a folder (no sub-folders) that the filter takes.
template <class Filter>
std::vector<std::string> ListFiles(const std::string& folder, Filter filter) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Utf8ToWide(folder + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string name = WideToUtf8(data.cFileName);
        if (filter(name)) names.push_back(std::move(name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

void ForceFolder(const std::string& path) {
    std::string folder = ExcludeTrailingBackslash(path);
    if (folder.empty() || DirectoryExists(folder)) return;
    std::string parent = ExcludeTrailingBackslash(ExtractFilePath(folder));
    if (!parent.empty() && parent != folder && parent.back() != ':') ForceFolder(parent);
    if (!CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        RaiseLastOSError();
}

enum class TSmallFile { Missing, Read, Failed };

// A list file of the cache folder, whole.
TSmallFile ReadSmallFile(const std::string& path, std::vector<uint8_t>& bytes) {
    // Far larger than a list of every file of a disk: not a list this program wrote.
    constexpr LONGLONG kMaxListBytes = LONGLONG(256) << 20;
    bytes.clear();
    HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TSmallFile::Missing
                                                                                : TSmallFile::Failed;
    }
    LARGE_INTEGER size{};
    bool read = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= kMaxListBytes;
    if (read) {
        bytes.resize(size_t(size.QuadPart));
        size_t done = 0;
        while (read && done < bytes.size()) {
            DWORD got = 0;
            const DWORD want = DWORD(std::min<size_t>(bytes.size() - done, size_t(1) << 24));
            read = ReadFile(file, bytes.data() + done, want, &got, nullptr) && got > 0;
            done += got;
        }
    }
    CloseHandle(file);
    return read ? TSmallFile::Read : TSmallFile::Failed;
}

// Writes a list file into a new file first, which then takes the old one's place, so that the
// file on disk is always one whole list. False when that failed (the old file then stays).
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::wstring temp = Utf8ToWide(path + ".new");
    bool written = false;
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        written = true;
        size_t done = 0;
        while (written && done < bytes.size()) {
            DWORD put = 0;
            const DWORD want = DWORD(std::min<size_t>(bytes.size() - done, size_t(1) << 24));
            written = WriteFile(file, bytes.data() + done, want, &put, nullptr) && put == want;
            done += put;
        }
        written = written && FlushFileBuffers(file);
        written = CloseHandle(file) && written;
    }
    if (written)
        written = MoveFileExW(temp.c_str(), Utf8ToWide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!written) DeleteFileW(temp.c_str());
    return written;
}

}  // namespace

TMetaManager* MetaManager() { return gInstance; }
TSlimMutex& MetaManagerLock() { return gInstanceLock; }

TMetaManager::TMetaManager(const std::string& programFolder, const TMigrationNotice& notice) {
    const std::string base = IncludeTrailingBackslash(programFolder);
    folder_ = base + "Data\\";
    Migrate(base, notice);
    std::lock_guard<TSlimMutex> guard(gInstanceLock);
    gInstance = this;
}

TMetaManager::~TMetaManager() {
    // A list that can not be written is only built again from the files.
    SaveKeyList();
    SaveRecordIndex();
    std::lock_guard<TSlimMutex> guard(gInstanceLock);
    if (gInstance == this) gInstance = nullptr;
}

void TMetaManager::LoadKeyListLocked() {
    if (keysLoaded_) return;
    keysLoaded_ = true;
    std::vector<uint8_t> bytes;
    const TSmallFile read = ReadSmallFile(folder_ + kKeyListName, bytes);
    if (read == TSmallFile::Missing) return;  // none yet (or unreadable): built from the files
    // A damaged list is ignored whole, and written over at the next save.
    if (read != TSmallFile::Read || !keys_.Load(bytes.data(), bytes.size())) keysChanged_ = true;
}

bool TMetaManager::RememberedKey(const std::string& path, uint32_t size, uint64_t lastWrite, uint32_t& key) {
    std::lock_guard<TSlimMutex> guard(keysLock_);
    LoadKeyListLocked();
    return keys_.Trusted(path, size, lastWrite, key);
}

void TMetaManager::RememberedKeys(std::vector<TKeyQuery>& queries) {
    std::lock_guard<TSlimMutex> guard(keysLock_);
    LoadKeyListLocked();
    for (TKeyQuery& q : queries) q.trusted = q.path && keys_.Trusted(*q.path, q.size, q.lastWrite, q.key);
}

void TMetaManager::RememberKey(const std::string& path, const TRememberedKey& entry) {
    std::lock_guard<TSlimMutex> guard(keysLock_);
    LoadKeyListLocked();
    keys_.Remember(path, entry);
    keysChanged_ = true;
}

void TMetaManager::ForgetKeysIn(const std::string& folder) {
    std::lock_guard<TSlimMutex> guard(keysLock_);
    LoadKeyListLocked();
    const size_t before = keys_.Count();
    keys_.ForgetFolder(folder);
    if (keys_.Count() != before) keysChanged_ = true;
}

void TMetaManager::ForgetKeysOf(const std::vector<std::string>& paths) {
    std::lock_guard<TSlimMutex> guard(keysLock_);
    LoadKeyListLocked();
    if (keys_.ForgetPaths(paths) != 0) keysChanged_ = true;
}

size_t TMetaManager::RememberedKeyCount() {
    std::lock_guard<TSlimMutex> guard(keysLock_);
    LoadKeyListLocked();
    return keys_.Count();
}

bool TMetaManager::SaveKeyList() {
    std::lock_guard<std::mutex> saving(saveLock_);
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<TSlimMutex> guard(keysLock_);
        if (!keysChanged_) return true;
        bytes = keys_.Save();
        keysChanged_ = false;
    }
    const bool written = WriteFileWhole(folder_ + kKeyListName, bytes);
    if (!written) {
        std::lock_guard<TSlimMutex> guard(keysLock_);
        keysChanged_ = true;
    }
    return written;
}

void TMetaManager::LoadIndexLocked() {
    if (indexLoaded_) return;
    indexLoaded_ = true;
    std::vector<uint8_t> bytes;
    const TSmallFile read = ReadSmallFile(folder_ + kRecordIndexName, bytes);
    if (read == TSmallFile::Missing) return;
    indexOnDisk_ = true;
    // A damaged index is ignored whole, and written over at the next save.
    if (read != TSmallFile::Read || !index_.Load(bytes.data(), bytes.size())) indexChanged_ = true;
}

bool TMetaManager::IndexedRecord(uint32_t key, int32_t size, TIndexedRecord& record) {
    std::lock_guard<TSlimMutex> guard(indexLock_);
    LoadIndexLocked();
    return index_.Find(key, size, record);
}

bool TMetaManager::IndexedStamp(uint32_t key, int32_t size, uint64_t& fileLength, uint64_t& lastWrite) {
    std::lock_guard<TSlimMutex> guard(indexLock_);
    LoadIndexLocked();
    return index_.FindStamp(key, size, fileLength, lastWrite);
}

void TMetaManager::IndexRecord(uint32_t key, int32_t size, const TIndexedRecord& record) {
    std::lock_guard<TSlimMutex> guard(indexLock_);
    LoadIndexLocked();
    if (index_.Put(key, size, record)) indexChanged_ = true;
}

void TMetaManager::ForgetIndexed(uint32_t key, int32_t size) {
    std::lock_guard<TSlimMutex> guard(indexLock_);
    LoadIndexLocked();
    if (index_.Forget(key, size)) indexChanged_ = true;
}

void TMetaManager::BeginRecordChange() {
    std::lock_guard<TSlimMutex> guard(indexLock_);
    LoadIndexLocked();
    ++recordChanges_;
    if (!indexOnDisk_) return;
    // Should the program end before the index is written again, the next start builds it from
    // the cache files instead of trusting headers that may no longer be theirs.
    const std::wstring path = Utf8ToWide(folder_ + kRecordIndexName);
    if (DeleteFileW(path.c_str()) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        indexOnDisk_ = false;
    indexChanged_ = true;
}

void TMetaManager::EndRecordChange() {
    std::lock_guard<TSlimMutex> guard(indexLock_);
    if (recordChanges_ > 0) --recordChanges_;
}

size_t TMetaManager::IndexedCount() {
    std::lock_guard<TSlimMutex> guard(indexLock_);
    LoadIndexLocked();
    return index_.Count();
}

bool TMetaManager::SaveRecordIndex() {
    std::lock_guard<TSlimMutex> guard(indexLock_);
    if (!indexLoaded_ || !indexChanged_) return true;
    if (recordChanges_ > 0) return false;  // a cache file is changing: its header is not known yet
    if (!WriteFileWhole(folder_ + kRecordIndexName, index_.Save())) return false;
    indexOnDisk_ = true;
    indexChanged_ = false;
    return true;
}

void TMetaManager::Migrate(const std::string& base, const TMigrationNotice& notice) {
    const std::string oldFolder = base + "Cache";
    if (DirectoryExists(oldFolder) && !DirectoryExists(base + "Data"))
        MoveFileW(Utf8ToWide(oldFolder).c_str(), Utf8ToWide(base + "Data").c_str());
    ForceFolder(folder_);

    // Every file of the old extension-less form, not only the first one found.
    std::vector<std::string> bare = ListFiles(folder_, [](const std::string& n) { return IsBareCacheFileName(n); });
    if (bare.empty()) return;
    if (notice) notice(true);
    for (const std::string& name : bare)
        MoveFileW(Utf8ToWide(folder_ + name).c_str(), Utf8ToWide(folder_ + name + ".VZC").c_str());
    if (notice) notice(false);
}

std::string TMetaManager::CachePath(uint32_t key, int32_t size) const { return folder_ + CacheFileName(key, size); }

void TMetaManager::AddInUse(uint32_t key, int32_t size) {
    std::lock_guard<TSlimMutex> guard(lock_);
    ++inUse_[LiveKey(key, size)];
}

void TMetaManager::RemoveInUse(uint32_t key, int32_t size) {
    std::lock_guard<TSlimMutex> guard(lock_);
    auto it = inUse_.find(LiveKey(key, size));
    if (it != inUse_.end() && --it->second <= 0) inUse_.erase(it);
}

bool TMetaManager::IsInUse(const std::string& fileName) const {
    // Only a name CacheFileName gives (in any case of letters) is ever in use.
    uint32_t key = 0;
    int32_t size = 0;
    if (!ParseCacheFileName(fileName, &key, &size)) return false;
    std::lock_guard<TSlimMutex> guard(lock_);
    return inUse_.count(LiveKey(key, size)) != 0;
}

std::string TMetaManager::InUseName(uint64_t liveKey) {
    return CacheFileName(uint32_t(liveKey), int32_t(uint32_t(liveKey >> 32)));  // upper case already
}

std::vector<std::string> TMetaManager::InUse() const {
    std::lock_guard<TSlimMutex> guard(lock_);
    std::vector<std::string> names;
    for (const auto& entry : inUse_) names.push_back(InUseName(entry.first));
    return names;
}

int TMetaManager::CleanUp() {
    int deleted = 0;
    std::vector<std::string> names =
        ListFiles(folder_, [](const std::string& n) { return ParseCacheFileName(n); });
    // The cache files still there afterwards: a remembered key whose record is gone is forgotten.
    std::set<std::string> kept;
    for (const std::string& name : names) kept.insert(UpperCase(name));
    // The index is brought in line with the cache files left, and written again at the end.
    BeginRecordChange();
    struct TEnd {
        TMetaManager* manager;
        ~TEnd() {
            if (manager) manager->EndRecordChange();
        }
    } end{this};
    for (const std::string& name : names) {
        if (IsInUse(name)) continue;
        TKVMetaHeader header;
        {
            TMetaCacheFile file;
            if (!file.TryOpenExclusive(folder_ + name)) continue;  // busy: someone works on it
            if (file.ReadAt(0, header.bytes.data(), header.bytes.size()) != header.bytes.size()) continue;
        }
        if (!header.CarriesNoUserData()) continue;
        // A record may have been made for it meanwhile.
        if (IsInUse(name)) continue;
        if (DeleteFileW(Utf8ToWide(folder_ + name).c_str())) {
            ++deleted;
            kept.erase(UpperCase(name));
        }
    }
    {
        std::lock_guard<TSlimMutex> guard(lock_);
        for (const auto& entry : inUse_) kept.insert(InUseName(entry.first));
    }
    {
        std::lock_guard<TSlimMutex> guard(keysLock_);
        LoadKeyListLocked();
        const size_t forgotten = keys_.ForgetWhere([&](uint32_t key, uint32_t size) {
            return size > uint32_t(INT32_MAX) || !kept.count(UpperCase(CacheFileName(key, int32_t(size))));
        });
        if (forgotten) keysChanged_ = true;
    }
    {
        // Records without a cache file have no header to index: not indexed, they are read as
        // new. (A record in use whose file is gone is forgotten too: it has nothing on disk.)
        std::lock_guard<TSlimMutex> guard(indexLock_);
        std::set<std::string> files;
        for (const std::string& name : names) files.insert(UpperCase(name));
        if (index_.ForgetWhere([&](uint32_t key, int32_t size) {
                const std::string name = UpperCase(CacheFileName(key, size));
                return !files.count(name) || !kept.count(name);
            }))
            indexChanged_ = true;
    }
    SaveKeyList();
    EndRecordChange();
    end.manager = nullptr;
    SaveRecordIndex();
    return deleted;
}

TRef<TKVMeta> TMetaManager::FindLive(uint32_t key, int32_t size) const {
    std::lock_guard<TSlimMutex> guard(lock_);
    auto range = live_.equal_range(LiveKey(key, size));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->TryAddRef()) {
            TRef<TKVMeta> found(it->second);
            it->second->Release();  // the reference TryAddRef took now lives in `found`
            return found;
        }
    }
    return nullptr;
}

void TMetaManager::RegisterLive(TKVMeta* meta, uint32_t key, int32_t size) {
    std::lock_guard<TSlimMutex> guard(lock_);
    const uint64_t at = LiveKey(key, size);
    live_.emplace(at, meta);
    ++inUse_[at];
}

void TMetaManager::UnregisterLive(TKVMeta* meta, uint32_t key, int32_t size) {
    std::lock_guard<TSlimMutex> guard(lock_);
    const uint64_t at = LiveKey(key, size);
    auto range = live_.equal_range(at);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == meta) {
            live_.erase(it);
            break;
        }
    auto name = inUse_.find(at);
    if (name != inUse_.end() && --name->second <= 0) inUse_.erase(name);
}
