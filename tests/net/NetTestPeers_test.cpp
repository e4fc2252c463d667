// The test peers' own machinery: a started peer is recognised by its process tree,
// read from the process folder while the machine's other processes come and go.
#include "tests/net/NetTestPeers.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// A process folder as the look finds it on a busy machine: besides the processes it
// reads whole, one that ended after its record was opened (the read fails: a folder in
// the record's place fails the same way), one that ended before, a record cut short
// and names that are no process. Each of those is passed over.
TEST(ProcessTreeLookUp, RecordsThatCannotBeReadArePassedOver)
{
    lftest::TempDir proc;
    const auto record = [&](const std::string& pid, const std::string& text) {
        fs::create_directories(proc / pid);
        std::ofstream(proc / pid / "stat") << text;
    };
    record("10", "10 (root) S 1 10 10 0 -1");
    record("11", "11 (child) S 10 10 10 0 -1");
    record("15", "15 (a) S 10) S 11 10 10 0 -1");  // a name holding ") S 10"
    fs::create_directories(proc / "12" / "stat");  // opened, then the read fails
    fs::create_directories(proc / "13");           // ended before the open
    record("14", "14 (cut)");
    record("16", "16 (short) S");
    record("99999999999", "99999999999 (too big) S 10 0");
    record("self", "1 (self) S 10 0");
    fs::create_directory_symlink(proc / "10", proc / "thread-self");

    std::vector<int> tree;
    ASSERT_NO_THROW(tree = nettest::ProcessTree(10, proc.path()));
    EXPECT_EQ((std::vector<int>{10, 11, 15}), tree);
    EXPECT_EQ(std::vector<int>{12}, nettest::ProcessTree(12, proc.path()));
    EXPECT_EQ(std::vector<int>{10}, nettest::ProcessTree(10, proc / "missing"));
}

// The real process folder: a shell's tree holds the program it started, and a process
// that has ended has no tree beyond itself.
TEST(ProcessTreeLookUp, FindsTheDescendantsOfARunningProcess)
{
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t shell = fork();
    ASSERT_GE(shell, 0);
    if (shell == 0) {
        dup2(ready[1], 1);
        execl("/bin/sh", "sh", "-c", "sleep 60 & echo $!; wait", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    char text[32] = {};
    const ssize_t n = read(ready[0], text, sizeof text - 1);
    close(ready[0]);
    const int sleeper = n > 0 ? std::atoi(text) : -1;
    EXPECT_GT(sleeper, 0);

    const std::vector<int> tree = nettest::ProcessTree(shell);
    EXPECT_EQ((std::vector<int>{shell, sleeper}), tree);

    kill(sleeper, SIGKILL);
    kill(shell, SIGKILL);
    ASSERT_EQ(shell, waitpid(shell, nullptr, 0));
    EXPECT_EQ(std::vector<int>{shell}, nettest::ProcessTree(shell));
}
