/*
 * Tests the document class through TestDoc, which exposes an update count and the messages the
 * document would show. RefreshTest builds real files on disk, runs Refresh, and checks the folder
 * record's images, subfolders, other files and the selection. SelectionTest works on in-memory
 * folder records. It drives SelectImage, select all, the recent list and RemoveImage, then checks
 * the per-image flags against the cross-folder selection list. The last tests put folders, pipes
 * or unreadable files where the settings and session go, and check that start and close report
 * each problem once and leave those paths as they were.
 */
#include "DocTestSupport.h"
#include "manager/model/CQuorixState.h"
#include "manager/model/FolderScan.h"
#include "platform/SettingsStore.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace {

using lftest::TempDir;
using lftest::TestDoc;

// Writes size bytes of 'x' and sets both the access and modification times to whole seconds, so
// Refresh's m_tLastWrite can be checked exactly: 1000 s reads back as 1000·10^9 ns. A failed
// ASSERT here only returns from this helper, not from the calling test.
void MakeFile(const std::filesystem::path& path, size_t size, time_t seconds)
{
    lftest::WriteText(path, std::string(size, 'x'));
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Each name is followed by a space, so two images give "a.JPG B.png " with a trailing space, and
// every expected string in the tests ends with one.
std::string Names(const CFolderItem& folder)
{
    std::string out;
    for (const auto& image : folder.m_arrImages)
        out += image->m_strName + " ";
    return out;
}

// Only a.JPG and B.png are listed as images. x.jpg, despite its extension, ends up among the other
// files, and the directory sub.jpg ends up among the subfolders.
class RefreshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeFile(dir / "a.JPG", 20, 1000);
        MakeFile(dir / "B.png", 50, 3000);
        MakeFile(dir / "notes.txt", 30, 2000);
        MakeFile(dir / "x.jpg", 5, 2000);
        std::filesystem::create_directory(dir / "sub.jpg");
    }
    TempDir dir;
    TempDir sessionDir;
};

TEST_F(RefreshTest, ListsImageFilesWithTypesSizesAndTimes)
{
    TestDoc doc((sessionDir / "s").string());
    doc.SetCurrentFolder(std::make_unique<CFolderItem>("d", dir.str(), 0));
    // Both flags are cleared first, so the checks after Refresh show that Refresh set them again.
    doc.m_bFolderChanged = false;
    doc.GetCurrentFolder()->m_bThumbsNeeded = false;
    doc.Refresh();

    const CFolderItem& folder = *doc.GetCurrentFolder();
    ASSERT_EQ(folder.ImageCount(), 2u);
    const CImageItem& a = *folder.Image(0);  // name order, in any letter case
    const CImageItem& b = *folder.Image(1);
    EXPECT_EQ(b.m_strName, "B.png");
    EXPECT_EQ(b.m_strPath, (dir / "B.png").string());
    EXPECT_EQ(b.m_nSize, 50);
    EXPECT_EQ(b.m_nImageType, 4);
    // 3000 s from MakeFile, in nanoseconds.
    EXPECT_EQ(b.m_tLastWrite, 3000LL * 1000000000);
    EXPECT_EQ(a.m_strName, "a.JPG");
    EXPECT_EQ(a.m_nSize, 20);
    EXPECT_EQ(a.m_nImageType, 0);  // the type comparison is case-sensitive
    EXPECT_EQ(a.m_tLastWrite, 1000LL * 1000000000);
    // The listing leaves the height unread, at 0.
    EXPECT_EQ(a.m_nHeight, 0);
    EXPECT_TRUE(doc.m_bFolderChanged);
    EXPECT_TRUE(folder.m_bThumbsNeeded);
    // One Refresh that filled the folder counts one update.
    EXPECT_EQ(doc.updates, 1);
}

TEST_F(RefreshTest, SortsByEachKeyInBothDirections)
{
    struct Case {
        int key, order;
        const char* names;
    };
    // The two images differ in name, size, time and type, so each key yields an order that can be
    // observed. Each row gives key, order and the expected names.
    const Case cases[] = {
        {0, 0, "a.JPG B.png "}, {0, 1, "B.png a.JPG "}, {1, 0, "a.JPG B.png "},
        {1, 1, "B.png a.JPG "}, {3, 0, "B.png a.JPG "}, {3, 1, "a.JPG B.png "},
    };
    for (const Case& c : cases) {
        // A fresh doc for each row keeps one case's sort settings and records from leaking into
        // the next.
        TestDoc doc((sessionDir / "s").string());
        doc.m_nSortKey = c.key;
        doc.m_nSortOrder = c.order;
        doc.SetCurrentFolder(std::make_unique<CFolderItem>("d", dir.str(), 0));
        doc.Refresh();
        EXPECT_EQ(Names(*doc.GetCurrentFolder()), c.names) << "key " << c.key << " order " << c.order;
    }
}

// A batch job ends with a refresh of the folder; a click in the tree lists it through the
// folder scan: both give the pictures one order, in any letter case.
TEST_F(RefreshTest, ARefreshListsAFolderInTheOrderOfAClickInTheTree)
{
    // Mixed case makes the order case-insensitive: img_0001.jpg comes before IMG_0002.JPG only
    // when case is ignored. "a.JPG" precedes "alpha.bmp" because '.' sorts below 'l'.
    for (const char* name : {"Zeta.jpg", "alpha.bmp", "IMG_0002.JPG", "img_0001.jpg", "Beta.PNG", "D.gif"})
        MakeFile(dir / name, 40, 1500);
    CFolderItem scanned("d", dir.str(), 0);
    folderscan::ScanFolder(dir.str(), scanned);
    EXPECT_EQ(Names(scanned), "a.JPG alpha.bmp B.png Beta.PNG D.gif img_0001.jpg IMG_0002.JPG Zeta.jpg ");

    TestDoc doc((sessionDir / "s").string());
    // The scan is compared with Refresh under the default key and order, both 0.
    ASSERT_EQ(doc.m_nSortKey, 0);
    ASSERT_EQ(doc.m_nSortOrder, 0);
    doc.SetCurrentFolder(std::make_unique<CFolderItem>("d", dir.str(), 0));
    doc.Refresh();
    EXPECT_EQ(Names(*doc.GetCurrentFolder()), Names(scanned));
}

// A folder read earlier in this run, its subfolders made since (as a batch job's output
// folder is): Details+folders showed the old two of them after Refresh, and only ".." then
// back listed all. Refresh lists the folders and other files as they are now.
TEST_F(RefreshTest, ARefreshListsTheSubfoldersMadeSinceTheFolderWasRead)
{
    TestDoc doc((sessionDir / "s").string());
    auto record = std::make_unique<CFolderItem>("d", dir.str(), 0);
    folderscan::ScanFolder(dir.str(), *record);
    // The scan puts ".." first, before the real subfolders.
    EXPECT_EQ(record->m_arrSubfolders, (std::vector<std::string>{"..", "sub.jpg"}));
    doc.SetCurrentFolder(std::move(record));
    // Creates made-101 through made-114. With three digits, string order matches numeric order, so
    // with ".." and sub.jpg the total is 16.
    for (int i = 1; i <= 14; ++i)
        std::filesystem::create_directory(dir / ("made-" + std::to_string(100 + i)));
    lftest::WriteText(dir / "readme.txt", "a file made meanwhile");
    // notes.txt disappears and readme.txt appears, so the other-files list must be rebuilt rather
    // than kept.
    std::filesystem::remove(dir / "notes.txt");

    doc.Refresh();
    const CFolderItem& folder = *doc.GetCurrentFolder();
    ASSERT_EQ(folder.m_arrSubfolders.size(), 16u);
    EXPECT_EQ(folder.m_arrSubfolders.front(), "..");
    EXPECT_EQ(folder.m_arrSubfolders[1], "made-101");
    EXPECT_EQ(folder.m_arrSubfolders.back(), "sub.jpg");
    EXPECT_EQ(folder.m_arrOtherFiles, (std::vector<std::string>{"readme.txt", "x.jpg"}));

    // A record that lists no ".." (the tool panel's cached load) gets none.
    auto cached = std::make_unique<CFolderItem>("d", dir.str(), 0);
    // Without "..", the same 14 new folders plus sub.jpg give 15 entries, and made-101 comes
    // first.
    cached->m_arrSubfolders = {"sub.jpg"};
    doc.SetCurrentFolder(std::move(cached));
    doc.Refresh();
    EXPECT_EQ(doc.GetCurrentFolder()->m_arrSubfolders.size(), 15u);
    EXPECT_EQ(doc.GetCurrentFolder()->m_arrSubfolders.front(), "made-101");
}

TEST_F(RefreshTest, DoesNothingForRelativePathsAndEmptiesAVanishedFolder)
{
    TestDoc doc((sessionDir / "s").string());
    // A relative path is left alone: the one image stays and no update is counted.
    doc.SetCurrentFolder(lftest::TestDoc::MakeFolder("relative/dir", {"a.jpg"}));
    doc.Refresh();
    EXPECT_EQ(doc.GetCurrentFolder()->ImageCount(), 1u);
    EXPECT_EQ(doc.updates, 0);

    doc.SetCurrentFolder(lftest::TestDoc::MakeFolder((dir / "gone").string(), {"a.jpg"}));
    // Selecting first lets the check below show that emptying the vanished folder also drops the
    // selection.
    doc.SelectImage(0, true, false);
    doc.m_bFolderChanged = false;
    doc.Refresh();
    EXPECT_EQ(doc.GetCurrentFolder()->ImageCount(), 0u);
    EXPECT_EQ(doc.GetSelectedImageCount(), 0u);
    EXPECT_FALSE(doc.m_bFolderChanged);  // nothing was added
}

TEST_F(RefreshTest, SkipsSpecialFilesWithoutOpeningThem)
{
    // Opening a pipe for reading would wait for a writer that never comes.
    ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
    TestDoc doc((sessionDir / "s").string());
    doc.SetCurrentFolder(std::make_unique<CFolderItem>("d", dir.str(), 0));
    doc.Refresh();
    // The fifo named pipe.jpg is not listed, and Refresh returns instead of blocking on it.
    EXPECT_EQ(Names(*doc.GetCurrentFolder()), "a.JPG B.png ");
}

TEST_F(RefreshTest, DropsOnlyThisFoldersSelection)
{
    TestDoc doc((sessionDir / "s").string());
    doc.AddRecentFolder(lftest::TestDoc::MakeFolder("/other", {"o.jpg"}));
    // The current folder is the record held in the recent list, so o.jpg's selection lives on that
    // kept record.
    doc.SetCurrentFolder(doc.GetRecentFolder(0));
    doc.SelectImage(0, true, false);
    doc.SetCurrentFolder(std::make_unique<CFolderItem>("d", dir.str(), 0));
    doc.Refresh();
    // Selects a.JPG in dir. The selection list now holds o.jpg from /other and a.JPG from dir.
    doc.SelectImage(0, true, false);
    ASSERT_EQ(doc.GetSelectedImageCount(), 2u);

    // Refresh rebuilds this folder's image records, so only its entry leaves the selection.
    // /other's entry stays.
    doc.Refresh();
    ASSERT_EQ(doc.GetSelectedImageCount(), 1u);
    EXPECT_EQ(doc.GetSelectedImage(0)->m_strPath, "/other/o.jpg");
}

TEST(CQuorixDoc, ImageTypeFromExtensionIsExact)
{
    // Matching is exact: only the lowercase spellings map to a type, and upper case, unknown or
    // empty extensions give 0. jpg and jpeg share 3, and tif and tiff share 6.
    const std::pair<const char*, int> cases[] = {
        {"bmp", 1}, {"gif", 2}, {"jpg", 3}, {"jpeg", 3}, {"png", 4}, {"ico", 5}, {"tif", 6},
        {"tiff", 6}, {"tga", 7}, {"pcx", 8}, {"wbmp", 9}, {"JPG", 0}, {"wmf", 0}, {"", 0},
    };
    for (const auto& [ext, id] : cases)
        EXPECT_EQ(CQuorixDoc::ImageTypeFromExtension(ext), id) << ext;
}

// Two folders: A (current, three images) and B (in the recent list, two images).
class SelectionTest : public ::testing::Test {
protected:
    // B goes into the recent list before A becomes current. A is therefore not a recent entry, and
    // the recent index still refers to B, which later tests rely on.
    SelectionTest() : doc((dir / "s").string())
    {
        // AddRecentFolder returns the stored record, so b can be used to inspect B's images
        // directly.
        b = doc.AddRecentFolder(TestDoc::MakeFolder("/b", {"b0.jpg", "b1.jpg"}));
        doc.SetCurrentFolder(TestDoc::MakeFolder("/a", {"a0.jpg", "a1.jpg", "a2.jpg"}));
        a = doc.GetCurrentFolder();
    }
    TempDir dir;
    TestDoc doc;
    CFolderItem* a = nullptr;
    CFolderItem* b = nullptr;
};

TEST_F(SelectionTest, ClickTwiceDeselects)
{
    // With the second argument true, the click keeps other selections and toggles this image in
    // both its flag and the selection list.
    doc.SelectImage(1, true, false);
    EXPECT_TRUE(a->Image(1)->m_bSelected);
    // GetSelectedCount counts marked images, while GetSelectedImageCount is the size of the
    // cross-folder list. The two can differ, as the mark-only test shows.
    EXPECT_EQ(doc.GetSelectedCount(), 1);
    EXPECT_EQ(doc.GetSelectedImageCount(), 1u);
    doc.SelectImage(1, true, false);
    EXPECT_FALSE(a->Image(1)->m_bSelected);
    EXPECT_EQ(doc.GetSelectedCount(), 0);
    EXPECT_EQ(doc.GetSelectedImageCount(), 0u);
}

TEST_F(SelectionTest, SelectionSpansFoldersWithoutDuplicatePaths)
{
    doc.SelectImage(0, true, false);
    doc.SetCurrentFolder(b);  // A, a record of its own, is freed with its selection
    EXPECT_EQ(doc.GetSelectedImageCount(), 0u);

    doc.SelectImage(0, true, false);
    // A new /a record with a0.jpg. The list keeps selection order: b0 from B, then a0.
    doc.SetCurrentFolder(TestDoc::MakeFolder("/a", {"a0.jpg"}));
    doc.SelectImage(0, true, false);
    ASSERT_EQ(doc.GetSelectedImageCount(), 2u);
    EXPECT_EQ(doc.GetSelectedImage(0)->m_strPath, "/b/b0.jpg");
    EXPECT_EQ(doc.GetSelectedImage(1)->m_strPath, "/a/a0.jpg");

    // A second record of the same file adds no second entry.
    doc.RememberCurrentFolder(false);  // keeps /a alive as a recent entry
    doc.SetCurrentFolder(TestDoc::MakeFolder("/c", {}));
    // A different record with the same path as B's b0.jpg. Selecting it adds nothing, because the
    // list already holds that path.
    doc.GetCurrentFolder()->AddImage(std::make_unique<CImageItem>("b0.jpg", "/b/b0.jpg", 1, 0, 0));
    doc.SelectImage(0, true, false);
    EXPECT_EQ(doc.GetSelectedImageCount(), 2u);
}

TEST_F(SelectionTest, MarkOnlyNeitherListsNorDriftsTheCount)
{
    // Marking only, twice, leaves the image selected once: the flag is set, not toggled, and the
    // list stays empty.
    doc.SelectImage(2, false, true);
    doc.SelectImage(2, false, true);
    EXPECT_TRUE(a->Image(2)->m_bSelected);
    EXPECT_EQ(doc.GetSelectedCount(), 1);
    EXPECT_EQ(doc.GetSelectedImageCount(), 0u);
    doc.SelectImage(7, true, false);  // out of range: nothing
    doc.SelectImage(-1, true, false);
    EXPECT_EQ(doc.GetSelectedCount(), 1);
}

TEST_F(SelectionTest, ClickWithoutKeepDeselectsTheOthers)
{
    doc.SelectImage(0, true, false);
    doc.SelectImage(1, true, false);
    // With the second argument false, the earlier selections are cleared and the list holds
    // exactly A's third record.
    doc.SelectImage(2, false, false);
    EXPECT_FALSE(a->Image(0)->m_bSelected);
    EXPECT_FALSE(a->Image(1)->m_bSelected);
    ASSERT_EQ(doc.GetSelectedImageCount(), 1u);
    EXPECT_EQ(doc.GetSelectedImage(0), a->Image(2));
}

TEST_F(SelectionTest, SelectAllAndDeselectAll)
{
    // Select all marks A's three images, counts one update, and appends A to the recent list, so
    // the recent index becomes 1.
    doc.OnSelectAll();
    EXPECT_EQ(doc.GetSelectedCount(), 3);
    EXPECT_EQ(doc.GetSelectedImageCount(), 3u);
    EXPECT_EQ(doc.updates, 1);
    // Select all remembered the folder: it is now the last recent entry.
    ASSERT_EQ(doc.GetRecentCount(), 2u);
    EXPECT_EQ(doc.GetRecentFolder(1), a);
    EXPECT_EQ(doc.m_nCurrentRecent, 1);

    doc.OnSelectAll();  // everything is selected already
    EXPECT_EQ(doc.updates, 1);

    doc.OnDeselectAll();
    EXPECT_EQ(doc.GetSelectedCount(), 0);
    EXPECT_EQ(doc.GetSelectedImageCount(), 0u);
    EXPECT_EQ(doc.updates, 2);
    doc.OnDeselectAll();  // nothing selected: nothing happens
    EXPECT_EQ(doc.updates, 2);
}

TEST_F(SelectionTest, SelectAllNeverWritesPastAShorterRecentEntry)
{
    // The recent index points at B (two images) while A (three images) is current.
    ASSERT_EQ(doc.FindFolderByPath("/b"), b);
    // The index is 0, pointing at B, while A with three images is current. The count of 3 is A's,
    // and B has only its two images to be marked.
    ASSERT_EQ(doc.m_nCurrentRecent, 0);
    doc.OnSelectAll();
    EXPECT_EQ(doc.GetSelectedCount(), 3);
    EXPECT_TRUE(b->Image(0)->m_bSelected);
    EXPECT_TRUE(b->Image(1)->m_bSelected);
}

TEST_F(SelectionTest, SelectAllNeedsAnAbsolutePath)
{
    // An empty path: select all marks nothing and counts no update.
    doc.SetCurrentFolder(TestDoc::MakeFolder("", {"x.jpg"}));
    doc.OnSelectAll();
    EXPECT_EQ(doc.GetSelectedCount(), 0);
    EXPECT_EQ(doc.updates, 0);
}

TEST_F(SelectionTest, RemovingARecordRemovesItFromTheSelection)
{
    doc.SelectImage(0, true, false);
    doc.SelectImage(1, true, false);
    CImageItem* first = a->Image(0);
    // RemoveImage matches records by identity, not path. The stranger shares a1's path but is not
    // in A, so the call returns 1 and a1 stays listed. Removing the real first record returns 0
    // and drops it from both the folder and the selection.
    CImageItem stranger("s", "/a/a1.jpg", 1, 0, 0);
    EXPECT_EQ(doc.RemoveImage(a, &stranger), 1);
    EXPECT_EQ(doc.RemoveImage(a, first), 0);
    ASSERT_EQ(doc.GetSelectedImageCount(), 1u);
    EXPECT_EQ(doc.GetSelectedImage(0)->m_strName, "a1.jpg");
    EXPECT_EQ(a->ImageCount(), 2u);
}

TEST_F(SelectionTest, RecentListLookups)
{
    // A is not a recent entry. After the lookup the index reads 1, one past B's index 0.
    EXPECT_TRUE(doc.IsCurrentFolderUnlisted());
    EXPECT_EQ(doc.FindCurrentInRecent(), nullptr);
    EXPECT_EQ(doc.m_nCurrentRecent, 1);
    EXPECT_EQ(doc.FindFolderByPath("/nowhere"), nullptr);

    // Remembering appends the record itself and returns null; the next time finds it.
    EXPECT_EQ(doc.RememberCurrentFolder(true), nullptr);
    EXPECT_FALSE(a->m_bKeepInSession);
    EXPECT_FALSE(doc.IsCurrentFolderUnlisted());
    // The second call finds A, sets it to be kept in the session, and moves the current-in-recent
    // flag from B to A. The recent list still holds two entries.
    EXPECT_EQ(doc.RememberCurrentFolder(true), a);
    EXPECT_TRUE(a->m_bKeepInSession);
    EXPECT_TRUE(a->m_bCurrentInRecent);
    EXPECT_FALSE(b->m_bCurrentInRecent);
    EXPECT_EQ(doc.GetRecentCount(), 2u);

    // While search results are shown, nothing is remembered and the lookup by path finds nothing,
    // not even B.
    doc.m_bSearchResults = true;
    doc.SetCurrentFolder(TestDoc::MakeFolder("/results", {}));
    EXPECT_EQ(doc.RememberCurrentFolder(true), nullptr);
    EXPECT_EQ(doc.FindFolderByPath("/b"), nullptr);
    EXPECT_EQ(doc.GetRecentCount(), 2u);

    doc.m_bSearchResults = false;
    doc.SetCurrentFolder(TestDoc::MakeFolder("", {}));
    doc.RememberCurrentFolder(true);
    EXPECT_EQ(doc.GetRecentCount(), 2u);  // an empty path is never remembered
}

TEST(CQuorixDoc, UploadWithoutSelectionShowsTheMessage)
{
    TempDir dir;
    CQuorixState state((dir / "settings.ini").string());
    TestDoc doc((dir / "s").string(), &state);
    int runs = 0;
    // The upload service receives the document itself and runs only when an image is selected.
    state.m_services.upload = [&](CQuorixDoc& asked) {
        EXPECT_EQ(&asked, &doc);
        ++runs;
    };
    doc.m_bShowThumbnail = true;
    // With nothing selected, upload turns the thumbnail off, sets m_nUploaded to 1 and shows the
    // message once.
    doc.OnUpload();
    EXPECT_EQ(doc.m_nUploaded, 1);
    EXPECT_FALSE(doc.m_bShowThumbnail);
    ASSERT_EQ(doc.messages.size(), 1u);
    EXPECT_EQ(doc.messages[0].rfind("You must first select an image to upload.", 0), 0u);
    EXPECT_EQ(runs, 0);

    doc.SetCurrentFolder(TestDoc::MakeFolder("/a", {"a.jpg"}));
    doc.SelectImage(0, true, false);
    // Once an image is selected, the service runs and no further message is added.
    doc.OnUpload();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(doc.messages.size(), 1u);
}

TEST(CQuorixDoc, CloseWritesSessionAndPaneSizesUnlessCacheWasDeleted)
{
    // In both cases the list rows are cleared and the pane sizes are written. Only the session
    // file depends on the cache having been kept.
    for (bool cacheDeleted : {false, true}) {
        TempDir dir;
        CQuorixState state((dir / "settings.ini").string());
        state.m_nLeftViewWidth = 240;
        state.m_nLeftViewHeight = 180;
        TestDoc doc((dir / "qkvex.sess").string(), &state);
        doc.m_bCacheDeleted = cacheDeleted;
        doc.m_arrListRows.push_back(std::make_unique<ListRowItem>());
        EXPECT_TRUE(doc.OnCloseDocument());
        EXPECT_EQ(std::filesystem::exists(dir / "qkvex.sess"), !cacheDeleted);
        EXPECT_TRUE(doc.m_arrListRows.empty());
        lfplat::SettingsStore store((dir / "settings.ini").string());
        EXPECT_EQ(store.GetString(CQuorixState::kSettingsKey, "LeftViewWidth", ""), "240");
        EXPECT_EQ(store.GetString(CQuorixState::kSettingsKey, "LeftViewHeigth", ""), "180");
    }
}

TEST(CQuorixDoc, StartsWithTheDefaults)
{
    TempDir dir;
    TestDoc doc((dir / "s").string());
    // A fresh doc starts with a current folder whose path is empty, so Refresh and select all have
    // nothing to act on until a folder is set.
    ASSERT_NE(doc.GetCurrentFolder(), nullptr);
    EXPECT_EQ(doc.GetCurrentFolder()->m_strPath, "");
    EXPECT_FALSE(doc.GetCurrentFolder()->m_bKeepInSession);
    EXPECT_EQ(doc.m_nCurrentRecent, -11);
    EXPECT_EQ(doc.m_nCurrentLayout, 3);
    ASSERT_NE(doc.m_pPrintLayout, nullptr);
    EXPECT_EQ(doc.m_pPrintLayout->m_nRows, 2);
    EXPECT_FLOAT_EQ(doc.m_pPrintLayout->m_fPageWidth, 11.0f);
    EXPECT_EQ(doc.m_pPrintLayout->m_nPageOrientation, 1);
    EXPECT_TRUE(doc.m_bShowOtherFiles);
    EXPECT_EQ(doc.m_login.inboxFileLimit, 100);
}

}  // namespace

TEST(CQuorixDoc, StateFilesThatCannotBeReadAreKeptAndToldOnce)
{
    // Folders and pipes in place of the settings and the session: the start neither
    // throws nor blocks, the close replaces neither, and each is told once.
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path&);
        std::filesystem::file_type type;
    };
    const Case cases[] = {
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         std::filesystem::file_type::directory},
        {"pipe", [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0600); }, std::filesystem::file_type::fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto settings = dir / "settings.ini";
        const auto session = dir / "qkvex.sess";
        c.make(settings);
        c.make(session);
        CQuorixState state(settings.string());
        state.ReadSettings();
        // The settings could not be read, so the height keeps its default of 220.
        EXPECT_EQ(state.m_nLeftViewHeight, 220);
        TestDoc doc(session.string(), &state);
        // The settings problem is reported first, then the session problem, each message naming
        // its path.
        doc.ShowStateFileProblems();
        ASSERT_EQ(doc.messages.size(), 2u);
        EXPECT_NE(doc.messages[0].find(settings.string()), std::string::npos) << doc.messages[0];
        EXPECT_NE(doc.messages[0].find("cannot keep its settings"), std::string::npos) << doc.messages[0];
        EXPECT_NE(doc.messages[1].find(session.string()), std::string::npos) << doc.messages[1];
        // Closing adds no message for problems already reported and replaces neither path: the
        // folder or pipe keeps its file type.
        EXPECT_TRUE(doc.OnCloseDocument());
        EXPECT_EQ(doc.messages.size(), 2u);
        EXPECT_EQ(std::filesystem::status(settings).type(), c.type);
        EXPECT_EQ(std::filesystem::status(session).type(), c.type);
    }
}

TEST(CQuorixDoc, SessionTheUserCannotReadKeepsItsBytes)
{
    TempDir dir;
    // The temp folder is opened to everyone so the ordinary user in the child can reach it. The
    // session itself is then made unreadable to all but root.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const auto session = dir / "qkvex.sess";
    const std::string bytes = "UPLOADED=1\r\nLOGIN=bob\r\nPASS=s3cret\r\nDIRECTORY=/tmp\r\n";
    lftest::WriteText(session, bytes);
    std::filesystem::permissions(session, std::filesystem::perms::none);
    std::filesystem::create_directory(dir / "data");
    std::filesystem::permissions(dir / "data", std::filesystem::perms::all);
    const auto status = lftest::RunAsOrdinaryUser([&] {
        // Points the data location at a folder the ordinary user can write, so only the session
        // read can fail.
        lftest::ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
        CQuorixState state((dir / "settings.ini").string());
        TestDoc doc(session.string(), &state);
        doc.OnCloseDocument();
        // The child returns 0 only if the single message carries the permission error.
        // RunAsOrdinaryUser gives no status when it cannot switch user, and the test then skips.
        return doc.messages.size() == 1 && doc.messages[0].find("Permission denied") != std::string::npos ? 0 : 1;
    });
    if (!status)
        GTEST_SKIP() << "needs root to act as an ordinary user";
    EXPECT_EQ(*status, 0);
    // The session keeps its exact bytes after the failed read and the close.
    EXPECT_EQ(lftest::ReadText(session), bytes);
}

TEST(CQuorixDoc, FailedStateWritesAreToldOnceNamingTheFileAndReason)
{
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    const auto folder = dir / "ro";
    std::filesystem::create_directory(folder);
    // Only the owner can write in ro. The ordinary user can list and enter it but not create
    // files, so both state writes fail with a permission error.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
    std::filesystem::create_directory(dir / "data");
    std::filesystem::permissions(dir / "data", std::filesystem::perms::all);
    const auto status = lftest::RunAsOrdinaryUser([&] {
        lftest::ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
        CQuorixState state((folder / "settings.ini").string());
        state.ReadSettings();
        TestDoc doc((folder / "qkvex.sess").string(), &state);
        doc.OnCloseDocument();
        // Return codes 1 to 3 tell the parent which expectation failed: the message count, the
        // reason text, or the file named in each message in settings-then-session order.
        if (doc.messages.size() != 2)
            return 1;
        for (const std::string& text : doc.messages)
            if (text.find("Permission denied") == std::string::npos)
                return 2;
        return doc.messages[0].find("settings.ini") != std::string::npos &&
                       doc.messages[1].find("qkvex.sess") != std::string::npos
                   ? 0
                   : 3;
    });
    if (!status)
        GTEST_SKIP() << "needs root to act as an ordinary user";
    EXPECT_EQ(*status, 0);
}
