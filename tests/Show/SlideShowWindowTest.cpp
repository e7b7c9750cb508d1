// The slide-show window driven in-process over a folder with a corrupt picture: the order of a
// show and its end, the panes of a grid layout and their locks, pause and step keys, zoom, delete
// from the show, closing while the panes fill, and a show whose every file is bad.
#include "SlideShowFixture.h"

#include "Components/TBButton.h"
#include "Components/TBToolbar.h"
#include "Engine/KVPreview.h"
#include "Platform/ExtCtrls.h"
#include "Engine/Preferences.h"
#include "Imaging/KVImage.h"
#include "Platform/Application.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

std::string PaneFile(TfrmSlideShow* s, int pane) {
    TKVImage* image = s->Pane(pane)->Image();
    return image ? ExtractFileName(image->FileName()) : std::string();
}

}  // namespace

TEST_F(SlideShowFixture, OrderedShowDropsTheCorruptFileAndPausesAfterTheLast) {
    Preferences->SlideShowSet(0).SetOption(spAutoRewind, false);
    OpenShow(folder);
    EXPECT_EQ(show->Count(), 5);  // the sub-folder's picture is not asked for
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp" && show->PlayList().RunState() == prsRunning; }));
    EXPECT_EQ(show->StatusText(0), "Image 1 of 5");
    EXPECT_EQ(host.cdMoves.size(), 1u);
    std::vector<std::string> seen{ShownName()};
    for (int i = 0; i < 6 && show->PlayList().RunState() == prsRunning; ++i) {
        ASSERT_TRUE(PumpUntil([&] { return show->PlayList().HasPreloaded() || show->PlayList().RunState() != prsRunning; }));
        if (show->PlayList().RunState() != prsRunning) break;
        ASSERT_TRUE(FireShowTimer());
        seen.push_back(ShownName());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"p1.bmp", "p2.bmp", "p4.bmp", "p5.bmp"}));
    EXPECT_EQ(show->Count(), 4);
    EXPECT_EQ(show->PlayList().ShuffledList().size(), 4u);
    EXPECT_EQ(show->StatusText(0), "Image 4 of 4");
    EXPECT_EQ(show->StatusText(2), "At end of slideshow");
    EXPECT_TRUE(show->btnPause->Down());
}

TEST_F(SlideShowFixture, GridLayoutFillsItsPanesAndDigitsLockByTheirKeypadPlace) {
    Preferences->SlideShowSet(0).SetPaneLayout(2);  // "2 x 2"
    OpenShow(folder);
    EXPECT_EQ(show->Layout(), 2);
    ASSERT_TRUE(PumpUntil([&] { return !PaneFile(show, 3).empty(); }));
    EXPECT_EQ(PaneFile(show, 0), "p1.bmp");
    EXPECT_EQ(PaneFile(show, 1), "p2.bmp");
    EXPECT_EQ(PaneFile(show, 2), "p4.bmp");
    EXPECT_EQ(PaneFile(show, 3), "p5.bmp");
    for (int i = 4; i < 9; ++i) EXPECT_FALSE(show->Pane(i)->Visible()) << i;
    const RECT canvas = show->pnlCanvas->ClientRect();
    EXPECT_EQ(show->Pane(3)->Left(), canvas.right / 2);
    EXPECT_EQ(show->Pane(3)->Top(), canvas.bottom / 2);
    EXPECT_FALSE(show->DeleteEnabled());

    WORD key = '4';
    show->HandleKey(key, 0);
    EXPECT_EQ(show->LockMask(), 0x1F0 | 0x4);  // panes outside the layout count as locked
    key = '1';
    show->HandleKey(key, 0);
    EXPECT_EQ(show->LockMask(), 0x1F0 | 0x4);
    key = VK_NUMPAD5;
    show->HandleKey(key, 0);
    EXPECT_EQ(show->LockMask(), 0x1F0 | 0x4 | 0x8);

    // Unlocking one pane while every pane is locked shows the next image there at once.
    show->LockAllPanes();
    EXPECT_EQ(show->LockMask(), 0x1FF);
    ASSERT_TRUE(PumpUntil([&] { return show->PlayList().HasPreloaded(); }));
    const std::string next = show->PlayList().PreloadedName();
    key = '8';
    show->HandleKey(key, 0);
    EXPECT_EQ(PaneFile(show, 1), ExtractFileName(next));
}

TEST_F(SlideShowFixture, PauseStepAndZoomKeys) {
    Preferences->SlideShowSet(0).SetOption(spAutoRewind, true);
    OpenShow(folder, false);
    // Opened paused and not paused by the caller: the first image still comes on screen (a bare
    // pause would leave the one pane empty).
    show->SetStartPaused(true);
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp" && show->PlayList().RunState() == prsPaused; }));
    ASSERT_TRUE(PumpUntil([&] { return show->PlayList().HasPreloaded(); }));
    WORD key = VK_PAUSE;
    show->HandleKey(key, 0);
    EXPECT_EQ(show->PlayList().RunState(), prsRunning);
    EXPECT_EQ(ShownName(), "p2.bmp");  // resuming shows the image that is ready at once
    show->HandleKey(key = VK_PAUSE, 0);
    EXPECT_EQ(show->PlayList().RunState(), prsPaused);
    ASSERT_TRUE(PumpUntil([&] { return show->PlayList().HasPreloaded(); }));
    show->HandleKey(key = VK_NEXT, 0);
    EXPECT_EQ(ShownName(), "p4.bmp");  // past the corrupt one
    EXPECT_EQ(show->PlayList().RunState(), prsPaused);  // a single step ends paused
    show->HandleKey(key = VK_PRIOR, 0);
    EXPECT_EQ(key, 0);
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p2.bmp"; }));

    const long double zoom = show->Pane(0)->Zoom();
    show->HandleKey(key = VK_ADD, 0);
    EXPECT_NEAR(double(show->Pane(0)->Zoom()), double(zoom) + 0.1, 1e-9);
    for (int i = 0; i < 400; ++i) show->HandleKey(key = VK_SUBTRACT, ssCtrl);
    EXPECT_GT(show->Pane(0)->Zoom(), 0);
    const long double small = show->Pane(0)->Zoom();
    show->HandleKey(key = VK_SUBTRACT, ssAlt);  // no step with other modifiers
    EXPECT_EQ(show->Pane(0)->Zoom(), small);
}

// Both lists lose the file: they always hold the same paths, and the show's checks for an empty
// list look at the ordered one (a shuffled show would otherwise run on over an empty list).
TEST_F(SlideShowFixture, DeleteRemovesOnlyTheImageOnScreenFromDiskAndBothLists) {
    OpenShow(folder, false);
    show->SetStartPaused(true);
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    // p2 is preloaded and unseen: only p1 may go.
    ASSERT_TRUE(PumpUntil([&] { return show->PlayList().HasPreloaded(); }));
    show->DeleteShownImage();
    ASSERT_EQ(host.deleted.size(), 1u);
    EXPECT_EQ(ExtractFileName(host.deleted[0]), "p1.bmp");
    EXPECT_EQ(GetFileAttributesW(Utf8ToWide(folder + "\\p1.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(show->PlayList().Ordered().size(), 4u);
    EXPECT_EQ(show->PlayList().ShuffledList().size(), 4u);
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p2.bmp"; }));
    EXPECT_EQ(GetFileAttributesW(Utf8ToWide(folder + "\\p2.bmp").c_str()) != INVALID_FILE_ATTRIBUTES, true);

    // Refused by the main window: nothing changes.
    host.allowDelete = false;
    const size_t before = show->PlayList().Ordered().size();
    show->DeleteShownImage();
    EXPECT_EQ(show->PlayList().Ordered().size(), before);
    EXPECT_EQ(ShownName(), "p2.bmp");

    // Only the single-pane layout deletes.
    show->ChangeLayout(1);
    EXPECT_FALSE(show->DeleteEnabled());
}

TEST_F(SlideShowFixture, ClosingWhileThePanesFillEndsAfterTheFillStops) {
    Preferences->SlideShowSet(0).SetPaneLayout(4);
    OpenShow(folder);
    // The close arrives while the fill waits for images, inside its own message pump.
    PostMessageW(show->Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return host.destroyed == 1; }));
    show = nullptr;
    EXPECT_EQ(frmSlideShow, nullptr);
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(host.requester, nullptr);
    EXPECT_EQ(host.cdMoves.size(), 2u);
    EXPECT_EQ(host.cdMoves.back(), nullptr);
    EXPECT_TRUE(host.exceptions.empty());
    EXPECT_TRUE(BarrierExceptions().empty());
}

TEST_F(SlideShowFixture, ViewOneStartsAtTheFilePausedAndClosingSelectsIt) {
    OpenShow(folder, false);
    show->SetStartFile(folder + "\\P4.BMP");
    show->SetViewOne(true);
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p4.bmp"; }));
    ASSERT_TRUE(PumpUntil([&] { return show->PlayList().RunState() == prsPaused; }));
    EXPECT_TRUE(show->btnPause->Down());
    WORD key = VK_ESCAPE;
    show->Close();
    ASSERT_TRUE(PumpUntil([&] { return host.destroyed == 1; }));
    show = nullptr;
    (void)key;
    EXPECT_EQ(host.selected, (std::vector<std::string>{"p4.bmp"}));
}

TEST_F(SlideShowFixture, EveryFileBadEndsTheShowWithItsMessage) {
    OpenShow(folder, false);
    show->ClearPlayList();
    show->AddImage(folder + "\\p3-broken.jpg");
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return host.destroyed == 1; }));
    show = nullptr;
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_EQ(Boxes().shown.back().text, "There are no more pictures in the slideshow. Exiting.");
}

TEST_F(SlideShowFixture, ExitApplicationButtonAsksTheProgramToEnd) {
    OpenShow(folder);
    show->SetExitAppVisible(true);
    show->EscapePressed();
    EXPECT_EQ(host.leaveRequests, 1);
    EXPECT_NE(frmSlideShow, nullptr);  // the main window closes it
}

TEST_F(SlideShowFixture, FillingGivesUpWhenNoImageCanCome) {
    Preferences->SlideShowSet(0).SetPaneLayout(4);
    OpenShow(folder);
    TTaskForm* tasks = host.tasks;
    host.tasks = nullptr;  // the program is going: no task window any more
    EXPECT_TRUE(PumpUntil([&] { return show->Closing(); }, 20000));
    host.tasks = tasks;
}

TEST_F(SlideShowFixture, OrderComesFromTheDefaultSetWhenTheWindowIsMade) {
    // Set 5 asks for shuffling, the default set does not: the window made now plays in order,
    // while set 5's other values apply.
    Preferences->SlideShowSet(5).SetImageSequencing(1);
    Preferences->SlideShowSet(5).SetPaneLayout(3);
    Preferences->SlideShowSet(5).SetDelay(150000);  // between two steps of the delay bar
    show = new TfrmSlideShow(Application, host);
    show->SelectSettings(5);
    EXPECT_FALSE(show->PlayList().Shuffled());
    EXPECT_EQ(show->Layout(), 3);
    EXPECT_EQ(show->Timer1->Interval(), 150000u);  // the delay bar cuts it at the first show
    delete show;
    show = nullptr;
    // And the other way round; a show that opens paused never shuffles.
    Preferences->SlideShowSet(0).SetImageSequencing(1);
    show = new TfrmSlideShow(Application, host);
    show->SelectSettings(5);
    EXPECT_TRUE(show->PlayList().Shuffled());
    show->SetStartPaused(true);
    EXPECT_FALSE(show->PlayList().Shuffled());
}

// A picture far longer one way than the pane fits to less than a pixel the other way: the show
// goes through it without an error, and zooming or original size brings it on screen.
TEST_F(SlideShowFixture, ThinPicturesPassWithoutAnError) {
    const std::string thin = folder + "\\sub";
    PutBytes(thin + "\\t1.bmp", SolidBmp(6000, 1, RGB(255, 0, 0)));
    PutBytes(thin + "\\t2.bmp", SolidBmp(1, 5000, RGB(0, 255, 0)));
    PutBytes(thin + "\\t3.bmp", SolidBmp(5000, 2, RGB(0, 0, 255)));
    Preferences->SlideShowSet(0).SetOption(spAutoRewind, false);
    Preferences->SlideShowSet(0).SetImageScaling(isFit);
    OpenShow(thin, false);
    show->SetStartPaused(true);
    show->Show();
    for (const char* name : {"s1.bmp", "t1.bmp", "t2.bmp", "t3.bmp"}) {
        ASSERT_TRUE(PumpUntil([&] { return ShownName() == name; })) << name;
        ASSERT_NE(show->Pane(0)->Image(), nullptr) << name;
        WORD key = VK_ADD;
        show->HandleKey(key, 0);
        EXPECT_FALSE(show->Pane(0)->Layout().dest.Empty()) << name << " zoomed";
        key = VK_LEFT;
        show->HandleKey(key, 0);
        show->SetDisplayStyle(isFit);
        if (std::string(name) == "t3.bmp") break;
        ASSERT_TRUE(PumpUntil([&] { return show->PlayList().HasPreloaded(); })) << name;
        show->HandleKey(key = VK_NEXT, 0);
    }
    EXPECT_TRUE(host.exceptions.empty());
    EXPECT_TRUE(Boxes().shown.empty());
}

// Stepping faster than the pictures load, back and forth: the show settles on one picture, the
// status bar names the one the pane shows, and nothing is reported.
TEST_F(SlideShowFixture, QuickStepsBothWaysSettleOnThePictureTheStatusNames) {
    Preferences->SlideShowSet(0).SetOption(spAutoRewind, false);
    OpenShow(folder, false);
    show->SetStartPaused(true);
    show->Show();
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    const WORD keys[] = {VK_NEXT, VK_NEXT, VK_NEXT, VK_PRIOR, VK_NEXT, VK_PRIOR, VK_PRIOR, VK_PRIOR, VK_NEXT,
                         VK_NEXT, VK_PRIOR, VK_NEXT, VK_NEXT, VK_NEXT, VK_NEXT, VK_NEXT, VK_PRIOR};
    for (WORD k : keys) {
        WORD key = k;
        show->HandleKey(key, 0);
        Application->ProcessMessages();
    }
    ASSERT_TRUE(PumpUntil([&] { return !show->PlayList().ShowPending() && !show->PlayList().Loading(); }));
    EXPECT_EQ(PaneFile(show, 0), ShownName());
    EXPECT_EQ(show->PlayList().RunState(), prsPaused);
    EXPECT_TRUE(host.exceptions.empty());
    EXPECT_TRUE(BarrierExceptions().empty());
    EXPECT_TRUE(Boxes().shown.empty());
}

// A show still open when the program ends is freed without closing (the main window closed
// another way): it gives the main window's CD controls back all the same, which it would
// otherwise free with itself while the main window still holds them.
TEST_F(SlideShowFixture, AShowFreedWithoutClosingGivesTheCDControlsBack) {
    OpenShow(folder);
    ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
    ASSERT_EQ(host.cdMoves, (std::vector<TWinControl*>{show->tbCD}));
    delete show;
    show = nullptr;
    EXPECT_EQ(host.cdMoves.size(), 2u);
    EXPECT_EQ(host.cdMoves.back(), nullptr);
}
