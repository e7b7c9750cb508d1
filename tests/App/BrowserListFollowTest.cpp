// Whatever changes the rows of the file list (the type filter, a move undone, files coming back),
// the status bar's counts and caption, the preview and the sort order follow what the list holds.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "App/BrowserState.h"
#include "App/FolderPicker.h"
#include "BrowserFixture.h"
#include "Engine/DirTreeView.h"
#include "Engine/Preferences.h"
#include "Imaging/KVImage.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"
#include "Show/ImageEditor.h"
#include "Show/SaveFolderTree.h"
#include "support/TestSupport.h"

namespace {

// The captions of the list's rows in the order the control shows them.
std::vector<std::string> Shown(TKVListView& list) {
    std::vector<std::string> out;
    TListItems& items = list.Items();
    for (int i = 0; i < items.Count(); ++i) out.push_back(list.GetItemText(items[i], 0));
    return out;
}

class BrowserListFollowTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        OpenBrowserIdle();
    }
    // Panel 0 as it reads for the rows the list holds now with nothing selected.
    std::string NothingSelectedCounts() {
        return browse::ItemCountsText(Panes().ListView1->Items().Count(), Panes().ListView1->TotalSize(), 0, 0);
    }
    std::string PreviewFile() {
        TKVImage* shown = Panes().KVPreview1->Image();
        return shown ? shown->FileName() : std::string();
    }
};

TEST_F(BrowserListFollowTest, UntickingAFileTypeEmptiesThePreviewAndRecountsTheStatusBar) {
    ASSERT_TRUE(Panes().KVPreview1->Visible());
    const std::string jpg = BrowseFolders().pics + "\\img11.jpg";
    SelectOnly("img11.jpg");
    ASSERT_TRUE(PumpUntil([&] { return SameText(PreviewFile(), jpg) && Panel(1) == "img11.jpg"; }));
    ASSERT_TRUE(WaitChainIdle());
    const int before = Panes().ListView1->Items().Count();

    // File List > Show > JPG off: the picture selected and previewed leaves the list.
    M().mnuMain_ShowTypes_Category[10]->Click();
    ASSERT_EQ(Item("img11.jpg"), nullptr);
    ASSERT_LT(Panes().ListView1->Items().Count(), before);
    EXPECT_TRUE(PumpUntil([&] { return Panel(0) == NothingSelectedCounts(); })) << Panel(0);
    EXPECT_TRUE(PumpUntil([&] { return Panes().KVPreview1->Image() == nullptr; })) << PreviewFile();
    EXPECT_EQ(Panel(1), "");
    EXPECT_FALSE(Bars().btnViewer->Enabled());
    EXPECT_FALSE(Bars().btnDelete->Enabled());

    // JPG on again: the files come back, and the counts with them.
    M().mnuMain_ShowTypes_Category[10]->Click();
    ASSERT_EQ(Panes().ListView1->Items().Count(), before);
    EXPECT_TRUE(PumpUntil([&] { return Panel(0) == NothingSelectedCounts(); })) << Panel(0);
}

class BrowserListFollowScratchTest : public BrowserScratchFixture {
protected:
    std::string PreviewFile() {
        TKVImage* shown = Panes().KVPreview1->Image();
        return shown ? shown->FileName() : std::string();
    }
};

TEST_F(BrowserListFollowScratchTest, AnUndoneMoveComesBackInOrderAndIsCounted) {
    // Image > Move To > Select Directory..., the folder picked in the picker's tree, then OK.
    TModalService previous = SetModalService([&](TForm& form) -> std::optional<int> {
        auto* picker = dynamic_cast<TfrmSelectDir*>(&form);
        if (!picker) return std::nullopt;
        picker->tvFolders->SetPath(there);
        return mrOk;
    });
    Select({"img01.bmp", "img02.bmp"});
    M().mnuMain_Image_MoveTo_Select->Click();
    SetModalService(previous);
    ASSERT_EQ(Status(), "2 items sucessfully moved");
    ASSERT_EQ(Shown(*Panes().ListView1), std::vector<std::string>{"img03.bmp"});
    ASSERT_TRUE(PumpUntil([&] { return Panel(0).rfind("One Item (", 0) == 0; })) << Panel(0);
    // The one left is selected and previewed.
    SelectOnly("img03.bmp");
    ASSERT_TRUE(PumpUntil([&] { return SameText(PreviewFile(), here + "\\img03.bmp") && Panel(1) == "img03.bmp"; }));
    ASSERT_TRUE(WaitChainIdle());
    const TKVImage* shown = Panes().KVPreview1->Image();
    imageRequests.clear();

    // Image > Undo: both come back, in their places by name, and the bar counts three.
    M().mnuMain_Image->Click();
    ASSERT_TRUE(M().mnuMain_Edit_Undo->Enabled());
    M().mnuMain_Edit_Undo->Click();
    ASSERT_TRUE(FileExists(here + "\\img01.bmp"));
    ASSERT_TRUE(FileExists(here + "\\img02.bmp"));
    const std::vector<std::string> byName{"img01.bmp", "img02.bmp", "img03.bmp"};
    EXPECT_TRUE(PumpUntil([&] { return Shown(*Panes().ListView1) == byName; }));
    EXPECT_EQ(Panes().ListView1->Items().Count(), 3);
    const uint64_t selectedSize = ListItemFS(Item("img03.bmp"))->GetSize();
    EXPECT_TRUE(PumpUntil([&] {
        return Panel(0) == browse::ItemCountsText(3, Panes().ListView1->TotalSize(), 1, selectedSize);
    })) << Panel(0);
    // The picture selected stays selected and shown; it is not read again.
    ASSERT_TRUE(WaitChainIdle());
    EXPECT_EQ(Panes().KVPreview1->Image(), shown);
    EXPECT_TRUE(imageRequests.empty());
    EXPECT_EQ(Panel(1), "img03.bmp");
    // The list's own display order (what the load chain walks) is the control's.
    std::vector<std::string> ordered;
    for (TKVListItem* row : Panes().ListView1->ItemList()) ordered.push_back(Panes().ListView1->GetItemText(row, 0));
    EXPECT_EQ(ordered, byName);
}

// The built-in editor's Save As, its "Copy of ..." kept, into the folder the list shows: the copy
// takes its place by name, not the end of the list, and the bar counts it.
TEST_F(BrowserListFollowScratchTest, TheEditorsCopyTakesItsPlaceInTheList) {
    Preferences->General().SetOption(gpUseTollwindEditor, true);
    SelectOnly("img02.bmp");
    ASSERT_TRUE(PumpUntil([&] { return Bars().btnEditor->Enabled(); }));
    std::string offered;
    TModalService previous = SetModalService([&](TForm& f) -> std::optional<int> {
        if (auto* dialog = dynamic_cast<TfrmSaveFile*>(&f)) {
            offered = dialog->txtFilename->Text();
            EXPECT_TRUE(dialog->dtDir->SetPath(here));
            return mrOk;
        }
        auto* editor = dynamic_cast<TfrmPreview*>(&f);
        if (!editor) return mrCancel;
        editor->btnSaveAs->Click();
        return editor->ModalResult();
    });
    Bars().btnEditor->Click();
    SetModalService(previous);
    ASSERT_EQ(offered, "Copy of img02.bmp");
    ASSERT_TRUE(FileExists(here + "\\Copy of img02.bmp"));
    const std::vector<std::string> byName{"Copy of img02.bmp", "img01.bmp", "img02.bmp", "img03.bmp"};
    EXPECT_TRUE(PumpUntil([&] { return Shown(*Panes().ListView1) == byName; }));
    EXPECT_TRUE(PumpUntil([&] { return Panel(0).rfind("4 Items (", 0) == 0; })) << Panel(0);
}

}  // namespace

namespace {

// Another program renames the selected picture: its row moves to its place in the order, shows
// its new type, and the status bar names it by its new name.
TEST_F(BrowserListFollowScratchTest, APictureRenamedByAnotherProgramTakesItsPlaceAndName) {
    Run("Arrange by name");
    SelectOnly("img01.bmp");
    ASSERT_TRUE(PumpUntil([&] { return Panel(1) == "img01.bmp"; }));
    ASSERT_EQ(Shown(*Panes().ListView1), (std::vector<std::string>{"img01.bmp", "img02.bmp", "img03.bmp"}));
    const std::wstring from = Utf8ToWide(here + "\\img01.bmp"), to = Utf8ToWide(here + "\\img09.dib");
    ASSERT_TRUE(MoveFileW(from.c_str(), to.c_str()));
    SHChangeNotify(SHCNE_RENAMEITEM, SHCNF_PATHW | SHCNF_FLUSH, from.c_str(), to.c_str());
    ASSERT_TRUE(PumpUntil([&] { return Shown(*Panes().ListView1).back() == "img09.dib"; }, 10000))
        << "the row is not in its place";
    EXPECT_EQ(Shown(*Panes().ListView1), (std::vector<std::string>{"img02.bmp", "img03.bmp", "img09.dib"}));
    TListItem* row = Item("img09.dib");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Panes().ListView1->GetItemText(row, 1 + kcType), ListItemFS(row)->GetTypeName());
    EXPECT_NE(ListItemFS(row)->GetTypeName(), ListItemFS(Item("img02.bmp"))->GetTypeName());
    EXPECT_TRUE(PumpUntil([&] { return Panel(1) == "img09.dib"; }, 10000)) << Panel(1);
}

}  // namespace
