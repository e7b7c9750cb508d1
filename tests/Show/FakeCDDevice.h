// A scripted CD device and a recording player view for the CD player tests.
#pragma once

#include <string>
#include <vector>

#include "Show/CDPlayer.h"

// Test data for one track: TrackStart and TrackLength return start and length unchanged, and audio
// set to false makes AudioTrack report a data track.
struct TFakeTrack {
    int start, length;
    bool audio = true;
};

// The disc, the door and the play head of a drive; the test moves time on with Advance.
struct TFakeDisc {
    // With media false, an open device reports NotReady from Mode and false from MediaPresent, but
    // an open door still reports Open first.
    bool media = true;
    std::vector<TFakeTrack> tracks;
    // Length returns this value as it stands, and nothing checks it against the tracks.
    int length = 0;
};

// Keeps no state of its own: every answer and effect goes through the Shared it holds by
// reference. The test scripts the drive and reads the call log there, so that Shared must outlive
// the device.
class TFakeCDDevice : public ICDDevice {
public:
    struct Shared {
        TFakeDisc disc;
        TCDMode mode = TCDMode::Stopped;
        int position = 0;
        bool open = false;
        // failOpen makes Open throw after it has logged the call. failDoor makes CloseDoor throw,
        // and failEject makes Eject throw before it checks whether the device is open.
        bool failOpen = false, failDoor = false, failEject = false;
        bool pauseReportsStopped = false;  // some drivers say "stopped" while paused
        std::string openedDrive;
        // Logs "open <drive>", "close", "seek <ms>", "play", "pause", "stop", "eject" and "close
        // door". A call that throws leaves no entry, except Open, which logs before it can fail.
        std::vector<std::string> calls;
        // Counts calls to Open made while the device is already open, including calls that then
        // fail through failOpen.
        int opensWhileOpen = 0;
        // Holds the value passed to the last successful CloseDoor.
        uintptr_t doorNotify = 0;
    };
    explicit TFakeCDDevice(Shared& s) : s_(s) {}

    // A failing Open leaves open and openedDrive as they were.
    void Open(const std::string& drive) override {
        s_.calls.push_back("open " + drive);
        if (s_.open) ++s_.opensWhileOpen;
        if (s_.failOpen) throw ECDError("no device");
        s_.open = true;
        s_.openedDrive = drive;
    }
    // Closing a device that is not open logs nothing, so each "close" entry in the log marks a
    // real close.
    void Close() override {
        if (s_.open) s_.calls.push_back("close");
        s_.open = false;
    }
    bool IsOpen() const override { return s_.open; }
    // Unlike the other queries, Mode never throws. It checks in this order: closed gives NotReady,
    // open door gives Open, no media gives NotReady, paused with pauseReportsStopped gives
    // Stopped, and anything else gives the stored mode.
    TCDMode Mode() override {
        if (!s_.open) return TCDMode::NotReady;
        if (s_.mode == TCDMode::Open) return TCDMode::Open;
        if (!s_.disc.media) return TCDMode::NotReady;
        if (s_.mode == TCDMode::Paused && s_.pauseReportsStopped) return TCDMode::Stopped;
        return s_.mode;
    }
    // Throws through Need when the device is closed, and an open door hides any media.
    bool MediaPresent() override { return Need().disc.media && s_.mode != TCDMode::Open; }
    int TrackCount() override { return static_cast<int>(Need().disc.tracks.size()); }
    bool AudioTrack(int t) override { return Track(t).audio; }
    int Length() override { return Need().disc.length; }
    int TrackStart(int t) override { return Track(t).start; }
    int TrackLength(int t) override { return Track(t).length; }
    int Position() override { return Need().position; }
    // For example, playing at 5000 and then SetPosition(12000) leaves position 12000 and mode
    // Stopped, so the player must call Play again. A paused drive stays paused.
    void SetPosition(int ms) override {
        Need().position = ms;
        s_.calls.push_back("seek " + std::to_string(ms));
        if (s_.mode == TCDMode::Playing) s_.mode = TCDMode::Stopped;  // MCI's seek stops playing
    }
    void Play() override {
        Need().mode = TCDMode::Playing;
        s_.calls.push_back("play");
    }
    void Pause() override {
        Need().mode = TCDMode::Paused;
        s_.calls.push_back("pause");
    }
    void Stop() override {
        Need().mode = TCDMode::Stopped;
        s_.calls.push_back("stop");
    }
    void Eject() override {
        if (s_.failEject) throw ECDError("busy");
        Need().mode = TCDMode::Open;
        s_.calls.push_back("eject");
    }
    // Checks open itself rather than through Need, and moves any prior mode to Stopped.
    void CloseDoor(uintptr_t notify) override {
        if (s_.failDoor || !s_.open) throw ECDError("door");
        s_.mode = TCDMode::Stopped;
        s_.doorNotify = notify;
        s_.calls.push_back("close door");
    }

private:
    // Each query and command except Mode, IsOpen, Close, Open and CloseDoor goes through this, so
    // using a closed device throws "not open".
    Shared& Need() {
        if (!s_.open) throw ECDError("not open");
        return s_;
    }
    // Track numbers start at 1: with three tracks, t = 3 reads tracks[2], while 0 or 4 throws "bad
    // track". Need runs first, so a closed device reports "not open" instead.
    const TFakeTrack& Track(int t) {
        Need();
        if (t < 1 || t > static_cast<int>(s_.disc.tracks.size())) throw ECDError("bad track");
        return s_.disc.tracks[static_cast<size_t>(t - 1)];
    }
    Shared& s_;
};

// Keeps the last value of each call for assertions. It starts with readouts "00" and "00.00", the
// ticker on at 1000 and the move timer off.
class TRecordingCDView : public ICDPlayerView {
public:
    TCDButtons buttons;
    std::string track = "00", time = "00.00", caption, hint;
    bool discPresent = false;
    std::vector<std::string> tracks;
    bool repeatTrack = false, repeatCD = false;
    bool tickerOn = true, moveOn = false;
    unsigned tickerInterval = 1000, moveInterval = 0;
    // Records only the calls that enable the move timer, in order; a call that disables it changes
    // moveOn but adds nothing here.
    std::vector<unsigned> moveIntervals;
    std::vector<std::string> infos;

    void ShowButtons(const TCDButtons& b) override { buttons = b; }
    void ShowReadouts(const std::string& t, const std::string& s) override {
        track = t;
        time = s;
    }
    // caption always takes the text, while hint changes only on a time hint and so keeps the last
    // one.
    void ShowCaption(const std::string& c, bool timeHint) override {
        caption = c;
        if (timeHint) hint = c;
    }
    void ShowDiscPresent(bool present) override { discPresent = present; }
    void ShowTracks(const std::vector<std::string>& captions) override { tracks = captions; }
    void ShowRepeat(bool t, bool c) override {
        repeatTrack = t;
        repeatCD = c;
    }
    void SetTicker(bool enabled, unsigned interval) override {
        tickerOn = enabled;
        tickerInterval = interval;
    }
    void SetMoveTimer(bool enabled, unsigned interval) override {
        moveOn = enabled;
        moveInterval = interval;
        if (enabled) moveIntervals.push_back(interval);
    }
    // Keeps every message in order, with duplicates.
    void ShowInfo(const std::string& text) override { infos.push_back(text); }
    // Returns a fixed non-zero value; a player that passes it to CloseDoor leaves it in
    // Shared::doorNotify.
    uintptr_t NotifyWindow() override { return 0x1234; }
};
