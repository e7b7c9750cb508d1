// The small dialog a stealth drive shows while it opens (a drive left open, an older version) and
// when one is found damaged: an icon, a message, up to two choices, Cancel and Help.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

class TfrmStealthLoad : public TForm {
public:
    explicit TfrmStealthLoad(TComponent* owner);

    TPaintBox* imgIcon;
    TLabel* lblMessage;
    TButton* btnChoice1;
    TButton* btnChoice2;
    TButton* btnCancel;  // result 2
    TButton* btnHelp;    // no action

    // The system icon drawn beside the message (IDI_WARNING, IDI_ERROR, ...).
    void SetIcon(LPCWSTR icon);

    // "&Scan For Errors" gives 6, Cancel 2.
    static int AskNotShutDown();
    // "&Update and Scan" gives 6, "&Update Only" (the default) 1, Cancel 2.
    static int AskUpdateVersion();
    // The damaged-drive advice under a caption naming the container of `message` (the container's
    // name: its path and a "?"); the one button reads "OK". Afterwards the main window's folder
    // tree gets a left-button-up, so a drag or capture begun there ends.
    static int ShowStealthError(const std::string& message);

protected:
    void CreateParams(TCreateParams& params) override;

private:
    void PaintIcon();
    LPCWSTR icon_ = IDI_WARNING;
};

// Gives the container file system the two open questions and the scan window.
void InstallStealthLoadHooks();

// The window of the main window's folder tree, or none: by default the main window's TreeView1
// while its window exists.
using TFolderTreeWindowSource = std::function<HWND()>;
// Installs another source (tests); an empty one posts nowhere. Returns the previous one.
TFolderTreeWindowSource SetFolderTreeWindowSource(TFolderTreeWindowSource source);
HWND FolderTreeWindow();
