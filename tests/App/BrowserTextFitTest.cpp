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
    B().SetListViewStyle(3);  // Details
    ASSERT_TRUE(WaitChainIdle());
    Pump();
    HWND list = Panes().ListView1->Handle();
    SaveWindowShot(B().Handle(), "browser_report_columns");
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
