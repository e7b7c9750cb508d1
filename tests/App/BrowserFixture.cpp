#include "BrowserFixture.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "App/AppGlobals.h"
#include "App/HelpService.h"
#include "App/SettingRoutines.h"
#include "Components/MdTray.h"
#include "Engine/DirTreeView.h"
#include "FileSys/FSIntf.h"
#include "FileSys/FileSystem.h"
#include "Engine/KVListView.h"
#include "Engine/Loader.h"
#include "Engine/MetaManager.h"
#include "Engine/Preferences.h"
#include "Engine/TaskForm.h"
#include "Imaging/ImgLib.h"
#include "Imaging/KVImage.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Platform/Menus.h"
#include "Platform/SysUtils.h"
#include "Show/SlideShowWindow.h"
#include "support/DibSurface.h"
#include "support/TestSupport.h"

namespace {

// Another program's exclusive hold on a picture, for the life of the test program, and the
// folders made for it.
HANDLE gHold = INVALID_HANDLE_VALUE;
std::string gMadeRoot;


// At the end of the program: the generated folders go, and the imaging library winds down
// before the process ends (Wine 8 crashed at exit in a parked worker thread of libvips otherwise).
class BrowseEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (gHold != INVALID_HANDLE_VALUE) CloseHandle(gHold);
        gHold = INVALID_HANDLE_VALUE;
        if (!gMadeRoot.empty()) RemoveTree(gMadeRoot);
        ImgShutdown();
    }
};
const auto* const gBrowseEnvironment = ::testing::AddGlobalTestEnvironment(new BrowseEnvironment);



void PutText(const std::string& path, const std::string& text) { PutBytes(path, {text.begin(), text.end()}); }

// Colours far apart from each other and from the list's white and the frame colours.
COLORREF ColorOf(int i) {
    static const uint8_t levels[] = {0x10, 0x60, 0xA0, 0xE0};
    const int r = i % 4, g = (i / 4) % 4, b = (i / 16) % 4;
    return RGB(levels[r], levels[(g + 1) % 4], levels[(b + 2) % 4]);
}

TBrowseFolders MakeFolders() {
    TBrowseFolders f;
    f.root = TempFolder() + "glimmora-browse-" + IntToStr(GetCurrentProcessId()) + "\\";
    RemoveTree(f.root);
    gMadeRoot = f.root;
    CreateDirectoryW(Utf8ToWide(f.root).c_str(), nullptr);
    f.pics = f.root + "pics";
    f.sub = f.pics + "\\sub";
    f.plain = f.root + "plain";
    f.other = f.root + "other";
    for (const std::string& dir : {f.pics, f.sub, f.plain, f.other, f.plain + "\\inner"})
        CreateDirectoryW(Utf8ToWide(dir).c_str(), nullptr);

    EXPECT_EQ(ImgInit(), 1);
    for (int i = 0; i < 60; ++i) {
        TFixtureImage image;
        image.color = ColorOf(i);
        image.width = 40 + (i * 37) % 180;
        image.height = 30 + (i * 53) % 150;
        const char* ext = i % 12 == 5 ? "png" : i % 12 == 11 ? "jpg" : "bmp";
        char name[32];
        std::snprintf(name, sizeof name, "img%02d.%s", i, ext);
        image.name = name;
        const std::vector<uint8_t> bmp = SolidBmp(image.width, image.height, image.color);
        const std::string path = f.pics + "\\" + image.name;
        if (std::string(ext) == "bmp") {
            PutBytes(path, bmp);
        } else {
            // The other formats through the imaging library's own writers.
            TKVImage picture;
            picture.LoadFromMemory(bmp.data(), bmp.size(), "x.bmp");
            picture.SaveToFile(path);
        }
        f.images.push_back(image);
    }
    f.corrupt = "zz-broken.jpg";
    PutText(f.pics + "\\" + f.corrupt, std::string(3000, 'x'));
    f.images.push_back({f.corrupt, 0, 0, 0});
    f.held = "zz-held.bmp";
    PutBytes(f.pics + "\\" + f.held, SolidBmp(50, 50, RGB(200, 0, 0)));
    f.images.push_back({f.held, 0, 0, 0});
    PutText(f.pics + "\\notes.txt", "Some words about the pictures.\r\n");
    PutText(f.pics + "\\shortcut.lnk", "not really a shortcut");
    f.nonImages = {"notes.txt", "shortcut.lnk"};
    PutBytes(f.sub + "\\inside1.bmp", SolidBmp(64, 64, RGB(0, 0, 255)));
    PutBytes(f.sub + "\\inside2.bmp", SolidBmp(64, 48, RGB(0, 255, 0)));
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) PutText(f.plain + "\\" + name, name);
    PutBytes(f.other + "\\lonely.bmp", SolidBmp(80, 60, RGB(255, 255, 0)));
    // Written under a plain name, then given its own: only the wide file functions take the name.
    f.unicode = f.root + "Фото 写真";
    CreateDirectoryW(Utf8ToWide(f.unicode).c_str(), nullptr);
    for (const char* name : {"ёлка.jpg", "夕焼け.jpg"}) {
        const std::vector<uint8_t> bmp = SolidBmp(70, 50, RGB(0, 128, 255));
        TKVImage picture;
        picture.LoadFromMemory(bmp.data(), bmp.size(), "x.bmp");
        picture.SaveToFile(f.root + "plain.jpg");
        MoveFileW(Utf8ToWide(f.root + "plain.jpg").c_str(), Utf8ToWide(f.unicode + "\\" + name).c_str());
    }
    return f;
}

// The real loaders, each start counted by path.
class TCountingFactory : public ILoaderFactory {
public:
    TCountingFactory(std::map<std::string, int>& meta, std::map<std::string, int>& images)
        : meta_(meta), images_(images), real_(NewThreadLoaderFactory()) {}
    std::unique_ptr<TBackgroundLoader> StartImage(HWND owner, TRef<IFSItem> item, const std::string& path,
                                                  TImagePrepare prepare) override {
        ++images_[path];
        return real_->StartImage(owner, std::move(item), path, std::move(prepare));
    }
    std::unique_ptr<TBackgroundLoader> StartMeta(HWND owner, TKVMetaList* list, TRef<IFSItem> item, bool keepLocked,
                                                 const std::shared_ptr<TCompletionGate>& gate) override {
        ++meta_[item->GetFullPath()];
        return real_->StartMeta(owner, list, std::move(item), keepLocked, gate);
    }
    // Batches run as in the program; only what they hand back is loaded (and counted) one by one.
    std::unique_ptr<TMetaBatch> StartMetaBatch(HWND owner, TKVMetaList* list, std::vector<TMetaBatchEntry> entries) override {
        return real_->StartMetaBatch(owner, list, std::move(entries));
    }
    TRef<IFSItem> ResolvePath(const std::string& path) override { return real_->ResolvePath(path); }
    void Stop() override { real_->Stop(); }
    int Workers() const override { return real_->Workers(); }

private:
    std::map<std::string, int>& meta_;
    std::map<std::string, int>& images_;
    std::unique_ptr<ILoaderFactory> real_;
};

}  // namespace

const TBrowseFolders& BrowseFolders() {
    static const TBrowseFolders folders = [] {
        TBrowseFolders f = MakeFolders();
        gHold = CreateFileW(Utf8ToWide(f.pics + "\\" + f.held).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
        return f;
    }();
    return folders;
}

void BrowserFixture::SetUp() {
    ASSERT_EQ(ImgInit(), 1);
    BrowseFolders();
    previousTimers_ = SetTimerService(&timers);
    // The window's tray icon is recorded, not put into the display's shared notification area.
    trayCalls.clear();
    SetShellNotifyIconFunc([this](DWORD message, NOTIFYICONDATAW&) {
        trayCalls.push_back(message);
        return TRUE;
    });
    previousRoot_ = SettingsRootKey();
    previousSoftware_ = SettingsSoftwareKey();
    settingsKey_ = "Software\\GlimmoraTest\\browse-" + IntToStr(GetCurrentProcessId());
    SetSettingsRoot(HKEY_CURRENT_USER, "\\" + settingsKey_);
    // The tip of the day would open over the window at its first show; the tests that want it
    // turn it on.
    WriteSettingBool("General\\Tip Of The Day\\", "Show Tips", false);
    programFolder_ = BrowseFolders().root + "program\\";
    CreateDirectoryW(Utf8ToWide(programFolder_).c_str(), nullptr);
    manager_ = std::make_unique<TMetaManager>(programFolder_);
    Preferences = new TPreferences();
    Boxes().shown.clear();
    Boxes().answers.clear();
    BarrierExceptions().clear();

    // No test depends on the machine's printers.
    TBrowserTestAccess::SetPrinterProbe([] { return false; });
    frmTask = new TTaskForm(Application);
    frmTask->SetSlotKey(0, &slideShowRequester);
    frmTask->SetSlotKey(2, &mainWindowRequester);
    frmTask->SetLoaderFactory(std::make_unique<TCountingFactory>(metaRequests, imageRequests));
}

void BrowserFixture::OpenBrowser(const std::string& startFolder) {
    Preferences->General().SetOption(gpStartInLastFolder, true);
    Preferences->General().SetStartFolder(startFolder.empty() ? BrowseFolders().pics : startFolder);
    Preferences->General().SetOption(gpConfirmExit, false);
    browser = new TfrmBrowser(Application);
    W().StealthDirFile() = programFolder_ + "Stealth.Dir";
    browser->SetEnabled(true);
    // Every category shown, whatever the type filter of the settings makes of it.
    if (Panes().ListView1->TypeFilter() == 0) Panes().ListView1->SetTypeFilter(0x7FFF);
    browser->SetBounds(0, 0, 900, 640);
    if (openMaximised) browser->SetWindowState(TWindowState::wsMaximized);
    browser->Show();
    Pump();
}

void BrowserFixture::OpenBrowserIdle() {
    OpenBrowser();
    ASSERT_TRUE(WaitChainIdle());
    Boxes().shown.clear();
    Boxes().answers.clear();
}

void BrowserFixture::TearDown() {
    // Dialogs and help go back to their own services.
    SetModalService(nullptr);
    SetHelpService(nullptr);
    // A slide show a test started goes before the window that started it.
    if (frmSlideShow) delete frmSlideShow;
    if (browser) {
        browser->Hide();
        delete browser;
        browser = nullptr;
    }
    SetShellNotifyIconFunc(nullptr);
    if (frmTask) {
        frmTask->Shutdown();
        delete frmTask;
        frmTask = nullptr;
    }
    Pump();
    delete Preferences;
    Preferences = nullptr;
    manager_.reset();
    TBrowserTestAccess::SetPrinterProbe(nullptr);
    SetTimerService(previousTimers_);
    SetSettingsRoot(previousRoot_, previousSoftware_);
    RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(settingsKey_).c_str());
}

void UnmountAllButTheDisks() {
    if (TFileSystem* chain = FileSystem())
        for (;;) {
            TRef<IFileSystem> first = chain->GetFirst();
            TRef<IFileSystem> second = first ? first->GetNext() : TRef<IFileSystem>();
            if (!second) break;
            chain->Unmount(second.Get());
        }
}

void RenameInPlace(TKVListView& list, TListItem& item, const std::string& text) {
    list.SetFocus();
    item.EditCaption();
    auto edit = reinterpret_cast<HWND>(SendMessageW(list.Handle(), LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowTextW(edit, Utf8ToWide(text).c_str());
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(edit, WM_CHAR, VK_RETURN, 0);
}

void BrowserFixture::Pump() { Application->ProcessMessages(); }

bool BrowserFixture::PumpUntil(const std::function<bool()>& done, int ms) { return PumpMessagesUntil(done, ms); }

bool BrowserFixture::WaitChainIdle(int ms) {
    // Idle: nothing running or queued in the task window, no request of the window's chain out
    // and nothing posted that would start one.
    return PumpUntil([&] { return frmTask->Idle() && W().LoadChainIdle(); }, ms);
}

bool BrowserFixture::FolderTimerRunning() const {
    const std::uintptr_t id = TBrowserTestAccess::Panes(*browser).tmrTreeviewChanged->TimerId();
    return id != 0 && timers.Interval(id) != 0;
}

bool BrowserFixture::FireFolderTimer() {
    const std::uintptr_t id = TBrowserTestAccess::Panes(*browser).tmrTreeviewChanged->TimerId();
    if (!id) return false;
    return timers.Fire(id);
}

TListItem* BrowserFixture::Item(const std::string& caption) {
    TListItems& items = Panes().ListView1->Items();
    for (int i = 0; i < items.Count(); ++i)
        if (Panes().ListView1->GetItemText(items[i], 0) == caption) return items[i];
    // The shell shows some names without their extension (shortcuts): by file name then.
    for (int i = 0; i < items.Count(); ++i)
        if (auto* kv = dynamic_cast<TKVListItem*>(items[i]))
            if (CompareText(ExtractFileName(kv->FSItem()->GetFullPath()), caption) == 0) return items[i];
    return nullptr;
}

void BrowserFixture::SelectOnly(const std::string& caption) {
    TListItem* wanted = Item(caption);
    ASSERT_NE(wanted, nullptr) << caption;
    TListItems& items = Panes().ListView1->Items();
    for (int i = 0; i < items.Count(); ++i)
        if (items[i] != wanted && items[i]->Selected()) items[i]->SetSelected(false);
    wanted->SetSelected(true);
    wanted->SetFocused(true);
}

std::string BrowserFixture::Panel(int index) {
    TStatusPanels& panels = Panes().sbBrowser->Panels();
    return index < panels.Count() ? panels[index]->Text() : std::string("<none>");
}

void TBrowserTestAccess::Run(const std::string& name) {
    const std::vector<TCommandInfo> commands = b_.Commands();
    for (size_t row = 0; row < commands.size(); ++row) {
        if (commands[row].name != name) continue;
        TfrmBrowser::TCommandCall call;
        if (!commands[row].items.empty())
            call.sender = commands[row].items.front();
        else if (!commands[row].buttons.empty())
            call.sender = commands[row].buttons.front();
        b_.RunCommand(row, call);
        return;
    }
    ADD_FAILURE() << "no command \"" << name << "\"";
}

bool TBrowserTestAccess::Enabled(const std::string& name) {
    for (const TCommandInfo& c : b_.Commands()) {
        if (c.name != name) continue;
        if (!c.items.empty()) {
            b_.UpdateCommandStates();
            return c.items.front()->Enabled();
        }
        return !c.buttons.empty() && c.buttons.front()->Enabled();
    }
    ADD_FAILURE() << "no command \"" << name << "\"";
    return false;
}

int BrowserFixture::FolderLoads() const { return TBrowserTestAccess(*browser).FolderLoadCount(); }

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Drawn by the window itself, not read off the shared screen, where other test programs' windows
// may lie on top.
COLORREF ClientPixel(HWND wnd, int x, int y) { return DibSurface::PrintedWindow(wnd).At(x, y); }

bool ColorNear(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(int(GetRValue(a)) - int(GetRValue(b))) <= tolerance &&
           std::abs(int(GetGValue(a)) - int(GetGValue(b))) <= tolerance &&
           std::abs(int(GetBValue(a)) - int(GetBValue(b))) <= tolerance;
}

bool SaveWindowBitmap(HWND wnd, const std::string& path) { return DibSurface::OfScreen(wnd).SaveBmp(path); }

// ---- scratch folders -----------------------------------------------------------------------

void BrowserScratchFixture::SetUp() {
    BrowserFixture::SetUp();
    root = TempFolder() + "glimmora-" + std::to_string(GetCurrentProcessId()) + "-" +
           testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
    RemoveTree(root);
    here = root + "here";
    there = root + "there";
    for (const std::string& f : {root, here, there}) CreateDirectoryW(Utf8ToWide(f).c_str(), nullptr);
    // Real pictures, so the list and the load chain treat them as images.
    for (const char* name : {"img01.bmp", "img02.bmp", "img03.bmp"})
        CopyFileW(Utf8ToWide(BrowseFolders().pics + "\\" + name).c_str(), Utf8ToWide(here + "\\" + name).c_str(),
                  FALSE);
    PrepareFolders();
    OpenBrowser(here);
    ASSERT_TRUE(WaitChainIdle());
    Preferences->General().SetOption(gpUseRecycleBin, false);
    for (int bit : {12, 13, 14, 15}) Preferences->General().SetOption(bit, false);
}

void BrowserScratchFixture::TearDown() {
    BrowserFixture::TearDown();
    RemoveTree(root);
}

void BrowserScratchFixture::Select(const std::vector<std::string>& names) {
    for (TListItem* item : browser->SelectedListItems()) item->SetSelected(false);
    for (const std::string& n : names)
        if (TListItem* item = Item(n)) item->SetSelected(true);
}

TTreeNode* BrowserScratchFixture::NodeOf(const std::string& path) {
    std::vector<TTreeNode*> todo = {Panes().TreeView1->Items().GetFirstNode()};
    while (!todo.empty()) {
        TTreeNode* n = todo.back();
        todo.pop_back();
        for (; n != nullptr; n = n->GetNextSibling()) {
            if (SameText(NodeFolderPath(n), path)) {
                n->MakeVisible();
                return n;
            }
            if (n->GetFirstChild()) todo.push_back(n->GetFirstChild());
        }
    }
    return nullptr;
}

namespace {

TPopupMenu* closedPopup = nullptr;

// Runs inside the pop-up's own loop.
void CALLBACK NotePopupAndClose(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    closedPopup = ActivePopupMenu();
    EndMenu();
}

std::vector<WORD> menuKeys;

BOOL CALLBACK FindMenuWindow(HWND wnd, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(wnd, name, 16);
    if (wcscmp(name, L"#32768") != 0 || !IsWindowVisible(wnd)) return TRUE;
    *reinterpret_cast<HWND*>(found) = wnd;
    return FALSE;
}

// Runs inside the menu's own loop, which takes the keys from this thread's queue.
void CALLBACK PressKeysInMenu(HWND, UINT, UINT_PTR id, DWORD) {
    HWND menu = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindMenuWindow, reinterpret_cast<LPARAM>(&menu));
    if (!menu) return;  // not open yet: the timer comes again
    KillTimer(nullptr, id);
    closedPopup = ActivePopupMenu();
    // Letters and Enter go as the characters the keys give: a key press would have its character
    // queued behind the keys that follow it.
    for (WORD key : menuKeys) {
        if ((key >= 'A' && key <= 'Z') || key == VK_RETURN)
            PostMessageW(menu, WM_CHAR, key == VK_RETURN ? L'\r' : key - 'A' + L'a', 1);
        else
            PostMessageW(menu, WM_KEYDOWN, key, 1);
    }
}

}  // namespace

void AnswerNextMenu(const std::vector<WORD>& keys) {
    closedPopup = nullptr;
    menuKeys = keys;
    SetTimer(nullptr, 0, 50, PressKeysInMenu);
}

void CloseNextPopupMenu() {
    closedPopup = nullptr;
    SetTimer(nullptr, 0, 50, NotePopupAndClose);
}

TPopupMenu* ClosedPopupMenu() { return closedPopup; }
