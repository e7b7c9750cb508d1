// A read-out of digits and points drawn from a strip of LED (green on black) or LCD (dark on
// grey-green) cell images: "12.34" shows two digits, a point and two digits, side by side from
// the left. A dark read-out shows every digit as an unlit cell. The strips are the program's
// bitmap resources "LEDS" and "LCDS", loaded with the first read-out and freed with the last.
#pragma once

#include <string>

#include "Platform/Controls.h"

class TLEDDisp : public TGraphicControl {
public:
    explicit TLEDDisp(TComponent* owner);
    ~TLEDDisp() override;

    const std::string& Display() const { return display_; }
    void SetDisplay(const std::string& text);
    // Lit (true) or dark: the read-out's own flag, apart from the control's enabled state.
    bool Enabled() const { return lit_; }
    void SetEnabled(bool lit);
    // 0 the LED images, anything else the LCD images.
    int DisplayType() const { return displayType_; }
    void SetDisplayType(int type);

    // The cell a character of the display shows: its x range in the strip.
    struct TCell {
        int left;
        int width;
    };
    static TCell CellOf(char c, bool lit);
    static constexpr int kCellHeight = 32;

    // The module the strips are loaded from (nullptr: the running program); used when the
    // first read-out loads them. A module without them leaves the read-outs blank.
    static void SetResourceModule(HMODULE module);
    // How many read-outs share the strips now (they are loaded while this is above 0).
    static int SharedStripUsers();

protected:
    void Paint() override;

private:
    std::string display_;
    bool lit_ = true;
    int displayType_ = 0;
};
