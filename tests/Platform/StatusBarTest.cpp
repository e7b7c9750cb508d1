// The status bar's panels on a real window.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "GuiTestSupport.h"
#include "Platform/ComCtrls.h"
#include "Platform/SysUtils.h"

namespace {

struct StatusBarTest : testing::Test {
    std::unique_ptr<TForm> form = MakeForm(600, 200);
    TStatusBar* bar = new TStatusBar(form.get());
    void SetUp() override { bar->SetParent(form.get()); }

    // With no array passed, SB_GETPARTS returns only the count.
    int Parts() { return static_cast<int>(SendMessageW(bar->Handle(), SB_GETPARTS, 0, 0)); }
    std::vector<int> Edges() {
        // Sized from the count first, then filled by a second request for that many right edges.
        std::vector<int> edges(static_cast<size_t>(Parts()));
        SendMessageW(bar->Handle(), SB_GETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
        return edges;
    }
    std::string PartText(int i) {
        wchar_t buffer[256] = {};
        SendMessageW(bar->Handle(), SB_GETTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        return WideToUtf8(buffer);
    }
};

TEST_F(StatusBarTest, PanelsSetBeforeTheWindowAppearWithTheirWidthsAndTexts) {
    for (int w : {200, 250, 100}) bar->Panels().Add()->SetWidth(w);
    bar->Panels()[1]->SetText("picture.jpg");
    form->Show();
    // Edges are cumulative right edges: 200, then 200 + 250 = 450, and −1 for the last panel.
    EXPECT_EQ(Edges(), (std::vector<int>{200, 450, -1}));  // the last panel reaches the edge
    EXPECT_EQ(PartText(1), "picture.jpg");
    EXPECT_EQ(bar->Align(), alBottom);
    EXPECT_EQ(bar->Top() + bar->Height(), form->ClientHeight());
}

TEST_F(StatusBarTest, PanelsComeAndGoWhileTheWindowRuns) {
    form->Show();
    // With no panels the control still reports one part.
    EXPECT_EQ(Parts(), 1);
    for (int w : {200, 250, 100}) bar->Panels().Add()->SetWidth(w);
    bar->Panels()[2]->SetText("C:\\Pictures");
    auto* message = bar->Panels().Add();
    message->SetText("3 files copied");
    // The third panel's width of 100 places its edge at 450 + 100 = 550, and the fourth panel, now
    // last, runs to the edge.
    EXPECT_EQ(Edges(), (std::vector<int>{200, 450, 550, -1}));
    EXPECT_EQ(PartText(3), "3 files copied");

    bar->Panels().Delete(3);
    EXPECT_EQ(bar->Panels().Count(), 3);
    EXPECT_EQ(Edges(), (std::vector<int>{200, 450, -1}));
    EXPECT_EQ(PartText(2), "C:\\Pictures");
    // Index 5 is past the three panels that are left, so it raises EListError.
    EXPECT_THROW(bar->Panels().Delete(5), EListError);

    bar->Panels()[0]->SetWidth(120);
    // Changing the first width moves every later edge: 120, then 120 + 250 = 370.
    EXPECT_EQ(Edges(), (std::vector<int>{120, 370, -1}));
    bar->Panels().Clear();
    // Clearing brings the bar back to the single part it has when empty.
    EXPECT_EQ(Parts(), 1);
}

TEST_F(StatusBarTest, SimplePanelShowsOneText) {
    bar->Panels().Add()->SetText("panel");
    bar->SetSimplePanel(true);
    bar->SetSimpleText("Loading");
    form->Show();
    EXPECT_TRUE(SendMessageW(bar->Handle(), SB_ISSIMPLE, 0, 0));
    // Windows reads the simple text back under SB_SIMPLEID; Wine only under index 0.
    EXPECT_TRUE(PartText(SB_SIMPLEID) == "Loading" || PartText(0) == "Loading");
    bar->SetSimplePanel(false);
    EXPECT_FALSE(SendMessageW(bar->Handle(), SB_ISSIMPLE, 0, 0));
}

TEST_F(StatusBarTest, ALargerFontMakesTheBarTaller) {
    form->Show();
    bar->Font().SetSize(14);
    // The bar grows with the font and stays aligned to the bottom of the client area.
    EXPECT_GT(bar->Height(), 19);
    // The control's own window font is the handle of the bar's font.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(bar->Handle(), WM_GETFONT, 0, 0)), bar->Font().Handle());
    EXPECT_EQ(bar->Top() + bar->Height(), form->ClientHeight());
}

TEST_F(StatusBarTest, OwnerDrawnPanelsArePaintedThroughOnDrawPanel) {
    for (int w : {100, 100}) bar->Panels().Add()->SetWidth(w);
    bar->Panels()[1]->SetStyle(TStatusPanelStyle::psOwnerDraw);
    std::vector<int> drawn;
    bar->OnDrawPanel = [&](TStatusBar* sender, TStatusPanel* panel, const RECT& r) {
        EXPECT_EQ(sender, bar);
        EXPECT_GT(r.right, r.left);
        sender->Canvas().FillRect(r);
        drawn.push_back(panel->Index());
    };
    form->Show();
    // RDW_UPDATENOW paints at once, so OnDrawPanel has run before the checks below.
    RedrawWindow(bar->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_FALSE(drawn.empty());
    // Panel 1 is the owner-drawn one, so it is the last panel drawn.
    EXPECT_EQ(drawn.back(), 1);
}

}  // namespace
