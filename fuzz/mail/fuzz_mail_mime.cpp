// A message from any field texts: what goes on the wire has only CR LF line ends, short lines,
// no early end of the data, and the attachments come back from their base64.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Show/MailMime.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Unbase64(const std::string& text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else continue;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Fields are the input's pieces between zero bytes, each taken whole.
    std::vector<std::string> f(8);
    const char* at = reinterpret_cast<const char*>(data);
    const char* const stop = at + size;
    for (size_t i = 0; i < f.size() && at < stop; ++i) {
        const char* zero = static_cast<const char*>(std::memchr(at, 0, size_t(stop - at)));
        const char* end = zero ? zero : stop;
        f[i].assign(at, end);
        at = zero ? zero + 1 : stop;
    }
    MailMime::TMessage m;
    m.fromName = f[0];
    m.fromAddress = "a@b.example";
    m.to = f[1];
    m.cc = f[2];
    m.subject = f[3];
    m.body = f[4];
    m.attachments = {{f[5], f[6]}, {f[7], f[7] + f[6]}};
    m.date = "Sat, 12 Dec 2026 19:39:18 +0000";
    m.messageId = "<1@b.example>";
    m.boundary = "----=_Fuzz_1";
    m.mailer = "fuzz";
    const std::string text = MailMime::Build(m);

    // CR only before LF, LF only after CR, lines of at most 998 characters.
    size_t column = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\r') Check(k + 1 < text.size() && text[k + 1] == '\n');
        if (text[k] == '\n') {
            Check(k > 0 && text[k - 1] == '\r');
            column = 0;
        } else if (text[k] != '\r') {
            Check(++column <= 998);
        }
    }
    // The data ends only at its end.
    const std::string stuffed = MailMime::DotStuff(text);
    Check(stuffed.find("\r\n.\r\n") == stuffed.size() - 5);
    // The boundary marks exactly the parts written, and the attachments decode to their bytes.
    const std::string delimiter = "\r\n--" + m.boundary + "\r\n";
    std::vector<size_t> starts;
    for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, at + 1))
        starts.push_back(at + delimiter.size());
    Check(starts.size() == 3);
    const size_t end = text.rfind("\r\n--" + m.boundary + "--\r\n");
    Check(end != std::string::npos && end + m.boundary.size() + 8 == text.size());
    for (size_t a = 0; a < 2; ++a) {
        const size_t from = text.find("\r\n\r\n", starts[a + 1]) + 4;
        const size_t to = a == 0 ? starts[2] - delimiter.size() : end;
        Check(Unbase64(text.substr(from, to - from)) == m.attachments[a].data);
    }
    // Addresses for RCPT carry no line breaks or separators.
    for (const std::string& a : MailMime::Addresses(f[1] + ";" + f[2]))
        Check(a.find_first_of("\r\n") == std::string::npos && !a.empty());
    return 0;
}
