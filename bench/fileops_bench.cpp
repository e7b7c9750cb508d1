// Batch copy and move through the mount chain beside a plain CopyFileW loop over the same files
// in the same run: 1,000 small files and 20 files of 50 MB, between folders on disk and into a
// mounted container. Prints seconds and the ratio to the yardstick (the best of two rounds each).
// "fileops_bench small" or "fileops_bench large" runs one set only.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "Engine/FileOpDialog.h"
#include "Engine/FileOpProgress.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/FileOps.h"
#include "FileSys/FileSystem.h"
#include "FileSys/NSFileSystem.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Platform/Forms.h"
#include "Platform/StringList.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// GetLongPathNameW expands short names in the temp path. When it fails, the path is used as given.
std::string Temp() {
    wchar_t dir[MAX_PATH], longDir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    if (!GetLongPathNameW(dir, longDir, MAX_PATH)) wcscpy(longDir, dir);
    return WideToUtf8(longDir);
}

// Appends `count` names (file0000.jpg, file0001.jpg, ...) to `names` without clearing it. Each
// file is written from one buffer of at most 1 MiB: a 50 MB file takes 50 full writes, and a
// 3000-byte file takes one write of 3000 bytes.
void MakeFiles(const std::string& folder, int count, size_t size, std::vector<std::string>& names) {
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    std::vector<char> bytes(std::min<size_t>(size, 1 << 20));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 13 + 5);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file%04d.jpg", i);
        names.push_back(name);
        // The handle is not checked before the writes.
        HANDLE h = CreateFileW(Utf8ToWide(folder + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n = 0;
        for (size_t done = 0; done < size; done += bytes.size())
            WriteFile(h, bytes.data(), DWORD(std::min(bytes.size(), size - done)), &n, nullptr);
        CloseHandle(h);
    }
}

// `prepare` runs untimed before each round and the fastest `run` is kept. The start value of 1e9
// is always replaced by the first round. With rounds = 1, the result is that single time.
double Best(int rounds, const std::function<void()>& prepare, const std::function<void()>& run) {
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        prepare();
        Clock::time_point t = Clock::now();
        run();
        best = std::min(best, Seconds(t));
    }
    return best;
}

void Report(const char* what, double yardstick, double ours) {
    std::printf("%-38s CopyFileW %8.3f s   batch %8.3f s   ratio %5.2f\n", what, yardstick, ours, ours / yardstick);
    std::fflush(stdout);
}

// Flow of one set: make the files, time a plain CopyFileW loop as the yardstick, then time a batch
// copy, a batch move (moved back untimed), and a copy and a move into a fresh container. The
// yardstick on disk is the divisor in all four reports.
void RunSet(const char* label, const std::string& base, int count, size_t size) {
    TFileSystem* chain = FileSystem();
    std::string src = base + "src", dst = base + "dst", box = base + "box.vkd";
    std::vector<std::string> names;
    MakeFiles(src, count, size, names);
    CreateDirectoryW(Utf8ToWide(dst).c_str(), nullptr);
    // Made behind the file system's back (and perhaps after a set that removed them).
    chain->GetItem(ExcludeTrailingBackslash(base))->RefreshFolders();
    // The source folder is refreshed so the file system lists the files MakeFiles just wrote.
    chain->GetItem(src)->RefreshFiles();
    // Rebuilds the source and destination lists pair by pair. It is called inside the timed part,
    // so building the lists counts toward the batch time.
    auto fill = [&](TStringList& s, TStringList& d, const std::string& from, const std::string& to) {
        s.Clear();
        d.Clear();
        for (const std::string& n : names) {
            s.Add(from + "\\" + n);
            d.Add(to + "\\" + n);
        }
    };
    // The destination is a folder the user has not opened: its listing is not read.
    auto clearDst = [&] { ClearFolder(dst); };
    // FALSE lets CopyFileW overwrite, although clearDst has already emptied the folder.
    auto plainCopy = [&] {
        for (const std::string& n : names)
            CopyFileW(Utf8ToWide(src + "\\" + n).c_str(), Utf8ToWide(dst + "\\" + n).c_str(), FALSE);
    };
    double yard = Best(2, clearDst, plainCopy);

    TStringList s, d;
    // Two rounds, each into a cleared destination.
    double copy = Best(2, clearDst, [&] {
        fill(s, d, src, dst);
        chain->CopyFiles(s, d);
    });
    Report((std::string(label) + " copy on disk").c_str(), yard, copy);

    // One way; the files go back untimed.
    double move = Best(1, [&] {
        // Only one round is possible, because the move leaves the source empty. The source is
        // refreshed so the file system's listing matches the disk before the move.
        clearDst();
        chain->GetItem(src)->RefreshFiles();
    }, [&] {
        fill(s, d, src, dst);
        chain->MoveFiles(s, d);
    });
    // The files are moved back untimed, so the container runs below still have a full source
    // folder.
    fill(s, d, dst, src);
    chain->MoveFiles(s, d);
    Report((std::string(label) + " move on disk").c_str(), yard, move);

    // `drive` lives across rounds. Each prepare unmounts the previous container, deletes its file
    // and creates a new one, so each round copies into an empty container.
    TRef<TCFileSystem> drive;
    double into = Best(2, [&] {
        if (drive) chain->Unmount(drive.Get());
        DeleteFileW(Utf8ToWide(box).c_str());
        drive = TCFileSystem::Create(box, "pw", Compound::kBrowserFileId, false, true);
    }, [&] {
        fill(s, d, src, box + "?\\");
        chain->CopyFiles(s, d);
    });
    Report((std::string(label) + " copy into a container").c_str(), yard, into);
    // One round again, since a move empties the source folder.
    double moveInto = Best(1, [&] {
        if (drive) chain->Unmount(drive.Get());
        DeleteFileW(Utf8ToWide(box).c_str());
        drive = TCFileSystem::Create(box, "pw", Compound::kBrowserFileId, false, true);
    }, [&] {
        fill(s, d, src, box + "?\\");
        chain->MoveFiles(s, d);
    });
    Report((std::string(label) + " move into a container").c_str(), yard, moveInto);
    // The container is unmounted and the reference dropped before its file is deleted.
    if (drive) chain->Unmount(drive.Get());
    drive = nullptr;
    DeleteFileW(Utf8ToWide(box).c_str());
    ClearFolder(src);
    ClearFolder(dst);
    RemoveDirectoryW(Utf8ToWide(src).c_str());
    RemoveDirectoryW(Utf8ToWide(dst).c_str());
}

// Where the time of one pair goes: resolving the path, the shell's copy, the progress window.
void Probe(const std::string& base) {
    // Splits the cost of 1,000 small-file pairs three ways: resolving each path through the chain,
    // copying each file alone with SHFileOperationW, and driving the progress window without
    // copying anything.
    TFileSystem* chain = FileSystem();
    std::string src = base + "src", dst = base + "dst";
    std::vector<std::string> names;
    MakeFiles(src, 1000, 3000, names);
    CreateDirectoryW(Utf8ToWide(dst).c_str(), nullptr);
    chain->GetItem(ExcludeTrailingBackslash(base))->RefreshFolders();
    chain->GetItem(src)->RefreshFiles();
    Clock::time_point t = Clock::now();
    for (const std::string& n : names) chain->GetItem(src + "\\" + n);
    std::printf("GetItem             %8.3f s\n", Seconds(t));
    t = Clock::now();
    for (const std::string& n : names) {
        // SHFileOperationW takes double-null-terminated lists. The appended L'\0' plus the
        // terminator from c_str() gives the second null.
        std::wstring from = Utf8ToWide(src + "\\" + n) + L'\0', to = Utf8ToWide(dst + "\\" + n) + L'\0';
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_COPY;
        op.pFrom = from.c_str();
        op.pTo = to.c_str();
        // These flags suppress every prompt and error box, so no copy waits for input.
        op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
        SHFileOperationW(&op);
    }
    std::printf("SHFileOperationW    %8.3f s\n", Seconds(t));
    t = Clock::now();
    {
        // The window lives inside this block, so its destruction is counted in the timed span.
        TFileOpProgress progress(fpmCopy, "Copying Files...", "From:");
        progress.UpdateShow();
        for (const std::string& n : names) {
            // Messages are pumped each step so the window repaints as it would during a real
            // batch.
            Application->ProcessMessages();
            progress.ShowPaths(src + "\\" + n, dst + "\\" + n);
            progress.ProgressBar1->StepIt();
        }
    }
    std::printf("progress window     %8.3f s\n", Seconds(t));
    ClearFolder(src);
    ClearFolder(dst);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // With no argument, both sets run. "small" or "large" runs one set, and "probe" runs only the
    // probe.
    std::wstring only = argc > 1 ? argv[1] : L"";
    // No question may wait for an answer nobody gives: any is cancelled, and said.
    SetModalService([](TForm& form) -> std::optional<int> {
        std::printf("unexpected question: %s\n", form.Caption().c_str());
        return 1;
    });
    // The batches show the program's progress window, as they do in the program.
    SetFileOpWindows(ProgramFileOpWindows());
    // OLE is initialised before the file system is acquired and uninitialised only after it is
    // released.
    OleInitialize(nullptr);
    AcquireNSFileSystem();
    std::string base = Temp() + "glimmora-fileops-bench\\";
    CreateDirectoryW(Utf8ToWide(base).c_str(), nullptr);
    if (only == L"probe") Probe(base);
    if (only.empty() || only == L"small") RunSet("1,000 small files", base, 1000, 3000);
    if (only.empty() || only == L"large") RunSet("20 files of 50 MB", base, 20, 50u * 1024 * 1024);
    ReleaseNSFileSystem();
    RemoveDirectoryW(Utf8ToWide(base).c_str());
    OleUninitialize();
    return 0;
}
