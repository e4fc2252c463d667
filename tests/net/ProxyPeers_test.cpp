// The proxy layer against real proxy servers, started here on free loopback ports with
// configurations the test writes, each in front of a local service that greets first
// and then echoes.
#include "net/CProxyLayer.h"
#include "platform/PollReactor.h"
#include "tests/net/NetTestPeers.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <crypt.h>
#include <pwd.h>
#include <shadow.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using nettest::RecordingSocket;

namespace {

const std::string kGreeting = "greetings from the service\r\n";

struct Route {
    const char* what;
    int type;
    const char* host;  // the target as the owner names it
    const char* user;  // credentials, or null
    const char* password;
};

class RealProxy : public ::testing::Test {
protected:
    RealProxy()
        : service(
              [](int fd) {
                  nettest::WriteAll(fd, kGreeting);
                  nettest::EchoUntilEof(fd);
              },
              16)
    {
    }

    struct Outcome {
        int connectError = -1;
        int connects = 0;
        std::vector<int> notices;
        std::string text;  // of the last notice with one
        std::string received;
    };

    // Connects through the proxy and, when it works, sends a block through the
    // tunnel and reads the greeting and the echo back.
    Outcome Run(const Route& route, int proxyPort)
    {
        Outcome outcome;
        RecordingSocket socket;
        socket.noticeHasText = [](int code) { return code == CProxyLayer::kRequestFailed; };
        CProxyLayer layer;
        if (route.user)
            layer.SetProxyAuth(route.type, "127.0.0.1", proxyPort, route.user, route.password);
        else
            layer.SetProxy(route.type, "127.0.0.1", proxyPort);
        const std::string block(48 * 1024, 'e');
        socket.onConnect = [&](int error) {
            if (error == 0) {
                EXPECT_EQ(static_cast<int>(block.size()), socket.Send(block.data(), static_cast<int>(block.size())));
            }
        };
        socket.onReceive = [&](int) { socket.Drain(outcome.received); };
        EXPECT_TRUE(socket.AddSocketLayer(&layer));
        EXPECT_TRUE(socket.Create());
        socket.Connect(route.host, static_cast<unsigned>(service.Port()));
        EXPECT_TRUE(reactor.RunUntil([&] { return socket.Count(FD_CONNECT) > 0; }, 20s));
        if (socket.FirstError(FD_CONNECT) == 0)
            reactor.RunUntil([&] { return outcome.received.size() >= kGreeting.size() + block.size(); }, 20s);
        reactor.RunFor(10ms);
        outcome.connectError = socket.FirstError(FD_CONNECT);
        outcome.connects = socket.Count(FD_CONNECT);
        for (const auto& n : socket.notices) {
            if (n.type == 1) {
                outcome.notices.push_back(n.param1);
                if (!n.text.empty())
                    outcome.text = n.text;
            }
        }
        if (outcome.connectError == 0) {
            EXPECT_EQ(kGreeting + block, outcome.received) << route.what;
        }
        return outcome;
    }

    void ExpectTunnel(const Route& route, int proxyPort)
    {
        SCOPED_TRACE(route.what);
        const Outcome outcome = Run(route, proxyPort);
        EXPECT_EQ(0, outcome.connectError);
        EXPECT_EQ(1, outcome.connects);
        EXPECT_TRUE(outcome.notices.empty());
    }

    lfplat::PollReactor reactor;
    lftest::TempDir dir;
    nettest::ScriptedPeer service;
    nettest::ChildProcess proxy;
    std::string error;
};

}  // namespace

TEST_F(RealProxy, HttpConnectWithoutCredentials)
{
    int port = 0;
    ASSERT_TRUE(nettest::StartHttpProxy(proxy, dir.path(), port, "", "", error)) << error;
    ExpectTunnel({"by address", CProxyLayer::kHttp, "127.0.0.1", nullptr, nullptr}, port);
    ExpectTunnel({"by name", CProxyLayer::kHttp, "localhost", nullptr, nullptr}, port);
}

TEST_F(RealProxy, HttpConnectWithBasicCredentials)
{
    int port = 0;
    ASSERT_TRUE(nettest::StartHttpProxy(proxy, dir.path(), port, "alice", "wonder-land", error)) << error;
    ExpectTunnel({"with credentials", CProxyLayer::kHttp, "127.0.0.1", "alice", "wonder-land"}, port);

    const Outcome refused = Run({"without", CProxyLayer::kHttp, "127.0.0.1", nullptr, nullptr}, port);
    EXPECT_EQ(WSAECONNABORTED, refused.connectError);
    EXPECT_EQ(std::vector<int>{CProxyLayer::kRequestFailed}, refused.notices);
    EXPECT_NE(std::string::npos, refused.text.find(" 407")) << refused.text;
}

TEST_F(RealProxy, SocksWithoutAuthentication)
{
    int port = 0;
    ASSERT_TRUE(nettest::StartSocksServer(proxy, dir.path(), port, error)) << error;
    const Route routes[] = {
        {"SOCKS4 by address", CProxyLayer::kSocks4, "127.0.0.1", nullptr, nullptr},
        // SOCKS4 carries addresses: the name is looked up here. (The server does not
        // read SOCKS4A's names; the scripted proxies check what 4A sends.)
        {"SOCKS4 by name", CProxyLayer::kSocks4, "localhost", nullptr, nullptr},
        {"SOCKS5 by address", CProxyLayer::kSocks5, "127.0.0.1", nullptr, nullptr},
        {"SOCKS5 by name", CProxyLayer::kSocks5, "localhost", nullptr, nullptr},
    };
    for (const Route& route : routes)
        ExpectTunnel(route, port);
}

TEST_F(RealProxy, Socks5WithUserAndPassword)
{
    const nettest::SocksLogin login = nettest::RandomSocksLogin();
    int port = 0;
    ASSERT_TRUE(nettest::StartSocksServerWithLogin(proxy, dir.path(), login, port, error)) << error;
    // The server checks the login itself: the set-up made no account for it, and the
    // one an earlier set-up made with a password written in the repository no longer
    // takes it (the install step keeps it only with another password or locked; its
    // password can be checked only where the shadow file can be read).
    if (getpwnam("lfsockstest") != nullptr)
        if (const spwd* shadow = getspnam("lfsockstest")) {
            const std::string stored = shadow->sp_pwdp;
            const char* hashed = crypt("lfsockstest-pw", stored.c_str());
            EXPECT_FALSE(hashed != nullptr && !stored.empty() && stored == hashed)
                << "the old SOCKS test account still takes the password written in the repository";
        }
    ExpectTunnel({"SOCKS5 user/password", CProxyLayer::kSocks5, "127.0.0.1", login.user.c_str(),
                  login.password.c_str()},
                 port);

    const Outcome wrong =
        Run({"wrong password", CProxyLayer::kSocks5, "127.0.0.1", login.user.c_str(), "not-the-password"}, port);
    EXPECT_EQ(WSAECONNABORTED, wrong.connectError);
    EXPECT_EQ(std::vector<int>{CProxyLayer::kAuthFailed}, wrong.notices);

    const Outcome none = Run({"no credentials", CProxyLayer::kSocks5, "127.0.0.1", nullptr, nullptr}, port);
    EXPECT_EQ(WSAECONNABORTED, none.connectError);
    EXPECT_EQ(std::vector<int>{CProxyLayer::kAuthTypeUnknown}, none.notices);
}

// A peer outlives no test process that dies without stopping it (a sanitizer's abort,
// ctest's kill at its time limit): the peer started by a process killed outright stops
// listening soon after.
TEST(TestPeers, APeerEndsWithTheTestProcessThatDies)
{
    lftest::TempDir dir;
    int portPipe[2];
    ASSERT_EQ(0, pipe(portPipe));
    const pid_t testProcess = fork();
    ASSERT_GE(testProcess, 0);
    if (testProcess == 0) {
        close(portPipe[0]);
        nettest::ChildProcess peer;
        std::string error;
        int port = 0;
        if (!nettest::StartSocksServer(peer, dir.path(), port, error))
            port = -1;
        if (write(portPipe[1], &port, sizeof port) != static_cast<ssize_t>(sizeof port))
            _exit(1);
        for (;;)
            pause();
    }
    close(portPipe[1]);
    int port = 0;
    const bool told = read(portPipe[0], &port, sizeof port) == static_cast<ssize_t>(sizeof port);
    close(portPipe[0]);
    ASSERT_TRUE(told && port > 0) << "the peer did not start";
    const int before = nettest::ConnectLoopback(port);
    EXPECT_GE(before, 0) << "the peer does not listen";
    if (before >= 0)
        close(before);
    kill(testProcess, SIGKILL);
    ASSERT_EQ(testProcess, waitpid(testProcess, nullptr, 0));
    bool stopped = false;
    for (int i = 0; i < 500 && !stopped; ++i) {
        const int fd = nettest::ConnectLoopback(port);
        stopped = fd < 0;
        if (fd >= 0) {
            close(fd);
            usleep(10000);
        }
    }
    EXPECT_TRUE(stopped) << "the peer still listens on " << port << " after its test process died";
}
