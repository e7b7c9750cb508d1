// The slide show's toolbar with its captions shown: every button holds its whole caption (and its
// picture above it) in the font the show takes from the settings, at the first show and after
// the preferences change that font.
#include <windows.h>

#include "SlideShowFixture.h"

#include "Components/TBButton.h"
#include "Components/TBToolbar.h"
#include "Engine/Preferences.h"
#include "Platform/Application.h"
#include "Platform/FitText.h"
#include "Platform/Graphics.h"
#include "support/TestSupport.h"

namespace {

// The height of a line of the font on the screen.
int LineHeight(TFont& font) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font.Handle());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return static_cast<int>(metrics.tmHeight);
}

}  // namespace

TEST_F(SlideShowFixture, ToolbarButtonsHoldTheirWholeCaptions) {
    struct Case {
        int fontSize;
        bool changedWhileOpen;  // through the preferences, after the first show
    };
    for (Case c : {Case{8, false}, Case{14, false}, Case{14, true}}) {
        SCOPED_TRACE(testing::Message() << c.fontSize << (c.changedWhileOpen ? " changed while open" : ""));
        TSlideShowPreferences& set = Preferences->SlideShowSet(0);
        set.SetOption(spAutoHide, false);
        set.SetOption(spShowMainToolbar, true);
        set.SetOption(spShowToolbarCaptions, true);
        Preferences->General().SetFontSize(c.changedWhileOpen ? 8 : c.fontSize);
        OpenShow(folder);
        ASSERT_TRUE(PumpUntil([&] { return ShownName() == "p1.bmp"; }));
        if (c.changedWhileOpen) {
            Preferences->General().SetFontSize(c.fontSize);
            show->ApplyPreferences();
        }
        Application->ProcessMessages();
        SaveWindowShot(show->Handle(), "slideshow_toolbar_captions_" + std::to_string(c.fontSize) +
                                           (c.changedWhileOpen ? "_changed" : ""));
        int buttons = 0;
        for (int i = 0; i < show->tbMain->ControlCount(); ++i) {
            auto* b = dynamic_cast<TToolbarButton*>(show->tbMain->Controls(i));
            if (!b || !b->Visible()) continue;
            ++buttons;
            SCOPED_TRACE(b->Name() + " \"" + b->Caption() + "\"");
            EXPECT_EQ(b->DisplayMode(), dmBoth);
            // Inside the raised edges, beside the separate arrow of a button that has one.
            const int arrow = b->DropdownMenu() && b->DropdownCombo() ? 11 : 0;
            EXPECT_GE(b->Width() - arrow - 2 * 2, TextWidth(b->Caption(), b->Font()));
            // The picture above the caption.
            const int glyph = b->Glyph().Empty() ? 0 : b->Glyph().Height();
            EXPECT_GE(b->Height() - 2 * 2, glyph + LineHeight(b->Font()));
            EXPECT_GE(b->Width(), 55) << "the design size is the least";
            EXPECT_GE(b->Height(), 40) << "the design size is the least";
        }
        EXPECT_GE(buttons, 10);
        delete show;
        show = nullptr;
    }
}
