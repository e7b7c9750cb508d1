// One open container file seen as a file system ("stealth drive"): joins the mount chain beside
// the disks and answers paths made of the container's path, "?\" and an inner path.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "FileSys/CFSErrors.h"
#include "FileSys/CompoundDisk.h"
#include "FileSys/CompoundFolder.h"
#include "FileSys/FSIntf.h"

// The questions asked while a container opens, and the scan. Results are modal results:
// 2 Cancel; AskNotShutDown 6 "&Scan For Errors"; AskUpdateVersion 6 "&Update and Scan",
// 1 "&Update Only"; any other result goes on unchanged.
struct TCompoundOpenHooks {
    std::function<int()> askNotShutDown;
    std::function<int()> askUpdateVersion;
    // Scans and repairs the container file; false gives the open up.
    std::function<bool(const std::string& fileName)> scan;
};
// The hooks every open uses; the stealth-drive dialogs install theirs.
TCompoundOpenHooks& CompoundOpenHooks();

// Start-up and shut-down of the container file system, called by the main window; each
// container opens and closes on its own, so both have nothing to do.
void AcquireCompoundFileSystem();
void ReleaseCompoundFileSystem();

class TCFileSystem : public TRefCountedImpl<IFileSystem, IIdListSource>, public ICompoundDisk {
public:
    // Opens (openExisting) or creates the container and, when `mount`, appends it to the mount
    // chain. A failed open writes nothing to the file.
    static TRef<TCFileSystem> Create(const std::string& fileName, const std::string& password, uint32_t fileId,
                                     bool openExisting, bool mount, int32_t* runtimeId = nullptr);

    // IFileSystem
    TRef<IFileSystem> GetNext() override;
    void SetNext(IFileSystem* next) override;
    TRef<IFSItem> GetRoot() override;
    void Close() override;
    bool OwnsPath(std::string& path) override;
    std::unique_ptr<TStream> OpenFile(const std::string& path, TFSOpenMode mode) override;
    void DeleteItems(std::vector<std::string>& paths, bool toRecycleBin) override;
    std::string GetName() override { return name_; }
    int32_t GetId() override { return runtimeId_; }
    TRef<IFSItem> FindItem(const std::string& path) override;
    void EmptyRecycleBin() override {}

    // IIdListSource: an item's ID is its opaque handle in the container's entry table.
    std::string GetIdListName(IRefCounted* context, const uint8_t* list, bool inFolder) override;
    int CompareIds(IRefCounted* context, const uint8_t* a, const uint8_t* b) override;
    bool IsPrefix(IRefCounted* context, const uint8_t* a, const uint8_t* b) override;

    // ICompoundDisk (GetId and GetName as above)
    uint32_t AllocSector() override;
    void FreeChain(uint32_t first) override;
    void AppendSector(uint32_t& current, uint32_t& sequence, TCompoundSectorHeader& header) override;
    void NewFolderEntry(std::string_view name, TCompoundEntry& entry) override;
    void NewFileEntry(std::string_view name, TCompoundEntry& entry) override;
    ICompoundHostFile& GetStream() override;
    void Lock() override;
    void Unlock() override;
    void SetPassword(const std::string& password) override;
    bool CheckPassword(const std::string& password) override;
    uint32_t GetTotalSectors() override;
    TCompoundStore& Store() { return *store_; }
    // The one-ID list bytes of a record: u16 6, u32 handle, u16 0.
    std::vector<uint8_t> MakeIdList(const std::shared_ptr<TCompoundRecord>& record);
    std::shared_ptr<TCompoundRecord> RecordOfList(const uint8_t* list);

protected:
    ~TCFileSystem() override;

private:
    TCFileSystem(std::string fileName, int32_t runtimeId);
    void CreateNew(const std::string& password, uint32_t fileId);
    void OpenExisting(const std::string& password, uint32_t fileId);
    void LoadStore();
    void Walk(std::string& path, TRef<IFSItem>& item, bool& found);

    std::string fileName_;
    std::string name_;  // file name followed by "?"
    int32_t runtimeId_;
    std::unique_ptr<TCompoundStore> store_;
    std::shared_ptr<TCompoundFolder> rootFolder_;  // the root's records, read at open
    TRef<IFSItem> root_;
    TRef<IFileSystem> next_;
    bool selfHeld_ = true;
};
