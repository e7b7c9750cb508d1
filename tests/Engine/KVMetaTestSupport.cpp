/*
 * Builds the scaffolding the cache tests share. A fixture gives each test its own empty folder
 * under the temporary folder and, when asked, a cache manager over that folder. Helpers make
 * 24-bit bitmaps in memory or as .bmp file bytes, read and write whole files, and assemble cache
 * files from a header and a tail. A global environment shuts the imaging library down once, after
 * every test has run.
 */
#include "KVMetaTestSupport.h"

#include <windows.h>

#include <cstring>

#include "Imaging/ImgLib.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {


}  // namespace

// ImgInit must report 1 before anything else runs; a failed ASSERT here skips the test body.
void CacheFixture::SetUp() {
    ASSERT_EQ(ImgInit(), 1);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep separate test processes and separate tests out of each
    // other's folders. The trailing backslash lets callers append names directly.
    programFolder = IncludeTrailingBackslash(WideToUtf8(temp)) + "glimmora-meta-" +
                    IntToStr(GetCurrentProcessId()) + "-" + info->name() + "\\";
    // Clears whatever an interrupted run may have left, so CreateDirectoryW below starts from
    // nothing. If the old folder could not be removed, the ASSERT fails the test.
    RemoveTree(programFolder);
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(programFolder).c_str(), nullptr));
}

// The manager is made only when a test asks for it, so a test can lay out files first.
void CacheFixture::StartManager() { manager = std::make_unique<TMetaManager>(programFolder); }

void CacheFixture::TearDown() {
    // The manager is destroyed while its folder still exists. Reset on an empty pointer does
    // nothing, so tests that never started a manager tear down the same way.
    manager.reset();
    RemoveTree(programFolder);
}

// Each channel wraps modulo 256: Gradient(40, 2) gives 280 & 0xFF = 24 in the low byte, 10 in the
// middle byte and the fixed constant in the third.
uint32_t Gradient(int x, int y) { return uint32_t((x * 7) & 0xFF) | uint32_t((y * 5) & 0xFF) << 8 | 0x400000u; }

std::vector<uint8_t> MakeDib24(int width, int height, uint32_t (*pixel)(int x, int y)) {
    // Rows are padded to a multiple of four bytes: width 3 needs 9 bytes and gets a stride of 12,
    // while width 40 needs 120 and keeps it.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    // The first 40 bytes hold the info header, and the zero fill leaves each row's padding bytes
    // at zero.
    std::vector<uint8_t> dib(40 + stride * size_t(height), 0);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biSizeImage = DWORD(stride * size_t(height));
    std::memcpy(dib.data(), &h, 40);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t v = pixel(x, y);
            // Row y is stored y strides after the header without flipping, so y counts memory
            // rows; the pixel value's low byte goes first.
            uint8_t* p = dib.data() + 40 + size_t(y) * stride + size_t(x) * 3;
            p[0] = uint8_t(v);
            p[1] = uint8_t(v >> 8);
            p[2] = uint8_t(v >> 16);
        }
    return dib;
}

std::vector<uint8_t> MakeBmpFile(int width, int height, uint32_t (*pixel)(int x, int y)) {
    std::vector<uint8_t> dib = MakeDib24(width, height, pixel);
    BITMAPFILEHEADER f{};
    f.bfType = 0x4D42;
    f.bfSize = DWORD(sizeof f + dib.size());
    // A 24-bit bitmap has no colour table, so the pixels begin right after the two headers.
    f.bfOffBits = DWORD(sizeof f + 40);
    std::vector<uint8_t> file(sizeof f + dib.size());
    std::memcpy(file.data(), &f, sizeof f);
    std::memcpy(file.data() + sizeof f, dib.data(), dib.size());
    return file;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<uint8_t> out;
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened yields an empty vector rather than a failure. FILE_SHARE_WRITE
    // lets this read a file that another handle has open for writing.
    if (h == INVALID_HANDLE_VALUE) return out;
    out.resize(GetFileSize(h, nullptr));
    DWORD got = 0;
    if (!out.empty()) ReadFile(h, out.data(), DWORD(out.size()), &got, nullptr);
    // Trims to the bytes actually read, so a failed or short ReadFile gives a shorter, possibly
    // empty, result. Only the low 32 bits of the size are asked for.
    out.resize(got);
    CloseHandle(h);
    return out;
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // An ASSERT in a void helper returns from it and fails the calling test. CREATE_ALWAYS
    // truncates an existing file.
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD put = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(h);
}

bool PathExists(const std::string& path) {
    // True for folders as well as files.
    return GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

TKVMetaHeader MakeHeader(uint8_t keyword0, const std::string& description, int32_t width, int32_t height,
                         int32_t thumbWidth, int32_t thumbHeight) {
    using namespace kvmeta_file;
    TKVMetaHeader h;
    h.bytes[kKeywordsOffset] = keyword0;
    h.SetText(kDescriptionOffset, description);
    h.SetInt(kImageWidthOffset, width);
    h.SetInt(kImageHeightOffset, height);
    // Bit count and page count are fixed at 24 and 1, matching what MakeDib24 produces.
    h.SetInt(kBitCountOffset, 24);
    h.SetInt(kPageCountOffset, 1);
    h.SetInt(kThumbWidthOffset, thumbWidth);
    h.SetInt(kThumbHeightOffset, thumbHeight);
    return h;
}

std::vector<uint8_t> Concat(const TKVMetaHeader& header, const std::vector<uint8_t>& tail) {
    // The header's bytes come first, unchanged, followed by the tail, such as a thumbnail bitmap.
    std::vector<uint8_t> out(header.bytes.begin(), header.bytes.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

namespace {

// The imaging library is wound down before the process ends, while everything it uses is still
// loaded. Under Wine 8 a process that reached exit with libvips's worker threads still parked
// crashed in one of them (a call through a null pointer) after every test had passed; on Windows
// the exit-time shutdown of the imaging module is enough.
class ImagingEnvironment : public ::testing::Environment {
public:
    void TearDown() override { ImgShutdown(); }
};
// gtest takes ownership of the environment and calls its TearDown once after the last test. The
// pointer is kept only so that the registration runs during static initialisation.
const auto* const gImagingEnvironment = ::testing::AddGlobalTestEnvironment(new ImagingEnvironment);

}  // namespace
