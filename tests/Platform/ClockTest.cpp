/*
 * Checks the date-time functions. A TDateTime is a double that counts days from 1899-12-30, and
 * its fraction is the time of day. The tests cover encode and decode round trips and the rejection
 * of bad fields with EConvertError. They also check leap years and that Now matches the local
 * system clock. Last, an injected clock service replaces Now and TickCount until an empty service
 * brings back the system's.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>

#include "Platform/Clock.h"
#include "Platform/SysUtils.h"

namespace {

TEST(Clock, EncodeDateKnownValues) {
    // Day 0 is 1899-12-30, so 1900-01-01 is day 2 and 1970-01-01 is day 25569. Earlier days are
    // negative, down to -693593 for year 1.
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1899, 12, 31), 1.0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569.0);
    EXPECT_EQ(EncodeDate(2000, 2, 29), 36585.0);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
    EXPECT_THROW(EncodeDate(2001, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2000, 13, 1), EConvertError);
    // Year 0 is outside the accepted range, as is month 13 or a 29 February outside a leap year.
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    // The message carried by a rejected month 0.
    try {
        EncodeDate(2000, 0, 1);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
}

TEST(Clock, DecodeDateRoundTripsEveryDayOfSomeYears) {
    for (int y : {1, 1600, 1899, 1900, 1904, 2000, 2024, 2100, 9999})
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInMonth(y, m); ++d) {
                int yy, mm, dd;
                // Before 1899-12-30 the time of day counts away from zero: a date-time value keeps
                // the day and its fraction under one sign.
                TDateTime date = EncodeDate(y, m, d);
                // Adding 0.75 (18:00) checks that a time of day never moves the day. For example,
                // 2000-02-29 becomes 36585.75 and 1899-12-29 becomes -1.75, and each still decodes
                // to its own date.
                DecodeDate(date >= 0 ? date + 0.75 : date - 0.75, yy, mm, dd);
                ASSERT_EQ(yy, y);
                ASSERT_EQ(mm, m);
                ASSERT_EQ(dd, d);
            }
}

TEST(Clock, EncodeAndDecodeTime) {
    // Twelve hours is exactly half a day.
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(23, 59, 59, 999);
    int h, mi, s, ms;
    DecodeTime(t, h, mi, s, ms);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(mi, 59);
    EXPECT_EQ(s, 59);
    EXPECT_EQ(ms, 999);
    int y, mo, d;
    DecodeDate(t, y, mo, d);
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(mo, 3);
    EXPECT_EQ(d, 5);
    // Half a millisecond before midnight rounds into the next day.
    DecodeDate(EncodeDate(2024, 3, 5) + (86400000.0 - 0.4) / 86400000.0, y, mo, d);
    // The value is 0.4 ms short of midnight. Rounded to whole milliseconds it is 86400000 ms, a
    // full day, so the 5th becomes the 6th.
    EXPECT_EQ(d, 6);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(Clock, LeapYears) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_EQ(DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

TEST(Clock, SystemClockIsLocalTime) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    TDateTime now = Now();
    TDateTime expected = EncodeDate(st.wYear, st.wMonth, st.wDay) +
                         EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    // Five seconds expressed as a fraction of a day (5/86400) allows for the gap between the two
    // clock reads.
    EXPECT_LT(std::fabs(now - expected), 5.0 / 86400.0);
    // Date is Now with the time of day cut off.
    EXPECT_EQ(Date(), std::trunc(Now()));
    uint32_t a = TickCount();
    Sleep(80);
    EXPECT_GE(TickCount() - a, 40u);  // the tick may step by 16 ms
}

TEST(Clock, InjectedServiceDrivesTimeAndEmptyRestores) {
    TDateTime fake = EncodeDate(2001, 9, 8) + EncodeTime(7, 6, 5, 0);
    uint32_t ticks = 1000;
    // Both lambdas capture by reference, so the later changes to fake and ticks show up in the
    // next calls without setting the service again.
    SetClockService({[&] { return fake; }, [&] { return ticks; }, nullptr});
    EXPECT_EQ(Now(), fake);
    EXPECT_EQ(Date(), EncodeDate(2001, 9, 8));
    EXPECT_EQ(TickCount(), 1000u);
    ticks += 250;
    fake += 1;
    EXPECT_EQ(TickCount(), 1250u);
    EXPECT_EQ(Now(), EncodeDate(2001, 9, 9) + EncodeTime(7, 6, 5, 0));

    // Only one member: the other is the system's.
    SetClockService({nullptr, [] { return 5u; }, nullptr});
    EXPECT_EQ(TickCount(), 5u);
    // With a null date member, Now falls back to the system clock, which is later than 2020.
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));

    // An empty service restores both members, so TickCount stops returning the injected 5.
    SetClockService({});
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
    EXPECT_NE(TickCount(), 5u);
}

}  // namespace
