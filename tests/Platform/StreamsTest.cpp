/*
 * Tests the file and memory streams: creating, reading, writing and seeking; which of these
 * refuse, fail or throw; error messages that name the path; share modes; 64-bit sizes and
 * positions; UTF-8 file names; gaps in memory streams; CopyFrom; and round trips between the two
 * stream kinds. Test files go in the system temp folder under a name that includes the process id,
 * and a Cleanup object deletes each one when its test ends.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "Platform/Streams.h"

namespace {

// GetTempPathW returns the folder with a trailing backslash, so the name is appended directly. The
// process id keeps test runs in separate processes from sharing a file.
std::string TempPath(const std::string& name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return WideToUtf8(dir) + "glimmora_" + IntToStr(static_cast<long long>(GetCurrentProcessId())) + "_" + name;
}

// The destructor runs even when an expectation fails. If the file was never created, DeleteFileW
// simply fails and nothing is thrown.
struct Cleanup {
    std::string path;
    ~Cleanup() { DeleteFileW(Utf8ToWide(path).c_str()); }
};

TEST(FileStream, CreateWriteReadSeek) {
    Cleanup c{TempPath("s1.bin")};
    {
        TFileStream f(c.path, fmCreate);
        EXPECT_EQ(f.FileName(), c.path);
        EXPECT_NE(f.Handle(), nullptr);
        f.WriteBuffer("hello world", 11);
        EXPECT_EQ(f.Position(), 11);
        EXPECT_EQ(f.Size(), 11);
        // Seeking 5 back from the end of the 11 byte file gives position 6.
        EXPECT_EQ(f.Seek(-5, TSeekOrigin::soEnd), 6);
        char buf[8] = {};
        // Read returns the number of bytes it actually read: 5 remain, so 5 of the 8 asked for.
        // The zeroed buffer keeps the text terminated.
        EXPECT_EQ(f.Read(buf, 8), 5);
        EXPECT_STREQ(buf, "world");
        // At the end of the file Read returns 0 and does not throw.
        EXPECT_EQ(f.Read(buf, 8), 0);
        // 11 - 3 = 8.
        EXPECT_EQ(f.Seek(-3, TSeekOrigin::soCurrent), 8);
        // An absolute position below zero is refused with -1, and the position stays where it was.
        EXPECT_EQ(f.Seek(-1, TSeekOrigin::soBeginning), -1);  // refused
        EXPECT_EQ(f.Position(), 8);
    }
    {
        TFileStream f(c.path, fmOpenRead | fmShareDenyWrite);
        char buf[12] = {};
        f.ReadBuffer(buf, 11);
        EXPECT_STREQ(buf, "hello world");
        // ReadBuffer throws EReadError when fewer bytes than asked are left, here none.
        EXPECT_THROW(f.ReadBuffer(buf, 1), EReadError);
        // On a handle opened for reading only, Write reports 0 bytes written while WriteBuffer
        // throws.
        EXPECT_EQ(f.Write("x", 1), 0);  // opened for reading only
        EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
    }
    {
        // fmCreate truncates an existing file.
        TFileStream f(c.path, fmCreate);
        EXPECT_EQ(f.Size(), 0);
    }
}

// The subfolder in this path does not exist, so opening and creating both fail. Each message
// starts with a fixed text naming the path and ends with the system's description.
TEST(FileStream, ErrorsNameThePath) {
    std::string missing = TempPath("missing\\nothing.bin");
    try {
        TFileStream f(missing, fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        std::string prefix = "Cannot open file \"" + missing + "\". ";
        EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix);
        EXPECT_GT(e.Message().size(), prefix.size());  // the system's text follows
        EXPECT_STREQ(e.ClassName(), "EFOpenError");
    }
    try {
        TFileStream f(missing, fmCreate);
        FAIL();
    } catch (const EFCreateError& e) {
        std::string prefix = "Cannot create file \"" + missing + "\". ";
        EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix);
        EXPECT_GT(e.Message().size(), prefix.size());
    }
}

TEST(FileStream, ShareModes) {
    Cleanup c{TempPath("share.bin")};
    { TFileStream f(c.path, fmCreate); }
    {
        TFileStream f(c.path, fmOpenReadWrite | fmShareExclusive);
        // An exclusive open makes any second open fail, even one that shares everything.
        EXPECT_THROW(TFileStream(c.path, fmOpenRead | fmShareDenyNone), EFOpenError);
    }
    {
        TFileStream f(c.path, fmOpenRead | fmShareDenyWrite);
        TFileStream g(c.path, fmOpenRead | fmShareDenyWrite);  // two readers
        // Two deny-write readers can share the file, but a writer cannot join them.
        EXPECT_THROW(TFileStream(c.path, fmOpenWrite | fmShareDenyNone), EFOpenError);
    }
    {
        TFileStream f(c.path, fmOpenReadWrite | fmShareDenyNone);
        TFileStream g(c.path, fmOpenReadWrite | fmShareDenyNone);
        // Both streams use the same file, so bytes written through g are read back through f from
        // its own position 0.
        g.WriteBuffer("ab", 2);
        char buf[2];
        f.ReadBuffer(buf, 2);
        EXPECT_EQ(std::memcmp(buf, "ab", 2), 0);
    }
    {
        // A file being created is kept exclusive.
        TFileStream f(c.path, fmCreate);
        EXPECT_THROW(TFileStream(c.path, fmOpenRead | fmShareDenyNone), EFOpenError);
    }
}

TEST(FileStream, SetSizeGrowsAndShrinksWith64BitArithmetic) {
    Cleanup c{TempPath("size.bin")};
    TFileStream f(c.path, fmCreate);
    f.WriteBuffer("0123456789", 10);
    f.SetSize(4);
    EXPECT_EQ(f.Size(), 4);
    // Shrinking below the position moves the position to the new end, 4.
    EXPECT_EQ(f.Position(), 4);  // was past the new end
    f.SetPosition(1);
    f.SetSize(100000);
    EXPECT_EQ(f.Size(), 100000);
    EXPECT_EQ(f.Position(), 1);
    // 2^32 + 17 does not fit in 32 bits. Seeking past the end does not write, so the file stays
    // 100000 bytes long.
    int64_t big = (int64_t{1} << 32) + 17;  // only arithmetic: seek there and back without writing
    EXPECT_EQ(f.Seek(big, TSeekOrigin::soBeginning), big);
    EXPECT_EQ(f.Position(), big);
    // big + (-big + 2) = 2, which checks that relative seeks use 64-bit arithmetic.
    EXPECT_EQ(f.Seek(-big + 2, TSeekOrigin::soCurrent), 2);
    EXPECT_EQ(f.Seek(0, TSeekOrigin::soEnd), 100000);
    f.SetPosition(0);
    char buf[5] = {};
    f.ReadBuffer(buf, 4);
    EXPECT_STREQ(buf, "0123");
    f.ReadBuffer(buf, 4);
    // Bytes added by SetSize read back as zeros.
    EXPECT_EQ(std::memcmp(buf, "\0\0\0\0", 4), 0);  // the grown part
}

TEST(FileStream, Utf8FileName) {
    // The file name holds multi-byte UTF-8 characters, which must reach the system as the right
    // wide characters.
    Cleanup c{TempPath("gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC.txt")};
    { TFileStream f(c.path, fmCreate); f.WriteBuffer("x", 1); }
    EXPECT_TRUE(FileExists(c.path));
}

TEST(MemoryStream, ReadWriteSeekAndGaps) {
    TMemoryStream m;
    EXPECT_EQ(m.Size(), 0);
    m.WriteBuffer("abc", 3);
    EXPECT_EQ(m.Position(), 3);
    // Seeking 5 forward from 3 gives 8, past the 3 byte size.
    EXPECT_EQ(m.Seek(5, TSeekOrigin::soCurrent), 8);
    EXPECT_EQ(m.Size(), 3);  // seeking alone does not grow
    m.WriteBuffer("z", 1);
    // A write at 8 grows the stream to 9 and fills the gap from 3 to 7 with zeros.
    EXPECT_EQ(m.Size(), 9);
    EXPECT_EQ(std::memcmp(m.Memory(), "abc\0\0\0\0\0z", 9), 0);
    EXPECT_EQ(m.Seek(-1, TSeekOrigin::soBeginning), -1);
    EXPECT_EQ(m.Position(), 9);
    m.SetPosition(1);
    char buf[4] = {};
    EXPECT_EQ(m.Read(buf, 2), 2);
    EXPECT_STREQ(buf, "bc");
    // At a position beyond the size, Read returns 0 while ReadBuffer throws.
    m.SetPosition(20);
    EXPECT_EQ(m.Read(buf, 2), 0);
    EXPECT_THROW(m.ReadBuffer(buf, 1), EReadError);
    // Shrinking to 2 pulls the position from 9 back to 2.
    m.SetSize(2);
    EXPECT_EQ(m.Position(), 2);
    EXPECT_EQ(m.Bytes(), (std::vector<uint8_t>{'a', 'b'}));
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.Position(), 0);
}

TEST(Streams, CopyFromWholeAndPart) {
    TMemoryStream src;
    std::string data(200000, '\0');
    // Multiplying by 31 and truncating to char makes the bytes vary, so an offset mistake would
    // show.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31);
    src.WriteBuffer(data.data(), static_cast<int32_t>(data.size()));

    TMemoryStream all;
    EXPECT_EQ(all.CopyFrom(src, 0), 200000);  // 0: the whole source from its start
    EXPECT_EQ(all.Bytes(), src.Bytes());

    src.SetPosition(100);
    TMemoryStream part;
    // The copy starts at the source's current position 100 and moves it 70000 bytes on, to 70100.
    EXPECT_EQ(part.CopyFrom(src, 70000), 70000);
    EXPECT_EQ(std::memcmp(part.Memory(), data.data() + 100, 70000), 0);
    EXPECT_EQ(src.Position(), 70100);

    src.SetPosition(199990);
    TMemoryStream tooMuch;
    // Only 10 of the 200000 bytes remain, so asking for 20 throws EReadError.
    EXPECT_THROW(tooMuch.CopyFrom(src, 20), EReadError);
}

TEST(Streams, MemoryStreamFileRoundTrip) {
    Cleanup c{TempPath("mem.bin")};
    TMemoryStream m;
    m.WriteBuffer("\x01\x02\x03\x00\xFF", 5);
    m.SaveToFile(c.path);
    TMemoryStream n;
    n.WriteBuffer("junk", 4);
    // LoadFromFile replaces what the stream held ("junk") and leaves the position at 0.
    n.LoadFromFile(c.path);
    EXPECT_EQ(n.Bytes(), m.Bytes());
    EXPECT_EQ(n.Position(), 0);

    TFileStream f(c.path, fmOpenReadWrite);
    f.SetPosition(3);
    TMemoryStream o;
    o.LoadFromStream(f);  // from the start, whatever the position
    EXPECT_EQ(o.Size(), 5);
    f.Seek(0, TSeekOrigin::soEnd);
    // The 5 bytes are appended at the end of the 5 byte file, giving 10.
    m.SaveToStream(f);
    EXPECT_EQ(f.Size(), 10);
}

}  // namespace
