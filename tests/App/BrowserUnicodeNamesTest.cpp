// A folder and files whose names no single code page holds ("Фото 写真", "ёлка.jpg", "夕焼け.jpg"):
// the tree, the list, the status bar and the cache records all carry the real names.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "BrowserFixture.h"
#include "FileSys/FSIntf.h"
#include "Platform/SysUtils.h"

namespace {

// What the tree control itself shows for a node.
std::string ShownText(TTreeView* tree, TTreeNode* node) {
    wchar_t text[260] = {};
    TVITEMW it{};
    it.mask = TVIF_TEXT;
    it.hItem = node->ItemId();
    it.pszText = text;
    it.cchTextMax = 260;
    SendMessageW(tree->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
    return WideToUtf8(text);
}

}  // namespace

class BrowserUnicodeNamesTest : public BrowserFixture {};

TEST_F(BrowserUnicodeNamesTest, TreeListStatusBarAndCacheKeepTheNames) {
    const TBrowseFolders& f = BrowseFolders();
    OpenBrowser(f.unicode);
    ASSERT_TRUE(WaitChainIdle());

    TTreeNode* node = Panes().TreeView1->Selected();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ShownText(Panes().TreeView1, node), "Фото 写真");
    ASSERT_NE(node->Parent(), nullptr);
    bool listedUnderParent = false;
    for (TTreeNode* n = node->Parent()->GetFirstChild(); n; n = n->GetNextSibling())
        listedUnderParent = listedUnderParent || ShownText(Panes().TreeView1, n) == "Фото 写真";
    EXPECT_TRUE(listedUnderParent);

    EXPECT_EQ(Panes().ListView1->Items().Count(), 2);
    for (const char* name : {"ёлка.jpg", "夕焼け.jpg"}) {
        TListItem* item = Item(name);
        ASSERT_NE(item, nullptr) << name;
        SelectOnly(name);
        Pump();
        EXPECT_EQ(Panel(1), name);
        // The record of the picture was made from the file's contents, read through its name.
        IFSItem* fs = static_cast<TKVListItem*>(item)->FSItem();
        EXPECT_EQ(Lower(fs->GetFullPath()), Lower(f.unicode + "\\" + name));
        TRef<IKVMeta> meta = fs->GetMeta();
        ASSERT_TRUE(meta) << name;
        EXPECT_TRUE(meta->HasThumbnail()) << name;
        EXPECT_FALSE(meta->ThumbnailFailed()) << name;
    }
    EXPECT_EQ(Lower(Panel(2)), Lower(f.unicode));
    EXPECT_EQ(Panel(0).rfind("2 Items", 0), 0u) << Panel(0);
}
