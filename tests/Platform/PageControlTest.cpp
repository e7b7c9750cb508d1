// Page controls: tabs made from the pages, one page shown, changes the user asks for.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <optional>

#include "GuiTestSupport.h"
#include "Platform/ComCtrls.h"
#include "Platform/StdCtrls.h"
#include "support/TestSupport.h"

namespace {

struct PageControlTest : testing::Test {
    std::unique_ptr<TForm> form = MakeForm(320, 240);
    TPageControl* pages = new TPageControl(form.get());
    std::vector<TTabSheet*> sheets;
    void SetUp() override {
        pages->SetAlign(alClient);
        pages->SetParent(form.get());
        for (const char* caption : {"General", "Image", "Description"}) {
            auto* sheet = new TTabSheet(form.get());
            sheet->SetCaption(caption);
            sheet->SetPageControl(pages);
            sheets.push_back(sheet);
        }
    }
    int Tabs() { return static_cast<int>(SendMessageW(pages->Handle(), TCM_GETITEMCOUNT, 0, 0)); }
    void UserPicks(int index) {
        NMHDR changing{pages->Handle(), 0, static_cast<UINT>(TCN_SELCHANGING)};
        if (SendMessageW(form->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&changing))) return;
        SendMessageW(pages->Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
        NMHDR change{pages->Handle(), 0, static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(form->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
    }
};

TEST_F(PageControlTest, FirstPageShowsAndFillsTheAreaUnderTheTabs) {
    form->Show();
    EXPECT_EQ(Tabs(), 3);
    EXPECT_EQ(pages->ActivePage(), sheets[0]);
    EXPECT_TRUE(sheets[0]->Visible());
    EXPECT_FALSE(sheets[1]->Visible());
    EXPECT_TRUE(IsWindowVisible(sheets[0]->Handle()));
    EXPECT_GT(sheets[0]->Top(), 10);  // below the tabs
    EXPECT_GT(sheets[0]->Width(), 280);
    EXPECT_EQ(sheets[2]->PageIndex(), 2);
}

TEST_F(PageControlTest, TheUserChangesPagesUnlessOnChangingRefuses) {
    int changes = 0;
    bool allow = true;
    pages->OnChange = [&](TObject*) { ++changes; };
    pages->OnChanging = [&](TObject*, bool& a) { a = allow; };
    form->Show();
    UserPicks(2);
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    EXPECT_TRUE(sheets[2]->Visible());
    EXPECT_FALSE(sheets[0]->Visible());
    EXPECT_EQ(changes, 1);
    allow = false;
    UserPicks(1);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    EXPECT_EQ(changes, 1);
}

TEST_F(PageControlTest, PagesComeAndGo) {
    form->Show();
    pages->SetActivePageIndex(1);
    delete sheets[1];
    EXPECT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(Tabs(), 2);
    EXPECT_EQ(pages->ActivePage(), sheets[2]);  // the next page takes over
    sheets[2]->SetCaption("Keywords");
    wchar_t text[32] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 32;
    SendMessageW(pages->Handle(), TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(text), L"Keywords");
    auto* label = new TLabel(form.get());
    label->SetParent(sheets[0]);
    delete pages;  // takes its pages (and what is on them) along
    EXPECT_EQ(form->ComponentCount(), 0);
}

// Tabs wider than the control together: in one row they scroll by arrows; made multi-line (also
// after the window exists) they stand in rows, each whole, and the page begins under the last.
// A larger font adds rows, and the page moves down again.
TEST_F(PageControlTest, MultiLineTabsStandInRowsAboveThePage) {
    for (const char* caption : {"Favorite Directories", "Key Mapping", "Show Files", "Security"}) {
        auto* sheet = new TTabSheet(form.get());
        sheet->SetCaption(caption);
        sheet->SetPageControl(pages);
        sheets.push_back(sheet);
    }
    form->Show();
    Pump();
    HWND tabs = pages->Handle();
    auto rows = [&] { return static_cast<int>(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0)); };
    auto arrows = [&] { return FindWindowExW(tabs, nullptr, UPDOWN_CLASSW, nullptr); };
    auto expectWholeRows = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(GetWindowLongW(tabs, GWL_STYLE) & TCS_MULTILINE);
        EXPECT_GT(rows(), 1);
        EXPECT_TRUE(arrows() == nullptr || !IsWindowVisible(arrows())) << "scroll arrows";
        RECT client{};
        GetClientRect(tabs, &client);
        int bottom = 0;
        for (int i = 0; i < pages->PageCount(); ++i) {
            RECT r{};
            ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
            EXPECT_GE(r.left, client.left) << i;
            EXPECT_LE(r.right, client.right) << i;
            bottom = std::max(bottom, static_cast<int>(r.bottom));
        }
        EXPECT_GE(pages->ActivePage()->Top(), bottom) << "the page begins under the last row";
    };
    ASSERT_EQ(rows(), 1) << "one row to begin with";
    pages->SetMultiLine(true);
    Pump();
    expectWholeRows("made multi-line on the window");
    const int before = rows();
    form->Font().SetSize(16);
    Pump();
    EXPECT_GT(rows(), before);
    expectWholeRows("in a larger font");
}

// Ctrl+Tab and Ctrl+Shift+Tab as the keyboard sends them (a key-down to the focused window with
// Ctrl, and Shift, held) turn the pages, round at the ends, with the events of a click.
TEST_F(PageControlTest, CtrlTabTurnsThePagesRoundAsPropertySheetsDo) {
    auto* name = new TEdit(form.get());
    name->SetParent(sheets[0]);
    auto* notes = new TMemo(form.get());  // a memo that wants Tab for itself, not Ctrl+Tab
    notes->SetWantTabs(true);
    notes->SetParent(sheets[1]);
    auto* outside = new TButton(form.get());
    outside->SetParent(form.get());
    outside->SetAlign(alBottom);
    std::vector<int> changing, changed;
    bool allow = true;
    pages->OnChanging = [&](TObject*, bool& a) {
        changing.push_back(pages->ActivePageIndex());
        a = allow;
    };
    pages->OnChange = [&](TObject*) { changed.push_back(pages->ActivePageIndex()); };
    form->Show();
    // The tests share one X display: the form's record of its focused control is checked, not
    // the system's focus, which another test's window may hold.
    form->FocusControl(name);
    Pump();
    ASSERT_EQ(form->ActiveControl(), name);

    auto press = [&](bool shift) {
        THeldButton ctrl(VK_CONTROL);
        std::optional<THeldButton> shifted;
        if (shift) shifted.emplace(VK_SHIFT);
        PostMessageW(form->ActiveControl()->Handle(), WM_KEYDOWN, VK_TAB, 1);
        Pump();
    };
    press(false);
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_TRUE(sheets[1]->Visible());
    EXPECT_FALSE(sheets[0]->Visible());
    EXPECT_EQ(form->ActiveControl(), notes);  // the focus follows onto the page shown
    EXPECT_EQ(SendMessageW(pages->Handle(), TCM_GETCURSEL, 0, 0), 1);
    press(false);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    EXPECT_EQ(GetWindowTextLengthW(notes->Handle()), 0);  // the memo did not take the key
    EXPECT_EQ(form->ActiveControl(), pages);  // a page without controls: the tabs
    press(false);
    EXPECT_EQ(pages->ActivePageIndex(), 0);  // round from the last to the first
    press(true);
    EXPECT_EQ(pages->ActivePageIndex(), 2);  // and back from the first to the last
    press(true);
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_EQ(changing, (std::vector<int>{0, 1, 2, 0, 2}));
    EXPECT_EQ(changed, (std::vector<int>{1, 2, 0, 2, 1}));

    // OnChanging refuses: the page stays and nothing more happens.
    allow = false;
    press(false);
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_EQ(changed.size(), 5u);
    allow = true;

    // The focus outside the page control: the pages stay.
    form->FocusControl(outside);
    Pump();
    ASSERT_EQ(form->ActiveControl(), outside);
    press(false);
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_EQ(changed.size(), 5u);
}

}  // namespace
