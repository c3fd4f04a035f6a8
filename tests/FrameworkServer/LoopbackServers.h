#pragma once
// Servers of a test's own on 127.0.0.1 that stand between the client and the throwaway
// server, or in its place: a relay whose path the test can make go dark or deaf, and a
// server that asks for the password in clear text. Each runs on a thread of its own while
// the client under test waits on the test's thread.
#include "FrameworkServerTest.h"

#include "../Vector/EngineTestSupport.h"

#include "FrameworkData/MXFWDModifyFeatures.h"
#include "Vector/Engine/MXUndoManager.h"
#include "Vector/Engine/MXVectorEngine.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace FrameworkServerTest {

// A listening socket on 127.0.0.1 at a port of the system's choosing.
inline int ListenOnLoopback(std::string& port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0)
        return -1;
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = std::to_string(ntohs(address.sin_port));
    return listener;
}

// A network path to the shared server (TCP on 127.0.0.1 to its socket) that the test can
// make go dark: from then on nothing passes either way, and nothing is closed either (as
// when a cable is pulled), until the test drops the connections made so far.
class CDarkeningPath
{
public:
    CDarkeningPath()
    {
        m_listener = ListenOnLoopback(m_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~CDarkeningPath()
    {
        m_bStop = true;
        m_thread.join();
        ::close(m_listener);
    }
    CDarkeningPath(const CDarkeningPath&) = delete;
    CDarkeningPath& operator=(const CDarkeningPath&) = delete;

    const std::string& Port() const { return m_port; }
    void GoDark() { m_bDark = true; }
    // Deaf: what the client sends still reaches the server, its answers never come back,
    // and new connections (a cancel request) are taken but lead nowhere.
    void GoDeaf() { m_bDeaf = true; }
    // Deaf as soon as the server has let a client in (its first "ready for query").
    void GoDeafAfterLogin() { m_bDeafAfterLogin = true; }
    // New connections pass again (those held while deaf are closed).
    void Hear()
    {
        m_bHear = true;
        while (m_bHear)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The connections made so far are closed (their server sessions end); new ones pass.
    void DropAndResume()
    {
        m_bDrop = true;
        while (m_bDrop)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_bDark = false;
    }

private:
    void Run()
    {
        std::vector<std::pair<int, int>> pairs;
        const auto closeAll = [&pairs] {
            for (const auto& pair : pairs) {
                ::close(pair.first);
                ::close(pair.second);
            }
            pairs.clear();
        };
        std::vector<int> held;
        while (!m_bStop) {
            if (m_bDrop) {
                closeAll();
                m_bDrop = false;
            }
            if (m_bHear) {
                for (const int socket : held)
                    ::close(socket);
                held.clear();
                m_bDeaf = false;
                m_bHear = false;
            }
            if (m_bDark) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
            for (const auto& pair : pairs) {
                fds.push_back({pair.first, POLLIN, 0});
                fds.push_back({pair.second, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                if (m_bDeaf) {
                    held.push_back(client);
                    continue;
                }
                const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                const std::string path = std::string(KARTOVIA_FRAMEWORK_SERVER_DIR) + "/.s.PGSQL.5432";
                std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
                if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                    pairs.emplace_back(client, server);
                } else {
                    ::close(client);
                    ::close(server);
                }
                continue;
            }
            // Either end closing closes the pair.
            std::vector<std::pair<int, int>> open;
            for (std::size_t i = 0; i < pairs.size(); ++i) {
                bool bOpen = true;
                for (const bool bFromClient : {true, false}) {
                    if (!bOpen || !(fds[1 + 2 * i + (bFromClient ? 0 : 1)].revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    const int from = bFromClient ? pairs[i].first : pairs[i].second;
                    const int to = bFromClient ? pairs[i].second : pairs[i].first;
                    char buffer[65536];
                    const ssize_t n = ::read(from, buffer, sizeof buffer);
                    // Deaf, the server's answers are swallowed.
                    bOpen = n > 0 && ((!bFromClient && m_bDeaf) ||
                                      ::send(to, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) == n);
                    static const char kReady[] = {'Z', 0, 0, 0, 5, 'I'};
                    if (bOpen && !bFromClient && m_bDeafAfterLogin && n >= 6 &&
                        std::equal(kReady, kReady + 6, buffer + n - 6))
                        m_bDeaf = true;
                }
                if (bOpen) {
                    open.push_back(pairs[i]);
                } else {
                    ::close(pairs[i].first);
                    ::close(pairs[i].second);
                }
            }
            pairs = std::move(open);
        }
        closeAll();
        for (const int socket : held)
            ::close(socket);
    }

    int m_listener = -1;
    std::string m_port;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bDark{false};
    std::atomic<bool> m_bDrop{false};
    std::atomic<bool> m_bDeaf{false};
    std::atomic<bool> m_bDeafAfterLogin{false};
    std::atomic<bool> m_bHear{false};
};

// A server that offers no TLS and asks for the password in clear text; it keeps what
// the client sends once asked.
class CClearTextAsker
{
public:
    CClearTextAsker()
    {
        m_listener = ListenOnLoopback(m_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CClearTextAsker()
    {
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    CClearTextAsker(const CClearTextAsker&) = delete;
    CClearTextAsker& operator=(const CClearTextAsker&) = delete;

    const std::string& Port() const { return m_port; }
    // What the client sent after it was asked for its password (the exchange over).
    std::string Received()
    {
        m_thread.join();
        return m_received;
    }
    bool AskedForPassword() const { return m_bAsked; }

private:
    static bool ReadAll(int socket, char* bytes, std::size_t nBytes)
    {
        for (std::size_t done = 0; done < nBytes;) {
            pollfd fd{socket, POLLIN, 0};
            if (::poll(&fd, 1, 5000) <= 0)
                return false;
            const ssize_t n = ::read(socket, bytes + done, nBytes - done);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    void Serve()
    {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 10000) <= 0)
            return;
        const int client = ::accept(m_listener, nullptr, nullptr);
        for (;;) {
            unsigned char head[8];
            if (!ReadAll(client, reinterpret_cast<char*>(head), sizeof head))
                break;
            const std::uint32_t length = (head[0] << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
            const std::uint32_t code = (head[4] << 24) | (head[5] << 16) | (head[6] << 8) | head[7];
            // A request for TLS or GSS encryption: "N", not offered.
            if (length == 8 && (code == 80877103 || code == 80877104)) {
                ::send(client, "N", 1, MSG_NOSIGNAL);
                continue;
            }
            std::string rest(length > 8 ? length - 8 : 0, '\0');
            if (!ReadAll(client, rest.data(), rest.size()))
                break;
            // AuthenticationCleartextPassword.
            const char ask[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
            ::send(client, ask, sizeof ask, MSG_NOSIGNAL);
            m_bAsked = true;
            for (;;) {
                pollfd fd{client, POLLIN, 0};
                char buffer[4096];
                if (::poll(&fd, 1, 1000) <= 0)
                    break;
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                m_received.append(buffer, static_cast<std::size_t>(n));
            }
            break;
        }
        ::close(client);
    }

    int m_listener = -1;
    std::string m_port;
    std::thread m_thread;
    std::string m_received;
    std::atomic<bool> m_bAsked{false};
};

// A map whose edits go to the framework database: data set 2, the class layer 도로경계
// under 교통, its undo history.
struct CEditedMap
{
    CEditedMap()
    {
        data.m_nDataSetId = 2;
        nRoad = AddLayer(data, *AddGroup(data, "교통"), "도로경계")->m_nLayerId;
        sets.m_dataSets[2] = &data;
        sets.m_nActiveId = 2;
        undo.m_pMapFileSet = &sets;
    }
    ~CEditedMap() { MXFWDForgetUnknownSend(undo); }
    // A new point, recorded as drawn.
    CMXEntity* Draw(double x, double y)
    {
        CMXPoint* point = MakePoint(nRoad, x, y);
        data.AddEntity(point);
        CMXCursorList made;
        made.AddTail(point);
        undo.AddRecord(MX_UNDO_ADDED, &made, 15);
        return point;
    }

    CMXVectorEngine data;
    TestDataSetDirectory sets;
    CMXUndoManager undo;
    short nRoad = 0;
};

} // namespace FrameworkServerTest
