// The stealth-drive load dialogs: their texts and buttons, answered through the modal service and
// clicked as real windows; the questions a container asks while it opens; the damaged-drive advice
// of the exception handler.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "App/AppGlobals.h"
#include "App/ErrorHandler.h"
#include "App/ErrorLog.h"
#include "App/FakeMainWindow.h"
#include "App/StealthLoad.h"
#include "App/Stepper.h"
#include "FileSys/CFileSystem.h"
#include "Engine/CompoundScanForm.h"
#include "FileSys/CompoundWinFile.h"
#include "FileSys/DiskBytes.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

using namespace Compound;

namespace {

// Shown as the message of the question about a drive left open, and also the message of the
// EFSysError thrown when that question is answered with a scan but no scan hook exists.
const char* const kNotShutDown = "This stealth drive was not properly shut down.";
// Asked when the header holds kVersion2 or kVersion3 rather than kVersion; after an update the
// disk holds kVersion.
const char* const kUpdate =
    "This stealth drive was created with a previous version of Glimmora.\n"
    "Would you like me to update it (and scan for errors) now?";
// Message of ShowStealthError, which the exception handler also shows for the corrupt-file class.
const char* const kCorrupt =
    "An error has been detected while accessing this stealth drive.\n"
    "Please close the drive and run ZoviRarezid.";

// What a dialog showed: its caption, message and visible buttons in tab order.
struct Shown {
    std::string caption;
    std::string message;
    struct Button {
        std::string caption;
        int result;
        bool isDefault;
        bool isCancel;
    };
    std::vector<Button> buttons;
};

// Reads the four buttons in the fixed order btnChoice1, btnChoice2, btnCancel, btnHelp and keeps
// only the visible ones, so a hidden button simply drops out and the expected lists in DialogCases
// compare position by position.
Shown Describe(TfrmStealthLoad& f) {
    Shown s{f.Caption(), f.lblMessage->Caption(), {}};
    for (TButton* b : {f.btnChoice1, f.btnChoice2, f.btnCancel, f.btnHelp})
        if (b->Visible()) s.buttons.push_back({b->Caption(), b->ModalResult(), b->Default(), b->Cancel()});
    return s;
}

// Answers every stealth dialog through the modal service, recording what each showed.
class StealthDialogs : public testing::Test {
protected:
    // The folder tree source is emptied first and the old one kept, so TearDown can put it back.
    // The modal service replaces the real modal loop: a form that is not a stealth dialog gets
    // mrCancel, and each stealth dialog is recorded and then answered from the front of answers,
    // or with mrCancel once they run out.
    void SetUp() override {
        savedTree_ = SetFolderTreeWindowSource({});
        SetModalService([this](TForm& form) -> std::optional<int> {
            auto* dialog = dynamic_cast<TfrmStealthLoad*>(&form);
            if (!dialog) return mrCancel;
            shown.push_back(Describe(*dialog));
            if (answers.empty()) return mrCancel;
            int a = answers.front();
            // Answers are used up in order, one per dialog, so a test that lists two answers
            // expects two questions.
            answers.erase(answers.begin());
            return a;
        });
    }
    // The hooks are reset here because StealthOpen installs them and one test clears the scan
    // hook; without this they would carry over into the next test.
    void TearDown() override {
        SetModalService({});
        SetFolderTreeWindowSource(savedTree_);
        CompoundOpenHooks() = {};
    }
    // The source that was in place before the test; WithoutAMainWindowThereIsNoFolderTree puts it
    // back to reach the main window's own tree.
    TFolderTreeWindowSource savedTree_;
    std::vector<Shown> shown;
    std::vector<int> answers;
};

// show runs one dialog and returns its result; expected is what Describe must report for it.
struct DialogCase {
    const char* name;
    std::function<int()> show;
    Shown expected;
};

// The StealthError argument ends in "?", but the expected caption does not, so the caption is
// built from the text without it.
std::vector<DialogCase> DialogCases() {
    return {
        {"NotShutDown", [] { return TfrmStealthLoad::AskNotShutDown(); },
         {"Stealth Load", kNotShutDown,
          {{"&Scan For Errors", 6, false, false}, {"Cancel", 2, false, true}, {"&Help", 0, false, false}}}},
        {"UpdateVersion", [] { return TfrmStealthLoad::AskUpdateVersion(); },
         {"Stealth Load", kUpdate,
          {{"&Update and Scan", 6, false, false},
           {"&Update Only", 1, true, false},
           {"Cancel", 2, false, true},
           {"&Help", 0, false, false}}}},
        {"StealthError", [] { return TfrmStealthLoad::ShowStealthError("C:\\Pictures\\Holiday.vkd?"); },
         {"Stealth Error (C:\\Pictures\\Holiday.vkd)", kCorrupt, {{"OK", 2, true, true}, {"&Help", 0, false, false}}}},
    };
}

// Each visible button's result is fed in as the answer in turn, so UpdateVersion runs four times;
// every run also checks caption, message and every button's flags.
TEST_F(StealthDialogs, TextsButtonsAndResults) {
    for (const DialogCase& c : DialogCases()) {
        SCOPED_TRACE(c.name);
        // Each visible button's result comes back as the dialog's result.
        for (const Shown::Button& answer : c.expected.buttons) {
            shown.clear();
            answers = {answer.result};
            EXPECT_EQ(c.show(), answer.result);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].caption, c.expected.caption);
            EXPECT_EQ(shown[0].message, c.expected.message);
            ASSERT_EQ(shown[0].buttons.size(), c.expected.buttons.size());
            // Buttons are compared by index, so the tab order must match as well as the set.
            for (size_t i = 0; i < c.expected.buttons.size(); ++i) {
                const auto& got = shown[0].buttons[i];
                const auto& want = c.expected.buttons[i];
                EXPECT_EQ(got.caption, want.caption) << i;
                EXPECT_EQ(got.result, want.result) << want.caption;
                EXPECT_EQ(got.isDefault, want.isDefault) << want.caption;
                EXPECT_EQ(got.isCancel, want.isCancel) << want.caption;
            }
        }
    }
}

// ---- as real windows --------------------------------------------------------------------

std::string TextOf(HWND wnd) {
    // GetWindowTextW cuts a longer text to fit the 512 wide characters.
    wchar_t buffer[512] = {};
    GetWindowTextW(wnd, buffer, 512);
    return WideToUtf8(buffer);
}

// The visible push buttons of a window, with their captions and whether each has the default look.
struct WindowButton {
    HWND wnd;
    std::string caption;
    bool defaultLook;
};

// Walks only the direct children of the dialog in z-order and keeps visible windows of class
// "Button". The low four style bits hold the button type, so equality with BS_DEFPUSHBUTTON marks
// the default look.
std::vector<WindowButton> VisibleButtons(HWND dialog) {
    std::vector<WindowButton> out;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        GetClassNameW(c, cls, 32);
        if (lstrcmpiW(cls, L"Button") != 0 || !IsWindowVisible(c)) continue;
        bool def = (GetWindowLongW(c, GWL_STYLE) & 0xF) == BS_DEFPUSHBUTTON;
        out.push_back({c, TextOf(c), def});
    }
    return out;
}

// Each case is run twice, once by clicking click and once by pressing key, expecting clickResult
// and keyResult.
struct WindowCase {
    const char* name;
    std::function<int()> show;
    std::string caption;
    std::vector<std::string> buttons;  // visible, in window order
    std::string defaultLook;           // the button Enter presses, if any
    std::string click;                 // the button clicked
    int clickResult;
    WORD key;                          // then this key, sent to the control that has the focus
    int keyResult;
};
// Lets gtest name a case by its name instead of dumping the struct, which holds a std::function.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

// Reuses the fixture's SetUp and TearDown, but the test installs its own modal service.
class StealthWindows : public StealthDialogs, public testing::WithParamInterface<WindowCase> {};

// Other test programs share the display, so the dialog need not become the foreground window:
// keys are sent to the control the form gives the focus, not to whatever has it.
TEST_P(StealthWindows, ButtonsOfTheRealWindow) {
    const WindowCase& c = GetParam();
    Stepper stepper;
    // The click run comes first, then the key run; both share the Stepper, and each run sets its
    // own step.
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "key" : "click");
        std::vector<WindowButton> seen;
        std::string caption, message;
        // Returning nullopt lets the real modal loop run. The step posted to the Stepper is
        // dispatched from inside that loop, so it sees the shown window.
        SetModalService([&](TForm& form) -> std::optional<int> {
            auto* dialog = dynamic_cast<TfrmStealthLoad*>(&form);
            if (!dialog) return mrCancel;
            // Let the real modal loop run; once the window shows, look at it and answer.
            stepper.Post([&, dialog] {
                HWND wnd = dialog->Handle();
                caption = TextOf(wnd);
                message = TextOf(dialog->lblMessage->Handle());
                seen = VisibleButtons(wnd);
                if (byKey) {
                    TWinControl* focus = dialog->ActiveControl();
                    // Posted rather than sent, so the modal loop translates and dispatches the
                    // key. It goes to the form's ActiveControl, or to the dialog itself when none
                    // has the focus.
                    PostMessageW(focus ? focus->Handle() : wnd, WM_KEYDOWN, c.key, 1);
                    return;
                }
                // BM_CLICK is sent, so the click completes before the step returns.
                for (const auto& b : seen)
                    if (b.caption == c.click) SendMessageW(b.wnd, BM_CLICK, 0, 0);
            });
            return std::nullopt;
        });
        EXPECT_EQ(c.show(), byKey ? c.keyResult : c.clickResult);
        EXPECT_EQ(caption, c.caption);
        EXPECT_FALSE(message.empty());
        std::vector<std::string> captions;
        std::string defaultLook;
        for (const auto& b : seen) {
            captions.push_back(b.caption);
            // Captions are appended, so two buttons with the default look would fail as one joined
            // string.
            if (b.defaultLook) defaultLook += b.caption;
        }
        EXPECT_EQ(captions, c.buttons);
        // Without a default, a focused button takes the default look while it has the focus.
        if (!c.defaultLook.empty()) {
            EXPECT_EQ(defaultLook, c.defaultLook);
        }
    }
}

// For example, NotShutDown has no default button, so its default look goes unchecked; Escape gives
// 2. In UpdateVersion, Enter presses "&Update Only" and gives 1.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, StealthWindows,
    testing::Values(
        WindowCase{"NotShutDown", [] { return TfrmStealthLoad::AskNotShutDown(); }, "Stealth Load",
                   {"&Scan For Errors", "Cancel", "&Help"}, "", "&Scan For Errors", 6, VK_ESCAPE, 2},
        WindowCase{"UpdateVersion", [] { return TfrmStealthLoad::AskUpdateVersion(); }, "Stealth Load",
                   {"&Update and Scan", "&Update Only", "Cancel", "&Help"}, "&Update Only", "&Update and Scan", 6,
                   VK_RETURN, 1},
        WindowCase{"StealthError", [] { return TfrmStealthLoad::ShowStealthError("D:\\x.vkd?"); },
                   "Stealth Error (D:\\x.vkd)", {"OK", "&Help"}, "OK", "OK", 2, VK_RETURN, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The Help click is sent, so stillOpen is read after it finishes: the dialog must still be visible
// with ModalResult mrNone. The Escape posted to the help button then ends the dialog with
// mrCancel.
TEST_F(StealthDialogs, HelpDoesNothingAndEscCancels) {
    Stepper stepper;
    bool stillOpen = false;
    SetModalService([&](TForm& form) -> std::optional<int> {
        auto* dialog = dynamic_cast<TfrmStealthLoad*>(&form);
        if (!dialog) return mrCancel;
        stepper.Post([&, dialog] {
            SendMessageW(dialog->btnHelp->Handle(), BM_CLICK, 0, 0);
            stillOpen = IsWindowVisible(dialog->Handle()) && dialog->ModalResult() == mrNone;
            PostMessageW(dialog->btnHelp->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
        });
        return std::nullopt;
    });
    EXPECT_EQ(TfrmStealthLoad::AskUpdateVersion(), mrCancel);
    EXPECT_TRUE(stillOpen);
}

// ---- opening a container --------------------------------------------------------------------



class StealthOpen : public StealthDialogs {
protected:
    // The base SetUp runs first, so the modal service is already in place when the hooks are
    // installed. A fresh container with one 5-byte file is created and closed, so every test
    // starts from a cleanly shut drive.
    void SetUp() override {
        StealthDialogs::SetUp();
        DeleteFileW(Utf8ToWide(path).c_str());
        InstallStealthLoadHooks();
        auto fs = TCFileSystem::Create(path, "pw", kBrowserFileId, false, false);
        fs->GetRoot()->CreateFile("notes.txt")->WriteBuffer("hello", 5);
        fs->Close();
    }
    // The base TearDown runs before the container file is deleted.
    void TearDown() override {
        StealthDialogs::TearDown();
        DeleteFileW(Utf8ToWide(path).c_str());
    }
    // The container as a crash (flag set) or an older version left it.
    std::vector<uint8_t> Leave(uint32_t version, bool mounted) {
        std::vector<uint8_t> b = ReadDisk(path);
        PutU32(b.data(), version);
        b[kHeaderMountedOffset] = mounted ? 1 : 0;
        WriteDisk(path, b);
        return b;
    }
    // Reopens the same file with the password and id it was created with.
    TRef<TCFileSystem> Open() { return TCFileSystem::Create(path, "pw", kBrowserFileId, true, false); }
    // The messages of the recorded dialogs in the order they were asked.
    std::vector<std::string> Asked() const {
        std::vector<std::string> out;
        for (const auto& s : shown) out.push_back(s.message);
        return out;
    }
    // The test's name is in the file name, so each test gets its own container.
    std::string path = TempFolder() + "Glimmora Stealth." +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + ".vkd";
};

// Cancel on the left-open question throws EAbort after one question and leaves even the mounted
// byte as it was.
TEST_F(StealthOpen, CancelOnALeftOpenDriveGivesUpSilentlyAndWritesNothing) {
    std::vector<uint8_t> left = Leave(kVersion, true);
    answers = {mrCancel};
    EXPECT_THROW(Open(), EAbort);
    EXPECT_EQ(Asked(), std::vector<std::string>{kNotShutDown});
    EXPECT_TRUE(ReadDisk(path) == left);
}

// With no scan hook, answering Scan turns into an EFSysError carrying the question's text, and the
// disk stays as left.
TEST_F(StealthOpen, ScanIsRefusedWhileThereIsNoScan) {
    CompoundOpenHooks().scan = nullptr;
    std::vector<uint8_t> left = Leave(kVersion, true);
    answers = {mrYes};
    try {
        Open();
        ADD_FAILURE() << "opened";
    } catch (const EFSysError& e) {
        EXPECT_EQ(e.Message(), kNotShutDown);
    }
    EXPECT_TRUE(ReadDisk(path) == left);
}

// Every stealth dialog is answered with mrYes; any other form counts as the scan window and gets
// mrOk. The scan report is read from Memo1 and must have 7 lines, a "Done" box follows, the file
// survives, and Close clears the mounted byte.
TEST_F(StealthOpen, ScanForErrorsRepairsTheDriveOnOkAndThenOpensIt) {
    Leave(kVersion, true);
    int scanWindows = 0;
    std::vector<std::string> report;
    SetModalService([&](TForm& form) -> std::optional<int> {
        if (auto* dialog = dynamic_cast<TfrmStealthLoad*>(&form)) {
            shown.push_back(Describe(*dialog));
            return mrYes;  // "&Scan For Errors"
        }
        ++scanWindows;  // the scan window, its scan done
        if (auto* scan = dynamic_cast<TCompoundScan*>(&form)) report = scan->Memo1->Lines();
        return mrOk;
    });
    Boxes().shown.clear();
    auto fs = Open();
    EXPECT_EQ(Asked(), std::vector<std::string>{kNotShutDown});
    EXPECT_EQ(scanWindows, 1);
    EXPECT_EQ(report.size(), 7u) << report[0];
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Done. There were errors detected.");
    auto file = fs->FindItem("notes.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetSize(), 5u);
    fs->Close();
    EXPECT_EQ(ReadDisk(path)[kHeaderMountedOffset], 0);
}

// kVersion2 with the flag set: a single update question is enough, and closing writes kVersion
// with the flag clear.
TEST_F(StealthOpen, UpdateAndScanOfAnOlderVersionOpensItAsTheCurrentOne) {
    Leave(kVersion2, true);
    int scanWindows = 0;
    SetModalService([&](TForm& form) -> std::optional<int> {
        if (auto* dialog = dynamic_cast<TfrmStealthLoad*>(&form)) {
            shown.push_back(Describe(*dialog));
            return mrYes;  // "&Update and Scan"
        }
        ++scanWindows;
        return mrOk;
    });
    auto fs = Open();
    EXPECT_EQ(Asked(), std::vector<std::string>{kUpdate});  // the scan cleared the flag: no second question
    EXPECT_EQ(scanWindows, 1);
    fs->Close();
    std::vector<uint8_t> now = ReadDisk(path);
    EXPECT_EQ(GetU32(now.data()), kVersion);
    EXPECT_EQ(now[kHeaderMountedOffset], 0);

    // Cancel in the scan window writes nothing; the open then goes on as the dialog allows.
    Leave(kVersion3, false);
    SetModalService([&](TForm& form) -> std::optional<int> {
        return dynamic_cast<TfrmStealthLoad*>(&form) ? std::optional<int>(mrYes) : std::optional<int>(mrCancel);
    });
    Boxes().shown.clear();
    Open()->Close();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Done. There were errors detected.");
}

// Unlike kVersion2, an Update Only of kVersion3 keeps the flag, so the left-open question follows.
// Cancel there throws EAbort and leaves the file untouched; answering mrOk twice opens it and
// writes kVersion.
TEST_F(StealthOpen, UpdateOnlyOfVersion3KeepsTheFlagAndAsksAboutIt) {
    std::vector<uint8_t> old = Leave(kVersion3, true);
    answers = {mrOk, mrCancel};  // "&Update Only", then Cancel
    EXPECT_THROW(Open(), EAbort);
    EXPECT_EQ(Asked(), (std::vector<std::string>{kUpdate, kNotShutDown}));
    EXPECT_TRUE(ReadDisk(path) == old);

    // Going on opens it, updated to the current version.
    shown.clear();
    answers = {mrOk, mrOk};
    Open()->Close();
    EXPECT_EQ(Asked(), (std::vector<std::string>{kUpdate, kNotShutDown}));
    EXPECT_EQ(GetU32(ReadDisk(path).data()), kVersion);
}

// Contrast with kVersion3: after Update Only only one question is asked, and the flag is clear on
// close.
TEST_F(StealthOpen, UpdateOnlyOfVersion2ClearsTheFlag) {
    Leave(kVersion2, true);
    answers = {mrOk};
    auto fs = Open();
    EXPECT_EQ(Asked(), std::vector<std::string>{kUpdate});
    fs->Close();
    std::vector<uint8_t> now = ReadDisk(path);
    EXPECT_EQ(GetU32(now.data()), kVersion);
    EXPECT_EQ(now[kHeaderMountedOffset], 0);
}

// ---- the exception handler's advice -------------------------------------------------------

TEST_F(StealthDialogs, CorruptContainerGetsTheAdviceThenTheFolderTreeALeftButtonUp) {
    // The handler logs first: into a folder of this process.
    const std::string logFolder = TempFolder() + "GlimmoraStealthLog" + IntToStr(GetCurrentProcessId()) + "\\";
    // The folder name carries the process id, so separate test processes do not share a log.
    CreateDirectoryW(Utf8ToWide(logFolder).c_str(), nullptr);
    SetErrorLogFolder(logFolder);
    // Its window plays the folder tree; the source hands out its handle.
    Stepper tree;  // stands for the main window's folder tree
    SetFolderTreeWindowSource([&] { return tree.Handle(); });
    bool postedMeanwhile = true;
    // Runs while the dialog would be showing. It peeks, without removing anything, whether a
    // WM_LBUTTONUP is already queued for the tree; it must not be, so the handler posts it only
    // after the dialog ends.
    SetModalService([&](TForm& form) -> std::optional<int> {
        if (auto* dialog = dynamic_cast<TfrmStealthLoad*>(&form)) shown.push_back(Describe(*dialog));
        MSG m;
        postedMeanwhile = PeekMessageW(&m, tree.Handle(), WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE) != 0;
        return mrCancel;
    });
    FakeMainWindow main;
    // Both spellings must give the advice, so the handler matches the class name without regard to
    // case.
    for (const char* className : {"EFSysCorruptFile", "EFSYSCORRUPTFILE"}) {
        SCOPED_TRACE(className);
        shown.clear();
        Boxes().shown.clear();
        HandleAppException("Global", "C:\\Pictures\\Holiday.vkd?", className);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "Stealth Error (C:\\Pictures\\Holiday.vkd)");
        EXPECT_EQ(shown[0].message, kCorrupt);
        EXPECT_TRUE(Boxes().shown.empty());
        EXPECT_FALSE(postedMeanwhile);
        MSG m;
        // Exactly one WM_LBUTTONUP is queued per exception. PM_REMOVE takes it off, so the next
        // spelling starts with an empty queue.
        EXPECT_TRUE(PeekMessageW(&m, tree.Handle(), WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
        EXPECT_FALSE(PeekMessageW(&m, tree.Handle(), WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));  // once
    }
    // Without a folder tree nothing is posted and nothing fails.
    SetFolderTreeWindowSource({});
    // With the source empty, FolderTreeWindow has no window to post to, and the dialog still
    // returns the service's mrCancel.
    EXPECT_EQ(TfrmStealthLoad::ShowStealthError("x?"), mrCancel);
    // The log folder is reset before cleanup. ErrorLog.txt is deleted first because
    // RemoveDirectoryW removes only an empty folder.
    SetErrorLogFolder("");
    DeleteFileW(Utf8ToWide(logFolder + "ErrorLog.txt").c_str());
    RemoveDirectoryW(Utf8ToWide(logFolder).c_str());
}

// With frmBrowser null and the saved source back, FolderTreeWindow yields null, and the error
// dialog still completes.
TEST_F(StealthDialogs, WithoutAMainWindowThereIsNoFolderTree) {
    ASSERT_EQ(frmBrowser, nullptr);
    SetFolderTreeWindowSource(savedTree_);  // the main window's own
    EXPECT_EQ(FolderTreeWindow(), nullptr);
    EXPECT_EQ(TfrmStealthLoad::ShowStealthError("x?"), mrCancel);
}

}  // namespace
