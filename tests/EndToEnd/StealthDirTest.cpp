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

struct WindowSearch {
    DWORD pid;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND wnd, LPARAM lp) {
    auto* search = reinterpret_cast<WindowSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(wnd, &owner);
    if (owner == search->pid) search->found.push_back(wnd);
    return TRUE;
}

// Every top-level window of the process, hidden ones too.
std::vector<HWND> TopLevelWindows(DWORD pid) {
    WindowSearch search{pid, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// At log-off Windows asks every top-level window whether the session may end, then tells each
// that it ends, and then ends the process whatever it still meant to do.
TEST_F(StealthDirEndToEnd, EndingTheSessionClosesTheDrivesAndKeepsWhereTheUserWas) {
    const std::string text = drive + "?\r\n";
    WriteDisk(list, std::vector<uint8_t>(text.begin(), text.end()));
    Process p = Start({});
    HWND main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Answers(main); }));
    MoveWindow(main, 50, 60, 640, 480, TRUE);
    const std::vector<HWND> windows = TopLevelWindows(p.pid);
    for (HWND wnd : windows) EXPECT_NE(SendMessageW(wnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), 0);
    for (HWND wnd : windows)
        SendMessageTimeoutW(wnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 20000, nullptr);
    Kill(p);
    EXPECT_EQ(ReadDisk(drive)[Compound::kHeaderMountedOffset], 0);  // closed cleanly
    EXPECT_EQ(ReadDword(std::string(kSettings) + "\\Browser\\Form State", "Left"), 50u);
    EXPECT_EQ(ReadString(std::string(kSettings) + "\\General", "Start Folder"), "C:\\");
}

}  // namespace
