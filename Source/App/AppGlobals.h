// The program-wide window references. Each is empty while its window does not exist; callers
// test it before use.
#pragma once

class TfrmBrowser;
class TForm;

extern TfrmBrowser* frmBrowser;   // the main window
extern TForm* frmSplash;          // the splash window, while it shows

// The version text shown in the splash window and in error reports.
inline constexpr const char* kVersionText = "Version 3.3a";
inline constexpr const char* kApplicationTitle = "Glimmora";
