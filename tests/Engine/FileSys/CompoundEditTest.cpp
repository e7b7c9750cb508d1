// The sector editor window over a container file on disk: the views, a byte edit saved in
// place, entry edits of a folder, export, and a drive held by a mount.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "CompoundScanKit.h"
#include "DiskBytes.h"
#include "Engine/FileSys/CompoundEdit.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Dialogs.h"
#include "support/TestSupport.h"

using namespace Compound;

namespace {

// Fixture: each test gets a fresh folder named by the process id, with the kit's container written
// to disk as Photos.vkd and an editor created with no owner.
class SectorEditor : public testing::Test {
protected:
    void SetUp() override {
        folder = TempFolder() + "GlimmoraEdit" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
        path = folder + "Photos.vkd";
        WriteDisk(path, kit.file->Bytes());
        edit = std::make_unique<TCompoundEdit>(nullptr);
    }
    void TearDown() override {
        // The editor is destroyed before the folder is removed, so its hold on the file is let go
        // first. The modal and common-dialog hooks are also emptied, so a later test does not
        // inherit this test's stubs.
        edit.reset();
        SetModalService({});
        SetCommonDialogService({});
        RemoveTree(folder);
    }
    DamageKit kit;
    std::string folder, path;
    std::unique_ptr<TCompoundEdit> edit;
};

TEST_F(SectorEditor, OpensOnTheHeaderSectorAndShowsFilesAndFolders) {
    // The handle is created before Open so that typing into the sector edit, as at the next steps,
    // moves the view.
    edit->HandleNeeded();  // the sector edit reports its typing
    edit->Open(path);
    EXPECT_EQ(edit->CurrentSector(), 0);
    EXPECT_EQ(edit->LblCurrentSector->Caption(), "0");
    ASSERT_EQ(edit->Buffer().size(), size_t(kSectorSize));
    // The grid shows 16 bytes per row, rounded up: a 512-byte sector, for instance, gives (512 +
    // 15) / 16 = 32 rows.
    EXPECT_EQ(edit->DrawGrid1->Lines().size(), size_t((kSectorSize + 15) / 16));
    EXPECT_FALSE(edit->BtnSave->Enabled());

    // A file's chain: its bytes.
    edit->SetViewMode(1);
    // In view mode 1, typing a sector number jumps there and shows the file's whole chain, so the
    // buffer equals the file's contents.
    edit->EdtNextSector->SetText(std::to_string(kit.FirstOf("a.jpg")));
    EXPECT_EQ(edit->CurrentSector(), int(kit.FirstOf("a.jpg")));
    EXPECT_TRUE(edit->Buffer() == kit.contents["a.jpg"]);
    EXPECT_EQ(edit->LblProblem->Caption(), "");

    // The root folder's records, the free slot included.
    edit->GotoSector(int(kit.RootSector()));
    edit->SetViewMode(2);
    EXPECT_TRUE(edit->DrawGrid2->Visible());
    auto rows = edit->DrawGrid2->Lines();
    // Row 0 is the heading, and rows 1 to 4 are the folder's slots. The entries checked sit at
    // slots 0 and 2, because row 1 holds a.jpg and row 3 holds Sub.
    ASSERT_EQ(rows.size(), 5u);  // the heading and four slots
    EXPECT_NE(rows[1].find("a.jpg"), std::string::npos);
    EXPECT_NE(rows[3].find("Sub"), std::string::npos);

    // Text that is no number does not move.
    edit->EdtNextSector->SetText("x1");
    EXPECT_EQ(edit->CurrentSector(), int(kit.RootSector()));
}

TEST_F(SectorEditor, AByteEditSavedInSectorViewChangesExactlyThatByte) {
    edit->Open(path);
    const auto before = ReadDisk(path);
    uint32_t b = kit.FirstOf("b.jpg");
    edit->GotoSector(int(b));
    // XOR with a nonzero mask always changes the byte, so the save has exactly one real difference
    // to write.
    edit->EditByte(40, uint8_t(edit->Buffer()[40] ^ 0x5A));
    EXPECT_TRUE(edit->BtnSave->Enabled());
    edit->BtnSaveClick();
    EXPECT_FALSE(edit->BtnSave->Enabled());
    const auto after = ReadDisk(path);
    ASSERT_EQ(after.size(), before.size());
    size_t changed = 0;
    // Every byte of the file is compared, so a save that rewrote anything beyond the edited byte
    // would push the count above one.
    for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_EQ(changed, 1u);
    // SectorAt gives the file offset of sector b, so the changed byte lies at that offset plus 40.
    EXPECT_EQ(after[CompoundKit::SectorAt(b) + 40], uint8_t(before[CompoundKit::SectorAt(b) + 40] ^ 0x5A));
}

TEST_F(SectorEditor, EntryEditsOfAFolderAreSavedIntoItsChain) {
    edit->Open(path);
    edit->GotoSector(int(kit.RootSector()));
    edit->SetViewMode(2);
    edit->EditEntrySize(1, 77);
    // A 261-character name is refused with ECompoundError, and the valid rename after it still
    // goes through.
    EXPECT_THROW(edit->EditEntryName(0, std::string(261, 'n')), ECompoundError);
    edit->EditEntryName(0, "renamed.jpg");
    edit->BtnSaveClick();
    // A fresh kit parses the saved bytes, so the checks read what reached the disk and not the
    // editor's memory.
    DamageKit reread;
    reread.file->Assign(ReadDisk(path));
    EXPECT_EQ(reread.U32(reread.EntryAt("b.jpg")), 77u);
    // SlotOf returns ~0u when no slot holds the name.
    EXPECT_NE(reread.SlotOf(reread.RootSector(), "renamed.jpg"), ~0u);
}

TEST_F(SectorEditor, ExportWritesTheShownBytesAfterTheDialog) {
    edit->Open(path);
    std::string target = folder + "sector0.bin";
    unsigned options = 0;
    // The stubbed dialog records the options it was given and answers with the target path, as if
    // the user chose it.
    SetCommonDialogService([&](TCommonDialog& d) -> std::optional<bool> {
        auto& o = dynamic_cast<TOpenDialog&>(d);
        options = o.Options;
        o.FileName = target;
        return true;
    });
    edit->BtnExportClick();
    EXPECT_TRUE(options & ofOverwritePrompt);
    EXPECT_TRUE(ReadDisk(target) == edit->Buffer());
}

TEST_F(SectorEditor, ExecuteRunsUntilClosedAndAHeldDriveCannotBeOpened) {
    int shown = 0;
    // Every modal form is closed with mrCancel. Only the editor's showings are counted, each with
    // the header sector already loaded.
    SetModalService([&](TForm& f) -> std::optional<int> {
        if (auto* e = dynamic_cast<TCompoundEdit*>(&f)) {
            ++shown;
            EXPECT_EQ(e->Buffer().size(), size_t(kSectorSize));
        }
        return mrCancel;
    });
    EXPECT_TRUE(TCompoundEdit::Execute(path));
    EXPECT_EQ(shown, 1);
    // With the container held open as a mount holds it, Execute throws EFOpenError before the form
    // is shown, so the count stays at 1.
    TCompoundWinFile holder(path, TCompoundWinFile::TOpen::Existing);  // as a mount holds it
    EXPECT_THROW(TCompoundEdit::Execute(path), EFOpenError);
    EXPECT_EQ(shown, 1);
}

}  // namespace
