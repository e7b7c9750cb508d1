// The real program, started with switches: what it leaves behind and how it ends.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "E2ESupport.h"

using namespace e2e;

namespace {

const std::string kVandrel = "Software\\Vandrel";
const std::string kClasses = "Software\\Classes";

// Every test starts from no settings and none of our shell classes.
class EndToEnd : public testing::Test {
protected:
    void SetUp() override {
        Clean();
        SkipStartWindows();
    }
    void TearDown() override { Clean(); }
    static void Clean() {
        DeleteTree(kVandrel);
        for (const char* k : {".bmp", ".dib", ".rle", ".png", "Glimmora Windows BMP Image", "Glimmora Windows DIB Image",
                              "Glimmora Windows RLE Image", "Glimmora PNG Image", "Directory", "Drive"})
            DeleteTree(kClasses + "\\" + k);
    }

    // Starts the program, waits for the main window, closes it answering "Exit Glimmora?" with Yes.
    static int RunAndClose(const std::vector<std::string>& params) {
        Process p = Start(params);
        HWND main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
        EXPECT_NE(main, nullptr) << "the main window did not appear";
        if (!main) {
            Kill(p);
            return -1;
        }
        EXPECT_TRUE(IsWindowEnabled(main));
        PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(AnswerMessageBox(p.pid, IDYES), "Exit Glimmora?");
        return WaitExit(p);
    }
};

TEST_F(EndToEnd, CleanRunWritesEverySectionWithItsDefaults) {
    ASSERT_EQ(RunAndClose({}), kExitNormal);
    const std::string s = kSettings;
    for (const char* section : {"General", "Browser", "Editor", "SlideShow\\Default", "SlideShow\\1", "SlideShow\\10",
                                "Browser\\Form State"})
        EXPECT_TRUE(KeyExists(s + "\\" + section)) << section;
    EXPECT_EQ(ReadString(s + "\\General", "Font Name"), "MS Sans Serif");
    EXPECT_EQ(ReadDword(s + "\\General", "Confirm Exit"), 1u);
    EXPECT_EQ(ReadDword(s + "\\Browser", "Thumbnail Width"), 96u);
    EXPECT_EQ(ReadDword(s + "\\Browser", "Listview View"), 4u);
    EXPECT_EQ(ReadString(s + "\\SlideShow\\3", "Title"), "Settings 3");
    EXPECT_EQ(ReadDword(s + "\\SlideShow\\Default", "Delay"), 4000u);
    EXPECT_EQ(ReadDword(s + "\\Browser\\Form State", "Form Maximized"), 0u);
    EXPECT_TRUE(ValueExists(s + "\\Browser\\Form State", "Width"));
    // The window opened on C:\ (no start folder yet) and wrote it back on closing.
    EXPECT_EQ(ReadString(s + "\\General", "Start Folder"), "C:\\");
}

TEST_F(EndToEnd, FirstRunShowsTheIntroThenTheTipOfTheDayOverTheMainWindow) {
    Clean();  // from no settings at all: every start-up window is on
    WriteDword(std::string(kSettings) + "\\General", "Confirm Exit", 0);
    Process p = Start({});
    HWND intro = WaitWindow(p.pid, "TForm", "Welcome to Glimmora");
    ASSERT_NE(intro, nullptr);
    HWND box = FindWindowExW(intro, nullptr, L"Button", L"&Show at Startup");
    ASSERT_NE(box, nullptr);
    SendMessageW(box, BM_CLICK, 0, 0);
    PostMessageW(intro, WM_KEYDOWN, VK_RETURN, 1);
    HWND main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr);
    HWND tip = WaitWindow(p.pid, "TForm", "Tip of the Day");
    ASSERT_NE(tip, nullptr);
    PostMessageW(tip, WM_CLOSE, 0, 0);
    // The tip enables the main window as it goes, and so does the splash when its time is up.
    EXPECT_TRUE(WaitUntil([main] { return IsWindowEnabled(main) != FALSE; }));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitExit(p), kExitNormal);
    EXPECT_EQ(ReadDword(std::string(kSettings) + "\\Browser", "Show Intro"), 0u);
    EXPECT_EQ(ReadDword(std::string(kSettings) + "\\General\\Tip Of The Day", "Show Tips"), 1u);
}

TEST_F(EndToEnd, ExitQuestionAnsweredNoKeepsTheWindowOpen) {
    Process p = Start({});
    HWND main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(AnswerMessageBox(p.pid, IDNO), "Exit Glimmora?");
    Sleep(300);
    EXPECT_TRUE(IsWindow(main) && IsWindowVisible(main));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(AnswerMessageBox(p.pid, IDYES), "Exit Glimmora?");
    EXPECT_EQ(WaitExit(p), kExitNormal);
}

TEST_F(EndToEnd, FormStateIsRestoredAndBrowseSwitchSetsTheStartFolder) {
    const std::string fs = std::string(kSettings) + "\\Browser\\Form State";
    WriteDword(fs, "Form Maximized", 0);
    WriteDword(fs, "Left", 40);
    WriteDword(fs, "Top", 30);
    WriteDword(fs, "Width", 700);
    WriteDword(fs, "Height", 500);
    WriteDword(std::string(kSettings) + "\\General", "Confirm Exit", 0);
    Process p = Start({"-B", "C:\\windows"});
    HWND main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr);
    RECT r{};
    GetWindowRect(main, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 700);
    EXPECT_EQ(r.bottom - r.top, 500);
    MoveWindow(main, 50, 60, 640, 480, TRUE);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitExit(p), kExitNormal);
    EXPECT_EQ(ReadDword(fs, "Left"), 50u);
    EXPECT_EQ(ReadDword(fs, "Width"), 640u);
    EXPECT_EQ(ReadString(std::string(kSettings) + "\\General", "Start Folder"), "C:\\windows");
}

TEST_F(EndToEnd, RegisterTwiceGivesOneSetOfEntries) {
    WriteString(kClasses + "\\.bmp", "", "Paint.Picture");
    Process p = Start({"/reg:ak2"});
    EXPECT_EQ(WaitExit(p), kExitNormal);
    std::vector<std::string> first = Snapshot(kClasses);
    EXPECT_EQ(ReadString(kClasses + "\\.bmp", ""), "Glimmora Windows BMP Image");
    EXPECT_EQ(ReadString(kClasses + "\\.bmp", "Glimmora Previous Type"), "Paint.Picture");
    EXPECT_EQ(ReadString(kClasses + "\\Glimmora PNG Image\\Shell", ""), "Open");
    EXPECT_TRUE(KeyExists(kClasses + "\\Directory\\Shell\\Start Glimmora SlideShow\\Command"));
    EXPECT_TRUE(KeyExists(kClasses + "\\Drive\\Shell\\Start Glimmora SlideShow\\Command"));
    EXPECT_FALSE(KeyExists(kClasses + "\\Directory\\Shell\\Browse with Glimmora"));
    EXPECT_FALSE(KeyExists(kClasses + "\\Glimmora GIF Image"));

    Process again = Start({"/Reg:2KA"});
    EXPECT_EQ(WaitExit(again), kExitNormal);
    EXPECT_EQ(Snapshot(kClasses), first);
    // No window was ever shown, and the settings were still saved at the end.
    EXPECT_TRUE(KeyExists(std::string(kSettings) + "\\General"));
}

TEST_F(EndToEnd, UnregRestoresTheOtherProgramAndLeavesNoSettings) {
    WriteString(kClasses + "\\.bmp", "", "Paint.Picture");
    Process reg = Start({"/reg:a"});
    ASSERT_EQ(WaitExit(reg), kExitNormal);
    Process unreg = Start({"/Unreg"});
    EXPECT_EQ(WaitExit(unreg), kExitNormal);
    EXPECT_EQ(ReadString(kClasses + "\\.bmp", ""), "Paint.Picture");
    EXPECT_FALSE(ValueExists(kClasses + "\\.bmp", "Glimmora Previous Type"));
    EXPECT_FALSE(KeyExists(kClasses + "\\Glimmora Windows BMP Image"));
    EXPECT_FALSE(KeyExists(kVandrel));
}

TEST_F(EndToEnd, RegistrationThatCannotWriteAKeyEndsWithItsOwnCode) {
    // A volatile key cannot hold the lasting keys the folder verb needs below it.
    HKEY drive = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes\\Drive", 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &drive, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(drive);
    Process p = Start({"/reg:ak2"});
    EXPECT_EQ(WaitExit(p), kExitRegistration);
    // What could be written was written.
    EXPECT_EQ(ReadString(kClasses + "\\Glimmora PNG Image\\Shell", ""), "Open");
    EXPECT_TRUE(KeyExists(kClasses + "\\Directory\\Shell\\Start Glimmora SlideShow\\Command"));
    EXPECT_FALSE(KeyExists(kClasses + "\\Drive\\Shell"));
    // Once the key is gone the same run succeeds.
    DeleteTree(kClasses + "\\Drive");
    Process again = Start({"/reg:ak2"});
    EXPECT_EQ(WaitExit(again), kExitNormal);
    EXPECT_TRUE(KeyExists(kClasses + "\\Drive\\Shell\\Start Glimmora SlideShow\\Command"));
}

TEST_F(EndToEnd, SecondCopySaysSoSavesItsSettingsAndEndsWhileTheFirstComesForward) {
    WriteDword(std::string(kSettings) + "\\General", "Confirm Exit", 0);
    Process first = Start({});
    HWND main = WaitWindow(first.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr);
    // Showing a window of another process is carried out by that process's own thread, when
    // it gets to it: each state is waited for, not assumed.
    auto waitIconic = [main](bool iconic) {
        for (int i = 0; i < 100 && bool(IsIconic(main)) != iconic; ++i) Sleep(50);
        return bool(IsIconic(main)) == iconic;
    };
    ShowWindow(main, SW_MINIMIZE);
    ASSERT_TRUE(waitIconic(true));
    // Another program whose application window carries the same title (as the in-process tests
    // of the main window do); it is not the running copy. Its thread answers messages.
    std::atomic<DWORD> decoyThread{0};
    std::thread decoy([&decoyThread] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TApplication";
        RegisterClassW(&wc);
        HWND wnd = CreateWindowExW(0, L"TApplication", L"Glimmora", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                   wc.hInstance, nullptr);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        decoyThread = GetCurrentThreadId();
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        DestroyWindow(wnd);
    });
    while (!decoyThread) Sleep(10);
    // A set the first copy has not written yet: only a save of the second copy writes its values.
    const std::string set7 = std::string(kSettings) + "\\SlideShow\\7";
    DeleteTree(set7);
    Process second = Start({});
    EXPECT_EQ(AnswerMessageBox(second.pid, IDOK), "Glimmora is currently running.");
    EXPECT_EQ(WaitExit(second), kExitRunning);
    // The second copy saved the settings as every run does.
    EXPECT_EQ(ReadString(set7, "Title"), "Settings 7");
    EXPECT_EQ(ReadDword(set7, "Delay"), 4000u);
    EXPECT_TRUE(waitIconic(false)) << "the running copy was not restored";
    PostThreadMessageW(decoyThread, WM_QUIT, 0, 0);
    decoy.join();
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitExit(first), kExitNormal);
}

// A second copy started while the first still asks for the application password (a modal
// window before the main window exists) finds the first and brings it back: its application
// window, minimised here, is restored. (Which window the system then makes the foreground one
// is left to the display: under the test's X server its own focus events may come after.)
TEST_F(EndToEnd, SecondCopyBringsForwardTheFirstWhileItAsksForThePassword) {
    const std::string g = std::string(kSettings) + "\\General";
    WriteDword(g, "Use Password", 1);
    std::string stored = "secret";
    for (char& c : stored) c = static_cast<char>(c ^ 0x1B);
    WriteString(g, "Password", stored);
    Process first = Start({});
    HWND prompt = WaitWindow(first.pid, "TfrmCheckPassword", "Password");
    ASSERT_NE(prompt, nullptr);
    HWND app = GetWindow(prompt, GW_OWNER);
    ASSERT_NE(app, nullptr);
    ShowWindow(app, SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([app] { return IsIconic(app) != FALSE; }));
    Process second = Start({});
    EXPECT_EQ(AnswerMessageBox(second.pid, IDOK), "Glimmora is currently running.");
    EXPECT_EQ(WaitExit(second), kExitRunning);
    EXPECT_TRUE(WaitUntil([app] { return !IsIconic(app); })) << "the running copy was not brought back";
    PostMessageW(prompt, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitExit(first), kExitPassword);
}

TEST_F(EndToEnd, ThreeWrongPasswordsEndTheProgram) {
    const std::string g = std::string(kSettings) + "\\General";
    WriteDword(g, "Use Password", 1);
    // "secret" as stored (scrambled with the fixed key 0x1B).
    std::string stored = "secret";
    for (char& c : stored) c = static_cast<char>(c ^ 0x1B);
    WriteString(g, "Password", stored);
    Process p = Start({});
    const char* expected[] = {"Incorrect password.\r\rYou have 2 tries remaining.",
                              "Incorrect password.\r\rYou have 1 try remaining.",
                              "Incorrect Password.\r\rThe application will now close."};
    for (const char* msg : expected) {
        HWND prompt = WaitWindow(p.pid, "TfrmCheckPassword", "Password");
        ASSERT_NE(prompt, nullptr);
        HWND edit = FindWindowExW(prompt, nullptr, L"Edit", nullptr);
        ASSERT_NE(edit, nullptr);
        SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"wrong"));
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_EQ(AnswerMessageBox(p.pid, IDOK), msg);
    }
    EXPECT_EQ(WaitExit(p), kExitPassword);
}

TEST_F(EndToEnd, RightPasswordInAnyCaseOpensTheWindow) {
    const std::string g = std::string(kSettings) + "\\General";
    WriteDword(g, "Use Password", 1);
    WriteDword(g, "Confirm Exit", 0);
    std::string stored = "Secret";
    for (char& c : stored) c = static_cast<char>(c ^ 0x1B);
    WriteString(g, "Password", stored);
    Process p = Start({});
    HWND prompt = WaitWindow(p.pid, "TfrmCheckPassword", "Password");
    ASSERT_NE(prompt, nullptr);
    HWND edit = FindWindowExW(prompt, nullptr, L"Edit", nullptr);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"sECRET"));
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    HWND main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitExit(p), kExitNormal);
}

}  // namespace
