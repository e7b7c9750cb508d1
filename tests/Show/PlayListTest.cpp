// The play list as pure logic over a recording view: the generator and the shuffle against values
// worked out by hand from the generator's definition, the order of a show, its ends, stepping,
// bad files and the delay steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/SysUtils.h"
#include "Show/PlayList.h"

namespace {

class RecordingView : public IPlayListView {
public:
    void RequestImage(const std::string& path) override { requests.push_back(path); }
    bool AllPanesLocked() override { return allLocked; }
    void SkipLockedPane() override {}
    void ShowPreloaded() override {
        shown.push_back(preloaded);
        preloaded.clear();
    }
    void FreePreloaded() override {
        freed.push_back(preloaded);
        preloaded.clear();
    }
    void SetTimerEnabled(bool on) override { timer = on; }
    void SetPauseDown(bool down) override { pauseDown = down; }
    bool PauseDown() override { return pauseDown; }
    void ShowImageNumber(const std::string& number, const std::string& path) override {
        panel0 = number;
        panel1 = path;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ListEmptied() override { emptied = true; }
    void ReapplyDisplayStyle() override {}
    bool AutoRewind() override { return rewind; }

    std::vector<std::string> requests, shown, freed, messages;
    std::string preloaded, panel0, panel1;
    bool allLocked = false, timer = false, pauseDown = false, emptied = false, rewind = false;
};

class PlayListTest : public testing::Test {
protected:
    void SetUp() override { SetPlayListRandomState(0); }
    void Fill(std::initializer_list<const char*> names) {
        for (const char* n : names) list.Add(n);
    }
    // The loader finishes the latest request; `bad` names files that do not decode.
    void Deliver(const std::vector<std::string>& bad = {}) {
        ASSERT_FALSE(view.requests.empty());
        const std::string path = view.requests.back();
        ASSERT_TRUE(list.IsLatestRequest(path));
        const bool ok = std::find(bad.begin(), bad.end(), path) == bad.end();
        if (ok) view.preloaded = path;
        list.ImageLoaded(path, ok);
    }
    // The show as the window runs it: first show, then running.
    void StartRunning() {
        list.Start();
        Deliver();
        list.Resume();
    }

    RecordingView view;
    TPlayList list{view};
};

TEST_F(PlayListTest, GeneratorFollowsItsDefinitionFromStateZero) {
    // state 1, 134775814, 3698175007, 870078620, 1172187917; draws of 10 are state*10 >> 32
    const uint32_t states[] = {1u, 134775814u, 3698175007u, 870078620u, 1172187917u};
    const uint32_t draws[] = {0, 0, 8, 2, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(PlayListRandom(10), draws[i]) << i;
        EXPECT_EQ(PlayListRandomState(), states[i]) << i;
    }
    // Ranges 0 and 1 draw 0 and still move the state on.
    SetPlayListRandomState(0);
    EXPECT_EQ(PlayListRandom(0), 0u);
    EXPECT_EQ(PlayListRandom(1), 0u);
    EXPECT_EQ(PlayListRandomState(), 134775814u);
}

TEST_F(PlayListTest, ShuffleIsFixedPerRunAndContinuesFromShowToShow) {
    const std::vector<std::string> six{"a", "b", "c", "d", "e", "f"};
    EXPECT_EQ(ShuffleEntries(six), (std::vector<std::string>{"d", "e", "b", "f", "c", "a"}));
    EXPECT_EQ(ShuffleEntries(six), (std::vector<std::string>{"e", "c", "f", "d", "b", "a"}));
    SetPlayListRandomState(0);
    EXPECT_EQ(ShuffleEntries(six), (std::vector<std::string>{"d", "e", "b", "f", "c", "a"}));
    // Whatever the state, two entries swap: the first is always last.
    for (uint32_t s : {0u, 7u, 0xFFFFFFFFu, 123456789u}) {
        SetPlayListRandomState(s);
        EXPECT_EQ(ShuffleEntries({"1", "2"}), (std::vector<std::string>{"2", "1"}));
    }
}

TEST_F(PlayListTest, ShuffledShowStartsAtADrawnIndexOfTheShuffledList) {
    Fill({"a", "b", "c", "d", "e"});
    list.SetShuffled(true);
    list.Start();
    EXPECT_EQ(list.ShuffledList(), (std::vector<std::string>{"d", "e", "b", "c", "a"}));
    EXPECT_EQ(list.Ordered(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(PlayListRandomState(), 2884733762u);
    // The start index drawn for 5 is 3: "c" of the shuffled list comes first.
    EXPECT_EQ(view.requests, (std::vector<std::string>{"c"}));
    EXPECT_EQ(list.Index(), 4);
}

TEST_F(PlayListTest, OrderedShowPausesAfterTheLastImageAndResumesFromTheFirst) {
    Fill({"a", "b", "c"});
    StartRunning();  // the first show ends paused; Resume shows a
    ASSERT_EQ(view.shown, (std::vector<std::string>{"a"}));
    EXPECT_EQ(view.panel0, "Image 1 of 3");
    EXPECT_EQ(view.panel1, "a");
    for (int i = 0; i < 2; ++i) {
        Deliver();
        EXPECT_TRUE(view.timer);
        list.TimerFired();
    }
    EXPECT_EQ(view.shown, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(view.messages, (std::vector<std::string>{"At end of slideshow"}));
    EXPECT_EQ(list.RunState(), prsPaused);
    EXPECT_TRUE(view.pauseDown);
    EXPECT_EQ(view.requests.back(), "a");  // the first entry is already on its way
    Deliver();
    list.Resume();
    EXPECT_EQ(view.shown.back(), "a");
    EXPECT_EQ(view.requests.back(), "b");
}

TEST_F(PlayListTest, AutoRewindCyclesWithoutAMessage) {
    view.rewind = true;
    Fill({"a", "b"});
    StartRunning();
    for (int i = 0; i < 5; ++i) {
        Deliver();
        list.TimerFired();
    }
    EXPECT_EQ(view.shown, (std::vector<std::string>{"a", "b", "a", "b", "a", "b"}));
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(PlayListTest, OneFileShowsThenPausesAndCanBeResumedAgain) {
    Fill({"only"});
    StartRunning();
    EXPECT_EQ(view.messages, (std::vector<std::string>{"At end of slideshow"}));
    EXPECT_EQ(list.RunState(), prsPaused);
    EXPECT_EQ(list.Index(), 0);  // not past the end of a list of one
    Deliver();
    list.Resume();
    EXPECT_EQ(view.shown, (std::vector<std::string>{"only", "only"}));
    EXPECT_EQ(view.requests.back(), "only");
}

TEST_F(PlayListTest, PreviousRightAfterNextLandsOnTheImageBefore) {
    view.rewind = true;
    Fill({"a", "b", "c", "d", "e"});
    list.Start();
    Deliver();
    list.Resume();
    list.Pause();  // a on screen, b on its way
    Deliver();
    list.StepForward();
    EXPECT_EQ(view.shown.back(), "b");
    Deliver();
    list.StepForward();
    ASSERT_EQ(view.shown.back(), "c");
    Deliver();  // d preloaded, unseen
    list.StepBack();
    EXPECT_EQ(view.freed, (std::vector<std::string>{"d"}));
    EXPECT_EQ(view.requests.back(), "b");
    Deliver();
    EXPECT_EQ(view.shown.back(), "b");
    EXPECT_EQ(view.requests.back(), "a");  // on the way back
    list.StepForward();
    EXPECT_FALSE(list.IsLatestRequest("a"));  // the load behind is dropped when it comes
    Deliver();
    EXPECT_EQ(view.shown.back(), "c");
    EXPECT_EQ(list.ShownIndex(), 2);
    EXPECT_EQ(view.shown, (std::vector<std::string>{"a", "b", "c", "b", "c"}));
}

// A bad file leaves the list, and the entries after it move up a place, so Index, which ran one
// ahead of it, already names its neighbour: moving Index on once more would pass over a good
// picture (or, in a short list, end the show early with "At end of slideshow").
TEST_F(PlayListTest, CorruptFileIsDroppedAndNoGoodImageIsSkipped) {
    Fill({"a", "bad1", "b", "c", "bad2"});
    const std::vector<std::string> bad{"bad1", "bad2"};
    list.Start();
    Deliver(bad);
    list.Resume();
    for (int i = 0; i < 6 && view.shown.size() < 3; ++i) {
        Deliver(bad);
        if (list.HasPreloaded()) list.TimerFired();
    }
    EXPECT_EQ(view.shown, (std::vector<std::string>{"a", "b", "c"}));
    Deliver(bad);  // bad2: its neighbour, the first entry, comes next
    EXPECT_EQ(list.Ordered(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list.ShuffledList().size(), 3u);
    EXPECT_EQ(view.messages.front(), "Removed corrupt image 'bad1' from slideshow.");
    // Exactly one request followed each bad file: its neighbour.
    EXPECT_EQ(view.requests, (std::vector<std::string>{"a", "bad1", "b", "c", "bad2", "a"}));
}

TEST_F(PlayListTest, LoadSlowerThanTheDelayStepsOnToTheEntryAfterIt) {
    // The delay runs out while b still loads: the show asks for c in its place, drops b's late
    // result, and puts c on screen the moment it arrives.
    view.rewind = true;
    Fill({"a", "b", "c", "d"});
    StartRunning();
    ASSERT_EQ(view.requests.back(), "b");
    list.TimerFired();
    EXPECT_TRUE(list.ShowPending());
    EXPECT_FALSE(view.timer);
    EXPECT_EQ(view.requests.back(), "c");
    EXPECT_FALSE(list.IsLatestRequest("b"));
    Deliver();
    EXPECT_EQ(view.shown, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(view.panel0, "Image 3 of 4");
    EXPECT_EQ(view.requests, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(view.timer);
    // A step while the next image loads moves on past it the same way.
    list.Pause();
    list.StepForward();
    EXPECT_EQ(view.requests.back(), "a");
    Deliver();
    EXPECT_EQ(view.shown.back(), "a");
    EXPECT_EQ(list.RunState(), prsPaused);
}

// Running backward (Previous pressed while the show runs), a load slower than the delay skips one
// more entry the same way: the show does not turn round.
TEST_F(PlayListTest, LoadSlowerThanTheDelayWhileRunningBackwardKeepsTheDirection) {
    view.rewind = true;
    Fill({"a", "b", "c", "d", "e"});
    StartRunning();
    Deliver();
    list.TimerFired();
    ASSERT_EQ(view.shown.back(), "b");
    list.StepBack();
    Deliver();
    ASSERT_EQ(view.shown.back(), "a");
    ASSERT_EQ(view.requests.back(), "e");
    ASSERT_TRUE(view.timer);
    list.TimerFired();  // e still loads
    EXPECT_TRUE(list.Backward());
    EXPECT_EQ(view.requests.back(), "d");
    Deliver();
    EXPECT_EQ(view.shown.back(), "d");
    EXPECT_EQ(view.requests.back(), "c");
    EXPECT_EQ(list.RunState(), prsRunning);
}

TEST_F(PlayListTest, CorruptFileMetGoingBackwardIsSkippedToTheOneBeforeIt) {
    // Going back from the image on screen meets a bad file (in the middle, first, or last by
    // wrapping round): its neighbour beyond it comes next, through exactly one new request.
    struct Case {
        std::vector<const char*> files;
        int start;
        const char* expected;
    } const cases[] = {{{"a", "bad", "b", "c"}, 2, "a"}, {{"bad", "a", "b"}, 1, "b"}, {{"a", "b", "bad"}, 0, "b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected + std::string(" from ") + c.files[size_t(c.start)]);
        RecordingView v;
        v.rewind = true;
        TPlayList l{v};
        for (const char* f : c.files) l.Add(f);
        l.SetIndex(c.start);
        l.SetKeepIndex(true);
        int requestsAfterBad = -1;
        auto deliver = [&] {
            const std::string path = v.requests.back();
            const bool ok = path != "bad";
            if (ok) v.preloaded = path;
            const size_t before = v.requests.size();
            l.ImageLoaded(path, ok);
            if (!ok) requestsAfterBad = int(v.requests.size() - before);
        };
        l.Start();
        deliver();
        l.Resume();
        l.Pause();  // the start on screen, its successor on the way
        deliver();
        l.StepBack();
        for (int i = 0; i < 4 && v.shown.size() < 2; ++i) deliver();
        ASSERT_EQ(v.shown.size(), 2u);
        EXPECT_EQ(v.shown[0], c.files[size_t(c.start)]);
        EXPECT_EQ(v.shown[1], c.expected);
        EXPECT_EQ(requestsAfterBad, 1);
        EXPECT_EQ(l.Count(), int(c.files.size()) - 1);
        EXPECT_EQ(l.RunState(), prsPaused);
    }
}

TEST_F(PlayListTest, LastCorruptFileEmptiesTheShow) {
    Fill({"x", "y"});
    list.Start();
    Deliver({"x", "y"});
    EXPECT_FALSE(view.emptied);
    Deliver({"x", "y"});
    EXPECT_TRUE(view.emptied);
    EXPECT_TRUE(list.Closing());
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(PlayListTest, OnlyTheLatestRequestIsTaken) {
    Fill({"a", "b", "c"});
    list.Start();
    Deliver();
    list.GoTo(2);  // a newer request replaces the one for b
    EXPECT_FALSE(list.IsLatestRequest("b"));
    EXPECT_TRUE(list.IsLatestRequest("c"));
}

TEST_F(PlayListTest, StartFileAndMembership) {
    Fill({"C:\\P\\a.bmp", "C:\\P\\b.bmp"});
    list.SetCurrentImage("c:\\p\\B.BMP");
    EXPECT_EQ(list.Index(), 1);
    try {
        list.SetCurrentImage("C:\\P\\z.bmp");
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "C:\\P\\z.bmp is not a member of play list.");
    }
    list.SetIndex(0);
    list.SetStartFile("C:\\P\\b.bmp");
    list.Start();
    EXPECT_EQ(view.requests, (std::vector<std::string>{"C:\\P\\b.bmp"}));
}

TEST_F(PlayListTest, DelayStepsAndTheirLabels) {
    using namespace SlideShowDelay;
    struct Row {
        int position, delay;
        const char* label;
    } rows[] = {{1, 1000, "1 Second"},          {2, 2000, "2 Seconds"},     {59, 59000, "59 Seconds"},
                {60, 60000, "1 Minute"},        {61, 120000, "2 Minutes"},  {118, 3540000, "59 Minutes"},
                {119, 3600000, "1 Hour"},       {0, 1000, "1 Second"},      {-7, 1000, "1 Second"},
                {120, 3600000, "1 Hour"},       {100000, 3600000, "1 Hour"}};
    for (const Row& r : rows) {
        EXPECT_EQ(DelayOf(r.position), r.delay) << r.position;
        EXPECT_EQ(LabelOf(r.position), r.label) << r.position;
    }
    // Every step reads back as itself; values between steps fall to the step below; stored
    // values outside the bar are clamped.
    for (int p = 1; p <= 119; ++p) EXPECT_EQ(PositionOf(DelayOf(p)), p) << p;
    EXPECT_EQ(PositionOf(4500), 4);
    EXPECT_EQ(PositionOf(150000), 61);
    EXPECT_EQ(PositionOf(0), 1);
    EXPECT_EQ(PositionOf(-5000), 1);
    EXPECT_EQ(PositionOf(999), 1);
    EXPECT_EQ(PositionOf(7200000), 119);
    EXPECT_EQ(PositionOf(2147483647), 119);
}

}  // namespace
