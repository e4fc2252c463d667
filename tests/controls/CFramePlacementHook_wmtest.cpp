// The window placement of both programs on a display with a window manager, which
// sends the states and sizes in its own order and puts a frame of its own around the
// windows (the tests' shared display has none): starts keep the window's size and place,
// a first start opens wholly on the screen, and a window closed maximised keeps its
// normal size and opens maximised over it.
#include "platform/WindowPlacement.h"
#include "tests/support/ProgramUnderX.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lftest::Program;

namespace {

const char kTitle[] = "Lanternfolio Photo Editor";

// An X server of the test's own with a window manager on it; DISPLAY names it while
// the object lives. The server takes a free display number itself and tells it through
// a pipe when it takes connections: tests that run side by side, each with a server of
// its own, could otherwise pick the same number, and one test's server would end with
// the other test's windows on it.
class DisplayWithWindowManager {
public:
    DisplayWithWindowManager()
    {
        int told[2];
        if (::pipe(told) != 0)
            return;
        ::fcntl(told[0], F_SETFD, FD_CLOEXEC);  // only the write end goes to the server
        auto server = std::make_unique<Program>(
            "/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", std::to_string(told[1]), "-screen", "0",
                                                      "1280x1024x24", "-nolisten", "tcp", "-noreset"},
            "/");
        ::close(told[1]);
        const std::string number = ReadLine(told[0], 60s);
        ::close(told[0]);
        if (number.empty() || !server->Running())
            return;
        m_server = std::move(server);
        m_env.emplace("DISPLAY", ":" + number);
        m_manager = std::make_unique<Program>("/usr/bin/openbox", std::vector<std::string>{}, "/");
    }
    ~DisplayWithWindowManager()
    {
        m_manager.reset();
        if (m_server)
            m_server->End();
    }
    DisplayWithWindowManager(const DisplayWithWindowManager&) = delete;
    DisplayWithWindowManager& operator=(const DisplayWithWindowManager&) = delete;
    bool Ok() const { return m_server && m_manager; }

private:
    // The digits written to fd up to the end of the line; empty when none came in time.
    static std::string ReadLine(int fd, std::chrono::milliseconds timeout)
    {
        std::string line;
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                return {};
            char c = 0;
            if (::read(fd, &c, 1) != 1)
                return {};
            if (c == '\n')
                return line;
            if (c < '0' || c > '9')
                return {};
            line += c;
        }
    }

    std::unique_ptr<Program> m_server;
    std::optional<lftest::ScopedEnv> m_env;
    std::unique_ptr<Program> m_manager;
};

bool WaitForWindowManager(lftest::XWatch& x)
{
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!x.HasWindowManager() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    return x.HasWindowManager();
}

// Waits until the window manager has framed the window and its place and size have held
// for a while (the window manager and the toolkit exchange a few sizes first).
bool WaitSettled(lftest::XWatch& x, Window window)
{
    const auto until = std::chrono::steady_clock::now() + 30s;
    auto last = std::make_pair(x.Position(window), x.Size(window));
    int steady = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(30ms);
        const auto now = std::make_pair(x.Position(window), x.Size(window));
        steady = now == last && x.FrameExtents(window).size() == 4 ? steady + 1 : 0;
        last = now;
        if (steady >= 15)
            return true;
    }
    return false;
}

// What the toolkit says on its error output when a window is laid out at a size below
// its contents' (a window mapped at a passing tiny size).
bool HasLayoutWarning(const std::string& errors)
{
    for (const char* text : {"Gtk-CRITICAL", "Gtk-WARNING", "Invalid rectangle"})
        if (errors.find(text) != std::string::npos)
            return true;
    return false;
}

// Watches, from a connection of its own, the sizes every new child of the root has: the
// size it is mapped with and each size it takes after that. Only the root is watched, and
// it is watched before the program starts, so nothing a new window does can come before
// the watch, however late Drain() runs: a window manager puts a frame of its own, a new
// child of the root, around the program's window, and the frame is mapped and sized with
// it. Selecting on the program's window once it appears would come too late whenever the
// test is slower than the program and the window manager (a loaded machine).
class MapWatch {
public:
    struct Seen {
        std::pair<int, int> size;
        bool mapped = false;
        std::pair<int, int> mappedAt;
        std::vector<std::pair<int, int>> afterMap;
    };

    MapWatch() : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        s_display = m_display;
        s_previous = XSetErrorHandler(&MapWatch::OnError);
        m_root = DefaultRootWindow(m_display);
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
        XSync(m_display, False);
    }
    ~MapWatch()
    {
        if (!m_display)
            return;
        XSetErrorHandler(s_previous);
        s_display = nullptr;
        XCloseDisplay(m_display);
    }
    bool Ok() const { return m_display != nullptr; }

    void Drain()
    {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
            Handle(e);
        }
    }
    // What was seen of the child of the root that holds window (the window itself, or the
    // frame around it); nothing when that child is older than the watch.
    std::optional<Seen> Of(Window window)
    {
        const auto top = TopLevelHolding(window);
        const auto it = top ? m_seen.find(*top) : m_seen.end();
        return it == m_seen.end() ? std::nullopt : std::optional<Seen>(it->second);
    }
    // The child of the root that holds window.
    std::optional<Window> TopLevelHolding(Window window)
    {
        for (int depth = 0; depth < 8; ++depth) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
                return std::nullopt;
            if (children)
                XFree(children);
            if (parent == m_root)
                return window;
            window = parent;
        }
        return std::nullopt;
    }

private:
    void Handle(const XEvent& e)
    {
        if (e.type == CreateNotify && e.xcreatewindow.parent == m_root && !e.xcreatewindow.override_redirect) {
            m_seen[e.xcreatewindow.window].size = {e.xcreatewindow.width, e.xcreatewindow.height};
            return;
        }
        if (e.type == ConfigureNotify && e.xconfigure.event == m_root) {
            const auto it = m_seen.find(e.xconfigure.window);
            if (it == m_seen.end())
                return;
            it->second.size = {e.xconfigure.width, e.xconfigure.height};
            if (it->second.mapped)
                it->second.afterMap.push_back(it->second.size);
            return;
        }
        if (e.type == MapNotify && e.xmap.event == m_root) {
            const auto it = m_seen.find(e.xmap.window);
            if (it != m_seen.end() && !it->second.mapped) {
                it->second.mapped = true;
                it->second.mappedAt = it->second.size;
            }
        }
    }
    static int OnError(Display* display, XErrorEvent* error)
    {
        if (display == s_display)
            return 0;  // a window gone while it was looked at
        return s_previous ? s_previous(display, error) : 0;
    }
    static inline Display* s_display = nullptr;
    static inline XErrorHandler s_previous = nullptr;

    Display* m_display;
    Window m_root = 0;
    std::map<Window, Seen> m_seen;
};

class PlacementUnderWindowManager : public ::testing::TestWithParam<const char*>, protected lftest::ProgramFolders {
protected:
    fs::path Exe() const { return fs::path(LF_BIN_DIR) / GetParam(); }
    std::optional<PlacementRect> StoredNormal()
    {
        const std::string text = lftest::ReadText(config / "Lanternfolio/settings.ini");
        const size_t at = text.find("MainWndPos=");
        if (at == std::string::npos)
            return std::nullopt;
        const size_t end = text.find('\n', at);
        const auto placement = WindowPlacement::Parse(text.substr(at + 11, end - at - 11));
        if (!placement)
            return std::nullopt;
        return placement->Normal();
    }
    // Puts text in place of the stored placement that a run of the program wrote.
    bool ReplaceStoredPlacement(const std::string& text)
    {
        const fs::path file = config / "Lanternfolio/settings.ini";
        std::string content = lftest::ReadText(file);
        const size_t at = content.find("MainWndPos=");
        if (at == std::string::npos)
            return false;
        const size_t end = content.find('\n', at);
        content.replace(at + 11, end - at - 11, text);
        lftest::WriteText(file, content);
        return true;
    }
};

TEST_P(PlacementUnderWindowManager, AWindowClosedMaximisedKeepsItsNormalSize)
{
    DisplayWithWindowManager display;
    ASSERT_TRUE(display.Ok()) << "Xvfb or openbox did not start";
    lftest::XWatch x;
    ASSERT_TRUE(x.Ok());
    ASSERT_TRUE(WaitForWindowManager(x));

    // First start: a normal window, which the user maximises and closes.
    std::pair<int, int> normalSize;
    {
        Program program(Exe(), {}, work);
        const auto window = x.WaitForOne(program.Pid(), kTitle);
        ASSERT_TRUE(window);
        // The window manager settles the window's size before the user acts.
        ASSERT_TRUE(WaitSettled(x, *window));
        normalSize = x.Size(*window);
        ASSERT_GT(normalSize.first, 300);
        x.SetMaximised(*window, true);
        const auto maximisedBy = std::chrono::steady_clock::now() + 30s;
        while (!(x.IsMaximised(*window) && x.Size(*window).first > normalSize.first) &&
               std::chrono::steady_clock::now() < maximisedBy)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(x.IsMaximised(*window));
        ASSERT_TRUE(WaitSettled(x, *window));
        x.AskToClose(*window);
        ASSERT_EQ(program.WaitExit(30s), 0);
    }
    const auto stored = StoredNormal();
    ASSERT_TRUE(stored);
    // The stored rectangle is the window's with its frame as the toolkit counts it.
    EXPECT_GE(stored->width, normalSize.first);
    EXPECT_LE(stored->width, normalSize.first + 40);
    EXPECT_GE(stored->height, normalSize.second);
    EXPECT_LE(stored->height, normalSize.second + 80);

    // Second start: maximised; taking the state away gives the normal size back.
    {
        Program program(Exe(), {}, work);
        const auto window = x.WaitForOne(program.Pid(), kTitle);
        ASSERT_TRUE(window);
        const auto maximisedBy = std::chrono::steady_clock::now() + 30s;
        while (!x.IsMaximised(*window) && std::chrono::steady_clock::now() < maximisedBy)
            std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(x.IsMaximised(*window));
        ASSERT_TRUE(WaitSettled(x, *window));
        x.SetMaximised(*window, false);
        const auto restoredBy = std::chrono::steady_clock::now() + 30s;
        // The normal size comes back; it may come back larger by the window's frame, which
        // the toolkit does not always know yet when a window shown maximised is restored.
        auto near = [&](std::pair<int, int> size) {
            const int dw = size.first - normalSize.first, dh = size.second - normalSize.second;
            return dw >= -8 && dw <= 40 && dh >= -30 && dh <= 80;
        };
        while (!(!x.IsMaximised(*window) && near(x.Size(*window))) && std::chrono::steady_clock::now() < restoredBy)
            std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(x.IsMaximised(*window));
        const auto restored = x.Size(*window);
        EXPECT_TRUE(near(restored)) << restored.first << " x " << restored.second << " against " << normalSize.first
                                    << " x " << normalSize.second;
        x.AskToClose(*window);
        ASSERT_EQ(program.WaitExit(30s), 0);
    }
}

// Maximised, closed, started (maximised again), taken out of that state: the window has
// its normal size and place, and stores them unchanged, however many such runs there are.
// Each run starts from nothing but the stored placement, which every run must leave exactly
// as it found it: two runs show that (a run that moved it fails at once, and the second
// run, started from what the first left, must restore the window to the same rectangle).
TEST_P(PlacementUnderWindowManager, TheNormalSizeSurvivesMaximisedRuns)
{
    DisplayWithWindowManager display;
    ASSERT_TRUE(display.Ok()) << "Xvfb or openbox did not start";
    lftest::XWatch x;
    ASSERT_TRUE(x.Ok());
    ASSERT_TRUE(WaitForWindowManager(x));

    // A first run stores a placement, made then maximised over 902 x 675 at (60, 40).
    {
        Program program(Exe(), {}, work);
        const auto window = x.WaitForOne(program.Pid(), kTitle);
        ASSERT_TRUE(window);
        ASSERT_TRUE(WaitSettled(x, *window));
        x.AskToClose(*window);
        ASSERT_EQ(program.WaitExit(30s), 0);
    }
    WindowPlacement maximised;
    maximised.flags = WindowPlacement::kRestoreToMaximized;
    maximised.showCmd = WindowPlacement::kShowMaximized;
    maximised.SetNormal({60, 40, 902, 675});
    ASSERT_TRUE(ReplaceStoredPlacement(maximised.Format()));

    std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> firstRestored;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("maximised run " + std::to_string(run + 1));
        Program program(Exe(), {}, work);
        const auto window = x.WaitForOne(program.Pid(), kTitle);
        ASSERT_TRUE(window);
        auto waitMaximised = [&](bool state) {
            const auto until = std::chrono::steady_clock::now() + 30s;
            while (x.IsMaximised(*window) != state && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(20ms);
            return x.IsMaximised(*window) == state;
        };
        ASSERT_TRUE(waitMaximised(true));
        ASSERT_TRUE(WaitSettled(x, *window));
        x.SetMaximised(*window, false);
        ASSERT_TRUE(waitMaximised(false));
        ASSERT_TRUE(WaitSettled(x, *window));
        const auto restored = std::make_pair(x.Position(*window), x.Size(*window));
        if (!firstRestored)
            firstRestored = restored;
        EXPECT_EQ(restored, *firstRestored) << "restored to " << restored.second.first << " x "
                                            << restored.second.second << " at (" << restored.first.first << ", "
                                            << restored.first.second << ")";
        x.SetMaximised(*window, true);
        ASSERT_TRUE(waitMaximised(true));
        ASSERT_TRUE(WaitSettled(x, *window));
        x.AskToClose(*window);
        ASSERT_EQ(program.WaitExit(30s), 0);
        const auto stored = StoredNormal();
        ASSERT_TRUE(stored);
        EXPECT_EQ(std::make_pair(stored->x, stored->y), std::make_pair(60, 40));
        EXPECT_EQ(std::make_pair(stored->width, stored->height), std::make_pair(902, 675));
    }
}

TEST_P(PlacementUnderWindowManager, StartsKeepTheWindowsSizeAndPlace)
{
    DisplayWithWindowManager display;
    ASSERT_TRUE(display.Ok()) << "Xvfb or openbox did not start";
    lftest::XWatch x;
    ASSERT_TRUE(x.Ok());
    ASSERT_TRUE(WaitForWindowManager(x));
    const auto [screenWidth, screenHeight] = x.ScreenSize();

    // A first start without a stored placement, then starts from what the one before
    // stored: once a start gives back what it was given, every later one does too.
    std::pair<int, int> firstPosition, firstSize;
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        const fs::path errors = dir / ("errors-" + std::to_string(start) + ".txt");
        Program program(Exe(), {}, work, errors);
        const auto window = x.WaitForOne(program.Pid(), kTitle);
        ASSERT_TRUE(window);
        ASSERT_TRUE(WaitSettled(x, *window));
        const auto position = x.Position(*window);
        const auto size = x.Size(*window);
        if (start == 0) {
            // No stored placement: the window opens wholly on the screen, frame and all,
            // about in its middle.
            const auto frame = x.FrameExtents(*window);
            const int left = position.first - int(frame[0]), right = position.first + size.first + int(frame[1]);
            const int top = position.second - int(frame[2]), bottom = position.second + size.second + int(frame[3]);
            EXPECT_GE(left, 0);
            EXPECT_GE(top, 0);
            EXPECT_LE(right, screenWidth);
            EXPECT_LE(bottom, screenHeight);
            EXPECT_NEAR(left, screenWidth - right, 40);
            EXPECT_NEAR(top, screenHeight - bottom, 80);
            EXPECT_GT(size.first, 300);
            firstPosition = position;
            firstSize = size;
        } else {
            EXPECT_EQ(position, firstPosition);
            EXPECT_EQ(size, firstSize);
        }
        x.AskToClose(*window);
        ASSERT_EQ(program.WaitExit(30s), 0);
        const std::string said = lftest::ReadText(errors);
        EXPECT_FALSE(HasLayoutWarning(said)) << said;
    }
}

// The window manager places a window by the size it is mapped with, and a window that
// changes its size right after it shows jumps before the user's eyes: a start maps the
// window once, at the size it keeps, with or without a stored placement.
TEST_P(PlacementUnderWindowManager, AWindowIsMappedOnceAtTheSizeItKeeps)
{
    DisplayWithWindowManager display;
    ASSERT_TRUE(display.Ok()) << "Xvfb or openbox did not start";
    lftest::XWatch x;
    ASSERT_TRUE(x.Ok());
    ASSERT_TRUE(WaitForWindowManager(x));

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "start with a stored placement");
        MapWatch watch;
        ASSERT_TRUE(watch.Ok());
        Program program(Exe(), {}, work);
        std::optional<Window> window;
        auto last = std::make_pair(std::make_pair(0, 0), std::make_pair(0, 0));
        int steady = 0;
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (steady < 15 && std::chrono::steady_clock::now() < until) {
            watch.Drain();
            std::this_thread::sleep_for(30ms);
            if (!window)
                if (auto found = x.Find(program.Pid(), kTitle); !found.empty())
                    window = found.front();
            if (!window)
                continue;
            const auto now = std::make_pair(x.Position(*window), x.Size(*window));
            steady = now == last && x.FrameExtents(*window).size() == 4 ? steady + 1 : 0;
            last = now;
        }
        ASSERT_TRUE(window);
        ASSERT_EQ(steady, 15) << "the window did not settle";
        watch.Drain();
        // The frame the window manager put around the window, mapped and sized with it.
        const auto seen = watch.Of(*window);
        ASSERT_TRUE(seen) << "the window's frame was not made after the watch began";
        ASSERT_TRUE(seen->mapped);
        const auto frame = watch.TopLevelHolding(*window);
        ASSERT_TRUE(frame);
        const auto size = x.Size(*frame);
        EXPECT_EQ(seen->mappedAt, size) << "mapped at " << seen->mappedAt.first << " x " << seen->mappedAt.second
                                        << ", kept " << size.first << " x " << size.second;
        for (const auto& after : seen->afterMap)
            EXPECT_EQ(after, size) << "passed through " << after.first << " x " << after.second;
        x.AskToClose(*window);
        ASSERT_EQ(program.WaitExit(30s), 0);
    }
}

// Starts of the program, each closed by one request: as soon as the window shows (while
// the window manager and the toolkit still exchange sizes) or once it has settled. The
// first start has no stored placement, the later ones start from what it stored.
void CloseWithOneRequest(const fs::path& exe, const fs::path& work, bool settled, int starts)
{
    DisplayWithWindowManager display;
    ASSERT_TRUE(display.Ok()) << "Xvfb or openbox did not start";
    lftest::XWatch x;
    ASSERT_TRUE(x.Ok());
    ASSERT_TRUE(WaitForWindowManager(x));
    for (int start = 0; start < starts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        Program program(exe, {}, work);
        const auto window = x.WaitForOne(program.Pid(), kTitle);
        ASSERT_TRUE(window);
        if (settled) {
            ASSERT_TRUE(WaitSettled(x, *window));
        }
        x.AskToClose(*window);
        EXPECT_EQ(program.WaitExit(30s), 0);
    }
}

// The early close meets the window at a moment that varies from start to start: a few more.
TEST_P(PlacementUnderWindowManager, ACloseRequestAsSoonAsTheWindowShowsCloses)
{
    CloseWithOneRequest(Exe(), work, false, 3);
}

TEST_P(PlacementUnderWindowManager, ACloseRequestOnceTheWindowHasSettledCloses)
{
    CloseWithOneRequest(Exe(), work, true, 2);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, PlacementUnderWindowManager, ::testing::Values("pixoro", "quorix"));

}  // namespace
