#include "platform/ProgramStart.h"

#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A stand-in program that records its working folder and its arguments, each ended by a NUL.
fs::path WriteRecorder(const lftest::TempDir& dir)
{
    const fs::path script = dir / "recorder";
    // The record is written to record.part and then renamed, so WaitForRecord, which polls for
    // record, never reads a half-written file. pwd ends in a newline and each argument ends in a
    // NUL: run in /w with arguments a and "", the file holds "/w\n", "a\0" and "\0".
    lftest::WriteText(script, "#!/bin/sh\n"
                              "out=\"$(dirname \"$0\")/record\"\n"
                              "{ pwd; printf '%s\\0' \"$@\"; } > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    // owner_all includes execute permission, which the start needs.
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// A parsed record: the recorder's working folder and its arguments in order.
struct Record {
    std::string folder;
    std::vector<std::string> args;
};

Record WaitForRecord(const lftest::TempDir& dir)
{
    const fs::path file = dir / "record";
    // Polls up to 500 times at 10 ms, about 5 seconds, for the file to appear, since the started
    // program runs on its own.
    for (int i = 0; i < 500 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Record r;
    const std::string text = lftest::ReadText(file);
    const size_t eol = text.find('\n');
    // With no newline there is no record. Folder and arguments stay empty, and the caller's
    // comparison then fails.
    if (eol == std::string::npos)
        return r;
    r.folder = text.substr(0, eol);
    // Arguments are split at NULs rather than newlines, so an argument holding a line break, or an
    // empty one, comes back whole; in "a\0\0" the second NUL gives the empty argument.
    for (size_t pos = eol + 1; pos < text.size();) {
        const size_t end = text.find('\0', pos);
        r.args.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return r;
}

TEST(ProgramStart, EachArgumentArrivesWhole)
{
    // Spaces, quotes, shell expansions and separators, a leading dash, an empty argument and a
    // line break. A shell in between, or a split on whitespace, would change the list compared
    // below.
    const std::vector<std::vector<std::string>> cases = {
        {"/tmp/a b.jpg"},
        {"\"quoted\" name.png", "$HOME;`x`|y*"},
        {"-starts-with-dash", ""},
        {"line\nbreak.jpg"},
    };
    for (const auto& args : cases) {
        // A fresh folder for each case, so a record from the previous case cannot be read.
        lftest::TempDir dir;
        const fs::path recorder = WriteRecorder(dir);
        ASSERT_EQ(lfplat::StartProgram(recorder.string(), args), lfplat::kStartOk);
        EXPECT_EQ(WaitForRecord(dir).args, args) << args[0];
    }
}

TEST(ProgramStart, RunsInTheGivenWorkingFolder)
{
    lftest::TempDir dir, work;
    const fs::path recorder = WriteRecorder(dir);
    ASSERT_EQ(lfplat::StartProgram(recorder.string(), {"x"}, work.str()), lfplat::kStartOk);
    // Both sides are canonicalised because the TempDir path and the one pwd prints can differ
    // through links.
    EXPECT_EQ(fs::canonical(WaitForRecord(dir).folder), fs::canonical(work.path()));
}

TEST(ProgramStart, FailuresComeBackAsTheirCodes)
{
    lftest::TempDir dir;
    lftest::WriteText(dir / "plain.txt", "not a program");
    lftest::WriteText(dir / "garbage", "\x01\x02 not an executable format");
    fs::permissions(dir / "garbage", fs::perms::owner_all);
    const fs::path recorder = WriteRecorder(dir);

    struct Case {
        std::string program;
        std::string folder;
        int expected;
    };
    // In order: a missing file, a file with no execute permission, a path that passes through a
    // regular file as if it were a folder, an executable file in no known format, and a good
    // program given a missing working folder.
    const Case cases[] = {
        {(dir / "pixoro").string(), "", lfplat::kStartFileNotFound},
        {(dir / "plain.txt").string(), "", lfplat::kStartAccessDenied},
        {(dir / "plain.txt" / "pixoro").string(), "", lfplat::kStartPathNotFound},
        {(dir / "garbage").string(), "", lfplat::kStartBadFormat},
        {recorder.string(), (dir / "no such folder").string(), lfplat::kStartPathNotFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lfplat::StartProgram(c.program, {"x"}, c.folder), c.expected) << c.program << " in " << c.folder;
    // No record shows that the recorder did not run even in the last case, whose only fault is the
    // working folder.
    EXPECT_FALSE(fs::exists(dir / "record"));
}

// Whether fd turns readable within the time.
bool Readable(int fd, std::chrono::milliseconds within)
{
    pollfd p{fd, POLLIN, 0};
    // poll returns the number of descriptors with events, so a result of 1 also covers a hang-up,
    // when every writer of a pipe has closed. A zero timeout checks without waiting.
    return ::poll(&p, 1, static_cast<int>(within.count())) == 1;
}

TEST(ProgramStart, AWatchedProgramTellsHowItEndedAfterTheStartHasReturned)
{
    lftest::TempDir dir;
    struct Case {
        const char* script;
        int ended;
    };
    // kill -9 of the shell itself leaves no exit status, which ReadProgramEnd reports as
    // kEndedOtherwise.
    const Case cases[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"exit 4", 4},
        {"kill -9 $$", lfplat::kEndedOtherwise},
    };
    for (const Case& c : cases) {
        // The program waits for the test's word before it ends.
        const fs::path program = dir / "program";
        const fs::path go = dir / "go";
        // The go file from the previous case is removed, or this case's program would end at once.
        fs::remove(go);
        lftest::WriteText(program, "#!/bin/sh\n" + lftest::WaitForFileLines(go) + c.script + "\n");
        fs::permissions(program, fs::perms::owner_all);
        // -2 is neither a descriptor nor the -1 that a failed start sets, so the ASSERT below
        // shows that the start filled it in.
        int end = -2;
        ASSERT_EQ(lfplat::StartProgramSilently(program.string(), {"x"}, &end), lfplat::kStartOk) << c.script;
        ASSERT_GE(end, 0);
        // 50 ms with the end still not readable shows that the start returned while the program
        // was still waiting.
        EXPECT_FALSE(Readable(end, std::chrono::milliseconds(50))) << "told before the program ended";
        lftest::WriteText(go, "");
        ASSERT_TRUE(Readable(end, std::chrono::seconds(10))) << c.script;
        EXPECT_EQ(lfplat::ReadProgramEnd(end), c.ended) << c.script;
        ::close(end);
    }

    // Nothing started: no descriptor.
    int end = -2;
    // A failed start returns its code and sets the descriptor to -1, so there is nothing to close.
    EXPECT_EQ(lfplat::StartProgramSilently((dir / "missing").string(), {}, &end), lfplat::kStartFileNotFound);
    EXPECT_EQ(end, -1);
}

// The process that waits for a watched program keeps none of the caller's descriptors
// open (the display connection among them would keep the caller's windows on the screen
// after it has ended), its standard streams included: with them on a pipe to a log
// reader, the reader would wait for as long as the program runs.
TEST(ProgramStart, TheWatcherKeepsNoneOfTheCallersDescriptors)
{
    lftest::TempDir dir;
    const fs::path program = dir / "program";
    const fs::path go = dir / "go";
    lftest::WriteText(program, "#!/bin/sh\n" + lftest::WaitForFileLines(go));
    fs::permissions(program, fs::perms::owner_all);
    struct Case {
        const char* what;
        bool onStandardStreams;
    };
    const Case cases[] = {{"a pipe of the caller's own", false}, {"standard output and error on a pipe", true}};
    for (const Case& c : cases) {
        fs::remove(go);
        int ours[2];
        // O_CLOEXEC marks both ends close-on-exec; the first case checks that the watcher still
        // does not keep the write end.
        ASSERT_EQ(::pipe2(ours, O_CLOEXEC), 0);
        int saved[2] = {-1, -1};
        if (c.onStandardStreams) {
            // As a shell sets up `program 2>&1 | reader`: dup2 leaves them inheritable.
            saved[0] = ::dup(STDOUT_FILENO);
            saved[1] = ::dup(STDERR_FILENO);
            ASSERT_GE(::dup2(ours[1], STDOUT_FILENO), 0);
            ASSERT_GE(::dup2(ours[1], STDERR_FILENO), 0);
        }
        int end = -1;
        const int started = lfplat::StartProgramSilently(program.string(), {}, &end);
        // The standard streams are restored before any assertion, so a failure message goes to the
        // real output and not into the pipe.
        if (c.onStandardStreams) {
            ::dup2(saved[0], STDOUT_FILENO);
            ::dup2(saved[1], STDERR_FILENO);
            ::close(saved[0]);
            ::close(saved[1]);
        }
        ::close(ours[1]);
        ASSERT_EQ(started, lfplat::kStartOk) << c.what;
        // With no other holder of its write end, the pipe ends while the program still runs.
        const bool ended = Readable(ours[0], std::chrono::seconds(5));
        EXPECT_TRUE(ended) << c.what << ": another process holds the caller's pipe";
        char byte;
        if (ended) {
            // A read of 0 bytes is end of file, which confirms that the readiness came from the
            // pipe closing.
            EXPECT_EQ(::read(ours[0], &byte, 1), 0) << c.what;
        }
        // The program is still waiting for go, so its end must not be readable yet.
        EXPECT_FALSE(Readable(end, std::chrono::milliseconds(0))) << c.what;
        lftest::WriteText(go, "");
        EXPECT_TRUE(Readable(end, std::chrono::seconds(10))) << c.what;
        // The script is only the wait lines, and its end must read 0 once it has passed them.
        EXPECT_EQ(lfplat::ReadProgramEnd(end), 0) << c.what;
        ::close(end);
        ::close(ours[0]);
    }
}

// A stand-in program waiting for the test's word gives up once the test's folder is
// gone, so one left by a failed test does not run for ever.
TEST(ProgramStart, AStandInProgramEndsWhenTheTestsFolderIsGone)
{
    lftest::TempDir dir;
    const fs::path folder = dir / "test";
    fs::create_directories(folder);
    const fs::path program = folder / "program";
    lftest::WriteText(program, "#!/bin/sh\n" + lftest::WaitForFileLines(folder / "go") + "exit 0\n");
    fs::permissions(program, fs::perms::owner_all);
    int end = -1;
    ASSERT_EQ(lfplat::StartProgramSilently(program.string(), {}, &end), lfplat::kStartOk);
    EXPECT_FALSE(Readable(end, std::chrono::milliseconds(100))) << "ended before its folder went";
    // Removing the folder takes away the place where go would appear, so the wait can never be
    // satisfied.
    fs::remove_all(folder);
    ASSERT_TRUE(Readable(end, std::chrono::seconds(10))) << "still waiting with its folder gone";
    // 125 rather than the script's own exit 0 shows that the program ended inside the wait, not
    // after it.
    EXPECT_EQ(lfplat::ReadProgramEnd(end), 125);
    ::close(end);
}

TEST(ProgramStart, FailureTextsCoverTheListedCodesOnly)
{
    EXPECT_STREQ(lfplat::StartFailureText(2), "System Error: Application viewer not found.");
    EXPECT_STREQ(lfplat::StartFailureText(0), "System Error: The operating system is out of memory or resources.");
    EXPECT_STREQ(lfplat::StartFailureText(32), "System Error: The specified dynamic-link library was not found.");
    EXPECT_STREQ(lfplat::StartFailureText(11),
                 "System Error: The .exe file is invalid (non-Win32\u00ae .exe or error in .exe image).");
    // Thirteen codes have texts; every other code from -1 to 40 must give nullptr.
    const int listed[] = {0, 2, 3, 5, 8, 11, 26, 27, 28, 29, 30, 31, 32};
    for (int code = -1; code <= 40; ++code) {
        const bool hasText = std::find(std::begin(listed), std::end(listed), code) != std::end(listed);
        EXPECT_EQ(lfplat::StartFailureText(code) != nullptr, hasText) << code;
    }
    // Every code StartProgram can report has a message; success has none.
    for (int code : {lfplat::kStartNoResources, lfplat::kStartFileNotFound, lfplat::kStartPathNotFound,
                     lfplat::kStartAccessDenied, lfplat::kStartOutOfMemory, lfplat::kStartBadFormat,
                     lfplat::kStartSharingViolation, lfplat::kStartLibraryNotFound})
        EXPECT_NE(lfplat::StartFailureText(code), nullptr) << code;
    // kStartOk has no text, so it is none of the listed codes.
    EXPECT_EQ(lfplat::StartFailureText(lfplat::kStartOk), nullptr);
}

TEST(ProgramStart, ABrowserStartNamesAMissingFileNotAViewer)
{
    using lfplat::StartedFor;
    // Only code 2 reads differently when a file rather than a viewer was started.
    EXPECT_STREQ(lfplat::StartFailureText(2, StartedFor::File), "System Error: Application file not found.");
    // Every other code reads the same whatever was started.
    for (int code = -1; code <= 40; ++code) {
        if (code == 2)
            continue;
        const char* viewer = lfplat::StartFailureText(code, StartedFor::Viewer);
        const char* file = lfplat::StartFailureText(code, StartedFor::File);
        // For every other code, the viewer and file texts must agree in whether they exist and, by
        // STREQ, in their content.
        ASSERT_EQ(viewer == nullptr, file == nullptr) << code;
        if (viewer) {
            EXPECT_STREQ(viewer, file) << code;
        }
    }
}

TEST(ProgramStart, ExecutableFolderHoldsTheRunningProgram)
{
    const std::string folder = lfplat::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // fs::equivalent compares the files themselves, so the running binary, named platform_tests,
    // must sit in the folder returned.
    EXPECT_TRUE(fs::equivalent(folder + "platform_tests", "/proc/self/exe"));
}

}  // namespace
