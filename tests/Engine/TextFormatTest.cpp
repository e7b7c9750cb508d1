/*
 * Tests the text formatting helpers: file sizes with a chosen pair of digit separators, and dates
 * built from pattern tokens with replaceable day, month and AM/PM names. Sizes are checked as
 * tables in two separator styles, and the rounding, carrying and scaled-number cases are checked
 * one by one. Dates are checked through the long and short patterns, single tokens, and a weekday
 * calculation.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Engine/TextFormat.h"

namespace {

// The first text groups thousands and the second marks decimals, as the expected results show:
// 1048575 bytes gives "1,024KB" here and "1.024KB" with kGerman.
const TNumberSeparators kEnglish{",", "."};
const TNumberSeparators kGerman{".", ","};

// Each size is checked against both separator styles.
struct SizeCase {
    int64_t size;
    const char* english;
    const char* german;
};

}  // namespace

// Units switch at raw byte thresholds, not at the rounded value: 1048575 bytes is 1023.999 KB,
// which rounds to "1,024KB" and stays in KB.
TEST(FormatFileSize, Table) {
    const SizeCase cases[] = {
        {-5, "0KB", "0KB"},
        {0, "0KB", "0KB"},
        {1, "1KB", "1KB"},
        {1023, "1KB", "1KB"},
        {1024, "1KB", "1KB"},
        {1535, "1KB", "1KB"},
        {1536, "2KB", "2KB"},  // rounded, not cut
        {1048575, "1,024KB", "1.024KB"},
        {1048576, "1.0MB", "1,0MB"},
        {1572864, "1.5MB", "1,5MB"},
        {1073741823, "1,024.0MB", "1.024,0MB"},
        {1073741824, "1.0GB", "1,0GB"},
        {2147483647, "2.0GB", "2,0GB"},
        {3000000000LL, "2.8GB", "2,8GB"},  // beyond 32 bits
        {3221225472LL, "3.0GB", "3,0GB"},
        {1099511627776LL, "1,024.0GB", "1.024,0GB"},
        // Seven significant digits at most: the digits after them become zeros.
        {INT64_MAX, "8,589,935,000.0GB", "8.589.935.000,0GB"},
    };
    for (const auto& c : cases) {
        // Names the failing size when an expectation in the loop breaks.
        SCOPED_TRACE(c.size);
        EXPECT_EQ(FormatFileSizeWith(c.size, kEnglish), c.english);
        EXPECT_EQ(FormatFileSizeWith(c.size, kGerman), c.german);
    }
}

// 1.25 MB and 1.75 MB are exact binary values, so they test the half case with no error from a
// fraction that cannot be stored exactly.
TEST(FormatFileSize, RoundsHalfAwayFromZeroAndCarries) {
    // 1.05 MB exactly: 1101004.8 bytes is not whole, so take 1.25 MB and 1.75 MB.
    EXPECT_EQ(FormatFileSizeWith(1310720, kEnglish), "1.3MB");
    // 9.96 * 1048576 truncates to 10443816 bytes, about 9.9599 MB, which rounds to 10.0.
    EXPECT_EQ(FormatFileSizeWith(1835008, kEnglish), "1.8MB");
    // 9.96 MB rounds up into the next whole number.
    EXPECT_EQ(FormatFileSizeWith(int64_t(9.96 * 1048576), kEnglish), "10.0MB");
    EXPECT_EQ(FormatScaledNumber(1234567, 0, 0, {"'", "."}), "1'234'567");
    EXPECT_EQ(FormatScaledNumber(5, 1, 1, kEnglish), "2.5");
    // Even with no grouping, only seven significant digits survive, so 12345678 becomes 12345680.
    EXPECT_EQ(FormatScaledNumber(12345678, 0, 2, {"", "."}), "12345680.00");
}

namespace {

struct DateCase {
    TDateTimeParts t;
    const char* longDate;
    const char* shortDate;
};

}  // namespace

// Hour 0 shows as 12 AM and hour 12 as 12 PM; the long pattern zero-pads the day and the short one
// does not.
TEST(FormatDate, LongAndShortPatterns) {
    const TDateNames english = EnglishDateNames();
    const DateCase cases[] = {
        {{2021, 3, 4, 5, 6, 7}, "Thursday, March 04, 2021 5:06:07 AM", "3/4/21 5:06 AM"},
        {{2021, 3, 4, 0, 0, 0}, "Thursday, March 04, 2021 12:00:00 AM", "3/4/21 12:00 AM"},
        {{2021, 3, 4, 12, 30, 0}, "Thursday, March 04, 2021 12:30:00 PM", "3/4/21 12:30 PM"},
        {{1999, 12, 31, 23, 59, 59}, "Friday, December 31, 1999 11:59:59 PM", "12/31/99 11:59 PM"},
        {{2000, 1, 1, 13, 5, 9}, "Saturday, January 01, 2000 1:05:09 PM", "1/1/00 1:05 PM"},
        {{2024, 2, 29, 9, 45, 30}, "Thursday, February 29, 2024 9:45:30 AM", "2/29/24 9:45 AM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longDate);
        EXPECT_EQ(FormatDateTimePattern(kLongDatePattern, c.t, english), c.longDate);
        EXPECT_EQ(FormatDateTimePattern(kShortDatePattern, c.t, english), c.shortDate);
    }
}

TEST(FormatDate, UsesTheGivenNames) {
    TDateNames german = EnglishDateNames();
    german.longDays = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    // The month names are indexed from zero, so index 2 is March.
    german.longMonths[2] = "M\xC3\xA4rz";
    german.am = "vorm.";
    german.pm = "nachm.";
    EXPECT_EQ(FormatDateTimePattern(kLongDatePattern, {2021, 3, 4, 17, 6, 7}, german),
              "Donnerstag, M\xC3\xA4rz 04, 2021 5:06:07 nachm.");
    // A locale without AM / PM texts: the hour stays 12-hour, the text is empty.
    german.am = german.pm = "";
    // The separating space stays before the empty text.
    EXPECT_EQ(FormatDateTimePattern(kShortDatePattern, {2021, 3, 4, 17, 6, 7}, german), "3/4/21 5:06 ");
}

TEST(FormatDate, OtherTokens) {
    const TDateNames english = EnglishDateNames();
    const TDateTimeParts t{2007, 8, 9, 7, 3, 2};
    EXPECT_EQ(FormatDateTimePattern("yyyy-mm-dd hh:nn:ss", t, english), "2007-08-09 07:03:02");
    EXPECT_EQ(FormatDateTimePattern("h:mm", t, english), "7:03");  // m right after an hour is minutes
    // Text in single or double quotes is copied as it stands, not read as tokens.
    EXPECT_EQ(FormatDateTimePattern("'dd' \"mm\" d", t, english), "dd mm 9");
    EXPECT_EQ(FormatDateTimePattern("DDDD MMMM", t, english), "Thursday August");
    EXPECT_EQ(FormatDateTimePattern("hh", t, english), "07");  // 24-hour without ampm
    EXPECT_EQ(FormatDateTimePattern("hh ampm", {2007, 8, 9, 19, 0, 0}, english), "07 PM");
}

// Weekdays count from Sunday as 0. The cases cover leap days, 2000 (a leap year) and 2100 (not
// one).
TEST(FormatDate, DayOfWeek) {
    struct {
        int y, m, d, w;
    } cases[] = {{1601, 1, 1, 1}, {1970, 1, 1, 4}, {2000, 1, 1, 6}, {2000, 2, 29, 2},
                 {2021, 3, 4, 4}, {2024, 12, 31, 2}, {2100, 3, 1, 1}};
    for (const auto& c : cases) EXPECT_EQ(DayOfWeek(c.y, c.m, c.d), c.w) << c.y << "-" << c.m << "-" << c.d;
}
