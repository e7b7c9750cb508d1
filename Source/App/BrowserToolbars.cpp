// The main window's seven toolbars as one table: each button with its caption, hint, glyph,
// drop-down menu and start state, in toolbar order ("-" rows are separators). Also the two
// caption modes of the main, image and sorter toolbars.
#include <windows.h>

#include "App/Browser.h"

#include <algorithm>

#include "App/BrowserState.h"
#include "Components/TBButton.h"
#include "Components/TBDock.h"
#include "Components/TBToolbar.h"
#include "Engine/KVStatusBar.h"
#include "Platform/FitText.h"

namespace {

using TButtonSlot = TToolbarButton** (*)(TBrowserToolbars*);
using TMenuSlot = TPopupMenu* TBrowserMenus::*;

enum : unsigned {
    bfDisabled = 1,    // disabled at start
    bfToggle = 2,      // a toggle that may be up (own group, all up allowed)
    bfCombo = 4,       // the drop-down menu opens from an arrow part; the rest clicks
    bfDropdown = 8,    // the whole button opens the drop-down menu
    bfHidden = 16,
};

struct TButtonRow {
    const char* name;  // "-" for a separator
    TButtonSlot slot;
    const char* caption;
    const char* hint;
    const char* glyph;  // bitmap resource, or ""
    TMenuSlot menu;
    unsigned flags;
    int group;
};

#define BTN(member) #member, [](TBrowserToolbars* f) -> TToolbarButton** { return &f->member; }
#define FAV(n)                                                                                           \
    {"btnFav" #n, [](TBrowserToolbars* f) -> TToolbarButton** { return &f->btnFav[n - 1]; }, "Favorite " #n, \
     "Favorite " #n, "", &TBrowserMenus::popFavorites, bfCombo, 0}
#define SEP {"-", nullptr, "", "", "", nullptr, 0, 0}

const TButtonRow kMainButtons[] = {
    {BTN(btnPreferences), "Prefs", "Preferences", "GLYPH_PREFERENCES", nullptr, 0, 0},
    SEP,
    {BTN(btnViewer), "View", "View Image", "GLYPH_VIEWER", nullptr, bfDisabled, 0},
    {BTN(btnEditor), "Edit", "Edit Image", "GLYPH_EDITOR", nullptr, bfDisabled, 0},
    {BTN(btnSlideShow), "Slides", "Slide Show", "GLYPH_SLIDESHOW", nullptr, bfDisabled, 0},
    SEP,
    {BTN(btnFind), "Find", "Find", "GLYPH_FIND", &TBrowserMenus::popFind, bfDropdown, 0},
    {BTN(btnPrint), "Print", "Print", "GLYPH_PRINT", nullptr, bfDisabled, 0},
    {BTN(btnSend), "Send", "Send", "GLYPH_SEND", nullptr, bfDisabled, 0},
    {BTN(btnProperties), "Properties", "Properties", "GLYPH_PROPERTIES", nullptr, bfDisabled, 0},
    SEP,
    {BTN(btnEmptyTrashcan), "Empty", "Empty Recycle Bin", "GLYPH_EMPTYTRASH", nullptr, bfDisabled, 0},
    SEP,
    {BTN(btnContentsAndIndex), "Help", "Contents and Index", "GLYPH_HELP", &TBrowserMenus::popHelp, bfCombo, 0},
    {BTN(btnHomepage), "Web", "Glimmora on the Web", "GLYPH_HOMEPAGE", nullptr, 0, 0},
};

const TButtonRow kImageButtons[] = {
    {BTN(btnPreview), "Preview", "Show Preview", "GLYPH_PREVIEW", nullptr, bfToggle, 1},
    {BTN(btnSorter), "Sorter", "Sorter", "GLYPH_SORTER", nullptr, bfToggle, 2},
    {BTN(tbViews), "Thumbnails", "Thumbnails", "", &TBrowserMenus::popViews, bfCombo, 0},
    SEP,
    {BTN(btnRename), "Rename", "Rename", "GLYPH_RENAME", nullptr, bfDisabled, 0},
};

const TButtonRow kSorterButtons[] = {
    {BTN(btnFirst), "First", "First Image", "GLYPH_FIRST", nullptr, bfDisabled, 0},
    {BTN(btnPrevious), "Previous", "Previous Image", "GLYPH_PREVIOUS", nullptr, bfDisabled, 0},
    {BTN(btnNext), "Next", "Next Image", "GLYPH_NEXT", nullptr, bfDisabled, 0},
    {BTN(btnLast), "Last", "Last Image", "GLYPH_LAST", nullptr, bfDisabled, 0},
    SEP,
    {BTN(btnCut), "Cut", "Cut", "GLYPH_CUT", nullptr, bfDisabled, 0},
    {BTN(btnCopy), "Copy", "Copy", "GLYPH_COPY", nullptr, bfDisabled, 0},
    {BTN(btnPaste), "Paste", "Paste", "GLYPH_PASTE", nullptr, bfDisabled, 0},
    {BTN(btnDelete), "Delete", "Delete", "GLYPH_DELETE", nullptr, bfDisabled, 0},
    {BTN(btnUndo), "Undo", "Undo", "GLYPH_UNDO", nullptr, bfDisabled, 0},
};

const TButtonRow kFavorites1Buttons[] = {FAV(1), FAV(2), FAV(3), FAV(4), FAV(5)};
const TButtonRow kFavorites2Buttons[] = {FAV(6), FAV(7), FAV(8), FAV(9), FAV(10)};
const TButtonRow kFavorites3Buttons[] = {FAV(11), FAV(12), FAV(13), FAV(14), FAV(15)};

const TButtonRow kCDButtons[] = {
    {BTN(btnCDPlay), "", "Play", "GLYPH_CDPLAY", nullptr, bfDisabled, 0},
    {BTN(btnCDPause), "", "Pause", "GLYPH_CDPAUSE", nullptr, bfDisabled, 0},
    {BTN(btnCDStop), "", "Stop", "GLYPH_CDSTOP", nullptr, bfDisabled, 0},
    {BTN(btnCDPreviousTrack), "", "Previous Track", "GLYPH_CDPREVTRACK", nullptr, bfDisabled, 0},
    {BTN(btnCDRewind), "", "Rewind", "GLYPH_CDREWIND", nullptr, bfDisabled, 0},
    {BTN(btnCDFastForward), "", "Fast Forward", "GLYPH_CDFASTFORWARD", nullptr, bfDisabled, 0},
    {BTN(btnCDNextTrack), "", "Next Track", "GLYPH_CDNEXTTRACK", nullptr, bfDisabled, 0},
    {BTN(btnCDEject), "", "Eject", "GLYPH_CDEJECT", nullptr, bfDisabled, 0},
};

constexpr int kCaptionWidth = 55, kCaptionHeight = 40;
constexpr int kGlyphSize = 30, kWideGlyphWidth = 40;
constexpr int kComboArrowWidth = 12;
// Room beside a caption: the button's edges and a little air on either side.
constexpr int kCaptionPadding = 10;

void LoadGlyph(TBitmap& b, const char* name) {
    if (*name) {
        try {
            b.LoadFromResourceName(BrowserResourceModule(), name);
        } catch (...) {
            // A program built without its glyphs still shows captions.
        }
    }
}

template <size_t N>
TToolbar* MakeToolbar(TComponent* form, TBrowserToolbars& bars, const TBrowserMenus& menus, const char* name,
                      const char* caption, TDock* dock, int row, const TButtonRow (&rows)[N]) {
    auto* bar = new TToolbar(form);
    bar->SetName(name);
    bar->SetCaption(caption);
    bar->SetCloseButton(true);
    bar->SetDockRow(row);
    bar->SetDefaultDock(dock);
    for (const TButtonRow& r : rows) {
        if (r.name[0] == '-') {
            auto* sep = new TToolbarSep(form);
            sep->SetParent(bar);
            continue;
        }
        auto* b = new TToolbarButton(form);
        b->SetName(r.name);
        b->SetCaption(r.caption);
        b->SetHint(r.hint);
        b->SetShowHint(true);
        b->SetBounds(0, 0, kGlyphSize, kGlyphSize);
        b->SetDisplayMode(dmGlyphOnly);
        b->SetLayout(blGlyphTop);
        TBitmap glyph;
        LoadGlyph(glyph, r.glyph);
        if (!glyph.Empty()) b->SetGlyph(glyph);
        if (r.menu) {
            b->SetDropdownMenu(menus.*r.menu);
            b->SetDropdownCombo((r.flags & bfCombo) != 0);
        }
        if (r.flags & bfToggle) {
            b->SetGroupIndex(r.group);
            b->SetAllowAllUp(true);
        }
        if (r.flags & bfDisabled) b->SetEnabled(false);
        if (r.flags & bfHidden) b->SetVisible(false);
        b->SetParent(bar);
        *r.slot(&bars) = b;
    }
    bar->SetParent(dock);
    return bar;
}

}  // namespace

void TfrmBrowser::CreateToolbars() {
    bars_.tbMain = MakeToolbar(this, bars_, menus_, "tbMain", "Main Toolbar", bars_.dockTop, 0, kMainButtons);
    // The image toolbar begins the second row: with captions shown the main one fills the first.
    bars_.tbImage = MakeToolbar(this, bars_, menus_, "tbImage", "Image Toolbar", bars_.dockTop, 1, kImageButtons);
    bars_.tbCD = MakeToolbar(this, bars_, menus_, "tbCD", "CD Player", bars_.dockTop, 1, kCDButtons);
    bars_.tbCDSeperator = new TToolbarSep(this);
    bars_.tbCDSeperator->SetName("tbCDSeperator");
    bars_.tbCDSeperator->SetParent(bars_.tbCD);
    panes_.pnlCDTime->SetParent(bars_.tbCD);
    bars_.tbSorter = MakeToolbar(this, bars_, menus_, "tbSorter", "Sorter", bars_.dockBottom, 0, kSorterButtons);
    bars_.tbFavorites1 = MakeToolbar(this, bars_, menus_, "tbFavorites1", "Favorites", bars_.dockBottom, 1, kFavorites1Buttons);
    bars_.tbFavorites2 = MakeToolbar(this, bars_, menus_, "tbFavorites2", "Favorites 2", bars_.dockBottom, 1, kFavorites2Buttons);
    bars_.tbFavorites3 = MakeToolbar(this, bars_, menus_, "tbFavorites3", "Favorites 3", bars_.dockBottom, 1, kFavorites3Buttons);
    for (TToolbarButton* fav : bars_.btnFav) {
        fav->SetTag(-1);
        fav->SetBounds(0, 0, 90, 24);
        fav->SetDisplayMode(dmBoth);
        fav->SetLayout(blGlyphLeft);
    }
    LoadGlyph(bars_.imgLargeIcons, "GLYPH_LARGEICONS");
    LoadGlyph(bars_.imgSmallIcons, "GLYPH_SMALLICONS");
    LoadGlyph(bars_.imgList, "GLYPH_LIST");
    LoadGlyph(bars_.imgDetails, "GLYPH_DETAILS");
    LoadGlyph(bars_.imgThumbnails, "GLYPH_THUMBNAILS");
    LoadGlyph(bars_.imgFav, "GLYPH_FAVORITE");
    if (!bars_.imgThumbnails.Empty()) bars_.tbViews->SetGlyph(bars_.imgThumbnails);
    // Bottom-aligned controls are stacked by where they lie: the status bar below the dock.
    panes_.sbBrowser->SetTop(bars_.dockBottom->Top() + bars_.dockBottom->Height() + 1000);
}

namespace {

template <class F>
void ForEachCaptionButton(const TBrowserToolbars& bars, F f) {
    for (TToolbar* bar : {bars.tbMain, bars.tbImage, bars.tbSorter})
        for (int i = 0; i < bar->ControlCount(); ++i)
            if (auto* b = dynamic_cast<TToolbarButton*>(bar->Controls(i))) f(b);
}

// The width a button needs for its caption in its font, the design width being the least. The
// views button names the style it shows, so it takes the room of the longest of those names.
int CaptionButtonWidth(const TBrowserToolbars& bars, TToolbarButton* b) {
    int text = TextWidth(b->Caption(), b->Font());
    if (b == bars.tbViews)
        for (int style = 0; style < browse::kViewStyleCount; ++style)
            text = std::max(text, TextWidth(browse::ViewStyleCaption(style), b->Font()));
    return std::max(kCaptionWidth, text + kCaptionPadding);
}

}  // namespace

void TfrmBrowser::ShowToolbarCaptions() {
    ForEachCaptionButton(bars_, [this](TToolbarButton* b) {
        // A button with a separate drop-down arrow keeps the arrow beside a whole caption.
        const int arrow = b->DropdownMenu() && b->DropdownCombo() ? kComboArrowWidth : 0;
        b->SetBounds(b->Left(), b->Top(), CaptionButtonWidth(bars_, b) + arrow, kCaptionHeight);
        b->SetDisplayMode(dmBoth);
    });
}

void TfrmBrowser::HideToolbarCaptions() {
    ForEachCaptionButton(bars_, [](TToolbarButton* b) {
        b->SetBounds(b->Left(), b->Top(), kGlyphSize, kGlyphSize);
        b->SetDisplayMode(dmGlyphOnly);
    });
    // The buttons with a drop-down arrow need room for it.
    for (TToolbarButton* b : {bars_.btnFind, bars_.btnContentsAndIndex, bars_.btnSend, bars_.tbViews})
        b->SetBounds(b->Left(), b->Top(), kWideGlyphWidth, b->Height());
}

bool TfrmBrowser::ToolbarCaptionsShown() const { return bars_.btnPreferences->DisplayMode() == dmBoth; }
