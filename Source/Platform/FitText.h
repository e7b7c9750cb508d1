// Shortening a path to a width: the folders after its drive give up their places to "..." from
// the left, so its drive and its last names stay readable.
#pragma once

#include <functional>
#include <string>

class TFont;

// The text as it fits `width` by `measure`: whole when it fits; else its first part (a drive
// such as "C:") and "\...\" before as many of its last names as fit; else "...\" and the last
// name; else the last name cut at its end with "...". A text without "\" is only cut at its end.
std::string FitPath(const std::string& text, int width, const std::function<int(const std::string&)>& measure);
// Whether `shown` is the text as FitPath may give it at some width (the whole text included).
bool IsFitPathOf(const std::string& shown, const std::string& text);
// The same in pixels of the font; the whole text when the width is not positive.
std::string FitPathToWidth(const std::string& text, TFont& font, int width);
// The width of the text in pixels of the font, on the screen.
int TextWidth(const std::string& text, TFont& font);
// The height of a line of the font in pixels, on the screen.
int TextHeight(TFont& font);
// The width of the text in pixels of the system's font for window titles.
int CaptionTextWidth(const std::string& text);
