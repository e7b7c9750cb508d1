/*
 * Splits the process's command line by the program's own quoting rules and drops the program name.
 * It also recognises two-character start switches and makes relative paths whole through
 * GetFullPathNameW, leaving stealth-drive paths, bare drives and empty paths as given.
 */
#include "App/CommandLine.h"

#include <windows.h>

#include "Platform/SysUtils.h"

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> result;
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= n) break;
        std::string param;
        bool quoted = false;
        // Each quote flips a mode in which spaces and tabs belong to the parameter, and the quotes
        // themselves are never copied: a "b c"d yields a and b cd, and "" alone yields one empty
        // parameter.
        for (; i < n; ++i) {
            char c = line[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && (c == ' ' || c == '\t')) {
                break;
            } else {
                param += c;
            }
        }
        result.push_back(std::move(param));
    }
    return result;
}

std::vector<std::string> ProgramParameters() {
    std::vector<std::string> all = SplitCommandLine(WideToUtf8(GetCommandLineW()));
    if (!all.empty()) all.erase(all.begin());
    return all;
}

char StartSwitchLetter(std::string_view p) {
    if (p.size() != 2 || (p[0] != '-' && p[0] != '/')) return 0;
    char c = p[1];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return c;
}

std::string FullCommandLinePath(const std::string& path) {
    if (path.empty() || path.find('?') != std::string::npos) return path;
    // A drive alone ("D:") names the drive, as it always has here.
    if (path.size() == 2 && path[1] == ':') return path;
    const std::wstring wide = Utf8ToWide(path);
    // Asked first with no buffer, the call returns the size needed, which counts the terminating
    // null.
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    // On success the count excludes the null, so it is below the buffer size; any other count
    // leaves the path as given.
    if (size == 0 || size >= full.size()) return path;
    full.resize(size);
    return WideToUtf8(full);
}
