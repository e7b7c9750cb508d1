/*
 * Holds the shared window pointers, each empty until its window sets it.
 */
#include "App/AppGlobals.h"

TfrmBrowser* frmBrowser = nullptr;
TForm* frmSplash = nullptr;
TTaskForm* frmTask = nullptr;
TObject* mainWindowRequester = nullptr;
TObject* slideShowRequester = nullptr;
