// One mail end to end through an SMTP server that is not ours: Debian's aiosmtpd (installed by
// the test set-up), run by the system's Python on the host. Under Wine the test program starts
// the host's Python as a Unix program; where there is no such Python or no aiosmtpd the test is
// skipped and says why.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Platform/SysUtils.h"
#include "Show/MailMime.h"
#include "Show/SmtpClient.h"
#include "support/TestSupport.h"

namespace {

// Writes the port it listens on, then each mail's envelope and bytes as the server took them;
// ends after one mail or a minute.
const char* kSink = R"(import os, socket, sys, threading, time
from aiosmtpd.controller import Controller
folder = sys.argv[1]
s = socket.socket(); s.bind(('127.0.0.1', 0)); port = s.getsockname()[1]; s.close()
done = threading.Event()
class Sink:
    async def handle_DATA(self, server, session, envelope):
        tmp = os.path.join(folder, 'mail.tmp')
        with open(tmp, 'wb') as f:
            f.write(('MAIL FROM:%s\r\n' % envelope.mail_from).encode())
            for r in envelope.rcpt_tos:
                f.write(('RCPT TO:%s\r\n' % r).encode())
            f.write(b'\r\n' + envelope.original_content)
        os.rename(tmp, os.path.join(folder, 'mail'))
        done.set()
        return '250 Message accepted for delivery'
c = Controller(Sink(), hostname='127.0.0.1', port=port)
c.start()
with open(os.path.join(folder, 'port.tmp'), 'w') as f:
    f.write(str(port))
os.rename(os.path.join(folder, 'port.tmp'), os.path.join(folder, 'port'))
done.wait(60)
time.sleep(0.5)
c.stop()
)";

std::string ReadText(const std::string& path) {
    std::string data;
    HANDLE f = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return data;
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(f, buf, sizeof buf, &n, nullptr) && n) data.append(buf, n);
    CloseHandle(f);
    return data;
}

bool WaitForFile(const std::string& path, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (GetFileAttributesW(Utf8ToWide(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The host's path of a Windows path (Wine only).
std::string UnixPath(const std::string& path) {
    using TGetUnixName = char*(CDECL*)(const wchar_t*);
    auto get = reinterpret_cast<TGetUnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!get) return {};
    char* unix = get(Utf8ToWide(path).c_str());
    if (!unix) return {};
    std::string s = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return s;
}

}  // namespace

TEST(MailEndToEnd, AiosmtpdTakesTheMailByteForByte) {
    const std::string python = "Z:\\usr\\bin\\python3";
    if (GetFileAttributesW(Utf8ToWide(python).c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no host Python at /usr/bin/python3";
    if (GetFileAttributesW(L"Z:\\usr\\lib\\python3\\dist-packages\\aiosmtpd") == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "python3-aiosmtpd is not installed";
    const std::string folder = TempFolder() + "aiosmtpd" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    const std::string unixFolder = UnixPath(folder), script = folder + "sink.py";
    if (unixFolder.empty()) GTEST_SKIP() << "not under Wine";
    {
        HANDLE f = CreateFileW(Utf8ToWide(script).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(f, kSink, static_cast<DWORD>(strlen(kSink)), &written, nullptr);
        CloseHandle(f);
    }
    std::wstring command = L"python3 " + Utf8ToWide(UnixPath(script)) + L" " + Utf8ToWide(unixFolder);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const bool started = CreateProcessW(Utf8ToWide(python).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &si, &pi);
    if (!started) {
        RemoveTree(folder);
        GTEST_SKIP() << "the host's Python does not start from here (" << GetLastError() << ")";
    }
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    ASSERT_TRUE(WaitForFile(folder + "port", 30000)) << "aiosmtpd did not start";

    MailMime::TMessage m;
    m.fromName = "Anna Berg";
    m.fromAddress = "anna@example.org";
    m.to = "Bob <bob@example.org>";
    m.cc = "carl@example.org";
    m.subject = "Gr\xC3\xBC\xC3\x9F" "e";
    m.body = ".starts with a dot\r\n.\r\nand a lone dot above\r\n";
    std::string picture;
    for (int i = 0; i < 5000; ++i) picture += static_cast<char>(i * 31);
    m.attachments = {{"a.jpg", picture}, {"F\xC3\xA4hre.png", "PNG"}};
    m.date = "Sat, 12 Dec 2026 19:39:18 +0000";
    m.messageId = "<e2e@example.org>";
    m.boundary = "----=_Part_e2e";
    m.mailer = "Glimmora 3.3a";
    TSmtpJob job;
    job.host = "127.0.0.1";
    job.port = std::stoi(ReadText(folder + "port"));
    job.heloName = "anna";
    job.from = "anna@example.org";
    job.recipients = {"bob@example.org", "carl@example.org"};
    job.message = MailMime::Build(m);
    job.timeouts = {10000, 10000, 10000};
    const TSmtpResult r = SendSmtpMail(job);
    EXPECT_TRUE(r.sent) << r.message;
    ASSERT_TRUE(WaitForFile(folder + "mail", 30000));
    EXPECT_EQ(ReadText(folder + "mail"),
              "MAIL FROM:anna@example.org\r\nRCPT TO:bob@example.org\r\nRCPT TO:carl@example.org\r\n\r\n" + job.message);
    RemoveTree(folder);
}
