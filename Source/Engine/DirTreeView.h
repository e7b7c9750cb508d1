// The folder tree: one root node per mounted file system, folders below, loaded when a node
// opens. Each node is bound to a folder item and follows its events: added sub-folders appear in
// sorted place, a removed folder takes its node (announced first, so holders drop it).
#pragma once

#include <string>

#include "FileSys/FSIntf.h"
#include "Platform/TreeView.h"

class TCustomKVTreeView;
class TKVTreeNodes;

GLIMMORA_EXCEPTION(EKVTreeViewError, Exception);

class TKVTreeNode : public TTreeNode {
public:
    TKVTreeNode(TCustomKVTreeView& tree, IFSItem* folder, void* data);
    ~TKVTreeNode() override;

    IFSItem* Folder() const { return folder_.Get(); }
    // The folder's icons as they were when the node first needed them (the tree asks when it
    // draws the node): a folder the tree never shows is never asked.
    int IconIndex() { return TakeIcons(), iconIndex_; }
    int OpenIconIndex() { return TakeIcons(), openIconIndex_; }
    TCustomKVTreeView& KVTree() const { return kvTree_; }
    // The listener of the node's folder: 4 adds a child node in sorted place, 5 frees the node.
    void FolderChanged(IFSItem* item, TFSEvent event);

private:
    TFSNotifyEvent Listener() { return TFSNotifyEvent::Bind<&TKVTreeNode::FolderChanged>(this); }
    void TakeIcons();
    TCustomKVTreeView& kvTree_;
    TRef<IFSItem> folder_;
    int iconIndex_ = 0;
    int openIconIndex_ = 0;
    bool iconsTaken_ = false;
};

// The folder of a tree node (null for none, or a node that is not a folder's), and its full path
// ("" for none).
IFSItem* NodeFolder(TTreeNode* node);
std::string NodeFolderPath(TTreeNode* node);

// The node collection of a folder tree: its add and insert operations make a node bound to a
// folder, with the folder's icons and its has-sub-folders mark.
class TKVTreeNodes : public TTreeNodes {
public:
    explicit TKVTreeNodes(TCustomKVTreeView& tree);

    // Last child of `parent` (null: a root), or before `sibling` (null: the last root). Raises
    // EOutOfResources when the control refuses.
    TKVTreeNode* AddNode(TTreeNode* parent, IFSItem* folder, void* data = nullptr);
    TKVTreeNode* InsertNode(TTreeNode* sibling, IFSItem* folder, void* data = nullptr);

private:
    TCustomKVTreeView& kvTree_;
};

class TCustomKVTreeView : public TTreeView {
public:
    explicit TCustomKVTreeView(TComponent* owner);
    ~TCustomKVTreeView() override;

    TKVTreeNodes& Items() { return static_cast<TKVTreeNodes&>(TTreeView::Items()); }
    // Node insertion through Items().
    TKVTreeNode* AddNode(TTreeNode* parent, IFSItem* folder, void* data = nullptr) {
        return Items().AddNode(parent, folder, data);
    }
    TKVTreeNode* InsertNode(TTreeNode* sibling, IFSItem* folder, void* data = nullptr) {
        return Items().InsertNode(sibling, folder, data);
    }
    // Reloads the sub-folders of every loaded node: new ones get nodes, gone ones lose theirs.
    void RefreshNodes();
    // Sorts every level by the folders' item-ID lists, the order insertion keeps.
    bool AlphaSortFolders();

    std::string GetNodeText(TTreeNode* node) override;
    int GetNodeImage(TTreeNode* node, bool selected) override;

protected:
    // Texts are the folders' names: an edit renames nothing here (OnEdited does), and the
    // control's request to store a text is refused with a message.
    void SetItemText(TTreeNode*, const std::string&) override {}
    void DispInfoTextSet(TTreeNode* node, const std::string& text) override;

private:
    void RefreshNode(TKVTreeNode* node);
};

// The folder tree control as forms place it.
class TKVTreeView : public TCustomKVTreeView {
public:
    using TCustomKVTreeView::TCustomKVTreeView;
};

class TDirTreeView : public TKVTreeView {
public:
    explicit TDirTreeView(TComponent* owner);
    ~TDirTreeView() override;

    // After the form is set up: follows the mount chain (which replays every mounted file system)
    // and takes the system's small icons.
    void Loaded();
    // Loaded() unless it has run: a dialog may fill its tree before it first shows.
    void LoadOnce() {
        if (!Images()) Loaded();
    }
    void FileSystemChanged(IFSItem* root, TFSEvent event);
    void AddFileSystem(IFSItem* root);
    void RemoveFileSystem(IFSItem* root);
    // Selects the node of the folder at `path`, loading the levels on the way. Raises the mount
    // chain's error for a path no file system owns, and "Unable to change tree to path" when a
    // level has no such folder; the selection is then unchanged.
    void SetPath(const std::string& path);
    TKVTreeNode* LocateNode(IFSItem* folder);

protected:
    bool CanExpand(TTreeNode* node) override;

private:
    TFSNotifyEvent MountListener() { return TFSNotifyEvent::Bind<&TDirTreeView::FileSystemChanged>(this); }
    bool listening_ = false;
};
