// The frames tool windows draw around their client area: the docked border with its drag
// handle, the floating frame with its small caption and close button; and where a point on
// them lies.
#include <algorithm>

#include "Components/TBDock.h"
#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

// ---- frame ------------------------------------------------------------------------

namespace {

// The small caption of a floating window: the caption colours (a gradient when the system uses
// them) and the text in 8-point "MS Sans Serif", shortened with "..." when it does not fit.
// Drawn here rather than by DrawCaption, which needs a top-level window to take its text from.
void DrawSmallCaption(HDC dc, const RECT& r, const std::string& text, bool inactive) {
    // The fill runs one pixel column at a time when gradient captions are on, so each column gets
    // its own brush, created and released by Gdi::Owned on every pass.
    BOOL gradient = FALSE;
    SystemParametersInfoW(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0);
    COLORREF c1 = GetSysColor(inactive ? COLOR_INACTIVECAPTION : COLOR_ACTIVECAPTION);
    if (gradient) {
        COLORREF c2 = GetSysColor(inactive ? COLOR_GRADIENTINACTIVECAPTION : COLOR_GRADIENTACTIVECAPTION);
        // Clamped to 1 so an empty rectangle cannot divide by zero; the loop below does not run
        // then anyway.
        const int width = std::max<int>(r.right - r.left, 1);
        for (int x = r.left; x < r.right; ++x) {
            int t = x - r.left;
            // Each channel is blended linearly by integer division: with a width of 100, column t
            // = 50 takes c1 plus half the difference, rounded toward zero, and a falling channel
            // gives a negative step that still stays between the two ends.
            COLORREF c = RGB(GetRValue(c1) + (GetRValue(c2) - GetRValue(c1)) * t / width,
                             GetGValue(c1) + (GetGValue(c2) - GetGValue(c1)) * t / width,
                             GetBValue(c1) + (GetBValue(c2) - GetBValue(c1)) * t / width);
            Gdi::Owned<HBRUSH> b(CreateSolidBrush(c));
            RECT col{x, r.top, x + 1, r.bottom};
            FillRect(dc, &col, b.Get());
        }
    } else {
        Gdi::Owned<HBRUSH> b(CreateSolidBrush(c1));
        FillRect(dc, &r, b.Get());
    }
    // A negative height asks for that character height in logical units rather than cell height.
    Gdi::Owned<HFONT> font(CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Sans Serif"));
    Gdi::SelectGuard sel(dc, font.Get());
    RECT tr = r;
    tr.left += 2;
    std::wstring shown = Utf8ToWide(text);
    auto fits = [&](const std::wstring& s) {
        SIZE e{};
        GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &e);
        return e.cx <= tr.right - tr.left;
    };
    // Characters are dropped from the end one by one and "..." appended until the text fits or the
    // kept part is down to four characters; text that still does not fit is left for DrawTextW to
    // clip to tr.
    if (!fits(shown)) {
        std::wstring base = shown;
        do {
            base.pop_back();
            shown = base + L"...";
        } while (base.size() >= 5 && !fits(shown));
    }
    // Text colour and background mode are put back afterwards so the caller's DC is left as it
    // came; the font is restored by the SelectGuard going out of scope.
    COLORREF oldText = SetTextColor(dc, GetSysColor(inactive ? COLOR_INACTIVECAPTIONTEXT : COLOR_CAPTIONTEXT));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
}

// The caption's close button: a raised (pressed: sunken) square with a cross.
void DrawCloseButton(HDC dc, RECT r, bool pressed) {
    Gdi::Owned<HBRUSH> face(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    FillRect(dc, &r, face.Get());
    DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    // Worked example: a 13-pixel square gives inset max(3, 3) = 3 and a cross 7 pixels long; when
    // pressed, the cross also shifts one pixel right and down to match the sunken edge.
    const int size = std::min(r.right - r.left, r.bottom - r.top);
    const int inset = std::max(3, size / 4);
    const int x0 = r.left + inset + (pressed ? 1 : 0), y0 = r.top + inset + (pressed ? 1 : 0);
    const int len = size - 2 * inset;
    Gdi::Owned<HPEN> pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT)));
    Gdi::SelectGuard sel(dc, pen.Get());
    for (int d = 0; d < 2; ++d) {  // two pixels thick
        // LineTo leaves out its end point, so the first stroke runs from the top left to one short
        // of the bottom right, and the second starts one pixel in from the right so both strokes
        // cover the same span.
        MoveToEx(dc, x0 + d, y0, nullptr);
        LineTo(dc, x0 + d + len, y0 + len);
        MoveToEx(dc, x0 + d + len - 1, y0, nullptr);
        LineTo(dc, x0 + d - 1, y0 + len);
    }
}

}  // namespace


void TCustomToolWindow::DrawFrame(HDC dc) {
    RECT wr{};
    GetWindowRect(Handle(), &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    // The RECT holds border thicknesses for each side, not coordinates; everything here is drawn
    // in window coordinates with (0,0) at the window's top left.
    RECT f = FrameSizes(dockedTo_);
    // Leave the client area alone.
    Gdi::SavedDC saved(dc);
    // The clip change is undone when saved goes out of scope, so the caller's DC is not left
    // clipped.
    ExcludeClipRect(dc, f.left, f.top, w - f.right, h - f.bottom);
    Gdi::Owned<HBRUSH> face(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    RECT all{0, 0, w, h};
    const bool tiled = dockedTo_ && dockedTo_->UsesBackground() && dockedTo_->BackgroundOnToolbars();
    if (tiled) {
        // The dock's pattern runs on under the frame and the handle.
        POINT origin = dockedTo_->Parent() ? dockedTo_->Parent()->ScreenToClient(POINT{wr.left, wr.top}) : POINT{0, 0};
        dockedTo_->TileBackground(dc, all, origin);
    } else {
        FillRect(dc, &all, face.Get());
    }
    if (dockedTo_) {
        DrawEdge(dc, &all, BDR_RAISEDINNER, BF_RECT);
        if (dockedTo_->AllowDrag() && dragHandle_) {
            const COLORREF hl = GetSysColor(COLOR_BTNHIGHLIGHT);
            for (int i = 0; i < 2; ++i) {
                // Two bars, 3 pixels thick at offsets 4 and 7, fit inside the 9-pixel drag handle
                // that FrameSizes adds: across the top on a left or right dock, down the left side
                // otherwise.
                int a = 4 + i * 3;
                RECT bar = dockedTo_->LeftRight() ? RECT{2, a, w - 2, a + 3} : RECT{a, 2, a + 3, h - 2};
                DrawEdge(dc, &bar, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
                if (dockedTo_->LeftRight())
                    SetPixelV(dc, bar.right - 1, bar.top, hl);
                else
                    SetPixelV(dc, bar.left, bar.bottom - 1, hl);
            }
        }
        // A docked window has no caption or close button, so drawing stops at the border and
        // handle.
        return;
    }
    DrawEdge(dc, &all, EDGE_RAISED, BF_RECT);
    const int fx = f.left, fy = f.bottom;
    // With fy = 3 and a 15-pixel small caption, f.top is 18: the caption covers rows 3 to 16 and
    // row 17 becomes the one-pixel face-coloured line above the client area.
    RECT caption{fx, fy, w - fx, f.top - 1};
    if (closeButton_) {
        int size = caption.bottom - caption.top;
        // The button is a square as tall as the caption at its right end; HitTest uses the same
        // size so the drawn button and HTCLOSE area agree.
        RECT close{caption.right - size, caption.top, caption.right, caption.bottom};
        caption.right = close.left;
        InflateRect(&close, -1, -1);
        DrawCloseButton(dc, close, closePressed_);
    }
    // A window that hides when the application is inactive is only ever seen while active, so its
    // caption is always drawn in the active colours.
    const bool inactive = !hideWhenInactive_ && !ApplicationActive();
    DrawSmallCaption(dc, caption, Caption(), inactive);
    RECT line{fx, f.top - 1, w - fx, f.top};
    FillRect(dc, &line, face.Get());
}

int TCustomToolWindow::HitTest(POINT screen) {
    RECT wr{};
    GetWindowRect(Handle(), &wr);
    POINT p{screen.x - wr.left, screen.y - wr.top};
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    RECT f = FrameSizes(dockedTo_);
    RECT client{f.left, f.top, w - f.right, h - f.bottom};
    // Points are made relative to the window's top left so they compare against the same frame
    // thicknesses DrawFrame uses.
    if (PtInRect(&client, p)) return HTCLIENT;
    // Docked, the whole frame, drag handle included, answers HTBORDER, which WndProc passes on to
    // DoMouseDown to start a drag.
    if (dockedTo_) return HTBORDER;
    const int fx = f.left, fy = f.bottom;
    if (p.y >= fy && p.y < f.top && p.x >= fx && p.x < w - fx) {
        int size = f.top - 1 - fy;
        if (closeButton_ && p.x >= w - fx - size) return HTCLOSE;
        return HTCAPTION;
    }
    if (!resizable_) return HTBORDER;
    // Edges are the frame bands fx wide and fy high; a point in two bands is a corner, checked
    // first so corners win over single edges.
    bool left = p.x < fx, right = p.x >= w - fx, top = p.y < fy, bottom = p.y >= h - fy;
    if (top && left) return HTTOPLEFT;
    if (top && right) return HTTOPRIGHT;
    if (bottom && left) return HTBOTTOMLEFT;
    if (bottom && right) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
    return HTBORDER;
}
