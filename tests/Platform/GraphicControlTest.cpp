// Window-less controls: painted by their parent, handed the mouse over their bounds.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "Platform/ExtCtrls.h"
#include "support/DibSurface.h"

namespace {

// Fills itself with its colour and records what the mouse did to it.
struct Swatch : TGraphicControl {
    std::vector<std::string> log;
    explicit Swatch(TComponent* owner) : TGraphicControl(owner) {
        OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
            log.push_back("down " + IntToStr(x) + "," + IntToStr(y));
        };
        OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
            log.push_back("up " + IntToStr(x) + "," + IntToStr(y));
        };
        OnClick = [this](TObject*) { log.push_back("click"); };
    }
    void Paint() override {
        RECT r = ClientRect();
        Canvas().FillRect(r);
    }
};

struct GraphicControlTest : testing::Test {
    std::unique_ptr<TForm> form = MakeForm(200, 100);
    TPanel* panel = new TPanel(form.get());
    Swatch* red = new Swatch(form.get());
    Swatch* blue = new Swatch(form.get());
    void SetUp() override {
        panel->SetBevelOuter(bvNone);
        panel->SetAlign(alClient);
        panel->SetParent(form.get());
        red->SetColor(clRed);
        red->SetBounds(10, 10, 40, 30);
        red->SetParent(panel);
        blue->SetColor(clBlue);
        blue->SetBounds(30, 20, 40, 30);  // overlaps red, on top of it
        blue->SetParent(panel);
        form->Show();
    }
    void Mouse(UINT msg, int x, int y) {
        SendMessageW(panel->Handle(), msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
    }
};

TEST_F(GraphicControlTest, ParentPaintsThemInZOrderClippedToTheirBounds) {
    // Drawn off screen, so windows of other programs on the display cannot get in the way.
    DibSurface picture = DibSurface::PrintedClient(panel->Handle());
    EXPECT_EQ(picture.At(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(picture.At(35, 25), RGB(0, 0, 255));  // blue lies on top
    EXPECT_EQ(picture.At(69, 49), RGB(0, 0, 255));
    EXPECT_EQ(picture.At(70, 50), ColorToRGB(clBtnFace));
    EXPECT_EQ(picture.At(5, 5), ColorToRGB(clBtnFace));
}

TEST_F(GraphicControlTest, MouseGoesToTheTopmostControlInItsOwnCoordinates) {
    Mouse(WM_LBUTTONDOWN, 35, 25);
    Mouse(WM_LBUTTONUP, 36, 26);
    EXPECT_EQ(blue->log, (std::vector<std::string>{"down 5,5", "up 6,6", "click"}));
    EXPECT_TRUE(red->log.empty());

    // Once pressed, the control keeps the mouse; released outside it, there is no click.
    Mouse(WM_LBUTTONDOWN, 15, 15);
    Mouse(WM_LBUTTONUP, 150, 80);
    EXPECT_EQ(red->log, (std::vector<std::string>{"down 5,5", "up 140,70"}));

    // Hidden or disabled controls let the mouse through to what lies below.
    blue->SetEnabled(false);
    Mouse(WM_LBUTTONDOWN, 35, 25);
    Mouse(WM_LBUTTONUP, 35, 25);
    EXPECT_EQ(red->log.back(), "click");
    EXPECT_EQ(blue->log.size(), 3u);
}

TEST_F(GraphicControlTest, FreeingAControlThatHoldsTheMouseLetsItGo) {
    Mouse(WM_LBUTTONDOWN, 15, 15);
    delete red;
    Mouse(WM_LBUTTONUP, 15, 15);  // reaches the panel, not the freed control
    EXPECT_EQ(panel->ControlCount(), 1);
}

TEST_F(GraphicControlTest, AlignedGraphicControlsTakeTheirShare) {
    red->SetHeight(25);
    red->SetAlign(alTop);
    EXPECT_EQ(red->Left(), 0);
    EXPECT_EQ(red->Top(), 0);
    EXPECT_EQ(red->Width(), panel->ClientWidth());
    EXPECT_EQ(red->Height(), 25);
}

}  // namespace
