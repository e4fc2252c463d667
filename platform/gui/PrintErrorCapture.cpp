/*
 * Collects error-level log records into one reason while this object is the active wxLog target,
 * and forwards less severe ones to the target it replaced.
 */
#include "platform/gui/PrintErrorCapture.h"

namespace lfplat {

namespace {
constexpr char kLibraryLead[] = "Error while printing: ";
}  // namespace

PrintErrorCapture::PrintErrorCapture() { m_previous = wxLog::SetActiveTarget(this); }

PrintErrorCapture::~PrintErrorCapture()
{
    // Restores the previous target only if no other target took over in the meantime.
    if (wxLog::GetActiveTarget() == this)
        wxLog::SetActiveTarget(m_previous);
}

void PrintErrorCapture::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    if (level > wxLOG_Error) {
        // Warnings and notes go where they went before the job.
        if (m_previous)
            m_previous->LogTextAtLevel(level, msg);
        return;
    }
    (void)info;
    std::string text = msg.utf8_string();
    if (text.rfind(kLibraryLead, 0) == 0)
        text.erase(0, sizeof kLibraryLead - 1);
    m_reason = text;
}

}  // namespace lfplat
