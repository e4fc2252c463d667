#pragma once
// The frame the desktop's window manager puts around an ordinary window, asked before a
// window of ours is shown: the toolkit learns it only once its window is on the screen,
// and a window that is given its size within the frame beforehand maps once at the size
// it keeps.

#include <chrono>
#include <optional>

namespace lfplat {

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
    int Width() const { return left + right; }
    int Height() const { return top + bottom; }
};

// Asks the window manager of the toolkit's display for the frame of a new ordinary
// window and waits at most wait for its answer. Nothing when no window manager runs,
// when it cannot tell a window's frame in advance, or when it does not answer in time.
std::optional<FrameExtents> WindowManagerFrame(std::chrono::milliseconds wait = std::chrono::milliseconds(300));

}  // namespace lfplat
