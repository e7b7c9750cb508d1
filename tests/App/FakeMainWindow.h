// A main window that only "exists": for code that asks whether there is one and never touches it.
#pragma once

#include "App/AppGlobals.h"

class FakeMainWindow {
public:
    FakeMainWindow() { frmBrowser = reinterpret_cast<TfrmBrowser*>(&storage_); }
    ~FakeMainWindow() { frmBrowser = nullptr; }
    FakeMainWindow(const FakeMainWindow&) = delete;
    FakeMainWindow& operator=(const FakeMainWindow&) = delete;

private:
    int storage_ = 0;
};
