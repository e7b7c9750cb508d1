// What the main window enables for each kind of selection in a real folder, and the thumbnails it
// draws: the pixels in the middle of each item are the picture's own colour.
#include <gtest/gtest.h>

#include <vector>

#include "BrowserFixture.h"
#include "FileSys/FSIntf.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

struct StateCase {
    const char* name;
    std::vector<const char*> selected;
    // view, edit, rename, delete, cut/copy, properties, print, send
    bool view, edit, rename, del, cutCopy, properties, print, send;
    const char* panel1;
};

}  // namespace

class BrowserBrowseStateTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        previousProbe = TBrowserTestAccess::SetPrinterProbe([] { return true; });
        OpenBrowser();
        ASSERT_TRUE(WaitChainIdle());
    }
    void TearDown() override {
        TBrowserTestAccess::SetPrinterProbe(previousProbe);
        BrowserFixture::TearDown();
    }
    void Select(const std::vector<const char*>& names) {
        TListItems& items = Panes().ListView1->Items();
        for (int i = 0; i < items.Count(); ++i) items[i]->SetSelected(false);
        for (const char* name : names) {
            TListItem* item = Item(name);
            ASSERT_NE(item, nullptr) << name;
            item->SetSelected(true);
        }
        Pump();  // the selection message
    }
    TBrowserTestAccess::TPrinterProbe previousProbe;
};

TEST_F(BrowserBrowseStateTest, CommandsFollowTheSelection) {
    const std::vector<StateCase> cases = {
        {"none", {}, false, false, false, false, false, false, false, false, nullptr},
        {"one image", {"img03.bmp"}, true, true, true, true, true, true, true, true, "img03.bmp"},
        {"one folder", {"sub"}, false, false, true, true, true, false, false, true, "sub"},
        {"one other file", {"notes.txt"}, false, false, true, true, true, true, false, true, "notes.txt"},
        {"several images", {"img01.bmp", "img05.png", "img11.jpg"}, false, false, false, true, true, false, false,
         true, ""},
        {"two images and a folder", {"img01.bmp", "img02.bmp", "sub"}, false, false, false, true, true, false, false,
         false, ""},
        {"none again", {}, false, false, false, false, false, false, false, false, nullptr},
    };
    for (const StateCase& c : cases) {
        // Other test programs share the display and may take the activation: Cut and Copy follow
        // the selection only while the list has the focus, so they are checked only then.
        SetForegroundWindow(B().Handle());
        Panes().ListView1->SetFocus();
        Select(c.selected);
        const bool focused = Panes().ListView1->Focused();
        EXPECT_EQ(Bars().btnViewer->Enabled(), c.view) << c.name;
        EXPECT_EQ(Bars().btnEditor->Enabled(), c.edit) << c.name;
        EXPECT_EQ(Bars().btnRename->Enabled(), c.rename) << c.name;
        EXPECT_EQ(Bars().btnDelete->Enabled(), c.del) << c.name;
        if (focused || !c.cutCopy) {
            EXPECT_EQ(Bars().btnCut->Enabled(), c.cutCopy) << c.name;
            EXPECT_EQ(Bars().btnCopy->Enabled(), c.cutCopy) << c.name;
        }
        EXPECT_EQ(Bars().btnProperties->Enabled(), c.properties) << c.name;
        EXPECT_EQ(Bars().btnPrint->Enabled(), c.print) << c.name;
        EXPECT_EQ(Bars().btnSend->Enabled(), c.send) << c.name;
        if (c.panel1) {
            EXPECT_EQ(Panel(1), c.panel1) << c.name;
        }
        EXPECT_EQ(Lower(Panel(2)), Lower(BrowseFolders().pics)) << c.name;
    }
    Select({"img03.bmp"});
    EXPECT_EQ(Bars().btnEditor->Hint(), "Edit Image");
}

TEST_F(BrowserBrowseStateTest, ThumbnailsShowThePicturesColours) {
    SetForegroundWindow(B().Handle());
    Panes().ListView1->SetFocus();
    // Nothing selected, so no highlight blends into the pictures.
    Select({});
    RedrawWindow(B().Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump();
    RECT client;
    GetClientRect(Panes().ListView1->Handle(), &client);
    int checked = 0;
    for (const TFixtureImage& image : BrowseFolders().images) {
        if (!image.width) continue;
        TListItem* item = Item(image.name);
        ASSERT_NE(item, nullptr) << image.name;
        const RECT r = item->DisplayRect(LVIR_ICON);
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        if (y < client.top + 4 || y > client.bottom - 4 || x > client.right - 4) continue;  // not in view
        const COLORREF got = ClientPixel(Panes().ListView1->Handle(), x, y);
        EXPECT_TRUE(ColorNear(got, image.color)) << image.name << " shows " << std::hex << got << " for "
                                                  << image.color;
        ++checked;
    }
    EXPECT_GE(checked, 6) << "the first rows of thumbnails are in view";
    SaveWindowBitmap(B().Handle(), "browser-thumbnails.bmp");
    EXPECT_EQ(CutOffControls(B().Handle()), std::vector<std::string>{});
}

// The item counts of a folder of some sixty pictures with one selected need more than the
// panel's 200 pixels in the default font: the panel widens to show them whole.
TEST_F(BrowserBrowseStateTest, CountsPanelFitsItsText) {
    auto needed = [this](const std::string& text) {
        HWND bar = Panes().sbBrowser->Handle();
        HDC dc = GetDC(bar);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0)));
        const std::wstring w = Utf8ToWide(text);
        SIZE size{};
        GetTextExtentPoint32W(dc, w.c_str(), int(w.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(bar, dc);
        return int(size.cx);
    };
    auto shown = [this] {
        const RECT r = Panes().sbBrowser->PanelRect(0);
        return int(r.right - r.left);
    };
    Select({"img07.bmp"});
    const std::string counts = Panel(0);
    ASSERT_NE(counts.find("1 Selected ("), std::string::npos) << counts;
    EXPECT_GE(shown(), needed(counts) + 2 * GetSystemMetrics(SM_CXEDGE) + 4) << counts;
    EXPECT_GE(shown(), 200);

}
