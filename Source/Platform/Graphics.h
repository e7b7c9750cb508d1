// Graphics objects over GDI: fonts, brushes and pens with handles made on demand, a canvas over
// a device context and a DIB-section bitmap.
#pragma once

#include <windows.h>
// The canvas has TextOut and DrawText methods; the program calls the W functions by name.
#undef TextOut
#undef DrawText

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/Classes.h"
#include "Platform/Colors.h"

// The RGB value of a colour, resolving system colours.
COLORREF ColorToRGB(TColor color);

// Pixels per logical inch of the screen (read once).
int ScreenPixelsPerInch();

// Base of fonts, brushes and pens: a handle made on demand and replaced on every change; the
// owner hears of changes through OnChange. The old handle is deleted only after OnChange ran,
// so a window that still uses it can switch to the new one first.
class TGraphicsObject : public TObject {
public:
    std::function<void(TGraphicsObject* sender)> OnChange;
};

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
// The pitch asked of the font mapper; fixed pitch finds a fixed-pitch face when the named one is
// missing.
enum class TFontPitch : unsigned char { fpDefault, fpVariable, fpFixed };

class TFont : public TGraphicsObject {
public:
    TFont();
    ~TFont() override;

    void Assign(const TFont& other);
    bool SameAs(const TFont& other) const;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    // Size in points; Height in pixels (negative: character height without leading).
    int Size() const;
    void SetSize(int points);
    int Height() const { return height_; }
    void SetHeight(int pixels);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    unsigned char Charset() const { return charset_; }
    void SetCharset(unsigned char charset);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);

    HFONT Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }

private:
    void DropHandle();
    void Modify(const std::function<void()>& change);

    std::string name_ = "MS Sans Serif";
    int height_;
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
    unsigned char charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = TFontPitch::fpDefault;
    HFONT handle_ = nullptr;
};

enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
public:
    ~TBrush() override;
    void Assign(const TBrush& other);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style);

    HBRUSH Handle();

private:
    void DropHandle();
    TColor color_ = clWhite;
    TBrushStyle style_ = TBrushStyle::bsSolid;
    HBRUSH handle_ = nullptr;
    bool stock_ = false;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum class TPenMode { pmCopy, pmNot, pmXor, pmNotXor, pmMerge, pmMask, pmBlack, pmWhite, pmNop };

class TPen : public TGraphicsObject {
public:
    ~TPen() override;
    void Assign(const TPen& other);

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int Width() const { return width_; }
    void SetWidth(int width);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode mode);
    int Rop2() const;  // the R2_* raster operation of Mode

    HPEN Handle();

private:
    void DropHandle();
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = TPenStyle::psSolid;
    TPenMode mode_ = TPenMode::pmCopy;
    HPEN handle_ = nullptr;
};

class TBitmap;

// Drawing on a device context. Each operation selects the canvas's font, brush or pen for its
// own span and restores the previous object afterwards, so the DC is left as it was found.
// A canvas either gets its DC from outside (SetHandle) or makes one on demand (CreateHandle).
class TCanvas : public TObject {
public:
    TCanvas();
    ~TCanvas() override;

    HDC Handle();
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return dc_ != nullptr; }

    TFont& Font() { return font_; }
    TBrush& Brush() { return brush_; }
    TPen& Pen() { return pen_; }

    void FillRect(const RECT& r);
    void FrameRect(const RECT& r);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const RECT& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    POINT PenPos() const { return penPos_; }
    void TextOut(int x, int y, const std::string& text);
    void TextRect(const RECT& clip, int x, int y, const std::string& text);
    // DrawTextW with DT_* flags in the canvas's font; returns the height drawn.
    int DrawText(const std::string& text, RECT& r, unsigned flags);
    SIZE TextExtent(const std::string& text);
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor color);
    void Draw(int x, int y, TBitmap& bitmap);
    void StretchDraw(const RECT& r, TBitmap& bitmap);
    void CopyRect(const RECT& dest, TCanvas& source, const RECT& sourceRect);

    // For drawing from more than one thread (bitmaps shared with loader threads).
    void Lock();
    void Unlock();
    bool TryLock();
    int LockCount() const { return lockCount_; }

protected:
    virtual void CreateHandle() {}
    void RequireHandle();

private:
    HDC dc_ = nullptr;
    TFont font_;
    TBrush brush_;
    TPen pen_;
    POINT penPos_{0, 0};
    std::recursive_mutex lock_;
    int lockCount_ = 0;
};

// Locks a canvas for a scope.
class TCanvasLock {
public:
    explicit TCanvasLock(TCanvas& c) : c_(c) { c_.Lock(); }
    ~TCanvasLock() { c_.Unlock(); }
    TCanvasLock(const TCanvasLock&) = delete;
    TCanvasLock& operator=(const TCanvasLock&) = delete;

private:
    TCanvas& c_;
};

// Lends a canvas a device context for a scope (a paint or an owner draw): locks it, binds the
// DC with the given font and brush colour, and unbinds it again on every exit.
class TCanvasDC {
public:
    TCanvasDC(TCanvas& c, HDC dc, const TFont& font, TColor brushColor) : c_(c), lock_(c) {
        c_.SetHandle(dc);
        c_.Font().Assign(font);
        c_.Brush().SetColor(brushColor);
    }
    ~TCanvasDC() { c_.SetHandle(nullptr); }
    TCanvasDC(const TCanvasDC&) = delete;
    TCanvasDC& operator=(const TCanvasDC&) = delete;

private:
    TCanvas& c_;
    TCanvasLock lock_;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// A bottom-up DIB section of 24 or 32 bits per pixel (pfDevice is kept as 32 bits) with a canvas
// on a memory DC made on demand.
class TBitmap : public TObject {
public:
    TBitmap();
    ~TBitmap() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int w) { SetSize(w, height_); }
    void SetHeight(int h) { SetSize(width_, h); }
    // Keeps the part of the picture that still fits; new area is white.
    void SetSize(int width, int height);
    bool Empty() const { return width_ <= 0 || height_ <= 0; }

    TPixelFormat PixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat format);
    int BitsPerPixel() const { return format_ == pf24bit ? 24 : 32; }
    int BytesPerLine() const;

    TCanvas& Canvas();
    HBITMAP Handle() const { return bitmap_; }
    // Row y (0 = top) of the pixels, after flushing pending GDI drawing.
    void* ScanLine(int y);

    void Assign(const TBitmap& other);
    // Copies a bitmap handle's picture (the handle stays the caller's).
    void AssignHandle(HBITMAP source);
    // A BITMAP resource of the module, converted to this bitmap's pixel format.
    void LoadFromResourceName(HINSTANCE module, const std::string& name);
    void LoadFromResourceID(HINSTANCE module, int id);
    // The memory DC holding the picture (for BitBlt sources); valid until the next resize.
    HDC DC();

    TNotifyEvent OnChange;

private:
    class TBitmapCanvas;
    void Recreate(int width, int height, TPixelFormat format, bool keepPicture);
    void LoadFromResource(HINSTANCE module, const wchar_t* name, const std::string& shown);
    void FreeDC();
    void Changed();

    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = pfDevice;
    HBITMAP bitmap_ = nullptr;
    void* bits_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    std::unique_ptr<TCanvas> canvas_;
};
