// The scan window over a container file on disk: its closing message, OK writing the repairs,
// Cancel writing none, lost files written beside the container at once, the map it shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <optional>

#include "Engine/CompoundEdit.h"
#include "Engine/CompoundScanForm.h"
#include "FileSys/CompoundScanKit.h"
#include "FileSys/DiskBytes.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "support/TestSupport.h"

using namespace Compound;

namespace {

// Each test writes a container into a per-process temp folder and runs ScanFile on it; the modal
// service plays the user, recording what the scan window held and closing it with `answer`.
class ScanWindow : public testing::Test {
protected:
    void SetUp() override {
        folder = TempFolder() + "GlimmoraScan" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
        path = folder + "Photos.vkd";
        // Cleared so BoxTexts lists only the message boxes raised by this test.
        Boxes().shown.clear();
        // Forms other than the scan window are closed with mrCancel. For the scan window, the OK
        // state, report lines and map are copied before it closes, so tests can check them after
        // ScanFile returns.
        SetModalService([this](TForm& form) -> std::optional<int> {
            auto* scan = dynamic_cast<TCompoundScan*>(&form);
            if (!scan) return mrCancel;
            ++windows;
            okEnabled = scan->btnOk->Enabled();
            report = scan->Memo1->Lines();
            map = scan->DrawGrid1->Map();
            return answer;
        });
    }
    void TearDown() override {
        // The hook captures `this`; left in place, it would outlive the fixture.
        SetModalService({});
        RemoveTree(folder);
    }
    // A container on disk made from the kit's bytes after `damage`.
    DamageKit& Write(const std::function<void(DamageKit&)>& damage) {
        // The damage goes into the kit first, so the file on disk holds the damaged bytes.
        damage(kit);
        WriteDisk(path, kit.file->Bytes());
        return kit;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : Boxes().shown) out.push_back(b.text);
        return out;
    }

    DamageKit kit;
    std::string folder, path;
    // OK by default; tests set mrCancel to check that closing writes nothing.
    int answer = mrOk;
    int windows = 0;
    bool okEnabled = false;
    std::vector<std::string> report;
    std::vector<uint8_t> map;
};

TEST_F(ScanWindow, ASoundDriveSaysNoErrorsAndIsNotWritten) {
    Write([](DamageKit&) {});
    const auto before = ReadDisk(path);
    EXPECT_TRUE(TCompoundScan::ScanFile(path));
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Done. No errors were found."});
    EXPECT_EQ(Boxes().shown[0].flags & MB_ICONMASK, unsigned(MB_ICONINFORMATION));
    // A sound drive still gets a full report: seven lines, headed "Report".
    ASSERT_EQ(report.size(), 7u);
    EXPECT_EQ(report[0], "Report");
    ASSERT_FALSE(map.empty());
    EXPECT_EQ(map[0], ssUsed);
    EXPECT_TRUE(ReadDisk(path) == before);
}

TEST_F(ScanWindow, OkWritesTheRepairsAndCancelWritesNone) {
    Write([](DamageKit& k) {
        // Two faults: the mounted flag is set, and a.jpg's recorded size becomes 99999. Cancel
        // leaves the bytes identical. OK clears the flag and writes back 3000, the size the kit
        // gave a.jpg.
        k.file->WriteAt(kHeaderMountedOffset, "\1", 1);
        k.SetU32(k.EntryAt("a.jpg"), 99999);
    });
    const auto damaged = ReadDisk(path);
    answer = mrCancel;
    EXPECT_TRUE(TCompoundScan::ScanFile(path));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Done. There were errors detected."});
    EXPECT_EQ(Boxes().shown[0].flags & MB_ICONMASK, unsigned(MB_ICONWARNING));
    EXPECT_TRUE(ReadDisk(path) == damaged);

    answer = mrOk;
    EXPECT_TRUE(TCompoundScan::ScanFile(path));
    const auto repaired = ReadDisk(path);
    EXPECT_EQ(repaired[kHeaderMountedOffset], 0);
    EXPECT_EQ(GetU32(repaired.data() + kit.EntryAt("a.jpg")), 3000u);

    // Scanned again: nothing to do.
    Boxes().shown.clear();
    EXPECT_TRUE(TCompoundScan::ScanFile(path));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Done. No errors were found."});
    EXPECT_TRUE(ReadDisk(path) == repaired);
}

TEST_F(ScanWindow, LostChainsAreWrittenBesideTheDriveAtOnceEvenOnCancel) {
    // The damaged record leaves b.jpg's data as a lost chain, which the scan writes out as a
    // numbered file beside the container.
    Write([](DamageKit& k) { k.file->WriteAt(k.EntryAt("b.jpg") + 21, "\0", 1); });
    WriteDisk(folder + "Photos.000", {1, 2, 3});  // taken: the next name is used, this one kept
    answer = mrCancel;
    EXPECT_TRUE(TCompoundScan::ScanFile(path));
    EXPECT_TRUE(ReadDisk(folder + "Photos.000") == (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(ReadDisk(folder + "Photos.001") == kit.contents["b.jpg"]);
    bool listed = false;
    // The report names the file actually written, Photos.001, not the taken Photos.000.
    for (const auto& l : report) listed |= l == "Writing out lost file to " + folder + "Photos.001";
    EXPECT_TRUE(listed);
}

TEST_F(ScanWindow, AnUnknownVersionOrAMissingFileRaisesWithoutAWindow) {
    // A version word the scan does not accept makes it raise before any window opens, and the file
    // stays as it was.
    Write([](DamageKit& k) { k.SetU32(0, 0x20000); });
    const auto before = ReadDisk(path);
    try {
        TCompoundScan::ScanFile(path);
        ADD_FAILURE() << "scanned";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid Stealth Version");
    }
    EXPECT_THROW(TCompoundScan::ScanFile(folder + "none.vkd"), EFOpenError);
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(ReadDisk(path) == before);
}

TEST_F(ScanWindow, AMountedDriveCannotBeScanned) {
    Write([](DamageKit&) {});
    TCompoundWinFile holder(path, TCompoundWinFile::TOpen::Existing);  // held as a mount holds it
    EXPECT_THROW(TCompoundScan::ScanFile(path), EFOpenError);
    EXPECT_EQ(windows, 0);
}

}  // namespace

namespace {

// The scan window and the sector editor over a damaged drive, for looking at: run with
// --gtest_also_run_disabled_tests and GLIMMORA_SHOWCASE_SECONDS set, and take a screenshot.
TEST(ScanShowcase, DISABLED_DamagedDrive) {
    const char* seconds = std::getenv("GLIMMORA_SHOWCASE_SECONDS");
    // The variable counts seconds and defaults to 5, so hold is 5000 ms; "12" gives 12000. Text
    // that atoi cannot read gives 0, and no wait at all.
    const DWORD hold = DWORD(seconds ? std::atoi(seconds) : 5) * 1000;
    std::string folder = TempFolder() + "GlimmoraShowcase\\";
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    DamageKit kit;
    kit.Reopen();
    // Forty more files, from 5000 bytes up to 5000 + 39 × 900 = 40100, so the map has many sectors
    // to draw.
    for (int i = 0; i < 40; ++i) kit.PutFile(*kit.root, "p" + std::to_string(i) + ".jpg", Pattern(5000 + i * 900, i));
    kit.Close();
    // The faults are written after Close, straight into the kit's bytes, so they reach the file on
    // disk as they are.
    kit.SetU32(kit.EntryAt("a.jpg"), 99999);
    kit.file->WriteAt(kit.EntryAt("b.jpg") + 21, "\0", 1);
    kit.file->WriteAt(kHeaderMountedOffset, "\1", 1);
    const std::string path = folder + "Photos.vkd";
    WriteDisk(path, kit.file->Bytes());
    // Shows the form without modality and pumps messages until hold ms have passed. The unsigned
    // tick difference stays correct across a counter wrap. It then saves a screenshot named after
    // the form and expects no cut-off controls. Returning mrCancel keeps the scan from writing
    // repairs.
    auto hold_ = [hold](TForm& f) -> std::optional<int> {
        f.Show();
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < hold) {
            Application->ProcessMessages();
            Sleep(20);
        }
        SaveWindowShot(f.Handle(), "showcase_" + f.Name());
        EXPECT_EQ(CutOffControls(f.Handle()), std::vector<std::string>{});
        return mrCancel;
    };
    SetModalService(hold_);
    TCompoundScan::ScanFile(path);
    TCompoundEdit edit(nullptr);
    edit.Open(path);
    edit.GotoSector(int(kit.RootSector()));
    edit.SetViewMode(2);
    // The editor is not shown modally here, so the same hold is applied to it directly.
    hold_(edit);
    SetModalService({});
    RemoveTree(folder);
}

}  // namespace
