// An item of the in-memory file system whose bytes come from a file on disk, opened the way the
// disk file system opens files for reading (others may read, not write). The loader tests and
// the thumbnail benchmark put real pictures behind in-memory folders with it.
#pragma once

#include <memory>
#include <string>

#include "FileSys/FSIntf.h"
#include "FileSys/RefCount.h"
#include "Platform/Streams.h"

// Stands in front of another item and passes every call on to it except OpenStream, which reads
// the disk file named at construction. Names, parent, child lists, listeners and metadata are
// therefore the inner item's, while the bytes come from the disk.
class TDiskBackedItem : public TRefCountedImpl<IFSItem> {
public:
    // The inner item is kept referenced for the wrapper's whole life. The disk path is not checked
    // here; a missing file shows up only when OpenStream builds its stream.
    TDiskBackedItem(TRef<IFSItem> inner, std::string diskPath) : inner_(std::move(inner)), disk_(std::move(diskPath)) {}
    // The mode is ignored, so omCreate or omReadWrite still gets a read-only stream. Each call
    // opens a new stream that the caller owns, and fmShareDenyWrite lets others read the file but
    // not write it while that stream is open.
    std::unique_ptr<TStream> OpenStream(TFSOpenMode) override {
        return std::make_unique<TFileStream>(disk_, fmOpenRead | fmShareDenyWrite);
    }
    void CopyFolderTo(IFSItem* dest, const std::string& newName, bool isMove) override { inner_->CopyFolderTo(dest, newName, isMove); }
    void CopyFileTo(IFSItem* dest, const std::string& newName, bool isMove) override { inner_->CopyFileTo(dest, newName, isMove); }
    // The inner item's list is returned as it is, so SameFSItem, which compares file system ids,
    // lists and parents, finds this wrapper and its inner item the same.
    TIdList* GetIdList() override { return inner_->GetIdList(); }
    bool LocateItem(TRef<IFSItem>& item, TIdList& idList) override { return inner_->LocateItem(item, idList); }
    void Assign(IFSItem* parent, const uint8_t* record) override { inner_->Assign(parent, record); }
    TRef<IFSItem> GetParent() override { return inner_->GetParent(); }
    std::string GetName() override { return inner_->GetName(); }
    std::string GetFileName() override { return inner_->GetFileName(); }
    std::string GetFullPath() override { return inner_->GetFullPath(); }
    TRef<IRefCounted> GetFolderHandle() override { return inner_->GetFolderHandle(); }
    void SetFolderHandle(TRef<IRefCounted> handle) override { inner_->SetFolderHandle(handle); }
    uint8_t GetFlag() override { return inner_->GetFlag(); }
    void SetFlag(uint8_t value) override { inner_->SetFlag(value); }
    TFSItemList& GetFolders() override { return inner_->GetFolders(); }
    TFSItemList& GetFiles() override { return inner_->GetFiles(); }
    // The size reported is the inner item's and need not match the length of the disk file that
    // OpenStream reads.
    uint32_t GetSize() override { return inner_->GetSize(); }
    uint64_t GetFullSize() override { return inner_->GetFullSize(); }
    std::string GetTypeName() override { return inner_->GetTypeName(); }
    uint8_t GetFileType() override { return inner_->GetFileType(); }
    TFSFileTime GetModifiedTime() override { return inner_->GetModifiedTime(); }
    TFSFileTime GetCreatedTime() override { return inner_->GetCreatedTime(); }
    bool FoldersLoaded() override { return inner_->FoldersLoaded(); }
    bool FilesLoaded() override { return inner_->FilesLoaded(); }
    // Children added through the wrapper go into the inner item's lists, and the events this
    // raises go to the inner item's listeners.
    void AddFolder(IFSItem* child) override { inner_->AddFolder(child); }
    void RemoveFolder(IFSItem* child) override { inner_->RemoveFolder(child); }
    void AddFile(IFSItem* child) override { inner_->AddFile(child); }
    void RemoveFile(IFSItem* child) override { inner_->RemoveFile(child); }
    void LoadFolders() override { inner_->LoadFolders(); }
    void LoadFiles() override { inner_->LoadFiles(); }
    void RefreshFolders() override { inner_->RefreshFolders(); }
    void RefreshFiles() override { inner_->RefreshFiles(); }
    void UnloadFiles() override { inner_->UnloadFiles(); }
    // Searches return the inner item's children as they are, not wrappers; only this one item
    // reads from the disk.
    TRef<IFSItem> FindChild(const std::string& name) override { return inner_->FindChild(name); }
    void CopyTo(IFSItem* destFolder, const std::string& newName) override { inner_->CopyTo(destFolder, newName); }
    void MoveTo(IFSItem* destFolder, const std::string& newName) override { inner_->MoveTo(destFolder, newName); }
    void Rename(const std::string& newName) override { inner_->Rename(newName); }
    void Delete(bool toRecycleBin) override { inner_->Delete(toRecycleBin); }
    // Closing closes the inner item, but the wrapper still holds its reference to inner_ until the
    // wrapper itself is destroyed.
    void Close() override { inner_->Close(); }
    TRef<IFSItem> CreateFolder(const std::string& name) override { return inner_->CreateFolder(name); }
    std::unique_ptr<TStream> CreateFile(const std::string& name) override { return inner_->CreateFile(name); }
    // A listener added here is stored by the inner item, so it also hears events the inner item
    // raises on its own.
    void AddListener(TFSNotifyEvent handler) override { inner_->AddListener(handler); }
    void RemoveListener(TFSNotifyEvent handler) override { inner_->RemoveListener(handler); }
    void Notify(TFSEvent event, IFSItem* item) override { inner_->Notify(event, item); }
    void Watch(bool enable) override { inner_->Watch(enable); }
    uint16_t GetCapabilities(uint16_t mask) override { return inner_->GetCapabilities(mask); }
    int GetIconIndex() override { return inner_->GetIconIndex(); }
    int GetOpenIconIndex() override { return inner_->GetOpenIconIndex(); }
    TRef<IKVMeta> GetMeta() override { return inner_->GetMeta(); }
    void SetMeta(IKVMeta* meta) override { inner_->SetMeta(meta); }
    int32_t GetFileSystemId() override { return inner_->GetFileSystemId(); }
private:
    TRef<IFSItem> inner_;
    std::string disk_;
};
