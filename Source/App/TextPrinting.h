// Plain text on the default printer, one line after the other, new pages as they fill. A
// replaceable service, so tests can see what would be printed without a printer.
#pragma once

#include <functional>
#include <string>
#include <vector>

using TTextPrinter = std::function<void(const std::string& documentName, const std::vector<std::string>& lines)>;
// Installs a printer and returns the one before; an empty one restores the default printer.
TTextPrinter SetTextPrinter(TTextPrinter printer);
// Prints on the default printer without asking; says "No printer is installed." when there is none.
void PrintTextLines(const std::string& documentName, const std::vector<std::string>& lines);
