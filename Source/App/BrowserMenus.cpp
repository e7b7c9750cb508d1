// The main window's menus as one table each: the menu bar and the pop-ups, with captions,
// radio groups, tags and the member each item is kept in (their commands and keys are the
// command table's).
#include <windows.h>

#include "App/Browser.h"

namespace {

// Bit values for TMenuRow::flags; each is a separate power of two, so a row may OR several
// together, and Build tests each bit on its own.
enum : unsigned {
    mfHidden = 1,    // not shown
    mfRadio = 2,     // radio item (group in `group`)
    mfChecked = 4,   // ticked at start
    mfDisabled = 8,  // disabled at start
};

using TSlot = TMenuItem** (*)(TBrowserMenus*);

// One menu item described as data. Build walks a table of these rows in order, creates one item
// per row, attaches it by `level` and stores it through `slot`.
struct TMenuRow {
    int level;          // 0: an item of the menu itself; n: below the last item of level n - 1
    const char* name;   // component name ("" for unnamed separators)
    TSlot slot;         // where the window keeps the item, or null
    // A caption of "-" marks the separator rows in these tables; any other text is the item's
    // visible caption.
    const char* caption;
    // Any OR of the mf bits above; zero leaves the item visible, enabled, unticked and not a radio
    // item.
    unsigned flags;
    // The number the item carries, such as the zoom percent (25 to 200), a view style from 0 to 4,
    // or an index into an array of items.
    int tag;
    // Used only when mfRadio is set, as the item's group index. Zoom rows use 1, display style 2,
    // quality 3, arrange key 4, list view style 5 and arrange direction 6; the other rows leave it
    // 0.
    int group;
};

// Stringizes the member, so the component name is exactly the member's name. A captureless lambda
// converts to the TSlot function pointer and returns the member's address.
#define ITEM(member) #member, [](TBrowserMenus* f) -> TMenuItem** { return &f->member; }
// For a member that cannot be stringized into a usable name, such as an array element, the name is
// given separately.
#define ITEMAS(name, member) name, [](TBrowserMenus* f) -> TMenuItem** { return &f->member; }
// A row with a null slot is created and attached but stored nowhere.
#define NOITEM(name) name, nullptr

// The preview's zoom, display style and quality sub-menus, carried by the Image menu, popBrowser
// and popPreview (row = which of them).
#define ZOOM_ITEMS(L, row, prefix)                                                        \
    {L, prefix "_Zoom25", [](TBrowserMenus* f) -> TMenuItem** { return &f->zoomItems[row][0]; }, "25%", mfRadio, 25, 1}, \
    {L, prefix "_Zoom50", [](TBrowserMenus* f) -> TMenuItem** { return &f->zoomItems[row][1]; }, "50%", mfRadio, 50, 1}, \
    {L, prefix "_Zoom75", [](TBrowserMenus* f) -> TMenuItem** { return &f->zoomItems[row][2]; }, "75%", mfRadio, 75, 1}, \
    {L, prefix "_Zoom100", [](TBrowserMenus* f) -> TMenuItem** { return &f->zoomItems[row][3]; }, "100%", mfRadio, 100, 1}, \
    {L, prefix "_Zoom125", [](TBrowserMenus* f) -> TMenuItem** { return &f->zoomItems[row][4]; }, "125%", mfRadio, 125, 1}, \
    {L, prefix "_Zoom150", [](TBrowserMenus* f) -> TMenuItem** { return &f->zoomItems[row][5]; }, "150%", mfRadio, 150, 1}, \
    {L, prefix "_Zoom175", [](TBrowserMenus* f) -> TMenuItem** { return &f->zoomItems[row][6]; }, "175%", mfRadio, 175, 1}, \
    {L, prefix "_Zoom200", [](TBrowserMenus* f) -> TMenuItem** { return &f->zoomItems[row][7]; }, "200%", mfRadio, 200, 1}

// As with ZOOM_ITEMS, `row` selects the first index of styleItems and the name is the prefix
// joined to a suffix by literal concatenation. For example, "popBrowser" "_Fill" becomes
// "popBrowser_Fill". The tags run from 1 to 5.
#define STYLE_ITEMS(L, row, prefix)                                                  \
    {L, prefix "_OriginalSize", [](TBrowserMenus* f) -> TMenuItem** { return &f->styleItems[row][0]; }, "&Original Size", mfRadio, 1, 2}, \
    {L, prefix "_EnlargeToFit", [](TBrowserMenus* f) -> TMenuItem** { return &f->styleItems[row][1]; }, "&Enlarge To Fit", mfRadio, 2, 2}, \
    {L, prefix "_ShrinkToFit", [](TBrowserMenus* f) -> TMenuItem** { return &f->styleItems[row][2]; }, "&Shrink To Fit", mfRadio, 3, 2}, \
    {L, prefix "_BestFit", [](TBrowserMenus* f) -> TMenuItem** { return &f->styleItems[row][3]; }, "Best &Fit", mfRadio, 4, 2}, \
    {L, prefix "_Fill", [](TBrowserMenus* f) -> TMenuItem** { return &f->styleItems[row][4]; }, "Fi&ll", mfRadio, 5, 2}

// Quality tags run from 0 to 2 in radio group 3; `row` picks the same owner as in ZOOM_ITEMS (0
// Image menu, 1 popBrowser, 2 popPreview).
#define QUALITY_ITEMS(L, row, prefix)                                                      \
    {L, prefix "_Low", [](TBrowserMenus* f) -> TMenuItem** { return &f->qualityItems[row][0]; }, "&Low", mfRadio, 0, 3}, \
    {L, prefix "_Medium", [](TBrowserMenus* f) -> TMenuItem** { return &f->qualityItems[row][1]; }, "&Medium", mfRadio, 1, 3}, \
    {L, prefix "_High", [](TBrowserMenus* f) -> TMenuItem** { return &f->qualityItems[row][2]; }, "&High", mfRadio, 2, 3}

// #n stringizes the number for the name, while n - 1 indexes the array. SETTING_ITEM(10, ...)
// therefore names "...Custom_Setting10", stores into element 9 and tags the item 10. The level is
// fixed at 2, so the row must follow a level-1 row.
#define SETTING_ITEM(n, caption) \
    {2, "mnuMain_View_SlideShow_Custom_Setting" #n, [](TBrowserMenus* f) -> TMenuItem** { return &f->mnuMain_View_SlideShow_Custom_Setting[n - 1]; }, caption, 0, n, 0}

// `key` is both the tag and the index into mnuMain_Arrange_By. All eight sort keys share radio
// group 4, and each is a level-2 row under Arrange.
#define ARRANGE_ITEM(key, name, caption) \
    {2, name, [](TBrowserMenus* f) -> TMenuItem** { return &f->mnuMain_Arrange_By[key]; }, caption, mfRadio, key, 4}

// Not a radio item: each file type is ticked on its own. `category` is the tag and the index into
// mnuMain_ShowTypes_Category, from 0 to 14 in the rows below.
#define TYPE_ITEM(category, name, caption) \
    {2, name, [](TBrowserMenus* f) -> TMenuItem** { return &f->mnuMain_ShowTypes_Category[category]; }, caption, 0, category, 0}

// Rows are listed in display order. Each level-0 row is a top-level menu, and the rows after it at
// higher levels fill it until the next level-0 row. Rows flagged mfHidden, such as the whole
// Testing menu, are still created and stored; they only start invisible.
const TMenuRow kMainMenu[] = {
    {0, ITEM(mnuMain_File), "&File", 0, 0, 0},
    {1, ITEM(mnuMain_File_Mount_NewStealth), "&New Redivov Oride...", 0, 0, 0},
    {1, ITEM(mnuMain_File_Mount_ExistingStealth), "&Open Redivov Oride...", 0, 0, 0},
    {1, ITEM(RecentStealthFiles1), "&Recent Stealth Files", 0, 0, 0},
    {1, ITEM(mnuMain_File_UnMount), "&Close Redivov Oride", 0, 0, 0},
    {1, ITEM(mnuMain_File_Scan), "Scan Stealth Dri&ve...", 0, 0, 0},
    {1, ITEM(mnuMain_File_CompactDatabase), "&Compact Database", 0, 0, 0},
    {1, NOITEM("N1"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_View_SlideShow), "&Slide Show...", 0, 0, 0},
    {2, ITEM(mnuMain_View_SlideShow_Default), "&Default", 0, 0, 0},
    {2, NOITEM("N2"), "-", 0, 0, 0},
    SETTING_ITEM(1, "Setting &1"), SETTING_ITEM(2, "Setting &2"), SETTING_ITEM(3, "Setting &3"),
    SETTING_ITEM(4, "Setting &4"), SETTING_ITEM(5, "Setting &5"), SETTING_ITEM(6, "Setting &6"),
    SETTING_ITEM(7, "Setting &7"), SETTING_ITEM(8, "Setting &8"), SETTING_ITEM(9, "Setting &9"),
    SETTING_ITEM(10, "Setting 1&0"),
    {1, ITEM(mnuMain_File_Edit), "&Edit...", 0, 0, 0},
    {1, ITEM(mnuMain_File_DisplayPreview), "Display Pre&view", 0, 0, 0},
    {1, ITEM(mnuMain_File_TextLabels), "&Text Labels", 0, 0, 0},
    {1, NOITEM("N3"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_File_EmptyRecycleBin), "Empty Recycle &Bin", 0, 0, 0},
    {1, ITEM(mnuMain_File_Preferences), "&Preferences...", 0, 0, 0},
    {1, ITEM(mnuMain_File_PrintSetup), "Pr&int Setup...", 0, 0, 0},
    {1, NOITEM("N4"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_File_Exit), "E&xit", 0, 0, 0},
    {1, ITEM(mnuMain_File_Boss), "Boss", mfHidden, 0, 0},
    {1, ITEM(mnuMain_View_Security), "S&ecurity...", mfHidden, 0, 0},

    {0, ITEM(mnuMain_Image), "&Image", 0, 0, 0},
    {1, ITEM(mnuMain_Image_View), "&View...", 0, 0, 0},
    {1, ITEM(mnuMain_View_Viewer), "&Edit...", 0, 0, 0},
    {1, NOITEM("N5"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_Edit_Undo), "&Undo", 0, 0, 0},
    {1, ITEM(mnuMain_Edit_Cut), "Cu&t", 0, 0, 0},
    {1, ITEM(mnuMain_Edit_Copy), "&Copy", 0, 0, 0},
    {1, ITEM(mnuMain_Edit_Paste), "&Paste", 0, 0, 0},
    {1, ITEM(mnuMain_Image_CopyToSep), "-", 0, 0, 0},
    {1, ITEM(mnuMain_Image_CopyTo), "Cop&y To", 0, 0, 0},
    {2, ITEM(mnuMain_Image_CopyTo_Select), "Select &Directory...", 0, 0, 0},
    {1, ITEM(mnuMain_Image_MoveTo), "&Move To", 0, 0, 0},
    {2, ITEM(mnuMain_Image_MoveTo_Select), "Select &Directory...", 0, 0, 0},
    {1, ITEM(mnuMain_Image_CopyToClipboard), "Copy to Cl&ipboard", 0, 0, 0},
    {1, NOITEM("N6"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_Edit_Delete), "&Delete", 0, 0, 0},
    {1, ITEM(mnuMain_Edit_Rename), "&Rename", 0, 0, 0},
    {1, ITEM(mnuMain_Edit_GroupRename), "&Group Rename...", 0, 0, 0},
    {1, ITEM(mnuMain_Edit_GroupKeyword), "Group &Keyword Assign...", 0, 0, 0},
    {1, NOITEM("N7"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_Edit_SelectAll), "&Select All", 0, 0, 0},
    {1, ITEM(mnuMain_Edit_DeselectAll), "&Deselect All", 0, 0, 0},
    {1, ITEM(mnuMain_Image_Find), "&Find", 0, 0, 0},
    {2, ITEM(mnuMain_Find_ByName), "By Name...", 0, 0, 0},
    {2, ITEM(mnuMain_Find_ByKeyword), "By Keyword...", 0, 0, 0},
    {2, ITEM(mnuMain_Find_ByDescription), "By Description...", 0, 0, 0},
    {2, NOITEM("N8"), "-", 0, 0, 0},
    {2, ITEM(mnuMain_Find_Next), "Find &Next", 0, 0, 0},
    {1, NOITEM("N9"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_Image_Zoom), "&Zoom", 0, 0, 0},
    ZOOM_ITEMS(2, 0, "mnuMain_Image"),
    {1, ITEM(mnuMain_Image_DisplayStyle), "&Display Style", 0, 0, 0},
    STYLE_ITEMS(2, 0, "mnuMain_Image"),
    {1, ITEM(mnuMain_Image_Quality), "&Quality", 0, 0, 0},
    QUALITY_ITEMS(2, 0, "mnuMain_Image"),
    {1, ITEM(mnuMain_View_Zoom), "Zoo&m...", mfHidden, 0, 0},
    {1, ITEM(mnuMain_View_Picture), "Pict&ure...", mfHidden, 0, 0},
    {1, ITEM(mnuMain_Image_Sorter), "S&orter", 0, 0, 0},
    {1, NOITEM("N10"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_Edit_SetWallpaper), "Set As &Wallpaper", 0, 0, 0},
    {1, ITEM(mnuMain_File_Print), "&Print...", 0, 0, 0},
    {1, ITEM(mnuMain_Image_Send), "Sen&d...", 0, 0, 0},
    {1, ITEM(mnuMain_File_Properties), "Propert&ies...", 0, 0, 0},

    {0, ITEM(mnuMain_Folder), "F&older", 0, 0, 0},
    {1, ITEM(mnuMain_Folder_New), "&New", 0, 0, 0},
    {1, ITEM(mnuMain_Folder_Delete), "&Delete", 0, 0, 0},
    {1, ITEM(mnuMain_Folder_Rename), "&Rename", 0, 0, 0},
    {1, NOITEM("N11"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_Folder_Expand), "&Expand", 0, 0, 0},
    {1, ITEM(mnuMain_Folder_Collapse), "&Collapse", 0, 0, 0},
    {1, ITEM(mnuMain_Folder_CollapseAll), "Collapse &All", 0, 0, 0},
    {1, NOITEM("N12"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_Folder_Refresh), "&Refresh", 0, 0, 0},
    {1, NOITEM("N13"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_Folder_Properties), "&Properties", 0, 0, 0},

    {0, ITEM(mnuMain_FileList), "File &List", 0, 0, 0},
    {1, ITEM(mnuMain_FileList_LargeIcons), "Lar&ge Icons", mfRadio, 0, 5},
    {1, ITEM(mnuMain_FileList_SmallIcons), "S&mall Icons", mfRadio, 1, 5},
    {1, ITEM(mnuMain_FileList_List), "&List", mfRadio, 2, 5},
    {1, ITEM(mnuMain_FileList_Details), "&Details", mfRadio, 3, 5},
    {1, ITEM(mnuMain_FileList_Thumbnails), "&Thumbnails", mfRadio, 4, 5},
    {1, NOITEM("N14"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_Arrange), "&Arrange", 0, 0, 0},
    ARRANGE_ITEM(0, "mnuMain_Arrange_ByName", "By &Name"),
    ARRANGE_ITEM(1, "mnuMain_Arrange_BySize", "By Si&ze"),
    ARRANGE_ITEM(2, "mnuMain_Arrange_ByType", "By &Type"),
    ARRANGE_ITEM(3, "mnuMain_Arrange_ByDate", "By &Date"),
    ARRANGE_ITEM(4, "mnuMain_Arrange_ByDimensions", "By Di&mensions"),
    ARRANGE_ITEM(5, "mnuMain_Arrange_ByBitDepth", "By &Bit-Depth"),
    ARRANGE_ITEM(6, "mnuMain_Arrange_ByDescription", "By Des&cription"),
    ARRANGE_ITEM(7, "mnuMain_Arrange_ByKeyword", "By &Keyword"),
    {2, NOITEM("N15"), "-", 0, 0, 0},
    {2, ITEM(mnuMain_Arrange_Forward), "&Forward", mfRadio, 0, 6},
    {2, ITEM(mnuMain_Arrange_Backward), "Back&ward", mfRadio, 1, 6},
    {1, ITEM(mnuMain_ShowTypes), "S&how", 0, 0, 0},
    TYPE_ITEM(0, "mnuMain_Show_BMP", "BMP"), TYPE_ITEM(1, "mnuMain_Show_DIB", "DIB"),
    TYPE_ITEM(2, "mnuMain_Show_RLE", "RLE"), TYPE_ITEM(3, "mnuMain_Show_PCX", "PCX"),
    TYPE_ITEM(4, "mnuMain_Show_DCX", "DCX"), TYPE_ITEM(5, "mnuMain_Show_TIF", "TIF"),
    TYPE_ITEM(6, "mnuMain_Show_GIF", "GIF"), TYPE_ITEM(7, "mnuMain_Show_FPX", "FPX"),
    TYPE_ITEM(8, "mnuMain_Show_TGA", "TGA"), TYPE_ITEM(9, "mnuMain_Show_IMG", "IMG"),
    TYPE_ITEM(10, "mnuMain_Show_JPG", "JPG"), TYPE_ITEM(11, "mnuMain_Show_WPG", "WPG"),
    TYPE_ITEM(12, "mnuMain_Show_PCD", "PCD"), TYPE_ITEM(13, "mnuMain_Show_PNG", "PNG"),
    {2, NOITEM("N16"), "-", 0, 0, 0},
    TYPE_ITEM(14, "mnuMain_Show_Other", "&Non-Image Files"),

    {0, ITEM(mnuMain_Show), "&Show", 0, 0, 0},
    {1, ITEM(mnuMain_Show_MainToolbar), "&Main Toolbar", 0, 0, 0},
    {1, ITEM(mnuMain_Show_ImageToolbar), "&Image Toolbar", 0, 0, 0},
    {1, ITEM(mnuMain_Show_SorterToolbar), "S&orter Toolbar", 0, 0, 0},
    {1, ITEM(mnuMain_Show_FavoritesToolbar), "&Favorites Toolbar", 0, 0, 0},
    {1, ITEM(mnuMain_Show_Favorites2Toolbar), "Favorites &2 Toolbar", 0, 0, 0},
    {1, ITEM(mnuMain_Show_Favorites3Toolbar), "Favorites &3 Toolbar", 0, 0, 0},
    {1, ITEM(mnuMain_Show_CDToolbar), "&CD Player", 0, 0, 0},
    {1, ITEM(mnuMain_Show_StatusBar), "S&tatus Bar", 0, 0, 0},
    {1, NOITEM("N17"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_Show_ViewLastStatus), "&View Last Status Message...", 0, 0, 0},

    {0, ITEM(mnuMain_Help), "&Help", 0, 0, 0},
    {1, ITEM(mnuMain_Help_Contents), "&Contents and Index...", 0, 0, 0},
    {1, ITEM(mnuMain_Help_GettingStarted), "&Getting Started...", 0, 0, 0},
    {1, ITEM(keyboardShortcuts2), "&Keyboard Shortcuts...", 0, 0, 0},
    {1, ITEM(mnuMain_Help_WhatIs), "&What Is Glimmora...", 0, 0, 0},
    {1, ITEM(mnuMain_Help_TipOfTheDay), "T&ip Of The Day...", 0, 0, 0},
    {1, NOITEM("N18"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_Help_Support), "S&upport...", 0, 0, 0},
    {1, ITEM(mnuMain_Help_Homepage), "Glimmora on the &Web...", 0, 0, 0},
    {1, ITEM(mnuMain_Help_WhatsNew), "W&hat's New... (not visible in final version)", mfHidden, 0, 0},
    {1, NOITEM("N19"), "-", 0, 0, 0},
    {1, ITEM(mnuMain_Help_About), "&About Glimmora...", 0, 0, 0},

    {0, ITEM(Testing1), "Test&ing", mfHidden, 0, 0},
    {1, ITEM(Dont1), "Don't touch these!", 0, 0, 0},
    {1, NOITEM("N33"), "-", 0, 0, 0},
    {1, ITEM(Read1), "Read", 0, 0, 0},
    {1, ITEM(Write1), "Write", 0, 0, 0},
    {1, ITEM(TestException1), "Test &Exception...", 0, 0, 0},
    {1, NOITEM("N35"), "-", 0, 0, 0},
    {1, ITEM(Cut1), "Cut", 0, 0, 0},
    {1, ITEM(Copy1), "Copy", 0, 0, 0},
    {1, ITEM(Paste1), "Paste", 0, 0, 0},
    {1, ITEM(Lookatstate1), "Look at CCP state", 0, 0, 0},
    {1, ITEM(LoadStealth1), "LoadStealth - Improperly Closed", 0, 0, 0},
    {1, ITEM(LoadStealthOldVersion1), "LoadStealth - Old Version", 0, 0, 0},
    {1, ITEM(LoadStealthCorrupt1), "LoadStealth - Corrupt", 0, 0, 0},
    {1, NOITEM("N48"), "-", 0, 0, 0},
    {1, ITEM(EditStealth1), "Edit Stealth", 0, 0, 0},
};

// Level 0 here means the pop-up's own items. The zoom, style and quality rows use row 1 of the
// shared arrays and sit under parents that start hidden, together with the separator before them.
const TMenuRow kPopBrowser[] = {
    {0, ITEM(popBrowser_ViewImage), "&View...", 0, 0, 0},
    {0, ITEM(popBrowser_Viewer), "&Edit...", 0, 0, 0},
    {0, ITEM(popBrowser_StartSlideshow), "&Slide-show...", 0, 0, 0},
    {0, NOITEM("N20"), "-", 0, 0, 0},
    {0, ITEM(popBrowser_Cut), "Cu&t", 0, 0, 0},
    {0, ITEM(popBrowser_Copy), "&Copy", 0, 0, 0},
    {0, ITEM(popBrowser_Paste), "&Paste", 0, 0, 0},
    {0, ITEM(popBrowser_ClipboardSep), "-", 0, 0, 0},
    {0, ITEM(popBrowser_CopyToClipboard), "Copy to Cl&ipboard", 0, 0, 0},
    {0, ITEM(popBrowser_CopyTo), "Cop&y To", 0, 0, 0},
    {1, ITEM(popBrowser_CopyTo_Select), "Select &Directory...", 0, 0, 0},
    {0, ITEM(popBrowser_MoveTo), "&Move To", 0, 0, 0},
    {1, ITEM(popBrowser_MoveTo_Select), "Select &Directory...", 0, 0, 0},
    {0, NOITEM("N21"), "-", 0, 0, 0},
    {0, ITEM(popBrowser_Rename), "&Rename", 0, 0, 0},
    {0, ITEM(popBrowser_Delete), "&Delete", 0, 0, 0},
    {0, NOITEM("N22"), "-", 0, 0, 0},
    {0, ITEM(popBrowser_SetAsWallpaper), "Set As &Wallpaper", 0, 0, 0},
    {0, ITEM(popBrowser_Print), "Pr&int...", 0, 0, 0},
    {0, ITEM(popBrowser_Send), "Se&nd...", 0, 0, 0},
    {0, ITEM(popBrowser_Properties), "Proper&ties...", 0, 0, 0},
    {0, NOITEM("N23"), "-", 0, 0, 0},
    {0, ITEM(popBrowser_SelectAll), "Select &All", 0, 0, 0},
    {0, ITEM(popBrowser_Sorter), "Sor&ter", 0, 0, 0},
    {0, ITEM(popBrowser_FileList), "&File List", 0, 0, 0},
    {1, ITEM(popBrowser_FileList_LargeIcons), "Lar&ge Icons", mfRadio, 0, 5},
    {1, ITEM(popBrowser_FileList_SmallIcons), "S&mall Icons", mfRadio, 1, 5},
    {1, ITEM(popBrowser_FileList_List), "&List", mfRadio, 2, 5},
    {1, ITEM(popBrowser_FileList_Details), "&Details", mfRadio, 3, 5},
    {1, ITEM(popBrowser_FileList_Thumbnails), "&Thumbnails", mfRadio, 4, 5},
    {0, ITEM(popBrowser_NewFolderSep), "-", 0, 0, 0},
    {0, ITEM(popBrowser_NewFolder), "Add New F&older", 0, 0, 0},
    {0, ITEM(popBrowser_PreviewSep), "-", mfHidden, 0, 0},
    {0, ITEM(popBrowser_Zoom), "&Zoom", mfHidden, 0, 0},
    ZOOM_ITEMS(1, 1, "popBrowser"),
    {0, ITEM(popBrowser_DisplayStyle), "&Display Style", mfHidden, 0, 0},
    STYLE_ITEMS(1, 1, "popBrowser"),
    {0, ITEM(popBrowser_Quality), "&Quality", mfHidden, 0, 0},
    QUALITY_ITEMS(1, 1, "popBrowser"),
};

// A flat pop-up: every row is level 0, so Build attaches each one straight to the pop-up's root.
const TMenuRow kPopDirectory[] = {
    {0, ITEM(popDirectory_Cut), "Cu&t", 0, 0, 0},
    {0, ITEM(popDirectory_Copy), "&Copy", 0, 0, 0},
    {0, ITEM(popDirectory_Paste), "&Paste", 0, 0, 0},
    {0, NOITEM("N24"), "-", 0, 0, 0},
    {0, ITEM(popDirectory_NewFolder), "&New Folder", 0, 0, 0},
    {0, ITEM(popDirectory_DeleteFolder), "&Delete Folder", 0, 0, 0},
    {0, ITEM(popDirectory_RenameFolder), "&Rename Folder", 0, 0, 0},
    {0, NOITEM("N25"), "-", 0, 0, 0},
    {0, ITEM(popDirectory_Expand), "&Expand", 0, 0, 0},
    {0, ITEM(popDirectory_Collapse), "Co&llapse", 0, 0, 0},
    {0, ITEM(popDirectory_CollapseAll), "Collapse &All", 0, 0, 0},
    {0, NOITEM("N26"), "-", 0, 0, 0},
    {0, ITEM(popDirectory_AddToFavorites), "&Add To Favorites...", 0, 0, 0},
    {0, NOITEM("N27"), "-", 0, 0, 0},
    {0, ITEM(popDirectory_Properties), "Pr&operties", 0, 0, 0},
};

// Row 2 of the shared zoom, style and quality arrays. Tags and groups match the Image menu's, so a
// given tag means the same setting in all three copies.
const TMenuRow kPopPreview[] = {
    {0, ITEM(popPreview_Zoom), "&Zoom", 0, 0, 0},
    ZOOM_ITEMS(1, 2, "popPreview"),
    {0, ITEM(popPreview_DisplayStyle), "&Display Style", 0, 0, 0},
    STYLE_ITEMS(1, 2, "popPreview"),
    {0, ITEM(popPreview_Quality), "&Quality", 0, 0, 0},
    QUALITY_ITEMS(1, 2, "popPreview"),
};

// Uses the same tags (0 to 4) and group 5 as the File List entries of the main menu and
// popBrowser, so one tag identifies a view style in every copy.
const TMenuRow kPopViews[] = {
    {0, ITEM(popViews_LargeIcons), "Lar&ge Icons", mfRadio, 0, 5},
    {0, ITEM(popViews_SmallIcons), "S&mall Icons", mfRadio, 1, 5},
    {0, ITEM(popViews_List), "&List", mfRadio, 2, 5},
    {0, ITEM(popViews_Details), "&Details", mfRadio, 3, 5},
    {0, ITEM(popViews_Thumbnails), "&Thumbnail", mfRadio, 4, 5},
    {0, NOITEM("N28"), "-", 0, 0, 0},
    {0, ITEM(popViews_ShowPreview), "Show Pre&view", 0, 0, 0},
};

// Mirrors the main menu's Show entries, but each item is kept in its own member.
const TMenuRow kPopToolbars[] = {
    {0, ITEM(popToolbarsShowMainToolbar), "&Main Toolbar", 0, 0, 0},
    {0, ITEM(popToolbarsShowImageToolbar), "&Image Toolbar", 0, 0, 0},
    {0, ITEM(popToolbarsShowSorterToolbar), "S&orter Toolbar", 0, 0, 0},
    {0, ITEM(popToolbarsShowFavoritesToolbar), "&Favorites Toolbar", 0, 0, 0},
    {0, ITEM(popToolbarsShowFavorites2Toolbar), "Favorites &2 Toolbar", 0, 0, 0},
    {0, ITEM(popToolbarsShowFavorites3Toolbar), "Favorites &3 Toolbar", 0, 0, 0},
    {0, ITEM(popToolbarsShowCDToolbar), "&CD Player", 0, 0, 0},
    {0, ITEM(popToolbarsShowStatusBar), "S&tatus Bar", 0, 0, 0},
    {0, NOITEM("N29"), "-", 0, 0, 0},
    {0, ITEM(popToolbarsShowTextLabels), "&Show Text Labels", 0, 0, 0},
};

const TMenuRow kPopStatusBar[] = {
    {0, ITEM(popStatusBar_ViewLastStatus), "&View Last Status Message...", 0, 0, 0},
};

// The separator has a slot, so the window can reach it like the other two items.
const TMenuRow kPopTray[] = {
    {0, ITEM(popTray_Restore), "&Restore", 0, 0, 0},
    {0, ITEM(popTray_Sep), "-", 0, 0, 0},
    {0, ITEM(popTray_Exit), "&Exit", 0, 0, 0},
};

// Shown by WndProc for WM_BROWSER_TREEDROPMENU; kPopListViewDrop below has the same rows and is
// shown for WM_BROWSER_LISTDROPMENU.
const TMenuRow kPopFileOp[] = {
    {0, ITEM(popFileOp_Copy), "&Copy", 0, 0, 0},
    {0, ITEM(popFileOp_Move), "&Move", 0, 0, 0},
    {0, NOITEM("N30"), "-", 0, 0, 0},
    {0, ITEM(popFileOp_Cancel), "Cancel", 0, 0, 0},
};

const TMenuRow kPopListViewDrop[] = {
    {0, ITEM(popListViewDrop_Copy), "&Copy", 0, 0, 0},
    {0, ITEM(popListViewDrop_Move), "&Move", 0, 0, 0},
    {0, NOITEM("N31"), "-", 0, 0, 0},
    {0, ITEM(popListViewDrop_Cancel), "Cancel", 0, 0, 0},
};

const TMenuRow kPopHelp[] = {
    {0, ITEM(popHelp_Contents), "&Contents and Index...", 0, 0, 0},
    {0, ITEM(popHelp_GettingStarted), "&Getting Started...", 0, 0, 0},
    {0, ITEM(KeyboardShortcuts1), "&Keyboard Shortcuts...", 0, 0, 0},
    {0, ITEM(popHelp_WhatIs), "&What Is...", 0, 0, 0},
    {0, ITEM(popHelp_TipOfTheDay), "&Tip Of The Day...", 0, 0, 0},
    {0, NOITEM("N32"), "-", 0, 0, 0},
    {0, ITEM(popHelp_Support), "S&upport...", 0, 0, 0},
};

const TMenuRow kPopFind[] = {
    {0, ITEM(popFind_ByName), "By &Name...", 0, 0, 0},
    {0, ITEM(popFind_ByKeyword), "By &Keyword...", 0, 0, 0},
    {0, ITEM(popFind_ByDescription), "By &Description...", 0, 0, 0},
};

// ITEMAS is needed here because popLayout_Item[i] cannot serve as a component name. The tags 0 to
// 4 equal the array index. The leading spaces are part of the captions.
const TMenuRow kPopLayout[] = {
    {0, ITEMAS("popLayout_1", popLayout_Item[0]), "  &1...", 0, 0, 0},
    {0, ITEMAS("popLayout_2x1", popLayout_Item[1]), "  &2 x 1...", 0, 1, 0},
    {0, ITEMAS("popLayout_2x2", popLayout_Item[2]), "  2 &x 2...", 0, 2, 0},
    {0, ITEMAS("popLayout_3x2", popLayout_Item[3]), "  3 x 2&...", 0, 3, 0},
    {0, ITEMAS("popLayout_3x3", popLayout_Item[4]), "  &3 x 3...", 0, 4, 0},
};

const TMenuRow kPopFavorites[] = {
    {0, ITEM(popFavorites_SelectDirectory), "&Select A Directory To Assign To This Button...", 0, 0, 0},
};

// Fills `root` from `rows`. The array is taken by reference, so N is the row count and the tables
// need no end marker.
template <size_t N>
void Build(TComponent* form, TBrowserMenus& menus, TMenuItem* root, const TMenuRow (&rows)[N]) {
    // last[k] is the parent for the next row of level k. It starts as just the root, so level-0
    // rows attach to the root.
    std::vector<TMenuItem*> last{root};  // the last item made on each level, below the root
    for (const TMenuRow& row : rows) {
        // `form` is passed as each item's owner.
        auto* item = new TMenuItem(form);
        // The item is named only when the row's name is non-empty; *row.name tests the first
        // character.
        if (*row.name) item->SetName(row.name);
        item->SetCaption(row.caption);
        item->SetTag(row.tag);
        // The group index is set only for radio rows, so `group` in the other rows has no effect.
        if (row.flags & mfRadio) {
            item->SetRadioItem(true);
            item->SetGroupIndex(row.group);
        }
        if (row.flags & mfChecked) item->SetChecked(true);
        if (row.flags & mfDisabled) item->SetEnabled(false);
        if (row.flags & mfHidden) item->SetVisible(false);
        // Trims away deeper parents, so a row goes back up to its own level. A row's level may be
        // at most one more than the previous row's; a larger step would pad `last` with null
        // entries. Trace for File, New (1), Slide Show (1), Default (2), Edit (1): File leaves
        // {root, File}; New attaches to File; Slide Show trims back to {root, File} and attaches
        // there; Default attaches to Slide Show; Edit trims back to File again.
        last.resize(static_cast<size_t>(row.level) + 1);
        last.back()->Add(item);
        // Pushed after Add, so a following row one level deeper lands inside this item.
        last.push_back(item);
        // Stored only after the item is attached, so the member never points to a detached item.
        if (row.slot) *row.slot(&menus) = item;
    }
}

// Creates a named pop-up owned by `form` and fills its root item from `rows`. The caller keeps the
// returned pointer in its own member.
template <size_t N>
TPopupMenu* BuildPopup(TComponent* form, TBrowserMenus& menus, const char* name, const TMenuRow (&rows)[N]) {
    auto* menu = new TPopupMenu(form);
    menu->SetName(name);
    Build(form, menus, menu->Items(), rows);
    return menu;
}

}  // namespace

// Builds every menu of the window once. The main menu comes first, then each pop-up from its
// table, and the Build calls store each listed item into `menus_` as they go. Every item and menu
// gets this window as its owner.
void TfrmBrowser::CreateMenus() {
    menus_.mnuMain = new TMainMenu(this);
    menus_.mnuMain->SetName("mnuMain");
    // The main menu is built directly into its own root item, not through BuildPopup, because it
    // is a TMainMenu.
    Build(this, menus_, menus_.mnuMain->Items(), kMainMenu);
    menus_.popBrowser = BuildPopup(this, menus_, "popBrowser", kPopBrowser);
    menus_.popDirectory = BuildPopup(this, menus_, "popDirectory", kPopDirectory);
    menus_.popPreview = BuildPopup(this, menus_, "popPreview", kPopPreview);
    menus_.popViews = BuildPopup(this, menus_, "popViews", kPopViews);
    menus_.popToolbars = BuildPopup(this, menus_, "popToolbars", kPopToolbars);
    menus_.popStatusBar = BuildPopup(this, menus_, "popStatusBar", kPopStatusBar);
    menus_.popTray = BuildPopup(this, menus_, "popTray", kPopTray);
    menus_.popFileOp = BuildPopup(this, menus_, "popFileOp", kPopFileOp);
    menus_.popListViewDrop = BuildPopup(this, menus_, "popListViewDrop", kPopListViewDrop);
    menus_.popHelp = BuildPopup(this, menus_, "popHelp", kPopHelp);
    menus_.popFind = BuildPopup(this, menus_, "popFind", kPopFind);
    menus_.popLayout = BuildPopup(this, menus_, "popLayout", kPopLayout);
    menus_.popFavorites = BuildPopup(this, menus_, "popFavorites", kPopFavorites);
    // popCD gets a name but no rows. ContextMenu still claims a right-click on the CD toolbar for
    // it, but shows it only once it has items.
    menus_.popCD = new TPopupMenu(this);
    menus_.popCD->SetName("popCD");
}
