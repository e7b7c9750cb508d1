// The main window's CD toolbar over the machine's own CD device, and Send for the selected files.
#include <gtest/gtest.h>

#include "App/HelpService.h"
#include "App/SettingRoutines.h"
#include "BrowserFixture.h"
#include "Components/LEDDisp.h"
#include "Components/TBToolbar.h"
#include "Engine/Preferences.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Show/CDToolbar.h"
#include "Show/FakeCDDevice.h"
#include "Show/MailForm.h"
#include "support/TestSupport.h"

namespace {

// Runs against whatever CD device the machine offers; SetUp opens the main window and fails the
// test at once unless WaitChainIdle reports success, so every test starts on a loaded window.
class BrowserCDMailTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        OpenBrowser();
        ASSERT_TRUE(WaitChainIdle());
    }
};

// The window over a scripted drive holding three audio tracks.
class BrowserCDDiscTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        // The disc holds three audio tracks as {start, length} in milliseconds, as the read-outs
        // below show, each starting where the one before ends (2000 + 60000 = 62000, 62000 + 90000
        // = 152000); 272000 is the whole disc.
        dev.disc = {true, {{2000, 60000}, {62000, 90000}, {152000, 120000}}, 272000};
        // Every device the toolbar asks for is a fake built over dev, so the tests read the
        // drive's mode and position from dev and move the head by writing dev.position.
        SetCDDeviceMaker([this] { return std::make_unique<TFakeCDDevice>(dev); });
        OpenBrowser();
        ASSERT_TRUE(WaitChainIdle());
    }
    // The base TearDown closes the window while the maker is still set; the maker is cleared
    // afterwards so later fixtures go back to the machine's own device.
    void TearDown() override {
        BrowserFixture::TearDown();
        SetCDDeviceMaker(nullptr);
    }
    // State shared between the test and the fake device: the disc, mode, position, whether it is
    // open, the drive it opened and the calls made on it.
    TFakeCDDevice::Shared dev;
};

}  // namespace

// Under Wine there is no CD drive: no device is found, no disc shows and only Eject is on.
TEST_F(BrowserCDMailTest, WithoutADriveOnlyEjectIsEnabled) {
    TCDToolbar* cd = B().CDToolbar();
    ASSERT_NE(cd, nullptr);
    TCDPlayer& player = cd->Player();
    // The checks below hold only with no drive found, so a machine with a drive skips the test
    // instead of failing it.
    if (!player.Drive().empty()) GTEST_SKIP() << "this machine has a CD drive " << player.Drive();
    EXPECT_EQ(player.State(), cdsNoDisc);
    EXPECT_TRUE(Bars().btnCDEject->Enabled());
    // Every transport button stays off while no disc is known.
    for (TToolbarButton* b : {Bars().btnCDPlay, Bars().btnCDPause, Bars().btnCDStop, Bars().btnCDPreviousTrack, Bars().btnCDRewind,
                              Bars().btnCDFastForward, Bars().btnCDNextTrack})
        EXPECT_FALSE(b->Enabled()) << b->Name();
    EXPECT_EQ(Bars().tbCD->Caption(), "Compact Disk Player");
    EXPECT_FALSE(Panes().Track->Enabled());
    EXPECT_FALSE(cd->mnuTracks->Enabled());
    EXPECT_FALSE(cd->mnuTimerDisplay->Enabled());
    EXPECT_FALSE(cd->mnuRepeatTrack->Enabled());
    // The drive list still holds 24 entries even though no drive was found.
    EXPECT_EQ(cd->mnuPointToDrive->Count(), 24);
    // The ticker keeps the state as it is.
    ASSERT_NE(Panes().Ticker->TimerId(), 0u);
    // Firing the ticker's timer by id runs one tick in place, without waiting on the message loop.
    timers.Fire(Panes().Ticker->TimerId());
    EXPECT_EQ(player.State(), cdsNoDisc);
    // Ejecting finds no player to close the door of and says so; the state stays.
    Boxes().shown.clear();
    Bars().btnCDEject->Click();
    EXPECT_EQ(player.State(), cdsNoDisc);
    // Boxes from before were dropped, so only Eject's are seen; the loop also passes when Eject
    // raised none, it checks only the text of any that was raised.
    for (const TMessageBoxRequest& box : Boxes().shown)
        EXPECT_EQ(box.text, "Cannot access the CD player. Is there another CD player open?");
}

TEST_F(BrowserCDMailTest, ShowItemsSetTheButtonHeightsAndTheSeparator) {
    TCDToolbar* cd = B().CDToolbar();
    // Both parts are shown first so the checks start from a known state: with the timer shown the
    // buttons are 39 pixels high and the separator is visible.
    cd->ShowCDTimer(true);
    cd->ShowCDControls(true);
    EXPECT_TRUE(Bars().tbCDSeperator->Visible());
    EXPECT_EQ(Bars().btnCDPlay->Height(), 39);
    // Show Timer toggles: one click hides the timer panel and the separator and shrinks the
    // buttons to 22 pixels.
    cd->mnuShowTimer->Click();
    EXPECT_FALSE(Panes().pnlCDTime->Visible());
    EXPECT_FALSE(Bars().tbCDSeperator->Visible());
    EXPECT_EQ(Bars().btnCDEject->Height(), 22);
    // Show Controls toggles too: the first click hides the buttons, the second brings them back.
    cd->mnuShowControls->Click();
    EXPECT_FALSE(Bars().btnCDPlay->Visible());
    cd->mnuShowControls->Click();
    // Turning the timer back on restores the separator as at the start.
    cd->mnuShowTimer->Click();
    EXPECT_TRUE(Bars().btnCDNextTrack->Visible());
    EXPECT_TRUE(Bars().tbCDSeperator->Visible());
}

TEST_F(BrowserCDMailTest, SendAttachesTheSelectedFilesButNoFolder) {
    const TBrowseFolders& f = BrowseFolders();
    // Two images and the sub folder are selected; only the two image paths may come back as
    // attachments.
    const std::string first = f.images[0].name, second = f.images[1].name;
    for (const std::string& caption : {first, second, std::string("sub")}) {
        TListItem* item = Item(caption);
        ASSERT_NE(item, nullptr) << caption;
        item->SetSelected(true);
    }
    std::vector<std::string> attached;
    bool asked = false;
    // The hook answers only the mail composer: it records the attachment paths, presses the
    // composer's Help and returns Cancel so nothing is sent; any other form gets std::nullopt.
    TModalService previous = SetModalService([&](TForm& form) -> std::optional<int> {
        auto* mail = dynamic_cast<TfrmMail*>(&form);
        if (!mail) return std::nullopt;
        asked = true;
        attached = mail->AttachmentPaths();
        mail->btnHelp->Click();
        return mrCancel;
    });
    std::vector<int> topics;
    // Help topics are recorded instead of opening help.
    THelpService oldHelp = SetHelpService([&](int topic) { topics.push_back(topic); });
    Bars().btnSend->Click();
    // Both hooks are put back before the first ASSERT, since a failing ASSERT returns from the
    // test and would leave them installed.
    SetHelpService(oldHelp);
    SetModalService(previous);
    ASSERT_TRUE(asked);
    // The composer's Help reaches the help service through the main window.
    EXPECT_EQ(topics, std::vector<int>{44});
    std::vector<std::string> lowered;
    // Paths are compared lower-cased and sorted, so neither case nor attachment order matters.
    for (const std::string& p : attached) lowered.push_back(Lower(p));
    std::sort(lowered.begin(), lowered.end());
    // Each expected path is the pictures folder, a backslash and the file name.
    std::vector<std::string> expected{Lower(f.pics + "\\" + first), Lower(f.pics + "\\" + second)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lowered, expected);
}

// Pictures to look at: the CD toolbar with its read-outs, the composer's two pages.
TEST_F(BrowserCDMailTest, Screenshots) {
    B().CDToolbar()->ShowCDTimer(true);
    B().CDToolbar()->ShowCDControls(true);
    // Pump lets the window paint before its bitmap is taken.
    Pump();
    EXPECT_TRUE(SaveWindowBitmap(B().Handle(), "browser-cd.bmp"));
    // CutOffControls must return an empty list for every picture taken.
    EXPECT_EQ(CutOffControls(B().Handle()), std::vector<std::string>{});
    // A composer with no owner, filled by hand on the stack; it is destroyed at the end of the
    // test.
    TfrmMail mail(nullptr);
    const TBrowseFolders& f = BrowseFolders();
    mail.AddAttachment(f.pics + "\\" + f.images[0].name);
    mail.AddAttachment(f.pics + "\\" + f.images[1].name);
    mail.txtRecipient->SetText("bob@example.org");
    mail.rtfMessage->SetText("Hello Bob,\r\n\r\nthe pictures of Sunday.\r\n");
    mail.Show();
    Pump();
    EXPECT_TRUE(SaveWindowBitmap(mail.Handle(), "mail-form.bmp"));
    EXPECT_EQ(CutOffControls(mail.Handle()), std::vector<std::string>{});
    // Each page is made active and painted before its own bitmap.
    mail.pcMail->SetActivePage(mail.tsSetup);
    Pump();
    EXPECT_TRUE(SaveWindowBitmap(mail.Handle(), "mail-setup.bmp"));
    EXPECT_EQ(CutOffControls(mail.Handle()), std::vector<std::string>{});
    mail.pcMail->SetActivePage(mail.tsInformation);
    Pump();
    EXPECT_TRUE(SaveWindowBitmap(mail.Handle(), "mail-information.bmp"));
    EXPECT_EQ(CutOffControls(mail.Handle()), std::vector<std::string>{});
}

TEST_F(BrowserCDDiscTest, TheToolbarPlaysTheDisc) {
    TCDToolbar* cd = B().CDToolbar();
    TCDPlayer& player = cd->Player();
    // Stopped: Play on, Pause off, the track read-out 03 for the three tracks and the time 04.32,
    // which is 272000 ms as minutes and seconds.
    EXPECT_EQ(player.State(), cdsStopped);
    EXPECT_TRUE(Bars().btnCDPlay->Enabled());
    EXPECT_FALSE(Bars().btnCDPause->Enabled());
    EXPECT_TRUE(Panes().Track->Enabled());
    EXPECT_EQ(Panes().Track->Display(), "03");
    EXPECT_EQ(Panes().TimeDisp->Display(), "04.32");
    ASSERT_EQ(cd->mnuTracks->Count(), 3);
    // Items(1) is track 2, 90000 ms long, so 01:30.
    EXPECT_EQ(cd->mnuTracks->Items(1)->Caption(), "2: 01:30");
    EXPECT_TRUE(cd->mnuTracks->Enabled());

    // Play starts the device and holds the Play button down.
    Bars().btnCDPlay->Click();
    EXPECT_EQ(dev.mode, TCDMode::Playing);
    EXPECT_TRUE(Bars().btnCDPlay->Down());
    EXPECT_TRUE(Bars().btnCDPause->Enabled());
    EXPECT_TRUE(Bars().btnCDNextTrack->Enabled());
    // Position 65500 lies in track 2 (62000 to 152000), 3500 ms in, so one tick shows 00.03; while
    // playing the ticker runs every 200 ms.
    dev.position = 65500;
    timers.Fire(Panes().Ticker->TimerId());
    EXPECT_EQ(Panes().Ticker->Interval(), 200u);
    EXPECT_EQ(Panes().Track->Display(), "02");
    EXPECT_EQ(Panes().TimeDisp->Display(), "00.03");
    // The caption joins the track and elapsed time, and the time panel's hint copies it.
    EXPECT_EQ(Bars().tbCD->Caption(), "Track:02  Track Elapsed: 00.03");
    EXPECT_EQ(Panes().pnlCDTime->Hint(), Bars().tbCD->Caption());
    // Mode 3 shows what is left of the disc: 272000 - 65500 = 206500 ms, so 03.26; the read-out's
    // Tag keeps the mode number.
    cd->mnuDisplayModes[3]->Click();
    EXPECT_EQ(Panes().TimeDisp->Display(), "03.26");
    EXPECT_EQ(Panes().TimeDisp->Tag(), 3);
    // Opening the Timer Display menu ticks the mode in use.
    cd->mnuTimerDisplay->Click();
    EXPECT_TRUE(cd->mnuDisplayModes[3]->Checked());

    // Picking track 3 from the menu seeks to its start, 152000, and keeps playing.
    cd->mnuTracks->Items(2)->Click();
    EXPECT_EQ(dev.position, 152000);
    EXPECT_EQ(dev.mode, TCDMode::Playing);
    // Pause holds its own button down and releases Play.
    Bars().btnCDPause->Click();
    EXPECT_TRUE(Bars().btnCDPause->Down());
    EXPECT_FALSE(Bars().btnCDPlay->Down());
    // Opening the Controls menu sets its items' states: with the disc paused, items 3 and 4 are
    // off and the other four on.
    cd->mnuControls->Click();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cd->mnuControlItems[i]->Enabled(), i != 3 && i != 4) << i;
    Bars().btnCDStop->Click();  // a paused disc does not stop
    EXPECT_EQ(dev.mode, TCDMode::Paused);
    // Play first, so Stop acts on a playing disc.
    Bars().btnCDPlay->Click();
    Bars().btnCDStop->Click();
    EXPECT_EQ(dev.mode, TCDMode::Stopped);
    EXPECT_FALSE(Bars().btnCDStop->Enabled());

    // Held Fast Forward: the move timer runs, faster at each tick, the ticker rests meanwhile.
    Bars().btnCDPlay->Click();
    // Pressing Fast Forward pauses the device, starts the move timer at 500 ms and stops the
    // ticker.
    Bars().btnCDFastForward->OnMouseDown(Bars().btnCDFastForward, TMouseButton::mbLeft, 0, 1, 1);
    EXPECT_TRUE(Panes().MoveTimer->Enabled());
    EXPECT_EQ(Panes().MoveTimer->Interval(), 500u);
    EXPECT_FALSE(Panes().Ticker->Enabled());
    EXPECT_EQ(dev.mode, TCDMode::Paused);
    const int before = dev.position;
    // Each move tick skips 1000 ms ahead and shortens the interval, here from 500 to 280.
    timers.Fire(Panes().MoveTimer->TimerId());
    EXPECT_EQ(Panes().MoveTimer->Interval(), 280u);
    EXPECT_EQ(dev.position, before + 1000);
    // Releasing the button stops the move timer, restarts the ticker and resumes play.
    Bars().btnCDFastForward->OnMouseUp(Bars().btnCDFastForward, TMouseButton::mbLeft, 0, 1, 1);
    EXPECT_FALSE(Panes().MoveTimer->Enabled());
    EXPECT_TRUE(Panes().Ticker->Enabled());
    EXPECT_EQ(dev.mode, TCDMode::Playing);

    // Eject: no disc, only Eject on; the read-outs go dark.
    Bars().btnCDEject->Click();
    EXPECT_EQ(dev.mode, TCDMode::Open);
    EXPECT_FALSE(Bars().btnCDPlay->Enabled());
    EXPECT_TRUE(Bars().btnCDEject->Enabled());
    EXPECT_FALSE(Panes().Track->Enabled());
    EXPECT_EQ(cd->mnuTracks->Count(), 0);
    EXPECT_EQ(Bars().tbCD->Caption(), "Compact Disk Player");
}

namespace {

// The window over a scripted drive holding a disc, shown without a turn of the message loop.
class BrowserCDStartTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        dev.disc = {true, {{2000, 60000}, {62000, 90000}}, 152000};
        SetCDDeviceMaker([this] { return std::make_unique<TFakeCDDevice>(dev); });
    }
    void TearDown() override {
        BrowserFixture::TearDown();
        SetCDDeviceMaker(nullptr);
    }
    // Builds and shows the window itself instead of OpenBrowser, with no Pump, so no paint has
    // been handled yet; gpConfirmExit is turned off so closing asks nothing.
    void ShowWithoutPumping() {
        Preferences->General().SetOption(gpConfirmExit, false);
        // Kept in the fixture's browser member, which the accessors used below read.
        browser = new TfrmBrowser(Application);
        browser->SetEnabled(true);
        browser->Show();
    }
    TFakeCDDevice::Shared dev;
};

}  // namespace

// The drive is looked for once the window has been drawn: until then the toolbar has the look of
// no disc, and the device stays closed.
TEST_F(BrowserCDStartTest, TheDiscIsLookedForAfterTheFirstPaint) {
    // The stored drive E: is the one the player must open later.
    WriteSetting(Setting::CDDrive, std::string("E:"));
    ShowWithoutPumping();
    // Shown but not painted: the device has had no call, and the toolbar looks as with no disc.
    EXPECT_TRUE(dev.calls.empty());
    EXPECT_EQ(Bars().tbCD->Caption(), "Compact Disk Player");
    EXPECT_FALSE(Bars().btnCDPlay->Enabled());
    EXPECT_TRUE(Bars().btnCDEject->Enabled());
    EXPECT_FALSE(Panes().Track->Enabled());
    // Pumping lets the first paint happen, after which the device is opened on the stored drive
    // and the controls come on.
    ASSERT_TRUE(PumpUntil([&] { return dev.open; }));
    EXPECT_EQ(dev.openedDrive, "E:");
    EXPECT_TRUE(Bars().btnCDPlay->Enabled());
    EXPECT_TRUE(Panes().Track->Enabled());
}

// The stored drive and read-out survive a window that closes before its player started or that
// never showed.
TEST_F(BrowserCDStartTest, TheStoredDriveSurvivesAnEarlyClose) {
    struct TCase {
        const char* name;
        bool show, pump;
    };
    // Three ways to end: created and never shown, shown and deleted before any pump, and deleted
    // after the player opened the device.
    for (const TCase& c : {TCase{"never shown", false, false}, TCase{"closed before the first paint", true, false},
                           TCase{"player started", true, true}}) {
        SCOPED_TRACE(c.name);
        // The settings are written again in each case so no case starts from another's leftovers.
        WriteSetting(Setting::CDDrive, std::string("E:"));
        WriteSetting(Setting::CDTimerDisplay, 2);
        if (c.show) {
            ShowWithoutPumping();
        } else {
            browser = new TfrmBrowser(Application);
        }
        if (c.pump) ASSERT_TRUE(PumpUntil([&] { return dev.open; }));
        // The window is deleted by hand and the pointer cleared so the fixture no longer holds it.
        browser->Hide();
        delete browser;
        browser = nullptr;
        // Pump handles any message left after the window goes, before the settings are read back.
        Pump();
        // Neither the drive nor timer display mode 2 may be overwritten by the close.
        EXPECT_EQ(ReadSetting(Setting::CDDrive), "E:");
        EXPECT_EQ(ReadSetting(Setting::CDTimerDisplay), 2);
    }
}
