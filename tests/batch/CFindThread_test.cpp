/*
 * Runs CFindThread through a CThreadList and checks the picture records sent to its record
 * callback and the summary sent to its done callback. The fixture builds a tree with nested
 * folders, an upper-case extension, an undecodable .jpg, a text file and a folder link back to the
 * root. Search starts the thread, waits for it to end and then stops the list, so every callback
 * has run before a test checks anything. The callbacks run on the worker thread, so records are
 * stored under the Results mutex.
 */
#include "batch/model/CFindThread.h"

#include "batch/model/FindTerms.h"
#include "manager/model/CThreadList.h"
#include "tests/manager/ThumbTestSupport.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// Picture whose thumbnails an undecodable file is given.
const std::string kPlaceholder = std::string(LF_BIN_DIR) + "/bitmap8.bmp";

// BuildNameTerms turns the pattern into name terms; an empty pattern lets every picture through in
// these tests.
CFindThread::Request Ask(const std::string& root, bool subfolders, const std::string& pattern)
{
    CFindThread::Request request;
    request.root = root;
    request.includeSubfolders = subfolders;
    request.terms = batch::BuildNameTerms(pattern);
    request.placeholderPath = kPlaceholder;
    return request;
}

// What reached the user-interface side, in order.
struct Results {
    std::mutex mutex;
    std::vector<std::unique_ptr<CImageItem>> records;
    // Optional hook, called with the record count after each record is stored and the lock is
    // released.
    std::function<void(size_t)> onRecord;
    CFindThread::Summary summary;
    // Counts calls to the done callback; each search is expected to end with exactly one.
    int doneCalls = 0;

    // Copies the paths under the lock.
    std::vector<std::string> Paths()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> paths;
        for (const auto& r : records)
            paths.push_back(r->m_strPath);
        return paths;
    }
};

// A tree of pictures: nested folders, both letter cases of the extension, a picture no
// codec reads, a file of another kind and a link back up the tree.
class FindThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir / "a" / "deep");
        fs::create_directories(dir / "b");
        Save(dir / "top.jpg", 40, 30);
        Save(dir / "a" / "cat1.JPG", 60, 20);
        Save(dir / "a" / "deep" / "cat2.jpg", 30, 60);
        Save(dir / "b" / "dog.png", 20, 20);
        lftest::WriteText(dir / "b" / "broken.jpg", "not a picture");
        lftest::WriteText(dir / "b" / "notes.txt", "text");
        // A folder link from a/loop back to the root, making a loop for the walk to detect.
        fs::create_directory_symlink(dir.path(), dir / "a" / "loop");
    }
    // Only a lower-case ".png" is saved as PNG; everything else is saved as JPEG.
    void Save(const fs::path& path, int width, int height)
    {
        CLfImage picture = lftest::GradientPicture(width, height);
        lftest::SavePicture(picture, path, path.extension() == ".png" ? lfimg::kTypePNG : lfimg::kTypeJPG);
    }

    // Runs a search to its end as a loader thread of threads.
    void Search(CFindThread::Request request, std::shared_ptr<std::atomic<bool>> stop = nullptr)
    {
        // The record callback stores the record and reads the count under the lock, then calls the
        // hook outside it.
        auto thread = std::make_unique<CFindThread>(
            std::move(request), &mutexB, std::move(stop),
            [this](std::unique_ptr<CImageItem> record) {
                size_t count = 0;
                {
                    std::lock_guard lock(results.mutex);
                    results.records.push_back(std::move(record));
                    count = results.records.size();
                }
                if (results.onRecord)
                    results.onRecord(count);
            },
            [this](const CFindThread::Summary& summary) {
                std::lock_guard lock(results.mutex);
                results.summary = summary;
                ++results.doneCalls;
            });
        // Start returns null when the thread does not start, which fails the test here.
        CMainThread* started = threads.Start(std::move(thread));
        ASSERT_TRUE(started);
        // Waiting for the end first means all records and the summary are in before the list is
        // stopped.
        started->WaitUntilEnded();
        threads.StopAndWait(false);
    }

    std::string P(const std::string& relative) const { return (dir / relative).string(); }

    lftest::TempDir dir;
    // Passed to each search thread.
    std::recursive_timed_mutex mutexB;
    CThreadList threads;
    Results results;
};

}  // namespace

TEST_F(FindThreadTest, WalksSubfoldersFirstOnceEachAndMakesRecords)
{
    Search(Ask(dir.str(), true, ""));
    EXPECT_EQ(results.Paths(), (std::vector<std::string>{P("a/deep/cat2.jpg"), P("a/cat1.JPG"), P("b/broken.jpg"),
                                                          P("b/dog.png"), P("top.jpg")}))
        << "a folder's subfolders before its own files; the link back to the top is not walked again";
    EXPECT_EQ(results.doneCalls, 1);
    // Five pictures: the undecodable .jpg counts, the text file does not.
    EXPECT_EQ(results.summary.found, 5);
    EXPECT_FALSE(results.summary.stopped);
    EXPECT_FALSE(results.summary.listingFailed);

    std::lock_guard lock(results.mutex);
    // Index 1 is cat1.JPG, following the order checked above.
    const CImageItem& cat1 = *results.records[1];
    // The record's name holds the full path.
    EXPECT_EQ(cat1.m_strName, P("a/cat1.JPG"));
    EXPECT_EQ(cat1.m_nWidth, 60);
    EXPECT_EQ(cat1.m_nHeight, 20);
    // m_nSize is the file's size in bytes.
    EXPECT_EQ(cat1.m_nSize, int64_t(fs::file_size(dir / "a" / "cat1.JPG")));
    EXPECT_EQ(cat1.m_nImageType, int(lfimg::kTypeJPG));
    EXPECT_GT(cat1.m_tLastWrite, 0);
    ASSERT_TRUE(cat1.GetThumbnail());
    EXPECT_EQ(cat1.m_nThumbWidth, 60) << "never enlarged";
    EXPECT_EQ(cat1.m_nThumbHeight, 20);
    ASSERT_TRUE(cat1.GetFramedThumbnail());
    // The framed thumbnail is 88 pixels wide even for a 60-pixel thumbnail.
    EXPECT_EQ(cat1.GetFramedThumbnail()->width, 88);

    // The undecodable picture is listed with the placeholder's thumbnails and no pixel size.
    const CImageItem& broken = *results.records[2];
    EXPECT_EQ(broken.m_nWidth, 0);
    // 13 is the byte length of "not a picture".
    EXPECT_EQ(broken.m_nSize, 13);
    ASSERT_TRUE(broken.GetThumbnail());
    EXPECT_GT(broken.GetThumbnail()->width, 0) << "the placeholder picture";
}

// Links to folders: a folder the tree holds itself is listed under its real path even
// when a link to it comes first in the walk; a folder only a link reaches (outside the
// tree) is listed under the link, where the user saw it; loops through links end.
TEST(FindThreadLinks, AFolderIsListedOnceUnderItsRealPathAndOutsideOnesUnderTheLink)
{
    lftest::TempDir dir;
    const fs::path root = dir / "root";
    fs::create_directories(root / "real" / "sub");
    fs::create_directories(root / "b");
    fs::create_directories(dir / "outside");
    for (const fs::path& picture : {root / "real" / "sub" / "cat.jpg", dir / "outside" / "out.jpg"}) {
        CLfImage gradient = lftest::GradientPicture(20, 10);
        lftest::SavePicture(gradient, picture, lfimg::kTypeJPG);
    }
    fs::create_directory_symlink(root / "real", root / "a_link");           // met before "real"
    fs::create_directory_symlink(root / "real" / "sub", root / "b" / "in");  // deeper in the tree
    fs::create_directory_symlink(dir / "outside", root / "c_out");
    fs::create_directory_symlink(root, dir / "outside" / "back");  // from outside back in: a loop
    fs::create_directory_symlink(root, root / "loop");
    // A link to a folder that does not exist; the walk passes it without listing anything.
    fs::create_directory_symlink(dir / "gone", root / "dangling");

    CThreadList threads;
    std::vector<std::string> found;
    std::mutex mutex;
    CFindThread::Summary summary;
    // Runs without the shared mutex and without a stop flag.
    CMainThread* started = threads.Start(std::make_unique<CFindThread>(
        Ask(root.string(), true, ""), nullptr, nullptr,
        [&](std::unique_ptr<CImageItem> record) {
            std::lock_guard lock(mutex);
            found.push_back(record->m_strPath);
        },
        [&](const CFindThread::Summary& s) { summary = s; }));
    ASSERT_TRUE(started);
    started->WaitUntilEnded();
    threads.StopAndWait(false);
    // cat.jpg only under real, although a_link and b/in reach it first or too; out.jpg under
    // c_out; the loops add nothing.
    EXPECT_EQ(found, (std::vector<std::string>{(root / "real" / "sub" / "cat.jpg").string(),
                                               (root / "c_out" / "out.jpg").string()}));
    EXPECT_EQ(summary.found, 2);
    EXPECT_FALSE(summary.stopped);
}

TEST_F(FindThreadTest, TermsPickNamesInAnyCaseAndOnceForEachMatchingTerm)
{
    Search(Ask(dir.str(), true, "cat"));
    EXPECT_EQ(results.Paths(), (std::vector<std::string>{P("a/deep/cat2.jpg"), P("a/cat1.JPG")}));

    // Cleared without the lock because the previous search has ended.
    results.records.clear();
    Search(Ask(dir.str(), true, "cat*.jpg cat1.jpg"));
    // cat1.JPG matches both terms, ignoring case, and so is listed twice.
    EXPECT_EQ(results.Paths(), (std::vector<std::string>{P("a/deep/cat2.jpg"), P("a/cat1.JPG"), P("a/cat1.JPG")}));

    results.records.clear();
    // The a folder on its own: deep and the loop link are not entered.
    Search(Ask(P("a"), false, ""));
    EXPECT_EQ(results.Paths(), (std::vector<std::string>{P("a/cat1.JPG")})) << "without subfolders";
}

TEST_F(FindThreadTest, SkippedFoldersAreNotEntered)
{
    CFindThread::Request request = Ask(dir.str(), true, "");
    // Both subfolders are skipped, leaving only the root's own picture.
    request.skipFolders = {P("a"), P("b")};
    Search(request);
    EXPECT_EQ(results.Paths(), (std::vector<std::string>{P("top.jpg")}));
}

TEST_F(FindThreadTest, StopEndsTheWalkWithinOneImage)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // The stop flag is set as soon as the first record arrives.
    results.onRecord = [stop](size_t count) {
        if (count == 1)
            *stop = true;
    };
    Search(Ask(dir.str(), true, ""), stop);
    EXPECT_EQ(results.Paths(), (std::vector<std::string>{P("a/deep/cat2.jpg")}));
    EXPECT_TRUE(results.summary.stopped);
    // Only the first record arrives, and the done callback still runs once, marked as stopped.
    EXPECT_EQ(results.doneCalls, 1) << "a stopped search still ends";
}

TEST_F(FindThreadTest, AMissingRootEndsTheSearch)
{
    Search(Ask(P("nowhere"), true, ""));
    // A root that does not exist gives no records, one done call and a failed listing.
    EXPECT_TRUE(results.Paths().empty());
    EXPECT_EQ(results.doneCalls, 1);
    EXPECT_TRUE(results.summary.listingFailed);
}

TEST_F(FindThreadTest, TheManagersStopRequestsStopItToo)
{
    // The stop flag the manager sets on its loaders before a folder loads.
    results.onRecord = [this](size_t count) {
        if (count == 1)
            threads.RequestStop(true);
    };
    Search(Ask(dir.str(), true, ""));
    EXPECT_EQ(results.Paths().size(), 1u);
    EXPECT_TRUE(results.summary.stopped);
}
