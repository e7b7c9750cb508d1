/*
 * Reads and writes text files as lists of lines together with the encoding they were stored in, so
 * a file can be written back the way it was read. Decoding reuses TStringList::DecodeFileText and
 * SetText, and adds only the encoding, taken from the byte order mark or, when there is none, from
 * whether decoding changed the bytes. Writing encodes with EncodeTextLines and writes a side file
 * named after the target with ".saving" appended. Only then is that file moved over the target,
 * and failures are reported through the error string rather than by raising.
 */
#include "Platform/TextLinesFile.h"

#include <windows.h>

#include <algorithm>

#include "Platform/StringList.h"
#include "Platform/Streams.h"
#include "Platform/SysUtils.h"

namespace {

bool StartsWith(std::string_view bytes, std::initializer_list<unsigned char> mark) {
    // Bytes shorter than the mark cannot start with it.
    if (bytes.size() < mark.size()) return false;
    size_t i = 0;
    for (unsigned char m : mark)
        if (static_cast<unsigned char>(bytes[i++]) != m) return false;
    return true;
}

std::string Utf16Bytes(std::wstring_view w, bool bigEndian) {
    // The mark goes first, then each UTF-16 unit as two bytes: L'A' becomes 41 00 little-endian
    // and 00 41 big-endian.
    std::string out(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    out.reserve(2 + w.size() * 2);
    for (wchar_t c : w) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>((c >> 8) & 0xFF);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

std::string SystemReason(DWORD code) { return SysErrorMessage(code); }

}  // namespace

TTextLines DecodeTextLines(std::string_view bytes) {
    TTextLines text;
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        text.encoding = TTextEncoding::teUtf8Bom;
    else if (StartsWith(bytes, {0xFF, 0xFE}))
        text.encoding = TTextEncoding::teUtf16LE;
    else if (StartsWith(bytes, {0xFE, 0xFF}))
        text.encoding = TTextEncoding::teUtf16BE;
    // The same decoding the string lists apply, so every reader of a file sees the same lines.
    const std::string decoded = TStringList::DecodeFileText(bytes);
    // With no mark, DecodeFileText returns the bytes unchanged only when they were valid UTF-8, so
    // a difference means they were converted from the ANSI code page.
    if (text.encoding == TTextEncoding::teUtf8 && decoded != bytes) text.encoding = TTextEncoding::teAnsi;
    // A new list is unsorted, so the lines keep their order and their duplicates.
    TStringList list;
    list.SetText(decoded);
    text.lines.reserve(static_cast<size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) text.lines.push_back(list[i]);
    return text;
}

std::string EncodeTextLines(const std::vector<std::string>& lines, TTextEncoding encoding, TTextEncoding* used) {
    std::string utf8;
    // Every line, the last one included, gets CR LF, as TStringList::Text writes them.
    for (const std::string& line : lines) utf8 += line + "\r\n";
    // ANSI is kept only when converting back gives the same UTF-8; otherwise the text falls back
    // to UTF-8 with a mark, and used reports which encoding was written.
    if (encoding == TTextEncoding::teAnsi) {
        std::string ansi = Utf8ToAnsi(utf8);
        // A character the code page lacks would come back as another one: keep it in UTF-8.
        if (AnsiToUtf8(ansi) != utf8) encoding = TTextEncoding::teUtf8Bom;
        else {
            if (used) *used = encoding;
            return ansi;
        }
    }
    if (used) *used = encoding;
    switch (encoding) {
        case TTextEncoding::teUtf8Bom: return "\xEF\xBB\xBF" + utf8;
        case TTextEncoding::teUtf16LE: return Utf16Bytes(Utf8ToWide(utf8), false);
        case TTextEncoding::teUtf16BE: return Utf16Bytes(Utf8ToWide(utf8), true);
        // teUtf8, and any other value, is written as plain UTF-8 without a mark.
        default: return utf8;
    }
}

bool ReadTextLinesFile(const std::string& path, TTextLines& text) {
    const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
    // A missing path or a folder gives false instead of raising.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    std::string bytes;
    {
        TFileStream file(path, fmOpenRead | fmShareDenyWrite);
        const int64_t size = file.Size();
        // ReadBuffer takes a 32-bit count, so larger files are refused.
        if (size > 0x7FFFFFFF) throw EReadError("Stream read error");
        bytes.resize(static_cast<size_t>(size));
        if (size > 0) file.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
    }
    text = DecodeTextLines(bytes);
    return true;
}

bool WriteTextLinesFile(const std::string& path, const TTextLines& text, std::string* error) {
    const std::string bytes = EncodeTextLines(text.lines, text.encoding);
    const std::wstring target = Utf8ToWide(path);
    const std::wstring temp = target + L".saving";
    // Removes the partial side file and turns the code into system text; the target has not been
    // touched at this point.
    auto fail = [&](DWORD code) {
        DeleteFileW(temp.c_str());
        if (error) *error = SystemReason(code);
        return false;
    };
    // A read-only file is not replaced (Windows refuses that move; Wine would do it).
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
        if (error) *error = SystemReason(ERROR_ACCESS_DENIED);
        return false;
    }
    // CREATE_ALWAYS with no sharing, so a side file left over from an earlier attempt is
    // overwritten and nothing else can open it meanwhile.
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (error) *error = SystemReason(code);
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        DWORD wrote = 0;
        // At most 1 MiB (1 << 20 bytes) goes to each WriteFile call, and a short write counts as a
        // failure.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        ok = WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) && wrote == chunk;
        done += wrote;
    }
    DWORD code = ok ? 0 : GetLastError();
    // Flushed before closing, so the data is on disk before the move makes it the target.
    if (ok && !FlushFileBuffers(h)) ok = false, code = GetLastError();
    if (!CloseHandle(h) && ok) ok = false, code = GetLastError();
    // A short write that the system still reported as a success leaves code at 0, which becomes
    // ERROR_WRITE_FAULT.
    if (!ok) return fail(code ? code : ERROR_WRITE_FAULT);
    // Until this move the target keeps its old content, so any earlier failure leaves it as it
    // was.
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(GetLastError());
    return true;
}
