// The SMTP client against a real server thread on 127.0.0.1.
#include <gtest/gtest.h>

#include "ScriptedSmtpServer.h"
#include "Show/MailMime.h"
#include "Show/SmtpClient.h"

namespace {

// Points a job at the scripted server's port with two recipients and all three timeouts at 5000.
// The body has lines that begin with one and two dots, so the transcript shows how the client
// stuffs them.
TSmtpJob JobFor(const TScriptedSmtpServer& server) {
    TSmtpJob job;
    job.host = "127.0.0.1";
    job.port = server.Port();
    job.heloName = "anna";
    job.from = "anna@example.org";
    job.recipients = {"bob@example.org", "carl@example.org"};
    job.message = "Subject: x\r\n\r\n.one\r\ntwo\r\n..three\r\n";
    job.timeouts = {5000, 5000, 5000};
    return job;
}

}  // namespace

TEST(SmtpClient, SendsTheWholeConversationByteForByte) {
    TScriptedSmtpServer server(GoodConversation());
    std::vector<TSmtpProgressKind> kinds;
    size_t lastSent = 0, total = 0;
    // Records every progress kind in order, and for each Sent report keeps the latest byte count
    // and total.
    const TSmtpResult r = SendSmtpMail(JobFor(server), [&](const TSmtpProgress& p) {
        kinds.push_back(p.kind);
        if (p.kind == TSmtpProgressKind::Sent) lastSent = p.sent, total = p.total;
    });
    EXPECT_TRUE(r.sent) << r.message;
    EXPECT_EQ(r.message, "Mail successfully sent");
    // The exact bytes: one RCPT per recipient in order, each body line starting with a dot gains
    // one more dot, and the data ends with a lone ".\r\n" before QUIT.
    EXPECT_EQ(server.Transcript(),
              "HELO anna\r\n"
              "MAIL FROM:<anna@example.org>\r\n"
              "RCPT TO:<bob@example.org>\r\n"
              "RCPT TO:<carl@example.org>\r\n"
              "DATA\r\n"
              "Subject: x\r\n\r\n..one\r\ntwo\r\n...three\r\n.\r\n"
              "QUIT\r\n");
    // At least five kinds: Resolved, Connected and SendStart first, Disconnected last, and at
    // least one report in between.
    ASSERT_GE(kinds.size(), 5u);
    EXPECT_EQ(kinds.front(), TSmtpProgressKind::Resolved);
    EXPECT_EQ(kinds[1], TSmtpProgressKind::Connected);
    EXPECT_EQ(kinds[2], TSmtpProgressKind::SendStart);
    EXPECT_EQ(kinds.back(), TSmtpProgressKind::Disconnected);
    // The stuffed body with its end line is 12 + 2 + 7 + 5 + 10 + 3 = 39 bytes, and the last Sent
    // report must reach that total.
    EXPECT_EQ(lastSent, total);
    EXPECT_EQ(total, std::string("Subject: x\r\n\r\n..one\r\ntwo\r\n...three\r\n.\r\n").size());
}

TEST(SmtpClient, RepliesEndedByABareLineFeedAreTaken) {
    // Every reply ends with a bare "\n", and the answer to HELO is a two-line reply. The client
    // must take both lines as one reply, or each later reply would be read one step late. The loop
    // answers HELO, MAIL FROM and the two RCPT commands.
    TScriptedSmtpServer server([](TSmtpScriptConnection& c) {
        c.Send("220 hi\n");
        for (int i = 0; i < 4; ++i) {
            c.ReadLine();
            c.Send(i == 0 ? "250-first\n250 second\n" : "250 ok\n");
        }
        c.ReadLine();
        c.Send("354 go\n");
        c.ReadData();
        c.Send("250 queued\n");
        c.ReadLine();
        c.Send("221 bye\n");
    });
    const TSmtpResult r = SendSmtpMail(JobFor(server));
    EXPECT_TRUE(r.sent) << r.message;
}

TEST(SmtpClient, ALargeMessageGoesOutInPiecesWithProgress) {
    TScriptedSmtpServer server(GoodConversation());
    TSmtpJob job = JobFor(server);
    std::string big;
    // 4000 lines that each begin with a dot, so every line is stuffed, and the body is large
    // enough to go out in more than three Sent pieces.
    for (int i = 0; i < 4000; ++i) big += ".line " + std::to_string(i) + " of a long message body\r\n";
    job.message = big;
    int pieces = 0;
    const TSmtpResult r = SendSmtpMail(job, [&](const TSmtpProgress& p) { pieces += p.kind == TSmtpProgressKind::Sent; });
    EXPECT_TRUE(r.sent) << r.message;
    EXPECT_GT(pieces, 3);
    const std::string t = server.Transcript();
    // Passes only when everything between DATA and QUIT equals MailMime::DotStuff of the body,
    // byte for byte.
    EXPECT_NE(std::string::npos, t.find("DATA\r\n" + MailMime::DotStuff(big) + "QUIT\r\n"));
}

// Each way a server can fail: the mail is never reported as sent and the message names what came.
TEST(SmtpClient, FailuresNameTheServersReplyAndNeverCountAsSent) {
    // Each case gives the script the server plays, the failure expected, the parts that must all
    // appear in the message, and whether the transcript ends with QUIT.
    struct Case {
        const char* name;
        TSmtpScript script;
        TSmtpFailure failure;
        std::vector<std::string> inMessage;
        bool quitSent;
    };
    const Case cases[] = {
        {"closes mid-reply",
         [](TSmtpScriptConnection& c) {
             c.Send("220 hi\r\n");
             c.ReadLine();
             c.Send("250 ok\r\n");
             c.ReadLine();
             // Only the first line of a multi-line reply to MAIL FROM arrives before the close, so
             // the message must quote that partial line. No QUIT can follow.
             c.Send("250-first line of a reply\r\n");
             c.Close();
         },
         TSmtpFailure::Closed,
         {"not sent", "closed the connection while answering MAIL FROM", "250-first line of a reply"},
         false},
        {"garbage",
         [](TSmtpScriptConnection& c) {
             c.Send("HTTP/1.1 400 Bad Request\r\n");
             c.ReadLine();
         },
         TSmtpFailure::Garbage,
         {"not sent", "answer to the greeting is not SMTP", "HTTP/1.1 400 Bad Request"},
         true},
        {"silence after the data",
         [](TSmtpScriptConnection& c) {
             c.Send("220 hi\r\n");
             for (int i = 0; i < 4; ++i) {
                 c.ReadLine();
                 c.Send("250 ok\r\n");
             }
             c.ReadLine();
             c.Send("354 go\r\n");
             c.ReadData();
             // Reads the QUIT that the client sends after it gives up waiting, without answering
             // it.
             c.ReadLine();  // nothing more is said, not even to QUIT
         },
         TSmtpFailure::Timeout,
         {"not sent", "did not answer the end of the message within 1 second", "may or may not"},
         true},
        {"recipient rejected",
         GoodConversation(1, "550 5.1.1 <carl@example.org>: Recipient address rejected"),
         TSmtpFailure::RecipientRejected,
         {"Recipient \"carl@example.org\" not found.", "550 5.1.1 <carl@example.org>: Recipient address rejected",
          "not sent to anyone"},
         true},
        {"sender refused",
         [](TSmtpScriptConnection& c) {
             c.Send("220 hi\r\n");
             c.ReadLine();
             c.Send("250 ok\r\n");
             c.ReadLine();
             c.Send("553-5.7.1 Sender address rejected\r\n553 5.7.1 see the policy\r\n");
             c.ReadLine();
             c.Send("221 bye\r\n");
         },
         TSmtpFailure::Refused,
         {"answered MAIL FROM with:", "553-5.7.1 Sender address rejected\r\n553 5.7.1 see the policy"},
         true},
        {"greeting refused",
         [](TSmtpScriptConnection& c) {
             c.Send("554 no service for you\r\n");
             c.ReadLine();
         },
         TSmtpFailure::Refused,
         {"answered the greeting with:", "554 no service for you"},
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TScriptedSmtpServer server(k.script);
        TSmtpJob job = JobFor(server);
        // The shorter second and third timeouts make the silent case end after one second, which
        // is why its message says "within 1 second".
        job.timeouts = {5000, 1000, 1000};
        const TSmtpResult r = SendSmtpMail(job);
        EXPECT_FALSE(r.sent);
        EXPECT_EQ(r.failure, k.failure) << r.message;
        for (const std::string& part : k.inMessage) EXPECT_NE(std::string::npos, r.message.find(part)) << r.message;
        const std::string t = server.Transcript();
        // The size check keeps compare in range when the transcript is empty or shorter than
        // "QUIT\r\n".
        EXPECT_EQ(k.quitSent, t.size() >= 6 && t.compare(t.size() - 6, 6, "QUIT\r\n") == 0) << t;
        if (k.failure == TSmtpFailure::RecipientRejected) {
            EXPECT_EQ(std::string::npos, t.find("DATA")) << "no message goes to the recipients that were taken";
        }
    }
}

TEST(SmtpClient, BadAddressesAndUnknownHostsFailBeforeAnythingIsSent) {
    TSmtpJob job;
    job.host = "127.0.0.1";
    job.port = 1;
    job.from = "anna@example.org";
    // A recipient holding a line break and a second RCPT command must be refused as BadAddress and
    // named in the result. Port 1 is given, so the expected failure shows the check comes before
    // any connection.
    job.recipients = {"bob@example.org>\r\nRCPT TO:<evil@example.org"};
    TSmtpResult r = SendSmtpMail(job);
    EXPECT_EQ(r.failure, TSmtpFailure::BadAddress);
    EXPECT_EQ(r.address, job.recipients[0]);
    job.recipients = {"bob@example.org"};
    // A name under .invalid never resolves.
    job.host = "no-such-host.invalid";
    r = SendSmtpMail(job);
    EXPECT_EQ(r.failure, TSmtpFailure::HostNotFound);
    EXPECT_EQ(r.message, "The SMTP server could not be found.");
}

TEST(SmtpClient, ANoOneListeningPortIsAFailedConnection) {
    // A port that was just free.
    WSADATA data;
    // The raw socket calls here run outside the client, so they need their own WSAStartup.
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding loopback to port 0 lets the system pick a free port, which getsockname reads back.
    // Closing the socket then leaves nobody listening on it.
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    int size = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &size);
    closesocket(s);
    TSmtpJob job;
    job.host = "127.0.0.1";
    job.port = ntohs(addr.sin_port);
    job.from = "anna@example.org";
    job.recipients = {"bob@example.org"};
    job.timeouts.connectMs = 3000;
    const TSmtpResult r = SendSmtpMail(job);
    WSACleanup();
    EXPECT_EQ(r.failure, TSmtpFailure::ConnectFailed);
    // rfind with position 0 checks only whether the message starts with the text.
    EXPECT_EQ(r.message.rfind("Connection failed", 0), 0u);
}
