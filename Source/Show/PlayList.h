// The slide show's play list and its timing: which file comes next, when it shows, and the one
// image decoded ahead of the one on screen. Pure logic: the window behind IPlayListView owns the
// panes, the preloaded image, the timer and the status bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The program's one pseudo-random generator. It is never seeded: the state is 0 when the program
// starts, and a draw for a range n sets state := state * 134775813 + 1 (mod 2^32) and returns the
// high 32 bits of state * n. The same list therefore shuffles the same way in every run.
uint32_t PlayListRandom(uint32_t range);
uint32_t PlayListRandomState();
void SetPlayListRandomState(uint32_t state);

// Inserts each entry in order at a drawn position among those already placed.
std::vector<std::string> ShuffleEntries(const std::vector<std::string>& entries);

// The delay track bar: positions 1..59 are seconds, 60..118 minutes 1..59, 119 one hour.
namespace SlideShowDelay {
constexpr int kMinPosition = 1;
constexpr int kMaxPosition = 119;
int ClampPosition(int position);
// Milliseconds of a position (clamped first).
int DelayOf(int position);
// "1 Second", "5 Seconds", "1 Minute", "59 Minutes", "1 Hour".
std::string LabelOf(int position);
// The position of a stored delay: the step at or below it, clamped to 1..119.
int PositionOf(int delayMs);
}  // namespace SlideShowDelay

enum TPlayRunState : uint8_t { prsNew = 0, prsPaused = 1, prsStep = 2, prsRunning = 3 };

// What the play list needs of its window.
class IPlayListView {
public:
    virtual ~IPlayListView() = default;
    // A background load of the path; a later request replaces one that has not started.
    virtual void RequestImage(const std::string& path) = 0;
    virtual bool AllPanesLocked() = 0;
    // When the current pane is locked: on to the next unlocked one.
    virtual void SkipLockedPane() = 0;
    // The preloaded image goes to the current pane (which owns it from then on); the current
    // pane moves on to the next unlocked pane.
    virtual void ShowPreloaded() = 0;
    virtual void FreePreloaded() = 0;
    virtual void SetTimerEnabled(bool on) = 0;
    virtual void SetPauseDown(bool down) = 0;
    virtual bool PauseDown() = 0;
    // Status panels 0 and 1.
    virtual void ShowImageNumber(const std::string& number, const std::string& path) = 0;
    // The transient status message, no beep.
    virtual void ShowMessage(const std::string& text) = 0;
    // The last entry of the list went (every file was corrupt): tell the user and close.
    virtual void ListEmptied() = 0;
    virtual void ReapplyDisplayStyle() = 0;
    virtual bool AutoRewind() = 0;
};

class TPlayList {
public:
    explicit TPlayList(IPlayListView& view) : view_(view) {}

    // ---- the lists ----
    void Clear();
    void Add(const std::string& path);
    // The active list: shuffled or in the order added.
    const std::vector<std::string>& Active() const { return shuffled_ ? shuffledList_ : orderedList_; }
    const std::vector<std::string>& Ordered() const { return orderedList_; }
    const std::vector<std::string>& ShuffledList() const { return shuffledList_; }
    int Count() const { return static_cast<int>(Active().size()); }
    // Index of the first entry equal to the path ignoring case, or -1.
    int Find(const std::string& path) const;
    // Removes the first entry equal to the path from both lists; false when none was.
    bool Remove(const std::string& path);
    // Index := the path's position; EListError "<path> is not a member of play list." when absent.
    void SetCurrentImage(const std::string& path);

    // ---- settings of the caller ----
    bool Shuffled() const { return shuffled_; }
    void SetShuffled(bool v) { shuffled_ = v; }
    bool KeepIndex() const { return keepIndex_; }
    void SetKeepIndex(bool v) { keepIndex_ = v; }
    const std::string& StartFile() const { return startFile_; }
    void SetStartFile(const std::string& path) { startFile_ = path; }

    // ---- running ----
    // The first show: shuffle, choose the start index, preload the first image (new shows only).
    void Start();
    void PreloadNext();
    void Advance();
    void ShowCurrent();
    // Whether a finished load is the one asked for last; the window frees any other unseen.
    bool IsLatestRequest(const std::string& path) const { return loading_ && path == requested_; }
    // A finished load of the latest request; the window holds the image when `present`.
    void ImageLoaded(const std::string& path, bool present);
    void TimerFired();
    void Pause();
    void Resume();
    void TogglePause();
    void StepForward();
    void StepBack();
    void GoTo(int index);
    void ShowFirst();
    void ShowLast();
    // The window is going: waits end, nothing more is requested.
    void SetClosing() { closing_ = true; }

    int Index() const { return index_; }
    void SetIndex(int i) { index_ = i; }
    // Position in the active list of the image put on screen last, or -1.
    int ShownIndex() const { return shownName_.empty() ? -1 : Find(shownName_); }
    const std::string& ShownName() const { return shownName_; }
    TPlayRunState RunState() const { return runState_; }
    void SetRunState(TPlayRunState s) { runState_ = s; }
    bool Backward() const { return backward_; }
    bool AtEnd() const { return atEnd_; }
    bool Loading() const { return loading_; }
    bool LoadFailed() const { return loadFailed_; }
    void ClearLoadFailed() { loadFailed_ = false; }
    bool Closing() const { return closing_; }
    bool ShowPending() const { return showPending_; }
    bool HasPreloaded() const { return hasPreloaded_; }
    const std::string& PreloadedName() const { return preloadedName_; }
    const std::string& Requested() const { return requested_; }

private:
    void DropPreloaded();
    void WrapIndex();
    void Step(bool back);

    IPlayListView& view_;
    std::vector<std::string> orderedList_, shuffledList_;
    bool shuffled_ = false;
    bool keepIndex_ = false;
    std::string startFile_;
    int index_ = 0;
    TPlayRunState runState_ = prsNew;
    bool backward_ = false;
    bool atEnd_ = false;
    bool loading_ = false;
    bool loadFailed_ = false;
    bool closing_ = false;
    bool showPending_ = false;
    bool hasPreloaded_ = false;
    std::string preloadedName_;  // the image delivered last (also a failed one)
    std::string requested_;      // the path asked for last
    std::string shownName_;      // the image put on screen last
};
