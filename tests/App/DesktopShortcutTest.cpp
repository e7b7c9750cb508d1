// The desktop shortcut: a real shell link saved in the desktop folder of the test prefix, read
// back through the shell's own link object.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "App/AppRoutines.h"
#include "Platform/Application.h"
#include "Platform/SysUtils.h"

namespace {

// What ReadLink got back from a link file; the strings stay empty unless the file loaded.
struct TLinkRead {
    bool loaded = false;
    std::string path, arguments, folder;
};

// Loads the file through the shell's link object and its IPersistFile interface; each text is kept
// only when loading and that getter both succeeded.
TLinkRead ReadLink(const std::string& file) {
    TLinkRead read;
    // Any success code, including S_FALSE when the thread already had COM, must be matched by the
    // CoUninitialize below.
    HRESULT init = CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* persist = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
            read.loaded = SUCCEEDED(persist->Load(Utf8ToWide(file).c_str(), STGM_READ));
            persist->Release();
        }
        wchar_t text[MAX_PATH] = {};
        // SLGP_RAWPATH asks for the stored path without expanding environment strings in it.
        if (read.loaded && SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH))) read.path = WideToUtf8(text);
        text[0] = 0;
        if (read.loaded && SUCCEEDED(link->GetArguments(text, MAX_PATH))) read.arguments = WideToUtf8(text);
        text[0] = 0;
        if (read.loaded && SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH))) read.folder = WideToUtf8(text);
        link->Release();
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return read;
}

TEST(DesktopShortcut, TheLinkOnTheDesktopStartsTheProgramWithItsArguments) {
    wchar_t shell[MAX_PATH] = {};
    // The program's own desktop folder must be the one the shell reports for
    // CSIDL_DESKTOPDIRECTORY.
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, shell)));
    const std::string desktop = DesktopFolder();
    EXPECT_TRUE(SameText(desktop, WideToUtf8(shell))) << desktop;
    ASSERT_TRUE(DirectoryExists(desktop)) << desktop;

    const std::string exe = Application->ExeName(), folder = ExtractFilePath(exe);
    // The process id in the name keeps test runs that overlap from sharing one link file.
    const std::string name = "Test Set " + IntToStr(GetCurrentProcessId()) + " SlideShow.lnk";
    const std::string file = IncludeTrailingBackslash(desktop) + name;
    ASSERT_TRUE(CreateDesktopShortcut("/3", exe, folder, name));
    ASSERT_TRUE(FileExists(file)) << file;
    TLinkRead read = ReadLink(file);
    // The link is deleted before the assertions, so a failing check below still leaves nothing on
    // the desktop.
    DeleteFileW(Utf8ToWide(file).c_str());
    ASSERT_TRUE(read.loaded);
    EXPECT_TRUE(SameText(read.path, exe)) << read.path;
    EXPECT_EQ(read.arguments, "/3");
    EXPECT_TRUE(SameText(IncludeTrailingBackslash(read.folder), IncludeTrailingBackslash(folder))) << read.folder;

    // A name no file can have: reported, nothing left behind.
    EXPECT_FALSE(CreateDesktopShortcut("/3", exe, folder, "Bad|Name SlideShow.lnk"));
    // '|' cannot appear in a Windows file name, so creation has to fail and no file may be there
    // afterwards.
    EXPECT_FALSE(FileExists(IncludeTrailingBackslash(desktop) + "Bad|Name SlideShow.lnk"));
}

}  // namespace
