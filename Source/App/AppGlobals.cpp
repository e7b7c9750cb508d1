#include "App/AppGlobals.h"

TfrmBrowser* frmBrowser = nullptr;
TForm* frmSplash = nullptr;
