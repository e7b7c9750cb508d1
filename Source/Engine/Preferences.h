// The settings model: every user setting the program keeps between runs, loaded from the
// registry at start and saved back at the end. Sections: General, Browser, the image editor's
// ("Editor") and eleven slide-show settings sets (the default set and sets 1 to 10).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "Platform/Classes.h"

struct HKEY__;
using HKEY_ = HKEY__*;
class TRegistry;
class TBrowserPreferences;

// Called with the Browser section that changed and the change set (the pc* bits below).
using TPreferencesChangeEvent = TDelegate<void(TBrowserPreferences*, uint8_t changeSet)>;

enum : uint8_t {
    pcThumbnailWidth = 0x01,
    pcThumbnailHeight = 0x02,
    pcBorderSize = 0x04,
    pcColors = 0x08,  // border colour or preview colour
    pcBorderColorIndex = 0x10,
};

// Where the settings live under HKEY_CURRENT_USER.
inline constexpr const char* kSettingsBasePath = "\\Software\\Vandrel\\Glimmora\\Settings\\";
// The system colour of window text, the default font colour.
inline constexpr uint32_t kClWindowText = 0x80000008;

// Byte-sized choices.
// "Preview Quality" and the editor's "Image Quality" (the preview control's own levels are TPreviewQuality).
enum : uint8_t { qualityLow = 0, qualityMedium = 1, qualityHigh = 2 };
enum : uint8_t { lvsLargeIcons = 0, lvsSmallIcons = 1, lvsList = 2, lvsDetails = 3, lvsThumbnail = 4 };
enum : uint8_t { isBrowserOrder = 0, isRandomOrder = 1 };
enum : uint8_t { plOne = 0, plTwoByOne = 1, plTwoByTwo = 2, plThreeByTwo = 3, plThreeByThree = 4 };

// Each section's values are one table, a macro of rows
//     X(type, field, Accessor, "Value Name", default, io)
// that the section follows three times: the fields of its settings struct (with their defaults),
// its Accessor() / SetAccessor() pair, and the registry value each field is read from and written
// to (`io`, a kind of PreferencesIo.h: text, integer, colour, ranged choice, scrambled text).

// How an accessor passes a setting: text by reference, numbers by value.
template <class T>
using TSettingArg = std::conditional_t<std::is_same_v<T, std::string>, const std::string&, T>;

#define PREFS_FIELD(type, field, Accessor, value, def, io, ...) type field = def;
#define PREFS_ACCESSORS(type, field, Accessor, value, def, io, ...) \
    TSettingArg<type> Accessor() const { return data_.field; }      \
    void Set##Accessor(TSettingArg<type> v) { data_.field = v; }

// What every section shares: its registry key below the base path, and its on/off options kept
// as a bit set of fixed width, each named bit stored as its own boolean value.
class TPreferencesSection : public TObject {
public:
    // Resets to the defaults, then reads every value that exists and is in range from the
    // section's key below `basePath` (created when missing). Nothing is reported.
    void Load(HKEY_ root, const std::string& basePath);
    // Writes every field and every named option bit to the section's key (created when missing).
    void Save(HKEY_ root, const std::string& basePath);
    virtual void ResetDefaults() = 0;
    // The key below the base path: "General", "SlideShow\3" ...
    virtual std::string KeyName() const = 0;

    // A bit at or above the width reads false; setting one is ignored.
    bool GetOption(int bit) const;
    void SetOption(int bit, bool on);
    uint32_t Options() const { return options_; }
    void SetOptions(uint32_t options) { options_ = options & WidthMask(); }
    int OptionWidth() const { return width_; }
    // The value name of a bit, or nullptr when the bit is not stored.
    const char* OptionName(int bit) const;

protected:
    TPreferencesSection(int width, uint32_t defaultOptions, const char* const* names, int nameCount);
    virtual void ReadValues(TRegistry& registry) = 0;
    virtual void WriteValues(TRegistry& registry) = 0;
    void ResetOptions() { options_ = defaultOptions_; }
    void CopyOptions(const TPreferencesSection& source) { options_ = source.options_ & WidthMask(); }

private:
    uint32_t WidthMask() const { return width_ >= 32 ? 0xFFFFFFFFu : (1u << width_) - 1; }
    void ReadOptions(TRegistry& registry);
    void WriteOptions(TRegistry& registry);

    int width_;
    uint32_t defaultOptions_;
    uint32_t options_;
    const char* const* names_;
    int nameCount_;
};

// ---- General -------------------------------------------------------------------------------

enum : int {
    gpStartInLastFolder = 0,
    gpUseTollwindEditor = 1,
    gpShowToolTips = 2,
    gpBossKeySpaceBar = 3,
    gpFavoritesShowDirectories = 4,
    gpUsePassword = 5,
    gpShowNameWithThumbnail = 6,
    gpSaveWindowSettings = 7,
    gpUseRecycleBin = 8,
    gpEmptyAllFiles = 9,
    gpConfirmEmptyRecycleBin = 10,
    gpEmptyRecycleBinOnExit = 11,
    gpConfirmFileMove = 12,
    gpConfirmFileCopy = 13,
    gpConfirmFileRename = 14,
    gpConfirmFileDeletions = 15,
    gpConfirmExit = 16,
};

// The password is kept scrambled (ScrambleText). Load and Save convert it from and to its
// registry form themselves, so Password() is the scrambled text proper: compare a typed password
// with UnscrambleText(Password()) and store a new one with SetPassword(ScrambleText(typed)).
#define PREFS_GENERAL_SETTINGS(X)                                                                   \
    X(std::string, editWith, EditWith, "Edit With", "", prefs_io::Text())                          \
    X(std::string, fontName, FontName, "Font Name", "MS Sans Serif", prefs_io::Text())             \
    X(int32_t, fontSize, FontSize, "Font Size", 8, prefs_io::Integer())                            \
    X(uint32_t, fontColor, FontColor, "Font Color", kClWindowText, prefs_io::Color())              \
    X(std::string, password, Password, "Password", "", prefs_io::Scrambled())                      \
    X(std::string, startFolder, StartFolder, "Start Folder", "", prefs_io::Text())                 \
    X(std::string, defaultStartFolder, DefaultStartFolder, "Default Start Folder", "", prefs_io::Text())

struct TGeneralSettings {
    PREFS_GENERAL_SETTINGS(PREFS_FIELD)
    bool operator==(const TGeneralSettings&) const = default;
};

class TGeneralPreferences : public TPreferencesSection {
public:
    static constexpr uint32_t kDefaultOptions = 0x1FFCF;
    TGeneralPreferences();
    void ResetDefaults() override;
    std::string KeyName() const override { return "General"; }
    void Assign(const TGeneralPreferences& source);

    const TGeneralSettings& Settings() const { return data_; }
    PREFS_GENERAL_SETTINGS(PREFS_ACCESSORS)

protected:
    void ReadValues(TRegistry& registry) override;
    void WriteValues(TRegistry& registry) override;

private:
    TGeneralSettings data_;
};

// ---- Browser -------------------------------------------------------------------------------

enum : int {
    bpShowMainToolbar = 0,
    bpShowCDToolbar = 1,
    bpShowFavorites1Toolbar = 2,
    bpShowFavorites2Toolbar = 3,
    bpShowFavorites3Toolbar = 4,
    bpShowImageToolbar = 5,
    bpShowSorterToolbar = 6,
    bpShowPreview = 7,
    bpShowStatusbar = 8,
    bpShowPath = 9,
    bpShowFilename = 10,
    bpShowBMP = 11,  // bits 11..27: the file list's type filter, in this order
    bpShowDib, bpShowRLE, bpShowPCX, bpShowDCX, bpShowTIF, bpShowTIFF, bpShowGIF, bpShowFPX, bpShowTGA,
    bpShowIMG, bpShowJpg, bpShowJpeg, bpShowWPG, bpShowPCD, bpShowPNG,
    bpShowOther = 27,
    bpAutoSelect = 28,
    bpGridLines = 29,
};

// The last column says how the setter stores: `SetChecked` raises "Try one at a time first" for
// a differing value while a listener is registered, and then leaves the value as it was (changes
// of a listened object go through Assign); `Store` stores without that check. Preview scaling 4
// is best fit.
#define PREFS_BROWSER_SETTINGS(X)                                                                       \
    X(int32_t, thumbnailWidth, ThumbnailWidth, "Thumbnail Width", 96, prefs_io::Integer(), SetChecked)    \
    X(int32_t, thumbnailHeight, ThumbnailHeight, "Thumbnail Height", 96, prefs_io::Integer(), SetChecked) \
    X(int32_t, borderSize, BorderSize, "Border Size", 0, prefs_io::Integer(), SetChecked)                 \
    X(uint8_t, previewQuality, PreviewQuality, "Preview Quality", qualityMedium, prefs_io::Choice(0, 2), Store) \
    X(uint8_t, previewScaling, PreviewScaling, "Preview Scaling", 4, prefs_io::Choice(0, 5), Store)       \
    X(int32_t, borderColorIndex, BorderColorIndex, "Border Color Index", 0, prefs_io::Integer(), SetChecked) \
    X(uint32_t, borderColor, BorderColor, "Border Color", 0, prefs_io::Color(), SetChecked)               \
    X(uint32_t, previewColor, PreviewColor, "Preview Color", 0, prefs_io::Color(), SetChecked)            \
    X(uint8_t, listviewOrder, ListviewOrder, "Listview Order", 0, prefs_io::Choice(0, 3), Store)          \
    X(uint8_t, listviewView, ListviewView, "Listview View", lvsThumbnail, prefs_io::Choice(0, 4), Store)

struct TBrowserSettings {
    PREFS_BROWSER_SETTINGS(PREFS_FIELD)
    bool operator==(const TBrowserSettings&) const = default;
};

#define PREFS_BROWSER_ACCESSORS(type, field, Accessor, value, def, io, store) \
    TSettingArg<type> Accessor() const { return data_.field; }               \
    void Set##Accessor(TSettingArg<type> v) { store(data_.field, v); }

class TBrowserPreferences : public TPreferencesSection {
public:
    static constexpr uint32_t kDefaultOptions = 0x0FFFFFE7;
    TBrowserPreferences();
    void ResetDefaults() override;
    std::string KeyName() const override { return "Browser"; }
    // Copies every field (not the listeners); when thumbnail size, border size, colours or colour
    // index changed, calls each listener once with the change set.
    void Assign(const TBrowserPreferences& source);

    const TBrowserSettings& Settings() const { return data_; }
    PREFS_BROWSER_SETTINGS(PREFS_BROWSER_ACCESSORS)

    // Two slots. A third raises "methods full"; removing a listener that is not there (same object
    // and method) raises "method not found".
    void AddListener(const TPreferencesChangeEvent& listener);
    void RemoveListener(const TPreferencesChangeEvent& listener);
    bool HasListeners() const;

protected:
    void ReadValues(TRegistry& registry) override;
    void WriteValues(TRegistry& registry) override;

private:
    template <class T>
    static void Store(T& field, const T& value) {
        field = value;
    }
    template <class T>
    void SetChecked(T& field, const T& value) {
        if (field == value) return;
        if (HasListeners()) RaiseListened();
        field = value;
    }
    [[noreturn]] static void RaiseListened();

    TBrowserSettings data_;
    std::array<TPreferencesChangeEvent, 2> listeners_;
};

// ---- Editor --------------------------------------------------------------------------------

enum : int {
    vpShowMainToolbar = 0,
    vpShowImageToolbar = 1,
    vpShowEditingToolbar = 2,
    vpShowMainMenu = 3,
    vpAutoHide = 4,
    vpShowStatusbar = 5,
    vpShowFilename = 6,
};

#define PREFS_VIEWER_SETTINGS(X)                                                                    \
    X(uint8_t, imageQuality, ImageQuality, "Image Quality", qualityHigh, prefs_io::Choice(0, 2))      \
    X(int32_t, borderSize, BorderSize, "Border Size", 0, prefs_io::Integer())                         \
    X(uint32_t, borderColor, BorderColor, "Border Color", 0, prefs_io::Color())                       \
    X(int32_t, borderColorIndex, BorderColorIndex, "Border Color Index", 0, prefs_io::Integer())      \
    X(uint8_t, imageScaling, ImageScaling, "Image Scaling", 4, prefs_io::Choice(0, 5))

struct TViewerSettings {
    PREFS_VIEWER_SETTINGS(PREFS_FIELD)
    bool operator==(const TViewerSettings&) const = default;
};

class TViewerPreferences : public TPreferencesSection {
public:
    static constexpr uint32_t kDefaultOptions = 0x6F;
    TViewerPreferences();
    void ResetDefaults() override;
    std::string KeyName() const override { return "Editor"; }
    void Assign(const TViewerPreferences& source);

    const TViewerSettings& Settings() const { return data_; }
    PREFS_VIEWER_SETTINGS(PREFS_ACCESSORS)

protected:
    void ReadValues(TRegistry& registry) override;
    void WriteValues(TRegistry& registry) override;

private:
    TViewerSettings data_;
};

// ---- Slide-show settings sets --------------------------------------------------------------

enum : int {
    spShowCDToolbar = 0,
    spShowMainToolbar = 1,
    spShowMainMenu = 2,
    spAutoHide = 3,
    spShowStatusbar = 4,
    spShowFilename = 5,
    spAutoRewind = 6,
    spUseSubdirectories = 7,
    spShowToolbarCaptions = 8,
    spShowPointer = 9,
};

// The delay is in milliseconds.
#define PREFS_SLIDESHOW_SETTINGS(X)                                                                     \
    X(int32_t, borderSize, BorderSize, "Border Size", 0, prefs_io::Integer())                             \
    X(uint8_t, imageQuality, ImageQuality, "Image Quality", qualityHigh, prefs_io::Choice(0, 2))          \
    X(uint32_t, borderColor, BorderColor, "Border Color", 0, prefs_io::Color())                           \
    X(int32_t, borderColorIndex, BorderColorIndex, "Border Color Index", 0, prefs_io::Integer())          \
    X(uint8_t, imageScaling, ImageScaling, "Image Scaling", 4, prefs_io::Choice(0, 5))                    \
    X(uint8_t, imageSequencing, ImageSequencing, "Image Sequencing", isBrowserOrder, prefs_io::Choice(0, 1)) \
    X(int32_t, delay, Delay, "Delay", 4000, prefs_io::Integer())                                          \
    X(uint8_t, paneLayout, PaneLayout, "Pane Layout", plOne, prefs_io::Choice(0, 4))                      \
    X(std::string, title, Title, "Title", "", prefs_io::Text())                                           \
    X(std::string, directory, Directory, "Directory", "", prefs_io::Text())

struct TSlideShowSettings {
    PREFS_SLIDESHOW_SETTINGS(PREFS_FIELD)
    bool operator==(const TSlideShowSettings&) const = default;
};

class TSlideShowPreferences : public TPreferencesSection {
public:
    static constexpr uint32_t kDefaultOptions = 0x277;
    explicit TSlideShowPreferences(int index);
    void ResetDefaults() override;  // the title becomes empty
    // "SlideShow\Default" for set 0, "SlideShow\<index>" for 1..10.
    std::string KeyName() const override;
    int Index() const { return index_; }
    // Copies every field, the title included; the index stays.
    void Assign(const TSlideShowPreferences& source);

    const TSlideShowSettings& Settings() const { return data_; }
    PREFS_SLIDESHOW_SETTINGS(PREFS_ACCESSORS)

    bool GetShowCDToolbar() const { return GetOption(spShowCDToolbar); }
    bool GetShowMainToolbar() const { return GetOption(spShowMainToolbar); }
    bool GetShowMainMenu() const { return GetOption(spShowMainMenu); }
    bool GetAutoHide() const { return GetOption(spAutoHide); }
    bool GetShowStatusbar() const { return GetOption(spShowStatusbar); }
    bool GetShowFilename() const { return GetOption(spShowFilename); }
    bool GetAutoRewind() const { return GetOption(spAutoRewind); }
    bool GetUseSubdirectories() const { return GetOption(spUseSubdirectories); }
    bool GetShowToolbarCaptions() const { return GetOption(spShowToolbarCaptions); }
    bool GetShowPointer() const { return GetOption(spShowPointer); }

protected:
    void ReadValues(TRegistry& registry) override;
    void WriteValues(TRegistry& registry) override;

private:
    int index_;
    TSlideShowSettings data_;
};

// ---- the whole model -----------------------------------------------------------------------

class TPreferences : public TObject {
public:
    static constexpr int kSlideShowSets = 11;  // the default set and sets 1 to 10

    TPreferences();  // every section at its defaults, set titles empty
    ~TPreferences() override;

    TGeneralPreferences& General() { return *general_; }
    const TGeneralPreferences& General() const { return *general_; }
    TBrowserPreferences& Browser() { return *browser_; }
    const TBrowserPreferences& Browser() const { return *browser_; }
    TViewerPreferences& Editor() { return *editor_; }
    const TViewerPreferences& Editor() const { return *editor_; }
    // 0 = the default set, 1..10; another index raises EListError.
    TSlideShowPreferences& SlideShowSet(int index);
    const TSlideShowPreferences& SlideShowSet(int index) const;

    // General, Browser, Editor, then sets 0 to 10; a set whose title is empty after loading gets
    // "Settings <index>". Without arguments: HKEY_CURRENT_USER and kSettingsBasePath.
    void LoadAll();
    void LoadAll(HKEY_ root, const std::string& basePath);
    void SaveAll();
    void SaveAll(HKEY_ root, const std::string& basePath);
    // Every section to its defaults; set titles "Settings <index>".
    void ResetDefaults();
    // Section by section, the Browser section with its listener calls.
    void Assign(const TPreferences& source);

private:
    std::unique_ptr<TGeneralPreferences> general_;
    std::unique_ptr<TBrowserPreferences> browser_;
    std::unique_ptr<TViewerPreferences> editor_;
    std::array<std::unique_ptr<TSlideShowPreferences>, kSlideShowSets> sets_;
};

// The program-wide settings, created and loaded before anything else runs, saved and freed last.
extern TPreferences* Preferences;

// Set by the "/Unreg" switch: the settings tree is deleted after the final save.
extern bool RemoveSettingsOnExit;

// Deletes the program's own settings under `root`: "<softwareKey>\Vandrel\Glimmora" with all its
// subkeys and the custom colours the program keeps under
// "<softwareKey>\Vandrel\Fen Oak\Settings\General\Custom Colors", then each parent of those
// ("...\General", "...\Settings", "...\Fen Oak", "<softwareKey>\Vandrel") that is left with no
// subkeys and no values. Other keys of the maker stay. Errors are ignored.
void DeleteProgramSettings(HKEY_ root, const std::string& softwareKey = "\\Software");
// DeleteProgramSettings under HKEY_CURRENT_USER.
void DeleteSettingsTree();
