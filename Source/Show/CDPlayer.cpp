#include "Show/CDPlayer.h"

#include <windows.h>

#include <algorithm>

#include "Platform/SysUtils.h"

namespace {

constexpr unsigned kPlayingTick = 200, kIdleTick = 1000;
constexpr int kRestartWithin = 5000;  // Previous Track goes back a track this early into one

std::string TwoDigits(int v) {
    std::string s = std::to_string(std::max(v, 0));
    return s.size() < 2 ? "0" + s : s;
}

std::string MinutesSeconds(int ms) {
    const int seconds = std::max(ms, 0) / 1000;
    return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

}  // namespace

TCDPlayer::TCDPlayer(std::unique_ptr<ICDDevice> device, ICDPlayerView& view)
    : device_(std::move(device)), view_(view) {
    driveType_ = [](const std::string& root) { return static_cast<unsigned>(GetDriveTypeW(Utf8ToWide(root).c_str())); };
}

TCDPlayer::~TCDPlayer() = default;

const char* TCDPlayer::DisplayModeName(int mode) {
    static const char* kNames[] = {"Track Elapsed", "Track Remaining", "CD Elapsed", "CD Remaining"};
    return kNames[mode >= 0 && mode <= 3 ? mode : 0];
}

// ---- routines ----------------------------------------------------------------------------

void TCDPlayer::FindDrive() {
    view_.ShowCaption("CD Player", false);
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        if (driveType_(std::string(1, letter) + ":\\") == DRIVE_CDROM) {
            drive_ = std::string(1, letter) + ":";
            break;
        }
    }
    NoDisc();
    state_ = cdsInitial;
    displayMode_ = 0;
    repeatMode_ = 2;
    repeatTrack_ = repeatCD_ = false;
    view_.ShowRepeat(false, false);
}

void TCDPlayer::Open() {
    // Whatever was open goes first: a media change or an eject opens the device again.
    device_->Close();
    try {
        device_->Open(drive_);
    } catch (const ECDError&) {
    }
    state_ = GetState();
    if (HasDisc())
        CheckDisc();
    else
        NoDisc();
    UpdateButtons();
    if (playOnOpen_ && HasDisc()) Play();
}

void TCDPlayer::CheckDisc() {
    bool audio = false;
    try {
        if (device_->MediaPresent()) {
            const int count = std::min(device_->TrackCount(), kMaxTracks);
            for (int t = 1; t <= count && !audio; ++t) audio = device_->AudioTrack(t);
        }
    } catch (const ECDError&) {
        audio = false;
    }
    if (audio) {
        ReadDisc();
        DiscPresent();
        UpdateButtons();
    } else {
        state_ = cdsNoDisc;
        NoDisc();
    }
}

void TCDPlayer::ReadDisc() {
    table_ = {};
    const int count = std::min(device_->TrackCount(), kMaxTracks);
    table_[0] = {count, std::max(device_->Length(), 0)};
    std::vector<std::string> captions;
    for (int t = 1; t <= count; ++t) {
        table_[t] = {std::max(device_->TrackStart(t), 0), std::max(device_->TrackLength(t), 0)};
        captions.push_back(std::to_string(t) + ": " + MinutesSeconds(table_[t].length));
    }
    view_.ShowTracks(captions);
    ShowTime(table_[0].length / 1000, count);
    currentTrack_ = 1;
    trackEnd_ = 0;
}

void TCDPlayer::DiscPresent() {
    view_.ShowDiscPresent(true);
    UpdateButtons();
}

void TCDPlayer::NoDisc() {
    view_.ShowDiscPresent(false);
    UpdateButtons();
    view_.ShowTracks({});
    view_.ShowCaption("Compact Disk Player", false);
}

uint8_t TCDPlayer::GetState() {
    TCDMode mode;
    try {
        mode = device_->Mode();
    } catch (const ECDError&) {
        mode = TCDMode::NotReady;
    }
    switch (mode) {
        case TCDMode::NotReady:
        case TCDMode::Recording:
        case TCDMode::Seeking:
        case TCDMode::Open:
            return cdsNoDisc;
        case TCDMode::Stopped:
            return state_ == cdsPaused ? cdsPaused : cdsStopped;
        case TCDMode::Playing:
            return cdsPlaying;
        case TCDMode::Paused:
            return cdsPaused;
        default:
            return state_;
    }
}

void TCDPlayer::UpdateButtons() {
    TCDButtons b;
    switch (state_) {
        case cdsPlaying:
            b = {true, true, true, false, true, true, true};
            break;
        case cdsStopped:
            b = {true, false, false, false, false, false, true};
            break;
        case cdsPaused:
            b = {true, false, true, true, true, false, true};
            break;
        default:
            break;
    }
    view_.ShowButtons(b);
}

int TCDPlayer::TrackEndOf(int track) const {
    if (track < 1 || track > TrackCount()) return 0;
    const int end = table_[track].start + table_[track].length;
    return track == TrackCount() ? end - kLastTrackMargin : end;
}

void TCDPlayer::GotoTrack(int track) {
    if (track < 1 || track > TrackCount()) return;
    if (device_->Mode() == TCDMode::Playing) {
        device_->Pause();
        device_->SetPosition(table_[track].start);
        device_->Play();
    } else {
        device_->SetPosition(table_[track].start);
    }
}

int TCDPlayer::NextByRepeat(int track) const {
    switch (repeatMode_) {
        case 1:
            return track;
        case 3:
            return track >= TrackCount() ? 1 : track + 1;
        default:
            return track >= TrackCount() ? 0 : track + 1;
    }
}

void TCDPlayer::UpdatePosition() {
    position_ = std::clamp(device_->Position(), 0, std::max(TotalLength(), 0));
    int track = 1;
    for (int t = 1; t <= TrackCount(); ++t)
        if (table_[t].start <= position_) track = t;
    currentTrack_ = track;
    trackElapsed_ = std::max(position_ - table_[track].start, 0);
    remaining_ = std::max(TotalLength() - position_, 0);
    trackRemaining_ = std::max(table_[track].length - trackElapsed_, 0);
}

void TCDPlayer::ShowTime(int seconds, int track) {
    seconds = std::max(seconds, 0);
    const std::string minutes = TwoDigits(seconds / 60), secs = TwoDigits(seconds % 60);
    view_.ShowReadouts(TwoDigits(track), minutes + "." + secs);
    view_.ShowCaption("Track:" + TwoDigits(track) + "  " + DisplayModeName(displayMode_) + ": " + minutes + "." + secs,
                      true);
}

void TCDPlayer::RefreshDisplay() {
    const int times[] = {trackElapsed_, trackRemaining_, position_, remaining_};
    ShowTime(times[displayMode_] / 1000, currentTrack_);
}

void TCDPlayer::SetTickerInterval(uint8_t state) {
    const unsigned interval = state == cdsPlaying ? kPlayingTick : kIdleTick;
    if (interval != tickerInterval_) {
        tickerInterval_ = interval;
        view_.SetTicker(true, interval);
    }
}

void TCDPlayer::Shutdown() {
    try {
        if (state_ == cdsPlaying || state_ == cdsPaused) device_->Stop();
    } catch (const ECDError&) {
    }
    device_->Close();
}

// ---- timers ------------------------------------------------------------------------------

void TCDPlayer::Tick() {
    switch (state_) {
        case cdsPlaying:
            try {
                TickPlaying();
            } catch (const ECDError&) {
                // A drive that fails while playing (the disc pulled out) counts as holding no disc.
                state_ = cdsNoDisc;
                NoDisc();
            }
            break;
        case cdsStopped:
        case cdsPaused: {
            const uint8_t was = state_;
            state_ = GetState();
            if (state_ == cdsNoDisc)
                NoDisc();
            else if (state_ == cdsPlaying || (was == cdsPaused && state_ == cdsStopped))
                UpdateButtons();
            break;
        }
        default:
            break;
    }
    SetTickerInterval(state_);
}

void TCDPlayer::TickPlaying() {
    const int t = currentTrack_;
    UpdatePosition();
    if (trackEnd_ == 0) trackEnd_ = TrackEndOf(currentTrack_);
    if (position_ >= trackEnd_) {
        const int n = NextByRepeat(t);
        if (n == 0) {
            device_->Stop();
            currentTrack_ = 1;
            ShowTime(TotalLength() / 1000, 1);
            trackEnd_ = 0;  // computed again for the track that plays next
        } else {
            if (n != t + 1) {
                GotoTrack(n);
                device_->Play();
            }
            currentTrack_ = n;
            trackEnd_ = TrackEndOf(n);
        }
    }
    state_ = GetState();
    if (state_ == cdsPlaying)
        RefreshDisplay();
    else if (state_ == cdsStopped)
        UpdateButtons();
    else if (state_ == cdsNoDisc)
        NoDisc();
}

// ---- commands ----------------------------------------------------------------------------

void TCDPlayer::PlayTrackFromStart(int track) {
    GotoTrack(track);
    trackEnd_ = TrackEndOf(track);
    device_->Play();
}

void TCDPlayer::Play() {
    if (!HasDisc()) return;
    if (state_ == cdsPaused) {
        state_ = cdsPlaying;
        UpdateButtons();
        device_->Play();
        return;
    }
    state_ = cdsPlaying;
    UpdateButtons();
    PlayTrackFromStart(currentTrack_);
}

void TCDPlayer::Pause() {
    if (!HasDisc()) return;
    state_ = cdsPaused;
    UpdateButtons();
    device_->Pause();
}

void TCDPlayer::Stop() {
    // Only a playing disc stops; a paused one is played on or stopped from playing.
    if (!HasDisc() || !device_->IsOpen() || device_->Mode() != TCDMode::Playing) return;
    state_ = cdsStopped;
    UpdateButtons();
    device_->Stop();
}

void TCDPlayer::NextTrack() {
    if (!HasDisc()) return;
    if (currentTrack_ < TrackCount()) {
        ++currentTrack_;
        PlayTrackFromStart(currentTrack_);
        state_ = cdsPlaying;
    }
    UpdateButtons();
}

void TCDPlayer::PreviousTrack() {
    if (!HasDisc()) return;
    UpdatePosition();
    if (trackElapsed_ <= kRestartWithin) {
        if (currentTrack_ > 1) {
            --currentTrack_;
            PlayTrackFromStart(currentTrack_);
            state_ = cdsPlaying;
        }
    } else {
        PlayTrackFromStart(currentTrack_);
        state_ = cdsPlaying;
    }
    UpdateButtons();
}

void TCDPlayer::Eject() {
    try {
        Open();
        if (state_ == cdsNoDisc) {
            device_->CloseDoor(view_.NotifyWindow());
        } else {
            state_ = cdsNoDisc;
            NoDisc();
            device_->Eject();
        }
    } catch (const ECDError&) {
        view_.ShowInfo("Cannot access the CD player. Is there another CD player open?");
        Open();
    }
}

void TCDPlayer::ChooseTrack(int track) {
    if (!HasDisc() || track < 1 || track > TrackCount() || track == currentTrack_) return;
    currentTrack_ = track;
    trackEnd_ = TrackEndOf(track);
    GotoTrack(track);
    if (device_->Mode() != TCDMode::Playing) {
        GotoTrack(track);
        ShowTime(0, track);
    }
}

void TCDPlayer::RepeatTrackClicked() {
    repeatTrack_ = !repeatTrack_;
    if (repeatTrack_) repeatCD_ = false;
    repeatMode_ = repeatTrack_ ? 1 : 2;
    view_.ShowRepeat(repeatTrack_, repeatCD_);
}

void TCDPlayer::RepeatCDClicked() {
    repeatCD_ = !repeatCD_;
    if (repeatCD_) repeatTrack_ = false;
    repeatMode_ = repeatCD_ ? 3 : 2;
    view_.ShowRepeat(repeatTrack_, repeatCD_);
}

void TCDPlayer::SetDisplayMode(int mode) {
    displayMode_ = std::clamp(mode, 0, 3);
    if (HasDisc()) RefreshDisplay();
}

void TCDPlayer::PointToDrive(const std::string& drive) {
    if (driveType_(drive + "\\") != DRIVE_CDROM) {
        view_.ShowInfo("Drive '" + drive + "' cannot play CD's.");
        return;
    }
    drive_ = drive;
    Open();
}

void TCDPlayer::SeekPressed(bool forward) {
    if (!HasDisc()) return;
    moveInterval_ = 500;
    view_.SetMoveTimer(true, moveInterval_);
    seekCountdown_ = 300;
    seekStep_ = forward ? 1000 : -1000;
    view_.SetTicker(false, tickerInterval_);
    device_->Pause();
}

void TCDPlayer::MoveTick() {
    if (!seekStep_) return;
    int p;
    try {
        p = device_->Position();
    } catch (const ECDError&) {
        // Reported once: the held seek ends here instead of failing on every tick.
        view_.SetMoveTimer(false, moveInterval_);
        seekStep_ = 0;
        view_.SetTicker(true, tickerInterval_);
        throw;
    }
    if (seekCountdown_ > 20) {
        seekCountdown_ -= 20;
        moveInterval_ = static_cast<unsigned>(seekCountdown_);
        view_.SetMoveTimer(true, moveInterval_);
    } else if (seekStep_ > 0 && seekStep_ < 3000) {
        seekStep_ += 1000;
    } else if (seekStep_ < 0 && seekStep_ > -3000) {
        seekStep_ -= 1000;
    }
    // A held seek stops at the start and at the end of the disc.
    p = std::clamp(p + seekStep_, 0, std::max(TotalLength(), 0));
    device_->SetPosition(p);
    UpdatePosition();
    RefreshDisplay();
}

void TCDPlayer::SeekReleased() {
    if (!seekStep_) return;
    view_.SetMoveTimer(false, moveInterval_);
    seekStep_ = 0;
    trackEnd_ = 0;  // the track played on from may be another one now
    if (state_ == cdsPlaying) device_->Play();
    view_.SetTicker(true, tickerInterval_);
}

void TCDPlayer::PauseForBossKey() {
    bossPaused_ = false;
    if (device_->IsOpen() && state_ == cdsPlaying && device_->Mode() == TCDMode::Playing) {
        Pause();
        bossPaused_ = true;
    }
}

void TCDPlayer::ResumeAfterBossKey() {
    if (bossPaused_) Play();
    bossPaused_ = false;
}
