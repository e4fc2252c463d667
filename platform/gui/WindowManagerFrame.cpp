#include "platform/gui/WindowManagerFrame.h"

#include <wx/utils.h>

#if defined(__WXGTK__) && defined(__UNIX__)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#endif

#include <algorithm>
#include <memory>
#include <vector>

namespace lfplat {

#if defined(__WXGTK__) && defined(__UNIX__)

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The 32-bit items of a window's property, or nothing when it is not set. All of them:
// a window manager may list far more supported atoms than one read would take.
std::vector<unsigned long> Property(Display* display, Window window, Atom name, Atom type)
{
    std::vector<unsigned long> items;
    long offset = 0;  // in 32-bit units
    for (;;) {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool read = XGetWindowProperty(display, window, name, offset, 1024, False, type, &actualType, &format,
                                             &count, &after, &data) == Success &&
                          data && format == 32 && actualType == type;
        if (read) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.insert(items.end(), values, values + count);
        }
        if (data)
            XFree(data);
        if (!read)
            return {};
        if (after == 0 || count == 0)
            return items;
        offset += static_cast<long>(count);
    }
}

// Drops the events read so far (only the property changes of the probe are asked for);
// true when there were any.
bool DropQueuedEvents(Display* display)
{
    bool any = false;
    while (XQLength(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        any = true;
    }
    return any;
}

}  // namespace

std::optional<FrameExtents> WindowManagerFrame(std::chrono::milliseconds wait)
{
    // A connection of its own: the toolkit's one sees nothing of the probe.
    Display* toolkit = static_cast<Display*>(wxGetX11Display());
    if (!toolkit)
        return std::nullopt;
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(DisplayString(toolkit)));
    if (!display)
        return std::nullopt;
    Display* d = display.get();
    const Window root = DefaultRootWindow(d);
    const Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    if (Property(d, root, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW).empty())
        return std::nullopt;
    const std::vector<unsigned long> supported = Property(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM);
    if (std::find(supported.begin(), supported.end(), request) == supported.end())
        return std::nullopt;

    // An ordinary window that is never shown; the window manager tells the frame it would
    // give it.
    // Its property changes wake the wait below.
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window probe = XCreateWindow(d, root, 0, 0, 100, 100, 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWEventMask, &attributes);
    const Atom normal = XInternAtom(d, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    XChangeProperty(d, probe, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&normal), 1);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = probe;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(d);

    // Items beyond this are no frame (and would overflow the sums of its sides).
    constexpr unsigned long kLargestSide = 1000;
    std::optional<FrameExtents> frame;
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const std::vector<unsigned long> got = Property(d, probe, extents, XA_CARDINAL);
        if (got.size() == 4) {
            if (std::all_of(got.begin(), got.end(), [](unsigned long v) { return v <= kLargestSide; }))
                frame = FrameExtents{int(got[0]), int(got[1]), int(got[2]), int(got[3])};
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= until)
            break;
        // A change that came in with the last reply is looked at at once; otherwise the
        // connection is waited on until the window manager writes or the time is up.
        if (DropQueuedEvents(d))
            continue;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        pollfd ready{ConnectionNumber(d), POLLIN, 0};
        ::poll(&ready, 1, static_cast<int>(left.count()));
        XEventsQueued(d, QueuedAfterReading);
        DropQueuedEvents(d);
    }
    XDestroyWindow(d, probe);
    XSync(d, False);
    // A frame of a thousand pixels is no frame an answer should be trusted with.
    if (frame && (frame->Width() > 200 || frame->Height() > 400))
        return std::nullopt;
    return frame;
}

#else

std::optional<FrameExtents> WindowManagerFrame(std::chrono::milliseconds) { return std::nullopt; }

#endif

}  // namespace lfplat
