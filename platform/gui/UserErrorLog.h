#pragma once
// The window library's log for a program with windows: every record still goes to the
// error output, and the errors are also kept for the program to show the user in a
// message box of its own, once its current command is done. The library's own error box
// is never used: a box opened from inside a failing call would come at any moment.

#include <wx/log.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace lfplat {

class UserErrorLog : public wxLog {
public:
    // output: where every record is written as well (the error output by default).
    explicit UserErrorLog(std::FILE* output = stderr) : m_output(output) {}

    // The errors logged since the last call, in order, each text once.
    std::vector<std::string> TakeErrors();

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override;

private:
    std::FILE* m_output;
    std::mutex m_mutex;
    std::vector<std::string> m_errors;
};

}  // namespace lfplat
