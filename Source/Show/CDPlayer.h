// The CD player: its program-wide state, the disc's track table, and what each toolbar command,
// menu item and timer tick does to them. It drives an ICDDevice and shows itself through an
// ICDPlayerView (the main window's CD toolbar in the program, a recorder in the tests).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Show/CDDevice.h"

enum TCDState : uint8_t { cdsInitial = 0, cdsPlaying = 1, cdsStopped = 2, cdsNoDisc = 3, cdsPaused = 4 };

struct TCDButtons {
    bool play = false, playDown = false;
    bool pause = false, pauseDown = false;
    bool stop = false;  // Stop, Rewind and Fast Forward
    bool tracks = false;  // Previous and Next Track
    bool eject = true;
    bool operator==(const TCDButtons&) const = default;
};

class ICDPlayerView {
public:
    virtual ~ICDPlayerView() = default;
    virtual void ShowButtons(const TCDButtons& buttons) = 0;
    // The two read-outs ("03", "02.41").
    virtual void ShowReadouts(const std::string& track, const std::string& time) = 0;
    // The CD tool windows' caption; `timeHint` also goes to the time panel's hint.
    virtual void ShowCaption(const std::string& caption, bool timeHint) = 0;
    // Read-outs lit and the disc's menu items ("&Tracks", "Timer &Display", the repeat items) enabled.
    virtual void ShowDiscPresent(bool present) = 0;
    // The "&Tracks" items (empty: none).
    virtual void ShowTracks(const std::vector<std::string>& captions) = 0;
    virtual void ShowRepeat(bool repeatTrack, bool repeatCD) = 0;
    virtual void SetTicker(bool enabled, unsigned intervalMs) = 0;
    virtual void SetMoveTimer(bool enabled, unsigned intervalMs) = 0;
    virtual void ShowInfo(const std::string& text) = 0;
    // The window the device tells of a closed door (an HWND; 0 for none).
    virtual uintptr_t NotifyWindow() = 0;
};

// GetDriveType of a root ("D:\").
using TDriveTypeProbe = std::function<unsigned(const std::string& root)>;

class TCDPlayer {
public:
    static constexpr int kMaxTracks = 100;
    static constexpr int kLastTrackMargin = 300;  // the last track counts as over this much before its end

    TCDPlayer(std::unique_ptr<ICDDevice> device, ICDPlayerView& view);
    ~TCDPlayer();

    void SetDriveTypeProbe(TDriveTypeProbe probe) { driveType_ = std::move(probe); }
    // Play as soon as a disc is found (the "/play" start switch).
    void SetPlayOnOpen(bool v) { playOnOpen_ = v; }

    // ---- routines ----
    // The first CD-ROM drive from C: to Z: becomes the device; no disc shown; initial state.
    void FindDrive();
    // (Re)opens the device and reads the disc when there is one.
    void Open();
    void CheckDisc();
    void ReadDisc();
    void DiscPresent();
    void NoDisc();
    uint8_t GetState();
    void UpdateButtons();
    int TrackEndOf(int track) const;
    void GotoTrack(int track);
    int NextByRepeat(int track) const;
    void UpdatePosition();
    void ShowTime(int seconds, int track);
    void RefreshDisplay();
    void SetTickerInterval(uint8_t state);
    // Stops playing and closes the device (the main window's end).
    void Shutdown();

    // ---- commands ----
    void Play();
    void Pause();
    void Stop();
    void NextTrack();
    void PreviousTrack();
    void Eject();
    void ChooseTrack(int track);  // an item of "&Tracks"
    void RepeatTrackClicked();
    void RepeatCDClicked();
    void SetDisplayMode(int mode);
    // A "&Point To Drive" item ("E:").
    void PointToDrive(const std::string& drive);
    // Held Rewind (forward false) or Fast Forward.
    void SeekPressed(bool forward);
    void SeekReleased();
    // The timers.
    void Tick();
    void MoveTick();
    // The boss key.
    void PauseForBossKey();
    void ResumeAfterBossKey();

    // ---- state ----
    uint8_t State() const { return state_; }
    int CurrentTrack() const { return currentTrack_; }
    int TrackElapsed() const { return trackElapsed_; }
    int TrackRemaining() const { return trackRemaining_; }
    int Position() const { return position_; }
    int Remaining() const { return remaining_; }
    int DisplayMode() const { return displayMode_; }
    int RepeatMode() const { return repeatMode_; }
    int TrackEnd() const { return trackEnd_; }
    int TrackCount() const { return table_[0].start; }
    int TotalLength() const { return table_[0].length; }
    const std::string& Drive() const { return drive_; }
    void SetDrive(const std::string& drive) { drive_ = drive; }
    int SeekStep() const { return seekStep_; }
    int SeekCountdown() const { return seekCountdown_; }
    ICDDevice& Device() { return *device_; }
    static const char* DisplayModeName(int mode);

private:
    struct TTrackEntry {
        int start = 0, length = 0;  // entry 0: track count, total length
    };
    bool HasDisc() const { return state_ == cdsPlaying || state_ == cdsStopped || state_ == cdsPaused; }
    void TickPlaying();
    void PlayTrackFromStart(int track);

    std::unique_ptr<ICDDevice> device_;
    ICDPlayerView& view_;
    TDriveTypeProbe driveType_;
    bool playOnOpen_ = false;
    std::string drive_;
    uint8_t state_ = cdsInitial;
    int currentTrack_ = 1;
    int trackElapsed_ = 0, position_ = 0, trackRemaining_ = 0, remaining_ = 0;
    int displayMode_ = 0;
    int repeatMode_ = 2;
    bool repeatTrack_ = false, repeatCD_ = false;
    std::array<TTrackEntry, kMaxTracks + 1> table_{};
    int trackEnd_ = 0;
    int seekCountdown_ = 0, seekStep_ = 0;
    unsigned tickerInterval_ = 1000;
    unsigned moveInterval_ = 0;
    bool bossPaused_ = false;
};
