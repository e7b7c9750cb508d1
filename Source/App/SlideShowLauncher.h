// Starting the slide show: the main window's side of it (what the show asks of the program) and
// the start switches "-S" folder and "-V" file.
#pragma once

#include <string>

class ISlideShowHost;

// The program's host of the slide show: the main window, the task window and the settings.
ISlideShowHost& SlideShowHost();

// "-S" (letter 'S': a folder) or "-V" ('V': one file): fills a slide show and shows it without
// the main window. False when nothing was shown (no images, or the file is not among them): the
// main window then shows as usual.
bool StartCommandLineSlideShow(char letter, const std::string& argument);
