// The frame the window manager would give a new window, asked of a stand-in window
// manager on the test display: it lists what it supports (as many atoms as a real one
// may list) and answers the frame request with the sides the case gives.
#include "platform/gui/WindowManagerFrame.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Advertises itself on the root window of the toolkit's display while it lives, with
// the frame request at place requestAt of count supported atoms, and answers every
// request with sides (left, right, top, bottom).
class StandInWindowManager {
public:
    StandInWindowManager(int count, int requestAt, std::vector<unsigned long> sides)
        : m_display(XOpenDisplay(DisplayString(static_cast<Display*>(wxGetX11Display())))), m_sides(std::move(sides))
    {
        if (!m_display)
            return;
        Display* d = m_display;
        const Window root = DefaultRootWindow(d);
        m_request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
        m_check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
        m_supported = XInternAtom(d, "_NET_SUPPORTED", False);
        std::vector<Atom> atoms;
        for (int i = 0; i < count; ++i)
            atoms.push_back(i == requestAt ? m_request
                                           : XInternAtom(d, ("_LF_TEST_SUPPORTED_" + std::to_string(i)).c_str(), False));
        m_window = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
        XChangeProperty(d, m_window, m_check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&m_window), 1);
        XChangeProperty(d, root, m_check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&m_window), 1);
        XChangeProperty(d, root, m_supported, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), count);
        // The request is sent to the root with the substructure masks; notify is enough
        // to receive it.
        XSelectInput(d, root, SubstructureNotifyMask);
        XSync(d, False);
        m_thread = std::thread([this] { Answer(); });
    }
    ~StandInWindowManager()
    {
        if (!m_display)
            return;
        m_stop = true;
        m_thread.join();
        const Window root = DefaultRootWindow(m_display);
        XDeleteProperty(m_display, root, m_supported);
        XDeleteProperty(m_display, root, m_check);
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    StandInWindowManager(const StandInWindowManager&) = delete;
    StandInWindowManager& operator=(const StandInWindowManager&) = delete;
    bool Ok() const { return m_display != nullptr; }
    int Requests() const { return m_requests; }

private:
    void Answer()
    {
        Display* d = m_display;
        while (!m_stop) {
            if (XPending(d) == 0) {
                pollfd ready{ConnectionNumber(d), POLLIN, 0};
                ::poll(&ready, 1, 10);
                continue;
            }
            XEvent event;
            XNextEvent(d, &event);
            if (event.type == ClientMessage && event.xclient.message_type == m_request) {
                ++m_requests;
                XChangeProperty(d, event.xclient.window, XInternAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(m_sides.data()), 4);
                XFlush(d);
            }
        }
    }

    Display* m_display;
    std::vector<unsigned long> m_sides;
    Atom m_request = 0, m_check = 0, m_supported = 0;
    Window m_window = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

bool AWindowManagerRuns()
{
    Display* d = static_cast<Display*>(wxGetX11Display());
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                       XA_WINDOW, &type, &format, &count, &after, &data);
    if (data)
        XFree(data);
    return count > 0;
}

}  // namespace

TEST(WindowManagerFrame, TheAnswerIsTakenOnlyWhenTheRequestIsSupportedAndTheSidesAreSane)
{
    if (AWindowManagerRuns())
        GTEST_SKIP() << "a window manager runs on the test display";
    constexpr unsigned long kHuge = 0x7fffffff;
    struct Case {
        const char* what;
        int count, requestAt;
        std::vector<unsigned long> sides;
        std::optional<lfplat::FrameExtents> expected;
    };
    const Case cases[] = {
        {"request among the first atoms", 10, 3, {2, 3, 20, 5}, lfplat::FrameExtents{2, 3, 20, 5}},
        {"request listed after the 64th atom", 85, 80, {4, 4, 24, 4}, lfplat::FrameExtents{4, 4, 24, 4}},
        {"request not supported", 85, -1, {4, 4, 24, 4}, std::nullopt},
        {"sides whose sum overflows", 10, 3, {kHuge, kHuge, 20, 5}, std::nullopt},
        {"a side past any frame", 10, 3, {1, 1, kHuge, 4}, std::nullopt},
        {"a side of all ones", 10, 3, {0xffffffffUL, 2, 20, 5}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInWindowManager manager(c.count, c.requestAt, c.sides);
        ASSERT_TRUE(manager.Ok());
        const std::optional<lfplat::FrameExtents> frame = lfplat::WindowManagerFrame(2s);
        EXPECT_EQ(frame.has_value(), c.expected.has_value());
        if (frame && c.expected) {
            EXPECT_EQ(frame->left, c.expected->left);
            EXPECT_EQ(frame->right, c.expected->right);
            EXPECT_EQ(frame->top, c.expected->top);
            EXPECT_EQ(frame->bottom, c.expected->bottom);
        }
        // Supported or not, the manager was asked only when it listed the request.
        EXPECT_EQ(manager.Requests(), c.requestAt >= 0 ? 1 : 0);
    }
}
