// The clock the program reads: local date and time and a millisecond tick, replaceable so tests
// can drive time. Plus the date and time encoding of TDateTime.
#pragma once

#include <cstdint>
#include <functional>

// Days since 1899-12-30 00:00 with the time of day as the fraction, as the program's date
// routines use (1.5 is 1899-12-31 12:00).
using TDateTime = double;

// A replacement clock. Each empty member falls back to the system's: GetLocalTime for now,
// GetTickCount for tickCount and GetSystemTimeAsFileTime for fileTimeNow.
struct TClockService {
    std::function<TDateTime()> now;
    std::function<uint32_t()> tickCount;
    std::function<uint64_t()> fileTimeNow;
};

TDateTime Now();          // local time
TDateTime Date();         // Now without its time of day
uint32_t TickCount();     // milliseconds, wrapping as GetTickCount does
// Universal time as file times count it (100-nanosecond units since 1601), to compare with the
// last-write times of files.
uint64_t FileTimeNow();
// Installs a clock for every thread; SetClockService({}) restores the system's.
void SetClockService(TClockService service);

// EConvertError "Invalid argument to date encode" / "... time encode" for fields out of range
// (years 1 to 9999; hours 0 to 23, minutes and seconds 0 to 59, milliseconds 0 to 999).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
// The date part counts whole days toward zero; the time part is the fraction's absolute value,
// rounded to the millisecond.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
