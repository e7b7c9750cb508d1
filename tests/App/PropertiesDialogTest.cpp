// The file properties dialog over the main window's pictures: what OK writes to an image's
// metadata (only what changed, the rest of the record kept), what Cancel and Escape write (nothing),
// a keyword list shorter than the 256 keywords, an image without metadata, the access time, the
// help topic, the keyword list's presses and the pages' focus, and the list after OK.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "App/HelpService.h"
#include "App/PropertiesDialog.h"
#include "App/Stepper.h"
#include "BrowserFixture.h"
#include "FileSys/KVMetaIntf.h"
#include "Engine/KVListView.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "Imaging/KVImage.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

TKeywordSet SetOf(std::initializer_list<int> keywords) {
    TKeywordSet set{};
    for (int i : keywords) set[size_t(i / 8)] |= uint8_t(1u << (i % 8));
    return set;
}

// Counts the writes of a record's information.
struct TInfoWrites {
    explicit TInfoWrites(IKVMeta* meta) : meta_(meta) { meta_->AddChangeListener(Listener()); }
    ~TInfoWrites() { meta_->RemoveChangeListener(Listener()); }
    void Changed(uint8_t reason) { count += reason == kmcInfo; }
    TKVMetaListener Listener() { return TKVMetaListener::Bind<&TInfoWrites::Changed>(this); }
    int count = 0;

private:
    TRef<IKVMeta> meta_;
};

// Presses the left button on a window at a client point.
void Press(HWND wnd, int x, int y) {
    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Replaces the memo's text as typing does (the control tells of the change).
void Type(TMemo& memo, const std::string& text) {
    memo.HandleNeeded();
    SendMessageW(memo.Handle(), EM_SETSEL, 0, -1);
    const std::wstring wide = Utf8ToWide(text);
    SendMessageW(memo.Handle(), EM_REPLACESEL, TRUE, LPARAM(wide.c_str()));
}

std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("Name " + std::to_string(i));
    return names;
}

}  // namespace

class PropertiesDialogTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        OpenBrowserIdle();
    }
    // Selects the picture and waits until the preview shows it and its record is attached; the
    // record then holds a known description, keywords and collection.
    IFSItem* ShowPicture(const std::string& name) {
        SelectOnly(name);
        EXPECT_TRUE(PumpUntil([&] {
            TKVImage* shown = Panes().KVPreview1->Image();
            return shown && Lower(shown->FileName()).find(Lower(name)) != std::string::npos;
        }, 20000));
        IFSItem* item = static_cast<TKVListItem*>(Panes().ListView1->Selected())->FSItem();
        EXPECT_TRUE(PumpUntil([&] { return item->GetMeta() != nullptr; }, 20000));
        if (TRef<IKVMeta> meta = item->GetMeta()) meta->SetInfo(SetOf({3, 200}), "Old words", "Trips", "Summer");
        return item;
    }
    const TKVImage* Picture() { return Panes().KVPreview1->Image(); }
};

TEST_F(PropertiesDialogTest, OkWritesWhatChangedAndCancelNothing) {
    struct Case {
        const char* name;
        bool typeDescription, toggleKeyword, ok;
        int writes;
    };
    const Case cases[] = {
        {"OK untouched", false, false, true, 0},
        {"Cancel after typing", true, true, false, 0},
        {"OK after typing", true, false, true, 1},
        {"OK after a keyword", false, true, true, 1},
    };
    IFSItem* item = ShowPicture("img08.bmp");
    TRef<IKVMeta> meta = item->GetMeta();
    ASSERT_TRUE(meta);
    for (const Case& c : cases) {
        meta->SetInfo(SetOf({3, 200}), "Old words", "Trips", "Summer");
        TInfoWrites writes(meta.Get());
        int shown = 0;
        SetModalService([&](TForm& f) -> std::optional<int> {
            auto* dialog = dynamic_cast<TfrmProperties*>(&f);
            if (!dialog) return mrCancel;
            ++shown;
            EXPECT_EQ(dialog->memDescription->Text(), "Old words") << c.name;
            EXPECT_TRUE(dialog->cklstKeywords->Checked(3)) << c.name;
            EXPECT_TRUE(dialog->cklstKeywords->Checked(200)) << c.name;
            if (c.typeDescription) Type(*dialog->memDescription, "Harbour at dusk");
            if (c.toggleKeyword) dialog->cklstKeywords->Toggle(9);
            if (!c.ok) return mrCancel;
            dialog->btnOk->Click();
            return dialog->ModalResult();
        });
        Bars().btnProperties->Click();
        EXPECT_EQ(shown, 1) << c.name;
        EXPECT_EQ(writes.count, c.writes) << c.name;
        const bool typed = c.ok && c.typeDescription, toggled = c.ok && c.toggleKeyword;
        EXPECT_EQ(meta->GetDescription(), typed ? "Harbour at dusk" : "Old words") << c.name;
        EXPECT_EQ(meta->GetKeywords(), toggled ? SetOf({3, 9, 200}) : SetOf({3, 200})) << c.name;
        // A write clears the collection texts; without one they stay.
        EXPECT_EQ(meta->GetCollection(), c.writes ? "" : "Trips") << c.name;
        EXPECT_EQ(meta->GetCollectionName(), c.writes ? "" : "Summer") << c.name;
    }
    EXPECT_TRUE(BarrierExceptions().empty());
}

TEST_F(PropertiesDialogTest, AShortKeywordListKeepsTheOtherKeywords) {
    IFSItem* item = ShowPicture("img09.bmp");
    TRef<IKVMeta> meta = item->GetMeta();
    ASSERT_TRUE(meta);
    struct Case {
        int names;
        TKeywordSet after;  // keyword 3 unticked, keyword 1 ticked when the list has them
    };
    const Case cases[] = {{5, SetOf({1, 200})}, {2, SetOf({1, 3, 200})}, {0, SetOf({3, 200})}};
    for (const Case& c : cases) {
        meta->SetInfo(SetOf({3, 200}), "Old words", "Trips", "Summer");
        TfrmProperties dialog(nullptr);
        dialog.Fill(item, Picture(), Names(c.names));
        ASSERT_EQ(dialog.cklstKeywords->ItemCount(), c.names);
        for (int i = 0; i < c.names; ++i) EXPECT_EQ(dialog.cklstKeywords->Checked(i), i == 3) << c.names;
        if (c.names > 3) dialog.cklstKeywords->Toggle(3);
        if (c.names > 1) dialog.cklstKeywords->Toggle(1);
        Type(*dialog.memDescription, "New words");
        dialog.btnOkClick();
        EXPECT_EQ(dialog.ModalResult(), mrOk);
        EXPECT_EQ(meta->GetKeywords(), c.after) << c.names << " names";
        EXPECT_EQ(meta->GetDescription(), "New words");
    }
}

TEST_F(PropertiesDialogTest, AnImageWithoutMetadataShowsWhatItHas) {
    IFSItem* item = ShowPicture("img10.bmp");
    TRef<IKVMeta> meta = item->GetMeta();
    ASSERT_TRUE(meta);
    item->SetMeta(nullptr);
    {
        TfrmProperties dialog(nullptr);
        dialog.Fill(item, Picture(), Names(256));
        // The picture's own facts show; there is nowhere to keep a description or keywords.
        EXPECT_EQ(dialog.tsImage->PageControl(), dialog.pcProperties);
        EXPECT_FALSE(dialog.lblDimensions->Caption().empty());
        EXPECT_EQ(dialog.tsDescription->PageControl(), nullptr);
        EXPECT_EQ(dialog.tsKeywords->PageControl(), nullptr);
        EXPECT_EQ(dialog.cklstKeywords->ItemCount(), 0);
        EXPECT_TRUE(dialog.memDescription->Text().empty());
        dialog.Show();
        dialog.pcProperties->SetActivePage(dialog.tsImage);
        Pump();  // the thumbnail boxes paint nothing
        dialog.tsDescription->SetTag(1);  // as if typed
        dialog.btnOkClick();
        EXPECT_EQ(dialog.ModalResult(), mrOk);
        dialog.Hide();
    }
    item->SetMeta(meta.Get());
    // A record that goes while the dialog is open: OK closes without writing.
    {
        TfrmProperties dialog(nullptr);
        dialog.Fill(item, Picture(), Names(256));
        Type(*dialog.memDescription, "Going");
        item->SetMeta(nullptr);
        dialog.btnOkClick();
        EXPECT_EQ(dialog.ModalResult(), mrOk);
        item->SetMeta(meta.Get());
    }
    EXPECT_EQ(meta->GetDescription(), "Old words");
    EXPECT_TRUE(BarrierExceptions().empty());
}

// The picture's record goes while the dialog is open (another program rewrote the file): what
// the user typed can not be kept, and OK says so instead of closing as if it were saved. With
// nothing changed there is nothing to say.
TEST_F(PropertiesDialogTest, OkAfterThePicturesRecordWentSaysNothingWasSaved) {
    IFSItem* item = ShowPicture("img11.jpg");
    TRef<IKVMeta> meta = item->GetMeta();
    ASSERT_TRUE(meta);
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed);
        Boxes().shown.clear();
        TfrmProperties dialog(nullptr);
        dialog.Fill(item, Picture(), Names(256));
        if (typed) Type(*dialog.memDescription, "Lost words");
        item->SetMeta(nullptr);
        dialog.btnOkClick();
        item->SetMeta(meta.Get());
        if (typed) {
            ASSERT_EQ(Boxes().shown.size(), 1u);
            EXPECT_EQ(Boxes().shown[0].text,
                      "The description and keywords were not saved: the picture changed while its properties were "
                      "open.");
        } else {
            EXPECT_TRUE(Boxes().shown.empty());
        }
    }
    EXPECT_EQ(meta->GetDescription(), "Old words");
    EXPECT_TRUE(BarrierExceptions().empty());
}

TEST_F(PropertiesDialogTest, GeneralPageShowsTheFilesOwnTimes) {
    // A file no loader reads, so that its access time stays as set.
    const std::string name = BrowseFolders().nonImages.at(0);
    const std::string path = BrowseFolders().pics + "\\" + name;
    HANDLE f = CreateFileW(Utf8ToWide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    FILETIME accessed{};
    accessed.dwHighDateTime = 0x01D00000;  // some day in 2014
    ASSERT_TRUE(SetFileTime(f, nullptr, &accessed, nullptr));
    CloseHandle(f);
    SelectOnly(name);
    Pump();
    int shown = 0;
    SetModalService([&](TForm& form) -> std::optional<int> {
        auto* dialog = dynamic_cast<TfrmProperties*>(&form);
        if (!dialog) return mrCancel;
        ++shown;
        EXPECT_EQ(dialog->lblAccessed->Caption(), FileTimeToLongDate(uint64_t(0x01D00000) << 32));
        EXPECT_NE(dialog->lblAccessed->Caption(), dialog->lblModified->Caption());
        EXPECT_FALSE(dialog->lblCreated->Caption().empty());
        EXPECT_EQ(dialog->tsImage->PageControl(), nullptr);
        EXPECT_EQ(dialog->tsKeywords->PageControl(), nullptr);
        return mrCancel;
    });
    Bars().btnProperties->Click();
    EXPECT_EQ(shown, 1);
}

TEST_F(PropertiesDialogTest, HelpEscapeFocusAndNamePressesInTheOpenDialog) {
    IFSItem* item = ShowPicture("img14.bmp");
    TRef<IKVMeta> meta = item->GetMeta();
    ASSERT_TRUE(meta);
    std::vector<int> topics;
    SetHelpService([&](int topic) { topics.push_back(topic); });
    TInfoWrites writes(meta.Get());
    Stepper step;
    bool stillOpen = false;
    bool memoFocused = false, listFocused = false;
    bool nameToggled = false, boxToggledOnce = false, marked = false;
    SetModalService([&](TForm& form) -> std::optional<int> {
        auto* d = dynamic_cast<TfrmProperties*>(&form);
        if (!d) return mrCancel;
        step.Post([&, d] {
            SendMessageW(d->btnHelp->Handle(), BM_CLICK, 0, 0);
            stillOpen = IsWindowVisible(d->Handle()) && d->ModalResult() == mrNone;
            // Choosing a page by its tab puts the focus on its editor.
            auto chooseTab = [d](TTabSheet* page) {
                RECT tab{};
                SendMessageW(d->pcProperties->Handle(), TCM_GETITEMRECT, WPARAM(page->PageIndex()), LPARAM(&tab));
                Press(d->pcProperties->Handle(), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
            };
            chooseTab(d->tsKeywords);
            listFocused = GetFocus() == d->cklstKeywords->Handle();
            // A press on a name toggles that keyword; a press on the box toggles it once too.
            RECT row{};
            SendMessageW(d->cklstKeywords->Handle(), LB_GETITEMRECT, 2, LPARAM(&row));
            Press(d->cklstKeywords->Handle(), 60, (row.top + row.bottom) / 2);
            nameToggled = d->cklstKeywords->Checked(2);
            SendMessageW(d->cklstKeywords->Handle(), LB_GETITEMRECT, 4, LPARAM(&row));
            Press(d->cklstKeywords->Handle(), 5, (row.top + row.bottom) / 2);
            boxToggledOnce = d->cklstKeywords->Checked(4);
            marked = d->tsKeywords->Tag() == 1;
            chooseTab(d->tsDescription);
            memoFocused = GetFocus() == d->memDescription->Handle();
            Type(*d->memDescription, "never written");
            PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
        });
        return std::nullopt;
    });
    Bars().btnProperties->Click();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(topics, std::vector<int>{46});
    EXPECT_TRUE(listFocused);
    EXPECT_TRUE(memoFocused);
    EXPECT_TRUE(nameToggled);
    EXPECT_TRUE(boxToggledOnce);
    EXPECT_TRUE(marked);
    EXPECT_EQ(writes.count, 0);
    EXPECT_EQ(meta->GetDescription(), "Old words");
    EXPECT_EQ(meta->GetKeywords(), SetOf({3, 200}));
    EXPECT_TRUE(BarrierExceptions().empty());
}

TEST_F(PropertiesDialogTest, OkInTheDetailsViewShowsTheNewValuesInTheList) {
    Panes().ListView1->SetViewStyle(TViewStyle::vsReport);
    IFSItem* item = ShowPicture("img12.bmp");
    ASSERT_TRUE(item->GetMeta());
    SetModalService([&](TForm& form) -> std::optional<int> {
        auto* dialog = dynamic_cast<TfrmProperties*>(&form);
        if (!dialog) return mrCancel;
        Type(*dialog->memDescription, "Lighthouse");
        dialog->btnOkClick();
        return dialog->ModalResult();
    });
    Bars().btnProperties->Click();
    ASSERT_TRUE(WaitChainIdle());
    TListItem* row = Item("img12.bmp");
    ASSERT_NE(row, nullptr);
    const int index = row->Index();
    wchar_t text[300] = {};
    LVITEMW lv{};
    lv.iSubItem = 1 + kcDescription;
    lv.pszText = text;
    lv.cchTextMax = 300;
    SendMessageW(Panes().ListView1->Handle(), LVM_GETITEMTEXTW, WPARAM(index), LPARAM(&lv));
    EXPECT_EQ(WideToUtf8(text), "Lighthouse");
}

TEST_F(PropertiesDialogTest, TheDialogAsItShows) {
    IFSItem* item = ShowPicture("img13.bmp");
    Preferences->General().SetFontSize(9);
    Preferences->General().SetFontColor(0x000080);
    TfrmProperties dialog(nullptr);
    dialog.SetIcon(Panes().ListView1->LargeImages(), item->GetIconIndex());
    dialog.Fill(item, Picture(), Names(256));
    dialog.Show();
    Pump();
    // The general settings' font, its labels too.
    EXPECT_EQ(dialog.Font().Size(), 9);
    EXPECT_EQ(dialog.lblFileType->Font().Color(), TColor(0x000080));
    // The icon is drawn at the top left of the general page.
    RECT box = dialog.PaintBox1->BoundsRect();
    bool iconDrawn = false;
    const COLORREF page = ClientPixel(dialog.tsGeneral->Handle(), box.right + 2, box.top);
    for (int y = box.top; y < box.bottom && !iconDrawn; ++y)
        for (int x = box.left; x < box.right && !iconDrawn; ++x)
            iconDrawn = !ColorNear(ClientPixel(dialog.tsGeneral->Handle(), x, y), page, 8);
    EXPECT_TRUE(iconDrawn);
    // The thumbnail fills the middle of its frame with the picture's colour.
    const TFixtureImage& img13 = BrowseFolders().images[13];
    ASSERT_EQ(img13.name, "img13.bmp");
    EXPECT_TRUE(ColorNear(ClientPixel(dialog.pnlMainPix->Handle(), 50, 50), img13.color));
    EXPECT_TRUE(SaveWindowBitmap(dialog.Handle(), "properties-general.bmp"));
    EXPECT_EQ(CutOffControls(dialog.Handle()), std::vector<std::string>{});
    dialog.pcProperties->SetActivePage(dialog.tsImage);
    Pump();
    EXPECT_TRUE(ColorNear(ClientPixel(dialog.pnlMainImage->Handle(), 168, 105), img13.color));
    EXPECT_TRUE(SaveWindowBitmap(dialog.Handle(), "properties-image.bmp"));
    EXPECT_EQ(CutOffControls(dialog.Handle()), std::vector<std::string>{});
    dialog.pcProperties->SetActivePage(dialog.tsKeywords);
    Pump();
    EXPECT_TRUE(SaveWindowBitmap(dialog.Handle(), "properties-keywords.bmp"));
    EXPECT_EQ(CutOffControls(dialog.Handle()), std::vector<std::string>{});
    dialog.Hide();
}
