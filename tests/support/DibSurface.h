// A 32-bit memory surface to paint on and read pixels back from, and the pictures tests take of
// windows with it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class DibSurface {
public:
    // Top-down, every pixel black to begin with.
    DibSurface(int w, int h);
    ~DibSurface();
    DibSurface(DibSurface&& other) noexcept;
    DibSurface& operator=(DibSurface&& other) noexcept;
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    HDC dc() const { return dc_; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    // The colour at a point; CLR_INVALID outside the surface.
    COLORREF At(int x, int y) const;
    // Writes the picture as a 24-bit .bmp file.
    bool SaveBmp(const std::string& path) const;

    // A window's client area as the window paints it into a surface of its size (WM_PRINTCLIENT
    // with `flags`), so windows of other test programs on the shared display can not cover it.
    static DibSurface PrintedClient(HWND wnd, LPARAM flags = PRF_CLIENT | PRF_ERASEBKGND);
    // A window's client area as PrintWindow draws it (PW_CLIENTONLY).
    static DibSurface PrintedWindow(HWND wnd);
    // What the screen shows where a window lies, its frame included. (Wine's PrintWindow draws a
    // form without its child windows; the screen shows them.)
    static DibSurface OfScreen(HWND wnd);

private:
    void Swap(DibSurface& other) noexcept;

    int w_ = 0, h_ = 0;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    const uint32_t* bits_ = nullptr;
};
