// File sizes and file dates in the user's locale.
#include <windows.h>

#include "Engine/Utils.h"
#include "Platform/SysUtils.h"

namespace locale_text_detail {

std::string LocaleString(LCTYPE type, const char* fallback) {
    wchar_t buffer[128];
    int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 128);
    if (n <= 1) return fallback;  // failed, or the empty text
    return WideToUtf8(std::wstring_view(buffer, size_t(n - 1)));
}

// Local time by the time-zone rules in force at that date (FileTimeToLocalFileTime would apply
// today's daylight-saving bias to every date, moving winter times by an hour in summer).
bool ToLocalParts(uint64_t fileTime, TDateTimeParts& parts) {
    if (fileTime == 0) return false;
    FILETIME utc{static_cast<DWORD>(fileTime), static_cast<DWORD>(fileTime >> 32)};
    SYSTEMTIME utcSt, st;
    if (!FileTimeToSystemTime(&utc, &utcSt)) return false;
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utcSt, &st)) {
        FILETIME local;
        if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return false;
    }
    parts = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
    return true;
}

uint64_t FromFileTime(const FILETIME& ft) { return uint64_t(ft.dwHighDateTime) << 32 | ft.dwLowDateTime; }

}  // namespace locale_text_detail

TNumberSeparators UserNumberSeparators() {
    using namespace locale_text_detail;
    TNumberSeparators s;
    s.thousands = LocaleString(LOCALE_STHOUSAND, "");
    s.decimal = LocaleString(LOCALE_SDECIMAL, ".");
    return s;
}

TDateNames UserDateNames() {
    using namespace locale_text_detail;
    TDateNames english = EnglishDateNames();
    TDateNames names;
    // LOCALE_SDAYNAME1 is Monday; the list here starts with Sunday.
    for (int d = 0; d < 7; ++d)
        names.longDays[size_t(d)] =
            LocaleString(d == 0 ? LOCALE_SDAYNAME7 : LOCALE_SDAYNAME1 + d - 1, english.longDays[size_t(d)].c_str());
    for (int m = 0; m < 12; ++m)
        names.longMonths[size_t(m)] = LocaleString(LOCALE_SMONTHNAME1 + m, english.longMonths[size_t(m)].c_str());
    // A locale may have no AM / PM texts (24-hour locales): then they are empty.
    names.am = LocaleString(LOCALE_S1159, "");
    names.pm = LocaleString(LOCALE_S2359, "");
    return names;
}

std::string FormatFileSize(int64_t size) { return FormatFileSizeWith(size, UserNumberSeparators()); }

std::string FormatInteger(int64_t value) {
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    std::string text = FormatScaledNumber(magnitude, 0, 0, UserNumberSeparators(), 20);
    return value < 0 ? "-" + text : text;
}

std::string FormatFileTime(uint64_t fileTime, const std::string& pattern) {
    TDateTimeParts parts;
    if (!locale_text_detail::ToLocalParts(fileTime, parts)) return std::string();
    return FormatDateTimePattern(pattern, parts, UserDateNames());
}

std::string FileTimeToLongDate(uint64_t fileTime) { return FormatFileTime(fileTime, kLongDatePattern); }

std::string FileTimeToShortDate(uint64_t fileTime) { return FormatFileTime(fileTime, kShortDatePattern); }

std::string FileTimeToLongDate(const FILETIME& fileTime) {
    return FileTimeToLongDate(locale_text_detail::FromFileTime(fileTime));
}

std::string FileTimeToShortDate(const FILETIME& fileTime) {
    return FileTimeToShortDate(locale_text_detail::FromFileTime(fileTime));
}
