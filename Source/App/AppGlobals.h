// The program-wide window references. Each is empty while its window does not exist; callers
// test it before use.
#pragma once

class TfrmBrowser;
class TForm;
class TObject;
class TTaskForm;

extern TfrmBrowser* frmBrowser;   // the main window
extern TForm* frmSplash;          // the splash window, while it shows
extern TTaskForm* frmTask;        // the hidden task window that runs background loads

// The windows that ask the task window for images, as the task window knows them: each holds
// its window while it exists and is empty otherwise.
extern TObject* mainWindowRequester;
extern TObject* slideShowRequester;

// The version text shown in the splash window and in error reports.
inline constexpr const char* kVersionText = "Version 3.3a";
inline constexpr const char* kApplicationTitle = "Glimmora";
