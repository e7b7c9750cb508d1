/*
 * Plays one scripted SMTP session over loopback TCP. The constructor binds a listener, and a
 * thread accepts a single client and runs the script on a TSmtpScriptConnection. The thread then
 * drains whatever the client still sends until it closes or falls silent, stores every received
 * byte as the transcript, and sets done_, which Transcript polls. Reads keep unconsumed bytes in
 * pending_, while received_ keeps everything.
 */
#include "ScriptedSmtpServer.h"

#include <ws2tcpip.h>

#include <chrono>

namespace {
constexpr int kWaitMs = 20000;

bool Readable(SOCKET s, int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // 20000 ms becomes a timeval of 20 s and 0 µs.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    return select(0, &set, nullptr, nullptr, &tv) > 0;
}
}  // namespace

void TSmtpScriptConnection::Send(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        const int n = send(s_, text.data() + at, static_cast<int>(text.size() - at), 0);
        if (n <= 0) return;
        at += static_cast<size_t>(n);
    }
}

bool TSmtpScriptConnection::Fill() {
    if (s_ == INVALID_SOCKET || !Readable(s_, kWaitMs)) return false;
    char buf[4096];
    const int n = recv(s_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    // Only the server thread uses pending_, while received_ is appended under lock_ because
    // Received copies it out.
    pending_.append(buf, static_cast<size_t>(n));
    std::lock_guard<std::mutex> g(lock_);
    received_.append(buf, static_cast<size_t>(n));
    return true;
}

std::string TSmtpScriptConnection::ReadLine() {
    for (;;) {
        const auto end = pending_.find("\r\n");
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end + 2);
            pending_.erase(0, end + 2);
            return line;
        }
        if (!Fill()) return {};
    }
}

std::string TSmtpScriptConnection::ReadData() {
    for (;;) {
        auto end = pending_.find("\r\n.\r\n");
        if (pending_.rfind(".\r\n", 0) == 0) end = 0;  // an empty message
        if (end != std::string::npos) {
            // A message that is only the dot line has no leading CR LF, so it is cut as 3 bytes;
            // otherwise the cut takes all 5 bytes of the terminator.
            const size_t size = end == 0 && pending_.rfind(".\r\n", 0) == 0 ? 3 : end + 5;
            std::string data = pending_.substr(0, size);
            pending_.erase(0, size);
            return data;
        }
        if (!Fill()) return {};
    }
}

bool TSmtpScriptConnection::WaitClosed() {
    while (Fill()) {
    }
    char c;
    // Once Fill gives up, recv returning 0 or an error means the client closed.
    return s_ == INVALID_SOCKET || recv(s_, &c, 1, 0) <= 0;
}

void TSmtpScriptConnection::Close() {
    if (s_ != INVALID_SOCKET) {
        shutdown(s_, SD_BOTH);
        closesocket(s_);
        s_ = INVALID_SOCKET;
    }
}

std::string TSmtpScriptConnection::Received() {
    std::lock_guard<std::mutex> g(lock_);
    return received_;
}

TScriptedSmtpServer::TScriptedSmtpServer(TSmtpScript script) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back.
    addr.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 1);
    int size = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this, script = std::move(script)] {
        if (Readable(listener_, kWaitMs)) {
            SOCKET s = accept(listener_, nullptr, nullptr);
            if (s != INVALID_SOCKET) {
                connected_ = true;
                TSmtpScriptConnection c(s);
                script(c);
                c.WaitClosed();
                {
                    std::lock_guard<std::mutex> g(lock_);
                    transcript_ = c.Received();
                }
                c.Close();
            }
        }
        // Set also when no client came, so Transcript returns the empty transcript at once instead
        // of waiting 30 s.
        done_ = true;
    });
}

TScriptedSmtpServer::~TScriptedSmtpServer() {
    closesocket(listener_);
    if (thread_.joinable()) thread_.join();
    WSACleanup();
}

std::string TScriptedSmtpServer::Transcript() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard<std::mutex> g(lock_);
    return transcript_;
}

TSmtpScript GoodConversation(int rejectRcpt, const std::string& rcptReply) {
    return [rejectRcpt, rcptReply](TSmtpScriptConnection& c) {
        c.Send("220 test.invalid ESMTP ready\r\n");
        int rcpt = 0;
        // Answers each command until ReadLine returns empty. With rejectRcpt 1, the first RCPT
        // gets 250 and the second gets rcptReply; the default -1 never matches the counter, which
        // starts at 0.
        for (std::string line = c.ReadLine(); !line.empty(); line = c.ReadLine()) {
            if (line.rfind("HELO ", 0) == 0)
                c.Send("250 test.invalid\r\n");
            else if (line.rfind("MAIL FROM:", 0) == 0)
                c.Send("250 2.1.0 Ok\r\n");
            else if (line.rfind("RCPT TO:", 0) == 0)
                c.Send(rcpt++ == rejectRcpt ? rcptReply + "\r\n" : "250 2.1.5 Ok\r\n");
            else if (line == "DATA\r\n") {
                c.Send("354 End data with <CR><LF>.<CR><LF>\r\n");
                // A message that never got its dot line ends the script without a reply.
                if (c.ReadData().empty()) return;
                c.Send("250 2.0.0 Ok: queued as 4711\r\n");
            } else if (line == "QUIT\r\n") {
                c.Send("221 2.0.0 Bye\r\n");
                return;
            } else
                c.Send("500 5.5.2 What?\r\n");
        }
    };
}
