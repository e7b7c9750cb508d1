// A real SMTP server on 127.0.0.1 for the tests: a thread of the test program that accepts one
// connection and plays a script against it, keeping every byte the client sent.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class TSmtpScriptConnection {
public:
    explicit TSmtpScriptConnection(SOCKET s) : s_(s) {}
    void Send(const std::string& text);
    // One line with its CR LF; empty when the client closed or nothing came within 20 s.
    std::string ReadLine();
    // The message after DATA up to and with the "\r\n.\r\n".
    std::string ReadData();
    // Waits until the client closes (at most 20 s); true when it did.
    bool WaitClosed();
    // Ends the connection now.
    void Close();
    // Everything the client sent so far.
    std::string Received();

private:
    bool Fill();
    SOCKET s_;
    std::string pending_;
    std::string received_;
    std::mutex lock_;
};

// The script runs on the server's thread once a client connected.
using TSmtpScript = std::function<void(TSmtpScriptConnection&)>;

class TScriptedSmtpServer {
public:
    explicit TScriptedSmtpServer(TSmtpScript script);
    ~TScriptedSmtpServer();
    int Port() const { return port_; }
    // Waits for the script to end (at most 30 s); then the transcript of the client's bytes.
    std::string Transcript();
    bool Connected() const { return connected_; }

private:
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> connected_{false}, done_{false};
    std::string transcript_;
    std::mutex lock_;
};

// The usual good conversation: greeting, HELO, MAIL, each RCPT, DATA, the message, QUIT.
// `rcptReply` answers the RCPT with that index (0-based) when it is >= 0.
TSmtpScript GoodConversation(int rejectRcpt = -1, const std::string& rcptReply = "550 5.1.1 No such user here");
