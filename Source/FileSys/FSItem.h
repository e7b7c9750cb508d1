// The common base of every folder and file item: names, size and times, type information,
// the sorted child lists of a folder, the item listeners and the attached metadata record,
// with the generic operations that work on any file system through the interfaces alone.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "FileSys/FSIntf.h"
#include "FileSys/RecordList.h"

class TFSItem : public TRefCountedImpl<IFSItem> {
public:
    // Takes a reference on itself, dropped by Close. Derived constructors finish with
    // UpdateTypeInfo(), which cannot run from here.
    // Derived items that know the names already pass computeNames = false and set them.
    TFSItem(IFSItem* parent, TRef<IRefCounted> folderHandle, std::unique_ptr<TIdList> idList, bool computeNames = true);

    // The key of an item in its parent: the file-name part of its full parsing name, or the
    // display name when that part is empty or the same name.
    static std::string FileNameOf(const std::string& displayName, const std::string& fullName);

    void CopyFolderTo(IFSItem* dest, const std::string& newName, bool isMove) override;
    void CopyFileTo(IFSItem* dest, const std::string& newName, bool isMove) override;
    TIdList* GetIdList() override { return idList_.get(); }
    bool LocateItem(TRef<IFSItem>& item, TIdList& idList) override;
    void Assign(IFSItem* parent, const uint8_t* record) override;
    TRef<IFSItem> GetParent() override { return parent_; }
    // The names may be asked for on a loader thread while the user-interface thread renames the
    // item: they are read and rewritten under the item's name lock.
    std::string GetName() override;
    std::string GetFileName() override;
    std::string GetFullPath() override;
    TRef<IRefCounted> GetFolderHandle() override { return folderHandle_; }
    void SetFolderHandle(TRef<IRefCounted> handle) override { folderHandle_ = std::move(handle); }
    uint8_t GetFlag() override { return flag_; }
    void SetFlag(uint8_t value) override { flag_ = value; }
    TFSItemList& GetFolders() override { return folders_; }
    TFSItemList& GetFiles() override { return files_; }
    uint32_t GetSize() override { return size_; }
    uint64_t GetFullSize() override { return uint64_t(sizeHigh_) << 32 | size_; }
    std::string GetTypeName() override;
    uint8_t GetFileType() override;
    TFSFileTime GetModifiedTime() override { return modified_; }
    TFSFileTime GetCreatedTime() override { return created_; }
    bool FoldersLoaded() override { return foldersLoaded_; }
    bool FilesLoaded() override { return filesLoaded_; }
    void AddFolder(IFSItem* child) override;
    void RemoveFolder(IFSItem* child) override;
    void AddFile(IFSItem* child) override;
    void RemoveFile(IFSItem* child) override;
    void RefreshFolders() override;
    void RefreshFiles() override;
    void UnloadFiles() override;
    void CopyTo(IFSItem* destFolder, const std::string& newName) override;
    void MoveTo(IFSItem* destFolder, const std::string& newName) override;
    void Close() override;
    void AddListener(TFSNotifyEvent handler) override;
    void RemoveListener(TFSNotifyEvent handler) override;
    void Notify(TFSEvent event, IFSItem* item) override;
    int GetIconIndex() override;
    int GetOpenIconIndex() override;
    TRef<IKVMeta> GetMeta() override;
    void SetMeta(IKVMeta* meta) override;

    // Refreshes the type name, the file-type row and both icon indexes (or marks them due, see
    // QueryTypeInfo).
    virtual void UpdateTypeInfo();
    // Whether the folder holds items its listing leaves out; a move never deletes such a folder.
    virtual bool HoldsUnlisted() { return false; }
    bool Closed() const { return closed_; }

protected:
    // With typeLock_ held: asks for due type information.
    void ResolveTypeInfo();
    bool LocateInNetwork(TRef<IFSItem>& item, TIdList& idList);
    ~TFSItem() override;
    // Display name and file name from the ID list.
    void ComputeNames();
    void MetaChanged(uint8_t reason);
    // The type information as a whole, written under typeLock_ (a loader thread may read it while
    // a rename rewrites it).
    void SetTypeInfo(uint8_t row, std::string typeName, int iconIndex, int openIconIndex);
    // An item whose icons and type name only the shell can give for the item itself asks for them
    // when one of them is first read, not when the item is made: most items of a path to a folder
    // are never shown. UpdateTypeInfo sets the row and typeInfoDue_; the first accessor then runs
    // QueryTypeInfo once, under typeLock_. A later UpdateTypeInfo (a rename) may mark them due again.
    virtual void QueryTypeInfo() {}

    std::atomic<bool> closed_{false};
    std::mutex listenersLock_;
    TRecordList listeners_;
    uint8_t flag_ = 0;
    TRef<IFSItem> parent_;
    TFSItemList files_;
    TFSItemList folders_;
    std::unique_ptr<TIdList> idList_;
    std::mutex metaLock_;
    TRef<IKVMeta> meta_;
    TRef<IRefCounted> folderHandle_;
    std::string name_;
    std::string fileName_;
    std::mutex nameLock_;  // name_, fileName_ and the record of idList_ against a rename
    uint32_t size_ = 0;
    uint32_t sizeHigh_ = 0;  // files of 4 GiB or more
    TFSFileTime modified_;
    TFSFileTime created_;
    std::mutex typeLock_;  // the four type fields and typeInfoDue_
    std::string typeName_;
    uint8_t fileType_ = 0;
    int iconIndex_ = 0;
    int openIconIndex_ = 0;
    bool typeInfoDue_ = false;
    bool foldersLoaded_ = false;
    bool filesLoaded_ = false;
};

// The same item: one pointer, or the same file system, equal ID lists and the same parents.
bool SameFSItem(IFSItem* a, IFSItem* b);
