// The folder tree on a real tree view over in-memory file systems in the mount chain: roots by
// file-system id, sorted insertion of added folders in any order, removal of subtrees with their
// listeners, has-children marks after expansion, SetPath and its failures, refused text sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/DirTreeView.h"
#include "FileSys/FSysErrors.h"
#include "FileSys/FileSystem.h"
#include "support/MemFileSystem.h"
#include "Platform/ListView.h"
#include "Platform/Forms.h"
#include "support/TestSupport.h"

namespace {

// A root name shaped like a container path ending in '?'; paths inside it append a backslash and
// the inner folders.
constexpr const char* kBox = "C:\\x\\Photos.vkd?";

// Three in-memory file systems with ids 0, 1 and 2. SetUp mounts only disk; tests mount box and
// other themselves. The ReleaseFileSystem in TearDown pairs with the AcquireFileSystem in the
// member initialiser.
struct DirTreeViewTest : testing::Test {
    TFileSystem* chain = AcquireFileSystem();
    TRef<TMemFileSystem> disk{new TMemFileSystem("M:", 0)};
    TRef<TMemFileSystem> box{new TMemFileSystem(kBox, 1)};
    TRef<TMemFileSystem> other{new TMemFileSystem("C:\\x\\Other.vkd?", 2)};
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TDirTreeView* tree = nullptr;

    void SetUp() override {
        // BarrierExceptions and Boxes collect failures and message boxes across tests, so they are
        // cleared to make each test's counts start at zero.
        BarrierExceptions().clear();
        Boxes().shown.clear();
        // Adding a\b\c also creates a and a\b, so a ends up with the sub-folders b and e, while z
        // has none.
        disk->AddNode("a\\b\\c", true);
        disk->AddNode("a\\e", true);
        disk->AddNode("z", true);
        box->AddNode("Beach\\Day1", true);
        form->SetClientSize(300, 300);
        tree = new TDirTreeView(form.get());
        tree->SetParent(form.get());
        tree->SetBounds(0, 0, 300, 300);
        form->Show();
        // Because disk is mounted before Loaded, its root arrives through the replay of file
        // systems that are already mounted.
        chain->Mount(disk.Get());
        tree->Loaded();
    }
    void TearDown() override {
        form.reset();
        ReleaseFileSystem();
    }
    std::vector<IFSItem*> Roots() {
        std::vector<IFSItem*> r;
        for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNextSibling()) r.push_back(static_cast<TKVTreeNode*>(n)->Folder());
        return r;
    }
    TKVTreeNode* Root(int i) { return static_cast<TKVTreeNode*>(Nth(tree->Items().GetFirstNode(), i)); }
    // Returns null once i runs past the last sibling.
    static TTreeNode* Nth(TTreeNode* n, int i) {
        while (n && i-- > 0) n = n->GetNextSibling();
        return n;
    }
    static std::vector<std::string> Names(TTreeNode* parent) {
        std::vector<std::string> r;
        for (TTreeNode* c = parent->GetFirstChild(); c; c = c->GetNextSibling())
            r.push_back(static_cast<TKVTreeNode*>(c)->Folder()->GetFileName());
        return r;
    }
    // Returns null when the parent's loaded children hold no folder of that name.
    TKVTreeNode* Child(TTreeNode* parent, const std::string& name) {
        for (TTreeNode* c = parent->GetFirstChild(); c; c = c->GetNextSibling())
            if (static_cast<TKVTreeNode*>(c)->Folder()->GetFileName() == name) return static_cast<TKVTreeNode*>(c);
        return nullptr;
    }
};

TEST_F(DirTreeViewTest, RootsFollowMountsAndDismountsByFileSystemId) {
    EXPECT_EQ(Roots(), (std::vector<IFSItem*>{disk->GetRoot().Get()}));
    chain->Mount(box.Get());
    chain->Mount(other.Get());
    // Mounting box (1) and other (2) adds their roots after the disk's, and unmounting box removes
    // only its root.
    EXPECT_EQ(Roots(), (std::vector<IFSItem*>{disk->GetRoot().Get(), box->GetRoot().Get(), other->GetRoot().Get()}));
    chain->Unmount(box.Get());
    EXPECT_EQ(Roots(), (std::vector<IFSItem*>{disk->GetRoot().Get(), other->GetRoot().Get()}));
    // A file system mounted before the tree listened arrives with the replay.
    TDirTreeView late(nullptr);
    late.SetParent(form.get());
    late.Loaded();
    int roots = 0;
    for (TTreeNode* n = late.Items().GetFirstNode(); n; n = n->GetNextSibling()) ++roots;
    EXPECT_EQ(roots, 2);
    late.SetParent(nullptr);
}

TEST_F(DirTreeViewTest, AddedFoldersLandSortedWhateverTheirOrder) {
    const std::vector<std::vector<std::string>> orders = {
        {"d", "b", "f", "a", "e", "c"}, {"a", "b", "c", "d", "e", "f"}, {"f", "e", "d", "c", "b", "a"}, {"c", "f", "a", "e", "b", "d"}};
    // Each order gets a fresh parent, p0 to p3. Refreshing the root makes the node for it, and
    // expanding it first means each CreateFolder lands on a node whose level is already loaded.
    for (size_t k = 0; k < orders.size(); ++k) {
        std::string parentName = "p" + std::to_string(k);
        disk->AddNode(parentName, true);
        TKVTreeNode* root = Root(0);
        root->Folder()->RefreshFolders();
        TKVTreeNode* parent = Child(root, parentName);
        ASSERT_NE(parent, nullptr);
        parent->Expand(false);
        for (const auto& name : orders[k]) parent->Folder()->CreateFolder(name);
        EXPECT_EQ(Names(parent), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"})) << k;
        // Sorting by the item-ID lists agrees with where insertion put them.
        tree->AlphaSortFolders();
        EXPECT_EQ(Names(parent), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"})) << k;
    }
}

// A folder renamed where it is (by another program, or here) moves to its sorted place among its
// siblings, selected and expanded as it was, with its sub-folders.
TEST_F(DirTreeViewTest, ARenamedFolderMovesToItsSortedPlaceKeepingItsSubtree) {
    // b is expanded, showing c, and selected before the renames, so the checks can see that both
    // the selection and the subtree survive the move.
    TKVTreeNode* root = Root(0);
    root->Expand(false);
    TKVTreeNode* a = Child(root, "a");
    ASSERT_NE(a, nullptr);
    a->Expand(false);
    TKVTreeNode* b = Child(a, "b");
    ASSERT_NE(b, nullptr);
    b->Expand(false);
    tree->SetSelected(b);
    ASSERT_EQ(Names(a), (std::vector<std::string>{"b", "e"}));
    b->Folder()->Rename("x");
    // x sorts after e, so the node moves; b is still the selected node and still has c, so the
    // node was moved rather than replaced.
    EXPECT_EQ(Names(a), (std::vector<std::string>{"e", "x"}));
    EXPECT_EQ(tree->Selected(), b);
    EXPECT_EQ(Names(b), (std::vector<std::string>{"c"}));
    // The node's text follows the folder's new name.
    EXPECT_EQ(tree->GetNodeText(b), "x");
    b->Folder()->Rename("d");
    EXPECT_EQ(Names(a), (std::vector<std::string>{"d", "e"}));
    EXPECT_EQ(tree->Selected(), b);
}

TEST_F(DirTreeViewTest, ARemovedFolderTakesItsSubtreeAfterAnnouncingEachNode) {
    TKVTreeNode* root = Root(0);
    root->Expand(false);
    TKVTreeNode* a = Child(root, "a");
    ASSERT_NE(a, nullptr);
    a->Expand(false);
    TKVTreeNode* b = Child(a, "b");
    ASSERT_NE(b, nullptr);
    b->Expand(false);
    // References are held so both folders outlive their nodes and can still send events after the
    // removal.
    TRef<IFSItem> bFolder = b->Folder();
    TRef<IFSItem> cFolder = Child(b, "c")->Folder();
    TTreeNode* current = b;  // the main window's current node
    std::vector<std::string> announced;
    // Records each announced node and drops current when its node goes, as any holder of node
    // pointers must.
    tree->OnDeletion = [&](TObject*, TTreeNode* node) {
        announced.push_back(static_cast<TKVTreeNode*>(node)->Folder()->GetFileName());
        if (node == current) current = nullptr;
    };
    disk->RemoveNode("a\\b");
    // The memory file system changed underneath, so the tree sees the removal only once a's
    // folders are reread. Both b and its loaded child c are announced, in an order the test does
    // not pin down.
    a->Folder()->RefreshFolders();
    EXPECT_EQ(current, nullptr);
    std::sort(announced.begin(), announced.end());
    EXPECT_EQ(announced, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(Names(a), (std::vector<std::string>{"e"}));
    tree->OnDeletion = nullptr;  // its captures end with this test body
    // The gone nodes no longer listen: events on their folders change nothing.
    int before = tree->Items().Count();
    // Events are sent to the removed folders: an added sub-folder and a removal. An unchanged node
    // count shows that the gone nodes stopped listening.
    bFolder->Notify(fseFolderAdded, cFolder.Get());
    cFolder->Notify(fseFolderRemoved, nullptr);
    EXPECT_EQ(tree->Items().Count(), before);
}

TEST_F(DirTreeViewTest, ExpandingAFolderWithoutSubFoldersClearsItsMark) {
    TKVTreeNode* root = Root(0);
    root->Expand(false);
    TKVTreeNode* a = Child(root, "a");
    // a's mark comes from its folder's capability when the node is inserted, before anything below
    // it is loaded.
    ASSERT_TRUE(a->HasChildren());  // the capability at insertion
    EXPECT_FALSE(Child(root, "z")->HasChildren());
    a->Expand(false);
    TKVTreeNode* e = Child(a, "e");
    ASSERT_NE(e, nullptr);
    e->SetHasChildren(true);  // as a folder whose sub-folders went meanwhile
    e->Expand(false);
    // Expanding loads e, finds no sub-folders and clears the mark, rather than leaving an
    // expandable node with nothing under it.
    EXPECT_FALSE(e->HasChildren());
    EXPECT_EQ(e->GetFirstChild(), nullptr);
}

TEST_F(DirTreeViewTest, SetPathSelectsTheNodeLoadingEachLevel) {
    // Each level is loaded and expanded on the way down, so a ends up expanded and c is selected
    // under b.
    tree->SetPath("M:\\a\\b\\c");
    auto* selected = static_cast<TKVTreeNode*>(tree->Selected());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->Folder()->GetFileName(), "c");
    EXPECT_EQ(static_cast<TKVTreeNode*>(selected->Parent())->Folder()->GetFileName(), "b");
    EXPECT_TRUE(Child(Root(0), "a")->Expanded());

    chain->Mount(box.Get());
    tree->SetPath(std::string(kBox) + "\\Beach\\Day1");
    EXPECT_EQ(static_cast<TKVTreeNode*>(tree->Selected())->Folder()->GetFileName(), "Day1");
}

TEST_F(DirTreeViewTest, SetPathFailuresLeaveTheSelection) {
    chain->Mount(box.Get());
    // A selection to compare against after each failure.
    tree->SetPath("M:\\z");
    TTreeNode* before = tree->Selected();
    ASSERT_NE(before, nullptr);

    // Inside a dismounted container: the mount chain's error.
    chain->Unmount(box.Get());
    EXPECT_THROW(tree->SetPath(std::string(kBox) + "\\Beach"), EFSysInvalidPath);
    EXPECT_EQ(tree->Selected(), before);

    // A folder the file system still has but the loaded level has no node for.
    tree->SetPath("M:\\a\\b");
    // The first SetPath here loaded a\b; after moving back to z, b's node is deleted while the
    // memory file system still has the folder.
    tree->SetPath("M:\\z");
    Child(Child(Root(0), "a"), "b")->Delete();
    try {
        tree->SetPath("M:\\a\\b");
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The tree's own error, distinct from the mount chain's EFSysInvalidPath above.
        EXPECT_STREQ(e.what(), "Unable to change tree to path");
    }
    EXPECT_EQ(tree->Selected(), before);
}

TEST_F(DirTreeViewTest, TextsAreFolderNamesAndTheControlCannotSetThem) {
    TKVTreeNode* root = Root(0);
    root->Expand(false);
    TKVTreeNode* a = Child(root, "a");
    wchar_t buf[64] = {};
    TVITEMW it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = a->ItemId();
    it.pszText = buf;
    it.cchTextMax = 64;
    // Reads the text the control holds for a's node, which must match the folder's GetName.
    SendMessageW(tree->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    EXPECT_EQ(WideToUtf8(buf), a->Folder()->GetName());

    NMTVDISPINFOW di{};
    di.hdr.hwndFrom = tree->Handle();
    di.hdr.code = TVN_SETDISPINFOW;
    di.item.mask = TVIF_TEXT;
    di.item.hItem = a->ItemId();
    di.item.lParam = reinterpret_cast<LPARAM>(static_cast<TTreeNode*>(a));
    wchar_t text[] = L"renamed";
    di.item.pszText = text;
    // An edit is sent the way the control reports it, through the form's WM_NOTIFY. The tree
    // answers with one message box, and the folder keeps its name.
    SendMessageW(form->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&di));
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Invalid Function Call");
    EXPECT_EQ(Boxes().shown[0].caption, "TVN_SETDISPINFO");
    EXPECT_EQ(a->Folder()->GetFileName(), "a");
}

}  // namespace

namespace {

// A folder whose sub-folders cannot be read.
class UnreadableFolder : public TMemFSItem {
public:
    using TMemFSItem::TMemFSItem;
    // Every load of sub-folders throws, so each expansion takes the error path.
    void LoadFolders() override { throw EFSysError("Unable to read M:\\broken"); }
    // Always reports a folder with sub-folders, limited to the bits asked for, so the node gets
    // the expandable mark.
    uint16_t GetCapabilities(uint16_t mask) override { return static_cast<uint16_t>((fscFolder | fscHasSubFolders) & mask); }
};

TEST_F(DirTreeViewTest, AFailedLoadCancelsTheExpansionAndReachesTheHandler) {
    // ->parent is the memory node of broken, which the UnreadableFolder then wraps under the
    // disk's root.
    TMemNode* node = disk->AddNode("broken\\inside", true)->parent;
    TRef<IFSItem> broken(new UnreadableFolder(disk.Get(), disk->GetRoot().Get(), node));
    // A null parent adds the node at the top level.
    TKVTreeNode* n = tree->AddNode(nullptr, broken.Get());
    ASSERT_TRUE(n->HasChildren());
    n->Expand(false);
    // The failed load cancels the expansion, and the exception is recorded once rather than
    // escaping Expand.
    EXPECT_FALSE(n->Expanded());
    ASSERT_EQ(BarrierExceptions().size(), 1u);
    // The user's expansion through the control is cancelled the same way.
    tree->SetSelected(n);
    // VK_ADD asks the control to expand the selected node, so the same failure comes through the
    // control's own expansion path.
    SendMessageW(tree->Handle(), WM_KEYDOWN, VK_ADD, 0);
    EXPECT_FALSE(n->Expanded());
    EXPECT_EQ(BarrierExceptions().size(), 2u);
    // The node is deleted before its folder is closed, and both happen before the fixture tears
    // down.
    n->Delete();
    broken->Close();
}

TEST_F(DirTreeViewTest, RefreshNodesAddsNewFoldersAndDropsGoneOnes) {
    // Loads the root, a and a\b, and then the disk changes beneath them. RefreshNodes rereads the
    // loaded levels: a gains d in place of b, and the root gains new in its sorted place.
    tree->SetPath("M:\\a\\b");
    TKVTreeNode* a = Child(Root(0), "a");
    disk->AddNode("a\\d", true);
    disk->RemoveNode("a\\b");
    disk->AddNode("new", true);
    tree->RefreshNodes();
    EXPECT_EQ(Names(a), (std::vector<std::string>{"d", "e"}));
    EXPECT_EQ(Names(Root(0)), (std::vector<std::string>{"a", "new", "z"}));
}

}  // namespace

namespace {

TEST_F(DirTreeViewTest, ImagesAreTheFoldersIconsAskedForByTheControl) {
    TKVTreeNode* root = Root(0);
    root->Expand(false);
    TKVTreeNode* a = Child(root, "a");
    EXPECT_EQ(a->IconIndex(), a->Folder()->GetIconIndex());
    EXPECT_EQ(a->OpenIconIndex(), a->Folder()->GetOpenIconIndex());
    NMTVDISPINFOW di{};
    di.hdr.hwndFrom = tree->Handle();
    di.hdr.code = TVN_GETDISPINFOW;
    di.item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    di.item.hItem = a->ItemId();
    di.item.lParam = reinterpret_cast<LPARAM>(static_cast<TTreeNode*>(a));
    SendMessageW(form->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&di));
    // std::max with 0 means a negative icon index reaches the control as 0.
    EXPECT_EQ(di.item.iImage, std::max(a->IconIndex(), 0));
    EXPECT_EQ(di.item.iSelectedImage, std::max(a->OpenIconIndex(), 0));
    // The tree draws with the system's small icons.
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(tree->Handle(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0)), SystemSmallImages());
}

}  // namespace

namespace {

// How many icon queries the memory item has answered.
int IconReads(TKVTreeNode* node) { return static_cast<TMemFSItem*>(node->Folder())->IconReads(); }

// A folder's icons may cost the shell a query each: a node asks for them when the control first
// draws it, not when it is made, and keeps what it got.
TEST_F(DirTreeViewTest, ANodeAsksItsFolderForIconsWhenFirstDrawn) {
    // The names f100 to f199 all have three digits, so their text order matches creation order,
    // and 100 folders reach well below the bottom of a 300-pixel tree.
    for (int i = 0; i < 100; ++i) disk->AddNode("many\\f" + std::to_string(100 + i), true);
    TKVTreeNode* root = Root(0);
    root->Expand(false);
    TKVTreeNode* many = Child(root, "many");
    ASSERT_NE(many, nullptr);
    many->Expand(false);
    TKVTreeNode* first = Child(many, "f100");
    TKVTreeNode* last = Child(many, "f199");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    // Creating and expanding nodes asks for no icons.
    EXPECT_EQ(IconReads(first), 0);
    EXPECT_EQ(IconReads(last), 0);
    InvalidateRect(tree->Handle(), nullptr, TRUE);
    UpdateWindow(tree->Handle());
    // Drawn: the first child (near the top of a 300-pixel tree); not drawn: the hundredth.
    EXPECT_GT(IconReads(first), 0);
    EXPECT_EQ(IconReads(last), 0);
    // The indices read while drawing are kept on the node.
    EXPECT_EQ(first->IconIndex(), first->Folder()->GetIconIndex());
    EXPECT_EQ(first->OpenIconIndex(), first->Folder()->GetOpenIconIndex());
    // Asked once: drawing again reads nothing more.
    int reads = IconReads(first);
    InvalidateRect(tree->Handle(), nullptr, TRUE);
    UpdateWindow(tree->Handle());
    EXPECT_EQ(IconReads(first), reads);
    // Scrolled into view, the last is asked too.
    SendMessageW(tree->Handle(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(last->ItemId()));
    InvalidateRect(tree->Handle(), nullptr, TRUE);
    UpdateWindow(tree->Handle());
    EXPECT_GT(IconReads(last), 0);
}

}  // namespace
