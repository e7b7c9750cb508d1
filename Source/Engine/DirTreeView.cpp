// The folder tree over the mount chain.
#include "Engine/DirTreeView.h"

#include <vector>

#include "FileSys/FileSystem.h"
#include "Platform/Barrier.h"
#include "Platform/Dialogs.h"
#include "Platform/ListView.h"
#include "Platform/Threads.h"

namespace {
// Every ordering in the tree compares the folders' ID lists, so inserts and sorts agree.
int CompareFolders(IFSItem* a, IFSItem* b) { return a->GetIdList()->Compare(*b->GetIdList()); }
}  // namespace

// ---- nodes --------------------------------------------------------------------------------

TKVTreeNode::TKVTreeNode(TCustomKVTreeView& tree, IFSItem* folder, void* data)
    : TTreeNode(tree), kvTree_(tree), folder_(folder) {
    SetData(data);
    // Each node listens to its folder from birth; the destructor removes the same listener.
    folder_->AddListener(Listener());
}

void TKVTreeNode::TakeIcons() {
    // Icon indices are fetched once; later calls keep the first values.
    if (iconsTaken_) return;
    iconIndex_ = folder_->GetIconIndex();
    openIconIndex_ = folder_->GetOpenIconIndex();
    iconsTaken_ = true;
}

TKVTreeNode::~TKVTreeNode() { folder_->RemoveListener(Listener()); }

IFSItem* NodeFolder(TTreeNode* node) {
    auto* kv = dynamic_cast<TKVTreeNode*>(node);
    // Null for any node that is not a folder node.
    return kv ? kv->Folder() : nullptr;
}

std::string NodeFolderPath(TTreeNode* node) {
    IFSItem* folder = NodeFolder(node);
    return folder ? folder->GetFullPath() : std::string();
}

void TKVTreeNode::FolderChanged(IFSItem* item, TFSEvent event) {
    switch (event) {
        case fseFolderAdded: {
            // The last child first: folders mostly arrive in order, so big folders stay linear.
            TTreeNode* last = GetLastChild();
            TKVTreeNode* added = nullptr;
            // Goes at the end when there is no child or the last one sorts at or before it.
            // Otherwise a scan stops at the first greater child: with a and c present, b stops at
            // c and goes before it.
            if (!last || CompareFolders(static_cast<TKVTreeNode*>(last)->Folder(), item) <= 0) {
                added = kvTree_.AddNode(this, item);
            } else {
                TTreeNode* before = GetFirstChild();
                while (before && CompareFolders(static_cast<TKVTreeNode*>(before)->Folder(), item) <= 0)
                    before = before->GetNextSibling();
                added = kvTree_.InsertNode(before, item);
            }
            // When the new folder's sub-folders are already loaded, they are replayed as adds, so
            // the new subtree matches the folder at once.
            if (item->FoldersLoaded())
                for (const auto& e : item->GetFolders().Snapshot()) added->FolderChanged(e.item.Get(), fseFolderAdded);
            return;
        }
        // The node deletes itself, and its destructor drops the listener.
        case fseFolderRemoved: Delete(); return;
        case fseRenamed:
            // Renamed where it is: its siblings are put in order again (the node, its selection
            // and its sub-folders stay), and its label is drawn with the new name.
            if (GetCurrentThreadId() != MainThreadID()) return;
            if (TTreeNode* parent = Parent())
                kvTree_.CustomSort([](TTreeNode* x, TTreeNode* y, LPARAM) {
                    return CompareFolders(static_cast<TKVTreeNode*>(x)->Folder(), static_cast<TKVTreeNode*>(y)->Folder());
                }, 0, parent, false);
            // Redraws the label, which GetNodeText reads from the folder's name on each request.
            Update();
            return;
        default: return;
    }
}

// ---- the tree of folders ------------------------------------------------------------------

TKVTreeNodes::TKVTreeNodes(TCustomKVTreeView& tree) : TTreeNodes(tree), kvTree_(tree) {}

TKVTreeNode* TKVTreeNodes::AddNode(TTreeNode* parent, IFSItem* folder, void* data) {
    // The expand button comes from the capability, so a folder shows one before its children are
    // loaded.
    bool hasChildren = folder->GetCapabilities(fscHasSubFolders) != 0;
    return static_cast<TKVTreeNode*>(AddChild(parent, std::make_unique<TKVTreeNode>(kvTree_, folder, data), hasChildren));
}

TKVTreeNode* TKVTreeNodes::InsertNode(TTreeNode* sibling, IFSItem* folder, void* data) {
    bool hasChildren = folder->GetCapabilities(fscHasSubFolders) != 0;
    return static_cast<TKVTreeNode*>(InsertBefore(sibling, std::make_unique<TKVTreeNode>(kvTree_, folder, data), hasChildren));
}

TCustomKVTreeView::TCustomKVTreeView(TComponent* owner) : TTreeView(owner) {
    // Installs the collection whose AddNode and InsertNode build folder nodes.
    SetNodesCollection(std::make_unique<TKVTreeNodes>(*this));
}

TCustomKVTreeView::~TCustomKVTreeView() {
    // Nodes leave while this class still exists; each removes its folder listener as it goes.
    if (HandleAllocated()) Guarded([&] { Items().Clear(); });
}

std::string TCustomKVTreeView::GetNodeText(TTreeNode* node) {
    if (auto* kv = dynamic_cast<TKVTreeNode*>(node)) return kv->Folder()->GetName();
    return TTreeView::GetNodeText(node);
}

int TCustomKVTreeView::GetNodeImage(TTreeNode* node, bool selected) {
    if (auto* kv = dynamic_cast<TKVTreeNode*>(node)) return selected ? kv->OpenIconIndex() : kv->IconIndex();
    return TTreeView::GetNodeImage(node, selected);
}

void TCustomKVTreeView::DispInfoTextSet(TTreeNode*, const std::string&) {
    // Labels are never stored through the control; a set request only shows this message.
    AppMessageBox("Invalid Function Call", "TVN_SETDISPINFO", MB_OK);
}

bool TCustomKVTreeView::AlphaSortFolders() {
    return CustomSort([](TTreeNode* a, TTreeNode* b, LPARAM) {
        return CompareFolders(static_cast<TKVTreeNode*>(a)->Folder(), static_cast<TKVTreeNode*>(b)->Folder());
    });
}

void TCustomKVTreeView::RefreshNodes() {
    TTreeUpdateGuard update(Items());
    std::vector<TKVTreeNode*> roots;
    // The roots are gathered first so that the refresh cannot disturb the walk along the sibling
    // chain.
    for (TTreeNode* n = Items().GetFirstNode(); n; n = n->GetNextSibling())
        if (auto* kv = dynamic_cast<TKVTreeNode*>(n)) roots.push_back(kv);
    for (TKVTreeNode* root : roots) RefreshNode(root);
    Invalidate();
}

void TCustomKVTreeView::RefreshNode(TKVTreeNode* node) {
    IFSItem* folder = node->Folder();
    // Folders never loaded are left alone; they load when expanded.
    if (!folder->FoldersLoaded()) return;
    try {
        // When the refresh fails, the folder's list stays as it was and the nodes are matched
        // against it.
        folder->RefreshFolders();
    } catch (...) {
        // an unreadable folder keeps the nodes it has
    }
    std::vector<TKVTreeNode*> children;
    // Children are taken before any additions, so new nodes are neither compared nor revisited
    // below.
    for (TTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) children.push_back(static_cast<TKVTreeNode*>(c));
    TFSItemList& subs = folder->GetFolders();
    for (int i = 0; i < subs.Count(); ++i) {
        IFSItem* sub = subs.Item(i);
        bool has = false;
        // Matches by folder pointer; each sub-folder scans every child, so large folders cost
        // quadratic time.
        for (TKVTreeNode* c : children) has = has || c->Folder() == sub;
        // Added through FolderChanged so that the sorted order holds.
        if (!has) node->FolderChanged(sub, fseFolderAdded);
    }
    for (TKVTreeNode* c : children) {
        // A child still listed is refreshed in turn; one that is gone is deleted with its subtree.
        if (subs.IndexOfItem(c->Folder()) >= 0)
            RefreshNode(c);
        else
            c->Delete();
    }
}

// ---- the tree of mounted file systems ------------------------------------------------------

TDirTreeView::TDirTreeView(TComponent* owner) : TKVTreeView(owner) {}

TDirTreeView::~TDirTreeView() {
    // The listener is removed only when Loaded added one.
    if (listening_)
        if (TFileSystem* chain = FileSystem()) chain->RemoveListener(MountListener());
}

void TDirTreeView::Loaded() {
    // The tree sets the system's small image list itself, so an image list already set raises.
    if (Images()) throw EInvalidOperation("The folder tree takes the system's image list itself");
    if (TFileSystem* chain = FileSystem()) {
        chain->AddListener(MountListener());
        listening_ = true;
    }
    SetImages(SystemSmallImages());
}

void TDirTreeView::FileSystemChanged(IFSItem* root, TFSEvent event) {
    if (event == fseMounted)
        AddFileSystem(root);
    else if (event == fseUnmounted)
        RemoveFileSystem(root);
}

void TDirTreeView::AddFileSystem(IFSItem* root) {
    // Each mounted file system becomes a new top-level node after the others.
    TKVTreeNode* node = AddNode(nullptr, root);
    if (root->FoldersLoaded())
        for (const auto& e : root->GetFolders().Snapshot()) node->FolderChanged(e.item.Get(), fseFolderAdded);
}

void TDirTreeView::RemoveFileSystem(IFSItem* root) {
    // Roots are matched by file system id; only the first match is deleted.
    int32_t id = root->GetFileSystemId();
    for (TTreeNode* n = Items().GetFirstNode(); n; n = n->GetNextSibling())
        if (auto* kv = dynamic_cast<TKVTreeNode*>(n); kv && kv->Folder()->GetFileSystemId() == id) {
            kv->Delete();
            return;
        }
}

bool TDirTreeView::CanExpand(TTreeNode* node) {
    auto* kv = dynamic_cast<TKVTreeNode*>(node);
    if (kv) {
        try {
            TTreeUpdateGuard update(Items());
            // Loading raises an add event for each sub-folder, building the child nodes under the
            // update guard. An empty folder then loses its expand button.
            kv->Folder()->LoadFolders();  // its events 4 add the child nodes
            kv->SetHasChildren(kv->GetFirstChild() != nullptr);
        } catch (...) {
            // The node stays closed; the failure is reported, not passed through the control.
            HandleBarrierException(std::current_exception());
            return false;
        }
    }
    return TKVTreeView::CanExpand(node);
}

TKVTreeNode* TDirTreeView::LocateNode(IFSItem* folder) {
    std::vector<TRef<IFSItem>> chain;
    // The chain runs from the folder up through its parents, so its last entry is the root.
    for (TRef<IFSItem> f(folder); f; f = f->GetParent()) chain.push_back(f);
    int32_t id = folder->GetFileSystemId();
    TKVTreeNode* current = nullptr;
    // The root node is found by its file system id, not by pointer.
    for (TTreeNode* n = Items().GetFirstNode(); n && !current; n = n->GetNextSibling())
        if (auto* kv = dynamic_cast<TKVTreeNode*>(n); kv && kv->Folder()->GetFileSystemId() == id) current = kv;
    if (!current) return nullptr;
    // chain.back() is the root; walk down the rest.
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
        current->Expand(false);
        current->Folder()->LoadFolders();
        TKVTreeNode* next = nullptr;
        for (TTreeNode* c = current->GetFirstChild(); c && !next; c = c->GetNextSibling())
            if (static_cast<TKVTreeNode*>(c)->Folder() == it->Get()) next = static_cast<TKVTreeNode*>(c);
        // Any level without a matching node ends the search with null.
        if (!next) return nullptr;
        current = next;
    }
    return current;
}

void TDirTreeView::SetPath(const std::string& path) {
    TFileSystem* chain = FileSystem();
    // A missing chain and a path without a node raise the same message.
    if (!chain) throw Exception("Unable to change tree to path");
    TRef<IFSItem> item = chain->GetItem(path);
    TKVTreeNode* node = LocateNode(item.Get());
    if (!node) throw Exception("Unable to change tree to path");
    SetSelected(node);
}
