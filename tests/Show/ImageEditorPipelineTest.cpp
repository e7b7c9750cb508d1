// The editor's pipeline over small pictures: each step, the one order, resets as identities,
// and saving that never loses the file it replaces.
#include <gtest/gtest.h>

#include "Imaging/KVImage.h"
#include "Platform/SysUtils.h"
#include "Show/ImageEditorPipeline.h"
#include "Show/ImageEditorSave.h"
#include "ShowTestImages.h"
#include "support/TestSupport.h"

using namespace ImageEdit;

namespace {

class EditorPipeline : public ::testing::Test {
protected:
    void SetUp() override { StartShowImaging(); }
};

}  // namespace

TEST(EditorValues, GammaAndRotationLabels) {
    const struct { int position, gamma; } gammas[] = {{0, -10}, {1, 11}, {20, 30}, {-1, -11}, {-20, -30}};
    for (auto g : gammas) EXPECT_EQ(GammaValue(g.position), g.gamma) << g.position;
    const struct { int position; const char* label; bool turns; } rotations[] = {
        {1, "0.00", false},    {2, "0.02", true},      {9000, "90.00", true},
        {12345, "123.45", true}, {35998, "359.98", true}, {35999, "360.00", false}};
    for (auto r : rotations) {
        EXPECT_EQ(RotationLabel(r.position), r.label) << r.position;
        EXPECT_EQ(RotationTurns(r.position), r.turns) << r.position;
    }
    const TStep pages[] = {stBrightness, stGamma, stOrientation, stEffects, stCrop, stCrop, stCrop, stCrop};
    for (int p = 0; p < 8; ++p) EXPECT_EQ(PageStep(p), pages[p]) << p;
}

TEST_F(EditorPipeline, ResetPositionsLeaveThePictureAlone) {
    auto image = QuadrantImage(6, 4);
    const auto before = PixelsOf(*image);
    TEdits resets;
    ApplySteps(*image, resets, stBrightness, stEnd);
    EXPECT_EQ(image->Width(), 6);
    EXPECT_EQ(image->Height(), 4);
    EXPECT_EQ(PixelsOf(*image), before);
    // Both ends of the rotation range are a whole turn: nothing moves, nothing grows.
    resets.rotation = kRotateMax;
    ApplySteps(*image, resets, stBrightness, stEnd);
    EXPECT_EQ(PixelsOf(*image), before);
    // Turning a picture of a common size by the one hundredth of a degree that the range starts
    // at changes it, so a picture saved with every control at its reset position would not come
    // back as it was.
    auto large = GradientImage(2400, 1600);
    const auto largeBefore = PixelsOf(*large);
    large->Rotate(kRotateMin, 0xFFFFFF);
    EXPECT_TRUE(large->Width() != 2400 || large->Height() != 1600 || PixelsOf(*large) != largeBefore);
    auto kept = GradientImage(2400, 1600);
    resets.rotation = kRotateMin;
    ApplySteps(*kept, resets, stBrightness, stEnd);
    EXPECT_EQ(kept->Width(), 2400);
    EXPECT_EQ(PixelsOf(*kept), largeBefore);
}

TEST_F(EditorPipeline, GammaAtTheMiddleOfItsBarIsTheUnchangedCurveOnTheInvertedPicture) {
    // Position 0 passes -10: the picture is inverted, given gamma 1 and inverted back.
    auto image = GradientImage(16, 4);
    const auto before = PixelsOf(*image);
    TEdits e;
    ASSERT_EQ(GammaValue(e.gamma), -10);
    ApplyStep(*image, e, stGamma);
    EXPECT_EQ(PixelsOf(*image), before);
    e.gamma = -1;  // -11: darker mid tones than -10
    ApplyStep(*image, e, stGamma);
    EXPECT_NE(PixelsOf(*image), before);
}

TEST_F(EditorPipeline, EachStepDoesItsWork) {
    {
        auto image = QuadrantImage(6, 4);
        TEdits e;
        e.brightness = -100;
        ApplyStep(*image, e, stBrightness);
        EXPECT_LT(PixelAt(*image, 5, 3) & 0xFF, 0xFFu);  // white darkened
    }
    {
        auto image = QuadrantImage(6, 4);
        TEdits e;
        e.flipHorizontal = true;
        ApplyStep(*image, e, stOrientation);
        EXPECT_EQ(PixelAt(*image, 0, 0), 0x00FF00u);  // green came to the left
        e.flipHorizontal = false;
        e.flipVertical = true;
        ApplyStep(*image, e, stOrientation);
        EXPECT_EQ(PixelAt(*image, 0, 0), 0xFFFFFFu);  // then white came up
    }
    {
        auto image = QuadrantImage(6, 4);
        TEdits e;
        e.rotation = 9000;
        ApplyStep(*image, e, stOrientation);
        EXPECT_EQ(image->Width(), 4);
        EXPECT_EQ(image->Height(), 6);
    }
    {
        auto image = QuadrantImage(6, 4);
        TEdits e;
        e.gamma = 20;  // 30: brightens the mid tones only
        ApplyStep(*image, e, stGamma);
        EXPECT_EQ(PixelAt(*image, 0, 0), 0xFF0000u);
    }
}

TEST_F(EditorPipeline, CropComesLastInTheTurnedPicture) {
    // A 6 x 4 picture turned a quarter is 4 x 6; a crop of its bottom row only fits after the turn.
    // The crop is taken on the finished picture, so it is cut from the finished picture: cut from
    // the untouched one first it would take another area or none at all.
    auto image = QuadrantImage(6, 4);
    TEdits e;
    e.rotation = 9000;
    e.brightness = 10;
    e.cropped = true;
    e.cropRect = {0, 5, 3, 5};
    ApplySteps(*image, e, stBrightness, stEnd);
    EXPECT_EQ(image->Width(), 4);
    EXPECT_EQ(image->Height(), 1);
}

// The steps keep one order on every page, so the view of any page is the picture that is saved:
// an order that put the open page's own step last would show one picture and save another
// (brightness and gamma, for one, do not commute).
TEST_F(EditorPipeline, EveryPageSplitGivesTheSameResult) {
    TEdits e;
    e.brightness = 40;
    e.contrast = 20;
    e.gamma = -5;
    e.flipHorizontal = true;
    e.effect = efBlur;
    e.cropped = true;
    e.cropRect = {1, 1, 4, 2};
    auto whole = QuadrantImage(6, 4);
    ApplySteps(*whole, e, stBrightness, stEnd);
    {
        auto gammaLast = GradientImage(16, 4), brightnessLast = GradientImage(16, 4);
        ApplyStep(*gammaLast, e, stBrightness);
        ApplyStep(*gammaLast, e, stGamma);
        ApplyStep(*brightnessLast, e, stGamma);
        ApplyStep(*brightnessLast, e, stBrightness);
        EXPECT_NE(PixelsOf(*gammaLast), PixelsOf(*brightnessLast));
    }
    for (int page = 0; page < 8; ++page) {
        auto hold = QuadrantImage(6, 4);
        ApplySteps(*hold, e, stBrightness, PageStep(page));
        auto modified = hold->Duplicate();
        ApplySteps(*modified, e, PageStep(page), stEnd);
        EXPECT_EQ(PixelsOf(*modified), PixelsOf(*whole)) << "page " << page;
    }
}

TEST(EditorSaveAs, FileTypesAndNames) {
    const struct { const char* name; int type; } proposals[] = {
        {"a.JPG", 4}, {"a.png", 5}, {"a.PNG", 4}, {"a.bmp", 0}, {"a.jpeg", 3}, {"a.tif", 6}, {"a", 4},
        {"a.gif", 2}, {"a.fmf", 4}, {"a.tga", 4}};
    for (auto p : proposals) EXPECT_EQ(EditorSave::DefaultFileType(p.name), p.type) << p.name;

    std::string error;
    EXPECT_EQ(EditorSave::SaveAsPath("C:\\Pics", "holiday.jpg", 0, error), "C:\\Pics\\holiday.bmp");
    EXPECT_EQ(EditorSave::SaveAsPath("C:\\", "holiday", 5, error), "C:\\holiday.png");
    EXPECT_EQ(EditorSave::SaveAsPath("C:\\Pics\\", "v1.2 final.x", 2, error), "C:\\Pics\\v1.2 final.gif");
    EXPECT_TRUE(error.empty());
    for (const char* bad : {"", "   ", "..", ".", "..\\up.jpg", "sub\\a.jpg", "a/b.jpg", "c:x.jpg", "a?.jpg", "a*.jpg"}) {
        EXPECT_EQ(EditorSave::SaveAsPath("C:\\Pics", bad, 5, error), "") << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_EQ(EditorSave::JoinPath("C:\\Pics\\", "a.jpg"), "C:\\Pics\\a.jpg");
    EXPECT_EQ(EditorSave::JoinPath("C:\\Pics", "a.jpg"), "C:\\Pics\\a.jpg");
}

// A device's name (CON, NUL, LPT1, also with an extension) is no file on a disk: Save As says so
// instead of asking to write over "the file there". A stealth drive holds such names as files.
TEST(EditorSaveAs, DeviceNamesAreRefusedOnADisk) {
    std::string error;
    for (const char* device : {"con", "NUL.old", "Lpt1", "aux.jpg"}) {
        const std::string name = EditorSave::ReplaceExtension(device, ".png");
        EXPECT_EQ(EditorSave::SaveAsPath("C:\\Pics", device, 5, error), "") << device;
        EXPECT_EQ(error, "The name \"" + name + "\" can not be used on a disk: it is the name of a device.") << device;
        EXPECT_EQ(EditorSave::SaveAsPath("C:\\x\\Photos.vkd?\\Trip", device, 5, error), "C:\\x\\Photos.vkd?\\Trip\\" + name);
        EXPECT_TRUE(error.empty()) << device;
    }
    EXPECT_EQ(EditorSave::SaveAsPath("C:\\Pics", "console", 5, error), "C:\\Pics\\console.png");
}

TEST_F(EditorPipeline, AFailedSaveLeavesTheFileAsItWas) {
    const std::string folder = FreshFolder("EditorSave");
    const std::string target = folder + "picture.bmp";
    const std::vector<uint8_t> original = BmpBytes(2, 2, std::vector<uint8_t>(12, 0x40));
    WriteBytes(target, original);
    auto image = QuadrantImage(6, 4);

    // A format no writer has.
    const std::string fmf = folder + "picture.fmf";
    WriteBytes(fmf, original);
    try {
        EditorSave::SaveImage(*image, fmf);
        ADD_FAILURE() << "saved as FMF";
    } catch (const EImageError& e) {
        EXPECT_STREQ(e.what(), "Can not save image.");
    }
    EXPECT_EQ(ReadBytes(fmf), original);

    // A target that can not be replaced while another holds it open.
    HANDLE held = CreateFileW(Utf8ToWide(target).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(EditorSave::SaveImage(*image, target), EImageError);
    CloseHandle(held);
    EXPECT_EQ(ReadBytes(target), original);
    EXPECT_EQ(FolderNames(folder).size(), 2u) << "a temporary file stayed behind";

    // And a save that works replaces it whole.
    EditorSave::SaveImage(*image, target);
    TKVImage back;
    back.LoadFromFile(target);
    EXPECT_EQ(PixelsOf(back), PixelsOf(*image));
    EXPECT_EQ(FolderNames(folder).size(), 2u);
    RemoveTree(folder);
}

// Save As offers only types the program writes: every one of them is written and read back.
TEST_F(EditorPipeline, EveryListedTypeIsWritten) {
    const std::string folder = FreshFolder("EditorTypes");
    auto image = QuadrantImage(16, 8);
    for (int type = 0; type < EditorSave::kFileTypeCount; ++type) {
        std::string error;
        const std::string path = EditorSave::SaveAsPath(folder, "out", type, error);
        SCOPED_TRACE(path);
        EXPECT_TRUE(TKVImage::CanSave(path));
        EditorSave::SaveImage(*image, path);
        TKVImage back;
        back.LoadFromFile(path);
        EXPECT_EQ(back.Width(), 16);
        EXPECT_EQ(back.Height(), 8);
        if (type == 0 || type == 5) {
            EXPECT_EQ(PixelsOf(back), PixelsOf(*image));  // lossless 24-bit
        }
    }
    RemoveTree(folder);
}
