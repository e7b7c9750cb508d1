/*
 * Converts folder-tree display paths to drive paths, and screen bits and planes to a colour count.
 */
#include "App/AppConversions.h"

#include <windows.h>

std::string DrivePathFromDisplayPath(const std::string& text) {
    size_t mark = text.find('?');
    if (mark == std::string::npos) return text;
    std::string s = text;
    // Drop the display folders in front of the drive.
    for (size_t slash = s.find('\\'); slash != std::string::npos && slash < mark; slash = s.find('\\')) {
        s.erase(0, slash + 1);
        mark -= slash + 1;
    }
    // A container's extension goes: "Pictures.vkd?" names the drive "Pictures".
    size_t dot = s.find('.');
    if (dot != std::string::npos && dot < mark) {
        s.erase(dot, mark - dot);
        mark = dot;
    }
    // E.g. "My Computer\C?" is "C?" here with mark 1; it becomes "C:", and the next line adds the
    // backslash.
    s[mark] = ':';
    if (s.back() == ':') s += '\\';
    return s;
}

uint32_t ColorCountFromDepth(int bitsPerPixel, int planes) {
    // Masking keeps the shift below 32, where a larger one would be undefined: 24 bits give
    // 16777216, and 32 bits give 1.
    const uint32_t shift = static_cast<uint32_t>(bitsPerPixel * planes) & 31u;
    return 1u << shift;
}

uint32_t GetScreenColorDepth() {
    HDC dc = GetDC(nullptr);
    if (!dc) return ColorCountFromDepth(0, 0);
    const int bits = GetDeviceCaps(dc, BITSPIXEL);
    const int planes = GetDeviceCaps(dc, PLANES);
    ReleaseDC(nullptr, dc);
    return ColorCountFromDepth(bits, planes);
}
