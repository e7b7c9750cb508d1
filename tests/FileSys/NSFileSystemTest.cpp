#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "FileSys/FSPaths.h"
#include "FileSys/FileOps.h"
#include "Platform/StringList.h"
#include "FileSys/FSysErrors.h"
#include "FileSys/FileSystem.h"
#include "support/MemFileSystem.h"
#include "FileSys/NSFileSystem.h"
#include "FSTestKit.h"
#include "support/TestSupport.h"

using DiskTest = DiskFixture;


TEST_F(DiskTest, TheDiskIsTheHeadOfTheChain) {
    EXPECT_EQ(chain->GetFirst().Get(), static_cast<IFileSystem*>(fs));
    EXPECT_EQ(fs->GetId(), 0);
    EXPECT_EQ(fs->GetName(), "");
    TRef<IFSItem> desktop = fs->GetRoot();
    EXPECT_EQ(desktop->GetParent(), nullptr);
    EXPECT_TRUE(SameText(desktop->GetFullPath(), LocateUserDesktop()));
    EXPECT_NE(desktop->GetFolderHandle(), nullptr);
    std::string withMark = "C:\\x\\Photos.vkd?\\a";
    EXPECT_FALSE(fs->OwnsPath(withMark));
    try {
        chain->GetItem(withMark);
        FAIL() << "resolved";
    } catch (const EFSysInvalidPath& e) {
        EXPECT_EQ(e.Message(), withMark + " not Mounted");
    }
}

TEST_F(DiskTest, ResolvesFoldersAndFilesOfTheScratchFolder) {
    TRef<IFSItem> folder = Get();
    EXPECT_TRUE(SameText(folder->GetFullPath(), dir.Path()));
    EXPECT_EQ(folder->GetCapabilities(fscFolder | fscFile | fscDisk | fscContainer), fscFolder | fscDisk);
    TRef<IFSItem> a = Get("a.jpg");
    EXPECT_EQ(a->GetFileName(), "a.jpg");
    EXPECT_EQ(a->GetSize(), 5u);
    EXPECT_NE(a->GetModifiedTime().Value(), 0u);
    EXPECT_EQ(a->GetFileType(), 13);
    EXPECT_EQ(a->GetCapabilities(fscFile | fscImage | fscFolder | fscDelete | fscRename),
              fscFile | fscImage | fscDelete | fscRename);
    EXPECT_EQ(a->GetParent().Get(), folder.Get());
    EXPECT_EQ(folder->FindChild("A.JPG").Get(), a.Get());
    EXPECT_EQ(Get("sub//deep/").Get(), Get("sub\\deep").Get());
    // Windows' parser resolves "." and ".." components; Wine's refuses them, so they are not
    // tried here.
    EXPECT_TRUE(IsFolderPath(dir / "sub"));
    EXPECT_FALSE(IsFolderPath(dir / "a.jpg"));
    EXPECT_THROW(Get("missing.txt"), EFSysInvalidPath);
}

// A folder and a file made by another program after the folder was listed, before any notice
// of them arrived, are found by their paths all the same.
TEST_F(DiskTest, ItemsMadeBehindTheListingAreFoundByPath) {
    TRef<IFSItem> folder = Get();
    folder->LoadFolders();
    folder->LoadFiles();
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(dir / "later").c_str(), nullptr));
    dir.Write("later\\x.bmp", "X");
    dir.Write("late.jpg", "L");
    TRef<IFSItem> inside = Get("later\\x.bmp");
    EXPECT_EQ(inside->GetFileName(), "x.bmp");
    EXPECT_EQ(Get("late.jpg")->GetFileName(), "late.jpg");
    EXPECT_TRUE(folder->FindChild("later"));
    EXPECT_THROW(Get("still-missing.jpg"), EFSysInvalidPath);
}

TEST_F(DiskTest, ListingTwiceKeepsTheItemsAndSendsNothing) {
    TRef<IFSItem> folder = Get();
    folder->LoadFolders();
    folder->LoadFiles();
    std::vector<IFSItem*> files = Items(folder->GetFiles()), folders = Items(folder->GetFolders());
    ASSERT_EQ(files.size(), 2u);
    ASSERT_EQ(folders.size(), 1u);
    EventLog& log = Listen(folder.Get());
    folder->RefreshFolders();
    folder->RefreshFiles();
    EXPECT_EQ(Items(folder->GetFiles()), files);
    EXPECT_EQ(Items(folder->GetFolders()), folders);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(DiskTest, ARewrittenFileDropsItsThumbnailOnTheNextRefresh) {
    TRef<IFSItem> folder = Get();
    TRef<IFSItem> notes = Get("notes.txt");
    TRef<FakeMeta> meta(new FakeMeta);
    notes->SetMeta(meta.Get());
    EventLog& log = Listen(notes.Get());
    EventLog& folderLog = Listen(folder.Get());
    dir.Write("notes.txt", "rewritten by another program");
    dir.Write("added.txt", "new");
    DeleteFileW(Utf8ToWide(dir / "a.jpg").c_str());
    folder->RefreshFiles();
    EXPECT_EQ(folder->GetFiles().Find("notes.txt"), notes.Get());
    EXPECT_EQ(notes->GetMeta(), nullptr);
    EXPECT_EQ(notes->GetSize(), 28u);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(folderLog.lines, (std::vector<std::string>{"6 added.txt"}));
    EXPECT_EQ(folder->GetFiles().Find("a.jpg"), nullptr);
}

TEST_F(DiskTest, CreateWriteAndReadThroughStreams) {
    TRef<IFSItem> folder = Get();
    folder->LoadFiles();
    folder->LoadFolders();
    EventLog& log = Listen(folder.Get());
    {
        std::unique_ptr<TStream> s = folder->CreateFile("made.txt");
        s->WriteBuffer("hello", 5);
    }
    EXPECT_EQ(log.lines, (std::vector<std::string>{"6 made.txt"}));
    EXPECT_EQ(dir.Read("made.txt"), "hello");
    TRef<IFSItem> made = folder->FindChild("made.txt");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetSize(), 5u);  // the stream told the item when it closed

    TRef<FakeMeta> meta(new FakeMeta), renewed(new FakeMeta);
    meta->rekeyed = renewed;
    made->SetMeta(meta.Get());
    {
        std::unique_ptr<TStream> s = made->OpenStream(omReadWrite);
        s->Seek(0, TSeekOrigin::soEnd);
        s->WriteBuffer(" world", 6);
    }
    EXPECT_EQ(made->GetSize(), 11u);
    EXPECT_EQ(meta->rekeys, 1);
    EXPECT_EQ(made->GetMeta().Get(), renewed.Get());
    {
        std::unique_ptr<TStream> s = chain->OpenFile(dir / "made.txt", omRead);
        ASSERT_NE(s, nullptr);
        char buf[11];
        s->ReadBuffer(buf, 11);
        EXPECT_EQ(std::string(buf, 11), "hello world");
    }
    EXPECT_EQ(made->GetMeta().Get(), renewed.Get());  // reading re-keys nothing

    TRef<IFSItem> created = folder->CreateFolder("newdir");
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(dir.Exists("newdir"));
    EXPECT_NE(created->GetFolderHandle(), nullptr);
    EXPECT_THROW(folder->CreateFolder("newdir"), EFSysMkDirError);
}

TEST_F(DiskTest, RenameFilesAndFolders) {
    TRef<IFSItem> folder = Get();
    TRef<IFSItem> a = Get("a.jpg");
    a->Rename("b.png");
    EXPECT_TRUE(dir.Exists("b.png"));
    EXPECT_FALSE(dir.Exists("a.jpg"));
    EXPECT_EQ(a->GetFileName(), "b.png");
    EXPECT_EQ(a->GetFileType(), 20);
    EXPECT_EQ(folder->GetFiles().Find("b.png"), a.Get());
    EXPECT_EQ(folder->GetFiles().Find("a.jpg"), nullptr);
    EXPECT_TRUE(SameText(a->GetFullPath(), dir / "b.png"));

    TRef<IFSItem> inner = Get("sub\\inner.bmp");
    TRef<IFSItem> sub = Get("sub");
    sub->Rename("renamed");
    EXPECT_TRUE(dir.Exists("renamed\\inner.bmp"));
    EXPECT_TRUE(SameText(inner->GetFullPath(), dir / "renamed\\inner.bmp"));
    EXPECT_EQ(Get("renamed\\inner.bmp").Get(), inner.Get());
    EXPECT_EQ(sub->FindChild("deep")->GetParent().Get(), sub.Get());
    EXPECT_THROW(fs->GetRoot()->Rename("x"), EFSysRenameError);
}

TEST_F(DiskTest, DeleteFilesAndFolders) {
    TRef<IFSItem> folder = Get();
    TRef<IFSItem> notes = Get("notes.txt");
    EventLog& log = Listen(notes.Get());
    notes->Delete(false);
    EXPECT_FALSE(dir.Exists("notes.txt"));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"9"}));
    EXPECT_EQ(folder->GetFiles().Find("notes.txt"), nullptr);
    TRef<IFSItem> sub = Get("sub");
    sub->Delete(false);
    EXPECT_FALSE(dir.Exists("sub"));
    EXPECT_EQ(folder->GetFolders().Find("sub"), nullptr);
    // Gone behind the item's back: the shell's failure is reported, not taken for success.
    TRef<IFSItem> a = Get("a.jpg");
    DeleteFileW(Utf8ToWide(dir / "a.jpg").c_str());
    EXPECT_THROW(a->Delete(false), EFSysDeleteError);
}

namespace {

// Presses the No button of the first dialog box this thread shows while it lives (the shell's own
// question runs a modal loop of the thread that asked), and keeps its caption. A CBT hook sees the
// box as it is activated.
class ShellQuestionAnswerer {
public:
    ShellQuestionAnswerer() : hook_(SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId())) { self_ = this; }
    ~ShellQuestionAnswerer() {
        if (hook_) UnhookWindowsHookEx(hook_);
        self_ = nullptr;
    }
    const std::string& Caption() const { return caption_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM w, LPARAM l) {
        try {
            if (code == HCBT_ACTIVATE && self_ && self_->caption_.empty()) {
                const HWND box = reinterpret_cast<HWND>(w);
                wchar_t cls[16] = {};
                GetClassNameW(box, cls, 16);
                if (wcscmp(cls, L"#32770") == 0) {
                    wchar_t text[256] = {};
                    GetWindowTextW(box, text, 256);
                    self_->caption_ = text[0] ? WideToUtf8(text) : "(a question without a caption)";
                    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
                }
            }
        } catch (...) {
            // the question stays unanswered and the test's expectation says so
        }
        return CallNextHookEx(nullptr, code, w, l);
    }

    static inline ShellQuestionAnswerer* self_ = nullptr;
    HHOOK hook_;
    std::string caption_;
};

}  // namespace

// A delete meant for the recycle bin never takes a file for good unasked: where the bin can not
// take it (a drive without one, a file too large for it), the shell asks first, and No keeps the
// file. Wine's bin is the home folder's trash, which it looks for once per process through the
// variable WINEHOMEDIR: without it there is no bin. Windows has no such switch, so the test runs
// under Wine only.
TEST_F(DiskTest, AFileTheBinCanNotTakeIsNotDeletedForGoodUnasked) {
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) GTEST_SKIP() << "needs Wine";
    _wputenv(L"WINEHOMEDIR=");
    SetEnvironmentVariableW(L"WINEHOMEDIR", nullptr);
    TRef<IFSItem> a = Get("a.jpg");
    {
        ShellQuestionAnswerer answer;
        EXPECT_THROW(a->Delete(true), EFSysDeleteError);
        EXPECT_NE(answer.Caption(), "") << "deleted for good without a question";
    }
    EXPECT_EQ(dir.Read("a.jpg"), "jpeg!");
    std::vector<std::string> paths = {dir / "notes.txt"};
    {
        ShellQuestionAnswerer answer;
        fs->DeleteItems(paths, true);
        EXPECT_NE(answer.Caption(), "") << "deleted for good without a question";
    }
    EXPECT_EQ(paths, std::vector<std::string>{dir / "notes.txt"}) << "a delete the user refused is not done";
    EXPECT_EQ(dir.Read("notes.txt"), "some notes");
}

// SHFileOperation documents any non-zero result as failure; Wine answers 2 for a missing file.
TEST_F(DiskTest, DeleteItemsKeepsWhatFailedInTheList) {
    std::vector<std::string> paths = {dir / "a.jpg", dir / "missing.txt", dir / "sub"};
    fs->DeleteItems(paths, false);
    EXPECT_EQ(paths, (std::vector<std::string>{dir / "missing.txt"}));
    EXPECT_FALSE(dir.Exists("a.jpg"));
    EXPECT_FALSE(dir.Exists("sub"));
    EXPECT_TRUE(dir.Exists("notes.txt"));
}

TEST_F(DiskTest, CopyAndMove) {
    TRef<IFSItem> folder = Get();
    TRef<IFSItem> sub = Get("sub");
    TRef<IFSItem> a = Get("a.jpg");
    TRef<FakeMeta> meta(new FakeMeta);
    a->SetMeta(meta.Get());

    a->CopyTo(sub.Get(), "");
    EXPECT_EQ(dir.Read("sub\\a.jpg"), "jpeg!");
    TRef<IFSItem> copy = sub->GetFiles().Find("a.jpg");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMeta().Get(), meta.Get());  // the copy shows the same thumbnail at once
    a->CopyTo(sub.Get(), "b.jpg");
    EXPECT_EQ(dir.Read("sub\\b.jpg"), "jpeg!");

    // A folder copied under another name lands under that name.
    sub->CopyTo(folder.Get(), "sub2");
    EXPECT_EQ(dir.Read("sub2\\inner.bmp"), "BM");
    EXPECT_TRUE(dir.Exists("sub2\\deep"));
    EXPECT_FALSE(dir.Exists("sub2\\sub"));
    EXPECT_NE(folder->GetFolders().Find("sub2"), nullptr);

    TRef<IFSItem> notes = Get("notes.txt");
    notes->MoveTo(sub.Get(), "");
    EXPECT_FALSE(dir.Exists("notes.txt"));
    EXPECT_EQ(dir.Read("sub\\notes.txt"), "some notes");
    EXPECT_EQ(folder->GetFiles().Find("notes.txt"), nullptr);
    EXPECT_NE(sub->GetFiles().Find("notes.txt"), nullptr);

    EXPECT_THROW(sub->CopyTo(Get("sub\\deep").Get(), ""), EFSysCopyError);
    EXPECT_THROW(sub->CopyTo(sub.Get(), ""), EFSysCopyError);
    EXPECT_THROW(a->CopyTo(folder.Get(), ""), EFSysCopyError);
    EXPECT_FALSE(dir.Exists("sub\\deep\\sub"));
    EXPECT_EQ(dir.Read("a.jpg"), "jpeg!");
}

// A copy from a container onto a disk folder meets what the disk holds, whatever the folder's
// listing says: a file gone behind the listing's back is nothing to set aside, a file come behind
// it under another letter case is set aside and replaced whole, and a name the disk would change
// finds the file it would hit, which stays as it was when the name is refused. Nothing is left
// beside the result.
TEST_F(DiskTest, ACopyMeetsWhatTheDiskHoldsNotWhatTheListingSays) {
    struct Case {
        const char* what;
        const char* listed;  // the user's file there when the folder is listed, or null
        bool goneAfter;      // ... which another program then deletes
        const char* comes;   // the user's file another program writes after the listing, or null
        const char* name;    // the copy's name
        bool refused;
        const char* result;  // the file read afterwards, and what it holds
        const char* content;
    };
    const Case cases[] = {
        {"listed and there", "d.jpg", false, nullptr, "d.jpg", false, "d.jpg", "from the box"},
        {"gone behind the listing", "old.jpg", true, nullptr, "old.jpg", false, "old.jpg", "from the box"},
        {"come behind the listing in another case", nullptr, false, "B.JPG", "b.jpg", false, "b.jpg", "from the box"},
        {"a name the disk would change", "c.jpg", false, nullptr, "c.jpg.", true, "c.jpg", "user's"},
    };
    TRef<TMemFileSystem> box(new TMemFileSystem("C:\\x\\Box.vkd?", 1));
    box->AddNode("a.jpg", false, "from the box");
    chain->Mount(box.Get());
    TRef<IFSItem> a = chain->GetItem("C:\\x\\Box.vkd?\\a.jpg");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string to = "to" + std::to_string(++n);
        dir.MakeFolder(to);
        if (c.listed) dir.Write(to + "\\" + c.listed, "user's");
        TRef<IFSItem> folder = Get(to);
        folder->LoadFolders();
        folder->LoadFiles();
        if (c.goneAfter) {
            ASSERT_TRUE(DeleteFileW(Utf8ToWide(dir / (to + "\\" + c.listed)).c_str()));
            ASSERT_NE(folder->GetFiles().Find(c.listed), nullptr);  // the listing does not know yet
        }
        if (c.comes) dir.Write(to + "\\" + c.comes, "user's");
        bool refused = false;
        try {
            a->CopyTo(folder.Get(), c.name);
        } catch (const EFSysCopyError&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(dir.Read(to + "\\" + c.result), c.content);
        WIN32_FIND_DATAW fd;
        std::vector<std::string> names;
        HANDLE h = FindFirstFileW(Utf8ToWide(dir / (to + "\\*")).c_str(), &fd);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        do {
            std::string name = WideToUtf8(fd.cFileName);
            if (name != "." && name != "..") names.push_back(name);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        EXPECT_EQ(names.size(), 1u) << (names.empty() ? std::string() : names.back());
    }
    EXPECT_EQ(box->ReadNode("a.jpg"), "from the box");
    chain->Unmount(box.Get());
}

TEST_F(DiskTest, CopyIntoAContainerFolderTakesTheStreamCopy) {
    TRef<TMemFileSystem> box(new TMemFileSystem("C:\\x\\Box.vkd?", 1));
    chain->Mount(box.Get());
    TRef<IFSItem> a = Get("a.jpg");
    a->CopyTo(box->GetRoot().Get(), "");
    EXPECT_EQ(box->ReadNode("a.jpg"), "jpeg!");
    Get("sub")->CopyTo(box->GetRoot().Get(), "");
    EXPECT_EQ(box->ReadNode("sub\\inner.bmp"), "BM");
    chain->Unmount(box.Get());
}

// A disk folder never creates a file or folder under another name than asked: "x." would be
// made as "x", "nul" would open the device. Refused with nothing made.
TEST_F(DiskTest, CreationUnderANameTheDiskWouldChangeIsRefused) {
    TRef<IFSItem> folder = Get();
    dir.Write("x", "user's x");
    for (const char* name : {"x.", "x ", "nul", "COM1.jpg", "a:b"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(folder->CreateFile(name), EFSysCopyError);
        EXPECT_THROW(folder->CreateFolder(name), EFSysMkDirError);
    }
    EXPECT_EQ(dir.Read("x"), "user's x");
    folder->RefreshFolders();
    folder->RefreshFiles();
    EXPECT_EQ(folder->GetFolders().Count(), 1);  // sub
    EXPECT_EQ(folder->GetFiles().Count(), 3);    // a.jpg, notes.txt, x
}

TEST_F(DiskTest, ForceFoldersMakesTheMissingFoldersOfADiskPath) {
    ForceFolders(dir / "x\\y\\z");
    EXPECT_TRUE(dir.Exists("x\\y\\z"));
    EXPECT_TRUE(IsFolderPath(dir / "x\\y\\z"));
    // A drive or share that is not there: nothing to make, and no endless descent.
    ForceFolders("Q:\\nothing\\here");
    ForceFolders("\\\\nohost\\noshare\\a\\b");
    EXPECT_FALSE(IsFolderPath("Q:\\nothing\\here"));
}

TEST_F(DiskTest, TypeInformationComesOncePerExtension) {
    dir.Write("b.JPG", "x");
    TRef<IFSItem> a = Get("a.jpg");
    TRef<IFSItem> b = Get("b.JPG");
    EXPECT_EQ(a->GetTypeName(), b->GetTypeName());
    EXPECT_EQ(a->GetIconIndex(), b->GetIconIndex());
    EXPECT_EQ(b->GetFileType(), 13);
    EXPECT_EQ(Get("notes.txt")->GetFileType(), 0);
    TRef<IFSItem> sub = Get("sub");
    EXPECT_EQ(sub->GetFileType(), 0);
    EXPECT_FALSE(sub->GetTypeName().empty());
    // The root of a mounted container is shown as a drive.
    TRef<TMemFileSystem> box(new TMemFileSystem("C:\\x\\Box.vkd?", 3));
    EXPECT_EQ(box->GetRoot()->GetTypeName(), "Redivov Oride");
    box->Close();
}

TEST_F(DiskTest, DisplayNamesAreTheShellsOwn) {
    for (const char* name : {"b.jpg", "c.JPG", "noext", ".hidden", "two.dots.txt", "d.lnk.txt"}) dir.Write(name, "x");
    TRef<IFSItem> folder = Get();
    folder->LoadFiles();
    IShellFolder* shellFolder = shell::FolderOf(folder->GetFolderHandle().Get());
    ASSERT_NE(shellFolder, nullptr);
    ASSERT_GE(folder->GetFiles().Count(), 8);
    for (int i = 0; i < folder->GetFiles().Count(); ++i) {
        IFSItem* f = folder->GetFiles().Item(i);
        EXPECT_EQ(f->GetName(), shell::DisplayName(shellFolder, f->GetIdList()->List(), SHGDN_INFOLDER)) << f->GetFileName();
    }
    // Folders too, a customised (read-only) one among them.
    dir.MakeFolder("Special");
    SetFileAttributesW(Utf8ToWide(dir / "Special").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
    dir.MakeFolder("plain.dir");
    folder->RefreshFolders();
    ASSERT_EQ(folder->GetFolders().Count(), 3);
    for (int i = 0; i < folder->GetFolders().Count(); ++i) {
        IFSItem* f = folder->GetFolders().Item(i);
        EXPECT_EQ(f->GetName(), shell::DisplayName(shellFolder, f->GetIdList()->List(), SHGDN_INFOLDER)) << f->GetFileName();
        EXPECT_FALSE(f->GetTypeName().empty()) << f->GetFileName();
    }
    SetFileAttributesW(Utf8ToWide(dir / "Special").c_str(), FILE_ATTRIBUTE_DIRECTORY);
}

// A loader thread asks an item for its names and opens its stream while the user-interface
// thread renames it back and forth: every name it sees is one of the two whole names.
TEST_F(DiskTest, NamesReadOnAnotherThreadDuringRenamesAreWhole) {
    TRef<IFSItem> a = Get("a.jpg");
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, reads{0};
    std::thread loader([&] {
        while (!stop) {
            const std::string path = a->GetFullPath(), name = a->GetFileName();
            const bool pathOk = SameText(path, dir / "a.jpg") || SameText(path, dir / "b.jpg");
            const bool nameOk = name == "a.jpg" || name == "b.jpg";
            if (!pathOk || !nameOk) ++torn;
            try {
                a->OpenStream(omRead);  // may miss the file between a rename and its path
            } catch (const std::exception&) {
            }
            ++reads;
        }
    });
    // A rename meets the file open now and then (the loader's stream): it is tried again.
    int renames = 0;
    for (int tries = 0; renames < 60 && tries < 6000; ++tries) {
        try {
            a->Rename(renames % 2 ? "a.jpg" : "b.jpg");
            ++renames;
        } catch (const std::exception&) {
        }
    }
    const DWORD start = GetTickCount();
    while (reads < 100 && GetTickCount() - start < 60000) SwitchToThread();
    stop = true;
    loader.join();
    EXPECT_GE(reads.load(), 100);
    EXPECT_EQ(torn.load(), 0);
    ASSERT_EQ(renames, 60);
    EXPECT_EQ(a->GetFileName(), "a.jpg");
    EXPECT_TRUE(dir.Exists("a.jpg"));
}

namespace {

// Writes a file through the "\\?\" form, which takes its name as written: so other systems'
// shares and some programs give a disk names that end in a dot or a space.
void WriteExactly(const std::string& path, const std::string& content) {
    HANDLE h = CreateFileW((L"\\\\?\\" + Utf8ToWide(path)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD done = 0;
    WriteFile(h, content.data(), DWORD(content.size()), &done, nullptr);
    CloseHandle(h);
}

std::string ReadExactly(const std::string& path) {
    HANDLE h = CreateFileW((L"\\\\?\\" + Utf8ToWide(path)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "(missing)";
    std::string out(GetFileSize(h, nullptr), '\0');
    DWORD done = 0;
    ReadFile(h, out.data(), DWORD(out.size()), &done, nullptr);
    CloseHandle(h);
    return out;
}

// Every file and folder below `folder`, with each file's content, as the disk holds them.
std::vector<std::string> HeldBelow(const std::string& folder) {
    std::vector<std::string> out;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((L"\\\\?\\" + Utf8ToWide(folder) + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        const std::string name = WideToUtf8(fd.cFileName);
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back("[" + name + "]");
            for (const std::string& below : HeldBelow(path)) out.push_back(name + "\\" + below);
        } else {
            out.push_back(name + "=" + ReadExactly(path));
        }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// An item whose name ends in a dot or a space ("odd." beside "odd"), or that lies in a folder
// whose name ends in a dot, can not be reached by its path: Windows drops the dot, so deleting,
// renaming, moving, copying or writing it would act on its twin. Every change of it is refused
// and both stay as they were; with no twin there is nothing it could reach, and it is refused
// all the same.
TEST_F(DiskTest, AnItemWhoseNameTheDiskWouldChangeIsNeverChanged) {
    const char* ops[] = {"delete", "recycle", "rename", "copy", "move", "write", "copy into", "create in"};
    int n = 0;
    for (bool twin : {true, false})
        for (const char* dotted : {"odd.", "odd ", "Hol.\\odd"})
            for (const char* op : ops) {
                const std::string o = op;
                const bool inFolder = std::string(dotted).find('\\') != std::string::npos;
                const bool folderOp = o == "copy into" || o == "create in";
                // Without a twin the shell asks before it deletes for good what the bin can not
                // take, and lists nothing in "Hol." (it lists "Hol", when there is one).
                if ((!twin && o == "recycle") || (!inFolder && folderOp) || (inFolder && !twin && !folderOp)) continue;
                const std::string what = o + " " + dotted + (twin ? " beside its twin" : "");
                SCOPED_TRACE(what);
                const std::string at = dir / ("c" + std::to_string(++n));
                dir.MakeFolder("c" + std::to_string(n));
                dir.MakeFolder("c" + std::to_string(n) + "\\to");
                if (inFolder) {
                    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + Utf8ToWide(at + "\\Hol.")).c_str(), nullptr));
                    if (twin) CreateDirectoryW(Utf8ToWide(at + "\\Hol").c_str(), nullptr);
                }
                const std::string twinPath = at + (inFolder ? "\\Hol\\odd" : "\\odd");
                if (twin) WriteExactly(twinPath, "the twin");
                WriteExactly(at + "\\" + dotted, "dotted");
                TRef<IFSItem> folder = chain->GetItem(at);
                TRef<IFSItem> item;
                if (inFolder) {
                    folder->LoadFolders();
                    TRef<IFSItem> hol = folder->GetFolders().Find("Hol.");
                    ASSERT_NE(hol, nullptr);
                    hol->LoadFiles();
                    item = hol->GetFiles().Find("odd");
                    if (folderOp) item = hol;
                } else {
                    folder->LoadFiles();
                    item = folder->GetFiles().Find(dotted);
                }
                ASSERT_NE(item, nullptr);
                TRef<IFSItem> to = chain->GetItem(at + "\\to");
                const std::vector<std::string> before = HeldBelow(at);
                bool refused = false;
                try {
                    if (o == "delete") item->Delete(false);
                    else if (o == "recycle") item->Delete(true);
                    else if (o == "rename") item->Rename("other");
                    else if (o == "copy") item->CopyTo(to.Get(), "copied");
                    else if (o == "move") item->MoveTo(to.Get(), "moved");
                    else if (o == "write") item->OpenStream(omReadWrite)->Write("XX", 2);
                    else if (o == "copy into") to->CopyTo(item.Get(), "");
                    else if (o == "create in") item->CreateFile("new.txt")->Write("XX", 2);
                } catch (const EFSysError& e) {
                    refused = e.Message().find("ends in a dot or a space") != std::string::npos;
                    EXPECT_TRUE(refused) << e.Message();
                }
                EXPECT_TRUE(refused);
                EXPECT_EQ(HeldBelow(at), before);
            }
}

// A batch meets such an item as it meets any item it can not act on: the item's error is asked
// about, Skip goes on with the rest, and the twin stays.
TEST_F(DiskTest, ABatchSkipsAnItemWhoseNameTheDiskWouldChange) {
    WriteExactly(dir / "odd", "the twin");
    WriteExactly(dir / "odd.", "dotted");
    std::vector<std::string> asked;
    TFileOpWindows windows;
    windows.deleteError = [&](const std::string& path) {
        asked.push_back("delete " + path);
        return foaSkip;
    };
    windows.renameError = [&](const std::string& path, const std::string&) {
        asked.push_back("rename " + path);
        return foaSkip;
    };
    windows.moveError = [&](const std::string& path, const std::string&) {
        asked.push_back("move " + path);
        return foaSkip;
    };
    TFileOpWindows previous = SetFileOpWindows(windows);
    TStringList moves, movedTo;
    for (const char* name : {"odd.", "a.jpg"}) {
        moves.Add(dir / name);
        movedTo.Add(dir / ("sub\\" + std::string(name)));
    }
    chain->MoveFiles(moves, movedTo);
    TStringList olds, news;
    olds.Add(dir / "odd.");
    news.Add(dir / "renamed");
    chain->RenameFiles(olds, news);
    TStringList deletes;
    for (const char* name : {"odd.", "notes.txt"}) deletes.Add(dir / name);
    chain->DeleteFiles(deletes, false);
    SetFileOpWindows(std::move(previous));
    EXPECT_EQ(asked, (std::vector<std::string>{"move " + dir / "odd.", "rename " + dir / "odd.", "delete " + dir / "odd."}));
    EXPECT_EQ(moves.Count(), 1);
    EXPECT_EQ(dir.Read("sub\\a.jpg"), "jpeg!");
    EXPECT_EQ(olds.Count(), 0);
    EXPECT_EQ(ReadExactly(dir / "odd"), "the twin");
    EXPECT_EQ(ReadExactly(dir / "odd."), "dotted");
    EXPECT_FALSE(dir.Exists("renamed"));
    EXPECT_FALSE(dir.Exists("sub\\odd"));
    EXPECT_FALSE(dir.Exists("notes.txt"));
}
