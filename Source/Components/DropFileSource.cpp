/*
 * Offers a list of file names to other programs, both as a drag source and on the clipboard. The
 * constructor advertises two formats: CF_HDROP and the shell's ID-list array. GetData builds a
 * fresh global block for each request. For CF_HDROP it turns the UTF-8 names into system-code-page
 * names; for the ID-list array it parses them into shell item lists. It also answers the
 * preferred-drop-effect format with LastEffect. CopyToClipboard reuses GetData for CF_HDROP and
 * hands the block to the clipboard.
 */
#include <shlobj.h>

#include <cstring>

#include "Components/DragDrop.h"
#include "Components/DragDropCom.h"
#include "Components/DropFilesBlock.h"
#include "Platform/SysUtils.h"

namespace {

// Moveable so that the clipboard may take the block too; zeroed as the formats expect.
HGLOBAL AllocBlock(size_t size) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, size); }

// Copies size bytes into a new global block; returns null, with nothing left allocated, when
// allocation or locking fails.
HGLOBAL BlockOf(const void* data, size_t size) {
    HGLOBAL block = AllocBlock(size);
    if (block == nullptr) return nullptr;
    void* p = GlobalLock(block);
    if (p == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, data, size);
    GlobalUnlock(block);
    return block;
}

// A name in the system code page. A name the code page cannot spell goes by its short name
// when the file system has one that it can; otherwise there is none.
bool AnsiName(const std::string& name, std::string& out) {
    // Converts in two passes, first measuring and then writing. Best-fit substitutes are turned
    // off, so lossy is set when a character has no exact mapping, and such a name fails rather
    // than becoming a different name.
    auto convert = [&](const std::wstring& wide) {
        BOOL lossy = FALSE;
        int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, &lossy);
        if (size <= 0 || lossy) return false;
        out.assign(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), static_cast<int>(wide.size()), out.data(),
                            size, nullptr, &lossy);
        return !lossy;
    };
    std::wstring wide = Utf8ToWide(name);
    if (convert(wide)) return true;
    // GetShortPathNameW returns the length without its terminator, or the needed size when the
    // buffer is too small, so n above MAX_PATH is refused; it also fails for a file that does not
    // exist.
    wchar_t shortName[MAX_PATH + 1];
    DWORD n = GetShortPathNameW(wide.c_str(), shortName, MAX_PATH + 1);
    return n > 0 && n <= MAX_PATH && convert(std::wstring(shortName, n));
}

// Sums the cb field of each item up to the zero terminator, plus 2 for that terminator: items of
// 14 and 20 bytes give 36. The count is read with memcpy because items need not be aligned.
size_t IdListSize(LPCITEMIDLIST list) {
    size_t size = 2;
    for (auto* p = reinterpret_cast<const BYTE*>(list); p != nullptr;) {
        USHORT cb;
        std::memcpy(&cb, p, sizeof cb);
        if (cb == 0) break;
        size += cb;
        p += cb;
    }
    return size;
}

struct TCoFree {
    void operator()(void* p) const { CoTaskMemFree(p); }
};
using TIdList = std::unique_ptr<ITEMIDLIST, TCoFree>;

template <class T>
struct TComRelease {
    void operator()(T* p) const {
        if (p != nullptr) p->Release();
    }
};

// ParseDisplayName takes a writable string, hence the copy; the list it returns is owned by the
// TIdList and freed with CoTaskMemFree.
TIdList Parse(IShellFolder* folder, const std::wstring& name) {
    LPITEMIDLIST list = nullptr;
    std::wstring text = name;
    if (FAILED(folder->ParseDisplayName(nullptr, nullptr, text.data(), nullptr, &list, nullptr))) return nullptr;
    return TIdList(list);
}

size_t DelimiterEnd(const std::wstring& name) {
    size_t at = name.find_last_of(L"\\:");
    return at == std::wstring::npos ? 0 : at + 1;
}

// A folder's path for parsing: without its last "\" unless it is a drive's root.
std::wstring FolderText(std::wstring folder) {
    if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return folder;
}

// The shell's ID-list array: the absolute list of the first name's folder, then each name's list
// relative to it. A name that is not in that folder is refused (the request fails) rather than
// looked for there, where a file of the same name would stand in for it.
HRESULT BuildIdListArray(const std::vector<std::string>& names, HGLOBAL& out) {
    IShellFolder* desktopRaw = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktopRaw))) return E_OUTOFMEMORY;
    std::unique_ptr<IShellFolder, TComRelease<IShellFolder>> desktop(desktopRaw);

    std::vector<std::wstring> wide;
    for (const std::string& n : names) wide.push_back(Utf8ToWide(n));
    // names must not be empty; GetData refuses an empty list before calling here. Lengths must
    // match before the case-insensitive ordinal compare, so a name in a subfolder is refused too.
    const std::wstring folder = wide[0].substr(0, DelimiterEnd(wide[0]));
    for (const std::wstring& n : wide) {
        const size_t end = DelimiterEnd(n);
        if (end != folder.size() ||
            CompareStringOrdinal(n.c_str(), static_cast<int>(end), folder.c_str(), static_cast<int>(end), TRUE) !=
                CSTR_EQUAL) {
            DragDrop::Log("no ID-list array for names from several folders");
            return E_FAIL;
        }
    }

    TIdList parent = Parse(desktop.get(), FolderText(folder));
    if (!parent) return E_OUTOFMEMORY;
    IShellFolder* bound = nullptr;
    if (FAILED(desktop->BindToObject(parent.get(), nullptr, IID_IShellFolder, reinterpret_cast<void**>(&bound))))
        return E_OUTOFMEMORY;
    std::unique_ptr<IShellFolder, TComRelease<IShellFolder>> parentFolder(bound);

    std::vector<TIdList> children;
    for (const std::wstring& n : wide) {
        TIdList child = Parse(parentFolder.get(), n.substr(folder.size()));
        if (!child) return E_FAIL;
        children.push_back(std::move(child));
    }

    size_t count = children.size();
    // The header is a 32-bit count and count + 1 offsets, (count + 2) * 4 bytes: for two files 16
    // bytes, so the parent list starts at 16 and each child list follows the previous one.
    size_t total = (count + 2) * 4 + IdListSize(parent.get());
    for (const TIdList& c : children) total += IdListSize(c.get());
    HGLOBAL block = AllocBlock(total);
    if (block == nullptr) return E_OUTOFMEMORY;
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    if (p == nullptr) {
        GlobalFree(block);
        return E_OUTOFMEMORY;
    }
    auto put = [&](size_t at, UINT value) { std::memcpy(p + at, &value, sizeof value); };
    put(0, static_cast<UINT>(count));
    size_t at = (count + 2) * 4;
    auto append = [&](size_t slot, LPCITEMIDLIST list) {
        // Slot 0 holds the parent's offset, slots 1 to count the children's.
        put(4 + 4 * slot, static_cast<UINT>(at));
        size_t size = IdListSize(list);
        std::memcpy(p + at, list, size);
        at += size;
    };
    append(0, parent.get());
    for (size_t i = 0; i < count; ++i) append(i + 1, children[i].get());
    GlobalUnlock(block);
    out = block;
    return S_OK;
}

}  // namespace

TDropFileSource::TDropFileSource(TComponent* owner) : TDropSource(owner) {
    AddFormatEtc(CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL);
    AddFormatEtc(DragDrop::ShellIdListFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL);
}

HRESULT TDropFileSource::GetData(const FORMATETC& format, STGMEDIUM& medium) {
    medium = STGMEDIUM{};
    if (files_.Count() == 0) return E_UNEXPECTED;
    // The medium is tested as a bit mask, since a caller may allow several.
    if (format.dwAspect != DVASPECT_CONTENT || (format.tymed & TYMED_HGLOBAL) == 0) return DV_E_FORMATETC;
    std::vector<std::string> names;
    for (int i = 0; i < files_.Count(); ++i) names.push_back(files_[i]);

    HGLOBAL block = nullptr;
    if (format.cfFormat == CF_HDROP) {
        std::vector<std::string> ansi(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            if (!AnsiName(names[i], ansi[i])) {
                DragDrop::Log("no name in the system code page for " + names[i]);
                return DV_E_FORMATETC;
            }
        std::vector<uint8_t> bytes = DropFilesBlock::BuildNarrow(ansi);
        block = BlockOf(bytes.data(), bytes.size());
        if (block == nullptr) return E_OUTOFMEMORY;
    } else if (format.cfFormat == DragDrop::ShellIdListFormat()) {
        HRESULT hr = BuildIdListArray(names, block);
        if (FAILED(hr)) return hr;
    } else if (format.cfFormat == DragDrop::PreferredDropEffectFormat()) {
        DWORD effect = LastEffect();
        block = BlockOf(&effect, sizeof effect);
        if (block == nullptr) return E_OUTOFMEMORY;
    } else {
        return DV_E_FORMATETC;
    }
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    return S_OK;
}

bool TDropFileSource::CopyToClipboard() {
    if (files_.Count() == 0) return false;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(GetData(format, medium))) return false;
    // The clipboard needs an owner window for the data to stay after it is closed.
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    bool done = false;
    if (OpenClipboard(owner)) {
        EmptyClipboard();
        done = SetClipboardData(CF_HDROP, medium.hGlobal) != nullptr;
        CloseClipboard();
    }
    // On success the clipboard owns the block; it is freed here only when SetClipboardData did not
    // take it.
    if (!done) GlobalFree(medium.hGlobal);
    if (owner != nullptr) DestroyWindow(owner);
    return done;
}
