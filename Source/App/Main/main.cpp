#include <windows.h>

#include "App/CommandLine.h"
#include "App/Startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return ProgramEntry(ProgramParameters()); }
