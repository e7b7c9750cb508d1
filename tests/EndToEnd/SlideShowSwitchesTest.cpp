// The slide-show start switches on the real program: "-S" and "-V" show the slide show without
// the main window and its exit button ends the program; with no images, or a file that is not
// there, the main window opens instead; "-1" starts settings set 1's folder from the main window.
#include <gtest/gtest.h>

#include "E2ESupport.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

using namespace e2e;

namespace {

const std::string kVandrel = "Software\\Vandrel";
const std::string kGeneral = std::string(kSettings) + "\\General";
const char* kShowCaption = "Vandrel's Glimmora - Slide Show";

std::string Temp() {
    wchar_t buf[MAX_PATH];
    GetTempPathW(MAX_PATH, buf);
    char out[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, buf, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

void PutBmp(const std::string& path, COLORREF color) { PutBytes(path, SolidBmp(40, 30, color)); }

class SlideShowSwitches : public testing::Test {
protected:
    void SetUp() override {
        DeleteTree(kVandrel);
        SkipStartWindows();
        WriteDword(kGeneral, "Confirm Exit", 0);
        root = Temp() + "glimmora-e2e-show-" + std::to_string(GetCurrentProcessId());
        pics = root + "\\pics";
        empty = root + "\\empty";
        CreateDirectoryA(root.c_str(), nullptr);
        CreateDirectoryA(pics.c_str(), nullptr);
        CreateDirectoryA(empty.c_str(), nullptr);
        PutBmp(pics + "\\one.bmp", RGB(255, 0, 0));
        PutBmp(pics + "\\two.bmp", RGB(0, 0, 255));
    }
    void TearDown() override {
        DeleteTree(kVandrel);
        DeleteFileA((pics + "\\one.bmp").c_str());
        DeleteFileA((pics + "\\two.bmp").c_str());
        RemoveDirectoryA(pics.c_str());
        RemoveDirectoryA(empty.c_str());
        RemoveDirectoryA(root.c_str());
    }

    // The slide show comes without the main window; Esc presses its exit button, which ends
    // the program.
    void ExpectShowThatEndsTheProgram(const std::vector<std::string>& params) {
        Process p = Start(params);
        HWND show = WaitWindow(p.pid, "TfrmSlideShow", kShowCaption);
        ASSERT_NE(show, nullptr) << "no slide show";
        EXPECT_TRUE(IsWindowVisible(show));
        EXPECT_EQ(WaitWindow(p.pid, "TfrmBrowser", "", 300), nullptr) << "the main window shows";
        PostMessageW(show, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(WaitExit(p), kExitNormal);
    }

    // The main window opens as usual; it is closed again.
    void ExpectMainWindow(const std::vector<std::string>& params) {
        Process p = Start(params);
        HWND main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
        ASSERT_NE(main, nullptr);
        // The start switches are applied before the message loop answers.
        ASSERT_TRUE(WaitUntil([&] { return Answers(main); }));
        EXPECT_EQ(WaitWindow(p.pid, "TfrmSlideShow", "", 300), nullptr) << "a slide show shows";
        PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(WaitExit(p), kExitNormal);
    }

    std::string root, pics, empty;
};

TEST_F(SlideShowSwitches, FolderShowRunsWithoutTheMainWindowAndLeavesTheProgram) {
    ExpectShowThatEndsTheProgram({"-S", pics});
    EXPECT_EQ(ReadString(kGeneral, "Start Folder"), pics);
}

TEST_F(SlideShowSwitches, OneFileShowRunsWithoutTheMainWindow) {
    ExpectShowThatEndsTheProgram({"/v", pics + "\\two.bmp"});
    EXPECT_EQ(ReadString(kGeneral, "Start Folder"), pics + "\\");
}

TEST_F(SlideShowSwitches, AFileWhosePathHoldsSpacesAndOtherScriptsIsShown) {
    const std::string named = root + "\\Мои фото 2024";
    const std::string file = named + "\\снимок один.bmp";
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(named).c_str(), nullptr));
    PutBmp(file, RGB(0, 255, 0));
    ExpectShowThatEndsTheProgram({"-V", file});
    EXPECT_EQ(ReadString(kGeneral, "Start Folder"), named + "\\");
    DeleteFileW(Utf8ToWide(file).c_str());
    RemoveDirectoryW(Utf8ToWide(named).c_str());
}

TEST_F(SlideShowSwitches, NothingToShowOpensTheMainWindow) {
    ExpectMainWindow({"-S", empty});
    EXPECT_EQ(ReadString(kGeneral, "Start Folder"), empty);
    ExpectMainWindow({"-V", pics + "\\missing.bmp"});
}

TEST_F(SlideShowSwitches, SettingsSetShowReturnsToTheMainWindow) {
    WriteString(std::string(kSettings) + "\\SlideShow\\1", "Directory", pics);
    Process p = Start({"-1"});
    HWND show = WaitWindow(p.pid, "TfrmSlideShow", kShowCaption);
    ASSERT_NE(show, nullptr) << "no slide show";
    HWND main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr);
    // Esc closes the show (its exit button is hidden); the program goes on.
    PostMessageW(show, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(show) || !IsWindowVisible(show); }));
    EXPECT_TRUE(IsWindowVisible(main));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitExit(p), kExitNormal);
}

TEST_F(SlideShowSwitches, ThreeCharacterDigitSwitchIsIgnored) {
    WriteString(std::string(kSettings) + "\\SlideShow\\10", "Directory", pics);
    ExpectMainWindow({"-10"});
}

}  // namespace
