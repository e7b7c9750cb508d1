// The tree view on a real SysTreeView32: node objects and their items, texts by callback,
// has-children marks, expanding with its veto, deletion notices before frees, recursive sorting,
// selection, drop target, hit tests, the change delay and label editing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "Platform/TreeView.h"
#include "support/TestSupport.h"

namespace {

std::string ItemText(HWND wnd, HTREEITEM item) {
    wchar_t buf[256] = {};
    TVITEMW it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = item;
    it.pszText = buf;
    it.cchTextMax = 256;
    SendMessageW(wnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    return WideToUtf8(buf);
}

struct TreeViewTest : testing::Test {
    std::unique_ptr<TForm> form = MakeForm(300, 300);
    TTreeView* tree = nullptr;
    void SetUp() override {
        BarrierExceptions().clear();
        tree = new TTreeView(form.get());
        tree->SetParent(form.get());
        tree->SetBounds(0, 0, 300, 300);
        form->Show();
    }
    TTreeNode* Add(TTreeNode* parent, const std::string& text) { return tree->Items().AddChild(parent, text); }
    std::vector<std::string> Children(TTreeNode* parent) {
        std::vector<std::string> r;
        for (TTreeNode* n = parent ? parent->GetFirstChild() : tree->Items().GetFirstNode(); n; n = n->GetNextSibling())
            r.push_back(ItemText(tree->Handle(), n->ItemId()));
        return r;
    }
};

TEST_F(TreeViewTest, NodesMapToItemsAndTextsComeByCallback) {
    TTreeNode* root = Add(nullptr, "root");
    TTreeNode* a = Add(root, "a");
    TTreeNode* b = Add(root, "b");
    EXPECT_EQ(ItemText(tree->Handle(), a->ItemId()), "a");
    EXPECT_EQ(tree->NodeFromItem(b->ItemId()), b);
    EXPECT_EQ(b->Parent(), root);
    EXPECT_EQ(root->Parent(), nullptr);
    EXPECT_EQ(root->Count(), 2);
    EXPECT_EQ(root->Item(1), b);
    EXPECT_EQ(b->Index(), 1);
    EXPECT_EQ(b->Level(), 1);
    EXPECT_EQ(root->GetLastChild(), b);
    EXPECT_EQ(tree->Items().Count(), 3);
    a->SetText("renamed");
    EXPECT_EQ(ItemText(tree->Handle(), a->ItemId()), "renamed");
    TTreeNode* first = tree->Items().AddChildFirst(root, std::make_unique<TTreeNode>(*tree));
    EXPECT_EQ(root->GetFirstChild(), first);
    TTreeNode* mid = tree->Items().InsertBefore(b, std::make_unique<TTreeNode>(*tree));
    EXPECT_EQ(b->GetPrevSibling(), mid);
}

TEST_F(TreeViewTest, DeletionIsAnnouncedBeforeTheNodeIsFreed) {
    TTreeNode* root = Add(nullptr, "root");
    TTreeNode* a = Add(root, "a");
    Add(a, "a1");
    Add(root, "b");
    TTreeNode* held = a;  // a holder such as the main window's current node
    std::vector<std::string> announced;
    tree->OnDeletion = [&](TObject*, TTreeNode* node) {
        announced.push_back(node->Text());
        if (node == held) held = nullptr;
    };
    a->Delete();
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(announced.size(), 2u);  // the child and the node itself
    EXPECT_EQ(Children(root), (std::vector<std::string>{"b"}));
    tree->Items().Clear();
    EXPECT_EQ(announced.size(), 4u);
    EXPECT_EQ(tree->Items().Count(), 0);
}

TEST_F(TreeViewTest, HasChildrenMarkAndExpandingWithItsVeto) {
    TTreeNode* root = tree->Items().AddChild(nullptr, std::make_unique<TTreeNode>(*tree), true);
    EXPECT_TRUE(root->HasChildren());
    bool allow = false;
    int asked = 0;
    tree->OnExpanding = [&](TObject*, TTreeNode* node, bool& a) {
        ++asked;
        if (allow && node->Count() == 0) tree->Items().AddChild(node, "loaded");
        a = allow;
    };
    root->Expand(false);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(root->Expanded());
    allow = true;
    root->Expand(false);
    EXPECT_TRUE(root->Expanded());
    EXPECT_EQ(Children(root), (std::vector<std::string>{"loaded"}));
    root->Collapse(false);
    EXPECT_FALSE(root->Expanded());
    root->SetHasChildren(false);
    EXPECT_FALSE(root->HasChildren());

    // The user's click on the button asks too (the control sends TVN_ITEMEXPANDING).
    TTreeNode* other = tree->Items().AddChild(nullptr, std::make_unique<TTreeNode>(*tree), true);
    asked = 0;
    allow = false;
    tree->SetSelected(other);
    SendMessageW(tree->Handle(), WM_KEYDOWN, VK_ADD, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(other->Expanded());
}

TEST_F(TreeViewTest, FullExpandAndCollapseReachEveryLevel) {
    TTreeNode* r = Add(nullptr, "r");
    TTreeNode* a = Add(r, "a");
    TTreeNode* a1 = Add(a, "a1");
    Add(a1, "leaf");
    tree->FullExpand();
    EXPECT_TRUE(r->Expanded());
    EXPECT_TRUE(a->Expanded());
    EXPECT_TRUE(a1->Expanded());
    tree->FullCollapse();
    EXPECT_FALSE(r->Expanded());
    EXPECT_FALSE(a->Expanded());
    EXPECT_FALSE(a1->Expanded());
}

TEST_F(TreeViewTest, AlphaSortOrdersEveryLevelAndTheRoots) {
    TTreeNode* z = Add(nullptr, "z");
    Add(nullptr, "m");
    Add(nullptr, "c");
    for (auto n : {"q", "e", "k"}) Add(z, n);
    TTreeNode* deep = z->Item(0);
    for (auto n : {"3", "1", "2"}) Add(deep, n);
    EXPECT_TRUE(tree->AlphaSort());
    EXPECT_EQ(Children(nullptr), (std::vector<std::string>{"c", "m", "z"}));
    EXPECT_EQ(Children(z), (std::vector<std::string>{"e", "k", "q"}));
    EXPECT_EQ(Children(deep), (std::vector<std::string>{"1", "2", "3"}));
    // A compare function; a failing one goes to the barrier and leaves every node in place.
    tree->CustomSort([](TTreeNode* a, TTreeNode* b, LPARAM) { return -a->Text().compare(b->Text()); });
    EXPECT_EQ(Children(z), (std::vector<std::string>{"q", "k", "e"}));
    tree->CustomSort([](TTreeNode*, TTreeNode*, LPARAM) -> int { throw Exception("compare failed"); });
    EXPECT_FALSE(BarrierExceptions().empty());
    EXPECT_EQ(tree->Items().Count(), 9);
}

TEST_F(TreeViewTest, SelectionDropTargetAndHitTest) {
    TTreeNode* a = Add(nullptr, "a");
    TTreeNode* b = Add(nullptr, "b");
    std::vector<TTreeNode*> changes;
    tree->OnChange = [&](TObject*, TTreeNode* n) { changes.push_back(n); };
    tree->SetSelected(b);
    EXPECT_EQ(tree->Selected(), b);
    EXPECT_TRUE(b->Selected());
    EXPECT_EQ(changes, (std::vector<TTreeNode*>{b}));
    a->SetDropTarget(true);
    EXPECT_EQ(tree->DropTarget(), a);
    EXPECT_TRUE(a->DropTarget());
    a->SetDropTarget(false);
    EXPECT_EQ(tree->DropTarget(), nullptr);
    RECT r = b->DisplayRect(true);
    ASSERT_GT(r.right, r.left);
    EXPECT_EQ(tree->GetNodeAt(r.left + 2, (r.top + r.bottom) / 2), b);
    EXPECT_EQ(tree->GetNodeAt(5, 290), nullptr);
}

TEST_F(TreeViewTest, ChangeDelayGivesOneNoticeForTheLastSelection) {
    TTreeNode* a = Add(nullptr, "a");
    TTreeNode* b = Add(nullptr, "b");
    std::vector<TTreeNode*> changes;
    tree->OnChange = [&](TObject*, TTreeNode* n) { changes.push_back(n); };
    tree->SetChangeDelay(30);
    tree->SetSelected(a);
    tree->SetSelected(b);
    EXPECT_TRUE(changes.empty());
    // Wait for the timer message, not for a time.
    MSG msg;
    while (changes.empty() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(changes, (std::vector<TTreeNode*>{b}));
}

TEST_F(TreeViewTest, OptionsReachTheWindow) {
    tree->SetReadOnly(true);
    EXPECT_FALSE(GetWindowLongW(tree->Handle(), GWL_STYLE) & TVS_EDITLABELS);
    tree->SetHotTrack(true);
    EXPECT_TRUE(GetWindowLongW(tree->Handle(), GWL_STYLE) & TVS_TRACKSELECT);
    tree->SetIndent(25);
    EXPECT_EQ(tree->Indent(), 25);
    TTreeView before(nullptr);
    before.SetIndent(31);
    before.SetReadOnly(true);
    before.SetParent(form.get());
    EXPECT_EQ(SendMessageW(before.Handle(), TVM_GETINDENT, 0, 0), 31);
    EXPECT_FALSE(GetWindowLongW(before.Handle(), GWL_STYLE) & TVS_EDITLABELS);
    before.SetParent(nullptr);
}

TEST_F(TreeViewTest, LabelEditingReportsTheNewText) {
    TTreeNode* a = Add(nullptr, "old");
    std::string edited;
    tree->OnEdited = [&](TObject*, TTreeNode*, std::string& text) {
        edited = text;
        text += "!";
    };
    tree->SetFocus();
    a->EditText();
    auto edit = reinterpret_cast<HWND>(SendMessageW(tree->Handle(), TVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, L"new");
    SendMessageW(tree->Handle(), TVM_ENDEDITLABELNOW, FALSE, 0);
    EXPECT_EQ(edited, "new");
    EXPECT_EQ(a->Text(), "new!");
    EXPECT_EQ(ItemText(tree->Handle(), a->ItemId()), "new!");
}

}  // namespace
