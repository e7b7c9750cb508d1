// Text files of lines that keep their encoding: a list read from a file in UTF-16 goes back in
// UTF-16, one in the ANSI code page back in the ANSI code page, so other programs that wrote the
// file still read it. Writing replaces the file whole through a temporary file beside it: a write
// that fails leaves the old file as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class TTextEncoding {
    teUtf8,     // UTF-8 without a byte order mark (also plain ASCII)
    teUtf8Bom,  // UTF-8 with its byte order mark
    teUtf16LE,  // UTF-16 little-endian with its byte order mark
    teUtf16BE,  // UTF-16 big-endian with its byte order mark
    teAnsi,     // the system ANSI code page (bytes that are not valid UTF-8)
};

struct TTextLines {
    std::vector<std::string> lines;  // UTF-8, without line ends
    TTextEncoding encoding = TTextEncoding::teUtf8;
};

// The lines of a file's bytes and the encoding they came in. Lines end with CR LF, LF or CR; a
// last line without an end counts; an empty file has no lines.
TTextLines DecodeTextLines(std::string_view bytes);
// The bytes of the lines, each followed by CR LF, in `encoding`. A line the ANSI code page cannot
// hold makes an ANSI file UTF-8 with its byte order mark instead (nothing is lost); `used`
// receives the encoding written.
std::string EncodeTextLines(const std::vector<std::string>& lines, TTextEncoding encoding,
                            TTextEncoding* used = nullptr);

// Reads a file; false when there is no such file. A file that exists but cannot be read raises
// EFOpenError / EReadError.
bool ReadTextLinesFile(const std::string& path, TTextLines& text);
// Writes the lines in text.encoding (see EncodeTextLines) to a temporary file beside `path`, then
// puts it in the file's place. False when any step failed: the file at `path` is then unchanged
// and `error` (when given) receives the system's reason.
bool WriteTextLinesFile(const std::string& path, const TTextLines& text, std::string* error = nullptr);
