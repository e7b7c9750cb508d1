// The settings model in memory: options, listeners, Assign and the set table.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Engine/Preferences.h"

namespace {

struct Call {
    TBrowserPreferences* sender;
    uint8_t changes;
    int who;
};

struct Recorder {
    int id;
    std::vector<Call>* calls;
    void OnChange(TBrowserPreferences* sender, uint8_t changes) { calls->push_back({sender, changes, id}); }
    void OnOther(TBrowserPreferences*, uint8_t) {}
};

class BrowserListeners : public testing::Test {
protected:
    TPreferencesChangeEvent Listener(Recorder& r) { return TPreferencesChangeEvent::Bind<&Recorder::OnChange>(&r); }

    std::vector<Call> calls_;
    Recorder first_{1, &calls_};
    Recorder second_{2, &calls_};
    TBrowserPreferences live_;
};

std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(nothing raised)";
}

}  // namespace

TEST_F(BrowserListeners, AssignReportsTheChangeSet) {
    using Edit = std::function<void(TBrowserPreferences&)>;
    struct Case {
        const char* what;
        Edit edit;
        uint8_t expected;  // 0: no call
    };
    const Case cases[] = {
        {"nothing", [](auto&) {}, 0},
        {"option word only", [](auto& b) { b.SetOptions(0x12345678); }, 0},
        {"list view style", [](auto& b) { b.SetListviewView(1); }, 0},
        {"list order", [](auto& b) { b.SetListviewOrder(3); }, 0},
        {"preview quality and scaling", [](auto& b) { b.SetPreviewQuality(0); b.SetPreviewScaling(2); }, 0},
        {"thumbnail width", [](auto& b) { b.SetThumbnailWidth(97); }, pcThumbnailWidth},
        {"thumbnail height", [](auto& b) { b.SetThumbnailHeight(1); }, pcThumbnailHeight},
        {"border size", [](auto& b) { b.SetBorderSize(2); }, pcBorderSize},
        {"border colour and preview colour", [](auto& b) { b.SetBorderColor(1); b.SetPreviewColor(2); }, pcColors},
        {"preview colour", [](auto& b) { b.SetPreviewColor(0xFFFFFF); }, pcColors},
        {"border colour index", [](auto& b) { b.SetBorderColorIndex(4); }, pcBorderColorIndex},
        {"everything",
         [](auto& b) {
             b.SetThumbnailWidth(1); b.SetThumbnailHeight(2); b.SetBorderSize(3); b.SetBorderColor(4);
             b.SetBorderColorIndex(5); b.SetOptions(0);
         },
         0x1F},
    };
    live_.AddListener(Listener(first_));
    live_.AddListener(Listener(second_));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TBrowserPreferences copy;
        copy.Assign(live_);  // no listeners on the copy
        c.edit(copy);
        calls_.clear();
        live_.Assign(copy);
        EXPECT_TRUE(live_.Settings() == copy.Settings());
        EXPECT_EQ(live_.Options(), copy.Options());
        if (c.expected == 0) {
            EXPECT_TRUE(calls_.empty());
        } else {
            ASSERT_EQ(calls_.size(), 2u);  // each listener once, slot 0 first
            EXPECT_EQ(calls_[0].who, 1);
            EXPECT_EQ(calls_[1].who, 2);
            for (const auto& call : calls_) {
                EXPECT_EQ(call.sender, &live_);
                EXPECT_EQ(call.changes, c.expected);
            }
        }
        // Back to the defaults for the next case; the listeners are told, then forgotten.
        TBrowserPreferences defaults;
        live_.Assign(defaults);
    }
    EXPECT_TRUE(live_.HasListeners());  // Assign does not copy listeners (the copy had none)
}

TEST_F(BrowserListeners, TwoSlotsRemovedByMethod) {
    live_.AddListener(Listener(first_));
    live_.AddListener(Listener(second_));
    EXPECT_EQ(MessageOf([&] { live_.AddListener(Listener(first_)); }), "methods full");

    // Another method, even of a listening object, is not there.
    EXPECT_EQ(MessageOf([&] { live_.RemoveListener(TPreferencesChangeEvent::Bind<&Recorder::OnOther>(&first_)); }),
              "method not found");
    // The same method bound to an object that never listened clears the first slot with that
    // method: only the method is compared, not the object.
    Recorder stranger{3, &calls_};
    live_.RemoveListener(Listener(stranger));
    live_.AddListener(TPreferencesChangeEvent::Bind<&Recorder::OnOther>(&stranger));  // the freed slot 0 takes it

    TBrowserPreferences changed;
    changed.SetThumbnailWidth(50);
    live_.Assign(changed);
    ASSERT_EQ(calls_.size(), 1u);  // slot 0 (first_) was cleared, slot 1 (second_) still hears
    EXPECT_EQ(calls_[0].who, 2);

    live_.RemoveListener(Listener(first_));  // clears second_'s slot, the one left with that method
    EXPECT_EQ(MessageOf([&] { live_.RemoveListener(Listener(second_)); }), "method not found");
    live_.RemoveListener(TPreferencesChangeEvent::Bind<&Recorder::OnOther>(&first_));
    EXPECT_FALSE(live_.HasListeners());
}

TEST_F(BrowserListeners, CheckedSettersStoreThenRaise) {
    using Set = std::function<void(TBrowserPreferences&)>;
    using Get = std::function<int64_t(const TBrowserPreferences&)>;
    struct Case {
        const char* what;
        Set set;
        Set setSame;
        Get get;
        int64_t original;
        int64_t changed;
    };
    const Case cases[] = {
        {"thumbnail width", [](auto& b) { b.SetThumbnailWidth(150); }, [](auto& b) { b.SetThumbnailWidth(96); },
         [](auto& b) { return b.ThumbnailWidth(); }, 96, 150},
        {"thumbnail height", [](auto& b) { b.SetThumbnailHeight(20); }, [](auto& b) { b.SetThumbnailHeight(96); },
         [](auto& b) { return b.ThumbnailHeight(); }, 96, 20},
        {"border size", [](auto& b) { b.SetBorderSize(4); }, [](auto& b) { b.SetBorderSize(0); },
         [](auto& b) { return b.BorderSize(); }, 0, 4},
        {"border colour", [](auto& b) { b.SetBorderColor(0xFF); }, [](auto& b) { b.SetBorderColor(0); },
         [](auto& b) { return int64_t(b.BorderColor()); }, 0, 0xFF},
        {"preview colour", [](auto& b) { b.SetPreviewColor(0xFF00); }, [](auto& b) { b.SetPreviewColor(0); },
         [](auto& b) { return int64_t(b.PreviewColor()); }, 0, 0xFF00},
        {"border colour index", [](auto& b) { b.SetBorderColorIndex(6); }, [](auto& b) { b.SetBorderColorIndex(0); },
         [](auto& b) { return b.BorderColorIndex(); }, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TBrowserPreferences b;
        b.AddListener(Listener(first_));
        EXPECT_EQ(MessageOf([&] { c.set(b); }), "Try one at a time first");
        EXPECT_EQ(c.get(b), c.changed);  // stored before the raise
        EXPECT_EQ(MessageOf([&] { c.set(b); }), "(nothing raised)");  // no longer a change
        EXPECT_EQ(MessageOf([&] { c.setSame(b); }), "Try one at a time first");
        EXPECT_EQ(c.get(b), c.original);
        b.RemoveListener(Listener(first_));
        c.set(b);  // nobody listens: stored quietly
        EXPECT_EQ(c.get(b), c.changed);
    }
    EXPECT_TRUE(calls_.empty());
}

TEST_F(BrowserListeners, UncheckedSettersStoreWhileListened) {
    live_.AddListener(Listener(first_));
    live_.SetPreviewQuality(0);
    live_.SetPreviewScaling(1);
    live_.SetListviewView(2);
    live_.SetOption(bpShowPreview, false);
    EXPECT_EQ(live_.PreviewQuality(), 0);
    EXPECT_EQ(live_.PreviewScaling(), 1);
    EXPECT_EQ(live_.ListviewView(), 2);
    EXPECT_FALSE(live_.GetOption(bpShowPreview));
    EXPECT_TRUE(calls_.empty());
}

TEST(PreferencesModel, OptionBitsOutsideTheWidth) {
    TPreferences p;
    TPreferencesSection* sections[] = {&p.General(), &p.Browser(), &p.Editor(), &p.SlideShowSet(0)};
    const int widths[] = {32, 32, 8, 16};
    for (int k = 0; k < 4; ++k) {
        TPreferencesSection& s = *sections[k];
        SCOPED_TRACE(widths[k]);
        EXPECT_EQ(s.OptionWidth(), widths[k]);
        const uint32_t before = s.Options();
        for (int bit : {40, widths[k], -1}) {
            EXPECT_FALSE(s.GetOption(bit));
            s.SetOption(bit, true);
            EXPECT_EQ(s.Options(), before);
        }
        s.SetOption(widths[k] - 1, true);
        EXPECT_TRUE(s.GetOption(widths[k] - 1));
        s.SetOptions(0xFFFFFFFF);
        EXPECT_EQ(s.Options(), widths[k] == 32 ? 0xFFFFFFFFu : (1u << widths[k]) - 1);
    }
}

TEST(PreferencesModel, DefaultOptionBitsByName) {
    TPreferences p;
    const TGeneralPreferences& g = p.General();
    EXPECT_TRUE(g.GetOption(gpStartInLastFolder));
    EXPECT_FALSE(g.GetOption(gpFavoritesShowDirectories));
    EXPECT_FALSE(g.GetOption(gpUsePassword));
    EXPECT_TRUE(g.GetOption(gpConfirmExit));
    EXPECT_FALSE(g.GetOption(17));
    EXPECT_STREQ(g.OptionName(gpUseTollwindEditor), "Use Tollwind Editor");
    EXPECT_EQ(g.OptionName(17), nullptr);

    const TBrowserPreferences& b = p.Browser();
    EXPECT_FALSE(b.GetOption(bpShowFavorites2Toolbar));
    EXPECT_FALSE(b.GetOption(bpShowFavorites3Toolbar));
    EXPECT_TRUE(b.GetOption(bpShowBMP));
    EXPECT_TRUE(b.GetOption(bpShowOther));
    EXPECT_FALSE(b.GetOption(bpAutoSelect));
    EXPECT_FALSE(b.GetOption(bpGridLines));
    EXPECT_STREQ(b.OptionName(bpShowJpeg), "bpShowJpeg");
    EXPECT_STREQ(b.OptionName(bpShowOther), "bpShowOther");
    EXPECT_STREQ(b.OptionName(bpGridLines), "GridLines");

    EXPECT_FALSE(p.Editor().GetOption(vpAutoHide));
    EXPECT_TRUE(p.Editor().GetOption(vpShowFilename));
    EXPECT_EQ(p.Editor().OptionName(7), nullptr);

    const TSlideShowPreferences& s = p.SlideShowSet(0);
    EXPECT_TRUE(s.GetShowCDToolbar());
    EXPECT_TRUE(s.GetShowMainToolbar());
    EXPECT_TRUE(s.GetShowMainMenu());
    EXPECT_FALSE(s.GetAutoHide());
    EXPECT_TRUE(s.GetShowStatusbar());
    EXPECT_TRUE(s.GetShowFilename());
    EXPECT_TRUE(s.GetAutoRewind());
    EXPECT_FALSE(s.GetUseSubdirectories());
    EXPECT_FALSE(s.GetShowToolbarCaptions());
    EXPECT_TRUE(s.GetShowPointer());
}

// Each section's option rows give the default option word the model has always had, and each
// bit is stored under its row's name.
TEST(PreferencesModel, OptionRowsGiveTheDefaultWordsAndNames) {
    TPreferences p;
    struct Case {
        const char* section;
        const TPreferencesSection& live;
        uint32_t defaultWord;  // the word as the model wrote it out before it had rows
        const TOptionRow* rows;
        size_t rowCount;
    } cases[] = {
        {"General", p.General(), 0x1FFCF, kGeneralOptionRows, std::size(kGeneralOptionRows)},
        {"Browser", p.Browser(), 0x0FFFFFE7, kBrowserOptionRows, std::size(kBrowserOptionRows)},
        {"Editor", p.Editor(), 0x6F, kViewerOptionRows, std::size(kViewerOptionRows)},
        {"SlideShow", p.SlideShowSet(3), 0x277, kSlideShowOptionRows, std::size(kSlideShowOptionRows)},
    };
    static_assert(TGeneralPreferences::kDefaultOptions == 0x1FFCF);
    static_assert(TBrowserPreferences::kDefaultOptions == 0x0FFFFFE7);
    static_assert(TViewerPreferences::kDefaultOptions == 0x6F);
    static_assert(TSlideShowPreferences::kDefaultOptions == 0x277);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(c.live.Options(), c.defaultWord);
        for (size_t i = 0; i < c.rowCount; ++i) {
            const TOptionRow& row = c.rows[i];
            EXPECT_EQ(row.bit, static_cast<int>(i));
            EXPECT_STREQ(c.live.OptionName(row.bit), row.name);
            EXPECT_EQ(c.live.GetOption(row.bit), row.on) << row.name;
            for (size_t k = 0; k < i; ++k) EXPECT_STRNE(c.rows[k].name, row.name) << "a value name stores one bit";
        }
        EXPECT_EQ(c.live.OptionName(static_cast<int>(c.rowCount)), nullptr);
    }
    EXPECT_EQ(gpConfirmExit, 16);
    EXPECT_EQ(bpShowOther, 27);
    EXPECT_EQ(bpGridLines, 29);
    EXPECT_EQ(vpShowFilename, 6);
    EXPECT_EQ(spShowPointer, 9);
}

TEST(PreferencesModel, NamedSlideShowAccessorsFollowTheirBits) {
    TSlideShowPreferences s(1);
    const std::pair<int, bool (TSlideShowPreferences::*)() const> named[] = {
        {spShowCDToolbar, &TSlideShowPreferences::GetShowCDToolbar},
        {spShowMainToolbar, &TSlideShowPreferences::GetShowMainToolbar},
        {spShowMainMenu, &TSlideShowPreferences::GetShowMainMenu},
        {spAutoHide, &TSlideShowPreferences::GetAutoHide},
        {spShowStatusbar, &TSlideShowPreferences::GetShowStatusbar},
        {spShowFilename, &TSlideShowPreferences::GetShowFilename},
        {spShowPointer, &TSlideShowPreferences::GetShowPointer},
    };
    for (const auto& [bit, get] : named) {
        s.SetOptions(0);
        s.SetOption(bit, true);
        EXPECT_TRUE((s.*get)()) << bit;
        s.SetOptions(0xFFFF);
        s.SetOption(bit, false);
        EXPECT_FALSE((s.*get)()) << bit;
    }
}

TEST(PreferencesModel, SetsAndTheirKeys) {
    TPreferences p;
    EXPECT_EQ(p.SlideShowSet(0).KeyName(), "SlideShow\\Default");
    EXPECT_EQ(p.SlideShowSet(1).KeyName(), "SlideShow\\1");
    EXPECT_EQ(p.SlideShowSet(10).KeyName(), "SlideShow\\10");
    EXPECT_EQ(p.General().KeyName(), "General");
    EXPECT_EQ(p.Browser().KeyName(), "Browser");
    EXPECT_EQ(p.Editor().KeyName(), "Editor");
    for (int i = 0; i < TPreferences::kSlideShowSets; ++i) {
        EXPECT_EQ(p.SlideShowSet(i).Index(), i);
        EXPECT_EQ(p.SlideShowSet(i).Title(), "");  // a new model has empty titles
    }
    EXPECT_THROW(p.SlideShowSet(11), EListError);
    EXPECT_THROW(p.SlideShowSet(-1), EListError);
}

TEST(PreferencesModel, ResetDefaultsNamesTheSets) {
    TPreferences p;
    p.General().SetFontSize(20);
    p.SlideShowSet(3).SetDelay(1);
    p.ResetDefaults();
    EXPECT_EQ(p.General().FontSize(), 8);
    EXPECT_EQ(p.SlideShowSet(3).Delay(), 4000);
    for (int i = 0; i < TPreferences::kSlideShowSets; ++i)
        EXPECT_EQ(p.SlideShowSet(i).Title(), "Settings " + std::to_string(i));
}

TEST(PreferencesModel, AssignCopiesEverySectionButNotTheListeners) {
    std::vector<Call> calls;
    Recorder live{1, &calls}, edited{2, &calls};
    TPreferences target, source;
    target.Browser().AddListener(TPreferencesChangeEvent::Bind<&Recorder::OnChange>(&live));
    source.Browser().AddListener(TPreferencesChangeEvent::Bind<&Recorder::OnChange>(&edited));
    source.Browser().RemoveListener(TPreferencesChangeEvent::Bind<&Recorder::OnChange>(&edited));
    source.Browser().AddListener(TPreferencesChangeEvent::Bind<&Recorder::OnOther>(&edited));

    source.General().SetPassword("zyx");
    source.General().SetOption(gpUsePassword, true);
    source.Editor().SetImageScaling(1);
    source.SlideShowSet(10).SetTitle("Last");
    source.SlideShowSet(0).SetDirectory("C:\\Show");
    TBrowserPreferences b;
    b.SetBorderSize(7);
    b.SetListviewView(0);
    // The source has a listener, so its own checked setters refuse; go through Assign.
    source.Browser().Assign(b);

    target.Assign(source);
    EXPECT_TRUE(target.General().Settings() == source.General().Settings());
    EXPECT_TRUE(target.General().GetOption(gpUsePassword));
    EXPECT_TRUE(target.Browser().Settings() == source.Browser().Settings());
    EXPECT_TRUE(target.Editor().Settings() == source.Editor().Settings());
    for (int i = 0; i < TPreferences::kSlideShowSets; ++i) {
        EXPECT_TRUE(target.SlideShowSet(i).Settings() == source.SlideShowSet(i).Settings());
        EXPECT_EQ(target.SlideShowSet(i).Index(), i);
    }
    ASSERT_EQ(calls.size(), 1u);  // only the target's own listener
    EXPECT_EQ(calls[0].who, 1);
    EXPECT_EQ(calls[0].changes, pcBorderSize);
    EXPECT_EQ(calls[0].sender, &target.Browser());
}
