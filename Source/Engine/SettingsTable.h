// The single settings: values the program keeps between runs outside the settings model
// (Preferences.h), each read and written on its own under
// HKEY_CURRENT_USER\Software\Vandrel\Glimmora\Settings\<section>. Each is one row of the table
// below and nothing else names them: the program reads and writes a row with ReadSetting(row) and
// WriteSetting(row, value) (App/SettingRoutines.h), the windows of the Show folder through their
// host (Show/ShowHost.h).
#pragma once

#include <cstdint>
#include <string>

// A section is given with its trailing backslash ("Browser\", "General\Tip Of The Day\"); the
// empty section is the settings key itself. A missing value, or one stored with another type,
// reads as the row's default.
struct TBoolSetting {
    const char* section;
    const char* name;
    bool def;
};

// A stored number outside lo..hi reads as the default too.
struct TIntSetting {
    const char* section;
    const char* name;
    int32_t def;
    int32_t lo;
    int32_t hi;
    constexpr bool Accepts(int32_t value) const { return value >= lo && value <= hi; }
};

struct TTextSetting {
    const char* section;
    const char* name;
    const char* def;
};

// A value kept once for each member of a group (each favourite button, each list column): the
// value name is row.name + the member's name + suffix.
template <class Row>
struct TSettingFamily {
    Row row;
    const char* suffix;
    std::string NameOf(const std::string& member) const { return row.name + member + suffix; }
};

namespace Setting {

// What a window's stored "Top", "Left", "Width", "Height" and splitters read as when none is
// stored: the main window's own marker, and the editor's.
inline constexpr int32_t kFrameNotStored = -9999;
inline constexpr int32_t kEditorNotStored = INT32_MIN;

}  // namespace Setting

#define SETTING_ANY_NUMBER INT32_MIN, INT32_MAX
#define SETTING_RANGE(lo, hi) lo, hi

// The table, one row per value:
//     BOOL(Id, "Section\", "Value Name", default)
//     INT(Id, "Section\", "Value Name", default, SETTING_RANGE(lo, hi) or SETTING_ANY_NUMBER)
//     TEXT(Id, "Section\", "Value Name", "default")
//     INT_EACH(Id, "Section\", "Name before the member", "name after it", default, range)
//     TEXT_EACH(Id, "Section\", "Name before the member", "name after it", "default")
// Three rows have a default that only their reader knows, read with ReadSettingOr: the folder
// a stealth-drive dialog starts in (Open: the start folder's; New: the Images folder beside the
// program), a list column's width (its design width) and a favourite button's caption (its
// design caption).
#define SINGLE_SETTINGS(BOOL, INT, TEXT, INT_EACH, TEXT_EACH)                                                    \
    /* start-up and the information windows */                                                                   \
    BOOL(ShowIntro, "Browser\\", "Show Intro", true)                                                             \
    BOOL(ShowSplash, "Browser\\", "Show Splash", true)                                                           \
    BOOL(ShowTips, "General\\Tip Of The Day\\", "Show Tips", true)                                               \
    /* 0 Browser, 1 Viewer, 2 Slide Show */                                                                      \
    INT(TipCategory, "General\\Tip Of The Day\\", "Tip Category", 0, SETTING_RANGE(0, 2))                        \
    INT(CurrentBrowserTip, "General\\Tip Of The Day\\", "Current Browser Tip", 0, SETTING_ANY_NUMBER)            \
    INT(CurrentViewerTip, "General\\Tip Of The Day\\", "Current Viewer Tip", 0, SETTING_ANY_NUMBER)              \
    INT(CurrentSlideShowTip, "General\\Tip Of The Day\\", "Current Slide Show Tip", 0, SETTING_ANY_NUMBER)       \
    /* the preferences dialog: 0 General, 1 Browser, 2 Slide Show */                                             \
    INT(PreferencesPage, "General\\", "Preferences Page", 0, SETTING_RANGE(0, 2))                                \
    TEXT(TrayIconHint, "Browser\\", "Tray Icon Hint", "Raruzur Uvizeda")                                         \
    /* the error report window */                                                                                \
    TEXT(ErrorReportDirectory, "", "Error Report Directory", "")                                                 \
    /* the main window */                                                                                        \
    BOOL(FrameMaximized, "Browser\\Form State\\", "Form Maximized", false)                                       \
    INT(FrameTop, "Browser\\Form State\\", "Top", Setting::kFrameNotStored, SETTING_ANY_NUMBER)                  \
    INT(FrameLeft, "Browser\\Form State\\", "Left", Setting::kFrameNotStored, SETTING_ANY_NUMBER)                \
    INT(FrameWidth, "Browser\\Form State\\", "Width", Setting::kFrameNotStored, SETTING_ANY_NUMBER)              \
    INT(FrameHeight, "Browser\\Form State\\", "Height", Setting::kFrameNotStored, SETTING_ANY_NUMBER)            \
    /* "Column 0 Width" .. "Column 7 Width"; -2 sizes a column to its header and contents */                     \
    INT_EACH(ColumnWidth, "Browser\\Column\\", "Column ", " Width", -2, SETTING_ANY_NUMBER)                      \
    INT(VerticalSplitter, "Browser\\", "Vertical Splitter", Setting::kFrameNotStored, SETTING_ANY_NUMBER)        \
    INT(HorizSplitter, "Browser\\", "Horiz Splitter", Setting::kFrameNotStored, SETTING_ANY_NUMBER)              \
    BOOL(ShowToolbarCaptions, "Browser\\", "Show Toolbar Captions", false)                                       \
    BOOL(CDShowTimer, "General\\", "CD Show Timer", false)                                                       \
    BOOL(CDShowControls, "General\\", "CD Show Controls", true)                                                  \
    /* 0 track elapsed, 1 track remaining, 2 CD elapsed, 3 CD remaining */                                       \
    INT(CDTimerDisplay, "General\\", "CD Timer Display", 0, SETTING_RANGE(0, 3))                                 \
    TEXT(CDDrive, "General\\", "CDDrive", "")                                                                    \
    /* the pane layout of Ctrl+M and Ctrl+S; -1: none stored, the key chooses. Nothing writes it. */             \
    INT(CurrentLayout, "SlideShow\\", "Current Layout", -1, SETTING_ANY_NUMBER)                                  \
    /* shown on WM_USER+201 from another program; nothing here writes it */                                      \
    TEXT(PostedMessageText, "1\\", "1", "")                                                                      \
    /* the favourite buttons, by component name ("btnFav1 Hint"); the hint is the bound folder */                \
    TEXT_EACH(FavoriteHint, "General\\Favorites\\", "", " Hint", "")                                             \
    INT_EACH(FavoriteTag, "General\\Favorites\\", "", " Tag", 0, SETTING_ANY_NUMBER)                             \
    TEXT_EACH(FavoriteCaption, "General\\Favorites\\", "", " Caption", "")                                       \
    /* the folder last used for a stealth-drive file */                                                          \
    TEXT(StealthDirLocation, "Browser\\", "Stealth Dir Location", "")                                            \
    /* group rename: the increment format item (at least item + 1 digits), the prefix, the start */              \
    INT(GroupRenameIncrementFormat, "Browser\\", "Group Rename Increment Format", 0, SETTING_RANGE(0, 4))        \
    TEXT(GroupRenameFilePrefix, "Browser\\", "Group Rename File Prefix", "")                                     \
    INT(GroupRenameIncrementValueStart, "Browser\\", "Group Rename Increment Value Start", 1,                    \
        SETTING_ANY_NUMBER)                                                                                      \
    /* the image editor; its page number 0..7, another one leaves the page it opens on */                        \
    BOOL(ConfirmSave, "Editor\\", "Confirm Save", true)                                                          \
    BOOL(ShowReferenceImage, "Editor\\", "Show Reference Image", true)                                           \
    INT(EditorPage, "Editor\\", "Page", 0, SETTING_ANY_NUMBER)                                                   \
    TEXT(EditorSaveAsLocation, "Editor\\", "Editor Save As Location", "")                                        \
    BOOL(EditorMaximized, "Editor\\Edit Preview\\Form State\\", "Form Maximized", false)                         \
    INT(EditorTop, "Editor\\Edit Preview\\Form State\\", "Top", Setting::kEditorNotStored, SETTING_ANY_NUMBER)   \
    INT(EditorLeft, "Editor\\Edit Preview\\Form State\\", "Left", Setting::kEditorNotStored, SETTING_ANY_NUMBER) \
    INT(EditorWidth, "Editor\\Edit Preview\\Form State\\", "Width", Setting::kEditorNotStored,                   \
        SETTING_ANY_NUMBER)                                                                                      \
    INT(EditorHeight, "Editor\\Edit Preview\\Form State\\", "Height", Setting::kEditorNotStored,                 \
        SETTING_ANY_NUMBER)                                                                                      \
    /* the mail composer */                                                                                      \
    TEXT(MailHost, "General\\Mail\\", "Host", "")                                                                \
    TEXT(MailPort, "General\\Mail\\", "Port", "25")                                                              \
    TEXT(MailUserID, "General\\Mail\\", "UserID", "")                                                            \
    TEXT(MailUserName, "General\\Mail\\", "UserName", "")                                                        \
    TEXT(MailUserEMail, "General\\Mail\\", "UserEMail", "")                                                      \
    TEXT(MailSendTo, "General\\Mail\\", "SendTo", "")                                                            \
    TEXT(MailCCTo, "General\\Mail\\", "CCTo", "")

// Setting::ShowIntro, Setting::PreferencesPage ... one constant per row.
#define SETTING_BOOL_ROW(id, section, name, def) inline constexpr TBoolSetting id{section, name, def};
#define SETTING_INT_ROW(id, section, name, def, range) inline constexpr TIntSetting id{section, name, def, range};
#define SETTING_TEXT_ROW(id, section, name, def) inline constexpr TTextSetting id{section, name, def};
#define SETTING_INT_FAMILY(id, section, before, after, def, range) \
    inline constexpr TSettingFamily<TIntSetting> id{{section, before, def, range}, after};
#define SETTING_TEXT_FAMILY(id, section, before, after, def) \
    inline constexpr TSettingFamily<TTextSetting> id{{section, before, def}, after};

namespace Setting {
SINGLE_SETTINGS(SETTING_BOOL_ROW, SETTING_INT_ROW, SETTING_TEXT_ROW, SETTING_INT_FAMILY, SETTING_TEXT_FAMILY)
}  // namespace Setting
