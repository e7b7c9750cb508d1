// Helpers for tests that drive real windows.
#pragma once

#include <memory>
#include <string>

#include "Platform/Application.h"
#include "Platform/Forms.h"

// Text of a window, in UTF-8.
std::string WindowText(HWND wnd);
// Lets the message queue run dry.
void Pump();
// A form owned by nobody, freed by the test.
std::unique_ptr<TForm> MakeForm(int clientWidth = 300, int clientHeight = 200);
