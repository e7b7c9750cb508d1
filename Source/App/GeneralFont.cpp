#include "App/GeneralFont.h"

#include "Engine/Preferences.h"
#include "Platform/Forms.h"

void ApplyGeneralFont(TForm& form) {
    if (!Preferences) return;
    const TGeneralPreferences& g = Preferences->General();
    form.Font().SetName(g.FontName());
    form.Font().SetSize(g.FontSize());
    form.Font().SetColor(static_cast<TColor>(g.FontColor()));
}
