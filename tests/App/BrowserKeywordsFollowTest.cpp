// A picture's description and keywords on the ways the main window changes the picture: they stay
// with its content, so whatever the file goes through, the list shows them again.
#include <gtest/gtest.h>

#include "App/AppGlobals.h"
#include "BrowserFixture.h"
#include "Engine/Crc32.h"
#include "Engine/KVListView.h"
#include "Engine/KVMeta.h"
#include "Engine/Preferences.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/KVMetaIntf.h"
#include "Imaging/KVImage.h"
#include "Platform/Dialogs.h"
#include "Show/ImageEditor.h"
#include "support/TestSupport.h"

namespace {

TKeywordSet KeywordsOf(std::initializer_list<int> numbers) {
    TKeywordSet k{};
    for (int i : numbers) k[size_t(i / 8)] |= uint8_t(1 << (i % 8));
    return k;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(h, nullptr));
    DWORD got = 0;
    if (!bytes.empty() && !ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr)) bytes.clear();
    CloseHandle(h);
    return bytes;
}

}  // namespace

class BrowserKeywordsFollowTest : public BrowserScratchFixture {
protected:
    // Two pictures of one size and one last-write time (as files unpacked from one archive
    // have), written long before the window keys them.
    void PrepareFolders() override {
        FILETIME old{};
        SYSTEMTIME t{2019, 6, 0, 15, 12, 0, 0, 0};
        SystemTimeToFileTime(&t, &old);
        for (const auto& [name, color] : {std::pair<const char*, uint32_t>{"sea.bmp", 0xFF0000},
                                          std::pair<const char*, uint32_t>{"sky.bmp", 0x00FF00}}) {
            const std::string path = here + "\\" + name;
            ASSERT_TRUE(PutBytes(path, SolidBmp(40, 30, color)));
            HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE);
            SetFileTime(h, nullptr, nullptr, &old);
            CloseHandle(h);
        }
    }
    void TearDown() override {
        SetModalService(nullptr);
        BrowserScratchFixture::TearDown();
    }
    // The record the list attached to the row of this caption, once it is there.
    TRef<IKVMeta> MetaOf(const std::string& caption) {
        TRef<IKVMeta> meta;
        PumpUntil([&] {
            auto* item = static_cast<TKVListItem*>(Item(caption));
            meta = item && item->FSItem() ? item->FSItem()->GetMeta() : nullptr;
            return meta != nullptr;
        });
        return meta;
    }
    // The record of the file's present bytes, as a visit keying the file finds it.
    TRef<TKVMeta> RecordOfBytes(const std::string& path) {
        const std::vector<uint8_t> bytes = FileBytes(path);
        return TKVMeta::Find(Crc32(bytes.data(), int64_t(bytes.size())), int32_t(bytes.size()));
    }
};

// An edited picture saved over its file keeps the description and keywords the user gave it:
// they go on with its new content, as they do where a picture is written in a stealth drive.
TEST_F(BrowserKeywordsFollowTest, AnEditedPictureSavedOverItsFileKeepsItsWords) {
    Preferences->General().SetOption(gpUseTollwindEditor, true);
    SelectOnly("img02.bmp");
    ASSERT_TRUE(PumpUntil([&] {
        TKVImage* shown = Panes().KVPreview1->Image();
        return shown && Lower(shown->FileName()).find("img02.bmp") != std::string::npos;
    }));
    TRef<IKVMeta> before = MetaOf("img02.bmp");
    ASSERT_TRUE(before);
    before->SetInfo(KeywordsOf({3, 200}), "Harbour at dusk", "", "");
    const std::vector<uint8_t> old = FileBytes(here + "\\img02.bmp");
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* editor = dynamic_cast<TfrmPreview*>(&f);
        if (!editor) return mrCancel;
        editor->chkFlipVert->SetChecked(true);
        editor->chkConfirmSave->SetChecked(false);
        editor->btnOK->Click();
        return editor->ModalResult();
    });
    Bars().btnEditor->Click();
    ASSERT_NE(FileBytes(here + "\\img02.bmp"), old) << "the edit was not saved";
    TRef<TKVMeta> renewed = RecordOfBytes(here + "\\img02.bmp");
    ASSERT_TRUE(renewed);
    EXPECT_EQ(renewed->GetDescription(), "Harbour at dusk");
    EXPECT_EQ(renewed->GetKeywords(), KeywordsOf({3, 200}));
    ASSERT_TRUE(WaitChainIdle());
    TRef<IKVMeta> shown = MetaOf("img02.bmp");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetDescription(), "Harbour at dusk");
    EXPECT_TRUE(BarrierExceptions().empty());
}

// Two pictures of one size and time swap names through the program's renames (a batch, as the
// group rename and Undo run them, or one name edited in the list after another): each shows its
// own words afterwards, also when the folder is listed again.
TEST_F(BrowserKeywordsFollowTest, PicturesThatSwapNamesKeepTheirOwnWords) {
    const std::vector<std::pair<std::string, std::string>> swap{
        {"sea.bmp", "swap.bmp"}, {"sky.bmp", "sea.bmp"}, {"swap.bmp", "sky.bmp"}};
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "names edited in the list" : "one batch");
        TRef<IKVMeta> blue = MetaOf(inPlace ? "sky.bmp" : "sea.bmp");
        ASSERT_TRUE(blue);
        blue->SetInfo(KeywordsOf({1}), "Blue", "", "");
        blue.Reset();
        if (inPlace) {
            for (auto [a, b] : swap) {
                TListItem* row = Item(a);
                ASSERT_NE(row, nullptr) << a;
                W().ListView1Edited(row, b);
            }
        } else {
            TStringList from, to;
            for (const auto& [a, b] : swap) {
                from.Add(here + "\\" + a);
                to.Add(here + "\\" + b);
            }
            ASSERT_TRUE(B().DoRenameItems(from, to));
        }
        ASSERT_TRUE(WaitChainIdle());
        // Away and back: the folder's files are listed again.
        W().GotoFolder(there);
        ASSERT_TRUE(WaitChainIdle());
        W().GotoFolder(here);
        ASSERT_TRUE(WaitChainIdle());
        const std::string blueName = inPlace ? "sea.bmp" : "sky.bmp", greenName = inPlace ? "sky.bmp" : "sea.bmp";
        TRef<IKVMeta> nowBlue = MetaOf(blueName), nowGreen = MetaOf(greenName);
        ASSERT_TRUE(nowBlue && nowGreen);
        EXPECT_EQ(nowBlue->GetDescription(), "Blue");
        EXPECT_EQ(nowGreen->GetDescription(), "");
        EXPECT_EQ(nowGreen->GetKeywords(), TKeywordSet{});
        const std::vector<uint8_t> green = FileBytes(here + "\\" + greenName);
        EXPECT_EQ(nowGreen->GetKey(), Crc32(green.data(), int64_t(green.size())));
        nowBlue->SetInfo(TKeywordSet{}, "", "", "");
    }
    EXPECT_TRUE(BarrierExceptions().empty());
}

// A picture moved into a stealth drive shows its words there, and again when it is moved out.
TEST_F(BrowserKeywordsFollowTest, WordsGoIntoAStealthDriveAndOutAgain) {
    const std::string box = root + "box.vkd";
    {
        TRef<TCFileSystem> fs = TCFileSystem::Create(box, "", Compound::kBrowserFileId, false, false);
        fs->GetRoot()->CreateFolder("Trip");
        fs->Close();
    }
    TRef<TCFileSystem> container = TCFileSystem::Create(box, "", Compound::kBrowserFileId, true, true);
    Pump();
    TRef<IKVMeta> meta = MetaOf("img03.bmp");
    ASSERT_TRUE(meta);
    meta->SetInfo(KeywordsOf({42}), "Größe: ein Bild", "", "");
    meta.Reset();
    const std::string trip = box + "?\\Trip";
    Select({"img03.bmp"});
    W().MoveToFolder(trip);
    EXPECT_EQ(Status(), "One item sucessfully moved");
    W().GotoFolder(trip);
    ASSERT_TRUE(WaitChainIdle());
    meta = MetaOf("img03.bmp");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->GetDescription(), "Größe: ein Bild");
    EXPECT_EQ(meta->GetKeywords(), KeywordsOf({42}));
    meta.Reset();
    Select({"img03.bmp"});
    W().MoveToFolder(there);
    EXPECT_EQ(Status(), "One item sucessfully moved");
    W().GotoFolder(there);
    ASSERT_TRUE(WaitChainIdle());
    meta = MetaOf("img03.bmp");
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->GetDescription(), "Größe: ein Bild");
    meta.Reset();
    W().LoadFolderIntoList(nullptr);
    W().SelectTreePath(here);
    Pump();
    UnmountAllButTheDisks();
    container = nullptr;
    EXPECT_TRUE(BarrierExceptions().empty());
}
