// The file list on a real list view over the in-memory file system with fake metadata records:
// the type filter, live item events with the total size, unbinding when the folder goes, the
// metadata columns, events off the interface thread, the thumbnail frame and the first visible
// item.
#include <gtest/gtest.h>

#include <functional>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "support/MemFileSystem.h"
#include "Engine/KVListView.h"
#include "Engine/Keywords.h"
#include "Engine/Utils.h"
#include "Platform/Application.h"
#include "Platform/Forms.h"
#include "support/DibSurface.h"
#include "support/TestSupport.h"

namespace {

// A record with a thumbnail that paints its rectangle in one colour.
class PaintedMeta : public TRefCountedImpl<IKVMeta> {
public:
    // Every registered change listener; RemoveChangeListener erases each entry equal to the one
    // given, so a listener added twice is removed entirely.
    std::vector<TKVMetaListener> listeners;
    // Drives both HasThumbnail and DrawThumbnail; the frame test clears it to check that the list
    // falls back to the system icon.
    bool thumbnail = true;
    // Reported thumbnail size, 120 x 90 by default, which is the size the centring test works its
    // layout from.
    int tw = 120, th = 90;
    // Counts only the draws that painted, so the hidden-list test can tell that nothing reached
    // the screen until the form was shown.
    int draws = 0;
    // Returned as is by GetKeywords; the column test sets bits in its first byte to choose keyword
    // names.
    TKeywordSet keywords{};
    void AddChangeListener(TKVMetaListener l) override { listeners.push_back(l); }
    void RemoveChangeListener(TKVMetaListener l) override {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), l), listeners.end());
    }
    // Hands back this same record for any stream, so rekeying never produces a different record.
    TRef<IKVMeta> Rekey(TStream&) override { return TRef<IKVMeta>(this); }
    bool HasThumbnail() override { return thumbnail; }
    int32_t GetThumbnailWidth() override { return tw; }
    int32_t GetThumbnailHeight() override { return th; }
    bool DrawThumbnail(HDC dc, const RECT& r) override {
        if (!thumbnail) return false;
        ++draws;
        // The rectangle is treated as inclusive, and FillRect stops short of right and bottom, so
        // both edges grow by one; for (14, 39)-(133, 128) this paints through pixel (133, 128).
        RECT x{r.left, r.top, r.right + 1, r.bottom + 1};
        // A fresh brush per draw, deleted after the fill, so no GDI object outlives the call.
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &x, red);
        DeleteObject(red);
        return true;
    }
    // Fixed values that the metadata columns show as "640 x 480", "24-bit" and "At the beach".
    int32_t GetImageWidth() override { return 640; }
    int32_t GetImageHeight() override { return 480; }
    int32_t GetBitCount() override { return 24; }
    std::string GetDescription() override { return "At the beach"; }
    TKeywordSet GetKeywords() override { return keywords; }
};

// Reads one cell through LVM_GETITEMTEXTW into a zeroed 256-character buffer and converts it to
// UTF-8, so a cell the control leaves unwritten reads as an empty string.
std::string RowText(HWND wnd, int row, int sub) {
    wchar_t buf[256] = {};
    LVITEMW it{};
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = 256;
    SendMessageW(wnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    return WideToUtf8(buf);
}

// Turns a category number into its filter bit; Cat(10) is 1 << 10 = 0x400, and bits can be OR-ed
// to combine categories.
constexpr TTypeFilter Cat(int c) { return static_cast<TTypeFilter>(1u << c); }

// Each test gets a fresh in-memory drive "M:" and a 400 x 300 form whose client area the view
// fills.
struct KVListViewTest : testing::Test {
    TRef<TMemFileSystem> fs{new TMemFileSystem("M:", 0)};
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TKVListView* view = nullptr;
    std::string keywordsPath;

    void SetUp() override {
        // Emptied first so a later check of BarrierExceptions sees only what this test raised.
        BarrierExceptions().clear();
        // pics holds one folder and six files of 1000, 200, 30, 4, 5 and 6 bytes, which are the
        // sizes the total-size test adds up.
        fs->AddNode("pics\\sub", true);
        fs->AddNode("pics\\a.jpg", false, std::string(1000, 'a'));
        fs->AddNode("pics\\b.bmp", false, std::string(200, 'b'));
        fs->AddNode("pics\\c.png", false, std::string(30, 'c'));
        fs->AddNode("pics\\d.vkd", false, std::string(4, 'd'));
        fs->AddNode("pics\\e.txt", false, std::string(5, 'e'));
        fs->AddNode("pics\\f.jpeg", false, std::string(6, 'f'));
        form->SetClientSize(400, 300);
        view = new TKVListView(form.get());
        view->SetParent(form.get());
        view->SetBounds(0, 0, 400, 300);
        // Shown so the view has a visible window, which the rectangle, painting and key tests rely
        // on.
        form->Show();
        wchar_t dir[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, dir);
        // Named after the process id so test processes running side by side write separate keyword
        // files.
        keywordsPath = WideToUtf8(dir) + "lvkw_" + std::to_string(GetCurrentProcessId()) + ".kv";
        // Four CRLF-separated names, so keyword 0 is K0 and keyword 3 is K3, which the column test
        // expects to see joined.
        std::ofstream(Utf8ToWide(keywordsPath).c_str(), std::ios::binary) << "K0\r\nK1\r\nK2\r\nK3\r\n";
        LoadKeywordNames(keywordsPath);
    }
    void TearDown() override {
        // The form, and the view parented to it, are destroyed before the file system is closed
        // and before the keyword file and names go.
        form.reset();
        fs->Close();
        DeleteFileW(Utf8ToWide(keywordsPath).c_str());
        FreeKeywordNames();
    }
    // Resolves a path below the drive root, such as "pics\\a.jpg" to "M:\\pics\\a.jpg".
    TRef<IFSItem> Item(const std::string& inner) { return fs->FindItem("M:\\" + inner); }
    // Names in the control's own row order, read back from the window.
    std::vector<std::string> Names() {
        std::vector<std::string> r;
        for (int i = 0; i < view->Items().Count(); ++i) r.push_back(RowText(view->Handle(), i, 0));
        return r;
    }
    // Names in the view's ItemList order; the tests compare it with Names to check that both
    // orders agree.
    std::vector<std::string> Ordered() {
        std::vector<std::string> r;
        for (auto* i : view->ItemList()) r.push_back(i->FSItem()->GetFileName());
        return r;
    }
};

// Folders pass every filter, so "sub" is in each expected list; filter 0 shows nothing else, and
// 0xFFFF shows every file.
TEST_F(KVListViewTest, TypeFilterPicksFilesByCategoryAndFoldersAlwaysShow) {
    TRef<IFSItem> pics = Item("pics");
    struct Case {
        TTypeFilter filter;
        std::vector<std::string> shown;
    } cases[] = {
        {0, {"sub"}},
        {Cat(10), {"a.jpg", "f.jpeg", "sub"}},
        {Cat(0) | Cat(13), {"b.bmp", "c.png", "sub"}},
        {Cat(14), {"d.vkd", "e.txt", "sub"}},
        {Cat(15), {"sub"}},
        {0xFFFF, {"a.jpg", "b.bmp", "c.png", "d.vkd", "e.txt", "f.jpeg", "sub"}},
    };
    view->SetFolder(pics.Get());
    for (const auto& c : cases) {
        view->SetTypeFilter(c.filter);
        std::vector<std::string> names = Names();
        std::sort(names.begin(), names.end());
        // The filter value is printed with a failure so the failing case can be told apart.
        EXPECT_EQ(names, c.shown) << c.filter;
        // After each refilter the view's item list must match the control's rows one for one and
        // in order.
        EXPECT_EQ(Ordered(), Names());
    }
    view->SetTypeFilter(0);
    // ToggleTypeFilter returns whether the bit is now set; turning bit 10 on shows a.jpg, f.jpeg
    // and sub, which makes 3 rows.
    EXPECT_TRUE(view->ToggleTypeFilter(10));
    EXPECT_EQ(view->Items().Count(), 3);
    EXPECT_FALSE(view->ToggleTypeFilter(10));
    EXPECT_EQ(view->Items().Count(), 1);
    // Bit 16 is expected to report false and leave the filter at 0.
    EXPECT_FALSE(view->ToggleTypeFilter(16));
    EXPECT_EQ(view->TypeFilter(), 0);
}

TEST_F(KVListViewTest, ItemEventsAddAndRemoveRowsAndTheTotalSizeComesBack) {
    view->SetTypeFilter(0xFFFF);
    TRef<IFSItem> pics = Item("pics");
    view->SetFolder(pics.Get());
    uint64_t total = view->TotalSize();
    // The total counts the sub-folder's own size as well as the six files, 1245 bytes of file
    // content in all.
    EXPECT_EQ(total, 1000u + 200 + 30 + 4 + 5 + 6 + pics->GetFolders().Item(0)->GetSize());
    int changes = 0;
    view->OnItemsChange = [&](TObject*) { ++changes; };

    fs->AddNode("pics\\new.gif", false, std::string(77, 'g'));
    // A refresh reports the new file, which is expected to join the end of the ItemList and add
    // its 77 bytes.
    pics->RefreshFiles();  // event 6
    EXPECT_EQ(view->Items().Count(), 8);
    EXPECT_EQ(view->TotalSize(), total + 77);
    EXPECT_EQ(Ordered().back(), "new.gif");
    EXPECT_GT(changes, 0);

    // The file grows before it goes: exactly what was added for it leaves the total.
    fs->WriteNode("pics\\new.gif", std::string(5000, 'G'));
    pics->RefreshFiles();
    fs->RemoveNode("pics\\new.gif");
    pics->RefreshFiles();  // event 9 on the item
    EXPECT_EQ(view->Items().Count(), 7);
    // Back to the first total although the file had grown to 5000 bytes, so the 77 counted when it
    // arrived is what came off.
    EXPECT_EQ(view->TotalSize(), total);
    std::vector<std::string> ordered = Ordered();
    EXPECT_EQ(std::count(ordered.begin(), ordered.end(), "new.gif"), 0);
    EXPECT_EQ(Ordered().size(), 7u);  // no dangling entry

    fs->RemoveNode("pics\\sub");
    // The folder's row goes as well, leaving 6 rows and no stale ItemList entry.
    pics->RefreshFolders();  // event 5 on the sub-folder's item
    EXPECT_EQ(view->Items().Count(), 6);
    EXPECT_EQ(Ordered().size(), 6u);
    // With no folder bound the total is 0.
    view->SetFolder(nullptr);
    EXPECT_EQ(view->TotalSize(), 0u);
}

TEST_F(KVListViewTest, RemovingTheShownFolderEmptiesAndUnbindsTheView) {
    view->SetTypeFilter(0xFFFF);
    TRef<IFSItem> root = fs->GetRoot();
    // Loads the root's folders first, so the later RefreshFolders has pics among them to drop.
    root->LoadFolders();
    TRef<IFSItem> pics = Item("pics");
    view->SetFolder(pics.Get());
    ASSERT_GT(view->Items().Count(), 0);
    fs->RemoveNode("pics");
    root->RefreshFolders();
    // The view is expected to let go of the removed folder entirely: no folder, no rows, no list
    // entries and a total of 0.
    EXPECT_EQ(view->Folder(), nullptr);
    EXPECT_EQ(view->Items().Count(), 0);
    EXPECT_TRUE(view->ItemList().empty());
    EXPECT_EQ(view->TotalSize(), 0u);
}

TEST_F(KVListViewTest, LeavingAFolderLetsGoOfItsFileItemsThatNobodyElseHolds) {
    view->SetTypeFilter(0xFFFF);
    fs->AddNode("other\\z.jpg", false, "z");
    TRef<IFSItem> pics = Item("pics");
    TRef<IFSItem> other = Item("other");
    view->SetFolder(pics.Get());
    ASSERT_EQ(pics->GetFiles().Count(), 6);
    // An extra reference from outside the view keeps this file item alive after the view moves on.
    TRef<IFSItem> held = pics->GetFiles().Find("b.bmp");  // as a selection or an operation would
    TRef<PaintedMeta> meta(new PaintedMeta);
    // A record on the held item checks that leaving the folder drops records even from items that
    // stay alive.
    held->SetMeta(meta.Get());

    view->SetFolder(other.Get());
    // Leaving unloads the folder's files, except the one still held from outside, which keeps its
    // parent and full path.
    EXPECT_FALSE(pics->FilesLoaded());
    ASSERT_EQ(pics->GetFiles().Count(), 1);
    EXPECT_EQ(pics->GetFiles().Item(0), held.Get());
    EXPECT_EQ(held->GetParent().Get(), pics.Get());
    EXPECT_EQ(held->GetFullPath(), "M:\\pics\\b.bmp");
    EXPECT_EQ(held->GetMeta().Get(), nullptr) << "the records of the folder left go as before";
    EXPECT_EQ(pics->GetFolders().Count(), 1) << "its folders stay for the tree";

    // A visit again lists every file; the one held is still the same object, and only once.
    view->SetFolder(pics.Get());
    // Seven rows: the six files and the sub-folder.
    EXPECT_EQ(view->Items().Count(), 7);
    EXPECT_EQ(pics->GetFiles().Count(), 6);
    // Reloading reuses the held object instead of adding a second b.bmp, so there are still 6
    // files.
    EXPECT_EQ(pics->GetFiles().Find("b.bmp"), held.Get());
    // Leaving other the same way unloads it, and as nothing held its one file, none stays behind.
    EXPECT_TRUE(other->FilesLoaded() == false && other->GetFiles().Count() == 0);
    // None of the moves between folders may have thrown into the exception barrier.
    EXPECT_TRUE(BarrierExceptions().empty());
}

TEST_F(KVListViewTest, MetadataColumnsFollowTheRecord) {
    view->SetTypeFilter(Cat(10));
    TRef<IFSItem> pics = Item("pics");
    view->SetFolder(pics.Get());
    TRef<IFSItem> a = pics->GetFiles().Find("a.jpg");
    std::vector<TKVListItem*> told;
    // Collects the rows reported through OnMetaChange; one SetMeta is expected to report exactly
    // one row.
    view->OnMetaChange = [&](TObject*, TKVListItem* item) { told.push_back(item); };
    TRef<PaintedMeta> meta(new PaintedMeta);
    meta->keywords[0] = 0x09;  // keywords 0 and 3
    a->SetMeta(meta.Get());
    ASSERT_EQ(told.size(), 1u);
    int row = told[0]->Index();
    EXPECT_EQ(RowText(view->Handle(), row, 0), "a.jpg");
    // Sub-item 0 is the name, so each metadata column is read at 1 plus its kc index.
    EXPECT_EQ(RowText(view->Handle(), row, 1 + kcDimensions), "640 x 480");
    EXPECT_EQ(RowText(view->Handle(), row, 1 + kcDepth), "24-bit");
    EXPECT_EQ(RowText(view->Handle(), row, 1 + kcDescription), "At the beach");
    EXPECT_EQ(RowText(view->Handle(), row, 1 + kcKeywords), "K0, K3");
    // Clearing the record empties its columns again, dimensions and keywords included.
    a->SetMeta(nullptr);
    EXPECT_EQ(RowText(view->Handle(), row, 1 + kcDimensions), "");
    EXPECT_EQ(RowText(view->Handle(), row, 1 + kcKeywords), "");
}

// A record arriving leaves the row's size and date as listed; a file changed behind the list's
// back shows its new size when the change reaches the row (the record dropped at the refresh, or
// the next record when it had none).
TEST_F(KVListViewTest, SizeAndDateFollowTheFileAsRecordsArrive) {
    view->SetKVViewStyle(TKVViewStyle::vsReport);
    view->SetTypeFilter(Cat(10));
    TRef<IFSItem> pics = Item("pics");
    view->SetFolder(pics.Get());
    TRef<IFSItem> a = pics->GetFiles().Find("a.jpg");
    // Looks the row up afresh on each call and passes -1 when no row is found, so the pair is read
    // after each change.
    auto texts = [&] {
        TKVListItem* row = view->FindRow(a.Get());
        const int i = row ? row->Index() : -1;
        return std::make_pair(RowText(view->Handle(), i, 1 + kcSize), RowText(view->Handle(), i, 1 + kcModified));
    };
    const auto listed = texts();
    EXPECT_EQ(listed.first, FormatFileSize(1000));
    EXPECT_EQ(listed.second, FileTimeToShortDate(a->GetModifiedTime().Value()));
    TRef<PaintedMeta> meta(new PaintedMeta);
    a->SetMeta(meta.Get());
    // A record arriving alone leaves the size and date text exactly as first listed.
    EXPECT_EQ(texts(), listed);

    fs->WriteNode("pics\\a.jpg", std::string(5000, 'a'));
    pics->RefreshFiles();
    ASSERT_EQ(a->GetSize(), 5000u);
    // The row went from 1000 to 5000 bytes because the refresh dropped the record and the row
    // heard of it.
    EXPECT_EQ(texts().first, FormatFileSize(5000));

    fs->WriteNode("pics\\a.jpg", std::string(7000, 'a'));
    pics->RefreshFiles();  // no record to drop: the row hears nothing yet
    // Attaching the record again is what reaches the row, so only then does it show 7000 bytes and
    // the current date.
    a->SetMeta(meta.Get());
    EXPECT_EQ(texts().first, FormatFileSize(7000));
    EXPECT_EQ(texts().second, FileTimeToShortDate(a->GetModifiedTime().Value()));
}

TEST_F(KVListViewTest, MetadataEventsOffTheInterfaceThreadTouchNothing) {
    view->SetTypeFilter(Cat(10));
    TRef<IFSItem> pics = Item("pics");
    view->SetFolder(pics.Get());
    TRef<IFSItem> a = pics->GetFiles().Find("a.jpg");
    int told = 0;
    view->OnMetaChange = [&](TObject*, TKVListItem*) { ++told; };
    view->OnItemsChange = [&](TObject*) { ++told; };
    // Both notifications are raised and finished on another thread before the check, because of
    // the join.
    std::thread([&] {
        a->Notify(fseMetaChanged, nullptr);
        a->Notify(fseThumbnailChanged, nullptr);
    }).join();
    // Neither handler runs for events off the interface thread; the same event raised on this
    // thread reaches exactly one handler.
    EXPECT_EQ(told, 0);
    a->Notify(fseMetaChanged, nullptr);
    EXPECT_EQ(told, 1);
}

TEST_F(KVListViewTest, ThumbnailSitsCentredInItsFrameAndOthersShowTheirIcon) {
    // The box is 120 x 120 but the record's thumbnail is 120 x 90, so it is centred vertically;
    // lime makes the frame read as RGB(0, 255, 0).
    view->SetThumbnailSize(120, 120);
    view->SetBorderColor(clLime);
    view->SetTypeFilter(Cat(10));
    TRef<IFSItem> pics = Item("pics");
    view->SetFolder(pics.Get());
    TRef<IFSItem> a = pics->GetFiles().Find("a.jpg");
    TRef<PaintedMeta> meta(new PaintedMeta);
    a->SetMeta(meta.Get());
    TKVListItem* row = nullptr;
    // The row for a.jpg is found by its file item, not by its position.
    for (auto* i : view->ItemList())
        if (i->FSItem() == a.Get()) row = i;
    ASSERT_NE(row, nullptr);
    HWND wnd = view->Handle();
    RECT r = row->DisplayRect(LVIR_ICON);
    // The worked layout: 120 x 90 centred in the icon rectangle, inclusive edges, a frame of 4.
    int left = r.left + (r.right - r.left + 1 - 120) / 2, top = r.top + (r.bottom - r.top + 1 - 90) / 2;
    // Inclusive edges, so right is 14 + 119 = 133 and bottom is 39 + 89 = 128.
    int right = left + 119, bottom = top + 89;
    // Captures the client area as printed into a bitmap, so pixels can be read wherever the window
    // sits on the screen.
    DibSurface shot = DibSurface::PrintedClient(wnd);
    // The centre and both inclusive corners belong to the thumbnail.
    EXPECT_EQ(shot.At((left + right) / 2, (top + bottom) / 2), RGB(255, 0, 0));
    EXPECT_EQ(shot.At(left, top), RGB(255, 0, 0));
    EXPECT_EQ(shot.At(right, bottom), RGB(255, 0, 0));
    // One and four pixels out from the top-left corner are both frame, so the frame is 4 pixels
    // wide on that side.
    EXPECT_EQ(shot.At(left - 1, top - 1), RGB(0, 255, 0));
    EXPECT_EQ(shot.At(left - 4, top - 4), RGB(0, 255, 0));
    // The frame's far edges are exclusive of the inclusive thumbnail edge plus the border, as in
    // the worked case (10, 35)-(137, 132) around (14, 39)-(133, 128).
    EXPECT_EQ(shot.At(right + 3, bottom + 3), RGB(0, 255, 0));
    // In the worked case the frame covers up to 136 and 137 is not frame; on the left, 9 lies
    // outside it.
    EXPECT_NE(shot.At(right + 4, (top + bottom) / 2), RGB(0, 255, 0));
    EXPECT_NE(shot.At(left - 5, (top + bottom) / 2), RGB(0, 255, 0));

    // Without a thumbnail in memory: no frame, the system icon centred in the icon rectangle.
    meta->thumbnail = false;
    // A fresh capture repaints the row with the flag now cleared.
    shot = DibSurface::PrintedClient(wnd);
    EXPECT_NE(shot.At(left - 1, top - 1), RGB(0, 255, 0));
    EXPECT_NE(shot.At((left + right) / 2, (top + bottom) / 2), RGB(255, 0, 0));
    // Top-left corner of a 32 x 32 system icon centred in the icon rectangle.
    int cx = r.left + (r.right - r.left - 32) / 2, cy = r.top + (r.bottom - r.top - 32) / 2;
    COLORREF background = GetSysColor(COLOR_WINDOW);
    int drawn = 0, outside = 0;
    // Samples every second pixel, 256 samples in all; more than 20 differing from the window
    // colour counts as an icon drawn.
    for (int y = cy; y < cy + 32; y += 2)
        for (int x = cx; x < cx + 32; x += 2) drawn += shot.At(x, y) != background;
    // Along the icon's middle row, the strip between the rectangle's left side and the icon must
    // be plain background, so neither the frame nor the thumbnail is left behind.
    for (int x = r.left + 2; x < cx - 2; ++x) outside += shot.At(x, cy + 16) != background;
    EXPECT_GT(drawn, 20);
    EXPECT_EQ(outside, 0);
}

TEST_F(KVListViewTest, AChangedThumbnailErasesItsItem) {
    // Kept above other test windows on the shared display, so the invalidation is not clipped.
    SetWindowPos(form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    view->SetTypeFilter(Cat(10));
    TRef<IFSItem> pics = Item("pics");
    view->SetFolder(pics.Get());
    // Flushes the first paint, so the only erase counted comes from the thumbnail notification.
    UpdateWindow(view->Handle());
    int erases = 0;
    TWndMethod previous = view->WindowProc();
    // Hooks the window procedure to count background erases and passes every message on to the
    // earlier procedure.
    view->SetWindowProc([&](TMessage& m) {
        if (m.Msg == WM_ERASEBKGND) ++erases;
        previous(m);
    });
    pics->GetFiles().Find("a.jpg")->Notify(fseThumbnailChanged, nullptr);
    UpdateWindow(view->Handle());
    // The earlier procedure is put back before the count is checked and before the lambda's
    // captured locals go out of scope.
    view->SetWindowProc(previous);
    // One changed thumbnail is expected to produce exactly one erase of its item.
    EXPECT_EQ(erases, 1);
}

// A list that does not show measures no row when a record or thumbnail arrives; shown, it
// draws the thumbnail.
TEST_F(KVListViewTest, AHiddenListMeasuresNoRowForAThumbnailAndDrawsItWhenShown) {
    view->SetTypeFilter(Cat(10));
    TRef<IFSItem> pics = Item("pics");
    view->SetFolder(pics.Get());
    // Hidden before the record arrives, so any rectangle lookup would show up in the count below.
    form->Hide();
    int measured = 0;
    TWndMethod previous = view->WindowProc();
    view->SetWindowProc([&](TMessage& m) {
        if (m.Msg == LVM_GETITEMRECT) ++measured;
        previous(m);
    });
    TRef<PaintedMeta> meta(new PaintedMeta);
    // Both the record and its thumbnail arrive while the list is hidden.
    pics->GetFiles().Find("a.jpg")->SetMeta(meta.Get());
    view->SetWindowProc(previous);
    EXPECT_EQ(measured, 0);
    EXPECT_EQ(meta->draws, 0);
    // Kept above other windows so the paint after showing is not clipped away.
    SetWindowPos(form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    form->Show();
    // Pumps messages for up to 10000 ms until the thumbnail has been drawn at least once.
    EXPECT_TRUE(PumpMessagesUntil([&] { return meta->draws > 0; }, 10000));
}

TEST_F(KVListViewTest, TopIndexFollowsPagingKeysButNotLeftOrRight) {
    for (int i = 0; i < 60; ++i) {
        char name[32];
        // Zero-padded names from "00.jpg" to "59.jpg", so name order and number order agree.
        wsprintfA(name, "many\\%02d.jpg", i);
        fs->AddNode(name, false, "x");
    }
    view->SetKVViewStyle(TKVViewStyle::vsReport);
    view->SetTypeFilter(Cat(10));
    TRef<IFSItem> many = Item("many");
    view->SetFolder(many.Get());
    ASSERT_EQ(view->Items().Count(), 60);
    EXPECT_EQ(view->GetTopIndex(), 0);
    view->SetFocus();
    // Focusing and selecting row 0 gives the paging keys a starting point.
    view->Items()[0]->SetFocused(true);
    view->Items()[0]->SetSelected(true);
    SendMessageW(view->Handle(), WM_KEYDOWN, VK_NEXT, 0);
    SendMessageW(view->Handle(), WM_KEYDOWN, VK_NEXT, 0);
    int paged = view->GetTopIndex();
    EXPECT_GT(paged, 0);
    // Checks the cached top index against the control's own LVM_GETTOPINDEX by comparing the names
    // at both positions.
    EXPECT_EQ(RowText(view->Handle(), static_cast<int>(SendMessageW(view->Handle(), LVM_GETTOPINDEX, 0, 0)), 0),
              view->ItemList()[static_cast<size_t>(paged)]->FSItem()->GetName());
    view->Scroll(0, -10000);  // the control moves without a key
    SendMessageW(view->Handle(), WM_KEYDOWN, VK_LEFT, 0);
    SendMessageW(view->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
    // The control scrolled to the top without a key, and Left and Right leave the cached value at
    // paged.
    EXPECT_EQ(view->GetTopIndex(), paged);
    SendMessageW(view->Handle(), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(view->GetTopIndex(), 0);
    // Sorting recomputes it; a reversed order puts the last name first.
    view->CustomSortItems([](TListItem* x, TListItem* y, LPARAM) {
        return -static_cast<TKVListItem*>(x)->FSItem()->GetName().compare(static_cast<TKVListItem*>(y)->FSItem()->GetName());
    });
    EXPECT_EQ(view->ItemList().front()->FSItem()->GetName(), "59.jpg");
    EXPECT_EQ(view->GetTopIndex(), 0);
    // Scrolling row 40 into view moves the top row down, and the cached index follows.
    view->ItemList()[40]->MakeVisible(false);
    EXPECT_GT(view->GetTopIndex(), 0);
}

}  // namespace

namespace {

// The thumbnail image list measures the thumbnail plus the border on each side; for 96 x 48 with a
// border of 10 that is 116 x 68.
TEST_F(KVListViewTest, ThumbnailBoxSizesTheIconCells) {
    struct Case {
        int w, h, border;
    } cases[] = {{32, 32, 4}, {120, 90, 4}, {64, 64, 0}, {96, 48, 10}};
    view->SetTypeFilter(Cat(10));
    TRef<IFSItem> pics = Item("pics");
    view->SetFolder(pics.Get());
    for (const auto& c : cases) {
        view->SetThumbnailSize(c.w, c.h);
        view->SetBorderSize(c.border);
        int cx = 0, cy = 0;
        ImageList_GetIconSize(view->ThumbnailImages(), &cx, &cy);
        EXPECT_EQ(cx, c.w + 2 * c.border);
        EXPECT_EQ(cy, c.h + 2 * c.border);
        // The view's image list must be the one the control uses for large icons, so the cells
        // take its size.
        EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(view->Handle(), LVM_GETIMAGELIST, LVSIL_NORMAL, 0)), view->ThumbnailImages());
        // The icon rectangle of the first row must be at least as large as the image list's icon.
        RECT r = view->Items()[0]->DisplayRect(LVIR_ICON);
        EXPECT_GE(r.right - r.left, cx) << c.w;
        EXPECT_GE(r.bottom - r.top, cy) << c.h;
    }
}

}  // namespace

namespace {

TEST_F(KVListViewTest, ItemsChangeRunsAtTheOutermostEndAndAfterLoneAdds) {
    view->SetTypeFilter(Cat(10));
    TRef<IFSItem> pics = Item("pics");
    int changes = 0;
    view->OnItemsChange = [&](TObject*) { ++changes; };
    // Binding the folder is one bracket, so it is reported once no matter how many rows it adds.
    view->SetFolder(pics.Get());
    EXPECT_EQ(changes, 1);  // one bracket around the whole binding
    changes = 0;
    {
        TListUpdateGuard outer(view->Items());
        {
            TListUpdateGuard inner(view->Items());
            view->AddItem(pics->GetFiles().Find("b.bmp"));
        }
        // A nested bracket closing reports nothing; only the outer bracket's end reports.
        EXPECT_EQ(changes, 0);
    }
    EXPECT_EQ(changes, 1);
    // An AddItem outside any bracket reports at once.
    view->AddItem(pics->GetFiles().Find("c.png"));
    EXPECT_EQ(changes, 2);
    // Cleared before the test ends, so teardown can't call a handler that captures a local that is
    // already gone.
    view->OnItemsChange = nullptr;
}

// Rows that come or go are told once per bracket, or once per lone row; what changes no row (an
// empty bracket, a thumbnail, a record) is not.
TEST_F(KVListViewTest, ContentsChangeIsToldWhenRowsComeOrGoOnly) {
    view->SetTypeFilter(Cat(10));
    TRef<IFSItem> pics = Item("pics");
    int told = 0;
    view->OnContentsChange = [&](TObject*) { ++told; };
    view->SetFolder(pics.Get());
    EXPECT_EQ(told, 1);  // the whole binding is one bracket
    struct {
        const char* what;
        std::function<void()> change;
        int expected;
    } rows[] = {
        {"an empty bracket", [&] { TListUpdateGuard update(view->Items()); }, 0},
        {"a thumbnail and a record", [&] {
             TRef<IFSItem> a = pics->GetFiles().Find("a.jpg");
             a->Notify(fseThumbnailChanged, nullptr);
             a->Notify(fseMetaChanged, nullptr);
         }, 0},
        {"a lone row added", [&] { view->AddItem(pics->GetFiles().Find("b.bmp")); }, 1},
        {"rows added in nested brackets", [&] {
             TListUpdateGuard outer(view->Items());
             TListUpdateGuard inner(view->Items());
             view->AddItem(pics->GetFiles().Find("c.png"));
             view->AddItem(pics->GetFiles().Find("e.txt"));
         }, 1},
        {"a lone row deleted", [&] { view->Items()[0]->Delete(); }, 1},
        {"the type filter", [&] { view->ToggleTypeFilter(0); }, 1},
        {"the folder left", [&] { view->SetFolder(nullptr); }, 1},
    };
    // The rows run in order and build on each other (rows added, then one deleted, then the
    // filter, then the folder), so told is reset before each one.
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        told = 0;
        r.change();
        EXPECT_EQ(told, r.expected);
    }
    // Cleared so the form's teardown can't reach the captured counter.
    view->OnContentsChange = nullptr;
}

TEST_F(KVListViewTest, BackspaceAndLetterKeysRecomputeTheTopIndex) {
    // Names from "100.jpg" to "159.jpg", enough rows that list style can scroll.
    for (int i = 0; i < 60; ++i) fs->AddNode("many\\" + std::to_string(100 + i) + ".jpg", false, "x");
    view->SetKVViewStyle(TKVViewStyle::vsList);
    view->SetTypeFilter(Cat(10));
    TRef<IFSItem> many = Item("many");
    view->SetFolder(many.Get());
    view->Scroll(10000, 0);  // list style scrolls by columns
    EXPECT_EQ(view->GetTopIndex(), 0);  // still the cached value
    // Backspace arriving as WM_CHAR is expected to recompute the cached index from the scrolled
    // control.
    SendMessageW(view->Handle(), WM_CHAR, VK_BACK, 0);
    EXPECT_GT(view->GetTopIndex(), 0);
    view->Scroll(-10000, 0);
    // A letter key press recomputes it as well, now back at 0 after scrolling to the start.
    SendMessageW(view->Handle(), WM_KEYDOWN, 'Q', 0);
    EXPECT_EQ(view->GetTopIndex(), 0);
}

}  // namespace

namespace {

// A user's drag of a heading's divider, as the mouse gives it to the header control.
void DragDivider(HWND list, int column, int dx) {
    // Presses one pixel inside the column's right edge, where the divider is, then moves by half
    // the distance and by the whole, and releases there.
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT r{};
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    const int y = (r.top + r.bottom) / 2;
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right - 1, y));
    SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right - 1 + dx / 2, y));
    SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right - 1 + dx, y));
    SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(r.right - 1 + dx, y));
}

// Asks only for the width, so the other LVCOLUMNW fields are left untouched.
int ColumnWidthOf(HWND list, int column) {
    LVCOLUMNW c{};
    c.mask = LVCF_WIDTH;
    SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
    return c.cx;
}

// The report view widens a column for its texts until the user sizes it: a column the user made
// narrower (or wider) keeps that width when the folder loads again and when records arrive.
TEST_F(KVListViewTest, AColumnTheUserSizedKeepsItsWidth) {
    // A name long enough to widen the first column well beyond its usual width.
    fs->AddNode("pics\\a very long name that needs a wide column to be read whole.jpg", false, "x");
    form->SetClientSize(900, 300);
    view->SetBounds(0, 0, 900, 300);  // the first column's divider within reach
    view->SetKVViewStyle(TKVViewStyle::vsReport);
    view->SetTypeFilter(0xFFFF);
    TRef<IFSItem> pics = Item("pics");
    view->SetFolder(pics.Get());
    HWND list = view->Handle();
    // The column is first fitted to its texts, so it is at least as wide as the view says it
    // needs.
    const int fitted = ColumnWidthOf(list, 0);
    ASSERT_GE(fitted, view->NeededColumnWidth(0));
    // Drags the divider to the left by half the fitted width.
    DragDivider(list, 0, -(fitted / 2));
    const int chosen = ColumnWidthOf(list, 0);
    // A width at least 20 below the fitted one shows that the drag reached the header.
    ASSERT_LT(chosen, fitted - 20) << "the drag did not reach the header";
    view->SetFolder(pics.Get());  // loaded again
    EXPECT_EQ(ColumnWidthOf(list, 0), chosen);
    TRef<PaintedMeta> meta(new PaintedMeta);
    Item("pics\\a.jpg")->SetMeta(meta.Get());  // a record arrives
    EXPECT_EQ(ColumnWidthOf(list, 0), chosen);
    // Other columns still widen for their texts.
    EXPECT_GE(ColumnWidthOf(list, kcDescription + 1), view->NeededColumnWidth(kcDescription + 1));
}

}  // namespace

namespace {

TEST(KVListViewDefaults, ANewViewShowsThumbnailsOfTheDesignedBoxInABlueFrameAndNoFiles) {
    // A bare view without a parent or the fixture, so the values read are the view's own defaults.
    TKVListView view(nullptr);
    EXPECT_EQ(view.KVViewStyle(), TKVViewStyle::vsThumbnail);
    EXPECT_EQ(view.ThumbnailWidth(), 32);
    EXPECT_EQ(view.ThumbnailHeight(), 32);
    EXPECT_EQ(view.BorderSize(), 4);
    EXPECT_EQ(view.BorderColor(), clBlue);  // $FF0000 in blue-green-red order
    EXPECT_EQ(view.TypeFilter(), 0);
    // The default bounds are 250 x 150.
    EXPECT_EQ(view.Width(), 250);
    EXPECT_EQ(view.Height(), 150);
}

}  // namespace

namespace {

// A file renamed where it is shows the type and icon of its new name, and the view says its rows
// changed (so the window can put it in its place and show its new name).
TEST_F(KVListViewTest, ARenamedFileShowsItsNewTypeAndIcon) {
    view->SetKVViewStyle(TKVViewStyle::vsReport);
    view->SetTypeFilter(0xFFFF);
    TRef<IFSItem> pics = Item("pics");
    view->SetFolder(pics.Get());
    TRef<IFSItem> a = Item("pics\\a.jpg");
    TRef<IFSItem> c = Item("pics\\c.png");
    TKVListItem* row = view->FindRow(a.Get());
    ASSERT_NE(row, nullptr);
    // The two types must differ, otherwise the type column could not show the rename.
    ASSERT_NE(a->GetTypeName(), c->GetTypeName());
    int changes = 0;
    view->OnContentsChange = [&](TObject*) { ++changes; };
    // Renamed in place, the same row object is expected to show the new name, the type and icon of
    // a png, and one contents change.
    a->Rename("a.png");
    EXPECT_EQ(RowText(view->Handle(), row->Index(), 0), "a.png");
    EXPECT_EQ(RowText(view->Handle(), row->Index(), 1 + kcType), c->GetTypeName());
    EXPECT_EQ(row->ImageIndex(), c->GetIconIndex());
    EXPECT_EQ(changes, 1);
}

}  // namespace
