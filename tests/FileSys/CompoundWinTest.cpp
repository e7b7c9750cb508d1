/*
 * Exercises the Windows host file that a container sits on, and the password field the container
 * header stores. The first test drives positional reads and writes, growth past the end,
 * truncation and the exclusive lock on a real temporary file. The second creates a container on
 * disk, writes a file into a subfolder through a mounted store and lets everything close. It then
 * reopens the file and checks the header, the root name, the content and a verification pass. The
 * third treats the password field as a plain value, and each disk test owns its path through
 * TempFile.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>

#include "CompoundTestKit.h"
#include "FileSys/CompoundPassword.h"
#include "FileSys/CompoundWinFile.h"
#include "support/TestSupport.h"

namespace {

// GetTempPathW reports the folder with a trailing backslash, so name is appended with no separator
// of its own.
std::string TempPath(const char* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return WideToUtf8(dir) + name;
}

// Deletes the path both when constructed, so a file left from an earlier run cannot sway the
// result, and when destroyed; deleting a path that does not exist is harmless here because the
// result is ignored.
struct TempFile {
    std::string path;
    explicit TempFile(const char* name) : path(TempPath(name)) { DeleteFileW(Utf8ToWide(path).c_str()); }
    ~TempFile() { DeleteFileW(Utf8ToWide(path).c_str()); }
};

}  // namespace

TEST(CompoundWinFile, PositionalTransfersAndExclusiveAccess) {
    TempFile t("glimmora-compound-host.bin");
    {
        // CreateAlways starts from an empty file, so Size is 0 even when the path already held
        // data.
        TCompoundWinFile f(t.path, TCompoundWinFile::TOpen::CreateAlways);
        EXPECT_EQ(f.Size(), 0u);
        const char tail[] = "tail";
        f.WriteAt(5000, tail, 4);  // past the end: the gap reads as zeros
        // The file grows to the end of the last write: 5000 + 4 = 5004 bytes.
        EXPECT_EQ(f.Size(), 5004u);
        f.WriteAt(0, "head", 4);
        char buf[8] = {};
        // Eight bytes asked at 4998 find only 5004 - 4998 = 6: two gap zeros, then "tail", so
        // buf[0] is 0 and buf[2..5] holds the text.
        EXPECT_EQ(f.ReadAt(4998, buf, 8), 6u);  // short at the end of the file
        EXPECT_EQ(buf[0], 0);
        EXPECT_EQ(std::string(buf + 2, 4), "tail");
        // A start past the end returns 0 bytes rather than throwing.
        EXPECT_EQ(f.ReadAt(9000, buf, 8), 0u);
        // Nobody else may open it meanwhile, not even to read.
        EXPECT_THROW(TCompoundWinFile(t.path, TCompoundWinFile::TOpen::Existing), EFOpenError);
        // Asks for the widest sharing a second opener can offer; failing even so shows that the
        // holder grants no sharing at all.
        HANDLE other = CreateFileW(Utf8ToWide(t.path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(other, INVALID_HANDLE_VALUE);
        if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
        // Truncating to 4 keeps only "head"; this runs inside the block, while the handle is still
        // held.
        f.Truncate(4);
        EXPECT_EQ(f.Size(), 4u);
    }
    // A missing folder fails at open with EFOpenError, the same type a sharing refusal throws.
    EXPECT_THROW(TCompoundWinFile(TempPath("no-such-folder\\x.vkd"), TCompoundWinFile::TOpen::Existing), EFOpenError);
}

TEST(CompoundWinFile, ContainerOnDiskRoundTrips) {
    TempFile t("glimmora-compound-disk.vkd");
    auto data = Pattern(200000, 9);
    {
        // Everything in this block is destroyed at its closing brace, which releases the exclusive
        // handle so that the reopen below can succeed.
        auto host = std::make_shared<TCompoundWinFile>(t.path, TCompoundWinFile::TOpen::CreateAlways);
        // The store's name is the host path with "?" appended, the form that paths inside a
        // container take.
        TCompoundStore store(host, t.path + "?");
        store.CreateNew(Compound::kBrowserFileId, MakePasswordField("secret"), CompoundRootName(t.path));
        store.Mount();
        auto root = TCompoundFolder::OpenRoot(store);
        auto dir = root->OpenChild(root->MakeFolder("Trips"));
        auto f = dir->MakeFile("beach.jpg");
        auto s = dir->OpenStream(f, TCompoundMode::Rewrite);
        s->Write(data.data(), int32_t(data.size()));
    }
    auto host = std::make_shared<TCompoundWinFile>(t.path, TCompoundWinFile::TOpen::Existing);
    TCompoundStore store(host, t.path + "?");
    store.ReadHeader();
    store.CheckHeader();
    // Mount was called before the store closed, yet the reopened header reads mounted as 0.
    EXPECT_EQ(store.Header().mounted, 0);
    EXPECT_TRUE(store.Header().password == MakePasswordField("secret"));
    // The root name is the container's file name without its extension.
    EXPECT_EQ(store.Root()->entry.name, "glimmora-compound-disk");
    auto root = TCompoundFolder::OpenRoot(store);
    // Looking up "trips" finds the folder created as "Trips", so names are matched without regard
    // to case.
    auto dir = root->OpenChild(root->Find("trips"));
    EXPECT_TRUE(CompoundKit::ReadAll(*dir, dir->Find("beach.jpg")) == data);
    auto v = VerifyCompound(store);
    EXPECT_TRUE(v.Sound());
    EXPECT_EQ(v.lostSectors, 0u);
}

TEST(CompoundPassword, FieldIsDeterministicFullAndKeyless) {
    TPasswordField a = MakePasswordField("secret");
    EXPECT_TRUE(a == MakePasswordField("secret"));
    EXPECT_FALSE(a == MakePasswordField("Secret"));
    EXPECT_FALSE(a == MakePasswordField(""));
    // A default-constructed field differs even from the field made from the empty password.
    EXPECT_FALSE(a == TPasswordField{});
    // Any length, and UTF-8 as it comes.
    std::string longPassword(500, 'p');
    EXPECT_TRUE(MakePasswordField(longPassword) == MakePasswordField(longPassword));
    EXPECT_FALSE(MakePasswordField(longPassword) == MakePasswordField(longPassword + "p"));
    // Two different byte spellings give different fields: the bytes are taken as given, with no
    // normalising.
    EXPECT_FALSE(MakePasswordField("\xC3\xA9") == MakePasswordField("\xE9"));
    // The password never shows in the field.
    std::string text(reinterpret_cast<const char*>(a.data()), a.size());
    EXPECT_EQ(text.find("secret"), std::string::npos);
}
