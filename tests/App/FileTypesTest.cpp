/*
 * Checks the table of file types against the class names and icon indexes that
 * BuildFileTypeClassNames fills in. FileTypeTable is global, so each test rebuilds it before
 * reading it, and no test depends on another's run.
 */
#include <gtest/gtest.h>

#include "App/FileTypes.h"
#include "Platform/SysUtils.h"

// Built without a module, rows 0 and 1 get no class name. Rows that share a description share one
// class, so rows 7 and 8, and rows 13 to 17, each name a single class rather than one per
// extension.
TEST(FileTypes, ClassNamesOfTheImageRows) {
    BuildFileTypeClassNames();
    EXPECT_EQ(FileTypeTable[0].className, "");
    EXPECT_EQ(FileTypeTable[1].className, "");
    EXPECT_EQ(FileTypeTable[2].className, "Glimmora Windows BMP Image");
    EXPECT_EQ(FileTypeTable[6].className, "Glimmora MultiPage PCX Image");
    EXPECT_EQ(FileTypeTable[10].className, "Glimmora FlashPix Image");
    // Rows of one description share a class.
    EXPECT_EQ(FileTypeTable[7].className, "Glimmora TIFF Image");
    EXPECT_EQ(FileTypeTable[8].className, "Glimmora TIFF Image");
    for (int row = 13; row <= 17; ++row) EXPECT_EQ(FileTypeTable[row].className, "Glimmora JPEG Image") << row;
    EXPECT_EQ(FileTypeTable[19].className, "Glimmora PhotoCD Image");
    EXPECT_EQ(FileTypeTable[20].className, "Glimmora PNG Image");
}

TEST(FileTypes, IconIndexesFollowTheProgramsIconResources) {
    // The program is loaded only as data and image resources, so its icon resources can be read
    // without running any of its code.
    HMODULE exe = LoadLibraryExW(Utf8ToWide(ApplicationFolder() + "glimmora.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr) << "glimmora.exe must lie beside the test program";
    BuildFileTypeClassNames(exe);
    FreeLibrary(exe);
    // The main icon (named) is 0; then 100, 103, 104 ... 116 count on from 1.
    const int expected[kFileTypeCount] = {0, 1, 15, 4, 12, 10, 3, 14, 14, 6, 5, 13, 7, 8, 8, 8, 8, 8, 2, 9, 11};
    for (int row = 0; row < kFileTypeCount; ++row)
        EXPECT_EQ(FileTypeTable[row].iconIndex, expected[row]) << FileTypeTable[row].extension;
}

TEST(FileTypes, AModuleWithoutIconsLeavesEveryIndexZero) {
    // With no module given, the build reads the test program's own resources, and with no icons
    // there every row falls back to index 0.
    BuildFileTypeClassNames();  // the test program has no icons
    for (const TFileTypeInfo& row : FileTypeTable) EXPECT_EQ(row.iconIndex, 0) << row.extension;
}
