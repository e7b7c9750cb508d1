// Shared routines used across the program: message boxes with a sound, file-size and file-date
// texts in the user's locale, the short form of a path, and (through the portable headers) the
// CRC-32, the bitmap size routines and the password scrambling.
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Crc32.h"
#include "Engine/DibSize.h"
#include "Engine/Scramble.h"
#include "Engine/TextFormat.h"

struct _FILETIME;

// Each plays its sound, then shows the text with one OK button under the application's title and
// returns when the box is closed.
void ShowMessageBeep(const std::string& text);   // default sound, information box
void ShowErrorMessage(const std::string& text);  // exclamation sound, error box
void ShowInfoMessage(const std::string& text);   // asterisk sound, information box

// The user's thousands and decimal separators.
TNumberSeparators UserNumberSeparators();
// The user's weekday and month names and AM / PM texts.
TDateNames UserDateNames();

// "0KB", "1KB", "1,024KB", "1.5MB", "2.8GB" ... in the user's number format.
std::string FormatFileSize(int64_t size);
// A whole number with the user's thousands separator ("12,345").
std::string FormatInteger(int64_t value);

// A file time (UTC, 100 ns since 1601) in local time, as "dddd, mmmm dd, yyyy h:nn:ss ampm" and
// "m/d/yy h:nn ampm". Both are empty for the file time 0 and for one the system cannot convert.
std::string FileTimeToLongDate(const _FILETIME& fileTime);
std::string FileTimeToShortDate(const _FILETIME& fileTime);
std::string FileTimeToLongDate(uint64_t fileTime);
std::string FileTimeToShortDate(uint64_t fileTime);
// Any pattern of FormatDateTimePattern, with the user's names; same conversion as above.
std::string FormatFileTime(uint64_t fileTime, const std::string& pattern);

// The short (8.3) form of a path; the path unchanged when the system has none.
std::string GetShortPath(const std::string& path);
