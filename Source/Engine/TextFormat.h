// The formatting cores of the size and date texts. They take the locale's separators and names
// as arguments, so they are pure and can be pinned in tests; Utils.h feeds them the user's
// locale. Portable: no Windows headers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct TNumberSeparators {
    std::string thousands = ",";
    std::string decimal = ".";
};

// A non-negative number given as value / 2^shift, written with `decimals` digits after the
// decimal separator and at most `precision` significant digits (digits beyond them become
// zeros), rounded half away from zero, with the thousands separator every three digits.
// Exact for every 64-bit value.
std::string FormatScaledNumber(uint64_t value, unsigned shift, int decimals, const TNumberSeparators& separators,
                               int precision = 7);

// "0KB" for 0 and less, "1KB" up to 1023, then whole KB below 1024², MB with one decimal below
// 1024³, GB with one decimal beyond; 7 significant digits at most.
std::string FormatFileSizeWith(int64_t size, const TNumberSeparators& separators);

// A broken-down local time.
struct TDateTimeParts {
    int year = 0;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;
    int second = 0;
};

struct TDateNames {
    std::array<std::string, 7> longDays;     // Sunday first
    std::array<std::string, 12> longMonths;  // January first
    std::string am = "AM";
    std::string pm = "PM";
};

TDateNames EnglishDateNames();

// Day of the week of a Gregorian date, 0 = Sunday.
int DayOfWeek(int year, int month, int day);

// Formats a time by a date pattern. Tokens, matched without regard to case: d, dd, dddd (day,
// two-digit day, weekday name), m, mm, mmmm (month, two-digit month, month name; m and mm right
// after an hour token mean minutes), yy, yyyy, h, hh, n, nn, s, ss, ampm (the AM or PM text; its
// presence anywhere makes the hours 1..12). Text in single or double quotes is copied as it stands;
// any other character too.
std::string FormatDateTimePattern(std::string_view pattern, const TDateTimeParts& t, const TDateNames& names);

inline constexpr const char* kLongDatePattern = "dddd, mmmm dd, yyyy h:nn:ss ampm";
inline constexpr const char* kShortDatePattern = "m/d/yy h:nn ampm";
