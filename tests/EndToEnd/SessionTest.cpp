// Whole sessions of the real program as a user meets them: a stealth drive made from the menu,
// pictures copied into it and moved back out, across restarts.
#include <gtest/gtest.h>

#include "E2ESupport.h"

#include <commctrl.h>

#include <functional>
#include <map>

#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/DiskBytes.h"
#include "FileSys/FSIntf.h"
#include "Platform/Streams.h"
#include "Platform/SysUtils.h"

using namespace e2e;

namespace {

// A small 24-bit bitmap whose pixels depend on `seed`.
std::vector<uint8_t> Picture(int w, int h, int seed) {
    const int row = (w * 3 + 3) & ~3;
    const uint32_t image = static_cast<uint32_t>(row * h), size = 54 + image;
    std::vector<uint8_t> b(size, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    put32(34, image);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x) b[54 + y * row + x] = static_cast<uint8_t>(x * 7 + y * 13 + seed * 31);
    return b;
}

class SessionEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        DeleteTree("Software\\Vandrel");
        SkipStartWindows();
        WriteDword(std::string(kSettings) + "\\General", "Confirm Exit", 0);
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root = WideToUtf8(temp) + "Glimmora Session " + std::to_string(GetCurrentProcessId());
        pictures = root + "\\Pictures";
        back = root + "\\Back";
        drive = root + "\\Vault.vkd";
        CreateDirectoryW(Utf8ToWide(root).c_str(), nullptr);
        CreateDirectoryW(Utf8ToWide(pictures).c_str(), nullptr);
        CreateDirectoryW(Utf8ToWide(back).c_str(), nullptr);
        for (int i = 0; i < 3; ++i) {
            names.push_back("beach " + std::to_string(i) + ".bmp");
            bytes.push_back(Picture(40 + i * 9, 30 + i * 5, i));
            WriteDisk(pictures + "\\" + names.back(), bytes.back());
        }
        for (const std::string* f : {&stealthList, &favorites}) DeleteFileW(Utf8ToWide(*f).c_str());
    }
    void TearDown() override {
        Kill(p);
        for (const std::string* f : {&stealthList, &favorites}) DeleteFileW(Utf8ToWide(*f).c_str());
        for (const std::string& dir : {pictures, back}) {
            for (const std::string& n : names) DeleteFileW(Utf8ToWide(dir + "\\" + n).c_str());
            DeleteFileW(Utf8ToWide(dir + "\\renamed.bmp").c_str());
            RemoveDirectoryW(Utf8ToWide(dir).c_str());
        }
        DeleteFileW(Utf8ToWide(drive).c_str());
        RemoveDirectoryW(Utf8ToWide(root).c_str());
        DeleteTree("Software\\Vandrel");
    }

    // Starts the program and waits until its main window answers.
    HWND StartMain(Process& p, const std::vector<std::string>& params) {
        p = Start(params);
        HWND main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
        if (main) WaitUntil([&] { return Answers(main) && IsWindowEnabled(main); });
        return main;
    }

    // Runs a command of the menu bar with the keys (Alt with the first); a key lost on the way
    // leaves `done` false, and the menu is left and the keys typed again.
    bool Menu(HWND main, const std::vector<WORD>& keys, const std::function<bool()>& done) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            PressKeys(main, keys, true);
            if (WaitUntil(done, 5000)) return true;
            PressKeys(nullptr, {VK_ESCAPE, VK_ESCAPE, VK_ESCAPE});
        }
        return false;
    }

    void WriteFavorites(const std::string& text) { WriteDisk(favorites, std::vector<uint8_t>(text.begin(), text.end())); }

    // A new drive holding the three pictures in its root.
    void MakeDriveWithPictures(const std::string& password) {
        TRef<TCFileSystem> fs = TCFileSystem::Create(drive, password, Compound::kBrowserFileId, false, false);
        for (size_t i = 0; i < names.size(); ++i) {
            std::unique_ptr<TStream> s = fs->OpenFile(names[i], omCreate);
            s->WriteBuffer(bytes[i].data(), static_cast<int32_t>(bytes[i].size()));
        }
        fs->Close();
    }
    // Stealth.Dir names the drive alone: the next start mounts it. Returns the list's text.
    std::string ListDrive() {
        const std::string text = drive + "?\r\n";
        WriteDisk(stealthList, std::vector<uint8_t>(text.begin(), text.end()));
        return text;
    }

    // The files of the drive's root folder, name and bytes, read with the password.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> DriveFiles(const std::string& password) {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
        TRef<TCFileSystem> fs = TCFileSystem::Create(drive, password, Compound::kBrowserFileId, true, false);
        TRef<IFSItem> top = fs->GetRoot();
        top->LoadFiles();
        TFSItemList& files = top->GetFiles();
        for (int i = 0; i < files.Count(); ++i) {
            std::unique_ptr<TStream> s = files.Item(i)->OpenStream(omRead);
            std::vector<uint8_t> b(static_cast<size_t>(s->Size()));
            if (!b.empty()) s->ReadBuffer(b.data(), static_cast<int32_t>(b.size()));
            out.emplace_back(files.Item(i)->GetName(), b);
        }
        fs->Close();
        return out;
    }

    Process p;
    std::string stealthList = ApplicationFolder() + "Stealth.Dir";
    std::string favorites = ApplicationFolder() + "Favorite Directories.Dir";
    std::string root, pictures, back, drive;
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> bytes;
};

// The first edit control among the window's descendants.
BOOL CALLBACK FindEdit(HWND c, LPARAM lp) {
    wchar_t cls[16] = {};
    GetClassNameW(c, cls, 16);
    if (lstrcmpiW(cls, L"Edit") != 0) return TRUE;
    *reinterpret_cast<HWND*>(lp) = c;
    return FALSE;
}

struct Dump { DWORD pid; std::string out; };
BOOL CALLBACK DumpTop(HWND w, LPARAM lp) {
    auto* d = reinterpret_cast<Dump*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != d->pid || !IsWindowVisible(w)) return TRUE;
    wchar_t cls[64] = {}, txt[512] = {};
    GetClassNameW(w, cls, 64);
    GetDlgItemTextW(w, 0xFFFF, txt, 512);
    d->out += "[" + WideToUtf8(cls) + " '" + WindowText(w) + "' " + WideToUtf8(txt) + "]";
    return TRUE;
}
std::string Windows(DWORD pid) {
    Dump d{pid, {}};
    EnumWindows(DumpTop, reinterpret_cast<LPARAM>(&d));
    return d.out;
}

BOOL CALLBACK FindList(HWND c, LPARAM lp) {
    wchar_t cls[32] = {};
    GetClassNameW(c, cls, 32);
    if (lstrcmpiW(cls, L"SysListView32") != 0) return TRUE;
    *reinterpret_cast<HWND*>(lp) = c;
    return FALSE;
}

// Waits until no window of the process carries the caption and the main window answers.
void WaitGone(DWORD pid, const std::string& caption) {
    HWND main = WaitWindow(pid, "TfrmBrowser", "", 0);
    WaitUntil([&] { return WaitWindow(pid, "TForm", caption, 0) == nullptr && (!main || Answers(main)); });
}

// Opens the pop-up menu of a control of the main window, as a right click on it does, and
// chooses in it with the keys.
void Popup(DWORD pid, HWND main, HWND control, const std::vector<WORD>& keys) {
    RECT r{};
    GetWindowRect(control, &r);
    SetForegroundWindow(main);
    PostMessageW(main, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control), MAKELPARAM(r.left + 20, r.top + 20));
    WaitWindow(pid, "#32768", "");
    PressKeys(nullptr, keys);
}

// Answers the save dialog of the program with a full file name.
bool AnswerFileDialog(DWORD pid, const std::string& caption, const std::string& file) {
    HWND dlg = WaitWindow(pid, "#32770", caption);
    if (!dlg) return false;
    HWND edit = nullptr;  // of the file-name box
    EnumChildWindows(dlg, FindEdit, reinterpret_cast<LPARAM>(&edit));
    if (!edit) return false;
    std::wstring w = Utf8ToWide(file);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
    PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
    return WaitUntil([dlg] { return !IsWindow(dlg) || !IsWindowVisible(dlg); });
}

TEST_F(SessionEndToEnd, StealthDriveMadeFromTheMenuKeepsThePicturesCopiedIntoIt) {
    // First run: a new drive with a password.
    HWND main = StartMain(p, {});
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(Menu(main, {'F', 'N'}, [&] { return WaitWindow(p.pid, "#32770", "", 0) != nullptr; })) << Windows(p.pid);
    EXPECT_EQ(AnswerMessageBox(p.pid, IDOK),
              "It is recommended that you back up your files prior to using the Redivov Oride");
    ASSERT_TRUE(AnswerFileDialog(p.pid, "New Redivov Oride", drive));
    HWND prompt = WaitWindow(p.pid, "TfrmCheckPassword", "");
    ASSERT_NE(prompt, nullptr);
    TypeAndEnter(prompt, "Tide pool");
    HWND verify = WaitWindow(p.pid, "TfrmCheckPassword", "Verify Password");
    ASSERT_NE(verify, nullptr) << WindowText(prompt);
    TypeAndEnter(verify, "Tide pool");
    ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesW(Utf8ToWide(drive).c_str()) != INVALID_FILE_ATTRIBUTES; }));
    ASSERT_TRUE(WaitUntil([&] { return Answers(main) && IsWindowEnabled(main); }));
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal);
    std::vector<uint8_t> list = ReadDisk(stealthList);
    EXPECT_EQ(std::string(list.begin(), list.end()), drive + "?\r\n");
    EXPECT_EQ(ReadString(std::string(kSettings) + "\\Browser", "Stealth Dir Location"), root + "\\");
    EXPECT_TRUE(DriveFiles("Tide pool").empty());

    // Second run on the pictures: the drive comes back with its password; the pictures are
    // copied into it through a favourite folder.
    WriteFavorites("Vault\t" + drive + "?\\\r\nBack\t" + back + "\r\n");
    main = StartMain(p, {"-B", pictures});
    prompt = WaitWindow(p.pid, "TfrmCheckPassword", "Redivov Oride: " + drive);
    ASSERT_NE(prompt, nullptr);
    TypeAndEnter(prompt, "Tide pool");
    main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Answers(main) && IsWindowEnabled(main); }));
    HWND listView = FindWindowExW(main, nullptr, L"SysListView32", nullptr);
    if (!listView) EnumChildWindows(main, FindList, reinterpret_cast<LPARAM>(&listView));
    ASSERT_NE(listView, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0) == 3; }))
        << SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0);
    ASSERT_TRUE(Menu(main, {'I', 'S'}, [&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 3; })) << Windows(p.pid);                 // Image > Select All
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 3; }))
        << SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0);
    Popup(p.pid, main, listView, {'Y', VK_RETURN});  // the list's pop-up: Copy To > Vault
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Confirm Copy", "&Yes")) << Windows(p.pid);
    WaitGone(p.pid, "Copying Files...");
    // The pictures change on the disk, one shrinks and one grows, and are copied again over
    // the ones in the drive.
    bytes[0] = Picture(12, 7, 5);
    bytes[1] = Picture(90, 80, 6);
    for (int i = 0; i < 2; ++i) WriteDisk(pictures + "\\" + names[i], bytes[i]);
    Popup(p.pid, main, listView, {'Y', VK_RETURN});
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Confirm Copy", "&Yes")) << Windows(p.pid);
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Confirm Overwrite", "Y&es To All")) << Windows(p.pid);
    WaitGone(p.pid, "Copying Files...");
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal);
    auto files = DriveFiles("Tide pool");
    ASSERT_EQ(files.size(), names.size());
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].first, names[i]);
        EXPECT_TRUE(files[i].second == bytes[i]) << names[i];
    }

    // Third run inside the drive: the first picture is renamed, then all three are moved out
    // and the move is undone.
    main = StartMain(p, {"-B", drive + "?\\"});
    prompt = WaitWindow(p.pid, "TfrmCheckPassword", "Redivov Oride: " + drive);
    ASSERT_NE(prompt, nullptr);
    TypeAndEnter(prompt, "Tide pool");
    main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Answers(main) && IsWindowEnabled(main); }));
    listView = nullptr;
    EnumChildWindows(main, FindList, reinterpret_cast<LPARAM>(&listView));
    ASSERT_NE(listView, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0) == 3; }))
        << SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0);
    PostMessageW(listView, WM_KEYDOWN, VK_HOME, 0);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 1; }));
    Popup(p.pid, main, listView, {'R'});  // the list's pop-up: Rename
    HWND label = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        label = reinterpret_cast<HWND>(SendMessageW(listView, LVM_GETEDITCONTROL, 0, 0));
        return label != nullptr;
    }));
    TypeAndEnter(label, "renamed");
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(label); }));
    WaitGone(p.pid, "Confirm Rename");

    ASSERT_TRUE(Menu(main, {'I', 'S'}, [&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 3; })) << Windows(p.pid);  // Image > Select All
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 3; }));
    Popup(p.pid, main, listView, {'M', VK_DOWN, VK_RETURN});  // Move To > Back (the second favourite)
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Confirm Move", "&Yes")) << Windows(p.pid);
    WaitGone(p.pid, "Moving Files...");
    EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesW(Utf8ToWide(back + "\\renamed.bmp").c_str()) !=
                                       INVALID_FILE_ATTRIBUTES; }))
        << Windows(p.pid);
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0) == 0; }));
    ASSERT_TRUE(Menu(main, {'I', 'U'}, [&] { return WaitWindow(p.pid, "TForm", "Confirm Move", 0) != nullptr; })) << Windows(p.pid);  // Image > Undo
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Confirm Move", "&Yes")) << Windows(p.pid);
    WaitGone(p.pid, "Moving Files...");
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0) == 3; }));
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal);
    for (const std::string& n : names)
        EXPECT_EQ(GetFileAttributesW(Utf8ToWide(back + "\\" + n).c_str()), INVALID_FILE_ATTRIBUTES) << n;
    EXPECT_EQ(GetFileAttributesW(Utf8ToWide(back + "\\renamed.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
    files = DriveFiles("Tide pool");
    std::map<std::string, std::vector<uint8_t>> byName(files.begin(), files.end());
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_TRUE(byName["renamed.bmp"] == bytes[0]);
    EXPECT_TRUE(byName[names[1]] == bytes[1]);
    EXPECT_TRUE(byName[names[2]] == bytes[2]);
}

// A slide show of a folder inside a stealth drive, started from the command line: the drive
// listed in Stealth.Dir is mounted with its password first, the show runs without the main
// window, and leaving it ends the program with the drive closed cleanly and still listed.
TEST_F(SessionEndToEnd, SlideShowOfAStealthDriveFromTheCommandLineLeavesTheDriveWhole) {
    MakeDriveWithPictures("Tide pool");
    const std::string text = ListDrive();
    p = Start({"-S", drive + "?\\"});
    HWND prompt = WaitWindow(p.pid, "TfrmCheckPassword", "Redivov Oride: " + drive);
    ASSERT_NE(prompt, nullptr) << Windows(p.pid);
    TypeAndEnter(prompt, "Tide pool");
    HWND show = WaitWindow(p.pid, "TfrmSlideShow", "Vandrel's Glimmora - Slide Show");
    ASSERT_NE(show, nullptr) << Windows(p.pid);
    EXPECT_EQ(WaitWindow(p.pid, "TfrmBrowser", "", 300), nullptr) << "the main window shows";
    PostMessageW(show, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    std::vector<uint8_t> list = ReadDisk(stealthList);
    EXPECT_EQ(std::string(list.begin(), list.end()), text);
    EXPECT_EQ(ReadDisk(drive)[Compound::kHeaderMountedOffset], 0);  // closed cleanly
    auto files = DriveFiles("Tide pool");
    ASSERT_EQ(files.size(), names.size());
    for (size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(files[i].second == bytes[i]) << names[i];
    EXPECT_EQ(ReadString(std::string(kSettings) + "\\General", "Start Folder"), drive + "?\\");
}

// The first edit control with the password style among the window's descendants.
BOOL CALLBACK FindPasswordEdit(HWND c, LPARAM lp) {
    wchar_t cls[16] = {};
    GetClassNameW(c, cls, 16);
    if (lstrcmpiW(cls, L"Edit") != 0 || !(GetWindowLongW(c, GWL_STYLE) & ES_PASSWORD)) return TRUE;
    *reinterpret_cast<HWND*>(lp) = c;
    return FALSE;
}

// A check box of the window found by its caption, anywhere among its descendants.
HWND CheckBox(HWND wnd, const std::string& caption) {
    struct Find {
        std::wstring caption;
        HWND found = nullptr;
    } find{Utf8ToWide(caption)};
    EnumChildWindows(
        wnd,
        [](HWND c, LPARAM lp) -> BOOL CALLBACK {
            auto* f = reinterpret_cast<Find*>(lp);
            wchar_t text[128] = {};
            GetWindowTextW(c, text, 128);
            if (f->caption != text) return TRUE;
            f->found = c;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// Preferences across restarts: the application password set in the dialog is carried over to
// the open stealth drive, asked at the next start, and opens the drive there without a second
// question; an option turned off in the dialog is still off.
TEST_F(SessionEndToEnd, PasswordAndOptionsFromThePreferencesHoldAcrossARestart) {
    MakeDriveWithPictures("");
    const std::string text = ListDrive();
    HWND main = StartMain(p, {});
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(Menu(main, {'F', 'P'}, [&] { return WaitWindow(p.pid, "TForm", "Preferences", 0) != nullptr; })) << Windows(p.pid);  // File > Preferences
    HWND prefs = WaitWindow(p.pid, "TForm", "Preferences");
    ASSERT_NE(prefs, nullptr) << Windows(p.pid);
    HWND copy = CheckBox(prefs, "Confirm File Copy");
    HWND use = CheckBox(prefs, "Use Application Password");
    HWND field = nullptr;
    EnumChildWindows(prefs, FindPasswordEdit, reinterpret_cast<LPARAM>(&field));
    ASSERT_TRUE(copy && use && field);
    EXPECT_EQ(SendMessageW(copy, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(copy, BM_CLICK, 0, 0);
    SendMessageW(use, BM_CLICK, 0, 0);
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Tide pool"));
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Preferences", "OK"));
    HWND verify = WaitWindow(p.pid, "TfrmCheckPassword", "");
    ASSERT_NE(verify, nullptr) << Windows(p.pid);
    TypeAndEnter(verify, "Tide pool");
    ASSERT_TRUE(ClickButton(p.pid, "TfrmUpdateStealthPassword", "Update Redivov Oride Password",
                            "Update all stealth files"))
        << Windows(p.pid);
    ASSERT_TRUE(WaitUntil([&] { return WaitWindow(p.pid, "TForm", "", 0) == nullptr; })) << Windows(p.pid);
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    const std::string general = std::string(kSettings) + "\\General";
    EXPECT_EQ(ReadDword(general, "Confirm File Copy"), 0u);
    EXPECT_EQ(ReadDword(general, "Use Password"), 1u);
    EXPECT_EQ(ReadDisk(drive)[Compound::kHeaderMountedOffset], 0);  // closed cleanly
    auto files = DriveFiles("Tide pool");
    ASSERT_EQ(files.size(), names.size());
    for (size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(files[i].second == bytes[i]) << names[i];

    // Second start: the application password, in any case, and nothing else is asked.
    p = Start({});
    HWND prompt = WaitWindow(p.pid, "TfrmCheckPassword", "Password");
    ASSERT_NE(prompt, nullptr) << Windows(p.pid);
    TypeAndEnter(prompt, "tIDE POOL");
    main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr) << Windows(p.pid);
    ASSERT_TRUE(WaitUntil([&] { return Answers(main) && IsWindowEnabled(main); })) << Windows(p.pid);
    EXPECT_EQ(WaitWindow(p.pid, "TfrmCheckPassword", "", 300), nullptr) << Windows(p.pid);
    // Mounted: the drive is held by the program.
    HANDLE h = CreateFileW(Utf8ToWide(drive).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    ASSERT_TRUE(Menu(main, {'F', 'P'}, [&] { return WaitWindow(p.pid, "TForm", "Preferences", 0) != nullptr; })) << Windows(p.pid);
    prefs = WaitWindow(p.pid, "TForm", "Preferences");
    ASSERT_NE(prefs, nullptr) << Windows(p.pid);
    EXPECT_EQ(SendMessageW(CheckBox(prefs, "Confirm File Copy"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(CheckBox(prefs, "Use Application Password"), BM_GETCHECK, 0, 0), BST_CHECKED);
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Preferences", "&Cancel"));
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    std::vector<uint8_t> list = ReadDisk(stealthList);
    EXPECT_EQ(std::string(list.begin(), list.end()), text);
    EXPECT_EQ(ReadDword(general, "Confirm File Copy"), 0u);
}

// A drive closed from the File menu is no longer held and is not mounted again at the next
// start; the recent-files menu opens it again with its password, after a wrong one is refused.
TEST_F(SessionEndToEnd, DriveClosedFromTheMenuStaysClosedAndReopensFromTheRecentFiles) {
    TCFileSystem::Create(drive, "Tide pool", Compound::kBrowserFileId, false, false)->Close();
    const std::string text = ListDrive();
    auto held = [&] {
        HANDLE h = CreateFileW(Utf8ToWide(drive).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        return h == INVALID_HANDLE_VALUE;
    };
    p = Start({});
    HWND prompt = WaitWindow(p.pid, "TfrmCheckPassword", "Redivov Oride: " + drive);
    ASSERT_NE(prompt, nullptr) << Windows(p.pid);
    TypeAndEnter(prompt, "Tide pool");
    HWND main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Answers(main) && IsWindowEnabled(main); }));
    EXPECT_TRUE(held());
    // File > Close Redivov Oride > Vault.vkd, the fourth item ("&Compact Database" shares the C).
    ASSERT_TRUE(Menu(main, {'F', VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}, [&] { return !held(); })) << Windows(p.pid);
    EXPECT_TRUE(WaitUntil([&] { return !held(); })) << Windows(p.pid);
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    EXPECT_TRUE(ReadDisk(stealthList).empty());
    EXPECT_EQ(ReadDisk(drive)[Compound::kHeaderMountedOffset], 0);

    main = StartMain(p, {});
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(WaitWindow(p.pid, "TfrmCheckPassword", "", 300), nullptr);
    EXPECT_FALSE(held());
    ASSERT_TRUE(Menu(main, {'F', 'R', VK_RETURN}, [&] { return WaitWindow(p.pid, "TfrmCheckPassword", "", 0) != nullptr; })) << Windows(p.pid);  // File > Recent Stealth Files > 1
    prompt = WaitWindow(p.pid, "TfrmCheckPassword", "Redivov Oride: " + drive);
    ASSERT_NE(prompt, nullptr) << Windows(p.pid);
    TypeAndEnter(prompt, "Low tide");
    EXPECT_EQ(AnswerMessageBox(p.pid, IDOK), "Invalid Stealth Password");
    EXPECT_FALSE(held());
    ASSERT_TRUE(Menu(main, {'F', 'R', VK_RETURN}, [&] { return WaitWindow(p.pid, "TfrmCheckPassword", "", 0) != nullptr; })) << Windows(p.pid);
    prompt = WaitWindow(p.pid, "TfrmCheckPassword", "Redivov Oride: " + drive);
    ASSERT_NE(prompt, nullptr) << Windows(p.pid);
    TypeAndEnter(prompt, "Tide pool");
    EXPECT_TRUE(WaitUntil(held));
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    std::vector<uint8_t> list = ReadDisk(stealthList);
    EXPECT_EQ(std::string(list.begin(), list.end()), text);
    EXPECT_EQ(ReadDisk(drive)[Compound::kHeaderMountedOffset], 0);
}

uint32_t Crc(const std::vector<uint8_t>& b) {
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t v : b) {
        c ^= v;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// The cache record of a picture, by its content.
std::string RecordPath(const std::vector<uint8_t>& picture) {
    char name[40];
    snprintf(name, sizeof name, "%08X-%d.VZC", static_cast<unsigned>(Crc(picture)), static_cast<int>(picture.size()));
    return ApplicationFolder() + "Data\\" + name;
}

bool Exists(const std::string& path) { return GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The first list box among the window's descendants.
BOOL CALLBACK FindListBox(HWND c, LPARAM lp) {
    wchar_t cls[16] = {};
    GetClassNameW(c, cls, 16);
    if (lstrcmpiW(cls, L"ListBox") != 0) return TRUE;
    *reinterpret_cast<HWND*>(lp) = c;
    return FALSE;
}

// Keywords given to pictures stay theirs: after an exit, after the next start has shown them
// again, and inside a stealth drive they were copied into, under a new name.
TEST_F(SessionEndToEnd, KeywordsOfPicturesHoldAcrossRestartsAndIntoADrive) {
    for (const auto& b : bytes) DeleteFileW(Utf8ToWide(RecordPath(b)).c_str());
    auto keywordByte = [](const std::vector<uint8_t>& picture) {
        std::vector<uint8_t> record = Exists(RecordPath(picture)) ? ReadDisk(RecordPath(picture)) : std::vector<uint8_t>{};
        return record.size() > 4 ? int(record[4]) : -1;
    };
    HWND main = StartMain(p, {"-B", pictures});
    ASSERT_NE(main, nullptr);
    HWND listView = nullptr;
    EnumChildWindows(main, FindList, reinterpret_cast<LPARAM>(&listView));
    ASSERT_NE(listView, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0) == 3; }));
    // The load chain makes a record for every picture.
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& b : bytes)
            if (!Exists(RecordPath(b))) return false;
        return true;
    })) << RecordPath(bytes[0]);
    ASSERT_TRUE(Menu(main, {'I', 'S'}, [&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 3; })) << Windows(p.pid);  // Image > Select All
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 3; }));
    ASSERT_TRUE(Menu(main, {'I', 'K'}, [&] { return WaitWindow(p.pid, "TForm", "Group Keyword Assign", 0) != nullptr; })) << Windows(p.pid);  // Image > Group Keyword Assign...
    HWND dialog = WaitWindow(p.pid, "TForm", "Group Keyword Assign");
    ASSERT_NE(dialog, nullptr) << Windows(p.pid);
    HWND keywords = nullptr;
    EnumChildWindows(dialog, FindListBox, reinterpret_cast<LPARAM>(&keywords));
    ASSERT_NE(keywords, nullptr);
    for (int k : {1, 6}) {
        SendMessageW(keywords, LB_SETCURSEL, k, 0);
        SendMessageW(keywords, WM_KEYDOWN, VK_SPACE, 0);
    }
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Group Keyword Assign", "OK"));
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    for (const auto& b : bytes) EXPECT_EQ(keywordByte(b), 0x42);

    // The next start shows the pictures again, and copies them into a new drive where the first
    // is renamed.
    TCFileSystem::Create(drive, "", Compound::kBrowserFileId, false, false)->Close();
    ListDrive();
    WriteFavorites("Vault\t" + drive + "?\\\r\n");
    WriteDword(std::string(kSettings) + "\\General", "Confirm File Copy", 0);
    main = StartMain(p, {"-B", pictures});
    ASSERT_NE(main, nullptr);
    EnumChildWindows(main, FindList, reinterpret_cast<LPARAM>(&listView));
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0) == 3; }));
    ASSERT_TRUE(Menu(main, {'I', 'S'}, [&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 3; })) << Windows(p.pid);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 3; }));
    Popup(p.pid, main, listView, {'Y', VK_RETURN});  // Copy To > Vault
    WaitGone(p.pid, "Copying Files...");
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    for (const auto& b : bytes) EXPECT_EQ(keywordByte(b), 0x42);
    ASSERT_EQ(DriveFiles("").size(), 3u);

    // A start inside the drive reads the pictures there; their keywords are still theirs.
    main = StartMain(p, {"-B", drive + "?\\"});
    ASSERT_NE(main, nullptr);
    EnumChildWindows(main, FindList, reinterpret_cast<LPARAM>(&listView));
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0) == 3; }));
    ASSERT_TRUE(Menu(main, {'I', 'S'}, [&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 3; })) << Windows(p.pid);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 3; }));
    ASSERT_TRUE(Menu(main, {'I', 'K'}, [&] { return WaitWindow(p.pid, "TForm", "Group Keyword Assign", 0) != nullptr; })) << Windows(p.pid);
    dialog = WaitWindow(p.pid, "TForm", "Group Keyword Assign");
    ASSERT_NE(dialog, nullptr) << Windows(p.pid);
    // OK without a change keeps what every picture has.
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Group Keyword Assign", "OK"));
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    for (const auto& b : bytes) EXPECT_EQ(keywordByte(b), 0x42);
    for (const auto& b : bytes) DeleteFileW(Utf8ToWide(RecordPath(b)).c_str());
}

// Pictures moved out of a drive into a folder that already holds one of their names: the clash
// is skipped, and that picture stays in the drive, whole, beside the folder's own; Undo brings
// back only what was moved.
TEST_F(SessionEndToEnd, MoveOutOfADriveWithASkippedClashKeepsBothPictures) {
    MakeDriveWithPictures("");
    const std::vector<uint8_t> own = Picture(20, 20, 9);
    WriteDisk(back + "\\" + names[1], own);
    ListDrive();
    WriteFavorites("Back\t" + back + "\r\n");
    HWND main = StartMain(p, {"-B", drive + "?\\"});
    ASSERT_NE(main, nullptr);
    HWND listView = nullptr;
    EnumChildWindows(main, FindList, reinterpret_cast<LPARAM>(&listView));
    ASSERT_NE(listView, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0) == 3; }));
    ASSERT_TRUE(Menu(main, {'I', 'S'}, [&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 3; })) << Windows(p.pid);  // Image > Select All
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 3; }));
    Popup(p.pid, main, listView, {'M', VK_RETURN});  // Move To > Back
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Confirm Move", "&Yes")) << Windows(p.pid);
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Confirm Overwrite", "&Skip")) << Windows(p.pid);
    WaitGone(p.pid, "Moving Files...");
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0) == 1; }))
        << SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0);
    EXPECT_TRUE(ReadDisk(back + "\\" + names[0]) == bytes[0]);
    EXPECT_TRUE(ReadDisk(back + "\\" + names[1]) == own);
    EXPECT_TRUE(ReadDisk(back + "\\" + names[2]) == bytes[2]);
    ASSERT_TRUE(Menu(main, {'I', 'U'}, [&] { return WaitWindow(p.pid, "TForm", "Confirm Move", 0) != nullptr; })) << Windows(p.pid);  // Image > Undo
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Confirm Move", "&Yes")) << Windows(p.pid);
    WaitGone(p.pid, "Moving Files...");
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0) == 3; }))
        << SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0);
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    EXPECT_FALSE(Exists(back + "\\" + names[0]));
    EXPECT_TRUE(ReadDisk(back + "\\" + names[1]) == own);
    EXPECT_FALSE(Exists(back + "\\" + names[2]));
    auto files = DriveFiles("");
    std::map<std::string, std::vector<uint8_t>> byName(files.begin(), files.end());
    ASSERT_EQ(byName.size(), 3u);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_TRUE(byName[names[i]] == bytes[i]) << names[i];
}

// A drive whose password was not given at start, opened later in the session and then closed
// by the user, is not mounted again at the next start: it was closed on purpose.
TEST_F(SessionEndToEnd, DriveSkippedAtStartThenOpenedAndClosedIsNotListedAgain) {
    TCFileSystem::Create(drive, "Tide pool", Compound::kBrowserFileId, false, false)->Close();
    ListDrive();
    auto held = [&] {
        HANDLE h = CreateFileW(Utf8ToWide(drive).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        return h == INVALID_HANDLE_VALUE;
    };
    p = Start({});
    HWND prompt = WaitWindow(p.pid, "TfrmCheckPassword", "Redivov Oride: " + drive);
    ASSERT_NE(prompt, nullptr) << Windows(p.pid);
    PostMessageW(prompt, WM_CLOSE, 0, 0);  // not now
    HWND main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Answers(main) && IsWindowEnabled(main); })) << Windows(p.pid);
    EXPECT_FALSE(held());
    ASSERT_TRUE(Menu(main, {'F', 'O'}, [&] { return WaitWindow(p.pid, "#32770", "Open Redivov Oride", 0) != nullptr; })) << Windows(p.pid);  // File > Open Redivov Oride...
    ASSERT_TRUE(AnswerFileDialog(p.pid, "Open Redivov Oride", drive)) << Windows(p.pid);
    prompt = WaitWindow(p.pid, "TfrmCheckPassword", "Redivov Oride: " + drive);
    ASSERT_NE(prompt, nullptr) << Windows(p.pid);
    TypeAndEnter(prompt, "Tide pool");
    ASSERT_TRUE(WaitUntil(held));
    // File > Close Redivov Oride > Vault.vkd.
    ASSERT_TRUE(Menu(main, {'F', VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_RETURN}, [&] { return !held(); })) << Windows(p.pid);
    ASSERT_TRUE(WaitUntil([&] { return !held(); })) << Windows(p.pid);
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    std::vector<uint8_t> list = ReadDisk(stealthList);
    EXPECT_EQ(std::string(list.begin(), list.end()), "");
}

// Group rename to names some of the pictures hold now (beach 0, 1, 2 become beach 1, 2, 3):
// each clash is reported and skipped, so no picture is lost; the one free name is taken.
TEST_F(SessionEndToEnd, GroupRenameOntoNamesInUseLosesNoPicture) {
    HWND main = StartMain(p, {"-B", pictures});
    ASSERT_NE(main, nullptr);
    HWND listView = nullptr;
    EnumChildWindows(main, FindList, reinterpret_cast<LPARAM>(&listView));
    ASSERT_NE(listView, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(listView, LVM_GETITEMCOUNT, 0, 0) == 3; }));
    ASSERT_TRUE(Menu(main, {'I', 'S'}, [&] { return SendMessageW(listView, LVM_GETSELECTEDCOUNT, 0, 0) == 3; }));
    ASSERT_TRUE(Menu(main, {'I', 'G'}, [&] { return WaitWindow(p.pid, "TForm", "Group Rename", 0) != nullptr; }))
        << Windows(p.pid);
    HWND dialog = WaitWindow(p.pid, "TForm", "Group Rename");
    HWND prefix = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
    ASSERT_NE(prefix, nullptr);
    SendMessageW(prefix, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"beach "));
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Group Rename", "OK"));
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Confirm Rename", "&Yes")) << Windows(p.pid);
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Rename Error", "&Skip")) << Windows(p.pid);  // beach 1 is there
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Rename Error", "&Skip")) << Windows(p.pid);  // beach 2 is there
    ASSERT_TRUE(WaitUntil([&] { return WaitWindow(p.pid, "TForm", "Group Rename", 0) == nullptr; })) << Windows(p.pid);
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    EXPECT_TRUE(ReadDisk(pictures + "\\beach 0.bmp") == bytes[0]);
    EXPECT_TRUE(ReadDisk(pictures + "\\beach 1.bmp") == bytes[1]);
    EXPECT_FALSE(Exists(pictures + "\\beach 2.bmp"));
    EXPECT_TRUE(ReadDisk(pictures + "\\beach 3.bmp") == bytes[2]);
    DeleteFileW(Utf8ToWide(pictures + "\\beach 3.bmp").c_str());
}

// A BOOL CALLBACK search for a button by caption among all descendants (the password button
// lies on a page of the dialog).
struct ButtonSearch {
    std::wstring caption;
    HWND found = nullptr;
};
BOOL CALLBACK FindButton(HWND c, LPARAM lp) {
    auto* f = reinterpret_cast<ButtonSearch*>(lp);
    wchar_t text[128] = {};
    GetWindowTextW(c, text, 128);
    if (f->caption != text) return TRUE;
    f->found = c;
    return FALSE;
}

// The password of an open drive changed in its properties holds after a restart: the drive
// opens with the new one only, and its pictures are whole.
TEST_F(SessionEndToEnd, DrivePasswordChangedInItsPropertiesHoldsAfterARestart) {
    MakeDriveWithPictures("Tide pool");
    HWND main = StartMain(p, {});
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(Menu(main, {'F', 'O'}, [&] { return WaitWindow(p.pid, "#32770", "Open Redivov Oride", 0) != nullptr; }));
    ASSERT_TRUE(AnswerFileDialog(p.pid, "Open Redivov Oride", drive));
    HWND prompt = WaitWindow(p.pid, "TfrmCheckPassword", "Redivov Oride: " + drive);
    ASSERT_NE(prompt, nullptr) << Windows(p.pid);
    TypeAndEnter(prompt, "Tide pool");
    // The drive's root is selected in the tree: Folder > Properties.
    ASSERT_TRUE(Menu(main, {'O', 'P'}, [&] { return WaitWindow(p.pid, "TfrmProperties_Drives", "", 0) != nullptr; }))
        << Windows(p.pid);
    HWND props = WaitWindow(p.pid, "TfrmProperties_Drives", "");
    ButtonSearch change{L"Change Password"};
    EnumChildWindows(props, FindButton, reinterpret_cast<LPARAM>(&change));
    ASSERT_NE(change.found, nullptr);
    PostMessageW(change.found, BM_CLICK, 0, 0);
    prompt = WaitWindow(p.pid, "TfrmCheckPassword", "");
    ASSERT_NE(prompt, nullptr) << Windows(p.pid);
    TypeAndEnter(prompt, "Low tide");
    HWND verify = WaitWindow(p.pid, "TfrmCheckPassword", "Verify Password");
    ASSERT_NE(verify, nullptr) << Windows(p.pid);
    TypeAndEnter(verify, "Low tide");
    ASSERT_TRUE(WaitUntil([&] { return WaitWindow(p.pid, "TfrmCheckPassword", "", 0) == nullptr; }));
    ASSERT_TRUE(ClickButton(p.pid, "TfrmProperties_Drives", "", "OK")) << Windows(p.pid);
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    EXPECT_EQ(ReadDisk(drive)[Compound::kHeaderMountedOffset], 0);
    EXPECT_THROW(TCFileSystem::Create(drive, "Tide pool", Compound::kBrowserFileId, true, false), EFSysInvalidPassword);

    // The next start mounts it again from Stealth.Dir with the new password.
    p = Start({});
    prompt = WaitWindow(p.pid, "TfrmCheckPassword", "Redivov Oride: " + drive);
    ASSERT_NE(prompt, nullptr) << Windows(p.pid);
    TypeAndEnter(prompt, "Low tide");
    main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Answers(main) && IsWindowEnabled(main); })) << Windows(p.pid);
    EXPECT_EQ(WaitWindow(p.pid, "#32770", "", 300), nullptr) << Windows(p.pid);
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    auto files = DriveFiles("Low tide");
    ASSERT_EQ(files.size(), names.size());
    for (size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(files[i].second == bytes[i]) << names[i];
}

// A picture deleted from a slide show of a stealth drive started from the command line leaves
// the drive; the others stay whole and the drive is closed cleanly when the show is left.
TEST_F(SessionEndToEnd, PictureDeletedInASlideShowOfADriveLeavesOnlyThatPicture) {
    MakeDriveWithPictures("");
    const std::string text = ListDrive();
    p = Start({"-S", drive + "?\\"});
    HWND show = WaitWindow(p.pid, "TfrmSlideShow", "Vandrel's Glimmora - Slide Show");
    ASSERT_NE(show, nullptr) << Windows(p.pid);
    ASSERT_TRUE(WaitUntil([&] { return Answers(show); }));
    // Images > Delete, once the first picture shows (before that there is nothing to delete).
    ASSERT_TRUE(Menu(show, {'I', 'D'}, [&] { return WaitWindow(p.pid, "TForm", "Confirm Delete", 0) != nullptr; }))
        << Windows(p.pid);
    ASSERT_TRUE(ClickButton(p.pid, "TForm", "Confirm Delete", "&Yes")) << Windows(p.pid);
    ASSERT_TRUE(WaitUntil([&] { return WaitWindow(p.pid, "TForm", "Confirm Delete", 0) == nullptr && Answers(show); }));
    EXPECT_EQ(WaitWindow(p.pid, "#32770", "", 300), nullptr) << Windows(p.pid);
    PostMessageW(show, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(WaitExit(p), kExitNormal) << Windows(p.pid);
    std::vector<uint8_t> list = ReadDisk(stealthList);
    EXPECT_EQ(std::string(list.begin(), list.end()), text);
    EXPECT_EQ(ReadDisk(drive)[Compound::kHeaderMountedOffset], 0);
    auto files = DriveFiles("");
    std::map<std::string, std::vector<uint8_t>> byName(files.begin(), files.end());
    EXPECT_EQ(byName.size(), 2u);
    int gone = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!byName.count(names[i])) ++gone;
        else EXPECT_TRUE(byName[names[i]] == bytes[i]) << names[i];
    }
    EXPECT_EQ(gone, 1);
}

}  // namespace
