#include "Platform/FitText.h"

#include <windows.h>

#include "Platform/GdiGuards.h"
#include "Platform/Graphics.h"
#include "Platform/SysUtils.h"

std::string FitPathToWidth(const std::string& text, TFont& font, int width) {
    if (width <= 0) return text;
    const std::wstring wide = Utf8ToWide(text);
    // DT_MODIFYSTRING writes the shortened text in place, up to four characters longer.
    std::wstring buffer = wide + std::wstring(4, L'\0');
    Gdi::WindowDC screen(nullptr);
    if (!screen.Get()) return text;
    Gdi::SelectGuard select(screen.Get(), font.Handle());
    RECT r{0, 0, width, 100};
    DrawTextW(screen.Get(), buffer.data(), static_cast<int>(wide.size()), &r,
              DT_SINGLELINE | DT_CALCRECT | DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX);
    return WideToUtf8(buffer.c_str());
}
