#include "Engine/KVStatusBar.h"

TkvStatusBar::TkvStatusBar(TComponent* owner) : TStatusBar(owner) {}

void TkvStatusBar::CreateParams(TCreateParams& params) {
    TStatusBar::CreateParams(params);
    params.style |= WS_CLIPCHILDREN;
}
