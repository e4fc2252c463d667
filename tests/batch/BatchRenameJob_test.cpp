/*
 * Runs the batch rename job on files in a temporary folder and checks the names, bytes and
 * messages it leaves. A job takes (source path, new name) pairs, an in-place flag, an output
 * folder, a copier and a message sink. Run returns an empty optional when the job ends, or a
 * question when a copy would overwrite a file. The test then calls Answer and Run again to go on.
 * Failures go to the sink, which the fixture records in order, and the job moves on to the next
 * pair.
 */
#include "batch/model/BatchRenameJob.h"
#include "batch/model/BatchRenameNames.h"

#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace batch;
namespace fs = std::filesystem;

namespace {

// One report as the sink received it, so a test can check its text and its kind.
struct Message {
    std::string text;
    MessageKind kind;
};

class BatchRenameJobTest : public ::testing::Test {
protected:
    // Writes the bytes to that name inside the temporary folder and returns the full path, which
    // the job takes as a source.
    std::string Make(const std::string& name, const std::string& bytes)
    {
        lftest::WriteText(dir / name, bytes);
        return (dir / name).string();
    }
    MessageSink Sink()
    {
        // The lambda captures this, so a job holding the sink must not outlive the fixture.
        return [this](const std::string& text, MessageKind kind) { messages.push_back({text, kind}); };
    }

    lftest::TempDir dir;
    std::vector<Message> messages;
};

}  // namespace

TEST_F(BatchRenameJobTest, RenamesInPlaceAndNeverReplacesAnExistingFile)
{
    const std::string a = Make("a.jpg", "A");
    const std::string b = Make("b.jpg", "B");
    const std::string c = Make("c.jpg", "C");
    // b would take a's name, which c still holds for a moment: the rename of b fails, and
    // both files keep their bytes.
    BatchRenameJob job({{a, "x.jpg"}, {b, "c.jpg"}, {c, "y.jpg"}}, true, "", CopyWithFileCopier, Sink());
    // No question comes back in place: the clash is reported through the sink instead of being
    // asked about.
    EXPECT_EQ(job.Run(), std::nullopt);
    EXPECT_TRUE(job.Finished());
    EXPECT_EQ(lftest::ReadText(dir / "x.jpg"), "A");
    EXPECT_EQ(lftest::ReadText(dir / "b.jpg"), "B");
    EXPECT_EQ(lftest::ReadText(dir / "y.jpg"), "C");
    // c.jpg is gone only because c became y.jpg after b's rename had already failed. The name was
    // freed too late for b.
    EXPECT_FALSE(fs::exists(dir / "c.jpg"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              "Cannot rename b.jpg: A file with the name you specified already exists.\nSpecify a different file name.");
    // Handled lists every source in input order, b included, even though its rename failed.
    EXPECT_EQ(job.Handled(), (std::vector<std::string>{a, b, c}));
}

// Names whose bytes are not UTF-8 (Latin-1 "ÿþ") go through the proposed pattern, every
// case choice and the job with their bytes, in place and into a folder.
TEST_F(BatchRenameJobTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    const std::string old = "\xFF\xFE.jpg";
    RenameOptions options;
    options.pattern = DefaultPattern(old);
    // The pattern keeps the name's raw bytes and puts question marks where the number goes.
    // BuildNewNames fills them with 000 for the first name.
    EXPECT_EQ(options.pattern, "\xFF\xFE???");
    for (const int foldCase : {kCaseUnchanged, kCaseLower, kCaseUpper}) {
        options.nameCase = foldCase;
        // Case folding must leave the non-UTF-8 bytes 0xFF and 0xFE as they are under every
        // choice.
        EXPECT_EQ(BuildNewNames(options, {old})[0].substr(0, 5), "\xFF\xFE" "000") << foldCase;
    }
    options.nameCase = kCaseUnchanged;
    const std::string renamed = BuildNewNames(options, {old})[0];
    fs::create_directory(dir / "out");
    const std::string source = Make(old, "bytes");
    BatchRenameJob copy({{source, renamed}}, false, (dir / "out").string(), CopyWithFileCopier, Sink());
    EXPECT_EQ(copy.Run(), std::nullopt);
    EXPECT_EQ(lftest::ReadText(dir / "out" / "\xFF\xFE" "000.jpg"), "bytes");
    BatchRenameJob inPlace({{source, renamed}}, true, "", CopyWithFileCopier, Sink());
    EXPECT_EQ(inPlace.Run(), std::nullopt);
    EXPECT_EQ(lftest::ReadText(dir / "\xFF\xFE" "000.jpg"), "bytes");
    EXPECT_FALSE(fs::exists(source));
    EXPECT_TRUE(messages.empty());
}

TEST_F(BatchRenameJobTest, MissingFilesAndUnusableNamesAreReportedAndTheJobGoesOn)
{
    const std::string gone = (dir / "gone.jpg").string();
    const std::string keep = Make("keep.jpg", "K");
    const std::string next = Make("next.jpg", "N");
    // The folder is what precedes the last "/", even when the name also appears earlier.
    const fs::path nested = dir / "next.jpg.d";
    fs::create_directory(nested);
    lftest::WriteText(nested / "next.jpg", "D");
    // The new name "sub/k.jpg" holds a slash, so that rename fails with a message. The nested file
    // is renamed inside next.jpg.d, not in dir.
    BatchRenameJob job({{gone, "g.jpg"}, {keep, "sub/k.jpg"}, {(nested / "next.jpg").string(), "n1.jpg"}, {next, "n2.jpg"}},
                       true, "", CopyWithFileCopier, Sink());
    EXPECT_EQ(job.Run(), std::nullopt);
    // The missing file gives an Information message, then the unusable name gives its own message;
    // the later pairs still run.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "' " + gone + " '\n Was not found, it has been Removed Or Renamed.");
    EXPECT_EQ(messages[0].kind, MessageKind::Information);
    EXPECT_NE(messages[1].text.find("Cannot rename keep.jpg"), std::string::npos);
    EXPECT_EQ(lftest::ReadText(dir / "keep.jpg"), "K");
    EXPECT_EQ(lftest::ReadText(nested / "n1.jpg"), "D");
    EXPECT_EQ(lftest::ReadText(dir / "n2.jpg"), "N");
}

TEST_F(BatchRenameJobTest, CopiesIntoTheOutputFolderAndAsksBeforeOverwriting)
{
    const std::string a = Make("a.jpg", "A");
    const std::string b = Make("b.jpg", "B");
    const std::string c = Make("c.jpg", "C");
    const fs::path out = dir / "out";
    fs::create_directory(out);
    lftest::WriteText(out / "p1.jpg", "old1");
    lftest::WriteText(out / "p2.jpg", "old2");
    BatchRenameJob job({{a, "p0.jpg"}, {b, "p1.jpg"}, {c, "p2.jpg"}}, false, out.string(), CopyWithFileCopier, Sink());

    // a.jpg is copied to p0.jpg before Run stops at p1.jpg, which already exists.
    auto question = job.Run();
    ASSERT_TRUE(question);
    EXPECT_EQ(*question, "The specified destination file already exists.\nDo you want to overwrite the existing file?");
    EXPECT_EQ(lftest::ReadText(out / "p0.jpg"), "A");
    job.Answer(true);
    question = job.Run();
    ASSERT_TRUE(question) << "the second existing file asks again";
    // The answer No skips p2.jpg, so it keeps "old2", and the next Run finishes the job.
    job.Answer(false);
    EXPECT_EQ(job.Run(), std::nullopt);
    EXPECT_TRUE(job.Finished());

    EXPECT_EQ(lftest::ReadText(out / "p1.jpg"), "B");
    EXPECT_EQ(lftest::ReadText(out / "p2.jpg"), "old2") << "answered No";
    EXPECT_EQ(lftest::ReadText(dir / "c.jpg"), "C") << "a copy leaves the source";
    EXPECT_TRUE(messages.empty());
}

TEST_F(BatchRenameJobTest, CopyFailuresShowTheCopiersText)
{
    const std::string a = Make("a.jpg", std::string(20000, 'a'));
    const fs::path out = dir / "out";
    fs::create_directory(out);
    BatchRenameJob job({{a, "p.jpg"}}, false, out.string(), CopyWithFileCopier, Sink());
    {
        // A limit below the 20000-byte source makes the copy fail partway. The limit is lifted
        // when the block ends.
        lftest::ScopedFileSizeLimit limit(5000);  // the copy cannot be written whole
        EXPECT_EQ(job.Run(), std::nullopt);
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "There have problem to make into out source.");
    EXPECT_EQ(messages[0].kind, MessageKind::Plain);
    // The copier's failure text reaches the sink as a Plain message, and the partial target does
    // not stay.
    EXPECT_TRUE(fs::is_empty(out)) << "no partial copy stays";
}

TEST_F(BatchRenameJobTest, ARelativeOutputFolderIsRefusedBeforeAnyFile)
{
    const std::string a = Make("a.jpg", "A");
    // An empty, bare or dot-relative folder is refused. The stub copier records every target it is
    // given, so an empty list shows that no copy was tried.
    for (const char* folder : {"out", "./out", ""}) {
        messages.clear();
        std::vector<std::string> copied;
        BatchRenameJob job({{a, "x.jpg"}}, false, folder,
                           [&](const std::string&, const std::string& target, bool) {
                               copied.push_back(target);
                               return CopyOutcome{true, false, {}};
                           },
                           Sink());
        EXPECT_EQ(job.Run(), std::nullopt) << folder;
        EXPECT_TRUE(job.Finished());
        EXPECT_TRUE(copied.empty()) << folder;
        ASSERT_EQ(messages.size(), 1u) << folder;
        EXPECT_NE(messages[0].text.find("full path"), std::string::npos);
    }
}
