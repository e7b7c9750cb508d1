// The editor window driven in process: the view always shows the fixed-order result, low quality
// keeps its reduced copy, one crop, and Save / Save As write what the pipeline makes.
#include <gtest/gtest.h>

#include "Engine/KVPreview.h"
#include "FileSys/FileSystem.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"
#include "Show/ImageEditor.h"
#include "Show/ImageEditorSave.h"
#include "Show/SaveFolderTree.h"
#include "ShowTestImages.h"
#include "support/MemFileSystem.h"
#include "support/TestSupport.h"

using namespace ImageEdit;

namespace {

// Gives each test a 60 x 40 quadrant picture saved as pic.bmp in a fresh folder of its own, and an
// editor form hosted on that folder. The host callbacks keep the picture handed back after a save
// and count the list refreshes.
class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        StartShowImaging();
        // The message-box record is shared by all tests, so the boxes shown and the answers queued
        // are cleared before each one.
        Boxes().shown.clear();
        Boxes().answers.clear();
        // Tests run in parallel: each has its own folder.
        const std::string name = std::string("Editor-") + testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = FreshFolder(name.c_str());
        source = QuadrantImage(60, 40);
        source->SaveToFile(folder + "pic.bmp");
        TEditorHost host;
        // The fresh folder name ends in a separator (pic.bmp is appended to it directly), so the
        // host gets it without its last character.
        host.folder = folder.substr(0, folder.size() - 1);
        host.fileName = "pic.bmp";
        // saved stays null unless a save succeeds, which the read-only test relies on.
        host.showSaved = [this](std::unique_ptr<TKVImage> image) { saved = std::move(image); };
        host.refreshList = [this] { ++refreshes; };
        form = std::make_unique<TfrmPreview>(nullptr, host);
    }
    void TearDown() override {
        // The form goes first, then the modal hook is cleared so no later test inherits it, and
        // only then is the folder removed.
        form.reset();
        SetModalService(nullptr);
        RemoveTree(folder);
    }
    // Moves controls on three pages (brightness, gamma, orientation and effect), so the page
    // splits below cut through real work.
    void SomeEdits() {
        form->tbBrightness->SetPosition(40);
        form->tbGamma->SetPosition(5);
        form->chkFlipHoriz->SetChecked(true);
        form->effectButtons[2]->SetChecked(true);  // Blur
    }

    std::string folder;
    std::unique_ptr<TKVImage> source, saved;
    std::unique_ptr<TfrmPreview> form;
    int refreshes = 0;
};

}  // namespace

// Pages 4 and 5 are left out of the loop.
TEST_F(EditorWindow, EveryPageShowsTheFixedOrderResult) {
    form->SetSource(*source, 2);
    SomeEdits();
    for (int page : {0, 1, 2, 3, 6, 7}) {
        form->SetPageNumber(page);
        ASSERT_EQ(form->PageNumber(), page);
        // The picture on view must equal the full pipeline result on every page, not only the
        // result up to the open page.
        EXPECT_EQ(PixelsOf(*form->ModifiedImage->Image()), PixelsOf(*form->ApplyAllEdits())) << "page " << page;
        auto hold = source->Duplicate();
        // The hold picture is rebuilt with the same split the pipeline test uses: the steps from
        // stBrightness up to the open page's step.
        ApplySteps(*hold, form->Edits(), stBrightness, PageStep(page));
        EXPECT_EQ(PixelsOf(*form->HoldImage()), PixelsOf(*hold)) << "page " << page;
        // A control of the page moved afterwards still gives the whole result.
        form->tbContrast->SetPosition(page * 3);
        EXPECT_EQ(PixelsOf(*form->ModifiedImage->Image()), PixelsOf(*form->ApplyAllEdits())) << "page " << page;
    }
}

TEST_F(EditorWindow, OnlyOneEffectAtATimeAndTheEndsOfTheTurnAreNoTurn) {
    form->SetSource(*source, 2);
    form->effectButtons[0]->SetChecked(true);
    // Checking button 4 unchecks button 0, and the edit's effect becomes efLaplace, so only one
    // effect is ever set.
    form->effectButtons[4]->SetChecked(true);
    EXPECT_FALSE(form->effectButtons[0]->Checked());
    EXPECT_EQ(form->Edits().effect, efLaplace);
    form->SetPageNumber(2);
    // Both ends of the range are labelled as whole turns ("360.00" and "0.00") and leave the
    // picture at 60 x 40, while 9000 turns it a quarter so it becomes 40 wide.
    for (int end : {kRotateMax, kRotateMin}) {
        form->tbRotate->SetPosition(end);
        EXPECT_EQ(form->lblRotate->Caption(), end == kRotateMax ? "360.00" : "0.00");
        EXPECT_EQ(form->ModifiedImage->Image()->Width(), 60);
        EXPECT_EQ(form->ModifiedImage->Image()->Height(), 40);
    }
    form->tbRotate->SetPosition(9000);
    EXPECT_EQ(form->ModifiedImage->Image()->Width(), 40);
}

TEST_F(EditorWindow, TheBarsShowTheEndsOfTheirRangesAndGammaStartsAtMinusTen) {
    form->SetSource(*source, 2);
    // The gamma bar starts at position 0, which reads -10; position 1 reads 11, so the labels skip
    // from -10 to 11.
    EXPECT_EQ(form->lblGamma->Caption(), "-10");
    form->tbGamma->SetPosition(1);
    EXPECT_EQ(form->lblGamma->Caption(), "11");
    struct {
        TTrackBar* track;
        const char *low, *high;
    } const ends[] = {{form->tbBrightness, "-255", "+255"}, {form->tbGamma, "-30", "30"}, {form->tbRotate, "0", "360"}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.low);
        std::vector<std::string> captions;
        // Range labels are matched to a bar by sharing its parent, and each bar must have exactly
        // two of them, low then high.
        for (TLabel* l : form->rangeLabels)
            if (l->Parent() == e.track->Parent()) captions.push_back(l->Caption());
        EXPECT_EQ(captions, (std::vector<std::string>{e.low, e.high}));
    }
}

// A 1200 x 800 picture in a 300 x 200 view at quality 0 must stay reduced to at most 300 wide, in
// the view and in the hold copy, on each page listed.
TEST_F(EditorWindow, LowQualityKeepsItsReducedCopyOnEveryPage) {
    auto big = QuadrantImage(1200, 800);
    form->ModifiedImage->SetBounds(0, 0, 300, 200);
    form->SetSource(*big, 0);
    for (int page : {0, 1, 2, 3, 7}) {
        form->SetPageNumber(page);
        EXPECT_LE(form->ModifiedImage->Image()->Width(), 300) << "page " << page;
        EXPECT_LE(form->HoldImage()->Width(), 300) << "page " << page;
    }
    // Cropping needs the full picture.
    EXPECT_FALSE(form->CropTo(RECT{0, 0, 10, 10}));
    // Saving always builds the full size.
    EXPECT_EQ(form->ApplyAllEdits()->Width(), 1200);
}

// The crop rectangle includes its right and bottom edges: left 10 to right 29 gives 29 - 10 + 1 =
// 20 pixels.
TEST_F(EditorWindow, OneCropAndResetBringsItBack) {
    form->SetSource(*source, 2);
    form->SetPageNumber(6);
    EXPECT_TRUE(form->btnCrop->Enabled());
    ASSERT_TRUE(form->CropTo(RECT{10, 5, 29, 14}));
    EXPECT_FALSE(form->btnCrop->Enabled());
    EXPECT_EQ(form->ModifiedImage->Image()->Width(), 20);
    // After one crop, a second crop is refused until Reset.
    EXPECT_FALSE(form->CropTo(RECT{0, 0, 3, 3})) << "a second crop";
    // Turning the pages keeps the button off and the crop on.
    form->SetPageNumber(0);
    form->SetPageNumber(6);
    EXPECT_FALSE(form->btnCrop->Enabled());
    EXPECT_EQ(form->ApplyAllEdits()->Width(), 20);
    form->btnReset->Click();
    EXPECT_TRUE(form->btnCrop->Enabled());
    // Reset clears the crop, so the full result is back to the source's 60 pixels wide and the
    // crop button is enabled again.
    EXPECT_EQ(form->ApplyAllEdits()->Width(), 60);
}

// A change of quality after a crop is confirmed first. Answering No leaves quality 2, puts the
// radio group back on index 2 and keeps the 0..9 crop (10 wide). Answering Yes switches to quality
// 1 and drops the crop (60 wide).
TEST_F(EditorWindow, ChangingQualityAfterACropAsksFirst) {
    form->SetSource(*source, 2);
    form->SetPageNumber(7);
    ASSERT_TRUE(form->CropTo(RECT{0, 0, 9, 9}));
    Boxes().answers.push_back(IDNO);
    form->rgQuality->Buttons(1)->SetChecked(true);
    EXPECT_EQ(form->Quality(), 2);
    EXPECT_EQ(form->rgQuality->ItemIndex(), 2);
    EXPECT_EQ(form->ApplyAllEdits()->Width(), 10);
    Boxes().answers.push_back(IDYES);
    form->rgQuality->Buttons(1)->SetChecked(true);
    EXPECT_EQ(form->Quality(), 1);
    EXPECT_EQ(form->ApplyAllEdits()->Width(), 60);
}

TEST_F(EditorWindow, SaveWritesTheWholeResultWhateverThePage) {
    form->SetSource(*source, 2);
    SomeEdits();
    form->SetPageNumber(1);
    // The expected result is taken before saving, from page 1, so the file must hold the whole
    // pipeline and not just the steps up to that page.
    const auto expected = form->ApplyAllEdits();
    Boxes().answers.push_back(IDYES);  // "Save changes?"
    ASSERT_TRUE(form->Save());
    TKVImage back;
    back.LoadFromFile(folder + "pic.bmp");
    EXPECT_EQ(PixelsOf(back), PixelsOf(*expected));
    ASSERT_NE(saved, nullptr);
    // The picture handed back through showSaved must match the file's content.
    EXPECT_EQ(PixelsOf(*saved), PixelsOf(*expected));

    // Answering No writes nothing.
    const auto bytes = ReadBytes(folder + "pic.bmp");
    // This change is never written, because the confirmation below is answered No.
    form->tbBrightness->SetPosition(-80);
    Boxes().answers.push_back(IDNO);
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(ReadBytes(folder + "pic.bmp"), bytes);
}

// A read-only file is not written over, by "&Save" or by Save As: the save fails with its message,
// the file keeps its bytes and its attribute, and nothing is left beside it. (Windows refuses to
// replace a read-only file.)
TEST_F(EditorWindow, SaveOverAReadOnlyFileFailsAndLeavesItWhole) {
    // Turns the confirmation off and scripts the Save As dialog to pick "pic" as BMP, so both ways
    // of saving aim at the same read-only file.
    form->SetSource(*source, 2);
    SomeEdits();
    form->chkConfirmSave->SetChecked(false);
    const std::string path = folder + "pic.bmp";
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_TRUE(SetFileAttributesW(Utf8ToWide(path).c_str(), FILE_ATTRIBUTE_READONLY));
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* dialog = dynamic_cast<TfrmSaveFile*>(&f);
        if (!dialog) return mrCancel;
        dialog->txtFilename->SetText("pic");
        dialog->cmbFileType->SetItemIndex(0);  // BMP
        return mrOk;
    });
    for (bool saveAs : {false, true}) {
        SCOPED_TRACE(saveAs ? "Save As" : "Save");
        Boxes().answers.push_back(IDYES);  // "File exists, overwrite?"
        try {
            // Each way of saving must throw here; a plain false return would reach ADD_FAILURE.
            saveAs ? form->SaveAs() : form->Save();
            ADD_FAILURE() << "the save did not fail";
        } catch (const EImageError& e) {
            EXPECT_EQ(e.Message(), "Can not save image.");
        }
        EXPECT_EQ(ReadBytes(path), bytes);
        EXPECT_EQ(GetFileAttributesW(Utf8ToWide(path).c_str()) & FILE_ATTRIBUTE_READONLY, DWORD(FILE_ATTRIBUTE_READONLY));
        // Only the original may remain in the folder, so no temporary file is left beside it.
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"pic.bmp"});
        EXPECT_EQ(saved, nullptr);
        // A failed save must neither hand a picture back nor refresh the list.
        EXPECT_EQ(refreshes, 0);
    }
    // Clears the read-only attribute so that TearDown can remove the folder.
    SetFileAttributesW(Utf8ToWide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A hidden picture saved over stays hidden: the file takes the new content, not new attributes.
TEST_F(EditorWindow, SaveKeepsAHiddenFileHidden) {
    form->SetSource(*source, 2);
    SomeEdits();
    form->chkConfirmSave->SetChecked(false);
    const std::wstring path = Utf8ToWide(folder + "pic.bmp");
    // Makes the file hidden before the save, and checks it took, so the attribute check after the
    // save means something.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_EQ(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, DWORD(FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(form->Save());
    TKVImage back;
    back.LoadFromFile(folder + "pic.bmp");
    EXPECT_EQ(PixelsOf(back), PixelsOf(*form->ApplyAllEdits()));
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, DWORD(FILE_ATTRIBUTE_HIDDEN));
    // Puts the attribute back to normal before the folder is removed.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The hook gives ".." first, which is refused with a box and the dialog opens again, then
// "photo.jpg" with PNG chosen. The type's extension replaces the typed one, so photo.png is
// written.
TEST_F(EditorWindow, SaveAsChecksTheNameAndTakesTheTypesExtension) {
    form->SetSource(*source, 2);
    SomeEdits();
    std::vector<std::string> names = {"..", "photo.jpg"};
    size_t asked = 0;
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* dialog = dynamic_cast<TfrmSaveFile*>(&f);
        if (!dialog) return mrCancel;
        if (asked == 0) {
            // On the first dialog the default name is "Copy of " plus the file name, and the
            // default type is BMP, index 0, for a .bmp source.
            EXPECT_EQ(dialog->txtFilename->Text(), "Copy of pic.bmp");
            EXPECT_EQ(dialog->cmbFileType->ItemIndex(), 0);
        }
        // Once the scripted names run out the hook cancels, which ends the Save As loop.
        if (asked >= names.size()) return mrCancel;
        dialog->txtFilename->SetText(names[asked++]);
        dialog->cmbFileType->SetItemIndex(5);  // PNG
        return mrOk;
    });
    ASSERT_TRUE(form->SaveAs());
    EXPECT_EQ(asked, 2u);
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_NE(Boxes().shown[0].text.find("not a valid file name"), std::string::npos);
    TKVImage back;
    back.LoadFromFile(folder + "photo.png");
    EXPECT_EQ(PixelsOf(back), PixelsOf(*form->ApplyAllEdits()));
    // A successful Save As refreshes the list once.
    EXPECT_EQ(refreshes, 1);

    // An existing file: No asks again, Cancel then writes nothing.
    names = {"photo.jpg"};
    asked = 0;
    const auto bytes = ReadBytes(folder + "photo.png");
    form->tbBrightness->SetPosition(-100);
    Boxes().answers.push_back(IDNO);
    EXPECT_FALSE(form->SaveAs());
    EXPECT_EQ(ReadBytes(folder + "photo.png"), bytes);
}

// Creates two subfolders whose names sort "Sub" before "sub two", and a host whose
// storeSaveAsFolder records each folder saved into.
TEST_F(EditorWindow, SaveAsIntoAFolderChosenInTheTree) {
    CreateDirectoryW(Utf8ToWide(folder + "Sub").c_str(), nullptr);
    CreateDirectoryW(Utf8ToWide(folder + "sub two").c_str(), nullptr);
    std::vector<std::string> stored;
    TEditorHost host;
    host.folder = folder.substr(0, folder.size() - 1);
    host.fileName = "pic.bmp";
    host.storeSaveAsFolder = [&](const std::string& f) { stored.push_back(f); };
    form = std::make_unique<TfrmPreview>(nullptr, host);
    form->SetSource(*source, 2);
    form->tbBrightness->SetPosition(60);
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* dialog = dynamic_cast<TfrmSaveFile*>(&f);
        if (!dialog) return mrCancel;
        TSaveAsFolderTree* tree = dialog->dtDir;
        // The dialog opens on the editor's folder, its levels opened on the way.
        EXPECT_EQ(LowerCase(tree->Path()), LowerCase(host.folder));
        TTreeNode* start = tree->Selected();
        if (!start) return mrCancel;
        EXPECT_TRUE(start->HasChildren());
        EXPECT_FALSE(start->Expanded());
        // The user opens the folder (keypad +) and steps down onto its first sub-folder.
        SendMessageW(tree->Handle(), WM_KEYDOWN, VK_ADD, 0);
        EXPECT_TRUE(start->Expanded());
        EXPECT_EQ(start->Count(), 2);
        // The lookup by "SUB" finds "Sub", so FindChild ignores case, and "Sub" is the first
        // child.
        EXPECT_EQ(tree->FindChild(start, "SUB"), start->GetFirstChild());
        SendMessageW(tree->Handle(), WM_KEYDOWN, VK_DOWN, 0);
        TTreeNode* sub = tree->Selected();
        if (!sub || sub == start) return mrCancel;
        EXPECT_EQ(sub->Text(), "Sub");
        EXPECT_FALSE(sub->HasChildren());
        dialog->txtFilename->SetText("moved.jpg");
        dialog->cmbFileType->SetItemIndex(0);  // BMP
        dialog->Show();
        SaveWindowShot(dialog->Handle(), "save-as");
        // CutOffControls must find no control in the shown dialog whose text is cut off.
        EXPECT_EQ(CutOffControls(dialog->Handle()), std::vector<std::string>{});
        dialog->Hide();
        return mrOk;
    });
    ASSERT_TRUE(form->SaveAs());
    TKVImage back;
    // The dialog's BMP type turns moved.jpg into moved.bmp inside the chosen subfolder.
    back.LoadFromFile(folder + "Sub\\moved.bmp");
    EXPECT_EQ(PixelsOf(back), PixelsOf(*form->ApplyAllEdits()));
    ASSERT_EQ(stored.size(), 1u);
    // The host is told the folder saved into exactly once.
    EXPECT_EQ(LowerCase(stored[0]), LowerCase(folder + "Sub"));

    // A start folder on no drive the tree lists selects nothing; OK then asks for a folder.
    form = std::make_unique<TfrmPreview>(nullptr, TEditorHost{"\\\\?\\nowhere", "pic.bmp", {}, {}, {}});
    form->SetSource(*source, 2);
    int asked = 0;
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* dialog = dynamic_cast<TfrmSaveFile*>(&f);
        // asked++ is zero only for the first dialog, so the dialog is answered OK once and
        // cancelled after that.
        if (!dialog || asked++) return mrCancel;
        EXPECT_EQ(dialog->dtDir->Path(), "");
        return mrOk;
    });
    EXPECT_FALSE(form->SaveAs());
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_EQ(Boxes().shown.back().text, "Please choose a folder.");
}

// A picture of a mounted stealth drive: Save As opens on its own folder there (never on the disk
// folder that holds the drive's file), lists the drive's folders, writes into the drive, and asks
// before writing over a file the drive holds.
TEST_F(EditorWindow, SaveAsIntoAStealthDrivesFolder) {
    // The drive path ends in "?", and SplitPath below treats everything up to that point as the
    // root.
    const std::string box = "C:\\x\\Pictures.vkd?";
    TFileSystem* chain = AcquireFileSystem();
    TRef<TMemFileSystem> drive(new TMemFileSystem(box, 7));
    // The drive holds one folder and one file under Trip, and the file's content is the text
    // "old".
    drive->AddNode("Trip\\Day one", true);
    drive->AddNode("Trip\\old.png", false, "old");
    ASSERT_TRUE(chain->Mount(drive.Get()));
    TEditorHost host;
    host.folder = box + "\\Trip";
    host.fileName = "pic.bmp";
    form = std::make_unique<TfrmPreview>(nullptr, host);
    form->SetSource(*source, 2);
    form->tbBrightness->SetPosition(50);
    std::string name = "edited";
    int shown = 0;
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* dialog = dynamic_cast<TfrmSaveFile*>(&f);
        // Any dialog after the first is cancelled, so shown counts how many times the dialog
        // appeared.
        if (!dialog || shown++ > 0) return mrCancel;
        TTreeNode* trip = dialog->dtDir->Selected();
        EXPECT_EQ(dialog->dtDir->Path(), host.folder);
        if (!trip || dialog->dtDir->Path() != host.folder) return mrCancel;
        trip->Expand(false);
        // Trip has one child, the folder "Day one"; the file old.png is not listed in the tree.
        EXPECT_EQ(trip->Count(), 1);
        EXPECT_NE(dialog->dtDir->FindChild(trip, "Day one"), nullptr);
        dialog->txtFilename->SetText(name);
        dialog->cmbFileType->SetItemIndex(5);  // PNG
        dialog->Show();
        SaveWindowShot(dialog->Handle(), "save-as-drive");
        EXPECT_EQ(CutOffControls(dialog->Handle()), std::vector<std::string>{});
        dialog->Hide();
        return mrOk;
    });
    EXPECT_TRUE(form->SaveAs());
    EXPECT_EQ(shown, 1);
    // Bytes 1 to 3 of a PNG file's signature read "PNG", so the drive now holds a PNG written
    // under the new name.
    EXPECT_EQ(drive->ReadNode("Trip\\edited.png").substr(1, 3), "PNG");

    // Over a file the drive holds: asked first; No shows the dialog again, where Cancel leaves it.
    name = "old";
    shown = 0;
    Boxes().shown.clear();
    Boxes().answers.push_back(IDNO);
    // The IDNO answer to the overwrite question reopens the dialog, the second dialog is
    // cancelled, and SaveAs returns false.
    EXPECT_FALSE(form->SaveAs());
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "File exists, overwrite?");
    EXPECT_EQ(drive->ReadNode("Trip\\old.png"), "old");
    // Unmount and ReleaseFileSystem pair with the Mount and AcquireFileSystem above.
    chain->Unmount(drive.Get());
    ReleaseFileSystem();
}

TEST(SaveFolders, SplitPathAndSubFolders) {
    using SaveFolders::SplitPath;
    // SplitPath drops a trailing separator, keeps the root's own separator, turns "/" and doubled
    // separators into one "\\", and returns nothing for UNC or relative paths.
    EXPECT_EQ(SplitPath("C:\\a\\b c\\"), (std::vector<std::string>{"C:\\", "a", "b c"}));
    EXPECT_EQ(SplitPath("d:"), (std::vector<std::string>{"d:\\"}));
    EXPECT_EQ(SplitPath("d:/x//y"), (std::vector<std::string>{"d:\\", "x", "y"}));
    EXPECT_TRUE(SplitPath("\\\\server\\share").empty());
    EXPECT_TRUE(SplitPath("relative").empty());
    EXPECT_EQ(SplitPath("C:\\x\\Photos.vkd?\\Trip\\2024"),
              (std::vector<std::string>{"C:\\x\\Photos.vkd?\\", "Trip", "2024"}));
    EXPECT_EQ(SplitPath("C:\\x\\Photos.vkd?\\"), (std::vector<std::string>{"C:\\x\\Photos.vkd?\\"}));
    const std::string folder = FreshFolder("SaveFolders");
    for (const char* name : {"beta", "Alpha", "gamma"}) CreateDirectoryW(Utf8ToWide(folder + name).c_str(), nullptr);
    WriteBytes(folder + "afile.txt", {1});
    // SubFolders leaves out files and sorts names without regard to case: Alpha, beta, gamma.
    EXPECT_EQ(SaveFolders::SubFolders(folder), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    RemoveTree(folder);
}

// Save As lists only the types the program writes (a fax type was once listed that no writer has).
TEST_F(EditorWindow, SaveAsOffersOnlyTypesThatCanBeWritten) {
    // The hook only reads the offered types and cancels, so SaveAs returns false.
    form->SetSource(*source, 2);
    std::vector<std::string> offered;
    SetModalService([&](TForm& f) -> std::optional<int> {
        if (auto* dialog = dynamic_cast<TfrmSaveFile*>(&f)) offered = dialog->cmbFileType->Items();
        return mrCancel;
    });
    EXPECT_FALSE(form->SaveAs());
    ASSERT_EQ(offered.size(), size_t(EditorSave::kFileTypeCount));
    for (int i = 0; i < EditorSave::kFileTypeCount; ++i) {
        // The offered list matches EditorSave's type table in order, and each entry's extension
        // must be one TKVImage::CanSave accepts.
        EXPECT_EQ(offered[size_t(i)], EditorSave::FileType(i).caption);
        EXPECT_TRUE(TKVImage::CanSave(std::string("x") + EditorSave::FileType(i).extension)) << offered[size_t(i)];
        EXPECT_EQ(offered[size_t(i)].find(".fmf"), std::string::npos);
    }
}

// "&Save" of a picture whose own type has no writer (a Targa) says so and goes on to Save As; the
// original stays as it was.
TEST_F(EditorWindow, SaveOfATypeThatCanNotBeWrittenGoesToSaveAs) {
    std::vector<uint8_t> rgb;
    // Makes 200 pixels with red = index (0..199, which fits a byte), green 90 and blue 200.
    for (int i = 0; i < 20 * 10; ++i) rgb.insert(rgb.end(), {uint8_t(i), 90, 200});
    const std::vector<uint8_t> tga = TgaBytes(20, 10, rgb);
    WriteBytes(folder + "old.tga", tga);
    TKVImage original;
    original.LoadFromFile(folder + "old.tga");
    TEditorHost host;
    host.folder = folder.substr(0, folder.size() - 1);
    host.fileName = "old.tga";
    form = std::make_unique<TfrmPreview>(nullptr, host);
    form->SetSource(original, 2);
    form->tbBrightness->SetPosition(30);
    form->chkConfirmSave->SetChecked(false);
    int dialogs = 0;
    SetModalService([&](TForm& f) -> std::optional<int> {
        auto* dialog = dynamic_cast<TfrmSaveFile*>(&f);
        if (!dialog) return mrCancel;
        ++dialogs;
        EXPECT_EQ(dialog->txtFilename->Text(), "Copy of old.tga");
        // A .tga source proposes the Jpg type in the Save As dialog.
        EXPECT_EQ(dialog->cmbFileType->Items()[size_t(dialog->cmbFileType->ItemIndex())], "Jpg (*.jpg)");
        dialog->txtFilename->SetText("new");
        dialog->cmbFileType->SetItemIndex(5);  // PNG
        return mrOk;
    });
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    // Exactly one box appears, the message about the unwritable type, and it names TGA; after it
    // comes the dialog.
    EXPECT_EQ(Boxes().shown[0].text, EditorSave::UnwritableTypeMessage("old.tga"));
    EXPECT_NE(Boxes().shown[0].text.find("TGA"), std::string::npos);
    EXPECT_EQ(ReadBytes(folder + "old.tga"), tga);
    TKVImage back;
    back.LoadFromFile(folder + "new.png");
    EXPECT_EQ(PixelsOf(back), PixelsOf(*form->ApplyAllEdits()));
}

namespace {

// Three pages of one size, each its own colour ramp.
std::vector<TRgbPage> ThreePages(int w, int h) {
    std::vector<TRgbPage> pages;
    for (int p = 0; p < 3; ++p) {
        TRgbPage page{w, h, {}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) page.rgb.insert(page.rgb.end(), {uint8_t(x * 5 + p * 70), uint8_t(y * 7), uint8_t(p * 100)});
        pages.push_back(page);
    }
    return pages;
}

// Returns an empty vector when SetPage did not land on the requested page, so a missing page can
// never equal real pixels; count, if given, receives the page count.
std::vector<uint8_t> PagePixels(const std::string& path, int page, int* count = nullptr) {
    TKVImage image;
    image.LoadFromFile(path);
    if (count) *count = image.PageCount();
    image.SetPage(page);
    return image.Page() == page ? PixelsOf(image) : std::vector<uint8_t>();
}

}  // namespace

// Saving an edited page of a TIFF of three pages writes all three, the edited one replaced and the
// others as they were, with no question when "Confirm save" is off.
TEST_F(EditorWindow, SaveOfAPageKeepsTheOtherPagesOfTheFile) {
    const std::string path = folder + "pages.tif";
    WriteBytes(path, TiffBytes(ThreePages(30, 20)));
    std::vector<std::vector<uint8_t>> before;
    for (int p = 0; p < 3; ++p) before.push_back(PagePixels(path, p));
    // 30 * 20 * 3 = 1800 bytes means page 3 loaded as 24-bit pixels.
    ASSERT_EQ(before[2].size(), size_t(30 * 20 * 3));
    TKVImage original;
    original.LoadFromFile(path);
    ASSERT_EQ(original.PageCount(), 3);
    // Index 1 is the middle page; it alone is edited.
    original.SetPage(1);
    TEditorHost host;
    host.folder = folder.substr(0, folder.size() - 1);
    host.fileName = "pages.tif";
    form = std::make_unique<TfrmPreview>(nullptr, host);
    form->SetSource(original, 2);
    form->tbBrightness->SetPosition(-60);
    form->chkConfirmSave->SetChecked(false);
    ASSERT_TRUE(form->Save());
    // With the confirmation off and all pages the same size, saving asks nothing.
    EXPECT_TRUE(Boxes().shown.empty());
    int count = 0;
    EXPECT_EQ(PagePixels(path, 0, &count), before[0]);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(PagePixels(path, 1), PixelsOf(*form->ApplyAllEdits()));
    EXPECT_NE(PagePixels(path, 1), before[1]);
    EXPECT_EQ(PagePixels(path, 2), before[2]);
}

// Where the pages can not all be kept (the turned page no longer has the others' size), saving asks
// first, "Confirm save" off or not: No leaves the file and the editor as they were, Yes keeps the
// edited page alone.
TEST_F(EditorWindow, SaveThatWouldDropPagesAsksFirst) {
    // Each case gives the answer to the dropped-pages question, whether confirmation is on, and
    // whether the save should write.
    const struct {
        int answer;
        bool confirmSave;
        bool written;
    } cases[] = {{IDNO, false, false}, {IDYES, false, true}, {IDNO, true, false}};
    for (const auto& c : cases) {
        // Two cases answer No, so both are traced as "no".
        SCOPED_TRACE(c.answer == IDYES ? "yes" : "no");
        Boxes().shown.clear();
        const std::string path = folder + "turn.tif";
        const std::vector<uint8_t> bytes = TiffBytes(ThreePages(30, 20));
        WriteBytes(path, bytes);
        TKVImage original;
        original.LoadFromFile(path);
        original.SetPage(2);
        TEditorHost host;
        host.folder = folder.substr(0, folder.size() - 1);
        host.fileName = "turn.tif";
        form = std::make_unique<TfrmPreview>(nullptr, host);
        form->SetSource(original, 2);
        form->SetPageNumber(2);
        // Turning a 30 x 20 page a quarter makes it 20 x 30, so it no longer matches the other
        // pages' size.
        form->tbRotate->SetPosition(9000);
        form->chkConfirmSave->SetChecked(c.confirmSave);
        Boxes().answers.push_back(c.answer);
        EXPECT_EQ(form->Save(), c.written);
        // Every case shows exactly one box, the dropped-pages question.
        ASSERT_EQ(Boxes().shown.size(), 1u);
        EXPECT_EQ(Boxes().shown[0].text, EditorSave::DroppedPagesQuestion(3, 2));
        // Page index 2 is named as page 3 in the question.
        EXPECT_EQ(Boxes().shown[0].text.rfind("This picture has 3 pages; saving keeps only page 3", 0), 0u);
        if (!c.written) {
            EXPECT_EQ(ReadBytes(path), bytes);
            continue;
        }
        int count = 0;
        EXPECT_EQ(PagePixels(path, 0, &count), PixelsOf(*form->ApplyAllEdits()));
        // After Yes the file holds one page, the edited result.
        EXPECT_EQ(count, 1);
    }
}

TEST_F(EditorWindow, KeypadZoomStaysAboveNothing) {
    form->SetSource(*source, 2);
    form->ModifiedImage->SetZoom(0.25L);
    WORD key = VK_ADD;
    // From zoom 0.25 the keypad + goes to 0.35, a step of 0.1.
    form->OnKeyDown(form.get(), key, TShiftState{});
    EXPECT_NEAR(double(form->ModifiedImage->Zoom()), 0.35, 1e-6);
    // Five steps down from 0.35 give 0.25, 0.15 and 0.05, and the zoom then stays at 0.05 instead
    // of reaching zero or below.
    for (int i = 0; i < 5; ++i) form->ZoomStep(-1);
    EXPECT_GT(form->ModifiedImage->Zoom(), 0.0L);
    EXPECT_NEAR(double(form->ModifiedImage->Zoom()), 0.05, 1e-6);
}

TEST_F(EditorWindow, CropByDraggingOnTheModifiedPicture) {
    form->SetSource(*source, 2);
    form->SetPageNumber(6);
    // The form is shown so the view has a real client area, and the drag is placed around its
    // middle.
    form->Show();
    TKVPreview* view = form->ModifiedImage;
    const HWND wnd = view->Handle();
    // A drag across the middle of the shown picture.
    RECT client{};
    GetClientRect(wnd, &client);
    const POINT from{client.right / 2 - 20, client.bottom / 2 - 10}, to{client.right / 2 + 20, client.bottom / 2 + 10};
    // The crop button is clicked first, then the drag, and the answer Yes is queued for the "Crop
    // Image?" question that follows the mouse release.
    form->btnCrop->Click();
    Boxes().answers.push_back(IDYES);  // "Crop Image?"
    // The mouse messages are sent one by one and each is handled before the next is sent.
    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_EQ(Boxes().shown.back().text, "Crop Image?");
    EXPECT_FALSE(form->btnCrop->Enabled());
    const auto result = form->ApplyAllEdits();
    EXPECT_LT(result->Width(), 60);
    EXPECT_LT(result->Height(), 40);
    // After the crop, the view shows the cropped result.
    EXPECT_EQ(form->ModifiedImage->Image()->Width(), result->Width());
    form->Hide();
}

// At quality 0 the crop page disables Crop and Reset, and one box explains why, starting with the
// fixed sentence.
TEST_F(EditorWindow, TheCropPageInLowQualitySaysWhy) {
    form->SetSource(*source, 0);
    form->SetPageNumber(6);
    EXPECT_FALSE(form->btnCrop->Enabled());
    EXPECT_FALSE(form->btnReset->Enabled());
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text.rfind("You cannot crop images while in low quality.", 0), 0u);
}

TEST_F(EditorWindow, ThinPicturesOpenAndEditInEveryQuality) {
    // Far longer one way than the view: fitted, the short side comes to less than a pixel.
    const struct {
        int width, height;
    } sizes[] = {{600, 1}, {1, 2000}, {5000, 2}, {2, 5000}, {1, 1}};
    form->ModifiedImage->SetBounds(0, 0, 300, 200);
    for (const auto& s : sizes) {
        auto thin = QuadrantImage(s.width, s.height);
        for (int quality : {0, 1, 2}) {
            const std::string what = std::to_string(s.width) + "x" + std::to_string(s.height) + " quality " +
                                     std::to_string(quality);
            ASSERT_NO_THROW(form->SetSource(*thin, quality)) << what;
            ASSERT_NE(form->ModifiedImage->Image(), nullptr) << what;
            EXPECT_GE(form->ModifiedImage->Image()->Width(), 1) << what;
            EXPECT_GE(form->ModifiedImage->Image()->Height(), 1) << what;
            form->SetPageNumber(0);
            form->tbBrightness->SetPosition(30);
            form->tbContrast->SetPosition(20);
            form->SetPageNumber(1);
            form->tbGamma->SetPosition(4);
            form->SetPageNumber(2);
            form->tbRotate->SetPosition(9000);
            form->chkFlipHoriz->SetChecked(true);
            form->chkFlipVert->SetChecked(true);
            form->SetPageNumber(3);
            // Each effect is checked and then unchecked, so the result is built with one effect at
            // a time.
            for (TCheckBox* b : form->effectButtons) {
                b->SetChecked(true);
                std::unique_ptr<TKVImage> all;
                EXPECT_NO_THROW(all = form->ApplyAllEdits()) << what;
                b->SetChecked(false);
            }
            form->SetPageNumber(7);
            std::unique_ptr<TKVImage> all;
            ASSERT_NO_THROW(all = form->ApplyAllEdits()) << what;
            // Position 1 is the low end of the turn range, labelled 0.00 and no turn. With the
            // flips off and the other bars at 0, the result must come back to the source's size.
            form->tbRotate->SetPosition(1);
            form->chkFlipHoriz->SetChecked(false);
            form->chkFlipVert->SetChecked(false);
            form->tbBrightness->SetPosition(0);
            form->tbContrast->SetPosition(0);
            form->tbGamma->SetPosition(0);
            form->SetPageNumber(7);
            ASSERT_NO_THROW(all = form->ApplyAllEdits()) << what;
            EXPECT_EQ(all->Width(), s.width) << what;
            EXPECT_EQ(all->Height(), s.height) << what;
        }
    }
}

namespace {

// Every page of the editor as it shows: each text whole inside its control.
TEST_F(EditorWindow, EveryPageStandsWhole) {
    form->SetSource(*source, 2);
    form->Show();
    for (int page = 0; page < form->pcEdit->PageCount(); ++page) {
        SCOPED_TRACE(page);
        form->pcEdit->SetActivePageIndex(page);
        // Pending messages are handled first, so the newly active page is laid out before the shot
        // is taken and checked.
        PumpMessages();
        SaveWindowShot(form->Handle(), "editor_page" + std::to_string(page));
        EXPECT_EQ(CutOffControls(form->Handle()), std::vector<std::string>{});
    }
    form->Hide();
}

}  // namespace
