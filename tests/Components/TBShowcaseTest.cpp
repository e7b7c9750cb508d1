// A form with the main window's seven toolbars, docked and floating, for looking at: run with
// --gtest_also_run_disabled_tests and GLIMMORA_SHOWCASE_SECONDS set, and take a screenshot.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Components/TBButton.h"
#include "Components/TBToolbar.h"
#include "Platform/Application.h"
#include "Platform/SysUtils.h"

namespace {

TEST(Showcase, DISABLED_SevenToolbars) {
    // Glyph bitmaps are read from the program's resources. If the executable isn't found, exe is
    // null and the buttons get no glyphs.
    HMODULE exe = LoadLibraryExW(L"glimmora.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    TForm form(nullptr);
    form.SetCaption("Glimmora - Browser");
    form.SetBounds(40, 40, 760, 480);
    auto dock = [&](const char* name, TDockPosition p) {
        auto* d = new TDock(&form);
        d->SetName(name);
        d->SetPosition(p);
        d->SetParent(&form);
        return d;
    };
    TDock* top = dock("dockTop", dpTop);
    TDock* bottom = dock("dockBottom", dpBottom);
    dock("dockLeft", dpLeft);
    TDock* right = dock("dockRight", dpRight);
    TPopupMenu favourites(&form);
    auto* item = new TMenuItem(&favourites);
    item->SetCaption("C:\\Pictures");
    favourites.Items()->Add(item);

    // Each name becomes a glyph-only button whose resource is GLYPH_ plus the upper-cased name,
    // while "-" adds a separator instead. Each "favorite" button is 40 wide and gets the
    // favourites menu as a dropdown combo.
    auto toolbar = [&](const char* name, const char* caption, std::initializer_list<const char*> glyphs, TWinControl* where,
                       int row) {
        auto* bar = new TToolbar(&form);
        bar->SetName(name);
        bar->SetCaption(caption);
        bar->SetHideWhenInactive(false);
        bar->SetDockRow(row);
        for (const char* g : glyphs) {
            if (std::string(g) == "-") {
                auto* sep = new TToolbarSep(&form);
                sep->SetParent(bar);
                continue;
            }
            auto* b = new TToolbarButton(&form);
            b->SetBounds(0, 0, std::string(g) == "favorite" ? 40 : 30, 30);
            b->SetDisplayMode(dmGlyphOnly);
            if (exe) {
                TBitmap strip;
                strip.LoadFromResourceName(exe, "GLYPH_" + UpperCase(g));
                b->SetGlyph(strip);
            }
            if (std::string(g) == "favorite") {
                b->SetDropdownMenu(&favourites);
                b->SetDropdownCombo(true);
            }
            b->SetParent(bar);
        }
        bar->SetParent(where);
        return bar;
    };
    // tbMain and tbImage share row 0 of the top dock, and tbCD goes below them in row 1.
    toolbar("tbMain", "Main Toolbar",
            {"slideshow", "viewer", "editor", "-", "print", "send", "-", "find", "properties", "-", "preferences", "help",
             "exit"},
            top, 0);
    toolbar("tbImage", "Image Toolbar", {"preview", "sorter", "-", "details"}, top, 0);
    toolbar("tbCD", "CD Player", {"cdplay", "cdpause", "cdstop", "-", "cdprevtrack", "cdnexttrack", "cdeject"}, top, 1);
    toolbar("tbFavorites1", "Favorites", {"favorite", "favorite", "favorite"}, bottom, 0);
    toolbar("tbFavorites2", "Favorites 2", {"favorite", "favorite"}, bottom, 0);
    TToolbar* fav3 = toolbar("tbFavorites3", "Favorites 3", {"favorite", "favorite"}, right, 0);
    TToolbar* sorter = toolbar("tbSorter", "Sorter",
                               {"first", "previous", "next", "last", "-", "undo", "delete", "paste", "copy", "cut"},
                               bottom, 1);
    // Controls from index 5 on are disabled. If controls keep the order they were added in, those
    // are undo through cut, after the separator at index 4.
    for (int i = 5; i < sorter->ControlCount(); ++i) sorter->Controls(i)->SetEnabled(false);
    (void)fav3;
    TToolbar* image = dynamic_cast<TToolbar*>(form.FindComponent("tbImage"));
    // A group index with AllowAllUp set lets the first button be shown held down.
    if (auto* preview = dynamic_cast<TToolbarButton*>(image->Controls(0))) {
        preview->SetGroupIndex(1);
        preview->SetAllowAllUp(true);
        preview->SetDown(true);
    }
    // A quiet pattern behind the bottom dock and its toolbars.
    TBitmap pattern;
    pattern.SetSize(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) SetPixelV(pattern.DC(), x, y, (x + y) % 8 == 0 ? RGB(200, 210, 230) : RGB(225, 230, 240));
    GdiFlush();
    bottom->SetBackground(pattern);
    // Bound lines are a bit set indexed by dock position, and only the top bit is set.
    bottom->SetBoundLines((1u << dpTop));
    // Buttons on toolbars docked to the bottom are made non-opaque so the pattern shows behind
    // them.
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* b = dynamic_cast<TToolbarButton*>(form.Components(i)); b && dynamic_cast<TToolbar*>(b->Parent()) &&
                                                                          dynamic_cast<TToolbar*>(b->Parent())->DockedTo() == bottom)
            b->SetButtonOpaque(false);
    form.Show();
    TToolbar* cd = dynamic_cast<TToolbar*>(form.FindComponent("tbCD"));
    // The floating position and right x are set before SetDockedTo(nullptr) takes the CD toolbar
    // off its dock.
    cd->SetFloatingPosition(POINT{420, 260});
    cd->SetFloatingRightX(90);
    cd->SetDockedTo(nullptr);
    const char* seconds = std::getenv("GLIMMORA_SHOWCASE_SECONDS");
    // An unset or non-numeric variable gives 0 seconds, so the loop is skipped and the test ends
    // at once.
    DWORD until = GetTickCount() + 1000u * static_cast<DWORD>(seconds ? atoi(seconds) : 0);
    while (GetTickCount() < until) {
        // Messages are pumped so the form keeps painting and responding while it is on screen.
        Application->ProcessMessages();
        Sleep(20);
    }
    if (exe) FreeLibrary(exe);
}

}  // namespace
