// The small windows take the General font of the settings (name, size, colour) when shown.
#pragma once

class TForm;

// Does nothing while no settings exist.
void ApplyGeneralFont(TForm& form);
