// A real print through the spooler: a PostScript printer of our own (Wine's PostScript driver with
// a small PPD, on the FILE: port) is added to the test prefix for these tests and removed after;
// the job goes to a file whose PostScript is checked: one page, the picture where the layout
// put it, the file name drawn above it.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>

#include "Platform/SysUtils.h"
#include "Show/PrintImage.h"
#include "ShowTestImages.h"
#include "support/TestSupport.h"

namespace {

const wchar_t kDriver[] = L"Glimmora Test PostScript";

const char kPpd[] =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"GLTEST.PPD\"\n*Manufacturer: \"Glimmora\"\n"
    "*Product: \"(Test)\"\n*ModelName: \"Glimmora Test\"\n*ShortNickName: \"Glimmora Test\"\n"
    "*NickName: \"Glimmora Test\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
    "*DefaultColorSpace: RGB\n*TTRasterizer: Type42\n*DefaultResolution: 300dpi\n"
    "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: A4\n"
    "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
    "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n"
    "*DefaultFont: Courier\n*Font Courier: Standard \"(002.004S)\" Standard ROM\n"
    "*Font Helvetica: Standard \"(001.006S)\" Standard ROM\n";

class PostScriptPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests share the driver and its PPD, which each one installs again: one at a time
        // across the test processes (a job started while another test reinstalled the driver
        // was seen to fail).
        spooler = CreateMutexW(nullptr, FALSE, L"GlimmoraTestPostScriptDriver");
        ASSERT_NE(spooler, nullptr);
        const DWORD waited = WaitForSingleObject(spooler, 120000);
        ASSERT_TRUE(waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED);
        owned = true;
        StartShowImaging();
        // The driver's files live in the spooler's driver folder, where the driver looks for its PPD.
        wchar_t dir[MAX_PATH] = {};
        DWORD need = 0;
        ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof dir, &need));
        const std::wstring version = std::wstring(dir) + L"\\3";
        CreateDirectoryW(version.c_str(), nullptr);
        std::wstring ppd = version + L"\\glimmora-test.ppd";
        WriteBytes(WideToUtf8(ppd), std::vector<uint8_t>(kPpd, kPpd + std::strlen(kPpd)));
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = const_cast<LPWSTR>(kDriver);
        driver.pEnvironment = const_cast<LPWSTR>(L"Windows NT x86");
        driver.pDriverPath = const_cast<LPWSTR>(L"wineps.drv");
        driver.pDataFile = ppd.data();
        driver.pConfigFile = const_cast<LPWSTR>(L"wineps.drv");
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
        // Tests run in parallel: each has its own printer.
        printer = std::wstring(kDriver) + L" " +
                  Utf8ToWide(testing::UnitTest::GetInstance()->current_test_info()->name());
        PRINTER_INFO_2W info{};
        info.pPrinterName = printer.data();
        info.pPortName = const_cast<LPWSTR>(L"FILE:");
        info.pDriverName = const_cast<LPWSTR>(kDriver);
        info.pPrintProcessor = const_cast<LPWSTR>(L"WinPrint");
        info.pDatatype = const_cast<LPWSTR>(L"RAW");
        if (HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) ClosePrinter(h);
        folder = FreshFolder((std::string("Print-") +
                              testing::UnitTest::GetInstance()->current_test_info()->name()).c_str());
    }
    void TearDown() override {
        PrintJob::SetPrinterSource(nullptr);
        HANDLE h = nullptr;
        if (OpenPrinterW(printer.data(), &h, nullptr)) {
            DeletePrinter(h);
            ClosePrinter(h);
        }
        RemoveTree(folder);
        if (owned) ReleaseMutex(spooler);
        if (spooler) CloseHandle(spooler);
    }
    HDC Open() const { return CreateDCW(nullptr, printer.c_str(), nullptr, nullptr); }
    static std::string Text(const std::string& path) {
        const auto bytes = ReadBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // The translate and scale the driver writes before a picture of that rectangle.
    static std::string Placement(const RECT& r) {
        return std::to_string(r.left) + " " + std::to_string(r.top) + " translate\n" +
               std::to_string(r.right - r.left + 1) + " " + std::to_string(r.bottom - r.top + 1) + " scale\n";
    }
    std::string folder;
    std::wstring printer;
    HANDLE spooler = nullptr;
    bool owned = false;
};

}  // namespace

TEST_F(PostScriptPrinter, OnePageWithThePictureBelowItsName) {
    HDC dc = Open();
    ASSERT_NE(dc, nullptr) << "the test printer did not install";
    const int pageWidth = GetDeviceCaps(dc, HORZRES), pageHeight = GetDeviceCaps(dc, VERTRES);
    auto image = QuadrantImage(60, 120);
    const std::string out = folder + "page.ps";
    const auto layout = PrintJob::PrintPage(dc, *image, "photo.jpg", 4, true, false, out);
    DeleteDC(dc);
    const std::string ps = Text(out);
    ASSERT_EQ(ps.rfind("%!PS-Adobe", 0), 0u) << ps.substr(0, 200);
    EXPECT_EQ(Count(ps, "%%Page: "), 1);
    EXPECT_NE(ps.find("%%Pages: 1"), std::string::npos);
    EXPECT_NE(ps.find("%%Title: photo.jpg"), std::string::npos);
    // The picture: one text line down, fitted into the rest of the page, proportions kept.
    EXPECT_GT(layout.image.top, 0);
    EXPECT_EQ(layout.image.bottom, pageHeight - 1);
    EXPECT_LE(layout.image.right, pageWidth - 1);
    EXPECT_NE(ps.find(Placement(layout.image)), std::string::npos) << Placement(layout.image);
    EXPECT_NE(ps.find("/Width 60\n /Height 120"), std::string::npos);
    // The name's letters.
    for (const char* glyph : {"/p glyphshow", "/h glyphshow", "/period glyphshow", "/j glyphshow"})
        EXPECT_NE(ps.find(glyph), std::string::npos) << glyph;
}

TEST_F(PostScriptPrinter, TheDialogPrintsFillWithoutAName) {
    PrintJob::SetPrinterSource([this] { return Open(); });
    ASSERT_TRUE(PrintJob::HasPrinter());
    TfrmPrintImage form(nullptr);
    auto image = QuadrantImage(40, 30);
    form.SetPrintImage(*image);
    form.PrintName = "wide.png";
    form.OutputFile = folder + "fill.ps";
    form.rgStretch->SetItemIndex(4);  // Fill
    ASSERT_TRUE(form.DoPrint());
    HDC dc = Open();
    const RECT page{0, 0, GetDeviceCaps(dc, HORZRES) - 1, GetDeviceCaps(dc, VERTRES) - 1};
    DeleteDC(dc);
    const std::string ps = Text(form.OutputFile);
    EXPECT_EQ(Count(ps, "%%Page: "), 1);
    EXPECT_NE(ps.find(Placement(page)), std::string::npos) << Placement(page);
    EXPECT_EQ(ps.find("glyphshow"), std::string::npos) << "no name asked for";

    // The sample picture fills its panel.
    form.Show();
    EXPECT_EQ(form.imgPrint->Align(), alClient);
    EXPECT_GE(form.imgPrint->Width(), form.pnlPrint->ClientWidth() - 4);
    EXPECT_GE(form.imgPrint->Height(), form.pnlPrint->ClientHeight() - 4);
    SaveWindowShot(form.Handle(), "print-postscript-page");
    EXPECT_EQ(CutOffControls(form.Handle()), std::vector<std::string>{});
    form.pcPrint->SetActivePageIndex(1);
    SaveWindowShot(form.Handle(), "print-information");
    EXPECT_EQ(CutOffControls(form.Handle()), std::vector<std::string>{});
    form.Hide();
}

// A page the picture did not reach is no print: the job is dropped with an error, and no page
// comes out (a blank sheet would pass for the picture printed).
TEST_F(PostScriptPrinter, APictureThePrinterDidNotTakePrintsNoPage) {
    HDC dc = Open();
    ASSERT_NE(dc, nullptr) << "the test printer did not install";
    TKVImage empty;  // nothing to draw: the page gets no picture
    const std::string out = folder + "blank.ps";
    EXPECT_THROW(PrintJob::PrintPage(dc, empty, "photo.jpg", 4, true, false, out), EPrintError);
    DeleteDC(dc);
    const std::string ps = GetFileAttributesW(Utf8ToWide(out).c_str()) == INVALID_FILE_ATTRIBUTES ? std::string() : Text(out);
    EXPECT_EQ(Count(ps, "%%Page: "), 0) << ps.substr(0, 200);
    EXPECT_EQ(ps.find("glyphshow"), std::string::npos);
}
