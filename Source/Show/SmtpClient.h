// Our SMTP client (RFC 5321) over Winsock: one blocking conversation per mail, run on a worker
// thread by its caller. Greeting, HELO with the user id, MAIL FROM, one RCPT TO per recipient,
// DATA with the dot-stuffed message, QUIT. Every wait has a deadline. A mail counts as sent only
// when the server accepted the final "."; any other end leaves it unsent and says why, with the
// server's own reply where there was one. No authentication or TLS.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct TSmtpTimeouts {
    int connectMs = 30000;   // to reach the server
    int replyMs = 60000;     // for each reply (and for each piece of the message to go out)
    int dataEndMs = 600000;  // for the reply to the final "." (servers check the whole mail then)
};

struct TSmtpJob {
    std::string host;
    int port = 25;
    std::string heloName;  // the user id
    std::string from;      // bare address
    std::vector<std::string> recipients;  // bare addresses, To, Cc and Bcc together
    std::string message;   // MailMime::Build's text; the client dot-stuffs it
    TSmtpTimeouts timeouts;
};

enum class TSmtpProgressKind { Resolved, Connected, SendStart, Sent, Disconnected };

struct TSmtpProgress {
    TSmtpProgressKind kind;
    size_t sent = 0, total = 0;  // Sent: bytes of the message out so far, of all
};
using TSmtpProgressEvent = std::function<void(const TSmtpProgress&)>;

enum class TSmtpFailure {
    None,
    BadAddress,         // an address cannot go into MAIL FROM or RCPT TO
    HostNotFound,       // the name did not resolve
    ConnectFailed,      // no address of the server took the connection in time
    Refused,            // the server answered a command with an error
    RecipientRejected,  // the server refused a recipient
    Closed,             // the server closed the connection
    Garbage,            // the server's answer is no SMTP reply
    Timeout,            // the server did not answer in time
};

struct TSmtpResult {
    bool sent = false;
    TSmtpFailure failure = TSmtpFailure::None;
    std::string message;    // for the user; names the server's reply where there was one
    std::string address;    // RecipientRejected, BadAddress: the address
    std::string reply;      // the server's last reply (or what came of it)
};

// Runs the conversation; progress is called on the calling thread.
TSmtpResult SendSmtpMail(const TSmtpJob& job, const TSmtpProgressEvent& progress = {});
