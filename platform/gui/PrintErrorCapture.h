#pragma once
// The errors the window library logs while a print job runs (the toolkit's reason a job
// failed: "Error while printing: No space left on device"), kept for the job's outcome
// instead of shown in a box of their own, so the user is told once, with the reason.

#include <wx/log.h>

#include <string>

namespace lfplat {

class PrintErrorCapture : public wxLog {
public:
    // Becomes the active log target; the destructor puts the previous one back.
    PrintErrorCapture();
    ~PrintErrorCapture() override;
    PrintErrorCapture(const PrintErrorCapture&) = delete;
    PrintErrorCapture& operator=(const PrintErrorCapture&) = delete;

    // The last error logged, without the library's "Error while printing: " lead; empty
    // when none was.
    const std::string& Reason() const { return m_reason; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    wxLog* m_previous = nullptr;
    std::string m_reason;
};

}  // namespace lfplat
