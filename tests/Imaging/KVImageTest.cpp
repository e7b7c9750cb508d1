// The image object over the library: loading, pages, editing, saving.
#include <gtest/gtest.h>

#include <thread>

#include "Imaging/KVImage.h"
#include "Imaging/TestImages.h"

namespace {

// A fresh folder under the temporary folder, removed with its files at the end.
class TempFolder {
public:
    // Names the folder from the temporary path, the process id and the tick count, so tests in
    // different processes or at different ticks get separate folders.
    TempFolder() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        path_ = WideToUtf8(base) + "glimmora_img_" + std::to_string(GetCurrentProcessId()) + "_" +
                std::to_string(GetTickCount()) + "\\";
        CreateDirectoryW(Utf8ToWide(path_).c_str(), nullptr);
    }
    // Deletes each listed entry with DeleteFileW, which does not remove folders, then the folder,
    // which RemoveDirectoryW removes only when empty; tests that make subfolders remove them
    // themselves.
    ~TempFolder() {
        for (const std::string& f : Files()) DeleteFileW(Utf8ToWide(path_ + f).c_str());
        RemoveDirectoryW(Utf8ToWide(path_).c_str());
    }
    std::string Path(const std::string& name) const { return path_ + name; }
    // Lists every entry but . and .., folders included, so tests can count what a save left
    // behind.
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW(Utf8ToWide(path_ + "*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return out;
        do {
            std::string n = WideToUtf8(fd.cFileName);
            if (n != "." && n != "..") out.push_back(n);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return out;
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        HANDLE h = CreateFileW(Utf8ToWide(Path(name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n = 0;
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
        CloseHandle(h);
    }
    // Returns an empty vector when the file can not be opened.
    std::vector<uint8_t> Read(const std::string& name) const {
        std::vector<uint8_t> out;
        HANDLE h = CreateFileW(Utf8ToWide(Path(name)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return out;
        out.resize(GetFileSize(h, nullptr));
        DWORD n = 0;
        ReadFile(h, out.data(), DWORD(out.size()), &n, nullptr);
        CloseHandle(h);
        return out;
    }

private:
    std::string path_;
};

class KVImage : public testing::Test {
protected:
    void SetUp() override { StartImaging(); }

    // The name defaults to the fixture's; the tests below show the same bytes decode or fail by
    // the name's extension.
    std::unique_ptr<TKVImage> Load(const std::string& fixture, const std::string& name = "") {
        auto img = std::make_unique<TKVImage>();
        const std::vector<uint8_t>& b = Fixture(fixture);
        img->LoadFromMemory(b.data(), b.size(), name.empty() ? fixture : name);
        return img;
    }
    // An image whose listener counts the calls.
    std::unique_ptr<TKVImage> Watched(const std::string& fixture) {
        auto img = Load(fixture);
        // Each call to the listener adds one to changes, so tests can count the notifications an
        // operation sends.
        img->SetOnChange([this](TObject*) { ++changes; });
        return img;
    }
    int changes = 0;
};

// Runs f and returns the message of an E it raises, also storing the exception's class name when
// asked; a normal return gives a text no expected message matches, and exceptions of other types
// pass through.
template <class E>
std::string FailureOf(const std::function<void()>& f, std::string* className = nullptr) {
    try {
        f();
    } catch (const E& e) {
        if (className) *className = e.ClassName();
        return e.Message();
    }
    return "(nothing raised)";
}

TEST_F(KVImage, PlainConstructorIsEmpty) {
    TKVImage img;
    // A default-constructed image has no handle, no size, no pages, no name and no DIB.
    EXPECT_EQ(img.Handle(), 0u);
    EXPECT_EQ(img.Width(), 0);
    EXPECT_EQ(img.PageCount(), 0);
    EXPECT_EQ(img.FileName(), "");
    EXPECT_EQ(img.DIBPtr(), nullptr);
}

TEST_F(KVImage, LoadsFromAFileWithItsFields) {
    TempFolder dir;
    dir.Write("three.tif", Fixture("pages3.tif"));
    TKVImage img;
    img.LoadFromFile(dir.Path("three.tif"));
    EXPECT_NE(img.Handle(), 0u);
    EXPECT_EQ(img.Width(), 16);
    EXPECT_EQ(img.Height(), 8);
    EXPECT_EQ(img.BitCount(), 24);
    EXPECT_EQ(img.PageCount(), 3);
    EXPECT_EQ(img.Page(), 0);
    EXPECT_EQ(img.FileName(), dir.Path("three.tif"));
    // The pixels start 40 bytes into the DIB, the size of a BITMAPINFOHEADER, with no colour table
    // at 24 bits.
    EXPECT_EQ(img.DIBBits(), reinterpret_cast<const uint8_t*>(img.DIBPtr()) + 40);
}

TEST_F(KVImage, JpegFamilyExtensionsAllDecode) {
    // Extensions match without regard to case: a.JPE decodes like the rest.
    for (const char* name : {"a.jpg", "a.JPE", "a.jpeg", "a.jif", "a.jfif"}) {
        auto img = Load("baseline.jpg", name);
        EXPECT_EQ(img->Width(), 40) << name;
    }
}

TEST_F(KVImage, FailedOpenAndFailedLoad) {
    TempFolder dir;
    dir.Write("notes.txt", {'h', 'i', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
    dir.Write("photo.fpx", std::vector<uint8_t>(700, 0));
    std::vector<uint8_t> cut(Fixture("rgb24.bmp").begin(), Fixture("rgb24.bmp").begin() + 60);
    dir.Write("cut.bmp", cut);
    dir.Write("fake.jpg", Fixture("rgb24.png"));
    // 60 bytes of run-length bitmap whose data is only "end of bitmap", claiming 16384 x 16384:
    // refused for what its data can paint, before 256 MiB are allocated for it.
    dir.Write("blank.bmp", {'B', 'M', 60, 0, 0, 0, 0, 0, 0, 0, 58, 0, 0, 0,          // file header
                            40, 0, 0, 0, 0, 0x40, 0, 0, 0, 0x40, 0, 0, 1, 0, 8, 0,   // 16384 x 16384, 8 bits
                            1, 0, 0, 0, 2, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0,  // RLE8
                            1, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0,                   // one colour
                            0, 1});                                                      // end of bitmap
    // Filled by FailureOf; each case checks that the class is exactly Exception, not a subclass
    // such as EImageError.
    std::string cls;
    // A missing file, unknown bytes, zeros under .fpx and a PNG under .jpg fail to open; a cut
    // bitmap and the oversized blank one fail while loading.
    struct { const char* file; const char* message; } cases[] = {
        {"missing.png", "Failed open"}, {"notes.txt", "Failed open"}, {"photo.fpx", "Failed open"},
        {"fake.jpg", "Failed open"},    {"cut.bmp", "Failed load"},   {"blank.bmp", "Failed load"}};
    for (auto& c : cases) {
        TKVImage img;
        EXPECT_EQ(FailureOf<Exception>([&] { img.LoadFromFile(dir.Path(c.file)); }, &cls), c.message) << c.file;
        EXPECT_EQ(cls, "Exception");
        // A failure leaves the image without a handle.
        EXPECT_EQ(img.Handle(), 0u);
    }
}

// FlashPix, GEM IMG, WordPerfect graphics and Photo CD are not decoded: even bytes that a Targa
// reader would take fail as a failed open under those names.
TEST_F(KVImage, FormatsWeDoNotReadFailCleanly) {
    // Targa bytes are refused under the four names and decoded under .tga, so the name rather than
    // the bytes picks the reader.
    const std::vector<uint8_t>& tga = Fixture("rle.tga");
    for (const char* name : {"a.fpx", "a.IMG", "a.wpg", "a.pcd"}) {
        TKVImage img;
        EXPECT_EQ(FailureOf<Exception>([&] { img.LoadFromMemory(tga.data(), tga.size(), name); }), "Failed open") << name;
    }
    TKVImage img;
    img.LoadFromMemory(tga.data(), tga.size(), "a.tga");
    EXPECT_EQ(img.Width(), 9);
}

// A disk image of gigabytes is not read into a 32-bit address space: it fails as a failed open.
TEST_F(KVImage, HugeFileFailsAsAFailedOpen) {
    TempFolder dir;
    const std::string path = dir.Path("disk.img");
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    // 3 << 30 is 3221225472 bytes, past the int range, so the shift is done in 64 bits;
    // SetEndOfFile extends the file without the test writing its bytes.
    size.QuadPart = int64_t(3) << 30;
    ASSERT_TRUE(SetFilePointerEx(h, size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    CloseHandle(h);
    TKVImage img;
    EXPECT_EQ(FailureOf<Exception>([&] { img.LoadFromFile(path); }), "Failed open");
}

TEST_F(KVImage, ReducedLoadKeepsTheOriginalMeasures) {
    Handle big(Quadrants(1024, 768));
    std::vector<uint8_t> jpg = Encode(big.get(), "jpg");
    TKVImage img;
    // The last two arguments are a box: 256 x 192 is a quarter of each side and covers the 128 x
    // 128 box, while an eighth, 128 x 96, would not.
    img.LoadFromMemory(jpg.data(), jpg.size(), "big.jpg", 128, 128);
    EXPECT_EQ(img.Width(), 256);
    EXPECT_EQ(img.Height(), 192);
    // The Original measures keep the file's size and depth.
    EXPECT_EQ(img.OriginalWidth(), 1024);
    EXPECT_EQ(img.OriginalHeight(), 768);
    EXPECT_EQ(img.OriginalBitCount(), 24);
}

TEST_F(KVImage, SetPageRefreshesTheSizeAndTellsTheListener) {
    auto img = Watched("pages3.tif");
    img->SetPage(1);
    EXPECT_EQ(img->Page(), 1);
    EXPECT_EQ(img->Width(), 10);
    EXPECT_EQ(img->Height(), 12);
    EXPECT_EQ(changes, 1);
    // Page 1 is current, 3 is past the last of pages 0 to 2, and -1 and 99 are out of range: none
    // moves the page or calls the listener.
    for (int page : {1, 3, -1, 99}) img->SetPage(page);  // current, past the end: nothing happens
    EXPECT_EQ(img->Page(), 1);
    EXPECT_EQ(changes, 1);
    img->SetPage(2);
    EXPECT_EQ(img->Width(), 5);
    EXPECT_EQ(changes, 2);
}

TEST_F(KVImage, RotateChecksTheAngleFirst) {
    auto img = Watched("rgb24.png");
    HIMG before = img->Handle();
    // Angles of 36000 or more either way are refused, leaving the handle and the listener count as
    // they were.
    for (int angle : {-36000, 36000, 40000}) {
        EXPECT_EQ(FailureOf<EImageError>([&] { img->Rotate(angle, 0); }), "Invalid rotate value.");
    }
    EXPECT_EQ(img->Handle(), before);
    EXPECT_EQ(changes, 0);
    img->Rotate(0, 0);  // still goes through the library
    EXPECT_EQ(changes, 1);
    img->Rotate(-27000, 0);  // = 90 clockwise
    // The 8 x 6 picture turned a quarter becomes 6 x 8.
    EXPECT_EQ(img->Width(), 6);
    EXPECT_EQ(img->Height(), 8);
    // The cast keeps the set high bit, which makes the value negative as an int32_t; -35999 is
    // accepted.
    img->Rotate(-35999, int32_t(0x80000000 | COLOR_WINDOW));  // a system colour as background
    EXPECT_EQ(changes, 3);
}

TEST_F(KVImage, CropRectangles) {
    auto img = Load("rgb24.png");  // 8 x 6
    // Rectangles are inclusive on the 8 x 6 picture: right at most 7, bottom at most 5, a single
    // pixel {3,3,3,3} allowed; a negative left, left past right or top past bottom is refused.
    struct { RECT r; bool ok; } cases[] = {
        {{0, 0, 7, 5}, true},  {{3, 3, 3, 3}, true},   {{0, 0, 8, 5}, false}, {{0, 0, 7, 6}, false},
        {{-1, 0, 3, 3}, false}, {{4, 0, 3, 3}, false}, {{0, 4, 3, 3}, false}};
    for (auto& c : cases) {
        // Each case works on a duplicate, so a crop does not change the next case's source.
        auto copy = img->Duplicate();
        if (c.ok) {
            copy->Crop(c.r);
            EXPECT_EQ(copy->Width(), RectWidthIncl(c.r));
            EXPECT_EQ(copy->Height(), RectHeightIncl(c.r));
        } else {
            EXPECT_EQ(FailureOf<EImageError>([&] { copy->Crop(c.r); }), "Invalid Crop Rect.");
            // A refused crop leaves the width as it was.
            EXPECT_EQ(copy->Width(), 8);
        }
    }
}

TEST_F(KVImage, BitDepthToTheSameDepthDoesNothing) {
    auto img = Watched("rgb24.png");
    HIMG before = img->Handle();
    // Depth code 2 is 24 bits, the picture's own depth: no new handle and no notification.
    img->SetBitDepth(2);
    EXPECT_EQ(img->Handle(), before);
    EXPECT_EQ(changes, 0);
    // Codes 1, 0 and 2 give 8, 4 and 24 bits, one notification each; code 3 is refused.
    img->SetBitDepth(1);
    EXPECT_EQ(img->BitCount(), 8);
    img->SetBitDepth(0);
    EXPECT_EQ(img->BitCount(), 4);
    img->SetBitDepth(2);
    EXPECT_EQ(img->BitCount(), 24);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(FailureOf<EImageError>([&] { img->SetBitDepth(3); }), "Unable to change bit-depth of image.");
}

TEST_F(KVImage, OneListenerAtATime) {
    auto img = Watched("rgb24.png");
    // A second listener is refused while one is set; clearing twice is allowed, and then a new one
    // is accepted.
    EXPECT_EQ(FailureOf<EImageError>([&] { img->SetOnChange([](TObject*) {}); }), "Image already has a control.");
    img->SetOnChange(nullptr);
    img->SetOnChange(nullptr);
    img->SetOnChange([](TObject*) {});
}

TEST_F(KVImage, ToneAndFilterOperationsTellTheListener) {
    auto img = Watched("rgb24.png");
    img->Brightness(10);
    img->Contrast(20, 3);
    img->Gamma(15);
    img->Gamma(-15);
    img->Filter(2);
    img->Mirror(0);
    img->Mirror(2);
    // Seven calls, seven notifications; the refused calls below add none: filter 5, mirror 3 and
    // contrast mode 4 are outside what is accepted.
    EXPECT_EQ(changes, 7);
    EXPECT_EQ(FailureOf<EImageError>([&] { img->Filter(5); }), "Unable to Filter image.");
    EXPECT_EQ(FailureOf<EImageError>([&] { img->Mirror(3); }), "Unable to mirror image.");
    EXPECT_EQ(FailureOf<EImageError>([&] { img->Contrast(5, 4); }), "Unable to change contrast of image.");
    EXPECT_EQ(changes, 7);
}

// A refused negative gamma leaves the image exactly as it was (not inverted).
TEST_F(KVImage, FailedNegativeGammaLeavesTheImageAsItWas) {
    auto img = Watched("rgb24.png");
    // The DIB bytes are compared whole, so any change, inversion included, would show.
    std::vector<uint8_t> before = DibOf(img->Handle());
    EXPECT_EQ(FailureOf<EImageError>([&] { img->Gamma(-5000); }), "Unable to Gamma Correct image.");
    EXPECT_EQ(DibOf(img->Handle()), before);
    EXPECT_EQ(FailureOf<EImageError>([&] { img->Gamma(0); }), "Unable to Gamma Correct image.");
    EXPECT_EQ(changes, 0);
}

TEST_F(KVImage, CopiesAndFittedCopies) {
    auto img = Load("progressive.jpg");  // 40 x 30
    // 40 x 30 in 20 x 20 scales by one half to 20 x 15; the copy has no name and one page.
    auto fitted = img->CopyFitted(20, 20, isFit, 1);
    EXPECT_EQ(fitted->Width(), 20);
    EXPECT_EQ(fitted->Height(), 15);
    EXPECT_EQ(fitted->FileName(), "");
    EXPECT_EQ(fitted->PageCount(), 1);
    // 40 x 30 in 1 x 200 scales by 1/40, giving 1 x 0.75, truncated to 0 rows; the copy is still
    // given one.
    auto sliver = img->CopyFitted(1, 200, isFit, 1);  // fits to 1 x 0: keeps a pixel
    EXPECT_EQ(sliver->Width(), 1);
    EXPECT_EQ(sliver->Height(), 1);
    std::string cls;
    // Right 40 lies past column 39, the last of a 40-wide picture; the raise is the plain
    // Exception class.
    EXPECT_EQ(FailureOf<Exception>([&] { TKVImage::CreateCopy(*img, RECT{0, 0, 40, 29}, 10, 10, 4); }, &cls),
              "Unable to copy image");
    EXPECT_EQ(cls, "Exception");
    // A zero target width is refused the same way.
    EXPECT_EQ(FailureOf<Exception>([&] { TKVImage::CreateCopy(*img, RECT{0, 0, 39, 29}, 0, 10, 4); }),
              "Unable to copy image");
}

TEST_F(KVImage, SaveFormatOfExtensions) {
    // Upper and lower case map alike, dib and rle save as bitmaps, and a name without an extension
    // gives an empty format.
    struct { const char* name; const char* format; } cases[] = {
        {"a.JPEG", "jpg"}, {"a.jpg", "jpg"}, {"a.jpe", "jpg"}, {"a.JIF", "jpg"}, {"a.jfif", "jpg"},
        {"a.TIFF", "tif"}, {"a.tif", "tif"}, {"a.PNG", "png"}, {"a.dib", "bmp"}, {"a.rle", "bmp"},
        {"a.pcx", "pcx"},  {"a.fmf", "fmf"}, {"a", ""}};
    for (auto& c : cases) EXPECT_EQ(TKVImage::SaveFormat(c.name), c.format) << c.name;
}

TEST_F(KVImage, SavesAndReloadsEachFormat) {
    TempFolder dir;
    auto img = Load("rgb24.png");
    for (const char* name : {"out.jpeg", "out.png", "out.gif", "out.tiff", "out.bmp", "out.rle", "out.pcx", "out.dcx"}) {
        img->SaveToFile(dir.Path(name));
        TKVImage back;
        back.LoadFromFile(dir.Path(name));
        EXPECT_EQ(back.Width(), 8) << name;
        EXPECT_EQ(back.Height(), 6) << name;
    }
    // Only the eight outputs remain: no save's temporary file is left.
    EXPECT_EQ(dir.Files().size(), 8u);  // no temporary files left behind
}

// A failed save never touches the file that was there.
TEST_F(KVImage, FailedSaveKeepsTheExistingFile) {
    TempFolder dir;
    const std::vector<uint8_t> original = {'k', 'e', 'e', 'p'};
    dir.Write("old.fmf", original);
    auto img = Load("rgb24.png");
    // An .fmf name is refused, and the four bytes already there are untouched.
    EXPECT_EQ(FailureOf<EImageError>([&] { img->SaveToFile(dir.Path("old.fmf")); }), "Can not save image.");
    EXPECT_EQ(dir.Read("old.fmf"), original);
    EXPECT_EQ(FailureOf<EImageError>([&] { img->SaveToFile(dir.Path("no such folder\\x.png")); }),
              "Can not save image.");
    // The encode succeeds and the temporary file is written, but it can not replace the target
    // (a folder of that name): the target stays and the temporary file goes.
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(dir.Path("taken.png")).c_str(), nullptr));
    EXPECT_EQ(FailureOf<EImageError>([&] { img->SaveToFile(dir.Path("taken.png")); }), "Can not save image.");
    EXPECT_TRUE(DirectoryExists(dir.Path("taken.png")));
    // Removed by hand, as the TempFolder destructor deletes files only.
    RemoveDirectoryW(Utf8ToWide(dir.Path("taken.png")).c_str());
    dir.Write("old.png", original);
    img->SaveToFile(dir.Path("old.png"));
    EXPECT_NE(dir.Read("old.png"), original);
    // old.fmf and old.png, nothing else.
    EXPECT_EQ(dir.Files().size(), 2u);
}

// A path whose file or folder name ends in a dot or a space reaches another file (Windows drops
// the dot): saving there is refused, and that other file stays as it was.
TEST_F(KVImage, SavingToAPathTheDiskWouldTakeForAnotherFileIsRefused) {
    TempFolder dir;
    const std::vector<uint8_t> original = {'k', 'e', 'e', 'p'};
    dir.Write("a.png", original);
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(dir.Path("Hol")).c_str(), nullptr));
    dir.Write("Hol\\b.png", original);
    auto img = Load("rgb24.png");
    // Two trailing characters on a file name and one on a folder name; each refusal's message
    // names that cause.
    for (const char* name : {"a.png.", "a.png ", "Hol.\\b.png"}) {
        const std::string message = FailureOf<EImageError>([&] { img->SaveToFile(dir.Path(name)); });
        EXPECT_NE(message.find("ends in a dot or a space"), std::string::npos) << name << ": " << message;
    }
    EXPECT_EQ(dir.Read("a.png"), original);
    EXPECT_EQ(dir.Read("Hol\\b.png"), original);
    // The subfolder and its file are removed here because the TempFolder destructor leaves
    // folders.
    DeleteFileW(Utf8ToWide(dir.Path("Hol\\b.png")).c_str());
    RemoveDirectoryW(Utf8ToWide(dir.Path("Hol")).c_str());
}

// Two threads decode and transform different images at once.
TEST_F(KVImage, TwoThreadsOnDifferentImages) {
    // 600 x 400 fitted to 128 x 128 scales by 128/600, giving 128 x 85.33, truncated to 85.
    Handle big(Quadrants(600, 400));
    std::vector<uint8_t> jpg = Encode(big.get(), "jpg"), png = Encode(big.get(), "png");
    bool ok[2] = {false, false};
    // Captures nothing: each thread gets its bytes, name and result slot as pointers and writes
    // only its own bool, and the results are read after both joins.
    auto work = [](const std::vector<uint8_t>* bytes, const char* name, bool* result) {
        bool good = true;
        for (int i = 0; i < 6; ++i) {
            // A new image each round, so the two threads never share one.
            TKVImage img;
            img.LoadFromMemory(bytes->data(), bytes->size(), name);
            auto small = img.CopyFitted(128, 128, isFit, 1);
            good = good && small->Width() == 128 && small->Height() == 85;
        }
        *result = good;
    };
    std::thread a(work, &jpg, "a.jpg", &ok[0]), b(work, &png, "b.png", &ok[1]);
    a.join();
    b.join();
    EXPECT_TRUE(ok[0]);
    EXPECT_TRUE(ok[1]);
}

}  // namespace
