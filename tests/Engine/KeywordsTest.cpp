// Keyword names from Keywords.kv: the default file, short files padded in memory only, reload,
// and the text of a keyword set; the status bar that carries a progress bar.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>

#include "Engine/KVStatusBar.h"
#include "Engine/Keywords.h"
#include "Platform/Forms.h"
#include "support/TestSupport.h"

namespace {

// Each test gets its own keywords file under the temporary folder, named by process id and test
// name and deleted before and after. The names are global, so TearDown frees them for the next
// test.
struct KeywordsTest : testing::Test {
    std::string path;
    void SetUp() override {
        wchar_t dir[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, dir);
        path = WideToUtf8(dir) + "kw_" + std::to_string(GetCurrentProcessId()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + ".kv";
        DeleteFileW(Utf8ToWide(path).c_str());
    }
    void TearDown() override {
        DeleteFileW(Utf8ToWide(path).c_str());
        FreeKeywordNames();
    }
    std::string FileBytes() {
        std::ifstream f(Utf8ToWide(path).c_str(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    void Write(const std::string& bytes) {
        std::ofstream f(Utf8ToWide(path).c_str(), std::ios::binary);
        f << bytes;
    }
};

TEST_F(KeywordsTest, AMissingFileIsWrittenWithTheDefaultNames) {
    LoadKeywordNames(path);
    ASSERT_EQ(KeywordNames().Count(), 256);
    EXPECT_EQ(KeywordName(0), "Keyword 0");
    EXPECT_EQ(KeywordName(255), "Keyword 255");
    std::string bytes = FileBytes();
    // Each name ends with CRLF, so the first two lines take 11 + 11 = 22 bytes and the last line
    // takes 13.
    EXPECT_EQ(bytes.substr(0, 22), "Keyword 0\r\nKeyword 1\r\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 13), "Keyword 255\r\n");
}

TEST_F(KeywordsTest, AFailedWriteKeepsTheDefaultNamesInMemory) {
    const std::string nowhere = path + ".missing\\Keywords.kv";  // its folder does not exist
    // The default names stay in memory even though writing them fails and LoadKeywordNames throws.
    EXPECT_ANY_THROW(LoadKeywordNames(nowhere));
    ASSERT_EQ(KeywordNames().Count(), 256);
    EXPECT_EQ(KeywordName(7), "Keyword 7");
}

TEST_F(KeywordsTest, AFileThatCannotBeReadLeavesTheDefaultNames) {
    Write("Family\r\n");
    LoadKeywordNames(path);
    ASSERT_EQ(KeywordName(0), "Family");
    // Held open by another program without sharing: the names fall back rather than vanish.
    HANDLE held = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Share mode 0 on the held handle makes the load fail and throw, and the earlier names are
    // replaced by the defaults.
    EXPECT_ANY_THROW(LoadKeywordNames(path));
    CloseHandle(held);
    ASSERT_EQ(KeywordNames().Count(), 256);
    EXPECT_EQ(KeywordName(0), "Keyword 0");
}

TEST_F(KeywordsTest, AShortFileIsPaddedInMemoryAndNeverRewritten) {
    Write("Family\r\nHolidays\r\n");
    LoadKeywordNames(path);
    ASSERT_EQ(KeywordNames().Count(), 256);
    EXPECT_EQ(KeywordName(0), "Family");
    EXPECT_EQ(KeywordName(1), "Holidays");
    EXPECT_EQ(KeywordName(2), "Keyword 2");
    EXPECT_EQ(KeywordName(255), "Keyword 255");
    // The file keeps its two lines; padding to 256 names happens in memory only.
    EXPECT_EQ(FileBytes(), "Family\r\nHolidays\r\n");
    // Indexes run 0..255, so 256 is out of range.
    EXPECT_THROW(KeywordName(256), EListError);
}

TEST_F(KeywordsTest, OnlyTheFirst256LinesCountAndReloadReadsAgain) {
    std::string text;
    // Of the 300 lines only the first 256 are kept, so index 255 holds k255.
    for (int i = 0; i < 300; ++i) text += "k" + std::to_string(i) + "\r\n";
    Write(text);
    LoadKeywordNames(path);
    EXPECT_EQ(KeywordNames().Count(), 256);
    EXPECT_EQ(KeywordName(255), "k255");
    Write("Changed\r\n");
    // Reload reads the remembered path again: now there is one line, and the rest are defaults.
    ReloadKeywordNames();
    EXPECT_EQ(KeywordName(0), "Changed");
    EXPECT_EQ(KeywordName(1), "Keyword 1");
    DeleteFileW(Utf8ToWide(path).c_str());
    // With the file gone, reload throws EFOpenError.
    EXPECT_THROW(ReloadKeywordNames(), EFOpenError);
}

TEST_F(KeywordsTest, SetTextListsNamesInAscendingOrder) {
    Write("K0\r\nK1\r\nK2\r\nK3\r\n");
    LoadKeywordNames(path);
    struct Case {
        std::vector<int> bits;
        std::string text;
    } cases[] = {{{}, ""}, {{3, 0}, "K0, K3"}, {{2}, "K2"}, {{255, 1}, "K1, Keyword 255"}};
    for (const auto& c : cases) {
        TKeywordSet set{};
        // Keyword b is bit b % 8 of byte b / 8, so 255 sets bit 7 of byte 31. The text lists set
        // bits from lowest up, whatever order they were given in, and uses default names past the
        // end of the file.
        for (int b : c.bits) set[static_cast<size_t>(b / 8)] |= static_cast<uint8_t>(1u << (b % 8));
        EXPECT_EQ(KeywordSetText(set), c.text);
    }
}

TEST(KVStatusBarTest, CarriesAProgressBarAsAChildWindow) {
    TForm form(nullptr);
    form.SetClientSize(300, 100);
    auto* bar = new TkvStatusBar(&form);
    bar->SetParent(&form);
    auto* progress = new TProgressBar(&form);
    progress->SetParent(bar);
    progress->SetBounds(100, 2, 80, 14);
    form.Show();
    // The progress bar's window is a child of the bar's window, not of the form.
    EXPECT_EQ(GetParent(progress->Handle()), bar->Handle());
    // WS_CLIPCHILDREN keeps the bar's own painting off the progress bar's area.
    EXPECT_TRUE(GetWindowLongW(bar->Handle(), GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_EQ(bar->Align(), alBottom);
}

}  // namespace
