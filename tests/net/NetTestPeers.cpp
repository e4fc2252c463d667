#include "tests/net/NetTestPeers.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <arpa/inet.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace nettest {

int ConnectLoopback(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(static_cast<uint16_t>(port));
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

// Port 0 lets the kernel choose, and getsockname then reports the bound port through chosen.
// SO_REUSEADDR allows rebinding a port whose earlier connections still linger, and the backlog is
// 16. Returns -1 when bind or listen fails.
int ListenLoopback(int port, int* chosen)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(static_cast<uint16_t>(port));
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    socklen_t length = sizeof in;
    getsockname(fd, reinterpret_cast<sockaddr*>(&in), &length);
    if (chosen)
        *chosen = ntohs(in.sin_port);
    return fd;
}

// The inode of the socket listening on 127.0.0.1:port, or 0.
unsigned long ListeningInode(int port)
{
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);
    char wanted[32];
    // Each entry gives the local address as hex address:port with the port in four upper-case
    // digits; port 8080, for example, gives ":1F90". State 0A marks a listening socket, and the
    // inode is the tenth field. The earlier getline skips the header line.
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (local == wanted && state == "0A")
            return inode;
    }
    return 0;
}

}  // namespace

namespace {

// A whole file of the process folder; false when it cannot be read. A process can end
// at any moment, also after its file was opened: the read then fails ("no such
// process"), which is one more process passed over, not an error of the look.
bool ReadProcFile(const std::filesystem::path& path, std::string& text)
{
    // Only a read that reaches end of file returns true, and EINTR is retried. Once 1 MiB has been
    // gathered, a further read that returns data ends with false, so oversized files count as
    // unreadable.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    text.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0 && text.size() < (1u << 20)) {
            text.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        close(fd);
        return n == 0;
    }
}

// The parent a status record names ("pid (name) state parent ..."), or -1 when the
// record is cut short. The name may hold any character, ")" too: the fields after it
// start at the last one.
int ParentInStatus(const std::string& text)
{
    // For example, "42 (a) b) S 7 ..." reads state S and parent 7 from after the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    char state = 0;
    int parent = -1;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) != 2)
        return -1;
    return parent;
}

// The process id a folder name of the process folder stands for, or -1 for the other
// names (self, sys, ...).
int PidOfName(const std::string& name)
{
    // At most nine digits, so std::stoi cannot overflow an int.
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(name);
}

}  // namespace

// The pid itself comes first, followed by its descendants in breadth-first order. Processes whose
// stat could not be read, or whose parent is 0, are left out.
std::vector<int> ProcessTree(int pid, const std::filesystem::path& procRoot)
{
    // One pass over the folder; increment(ec) because the folder changes while it is
    // read, and a failed step ends the pass with what was read so far.
    std::vector<std::pair<int, int>> parents;  // (process, its parent)
    std::error_code ec;
    std::string text;
    for (std::filesystem::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const int process = PidOfName(it->path().filename().string());
        if (process <= 0 || !ReadProcFile(it->path() / "stat", text))
            continue;
        const int parent = ParentInStatus(text);
        if (parent > 0)
            parents.emplace_back(process, parent);
    }
    // tree grows while it is walked. With pid 10 and parents (11,10), (12,10), (13,12), index 0
    // adds 11 and 12, then index 2 adds 13, giving {10, 11, 12, 13}.
    std::vector<int> tree{pid};
    for (size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [process, parent] : parents) {
            // A number used again while the folder was read could make a loop.
            if (parent == tree[i] && std::find(tree.begin(), tree.end(), process) == tree.end())
                tree.push_back(process);
        }
    }
    return tree;
}

bool HoldsListeningPort(int pid, int port)
{
    const unsigned long inode = ListeningInode(port);
    if (inode == 0)
        return false;
    const std::string target = "socket:[" + std::to_string(inode) + "]";
    for (const int member : ProcessTree(pid)) {
        // The process may end while its descriptors are listed.
        std::error_code ec;
        const std::filesystem::path fds = "/proc/" + std::to_string(member) + "/fd";
        for (std::filesystem::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code linkError;
            // On failure read_symlink with an error code yields an empty path, which never equals
            // target, so a descriptor closed meanwhile is simply passed over.
            if (std::filesystem::read_symlink(it->path(), linkError).string() == target)
                return true;
        }
    }
    return false;
}

// The result is always at least 72 characters: x's followed by ".invalid". Length 10 gives 64 x's
// plus the suffix; length 100 gives 92 x's.
std::string UnresolvableName(size_t length)
{
    const std::string suffix = ".invalid";
    return std::string(std::max<size_t>(length, 64 + suffix.size()) - suffix.size(), 'x') + suffix;
}

// Shared between FakeNameServer and the resolver lambda installed in the dispatcher, with every
// field guarded by mutex. inside and waiting count the lookups parked in Resolve. Once set,
// released is never cleared, so later unknown names fail at once with WSATRY_AGAIN.
struct FakeNameServer::State {
    std::vector<std::pair<std::string, std::string>> answers;
    std::vector<std::string> missing;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> asked;
    int inside = 0;
    int waiting = 0;
    bool released = false;

    // Each call is logged in asked, answered ones too. The first answer with a matching name is
    // parsed with ParseIPv4, and a name in missing fails with WSAHOST_NOT_FOUND. Any other name
    // waits until Release and then fails with WSATRY_AGAIN.
    bool Resolve(const std::string& host, in_addr_t& address, int& error)
    {
        std::unique_lock lock(mutex);
        asked.push_back(host);
        for (const auto& [name, dotted] : answers)
            if (name == host)
                return ParseIPv4(dotted.c_str(), address);
        if (std::find(missing.begin(), missing.end(), host) != missing.end()) {
            error = WSAHOST_NOT_FOUND;
            return false;
        }
        ++inside;
        ++waiting;
        // Wakes anyone waiting on changed, such as the destructor waiting for inside to reach 0.
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        --waiting;
        --inside;
        changed.notify_all();
        error = WSATRY_AGAIN;
        return false;
    }
};

FakeNameServer::FakeNameServer(std::initializer_list<std::pair<const char*, const char*>> answers,
                               std::initializer_list<const char*> missing)
    : m_state(std::make_shared<State>()), m_dispatcher(CLayeredSocketDispatcher::ForThisThread())
{
    m_state->answers.assign(answers.begin(), answers.end());
    m_state->missing.assign(missing.begin(), missing.end());
    // Without a dispatcher for this thread no resolver is installed, so no lookup ever reaches the
    // tables.
    if (!m_dispatcher)
        return;
    // The resolver in place before is kept so that the destructor can put it back.
    m_previous = m_dispatcher->GetResolver();
    m_dispatcher->SetResolver([state = m_state](const std::string& host, in_addr_t& address, int& error) {
            return state->Resolve(host, address, error);
        });
}

// The order matters. Restoring the previous resolver first stops new lookups reaching this state.
// Release then frees the parked ones, and the wait returns only after each of them has left
// Resolve.
FakeNameServer::~FakeNameServer()
{
    if (m_dispatcher)
        m_dispatcher->SetResolver(m_previous);
    Release();
    std::unique_lock lock(m_state->mutex);
    m_state->changed.wait(lock, [&] { return m_state->inside == 0; });
}

std::vector<std::string> FakeNameServer::Asked() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->asked;
}

int FakeNameServer::Waiting() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->waiting;
}

// Frees every parked lookup and every later one; it cannot be undone.
void FakeNameServer::Release()
{
    std::lock_guard lock(m_state->mutex);
    m_state->released = true;
    m_state->changed.notify_all();
}

// The port is free only at the moment of the look. The socket is closed before returning, so
// another process may bind the port first, a case StartOnFreePort retries on.
int FreeLoopbackPort()
{
    int port = 0;
    const int fd = ListenLoopback(0, &port);
    close(fd);
    return port;
}

// Binds a kernel-chosen loopback port but never listens on it. Connecting to m_port is therefore
// refused, while the port stays reserved until destruction. Throws when socket, bind or
// getsockname fails.
ClosedPort::ClosedPort()
{
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof in;
    if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0 ||
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&in), &length) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    m_port = ntohs(in.sin_port);
}

ClosedPort::~ClosedPort()
{
    if (m_fd >= 0)
        close(m_fd);
}

// ---- scripted peer ---------------------------------------------------------------

ScriptedPeer::ScriptedPeer(Script script, int connections)
{
    // Throws if listening fails. The thread serves up to connections clients, one after another.
    // Before each script runs it publishes the accepted descriptor through current, so the
    // destructor can shut it down; an accept failure ends the thread early.
    m_listen = ListenLoopback(0, &m_port);
    if (m_listen < 0)
        throw std::runtime_error("cannot listen on loopback");
    const int listenFd = m_listen;
    m_thread = std::thread([listenFd, current = m_current, script = std::move(script), connections] {
        for (int i = 0; i < connections; ++i) {
            const int fd = accept(listenFd, nullptr, nullptr);
            if (fd < 0)
                return;
            current->store(fd);
            script(fd);
            current->store(-1);
            close(fd);
        }
    });
}

// Shutting down the listening socket makes a pending accept fail, and shutting down the served
// descriptor wakes a script blocked on it. The listening descriptor is closed only after the join,
// so the thread never uses a closed or reused number.
ScriptedPeer::~ScriptedPeer()
{
    // Wakes a thread still waiting in accept.
    if (m_listen >= 0)
        shutdown(m_listen, SHUT_RDWR);
    const int serving = m_current->load();
    if (serving >= 0)
        shutdown(serving, SHUT_RDWR);
    Join();
    if (m_listen >= 0)
        close(m_listen);
}

void ScriptedPeer::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

// Loops over recv because each call may deliver less than asked. Returns fewer than count bytes
// when the peer closes or recv fails.
std::string ReadExactly(int fd, size_t count)
{
    std::string data;
    char buffer[4096];
    while (data.size() < count) {
        const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, count - data.size()), 0);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

// Reads one byte per recv so that nothing past the blank line is consumed and the body stays in
// the socket. Returns the head with its final CRLFCRLF, or empty when the connection ends first or
// 64 KiB pass without it.
std::string ReadHttpHead(int fd)
{
    std::string head;
    char c;
    while (head.size() < 65536 && recv(fd, &c, 1, 0) == 1) {
        head += c;
        if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0)
            return head;
    }
    return {};
}

void WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
        // On any error or zero, the rest is dropped silently.
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void WriteAll(int fd, const std::string& text) { WriteAll(fd, text.data(), text.size()); }

// Returns when the peer closes or recv fails. Each chunk is written back whole before the next is
// read.
void EchoUntilEof(int fd)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        WriteAll(fd, buffer, static_cast<size_t>(n));
    }
}

// Copies data both ways between fd and a new connection to targetPort, and returns at once when
// that connection fails.
void Relay(int fd, int targetPort)
{
    const int target = ConnectLoopback(targetPort);
    if (target < 0)
        return;
    pollfd fds[2] = {{fd, POLLIN, 0}, {target, POLLIN, 0}};
    bool open[2] = {true, true};
    char buffer[65536];
    while (open[0] || open[1]) {
        fds[0].events = open[0] ? POLLIN : 0;
        fds[1].events = open[1] ? POLLIN : 0;
        if (poll(fds, 2, -1) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (!open[i] || !fds[i].revents)
                continue;
            const ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
            // An end or error on one side half-closes the other side's writing, so that side's
            // peer sees the end while data can still flow back. The ended side is no longer
            // polled, and the loop ends when both sides have ended.
            if (n <= 0) {
                open[i] = false;
                shutdown(fds[1 - i].fd, SHUT_WR);
            } else {
                WriteAll(fds[1 - i].fd, buffer, static_cast<size_t>(n));
            }
        }
    }
    close(target);
}

// ---- child processes -------------------------------------------------------------

std::string FindProgram(const std::string& name)
{
    // The first executable match in this fixed order wins. An empty result makes Start report the
    // program as missing.
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin", "/usr/local/bin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

// The first child only watches the server. Start returns true only when the watched tree holds the
// listening socket on port and a connection to it succeeds. It returns false, with error set, when
// the program is missing, fork fails, the child ends early or 20 s pass.
bool ChildProcess::Start(const std::vector<std::string>& argv, int port, const std::filesystem::path& log,
                         std::string& error)
{
    if (argv.empty() || argv[0].empty() || access(argv[0].c_str(), X_OK) != 0) {
        error = "peer program missing: " + (argv.empty() ? std::string() : argv[0]) +
                " (scripts/install-deps.sh tests installs it)";
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // A test process that dies (a sanitizer's abort, ctest's kill) takes its peer
        // with it; when it died before this was set, the peer does not start at all.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the test process died before prctl took effect, the parent is already another process
        // and the signal would never come.
        if (getppid() != parent)
            _exit(127);
        // Server output goes to log, which the parent reads when the start fails.
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        const int in = open("/dev/null", O_RDONLY);
        if (in >= 0)
            dup2(in, 0);
        // Built before the second fork, so the server child only has to restore the mask and exec.
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // A server started as root drops to another user, and that clears the death
        // signal: this process stays as root beside it, passes the signal on and ends
        // as the server ends. (Only calls that are safe after fork.)
        sigset_t watched;
        sigemptyset(&watched);
        sigaddset(&watched, SIGTERM);
        sigaddset(&watched, SIGCHLD);
        sigset_t previous;
        // Blocked before the fork so that a SIGTERM, or the server's SIGCHLD, is held pending for
        // sigwait instead of being lost or taking its default action. The server child restores
        // the old mask before exec.
        sigprocmask(SIG_BLOCK, &watched, &previous);
        const pid_t server = fork();
        if (server == 0) {
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        if (server < 0)
            _exit(127);
        // waitpid comes before each sigwait, so a server that ended before the first wait is still
        // seen. A SIGCHLD wakes sigwait, and the next turn reaps the server.
        for (;;) {
            int status = 0;
            const pid_t ended = waitpid(server, &status, WNOHANG);
            if (ended == server)
                _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            int signal = 0;
            sigwait(&watched, &signal);
            if (signal == SIGTERM) {
                kill(server, SIGTERM);
                // Allows up to 150 x 10 ms = 1.5 s for the server to end, then sends SIGKILL. 143
                // is 128 plus SIGTERM's number, 15.
                for (int i = 0; i < 150 && waitpid(server, &status, WNOHANG) != server; ++i)
                    usleep(10000);
                kill(server, SIGKILL);
                _exit(143);
            }
        }
    }
    if (pid < 0)
        return false;
    m_pid = pid;
    // Ready once its own process tree holds the listening socket (then a connection
    // reaches it) and it accepts; a program that died is reported.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        int status;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            std::ifstream in(log);
            error = argv[0] + " ended at start: " + std::string(std::istreambuf_iterator<char>(in), {});
            return false;
        }
        if (HoldsListeningPort(m_pid, port)) {
            const int fd = ConnectLoopback(port);
            if (fd >= 0) {
                close(fd);
                return true;
            }
        }
        usleep(20000);
    }
    error = argv[0] + " did not listen on port " + std::to_string(port);
    // Kills the watcher, and through it the server, before reporting the timeout.
    Stop();
    return false;
}

// Up to 8 attempts, each on a new port from FreeLoopbackPort. After a failure the log and error
// are scanned for signs that the port was taken; only then is another port tried, and any other
// failure ends at once. argvFor is called again for every port, so it can rewrite config files.
bool ChildProcess::StartOnFreePort(const std::function<std::vector<std::string>(int port)>& argvFor, int& port,
                                   const std::filesystem::path& log, std::string& error)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        port = FreeLoopbackPort();
        if (Start(argvFor(port), port, log, error))
            return true;
        std::ifstream in(log);
        const std::string said(std::istreambuf_iterator<char>(in), {});
        // Someone else took the port between the look and the bind: another port.
        const bool taken = said.find("in use") != std::string::npos || said.find("EADDRINUSE") != std::string::npos ||
                           said.find("bind") != std::string::npos || error.find("did not listen") != std::string::npos;
        Stop();
        if (!taken)
            return false;
    }
    return false;
}

// Sends SIGTERM first, which the watcher passes on to the server. After 200 x 10 ms = 2 s without
// an exit, it sends SIGKILL and waits without a limit. m_pid is -1 afterwards either way.
void ChildProcess::Stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        int status;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return;
        }
        usleep(10000);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

ChildProcess::~ChildProcess() { Stop(); }

bool StartHttpProxy(ChildProcess& process, const std::filesystem::path& dir, int& port, const std::string& user,
                    const std::string& password, std::string& error)
{
    const auto config = dir / "http-proxy.conf";
    // Rewrites the config for every port tried. The BasicAuth line is added only for a non-empty
    // user.
    const auto argvFor = [&](int p) {
        std::ofstream out(config);
        out << "Port " << p << "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\nAllow 127.0.0.1\n"
            << "LogLevel Info\nDisableViaHeader Yes\n";
        if (!user.empty())
            out << "BasicAuth " << user << " " << password << "\n";
        return std::vector<std::string>{FindProgram("tinyproxy"), "-d", "-c", config.string()};
    };
    return process.StartOnFreePort(argvFor, port, dir / "http-proxy.log", error);
}

bool StartSocksServer(ChildProcess& process, const std::filesystem::path& dir, int& port, std::string& error)
{
    // Root lets the server drop to nobody; any other user it stays, or it refuses to start.
    std::string privileged = "root", unprivileged = "nobody";
    // As another user, both names are the current account's, or empty when it has no password
    // entry.
    if (geteuid() != 0) {
        const passwd* self = getpwuid(geteuid());
        privileged = unprivileged = self ? self->pw_name : "";
    }
    const auto config = dir / "socks.conf";
    const auto argvFor = [&](int p) {
        std::ofstream out(config);
        out << "logoutput: " << (dir / "socks-server.log").string() << "\n"
            << "internal: 127.0.0.1 port = " << p << "\n"
            << "external: 127.0.0.1\n"
            << "clientmethod: none\n"
            << "socksmethod: none\n"
            << "user.privileged: " << privileged << "\nuser.unprivileged: " << unprivileged << "\n"
            << "client pass {\n from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n"
            << "socks pass {\n from: 127.0.0.0/8 to: 127.0.0.0/8\n}\n";
        return std::vector<std::string>{FindProgram("danted"), "-f", config.string(), "-N", "1", "-p",
                                        (dir / "socks.pid").string()};
    };
    return process.StartOnFreePort(argvFor, port, dir / "socks.out", error);
}

SocksLogin RandomSocksLogin()
{
    std::random_device random;
    // Each word is its prefix plus four random 32-bit values of eight hex digits each, 32 digits
    // in all. The user starts with "lf-"; the password has no prefix.
    const auto word = [&random](const char* prefix) {
        std::string text = prefix;
        for (int i = 0; i < 4; ++i) {
            char hex[9];
            std::snprintf(hex, sizeof hex, "%08x", random());
            text += hex;
        }
        return text;
    };
    return {word("lf-"), word("")};
}

bool StartSocksServerWithLogin(ChildProcess& process, const std::filesystem::path& dir, const SocksLogin& login,
                               int& port, std::string& error)
{
    // A server that keeps the one login it is given: the system's password database,
    // which other SOCKS servers check, would need an account with a known password.
    const auto argvFor = [&](int p) {
        return std::vector<std::string>{FindProgram("microsocks"), "-i",      "127.0.0.1", "-p",
                                        std::to_string(p),         "-u",      login.user,  "-P",
                                        login.password};
    };
    return process.StartOnFreePort(argvFor, port, dir / "socks-login.out", error);
}

// ---- recording socket ------------------------------------------------------------

int RecordingSocket::Count(long event) const
{
    int count = 0;
    for (const auto& h : heard)
        count += h.event == event;
    return count;
}

// The error of the earliest recorded event of this kind, or -1 when none was heard.
int RecordingSocket::FirstError(long event) const
{
    for (const auto& h : heard) {
        if (h.event == event)
            return h.error;
    }
    return -1;
}

void RecordingSocket::OnConnect(int error)
{
    // Each handler records the event before calling its optional hook, so the hook already finds
    // its own event in heard.
    heard.push_back({FD_CONNECT, error});
    if (onConnect)
        onConnect(error);
}

void RecordingSocket::OnReceive(int error)
{
    heard.push_back({FD_READ, error});
    if (onReceive)
        onReceive(error);
}

void RecordingSocket::OnSend(int error)
{
    heard.push_back({FD_WRITE, error});
    if (onSend)
        onSend(error);
}

void RecordingSocket::OnClose(int error)
{
    heard.push_back({FD_CLOSE, error});
    if (onClose)
        onClose(error);
}

void RecordingSocket::OnAccept(int error)
{
    heard.push_back({FD_ACCEPT, error});
    if (onAccept)
        onAccept(error);
}

int RecordingSocket::OnLayerCallback(CSocketLayer*, int type, int param1, intptr_t param2)
{
    Notice notice{type, param1, param2, {}};
    // Only notices of type 1 whose param1 noticeHasText accepts carry a C string in param2. That
    // string is copied so the record outlives the pointer. Without an answer hook, the callback
    // returns 1.
    if (type == 1 && param2 && noticeHasText(param1))
        notice.text = reinterpret_cast<const char*>(param2);
    notices.push_back(notice);
    return answer ? answer(notice) : 1;
}

void RecordingSocket::Drain(std::string& sink)
{
    char buffer[65536];
    // Appends every chunk to sink until Receive returns 0 or less.
    for (;;) {
        const int n = Receive(buffer, sizeof buffer);
        if (n <= 0)
            return;
        sink.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace nettest
