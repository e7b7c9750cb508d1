// The benchmarks' clock: seconds since the process was created (the loader and Wine's start
// count too). A program started through bench/launch.cpp counts from the moment its launcher
// asked for the process: the creation time the system gives a process under Wine can come after
// the image has been mapped, and so miss what the image's size costs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>

inline double SinceProcessStart() {
    static const uint64_t origin = [] {
        if (const char* launched = std::getenv("GLIMMORA_BENCH_LAUNCHED"))
            if (uint64_t t = std::strtoull(launched, nullptr, 10)) return t;
        FILETIME created, exited, kernel, user;
        GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
        return (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    }();
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const uint64_t ticks = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return double(int64_t(ticks - origin)) / 1e7;
}
