#pragma once
// Opens addresses in the browser and keeps an eye on each launcher it started: the
// desktop's launcher may find no browser only after it has started, and says so by how it
// ends. That end arrives through the thread's reactor, so the window keeps answering
// meanwhile; a launcher still running when this object goes is no longer watched.

#include <functional>
#include <map>
#include <string>

namespace lfplat {
class Reactor;
}

namespace upload {

class BrowserLauncher {
public:
    // Launchers are watched on the reactor of the constructing thread (none: not watched).
    BrowserLauncher();
    ~BrowserLauncher();
    BrowserLauncher(const BrowserLauncher&) = delete;
    BrowserLauncher& operator=(const BrowserLauncher&) = delete;

    // Starts the browser on url; the result in lfplat's start numbering. When the started
    // launcher later ends with a failure, failedLater runs on this thread (if given).
    int Open(const std::string& url, std::function<void()> failedLater);

    // Launchers still watched.
    size_t Watched() const { return m_watched.size(); }

private:
    void Ended(int endNotice);

    lfplat::Reactor* m_reactor;
    std::map<int, std::function<void()>> m_watched;  // by end descriptor
};

}  // namespace upload
