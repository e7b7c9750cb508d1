// The CD player's state machine over a scripted device.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "FakeCDDevice.h"

namespace {

// Three audio tracks: 1 at 2 s for 60 s, 2 at 62 s for 90 s, 3 at 152 s for 120 s.
TFakeDisc ThreeTracks() { return {true, {{2000, 60000}, {62000, 90000}, {152000, 120000}}, 272000}; }

class CDPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        dev.disc = ThreeTracks();
        player = std::make_unique<TCDPlayer>(std::make_unique<TFakeCDDevice>(dev), view);
        player->SetDriveTypeProbe([this](const std::string& root) { return root == cdRoot ? DRIVE_CDROM : DRIVE_FIXED; });
        player->FindDrive();
        player->Open();
    }
    void PlayAt(int position) {
        dev.position = position;
        dev.mode = TCDMode::Playing;
    }

    std::string cdRoot = "E:\\";
    TFakeCDDevice::Shared dev;
    TRecordingCDView view;
    std::unique_ptr<TCDPlayer> player;
};

const TCDButtons kOff{false, false, false, false, false, false, true};
const TCDButtons kPlaying{true, true, true, false, true, true, true};
const TCDButtons kStopped{true, false, false, false, false, false, true};
const TCDButtons kPaused{true, false, true, true, true, false, true};

}  // namespace

TEST_F(CDPlayerTest, OpeningReadsTheDiscAndShowsItStopped) {
    EXPECT_EQ(player->Drive(), "E:");
    EXPECT_EQ(dev.openedDrive, "E:");
    EXPECT_EQ(player->State(), cdsStopped);
    EXPECT_EQ(view.buttons, kStopped);
    EXPECT_TRUE(view.discPresent);
    EXPECT_EQ(view.tracks, (std::vector<std::string>{"1: 01:00", "2: 01:30", "3: 02:00"}));
    EXPECT_EQ(view.track, "03");
    EXPECT_EQ(view.time, "04.32");
    EXPECT_EQ(view.caption, "Track:03  Track Elapsed: 04.32");
    EXPECT_EQ(view.hint, view.caption);
    EXPECT_EQ(player->CurrentTrack(), 1);
    EXPECT_EQ(player->RepeatMode(), 2);
}

// One row: a step, then the state, the buttons, the track and the device's mode and position.
TEST_F(CDPlayerTest, CommandsAsATable) {
    struct Row {
        const char* what;
        std::function<void()> step;
        uint8_t state;
        TCDButtons buttons;
        int track;
        TCDMode mode;
        int position;  // -1: not checked
    };
    const Row rows[] = {
        {"play", [&] { player->Play(); }, cdsPlaying, kPlaying, 1, TCDMode::Playing, 2000},
        {"ten seconds on", [&] { dev.position = 12000; player->Tick(); }, cdsPlaying, kPlaying, 1, TCDMode::Playing, 12000},
        {"pause", [&] { player->Pause(); }, cdsPaused, kPaused, 1, TCDMode::Paused, 12000},
        {"paused tick", [&] { player->Tick(); }, cdsPaused, kPaused, 1, TCDMode::Paused, 12000},
        {"stop while paused does nothing", [&] { player->Stop(); }, cdsPaused, kPaused, 1, TCDMode::Paused, 12000},
        {"play goes on where it paused", [&] { player->Play(); }, cdsPlaying, kPlaying, 1, TCDMode::Playing, 12000},
        {"stop while playing", [&] { player->Stop(); }, cdsStopped, kStopped, 1, TCDMode::Stopped, 12000},
        {"play again starts the track over", [&] { player->Play(); }, cdsPlaying, kPlaying, 1, TCDMode::Playing, 2000},
        {"next track", [&] { player->NextTrack(); }, cdsPlaying, kPlaying, 2, TCDMode::Playing, 62000},
        {"next track", [&] { player->NextTrack(); }, cdsPlaying, kPlaying, 3, TCDMode::Playing, 152000},
        {"no track after the last", [&] { player->NextTrack(); }, cdsPlaying, kPlaying, 3, TCDMode::Playing, 152000},
        {"4 s into track 3 goes to track 2",
         [&] { dev.position = 156000; player->PreviousTrack(); }, cdsPlaying, kPlaying, 2, TCDMode::Playing, 62000},
        {"6 s into track 2 restarts it",
         [&] { dev.position = 68000; player->PreviousTrack(); }, cdsPlaying, kPlaying, 2, TCDMode::Playing, 62000},
        {"previous at the start of track 1 stays",
         [&] { player->ChooseTrack(1); player->PreviousTrack(); }, cdsPlaying, kPlaying, 1, TCDMode::Playing, 2000},
        {"stop", [&] { player->Stop(); }, cdsStopped, kStopped, 1, TCDMode::Stopped, 2000},
        {"stop when stopped does nothing", [&] { player->Stop(); }, cdsStopped, kStopped, 1, TCDMode::Stopped, 2000},
        {"choosing a track while stopped", [&] { player->ChooseTrack(3); }, cdsStopped, kStopped, 3, TCDMode::Stopped,
         152000},
        {"pause while stopped pauses", [&] { player->Pause(); }, cdsPaused, kPaused, 3, TCDMode::Paused, 152000},
        {"eject (the disc is read again first)", [&] { player->Eject(); }, cdsNoDisc, kOff, 1, TCDMode::Open, -1},
        {"play with no disc does nothing", [&] { player->Play(); }, cdsNoDisc, kOff, 1, TCDMode::Open, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.step();
        EXPECT_EQ(player->State(), r.state);
        EXPECT_EQ(view.buttons, r.buttons);
        EXPECT_EQ(player->CurrentTrack(), r.track);
        EXPECT_EQ(dev.mode, r.mode);
        if (r.position >= 0) {
            EXPECT_EQ(dev.position, r.position);
        }
    }
    EXPECT_FALSE(view.discPresent);
    EXPECT_TRUE(view.tracks.empty());
    EXPECT_EQ(view.caption, "Compact Disk Player");
    // Eject again with the door open closes it, telling the window.
    player->Eject();
    EXPECT_EQ(dev.calls.back(), "close door");
    EXPECT_EQ(dev.doorNotify, 0x1234u);
    EXPECT_EQ(dev.opensWhileOpen, 0) << "the device is closed before each reopening";
}

TEST_F(CDPlayerTest, TheEndOfATrackFollowsTheRepeatMode) {
    player->Play();
    // Plain: track 1 ends, track 2 plays on without a seek.
    dev.position = 62000;
    dev.calls.clear();
    player->Tick();
    EXPECT_EQ(player->CurrentTrack(), 2);
    EXPECT_TRUE(dev.calls.empty());
    EXPECT_EQ(player->TrackEnd(), 152000);
    // Repeat Track: the same track starts again.
    player->RepeatTrackClicked();
    EXPECT_EQ(player->RepeatMode(), 1);
    dev.position = 152000;
    player->Tick();
    EXPECT_EQ(dev.position, 62000);
    EXPECT_EQ(dev.mode, TCDMode::Playing);
    // Repeat CD: after the last track, track 1.
    player->RepeatCDClicked();
    EXPECT_EQ(player->RepeatMode(), 3);
    EXPECT_TRUE(view.repeatCD);
    EXPECT_FALSE(view.repeatTrack);
    player->NextTrack();
    dev.position = 272000 - 300;
    player->Tick();
    EXPECT_EQ(dev.position, 2000);
    EXPECT_EQ(dev.mode, TCDMode::Playing);
    // Unchecking it plays to the end of the disc: the last track stops 300 ms early, back on 1.
    player->RepeatCDClicked();
    EXPECT_EQ(player->RepeatMode(), 2);
    player->NextTrack();
    player->NextTrack();
    dev.position = 272000 - 301;
    player->Tick();
    EXPECT_EQ(dev.mode, TCDMode::Playing);
    dev.position = 272000 - 300;
    player->Tick();
    EXPECT_EQ(dev.mode, TCDMode::Stopped);
    EXPECT_EQ(player->CurrentTrack(), 1);
    EXPECT_EQ(player->State(), cdsStopped);
    EXPECT_EQ(view.buttons, kStopped);
    EXPECT_EQ(view.track, "01");
    EXPECT_EQ(view.time, "04.32");
    EXPECT_EQ(player->TrackEnd(), 0) << "computed again when playing starts";
    player->Play();
    EXPECT_EQ(dev.position, 2000);
    EXPECT_EQ(player->TrackEnd(), 62000);
}

TEST_F(CDPlayerTest, ReadoutsFollowTheDisplayModeAndNeverGoNegative) {
    player->Play();
    dev.position = 65500;  // 3.5 s into track 2
    player->Tick();
    const char* expected[] = {"00.03", "01.26", "01.05", "03.26"};
    for (int mode = 0; mode < 4; ++mode) {
        player->SetDisplayMode(mode);
        EXPECT_EQ(view.time, expected[mode]) << mode;
        EXPECT_EQ(view.track, "02");
    }
    EXPECT_EQ(view.caption, "Track:02  CD Remaining: 03.26");
    // Before track 1's start and past the disc's end (a drive that overshoots).
    for (int position : {500, 400000}) {
        dev.position = position;
        player->UpdatePosition();
        EXPECT_GE(player->TrackElapsed(), 0);
        EXPECT_GE(player->TrackRemaining(), 0);
        EXPECT_GE(player->Remaining(), 0);
        EXPECT_GE(player->Position(), 0);
    }
    player->ShowTime(-5, 1);
    EXPECT_EQ(view.time, "00.00");
}

TEST_F(CDPlayerTest, HeldFastForwardSpeedsUpAndStopsAtTheEnd) {
    player->Play();
    player->SeekPressed(true);
    EXPECT_EQ(dev.mode, TCDMode::Paused);
    EXPECT_FALSE(view.tickerOn);
    EXPECT_EQ(view.moveInterval, 500u);
    std::vector<unsigned> intervals{view.moveInterval};
    for (int i = 0; i < 14; ++i) {
        player->MoveTick();
        intervals.push_back(view.moveInterval);
    }
    std::vector<unsigned> expected{500};
    for (unsigned v = 280; v >= 20; v -= 20) expected.push_back(v);
    EXPECT_EQ(intervals, expected);
    EXPECT_EQ(player->SeekStep(), 1000);
    player->MoveTick();
    EXPECT_EQ(player->SeekStep(), 2000);
    player->MoveTick();
    player->MoveTick();
    EXPECT_EQ(player->SeekStep(), 3000);
    for (int i = 0; i < 200; ++i) player->MoveTick();
    EXPECT_EQ(dev.position, 272000) << "held at the disc's length";
    player->SeekReleased();
    EXPECT_FALSE(view.moveOn);
    EXPECT_TRUE(view.tickerOn);
    EXPECT_EQ(dev.mode, TCDMode::Playing);
    // Rewinding stops at 0.
    player->SeekPressed(false);
    for (int i = 0; i < 300; ++i) player->MoveTick();
    EXPECT_EQ(dev.position, 0);
    player->SeekReleased();
}

TEST_F(CDPlayerTest, HeldSeekPausesTheDiscAndPlaysOnOnlyWhenItWasPlaying) {
    player->SeekPressed(true);
    EXPECT_EQ(dev.mode, TCDMode::Paused);
    const int from = dev.position;
    player->MoveTick();
    EXPECT_EQ(dev.position, from + 1000);
    player->SeekReleased();
    EXPECT_EQ(dev.mode, TCDMode::Paused);
    EXPECT_EQ(player->State(), cdsStopped);
    EXPECT_NE(dev.calls.back(), "play");
}

TEST_F(CDPlayerTest, NoDiscDataDiscAndADiscChange) {
    struct Case {
        const char* what;
        TFakeDisc disc;
        uint8_t state;
    } cases[] = {
        {"no disc", {false, {}, 0}, cdsNoDisc},
        {"a data disc", {true, {{0, 500000, false}}, 500000}, cdsNoDisc},
        {"an audio disc after a data track", {true, {{0, 100000, false}, {100000, 60000}}, 160000}, cdsStopped},
        {"the three tracks again", ThreeTracks(), cdsStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dev.disc = c.disc;
        dev.mode = TCDMode::Stopped;
        player->Open();  // the media-change notice
        EXPECT_EQ(player->State(), c.state);
        EXPECT_EQ(view.discPresent, c.state != cdsNoDisc);
        EXPECT_EQ(view.buttons, c.state == cdsNoDisc ? kOff : kStopped);
        EXPECT_EQ(view.tracks.size(), c.state == cdsNoDisc ? 0u : c.disc.tracks.size());
    }
    EXPECT_EQ(dev.opensWhileOpen, 0);
}

TEST_F(CDPlayerTest, ADiscTakenOutWhilePlayingIsSeenByTheTicker) {
    player->Play();
    dev.disc.media = false;
    player->Tick();
    EXPECT_EQ(player->State(), cdsNoDisc);
    EXPECT_EQ(view.buttons, kOff);
    EXPECT_EQ(view.caption, "Compact Disk Player");
}

TEST_F(CDPlayerTest, TickerRunsFasterWhilePlaying) {
    player->Play();
    player->Tick();
    EXPECT_EQ(view.tickerInterval, 200u);
    player->Pause();
    player->Tick();
    EXPECT_EQ(view.tickerInterval, 1000u);
}

TEST_F(CDPlayerTest, DriverThatCallsAPauseStoppedKeepsThePausedState) {
    dev.pauseReportsStopped = true;
    player->Play();
    player->Pause();
    player->Tick();
    EXPECT_EQ(player->State(), cdsPaused);
    player->Play();
    EXPECT_EQ(dev.mode, TCDMode::Playing);
    EXPECT_EQ(dev.position, 2000) << "resumes where it was, no seek";
}

TEST_F(CDPlayerTest, PointToDriveChecksTheDriveAndReopens) {
    player->PointToDrive("C:");
    EXPECT_EQ(view.infos, (std::vector<std::string>{"Drive 'C:' cannot play CD's."}));
    EXPECT_EQ(player->Drive(), "E:");
    cdRoot = "G:\\";
    dev.calls.clear();
    player->PointToDrive("G:");
    EXPECT_EQ(player->Drive(), "G:");
    EXPECT_EQ(dev.openedDrive, "G:");
    EXPECT_EQ(dev.calls.front(), "close");
    EXPECT_EQ(player->State(), cdsStopped);
}

TEST_F(CDPlayerTest, EjectFailureSaysSoAndReopens) {
    dev.failEject = true;
    player->Eject();
    EXPECT_EQ(view.infos, (std::vector<std::string>{"Cannot access the CD player. Is there another CD player open?"}));
    EXPECT_TRUE(dev.open);
}

TEST_F(CDPlayerTest, BossKeyPausesOnlyAPlayingDisc) {
    player->Play();
    player->PauseForBossKey();
    EXPECT_EQ(dev.mode, TCDMode::Paused);
    player->ResumeAfterBossKey();
    EXPECT_EQ(dev.mode, TCDMode::Playing);
    player->Pause();
    player->PauseForBossKey();
    player->ResumeAfterBossKey();
    EXPECT_EQ(dev.mode, TCDMode::Paused);
    EXPECT_EQ(player->State(), cdsPaused);
}

// Without a CD-ROM drive (as under Wine): no device name, no disc, only Eject on.
TEST(CDPlayerNoDrive, FindsNothingAndShowsNoDisc) {
    TFakeCDDevice::Shared dev;
    dev.failOpen = true;
    TRecordingCDView view;
    TCDPlayer player(std::make_unique<TFakeCDDevice>(dev), view);
    player.SetDriveTypeProbe([](const std::string&) { return static_cast<unsigned>(DRIVE_FIXED); });
    player.FindDrive();
    EXPECT_EQ(player.Drive(), "");
    player.Open();
    EXPECT_EQ(player.State(), cdsNoDisc);
    EXPECT_EQ(view.buttons, kOff);
    player.Eject();
    EXPECT_EQ(view.infos.size(), 1u);
    EXPECT_EQ(player.State(), cdsNoDisc);
}

// The real MCI device as far as this machine allows: with no CD drive it reports no disc.
TEST(CDPlayerMci, TheSystemDeviceWithoutADiscGivesNoDiscState) {
    TRecordingCDView view;
    TCDPlayer player(MakeMciCDDevice(), view);
    player.FindDrive();
    if (!player.Drive().empty()) GTEST_SKIP() << "this machine has a CD drive " << player.Drive();
    player.Open();
    EXPECT_EQ(player.State(), cdsNoDisc);
    EXPECT_EQ(view.buttons, kOff);
    EXPECT_FALSE(view.discPresent);
    player.Shutdown();
    EXPECT_FALSE(player.Device().IsOpen());
}
