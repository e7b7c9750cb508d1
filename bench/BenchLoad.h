// The machine's load beside a benchmark's figures: the 1, 5 and 15 minute load averages. Under
// Wine the host's /proc is reached through the Z: drive; elsewhere there is none to read.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

inline std::string LoadAverage() {
    HANDLE h = CreateFileW(L"Z:\\proc\\loadavg", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "unknown";
    char text[128] = {};
    DWORD got = 0;
    BOOL read = ReadFile(h, text, sizeof text - 1, &got, nullptr);
    CloseHandle(h);
    if (!read || got == 0) return "unknown";
    // "0.52 0.58 0.59 1/467 12345": the first three fields.
    std::string all(text, got), out;
    size_t at = 0;
    for (int field = 0; field < 3 && at < all.size(); ++field) {
        size_t end = all.find(' ', at);
        if (end == std::string::npos) end = all.size();
        out += (field ? " " : "") + all.substr(at, end - at);
        at = end + 1;
    }
    return out;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
