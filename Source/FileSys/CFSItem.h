// A folder or file inside a container, reached through IFSItem like any disk item.
#pragma once

#include "FileSys/CFileSystem.h"
#include "FileSys/FSItem.h"

class TCFSItem : public TFSItem {
public:
    // `folder` is the folder object that holds the record (none for the root).
    TCFSItem(TCFileSystem* fs, IFSItem* parent, std::shared_ptr<TCompoundFolder> folder,
             std::shared_ptr<TCompoundRecord> record);

    std::unique_ptr<TStream> OpenStream(TFSOpenMode mode) override;
    void LoadFolders() override;
    void LoadFiles() override;
    TRef<IFSItem> FindChild(const std::string& name) override;
    void Rename(const std::string& newName) override;
    void Delete(bool toRecycleBin) override;
    TRef<IFSItem> CreateFolder(const std::string& name) override;
    std::unique_ptr<TStream> CreateFile(const std::string& name) override;
    void Watch(bool) override {}
    uint16_t GetCapabilities(uint16_t mask) override;
    int32_t GetFileSystemId() override { return fs_->GetId(); }
    // Read from the entry each time: a file written since it was listed is copied whole.
    uint32_t GetSize() override;
    uint64_t GetFullSize() override { return GetSize(); }
    TFSFileTime GetModifiedTime() override;
    TFSFileTime GetCreatedTime() override;
    // A record the listing hides (a repeated or forbidden name a scan would rename) is still
    // an item of the user's.
    bool HoldsUnlisted() override;

    const std::shared_ptr<TCompoundRecord>& Record() const { return record_; }
    bool IsFolder() const { return record_->entry.IsFolder(); }

private:
    void Merge(bool folders);
    std::shared_ptr<TCompoundFolder> Folder();

    TRef<TCFileSystem> fs_;                     // kept until the item is destroyed
    std::shared_ptr<TCompoundFolder> parentFolder_;
    std::shared_ptr<TCompoundRecord> record_;
    std::shared_ptr<TCompoundFolder> folder_;   // folders: this folder's records, once read
};
