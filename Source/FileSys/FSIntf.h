// The two interfaces every folder and file is reached through: IFileSystem, one mounted file
// system and a link of the mount chain, and IFSItem, one folder or file of any file system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// <windows.h> renames CreateFile to CreateFileW. It is included here so that every file that
// sees IFSItem::CreateFile sees the same name; otherwise overrides and calls would disagree.
#include <windows.h>

#include "FileSys/IdList.h"
#include "FileSys/KVMetaIntf.h"
#include "FileSys/RefCount.h"
#include "Platform/Classes.h"
#include "Platform/Streams.h"

class IFSItem;

enum TFSEvent : uint8_t {
    fseMounted = 0,
    fseUnmounted = 1,
    fseFolderAdded = 4,
    fseFolderRemoved = 5,
    fseFileAdded = 6,
    fseMetaChanged = 7,
    fseThumbnailChanged = 8,
    fseFileRemoved = 9,
    fseRenamed = 10,  // sent by an item renamed where it is (a new name, the same parent); item: itself
};

// Listener of items and of the mount chain: (item argument of the event, event).
using TFSNotifyEvent = TDelegate<void(IFSItem* item, TFSEvent event)>;

enum TFSOpenMode : uint8_t { omRead = 0, omCreate = 1, omReadWrite = 2 };

// Capability bits of IFSItem::GetCapabilities.
enum : uint16_t {
    fscCopy = 0x0001,
    fscDelete = 0x0002,
    fscMove = 0x0004,
    fscRename = 0x0008,
    fscDisk = 0x0010,
    fscContainer = 0x0020,
    fscShared = 0x0040,
    fscFolder = 0x0080,
    fscFile = 0x0100,
    fscImage = 0x0200,
    fscShortcut = 0x0400,
    fscReadOnly = 0x0800,
    fscHasSubFolders = 0x1000,
};

// The same layout as the system's FILETIME.
struct TFSFileTime {
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;
    uint64_t Value() const { return (uint64_t(dwHighDateTime) << 32) | dwLowDateTime; }
    friend bool operator==(const TFSFileTime& a, const TFSFileTime& b) {
        return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
    }
};

// A child list of a folder: file name -> item, kept sorted by name ignoring ASCII case; holds a
// reference per entry.
class TFSItemList {
public:
    struct Entry {
        std::string name;
        TRef<IFSItem> item;
    };
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::string& Name(int index) const { return entries_.at(static_cast<size_t>(index)).name; }
    IFSItem* Item(int index) const { return entries_.at(static_cast<size_t>(index)).item.Get(); }
    // Halving search; on a miss `index` is where the name would go.
    bool Find(std::string_view name, int& index) const;
    IFSItem* Find(std::string_view name) const;
    int IndexOfItem(const IFSItem* item) const;
    int Add(std::string name, TRef<IFSItem> item);  // after equal names
    void Delete(int index);
    void Clear() { entries_.clear(); }
    // A copy of the entries, to walk while the list may change.
    std::vector<Entry> Snapshot() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// Ordinal comparison with A to Z folded to one case.
int CompareText(std::string_view a, std::string_view b);

class IFSItem : public IRefCounted {
public:
    virtual std::unique_ptr<TStream> OpenStream(TFSOpenMode mode) = 0;
    virtual void CopyFolderTo(IFSItem* dest, const std::string& newName, bool isMove) = 0;
    virtual void CopyFileTo(IFSItem* dest, const std::string& newName, bool isMove) = 0;
    virtual TIdList* GetIdList() = 0;
    // Finds a descendant by an item-ID list relative to this item, consuming the list.
    virtual bool LocateItem(TRef<IFSItem>& item, TIdList& idList) = 0;
    // Takes a new own record (null: keep it) after a rename and re-keys the parent's entry.
    virtual void Assign(IFSItem* parent, const uint8_t* record) = 0;
    virtual TRef<IFSItem> GetParent() = 0;
    virtual std::string GetName() = 0;
    virtual std::string GetFileName() = 0;
    virtual std::string GetFullPath() = 0;
    virtual TRef<IRefCounted> GetFolderHandle() = 0;
    virtual void SetFolderHandle(TRef<IRefCounted> handle) = 0;
    virtual uint8_t GetFlag() = 0;
    virtual void SetFlag(uint8_t value) = 0;
    virtual TFSItemList& GetFolders() = 0;
    virtual TFSItemList& GetFiles() = 0;
    virtual uint32_t GetSize() = 0;
    // The file's size in bytes, all of it (GetSize gives its low 32 bits).
    virtual uint64_t GetFullSize() { return GetSize(); }
    virtual std::string GetTypeName() = 0;
    virtual uint8_t GetFileType() = 0;
    virtual TFSFileTime GetModifiedTime() = 0;
    virtual TFSFileTime GetCreatedTime() = 0;
    virtual bool FoldersLoaded() = 0;
    virtual bool FilesLoaded() = 0;
    virtual void AddFolder(IFSItem* child) = 0;
    virtual void RemoveFolder(IFSItem* child) = 0;
    virtual void AddFile(IFSItem* child) = 0;
    virtual void RemoveFile(IFSItem* child) = 0;
    virtual void LoadFolders() = 0;
    virtual void LoadFiles() = 0;
    virtual void RefreshFolders() = 0;
    virtual void RefreshFiles() = 0;
    // Lets go of the folder's file items that nobody else holds and forgets that its files were
    // listed: the next LoadFiles lists them again (the kept items stay the same objects). For a
    // folder the program no longer shows, so that memory follows what is shown.
    virtual void UnloadFiles() = 0;
    virtual TRef<IFSItem> FindChild(const std::string& name) = 0;
    virtual void CopyTo(IFSItem* destFolder, const std::string& newName) = 0;
    virtual void MoveTo(IFSItem* destFolder, const std::string& newName) = 0;
    virtual void Rename(const std::string& newName) = 0;
    virtual void Delete(bool toRecycleBin) = 0;
    virtual void Close() = 0;
    virtual TRef<IFSItem> CreateFolder(const std::string& name) = 0;
    virtual std::unique_ptr<TStream> CreateFile(const std::string& name) = 0;
    virtual void AddListener(TFSNotifyEvent handler) = 0;
    virtual void RemoveListener(TFSNotifyEvent handler) = 0;
    virtual void Notify(TFSEvent event, IFSItem* item) = 0;
    virtual void Watch(bool enable) = 0;
    virtual uint16_t GetCapabilities(uint16_t mask) = 0;
    virtual int GetIconIndex() = 0;
    virtual int GetOpenIconIndex() = 0;
    virtual TRef<IKVMeta> GetMeta() = 0;
    virtual void SetMeta(IKVMeta* meta) = 0;
    virtual int32_t GetFileSystemId() = 0;
};

// Whether the item belongs to the disk and shell-namespace file system.
inline bool IsOnDisk(IFSItem* item) { return (item->GetCapabilities(fscDisk) & fscDisk) != 0; }

class IFileSystem : public IRefCounted {
public:
    virtual TRef<IFileSystem> GetNext() = 0;
    virtual void SetNext(IFileSystem* next) = 0;
    virtual TRef<IFSItem> GetRoot() = 0;
    // Detach: close the root item and release what the file system holds.
    virtual void Close() = 0;
    // True when this file system owns the path; may rewrite it to its inner form.
    virtual bool OwnsPath(std::string& path) = 0;
    virtual std::unique_ptr<TStream> OpenFile(const std::string& path, TFSOpenMode mode) = 0;
    // Deletes every listed item; what is done leaves the list, what failed stays in it.
    virtual void DeleteItems(std::vector<std::string>& paths, bool toRecycleBin) = 0;
    virtual std::string GetName() = 0;
    virtual int32_t GetId() = 0;
    // Raises EFSysInvalidPath when the path names no item.
    virtual TRef<IFSItem> FindItem(const std::string& path) = 0;
    virtual void EmptyRecycleBin() = 0;
};
