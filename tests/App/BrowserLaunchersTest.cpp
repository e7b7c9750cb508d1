// The main window's launchers: the built-in and external editors, printing, the wallpaper, the
// clipboard and the properties, each started from its command with the selection's picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "App/AppGlobals.h"
#include "App/HelpService.h"
#include "App/ImageClipboard.h"
#include "App/Launchers.h"
#include "App/PropertiesDialog.h"
#include "App/SettingRoutines.h"
#include "BrowserFixture.h"
#include "FileSys/KVMetaIntf.h"
#include "Engine/KVListView.h"
#include "Engine/Preferences.h"
#include "Imaging/BmpCodec.h"
#include "Imaging/Dib.h"
#include "Imaging/ImgLib.h"
#include "Imaging/KVImage.h"
#include "Platform/Dialogs.h"
#include "Platform/FitText.h"
#include "Platform/SysUtils.h"
#include "Show/ImageEditor.h"
#include "Show/PrintImage.h"
#include "Show/SaveFolderTree.h"
#include "support/FlatPicture.h"
#include "support/TestSupport.h"

namespace {

// What the clipboard holds of a picture: its device-independent bitmap's size, depth and the
// colour at one point, and the same of the bitmap the system offers beside it.
struct TClipboardPicture {
    // Size and depth of the CF_DIB copy; all stay 0 when the clipboard cannot be opened, holds no
    // DIB, or holds one that fails the check.
    int width = 0, height = 0, bits = 0;
    // Stays CLR_INVALID unless a valid DIB was read, so a test comparing colours fails rather than
    // matching a leftover value.
    COLORREF pixel = CLR_INVALID;
    // Filled from the CF_BITMAP handle, which the system can derive from a DIB on the clipboard;
    // both forms are read so the test sees what another program asking for either format would
    // get.
    int bitmapWidth = 0, bitmapHeight = 0;
    COLORREF bitmapPixel = CLR_INVALID;
};

// Reads both clipboard formats at one point (x, y) while holding the clipboard open once; every
// field left unset keeps its default from TClipboardPicture.
TClipboardPicture ReadClipboardPicture(int x, int y) {
    TClipboardPicture out;
    // Without the clipboard open nothing can be read, so the defaults go back unchanged.
    if (!OpenClipboard(nullptr)) return out;
    if (HANDLE h = GetClipboardData(CF_DIB)) {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(h));
        // The locked memory is copied out at once so the lock can be released before parsing;
        // GlobalSize may exceed the DIB's real size, which Dib::Valid has to accept.
        std::vector<uint8_t> dib(p, p + GlobalSize(h));
        GlobalUnlock(h);
        // Header and pixel are read only from a DIB that passes the check, so a short or malformed
        // block never reaches Dib::Hdr or Dib::Pixel.
        if (Dib::Valid(dib.data(), dib.size())) {
            out.width = Dib::Hdr(dib).width;
            out.height = Dib::Hdr(dib).height;
            out.bits = Dib::Hdr(dib).bitCount;
            const Dib::Rgb c = Dib::Pixel(dib, x, y);
            out.pixel = RGB(c.r, c.g, c.b);
        }
    }
    // The clipboard keeps owning this handle: it is only selected into a private DC and never
    // deleted here.
    if (auto* bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        out.bitmapWidth = info.bmWidth;
        out.bitmapHeight = info.bmHeight;
        HDC dc = CreateCompatibleDC(nullptr);
        // The previous object is kept so it can be put back before the DC goes away.
        HGDIOBJ old = SelectObject(dc, bitmap);
        out.bitmapPixel = GetPixel(dc, x, y);
        // Restoring the old object frees the clipboard's bitmap from the DC before DeleteDC.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    // Closed on every path that opened it, so later tests and other programs can use the
    // clipboard.
    CloseClipboard();
    return out;
}

}  // namespace

// Each test starts with the browser open and idle; the hooks the tests install (modal service,
// shell open, printer source) capture locals by reference, so TearDown clears them before those
// locals are gone.
class BrowserLaunchersTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        OpenBrowserIdle();
    }
    // Cleared before the base fixture's teardown, so closing the window cannot reach a lambda
    // whose captured variables have ended.
    void TearDown() override {
        SetModalService(nullptr);
        launch::SetShellOpen(nullptr);
        PrintJob::SetPrinterSource(nullptr);
        BrowserFixture::TearDown();
    }
    // Selects one row and waits, up to 20000, until the preview shows a file whose lowercased name
    // contains the lowercased name given, so case in the path does not matter.
    void SelectShown(const std::string& name) {
        SelectOnly(name);
        ASSERT_TRUE(PumpUntil([&] {
            TKVImage* shown = Panes().KVPreview1->Image();
            return shown && Lower(shown->FileName()).find(Lower(name)) != std::string::npos;
        }, 20000));
    }
    // Full path of a picture in the fixture's pictures folder, as the window reports it.
    std::string PathOf(const std::string& name) { return BrowseFolders().pics + "\\" + name; }
};

// Three runs of the built-in editor: the first checks what it is given, the next two check that
// bounds and page set in one run come back in the next, and the last that an off-screen place is
// not used.
TEST_F(BrowserLaunchersTest, BuiltInEditorGetsTheSelectedPicture) {
    Preferences->General().SetOption(gpUseTollwindEditor, true);
    SelectShown("img03.bmp");
    int shown = 0;
    // Every form shown modally comes here; returning mrCancel closes the editor without saving,
    // and the count proves the button opened exactly one editor.
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* editor = dynamic_cast<TfrmPreview*>(&f);
        EXPECT_NE(editor, nullptr);
        if (!editor) return mrCancel;
        ++shown;
        EXPECT_EQ(Lower(editor->Caption()), Lower("Edit " + PathOf("img03.bmp")));
        const TKVImage* source = Panes().KVPreview1->Image();
        // With no edits applied, the editor's result and its reference image must have the size of
        // the picture in the preview.
        EXPECT_EQ(editor->ApplyAllEdits()->Width(), source->Width());
        EXPECT_EQ(editor->ReferenceImage->Image()->Height(), source->Height());
        return mrCancel;
    });
    Bars().btnEditor->Click();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(BarrierExceptions().empty());

    // Its place and page are kept for the next run.
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* editor = dynamic_cast<TfrmPreview*>(&f);
        if (!editor) return mrCancel;
        // Set and then cancelled: the place and page are expected to be stored even though nothing
        // is saved.
        editor->SetBounds(10, 20, 700, 500);
        editor->SetPageNumber(3);
        return mrCancel;
    });
    Bars().btnEditor->Click();
    // This third run only reads back what the second run set.
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* editor = dynamic_cast<TfrmPreview*>(&f);
        if (!editor) return mrCancel;
        ++shown;
        EXPECT_EQ(editor->Left(), 10);
        EXPECT_EQ(editor->Top(), 20);
        EXPECT_EQ(editor->Width(), 700);
        EXPECT_EQ(editor->PageNumber(), 3);
        return mrCancel;
    });
    Bars().btnEditor->Click();
    EXPECT_EQ(shown, 2);

    // A place on a monitor that is no longer there is not taken: the editor opens on the screen.
    WriteSetting(Setting::EditorLeft, -30000);
    WriteSetting(Setting::EditorTop, -30000);
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* editor = dynamic_cast<TfrmPreview*>(&f);
        if (!editor) return mrCancel;
        ++shown;
        // Right and bottom come from left plus width and top plus height, the rectangle
        // Screen->Shows checks.
        const RECT r{editor->Left(), editor->Top(), editor->Left() + editor->Width(), editor->Top() + editor->Height()};
        EXPECT_TRUE(Screen->Shows(r)) << r.left << "," << r.top;
        return mrCancel;
    });
    Bars().btnEditor->Click();
    EXPECT_EQ(shown, 3);
}

// The save dialog is shown from inside the editor's own modal run, so one service answers both
// forms: the dialog first by type, the editor otherwise.
TEST_F(BrowserLaunchersTest, BuiltInEditorSavesAsIntoAnotherFolder) {
    Preferences->General().SetOption(gpUseTollwindEditor, true);
    SelectShown("img09.bmp");
    const std::string folder = TempFolder() + "launch-save-as-" + IntToStr(GetCurrentProcessId());
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    // The dialog branch sets folder, name "edited" and the PNG type, so the file is expected at
    // folder\edited.png.
    SetModalService([&](TForm& f) -> std::optional<int> {
        if (auto* dialog = dynamic_cast<TfrmSaveFile*>(&f)) {
            EXPECT_EQ(dialog->txtFilename->Text(), "Copy of img09.bmp");
            EXPECT_TRUE(dialog->dtDir->SetPath(folder));
            dialog->txtFilename->SetText("edited");
            const std::vector<std::string>& types = dialog->cmbFileType->Items();
            // The type is chosen by its position in the combo's items, found by text.
            dialog->cmbFileType->SetItemIndex(int(std::find(types.begin(), types.end(), "PNG Images (*.png)") - types.begin()));
            return mrOk;
        }
        auto* editor = dynamic_cast<TfrmPreview*>(&f);
        if (!editor) return mrCancel;
        // A vertical flip keeps width and height, so the written file can be compared with the
        // preview's size.
        editor->chkFlipVert->SetChecked(true);
        editor->btnSaveAs->Click();
        return editor->ModalResult();
    });
    Bars().btnEditor->Click();
    TKVImage written;
    written.LoadFromFile(folder + "\\edited.png");
    EXPECT_EQ(written.Width(), Panes().KVPreview1->Image()->Width());
    EXPECT_EQ(written.Height(), Panes().KVPreview1->Image()->Height());
    // The folder chosen in the dialog is remembered under Editor / "Editor Save As Location";
    // compared lowercased as paths are.
    EXPECT_EQ(Lower(ReadSettingString("Editor", "Editor Save As Location", "")), Lower(folder));
    EXPECT_TRUE(BarrierExceptions().empty());
    // The per-process folder is removed with its contents once the test is done.
    RemoveTree(folder + "\\");
}

// "&Save" writes the picture over its file; its keywords and description go with it to the new
// content, as they do with any file written over through its file system.
TEST_F(BrowserLaunchersTest, BuiltInEditorSaveKeepsTheKeywordsAndDescription) {
    // Saving over the file changes its bytes and so its key; the list's record must follow to the
    // new content with the description and keywords given here.
    Preferences->General().SetOption(gpUseTollwindEditor, true);
    SelectShown("img16.bmp");
    auto meta = [&]() -> TRef<IKVMeta> {
        auto* kv = dynamic_cast<TKVListItem*>(Item("img16.bmp"));
        return kv && kv->FSItem() ? kv->FSItem()->GetMeta() : nullptr;
    };
    ASSERT_TRUE(PumpUntil([&] { return bool(meta()); }, 20000));
    TKeywordSet keywords{};
    keywords[1] = 0x04;  // keyword 10
    meta()->SetInfo(keywords, "Harbour at dusk", "", "");
    // The key of the current content; a new key after the save shows the file was really written.
    const uint32_t oldKey = meta()->GetKey();
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* editor = dynamic_cast<TfrmPreview*>(&f);
        if (!editor) return mrCancel;
        // Without the confirm box no extra modal prompt appears, and brightness 70 changes the
        // pixels so the content differs.
        editor->chkConfirmSave->SetChecked(false);
        editor->tbBrightness->SetPosition(70);
        editor->btnOK->Click();
        return editor->ModalResult();
    });
    Bars().btnEditor->Click();
    EXPECT_TRUE(BarrierExceptions().empty());
    ASSERT_TRUE(WaitChainIdle());
    // The file was written (its key changed) and the list's item carries the record of the new
    // content, with the words it had.
    ASSERT_TRUE(PumpUntil([&] { return meta() && meta()->GetKey() != oldKey; }, 20000));
    EXPECT_EQ(meta()->GetDescription(), "Harbour at dusk");
    EXPECT_EQ(meta()->GetKeywords(), keywords);
}

// The shell stub reports success (42) for the first start and 2 for the second, which the window
// must treat as a refused start and report in a message box.
TEST_F(BrowserLaunchersTest, ExternalEditorGetsTheQuotedPath) {
    Preferences->General().SetOption(gpUseTollwindEditor, false);
    Preferences->General().SetEditWith("C:\\Program Files\\Paint It\\paint.exe");
    SelectShown("img03.bmp");
    std::vector<std::pair<std::string, std::string>> opened;
    // Each call is recorded as program and parameter, so the test sees exactly what would have
    // reached the shell.
    launch::SetShellOpen([&](const std::string& program, const std::string& parameter) -> intptr_t {
        opened.emplace_back(program, parameter);
        return opened.size() == 1 ? 42 : 2;
    });
    M().mnuMain_View_Viewer->Click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, "C:\\Program Files\\Paint It\\paint.exe");
    EXPECT_EQ(Lower(opened[0].second), Lower("\"" + PathOf("img03.bmp") + "\""));
    EXPECT_TRUE(Boxes().shown.empty());
    // A start the shell refuses says so.
    M().mnuMain_View_Viewer->Click();
    // The second click gets 2 from the stub, and exactly one message box follows.
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "An error occurred while bringing up the Editor.");
    // A path with a space is wrapped in double quotes as a whole, e.g. C:\a b\c.jpg becomes "C:\a
    // b\c.jpg".
    EXPECT_EQ(launch::EditorParameter("C:\\a b\\c.jpg"), "\"C:\\a b\\c.jpg\"");
}

// An editor named by a folder or a document is no program: the shell would open that folder or
// document instead, and the picture would never reach an editor. Nothing is started and the start
// is said to fail. A program, and a name the shell looks up itself, are started.
TEST_F(BrowserLaunchersTest, ExternalEditorThatIsNoProgramIsNotStarted) {
    // Four editor settings: the pictures folder and a picture file must not start, while this
    // test's own executable and the bare name "mspaint" must each reach the shell once.
    Preferences->General().SetOption(gpUseTollwindEditor, false);
    SelectShown("img03.bmp");
    // The running executable's path gives a program file that surely exists.
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const struct {
        std::string program;
        bool started;
    } cases[] = {
        {BrowseFolders().pics, false},
        {PathOf("img01.bmp"), false},
        {WideToUtf8(self), true},
        {"mspaint", true},
    };
    // Message boxes are cleared and a fresh counting stub installed per case, so each case's
    // result depends only on its own click.
    for (const auto& c : cases) {
        Boxes().shown.clear();
        Preferences->General().SetEditWith(c.program);
        int opened = 0;
        // Counts the call and reports success, so any message box seen comes from the check before
        // the shell, not from a failed start.
        launch::SetShellOpen([&](const std::string&, const std::string&) -> intptr_t { return ++opened, 42; });
        M().mnuMain_View_Viewer->Click();
        EXPECT_EQ(opened, c.started ? 1 : 0) << c.program;
        if (c.started) {
            EXPECT_TRUE(Boxes().shown.empty()) << c.program;
        } else {
            ASSERT_EQ(Boxes().shown.size(), 1u) << c.program;
            EXPECT_EQ(Boxes().shown[0].text, "An error occurred while bringing up the Editor.") << c.program;
        }
    }
}

// With no printer device context nothing is shown and the no-printer message appears; with one,
// the print dialog opens on its own copy of the picture.
TEST_F(BrowserLaunchersTest, PrintOpensTheDialogWithACopyAndWithoutAPrinterSaysSo) {
    SelectShown("img04.bmp");
    // A source returning null means no printer is available.
    PrintJob::SetPrinterSource([] { return HDC(nullptr); });
    int dialogs = 0;
    SetModalService([&](TForm&) -> std::optional<int> {
        ++dialogs;
        return mrCancel;
    });
    Bars().btnPrint->Click();
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, PrintJob::kNoPrinterMessage);

    // Any non-null device context lets printing go on to the dialog.
    PrintJob::SetPrinterSource([] { return CreateCompatibleDC(nullptr); });
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* dialog = dynamic_cast<TfrmPrintImage*>(&f);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return mrCancel;
        ++dialogs;
        EXPECT_EQ(dialog->Caption(), "Print img04.bmp");
        EXPECT_EQ(dialog->PrintName, "img04.bmp");
        // The dialog holds a different image object of the same width, so the preview's picture is
        // not what printing changes.
        EXPECT_NE(dialog->PrintImage(), Panes().KVPreview1->Image()) << "its own copy";
        EXPECT_EQ(dialog->PrintImage()->Width(), Panes().KVPreview1->Image()->Width());
        dialog->btnHelp->Click();
        return mrCancel;
    });
    std::vector<int> topics;
    // The previous help service is kept and restored right after the click, so the topic list only
    // records the dialog's help button, here topic 45.
    THelpService oldHelp = SetHelpService([&](int topic) { topics.push_back(topic); });
    M().mnuMain_File_Print->Click();
    SetHelpService(oldHelp);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(topics, std::vector<int>{45});
}

// With the preview hidden, nothing loads a picture on selection; printing and editing must load
// the selected file themselves.
TEST_F(BrowserLaunchersTest, WithTheHiddenPreviewPrintAndEditLoadTheSelectedPictureFirst) {
    Bars().btnPreview->Click();
    ASSERT_FALSE(Panes().KVPreview1->Visible());
    SelectOnly("img02.bmp");
    Pump();
    PrintJob::SetPrinterSource([] { return CreateCompatibleDC(nullptr); });
    int width = 0;
    SetModalService([&](TForm& f) -> std::optional<int> {
        if (auto* dialog = dynamic_cast<TfrmPrintImage*>(&f); dialog && dialog->PrintImage())
            width = dialog->PrintImage()->Width();
        return mrCancel;
    });
    Bars().btnPrint->Click();
    // Traced: 2 * 37 = 74, 74 % 180 = 74, 40 + 74 = 114.
    EXPECT_EQ(width, 40 + (2 * 37) % 180);  // img02's width

    Preferences->General().SetOption(gpUseTollwindEditor, true);
    SelectOnly("img03.bmp");
    Pump();
    width = 0;
    SetModalService([&](TForm& f) -> std::optional<int> {
        if (auto* editor = dynamic_cast<TfrmPreview*>(&f)) width = editor->ApplyAllEdits()->Width();
        return mrCancel;
    });
    Bars().btnEditor->Click();
    // Traced: 3 * 37 = 111, 111 % 180 = 111, 40 + 111 = 151, which differs from img02's 114, so
    // reusing the earlier picture would fail here.
    EXPECT_EQ(width, 40 + (3 * 37) % 180);  // img03's width, not the picture shown before
    Bars().btnPreview->Click();
}

// A 12000 x 9000 JPEG is larger than the imaging library holds whole: it gets its thumbnail and
// shows in the preview (reduced), and the editor and printing, which need every pixel, say that
// it is too large for them instead of calling it unreadable; its properties give its own size.
TEST_F(BrowserLaunchersTest, APictureTooLargeToEditOrPrintStillShowsAndSaysSo) {
    // The process id in the name keeps runs in parallel from sharing one folder.
    const std::string folder = BrowseFolders().root + "large-" + IntToStr(int(GetCurrentProcessId()));
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    ASSERT_TRUE(PutBytes(folder + "\\big.jpg", FlatPicture(12000, 9000, ".jpg")));
    W().SelectTreePath(folder);
    // A new folder is listed only when the folder timer fires, so the test waits for it to start
    // and fires it at once.
    ASSERT_TRUE(PumpUntil([&] { return FolderTimerRunning(); }, 5000));
    ASSERT_TRUE(FireFolderTimer());
    ASSERT_TRUE(PumpUntil([&] { return Item("big.jpg") != nullptr; }));
    SelectShown("big.jpg");
    ASSERT_TRUE(WaitChainIdle());
    int width = 0, height = 0;
    // Reduced reports that the preview holds a smaller copy and gives the picture's full size,
    // 12000 by 9000.
    EXPECT_TRUE(Panes().KVPreview1->Image()->Reduced(&width, &height));
    EXPECT_EQ(width, 12000);
    EXPECT_EQ(height, 9000);
    TRef<IKVMeta> meta = ListItemFS(Item("big.jpg"))->GetMeta();
    ASSERT_TRUE(meta);
    EXPECT_TRUE(meta->HasThumbnail());
    EXPECT_EQ(meta->GetImageWidth(), 12000);
    // Earlier message boxes are dropped so the check below sees only the editor's and printer's.
    Boxes().shown.clear();

    Preferences->General().SetOption(gpUseTollwindEditor, true);
    PrintJob::SetPrinterSource([] { return CreateCompatibleDC(nullptr); });
    int dialogs = 0;
    SetModalService([&](TForm&) -> std::optional<int> {
        ++dialogs;
        return mrCancel;
    });
    // Both commands must refuse before any form opens, so the modal count stays 0 and each leaves
    // one message in order.
    Bars().btnEditor->Click();
    Bars().btnPrint->Click();
    EXPECT_EQ(dialogs, 0);
    std::vector<std::string> texts;
    for (const auto& box : Boxes().shown) texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"The picture is too large to edit (12000 \xC3\x97 9000 pixels).",
                                               "The picture is too large to print (12000 \xC3\x97 9000 pixels)."}));
    // Its properties give the picture's own size, not the size it is held at.
    std::string dimensions;
    SetModalService([&](TForm& f) -> std::optional<int> {
        if (auto* dialog = dynamic_cast<TfrmProperties*>(&f)) dimensions = dialog->lblDimensions->Caption();
        return mrCancel;
    });
    Bars().btnProperties->Click();
    EXPECT_EQ(dimensions, "12000x9000 pixels");
    // Going back to the pictures folder and emptying the list lets go of the new folder before it
    // is removed.
    W().SelectTreePath(BrowseFolders().pics);
    W().LoadFolderIntoList(nullptr);
    Pump();
    RemoveTree(folder);
}

// The selected picture is written as a BMP under the user's application data folder and set as the
// desktop wallpaper.
TEST_F(BrowserLaunchersTest, WallpaperGoesToTheUsersOwnFolder) {
    SelectShown("img06.bmp");
    M().mnuMain_Edit_SetWallpaper->Click();
    EXPECT_TRUE(BarrierExceptions().empty());
    // The path comes from the same routine the command uses, so the test reads the file that was
    // written.
    const std::string path = launch::WallpaperPath(launch::UserAppDataFolder());
    EXPECT_NE(path.find("\\Vandrel\\Glimmora\\Glimmora Wallpaper.BMP"), std::string::npos);
    TKVImage written;
    written.LoadFromFile(path);
    EXPECT_EQ(written.Width(), Panes().KVPreview1->Image()->Width());
    wchar_t current[MAX_PATH] = {};
    // SPI_GETDESKWALLPAPER gives the wallpaper in effect, compared lowercased with the written
    // path.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0));
    EXPECT_EQ(Lower(WideToUtf8(current)), Lower(path));
}

// An image shows the image page with its size, folder and times; a folder gets its directory box
// checked and loses both image and keywords pages.
TEST_F(BrowserLaunchersTest, PropertiesOfAnImageAndOfAFolder) {
    SelectShown("img07.bmp");
    int shown = 0;
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* dialog = dynamic_cast<TfrmProperties*>(&f);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return mrCancel;
        ++shown;
        EXPECT_EQ(dialog->Caption(), "img07.bmp Properties");
        // The folder, shortened to its label's width.
        TLabel* location = dialog->lblLocation;
        // The dialog's item gives the full path; its folder part ends at the last backslash.
        const std::string path = dialog->Item()->GetFullPath();
        EXPECT_EQ(Lower(path), Lower(PathOf("img07.bmp")));
        // The label shows the folder fitted to its own font and width, so the expected text is
        // produced the same way.
        EXPECT_EQ(location->Caption(),
                  FitPathToWidth(path.substr(0, path.rfind('\\')), location->Font(), location->Width()));
        EXPECT_FALSE(dialog->lblAccessed->Caption().empty());
        EXPECT_FALSE(dialog->lblModified->Caption().empty());
        const TKVImage* image = Panes().KVPreview1->Image();
        EXPECT_EQ(dialog->lblDimensions->Caption(),
                  std::to_string(image->Width()) + "x" + std::to_string(image->Height()) + " pixels");
        // The image page belongs to the page control for a picture; for a folder it is detached,
        // as checked below.
        EXPECT_EQ(dialog->tsImage->PageControl(), dialog->pcProperties);
        EXPECT_FALSE(dialog->chkDirectory->Checked());
        return mrCancel;
    });
    Bars().btnProperties->Click();
    EXPECT_EQ(shown, 1);

    // "sub" is a folder in the pictures folder.
    SelectOnly("sub");
    Pump();
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* dialog = dynamic_cast<TfrmProperties*>(&f);
        if (!dialog) return mrCancel;
        ++shown;
        EXPECT_TRUE(dialog->chkDirectory->Checked());
        // A detached page has no page control, so the tab is not shown.
        EXPECT_EQ(dialog->tsImage->PageControl(), nullptr);
        EXPECT_EQ(dialog->tsKeywords->PageControl(), nullptr);
        return mrCancel;
    });
    M().mnuMain_File_Properties->Click();
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(BarrierExceptions().empty());
}

// OK in the properties dialog writes the description and the keyword set into the item's record.
TEST_F(BrowserLaunchersTest, PropertiesOkKeepsTheDescriptionAndKeywords) {
    SelectShown("img08.bmp");
    IFSItem* item = static_cast<TKVListItem*>(Panes().ListView1->Selected())->FSItem();
    ASSERT_TRUE(PumpUntil([&] { return item->GetMeta() != nullptr; }, 20000));
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* dialog = dynamic_cast<TfrmProperties*>(&f);
        if (!dialog) return mrCancel;
        // One row per keyword, 256 in all.
        EXPECT_EQ(dialog->cklstKeywords->ItemCount(), 256);
        dialog->memDescription->SetText("Harbour at dusk");
        // Keyword 9 lies in byte 9 / 8 = 1 at bit 9 % 8 = 1, so byte 1 must read 0x02.
        dialog->cklstKeywords->SetChecked(9, true);
        // The click handler is called as a user's click would call it, since only setting the
        // check may not run it.
        dialog->cklstKeywords->OnClickCheck(dialog->cklstKeywords);
        dialog->btnOk->Click();
        return dialog->ModalResult();
    });
    Bars().btnProperties->Click();
    TRef<IKVMeta> meta = item->GetMeta();
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->GetDescription(), "Harbour at dusk");
    // Only byte 1 is checked, where keyword 9 is stored.
    EXPECT_EQ(meta->GetKeywords()[1], 0x02);
}

// FileAccessTime returns the last-access FILETIME as one 64-bit number, high part shifted 32 left,
// and 0 for a file that does not exist.
TEST(PropertiesAccessTime, TheFilesOwnAccessTime) {
    const std::string path = TempFolder() + "access-time.txt";
    HANDLE f = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    FILETIME t{};
    t.dwHighDateTime = 0x01D00000;  // some day in 2014
    // Only the access time is set; creation and write times are passed as null and stay as they
    // are.
    SetFileTime(f, nullptr, &t, nullptr);
    CloseHandle(f);
    // With the low part 0, the expected value is just the high part shifted left by 32.
    EXPECT_EQ(FileAccessTime(path), uint64_t(0x01D00000) << 32);
    // A missing file gives 0 rather than an error.
    EXPECT_EQ(FileAccessTime(TempFolder() + "no such file"), 0u);
    DeleteFileW(Utf8ToWide(path).c_str());
}

// The clipboard gets the picture as a DIB at the depth it was read, plus a bitmap the system
// derives from it; failures leave the clipboard as it was.
TEST_F(BrowserLaunchersTest, CopyToClipboardPutsTheSelectedPictureThereAtItsDepth) {
    // With the preview pane hidden the selected picture is loaded first, as for printing.
    Bars().btnPreview->Click();
    ASSERT_FALSE(Panes().KVPreview1->Visible());
    SelectOnly("img02.bmp");
    Pump();
    M().popBrowser_CopyToClipboard->Click();
    const TFixtureImage& img02 = BrowseFolders().images[2];
    // Read at the centre of img02, a point inside its solid colour.
    TClipboardPicture copied = ReadClipboardPicture(img02.width / 2, img02.height / 2);
    EXPECT_EQ(copied.width, img02.width);
    EXPECT_EQ(copied.height, img02.height);
    EXPECT_EQ(copied.bits, 24);
    // The DIB must carry the exact colour, with tolerance 0.
    EXPECT_TRUE(ColorNear(copied.pixel, img02.color, 0));
    EXPECT_EQ(copied.bitmapWidth, img02.width);
    // The derived bitmap passes through the display's format, so its colour may differ by up to 8.
    EXPECT_TRUE(ColorNear(copied.bitmapPixel, img02.color, 8));
    EXPECT_TRUE(Boxes().shown.empty());
    Bars().btnPreview->Click();

    // A picture that can not be read, and a folder, are said so; the clipboard keeps what it had.
    for (const std::string& name : {BrowseFolders().corrupt, std::string("sub")}) {
        // Cleared per name so exactly one message per failed copy is counted.
        Boxes().shown.clear();
        SelectOnly(name);
        Pump();
        M().mnuMain_Image_CopyToClipboard->Click();
        ASSERT_EQ(Boxes().shown.size(), 1u) << name;
        EXPECT_EQ(Boxes().shown[0].text, "This image cannot be read.") << name;
        // The clipboard still holds img02 from the first copy, so its width proves nothing was put
        // there.
        EXPECT_EQ(ReadClipboardPicture(0, 0).width, img02.width) << name;
    }
    EXPECT_TRUE(BarrierExceptions().empty());

    // Each depth keeps its colours (in this one test: the clipboard is one for all programs). A
    // picture of each depth: the left half colour 1 of the table, the right half colour 0.
    const Dib::Rgb left{200, 30, 90}, right{10, 140, 250};
    // Each depth is built as a 21 x 13 DIB, written as a BMP, loaded, copied and read back at one
    // point in each half.
    for (int bits : {1, 4, 8, 24}) {
        std::vector<uint8_t> dib = Dib::Create(21, 13, bits);
        ASSERT_FALSE(dib.empty()) << bits;
        // Depths up to 8 use a colour table: index 0 is the right colour, index 1 the left.
        if (bits <= 8) {
            Dib::SetPaletteEntry(dib, 0, right);
            Dib::SetPaletteEntry(dib, 1, left);
        }
        for (int y = 0; y < 13; ++y) {
            uint8_t* row = Dib::Row(dib, y);
            for (int x = 0; x < 21; ++x) {
                const bool isLeft = x < 10;
                // 24-bit rows store blue, green, red per pixel, three bytes each.
                if (bits == 24) {
                    const Dib::Rgb c = isLeft ? left : right;
                    row[x * 3] = c.b, row[x * 3 + 1] = c.g, row[x * 3 + 2] = c.r;
                } else if (isLeft) {
                    const int bit = x * bits;  // the field's lowest bit: index 1
                    // Sets index 1 in the pixel's field, leftmost pixel in the high bits; e.g. 4
                    // bits, x = 3: bit 12, byte 1, shift 8 - 4 - 4 = 0, the low nibble; 1 bit, x =
                    // 3: byte 0, shift 4, value 0x10. Right-half pixels stay at index 0 as the
                    // rows start.
                    row[bit / 8] |= uint8_t(1u << (8 - bits - bit % 8));
                }
            }
        }
        // Passing the DIB through a BMP file tests the same loading path a picture from disk
        // takes.
        const std::vector<uint8_t> file = BmpCodec::Write(dib);
        TKVImage image;
        image.LoadFromMemory(file.data(), file.size(), "x.bmp");
        // The loaded image must keep the depth built, or the clipboard check below would test
        // another depth.
        ASSERT_EQ(image.BitCount(), bits);
        // Null is passed as the owner window.
        ASSERT_TRUE(launch::PutImageOnClipboard(nullptr, image)) << bits;
        // x = 3 lies in the left half (x < 10) and x = 17 in the right, both on row 6, the middle
        // of 13.
        for (const auto& [x, colour] : {std::pair{3, left}, std::pair{17, right}}) {
            const TClipboardPicture copied = ReadClipboardPicture(x, 6);
            EXPECT_EQ(copied.width, 21) << bits;
            EXPECT_EQ(copied.height, 13) << bits;
            EXPECT_EQ(copied.bits, bits);
            EXPECT_EQ(copied.pixel, RGB(colour.r, colour.g, colour.b)) << bits << " at " << x;
            EXPECT_EQ(copied.bitmapHeight, 13) << bits;
            // The derived bitmap is again allowed a difference of up to 8 per colour.
            EXPECT_TRUE(ColorNear(copied.bitmapPixel, RGB(colour.r, colour.g, colour.b), 8)) << bits << " at " << x;
        }
    }
}
