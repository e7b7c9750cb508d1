// Common dialogs: the service answers in tests; the text conversions of the file dialogs.
#include <gtest/gtest.h>

#include "Platform/CommonDialogs.h"

namespace {

struct CommonDialogsTest : testing::Test {
    void TearDown() override { SetCommonDialogService(nullptr); }
};

TEST_F(CommonDialogsTest, TheServiceAnswersForEveryKindOfDialog) {
    SetCommonDialogService([](TCommonDialog& d) -> std::optional<bool> {
        if (auto* save = dynamic_cast<TSaveDialog*>(&d)) {
            EXPECT_EQ(save->Title, "Save Picture As");
            save->FileName = "C:\\Pictures\\copy.bmp";
            return true;
        }
        if (auto* color = dynamic_cast<TColorDialog*>(&d)) {
            color->Color = clRed;
            return true;
        }
        if (dynamic_cast<TOpenDialog*>(&d)) return false;  // the user cancelled
        return std::nullopt;
    });
    TSaveDialog save(nullptr);
    save.Title = "Save Picture As";
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, "C:\\Pictures\\copy.bmp");
    TOpenDialog open(nullptr);
    EXPECT_FALSE(open.Execute());
    TColorDialog color(nullptr);
    EXPECT_TRUE(color.Execute());
    EXPECT_EQ(color.Color, clRed);
}

TEST(FileDialogText, FiltersBecomeNulSeparatedPairs) {
    std::wstring f = FileDialogText::FilterToSystem("Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*");
    EXPECT_EQ(f, std::wstring(L"Bitmaps (*.bmp)\0*.bmp\0All files (*.*)\0*.*\0\0", 43));
}

TEST(FileDialogText, SelectionsGiveFullPaths) {
    using V = std::vector<std::string>;
    EXPECT_EQ(FileDialogText::SplitSelection(std::wstring(L"C:\\a\\one.jpg\0\0", 14)), V{"C:\\a\\one.jpg"});
    EXPECT_EQ(FileDialogText::SplitSelection(std::wstring(L"C:\\a\0one.jpg\0two.png\0\0", 23)),
              (V{"C:\\a\\one.jpg", "C:\\a\\two.png"}));
    EXPECT_EQ(FileDialogText::SplitSelection(std::wstring(L"C:\\\0x.bmp\0\0", 11)), V{"C:\\x.bmp"});
    EXPECT_TRUE(FileDialogText::SplitSelection(std::wstring(L"\0\0", 2)).empty());
}

}  // namespace
