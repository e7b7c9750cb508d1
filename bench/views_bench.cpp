// File list: binding a folder of many images whose records are already attached (a warm cache),
// in the thumbnail style: time until the list is filled and until the first screen of thumbnails
// is drawn. With --shots DIR it also saves a picture of each of the five styles over a small
// folder (some items without thumbnails show their system icon).
//   views_bench [count] [--shots DIR]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "Engine/DirTreeView.h"
#include "FileSys/FileSystem.h"
#include "support/MemFileSystem.h"
#include "Engine/KVListView.h"
#include "Platform/Forms.h"
#include "Platform/SysUtils.h"

namespace {

// A record that always reports a thumbnail, with its sizes set by the seed: odd seeds give a 96 x
// 72 thumbnail of a 1600 x 1200 picture, even seeds 72 x 96 of 1200 x 1600. Listeners are dropped
// and rekeying returns the record itself, so it never signals a change.
class ColourMeta : public TRefCountedImpl<IKVMeta> {
public:
    explicit ColourMeta(int seed) : seed_(seed) {}
    void AddChangeListener(TKVMetaListener) override {}
    void RemoveChangeListener(TKVMetaListener) override {}
    TRef<IKVMeta> Rekey(TStream&) override { return TRef<IKVMeta>(this); }
    bool HasThumbnail() override { return true; }
    int32_t GetThumbnailWidth() override { return seed_ % 2 ? 96 : 72; }
    int32_t GetThumbnailHeight() override { return seed_ % 2 ? 72 : 96; }
    int32_t GetImageWidth() override { return seed_ % 2 ? 1600 : 1200; }
    int32_t GetImageHeight() override { return seed_ % 2 ? 1200 : 1600; }
    int32_t GetBitCount() override { return 24; }
    // Fills the rectangle one row at a time, each row with a brush made and deleted at once. r
    // counts its bottom and right edges as inside, so h adds one and each line reaches right + 1.
    // k runs from 0 to 255 over the rows, and a one-row rectangle divides by 1, so k = 0. Example:
    // seed 3, h = 96, last row y = 95 gives k = 255 and colour RGB(159, 546 % 256 = 34, 255 - 127
    // = 128).
    bool DrawThumbnail(HDC dc, const RECT& r) override {
        // A vertical gradient in a colour of its own.
        int h = r.bottom - r.top + 1;
        for (int y = 0; y < h; ++y) {
            int k = 255 * y / (h > 1 ? h - 1 : 1);
            COLORREF c = RGB((seed_ * 53) % 256, (seed_ * 97 + k) % 256, 255 - k / 2);
            HBRUSH b = CreateSolidBrush(c);
            RECT line{r.left, r.top + y, r.right + 1, r.top + y + 1};
            FillRect(dc, &line, b);
            DeleteObject(b);
        }
        return true;
    }

private:
    int seed_;
};

// Dispatches only what is already queued and returns without waiting, so the layout and painting
// asked for so far take effect.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Copies the window's area of the screen, including anything lying over it, into a 24-bit
// bottom-up DIB and writes that as a .bmp file.
void SaveWindow(HWND wnd, const std::string& path) {
    RECT r;
    GetWindowRect(wnd, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // The bits are read straight from memory next, so the BitBlt must have finished first.
    GdiFlush();
    // Rows are padded to four bytes: a width of 801 needs 2403 bytes, rounded to 2404.
    int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    // A 24-bit picture has no colour table, so the pixels start right after the two headers.
    fh.bfOffBits = sizeof(fh) + sizeof(bi.bmiHeader);
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride * h);
    if (FILE* f = _wfopen(Utf8ToWide(path).c_str(), L"wb")) {
        fwrite(&fh, sizeof(fh), 1, f);
        fwrite(&bi.bmiHeader, sizeof(bi.bmiHeader), 1, f);
        fwrite(bits, 1, static_cast<size_t>(stride * h), f);
        fclose(f);
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

// Adds count files named IMG_00000.jpg onward, file i holding 1000 + i bytes so that every size
// differs. It then lists the folder and gives each file a ColourMeta. With someWithout, every
// fourth file (index 3, 7, ...) is left without one and shows its system icon. The subfolder is
// added before the refresh so that it is listed.
TRef<IFSItem> MakeFolder(TMemFileSystem* fs, const std::string& name, int count, bool someWithout) {
    for (int i = 0; i < count; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "%s\\IMG_%05d.jpg", name.c_str(), i);
        fs->AddNode(file, false, std::string(static_cast<size_t>(1000 + i), 'x'));
    }
    if (someWithout) fs->AddNode(name + "\\Holidays", true);
    fs->GetRoot()->RefreshFolders();
    TRef<IFSItem> folder = fs->FindItem("M:\\" + name);
    folder->LoadFiles();
    for (int i = 0; i < folder->GetFiles().Count(); ++i)
        if (!someWithout || i % 4 != 3) folder->GetFiles().Item(i)->SetMeta(TRef<IKVMeta>(new ColourMeta(i)).Get());
    return folder;
}

}  // namespace

// Any argument other than --shots DIR is read as the count, and the last one wins. A count that is
// not a number gives 0, which skips the timed part.
int wmain(int argc, wchar_t** argv) {
    int count = 10000;
    std::string shots;
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"--shots") == 0 && i + 1 < argc)
            shots = WideToUtf8(argv[++i]);
        else
            count = _wtoi(argv[i]);
    }
    TRef<TMemFileSystem> fs(new TMemFileSystem("M:", 0));
    TForm form(nullptr);
    form.SetBounds(0, 0, 800, 600);
    form.SetCaption("views_bench");
    auto* view = new TKVListView(&form);
    view->SetParent(&form);
    view->SetAlign(alClient);
    view->SetThumbnailSize(96, 96);
    view->SetBorderColor(clNavy);
    view->SetTypeFilter(0xFFFF);
    form.Show();
    Pump();

    if (count > 0) {
        TRef<IFSItem> big = MakeFolder(fs.Get(), "big", count, false);
        LARGE_INTEGER t0, t1, t2;
        // The list is timed in two steps: binding fills it, then UpdateWindow paints the first
        // screen at once instead of leaving it to the message loop.
        QueryPerformanceCounter(&t0);
        view->SetFolder(big.Get());
        QueryPerformanceCounter(&t1);
        UpdateWindow(view->Handle());
        QueryPerformanceCounter(&t2);
        std::printf("items %d: list filled %.3f s, first screen drawn %.3f s later (%.3f s in all)\n", view->Items().Count(),
                    Seconds(t0, t1), Seconds(t1, t2), Seconds(t0, t2));
        QueryPerformanceCounter(&t0);
        view->CustomSortItems(nullptr);
        QueryPerformanceCounter(&t1);
        std::printf("sorting again alone: %.3f s\n", Seconds(t0, t1));
        // The big folder is unbound before the shots, so its items are no longer listed.
        view->SetFolder(nullptr);
    }

    if (!shots.empty()) {
        TRef<IFSItem> small = MakeFolder(fs.Get(), "small", 24, true);
        fs->AddNode("small\\Holidays\\Beach", true);
        fs->AddNode("Archive\\2019", true);
        fs->AddNode("Archive\\2020", true);
        fs->GetRoot()->RefreshFolders();
        // The folder tree beside the list, over the mount chain; its selection drives the list.
        AcquireFileSystem()->Mount(fs.Get());
        auto* tree = new TDirTreeView(&form);
        tree->SetParent(&form);
        tree->SetAlign(alLeft);
        tree->SetWidth(200);
        tree->OnChange = [view](TObject*, TTreeNode* node) {
            if (node) view->SetFolder(static_cast<TKVTreeNode*>(node)->Folder());
        };
        tree->Loaded();
        tree->SetPath("M:\\small");
        // The list is also bound directly, so it shows the small folder whatever the tree's change
        // event did.
        view->SetFolder(small.Get());
        const char* names[] = {"icon", "smallicon", "list", "report", "thumbnail"};
        // Each style is cast from 0 to 4, in the order of names. The pause and the second pump let
        // late painting land before the capture, which includes the tree on the left.
        for (int s = 0; s < 5; ++s) {
            view->SetKVViewStyle(static_cast<TKVViewStyle>(s));
            InvalidateRect(view->Handle(), nullptr, TRUE);
            UpdateWindow(form.Handle());
            Pump();
            Sleep(200);
            Pump();
            SaveWindow(form.Handle(), shots + "\\" + names[s] + ".bmp");
        }
    }
    // When a mount chain exists (as after the shots part), the list is unbound, fs is unmounted
    // and the chain released; otherwise fs is closed directly.
    if (FileSystem()) {
        view->SetFolder(nullptr);
        FileSystem()->Unmount(fs.Get());
        ReleaseFileSystem();
    } else {
        fs->Close();
    }
    return 0;
}
