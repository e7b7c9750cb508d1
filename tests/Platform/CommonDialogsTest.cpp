// Common dialogs: the service answers in tests; the text conversions of the file dialogs.
#include <gtest/gtest.h>

#include <windows.h>

#include "Platform/CommonDialogs.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

struct CommonDialogsTest : testing::Test {
    void TearDown() override { SetCommonDialogService(nullptr); }
};

TEST_F(CommonDialogsTest, TheServiceAnswersForEveryKindOfDialog) {
    SetCommonDialogService([](TCommonDialog& d) -> std::optional<bool> {
        if (auto* save = dynamic_cast<TSaveDialog*>(&d)) {
            EXPECT_EQ(save->Title, "Save Picture As");
            save->FileName = "C:\\Pictures\\copy.bmp";
            return true;
        }
        if (auto* color = dynamic_cast<TColorDialog*>(&d)) {
            color->Color = clRed;
            return true;
        }
        if (dynamic_cast<TOpenDialog*>(&d)) return false;  // the user cancelled
        return std::nullopt;
    });
    TSaveDialog save(nullptr);
    save.Title = "Save Picture As";
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "C:\\Pictures\\copy.bmp");
    TOpenDialog open(nullptr);
    EXPECT_FALSE(open.Execute());
    TColorDialog color(nullptr);
    EXPECT_TRUE(color.Execute());
    EXPECT_EQ(color.Color, clRed);
}

TEST(FileDialogText, FiltersBecomeNulSeparatedPairs) {
    std::wstring f = FileDialogText::FilterToSystem("Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*");
    EXPECT_EQ(f, std::wstring(L"Bitmaps (*.bmp)\0*.bmp\0All files (*.*)\0*.*\0\0", 43));
}

TEST(FileDialogText, SelectionsGiveFullPaths) {
    using V = std::vector<std::string>;
    struct Case {
        std::wstring buffer;
        bool multiSelect;
        size_t fileOffset;
        V files;
    } cases[] = {
        {std::wstring(L"C:\\a\\one.jpg\0\0", 14), false, 5, V{"C:\\a\\one.jpg"}},
        // A short name typed over the pre-filled "New Redivov Oride.vkd": the rest of the old name
        // after the answer's NUL is no second file.
        {std::wstring(L"C:\\v.vkd\0ov Oride.vkd\0\0", 23), false, 3, V{"C:\\v.vkd"}},
        {std::wstring(L"C:\\v.vkd\0ov Oride.vkd\0\0", 23), true, 3, V{"C:\\v.vkd"}},
        {std::wstring(L"C:\\a\\one.jpg\0\0", 14), true, 5, V{"C:\\a\\one.jpg"}},
        {std::wstring(L"C:\\a\0one.jpg\0two.png\0\0", 23), true, 5, V{"C:\\a\\one.jpg", "C:\\a\\two.png"}},
        {std::wstring(L"C:\\\0x.bmp\0\0", 11), true, 4, V{"C:\\x.bmp"}},
        {std::wstring(L"\0\0", 2), false, 0, V{}},
        {std::wstring(L"\0\0", 2), true, 0, V{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDialogText::SplitSelection(c.buffer, c.multiSelect, c.fileOffset), c.files)
            << WideToUtf8(c.buffer.substr(0, c.buffer.find(L'\0'))) << (c.multiSelect ? " (multiple)" : "");
}

// The real save dialog, answered from inside its own message loop: a thread timer looks for the
// dialog, types the name and presses OK.
struct TypedAnswer {
    std::wstring title, name;
    bool typed = false;
    DWORD seen = 0;
};
TypedAnswer* gTyped = nullptr;

BOOL CALLBACK FindTitled(HWND wnd, LPARAM found) {
    wchar_t caption[128] = {}, kind[32] = {};
    GetWindowTextW(wnd, caption, 128);
    GetClassNameW(wnd, kind, 32);
    if (IsWindowVisible(wnd) && gTyped->title == caption && std::wstring(kind) == L"#32770") {
        *reinterpret_cast<HWND*>(found) = wnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR, DWORD) {
    if (!gTyped) return;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindTitled, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return;
    if (!gTyped->typed) {
        // The name box: a combo box (cmb13) in the system's dialog, an edit (edt1) in others.
        for (int id : {0x47c, 0x480})
            if (HWND box = GetDlgItem(dialog, id)) SetWindowTextW(box, gTyped->name.c_str());
        gTyped->typed = true;
        gTyped->seen = GetTickCount();
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else if (GetTickCount() - gTyped->seen > 30000) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);  // never hang the run
    }
}

// At a short folder the answer ("C:\\v.vkd") is shorter than the suggested name, whose rest stays
// in the buffer after the answer's end. The dialog only chooses: nothing is written.
TEST(FileDialogSystem, AShortNameTypedOverTheSuggestedOneIsOneFile) {
    const std::string folder = "C:\\";
    TSaveDialog save(nullptr);
    save.Title = "New Redivov Oride";
    save.DefaultExt = "vkd";
    save.Filter = "Derizur Azuv (*.vkd)|*.vkd|All Files (*.*)|*.*";
    save.Options = ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofCreatePrompt | ofEnableSizing;
    save.FileName = "New Redivov Oride.vkd";
    save.InitialDir = folder;
    TypedAnswer answer{L"New Redivov Oride", L"v"};
    gTyped = &answer;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerDialog);
    const bool chosen = save.Execute();
    KillTimer(nullptr, timer);
    gTyped = nullptr;
    EXPECT_TRUE(answer.typed);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(save.FileName, folder + "v.vkd");
    EXPECT_EQ(save.Files, std::vector<std::string>{folder + "v.vkd"});
}

}  // namespace
