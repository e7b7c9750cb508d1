/*
 * Checks the MailMime functions that turn a TMessage into mail text, and the encoders and parsers
 * they use. The first test compares a whole Build result byte for byte. Later tests copy
 * SampleMessage and change one or two fields. Separate tests cover Base64, QuotedPrintable,
 * EncodeWords, Parameter, address parsing, DotStuff, dates and media types.
 */
#include <gtest/gtest.h>

#include "Show/MailMime.h"

using namespace MailMime;

namespace {

// Byte i holds the value i, so Bytes(100) encodes to the known base64 run "AAECAwQF…" in the
// expected message.
std::string Bytes(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(i);
    return s;
}

// Date, Message-ID, boundary and mailer are all fixed here, so Build has nothing left to choose
// and its output can be compared exactly.
TMessage SampleMessage() {
    TMessage m;
    m.fromName = "Anna Berg";
    m.fromAddress = "anna@example.org";
    m.to = "Bob <bob@example.org>; carl@example.org";
    m.subject = "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln";
    // The line starting with a dot comes out of Build undoubled, because doubling is DotStuff's
    // job. Its bare LFs come out as CRLF.
    m.body = "Hi Bob,\n.hidden line\nbye";
    m.attachments = {{"a.jpg", Bytes(100)}, {"F\xC3\xA4hre.png", "PNG"}};
    m.date = "Sat, 12 Dec 2026 19:39:18 +0000";
    m.messageId = "<1@test.invalid>";
    m.boundary = "----=_Part_1";
    m.mailer = "Glimmora";
    return m;
}

}  // namespace

// The 100 bytes of a.jpg make 136 base64 characters, one line of 76 and one of 60. The non-ASCII
// name of the second attachment takes the name*=UTF-8'' form, not quotes.
TEST(MailMime, MessageWithTwoAttachmentsIsByteExact) {
    const std::string expected =
        "Date: Sat, 12 Dec 2026 19:39:18 +0000\r\n"
        "From: Anna Berg <anna@example.org>\r\n"
        "To: Bob <bob@example.org>; carl@example.org\r\n"
        "Subject: =?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=\r\n"
        "Message-ID: <1@test.invalid>\r\n"
        "MIME-Version: 1.0\r\n"
        "X-Mailer: Glimmora\r\n"
        "Content-Type: multipart/mixed;\r\n boundary=\"----=_Part_1\"\r\n"
        "\r\n"
        "This is a multi-part message in MIME format.\r\n"
        "\r\n------=_Part_1\r\n"
        "Content-Type: text/plain; charset=UTF-8\r\n"
        "Content-Transfer-Encoding: 7bit\r\n"
        "\r\n"
        "Hi Bob,\r\n.hidden line\r\nbye\r\n"
        "\r\n------=_Part_1\r\n"
        "Content-Type: image/jpeg;\r\n name=\"a.jpg\"\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment;\r\n filename=\"a.jpg\"\r\n"
        "\r\n"
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\n"
        "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiYw==\r\n"
        "\r\n------=_Part_1\r\n"
        "Content-Type: image/png;\r\n name*=UTF-8''F%C3%A4hre.png\r\n"
        "Content-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment;\r\n filename*=UTF-8''F%C3%A4hre.png\r\n"
        "\r\n"
        "UE5H\r\n"
        "\r\n------=_Part_1--\r\n";
    EXPECT_EQ(expected, Build(SampleMessage()));
}

// A whitespace-only Cc and an empty Subject drop their headers. Stripping CR and LF from To joins
// its two lines, so no Bcc header can start. A name holding quotes and a comma is quoted, with
// each quote escaped.
TEST(MailMime, EmptyCcAndSubjectLeaveTheirHeadersOutAndFieldsLoseLineBreaks) {
    TMessage m = SampleMessage();
    m.cc = "  ";
    m.subject.clear();
    m.to = "bob@example.org\r\nBcc: evil@example.org";
    m.fromName = "Anna \"the\" Berg, Esq.";
    const std::string text = Build(m);
    EXPECT_EQ(std::string::npos, text.find("\r\nCc:"));
    EXPECT_EQ(std::string::npos, text.find("\r\nSubject:"));
    EXPECT_EQ(std::string::npos, text.find("\r\nBcc:"));
    EXPECT_NE(std::string::npos, text.find("\r\nTo: bob@example.orgBcc: evil@example.org\r\n"));
    EXPECT_NE(std::string::npos, text.find("\r\nFrom: \"Anna \\\"the\\\" Berg, Esq.\" <anna@example.org>\r\n"));
}

// An é forces quoted-printable. "=" becomes =3D, and the space before the line break becomes =20.
TEST(MailMime, TextOutsideSevenBitOrHoldingTheBoundaryIsQuotedPrintable) {
    TMessage m = SampleMessage();
    m.attachments.clear();
    m.body = "Caf\xC3\xA9 = good \nline";
    std::string text = Build(m);
    EXPECT_NE(std::string::npos, text.find("Content-Transfer-Encoding: quoted-printable\r\n\r\nCaf=C3=A9 =3D good=20\r\nline\r\n"
                                           "\r\n------=_Part_1--\r\n"));
    // A body holding the boundary line is also quoted-printable. The escape =3D changes that line,
    // so it no longer matches the boundary.
    m.body = "------=_Part_1--\r\n";
    text = Build(m);
    EXPECT_NE(std::string::npos, text.find("quoted-printable\r\n\r\n------=3D_Part_1--\r\n"));
}

// Each 0xE9 byte becomes the 3-character escape =E9. 25 of them plus the soft-break "=" make 76
// characters, so 200 bytes take 8 lines. The 100 letters take 2 more lines, 10 in all. The loop
// also proves that the text ends with CRLF.
TEST(MailMime, QuotedPrintableLinesStayWithin76) {
    const std::string qp = QuotedPrintable(std::string(200, '\xE9') + "\r\n" + std::string(100, 'a') + "\r\n");
    size_t start = 0;
    int lines = 0;
    for (size_t end; (end = qp.find("\r\n", start)) != std::string::npos; start = end + 2, ++lines)
        EXPECT_LE(end - start, 76u) << qp.substr(start, end - start);
    EXPECT_EQ(start, qp.size());
    EXPECT_EQ(lines, 10) << "eight lines of 25 escapes, two of the letters";
    EXPECT_EQ(std::string::npos, qp.find("=E=")) << "a soft break never splits an escape";
}

// 200 bytes make 67 groups of 4, or 268 characters. At 76 per line that is 4 lines, each ending in
// CRLF. A line length of 0 gives no breaks.
TEST(MailMime, Base64LinesAre76CharactersWithCrLf) {
    const std::string b = Base64(Bytes(200));
    ASSERT_EQ(std::string(b.begin(), b.begin() + 78).substr(76), "\r\n");
    EXPECT_EQ(b.size(), 268u + 4u * 2u) << "268 characters in 4 lines";
    EXPECT_EQ(Base64("", 76), "");
    EXPECT_EQ(Base64("f", 0), "Zg==");
    EXPECT_EQ(Base64("fo", 0), "Zm8=");
    EXPECT_EQ(Base64("foo", 0), "Zm9v");
}

// Text that only looks like an encoded word is encoded too. The first word takes 44 bytes, an even
// count, so no two-byte ö is cut. Its 60 base64 characters plus the 12 of "=?UTF-8?B?" and "?="
// make 72.
TEST(MailMime, EncodedWordsKeepCharactersWholeAndWordsShort) {
    EXPECT_EQ(EncodeWords("Plain subject"), "Plain subject");
    EXPECT_EQ(EncodeWords("looks =?like?= a word"), "=?UTF-8?B?bG9va3MgPT9saWtlPz0gYSB3b3Jk?=");
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "\xC3\xB6";  // 80 bytes
    const std::string words = EncodeWords(longText);
    EXPECT_EQ(words, "=?UTF-8?B?" + Base64(longText.substr(0, 44), 0) + "?=\r\n =?UTF-8?B?" +
                         Base64(longText.substr(44), 0) + "?=");
}

// 20 ä are 40 bytes, or 120 percent-escape characters, so the value is split into numbered pieces.
// Only piece 0 carries the UTF-8'' prefix, and piece 1 starts on a whole escape.
TEST(MailMime, LongNonAsciiFileNamesAreSplitIntoNumberedPieces) {
    std::string name;
    for (int i = 0; i < 20; ++i) name += "\xC3\xA4";
    name += ".jpg";
    const std::string p = Parameter("filename", name);
    EXPECT_EQ(p.rfind("\r\n filename*0*=UTF-8''%C3%A4", 0), 0u);
    EXPECT_NE(std::string::npos, p.find(";\r\n filename*1*=%C3"));
    EXPECT_EQ(std::string::npos, p.find("filename*1*=UTF-8"));
    EXPECT_EQ(Parameter("name", "a\"b\\c"), "\r\n name=\"a\\\"b\\\\c\"");
}

// Commas and semicolons split entries, except inside quotes or angle brackets. An angle-bracketed
// part is taken as the address. Empty entries and line breaks are dropped.
TEST(MailMime, AddressesForRcpt) {
    struct Case {
        const char* field;
        std::vector<std::string> addresses;
    } cases[] = {
        {"", {}},
        {"bob@example.org", {"bob@example.org"}},
        {" a@x.org , b@y.org;c@z.org ;; ", {"a@x.org", "b@y.org", "c@z.org"}},
        {"Bob <bob@example.org>; \"Berg, Anna\" <anna@example.org>", {"bob@example.org", "anna@example.org"}},
        {"<odd,one@x.org>", {"odd,one@x.org"}},
        {"a@x.org\r\n", {"a@x.org"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Addresses(c.field), c.addresses) << c.field;
    for (const char* good : {"a@b", "first.last+tag@example.org"}) EXPECT_TRUE(PlainAddress(good)) << good;
    for (const char* bad : {"", "a", "@b", "a@", "a@b@c", "a b@c", "a@b>", "a@b\r\n", "\"a\"@b"})
        EXPECT_FALSE(PlainAddress(bad)) << bad;
}

// All-ASCII input is only trimmed. A non-ASCII name makes every entry rejoined with commas on
// folded lines. Such names become encoded words without their quotes.
TEST(MailMime, AddressHeadersStayAsTypedUnlessANameIsOutsideAscii) {
    EXPECT_EQ(AddressHeader("  Bob <bob@example.org>; carl@example.org \r\n"), "Bob <bob@example.org>; carl@example.org");
    EXPECT_EQ(AddressHeader("J\xC3\xBCrgen <j@example.org>; \"Berg, \xC3\x85sa\" <asa@example.org>, c@example.org"),
              "=?UTF-8?B?SsO8cmdlbg==?= <j@example.org>,\r\n =?UTF-8?B?QmVyZywgw4VzYQ==?= <asa@example.org>,\r\n "
              "c@example.org");
}

// No line may pass 998 characters. The long To list folds after each comma, and the 1004-character
// file name is split into numbered pieces.
TEST(MailMime, LongHeaderTextsAreFoldedWithinTheLineLimit) {
    TMessage m = SampleMessage();
    m.subject = std::string(1200, 's');
    // A name just under the folding length that needs quotes: the quotes and escapes must not
    // carry its line past the limit.
    m.fromName = "A." + std::string(600, '"');
    m.attachments = {{std::string(1000, 'n') + ".jpg", "x"}, {"b" + std::string(600, '"'), "y"}};
    m.to.clear();
    for (int i = 0; i < 100; ++i) m.to += "Person Number " + std::to_string(i) + " <p" + std::to_string(i) + "@example.org>, ";
    const std::string text = Build(m);
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        EXPECT_LE(end - start, 998u) << text.substr(start, 60);
    EXPECT_NE(std::string::npos, text.find("\r\nTo: Person Number 0 <p0@example.org>,\r\n Person Number 1 <p1@"));
    EXPECT_NE(std::string::npos, text.find("\r\n filename*0*=UTF-8''nnn"));
    EXPECT_FALSE(PlainAddress(std::string(250, 'a') + "@b.example"));
}

// A leading dot is doubled on every line and dots elsewhere stay. The data ends in CRLF "." CRLF,
// with a CRLF added first when the text lacks one.
TEST(MailMime, DotStuffingDoublesLeadingDotsAndEndsTheData) {
    EXPECT_EQ(DotStuff(".a\r\nb.\r\n..c\r\n.\r\n"), "..a\r\nb.\r\n...c\r\n..\r\n.\r\n");
    EXPECT_EQ(DotStuff("x"), "x\r\n.\r\n");
}

// FormatDate takes seconds and an offset in minutes. 1797104358 with 60 minutes is the sample's
// 19:39:18 UTC shown as 20:39:18 +0100. An offset of -330 prints as -0530. The extension is
// matched without regard to case, and no extension gives application/octet-stream.
TEST(MailMime, DatesAndMediaTypes) {
    EXPECT_EQ(FormatDate(0, 0), "Thu, 1 Jan 1970 00:00:00 +0000");
    EXPECT_EQ(FormatDate(1797104358, 60), "Sat, 12 Dec 2026 20:39:18 +0100");
    EXPECT_EQ(FormatDate(951782400, -330), "Mon, 28 Feb 2000 18:30:00 -0530");
    EXPECT_EQ(ContentTypeFor("X.JPEG"), "image/jpeg");
    EXPECT_EQ(ContentTypeFor("noext"), "application/octet-stream");
    EXPECT_EQ(ContentTypeFor("a.tif"), "image/tiff");
}
