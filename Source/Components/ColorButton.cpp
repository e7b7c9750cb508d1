/*
 * Implements the colour button, a control that paints a frame, a swatch of its current colour and
 * a drop arrow, and on a click either cycles through its palette or opens a palette window. The
 * button owns its palette, custom colours and other colour. OpenPalette copies these into the
 * window, which reports back through PaletteSelected and PaletteClosed; paletteWnd_ links the two
 * until then. Visible topmost windows of the thread are lowered on each click and raised again
 * when a cycling click ends or the palette closes, and lowered_ holds them in between. Custom
 * colours are loaded from the registry when the window is first created and saved when the button
 * is destroyed.
 */
#include "Components/ColorButton.h"

#include <windowsx.h>

#include <cstdlib>

#include "Platform/Application.h"
#include "Platform/GdiGuards.h"
#include "Platform/Registry.h"

namespace {

// Callback for EnumObjects. It collects only solid pens and returns FALSE, which ends the walk,
// when a push fails.
BOOL CALLBACK CollectSolidPen(LPVOID object, LPARAM param) {
    auto* pens = reinterpret_cast<std::vector<TColor>*>(param);
    const auto* pen = static_cast<const LOGPEN*>(object);
    if (pen->lopnStyle != PS_SOLID) return TRUE;
    try {
        pens->push_back(static_cast<TColor>(pen->lopnColor));
    } catch (...) {
        return FALSE;
    }
    // Continues until 20 colours, the number of palette cells, have been collected.
    return pens->size() < ColorPalette::kColumns * ColorPalette::kRows;
}

// The solid pen colours of a display that shows exactly 16 colours, in the order the system
// lists them (at most 20); nothing on any other display.
std::vector<TColor> SixteenColorDisplayPens() {
    std::vector<TColor> pens;
    HDC dc = GetDC(nullptr);
    if (!dc) return pens;
    // Only a display that reports exactly 16 colours is walked. Any other display gives an empty
    // list, and PlacePenColors then leaves the palette unchanged.
    if (GetDeviceCaps(dc, NUMCOLORS) == 16) EnumObjects(dc, OBJ_PEN, CollectSolidPen, reinterpret_cast<LPARAM>(&pens));
    ReleaseDC(nullptr, dc);
    return pens;
}

HBITMAP LoadArrow(const wchar_t* name) {
    return static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

// The arrows' background colour, which is left out when they are drawn.
constexpr COLORREF kArrowBackground = RGB(128, 128, 0);

// Draws a bitmap at (x, y), leaving out its pixels of the colour `transparent`.
void DrawTransparent(HDC dc, int x, int y, HBITMAP bitmap, COLORREF transparent) {
    BITMAP info{};
    if (!GetObjectW(bitmap, sizeof info, &info)) return;
    // abs because a DIB section's height is negative when its rows run top-down.
    int w = info.bmWidth, h = std::abs(info.bmHeight);
    Gdi::MemoryDC source(dc), maskDC(dc);
    Gdi::Owned<HBITMAP> mask(CreateBitmap(w, h, 1, 1, nullptr));
    // If any GDI object could not be made, nothing is drawn; the guards release whatever was made.
    if (!source.Get() || !maskDC.Get() || !mask) return;
    Gdi::SelectGuard selectSource(source.Get(), bitmap);
    Gdi::SelectGuard selectMask(maskDC.Get(), mask.Get());
    // The mask is white where the bitmap is transparent.
    SetBkColor(source.Get(), transparent);
    // Copying a colour bitmap into a monochrome one turns the source's background-colour pixels
    // white and every other pixel black.
    BitBlt(maskDC.Get(), 0, 0, w, h, source.Get(), 0, 0, SRCCOPY);
    // Black text and a white background on the target make the monochrome mask blit as plain black
    // and white.
    COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
    // Where the mask is black, the AND clears the pixel and the second XOR leaves the bitmap's
    // pixel. Where the mask is white, the two XORs cancel and the background stays.
    BitBlt(dc, x, y, w, h, source.Get(), 0, 0, SRCINVERT);
    BitBlt(dc, x, y, w, h, maskDC.Get(), 0, 0, SRCAND);
    BitBlt(dc, x, y, w, h, source.Get(), 0, 0, SRCINVERT);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
}

}  // namespace

TOrvikColorButton::TOrvikColorButton(TComponent* owner)
    : TCustomControl(owner), palette_(ColorPalette::DefaultPalette()), custom_(8, 2, clWhite) {
    // A 16-colour display shows no more than its own solid colours.
    ColorPalette::PlacePenColors(SixteenColorDisplayPens(), palette_);
    // A missing bitmap resource leaves the handle null, and Paint then skips the arrow.
    arrow_.Reset(LoadArrow(L"ORVIK_ARROW_BMP"));
    arrowDisabled_.Reset(LoadArrow(L"ORVIK_ARROW_DISABLED_BMP"));
    SetBounds(0, 0, 45, 22);
    SetTabStop(true);
    clickOnMouseUp_ = true;
}

// Clears an open palette's back pointer before deleting it, so the palette finds no button to
// report to during its destruction, then raises the lowered topmost windows again.
TOrvikColorButton::~TOrvikColorButton() {
    if (paletteWnd_) {
        TOrvikColorButtonPalette* p = paletteWnd_;
        paletteWnd_ = nullptr;
        p->button_ = nullptr;
        delete p;
        RestoreTopmosts();
    }
    // The colours are saved only when a registry key has been set.
    if (!customKey_.empty()) SaveCustomColors();
}

// Looks up the palette index of the new colour, 0 when no cell matches (the other colour). The
// change is reported even when the colour is the same.
void TOrvikColorButton::SetColor(TColor c) {
    color_ = c;
    paletteIndex_ = palette_.IndexOf(c);
    ColorChanged_();
}

void TOrvikColorButton::ColorChanged_() {
    Invalidate();
    if (OnColorChange) OnColorChange(this);
}

// Index 0 selects the other colour. An out-of-range or unchanged index does nothing and raises no
// event.
void TOrvikColorButton::SelectPaletteIndex(int i) {
    if (i < 0 || i > palette_.Count() || i == paletteIndex_) return;
    paletteIndex_ = i;
    color_ = i == 0 ? otherColor_ : palette_.Item(i);
    ColorChanged_();
}

void TOrvikColorButton::SetFlat(bool v) {
    flat_ = v;
    Invalidate();
}

void TOrvikColorButton::SetStyle(TButtonStyle s) {
    style_ = s;
    Invalidate();
}

void TOrvikColorButton::FontChanged() {
    TCustomControl::FontChanged();
    Invalidate();
}

// Converts the cursor to client coordinates so ClickAt can tell the colour part from the arrow
// zone.
void TOrvikColorButton::Click() {
    POINT p{0, 0};
    GetCursorPos(&p);
    if (HandleAllocated()) ::ScreenToClient(Handle(), &p);
    ClickAt(p.x);
}

void TOrvikColorButton::ClickAt(int x) {
    // PaletteClosed sets this when a click on the button closed the palette; swallowing that one
    // click stops the palette from reopening at once.
    if (suppressClick_) {
        suppressClick_ = false;
        return;
    }
    // The topmost windows are lowered before either branch. A cycling click raises them again at
    // its end; an opened palette raises them only when it closes.
    NormalizeTopmosts();
    // At the default width of 45, the colour part runs up to x 32. A click in the arrow zone
    // beyond it opens the palette even when cycling is on.
    if (cycleColors_ && x <= Width() - ColorPalette::kArrowZone) {
        // No palette shows for a cycling click: the topmost windows go back up when it ends.
        try {
            SelectPaletteIndex(ColorPalette::NextCycleIndex(paletteIndex_, palette_.Count()));
            TControl::Click();
        } catch (...) {
            RestoreTopmosts();
            throw;
        }
        RestoreTopmosts();
        return;
    }
    TControl::Click();
    // Only one palette is open at a time.
    if (!paletteWnd_) OpenPalette();
}

bool TOrvikColorButton::CursorOver() const {
    if (!HandleAllocated()) return false;
    POINT p;
    if (!GetCursorPos(&p)) return false;
    RECT r;
    // Compares the screen cursor with the window rectangle, so the non-client frame counts as over
    // the button.
    GetWindowRect(const_cast<TOrvikColorButton*>(this)->Handle(), &r);
    return PtInRect(&r, p) != 0;
}

static BOOL CALLBACK CollectTopmost(HWND wnd, LPARAM param) {
    auto* list = reinterpret_cast<std::vector<HWND>*>(param);
    if (IsWindowVisible(wnd) && (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST)) list->push_back(wnd);
    return TRUE;
}

// Drops every visible topmost window of this thread to non-topmost and appends it to lowered_, so
// none of them stays above the palette.
void TOrvikColorButton::NormalizeTopmosts() {
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), CollectTopmost, reinterpret_cast<LPARAM>(&found));
    for (HWND w : found) {
        SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        lowered_.push_back(w);
    }
}

void TOrvikColorButton::RestoreTopmosts() {
    for (HWND w : lowered_)
        if (IsWindow(w)) SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    lowered_.clear();
}

// Places the palette under the button, above it when it would pass the work area's bottom, and
// pulled left when it would pass the right edge. It then copies the button's colours into the
// palette and highlights the cell that holds the current colour.
void TOrvikColorButton::OpenPalette() {
    auto* p = new TOrvikColorButtonPalette(nullptr, this);
    paletteWnd_ = p;
    // The full screen is used when the work area cannot be read.
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    POINT origin{0, Height()};
    if (HandleAllocated()) ::ClientToScreen(Handle(), &origin);
    p->SetClientSize(ColorPalette::kClientWidth, ColorPalette::kClientHeight);
    int w = p->Width(), h = p->Height();
    int left = origin.x, top = origin.y;
    // Above the button means the origin minus the button's height minus the palette's client
    // height. A button 22 high gives origin 722 and a palette top of 722 - 22 - 121 = 579.
    if (top + h > work.bottom) top = origin.y - Height() - ColorPalette::kClientHeight;
    // Only a left edge already inside the work area is moved; it is placed 78 pixels left of the
    // right edge.
    if (left >= work.left && left + w > work.right) left = work.right - ColorPalette::kRightMargin;
    if (left < work.left) left = work.left;
    p->SetBounds(left, top, w, h);

    p->colors_ = palette_;
    p->custom_ = custom_;
    p->otherColor_ = otherColor_;
    p->selected_ = color_;
    p->btnOther_->SetText(otherCaption_);
    COLORREF want = ColorToRGB(color_);
    ColorPalette::TCellPos found = ColorPalette::kNoCell;
    // Compares as RGB so that system colour constants match cells holding their current value. The
    // first match in row order wins, and the outer loop stops once one is found.
    for (int y = 1; y <= palette_.YSize() && !found.Valid(); ++y)
        for (int x = 1; x <= palette_.XSize(); ++x)
            if (ColorToRGB(palette_.Cell(x, y)) == want) {
                found = {x, y};
                break;
            }
    // No cell holds the colour: the other swatch shows it.
    if (!found.Valid()) p->otherColor_ = color_;
    p->highlighted_ = found;
    paletteShown_ = true;
    Invalidate();
    p->Show();
    // The button's form keeps its caption active while its palette is up.
    if (TForm* form = dynamic_cast<TForm*>(Owner()); form && form->HandleAllocated())
        SendMessageW(form->Handle(), WM_NCACTIVATE, TRUE, 0);
}

void TOrvikColorButton::PaletteSelected(bool isOther, TColor c) {
    // A colour chosen as the other colour is kept as otherColor_, the colour behind index 0.
    if (isOther) otherColor_ = c;
    SetColor(c);
}

void TOrvikColorButton::PaletteClosed(bool byKey, const TColorArrayClass& custom) {
    // The caption goes back to inactive unless the form really is the active window.
    if (TForm* form = dynamic_cast<TForm*>(Owner()); form && form->HandleAllocated() && GetActiveWindow() != form->Handle())
        SendMessageW(form->Handle(), WM_NCACTIVATE, FALSE, 0);
    // A click on this button closed the palette: that click must not open it again.
    if (!byKey && CursorOver()) suppressClick_ = true;
    // Custom colours edited in the palette are taken over here; they reach the registry only when
    // the button is destroyed.
    custom_ = custom;
    paletteShown_ = false;
    paletteWnd_ = nullptr;
    Invalidate();
    RestoreTopmosts();
}

std::string TOrvikColorButton::GetCustomColorsValueName() const {
    // The parent's name and the button's name, so same-named buttons on different parents keep
    // separate values, for example "frmPrefs.btnColor".
    if (Parent()) return Parent()->Name() + "." + Name();
    return Name();
}

void TOrvikColorButton::LoadCustomColors() {
    // Marked as loaded before any early return, so InitializeWnd tries only once, even with no key
    // or no value.
    customLoaded_ = true;
    if (customKey_.empty()) return;
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    // Opened read-only; a missing key leaves the white defaults.
    if (!reg.OpenKeyReadOnly(customKey_ + "\\Colors")) return;
    std::string name = GetCustomColorsValueName();
    if (!reg.ValueExists(name)) return;
    try {
        ColorPalette::CustomColorsFromString(reg.ReadString(name), custom_);
    } catch (const std::exception&) {
        // A value of another type: the colours stay as they are.
    }
}

void TOrvikColorButton::SaveCustomColors() {
    if (customKey_.empty()) return;
    try {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        // The key is created when it does not exist yet.
        if (reg.OpenKey(customKey_ + "\\Colors", true)) reg.WriteString(GetCustomColorsValueName(), ColorPalette::CustomColorsToString(custom_));
    } catch (const std::exception&) {
        // Registry failures leave the stored colours as they were.
    }
}

void TOrvikColorButton::InitializeWnd() {
    TCustomControl::InitializeWnd();
    if (!customLoaded_) LoadCustomColors();
}

// Press, hover and focus messages only update state and repaint before reaching the base handler;
// only WM_GETDLGCODE and a Space key-up are handled fully here.
void TOrvikColorButton::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            held_ = true;
            // Like a standard button, the control takes the focus when pressed.
            if (CanFocus()) SetFocus();
            Invalidate();
            break;
        case WM_LBUTTONUP:
            held_ = false;
            Invalidate();
            break;
        case WM_MOUSEMOVE:
            if (!mouseInside_) {
                mouseInside_ = true;
                // TrackMouseEvent must be armed again after each leave; mouseInside_ makes that
                // happen once per entry.
                TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, Handle(), 0};
                TrackMouseEvent(&t);
                if (flat_) Invalidate();
            }
            break;
        case WM_MOUSELEAVE:
            mouseInside_ = false;
            if (flat_) Invalidate();
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Invalidate();
            break;
        case WM_GETDLGCODE:
            // DLGC_BUTTON makes dialog navigation treat the control as a button.
            m.Result = DLGC_BUTTON;
            return;
        case WM_KEYUP:
            if (m.WParam == VK_SPACE) {
                // Space acts as a click at the right edge, inside the arrow zone, so it opens the
                // palette instead of cycling.
                ClickAt(Width());
                return;
            }
            break;
        default: break;
    }
    TCustomControl::WndProc(m);
}

// Draws the button: its frame, the focus rectangle, the colour swatch, the etched line and the
// arrow.
void TOrvikColorButton::Paint() {
    TCanvas& c = Canvas();
    HDC dc = c.Handle();
    RECT r = ClientRect();
    // An open palette keeps the button drawn pressed.
    bool pressed = held_ || paletteShown_;
    POINT cursor{};
    GetCursorPos(&cursor);
    ::ScreenToClient(Handle(), &cursor);
    // Hover is read from the cursor here, not from mouseInside_, so a repaint shows where the
    // cursor really is.
    bool over = PtInRect(&r, cursor) != 0;
    // Pressed: a one-pixel frame and a shadowed rectangle, each taking one pixel off every edge.
    if (pressed) {
        c.Brush().SetColor(clWindowFrame);
        c.FrameRect(r);
        InflateRect(&r, -1, -1);
        c.Pen().SetColor(clBtnShadow);
        c.Brush().SetColor(clBtnFace);
        c.Rectangle(r);
        InflateRect(&r, -1, -1);
    } else if (flat_ && over) {
        c.Brush().SetColor(clBtnFace);
        c.FillRect(r);
        c.Pen().SetColor(clBtnHighlight);
        c.MoveTo(r.left, r.bottom - 1);
        c.LineTo(r.left, r.top);
        c.LineTo(r.right - 1, r.top);
        c.Pen().SetColor(clBtnShadow);
        c.LineTo(r.right - 1, r.bottom - 1);
        c.LineTo(r.left, r.bottom - 1);
        InflateRect(&r, -1, -1);
    } else {
        // DFCS_ADJUSTRECT shrinks r to the face inside the frame, so in all three styles the steps
        // below start inside the frame.
        UINT state = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
        if (!Enabled()) state |= DFCS_INACTIVE;
        if (flat_) state |= DFCS_FLAT;
        DrawFrameControl(dc, &r, DFC_BUTTON, state);
    }
    // The contents shift one pixel down and right while pressed.
    if (pressed) OffsetRect(&r, 1, 1);
    InflateRect(&r, -3, -3);
    if (GetFocus() == Handle()) DrawFocusRect(dc, &r);
    InflateRect(&r, -1, -1);
    InflateRect(&r, -2, -1);
    RECT swatch = r;
    // Ten pixels at the right are kept for the etched line and the arrow.
    swatch.right -= 10;
    c.Pen().SetColor(clWindowFrame);
    if (Enabled()) {
        c.Brush().SetColor(color_);
        c.Rectangle(swatch);
    } else {
        // Disabled: only an outline in the frame colour, filled with a pattern brush drawn in the
        // button-face and highlight colours.
        c.Brush().SetColor(clWindowFrame);
        c.FrameRect(swatch);
        // An 8 x 8 dither inside the outline.
        static const WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
        HBRUSH brush = CreatePatternBrush(pattern);
        RECT inner = swatch;
        InflateRect(&inner, -1, -1);
        SetTextColor(dc, ColorToRGB(clBtnFace));
        SetBkColor(dc, ColorToRGB(clBtnHighlight));
        FillRect(dc, &inner, brush);
        // Both GDI objects are freed at the end of each paint.
        DeleteObject(brush);
        DeleteObject(pattern);
    }
    c.Pen().SetColor(clBtnShadow);
    // A shadow line and a highlight line side by side, 3 and 4 pixels right of the swatch, make an
    // etched separator.
    c.MoveTo(swatch.right + 3, r.top);
    c.LineTo(swatch.right + 3, r.bottom);
    c.Pen().SetColor(clBtnHighlight);
    c.MoveTo(swatch.right + 4, r.top);
    c.LineTo(swatch.right + 4, r.bottom);
    // The arrow bitmap, centred beside the line.
    HBITMAP arrow = Enabled() ? arrow_.Get() : arrowDisabled_.Get();
    BITMAP info{};
    // No arrow is drawn when its bitmap failed to load.
    if (arrow && GetObjectW(arrow, sizeof info, &info))
        DrawTransparent(dc, swatch.right + 5, r.top + (r.bottom - r.top - std::abs(info.bmHeight)) / 2, arrow, kArrowBackground);
}
