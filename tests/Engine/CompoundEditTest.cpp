// The sector editor window over a container file on disk: the views, a byte edit saved in
// place, entry edits of a folder, export, a drive held by a mount, and the file held by the
// editor against writers and mounts while it is open.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <optional>

#include "Engine/CompoundEdit.h"
#include "Engine/CompoundScanForm.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundScanKit.h"
#include "FileSys/DiskBytes.h"
#include "Platform/Barrier.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Dialogs.h"
#include "support/TestSupport.h"

using namespace Compound;

namespace {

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
    edit->HandleNeeded();  // the sector edit reports its typing
    edit->Open(path);
    EXPECT_EQ(edit->CurrentSector(), 0);
    EXPECT_EQ(edit->LblCurrentSector->Caption(), "0");
    ASSERT_EQ(edit->Buffer().size(), size_t(kSectorSize));
    EXPECT_EQ(edit->DrawGrid1->RowCount(), int((kSectorSize + 15) / 16) + 1);
    EXPECT_EQ(edit->DrawGrid1->ColCount(), 33);
    EXPECT_EQ(edit->ByteCellText(1, 0), "+0");
    EXPECT_EQ(edit->ByteCellText(16, 0), "+F");
    EXPECT_EQ(edit->ByteCellText(0, 2), "10");
    EXPECT_EQ(edit->ByteCellText(1, 1), "04");  // the version's first byte
    EXPECT_EQ(edit->ByteCellText(17, 1), ".");
    EXPECT_EQ(edit->ByteCellText(12, 65), "00");
    EXPECT_EQ(edit->ByteCellText(13, 65), "");  // past the size
    EXPECT_FALSE(edit->BtnSave->Enabled());

    // A file's chain: its bytes.
    edit->SetViewMode(1);
    edit->EdtNextSector->SetText(std::to_string(kit.FirstOf("a.jpg")));
    EXPECT_EQ(edit->CurrentSector(), int(kit.FirstOf("a.jpg")));
    EXPECT_TRUE(edit->Buffer() == kit.contents["a.jpg"]);
    EXPECT_EQ(edit->LblProblem->Caption(), "");

    // The root folder's records, the free slot included.
    edit->GotoSector(int(kit.RootSector()));
    edit->SetViewMode(2);
    EXPECT_TRUE(edit->DrawGrid2->Visible());
    EXPECT_EQ(edit->CmbViewAs->ItemIndex(), 2);
    EXPECT_EQ(edit->EdtNextSector->Text(), std::to_string(kit.RootSector()));
    ASSERT_EQ(edit->DrawGrid2->RowCount(), 5);  // the heading and four slots
    EXPECT_EQ(edit->EntryCellText(5, 0), "Filename");
    EXPECT_EQ(edit->EntryCellText(5, 1), "a.jpg");
    EXPECT_EQ(edit->EntryCellText(1, 1), "3000");
    EXPECT_EQ(edit->EntryCellText(5, 3), "Sub");
    EXPECT_EQ(edit->EntryCellText(5, 4), "");  // the freed slot
    EXPECT_EQ(edit->EntryCellText(2, 1).size(), 19u);  // a date and time

    // Text that is no number raises the integer parser's conversion error (reaching the
    // application's handler) and does not move.
    std::vector<std::string> raised;
    TBarrierHandler old = SetBarrierHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const EConvertError& x) {
            raised.push_back(x.Message());
        } catch (...) {
            raised.push_back("?");
        }
    });
    edit->EdtNextSector->SetText("x1");
    SetBarrierHandler(old);
    EXPECT_EQ(raised, std::vector<std::string>{"'x1' is not a valid integer value"});
    EXPECT_EQ(edit->CurrentSector(), int(kit.RootSector()));
    EXPECT_EQ(edit->StatusBar1->SimpleText(), path);
}

TEST_F(SectorEditor, AByteEditSavedInSectorViewChangesExactlyThatByte) {
    edit->Open(path);
    const auto before = ReadDisk(path);
    uint32_t b = kit.FirstOf("b.jpg");
    edit->GotoSector(int(b));
    edit->EditByte(40, uint8_t(edit->Buffer()[40] ^ 0x5A));
    EXPECT_TRUE(edit->BtnSave->Enabled());
    edit->BtnSaveClick();
    EXPECT_FALSE(edit->BtnSave->Enabled());
    const auto after = ReadDisk(path);
    ASSERT_EQ(after.size(), before.size());
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_EQ(changed, 1u);
    EXPECT_EQ(after[CompoundKit::SectorAt(b) + 40], uint8_t(before[CompoundKit::SectorAt(b) + 40] ^ 0x5A));
}

TEST_F(SectorEditor, CellsAreEditedInPlaceWithF2AndEnter) {
    edit->SetBounds(0, 0, 780, 480);
    edit->Show();
    edit->Open(path);
    uint32_t b = kit.FirstOf("b.jpg");
    edit->GotoSector(int(b));
    TCellGrid& grid = *edit->DrawGrid1;
    grid.Select(5, 2);  // byte 20
    ASSERT_TRUE(grid.EditCell());
    EXPECT_EQ(grid.Editor()->Text(), edit->ByteCellText(5, 2));
    // The mask "Aa": two places, letters and digits only.
    EXPECT_EQ(grid.Editor()->MaxLength(), 2);
    grid.Editor()->SetText("");
    for (wchar_t c : {L'-', L'7', L' ', L'e', L'f'}) SendMessageW(grid.Editor()->Handle(), WM_CHAR, c, 0);
    EXPECT_EQ(grid.Editor()->Text(), "7e");
    grid.Editor()->SetText("zz");
    EXPECT_THROW(grid.CommitEdit(), EConvertError);
    EXPECT_TRUE(grid.Editing());  // the text stays for mending
    grid.Editor()->SetText("7e");
    grid.CommitEdit();
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(edit->Buffer()[20], 0x7E);
    EXPECT_EQ(edit->ByteCellText(21, 2), "~");
    EXPECT_TRUE(edit->BtnSave->Enabled());
    // Escape drops the text; a character cell is not edited.
    grid.Select(6, 2);
    ASSERT_TRUE(grid.EditCell());
    grid.Editor()->SetText("00");
    grid.CancelEdit();
    EXPECT_NE(edit->ByteCellText(6, 2), "00");
    grid.Select(20, 2);
    EXPECT_FALSE(grid.EditCell());
    edit->BtnSaveClick();
    EXPECT_EQ(ReadDisk(path)[CompoundKit::SectorAt(b) + 20], 0x7E);

    // A folder's Size, Filename and Sector cells; "Goto" follows the entry's first sector.
    edit->GotoSector(int(kit.RootSector()));
    edit->SetViewMode(2);
    TCellGrid& entries = *edit->DrawGrid2;
    entries.Select(4, 1);
    EXPECT_FALSE(entries.EditCell());  // attributes stay
    entries.Select(1, 2);
    ASSERT_TRUE(entries.EditCell());
    entries.Editor()->SetText("12a");
    EXPECT_THROW(entries.CommitEdit(), EConvertError);
    entries.Editor()->SetText("501");
    entries.CommitEdit();
    EXPECT_EQ(edit->EntryCellText(1, 2), "501");
    entries.Select(6, 3);
    edit->pmSector->Items()->Items(1)->Click();
    EXPECT_EQ(edit->CurrentSector(), int(kit.FirstOf("Sub")));
    edit->Hide();
}

// A byte cell takes two hex digits and nothing else. Pasted text passes the cell's key filter,
// so a sign or a blank reaches the conversion: it is refused, and the byte stays as it was.
TEST_F(SectorEditor, ByteTextThatIsNotPlainHexIsRefusedAndTheByteKept) {
    edit->Open(path);
    edit->GotoSector(int(kit.FirstOf("b.jpg")));
    const auto shown = edit->Buffer();
    for (const char* text : {"-1", "-F", "+F", " F", "F ", "0x", "", "100"}) {
        EXPECT_THROW(edit->SetByteCellText(5, 2, text), EConvertError) << "'" << text << "'";
        EXPECT_TRUE(edit->Buffer() == shown) << "'" << text << "'";
    }
    EXPECT_FALSE(edit->BtnSave->Enabled());
    edit->SetByteCellText(5, 2, "a");
    EXPECT_EQ(edit->Buffer()[20], 0x0A);
    EXPECT_TRUE(edit->BtnSave->Enabled());
}

// Changing the view between Sector and File reads the bytes again, dropping unsaved edits; Save
// then has nothing to write and is not offered as if it had.
TEST_F(SectorEditor, AViewChangeThatReloadsLeavesNothingToSave) {
    edit->Open(path);
    const uint32_t a = kit.FirstOf("a.jpg");
    edit->GotoSector(int(a));
    edit->SetViewMode(1);
    edit->EditByte(7, uint8_t(edit->Buffer()[7] ^ 0x11));
    ASSERT_TRUE(edit->BtnSave->Enabled());
    edit->SetViewMode(0);
    EXPECT_FALSE(edit->BtnSave->Enabled());
    const auto disk = ReadDisk(path);
    ASSERT_GE(disk.size(), CompoundKit::SectorAt(a + 1));
    EXPECT_TRUE(edit->Buffer() == std::vector<uint8_t>(disk.begin() + std::ptrdiff_t(CompoundKit::SectorAt(a)),
                                                       disk.begin() + std::ptrdiff_t(CompoundKit::SectorAt(a + 1))));
    // Between File and Folder the chain and its edits stay.
    edit->SetViewMode(1);
    edit->EditByte(7, uint8_t(edit->Buffer()[7] ^ 0x11));
    edit->SetViewMode(2);
    EXPECT_TRUE(edit->BtnSave->Enabled());
}

TEST_F(SectorEditor, EntryEditsOfAFolderAreSavedIntoItsChain) {
    edit->Open(path);
    edit->GotoSector(int(kit.RootSector()));
    edit->SetViewMode(2);
    edit->EditEntrySize(1, 77);
    EXPECT_THROW(edit->EditEntryName(0, std::string(261, 'n')), ECompoundError);
    edit->EditEntryName(0, "renamed.jpg");
    edit->BtnSaveClick();
    DamageKit reread;
    reread.file->Assign(ReadDisk(path));
    EXPECT_EQ(reread.U32(reread.EntryAt("b.jpg")), 77u);
    EXPECT_NE(reread.SlotOf(reread.RootSector(), "renamed.jpg"), ~0u);
}

TEST_F(SectorEditor, ExportWritesTheShownBytesAfterTheDialog) {
    edit->Open(path);
    std::string target = folder + "sector0.bin";
    unsigned options = 0;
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
    SetModalService([&](TForm& f) -> std::optional<int> {
        if (auto* e = dynamic_cast<TCompoundEdit*>(&f)) {
            ++shown;
            EXPECT_EQ(e->Buffer().size(), size_t(kSectorSize));
        }
        return mrCancel;
    });
    EXPECT_TRUE(TCompoundEdit::Execute(path));
    EXPECT_EQ(shown, 1);
    TCompoundWinFile holder(path, TCompoundWinFile::TOpen::Existing);  // as a mount holds it
    EXPECT_THROW(TCompoundEdit::Execute(path), EFOpenError);
    EXPECT_EQ(shown, 1);
}

// While the editor is open its file cannot be written or mounted by anyone else: a mount made
// meanwhile fails with a clear open error and leaves the file as it was, and the editor's own
// Save writes through the file it holds. Closing the editor lets the drive be mounted again.
TEST_F(SectorEditor, WhileOpenTheFileIsHeldAgainstWritersAndMounts) {
    const std::string drive = folder + "Drive.vkd";
    {
        auto fs = TCFileSystem::Create(drive, "pw", kBrowserFileId, false, false);
        fs->GetRoot()->CreateFile("a.jpg")->WriteBuffer("picture", 7);
        fs->Close();
    }
    edit->Open(drive);
    ASSERT_TRUE(edit->Holding());
    const auto before = ReadDisk(drive);  // reading beside the editor is allowed

    HANDLE writer = CreateFileW(Utf8ToWide(drive).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    const DWORD why = GetLastError();
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_EQ(why, DWORD(ERROR_SHARING_VIOLATION));
    try {
        TCFileSystem::Create(drive, "pw", kBrowserFileId, true, false);
        ADD_FAILURE() << "mounted while the editor holds the file";
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message().find(drive), std::string::npos) << e.Message();
    }
    EXPECT_THROW(TCompoundScan::ScanFile(drive), EFOpenError);
    EXPECT_TRUE(ReadDisk(drive) == before);

    // The editor's own save goes through what it holds.
    edit->GotoSector(1);
    edit->EditByte(100, uint8_t(edit->Buffer()[100] ^ 0x33));
    edit->BtnSaveClick();
    const auto saved = ReadDisk(drive);
    EXPECT_EQ(saved[CompoundKit::SectorAt(1) + 100], uint8_t(before[CompoundKit::SectorAt(1) + 100] ^ 0x33));
    edit->EditByte(100, before[CompoundKit::SectorAt(1) + 100]);
    edit->BtnSaveClick();
    EXPECT_TRUE(ReadDisk(drive) == before);

    edit->Close();
    EXPECT_FALSE(edit->Holding());
    auto fs = TCFileSystem::Create(drive, "pw", kBrowserFileId, true, false);
    EXPECT_EQ(fs->GetRoot()->GetName(), "Drive");
    fs->Close();
}

// A file the editor cannot write (here another program reads it and lets nobody write it) is
// still shown, held for reading; Save then writes nothing and says why, and the edit stays
// unsaved: still shown, and Save still offered.
TEST_F(SectorEditor, AFileThatCannotBeWrittenIsShownAndItsSaveRefused) {
    HANDLE reader = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const auto before = ReadDisk(path);
    edit->Open(path);
    EXPECT_TRUE(edit->Holding());
    EXPECT_EQ(edit->Buffer().size(), size_t(kSectorSize));
    edit->GotoSector(int(kit.FirstOf("b.jpg")));
    const uint8_t edited = uint8_t(edit->Buffer()[40] ^ 0x5A);
    edit->EditByte(40, edited);
    EXPECT_THROW(edit->BtnSaveClick(), EWriteError);
    EXPECT_EQ(edit->Buffer()[40], edited);
    EXPECT_TRUE(edit->BtnSave->Enabled());
    CloseHandle(reader);
    EXPECT_TRUE(ReadDisk(path) == before);
}

}  // namespace

// The arrows beside the sector number: Up and Down step through the sectors from 0, as typing
// the number does, also past the file's last sector (which shows nothing).
TEST_F(SectorEditor, TheArrowsBesideTheSectorNumberStepFromZero) {
    edit->Show();
    edit->Open(path);
    ASSERT_NE(edit->UdNextSector, nullptr);
    HWND number = edit->EdtNextSector->Handle();
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(edit->UdNextSector->Handle(), UDM_GETBUDDY, 0, 0)), number);
    auto key = [&](WPARAM vk) {
        SendMessageW(number, WM_KEYDOWN, vk, 0);
        SendMessageW(number, WM_KEYUP, vk, 0xC0000001);
    };
    key(VK_UP);
    EXPECT_EQ(edit->EdtNextSector->Text(), "1");
    EXPECT_EQ(edit->CurrentSector(), 1);
    EXPECT_EQ(edit->LblCurrentSector->Caption(), "1");
    key(VK_DOWN);
    key(VK_DOWN);
    EXPECT_EQ(edit->CurrentSector(), 0);
    EXPECT_EQ(edit->EdtNextSector->Text(), "0");

    const uint32_t total = kit.Head().totalSectors;
    edit->EdtNextSector->SetText(std::to_string(total - 1));
    EXPECT_EQ(edit->Buffer().size(), size_t(kSectorSize));
    key(VK_UP);
    EXPECT_EQ(edit->CurrentSector(), int(total));
    EXPECT_TRUE(edit->Buffer().empty());
    EXPECT_FALSE(edit->BtnSave->Enabled());
}

// The records' grid: the times 128 pixels wide, the name 256, and every column in view.
TEST_F(SectorEditor, TheRecordColumnsHaveTheirWidthsAndAllFit) {
    edit->Show();
    TCellGrid& grid = *edit->DrawGrid2;
    ASSERT_EQ(grid.ColCount(), 7);
    EXPECT_EQ(grid.ColWidth(2), 128);
    EXPECT_EQ(grid.ColWidth(3), 128);
    EXPECT_EQ(grid.ColWidth(5), 256);
    int sum = 0;
    for (int c = 0; c < grid.ColCount(); ++c) sum += grid.ColWidth(c);
    EXPECT_LE(sum, grid.ClientWidth());
    RECT form{}, g{};
    GetClientRect(edit->Handle(), &form);
    GetWindowRect(grid.Handle(), &g);
    MapWindowPoints(nullptr, edit->Handle(), reinterpret_cast<POINT*>(&g), 2);
    EXPECT_LE(g.right, form.right);
}
