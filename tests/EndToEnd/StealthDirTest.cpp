// The real program mounts the drives listed in Stealth.Dir at start: a missing one is reported
// once and kept, the others mount, and the list is written back at exit.
#include <gtest/gtest.h>

#include "E2ESupport.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/DiskBytes.h"
#include "Platform/SysUtils.h"

using namespace e2e;

namespace {

class StealthDirEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        DeleteTree("Software\\Vandrel");
        SkipStartWindows();
        WriteDword(std::string(kSettings) + "\\General", "Confirm Exit", 0);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        drive = WideToUtf8(temp) + "Glimmora E2E " + std::to_string(GetCurrentProcessId()) + ".vkd";
        missing = WideToUtf8(temp) + "Glimmora E2E missing.vkd";
        TCFileSystem::Create(drive, "", Compound::kBrowserFileId, false, false)->Close();
    }
    void TearDown() override {
        DeleteFileW(Utf8ToWide(list).c_str());
        DeleteFileW(Utf8ToWide(drive).c_str());
        DeleteTree("Software\\Vandrel");
    }
    std::string list = ApplicationFolder() + "Stealth.Dir";
    std::string drive, missing;
};

TEST_F(StealthDirEndToEnd, ListedDrivesMountAtStartAndTheListIsWrittenBackAtExit) {
    const std::string text = drive + "?\r\n" + missing + "?\r\n";
    WriteDisk(list, std::vector<uint8_t>(text.begin(), text.end()));
    Process p = Start({});
    std::string reported = AnswerMessageBox(p.pid, IDOK);
    EXPECT_NE(reported.find(missing), std::string::npos) << reported;
    EXPECT_EQ(reported.find(drive), std::string::npos) << reported;
    HWND main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr);
    // Mounted: the drive is held by the program.
    HANDLE h = CreateFileW(Utf8ToWide(drive).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitExit(p), kExitNormal);
    std::vector<uint8_t> written = ReadDisk(list);
    EXPECT_EQ(std::string(written.begin(), written.end()), text);
    EXPECT_EQ(ReadDisk(drive)[Compound::kHeaderMountedOffset], 0);  // closed cleanly
}

}  // namespace
