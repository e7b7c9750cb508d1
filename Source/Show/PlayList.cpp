#include "Show/PlayList.h"

#include "Engine/Utils.h"
#include "Platform/SysUtils.h"

namespace {
uint32_t gRandomState = 0;
}

uint32_t PlayListRandom(uint32_t range) {
    gRandomState = gRandomState * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(gRandomState) * range) >> 32);
}

uint32_t PlayListRandomState() { return gRandomState; }
void SetPlayListRandomState(uint32_t state) { gRandomState = state; }

std::vector<std::string> ShuffleEntries(const std::vector<std::string>& entries) {
    std::vector<std::string> result;
    result.reserve(entries.size());
    for (const std::string& entry : entries) {
        const uint32_t at = PlayListRandom(static_cast<uint32_t>(result.size()));
        result.insert(result.begin() + at, entry);
    }
    return result;
}

namespace SlideShowDelay {

int ClampPosition(int position) {
    return position < kMinPosition ? kMinPosition : position > kMaxPosition ? kMaxPosition : position;
}

int DelayOf(int position) {
    const int p = ClampPosition(position);
    return p <= 59 ? p * 1000 : (p - 59) * 60000;
}

std::string LabelOf(int position) {
    const int p = ClampPosition(position);
    if (p <= 59) return IntToStr(p) + (p == 1 ? " Second" : " Seconds");
    const int minutes = p - 59;
    if (minutes == 1) return "1 Minute";
    if (minutes == 60) return "1 Hour";
    return IntToStr(minutes) + " Minutes";
}

int PositionOf(int delayMs) {
    const int p = delayMs < 60000 ? delayMs / 1000 : delayMs / 60000 + 59;
    return ClampPosition(p);
}

}  // namespace SlideShowDelay

// ---- the lists ---------------------------------------------------------------------------

void TPlayList::Clear() {
    orderedList_.clear();
    shuffledList_.clear();
}

void TPlayList::Add(const std::string& path) {
    orderedList_.push_back(path);
    shuffledList_.push_back(path);
}

int TPlayList::Find(const std::string& path) const {
    const std::vector<std::string>& list = Active();
    const std::string wanted = AnsiUpperCase(path);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == path || AnsiUpperCase(list[i]) == wanted) return static_cast<int>(i);
    return -1;
}

bool TPlayList::Remove(const std::string& path) {
    bool removed = false;
    for (std::vector<std::string>* list : {&orderedList_, &shuffledList_})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (*it == path) {
                list->erase(it);
                removed = true;
                break;
            }
    return removed;
}

void TPlayList::SetCurrentImage(const std::string& path) {
    if (Count() == 0) return;
    const int at = Find(path);
    if (at < 0) throw EListError(path + " is not a member of play list.");
    index_ = at;
}

// ---- running -----------------------------------------------------------------------------

void TPlayList::Start() {
    if (runState_ != prsNew) return;
    // The shuffled list is drawn afresh at every first show, whichever list is active, so the
    // generator's sequence goes on the same way from one show to the next.
    shuffledList_ = ShuffleEntries(shuffledList_);
    if (!keepIndex_) {
        if (shuffled_)
            index_ = static_cast<int>(PlayListRandom(static_cast<uint32_t>(shuffledList_.size())));
        else if (!startFile_.empty())
            SetCurrentImage(startFile_);
        else
            index_ = 0;
    }
    PreloadNext();
}

void TPlayList::WrapIndex() {
    const int count = Count();
    if (index_ >= count || index_ < 0) index_ = index_ < 0 && count > 0 ? count - 1 : 0;
}

void TPlayList::PreloadNext() {
    if (orderedList_.empty() || closing_) return;
    WrapIndex();
    requested_ = Active()[static_cast<size_t>(index_)];
    view_.RequestImage(requested_);
    loading_ = true;
    Advance();
}

void TPlayList::Advance() {
    const bool rewind = view_.AutoRewind();
    if (!backward_) {
        ++index_;
        if (atEnd_ && !rewind) {
            atEnd_ = false;
            // A list of one entry has run past its end here too.
            WrapIndex();
            view_.ShowMessage("At end of slideshow");
            Pause();
            return;
        }
        if (index_ >= Count()) {
            index_ = 0;
            if (!view_.PauseDown() && !rewind) atEnd_ = true;
        }
    } else {
        --index_;
        if (atEnd_ && !rewind) {
            atEnd_ = false;
            WrapIndex();
            view_.ShowMessage("At start of slideshow");
            Pause();
            return;
        }
        if (index_ < 0) {
            index_ = Count() - 1;
            if (!view_.PauseDown() && !rewind) atEnd_ = true;
        }
    }
}

void TPlayList::ShowCurrent() {
    if (view_.AllPanesLocked()) return;
    view_.SkipLockedPane();
    if (hasPreloaded_) {
        view_.ShowPreloaded();
        hasPreloaded_ = false;
        showPending_ = false;
        shownName_ = preloadedName_;
        if (runState_ == prsRunning)
            view_.SetTimerEnabled(true);
        else
            runState_ = prsPaused;  // a new show or a single step ends paused
        const int shown = ShownIndex();
        if (shown >= 0)
            view_.ShowImageNumber("Image " + FormatInteger(shown + 1) + " of " + FormatInteger(Count()),
                                  preloadedName_);
        PreloadNext();
    } else {
        view_.SetTimerEnabled(false);
        showPending_ = true;
        // The next entry is asked for now: it replaces a load that has not started, and a
        // result of the earlier one is dropped when it comes (see IsLatestRequest).
        PreloadNext();
    }
    view_.ReapplyDisplayStyle();
}

void TPlayList::ImageLoaded(const std::string& path, bool present) {
    loading_ = false;
    preloadedName_ = path;
    hasPreloaded_ = present;
    if (present) {
        loadFailed_ = false;
        if (showPending_) ShowCurrent();
        return;
    }
    loadFailed_ = true;
    const int at = Find(path);
    Remove(path);
    view_.ShowMessage("Removed corrupt image '" + path + "' from slideshow.");
    if (orderedList_.empty()) {
        closing_ = true;
        view_.ListEmptied();
        return;
    }
    // The entries after the bad one moved up a place: Index, which ran one ahead of it, follows
    // when it lay past it, so that the bad one's neighbour in the direction of travel comes next.
    // Its one request is all that follows (an image that is due still shows when it comes).
    if (at >= 0 && at < index_) --index_;
    WrapIndex();
    PreloadNext();
}

void TPlayList::TimerFired() {
    view_.SetTimerEnabled(false);
    if (!hasPreloaded_) {
        // A load slower than the delay: the show steps on to the entry after it, which shows
        // the moment it arrives. A show running backward goes on backward: a step forward would
        // turn it round.
        showPending_ = true;
        Step(backward_);
    } else if (runState_ != prsPaused) {
        ShowCurrent();
    }
}

void TPlayList::Pause() {
    view_.SetPauseDown(true);
    view_.SetTimerEnabled(false);
    runState_ = prsPaused;
}

void TPlayList::Resume() {
    view_.SetPauseDown(false);
    runState_ = prsRunning;
    if (hasPreloaded_)
        ShowCurrent();
    else
        showPending_ = true;
}

void TPlayList::TogglePause() {
    if (runState_ != prsRunning)
        Resume();
    else
        Pause();
}

void TPlayList::DropPreloaded() {
    if (hasPreloaded_) view_.FreePreloaded();
    hasPreloaded_ = false;
    // A load under way is for the old place: its result is dropped when it comes.
    loading_ = false;
}

// A change of direction drops the image preloaded for the old one and moves three steps (the
// one-ahead lead undone), landing on the neighbour of the image on screen.
void TPlayList::Step(bool back) {
    if (backward_ != back) {
        backward_ = back;
        DropPreloaded();
        for (int i = 0; i < 3; ++i) Advance();
        ShowCurrent();
        return;
    }
    if (runState_ == prsPaused) runState_ = prsStep;
    ShowCurrent();
}

void TPlayList::StepForward() { Step(false); }
void TPlayList::StepBack() { Step(true); }

void TPlayList::GoTo(int index) {
    DropPreloaded();
    index_ = index;
    WrapIndex();
    ShowCurrent();
}

void TPlayList::ShowFirst() {
    if (ShownIndex() != 0) GoTo(0);
}

void TPlayList::ShowLast() {
    if (ShownIndex() != Count() - 1) GoTo(Count() - 1);
}
