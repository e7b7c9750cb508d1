// The disk and shell-namespace file system: the shell namespace rooted at the desktop, its
// folders enumerated and compared through IShellFolder, copies, moves and deletes through
// SHFileOperation so the recycle bin and long names behave as in the shell.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileSys/FSItem.h"
#include "FileSys/ShellUtils.h"
#include "Platform/Streams.h"

namespace nsfs {
struct Listed;
class TFolderDataReader;
}

// The disk item's own face: its size and times, read from the disk.
class INSFSItem {
public:
    virtual void SetFileData(const WIN32_FILE_ATTRIBUTE_DATA& data) = 0;

protected:
    ~INSFSItem() = default;
};

class TNSFileSystem : public TRefCountedImpl<IFileSystem, IIdListSource> {
public:
    explicit TNSFileSystem(IShellFolder* desktop);

    // IFileSystem
    TRef<IFileSystem> GetNext() override { return next_; }
    void SetNext(IFileSystem* next) override { next_ = next; }
    TRef<IFSItem> GetRoot() override { return root_; }
    void Close() override;
    bool OwnsPath(std::string& path) override { return path.find('?') == std::string::npos; }
    std::unique_ptr<TStream> OpenFile(const std::string& path, TFSOpenMode mode) override;
    void DeleteItems(std::vector<std::string>& paths, bool toRecycleBin) override;
    std::string GetName() override { return std::string(); }
    int32_t GetId() override { return 0; }
    TRef<IFSItem> FindItem(const std::string& path) override;
    void EmptyRecycleBin() override;

    // IIdListSource
    std::string GetIdListName(IRefCounted* context, const uint8_t* list, bool inFolder) override;
    int CompareIds(IRefCounted* context, const uint8_t* a, const uint8_t* b) override;
    bool IsPrefix(IRefCounted* context, const uint8_t* a, const uint8_t* b) override;

    // Media notices; nothing assigns them by default.
    std::function<void()> onMediaInserted;
    std::function<void()> onMediaRemoved;

    // Entry 0 of the notification window: folder changes anywhere in the namespace.
    void ChangeHandler(long event, const uint8_t* record1, const uint8_t* record2);
    IShellFolder* Desktop() const { return desktop_.Get(); }
    const TRef<IRefCounted>& DesktopHandle() const { return desktopHandle_; }

private:
    shell::TComPtr<IShellFolder> desktop_;
    TRef<IRefCounted> desktopHandle_;
    TRef<IFSItem> root_;
    TRef<IFileSystem> next_;
};

class TNSFSItem : public TFSItem, public INSFSItem {
public:
    // `record` is the item's own record relative to the parent's folder (empty for the desktop);
    // The caller may pass the display and parsing names (or just the file name) it has already.
    // `data` may carry the file's size and times read with the enumeration; `plainFolder` says
    // the enumeration found a folder nothing customises (see IsPlainFolder).
    // `folderHandle` is a shell::TShellFolderHandle for a folder, null for a file.
    TNSFSItem(TNSFileSystem* fs, IFSItem* parent, TRef<IRefCounted> folderHandle, const uint8_t* record,
              const std::string* displayName = nullptr, const std::string* parsingName = nullptr,
              const WIN32_FILE_ATTRIBUTE_DATA* data = nullptr, bool plainFolder = false);

    std::unique_ptr<TStream> OpenStream(TFSOpenMode mode) override;
    void LoadFolders() override;
    void LoadFiles() override;
    // A refresh always asks the shell again (see NSListing.cpp).
    void RefreshFolders() override;
    void RefreshFiles() override;
    void UnloadFiles() override;
    TRef<IFSItem> FindChild(const std::string& name) override;
    void CopyTo(IFSItem* destFolder, const std::string& newName) override;
    void MoveTo(IFSItem* destFolder, const std::string& newName) override;
    void Rename(const std::string& newName) override;
    void Delete(bool toRecycleBin) override;
    TRef<IFSItem> CreateFolder(const std::string& name) override;
    std::unique_ptr<TStream> CreateFile(const std::string& name) override;
    void Watch(bool enable) override;
    // A watched folder stops watching when it closes.
    void Close() override;
    uint16_t GetCapabilities(uint16_t mask) override;
    int32_t GetFileSystemId() override { return 0; }
    void UpdateTypeInfo() override;
    void SetFileData(const WIN32_FILE_ATTRIBUTE_DATA& data) override;

    // Takes the item's new own record after a rename (re-keyed in the parent); a folder binds
    // its folder object again and hands it to its children.
    void TakeNewRecord(const uint8_t* record);
    // Entries 1 to 10 of the notification window: the items of this folder changed.
    void FolderChanged(long event, const uint8_t* record1, const uint8_t* record2);
    // The records of every ancestor from the desktop, then its own.
    std::vector<uint8_t> AbsoluteList();
    // The folder object that names this item's record: the parent's, the desktop's for the root.
    IShellFolder* ParentFolder();

private:
    // Lists the folders; with `lookAhead` a disk folder lists its files in the same pass and
    // keeps them for the next LoadFiles.
    void ListFolders(bool lookAhead);
    void MergeFolders(IShellFolder* folder, std::vector<nsfs::Listed>& fresh);
    void MergeFiles(IShellFolder* folder, const std::string& folderPath, std::vector<nsfs::Listed>& fresh,
                    nsfs::TFolderDataReader& reader);
    // The folder's own disk path with its attribute data, or empty for the desktop and folders
    // outside the disk.
    std::string DiskFolderPath(WIN32_FILE_ATTRIBUTE_DATA& stamp);
    void ShellCopy(IFSItem* dest, const std::string& newName, bool isMove);
    void RefuseAlteredTransfer(IFSItem* destFolder);
    void Rebind(IShellFolder* parentFolder);
    void ListNewChild(const uint8_t* record);
    bool ReadFileData();
    bool IsPlainFolder();
    void QueryTypeInfo() override;

    TRef<TNSFileSystem> fs_;
    std::vector<uint8_t> shellRecord_;  // the full record the due type information is asked for (typeLock_)
    bool watching_ = false;
    bool plainFolder_ = false;
};

// A file stream of a disk item. Closing a stream that wrote refreshes the item's size and times
// and re-keys its metadata for the new content.
class TNSFileStream : public TStream {
public:
    TNSFileStream(const std::string& path, uint32_t modeWord, IFSItem* item);
    ~TNSFileStream() override;
    int32_t Read(void* buffer, int32_t count) override { return file_->Read(buffer, count); }
    int32_t Write(const void* buffer, int32_t count) override { return file_->Write(buffer, count); }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override { return file_->Seek(offset, origin); }
    void SetSize(int64_t size) override { file_->SetSize(size); }
    const std::string& Path() const { return path_; }

private:
    std::unique_ptr<TFileStream> file_;
    std::string path_;
    uint32_t mode_;
    TRef<IFSItem> item_;
};

// The record of a disk file's item follows the file's new content, as after a write through its
// stream: for a file replaced whole past the item. Throws when the file or the record can not be
// read; the record then stays with the old content's key.
void RekeyDiskItem(IFSItem& item, const std::string& path);

// The platform's mode word of an open mode.
uint32_t OpenModeWord(TFSOpenMode mode);

// The shell's copy or move of one item to a full target path, as the disk items call it; true
// when the shell reports it done. A test may put in one that reports what it did not do; null
// puts the shell's own back. Returns the previous one.
using TShellTransfer = bool (*)(bool isMove, const std::string& from, const std::string& to);
TShellTransfer SetShellTransfer(TShellTransfer transfer);

// The disk file system, made (and mounted) by the first acquire, unmounted by the last release.
TNSFileSystem* AcquireNSFileSystem();
void ReleaseNSFileSystem();
TNSFileSystem* NSFileSystem();
// The user's desktop folder path (the parsing name of the desktop), read once.
std::string LocateUserDesktop();
