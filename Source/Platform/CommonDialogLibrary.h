// The common dialogs (files, colour, font, printer) come from comdlg32, loaded at the first
// dialog: the program's start shows none of them.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include "Platform/SystemLibrary.h"

#define GLIMMORA_COMDLG32_CALLS(X) \
    X(ChooseColorW)                 \
    X(ChooseFontW)                  \
    X(CommDlgExtendedError)         \
    X(GetOpenFileNameW)             \
    X(GetSaveFileNameW)             \
    X(PrintDlgW)

GLIMMORA_SYSTEM_LIBRARY(TCommonDialogCalls, CommonDialogCalls, L"comdlg32.dll", GLIMMORA_COMDLG32_CALLS)
