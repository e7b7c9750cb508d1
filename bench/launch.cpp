// Starts a benchmark program and gives it the moment just before its process was asked for, so
// that its clock also counts what comes before its own creation time: Wine mapping the image
// (all of it, debug sections included) and loading what it imports.
//   launch PROGRAM [ARGS...]
// The program's standard handles are this one's; its exit code is returned. The gap between the
// launch and the creation time the system gives the new process goes to stderr.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

uint64_t Ticks(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// One argument quoted the way the C runtime reads it back.
std::wstring Quote(const std::wstring& arg) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: launch PROGRAM [ARGS...]\n");
        return 2;
    }
    std::wstring command;
    for (int i = 1; i < argc; ++i) command += (i > 1 ? L" " : L"") + Quote(argv[i]);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    FILETIME launched;
    GetSystemTimePreciseAsFileTime(&launched);
    SetEnvironmentVariableW(L"GLIMMORA_BENCH_LAUNCHED", std::to_wstring(Ticks(launched)).c_str());
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "launch: could not start the program (error %lu)\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    FILETIME created, exited, kernel, user;
    GetProcessTimes(pi.hProcess, &created, &exited, &kernel, &user);
    DWORD code = 2;
    GetExitCodeProcess(pi.hProcess, &code);
    std::fprintf(stderr, "launch: process created %.3f s after the launch\n",
                 double(int64_t(Ticks(created) - Ticks(launched))) / 1e7);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return int(code);
}
