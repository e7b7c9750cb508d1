// An in-memory file system for the tests and benchmarks: a tree of folder and file nodes with
// items derived from TFSItem. The batch operations and the views run on it in their tests; the tree can also be changed
// "from outside" (as another program changes a disk) through the node helpers, which tell no
// item, so the change shows on the next refresh.
#pragma once

#include <atomic>

#include <cstdint>
#include <string>
#include <vector>

#include "FileSys/FSItem.h"

class TMemNode : public TRefCountedImpl<IRefCounted> {
public:
    std::string name;
    bool folder = false;
    std::vector<uint8_t> data;
    TFSFileTime modified;
    TMemNode* parent = nullptr;
    std::vector<TRef<TMemNode>> children;
    // A file whose medium fails: reads past this many bytes raise EReadError (-1: never).
    int64_t readableBytes = -1;

    TMemNode* Child(std::string_view childName) const;  // ASCII case ignored
    void Unlink();                                       // leaves its parent
};

class TMemFileSystem : public TRefCountedImpl<IFileSystem, IIdListSource> {
public:
    // `prefix` ending in "?" makes a container-like file system owning the paths that begin with
    // it (inner paths "\a\b"); any other prefix ("M:") makes a disk-like one owning every path
    // without "?". `id` is what GetId and the items' GetFileSystemId answer.
    TMemFileSystem(std::string prefix, int32_t id);

    // IFileSystem
    TRef<IFileSystem> GetNext() override { return next_; }
    void SetNext(IFileSystem* next) override { next_ = next; }
    TRef<IFSItem> GetRoot() override { return root_; }
    void Close() override;
    bool OwnsPath(std::string& path) override;
    std::unique_ptr<TStream> OpenFile(const std::string& path, TFSOpenMode mode) override;
    void DeleteItems(std::vector<std::string>& paths, bool toRecycleBin) override;
    std::string GetName() override { return container_ ? prefix_ : std::string(); }
    int32_t GetId() override { return id_; }
    TRef<IFSItem> FindItem(const std::string& path) override;
    void EmptyRecycleBin() override {}

    // IIdListSource: records are {length, kind 'D' or 'F', UTF-8 name}.
    std::string GetIdListName(IRefCounted* context, const uint8_t* list, bool inFolder) override;
    int CompareIds(IRefCounted* context, const uint8_t* a, const uint8_t* b) override;
    bool IsPrefix(IRefCounted* context, const uint8_t* a, const uint8_t* b) override;

    // ---- the tree, changed without telling any item --------------------------------------
    TMemNode* RootNode() const { return rootNode_.Get(); }
    // The node of an inner path ("\a\b" or "a\b"), or null.
    TMemNode* NodeAt(std::string_view innerPath) const;
    // Adds a folder or file node (missing folders on the way are made); returns it.
    TMemNode* AddNode(std::string_view innerPath, bool folder, std::string_view content = {});
    void WriteNode(std::string_view innerPath, std::string_view content);
    void RemoveNode(std::string_view innerPath);
    std::string ReadNode(std::string_view innerPath) const;
    // Stamps a node as just written.
    void Touch(TMemNode* node);

    // Test knobs: display names without extensions (as the shell can show them); the number of
    // bytes any stream may still write before writes fail (-1: no limit).
    bool hideExtensions = false;
    int64_t writeBudget = -1;

    std::string PathOfNode(const TMemNode* node) const;
    static std::vector<uint8_t> MakeRecord(bool folder, std::string_view name);

private:
    std::string prefix_;
    bool container_;
    int32_t id_;
    uint32_t clock_ = 1;
    TRef<TMemNode> rootNode_;
    TRef<IFSItem> root_;
    TRef<IFileSystem> next_;
};

class TMemFSItem : public TFSItem {
public:
    TMemFSItem(TMemFileSystem* fs, IFSItem* parent, TMemNode* node);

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

    TMemNode* Node() const { return node_.Get(); }
    TMemFileSystem* Owner() const { return fs_.Get(); }
    // How often the item's icons were read: who asks for them when.
    int GetIconIndex() override { return ++iconReads_, TFSItem::GetIconIndex(); }
    int GetOpenIconIndex() override { return ++iconReads_, TFSItem::GetOpenIconIndex(); }
    int IconReads() const { return iconReads_; }

private:
    void Merge(bool folders);
    void TakeFileData();

    TRef<TMemFileSystem> fs_;
    TRef<TMemNode> node_;
    std::atomic<int> iconReads_{0};
};
