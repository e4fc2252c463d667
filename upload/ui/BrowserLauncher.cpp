/*
 * Ties OpenInBrowser's end notice to the reactor of the thread that built this object. Open asks
 * for a notice only when a callback and a reactor are both present, keeps the callback under the
 * notice's descriptor, and watches that descriptor for reading. Ended reads how the launcher ended
 * and forgets the entry, then stops watching and closes the descriptor before it runs the callback
 * on failure.
 */
#include "upload/ui/BrowserLauncher.h"

#include "platform/ProgramStart.h"
#include "platform/Reactor.h"
#include "upload/ui/BrowserLaunch.h"

#include <unistd.h>

namespace upload {

BrowserLauncher::BrowserLauncher() : m_reactor(lfplat::Reactor::Current()) {}

BrowserLauncher::~BrowserLauncher()
{
    for (const auto& [fd, failed] : m_watched) {
        m_reactor->Unwatch(fd);
        ::close(fd);
    }
}

int BrowserLauncher::Open(const std::string& url, std::function<void()> failedLater)
{
    int endNotice = -1;
    const int result = OpenInBrowser(url, failedLater && m_reactor ? &endNotice : nullptr);
    // There is no notice when no callback or reactor was given, or when the program started was
    // not xdg-open.
    if (endNotice < 0)
        return result;
    m_watched[endNotice] = std::move(failedLater);
    m_reactor->Watch(endNotice, [this, endNotice](int) { Ended(endNotice); });
    m_reactor->SetInterest(endNotice, lfplat::Reactor::kRead);
    return result;
}

void BrowserLauncher::Ended(int endNotice)
{
    const auto it = m_watched.find(endNotice);
    // A descriptor that is no longer in the map has already been handled.
    if (it == m_watched.end())
        return;
    const int ended = lfplat::ReadProgramEnd(endNotice);
    // Forgotten before it is told: the telling may show a box that runs a loop of its own.
    std::function<void()> failed = std::move(it->second);
    m_watched.erase(it);
    m_reactor->Unwatch(endNotice);
    ::close(endNotice);
    if (LauncherFailed(ended))
        failed();
}

}  // namespace upload
