// Files inside a mounted stealth drive used through the main window's launchers and file
// commands: each goes through the drive, and nothing of the drive lands on the disk unasked.
#include <gtest/gtest.h>

#include "App/AppGlobals.h"
#include "BrowserFixture.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/FileSystem.h"
#include "FileSys/FSIntf.h"
#include "Engine/Preferences.h"
#include "Platform/Dialogs.h"
#include "Platform/Forms.h"
#include "Platform/SysUtils.h"
#include "Show/SlideShowWindow.h"
#include "App/PropertiesDialog.h"
#include "App/RenameDialogs.h"
#include "Show/PrintImage.h"
#include "support/TestSupport.h"
#include "FileSys/DiskBytes.h"

namespace {

// A fixture that writes a drive file holding a Trip folder with two pictures, mounts it, and opens
// the list on that folder. TearDown takes these steps back in reverse order.
class BrowserDrivePathsTest : public BrowserScratchFixture {
protected:
    void SetUp() override {
        BrowserScratchFixture::SetUp();
        box = root + "box.vkd";
        {
            // The drive is filled through its own handle and closed, so the pictures are in the
            // file before it is opened again for the test.
            TRef<TCFileSystem> fs = TCFileSystem::Create(box, "", Compound::kBrowserFileId, false, false);
            TRef<IFSItem> trip = fs->GetRoot()->CreateFolder("Trip");
            for (const char* name : {"img01.bmp", "img02.bmp"}) {
                // The pictures come from the fixture's disk folder. ASSERT_FALSE stops SetUp when
                // a file is missing or empty.
                const std::vector<uint8_t> bytes = ReadDisk(here + "\\" + name);
                ASSERT_FALSE(bytes.empty());
                trip->CreateFile(name)->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
            }
            fs->Close();
        }
        // Held in container so the mounted drive stays open until TearDown drops it.
        container = TCFileSystem::Create(box, "", Compound::kBrowserFileId, true, true);
        Pump();
        // A path inside the drive is the drive file's path, then "?\\", then the path within it.
        trip = box + "?\\Trip";
        W().GotoFolder(trip);
        ASSERT_TRUE(WaitChainIdle());
        ASSERT_NE(Item("img01.bmp"), nullptr);
        // Counters and message boxes from loading the folder are cleared, so each test checks only
        // what it causes itself.
        Boxes().shown.clear();
        ErrorReportsAnswered() = 0;
        BarrierExceptions().clear();
    }
    void TearDown() override {
        // The first test installs a printer source; it is removed here so it does not outlive the
        // test.
        PrintJob::SetPrinterSource(nullptr);
        if (frmSlideShow) {
            frmSlideShow->Close();
            // Close only asks the window to go, so this waits until frmSlideShow is null before
            // the drive is unmounted.
            PumpUntil([] { return frmSlideShow == nullptr; });
        }
        if (browser) {
            // The list is emptied and the tree sent back to the disk folder before the unmount, so
            // no view still shows items of the drive.
            W().LoadFolderIntoList(nullptr);
            W().SelectTreePath(here);
            Pump();
        }
        UnmountAllButTheDisks();
        // The drive is unmounted first; only then is the test's reference released.
        container = nullptr;
        BrowserScratchFixture::TearDown();
    }
    // True when the file system finds the path inside the drive. Any exception from the lookup
    // counts as absent.
    bool InBox(const std::string& inner) {
        try {
            return FileSystem()->GetItem(box + "?\\" + inner) != nullptr;
        } catch (...) {
            return false;
        }
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : Boxes().shown) out.push_back(b.text);
        return out;
    }
    std::string box, trip;
    TRef<TCFileSystem> container;
};

bool OnDisk(const std::string& path) { return GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST_F(BrowserDrivePathsTest, TheLaunchersWorkOnThePictureInsideTheDrive) {
    SelectOnly("img01.bmp");
    Pump();
    ASSERT_TRUE(WaitChainIdle());
    std::vector<std::string> dialogs;
    // Each modal form's caption is recorded. Properties is checked and cancelled, Print is
    // cancelled, and only Group Rename is answered with OK.
    SetModalService([&](TForm& f) -> std::optional<int> {
        dialogs.push_back(f.Caption());
        if (auto* d = dynamic_cast<TfrmProperties*>(&f)) {
            // The folder inside the drive; the drive keeps no access time.
            EXPECT_NE(d->lblLocation->Caption().find("box.vkd?\\Trip"), std::string::npos) << d->lblLocation->Caption();
            EXPECT_TRUE(d->lblAccessed->Caption().empty());
            EXPECT_EQ(d->tsImage->PageControl(), d->pcProperties);
        }
        if (auto* g = dynamic_cast<TfrmGroupRename*>(&f)) {
            g->txtFilename->SetText("Beach");
            g->OK->Click();
            return f.ModalResult();
        }
        return mrCancel;
    });
    PrintJob::SetPrinterSource([] { return CreateCompatibleDC(nullptr); });
    TBrowserTestAccess::SetPrinterProbe([] { return true; });
    Run("Properties");
    Run("Print");
    Select({"img01.bmp", "img02.bmp"});
    // Prefix Beach with the dialog's default start and step renames the two pictures to Beach1.bmp
    // and Beach2.bmp, checked below inside the drive.
    Run("Group rename");
    EXPECT_EQ(dialogs, (std::vector<std::string>{"img01.bmp Properties", "Print img01.bmp", "Group Rename"}));
    EXPECT_TRUE(InBox("Trip\\Beach1.bmp"));
    EXPECT_TRUE(InBox("Trip\\Beach2.bmp"));

    // The slide show of the drive's folder deletes the shown picture from the drive.
    W().RefreshFileList();
    ASSERT_TRUE(WaitChainIdle());
    SelectOnly("Beach1.bmp");
    Pump();
    Run("View");
    ASSERT_NE(frmSlideShow, nullptr);
    EXPECT_EQ(frmSlideShow->Count(), 2);
    // Delete can only be used once the slide show has enabled it, so the test waits for that with
    // both pictures still loaded.
    ASSERT_TRUE(PumpUntil([] { return frmSlideShow && frmSlideShow->DeleteEnabled() && frmSlideShow->Count() == 2; }));
    Pump();
    frmSlideShow->DeleteShownImage();
    Pump();
    // The bools add up to 1 only when exactly one of the two pictures is left in the drive.
    EXPECT_EQ(InBox("Trip\\Beach1.bmp") + InBox("Trip\\Beach2.bmp"), 1);
    EXPECT_EQ(ErrorReportsAnswered(), 0);
    EXPECT_TRUE(BarrierExceptions().empty());
    EXPECT_TRUE(BoxTexts().empty());
}

// Pictures in the drive that already bear the names a group rename gives them keep them: no
// rename error for a name a file has itself, as on the disk.
TEST_F(BrowserDrivePathsTest, AGroupRenameToTheNamesThePicturesHaveAsksNothing) {
    std::vector<std::string> asked;
    bool closed = false;
    SetModalService([&](TForm& f) -> std::optional<int> {
        if (auto* g = dynamic_cast<TfrmGroupRename*>(&f)) {
            g->txtFilename->SetText("img0");
            g->seInc->SetValue(1);
            g->rgIncrement->SetItemIndex(0);
            g->OK->Click();
            closed = f.ModalResult() == mrOk;
            return f.ModalResult();
        }
        asked.push_back(f.Caption());
        return mrCancel;
    });
    Select({"img01.bmp", "img02.bmp"});
    Run("Group rename");
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_TRUE(InBox("Trip\\img01.bmp"));
    EXPECT_TRUE(InBox("Trip\\img02.bmp"));
}

TEST_F(BrowserDrivePathsTest, AFolderCutOutOfTheDriveComesBackWithUndo) {
    SetModalService([](TForm&) -> std::optional<int> { return mrCancel; });
    // The tree's folder, whichever pane has the focus.
    W().AddTreeFolderToCutCopy(1);
    W().GotoFolder(there);
    ASSERT_TRUE(WaitChainIdle());
    Run("Paste");
    ASSERT_TRUE(WaitChainIdle());
    EXPECT_EQ(Status(), "One item sucessfully moved");
    EXPECT_FALSE(InBox("Trip\\img01.bmp"));
    EXPECT_TRUE(OnDisk(there + "\\Trip\\img01.bmp"));
    Run("Undo");
    ASSERT_TRUE(WaitChainIdle());
    EXPECT_TRUE(InBox("Trip\\img01.bmp"));
    // After Undo the folder is back inside the drive, and no Trip folder is left behind in the
    // disk folder.
    EXPECT_FALSE(OnDisk(there + "\\Trip"));
    EXPECT_EQ(ErrorReportsAnswered(), 0);
    EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
