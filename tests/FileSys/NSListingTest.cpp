// Listing disk folders: what the items say against what the shell and the disk say, whichever
// order folders and files are loaded in, and how a listing follows changes made between loading
// the folders and loading the files.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "FileSys/FileSystem.h"
#include "FileSys/NSFileSystem.h"
#include "FSTestKit.h"

namespace {

struct ListingTest : DiskFixture {
    // A sub-folder made after the scratch folder was listed.
    TRef<IFSItem> Made(const std::string& sub) {
        Get()->RefreshFolders();
        return Get(sub);
    }
};

// An empty zip archive: a file the shell may open as a folder of its own.
const std::string kEmptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');

// A folder mixing plain and hidden files, files without or with two extensions, an archive, a
// read-only file, plain, hidden and customised (read-only) sub-folders, a sub-folder named like
// a file, and `fillers` more pictures.
void Populate(const ScratchFolder& dir, const std::string& sub, int fillers) {
    dir.MakeFolder(sub);
    for (const char* name : {"a.jpg", "B.JPG", "noext", "two.dots.txt", ".hidden", "ro.txt"}) dir.Write(sub + "\\" + name, name);
    dir.Write(sub + "\\archive.zip", kEmptyZip);
    for (int i = 0; i < fillers; ++i) dir.Write(sub + "\\f" + std::to_string(1000 + i) + ".png", std::string(size_t(i), 'x'));
    for (const char* name : {"plain", "x.jpg", "Hidden Folder", "Special"}) dir.MakeFolder(sub + "\\" + name);
    SetFileAttributesW(Utf8ToWide(dir / (sub + "\\.hidden")).c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW(Utf8ToWide(dir / (sub + "\\ro.txt")).c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(Utf8ToWide(dir / (sub + "\\Hidden Folder")).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    SetFileAttributesW(Utf8ToWide(dir / (sub + "\\Special")).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
}

void Unprotect(const ScratchFolder& dir, const std::string& sub) {
    SetFileAttributesW(Utf8ToWide(dir / (sub + "\\Special")).c_str(), FILE_ATTRIBUTE_DIRECTORY);
}

std::string Times(const FILETIME& modified, const FILETIME& created) {
    auto v = [](const FILETIME& t) { return std::to_string((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime); };
    return v(modified) + " " + v(created);
}

// What the shell lists, by the documented rules, one enumeration per kind (hidden and system
// entries included, as the listing keeps them): file name and display name, and for files the
// size and times the disk gives, in the order of the child lists.
std::vector<std::string> ShellListing(IShellFolder* folder, const std::string& folderPath, bool folders) {
    std::vector<std::pair<std::string, std::string>> rows;
    IEnumIDList* items = nullptr;
    SHCONTF flags = (folders ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS) | SHCONTF_INCLUDEHIDDEN | SHCONTF_INCLUDESUPERHIDDEN;
    if (folder->EnumObjects(nullptr, flags, &items) != S_OK || !items) return {};
    LPITEMIDLIST pidl = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &pidl, &fetched) == S_OK && fetched == 1) {
        auto child = reinterpret_cast<PCUITEMID_CHILD>(pidl);
        SFGAOF attrs = folders ? (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR) : (SFGAO_FOLDER | SFGAO_FILESYSTEM);
        bool listed = SUCCEEDED(folder->GetAttributesOf(1, &child, &attrs)) &&
                      (folders ? (attrs & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)) != 0 : !(attrs & SFGAO_FOLDER));
        if (listed) {
            auto bytes = reinterpret_cast<const uint8_t*>(pidl);
            std::string name = shell::DisplayName(folder, bytes, SHGDN_INFOLDER);
            std::string fileName = TFSItem::FileNameOf(name, shell::DisplayName(folder, bytes, SHGDN_FORPARSING));
            std::string row = fileName + " | " + name;
            if (!folders) {
                WIN32_FILE_ATTRIBUTE_DATA data{};
                GetFileAttributesExW(Utf8ToWide(folderPath + "\\" + fileName).c_str(), GetFileExInfoStandard, &data);
                row += " | " + std::to_string(data.nFileSizeLow) + " | " + Times(data.ftLastWriteTime, data.ftCreationTime);
            }
            rows.emplace_back(fileName, row);
        }
        CoTaskMemFree(pidl);
    }
    items->Release();
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
    std::vector<std::string> out;
    for (auto& r : rows) out.push_back(r.second);
    return out;
}

std::vector<std::string> ItemListing(TFSItemList& list, bool folders) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) {
        IFSItem* item = list.Item(i);
        std::string row = item->GetFileName() + " | " + item->GetName();
        if (!folders) {
            TFSFileTime m = item->GetModifiedTime(), c = item->GetCreatedTime();
            FILETIME mf{m.dwLowDateTime, m.dwHighDateTime}, cf{c.dwLowDateTime, c.dwHighDateTime};
            row += " | " + std::to_string(item->GetSize()) + " | " + Times(mf, cf);
        }
        out.push_back(row);
    }
    return out;
}

// What does not depend on the folder the item lies in: kind, names, type, icons, capabilities.
std::vector<std::string> Traits(TFSItemList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) {
        IFSItem* item = list.Item(i);
        out.push_back(item->GetFileName() + " | " + item->GetName() + " | " + item->GetTypeName() + " | " +
                      std::to_string(item->GetFileType()) + " | " + std::to_string(item->GetIconIndex()) + " | " +
                      std::to_string(item->GetOpenIconIndex()) + " | " + std::to_string(item->GetCapabilities(0xFFFF)));
    }
    return out;
}

std::vector<std::string> Events(const std::vector<std::string>& lines, const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.compare(0, kind.size(), kind) == 0) out.push_back(l);
    return out;
}

std::vector<std::string> AddedEvents(const std::vector<std::string>& rows, const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& r : rows) out.push_back(kind + r.substr(0, r.find(" | ")));
    return out;
}

bool Listed(TFSItemList& list, const std::string& name) { return list.Find(name) != nullptr; }

void SetWriteTime(const std::string& folderPath, const FILETIME& t) {
    HANDLE h = CreateFileW(Utf8ToWide(folderPath).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFileTime(h, nullptr, nullptr, &t);
    CloseHandle(h);
}

FILETIME WriteTime(const std::string& folderPath) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(Utf8ToWide(folderPath).c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

}  // namespace

// Folders then files (one pass over the folder serving both) and files then folders (an
// enumeration each) give what the shell lists, the same items and the same added events.
TEST_F(ListingTest, FoldersAndFilesInEitherOrderAreWhatTheShellLists) {
    struct Case {
        const char* name;
        int fillers;  // from 128 files on, sizes and times come from one pass over the folder
    } cases[] = {{"few", 0}, {"many", 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string one = std::string(c.name) + "1", two = std::string(c.name) + "2";
        Populate(dir, one, c.fillers);
        Populate(dir, two, c.fillers);
        TRef<IFSItem> first = Made(one), second = Made(two);
        EventLog& firstLog = Listen(first.Get());
        EventLog& secondLog = Listen(second.Get());
        first->LoadFolders();
        first->LoadFiles();
        second->LoadFiles();
        second->LoadFolders();

        for (IFSItem* folder : {first.Get(), second.Get()}) {
            IShellFolder* shellFolder = shell::FolderOf(folder->GetFolderHandle().Get());
            ASSERT_NE(shellFolder, nullptr);
            std::vector<std::string> folders = ShellListing(shellFolder, folder->GetFullPath(), true);
            std::vector<std::string> files = ShellListing(shellFolder, folder->GetFullPath(), false);
            EXPECT_EQ(ItemListing(folder->GetFolders(), true), folders);
            EXPECT_EQ(ItemListing(folder->GetFiles(), false), files);
            EventLog& log = folder == first.Get() ? firstLog : secondLog;
            EXPECT_EQ(Events(log.lines, "4 "), AddedEvents(folders, "4 "));
            EXPECT_EQ(Events(log.lines, "6 "), AddedEvents(files, "6 "));
            EXPECT_EQ(log.lines.size(), folders.size() + files.size());
        }
        EXPECT_EQ(Traits(first->GetFolders()), Traits(second->GetFolders()));
        EXPECT_EQ(Traits(first->GetFiles()), Traits(second->GetFiles()));
        EXPECT_EQ(first->GetFiles().Count(), 7 + c.fillers);
        EXPECT_TRUE(Listed(first->GetFiles(), ".hidden"));
        EXPECT_TRUE(Listed(first->GetFolders(), "Hidden Folder"));
        EXPECT_TRUE(Listed(first->GetFolders(), "x.jpg"));
        EXPECT_FALSE(Listed(first->GetFiles(), "x.jpg"));

        // Listed again: the same items and not a word.
        std::vector<std::string> before = Traits(first->GetFiles());
        firstLog.lines.clear();
        first->RefreshFolders();
        first->RefreshFiles();
        EXPECT_EQ(Traits(first->GetFiles()), before);
        EXPECT_TRUE(firstLog.lines.empty());
        Unprotect(dir, one);
        Unprotect(dir, two);
    }
}

// Whatever happens between loading a folder's folders and its files, the files are listed as
// the disk holds them when they are loaded.
TEST_F(ListingTest, FilesLoadedAfterTheFoldersFollowTheDisk) {
    struct Case {
        const char* name;
        void (*change)(const ScratchFolder& dir, const std::string& sub, TFileSystem* chain);
        std::vector<std::string> present, absent;
        uint32_t notesSize;
    } cases[] = {
        {"a file added", [](const ScratchFolder& d, const std::string& s, TFileSystem*) { d.Write(s + "\\added.txt", "new"); },
         {"added.txt", "notes.txt"}, {}, 10},
        {"a file deleted", [](const ScratchFolder& d, const std::string& s, TFileSystem*) { DeleteFileW(Utf8ToWide(d / (s + "\\a.jpg")).c_str()); },
         {"notes.txt"}, {"a.jpg"}, 10},
        {"a file renamed",
         [](const ScratchFolder& d, const std::string& s, TFileSystem*) {
             MoveFileW(Utf8ToWide(d / (s + "\\a.jpg")).c_str(), Utf8ToWide(d / (s + "\\b.jpg")).c_str());
         },
         {"b.jpg"}, {"a.jpg"}, 10},
        {"a file rewritten", [](const ScratchFolder& d, const std::string& s, TFileSystem*) { d.Write(s + "\\notes.txt", "rewritten by another program"); },
         {"a.jpg", "notes.txt"}, {}, 28},
        {"another folder listed in between",
         [](const ScratchFolder& d, const std::string& s, TFileSystem* chain) {
             chain->GetItem(d / (s + "\\inner"))->LoadFolders();
             d.Write(s + "\\added.txt", "new");
         },
         {"added.txt"}, {}, 10},
        // The folder's time does not always follow its entries (FAT volumes keep it): a file
        // deleted through this program is gone all the same.
        {"a file deleted through the file system",
         [](const ScratchFolder& d, const std::string& s, TFileSystem*) {
             FILETIME was = WriteTime(d / s);
             std::vector<std::string> paths{d / (s + "\\a.jpg")};
             NSFileSystem()->DeleteItems(paths, false);
             SetWriteTime(d / s, was);
         },
         {"notes.txt"}, {"a.jpg"}, 10},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string sub = "case" + std::to_string(n++);
        dir.MakeFolder(sub);
        dir.Write(sub + "\\a.jpg", "jpeg!");
        dir.Write(sub + "\\notes.txt", "some notes");
        dir.MakeFolder(sub + "\\inner");
        TRef<IFSItem> folder = Made(sub);
        folder->LoadFolders();
        c.change(dir, sub, chain);
        folder->LoadFiles();
        for (const std::string& name : c.present) EXPECT_TRUE(Listed(folder->GetFiles(), name)) << name;
        for (const std::string& name : c.absent) EXPECT_FALSE(Listed(folder->GetFiles(), name)) << name;
        ASSERT_NE(folder->GetFiles().Find("notes.txt"), nullptr);
        EXPECT_EQ(folder->GetFiles().Find("notes.txt")->GetSize(), c.notesSize);
    }
}

// A refresh asks the disk again even where the folder's time says nothing changed.
TEST_F(ListingTest, ARefreshAlwaysListsTheDiskAgain) {
    dir.Write("a.jpg", "x");
    TRef<IFSItem> folder = Get();
    folder->LoadFolders();
    FILETIME was = WriteTime(dir.Path());
    dir.Write("late.txt", "late");
    SetWriteTime(dir.Path(), was);
    folder->RefreshFiles();
    EXPECT_TRUE(Listed(folder->GetFiles(), "late.txt"));
}

namespace {

// A shortcut at `linkPath` to `target`, saved by the shell's own link object.
bool MakeShortcut(const std::string& linkPath, const std::string& target) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link))))
        return false;
    bool saved = false;
    IPersistFile* persist = nullptr;
    if (SUCCEEDED(link->SetPath(Utf8ToWide(target).c_str())) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
        saved = SUCCEEDED(persist->Save(Utf8ToWide(linkPath).c_str(), TRUE));
        persist->Release();
    }
    link->Release();
    return saved;
}

// What a file shows in the list, as its item gives it: path, icons and whether it is a file, a
// picture or a shortcut; with `typeName`, its type name too.
std::string Shown(IFSItem* item, bool typeName) {
    uint16_t caps = item->GetCapabilities(fscFile | fscFolder | fscImage | fscShortcut);
    return item->GetFullPath() + " | " + (typeName ? item->GetTypeName() + " | " : std::string()) +
           std::to_string(item->GetIconIndex()) + " | " + std::to_string(item->GetOpenIconIndex()) + " | " + std::to_string(caps);
}

// The same as the shell tells it for the file at `path`, asked for that file alone. (The type
// names of plain files are the program's own per extension: Wine words them after the letters
// of the name asked for, so they are compared between listings instead.)
std::string ShownByTheShell(const std::string& path, uint16_t kind, bool typeName) {
    std::wstring w = Utf8ToWide(path);
    SHFILEINFOW info{};
    SHGetFileInfoW(w.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_TYPENAME);
    SHFILEINFOW open{};
    SHGetFileInfoW(w.c_str(), 0, &open, sizeof open, SHGFI_SYSICONINDEX | SHGFI_OPENICON);
    return path + " | " + (typeName ? WideToUtf8(info.szTypeName) + " | " : std::string()) + std::to_string(info.iIcon) +
           " | " + std::to_string(open.iIcon) + " | " + std::to_string(kind);
}

}  // namespace

// A folder of mixed entries (plain, hidden and hidden-system files, a shortcut, an empty file, a
// long name in several scripts, a sub-folder), listed in either order, with and without enough
// files for the sizes to come from one pass over the folder: every file shows what the shell
// and the disk tell for that file alone, and all four listings show the same.
TEST_F(ListingTest, EveryFileOfAMixedFolderShowsWhatTheShellTellsForIt) {
    struct Entry {
        const char* name;  // UTF-8
        const char* content;
        DWORD attributes;
        uint16_t kind;
    } entries[] = {
        {"photo.jpg", "jpeg!", 0, fscFile | fscImage},
        {"hidden.txt", "hidden", FILE_ATTRIBUTE_HIDDEN, fscFile},
        {"system.dat", "system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, fscFile},
        {"empty.png", "", 0, fscFile | fscImage},
        {"\xC3\x9Cnic\xC3\xB8" "de \xE5\x86\x99\xE7\x9C\x9F \xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE, a rather long name for a picture of a summer day.jpeg", "long",
         0, fscFile | fscImage},
    };
    std::vector<std::string> firstTraits;
    for (int fillers : {0, 150}) {
        for (bool foldersFirst : {true, false}) {
            std::string sub = "mix" + std::to_string(fillers) + (foldersFirst ? "a" : "b");
            SCOPED_TRACE(sub);
            dir.MakeFolder(sub);
            dir.MakeFolder(sub + "\\Album");
            for (const Entry& e : entries) {
                dir.Write(sub + "\\" + e.name, e.content);
                if (e.attributes) SetFileAttributesW(Utf8ToWide(dir / (sub + "\\" + e.name)).c_str(), e.attributes);
            }
            for (int i = 0; i < fillers; ++i) dir.Write(sub + "\\f" + std::to_string(1000 + i) + ".png", "x");
            ASSERT_TRUE(MakeShortcut(dir / (sub + "\\photo.lnk"), dir / (sub + "\\photo.jpg")));

            TRef<IFSItem> folder = Made(sub);
            if (foldersFirst) {
                folder->LoadFolders();
                folder->LoadFiles();
            } else {
                folder->LoadFiles();
                folder->LoadFolders();
            }
            IShellFolder* shellFolder = shell::FolderOf(folder->GetFolderHandle().Get());
            ASSERT_NE(shellFolder, nullptr);
            std::string path = folder->GetFullPath();
            EXPECT_EQ(ItemListing(folder->GetFolders(), true), ShellListing(shellFolder, path, true));
            EXPECT_EQ(ItemListing(folder->GetFiles(), false), ShellListing(shellFolder, path, false));
            ASSERT_EQ(folder->GetFiles().Count(), int(std::size(entries)) + 1 + fillers);
            for (const Entry& e : entries) {
                IFSItem* item = folder->GetFiles().Find(e.name);
                ASSERT_NE(item, nullptr) << e.name;
                EXPECT_EQ(Shown(item, false), ShownByTheShell(path + "\\" + e.name, e.kind, false));
                EXPECT_EQ(item->GetSize(), std::string(e.content).size()) << e.name;
            }
            IFSItem* link = folder->GetFiles().Find("photo.lnk");
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(Shown(link, true), ShownByTheShell(path + "\\photo.lnk", fscFile | fscShortcut, true));
            ASSERT_NE(folder->GetFolders().Find("Album"), nullptr);
            EXPECT_EQ(folder->GetFiles().Find("Album"), nullptr);
            // Names, type names, icons and capabilities, the fillers left out.
            std::vector<std::string> traits = Traits(folder->GetFiles());
            traits.erase(std::remove_if(traits.begin(), traits.end(), [](const std::string& t) { return t.compare(0, 2, "f1") == 0; }),
                         traits.end());
            EXPECT_EQ(traits.size(), std::size(entries) + 1);
            if (firstTraits.empty())
                firstTraits = traits;
            else
                EXPECT_EQ(traits, firstTraits);
        }
    }
}

namespace {

// What the shell tells for the item at an absolute record, asked for that item alone: type name,
// icon, open icon.
std::string ShellFaceOf(LPCITEMIDLIST pidl) {
    SHFILEINFOW info{};
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_TYPENAME);
    SHFILEINFOW open{};
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &open, sizeof open, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_OPENICON);
    return WideToUtf8(info.szTypeName) + " | " + std::to_string(info.iIcon) + " | " + std::to_string(open.iIcon);
}

std::string ShellFaceOfPath(const std::string& path) {
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (FAILED(SHParseDisplayName(Utf8ToWide(path).c_str(), nullptr, &pidl, 0, nullptr)) || !pidl) return "unparsed " + path;
    std::string face = ShellFaceOf(pidl);
    CoTaskMemFree(pidl);
    return face;
}

std::string ShellFaceOfSpecial(int csidl) {
    PIDLIST_ABSOLUTE pidl = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &pidl)) || !pidl) return "no special folder " + std::to_string(csidl);
    std::string face = ShellFaceOf(pidl);
    CoTaskMemFree(pidl);
    return face;
}

// What the shell tells for any folder, by its attributes alone: what every plain folder shows.
std::string ShellFaceOfAnyFolder(const std::string& path) {
    std::wstring w = Utf8ToWide(path);
    SHFILEINFOW info{};
    SHGetFileInfoW(w.c_str(), FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    SHFILEINFOW open{};
    SHGetFileInfoW(w.c_str(), FILE_ATTRIBUTE_DIRECTORY, &open, sizeof open, SHGFI_SYSICONINDEX | SHGFI_OPENICON | SHGFI_USEFILEATTRIBUTES);
    return WideToUtf8(info.szTypeName) + " | " + std::to_string(info.iIcon) + " | " + std::to_string(open.iIcon);
}

// A customised folder shows the shell's answer for itself, one the disk keeps no mark on is a
// plain folder. (Wine keeps no read-only mark on folders.)
std::string ShellFaceOfFolder(const std::string& path) {
    DWORD attrs = GetFileAttributesW(Utf8ToWide(path).c_str());
    bool marked = attrs != INVALID_FILE_ATTRIBUTES && (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM));
    return marked ? ShellFaceOfPath(path) : ShellFaceOfAnyFolder(path);
}

std::string FaceOf(IFSItem* item) {
    return item->GetTypeName() + " | " + std::to_string(item->GetIconIndex()) + " | " + std::to_string(item->GetOpenIconIndex());
}

// The icons alone (a plain file's type name is the program's own per extension: Wine words the
// shell's after the letters of the name asked for).
std::string IconsOf(const std::string& face) { return face.substr(face.find(" | ")); }

// A program with an icon of its own: the system's notepad, else this test program.
std::string SomeProgram() {
    wchar_t path[MAX_PATH] = {};
    GetSystemDirectoryW(path, MAX_PATH);
    std::wstring notepad = std::wstring(path) + L"\\notepad.exe";
    if (GetFileAttributesW(notepad.c_str()) != INVALID_FILE_ATTRIBUTES) return WideToUtf8(notepad);
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return WideToUtf8(path);
}

}  // namespace

// The desktop, My Computer, a drive, folders plain and customised, a shortcut, a program and a
// picture: each item gives the type name and icons the shell tells for that very item, whether
// it is first read here, on several threads at once, or after a rename (a picture renamed to
// another type, folders renamed).
TEST_F(ListingTest, EveryKindOfItemShowsWhatTheShellTellsForItself) {
    dir.MakeFolder("kinds");
    dir.MakeFolder("kinds\\plain");
    dir.MakeFolder("kinds\\Special");
    SetFileAttributesW(Utf8ToWide(dir / "kinds\\Special").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
    dir.MakeFolder("kinds\\System");
    SetFileAttributesW(Utf8ToWide(dir / "kinds\\System").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);
    dir.Write("kinds\\photo.jpg", "jpeg!");
    dir.Write("kinds\\listed.png", "png!");
    ASSERT_TRUE(CopyFileW(Utf8ToWide(SomeProgram()).c_str(), Utf8ToWide(dir / "kinds\\tool.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(Utf8ToWide(SomeProgram()).c_str(), Utf8ToWide(dir / "kinds\\fresh.exe").c_str(), FALSE));
    ASSERT_TRUE(MakeShortcut(dir / "kinds\\tool.lnk", dir / "kinds\\tool.exe"));

    TRef<IFSItem> kinds = Made("kinds");
    kinds->LoadFolders();
    kinds->LoadFiles();
    TRef<IFSItem> drive = chain->GetItem("C:\\");
    ASSERT_TRUE(drive);
    TRef<IFSItem> computer = drive->GetParent();
    ASSERT_TRUE(computer);
    TRef<IFSItem> desktop = computer->GetParent();
    ASSERT_TRUE(desktop);
    EXPECT_FALSE(desktop->GetParent());

    struct Case {
        const char* what;
        IFSItem* item;
        std::string expected;
        bool iconsOnly;
    } cases[] = {
        {"desktop", desktop.Get(), ShellFaceOfSpecial(CSIDL_DESKTOP), false},
        {"My Computer", computer.Get(), ShellFaceOfSpecial(CSIDL_DRIVES), false},
        {"drive", drive.Get(), ShellFaceOfPath("C:\\"), false},
        {"plain folder", kinds->GetFolders().Find("plain"), ShellFaceOfFolder(dir / "kinds\\plain"), false},
        {"read-only folder", kinds->GetFolders().Find("Special"), ShellFaceOfFolder(dir / "kinds\\Special"), false},
        {"system folder", kinds->GetFolders().Find("System"), ShellFaceOfFolder(dir / "kinds\\System"), false},
        {"shortcut", kinds->GetFiles().Find("tool.lnk"), ShellFaceOfPath(dir / "kinds\\tool.lnk"), false},
        {"program", kinds->GetFiles().Find("tool.exe"), ShellFaceOfPath(dir / "kinds\\tool.exe"), false},
        {"picture", kinds->GetFiles().Find("photo.jpg"), ShellFaceOfPath(dir / "kinds\\photo.jpg"), true},
    };
    // First read on four threads at once: every thread sees the shell's answer.
    std::vector<std::vector<std::string>> seen(4);
    std::vector<std::thread> readers;
    for (auto& out : seen)
        readers.emplace_back([&cases, &out] {
            HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            for (const Case& c : cases) out.push_back(c.item ? FaceOf(c.item) : std::string());
            if (SUCCEEDED(com)) CoUninitialize();
        });
    for (std::thread& t : readers) t.join();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.item, nullptr);
        std::string face = FaceOf(c.item);
        EXPECT_EQ(c.iconsOnly ? IconsOf(face) : face, c.iconsOnly ? IconsOf(c.expected) : c.expected);
        EXPECT_NE(face.substr(0, 3), " | ");  // a type name at all
        for (const auto& out : seen) EXPECT_EQ(out[i], face);
    }
    EXPECT_EQ(cases[8].item->GetFileType(), 13);
    EXPECT_EQ(cases[7].item->GetFileType(), 0);

    // Renames: the picture becomes another type, the folders take new names; each follows.
    TRef<IFSItem> photo(cases[8].item);
    TRef<IFSItem> special(cases[4].item);
    TRef<IFSItem> plain(cases[3].item);
    TRef<IFSItem> system(cases[5].item);
    TRef<IFSItem> program = kinds->GetFiles().Find("fresh.exe");
    ASSERT_TRUE(program);
    photo->Rename("photo.png");
    EXPECT_EQ(IconsOf(FaceOf(photo.Get())), IconsOf(ShellFaceOfPath(dir / "kinds\\photo.png")));
    EXPECT_EQ(photo->GetTypeName(), kinds->GetFiles().Find("listed.png")->GetTypeName());
    EXPECT_EQ(photo->GetFileType(), 20);
    special->Rename("Customised");
    EXPECT_EQ(FaceOf(special.Get()), ShellFaceOfFolder(dir / "kinds\\Customised"));
    system->Rename("Marked");
    EXPECT_EQ(FaceOf(system.Get()), ShellFaceOfFolder(dir / "kinds\\Marked"));
    plain->Rename("Renamed");
    EXPECT_EQ(FaceOf(plain.Get()), ShellFaceOfFolder(dir / "kinds\\Renamed"));
    // A program renamed before its icons were ever read is asked under its new name.
    program->Rename("other.exe");
    EXPECT_EQ(FaceOf(program.Get()), ShellFaceOfPath(dir / "kinds\\other.exe"));
    SetFileAttributesW(Utf8ToWide(dir / "kinds\\Customised").c_str(), FILE_ATTRIBUTE_DIRECTORY);
    SetFileAttributesW(Utf8ToWide(dir / "kinds\\Marked").c_str(), FILE_ATTRIBUTE_DIRECTORY);
}
