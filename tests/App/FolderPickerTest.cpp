// The folder picker over the real folder tree: where it starts, what it hands back, its caption,
// its smallest size and its buttons kept at the right edge; the favourite picker as shown.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/AppRoutines.h"
#include "App/FavoriteDialogs.h"
#include "App/FolderPicker.h"
#include "BrowserFixture.h"
#include "Engine/DirTreeView.h"
#include "Platform/Dialogs.h"
#include "Platform/StdCtrls.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

class FolderPickerTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        OpenBrowser();
    }
    void TearDown() override {
        SetModalService(previousModal_);
        BrowserFixture::TearDown();
    }
    // A member initializer runs before SetUp, so every test starts with the previous modal service
    // saved and none installed. TearDown puts the saved one back.
    TModalService previousModal_ = SetModalService(nullptr);
};

TEST_F(FolderPickerTest, AnEditGetsTheFolderChosenFromItsOwnOrFromDriveC) {
    struct Seen {
        std::string selected, caption;
    };
    std::vector<Seen> seen;
    std::optional<std::string> choose;  // none: Cancel
    // The service stands in for showing a form modally. It records where the picker started and
    // its caption, then either cancels or moves the tree to the chosen folder and answers OK. Any
    // other form gets no answer from it.
    SetModalService([&](TForm& form) -> std::optional<int> {
        auto* picker = dynamic_cast<TfrmSelectDir*>(&form);
        if (!picker) return std::nullopt;
        seen.push_back({picker->SelectedPath(), picker->Caption()});
        if (!choose) return mrCancel;
        picker->tvFolders->SetPath(*choose);
        return mrOk;
    });
    TEdit edit(nullptr);
    // An edit holding an existing folder makes the picker start there.
    edit.SetText(BrowseFolders().other);
    choose = BrowseFolders().sub;
    SelectFolderIntoEdit(edit);
    EXPECT_TRUE(SameText(edit.GetText(), BrowseFolders().sub)) << edit.GetText();

    // A folder that does not exist makes the picker start at C:\, and Cancel leaves the edit's
    // text unchanged.
    edit.SetText(BrowseFolders().root + "no such folder");
    choose.reset();
    SelectFolderIntoEdit(edit);
    EXPECT_EQ(edit.GetText(), BrowseFolders().root + "no such folder");

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(SameText(seen[0].selected, BrowseFolders().other)) << seen[0].selected;
    EXPECT_TRUE(SameText(seen[0].caption, "Select Directory - " + BrowseFolders().other)) << seen[0].caption;
    EXPECT_TRUE(SameText(seen[1].selected, "C:\\")) << seen[1].selected;
    EXPECT_EQ(seen[1].caption, "Select Directory - C:\\");
}

TEST_F(FolderPickerTest, ThePickerFollowsItsTreeAndKeepsItsButtonsRight) {
    TfrmSelectDir picker(nullptr);
    // StartAt comes before Show, and Pump lets the tree settle before the selection is read.
    picker.StartAt(BrowseFolders().pics);
    picker.Show();
    Pump();
    EXPECT_TRUE(SameText(picker.SelectedPath(), BrowseFolders().pics));
    picker.tvFolders->SetPath(BrowseFolders().sub);
    // The caption follows the tree's current path, not only the starting one.
    EXPECT_TRUE(SameText(picker.Caption(), "Select Directory - " + BrowseFolders().sub)) << picker.Caption();
    SaveWindowShot(picker.Handle(), "select_dir");
    // An empty list means no control is clipped by the window's edges.
    EXPECT_EQ(CutOffControls(picker.Handle()), std::vector<std::string>{});

    MINMAXINFO info{};
    // The message is sent directly, so the test sees exactly the smallest size the picker reports,
    // kMinSize on both axes.
    SendMessageW(picker.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, TfrmSelectDir::kMinSize);
    EXPECT_EQ(info.ptMinTrackSize.y, TfrmSelectDir::kMinSize);
    // At both a wide and a narrow width, the buttons end 8 pixels from the right edge, the tree
    // stays left of OK, and the tree is 16 pixels shorter than the client area.
    for (int width : {500, 260}) {
        picker.SetClientSize(width, 300);
        Pump();
        for (TButton* b : {picker.btnOK, picker.btnCancel})
            EXPECT_EQ(b->Left() + b->Width(), picker.ClientWidth() - 8) << width;
        EXPECT_LT(picker.tvFolders->Left() + picker.tvFolders->Width(), picker.btnOK->Left());
        EXPECT_EQ(picker.tvFolders->Height(), picker.ClientHeight() - 16);
    }
}

TEST_F(FolderPickerTest, TheFavouritePickerAsShown) {
    // The picker is made with a caption, a text and an empty list.
    auto picker = TfrmSelectFavoriteDirectory::Make(
        "Add Favorite Directory",
        "Select a directory below to add it to the list.\rThe name field is a nickname by which you want to refer "
        "to the directory as.",
        {});
    picker->StartAt(BrowseFolders().other);
    picker->Show();
    Pump();
    EXPECT_TRUE(SameText(picker->txtDirectory->Text(), BrowseFolders().other));
    // The name field is prefilled with the last part of the starting folder.
    EXPECT_EQ(picker->txtName->Text(), "other");
    EXPECT_TRUE(picker->btnHelp->Enabled());
    SaveWindowShot(picker->Handle(), "select_favorite_dir");
    EXPECT_EQ(CutOffControls(picker->Handle()), std::vector<std::string>{});
}

}  // namespace
