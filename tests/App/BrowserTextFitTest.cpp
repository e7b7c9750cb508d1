// The main window's texts fit the places that show them: the report columns, the status panels,
// the toolbar buttons with their captions; and the first row of thumbnails is whole at the top.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "App/BrowserState.h"
#include "App/SettingRoutines.h"
#include "BrowserFixture.h"
#include "Components/TBToolbar.h"
#include "Engine/Preferences.h"
#include "Platform/FitText.h"
#include "support/TestSupport.h"

namespace {

// What the list draws a text as, in its own font.
int ListTextWidth(HWND list, const std::string& text) {
    const std::wstring wide = Utf8ToWide(text);
    return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}

int ColumnWidth(HWND list, int column) {
    return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

}  // namespace

class BrowserTextFitTest : public BrowserFixture {};

// Wider than its heading and every text of its rows (with the cell's margins), and never narrower
// than the window's design width; also for the texts a record brings later (dimensions, depth).
TEST_F(BrowserTextFitTest, ReportColumnsAreWideEnoughForTheirHeadingsAndEveryRow) {
    OpenBrowser();
    W().SetListViewStyle(3);  // Details
    ASSERT_TRUE(WaitChainIdle());
    Pump();
    HWND list = Panes().ListView1->Handle();
    SaveWindowShot(B().Handle(), "browser_report_columns");
    EXPECT_EQ(CutOffControls(B().Handle()), std::vector<std::string>{});
    const int designed[] = {200, 50, 100, 100, 0, 0, 0, 0};
    TListItems& items = Panes().ListView1->Items();
    ASSERT_GT(items.Count(), 10);
    for (int column = 0; column < 8; ++column) {
        const std::string heading = Panes().ListView1->Columns()[column]->Caption();
        std::string widest = heading;
        for (int i = 0; i < items.Count(); ++i) {
            const std::string text = Panes().ListView1->GetItemText(items[i], column);
            if (ListTextWidth(list, text) > ListTextWidth(list, widest)) widest = text;
        }
        const int width = ColumnWidth(list, column);
        EXPECT_GE(width, designed[column]) << heading << ": the design width is the least";
        EXPECT_GE(width, ListTextWidth(list, widest) + 12) << heading << ": \"" << widest << "\" is cut";
    }
}

// A picture that cannot be loaded says so in a panel after the folder's path. The message has the
// room its text needs inside the bar; the path keeps the room its own needs where the window
// is wide enough (in a narrow one it is drawn shortened in what is left).
TEST_F(BrowserTextFitTest, StatusMessageStandsWholeBesideTheFolderPath) {
    OpenBrowser();
    ASSERT_TRUE(WaitChainIdle());
    struct Case {
        int windowWidth;
        bool wholePath;
    };
    for (Case c : {Case{1250, true}, Case{760, false}}) {
        SCOPED_TRACE(c.windowWidth);
        B().SetBounds(0, 0, c.windowWidth, 640);
        SelectOnly("img00.bmp");
        ASSERT_TRUE(WaitChainIdle());
        SelectOnly(BrowseFolders().corrupt);
        ASSERT_TRUE(PumpUntil([&] { return Panel(3) == "Unable to load image"; }));
        ASSERT_TRUE(WaitChainIdle());
        TStatusBar& bar = *Panes().sbBrowser;
        SaveWindowShot(B().Handle(), "browser_status_message_" + std::to_string(c.windowWidth));
        EXPECT_EQ(CutOffControls(B().Handle()), std::vector<std::string>{});
        const int margins = 2 * GetSystemMetrics(SM_CXEDGE) + 2 * 3;
        const RECT message = bar.PanelRect(3);
        EXPECT_GE(message.right - message.left, TextWidth(Panel(3), bar.Font()) + margins);
        EXPECT_LE(message.right, bar.ClientWidth()) << "the message lies inside the bar";
        const RECT path = bar.PanelRect(2);
        if (c.wholePath) EXPECT_GE(path.right - path.left, TextWidth(Panel(2), bar.Font()) + margins) << Panel(2);
        EXPECT_GE(bar.Panels()[2]->Width(), 100) << "the design width is the least";
    }
}

// With captions on, every caption fits inside its button's edges, the views button's too
// through all the styles it steps through.
TEST_F(BrowserTextFitTest, ToolbarButtonsHoldTheirWholeCaptions) {
    OpenBrowser();
    ASSERT_TRUE(WaitChainIdle());
    W().ShowToolbarCaptions();
    Pump();
    auto check = [&](TToolbarButton* b) {
        if (!b->Visible() || b->Caption().empty()) return;
        const int arrow = b->DropdownMenu() && b->DropdownCombo() ? 12 : 0;
        EXPECT_GE(b->Width() - arrow - 2 * 2, TextWidth(b->Caption(), b->Font())) << b->Name() << " \"" << b->Caption() << "\"";
    };
    for (TToolbar* bar : {Bars().tbMain, Bars().tbImage, Bars().tbSorter})
        for (int i = 0; i < bar->ControlCount(); ++i)
            if (auto* b = dynamic_cast<TToolbarButton*>(bar->Controls(i))) check(b);
    for (int style = 0; style < browse::kViewStyleCount; ++style) {
        W().SetListViewStyle(style);
        check(Bars().tbViews);
        if (Bars().tbViews->Caption() == "Thumbnails") SaveWindowShot(B().Handle(), "browser_toolbar_captions");
        EXPECT_EQ(CutOffControls(B().Handle()), std::vector<std::string>{});
    }
    ASSERT_TRUE(WaitChainIdle());
}

// A restart in the thumbnail view: the view style and the toolbar captions come from the settings
// after the start folder has filled the list, and the first row of thumbnails still begins at the
// top of the list, whole, however the window is shown.
TEST_F(BrowserTextFitTest, TheFirstRowOfThumbnailsIsWholeAfterARestart) {
    struct Case {
        bool captions, maximised;
    };
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << (c.captions ? "captions" : "no captions") << (c.maximised ? ", maximised" : ""));
        Preferences->Browser().SetListviewView(4);  // Thumbnails
        WriteSetting(Setting::ShowToolbarCaptions, c.captions);
        openMaximised = c.maximised;
        OpenBrowser();
        ASSERT_TRUE(WaitChainIdle());
        Pump();
        HWND list = Panes().ListView1->Handle();
        ASSERT_EQ(GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK, static_cast<LONG>(LVS_ICON));
        ASSERT_EQ(W().ToolbarCaptionsShown(), c.captions);
        SaveWindowShot(B().Handle(), std::string("browser_restart_thumbnails") + (c.captions ? "_captions" : "") +
                                         (c.maximised ? "_maximised" : ""));
        EXPECT_EQ(CutOffControls(B().Handle()), std::vector<std::string>{});
        RECT first{LVIR_BOUNDS};
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
        RECT client{};
        GetClientRect(list, &client);
        EXPECT_GE(first.top, client.top) << "the first row is cut at the top";
        EXPECT_GE(first.left, client.left);
        POINT origin{};
        SendMessageW(list, LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(&origin));
        EXPECT_EQ(origin.y, 0) << "scrolled down from the top";
        B().Hide();
        delete browser;
        browser = nullptr;
        Pump();
    }
}
