// The LED read-out: cells copied side by side from the program's LED and LCD strips. This test
// program carries the strips as resources of its own, as the program does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Components/LEDDisp.h"
#include "Platform/Application.h"
#include "Platform/ExtCtrls.h"
#include "support/DibSurface.h"

namespace {

constexpr int kWidth = 100;

// A pixel as 0xRRGGBB, in a strip or in what the read-out painted.
uint32_t At(TBitmap& b, int x, int y) { return static_cast<uint32_t*>(b.ScanLine(y))[x] & 0xFFFFFFu; }
uint32_t At(const DibSurface& s, int x, int y) {
    const COLORREF c = s.At(x, y);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

struct LEDDispTest : testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TPanel* panel = new TPanel(form.get());
    TLEDDisp* led = new TLEDDisp(form.get());
    TBitmap leds, lcds;

    void SetUp() override {
        form->SetBounds(100, 100, 200, 120);
        panel->SetBevelOuter(bvNone);
        panel->SetAlign(alClient);
        panel->SetColor(clFuchsia);  // a colour no cell holds
        panel->SetParent(form.get());
        led->SetBounds(0, 0, kWidth, 32);
        led->SetParent(panel);
        leds.LoadFromResourceName(GetModuleHandleW(nullptr), "LEDS");
        lcds.LoadFromResourceName(GetModuleHandleW(nullptr), "LCDS");
    }

    // The read-out as its parent paints it, off screen.
    DibSurface Painted() { return DibSurface::PrintedClient(panel->Handle()); }
};

TEST_F(LEDDispTest, TheStripsHoldDistinctCells) {
    ASSERT_EQ(leds.Width(), 188);
    ASSERT_EQ(leds.Height(), 32);
    ASSERT_EQ(lcds.Width(), 188);
    auto differ = [](TBitmap& b, int x1, int x2, int width) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < width; ++x)
                if (At(b, x1 + x, y) != At(b, x2 + x, y)) return true;
        return false;
    };
    for (TBitmap* strip : {&leds, &lcds}) {
        for (int d = 0; d < 10; ++d) {
            EXPECT_TRUE(differ(*strip, 16 * d, 160, 16)) << d;
            for (int e = d + 1; e < 10; ++e) EXPECT_TRUE(differ(*strip, 16 * d, 16 * e, 16)) << d << e;
        }
        EXPECT_TRUE(differ(*strip, 177, 183, 4));
    }
}

// Each character takes its cell from the strip: lit digits their own, a lit or dark point its
// own, everything else (and every digit of a dark read-out) the blank cell. Nothing is drawn past
// the last cell.
TEST_F(LEDDispTest, PaintsTheCellsOfItsCharactersSideBySide) {
    struct Cell {
        int left, width;
    };
    struct Case {
        const char* display;
        bool lit;
        int type;
        std::vector<Cell> cells;
    };
    const Cell blank{160, 16}, litPoint{177, 4}, darkPoint{183, 4};
    auto digit = [](int d) { return Cell{16 * d, 16}; };
    const Case cases[] = {
        {"00.00", false, 0, {blank, blank, darkPoint, blank, blank}},
        {"00.00", true, 0, {digit(0), digit(0), litPoint, digit(0), digit(0)}},
        {"12.34", true, 1, {digit(1), digit(2), litPoint, digit(3), digit(4)}},
        {"56789", true, 0, {digit(5), digit(6), digit(7), digit(8), digit(9)}},
        {"7-9", true, 7, {digit(7), blank, digit(9)}},
        {"7-9.", false, 1, {blank, blank, blank, darkPoint}},
        {"", true, 0, {}},
    };
    for (const Case& c : cases) {
        led->SetDisplay(c.display);
        led->SetEnabled(c.lit);
        led->SetDisplayType(c.type);
        TBitmap& strip = c.type == 0 ? leds : lcds;
        auto shot = Painted();
        int x = 0, mismatches = 0;
        for (const Cell& cell : c.cells) {
            for (int dx = 0; dx < cell.width; ++dx)
                for (int y = 0; y < 32; ++y)
                    if (At(shot, x + dx, y) != At(strip, cell.left + dx, y)) ++mismatches;
            x += cell.width;
        }
        EXPECT_EQ(mismatches, 0) << c.display << " lit " << c.lit << " type " << c.type;
        for (int rest = x; rest < kWidth; ++rest)
            EXPECT_EQ(At(shot, rest, 16), static_cast<uint32_t>(0xFF00FF)) << c.display << " at " << rest;
        if (std::string(c.display) == "00.00") {
            EXPECT_EQ(x, 68);
        }
    }
}

// The artwork itself: a lit LED glows bright green on black, a dark one has nothing bright; a
// lit LCD has dark segments on its grey-green, a dark one none.
TEST_F(LEDDispTest, LitDigitsStandOutAndDarkOnesDoNot) {
    auto count = [](const DibSurface& b, int width, bool (*test)(int r, int g, int bl)) {
        int n = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < width; ++x) {
                uint32_t p = At(b, x, y);
                if (test(static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF))) ++n;
            }
        return n;
    };
    auto brightGreen = [](int r, int g, int b) { return g > 200 && g > r + 40 && g > b + 40; };
    auto nearBlack = [](int r, int g, int b) { return r < 0x50 && g < 0x50 && b < 0x50; };
    led->SetDisplay("00.00");
    for (int type : {0, 1}) {
        led->SetDisplayType(type);
        auto test = type == 0 ? +brightGreen : +nearBlack;
        led->SetEnabled(true);
        auto lit = Painted();
        led->SetEnabled(false);
        auto dark = Painted();
        EXPECT_GT(count(lit, 68, test), 4 * 40) << type;  // the segments of four zeros, and a point
        EXPECT_EQ(count(dark, 68, test), 0) << type;
    }
    // The LED background is black.
    led->SetEnabled(true);
    led->SetDisplayType(0);
    EXPECT_EQ(At(Painted(), 0, 0), 0u);
}

// Setting a property to a new value repaints the read-out; the same value leaves it alone.
TEST_F(LEDDispTest, ANewValueRepaints) {
    form->Show();
    struct Case {
        const char* what;
        std::function<void()> change, same;
    };
    const Case cases[] = {
        {"display", [&] { led->SetDisplay("12"); }, [&] { led->SetDisplay("12"); }},
        {"lit", [&] { led->SetEnabled(!led->Enabled()); }, [&] { led->SetEnabled(led->Enabled()); }},
        {"type", [&] { led->SetDisplayType(3); }, [&] { led->SetDisplayType(3); }},
    };
    for (const Case& c : cases) {
        UpdateWindow(panel->Handle());
        RECT r{};
        ASSERT_FALSE(GetUpdateRect(panel->Handle(), &r, FALSE));
        c.change();
        ASSERT_TRUE(GetUpdateRect(panel->Handle(), &r, FALSE)) << c.what;
        EXPECT_EQ(r.left, 0) << c.what;
        EXPECT_EQ(r.right, kWidth) << c.what;
        UpdateWindow(panel->Handle());
        c.same();
        EXPECT_FALSE(GetUpdateRect(panel->Handle(), &r, FALSE)) << c.what;
    }
}

TEST_F(LEDDispTest, ItsLitFlagIsItsOwn) {
    led->SetEnabled(false);
    EXPECT_FALSE(led->Enabled());
    EXPECT_TRUE(static_cast<TControl*>(led)->Enabled());
    static_cast<TControl*>(led)->SetEnabled(false);
    led->SetEnabled(true);
    EXPECT_TRUE(led->Enabled());
    EXPECT_FALSE(static_cast<TControl*>(led)->Enabled());
}

// The strips are loaded with the first read-out and freed with the last; a module without them
// leaves read-outs blank instead of failing.
TEST_F(LEDDispTest, TheStripsAreSharedAndLoadedAgainAfterTheLastReadOutWent) {
    ASSERT_EQ(TLEDDisp::SharedStripUsers(), 1);
    auto* second = new TLEDDisp(form.get());
    EXPECT_EQ(TLEDDisp::SharedStripUsers(), 2);
    delete second;
    delete led;
    EXPECT_EQ(TLEDDisp::SharedStripUsers(), 0);

    TLEDDisp::SetResourceModule(GetModuleHandleW(L"kernel32.dll"));
    led = new TLEDDisp(form.get());
    led->SetBounds(0, 0, kWidth, 32);
    led->SetParent(panel);
    led->SetDisplay("88");
    EXPECT_EQ(At(Painted(), 8, 16), static_cast<uint32_t>(0xFF00FF));
    delete led;
    TLEDDisp::SetResourceModule(nullptr);

    led = new TLEDDisp(form.get());
    led->SetBounds(0, 0, kWidth, 32);
    led->SetParent(panel);
    led->SetDisplay("88");
    auto shot = Painted();
    for (int y = 0; y < 32; ++y) ASSERT_EQ(At(shot, 8, y), At(leds, 128 + 8, y)) << y;
}

// For looking at: a lit LED and LCD read-out. Run with --gtest_also_run_disabled_tests and
// GLIMMORA_SHOWCASE_SECONDS set, and take a screenshot.
TEST(LEDDispShowcase, DISABLED_LitReadOuts) {
    TForm form(nullptr);
    form.SetCaption("CD Player");
    form.SetBounds(40, 40, 300, 170);
    const struct {
        const char* text;
        bool lit;
        int type;
        int x, y;
    } shown[] = {{"07", true, 0, 10, 10},  {"03.42", true, 0, 60, 10}, {"07", true, 1, 10, 50},
                 {"03.42", true, 1, 60, 50}, {"00", false, 0, 10, 90}, {"00.00", false, 1, 60, 90}};
    for (const auto& s : shown) {
        auto* l = new TLEDDisp(&form);
        l->SetBounds(s.x, s.y, 68, 32);
        l->SetDisplay(s.text);
        l->SetEnabled(s.lit);
        l->SetDisplayType(s.type);
        l->SetParent(&form);
    }
    form.Show();
    const char* seconds = std::getenv("GLIMMORA_SHOWCASE_SECONDS");
    DWORD until = GetTickCount() + 1000u * static_cast<DWORD>(seconds ? atoi(seconds) : 0);
    while (GetTickCount() < until) {
        Application->ProcessMessages();
        Sleep(20);
    }
}

}  // namespace
