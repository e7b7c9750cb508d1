/*
 * Tests the error log and the application exception handler. FormatErrorLogLine is checked on its
 * own. The fixture points the log at a fresh temporary folder for this process, so LogException,
 * HandleAppException and LogUnhandledException can be checked by reading the file back as CRLF
 * lines. Message boxes go to the test's Boxes record, and modal forms to a replaced modal service,
 * so no window waits for a user.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>

#include "App/AppGlobals.h"
#include "App/ErrorHandler.h"
#include "App/ErrorLog.h"
#include "App/dlgException.h"
#include "App/FakeMainWindow.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"
#include "Platform/TextLinesFile.h"
#include "support/TestSupport.h"

namespace {

// An exception class of the test's own, so the name logged for it can be compared.
GLIMMORA_EXCEPTION(ETestFailure, Exception);

// Reads the whole file as raw bytes, opening it by its wide name so names outside the code page
// still open; a file that cannot be opened gives an empty string.
std::string ReadFileBytes(const std::string& name) {
    std::ifstream in(Utf8ToWide(name).c_str(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits only at CRLF, so a lone CR or LF stays inside a line. For example, "a\r\nb" gives
// {"a","b"}, while "a\r\n" gives only {"a"} because nothing follows the last break.
std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));  // a last line without its end
    return lines;
}

// ErrorLog.txt in a private folder of the test process.
class ErrorLogFixture : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id in the folder name keeps runs that overlap apart.
        folder_ = WideToUtf8(temp) + "GlimmoraErrorLog" + IntToStr(GetCurrentProcessId()) + "\\";
        CreateDirectoryW(Utf8ToWide(folder_).c_str(), nullptr);
        // A log left from an earlier run is removed, so each test starts with no file.
        DeleteFileW(Utf8ToWide(folder_ + "ErrorLog.txt").c_str());
        SetErrorLogFolder(folder_);
    }
    void TearDown() override {
        // The log folder is reset before the file is deleted, so nothing logged later lands in
        // this folder.
        SetErrorLogFolder("");
        DeleteFileW(Utf8ToWide(folder_ + "ErrorLog.txt").c_str());
        RemoveDirectoryW(Utf8ToWide(folder_).c_str());
    }
    std::vector<std::string> LogLines() const { return SplitCrLf(ReadFileBytes(folder_ + "ErrorLog.txt")); }

    // The line without its date and time, checking that these lead it.
    static std::string AfterDate(const std::string& line) {
        // Each entry's fixed part begins at "    Module: ", so whatever stands before it is the
        // date and time; if the marker is missing, the whole line is returned and the comparison
        // shows it.
        size_t at = line.find("    Module: ");
        EXPECT_NE(at, std::string::npos) << line;
        EXPECT_GT(at, 0u) << "no date and time in " << line;
        return at == std::string::npos ? line : line.substr(at);
    }

    std::string folder_;
};

}  // namespace

// The address prints as eight upper-case hex digits, zero-padded, so null gives 00000000; the
// separators are exact, with two spaces after the first two commas but one before Address.
TEST(ErrorLogLine, Layout) {
    EXPECT_EQ(FormatErrorLogLine("12/6/2026 3:04:05 PM", "Global", "It went boom!", "Exception type",
                                 reinterpret_cast<void*>(0x0040A1BC)),
              "12/6/2026 3:04:05 PM    Module: Global,  Error: It went boom!,  Exception: Exception type, "
              "Address: 0040A1BC");
    EXPECT_EQ(FormatErrorLogLine("d", "", "", "", nullptr), "d    Module: ,  Error: ,  Exception: , Address: 00000000");
}

// Any run of CR and LF characters becomes a single space, so a message never spans two log lines.
TEST(ErrorLogLine, LineBreaksInAMessageKeepItOneLine) {
    struct Case {
        const char* message;
        const char* logged;
    } cases[] = {
        {"System Error.  Code: 5.\r\nAccess is denied.", "System Error.  Code: 5. Access is denied."},
        {"Incorrect password.\r\rTry again.", "Incorrect password. Try again."},
        {"first\nsecond\rthird", "first second third"},
        {"ends with a break\r\n", "ends with a break "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatErrorLogLine("d", "Global", c.message, "EOSError", nullptr),
                  std::string("d    Module: Global,  Error: ") + c.logged + ",  Exception: EOSError, Address: 00000000")
            << c.message;
    }
}

// A name in a script the system's code page lacks must reach the log as it is, not as "?".
TEST_F(ErrorLogFixture, NamesInAnotherScriptAreKept) {
    const std::string name = "C:\\Фото\\写真.jpg";
    // If the code page can carry the name both ways, the test would prove nothing and is skipped.
    if (AnsiToUtf8(Utf8ToAnsi(name)) == name) GTEST_SKIP() << "the system's code page holds the name";
    // Each seed is an existing log in its own encoding: empty, UTF-8, the system code page, and
    // UTF-16 with a byte-order mark, built with an explicit length because its bytes hold zeros.
    // The earlier lines must decode unchanged, and both new lines must follow them.
    struct Case {
        std::string seed;  // the log before
        std::vector<std::string> before;
    } cases[] = {
        {"", {}},
        {"earlier line\r\n", {"earlier line"}},
        {"Caf\xE9 line\r\n", {AnsiToUtf8("Caf\xE9 line")}},  // in the system's code page
        {std::string("\xFF\xFEo\0k\0\r\0\n\0", 10), {"ok"}},  // saved by an editor in UTF-16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.seed));
        {
            std::ofstream seed(Utf8ToWide(folder_ + "ErrorLog.txt").c_str(), std::ios::binary | std::ios::trunc);
            seed << c.seed;
        }
        LogException("Global", "Cannot open " + name, "EFOpenError");
        LogException("Global", "Café au lait", "Exception");  // the code page holds this one
        // The bytes are decoded as text lines, so the names are compared as UTF-8 whatever
        // encoding the file is in.
        TTextLines text = DecodeTextLines(ReadFileBytes(folder_ + "ErrorLog.txt"));
        ASSERT_EQ(text.lines.size(), c.before.size() + 2);
        for (size_t i = 0; i < c.before.size(); ++i) EXPECT_EQ(text.lines[i], c.before[i]);
        EXPECT_NE(text.lines[c.before.size()].find("Error: Cannot open " + name + ","), std::string::npos)
            << text.lines[c.before.size()];
        EXPECT_NE(text.lines[c.before.size() + 1].find("Error: Café au lait,"), std::string::npos)
            << text.lines[c.before.size() + 1];
    }
}

// An earlier line must survive, and each LogException adds exactly one line.
TEST_F(ErrorLogFixture, TwoExceptionsAppendTwoLinesAndKeepWhatWasThere) {
    {
        std::ofstream seed(Utf8ToWide(folder_ + "ErrorLog.txt").c_str(), std::ios::binary);
        seed << "earlier line\r\n";
    }
    LogException("Global", "It went boom!", "Exception type");
    void* raisedAt = nullptr;
    try {
        throw ETestFailure("List index out of bounds (5)");
    } catch (const ETestFailure& e) {
        // ExceptAddr is where the exception was raised; the logged address must be that pointer in
        // eight hex digits.
        raisedAt = e.ExceptAddr();
        LogException("OnTreeView1Change2", e.Message(), e.ClassName());
    }
    ASSERT_NE(raisedAt, nullptr);
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_EQ(AfterDate(lines[1]), "    Module: Global,  Error: It went boom!,  Exception: Exception type, Address: 00000000");
    EXPECT_EQ(AfterDate(lines[2]), "    Module: OnTreeView1Change2,  Error: List index out of bounds (5),  Exception: "
                                   "ETestFailure, Address: " +
                                       IntToHex(reinterpret_cast<uintptr_t>(raisedAt), 8));
    const std::string bytes = ReadFileBytes(folder_ + "ErrorLog.txt");
    // The last line, too, ends with CRLF.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST_F(ErrorLogFixture, AnUnwritableLogIsIgnored) {
    // A folder that does not exist makes the write fail; LogException has to swallow the failure
    // and create nothing.
    SetErrorLogFolder(folder_ + "no such folder\\");
    EXPECT_NO_THROW(LogException("Global", "lost", "Exception"));
    EXPECT_FALSE(FileExists(folder_ + "no such folder\\ErrorLog.txt"));
}

// With no main window (frmBrowser null), each exception goes to the log and neither a box nor a
// report appears.
TEST_F(ErrorLogFixture, WithoutTheMainWindowTheHandlerOnlyLogs) {
    ASSERT_EQ(frmBrowser, nullptr);
    HandleAppException("Global", "start-up failure", "EOleSysError");
    HandleAppException("Global", "other", "Exception");
    EXPECT_TRUE(Boxes().shown.empty());
    EXPECT_EQ(LogLines().size(), 2u);
}

// A corrupt container's advice is a dialog of its own (StealthLoadTest).
TEST_F(ErrorLogFixture, TheHandlerShowsEachKindItsOwnWay) {
    // An empty text expects the report window; otherwise one message box is expected, with that
    // text, the program's title and the given icon.
    struct Case {
        const char* className;
        const char* message;
        const char* text;  // the box's text; empty: the report window
        unsigned icon;
    } cases[] = {
        {"EOleSysError", "Class not registered", "Class not registered.", MB_ICONINFORMATION},
        {"EOLESYSERROR", "Not the OLE class: case counts", "", 0},
        {"Exception type", "It went boom!", "", 0},
    };
    FakeMainWindow main;
    std::vector<std::string> reports;
    // Modal forms are not shown: the text of a report window is captured, and every form answers
    // OK.
    SetModalService([&](TForm& form) -> std::optional<int> {
        if (auto* report = dynamic_cast<TfrmException*>(&form)) reports.push_back(report->memError->GetText());
        return mrOk;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        Boxes().shown.clear();
        reports.clear();
        HandleAppException("Global", c.message, c.className);
        if (*c.text) {
            ASSERT_EQ(Boxes().shown.size(), 1u);
            EXPECT_EQ(Boxes().shown[0].text, c.text);
            EXPECT_EQ(Boxes().shown[0].caption, AppTitle());
            EXPECT_EQ(Boxes().shown[0].flags & MB_ICONMASK, c.icon);
            EXPECT_TRUE(reports.empty());
        } else {
            EXPECT_TRUE(Boxes().shown.empty());
            ASSERT_EQ(reports.size(), 1u);
            // The message must stand under the Error Message heading and its rule of 78
            // underscores.
            EXPECT_NE(reports[0].find(std::string("Error Message\r\n") + std::string(78, '_') + "\r\n" + c.message), std::string::npos);
            EXPECT_NE(reports[0].find(std::string("    Exception: \t") + c.className), std::string::npos);
        }
    }
    SetModalService({});
    // Whether shown as a box or as a report, each case is also logged once.
    EXPECT_EQ(LogLines().size(), std::size(cases));
    // Once the report has closed, the handler no longer counts one as showing.
    EXPECT_FALSE(ErrorReportShowing());
}

TEST_F(ErrorLogFixture, WhileAReportShowsFurtherExceptionsAreOnlyLogged) {
    FakeMainWindow main;
    int reports = 0;
    // The second exception is raised from inside the open report; it must be logged but must not
    // open a second report.
    SetModalService([&](TForm& form) -> std::optional<int> {
        if (!dynamic_cast<TfrmException*>(&form)) return mrCancel;
        ++reports;
        EXPECT_TRUE(ErrorReportShowing());
        HandleAppException("Global", "second", "Exception");  // raised while the first report is open
        return mrOk;
    });
    HandleAppException("Global", "first", "Exception");
    SetModalService({});
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(LogLines().size(), 2u);
    EXPECT_FALSE(ErrorReportShowing());
}

// A hand-built access violation: a write (first information value 1) to address 0x10. The filter
// logs it and returns EXCEPTION_CONTINUE_SEARCH, so other handlers still run.
TEST_F(ErrorLogFixture, AnAccessViolationNoHandlerTookIsLogged) {
    EXCEPTION_RECORD record{};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record.ExceptionAddress = reinterpret_cast<void*>(0x00401A2B);
    record.NumberParameters = 2;
    record.ExceptionInformation[0] = 1;
    record.ExceptionInformation[1] = 0x10;
    EXCEPTION_POINTERS pointers{&record, nullptr};
    EXPECT_EQ(LogUnhandledException(&pointers), EXCEPTION_CONTINUE_SEARCH);
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(AfterDate(lines[0]),
              "    Module: Global,  Error: Access violation at address 00401A2B. Write of address 00000010,  "
              "Exception: EAccessViolation, Address: 00401A2B");
}
