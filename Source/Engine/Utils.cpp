/*
 * Windows side of the shared routines: message boxes with a sound, and the short form of a path.
 */
#include "Engine/Utils.h"

#include <windows.h>

#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"

namespace utils_detail {

// Plays the sound, then shows a box with an empty caption, one OK button and the given icon.
void BeepAndShow(unsigned beep, const std::string& text, unsigned icon) {
    AppBeep(beep);
    AppMessageBox(text, std::string(), MB_OK | icon);
}

}  // namespace utils_detail

void ShowMessageBeep(const std::string& text) { utils_detail::BeepAndShow(0, text, MB_ICONINFORMATION); }

void ShowErrorMessage(const std::string& text) {
    utils_detail::BeepAndShow(MB_ICONEXCLAMATION, text, MB_ICONERROR);
}

void ShowInfoMessage(const std::string& text) {
    utils_detail::BeepAndShow(MB_ICONASTERISK, text, MB_ICONINFORMATION);
}

std::string GetShortPath(const std::string& path) {
    std::wstring wide = Utf8ToWide(path);
    std::wstring buffer(MAX_PATH, L'\0');
    // The first call uses MAX_PATH. When the result does not fit, the call returns the size it
    // needs, and the buffer grows once for a retry. A failure or a second miss returns the path
    // unchanged.
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD n = GetShortPathNameW(wide.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return path;
        if (n < buffer.size()) return WideToUtf8(std::wstring_view(buffer.data(), n));
        buffer.assign(n, L'\0');  // too small: n is the size needed, terminator included
    }
    return path;
}
