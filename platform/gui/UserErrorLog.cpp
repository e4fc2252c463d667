/*
 * Echoes every log record to the output stream, and keeps each distinct error text in a list under
 * a mutex until TakeErrors hands the list over and starts a new one.
 */
#include "platform/gui/UserErrorLog.h"

#include <algorithm>
#include <utility>

namespace lfplat {

std::vector<std::string> UserErrorLog::TakeErrors()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_errors, {});
}

void UserErrorLog::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    (void)info;
    const std::string text = msg.utf8_string();
    if (m_output) {
        std::fprintf(m_output, "%s\n", text.c_str());
        std::fflush(m_output);
    }
    // Warnings and lower levels are only echoed; an empty error text is not kept.
    if (level > wxLOG_Error || text.empty())
        return;
    std::lock_guard lock(m_mutex);
    if (std::find(m_errors.begin(), m_errors.end(), text) == m_errors.end())
        m_errors.push_back(text);
}

}  // namespace lfplat
