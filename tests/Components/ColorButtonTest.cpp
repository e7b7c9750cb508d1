// The colour button and its palette: the colour tables and the palette's geometry as pure
// tables, then the button and the palette driven as real windows.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Components/ColorButton.h"
#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Registry.h"
#include "support/DibSurface.h"
#include "support/TestSupport.h"

using namespace ColorPalette;

namespace {

TEST(ColorPaletteGeometry, HitTestFindsTheCellOrTheOtherSwatchWhereTheyAreDrawn) {
    struct Case {
        int x, y;
        TCellPos want;
    };
    const Case cases[] = {
        {0, 0, {1, 1}},     {17, 17, {1, 1}},   {18, 0, {2, 1}},    {71, 0, {4, 1}},    {0, 89, {1, 5}},
        {71, 89, {4, 5}},   {35, 36, {2, 3}},   {10, 90, kNoCell},  {10, 95, kNoCell},  {-1, 5, kNoCell},
        // The other swatch is drawn at x 53..70, y 96..113: it answers there and only there.
        {53, 96, kOtherCell}, {70, 113, kOtherCell}, {60, 105, kOtherCell},
        {53, 95, kNoCell},  {60, 114, kNoCell}, {60, 116, kNoCell}, {71, 105, kNoCell}, {52, 105, kNoCell},
    };
    for (const Case& c : cases) EXPECT_EQ(HitTest(c.x, c.y), c.want) << c.x << "," << c.y;
    TBox other = CellBox(kOtherCell);
    EXPECT_EQ(other.left, 53);
    EXPECT_EQ(other.top, 96);
    EXPECT_EQ(other.bottom - other.top, 18);
    EXPECT_EQ(other.right - other.left, 18);
    TBox cell = CellBox({3, 2});
    EXPECT_EQ(cell.left, 36);
    EXPECT_EQ(cell.top, 18);
    EXPECT_EQ(kClientHeight, 121);
}

TEST(ColorPaletteGeometry, ArrowKeysWrapColumnsAndCycleRowsThroughTheOtherSwatch) {
    struct Case {
        TCellPos from;
        TArrow key;
        TCellPos want;
    };
    const Case cases[] = {
        {kNoCell, TArrow::Down, {1, 1}}, {kNoCell, TArrow::Left, {1, 1}},
        {{1, 1}, TArrow::Right, {2, 1}}, {{4, 1}, TArrow::Right, {1, 1}}, {{1, 3}, TArrow::Left, {4, 3}},
        {{2, 1}, TArrow::Down, {2, 2}},  {{2, 5}, TArrow::Down, kOtherCell}, {{2, 1}, TArrow::Up, kOtherCell},
        {kOtherCell, TArrow::Down, {1, 1}}, {kOtherCell, TArrow::Up, {1, 5}},
        {kOtherCell, TArrow::Left, kOtherCell}, {kOtherCell, TArrow::Right, kOtherCell},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoveHighlight(c.from, c.key), c.want) << c.from.x << "," << c.from.y << " key " << static_cast<int>(c.key);
}

TEST(ColorArray, CellsAndIndexesShareOneOrderAndRefuseOutsiders) {
    TColorArrayClass a(4, 5);
    a.SetCell(2, 3, 42);
    EXPECT_EQ(a.Item(2 + 2 * 4), 42);
    EXPECT_EQ(a.IndexOf(42), 10);
    EXPECT_EQ(a.IndexOf(43), 0);
    for (auto bad : {std::pair{0, 1}, {5, 1}, {1, 0}, {1, 6}}) EXPECT_THROW(a.Cell(bad.first, bad.second), EColorArrayIndexError);
    EXPECT_THROW(a.Item(0), EColorArrayIndexError);
    EXPECT_THROW(a.SetItem(21, 0), EColorArrayIndexError);
    try {
        a.Item(21);
    } catch (const EColorArrayIndexError& e) {
        EXPECT_EQ(e.Message(), "Array index out of bounds");
    }
    a.SetXSize(2);
    EXPECT_EQ(a.Count(), 10);
    EXPECT_EQ(DefaultPalette().Cell(2, 5), RGBColor(159, 191, 239));
    EXPECT_EQ(DefaultPalette().Cell(4, 1), RGBColor(127, 127, 127));
    EXPECT_EQ(HintText(RGBColor(255, 0, 7)), "RGB = 255 000 007");
    EXPECT_EQ(CustomColorName(1, 1), "ColorA");
    EXPECT_EQ(CustomColorName(8, 2), "ColorP");
}

// A 16-colour display's solid pens fill the palette down the columns; cells beyond the pens keep
// their colours, and pens beyond the cells are left out.
TEST(ColorArray, DisplayPensFillThePaletteDownTheColumns) {
    struct Case {
        int pens;
        int x, y;
        TColor want;  // pen k is the colour k here
    };
    const Case cases[] = {
        {16, 1, 1, 1}, {16, 1, 5, 5}, {16, 2, 1, 6}, {16, 4, 1, 16},
        {16, 4, 2, RGBColor(127, 127, 0)}, {16, 4, 5, RGBColor(159, 159, 159)},
        {25, 4, 5, 20}, {25, 3, 2, 12}, {0, 1, 1, clWhite},
    };
    for (const Case& c : cases) {
        std::vector<TColor> pens;
        for (int k = 1; k <= c.pens; ++k) pens.push_back(static_cast<TColor>(k));
        TColorArrayClass palette = DefaultPalette();
        PlacePenColors(pens, palette);
        EXPECT_EQ(palette.Cell(c.x, c.y), c.want) << c.pens << " pens, cell " << c.x << "," << c.y;
        EXPECT_EQ(palette.Count(), 20);
    }
}

TEST(ColorArray, CustomColorsTextRoundTripsAndShortTextsChangeOnlyTheFirstCells) {
    TColorArrayClass c(8, 2, clWhite);
    c.SetCell(1, 2, RGBColor(1, 2, 3));
    c.SetCell(8, 2, 0);
    std::string text = CustomColorsToString(c);
    EXPECT_EQ(text.size(), 159u);
    EXPECT_EQ(text.substr(0, 20), "$00FFFFFF,$00030201,");
    TColorArrayClass back(8, 2, 0);
    CustomColorsFromString(text, back);
    EXPECT_EQ(back, c);

    TColorArrayClass partial(8, 2, 5);
    CustomColorsFromString("$00000001,junk,$00000003", partial);
    EXPECT_EQ(partial.Cell(1, 1), 1);
    EXPECT_EQ(partial.Cell(1, 2), clWhite);  // not a number
    EXPECT_EQ(partial.Cell(2, 1), 3);
    EXPECT_EQ(partial.Cell(2, 2), 5);
    EXPECT_EQ(partial.Cell(8, 2), 5);
}

struct ColorButtonTest : testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TOrvikColorButton* button = new TOrvikColorButton(form.get());
    int changes = 0;

    void SetUp() override {
        form->SetName("frmTest");
        form->SetBounds(100, 100, 300, 200);
        button->SetName("cbTest");
        button->SetBounds(20, 20, 45, 22);
        button->SetParent(form.get());
        button->SetCycleColors(true);
        button->OnColorChange = [this](TObject*) { ++changes; };
        form->Show();
        PumpMessages();
    }
    void TearDown() override {
        SetCommonDialogService({});
        if (button->Palette()) button->Palette()->Close();
        PumpMessages();
    }
    // Opens the palette. The tests look at it before the queue runs again: the palette closes
    // when it loses the activation, which a test program beside this one on the same display
    // may take at any time.
    TOrvikColorButtonPalette* OpenPalette() {
        button->ClickAt(button->Width() - 5);
        return button->Palette();
    }
};

TEST_F(ColorButtonTest, CyclingStepsThroughThePaletteThenTheOtherColourThenWhite) {
    button->SetOtherColor(RGBColor(10, 20, 30));
    button->SetColor(RGBColor(159, 159, 159));  // the last cell
    EXPECT_EQ(button->PaletteIndex(), 20);
    changes = 0;
    button->ClickAt(5);
    EXPECT_EQ(button->PaletteIndex(), 0);
    EXPECT_EQ(button->Color(), RGBColor(10, 20, 30));
    button->ClickAt(5);
    EXPECT_EQ(button->PaletteIndex(), 1);
    EXPECT_EQ(button->Color(), clWhite);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(button->Palette(), nullptr);
    button->SetColor(RGBColor(1, 2, 3));
    EXPECT_EQ(button->PaletteIndex(), 0);
}

// Every click lowers the program's topmost windows: a cycling click raises them again when it
// ends, the palette when it closes.
TEST_F(ColorButtonTest, TopmostWindowsAreLoweredForEveryClickAndRaisedWhenItEnds) {
    TForm top(nullptr);
    top.SetFormStyle(TFormStyle::fsStayOnTop);
    top.SetBounds(500, 100, 100, 100);
    top.Show();
    PumpMessages();
    auto topmost = [&] { return (GetWindowLongW(top.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    ASSERT_TRUE(topmost());
    bool topmostWhileCycling = true;
    button->OnColorChange = [&](TObject*) { topmostWhileCycling = topmost(); };
    button->ClickAt(5);
    EXPECT_FALSE(topmostWhileCycling);
    EXPECT_TRUE(topmost());
    EXPECT_TRUE(button->LoweredTopmosts().empty());

    TOrvikColorButtonPalette* p = OpenPalette();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(topmost());
    p->KeyPressed(VK_ESCAPE);
    PumpMessages();
    EXPECT_EQ(button->Palette(), nullptr);
    EXPECT_TRUE(topmost());
}

TEST_F(ColorButtonTest, ThePaletteHighlightsTheCurrentColourOrShowsItInTheOtherSwatch) {
    button->SetColor(RGBColor(0, 127, 0));
    TOrvikColorButtonPalette* p = OpenPalette();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Highlighted(), (TCellPos{2, 3}));
    EXPECT_EQ(p->ClientRect().right, kClientWidth);
    EXPECT_EQ(p->ClientRect().bottom, kClientHeight);
    RECT btn = p->OtherButton()->BoundsRect();
    EXPECT_EQ(btn.left, 1);
    EXPECT_EQ(btn.top, 98);
    SaveWindowShot(form->Handle(), "colorbutton_form");
    SaveWindowShot(p->Handle(), "colorbutton_palette");
    p->KeyPressed(VK_ESCAPE);
    PumpMessages();

    button->SetOtherColor(clBtnFace);
    button->SetColor(RGBColor(1, 2, 3));
    p = OpenPalette();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Highlighted(), kNoCell);
    EXPECT_EQ(p->OtherColor(), RGBColor(1, 2, 3));
    EXPECT_EQ(p->HintAt(40, 20), "RGB = 255 255 000");  // cell (3, 2)
    button->OnGetColorHintText = [](TObject*, TColor, int x, int y, std::string& hint) { hint = std::to_string(x) + "/" + std::to_string(y); };
    EXPECT_EQ(p->HintAt(40, 20), "3/2");
    button->SetShowColorHints(false);
    EXPECT_EQ(p->HintAt(40, 20), "");
}

// While the palette exists the application's hint handler names the colour under the cursor
// over its cells and hands every other control to the program's own handler; closing the
// palette gives the program its handler back.
// Moves the display's one mouse pointer: runs with no other test beside it.
class ColorButtonPointerTest : public ColorButtonTest {};

TEST_F(ColorButtonPointerTest, ThePaletteTakesOverTheApplicationsHintHandlerWhileItExists) {
    struct Restore {  // the program's handler must not outlive this test's locals
        TOrvikColorButton* button;
        ~Restore() {
            if (button->Palette()) button->Palette()->Close();
            PumpMessages();
            Application->OnShowHint = nullptr;
        }
    } restore{button};
    TControl* seen = nullptr;
    Application->OnShowHint = [&](std::string& text, bool&, TControl* control) {
        seen = control;
        text = "program";
    };
    TOrvikColorButtonPalette* p = OpenPalette();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(Application->OnShowHint);
    std::string text = "pane";
    bool canShow = true;
    // The handler reads the real cursor. Nothing else on the display should move it while this
    // runs; still, a call during which it did not stay where it was put is made again.
    auto hintWithCursorAt = [&](POINT client) {
        ::ClientToScreen(p->Pane()->Handle(), &client);
        const DWORD deadline = GetTickCount() + 10000;
        for (;;) {
            SetCursorPos(client.x, client.y);
            POINT before{}, after{};
            GetCursorPos(&before);
            Application->OnShowHint(text, canShow, p->Pane());
            GetCursorPos(&after);
            const bool stayed = before.x == client.x && before.y == client.y && after.x == client.x && after.y == client.y;
            if (stayed || GetTickCount() > deadline) return;
            text = "pane";
            canShow = true;
        }
    };
    hintWithCursorAt(POINT{40, 20});  // cell (3, 2)
    EXPECT_EQ(text, "RGB = 255 255 000");
    EXPECT_TRUE(canShow);
    EXPECT_EQ(seen, nullptr);
    hintWithCursorAt(POINT{40, 91});  // between the cells and the etched line
    EXPECT_FALSE(canShow);
    text.clear();
    Application->OnShowHint(text, canShow, p->OtherButton());
    EXPECT_EQ(seen, p->OtherButton());
    EXPECT_EQ(text, "program");

    p->KeyPressed(VK_ESCAPE);
    PumpMessages();
    ASSERT_EQ(button->Palette(), nullptr);
    seen = nullptr;
    Application->OnShowHint(text, canShow, button);
    EXPECT_EQ(seen, button);
}

// The arrow comes from the program's bitmaps: black, or gray when the button is disabled, a
// triangle 5, 3 and 1 pixels wide right of the etched line, its olive background left out.
TEST_F(ColorButtonTest, TheArrowIsTheResourceBitmapDrawnWithoutItsBackground) {
    for (auto [name, ink] : {std::pair{L"ORVIK_ARROW_BMP", RGB(0, 0, 0)}, {L"ORVIK_ARROW_DISABLED_BMP", RGB(128, 128, 128)}}) {
        HBITMAP arrow = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ASSERT_NE(arrow, nullptr);
        DibSurface bits(7, 5);
        HDC source = CreateCompatibleDC(bits.dc());
        HGDIOBJ old = SelectObject(source, arrow);
        BitBlt(bits.dc(), 0, 0, 7, 5, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        DeleteObject(arrow);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                bool inTriangle = y >= 1 && y <= 3 && x >= y && x <= 6 - y;
                EXPECT_EQ(bits.At(x, y), inTriangle ? ink : RGB(128, 128, 0)) << x << "," << y;
            }
    }
    const int w = button->Width();
    for (bool enabled : {true, false}) {
        button->SetEnabled(enabled);
        PumpMessages();
        const COLORREF ink = enabled ? RGB(0, 0, 0) : RGB(128, 128, 128);
        DibSurface shot = DibSurface::PrintedClient(button->Handle());
        std::vector<POINT> found;
        for (int y = 3; y < shot.Height() - 3; ++y)
            for (int x = w - 13; x <= w - 7; ++x)
                if (shot.At(x, y) == ink) found.push_back({x, y});
        ASSERT_EQ(found.size(), 9u) << (enabled ? "enabled" : "disabled");
        const POINT top = found.front();  // the left end of the widest row
        std::vector<POINT> want;
        for (int row = 0; row < 3; ++row)
            for (int i = row; i < 5 - row; ++i) want.push_back({top.x + i, top.y + row});
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(found[i].x, want[i].x) << i;
            EXPECT_EQ(found[i].y, want[i].y) << i;
        }
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = 0; x < shot.Width(); ++x) ASSERT_NE(shot.At(x, y), RGB(128, 128, 0)) << x << "," << y;
    }
}

TEST_F(ColorButtonTest, ChoosingACellOrTheKeyboardSetsTheColourAndCloses) {
    TOrvikColorButtonPalette* p = OpenPalette();
    ASSERT_NE(p, nullptr);
    // A click on a cell of the real window.
    SendMessageW(p->Pane()->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(18 * 3 + 4, 18 * 1 + 4));
    PumpMessages();
    EXPECT_EQ(button->Palette(), nullptr);
    EXPECT_EQ(button->Color(), RGBColor(127, 127, 0));
    EXPECT_EQ(button->PaletteIndex(), 8);

    p = OpenPalette();
    ASSERT_NE(p, nullptr);
    p->KeyPressed(VK_DOWN);
    p->KeyPressed(VK_LEFT);
    EXPECT_EQ(p->Highlighted(), (TCellPos{3, 3}));
    p->KeyPressed(VK_RETURN);
    PumpMessages();
    EXPECT_EQ(button->Palette(), nullptr);
    EXPECT_EQ(button->Color(), RGBColor(0, 255, 255));
}

TEST_F(ColorButtonTest, TheOtherSwatchAnswersClicksWhereItIsPainted) {
    button->SetOtherColor(RGBColor(1, 2, 3));
    button->SetColor(RGBColor(255, 255, 255));  // cell (1, 1)
    TOrvikColorButtonPalette* p = OpenPalette();
    ASSERT_NE(p, nullptr);
    DibSurface shot = DibSurface::PrintedClient(p->Pane()->Handle());
    const TBox box = CellBox(kOtherCell, p->Pane()->Width());
    // Its colour fills the square inside the frames; nothing of it below or above.
    EXPECT_EQ(shot.At(box.left + 8, box.top + 4), RGB(1, 2, 3));
    EXPECT_EQ(shot.At(box.left + 8, box.bottom - 5), RGB(1, 2, 3));
    for (int y : {box.top - 1, box.bottom}) EXPECT_NE(shot.At(box.left + 8, y), RGB(1, 2, 3)) << y;
    // A click just below the square picks nothing (the palette closes, the colour stays) ...
    SendMessageW(p->Pane()->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(box.left + 8, box.bottom + 1));
    PumpMessages();
    EXPECT_EQ(button->Palette(), nullptr);
    EXPECT_EQ(button->PaletteIndex(), 1);
    // ... one on its top row picks the other colour.
    p = OpenPalette();
    ASSERT_NE(p, nullptr);
    SendMessageW(p->Pane()->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(box.left + 8, box.top));
    PumpMessages();
    EXPECT_EQ(button->Palette(), nullptr);
    EXPECT_EQ(button->PaletteIndex(), 0);
    EXPECT_EQ(button->Color(), RGBColor(1, 2, 3));
}

TEST_F(ColorButtonTest, OtherTakesTheDialogsColourAndCustomColoursAndCancelKeepsThePaletteOpen) {
    std::optional<bool> answer = false;
    SetCommonDialogService([&](TCommonDialog& d) -> std::optional<bool> {
        auto& dialog = dynamic_cast<TColorDialog&>(d);
        EXPECT_TRUE(dialog.Options & cdFullOpen);
        dialog.Color = RGBColor(9, 8, 7);
        dialog.CustomColors[1] = RGBColor(1, 1, 1);  // (2, 1)
        return answer;
    });
    TOrvikColorButtonPalette* p = OpenPalette();
    ASSERT_NE(p, nullptr);
    p->OtherButton()->Click();
    EXPECT_EQ(button->Palette(), p);
    answer = true;
    p->OtherButton()->Click();
    PumpMessages();
    EXPECT_EQ(button->Palette(), nullptr);
    EXPECT_EQ(button->Color(), RGBColor(9, 8, 7));
    EXPECT_EQ(button->OtherColor(), RGBColor(9, 8, 7));
    EXPECT_EQ(button->PaletteIndex(), 0);
    EXPECT_EQ(button->CustomColors().Cell(2, 1), RGBColor(1, 1, 1));
}

TEST_F(ColorButtonTest, ThePaletteStaysOnTheWorkArea) {
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    form->SetBounds(work.right - 60, work.bottom - 60, 60, 60);
    button->SetBounds(0, 0, 45, 22);
    PumpMessages();
    TOrvikColorButtonPalette* p = OpenPalette();
    ASSERT_NE(p, nullptr);
    RECT r;
    GetWindowRect(p->Handle(), &r);
    POINT buttonTop{0, 0};
    ClientToScreen(button->Handle(), &buttonTop);
    EXPECT_EQ(r.left, work.right - kRightMargin);
    EXPECT_EQ(r.top, buttonTop.y - kClientHeight);
}

TEST_F(ColorButtonTest, CustomColoursSurviveInTheRegistryUnderParentAndName) {
    // A key of its own, outside the program's: an end-to-end test beside this one checks that
    // "/Unreg" leaves no key of the program's maker.
    const std::string key = "Software\\GlimmoraColorButtonTest\\ColorButton";
    EXPECT_EQ(button->GetCustomColorsValueName(), "frmTest.cbTest");
    button->SetCustomColorsKey(key);
    button->CustomColors().SetCell(3, 2, RGBColor(4, 5, 6));
    button->SaveCustomColors();
    {
        TOrvikColorButton other(nullptr);
        other.SetName("cbTest");
        other.SetParent(form.get());
        other.SetCustomColorsKey(key);
        other.LoadCustomColors();
        EXPECT_EQ(other.CustomColors(), button->CustomColors());
        other.SetCustomColorsKey("");
    }
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    reg.DeleteKey("Software\\GlimmoraColorButtonTest");
    button->SetCustomColorsKey("");
}

}  // namespace
