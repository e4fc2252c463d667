/*
 * A UserErrorLog writing to a temporary file is made the toolkit's active log target, then fed
 * errors, a warning and a note through wxLog::OnLog. TakeErrors hands over the waiting errors,
 * each text once, and empties the list on taking. Every record, whatever its level, also lands in
 * the file. The earlier target is put back and the log deleted before the file is closed and read.
 */
#include "platform/gui/UserErrorLog.h"

#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Logs as the library does, through the active target.
void Log(wxLogLevel level, const char* text) { wxLog::OnLog(level, wxString::FromUTF8(text), std::time(nullptr)); }

// The library's errors reach the user; its warnings and notes only the error output,
// which still gets every record.
TEST(UserErrorLog, ErrorsAreKeptForTheUserAndEveryRecordGoesToTheOutput)
{
    lftest::TempDir dir;
    const auto outputPath = dir / "stderr.txt";
    std::FILE* output = std::fopen(outputPath.c_str(), "w+");
    ASSERT_NE(output, nullptr);
    // Held by a raw pointer: SetActiveTarget does not take ownership, so the test deletes the log
    // itself once the earlier target is back.
    auto* log = new lfplat::UserErrorLog(output);
    wxLog* previous = wxLog::SetActiveTarget(log);
    Log(wxLOG_Error, "The file '/p/a.jpg' doesn't exist and couldn't be opened.");
    Log(wxLOG_Warning, "a warning");
    Log(wxLOG_Message, "a note");
    // The same text again while the first is still waiting, so the two are taken as one.
    Log(wxLOG_Error, "The file '/p/a.jpg' doesn't exist and couldn't be opened.");
    Log(wxLOG_Error, "Can't open \xc3\xa9t\xc3\xa9.jpg");
    wxLog::FlushActive();
    const std::vector<std::string> errors = log->TakeErrors();
    const std::vector<std::string> again = log->TakeErrors();
    // Logged after the taking, so it waits anew and is taken again.
    Log(wxLOG_Error, "The file '/p/a.jpg' doesn't exist and couldn't be opened.");
    const std::vector<std::string> later = log->TakeErrors();
    // The earlier target is restored before the log is deleted, and the file is closed only after
    // the log that writes to it is gone.
    wxLog::SetActiveTarget(previous);
    delete log;
    std::fclose(output);

    EXPECT_EQ(errors, (std::vector<std::string>{"The file '/p/a.jpg' doesn't exist and couldn't be opened.",
                                                "Can't open \xc3\xa9t\xc3\xa9.jpg"}))
        << "the same text waiting twice is told once";
    EXPECT_TRUE(again.empty()) << "taken errors are not told again";
    EXPECT_EQ(later.size(), 1u) << "an error logged anew is told anew";
    // Read after fclose, so everything the log wrote has been flushed to the file.
    const std::string written = lftest::ReadText(outputPath);
    for (const char* text : {"doesn't exist", "a warning", "a note", "\xc3\xa9t\xc3\xa9.jpg"})
        EXPECT_NE(written.find(text), std::string::npos) << text << " missing from " << written;
}

}  // namespace
