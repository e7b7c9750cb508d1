/*
 * Formats numbers and date-time texts from plain values, with separators and names passed in as
 * arguments. FormatScaledNumber writes a fixed-point value (value / 2^shift) as grouped digits
 * with a fixed count of decimals and a cap on significant digits, rounding once;
 * FormatFileSizeWith picks the unit shift and calls it. FormatDateTimePattern walks a pattern
 * token by token: At and Run match and count letters, Two pads, HasAmPm settles the 12-hour clock
 * before the walk, and DayOfWeek indexes the weekday names.
 */
#include "Engine/TextFormat.h"

#include <algorithm>
#include <cctype>

namespace text_format_detail {

std::string Digits(uint64_t v) { return std::to_string(v); }

uint64_t Pow10(int n) {
    // Multiplies by ten n times, and returns 1 for n of zero or less. Callers keep n at most 19,
    // so the result fits in 64 bits.
    uint64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

std::string Group(const std::string& digits, const std::string& separator) {
    std::string out;
    size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A separator goes before each digit that has a multiple of three digits to its right. For
        // "1234567" (n = 7) it lands before i = 1 and i = 4, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

}  // namespace text_format_detail

std::string FormatScaledNumber(uint64_t value, unsigned shift, int decimals, const TNumberSeparators& separators,
                               int precision) {
    using namespace text_format_detail;
    // A shift above 63 would make the shifts below undefined. Capping decimals at 9 keeps 10^kept
    // under 2^30. A precision of at least 1 keeps one digit.
    if (shift > 63) shift = 63;
    if (decimals < 0) decimals = 0;
    if (decimals > 9) decimals = 9;
    if (precision < 1) precision = 1;
    const uint64_t whole = value >> shift;
    const uint64_t rest = value & ((uint64_t(1) << shift) - 1);
    // A zero whole part counts as no digits, so the whole precision goes to the decimals.
    const int wholeDigits = whole == 0 ? 0 : int(Digits(whole).size());

    // Round once, at the earlier of the last wanted decimal and the last significant digit.
    int kept = std::min(decimals, precision - wholeDigits);
    uint64_t intPart = 0, fraction = 0;  // fraction in units of 10^-decimals
    // Example: value 1572864, shift 20, decimals 1 gives whole 1, rest 524288, kept = min(1, 7 -
    // 1) = 1 and p = 10. Then scaled = (5242880 + 524288) >> 20 = 5, so the text is 1.5.
    if (kept >= 0) {
        // rest * 10^kept < 2^63 * 10^9 could overflow for large shifts: split the product.
        const uint64_t p = Pow10(kept);
        const uint64_t half = shift == 0 ? 0 : uint64_t(1) << (shift - 1);
        uint64_t scaled;  // round(rest * p / 2^shift)
        if (shift == 0) {
            scaled = 0;
        } else if (shift + 30 <= 63) {
            // rest < 2^shift and p <= 10^9 < 2^30, so rest * p + half stays below 2^63 and the
            // integer path is exact. Larger shifts go through long double instead.
            scaled = (rest * p + half) >> shift;
        } else {
            long double f = static_cast<long double>(rest) / static_cast<long double>(uint64_t(1) << shift);
            scaled = static_cast<uint64_t>(f * static_cast<long double>(p) + 0.5L);
        }
        intPart = whole;
        fraction = scaled;
        if (fraction >= p) {  // carried into the whole part
            intPart += 1;
            fraction -= p;
        }
        // Scales the kept decimals back up to the full count, so digits past the precision show as
        // zeros. With kept 2 and decimals 4, 37 becomes 3700.
        fraction *= Pow10(decimals - kept);
    } else {
        // Too many whole digits: round the whole part itself to tens, hundreds, ...
        const uint64_t p = Pow10(-kept);
        // Only the dropped low digits of whole decide the rounding. If they are below p / 2,
        // adding the fraction (under 1) cannot reach p / 2. Example: whole 123456789, precision 7,
        // decimals 0 gives kept -2, p 100, q 1234568 and intPart 123456800.
        uint64_t q = whole / p;
        if (whole % p >= p / 2) ++q;  // exactly half with a zero rest rounds away from zero too
        intPart = q * p;
        fraction = 0;
    }
    std::string out = Group(Digits(intPart), separators.thousands);
    if (decimals > 0) {
        std::string f = Digits(fraction);
        out += separators.decimal;
        // fraction is below 10^decimals here, so zeros on the left fill it to exactly decimals
        // digits. Fraction 5 with decimals 3 gives .005.
        out += std::string(size_t(decimals) - f.size(), '0') + f;
    }
    return out;
}

std::string FormatFileSizeWith(int64_t size, const TNumberSeparators& separators) {
    constexpr int64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
    // Non-positive sizes read 0KB and anything under 1 KB reads 1KB, so a non-empty file never
    // shows as zero.
    if (size <= 0) return "0KB";
    if (size < kKB) return "1KB";
    const auto v = static_cast<uint64_t>(size);
    // Each unit is a shift of 10, 20 or 30 bits. For example, 1536 bytes gives whole 1 and rest
    // 512, and rounding half up makes it 2KB.
    if (size < kMB) return FormatScaledNumber(v, 10, 0, separators) + "KB";
    if (size < kGB) return FormatScaledNumber(v, 20, 1, separators) + "MB";
    return FormatScaledNumber(v, 30, 1, separators) + "GB";
}

TDateNames EnglishDateNames() {
    return {{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
            {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
             "November", "December"},
            "AM",
            "PM"};
}

int DayOfWeek(int year, int month, int day) {
    // Sakamoto's method.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // Months out of range return 0 rather than read past the table.
    if (month < 1 || month > 12) return 0;
    // January and February count as months of the previous year, so a leap day falls at that
    // year's end. For 2000-01-01: (1999 + 499 - 19 + 4 + 0 + 1) % 7 = 6, Saturday.
    if (month < 3) year -= 1;
    int w = (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
    // C++ % keeps the sign of a negative sum, so 7 is added to land in 0..6.
    return w < 0 ? w + 7 : w;
}

namespace text_format_detail {

bool At(std::string_view s, size_t i, std::string_view token) {
    // Tests for a case-insensitive prefix at i. Only s is lowered, so token must already be lower
    // case.
    if (s.size() - i < token.size()) return false;
    for (size_t k = 0; k < token.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(s[i + k])) != token[k]) return false;
    return true;
}

std::string Two(int v) {
    // Drops the sign and pads to at least two digits: 7 gives 07, and 123 stays 123.
    std::string s = std::to_string(v < 0 ? -v : v);
    return s.size() < 2 ? "0" + s : s;
}

// How many times the letter repeats at i (case-insensitive), at most `limit`.
size_t Run(std::string_view s, size_t i, char letter, size_t limit) {
    size_t n = 0;
    while (i + n < s.size() && n < limit && std::tolower(static_cast<unsigned char>(s[i + n])) == letter) ++n;
    return n;
}

bool HasAmPm(std::string_view pattern) {
    // Skips quoted text by the same quote rules as the formatter, so ampm inside quotes does not
    // switch to the 12-hour clock.
    char quote = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (At(pattern, i, "ampm")) {
            return true;
        }
    }
    return false;
}

}  // namespace text_format_detail

std::string FormatDateTimePattern(std::string_view pattern, const TDateTimeParts& t, const TDateNames& names) {
    using namespace text_format_detail;
    // Decided before the walk because an hour token can come before ampm. Hour 0 then shows as 12
    // and 13 as 1.
    const bool twelve = HasAmPm(pattern);
    int hour = t.hour;
    if (twelve) {
        hour %= 12;
        if (hour == 0) hour = 12;
    }
    std::string out;
    bool afterHour = false;
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '\'' || c == '"') {
            // An unclosed quote copies the rest of the pattern; i then moves past the end and the
            // loop stops.
            size_t end = pattern.find(c, i + 1);
            if (end == std::string_view::npos) end = pattern.size();
            out.append(pattern.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (At(pattern, i, "ampm")) {
            // Uses the 24-hour t.hour, because hour may already be folded to 1..12.
            out += t.hour < 12 ? names.am : names.pm;
            i += 4;
            continue;
        }
        size_t n;
        switch (lc) {
            case 'd':
                n = Run(pattern, i, 'd', 4);
                // Three d's give the two-digit day and leave the third d to be read as a plain
                // day.
                if (n == 4) {
                    // DayOfWeek returns 0..6, which matches the Sunday-first name table.
                    out += names.longDays[size_t(DayOfWeek(t.year, t.month, t.day))];
                } else if (n >= 2) {
                    out += Two(t.day);
                    n = 2;
                } else {
                    out += std::to_string(t.day);
                }
                i += n;
                afterHour = false;
                continue;
            case 'm':
                n = Run(pattern, i, 'm', 4);
                // Only unmatched characters (the default case) keep afterHour set. So in h:mm the
                // ':' keeps it, and mm reads as minutes.
                if (afterHour && n <= 2) {
                    out += n == 2 ? Two(t.minute) : std::to_string(t.minute);
                } else if (n == 4) {
                    out += t.month >= 1 && t.month <= 12 ? names.longMonths[size_t(t.month - 1)] : std::string();
                } else if (n >= 2) {
                    out += Two(t.month);
                    n = 2;
                } else {
                    out += std::to_string(t.month);
                }
                i += n;
                afterHour = false;
                continue;
            case 'y':
                n = Run(pattern, i, 'y', 4);
                // Three or four y's give the full year; one or two give its last two digits.
                out += n >= 3 ? std::to_string(t.year) : Two(t.year % 100);
                i += n;
                afterHour = false;
                continue;
            case 'h':
                n = Run(pattern, i, 'h', 2);
                out += n == 2 ? Two(hour) : std::to_string(hour);
                i += n;
                afterHour = true;
                continue;
            case 'n':
            case 's': {
                n = Run(pattern, i, lc, 2);
                int v = lc == 'n' ? t.minute : t.second;
                out += n == 2 ? Two(v) : std::to_string(v);
                i += n;
                afterHour = false;
                continue;
            }
            default:
                out += c;
                ++i;
        }
    }
    return out;
}
