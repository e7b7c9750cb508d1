// Page controls: tabs made from the pages, one page shown, changes the user asks for.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "GuiTestSupport.h"
#include "Platform/ComCtrls.h"
#include "Platform/StdCtrls.h"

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

}  // namespace
