// The text of one mail as it goes over SMTP: header fields, a multipart/mixed body with the
// message text and the attached files, the encodings they need, and the envelope addresses.
// Pure text work, free of Windows, so it also builds natively for the sanitizer tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace MailMime {

struct TAttachment {
    std::string fileName;  // without folder, UTF-8
    std::string data;      // the file's bytes
};

struct TMessage {
    std::string fromName, fromAddress;
    std::string to, cc;  // as the user typed them
    std::string subject;
    std::string body;  // UTF-8; any line ending
    std::vector<TAttachment> attachments;
    std::string date;       // "Sat, 12 Dec 2026 19:39:18 +0000"
    std::string messageId;  // with its angle brackets
    std::string boundary;   // must appear nowhere in the parts
    std::string mailer;     // X-Mailer
};

// The whole message, lines ended by CR LF, the last line too; not dot-stuffed.
std::string Build(const TMessage& m);
// The message as DATA sends it: a dot doubled at the start of every line, then ".\r\n".
std::string DotStuff(const std::string& message);

// Header values lose their CR and LF characters (no one can add header lines through a field).
std::string StripLineBreaks(const std::string& text);
// The bare addresses of an address field for RCPT: split on "," and ";" (outside quotes and angle
// brackets), the part inside "<...>" where there is one, blanks trimmed, empty entries dropped.
std::vector<std::string> Addresses(const std::string& field);
// A To or Cc header's value: the field as typed when it is printable ASCII of a header line's
// length, else its entries again, one a line, with every name outside ASCII as encoded words.
std::string AddressHeader(const std::string& field);
// True when the address is one RCPT or MAIL can carry: no blanks, controls, brackets or quotes,
// exactly one "@" with something before and after it.
bool PlainAddress(const std::string& address);

// The text as is when it is printable ASCII without "=?" and not too long for a header line,
// else RFC 2047 encoded words (UTF-8, base64) of at most 75 characters each, folded with CR LF
// and a blank between them.
std::string EncodeWords(const std::string& text);
// Base64 in lines of `lineLength` characters ended by CR LF (0: one line without an ending).
std::string Base64(const std::string& data, size_t lineLength = 76);
// Quoted-printable (RFC 2045) of text whose lines end with CR LF; soft breaks keep lines at 76.
std::string QuotedPrintable(const std::string& text);
// The text with every line ended by CR LF (lone CR and LF count as line ends).
std::string NormalizeLineEnds(const std::string& text);
// A header parameter "name=value" (quoted), or RFC 2231 "name*=UTF-8''..." (split into numbered
// pieces when long) when the value is not printable ASCII or very long; each piece after a fold.
std::string Parameter(const std::string& name, const std::string& value);
// The media type of a file by its extension; application/octet-stream for the unknown.
std::string ContentTypeFor(const std::string& fileName);
// RFC 5322 date of a UTC time (seconds since 1970) and the local offset in minutes.
std::string FormatDate(int64_t utcSeconds, int offsetMinutes);

}  // namespace MailMime
