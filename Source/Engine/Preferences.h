// The settings model: every user setting the program keeps between runs, loaded from the
// registry at start and saved back at the end. Sections: General, Browser, the image editor's
// ("Editor") and eleven slide-show settings sets (the default set and sets 1 to 10).
#pragma once

#include <array>
#include <cstddef>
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

// Each section's on/off options are one table as well, a macro of rows
//     X(Id, bit, "Value Name", default)
// from which follow the section's bit numbers (an enum of the Ids), the value name each bit is
// stored under and the section's default option word.
struct TOptionRow {
    int bit;
    const char* name;
    bool on;
};

#define PREFS_OPTION_BIT(id, bit, name, on) id = bit,
#define PREFS_OPTION_ROW(id, bit, name, on) TOptionRow{bit, name, on},

// The option word with every bit that is on by default.
template <size_t N>
constexpr uint32_t DefaultOptionWord(const TOptionRow (&rows)[N]) {
    uint32_t word = 0;
    for (const TOptionRow& r : rows)
        if (r.on) word |= 1u << r.bit;
    return word;
}

// Rows name bits 0, 1, 2 ... in order, so a bit's row is rows[bit].
template <size_t N>
constexpr bool OptionRowsInBitOrder(const TOptionRow (&rows)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (rows[i].bit != static_cast<int>(i)) return false;
    return true;
}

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
    // `rows` (in bit order) name the stored bits; the default option word follows from them.
    template <size_t N>
    TPreferencesSection(int width, const TOptionRow (&rows)[N])
        : TPreferencesSection(width, DefaultOptionWord(rows), rows, static_cast<int>(N)) {}
    virtual void ReadValues(TRegistry& registry) = 0;
    virtual void WriteValues(TRegistry& registry) = 0;
    void ResetOptions() { options_ = defaultOptions_; }
    void CopyOptions(const TPreferencesSection& source) { options_ = source.options_ & WidthMask(); }

private:
    TPreferencesSection(int width, uint32_t defaultOptions, const TOptionRow* rows, int rowCount);
    uint32_t WidthMask() const { return width_ >= 32 ? 0xFFFFFFFFu : (1u << width_) - 1; }
    void ReadOptions(TRegistry& registry);
    void WriteOptions(TRegistry& registry);

    int width_;
    uint32_t defaultOptions_;
    uint32_t options_;
    const TOptionRow* rows_;
    int rowCount_;
};

// ---- General -------------------------------------------------------------------------------

#define PREFS_GENERAL_OPTIONS(X)                                          \
    X(gpStartInLastFolder, 0, "Start in Last Folder", true)               \
    X(gpUseTollwindEditor, 1, "Use Tollwind Editor", true)                \
    X(gpShowToolTips, 2, "Show Tool Tips", true)                          \
    X(gpBossKeySpaceBar, 3, "Boss Key Space Bar", true)                   \
    X(gpFavoritesShowDirectories, 4, "Favorites Show Directories", false) \
    X(gpUsePassword, 5, "Use Password", false)                            \
    X(gpShowNameWithThumbnail, 6, "Show Name With Thumbnail", true)       \
    X(gpSaveWindowSettings, 7, "Save Window Settings", true)              \
    X(gpUseRecycleBin, 8, "Use Recycle Bin", true)                        \
    X(gpEmptyAllFiles, 9, "Empty All Files", true)                        \
    X(gpConfirmEmptyRecycleBin, 10, "Confirm Empty Recycle Bin", true)    \
    X(gpEmptyRecycleBinOnExit, 11, "Empty Recycle Bin On Exit", true)     \
    X(gpConfirmFileMove, 12, "Confirm File Move", true)                   \
    X(gpConfirmFileCopy, 13, "Confirm File Copy", true)                   \
    X(gpConfirmFileRename, 14, "Confirm File Rename", true)               \
    X(gpConfirmFileDeletions, 15, "Confirm File Deletions", true)         \
    X(gpConfirmExit, 16, "Confirm Exit", true)

enum : int { PREFS_GENERAL_OPTIONS(PREFS_OPTION_BIT) };
inline constexpr TOptionRow kGeneralOptionRows[] = {PREFS_GENERAL_OPTIONS(PREFS_OPTION_ROW)};
static_assert(OptionRowsInBitOrder(kGeneralOptionRows));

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
    static constexpr int kOptionWidth = 32;
    static constexpr uint32_t kDefaultOptions = DefaultOptionWord(kGeneralOptionRows);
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

// Bits 0..10 say which toolbars and panes of the main window show; bits 11..27 are the file
// list's type filter, stored under their own bit names.
#define PREFS_BROWSER_OPTIONS(X)                                    \
    X(bpShowMainToolbar, 0, "Show Main Toolbar", true)              \
    X(bpShowCDToolbar, 1, "Show CD Toolbar", true)                  \
    X(bpShowFavorites1Toolbar, 2, "Show Favorites1 Toolbar", true)  \
    X(bpShowFavorites2Toolbar, 3, "Show Favorites2 Toolbar", false) \
    X(bpShowFavorites3Toolbar, 4, "Show Favorites3 Toolbar", false) \
    X(bpShowImageToolbar, 5, "Show Image Toolbar", true)            \
    X(bpShowSorterToolbar, 6, "Show Sorter Toolbar", true)          \
    X(bpShowPreview, 7, "Show Preview", true)                       \
    X(bpShowStatusbar, 8, "Show Statusbar", true)                   \
    X(bpShowPath, 9, "Show Path", true)                             \
    X(bpShowFilename, 10, "Show Filename", true)                    \
    X(bpShowBMP, 11, "bpShowBMP", true)                             \
    X(bpShowDib, 12, "bpShowDib", true)                             \
    X(bpShowRLE, 13, "bpShowRLE", true)                             \
    X(bpShowPCX, 14, "bpShowPCX", true)                             \
    X(bpShowDCX, 15, "bpShowDCX", true)                             \
    X(bpShowTIF, 16, "bpShowTIF", true)                             \
    X(bpShowTIFF, 17, "bpShowTIFF", true)                           \
    X(bpShowGIF, 18, "bpShowGIF", true)                             \
    X(bpShowFPX, 19, "bpShowFPX", true)                             \
    X(bpShowTGA, 20, "bpShowTGA", true)                             \
    X(bpShowIMG, 21, "bpShowIMG", true)                             \
    X(bpShowJpg, 22, "bpShowJpg", true)                             \
    X(bpShowJpeg, 23, "bpShowJpeg", true)                           \
    X(bpShowWPG, 24, "bpShowWPG", true)                             \
    X(bpShowPCD, 25, "bpShowPCD", true)                             \
    X(bpShowPNG, 26, "bpShowPNG", true)                             \
    X(bpShowOther, 27, "bpShowOther", true)                         \
    X(bpAutoSelect, 28, "Auto Select", false)                       \
    X(bpGridLines, 29, "GridLines", false)

enum : int { PREFS_BROWSER_OPTIONS(PREFS_OPTION_BIT) };
inline constexpr TOptionRow kBrowserOptionRows[] = {PREFS_BROWSER_OPTIONS(PREFS_OPTION_ROW)};
static_assert(OptionRowsInBitOrder(kBrowserOptionRows));

// The last column says how the setter stores: `SetChecked` stores a differing value and then,
// while a listener is registered, raises "Try one at a time first" (the listeners are not told;
// changes they must hear of go through Assign); `Store` stores without that check. Preview
// scaling 4 is best fit.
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
    static constexpr int kOptionWidth = 32;
    static constexpr uint32_t kDefaultOptions = DefaultOptionWord(kBrowserOptionRows);
    TBrowserPreferences();
    void ResetDefaults() override;
    std::string KeyName() const override { return "Browser"; }
    // Copies every field (not the listeners); when thumbnail size, border size, colours or colour
    // index changed, calls each listener once with the change set.
    void Assign(const TBrowserPreferences& source);

    const TBrowserSettings& Settings() const { return data_; }
    PREFS_BROWSER_SETTINGS(PREFS_BROWSER_ACCESSORS)

    // Two slots. A third raises "methods full". Removing clears the first slot that holds the same
    // method, whatever object it was bound to; when none does it raises "method not found".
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
        field = value;
        if (HasListeners()) RaiseListened();
    }
    [[noreturn]] static void RaiseListened();

    TBrowserSettings data_;
    std::array<TPreferencesChangeEvent, 2> listeners_;
};

// ---- Editor --------------------------------------------------------------------------------

#define PREFS_VIEWER_OPTIONS(X)                              \
    X(vpShowMainToolbar, 0, "Show Main Toolbar", true)       \
    X(vpShowImageToolbar, 1, "Show Image Toolbar", true)     \
    X(vpShowEditingToolbar, 2, "Show Editing Toolbar", true) \
    X(vpShowMainMenu, 3, "Show Main Menu", true)             \
    X(vpAutoHide, 4, "Auto Hide", false)                     \
    X(vpShowStatusbar, 5, "Show Statusbar", true)            \
    X(vpShowFilename, 6, "Show Filename", true)

enum : int { PREFS_VIEWER_OPTIONS(PREFS_OPTION_BIT) };
inline constexpr TOptionRow kViewerOptionRows[] = {PREFS_VIEWER_OPTIONS(PREFS_OPTION_ROW)};
static_assert(OptionRowsInBitOrder(kViewerOptionRows));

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
    static constexpr int kOptionWidth = 8;
    static constexpr uint32_t kDefaultOptions = DefaultOptionWord(kViewerOptionRows);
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

#define PREFS_SLIDESHOW_OPTIONS(X)                              \
    X(spShowCDToolbar, 0, "Show CD Toolbar", true)              \
    X(spShowMainToolbar, 1, "Show Main Toolbar", true)          \
    X(spShowMainMenu, 2, "Show Main Menu", true)                \
    X(spAutoHide, 3, "Auto Hide", false)                        \
    X(spShowStatusbar, 4, "Show Statusbar", true)               \
    X(spShowFilename, 5, "Show Filename", true)                 \
    X(spAutoRewind, 6, "Auto Rewind", true)                     \
    X(spUseSubdirectories, 7, "Use Subdirectories", false)      \
    X(spShowToolbarCaptions, 8, "Show Toolbar Captions", false) \
    X(spShowPointer, 9, "Show Pointer", true)

enum : int { PREFS_SLIDESHOW_OPTIONS(PREFS_OPTION_BIT) };
inline constexpr TOptionRow kSlideShowOptionRows[] = {PREFS_SLIDESHOW_OPTIONS(PREFS_OPTION_ROW)};
static_assert(OptionRowsInBitOrder(kSlideShowOptionRows));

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
    static constexpr int kOptionWidth = 16;
    static constexpr uint32_t kDefaultOptions = DefaultOptionWord(kSlideShowOptionRows);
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
    // "Settings <index>". Without arguments: HKEY_CURRENT_USER and kSettingsBasePath. The sets are
    // read from there when first asked for (SlideShowSet, SaveAll, Assign), not at once: `root`
    // stays open until then.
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
    // The sets LoadAll has not read yet, and where they are.
    std::array<bool, kSlideShowSets> setPending_{};
    HKEY_ setRoot_{};
    std::string setBase_;
    void LoadPendingSet(size_t index);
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
