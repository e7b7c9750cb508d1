// The thumbnail and metadata cache: the "Data" folder of cache files, which of them records in
// memory use, and the records alive in the process, so that one content never has two records.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/KVMetaFile.h"
#include "Engine/RecordIndex.h"
#include "Engine/RememberedKeys.h"
#include "FileSys/RefCount.h"
#include "Platform/Classes.h"
#include "Platform/SlimMutex.h"

class TKVMeta;

// Told before (true) and after (false) the start-up migration renames old cache files, so that
// the program can show a status window meanwhile.
using TMigrationNotice = std::function<void(bool starting)>;

class TMetaManager : public TObject {
public:
    // `programFolder` holds the cache folder "Data\" (made when missing); an old "Cache" folder
    // there is renamed "Data" first, and cache files without an extension get ".VZC". The
    // program's own folder by default; tests pass a private one. The new manager is the shared
    // instance until it goes.
    explicit TMetaManager(const std::string& programFolder = ApplicationFolder(), const TMigrationNotice& notice = {});
    ~TMetaManager() override;

    // The cache folder, ending in a backslash.
    const std::string& Folder() const { return folder_; }
    std::string CachePath(uint32_t key, int32_t size) const;

    // Cache file names in use by records in memory; a name stays in use while any record of it
    // lives.
    void AddInUse(uint32_t key, int32_t size);
    void RemoveInUse(uint32_t key, int32_t size);
    bool IsInUse(const std::string& fileName) const;
    std::vector<std::string> InUse() const;

    // Deletes the cache files that no record uses and that hold nothing the user entered (no
    // keyword, no description). Files that are short, busy or not named exactly as cache files
    // are skipped. Returns the number deleted.
    int CleanUp();

    // The keys remembered for files read before (RememberedKeys.h), kept in the cache folder as
    // kKeyListName. Read when first asked for (by a loader, not at start-up): a damaged list is
    // ignored, a missing one starts empty, and either is built up again from the files as they
    // are read.
    static constexpr const char* kKeyListName = "KeyList.VZL";
    // The key of a file that need not be read again, or false.
    bool RememberedKey(const std::string& path, uint32_t size, uint64_t lastWrite, uint32_t& key);
    // RememberedKey for many files at once: `trusted` and `key` of each query are set.
    struct TKeyQuery {
        const std::string* path = nullptr;
        uint32_t size = 0;
        uint64_t lastWrite = 0;
        uint32_t key = 0;
        bool trusted = false;
    };
    void RememberedKeys(std::vector<TKeyQuery>& queries);
    void RememberKey(const std::string& path, const TRememberedKey& entry);
    // The files directly in `folder` are read again the next time they are asked for.
    void ForgetKeysIn(const std::string& folder);
    // These paths (and what lies under a folder among them) are read again the next time they
    // are asked for: the program moved, copied, renamed or deleted them, so another file may
    // stand there now with the size and time of the one that was.
    void ForgetKeysOf(const std::vector<std::string>& paths);
    size_t RememberedKeyCount();
    // Writes the list when it changed since it was read or last written: into a new file first,
    // which then takes the old one's place, so that the list on disk is always one whole list.
    // False when writing failed (the list on disk is then the one before, and the next call
    // tries again).
    bool SaveKeyList();

    // The headers of the records (RecordIndex.h), kept in the cache folder as kRecordIndexName,
    // so that a record is made without opening its cache file. Read when first asked for: a
    // damaged index is ignored, a missing one starts empty, and either is built up again from
    // the cache files as records are read from them. The index on disk is only ever a whole
    // picture of the cache files: it is removed before the first cache file changes after it
    // was read or written, and written again by SaveRecordIndex.
    static constexpr const char* kRecordIndexName = "Records.VZI";
    // The header of a record as its cache file held it, with the file's length and last-write
    // time then, or false when the index has none. The caller compares them with the file's.
    bool IndexedRecord(uint32_t key, int32_t size, TIndexedRecord& record);
    // The indexed cache-file length and last-write time of a content, without its header.
    bool IndexedStamp(uint32_t key, int32_t size, uint64_t& fileLength, uint64_t& lastWrite);
    // What a record's cache file holds, as just read from it or written to it.
    void IndexRecord(uint32_t key, int32_t size, const TIndexedRecord& record);
    // The cache file is missing, or what it holds is not known (a write that failed half-way).
    void ForgetIndexed(uint32_t key, int32_t size);
    // Around every change of a cache file (a write, a deletion): from BeginRecordChange on, the
    // index on disk no longer stands for the cache files; it is written again by the next
    // SaveRecordIndex after the last EndRecordChange.
    void BeginRecordChange();
    void EndRecordChange();
    size_t IndexedCount();
    // Writes the index when it changed since it was read or last written, as SaveKeyList writes
    // the key list. False when writing failed or a cache file is being changed (the next call
    // tries again).
    bool SaveRecordIndex();

    // The live record of a key, with a new reference, or null (also for a record being freed).
    TRef<TKVMeta> FindLive(uint32_t key, int32_t size) const;
    void RegisterLive(TKVMeta* meta, uint32_t key, int32_t size);
    void UnregisterLive(TKVMeta* meta, uint32_t key, int32_t size);

private:
    void Migrate(const std::string& programFolder, const TMigrationNotice& notice);
    void LoadKeyListLocked();
    void LoadIndexLocked();
    // The cache file name of an inUse_ entry.
    static std::string InUseName(uint64_t liveKey);

    std::string folder_;
    mutable TSlimMutex lock_;
    // Cache file (by key and size, as LiveKey packs them) -> number of records using it.
    std::map<uint64_t, int> inUse_;
    std::multimap<uint64_t, TKVMeta*> live_;
    TSlimMutex keysLock_;  // guards keys_, keysLoaded_ and keysChanged_
    TRememberedKeys keys_;
    bool keysLoaded_ = false;
    bool keysChanged_ = false;
    std::mutex saveLock_;  // one writer of the list file at a time
    // Guards the index and its state; held while the index file is written or removed, so that
    // no cache file change slips between the two.
    TSlimMutex indexLock_;
    TRecordIndex index_;
    bool indexLoaded_ = false;
    bool indexChanged_ = false;  // differs from the file on disk (or there is none)
    bool indexOnDisk_ = false;   // an index file may lie in the cache folder
    int recordChanges_ = 0;      // cache file changes under way
};

// The shared instance, or null before start-up made it and after shut-down freed it.
TMetaManager* MetaManager();
// The lock that keeps the shared instance from going while a caller uses it.
TSlimMutex& MetaManagerLock();
