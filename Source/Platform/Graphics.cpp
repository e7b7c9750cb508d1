#include "Platform/Graphics.h"

#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

COLORREF ColorToRGB(TColor color) {
    if (IsSystemColor(color)) return GetSysColor(SystemColorIndex(color));
    return static_cast<COLORREF>(color) & 0xFFFFFF;
}

int ScreenPixelsPerInch() {
    static const int ppi = [] {
        Gdi::WindowDC screen(nullptr);
        int v = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
        return v > 0 ? v : 96;
    }();
    return ppi;
}

// ---- TFont ------------------------------------------------------------------

TFont::TFont() : height_(-MulDiv(8, ScreenPixelsPerInch(), 72)) {}

TFont::~TFont() {
    if (handle_) DeleteObject(handle_);
}

void TFont::DropHandle() {
    if (handle_) DeleteObject(handle_);
    handle_ = nullptr;
}

void TFont::Modify(const std::function<void()>& change) {
    HFONT old = handle_;
    handle_ = nullptr;
    change();
    if (OnChange) OnChange(this);
    if (old) DeleteObject(old);
}

void TFont::Assign(const TFont& o) {
    if (&o == this || SameAs(o)) return;
    Modify([&] {
        name_ = o.name_;
        height_ = o.height_;
        color_ = o.color_;
        style_ = o.style_;
        charset_ = o.charset_;
        pitch_ = o.pitch_;
    });
}

bool TFont::SameAs(const TFont& o) const {
    return name_ == o.name_ && height_ == o.height_ && color_ == o.color_ && style_ == o.style_ &&
           charset_ == o.charset_ && pitch_ == o.pitch_;
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch != pitch_) Modify([&] { pitch_ = pitch; });
}

void TFont::SetName(const std::string& name) {
    if (name != name_) Modify([&] { name_ = name; });
}

int TFont::Size() const { return -MulDiv(height_, 72, ScreenPixelsPerInch()); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, ScreenPixelsPerInch(), 72)); }

void TFont::SetHeight(int pixels) {
    if (pixels != height_) Modify([&] { height_ = pixels; });
}

void TFont::SetColor(TColor color) {
    // The colour is not part of the handle: keep it.
    if (color == color_) return;
    color_ = color;
    if (OnChange) OnChange(this);
}

void TFont::SetStyle(TFontStyles style) {
    if (style != style_) Modify([&] { style_ = style; });
}

void TFont::SetCharset(unsigned char charset) {
    if (charset != charset_) Modify([&] { charset_ = charset; });
}

HFONT TFont::Handle() {
    if (!handle_) {
        LOGFONTW lf{};
        lf.lfHeight = height_;
        lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (style_ & fsItalic) ? 1 : 0;
        lf.lfUnderline = (style_ & fsUnderline) ? 1 : 0;
        lf.lfStrikeOut = (style_ & fsStrikeOut) ? 1 : 0;
        lf.lfCharSet = charset_;
        lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = DEFAULT_QUALITY;
        lf.lfPitchAndFamily = pitch_ == TFontPitch::fpFixed      ? FIXED_PITCH | FF_MODERN
                              : pitch_ == TFontPitch::fpVariable ? VARIABLE_PITCH
                                                                 : DEFAULT_PITCH;
        std::wstring face = Utf8ToWide(name_);
        lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
        handle_ = CreateFontIndirectW(&lf);
        if (!handle_) throw EOutOfResources("Cannot create the font \"" + name_ + "\"");
    }
    return handle_;
}

// ---- TBrush -----------------------------------------------------------------

TBrush::~TBrush() { DropHandle(); }

void TBrush::DropHandle() {
    if (handle_ && !stock_) DeleteObject(handle_);
    handle_ = nullptr;
    stock_ = false;
}

void TBrush::Assign(const TBrush& o) {
    if (&o == this || (o.color_ == color_ && o.style_ == style_)) return;
    HBRUSH old = handle_;
    bool oldStock = stock_;
    handle_ = nullptr;
    stock_ = false;
    color_ = o.color_;
    style_ = o.style_;
    if (OnChange) OnChange(this);
    if (old && !oldStock) DeleteObject(old);
}

void TBrush::SetColor(TColor color) {
    if (color == color_) return;
    TBrush tmp;
    tmp.color_ = color;
    tmp.style_ = style_ == TBrushStyle::bsClear ? TBrushStyle::bsSolid : style_;
    Assign(tmp);
}

void TBrush::SetStyle(TBrushStyle style) {
    if (style == style_) return;
    TBrush tmp;
    tmp.color_ = color_;
    tmp.style_ = style;
    Assign(tmp);
}

HBRUSH TBrush::Handle() {
    if (!handle_) {
        switch (style_) {
            case TBrushStyle::bsSolid:
                handle_ = CreateSolidBrush(ColorToRGB(color_));
                break;
            case TBrushStyle::bsClear:
                handle_ = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
                stock_ = true;
                break;
            default: {
                static const int hatch[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
                handle_ = CreateHatchBrush(hatch[static_cast<int>(style_) - 2], ColorToRGB(color_));
            }
        }
        if (!handle_) throw EOutOfResources("Cannot create a brush");
    }
    return handle_;
}

// ---- TPen -------------------------------------------------------------------

TPen::~TPen() { DropHandle(); }

void TPen::DropHandle() {
    if (handle_) DeleteObject(handle_);
    handle_ = nullptr;
}

void TPen::Assign(const TPen& o) {
    if (&o == this) return;
    HPEN old = handle_;
    handle_ = nullptr;
    color_ = o.color_;
    width_ = o.width_;
    style_ = o.style_;
    mode_ = o.mode_;
    if (OnChange) OnChange(this);
    if (old) DeleteObject(old);
}

void TPen::SetColor(TColor color) {
    if (color == color_) return;
    TPen tmp;
    tmp.Assign(*this);
    tmp.color_ = color;
    Assign(tmp);
}

void TPen::SetWidth(int width) {
    if (width == width_) return;
    TPen tmp;
    tmp.Assign(*this);
    tmp.width_ = width;
    Assign(tmp);
}

void TPen::SetStyle(TPenStyle style) {
    if (style == style_) return;
    TPen tmp;
    tmp.Assign(*this);
    tmp.style_ = style;
    Assign(tmp);
}

void TPen::SetMode(TPenMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    if (OnChange) OnChange(this);
}

int TPen::Rop2() const {
    switch (mode_) {
        case TPenMode::pmNot: return R2_NOT;
        case TPenMode::pmXor: return R2_XORPEN;
        case TPenMode::pmNotXor: return R2_NOTXORPEN;
        case TPenMode::pmMerge: return R2_MERGEPEN;
        case TPenMode::pmMask: return R2_MASKPEN;
        case TPenMode::pmBlack: return R2_BLACK;
        case TPenMode::pmWhite: return R2_WHITE;
        case TPenMode::pmNop: return R2_NOP;
        default: return R2_COPYPEN;
    }
}

HPEN TPen::Handle() {
    if (!handle_) {
        static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        handle_ = CreatePen(styles[static_cast<int>(style_)], width_, ColorToRGB(color_));
        if (!handle_) throw EOutOfResources("Cannot create a pen");
    }
    return handle_;
}
