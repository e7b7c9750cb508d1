#include "support/TestSupport.h"

#include <windows.h>

#include "Platform/Application.h"
#include "Platform/Barrier.h"
#include "Platform/Forms.h"
#include "Platform/SysUtils.h"
#include "support/DibSurface.h"

#include <cstring>

ScriptedBoxes& Boxes() {
    static ScriptedBoxes boxes;
    return boxes;
}

int& ErrorReportsAnswered() {
    static int count = 0;
    return count;
}

std::vector<std::string>& BarrierExceptions() {
    static std::vector<std::string> list;
    return list;
}

void InstallTestServices() {
    SetMessageBoxService([](const TMessageBoxRequest& r) {
        Boxes().shown.push_back(r);
        if (Boxes().answers.empty()) return IDOK;
        int a = Boxes().answers.front();
        Boxes().answers.pop_front();
        return a;
    });
    SetBeepService([](unsigned) {});
    // The error report window is answered (OK) and counted; every other modal form runs.
    SetModalService([](TForm& form) -> std::optional<int> {
        if (form.Name() != "frmException") return std::nullopt;
        ++ErrorReportsAnswered();
        return 1;
    });
    SetBarrierHandler([](std::exception_ptr e) {
        ExceptionInfo info = DescribeException(e);
        BarrierExceptions().push_back(info.className + ": " + info.message);
    });
}

std::string TempFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, buffer);
    return IncludeTrailingBackslash(WideToUtf8(buffer));
}

namespace {

// The "\\?\" form of a drive path, which Windows takes as written: a name that ends in a dot or
// a space is reached only so. Any other path (one with "/", "\\\\", "." or ".." in it) unchanged.
std::wstring Exact(const std::string& path) {
    const std::string inner = path + "\\";
    const bool drive = path.size() > 2 && path[1] == ':' && path[2] == '\\' && path.find('/') == std::string::npos &&
                       path.find("\\\\") == std::string::npos && inner.find("\\.\\") == std::string::npos &&
                       inner.find("\\..\\") == std::string::npos;
    return (drive ? L"\\\\?\\" : L"") + Utf8ToWide(path);
}

}  // namespace

void RemoveTree(const std::string& folder) {
    if (folder.empty()) return;  // never the current folder
    const std::string at = IncludeTrailingBackslash(folder);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Exact(at + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = WideToUtf8(data.cFileName);
            if (name == "." || name == "..") continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(at + name);
            } else {
                const std::wstring file = Exact(at + name);
                SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);  // read-only files go too
                DeleteFileW(file.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(Exact(ExcludeTrailingBackslash(at)).c_str());
}

bool PutBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    const bool written = bytes.empty() || (WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr) && put == bytes.size());
    return CloseHandle(h) && written;
}

// A 24-bit bottom-up BMP file around pixel rows already padded to four bytes.
std::vector<uint8_t> Bmp24File(int width, int height, const std::vector<uint8_t>& rows) {
    BITMAPFILEHEADER f{};
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biSizeImage = DWORD(rows.size());
    f.bfType = 0x4D42;
    f.bfOffBits = DWORD(sizeof f + sizeof h);
    f.bfSize = DWORD(f.bfOffBits + rows.size());
    std::vector<uint8_t> file(f.bfSize);
    std::memcpy(file.data(), &f, sizeof f);
    std::memcpy(file.data() + sizeof f, &h, sizeof h);
    if (!rows.empty()) std::memcpy(file.data() + f.bfOffBits, rows.data(), rows.size());
    return file;
}

std::vector<uint8_t> SolidBmp(int width, int height, uint32_t color) {
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> rows(stride * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = rows.data() + size_t(y) * stride + size_t(x) * 3;
            p[0] = GetBValue(color);
            p[1] = GetGValue(color);
            p[2] = GetRValue(color);
        }
    return Bmp24File(width, height, rows);
}

bool PumpMessagesUntil(const std::function<bool()>& done, int ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        Application->ProcessMessages();
        if (done()) return true;
        if (int(GetTickCount() - start) > ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void SaveWindowShot(void* wnd, const std::string& name) {
    wchar_t folder[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"GLIMMORA_SHOTS", folder, MAX_PATH)) return;
    HWND w = static_cast<HWND>(wnd);
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    DibSurface::OfScreen(w).SaveBmp(IncludeTrailingBackslash(WideToUtf8(folder)) + name + ".bmp");
}

void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

namespace {

void SetKeyHeld(int key, bool held) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[key] = held ? 0x80 : 0;
    SetKeyboardState(keys);
}

}  // namespace

THeldButton::THeldButton(int virtualKey) : key_(virtualKey) { SetKeyHeld(key_, true); }

THeldButton::~THeldButton() { SetKeyHeld(key_, false); }

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}
