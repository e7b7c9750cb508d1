// The password prompt is wide enough for its title, which names a container by its whole path,
// and stays on the screen when the path is longer than the screen is wide.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "App/PasswordPrompt.h"
#include "Platform/FitText.h"
#include "support/TestSupport.h"

namespace {

TEST(PasswordPrompt, TitleIsWholeAndTheWindowStaysOnTheScreen) {
    const std::string deep = "C:\\Users\\Ana\\Pictures\\Family\\Summer holidays by the sea\\Second week\\"
                             "The evenings on the terrace\\";
    std::string huge = "C:";
    while (CaptionTextWidth(huge) < 2 * GetSystemMetrics(SM_CXSCREEN)) huge += "\\Another folder of pictures";
    struct Case {
        std::string title;
        bool whole;  // the title shows as it is, not shortened
    };
    for (const Case& c : {Case{"Password", true}, Case{"Redivov Oride: " + deep + "Private.vkd", true},
                          Case{"Redivov Oride: " + huge + "\\Private.vkd", false}}) {
        SCOPED_TRACE(c.title.substr(0, 60));
        TfrmCheckPassword prompt(nullptr);
        prompt.SetCaption(c.title);
        prompt.Show();
        PumpMessages();
        SaveWindowShot(prompt.Handle(), "password_prompt_" + std::to_string(c.title.size()));
        EXPECT_EQ(CutOffControls(prompt.Handle()), std::vector<std::string>{});
        RECT window{};
        GetWindowRect(prompt.Handle(), &window);
        EXPECT_GE(prompt.ClientWidth(), 250) << "the design width is the least";
        EXPECT_GE(window.left, 0);
        EXPECT_LE(window.right, GetSystemMetrics(SM_CXSCREEN));
        if (c.whole) EXPECT_EQ(prompt.Caption(), c.title);
        const std::string shown = prompt.Caption();
        const std::string name = c.title.substr(c.title.rfind('\\') + 1);  // all of it without a "\\"
        ASSERT_GE(shown.size(), name.size());
        EXPECT_EQ(shown.substr(shown.size() - name.size()), name) << "the file name stays";
        // The title beside the close button, inside the frame.
        EXPECT_LE(CaptionTextWidth(shown) + GetSystemMetrics(SM_CXSIZE) + 2 * GetSystemMetrics(SM_CXDLGFRAME),
                  window.right - window.left);
        for (TControl* control : {static_cast<TControl*>(prompt.txtPassword), static_cast<TControl*>(prompt.btnCancel)})
            EXPECT_LE(control->Left() + control->Width(), prompt.ClientWidth());
        prompt.Hide();
    }
}

}  // namespace
