// How a finished print job is told: the printer's result and the printout's tally give
// the cause, and the words name it.
#include "platform/gui/PrintOutcome.h"

#include "platform/gui/PrintErrorCapture.h"
#include "platform/gui/PrintTally.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <optional>

namespace {

using Kind = lfplat::PrintOutcome::Kind;

// A PrintTally whose answers are set by hand (whether the job began, and a page count). ResetTally
// puts both back to a job not begun with no pages.
struct Tally : lfplat::PrintTally {
    Tally(bool jobBegan, int pagesPrinted) : began(jobBegan), pages(pagesPrinted) {}
    bool began;
    int pages;
    bool JobBegan() const override { return began; }
    int PagesPrinted() const override { return pages; }
    void ResetTally() override { began = false, pages = 0; }
};

TEST(PrintOutcome, TheCauseOfANothingPrintedIsTold)
{
    // printed and error go to ClassifyPrint as its first two arguments. An empty tally stands for
    // a printout that keeps none and is passed as a null pointer. An empty file means no output
    // file was named.
    struct Case {
        const char* what;
        bool printed, error;
        std::optional<Tally> tally;
        const char* file;
        Kind kind;
    };
    // Read across the rows: a tally that began but counts 0 pages gives NoPage whether the job
    // reported success or cancel. With the error flag set, a named file gives FileNotWritten and
    // an empty name gives PrinterError.
    const Case cases[] = {
        {"printed", true, false, Tally(true, 1), "", Kind::Printed},
        {"printed, printout keeps no tally", true, false, std::nullopt, "", Kind::Printed},
        {"dialog cancelled", false, false, Tally(false, 0), "", Kind::Cancelled},
        {"no page in the range, reported as success", true, false, Tally(true, 0), "", Kind::NoPage},
        {"no page in the range, reported as cancel", false, false, Tally(true, 0), "", Kind::NoPage},
        {"file not written after pages were drawn", false, true, Tally(true, 1), "/x/out.pdf",
         Kind::FileNotWritten},
        {"printer error", false, true, Tally(true, 1), "", Kind::PrinterError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // &*c.tally is the address of the Tally held in the optional, so ClassifyPrint reads the
        // very object the case built.
        const auto outcome = lfplat::ClassifyPrint(c.printed, c.error, c.tally ? &*c.tally : nullptr, c.file);
        EXPECT_EQ(outcome.kind, c.kind);
        const std::string said = lfplat::PrintOutcomeText(outcome);
        // Text and kind must agree: an outcome that did not fail gives empty text, and every
        // failure gives some words.
        EXPECT_EQ(said.empty(), !outcome.Failed()) << said;
        if (outcome.Failed()) {
            // rfind with a start of 0 can only match at position 0, so this is a starts-with test
            // for the opening every failure text shares.
            EXPECT_EQ(said.rfind("Nothing was printed: ", 0), 0u) << said;
        }
    }
}

TEST(PrintOutcome, AFileNotWrittenIsNamedWithWhatStandsInTheWay)
{
    lftest::TempDir dir;
    // A folder named like a PDF, so the path exists but cannot be written as a file.
    std::filesystem::create_directories(dir / "folder.pdf");
    // An existing file with known contents, read back at the end to show that looking left it
    // alone.
    lftest::WriteText(dir / "old.pdf", "kept");
    struct Case {
        std::filesystem::path file;
        const char* why;  // empty: nothing found
    };
    // Both empty reasons are for writable places: new.pdf is absent but its folder exists, and
    // old.pdf is an existing file. A missing parent folder gets its own reason.
    const Case cases[] = {
        {dir / "folder.pdf", "it is a folder"},
        {dir / "missing" / "out.pdf", "its folder does not exist"},
        {dir / "new.pdf", ""},
        {dir / "old.pdf", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        EXPECT_EQ(lfplat::WhyNotWritable(c.file.string()), c.why);
        lfplat::PrintOutcome outcome;
        outcome.kind = Kind::FileNotWritten;
        outcome.outputFile = c.file.string();
        // With a reason such as "it is a folder", the sentence ends "could not be written (it is a
        // folder)."; with an empty reason it ends at "written.".
        const std::string expected = "Nothing was printed: the file \"" + c.file.string() + "\" could not be written" +
                                     (*c.why ? std::string(" (") + c.why + ")." : std::string("."));
        EXPECT_EQ(lfplat::PrintOutcomeText(outcome), expected);
    }
    // Looking changed nothing.
    EXPECT_EQ(lftest::ReadText(dir / "old.pdf"), "kept");
    // WhyNotWritable must not create the file it looks at.
    EXPECT_FALSE(std::filesystem::exists(dir / "new.pdf"));
    // A folder the user may not write to, for a user the permissions hold for.
    if (::geteuid() != 0) {
        std::filesystem::create_directories(dir / "locked");
        // Read and search only, with no write, so no file can be created inside and the reason is
        // the denied permission.
        std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_EQ(lfplat::WhyNotWritable((dir / "locked" / "out.pdf").string()), "Permission denied");
        // Write is given back so the folder and anything in it can be deleted afterwards.
        std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
    }
}

TEST(PrintOutcome, TheToolkitsReasonIsTakenFromTheLogAndNamed)
{
    // Kept to check that the capture puts the earlier log target back when it ends.
    wxLog* before = wxLog::GetActiveTarget();
    std::string reason;
    {
        // While the capture lives it is the active log target, so the wxLogError below goes to it.
        lfplat::PrintErrorCapture capture;
        EXPECT_EQ(wxLog::GetActiveTarget(), &capture);
        wxLogError("Error while printing: %s", "No space left on device");
        // Reason gives only the text after "Error while printing: ". It is read here, before the
        // closing brace ends the capture.
        reason = capture.Reason();
    }
    EXPECT_EQ(reason, "No space left on device");
    EXPECT_EQ(wxLog::GetActiveTarget(), before) << "the log target of before the job is back";

    lfplat::PrintOutcome outcome;
    outcome.kind = Kind::FileNotWritten;
    outcome.outputFile = "/media/card/output.pdf";
    outcome.reason = reason;
    // outputRemoved adds a last sentence saying the incomplete file was removed.
    outcome.outputRemoved = true;
    EXPECT_EQ(lfplat::PrintOutcomeText(outcome), "Nothing was printed: the file \"/media/card/output.pdf\" could not "
                                                 "be written (No space left on device). The incomplete file was "
                                                 "removed.");
    // The same reason under PrinterError names no file and adds no removal sentence, though
    // outputRemoved is still true.
    outcome.kind = Kind::PrinterError;
    EXPECT_EQ(lfplat::PrintOutcomeText(outcome),
              "Nothing was printed: the printer reported an error (No space left on device).");
}

// Only what the failed job itself wrote goes: a plain file written since the job began.
TEST(PrintOutcome, AFailedJobsFileIsRemovedAndNothingElse)
{
    namespace fs = std::filesystem;
    lftest::TempDir dir;
    // Taken before any file below is written, so every file written here counts as written since
    // the job began unless it is aged.
    const auto began = lfplat::FileClockNow();
    const auto older = [](const fs::path& file) {
        // utimensat's first entry is the access time, left as it is by UTIME_OMIT. The second sets
        // the modification time an hour before now, so the file looks older than the job.
        const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    lftest::WriteText(dir / "written.pdf", "%PDF-1.5 cut");
    lftest::WriteText(dir / "before.pdf", "the user's own");
    older(dir / "before.pdf");
    // Written now but reached through a symbolic link: the link is kept, and so is its target.
    lftest::WriteText(dir / "target.pdf", "written now, but reached through a link");
    fs::create_symlink(dir / "target.pdf", dir / "link.pdf");
    lftest::WriteText(dir / "named.pdf", "written now, with a second name");
    // A second hard link gives named.pdf two names, and such a file is kept.
    fs::create_hard_link(dir / "named.pdf", dir / "second-name.pdf");
    fs::create_directories(dir / "folder.pdf");
    struct Case {
        const char* name;
        bool removed;
    };
    for (const Case& c : {Case{"written.pdf", true}, Case{"before.pdf", false}, Case{"link.pdf", false},
                          Case{"named.pdf", false}, Case{"folder.pdf", false}, Case{"missing.pdf", false}}) {
        SCOPED_TRACE(c.name);
        // The result is true only when the file was removed, and the list holds a single such
        // case.
        EXPECT_EQ(lfplat::RemoveFailedPrintFile((dir / c.name).string(), began), c.removed);
        // missing.pdf never existed, so there is nothing to look at. symlink_status looks at a
        // link itself, not at its target.
        if (std::string(c.name) != "missing.pdf") {
            EXPECT_EQ(fs::exists(fs::symlink_status(dir / c.name)), !c.removed);
        }
    }
    EXPECT_EQ(lftest::ReadText(dir / "before.pdf"), "the user's own");
    // Leaving link.pdf in place also leaves the file it points to.
    EXPECT_TRUE(fs::exists(dir / "target.pdf"));
    // An empty path removes nothing and gives false.
    EXPECT_FALSE(lfplat::RemoveFailedPrintFile("", began));
}

}  // namespace
