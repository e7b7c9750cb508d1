/*
 * Tests the engine's utility functions: message boxes checked through a recorded list of shown
 * boxes and a swapped-in beep service, size and integer text in the user's locale separators, file
 * times turned into local date text, and short 8.3 path forms. Expected strings are built from the
 * same locale data the code reads, so the tests hold under any user locale.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "Engine/Utils.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

// Swaps the beep service in SetUp and puts the previous one back in TearDown, so no test leaks its
// recorder into the next.
class MessageBoxes : public testing::Test {
protected:
    void SetUp() override {
        Boxes().shown.clear();
        // Each beep type asked for is appended to beeps_ instead of sounding.
        previous_ = SetBeepService([this](unsigned type) { beeps_.push_back(type); });
    }
    void TearDown() override { SetBeepService(previous_); }

    std::vector<unsigned> beeps_;
    TBeepService previous_;
};

// One message function with the beep type and icon bits it must produce.
struct BoxCase {
    void (*show)(const std::string&);
    unsigned beep;
    unsigned icon;
};

}  // namespace

TEST_F(MessageBoxes, SoundThenOneOkBoxUnderTheApplicationTitle) {
    const BoxCase cases[] = {
        {ShowMessageBeep, 0, MB_ICONINFORMATION},
        {ShowErrorMessage, 0x30, MB_ICONERROR},
        {ShowInfoMessage, 0x40, MB_ICONINFORMATION},
    };
    for (const auto& c : cases) {
        // Cleared per case so each case must yield exactly one beep and one box of its own.
        Boxes().shown.clear();
        beeps_.clear();
        c.show("Glimmora is currently running.");
        ASSERT_EQ(beeps_.size(), 1u);
        EXPECT_EQ(beeps_[0], c.beep);
        ASSERT_EQ(Boxes().shown.size(), 1u);
        const auto& box = Boxes().shown[0];
        EXPECT_EQ(box.text, "Glimmora is currently running.");
        EXPECT_EQ(box.caption, AppTitle());
        // MB_TYPEMASK isolates the button set and MB_ICONMASK the icon, so other flag bits may
        // vary.
        EXPECT_EQ(box.flags & MB_TYPEMASK, unsigned(MB_OK));
        EXPECT_EQ(box.flags & MB_ICONMASK, c.icon);
    }
}

TEST(FileSizeText, UsesTheUserSeparators) {
    // The prefix's user locale decides the separators; the number itself must come out whole.
    const TNumberSeparators s = UserNumberSeparators();
    EXPECT_FALSE(s.decimal.empty());
    // 3,000,000,000 bytes / 1,073,741,824 is about 2.79, shown with one decimal as 2.8GB.
    EXPECT_EQ(FormatFileSize(3000000000LL), "2" + s.decimal + "8GB");
    // 1,048,575 bytes is one byte under a mebibyte; 1023.999 KB rounds up to 1,024KB and stays in
    // KB rather than turning into MB.
    EXPECT_EQ(FormatFileSize(1048575), "1" + s.thousands + "024KB");
    // Negative sizes clamp to zero.
    EXPECT_EQ(FormatFileSize(-5), "0KB");
    EXPECT_EQ(FormatInteger(-1234567), "-1" + s.thousands + "234" + s.thousands + "567");
}

namespace {

// 2021-03-04 05:06:07 UTC.
constexpr uint64_t kKnownUtc = 132593079670000000ULL;

// Splits the 64-bit tick count into low and high DWORD halves.
FILETIME ToFileTime(uint64_t v) { return FILETIME{DWORD(v), DWORD(v >> 32)}; }

bool EnglishUserLocale() { return PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())) == LANG_ENGLISH; }

}  // namespace

TEST(FileDateText, ZeroAndUnconvertibleTimesAreEmpty) {
    EXPECT_EQ(FileTimeToShortDate(ToFileTime(0)), "");
    EXPECT_EQ(FileTimeToLongDate(ToFileTime(0)), "");
    // Beyond what the system converts (the top bit set): empty rather than a made-up date.
    EXPECT_EQ(FileTimeToLongDate(0xFFFFFFFFFFFFFFFFULL), "");
    EXPECT_EQ(FileTimeToShortDate(0x8000000000000000ULL), "");
}

TEST(FileDateText, LocalTimeInTheLocaleNames) {
    // The time zone is the prefix's (Wine takes it from the host, UTC on the build machines).
    // The local time is the one of the zone's rules at that date, as SystemTimeToTzSpecificLocalTime
    // gives it; in a zone without offset the text is pinned outright.
    FILETIME utc = ToFileTime(kKnownUtc);
    SYSTEMTIME utcSt, localSt;
    ASSERT_TRUE(FileTimeToSystemTime(&utc, &utcSt));
    // Guards the constant itself: its UTC hour must be 5 before any local conversion.
    ASSERT_EQ(utcSt.wHour, 5);
    // A null zone means the currently active time zone.
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utcSt, &localSt));
    TDateTimeParts parts{localSt.wYear, localSt.wMonth, localSt.wDay, localSt.wHour, localSt.wMinute, localSt.wSecond};
    const TDateNames names = UserDateNames();
    // Puts the produced text into the test report for inspection.
    RecordProperty("longDate", FileTimeToLongDate(utc));
    EXPECT_EQ(FileTimeToLongDate(utc), FormatDateTimePattern(kLongDatePattern, parts, names));
    EXPECT_EQ(FileTimeToShortDate(utc), FormatDateTimePattern(kShortDatePattern, parts, names));
    if (EnglishUserLocale()) {
        const TDateNames english = EnglishDateNames();
        EXPECT_EQ(names.longDays, english.longDays);
        EXPECT_EQ(names.longMonths, english.longMonths);
        EXPECT_EQ(names.am, "AM");
        EXPECT_EQ(names.pm, "PM");
        // The exact English text is pinned only when the local time equals UTC.
        if (localSt.wHour == 5 && localSt.wDay == 4) {
            EXPECT_EQ(FileTimeToLongDate(utc), "Thursday, March 04, 2021 5:06:07 AM");
            EXPECT_EQ(FileTimeToShortDate(utc), "3/4/21 5:06 AM");
        }
    }
}

TEST(ShortPath, ShortFormOfALongNameAndUnchangedOtherwise) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // The process ID in the folder name keeps concurrent runs apart.
    std::string folder = WideToUtf8(temp) + "GlimmoraShortPath" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr));
    std::string file = folder + "\\A rather long file name.jpeg";
    HANDLE h = CreateFileW(Utf8ToWide(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);

    std::string shortPath = GetShortPath(file);
    EXPECT_NE(shortPath, file);
    // A generated short name contains '~'.
    EXPECT_NE(ExtractFileName(shortPath).find('~'), std::string::npos) << shortPath;
    EXPECT_TRUE(FileExists(shortPath));
    wchar_t longPath[MAX_PATH];
    ASSERT_GT(GetLongPathNameW(Utf8ToWide(shortPath).c_str(), longPath, MAX_PATH), 0u);
    EXPECT_TRUE(SameText(ExtractFileName(WideToUtf8(longPath)), "A rather long file name.jpeg"));

    const std::string missing = folder + "\\no such file here.jpeg";
    // A path that does not exist comes back unchanged.
    EXPECT_EQ(GetShortPath(missing), missing);

    DeleteFileW(Utf8ToWide(file).c_str());
    RemoveDirectoryW(Utf8ToWide(folder).c_str());
}
