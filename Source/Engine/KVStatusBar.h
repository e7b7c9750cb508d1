// The main window's status bar: the platform status bar that also carries child controls (the
// file-operation progress bar sits on it), clipped out of its painting.
#pragma once

#include "Platform/ComCtrls.h"

class TkvStatusBar : public TStatusBar {
public:
    explicit TkvStatusBar(TComponent* owner);

protected:
    void CreateParams(TCreateParams& params) override;
};
