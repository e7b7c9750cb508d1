/*
 * Sends one mail over SMTP: it checks the addresses, starts Winsock, resolves the host, connects
 * without blocking and then runs the command sequence on one socket, filling a TSmtpResult as it
 * goes. TConversation owns the socket and keeps the bytes read past a line for the next read, so
 * every reply of one mail must go through the same object. Every send and read waits in select()
 * against a GetTickCount deadline. The expect, command and quit lambdas in SendSmtpMail share the
 * result and the open flag, and each step runs only if the one before it succeeded.
 */
#include "Show/SmtpClient.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cctype>

#include "Platform/SystemLibrary.h"
#include "Show/MailMime.h"

namespace {

// Winsock is loaded when the first mail goes out.
#define GLIMMORA_WS2_32_CALLS(X) \
    X(WSACleanup)                 \
    X(WSAGetLastError)            \
    X(WSAStartup)                 \
    X(closesocket)                \
    X(connect)                    \
    X(freeaddrinfo)               \
    X(getaddrinfo)                \
    X(getsockopt)                 \
    X(ioctlsocket)                \
    X(recv)                       \
    X(select)                     \
    X(send)                       \
    X(socket)

GLIMMORA_SYSTEM_LIBRARY(TWinsockCalls, WinsockCalls, L"ws2_32.dll", GLIMMORA_WS2_32_CALLS)

// Whether select() left `s` in `set` (the set lists the sockets that are ready).
bool InSet(SOCKET s, const fd_set& set) {
    // The loop is bounded by FD_SETSIZE as well as fd_count, so a count above the array's size
    // cannot read past fd_array.
    for (u_int i = 0; i < set.fd_count && i < FD_SETSIZE; ++i)
        if (set.fd_array[i] == s) return true;
    return false;
}

constexpr size_t kMaxReplyLine = 4096;  // a longer "line" is no SMTP reply
constexpr size_t kChunk = 16384;        // the message goes out in pieces of this size
// Sending QUIT and reading its reply each get their own 2000 ms, so a silent server delays the end
// by about four seconds at most, whatever the job's timeouts are.
constexpr int kQuitWaitMs = 2000;

// Pairs WSAStartup with WSACleanup. ok is false both when WSAStartup returns nonzero (failure
// stays empty) and when the library call throws (failure holds the message).
struct TWinsock {
    bool ok = false;
    std::string failure;  // why Winsock could not be started
    TWinsock() {
        try {
            WSADATA data;
            ok = WinsockCalls().WSAStartup(MAKEWORD(2, 2), &data) == 0;
        } catch (const ESystemLibraryError& e) {
            failure = e.Message();
        }
    }
    ~TWinsock() {
        if (ok) WinsockCalls().WSACleanup();
    }
};

struct TReply {
    int code = 0;
    std::string text;  // every line, joined by CR LF
};

// How one wait ended.
enum class TWait { Ok, Closed, Garbage, Timeout };

// Closes the socket in its destructor.
class TConversation {
public:
    explicit TConversation(SOCKET s) : s_(s) {}
    ~TConversation() {
        if (s_ != INVALID_SOCKET) WinsockCalls().closesocket(s_);
    }

    // Waits until the socket can be read (or written) or the time is up.
    bool WaitFor(bool write, DWORD deadline) {
        for (;;) {
            // The subtraction is done on DWORD, so it still works when GetTickCount wraps. With a
            // deadline of 5 and a time of 0xFFFFFFF0, left is 21 ms. Once the deadline has passed,
            // left is negative.
            const long left = static_cast<long>(deadline - GetTickCount());
            if (left <= 0) return false;
            fd_set set;
            FD_ZERO(&set);
            FD_SET(s_, &set);
            // For example, 2500 ms left becomes {2 s, 500000 us}.
            timeval tv{left / 1000, (left % 1000) * 1000};
            const int n = WinsockCalls().select(0, write ? nullptr : &set, write ? &set : nullptr, nullptr, &tv);
            if (n > 0) return true;
            // When select returns 0 (its time ran out), the loop recomputes left, which then ends
            // the wait at the deadline.
            if (n == SOCKET_ERROR) return false;
        }
    }

    TWait Send(const char* data, size_t size, DWORD deadline) {
        while (size) {
            if (!WaitFor(true, deadline)) return TWait::Timeout;
            // A partial send is allowed: data advances by n, and the rest goes out on the next
            // turn.
            const int n = WinsockCalls().send(s_, data, static_cast<int>(std::min<size_t>(size, kChunk)), 0);
            if (n == SOCKET_ERROR) {
                // select may report the socket writable while send still says it would block; the
                // code then waits again rather than failing.
                if (WinsockCalls().WSAGetLastError() == WSAEWOULDBLOCK) continue;
                return TWait::Closed;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return TWait::Ok;
    }

    // One line without its CR LF.
    TWait ReadLine(std::string& line, DWORD deadline) {
        for (;;) {
            // Lines end with CR LF; a bare LF is taken too, as servers that send one mean it.
            const auto end = buffer_.find('\n');
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                // A complete line longer than kMaxReplyLine is still rejected.
                return line.size() > kMaxReplyLine ? TWait::Garbage : TWait::Ok;
            }
            // No line end has arrived yet and the buffer is already too long, so reading stops.
            // Only the first 200 characters go back for the error message.
            if (buffer_.size() > kMaxReplyLine) {
                line = buffer_.substr(0, 200);
                return TWait::Garbage;
            }
            if (!WaitFor(false, deadline)) {
                // What arrived before the timeout or close is handed back, so the error message
                // can quote it.
                line = buffer_;
                return TWait::Timeout;
            }
            char chunk[2048];
            const int n = WinsockCalls().recv(s_, chunk, sizeof chunk, 0);
            if (n == SOCKET_ERROR && WinsockCalls().WSAGetLastError() == WSAEWOULDBLOCK) continue;
            // recv returning 0 means the peer closed the connection in an orderly way.
            if (n <= 0) {
                line = buffer_;
                return TWait::Closed;
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // A whole reply: "ddd-text" lines up to the "ddd text" (or bare "ddd") line, one code for all.
    TWait ReadReply(TReply& reply, int timeoutMs) {
        // One deadline covers the whole reply, not each of its lines.
        const DWORD deadline = GetTickCount() + static_cast<DWORD>(timeoutMs);
        reply = {};
        for (;;) {
            std::string line;
            const TWait w = ReadLine(line, deadline);
            if (w != TWait::Ok) {
                reply.text += (reply.text.empty() ? "" : "\r\n") + line;
                return w;
            }
            reply.text += (reply.text.empty() ? "" : "\r\n") + line;
            const bool digits = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                                std::isdigit(static_cast<unsigned char>(line[1])) &&
                                std::isdigit(static_cast<unsigned char>(line[2]));
            // The first digit must be 2 to 5, and a fourth character must be a space or a hyphen.
            // "250-SIZE" continues the reply, "250 OK" ends it, and "150 x" or "25" is garbage.
            if (!digits || line[0] < '2' || line[0] > '5' || (line.size() > 3 && line[3] != ' ' && line[3] != '-'))
                return TWait::Garbage;
            const int code = std::stoi(line.substr(0, 3));
            // All lines of one reply must share a code, so "250-a" followed by "251 b" is garbage.
            if (reply.code && code != reply.code) return TWait::Garbage;
            reply.code = code;
            if (line.size() == 3 || line[3] == ' ') return TWait::Ok;
        }
    }

    SOCKET Socket() const { return s_; }

private:
    SOCKET s_;
    std::string buffer_;
};

std::string Seconds(int ms) {
    // The value is rounded up: 1500 ms gives "2 seconds", and 1000 ms gives "1 second".
    const int s = (ms + 999) / 1000;
    return std::to_string(s) + (s == 1 ? " second" : " seconds");
}

// The socket connected to the first address of the host that answers in time.
SOCKET Connect(const addrinfo* list, int timeoutMs) {
    // Each address gets its own timeoutMs, so a host with three dead addresses can take up to
    // three times connectMs.
    for (const addrinfo* a = list; a; a = a->ai_next) {
        SOCKET s = WinsockCalls().socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) continue;
        u_long nonBlocking = 1;
        WinsockCalls().ioctlsocket(s, FIONBIO, &nonBlocking);
        // The socket is set non-blocking before connect, so connect usually returns WSAEWOULDBLOCK
        // and the select below limits the wait.
        if (WinsockCalls().connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0) return s;
        if (WinsockCalls().WSAGetLastError() == WSAEWOULDBLOCK) {
            fd_set writable, failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(s, &writable);
            FD_SET(s, &failed);
            timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
            if (WinsockCalls().select(0, nullptr, &writable, &failed, &tv) > 0 && InSet(s, writable)) {
                int error = 0;
                int size = sizeof error;
                WinsockCalls().getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
                // Being writable alone does not prove the connection worked; SO_ERROR of 0 does.
                if (error == 0) return s;
            }
        }
        // A failed socket is closed before the next address is tried.
        WinsockCalls().closesocket(s);
    }
    return INVALID_SOCKET;
}

}  // namespace

TSmtpResult SendSmtpMail(const TSmtpJob& job, const TSmtpProgressEvent& progress) {
    TSmtpResult result;
    auto report = [&](TSmtpProgressKind kind, size_t sent = 0, size_t total = 0) {
        if (progress) progress({kind, sent, total});
    };
    // Fills result and returns a copy of it. The lambdas below drop that copy and rely on result
    // being filled.
    auto fail = [&](TSmtpFailure failure, const std::string& message) {
        result.failure = failure;
        result.message = message;
        return result;
    };

    // The sender is checked first, then the recipients in order; the first address that is not
    // plain is reported in result.address.
    for (const std::string* a : [&] {
             std::vector<const std::string*> all{&job.from};
             for (const std::string& r : job.recipients) all.push_back(&r);
             return all;
         }()) {
        if (!MailMime::PlainAddress(*a)) {
            result.address = *a;
            return fail(TSmtpFailure::BadAddress, "\"" + *a + "\" is not an e-mail address.");
        }
    }
    if (job.recipients.empty()) return fail(TSmtpFailure::BadAddress, "Please specify a recipient.");

    // winsock is declared before c, so closesocket runs in c's destructor before WSACleanup.
    TWinsock winsock;
    if (!winsock.ok)
        return fail(TSmtpFailure::ConnectFailed,
                    winsock.failure.empty() ? "Connection failed" : "Connection failed\r\r" + winsock.failure);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string host = MailMime::StripLineBreaks(job.host);
    // The port is passed to getaddrinfo as a decimal service string.
    if (host.empty() || WinsockCalls().getaddrinfo(host.c_str(), std::to_string(job.port).c_str(), &hints, &found) != 0 || !found)
        return fail(TSmtpFailure::HostNotFound, "The SMTP server could not be found.");
    report(TSmtpProgressKind::Resolved);
    const SOCKET s = Connect(found, job.timeouts.connectMs);
    // Connect returns a socket that no longer needs the address list, so the list can be freed
    // here.
    WinsockCalls().freeaddrinfo(found);
    if (s == INVALID_SOCKET)
        return fail(TSmtpFailure::ConnectFailed,
                    "Connection failed\r\rThe SMTP server " + host + " did not take a connection on port " +
                        std::to_string(job.port) + ".");
    report(TSmtpProgressKind::Connected);

    TConversation c(s);
    bool open = true;  // the connection can still carry a QUIT
    const std::string notSent = "The mail was not sent.\r\r";
    // The reply to a step; false (with the result filled) when it is not the expected one.
    auto expect = [&](const std::string& step, std::initializer_list<int> codes, int timeoutMs) {
        TReply reply;
        const TWait w = c.ReadReply(reply, timeoutMs);
        // The last reply is stored even when it is the expected one.
        result.reply = reply.text;
        switch (w) {
            case TWait::Ok:
                break;
            case TWait::Closed:
                // Only a closed connection clears open. After garbage or a timeout, quit still
                // tries to send QUIT.
                open = false;
                fail(TSmtpFailure::Closed, notSent + "The server closed the connection while answering " + step +
                                               (reply.text.empty() ? "." : ":\r" + reply.text));
                return false;
            case TWait::Garbage:
                fail(TSmtpFailure::Garbage, notSent + "The server's answer to " + step + " is not SMTP:\r" + reply.text);
                return false;
            case TWait::Timeout:
                fail(TSmtpFailure::Timeout,
                     notSent + "The server did not answer " + step + " within " + Seconds(timeoutMs) + "." +
                         (reply.text.empty() ? "" : "\rIt said only: " + reply.text));
                return false;
        }
        if (std::find(codes.begin(), codes.end(), reply.code) != codes.end()) return true;
        fail(TSmtpFailure::Refused, notSent + "The server answered " + step + " with:\r" + reply.text);
        return false;
    };
    auto command = [&](const std::string& line, const std::string& step, std::initializer_list<int> codes) {
        const std::string text = line + "\r\n";
        // Each command gets a fresh deadline for its send, and a separate replyMs for its reply.
        const DWORD deadline = GetTickCount() + static_cast<DWORD>(job.timeouts.replyMs);
        if (c.Send(text.data(), text.size(), deadline) != TWait::Ok) {
            open = false;
            fail(TSmtpFailure::Closed, notSent + "The connection to the server broke while sending " + step + ".");
            return false;
        }
        return expect(step, codes, job.timeouts.replyMs);
    };
    auto quit = [&] {
        if (open) {
            const DWORD deadline = GetTickCount() + kQuitWaitMs;
            if (c.Send("QUIT\r\n", 6, deadline) == TWait::Ok) {
                TReply ignored;
                c.ReadReply(ignored, kQuitWaitMs);
            }
        }
        // Disconnected is reported even when no QUIT could be sent.
        report(TSmtpProgressKind::Disconnected);
    };

    bool ok = expect("the greeting", {220}, job.timeouts.replyMs) &&
              command("HELO " + MailMime::StripLineBreaks(job.heloName), "HELO", {250}) &&
              command("MAIL FROM:<" + job.from + ">", "MAIL FROM", {250});
    for (size_t i = 0; ok && i < job.recipients.size(); ++i) {
        // 251 counts as accepted, alongside 250.
        ok = command("RCPT TO:<" + job.recipients[i] + ">", "RCPT TO", {250, 251});
        // Only an error reply becomes RecipientRejected; a close or timeout keeps its own failure.
        // The loop stops at the first rejected recipient, and no DATA follows.
        if (!ok && result.failure == TSmtpFailure::Refused) {
            result.failure = TSmtpFailure::RecipientRejected;
            result.address = job.recipients[i];
            result.message = "Recipient \"" + job.recipients[i] + "\" not found.\r\rThe server said:\r" + result.reply +
                             "\r\rThe mail was not sent to anyone.";
        }
    }
    ok = ok && command("DATA", "DATA", {354});
    if (ok) {
        report(TSmtpProgressKind::SendStart);
        const std::string data = MailMime::DotStuff(job.message);
        for (size_t at = 0; ok && at < data.size();) {
            const size_t n = std::min(kChunk, data.size() - at);
            // Each piece gets its own deadline, so a slow but steady transfer is not cut off. For
            // example, 200 KB goes out in 13 pieces of up to 16384 bytes, each with replyMs.
            const DWORD deadline = GetTickCount() + static_cast<DWORD>(job.timeouts.replyMs);
            if (c.Send(data.data() + at, n, deadline) != TWait::Ok) {
                open = false;
                ok = false;
                fail(TSmtpFailure::Closed, notSent + "The connection to the server broke while sending the message.");
                break;
            }
            at += n;
            // Reports the bytes sent so far against the dot-stuffed total, after each piece.
            report(TSmtpProgressKind::Sent, at, data.size());
        }
        ok = ok && expect("the end of the message", {250}, job.timeouts.dataEndMs);
        // A timeout after the final "." is ambiguous: the server may already have taken the mail.
        if (!ok && result.failure == TSmtpFailure::Timeout)
            result.message += "\rThe server may or may not deliver it; look in the recipient's mail before sending again.";
    }
    result.sent = ok;
    if (ok) result.message = "Mail successfully sent";
    // Every path that reached the server ends here. The early returns before the connection skip
    // quit and so report no Disconnected.
    quit();
    return result;
}
