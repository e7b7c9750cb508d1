// The folder tree's own commands: label editing rules, expanding and collapsing, the sort order
// of its nodes, and the folder the tree's pop-up acts on.
#include "App/Browser.h"

#include "Components/TBButton.h"
#include "Engine/DirTreeView.h"
#include "FileSys/FSIntf.h"
#include "Engine/Preferences.h"

namespace {

bool Has(TTreeNode* node, uint16_t capability) {
    IFSItem* folder = NodeFolder(node);
    return folder && folder->GetCapabilities(capability) != 0;
}

bool IsRoot(TTreeNode* node) { return node && !node->Parent(); }

// The tree's change event off for a scope, its drawing held.
class TQuietTree {
public:
    explicit TQuietTree(TTreeView& tree) : tree_(tree), change_(std::move(tree.OnChange)) {
        tree_.OnChange = nullptr;
        tree_.Items().BeginUpdate();
    }
    ~TQuietTree() {
        tree_.Items().EndUpdate();
        tree_.OnChange = std::move(change_);
    }
    TQuietTree(const TQuietTree&) = delete;
    TQuietTree& operator=(const TQuietTree&) = delete;

private:
    TTreeView& tree_;
    TTVNodeEvent change_;
};

}  // namespace

void TfrmBrowser::TreeView1Editing(TTreeNode* node, bool& allow) {
    allow = node && !IsRoot(node) && Has(node, fscRename);
}

void TfrmBrowser::TreeView1KeyPress(wchar_t& key) {
    // The space bar is the boss key then, not a letter for the tree's incremental search.
    if (key == L' ' && Preferences->General().GetOption(gpBossKeySpaceBar) && !panes_.TreeView1->IsEditing()) key = 0;
}

int TfrmBrowser::TreeView1Compare(TTreeNode* a, TTreeNode* b) {
    IFSItem* fa = NodeFolder(a);
    IFSItem* fb = NodeFolder(b);
    if (!fa || !fb) return fa ? -1 : fb ? 1 : 0;
    const bool diskA = fa->GetFileSystemId() == 0, diskB = fb->GetFileSystemId() == 0;
    if (diskA != diskB) return diskA ? -1 : 1;
    TIdList* ia = fa->GetIdList();
    TIdList* ib = fb->GetIdList();
    if (!ia || !ib) return ia ? -1 : ib ? 1 : 0;
    return ia->Compare(*ib);
}

bool TfrmBrowser::TreeIsEditing() { return panes_.TreeView1->IsEditing(); }

void TfrmBrowser::EditFolderName() {
    if (TTreeNode* node = panes_.TreeView1->Selected()) node->EditText();
}

void TfrmBrowser::ExpandSelectedFolder() {
    if (TTreeNode* node = panes_.TreeView1->Selected()) node->Expand(false);
}

void TfrmBrowser::CollapseSelectedFolder() {
    TTreeNode* node = panes_.TreeView1->Selected();
    if (!node) return;
    TQuietTree quiet(*panes_.TreeView1);
    node->Collapse(true);
}

void TfrmBrowser::CollapseAllFolders() {
    TQuietTree quiet(*panes_.TreeView1);
    panes_.TreeView1->FullCollapse();
    if (TTreeNode* node = panes_.TreeView1->Selected()) node->Expand(false);
}

// The tree's pop-up acts on the folder it was opened over.
void TfrmBrowser::DirectoryPopup() {
    if (treeMouseUp_.x >= 0)
        if (TTreeNode* hit = panes_.TreeView1->GetNodeAt(treeMouseUp_.x, treeMouseUp_.y)) panes_.TreeView1->SetSelected(hit);
    UpdateCommandStates();
}
