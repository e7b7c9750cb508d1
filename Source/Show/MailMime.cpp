/*
 * Turns a typed mail into MIME text for SMTP. Build writes the headers first: typed values have
 * their line breaks stripped, non-ASCII names and subjects become UTF-8 encoded words, and long
 * address fields get one entry per folded line. It then writes a multipart/mixed body with one
 * text part, sent as 7bit or quoted-printable, and one base64 part for each attachment. DotStuff
 * readies a finished text for the SMTP DATA command. The helpers share no state beyond constant
 * tables, and they fold any header text longer than kLongText.
 */
#include "Show/MailMime.h"

#include <algorithm>
#include <cctype>

namespace MailMime {

namespace {

constexpr const char* kCrLf = "\r\n";

// Header texts longer than this are folded (lines may hold 998 characters).
constexpr size_t kLongText = 900;

// Only visible ASCII and the space pass, so a tab or any UTF-8 byte makes AllPrintable false and
// sends the text to encoding.
bool Printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

bool AllPrintable(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return Printable(static_cast<unsigned char>(c)); });
}

// Only spaces and tabs are cut. An empty or all-blank string gives an empty result, so "  a b\t"
// becomes "a b".
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Uses only the low four bits, so callers pass c >> 4 and c for the two digits of one byte.
char Hex(unsigned v) { return "0123456789ABCDEF"[v & 15]; }

// Pieces of UTF-8 text of at most `limit` bytes that never split a character.
std::vector<std::string> Utf8Pieces(const std::string& text, size_t limit) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = std::min(text.size(), at + limit);
        // When the cut falls on a continuation byte (10xxxxxx), the end backs up to the lead byte.
        // With a limit of 45 and a two-byte character at bytes 44–45, the piece ends at 44.
        if (end < text.size())
            while (end > at + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        pieces.push_back(text.substr(at, end - at));
        at = end;
    }
    return pieces;
}

// The display name of an address: as is, quoted where it holds specials, or encoded words.
std::string DisplayName(const std::string& name) {
    // Text outside printable ASCII, text that looks like an encoded word, or an overlong name
    // cannot go as is.
    if (!AllPrintable(name) || name.find("=?") != std::string::npos || name.size() > kLongText)
        return EncodeWords(name);
    if (name.find_first_of("()<>[]:;@\\,.\"") == std::string::npos) return name;
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // Quotes and escapes can push a name near the limit past it: such a name is folded as words.
    return quoted.size() > kLongText ? EncodeWords(name) : quoted;
}

// Rejects NUL, bytes of 0x80 and above, and any line over 998 characters. The count restarts after
// each LF, and empty text passes.
bool SevenBit(const std::string& text) {
    size_t lineLength = 0;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0 || c >= 0x80) return false;
        if (c == '\n')
            lineLength = 0;
        else if (++lineLength > 998)
            return false;
    }
    return true;
}

}  // namespace

// Keeps a typed value on its own header line, because a CR or LF inside it would start a new
// header.
std::string StripLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

namespace {

// The entries of an address field as typed: split on "," and ";" outside quotes and brackets.
std::vector<std::string> Entries(const std::string& field) {
    // The field starts with one empty entry, so an empty field yields one empty entry, which
    // callers drop. "\"Doe, J\" <j@x>; k@y" splits into two entries, since the comma is quoted.
    std::vector<std::string> out(1);
    bool quoted = false, angle = false;
    for (char c : StripLineBreaks(field)) {
        // Quotes are not counted inside brackets, and brackets are not counted inside quotes.
        if (c == '"' && !angle) quoted = !quoted;
        if (!quoted) {
            if (c == '<') angle = true;
            if (c == '>') angle = false;
        }
        if ((c == ',' || c == ';') && !quoted && !angle)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// The address of an entry: inside "<...>" where there is one.
std::string EntryAddress(const std::string& entry) {
    const auto open = entry.find('<');
    // Without "<", the whole trimmed entry is the address. An unclosed "<" takes everything after
    // it.
    if (open == std::string::npos) return Trim(entry);
    const auto close = entry.find('>', open);
    return Trim(entry.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

}  // namespace

// Empty entries are dropped, so "a@x,,b@y;" gives two addresses.
std::vector<std::string> Addresses(const std::string& field) {
    std::vector<std::string> out;
    for (const std::string& entry : Entries(field)) {
        std::string a = EntryAddress(entry);
        if (!a.empty()) out.push_back(a);
    }
    return out;
}

std::string AddressHeader(const std::string& field) {
    const std::string typed = Trim(StripLineBreaks(field));
    // A short, printable field goes out exactly as typed, separators included.
    if (AllPrintable(typed) && typed.size() <= kLongText) return typed;
    // Names outside ASCII become encoded words, and a long field gets one entry a line; the
    // addresses stay as they are.
    std::string out;
    for (const std::string& entry : Entries(typed)) {
        const auto open = entry.find('<');
        std::string name = open == std::string::npos ? std::string() : Trim(entry.substr(0, open));
        // The outer quotes are removed so DisplayName can quote or encode the bare name again.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        const std::string address = EntryAddress(entry);
        if (address.empty() && name.empty()) continue;
        // CRLF plus a space continues the same header on the next line.
        if (!out.empty()) out += ",\r\n ";
        std::string item = name.empty() ? address : DisplayName(name) + " <" + address + ">";
        // Too long for an address: only text, which goes as encoded words then.
        if (item.size() > kLongText) item = EncodeWords(Trim(entry));
        out += item;
    }
    return out;
}

bool PlainAddress(const std::string& address) {
    // Needs exactly one "@", with text on both sides. Control bytes, spaces, DEL and the listed
    // specials are refused, so "a@b" passes while "@b" and "a@b@c" fail.
    if (address.size() > 254) return false;  // the longest path SMTP carries
    const auto at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= address.size()) return false;
    if (address.find('@', at + 1) != std::string::npos) return false;
    return std::all_of(address.begin(), address.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c > 0x20 && c != 0x7F && std::string("<>()[]\\,;:\"").find(ch) == std::string::npos;
    });
}

// With a lineLength of 0 there are no breaks. Otherwise a CRLF follows every lineLength characters
// and also ends a final partial line.
std::string Base64(const std::string& data, size_t lineLength) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(data.size() * 4 / 3 + data.size() / 38 + 8);
    size_t column = 0;
    auto put = [&](char c) {
        out += c;
        if (lineLength && ++column == lineLength) {
            out += kCrLf;
            column = 0;
        }
    };
    size_t i = 0;
    // Packs three bytes into 24 bits and emits four 6-bit indexes. For "Man", v is 0x4D616E, v >>
    // 18 is 19 and gives 'T', and the whole group gives "TWFu".
    for (; i + 2 < data.size(); i += 3) {
        const uint32_t v = (static_cast<unsigned char>(data[i]) << 16) | (static_cast<unsigned char>(data[i + 1]) << 8) |
                           static_cast<unsigned char>(data[i + 2]);
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
    }
    // One leftover byte gives two characters plus "==", and two leftover bytes give three
    // characters plus "=". For example, "M" becomes "TQ==".
    if (i < data.size()) {
        uint32_t v = static_cast<unsigned char>(data[i]) << 16;
        const bool two = i + 1 < data.size();
        if (two) v |= static_cast<unsigned char>(data[i + 1]) << 8;
        put(kAlphabet[v >> 18]);
        put(kAlphabet[(v >> 12) & 63]);
        put(two ? kAlphabet[(v >> 6) & 63] : '=');
        put('=');
    }
    if (lineLength && column) out += kCrLf;
    return out;
}

std::string EncodeWords(const std::string& text) {
    // Short printable text without "=?" is not encoded. Anything else becomes 45-byte pieces, each
    // wrapped as =?UTF-8?B?…?= and folded with CRLF and a space.
    if (AllPrintable(text) && text.find("=?") == std::string::npos && text.size() <= kLongText) return text;
    std::string out;
    // 45 bytes make 60 base64 characters: a word of 72, within the 75 allowed.
    for (const std::string& piece : Utf8Pieces(text, 45)) {
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(piece, 0) + "?=";
    }
    return out;
}

// CR, LF and CRLF each become one CRLF, so "a\rb\n" becomes "a\r\nb\r\n". Non-empty output always
// ends in CRLF, and empty text stays empty.
std::string NormalizeLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += kCrLf;
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    if (!out.empty() && (out.size() < 2 || out.compare(out.size() - 2, 2, kCrLf) != 0)) out += kCrLf;
    return out;
}

// Expects CRLF lines and encodes each one apart, keeping its hard break. Bytes 33–126 other than
// "=" stay literal. A space or tab stays literal unless it ends the line, so "a =" becomes "a =3D"
// and "a " becomes "a=20".
std::string QuotedPrintable(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(kCrLf, start);
        const bool ended = end != std::string::npos;
        if (!ended) end = text.size();
        std::string line;
        size_t column = 0;
        for (size_t i = start; i < end; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            const bool last = i + 1 == end;
            std::string piece;
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                piece.assign(1, static_cast<char>(c));
            else
                piece = std::string("=") + Hex(c >> 4) + Hex(c);
            // A soft break keeps every line at 76 characters, the "=" included.
            if (column + piece.size() > 75) {
                line += "=\r\n";
                column = 0;
            }
            line += piece;
            column += piece.size();
        }
        out += line;
        if (ended) out += kCrLf;
        // A last line without CRLF gets none added.
        start = ended ? end + 2 : end;
    }
    return out;
}

// Every result starts with CRLF and a space, so each parameter sits on its own folded line after
// the ";". A short, printable value is quoted, with backslash escapes.
std::string Parameter(const std::string& name, const std::string& value) {
    if (AllPrintable(value) && value.size() <= kLongText) {
        std::string quoted = "\r\n " + name + "=\"";
        for (char c : value) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += '"';
        // Escapes can push a value near the limit past it: such a value is split as below.
        if (quoted.size() <= kLongText) return quoted;
    }
    // RFC 2231: UTF-8, percent-encoded outside the attribute characters.
    std::vector<std::string> units;
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || std::string("!#$&+-.^_`{|}~").find(ch) != std::string::npos)
            units.emplace_back(1, ch);
        else
            units.push_back(std::string("%") + Hex(c >> 4) + Hex(c));
    }
    std::vector<std::string> pieces(1);
    for (const std::string& u : units) {
        // A unit is never split, so every piece holds at most 60 characters and no "%XX" escape is
        // cut.
        if (pieces.back().size() + u.size() > 60) pieces.emplace_back();
        pieces.back() += u;
    }
    // One piece gives name*=UTF-8''…, and "é" gives name*=UTF-8''%C3%A9. Several pieces give
    // name*0*=UTF-8''…; name*1*=… and so on, where only the first piece names the charset.
    if (pieces.size() == 1) return "\r\n " + name + "*=UTF-8''" + pieces[0];
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i) out += ";";
        out += "\r\n " + name + "*" + std::to_string(i) + "*=" + (i == 0 ? "UTF-8''" : "") + pieces[i];
    }
    return out;
}

std::string ContentTypeFor(const std::string& fileName) {
    // The extension is the text after the last dot, matched without regard to case. A name with no
    // dot, or with an unlisted extension, gets application/octet-stream.
    const auto dot = fileName.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    struct Row {
        const char* ext;
        const char* type;
    };
    static const Row kTypes[] = {
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"jpe", "image/jpeg"}, {"jfif", "image/jpeg"},
        {"jif", "image/jpeg"}, {"png", "image/png"},   {"gif", "image/gif"},  {"bmp", "image/bmp"},
        {"dib", "image/bmp"},  {"rle", "image/bmp"},   {"tif", "image/tiff"}, {"tiff", "image/tiff"},
        {"pcx", "image/x-pcx"}, {"tga", "image/x-tga"}, {"txt", "text/plain"},
    };
    for (const Row& r : kTypes)
        if (ext == r.ext) return r.type;
    return "application/octet-stream";
}

std::string FormatDate(int64_t utcSeconds, int offsetMinutes) {
    // The days run from Thursday because day 0, 1 January 1970, was a Thursday.
    static const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int64_t local = utcSeconds + int64_t{offsetMinutes} * 60;
    // Floor division puts a negative local time on the previous day, so secs always lies within
    // 0–86399.
    int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const int64_t secs = local - days * 86400;
    const char* weekday = kDays[((days % 7) + 7) % 7];
    // Days since 1970-01-01 to a civil date.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // The sign comes from the offset and its size is split into hours and minutes, so an offset of
    // -90 prints as "-0130".
    const int offset = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char buf[64];
    snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", weekday, static_cast<int>(day),
             kMonths[month - 1], static_cast<int>(year), static_cast<int>(secs / 3600),
             static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60), offsetMinutes < 0 ? '-' : '+',
             offset / 60, offset % 60);
    return buf;
}

// Date, Message-ID, X-Mailer and the boundary go out as the message holds them. To, Cc and Subject
// are left out when they are empty.
std::string Build(const TMessage& m) {
    std::string out;
    auto header = [&](const std::string& name, const std::string& value) { out += name + ": " + value + kCrLf; };
    header("Date", StripLineBreaks(m.date));
    const std::string fromAddress = StripLineBreaks(m.fromAddress);
    const std::string fromName = StripLineBreaks(m.fromName);
    header("From", fromName.empty() ? fromAddress : DisplayName(fromName) + " <" + fromAddress + ">");
    const std::string to = AddressHeader(m.to), cc = AddressHeader(m.cc);
    if (!to.empty()) header("To", to);
    if (!cc.empty()) header("Cc", cc);
    const std::string subject = StripLineBreaks(m.subject);
    if (!subject.empty()) header("Subject", EncodeWords(subject));
    header("Message-ID", StripLineBreaks(m.messageId));
    header("MIME-Version", "1.0");
    header("X-Mailer", StripLineBreaks(m.mailer));
    header("Content-Type", "multipart/mixed;" + Parameter("boundary", m.boundary));
    out += kCrLf;
    // The preamble before the first delimiter is shown by readers that do not understand MIME.
    out += "This is a multi-part message in MIME format.\r\n";

    // The CRLF in front belongs to the delimiter, so the CRLF that NormalizeLineEnds puts at the
    // end of the body keeps its last line break.
    const std::string delimiter = "\r\n--" + m.boundary + kCrLf;
    const std::string text = NormalizeLineEnds(m.body);
    // Quoted-printable never holds "=_", so it also keeps a text that contains the boundary apart.
    const bool plain = SevenBit(text) && text.find(m.boundary) == std::string::npos;
    out += delimiter;
    header("Content-Type", "text/plain; charset=UTF-8");
    header("Content-Transfer-Encoding", plain ? "7bit" : "quoted-printable");
    out += kCrLf;
    out += plain ? text : QuotedPrintable(text);

    for (const TAttachment& a : m.attachments) {
        out += delimiter;
        const std::string name = StripLineBreaks(a.fileName);
        // Both Content-Type and Content-Disposition carry the file name, each encoded by
        // Parameter.
        header("Content-Type", ContentTypeFor(name) + ";" + Parameter("name", name));
        header("Content-Transfer-Encoding", "base64");
        header("Content-Disposition", "attachment;" + Parameter("filename", name));
        out += kCrLf;
        out += Base64(a.data);
    }
    // The closing delimiter ends with "--" after the boundary, which ends the multipart body.
    out += "\r\n--" + m.boundary + "--\r\n";
    return out;
}

std::string DotStuff(const std::string& message) {
    std::string out;
    out.reserve(message.size() + message.size() / 64 + 8);
    bool lineStart = true;
    for (size_t i = 0; i < message.size(); ++i) {
        // A dot that starts a line, or that starts the whole text, is doubled, so ".x" becomes
        // "..x\r\n.\r\n" and no line reads as the end of the data.
        if (lineStart && message[i] == '.') out += '.';
        out += message[i];
        // Only a CR followed by LF starts a new line, so a dot after a bare LF is not doubled.
        lineStart = message[i] == '\n' && i > 0 && message[i - 1] == '\r';
    }
    if (!out.empty() && (out.size() < 2 || out.compare(out.size() - 2, 2, kCrLf) != 0)) out += kCrLf;
    // A line holding only a dot, added after the closing CRLF, ends the data.
    out += ".\r\n";
    return out;
}

}  // namespace MailMime
