/*
 * Exercises the atomic file writer: WriteFileAtomically writes a whole buffer in one call, while
 * AtomicFile takes Open, then any number of Write calls, then Commit, with Error and ErrorNumber
 * giving the last failure. Each test puts a target in its own TempDir and then checks both the
 * target's bytes and, through EntriesIn, that no temporary is left beside it. The cases cover
 * replacing a file, keeping modes and owners, following symlinks to the real file, read-only
 * targets and folders, a descriptor closed under the stream, a killed writer, targets that are not
 * regular files, names at the folder's length limit and a commit that must not replace.
 */
#include "platform/AtomicFile.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Counts the entries of dir, hidden ones included, without recursing. Tests compare the count with
// the number of files they made, so a leftover temporary shows up as one too many.
size_t EntriesIn(const fs::path& dir)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

TEST(AtomicFile, ReplacesTargetAndLeavesNoTemporary)
{
    lftest::TempDir dir;
    auto target = dir / "qkvex.sess";
    lftest::WriteText(target, "old contents");
    std::string error;
    // The "\r\n" checks that the bytes are stored exactly as given.
    ASSERT_TRUE(lfplat::WriteFileAtomically(target.string(), "new\r\n", 0600, &error)) << error;
    EXPECT_EQ(lftest::ReadText(target), "new\r\n");
    // One entry means the replaced target is there and no temporary is.
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(AtomicFile, NewFileGetsRequestedModeAndExistingKeepsItsOwn)
{
    lftest::TempDir dir;
    auto fresh = dir / "secret";
    ASSERT_TRUE(lfplat::WriteFileAtomically(fresh.string(), "x", 0600));
    // Masking with perms::all keeps the nine permission bits; a new file must get exactly the 0600
    // that was asked for.
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    auto existing = dir / "shared";
    lftest::WriteText(existing, "a");
    fs::permissions(existing, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The existing file is 0640 and 0600 is asked for; it must stay 0640, because the requested
    // mode applies only to a file that is new.
    ASSERT_TRUE(lfplat::WriteFileAtomically(existing.string(), "b", 0600));
    EXPECT_EQ(fs::status(existing).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(AtomicFile, UncommittedWriteLeavesTargetUntouched)
{
    lftest::TempDir dir;
    auto target = dir / "image.bmp";
    lftest::WriteText(target, "original");
    {
        lfplat::AtomicFile file(target.string());
        ASSERT_TRUE(file.Open());
        // The partial bytes go to a temporary only; the destructor, with no Commit, has to remove
        // it and leave the target alone.
        ASSERT_TRUE(file.Write("half of the new"));
        // Destroyed without Commit, as when an encoder fails half way.
    }
    EXPECT_EQ(lftest::ReadText(target), "original");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(AtomicFile, ReadOnlyFolderFailsWithReasonAndKeepsTarget)
{
    lftest::TempDir dir;
    auto target = dir / "keep.txt";
    lftest::WriteText(target, "original");
    // A folder its user (and, when the suite runs as root, everyone) may read and enter
    // but not write in.
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(dir.path(), readOnly);
    // The check runs as a non-root user, since root could write in the folder anyway. An empty
    // result means the switch failed. Inside, 0 is a pass, 1 an unexpected success and 2 a reason
    // that leaves out the file's name.
    const auto status = lftest::RunWithoutRoot([&] {
        std::string error;
        if (lfplat::WriteFileAtomically(target.string(), "new", 0644, &error))
            return 1;
        return error.find("keep.txt") != std::string::npos ? 0 : 2;  // the reason names the file
    });
    // Write permission comes back before any assertion, because a failing ASSERT returns early and
    // would leave the folder read-only.
    fs::permissions(dir.path(), fs::perms::owner_all);
    ASSERT_TRUE(status) << "could not act as an ordinary user";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(lftest::ReadText(target), "original");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(AtomicFile, FullDeviceFailsAtCommitAndKeepsTarget)
{
    // A disk that fills up fails the buffered writes late, at flush time. Simulate it
    // by closing the descriptor under the stream: every later write and flush fails.
    lftest::TempDir dir;
    auto target = dir / "photo.jpg";
    lftest::WriteText(target, "original");
    lfplat::AtomicFile file(target.string());
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("some bytes"));
    ::close(fileno(file.Stream()));
    // A 64 KiB write is larger than a usual stdio buffer, so the stream has to try the closed
    // descriptor. Its result goes unchecked because, depending on buffering, the failure can show
    // here or only at Commit.
    std::string big(1 << 16, 'x');
    file.Write(big);
    EXPECT_FALSE(file.Commit());
    EXPECT_FALSE(file.Error().empty());
    EXPECT_EQ(lftest::ReadText(target), "original");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(AtomicFile, MissingFolderFails)
{
    lftest::TempDir dir;
    std::string error;
    // Two folder levels are missing. The write must fail and still give a reason.
    EXPECT_FALSE(lfplat::WriteFileAtomically((dir / "no" / "such" / "file").string(), "x", 0644, &error));
    EXPECT_FALSE(error.empty());
}

namespace {

// Runs WriteFileAtomically with mode 0644 and returns the error text, or an empty string on
// success. This lets tests ASSERT_EQ against "" and print the reason when it fails.
std::string ErrorOfWrite(const fs::path& target, const std::string& data)
{
    std::string error;
    if (lfplat::WriteFileAtomically(target.string(), data, 0644, &error))
        return {};
    return error;
}

}  // namespace

TEST(AtomicFile, LinkIsFollowedAndTheFileItNamesIsWritten)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link name -> what it points to
        const char* writeThrough;
    };
    // A target that starts with '@' is made absolute below by putting the TempDir path where the
    // '@' was, so "@/real/photo.jpg" becomes "<dir>/real/photo.jpg". Other targets are stored as
    // written and so resolve from the link's own folder; the chain goes a.jpg to b.jpg to
    // real/photo.jpg.
    const Case cases[] = {
        {"absolute", {{"photo.jpg", "@/real/photo.jpg"}}, "photo.jpg"},
        {"relative", {{"photo.jpg", "real/photo.jpg"}}, "photo.jpg"},
        {"chain", {{"a.jpg", "b.jpg"}, {"b.jpg", "real/photo.jpg"}}, "a.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lftest::TempDir dir;
        fs::create_directory(dir / "real");
        const auto real = dir / "real" / "photo.jpg";
        lftest::WriteText(real, "old");
        // Mode 0640 on the real file is what the replacement must keep.
        fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        for (const auto& [link, to] : c.links)
            fs::create_symlink(to.starts_with('@') ? (dir.path().string() + to.substr(1)) : to, dir / link);

        ASSERT_EQ(ErrorOfWrite(dir / c.writeThrough, "new"), "");
        EXPECT_EQ(lftest::ReadText(real), "new");
        // Each link must still be a link afterwards: the writer replaces the file the chain ends
        // at, not the link it was given.
        for (const auto& link : c.links)
            EXPECT_TRUE(fs::is_symlink(dir / link.first)) << link.first;
        EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // One entry in real/ means no temporary was left beside the real file.
        EXPECT_EQ(EntriesIn(dir / "real"), 1u);
    }
}

TEST(AtomicFile, OwnerOfTheReplacedFileIsKeptWhereAllowed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    lftest::TempDir dir;
    const auto target = dir / "shared.jpg";
    lftest::WriteText(target, "old");
    // Hands the target to another user and group with mode 0666; only root may chown, hence the
    // skip above.
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ::chmod(target.c_str(), 0666);
    ASSERT_EQ(ErrorOfWrite(target, "new"), "");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The replacement must carry over uid, gid and all twelve mode bits; 07777 includes the set-id
    // and sticky bits.
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
}

TEST(AtomicFile, FileTheUserCannotWriteIsNotReplacedEvenByAnOverridingProcess)
{
    // Renaming over a file needs only the folder's permission; the writer itself has to
    // refuse a read-only file, and root (which may write anything) refuses it too.
    lftest::TempDir dir;
    const auto target = dir / "keep.jpg";
    lftest::WriteText(target, "original");
    // Mode 0444: no one, the owner included, has write permission.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto link = dir / "link.jpg";
    fs::create_symlink(target, link);
    // Both the file and a symlink to it must be refused. Each error names the path as given, so
    // the link case names link.jpg.
    for (const auto& path : {target, link}) {
        lfplat::AtomicFile file(path.string());
        // The && chain stops at the first step that fails; whichever step refuses, ErrorNumber
        // must be EACCES.
        EXPECT_FALSE(file.Open() && file.Write("new") && file.Commit());
        EXPECT_EQ(file.ErrorNumber(), EACCES);
        EXPECT_NE(file.Error().find(path.filename().string()), std::string::npos) << file.Error();
        EXPECT_NE(file.Error().find(std::strerror(EACCES)), std::string::npos) << file.Error();
    }
    EXPECT_EQ(lftest::ReadText(target), "original");
    // Two entries: the target and the link.
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

TEST(AtomicFile, FileMadeReadOnlyWhileBeingWrittenIsNotReplaced)
{
    lftest::TempDir dir;
    const auto target = dir / "keep.jpg";
    lftest::WriteText(target, "original");
    lfplat::AtomicFile file(target.string());
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("new"));
    // Making the target read-only after Open shows that write permission is checked again at
    // Commit, not only when the file is opened.
    fs::permissions(target, fs::perms::owner_read);
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.ErrorNumber(), EACCES);
    EXPECT_EQ(lftest::ReadText(target), "original");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(AtomicFile, NoPlainFileInPlaceOfTheTargetIsReplaced)
{
    lftest::TempDir dir;
    const auto fifo = dir / "settings.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing would wait for a reader, so getting an error back at all shows
    // the writer does not do that. The FIFO must also stay in place.
    EXPECT_NE(ErrorOfWrite(fifo, "x"), "");
    EXPECT_TRUE(fs::is_fifo(fifo));

    const auto folder = dir / "qkvex.sess";
    fs::create_directory(folder);
    lfplat::AtomicFile file(folder.string());
    EXPECT_FALSE(file.Open());
    // A folder is refused at Open with EISDIR, before any temporary exists.
    EXPECT_EQ(file.ErrorNumber(), EISDIR);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

TEST(AtomicFile, KilledWriterLeavesNoTemporaryBeside)
{
    lftest::TempDir dir;
    const auto target = dir / "photo.jpg";
    lftest::WriteText(target, "original");
    // The writer runs in a child so that SIGKILL can end it without running any destructor, which
    // means the AtomicFile cleanup never happens.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        lfplat::AtomicFile file(target.string());
        // The flush puts the partial bytes into the file before the kill, so there is data that a
        // visible temporary would hold.
        if (file.Open() && file.Write("half of the new"))
            std::fflush(file.Stream());
        ::kill(getpid(), SIGKILL);
        // _exit is reached only if the kill failed; the WIFSIGNALED check below then fails the
        // test.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(lftest::ReadText(target), "original");
    // Only the target may remain, even though nothing got the chance to remove the temporary.
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(AtomicFile, LongestNameTheFolderAllowsCanBeReplaced)
{
    lftest::TempDir dir;
    for (size_t length : {size_t{250}, size_t{255}}) {
        SCOPED_TRACE(length);
        // Two-byte characters, so that shortening could cut one in half.
        std::string leaf;
        // Worked through for 250, the loop adds 123 two-byte pairs (246 bytes), resize changes
        // nothing and ".jpg" makes 250. For 255 it adds 125 pairs (250 bytes), resize appends one
        // 'a' to reach 251, and ".jpg" makes 255.
        while (leaf.size() + 2 <= length - 4)
            leaf += "\xC3\xA9";
        leaf.resize(length - 4, 'a');
        leaf += ".jpg";
        const auto target = dir / leaf;
        lftest::WriteText(target, "old");
        // Both sync modes use the same name, and "old" is rewritten between them so that each
        // write is seen to replace it.
        for (auto sync : {lfplat::AtomicSync::Durable, lfplat::AtomicSync::NoSync}) {
            std::string error;
            ASSERT_TRUE(lfplat::WriteFileAtomically(target.string(), "new", 0644, &error, sync)) << error;
            EXPECT_EQ(lftest::ReadText(target), "new");
            lftest::WriteText(target, "old");
        }
        fs::remove(target);
    }
    // Each long file is removed after its round, so the folder ends empty.
    EXPECT_EQ(EntriesIn(dir.path()), 0u);
}

TEST(AtomicFile, CommitWithoutReplaceLeavesAnExistingFile)
{
    lftest::TempDir dir;
    const auto target = dir / "copy.jpg";
    lftest::WriteText(target, "there first");
    lfplat::AtomicFile file(target.string());
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("copy"));
    // Commit(false) refuses to replace an existing target and reports EEXIST, leaving the old
    // contents and no temporary.
    EXPECT_FALSE(file.Commit(false));
    EXPECT_EQ(file.ErrorNumber(), EEXIST);
    EXPECT_EQ(lftest::ReadText(target), "there first");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);

    const auto fresh = dir / "new.jpg";
    lfplat::AtomicFile second(fresh.string());
    // With no existing target, Commit(false) creates the file.
    ASSERT_TRUE(second.Open() && second.Write("copy") && second.Commit(false)) << second.Error();
    EXPECT_EQ(lftest::ReadText(fresh), "copy");
}

TEST(AtomicFile, TemporaryNamesAreRecognised)
{
    // A recognised name starts with a dot and ends in ".tmp-" plus exactly six characters. The
    // base between them may be empty, as in "..tmp-XXXXXX".
    EXPECT_TRUE(lfplat::IsAtomicTemporaryName(".photo.jpg.tmp-a1B2c3"));
    EXPECT_TRUE(lfplat::IsAtomicTemporaryName("..tmp-XXXXXX"));
    // Rejected, in order: no leading dot, a five-character suffix, a slash in the suffix, and no
    // suffix at all.
    EXPECT_FALSE(lfplat::IsAtomicTemporaryName("photo.jpg.tmp-a1B2c3"));
    EXPECT_FALSE(lfplat::IsAtomicTemporaryName(".photo.jpg.tmp-a1B2c"));
    EXPECT_FALSE(lfplat::IsAtomicTemporaryName(".photo.jpg.tmp-a1B2c/"));
    EXPECT_FALSE(lfplat::IsAtomicTemporaryName(".photo.jpg"));
}
