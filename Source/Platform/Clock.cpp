/*
 * Reads the local time, a millisecond tick and the system file time, each through a replaceable
 * function in one mutex-guarded service, and converts between TDateTime and calendar fields. Each
 * reader copies its function under the lock and calls it after unlocking, so a replacement clock
 * may itself call SetClockService or another reader without deadlock. Dates go through a day count
 * from 1970 shifted by kUnixEpochDays, and times are a fraction of a day counted in milliseconds.
 */
#include "Platform/Clock.h"

#include <windows.h>

#include <cmath>
#include <mutex>

#include "Platform/SysUtils.h"

namespace {

std::mutex gLock;
TClockService gService;

// Days from 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(y + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

const int64_t kUnixEpochDays = 25569;  // 1970-01-01 as TDateTime
const int64_t kMsPerDay = 86400000;

// Whole days (toward zero) and the milliseconds of the time of day.
void Split(TDateTime value, int64_t& days, int64_t& ms) {
    double whole = std::trunc(value);
    days = static_cast<int64_t>(whole);
    // The fraction's absolute value is used, so -1.25 splits into days -1 and 21600000 ms, that is
    // 06:00.
    ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
    // A value a hair under 3.0 rounds to 86400000 ms and becomes day 3 at 0 ms.
    if (ms >= kMsPerDay) {  // rounded up into the next day
        ms -= kMsPerDay;
        days += value < 0 ? -1 : 1;
    }
}

TDateTime SystemNow() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    // Built from the local fields through EncodeDate and EncodeTime, so it keeps the milliseconds
    // GetLocalTime reports.
    return EncodeDate(st.wYear, st.wMonth, st.wDay) + EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

}  // namespace

TDateTime Now() {
    std::function<TDateTime()> now;
    {
        std::lock_guard<std::mutex> g(gLock);
        now = gService.now;
    }
    // An empty function falls back to the system clock.
    return now ? now() : SystemNow();
}

TDateTime Date() { return std::trunc(Now()); }

uint32_t TickCount() {
    std::function<uint32_t()> tick;
    {
        std::lock_guard<std::mutex> g(gLock);
        tick = gService.tickCount;
    }
    return tick ? tick() : static_cast<uint32_t>(GetTickCount());
}

uint64_t FileTimeNow() {
    std::function<uint64_t()> now;
    {
        std::lock_guard<std::mutex> g(gLock);
        now = gService.fileTimeNow;
    }
    if (now) return now();
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    // Joins the FILETIME's high and low halves into one 64-bit count.
    return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

void SetClockService(TClockService service) {
    std::lock_guard<std::mutex> g(gLock);
    gService = std::move(service);
}

// 1900 is not leap (divisible by 100), 2000 is (divisible by 400).
bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Returns 0 for a month outside 1 to 12.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

TDateTime EncodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        throw EConvertError("Invalid argument to date encode");
    return static_cast<TDateTime>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                                  kUnixEpochDays);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw EConvertError("Invalid argument to time encode");
    // 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    return static_cast<TDateTime>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) /
           static_cast<TDateTime>(kMsPerDay);
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    int64_t days, ms;
    Split(value, days, ms);
    CivilFromDays(days - kUnixEpochDays, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
    int64_t days, ms;
    Split(value, days, ms);
    // ms 45296789 gives millisecond 789, second 45296 % 60 = 56, minute 754 % 60 = 34 and hour 12.
    millisecond = static_cast<int>(ms % 1000);
    second = static_cast<int>(ms / 1000 % 60);
    minute = static_cast<int>(ms / 60000 % 60);
    hour = static_cast<int>(ms / 3600000);
}
