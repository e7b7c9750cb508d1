// File list order: a folder of many images whose records are attached (dimensions, depth,
// descriptions, keywords) sorted by each of the eight keys of the main window, beside the list's
// own sort by caption as the yardstick, timed in the same run. The items live in an in-memory
// file system, so any file read would not show in the times: the comparison takes the sizes and
// times the items keep from their listing, the list's column texts and the attached records.
//   sort_bench [count]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "App/BrowserSort.h"
#include "BenchFiles.h"
#include "Engine/KVListView.h"
#include "Engine/Keywords.h"
#include "Platform/Forms.h"
#include "Platform/SysUtils.h"
#include "support/MemFileSystem.h"

namespace {

class RecordMeta : public TRefCountedImpl<IKVMeta> {
public:
    explicit RecordMeta(int seed) : seed_(seed) {}
    void AddChangeListener(TKVMetaListener) override {}
    void RemoveChangeListener(TKVMetaListener) override {}
    TRef<IKVMeta> Rekey(TStream&) override { return TRef<IKVMeta>(this); }
    int32_t GetImageWidth() override { return 640 + (seed_ * 37) % 1000; }
    int32_t GetImageHeight() override { return 480 + (seed_ * 53) % 700; }
    int32_t GetBitCount() override { return seed_ % 3 ? 24 : 8; }
    std::string GetDescription() override { return seed_ % 5 ? "Holiday day " + std::to_string(seed_ % 97) : ""; }
    TKeywordSet GetKeywords() override {
        TKeywordSet set{};
        set[size_t(seed_ % 32)] = uint8_t(1u << (seed_ % 8));
        return set;
    }

private:
    int seed_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int count = argc > 1 ? _wtoi(argv[1]) : 10000;
    // The keyword names of the Keywords column, in a file of their own.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    LoadKeywordNames(WideToUtf8(temp) + "sort_bench_keywords.kv");

    TRef<TMemFileSystem> fs(new TMemFileSystem("M:", 0));
    for (int i = 0; i < count; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "big\\IMG_%05d.jpg", (i * 7919) % count);
        fs->AddNode(file, false, std::string(size_t(100 + (i * 131) % 4000), 'x'));
    }
    fs->GetRoot()->RefreshFolders();
    TRef<IFSItem> folder = fs->FindItem("M:\\big");
    folder->LoadFiles();
    for (int i = 0; i < folder->GetFiles().Count(); ++i)
        if (i % 10 != 9) folder->GetFiles().Item(i)->SetMeta(TRef<IKVMeta>(new RecordMeta(i)).Get());

    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 600);
    auto* view = new TKVListView(&form);
    view->SetParent(&form);
    view->SetAlign(alClient);
    view->SetTypeFilter(0xFFFF);
    view->SetKVViewStyle(TKVViewStyle::vsReport);
    form.Show();
    view->SetFolder(folder.Get());

    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    view->CustomSortItems(nullptr);
    QueryPerformanceCounter(&t1);
    const double yardstick = Seconds(t0, t1);
    std::printf("items %d: the list's own sort by caption %.3f s\n", view->Items().Count(), yardstick);
    const char* names[] = {"name", "size", "type", "date", "dimensions", "bit depth", "description", "keywords"};
    for (int key = 0; key < browse::kSortKeyCount; ++key)
        for (bool forward : {true, false}) {
            view->OnCompare = [key, forward](TListItem* a, TListItem* b, LPARAM) {
                return browse::CompareListItems(a, b, key, forward);
            };
            QueryPerformanceCounter(&t0);
            view->UpdateItemList();
            QueryPerformanceCounter(&t1);
            const double s = Seconds(t0, t1);
            std::printf("by %-11s %-8s %.3f s  (%.2f x the yardstick)\n", names[key], forward ? "forward" : "backward",
                        s, s / yardstick);
        }
    // After a record changes the list is checked before it is sorted again: one comparison per
    // neighbouring pair.
    for (int key = 0; key < browse::kSortKeyCount; ++key) {
        view->OnCompare = [key](TListItem* a, TListItem* b, LPARAM) { return browse::CompareListItems(a, b, key, true); };
        view->UpdateItemList();
        QueryPerformanceCounter(&t0);
        const bool inOrder = browse::ListInOrder(*view, key, true);
        QueryPerformanceCounter(&t1);
        const double s = Seconds(t0, t1);
        std::printf("order check by %-11s %.4f s  (%.2f x the yardstick)%s\n", names[key], s, s / yardstick,
                    inOrder ? "" : "  NOT IN ORDER");
    }
    view->SetFolder(nullptr);
    FreeKeywordNames();
    fs->Close();
    return 0;
}
