// Shortening a text to a width: a path gives up its middle to an ellipsis, so its drive and its
// last name stay readable.
#pragma once

#include <string>

class TFont;

// The text as it fits `width` pixels in the font; the whole text when it fits or the width is
// not positive.
std::string FitPathToWidth(const std::string& text, TFont& font, int width);
