// The error report window: its text for a known exception, the details button, saving the report
// and the name the save dialog proposes.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "App/SettingRoutines.h"
#include "App/dlgException.h"
#include "Engine/Preferences.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"
#include "PrivateRegistry.h"
#include "support/TestSupport.h"

namespace {

// The report is laid out in fixed sections, each heading followed by a rule of 78 underscores,
// with the facts filled in order; system information gets a section only when it is given.
TEST(ErrorReportText, ListsWhatWhereAndWhenOfTheException) {
    TErrorReportFacts f{"Glimmora", "Version 3.3a", "EFSysCopyError", "Cannot copy \"a.jpg\"", "Global",
                        reinterpret_cast<void*>(0x4012AB), "Monday, March 2, 2026 9:05 PM", "Today 10:00", ""};
    std::vector<std::string> lines = SplitLines(BuildErrorReportText(f));
    const std::string rule(78, '_');
    const std::vector<std::string> head = {
        "What", rule, "    An error has occured.", "", "", "Error Message", rule, "Cannot copy \"a.jpg\"", "", "",
        "Where", rule, "    Application: \tGlimmora", "    Exception: \tEFSysCopyError", "    Module: \tGlobal",
        "    Address: \t004012AB", "    Version: \tVersion 3.3a", "    FileDate: \tMonday, March 2, 2026 9:05 PM", "", "",
        "When", rule, "    Today 10:00", "", "", "What you should do:", rule, ""};
    ASSERT_GT(lines.size(), head.size());
    for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;
    // With empty system information there is no such section.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "System Information"), lines.end());

    f.systemInfo = "Windows 95\r\nMemory: 16 MB";
    lines = SplitLines(BuildErrorReportText(f));
    auto at = std::find(lines.begin(), lines.end(), "System Information");
    ASSERT_NE(at, lines.end());
    // The heading follows a rule and has one of its own; the given lines come after it, split at
    // CRLF, up to the end.
    EXPECT_EQ(*(at - 1), rule);
    EXPECT_EQ(*(at + 2), "Windows 95");
    EXPECT_EQ(lines.back(), "Memory: 16 MB");
}

// Day-month-two-digit-year and a 12-hour clock, with ';' for ':' because file names cannot hold a
// colon, and minutes left unpadded. For example, 21:05 on 2 March 2026 gives "2-3-26 9;5 pm", and
// hour 0 gives 12 am.
TEST(ErrorReportText, TheProposedFileNameKeepsColonsOut) {
    EXPECT_EQ(ErrorReportFileName(2026, 3, 2, 21, 5), "Error Message 2-3-26 9;5 pm.txt");
    EXPECT_EQ(ErrorReportFileName(2026, 12, 31, 0, 59), "Error Message 31-12-26 12;59 am.txt");
    EXPECT_EQ(ErrorReportFileName(2009, 1, 1, 12, 0), "Error Message 1-1-09 12;0 pm.txt");
}

class ErrorReportWindow : public testing::Test {
protected:
    // Each test gets a Preferences object and a temporary folder for this process to receive the
    // saved file.
    void SetUp() override {
        Preferences = new TPreferences();
        folder_ = TempFolder() + "GlimmoraReport" + IntToStr(GetCurrentProcessId()) + "\\";
        CreateDirectoryW(Utf8ToWide(folder_).c_str(), nullptr);
    }
    void TearDown() override {
        // Both services are reset, so the replacements set in a test do not reach later tests.
        SetCommonDialogService({});
        SetModalService({});
        FreeAndNil(Preferences);
        RemoveTree(folder_);
    }
    TPrivateSettings settings_{"report"};
    std::string folder_;
};

TEST_F(ErrorReportWindow, DetailsOpenAndCloseTheReportAndTheWindowShows) {
    TfrmException report(nullptr);
    report.FillReport({"Glimmora", "Version 3.3a", "Exception", "It went boom!", "Global", nullptr, "", "", ""});
    EXPECT_EQ(report.GetText(), "Glimmora");
    EXPECT_EQ(report.lblErrorLocation->GetText(), "An error has occurred in module Global.");
    report.Show();
    PumpMessages();
    // The window opens collapsed; Details switches between the two heights and flips the arrows in
    // its caption.
    EXPECT_EQ(report.Height(), TfrmException::kCollapsedHeight);
    EXPECT_EQ(report.btnDetails->GetText(), "Details >>");
    report.btnDetails->Click();
    PumpMessages();
    EXPECT_EQ(report.Height(), TfrmException::kExpandedHeight);
    EXPECT_EQ(report.btnDetails->GetText(), "Details <<");
    // When expanded, the window is centred vertically on the screen.
    EXPECT_EQ(report.Top(), (Screen->Height() - TfrmException::kExpandedHeight) / 2);
    SaveWindowShot(report.Handle(), "error_report");
    EXPECT_EQ(CutOffControls(report.Handle()), std::vector<std::string>{});
    report.btnDetails->Click();
    EXPECT_EQ(report.Height(), TfrmException::kCollapsedHeight);
    EXPECT_EQ(report.btnDetails->GetText(), "Details >>");
}

TEST_F(ErrorReportWindow, SavingWritesTheReportAndRemembersTheFolder) {
    TfrmException report(nullptr);
    report.FillReport({"Glimmora", "Version 3.3a", "Exception", "It went boom!", "Global", nullptr, "", "", ""});
    std::string proposed, startedIn;
    // The save dialog is answered without being shown: the proposed name and start folder are
    // recorded, and a file in the test folder is chosen.
    SetCommonDialogService([&](TCommonDialog& d) -> std::optional<bool> {
        auto& save = dynamic_cast<TSaveDialog&>(d);
        proposed = save.FileName;
        startedIn = save.InitialDir;
        EXPECT_TRUE(save.Options & ofOverwritePrompt);
        save.FileName = folder_ + "report.txt";
        return true;
    });
    report.btnSaveToFile->Click();
    EXPECT_EQ(proposed.rfind("Error Message ", 0), 0u) << proposed;
    EXPECT_EQ(proposed.find(':'), std::string::npos);
    // The first save starts with no remembered folder; afterwards the folder is stored, and the
    // second save starts there.
    EXPECT_EQ(startedIn, "");
    EXPECT_EQ(ReadSettingString("", "Error Report Directory", "?"), folder_);
    HANDLE f = CreateFileW(Utf8ToWide(folder_ + "report.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    char buffer[8192];
    DWORD read = 0;
    ReadFile(f, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(f);
    // The saved file holds exactly the report's text.
    EXPECT_EQ(std::string(buffer, read), report.memError->GetText());
    report.btnSaveToFile->Click();
    EXPECT_EQ(startedIn, folder_);
}

}  // namespace
