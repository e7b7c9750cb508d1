// The program's own reading of its command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits a command line into parameters, the program name first. Parameters are separated by
// spaces or tabs; double quotes group and are removed; a backslash is an ordinary character,
// so the shell's "C:\" arrives as C:\ (the C runtime's rules would swallow the quote).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The parameters of this process after the program name, from GetCommandLineW.
std::vector<std::string> ProgramParameters();

// A start switch: exactly two characters, "-" or "/" and a letter or digit. Returns the second
// character upper-cased, or 0 when the parameter is no such switch.
char StartSwitchLetter(std::string_view parameter);

// A path given on the command line, relative to the current folder as a prompt types it, made
// whole ("pics", "..\a.jpg", "C:/Pics"); a path inside a stealth drive ("...?\..."), a drive
// alone ("D:") and an empty one stay as they are.
std::string FullCommandLinePath(const std::string& path);
