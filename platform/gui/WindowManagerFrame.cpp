#include "platform/gui/WindowManagerFrame.h"

#include <wx/utils.h>

#if defined(__WXGTK__) && defined(__UNIX__)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace lfplat {

#if defined(__WXGTK__) && defined(__UNIX__)

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The 32-bit items of a window's property, or nothing when it is not set.
std::vector<unsigned long> Property(Display* display, Window window, Atom name, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, name, 0, 64, False, type, &actualType, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && actualType == type) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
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
    XSetWindowAttributes attributes{};
    const Window probe = XCreateWindow(d, root, 0, 0, 100, 100, 0, CopyFromParent, InputOutput, CopyFromParent, 0,
                                       &attributes);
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

    std::optional<FrameExtents> frame;
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const std::vector<unsigned long> got = Property(d, probe, extents, XA_CARDINAL);
        if (got.size() == 4) {
            frame = FrameExtents{int(got[0]), int(got[1]), int(got[2]), int(got[3])};
            break;
        }
        if (std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XDestroyWindow(d, probe);
    XSync(d, False);
    // A frame of a thousand pixels is no frame an answer should be trusted with.
    if (frame && (frame->left < 0 || frame->right < 0 || frame->top < 0 || frame->bottom < 0 ||
                  frame->Width() > 200 || frame->Height() > 400))
        return std::nullopt;
    return frame;
}

#else

std::optional<FrameExtents> WindowManagerFrame(std::chrono::milliseconds) { return std::nullopt; }

#endif

}  // namespace lfplat
