#include "Platform/FitText.h"

#include <windows.h>

#include <vector>

#include "Platform/GdiGuards.h"
#include "Platform/Graphics.h"
#include "Platform/SysUtils.h"

namespace {

// The text cut at its end, on a character boundary, with "..." after it, as it fits.
std::string CutAtEnd(const std::string& text, int width, const std::function<int(const std::string&)>& measure) {
    for (size_t keep = text.size(); keep > 0; --keep) {
        if ((static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) continue;  // inside a character
        std::string cut = text.substr(0, keep) + "...";
        if (measure(cut) <= width) return cut;
    }
    return "...";
}

}  // namespace

std::string FitPath(const std::string& text, int width, const std::function<int(const std::string&)>& measure) {
    if (measure(text) <= width) return text;
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t slash = text.find('\\', start);
        parts.push_back(text.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    const std::string& name = parts.back();
    // First part, "...", then the names after the dropped ones.
    for (size_t dropped = 1; dropped + 1 < parts.size(); ++dropped) {
        std::string candidate = parts.front() + "\\...";
        for (size_t i = dropped + 1; i < parts.size(); ++i) candidate += "\\" + parts[i];
        if (measure(candidate) <= width) return candidate;
    }
    if (parts.size() > 1 && measure("...\\" + name) <= width) return "...\\" + name;
    return CutAtEnd(name, width, measure);
}

bool IsFitPathOf(const std::string& shown, const std::string& text) {
    if (shown == text) return true;
    // Only `shown` fits: FitPath then gives it exactly when it is one of the forms it tries.
    return FitPath(text, 0, [&](const std::string& candidate) { return candidate == shown ? 0 : 1; }) == shown;
}

namespace {

int Measure(HDC dc, const std::string& text) {
    const std::wstring wide = Utf8ToWide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    return static_cast<int>(size.cx);
}

}  // namespace

std::string FitPathToWidth(const std::string& text, TFont& font, int width) {
    if (width <= 0) return text;
    Gdi::WindowDC screen(nullptr);
    if (!screen.Get()) return text;
    Gdi::SelectGuard select(screen.Get(), font.Handle());
    return FitPath(text, width, [&](const std::string& candidate) { return Measure(screen.Get(), candidate); });
}

int TextWidth(const std::string& text, TFont& font) {
    Gdi::WindowDC screen(nullptr);
    if (!screen.Get()) return 0;
    Gdi::SelectGuard select(screen.Get(), font.Handle());
    return Measure(screen.Get(), text);
}

int TextHeight(TFont& font) {
    Gdi::WindowDC screen(nullptr);
    if (!screen.Get()) return 0;
    Gdi::SelectGuard select(screen.Get(), font.Handle());
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(screen.Get(), &metrics)) return 0;
    return static_cast<int>(metrics.tmHeight);
}

int CaptionTextWidth(const std::string& text) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return 0;
    Gdi::Owned<HFONT> font(CreateFontIndirectW(&metrics.lfCaptionFont));
    Gdi::WindowDC screen(nullptr);
    if (!font || !screen.Get()) return 0;
    Gdi::SelectGuard select(screen.Get(), font.Get());
    return Measure(screen.Get(), text);
}
