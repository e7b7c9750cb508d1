/*
 * Draws a string as a row of cells copied from one of two bitmap strips, which every read-out
 * shares. The first constructor loads both strips and the last destructor frees them, counted in
 * Strips(). Paint picks the strip by display type, maps each character through CellOf to an x
 * range, and blits the cells left to right, moving on by each cell's width. The setters repaint
 * only when the value actually changes.
 */
#include "Components/LEDDisp.h"

#include <memory>

namespace {

// The strips every read-out draws from, with the number of read-outs using them.
struct TSharedStrips {
    int users = 0;
    HMODULE module = nullptr;
    std::unique_ptr<TBitmap> led, lcd;
};

TSharedStrips& Strips() {
    // A function-local static, so the strips and their count live until the program ends, however
    // many read-outs come and go.
    static TSharedStrips strips;
    return strips;
}

std::unique_ptr<TBitmap> LoadStrip(HMODULE module, const char* name) {
    auto strip = std::make_unique<TBitmap>();
    try {
        strip->LoadFromResourceName(module ? module : GetModuleHandleW(nullptr), name);
    } catch (const Exception&) {
        // A program built without the strip shows blank read-outs rather than failing to open
        // the window that holds them.
        strip.reset();
    }
    return strip;
}

// Cells of the strips (all 32 pixels high).
constexpr int kDigitWidth = 16;
constexpr TLEDDisp::TCell kBlank{160, 16};
constexpr TLEDDisp::TCell kLitPoint{177, 4};
constexpr TLEDDisp::TCell kDarkPoint{183, 4};

}  // namespace

TLEDDisp::TLEDDisp(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 64, kCellHeight);
    TSharedStrips& s = Strips();
    // Only the first read-out loads the strips. A module set later takes effect only once the
    // count has dropped back to zero and a new read-out is made.
    if (s.users++ == 0) {
        s.led = LoadStrip(s.module, "LEDS");
        s.lcd = LoadStrip(s.module, "LCDS");
    }
}

TLEDDisp::~TLEDDisp() {
    TSharedStrips& s = Strips();
    if (--s.users == 0) {
        s.led.reset();
        s.lcd.reset();
    }
}

void TLEDDisp::SetResourceModule(HMODULE module) { Strips().module = module; }

int TLEDDisp::SharedStripUsers() { return Strips().users; }

TLEDDisp::TCell TLEDDisp::CellOf(char c, bool lit) {
    // A point is 4 pixels wide against 16 for a digit, so "12.34" spans 16+16+4+16+16 = 68 pixels.
    if (c == '.') return lit ? kLitPoint : kDarkPoint;
    // For a lit '7' the cell starts at 7*16 = 112 and is 16 wide. A dark digit, and any character
    // other than a digit or a point, gets the blank cell at 160.
    if (lit && c >= '0' && c <= '9') return TCell{(c - '0') * kDigitWidth, kDigitWidth};
    return kBlank;
}

void TLEDDisp::SetDisplay(const std::string& text) {
    if (text == display_) return;
    display_ = text;
    Invalidate();
}

void TLEDDisp::SetEnabled(bool lit) {
    if (lit == lit_) return;
    lit_ = lit;
    Invalidate();
}

void TLEDDisp::SetDisplayType(int type) {
    if (type == displayType_) return;
    displayType_ = type;
    Invalidate();
}

void TLEDDisp::Paint() {
    TBitmap* strip = (displayType_ == 0 ? Strips().led : Strips().lcd).get();
    // A strip that failed to load, or empty text, leaves the control undrawn.
    if (!strip || display_.empty()) return;
    HDC dc = Canvas().Handle();
    HDC source = strip->DC();
    int x = 0;
    for (char c : display_) {
        TCell cell = CellOf(c, lit_);
        BitBlt(dc, x, 0, cell.width, kCellHeight, source, cell.left, 0, SRCCOPY);
        x += cell.width;
    }
}
