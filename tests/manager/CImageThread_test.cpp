/*
 * Tests the thumbnail pass, which decodes a folder's pictures into fitted and framed thumbnails
 * and sends one ThumbnailReady notice per image to a sink. The pass runs either on the calling
 * thread through InitInstance or on the thread pool in CQuorixState. When it is given a cache
 * folder, it takes thumbnails from there for pictures that have not moved past their cache files.
 * ThumbnailCache reads the cache index before a pass and writes the index and each image's files
 * at the close. VisitTest chains scan, pass and close the way the manager does. The other tests
 * cover stop requests, file status changes against content changes, cell geometry, extensions,
 * type numbers and a reduced decode of a very large JPEG.
 */
#include "ThumbTestSupport.h"
#include "manager/model/CFolderItem.h"
#include "manager/model/CImageThread.h"
#include "manager/model/FolderScan.h"
#include "manager/model/CQuorixState.h"
#include "manager/model/ThumbnailCache.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using lftest::BackgroundText;
using lftest::PixelAt;
using lftest::TempDir;

// The bitmap that the test build places beside its programs; the pass gives its thumbnails to
// pictures that fail to decode.
const std::string kPlaceholder = std::string(LF_BIN_DIR) + "/bitmap8.bmp";

// Notices as the user-interface side would receive them.
struct RecordingSink {
    // Guards notices, because the sink can be called from more than one of the pass's workers at
    // once.
    std::mutex lock;
    std::vector<ThumbnailReady> notices;
    std::function<void(size_t)> onNotice;  // called with the count so far
    ThumbnailSink Sink()
    {
        // The count is read under the lock, but onNotice runs after the lock is released, so a
        // handler that stops the pass never holds the lock.
        return [this](ThumbnailReady notice) {
            size_t count = 0;
            {
                std::lock_guard guard(lock);
                notices.push_back(std::move(notice));
                count = notices.size();
            }
            if (onNotice)
                onNotice(count);
        };
    }
};

// Lists the regular files in name order. Each record gets size 100 and zero for its other numbers,
// so Image(i) means the same file in every listing of the same folder.
std::unique_ptr<CFolderItem> ListFolder(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    auto folder = std::make_unique<CFolderItem>(dir.string(), dir.string(), 0);
    for (const std::string& name : names)
        folder->AddImage(std::make_unique<CImageItem>(name, (dir / name).string(), 100, 0, 0));
    return folder;
}

// Returns the first record with that name, or null if there is none.
CImageItem* Find(const CFolderItem& folder, const std::string& name)
{
    for (const auto& image : folder.m_arrImages)
        if (image->m_strName == name)
            return image.get();
    return nullptr;
}

// Members are built in the order they are declared. settings must therefore come before state,
// whose settings file lies inside it, and data must come before root, the cache root placed under
// data.
class CImageThreadTest : public ::testing::Test {
protected:
    // Builds the pass settings from the cache folder, the placeholder path and the number of
    // workers.
    CImageThread::Settings Settings(const std::string& cacheFolder, int workers = 4) const
    {
        return CImageThread::Settings{cacheFolder, kPlaceholder, workers};
    }

    TempDir settings;
    CQuorixState state{(settings / "settings.ini").string()};
    TempDir images;
    TempDir data;
    std::string root = (data / "Lanternfolio").string();
};

TEST_F(CImageThreadTest, FolderPassMakesThumbnailsCachesThemAndReusesTheCache)
{
    // Each picture is fitted into 88 by 66 and centred in the frame. For example, 640 by 200
    // becomes 88 by 28 (88·200/640 = 27.5, rounded to 28) with top (66−28)/2 = 19. The 50 by 40
    // picture is not enlarged and sits at (88−50)/2 = 19, (66−40)/2 = 13.
    struct Picture {
        const char* name;
        int w, h;
        int tw, th;  // fitted size
        int left, top;  // place in the framed thumbnail
    };
    const Picture jpegs[] = {
        {"a1600.jpg", 1600, 1200, 88, 66, 0, 0}, {"b640.jpg", 640, 200, 88, 28, 0, 19},
        {"c300.jpg", 300, 200, 88, 59, 0, 3},    {"d100.jpg", 100, 50, 88, 45, 0, 10},
        {"e50.jpg", 50, 40, 50, 40, 19, 13},
    };
    for (const Picture& p : jpegs) {
        CLfImage img = lftest::GradientPicture(p.w, p.h);
        lftest::SavePicture(img, images / p.name, lfimg::kTypeJPG);
    }
    CLfImage png = lftest::GradientPicture(120, 90);
    lftest::SavePicture(png, images / "f.png", lfimg::kTypePNG);
    CLfImage gif = lftest::PalettePicture(40, 66);
    lftest::SavePicture(gif, images / "g.gif", lfimg::kTypeGIF);
    // Bytes that start like a JPEG but do not decode, so this record must get the placeholder's
    // thumbnails.
    lftest::WriteText(images / "h-corrupt.jpg", std::string("\xFF\xD8\xFF\xE0 not really a JPEG at all", 30));
    // Every picture is dated 100 seconds back, so the cache files written at the close are newer
    // than all of them. Later, c300.jpg alone is moved ahead of its cache file.
    for (const auto& entry : fs::directory_iterator(images.path()))
        lftest::SetFileTime(entry.path(), -100);

    CLfImage placeholderPicture(kPlaceholder.c_str(), lfimg::kTypeBMP);
    ASSERT_TRUE(placeholderPicture.IsValid()) << "the placeholder ships beside the programs";
    // The placeholder's thumbnails, made the same way as the pass makes them, to compare with
    // those of the corrupt file.
    const thumbs::ThumbnailPair placeholder = thumbs::MakeThumbnails(&placeholderPicture);

    auto folder = ListFolder(images.path());
    ASSERT_EQ(folder->ImageCount(), 8u);
    RecordingSink sink;
    // The pass is handed this flag; the check after the block shows it is false once the pass has
    // ended.
    std::atomic<bool> running{false};
    {
        // InitInstance runs the whole pass on this thread; the block ends it before the flag and
        // the folder's state are checked.
        CImageThread pass(state, *folder, Settings(""), sink.Sink(), &running);
        pass.InitInstance();
        EXPECT_EQ(pass.DecodeCount(), 8);
        EXPECT_EQ(pass.CacheHitCount(), 0);
    }
    EXPECT_FALSE(running);
    EXPECT_TRUE(folder->m_bThumbsComplete);
    EXPECT_FALSE(folder->m_bThumbsNeeded);

    for (const Picture& p : jpegs) {
        const CImageItem* image = Find(*folder, p.name);
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(image->HasThumbnail());
        EXPECT_EQ(image->m_nWidth, p.w);
        EXPECT_EQ(image->m_nHeight, p.h);
        EXPECT_EQ(image->m_nImageType, int(lfimg::kTypeJPG));
        EXPECT_TRUE(image->m_bThumbnailMade);
        const ThumbnailPixels& fitted = *image->GetThumbnail();
        const ThumbnailPixels& framed = *image->GetFramedThumbnail();
        ASSERT_EQ(fitted.width, p.tw);
        ASSERT_EQ(fitted.height, p.th);
        EXPECT_EQ(image->m_nThumbWidth, p.tw);
        EXPECT_EQ(image->m_nThumbHeight, p.th);
        ASSERT_EQ(framed.width, 88);
        ASSERT_EQ(framed.height, 66);
        // The picture's corners sit where the fit puts them, with frame around.
        EXPECT_EQ(PixelAt(framed, p.left, p.top), PixelAt(fitted, 0, 0));
        EXPECT_EQ(PixelAt(framed, p.left + p.tw - 1, p.top + p.th - 1), PixelAt(fitted, p.tw - 1, p.th - 1));
        if (p.top > 0) {
            EXPECT_EQ(PixelAt(framed, p.left, p.top - 1), BackgroundText());
        }
        if (p.left > 0) {
            EXPECT_EQ(PixelAt(framed, p.left - 1, p.top), BackgroundText());
        }
        // The left third of the gradient is red.
        EXPECT_GT(fitted.rgb[0], 180);
    }
    EXPECT_EQ(Find(*folder, "f.png")->GetThumbnail()->width, 88);
    EXPECT_EQ(Find(*folder, "f.png")->GetThumbnail()->height, 66);
    EXPECT_EQ(Find(*folder, "f.png")->m_nImageType, int(lfimg::kTypePNG));
    // 40 by 66 already fits within 88 by 66, so the GIF keeps its width.
    EXPECT_EQ(Find(*folder, "g.gif")->GetThumbnail()->width, 40);
    EXPECT_EQ(Find(*folder, "g.gif")->m_nHeight, 66);
    const CImageItem* corrupt = Find(*folder, "h-corrupt.jpg");
    // The corrupt record gets the placeholder's pixels and the placeholder's width, but its type
    // still comes from the file's extension.
    EXPECT_EQ(corrupt->GetThumbnail()->rgb, placeholder.fitted->rgb);
    EXPECT_EQ(corrupt->GetFramedThumbnail()->rgb, placeholder.framed->rgb);
    EXPECT_EQ(corrupt->m_nWidth, placeholderPicture.GetWidth());
    EXPECT_EQ(corrupt->m_nImageType, int(lfimg::kTypeJPG));  // the type still follows the extension

    // One notice per image, each naming its folder, cell and record, with its pixels.
    ASSERT_EQ(sink.notices.size(), 8u);
    // The eight notices name eight different cells, so no image was announced twice and none was
    // missed.
    std::set<size_t> cells;
    for (const ThumbnailReady& n : sink.notices) {
        cells.insert(n.index);
        EXPECT_EQ(n.folder, folder.get());
        EXPECT_EQ(n.folderPath, images.str());
        ASSERT_LT(n.index, folder->ImageCount());
        EXPECT_EQ(n.image, folder->Image(n.index));
        EXPECT_EQ(n.fitted, folder->Image(n.index)->GetThumbnail());
        EXPECT_EQ(n.framed, folder->Image(n.index)->GetFramedThumbnail());
        EXPECT_EQ(n.width, folder->Image(n.index)->m_nWidth);
    }
    EXPECT_EQ(cells.size(), 8u);

    // The close writes one index block and a pair per image.
    {
        ThumbnailCache cache(root);
        cache.ReadCacheIndex();
        // The second argument is left empty. Writing at the close records this folder under root.
        cache.WriteAtClose({folder.get()}, {});
    }
    const std::string index = lftest::ReadText(fs::path(root) / "qkcache.xml");
    // One directory entry: the folder's disk path, its cache folder root/dir-1, and 8 files.
    EXPECT_EQ(index, "<XML><DIRECTORY><DISKPATH>" + images.str() + "</DISKPATH><MAPNAME>" + root +
                         "/dir-1</MAPNAME><FILECOUNT>8</FILECOUNT></DIRECTORY></XML>");
    ThumbnailCache cache(root);
    cache.ReadCacheIndex();
    const std::string cacheDir = cache.GetCacheDirName(images.str());
    ASSERT_EQ(cacheDir, root + "/dir-1");
    // 16 files means two for each of the 8 images.
    EXPECT_EQ(std::distance(fs::directory_iterator(cacheDir), fs::directory_iterator()), 16);

    // A second showing takes every thumbnail from the cache, with the same pixels.
    auto again = ListFolder(images.path());
    {
        // No sink is given this time; the cache folder found above is handed to the pass, and all
        // 8 thumbnails come from it.
        CImageThread pass(state, *again, Settings(cacheDir), {});
        pass.InitInstance();
        EXPECT_EQ(pass.DecodeCount(), 0);
        EXPECT_EQ(pass.CacheHitCount(), 8);
    }
    for (size_t i = 0; i < again->ImageCount(); ++i) {
        SCOPED_TRACE(again->Image(i)->m_strName);
        EXPECT_EQ(again->Image(i)->GetThumbnail()->rgb, folder->Image(i)->GetThumbnail()->rgb);
        EXPECT_EQ(again->Image(i)->GetFramedThumbnail()->rgb, folder->Image(i)->GetFramedThumbnail()->rgb);
        EXPECT_EQ(again->Image(i)->m_nWidth, folder->Image(i)->m_nWidth);
        EXPECT_EQ(again->Image(i)->m_nHeight, folder->Image(i)->m_nHeight);
        EXPECT_TRUE(again->Image(i)->m_bThumbFromCache);
    }

    // An image written after its cache bitmap is decoded again, and only that one.
    lftest::SetFileTime(images / "c300.jpg", 100);
    auto third = ListFolder(images.path());
    CImageThread pass(state, *third, Settings(cacheDir), {});
    pass.InitInstance();
    EXPECT_EQ(pass.DecodeCount(), 1);
    EXPECT_EQ(pass.CacheHitCount(), 7);
    EXPECT_FALSE(Find(*third, "c300.jpg")->m_bThumbFromCache);
}

TEST_F(CImageThreadTest, StoppedPassKeepsWhatWasDoneAndTheNextPassSkipsIt)
{
    CLfImage picture = lftest::GradientPicture(64, 48);
    for (int i = 0; i < 30; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "img%02d.jpg", i);
        lftest::SavePicture(picture, images / name, lfimg::kTypeJPG);
    }
    auto folder = ListFolder(images.path());
    RecordingSink sink;
    CImageThread* current = nullptr;
    // The handler reaches the pass through current, which is set only after the pass has been
    // built with the sink. After ten notices it raises the stop flag.
    sink.onNotice = [&](size_t count) {
        if (count == 10)
            current->RequestStopFlag();
    };
    CImageThread first(state, *folder, Settings(""), sink.Sink());
    current = &first;
    first.InitInstance();

    std::vector<CImageItem::ThumbnailRef> done;
    for (const auto& image : folder->m_arrImages)
        if (image->HasThumbnail())
            done.push_back(image->GetThumbnail());
    // The pass stopped with exactly the ten thumbnails it had announced, and the folder is still
    // marked as needing thumbnails.
    EXPECT_EQ(done.size(), 10u);
    EXPECT_EQ(sink.notices.size(), 10u);
    EXPECT_FALSE(folder->m_bThumbsComplete);
    EXPECT_TRUE(folder->m_bThumbsNeeded);

    sink.onNotice = {};
    CImageThread second(state, *folder, Settings(""), sink.Sink());
    second.InitInstance();  // a new pass clears the stop flag it was left with
    EXPECT_EQ(second.DecodeCount(), 20);
    EXPECT_EQ(sink.notices.size(), 30u);
    EXPECT_TRUE(folder->m_bThumbsComplete);
    EXPECT_FALSE(folder->m_bThumbsNeeded);
    size_t kept = 0;
    for (const auto& image : folder->m_arrImages) {
        ASSERT_TRUE(image->HasThumbnail());
        // Counting by pointer shows that the ten thumbnails from the first pass were kept rather
        // than made again.
        kept += std::count(done.begin(), done.end(), image->GetThumbnail());
    }
    EXPECT_EQ(kept, 10u);
}

TEST_F(CImageThreadTest, StopEventEndsAPassRunOnItsOwnThreadAfterTheImageInHand)
{
    CLfImage picture = lftest::GradientPicture(320, 240);
    for (int i = 0; i < 24; ++i)
        lftest::SavePicture(picture, images / std::string("p").append(std::to_string(i)).append(".jpg"), lfimg::kTypeJPG);
    auto folder = ListFolder(images.path());
    RecordingSink sink;
    std::atomic<bool> running{false};
    auto thread = std::make_unique<CImageThread>(state, *folder, Settings(""), sink.Sink(), &running);
    CImageThread* pass = thread.get();
    // The stop is asked for inside the first notice; only the image already in hand is finished.
    sink.onNotice = [pass](size_t) { pass->RequestStop(false); };
    // The pool takes ownership of the pass, and pass stays a plain pointer to it. WaitUntilEnded
    // and then StopAndWait let the pass finish before anything is checked.
    ASSERT_TRUE(state.m_threads.Start(std::move(thread)));
    pass->WaitUntilEnded();
    state.m_threads.StopAndWait(false);

    EXPECT_EQ(sink.notices.size(), 1u);
    const auto withThumbnail = std::count_if(folder->m_arrImages.begin(), folder->m_arrImages.end(),
                                             [](const auto& image) { return image->HasThumbnail(); });
    EXPECT_EQ(withThumbnail, 1);
    EXPECT_TRUE(folder->m_bThumbsNeeded);
    EXPECT_FALSE(running);
}

TEST_F(CImageThreadTest, RecordsThatHaveThumbnailsOrNoReadableTypeAreNotDecoded)
{
    CLfImage picture = lftest::GradientPicture(30, 20);
    lftest::SavePicture(picture, images / "a.jpg", lfimg::kTypeJPG);
    lftest::SavePicture(picture, images / "b.bmp", lfimg::kTypeBMP);
    lftest::WriteText(images / "c.xyz", "unknown");
    auto folder = ListFolder(images.path());
    // One empty object serves as both thumbnails, so the pointer check below shows the record was
    // left alone.
    const auto kept = std::make_shared<ThumbnailPixels>();
    folder->Image(0)->SetThumbnails(kept, kept);

    // With one worker, the records sorted as a.jpg, b.bmp, c.xyz: a already has thumbnails and c
    // has a type that cannot be read, so only b is decoded. The folder is still marked complete.
    CImageThread pass(state, *folder, Settings("", 1), {});
    pass.InitInstance();
    EXPECT_EQ(pass.DecodeCount(), 1);  // b.bmp only
    EXPECT_EQ(folder->Image(0)->GetThumbnail(), kept);
    EXPECT_EQ(folder->Image(1)->GetThumbnail()->width, 30);
    EXPECT_FALSE(folder->Image(2)->HasThumbnail());
    EXPECT_TRUE(folder->m_bThumbsComplete);
}

// Runs change until the file's last status change moves: the kernel stamps it with a
// clock of a few milliseconds' grain.
void MoveStatus(const fs::path& path, const std::function<void()>& change)
{
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // change runs again on each try, because a change that lands within the same clock tick leaves
    // the stamp unchanged. There are up to 1000 tries with 2 ms sleeps before the test fails.
    for (int tries = 0; tries < 1000; ++tries) {
        change();
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        if (now.st_ctim.tv_sec != before.st_ctim.tv_sec || now.st_ctim.tv_nsec != before.st_ctim.tv_nsec)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "the status of " << path << " did not move";
}

// A visit as the manager makes it: the folder listed, its thumbnails from the cache or
// decoded, the cache written at the close. Returns the pictures decoded.
class VisitTest : public CImageThreadTest {
protected:
    // Each visit reads the cache index afresh and keeps the listed folder in folder, so the test
    // can look at its records afterwards.
    int Visit()
    {
        ThumbnailCache cache(root);
        cache.ReadCacheIndex();
        folder = std::make_unique<CFolderItem>(images.path().string(), images.path().string(), 0);
        folderscan::ScanFolder(images.path().string(), *folder);
        CImageThread pass(state, *folder, Settings(cache.GetCacheDirName(images.path().string())), {});
        pass.InitInstance();
        cache.WriteAtClose({folder.get()}, {});
        return pass.DecodeCount();
    }
    // Reads the text of the cache file that belongs to the named picture in this folder's cache
    // folder.
    std::string DataText(const std::string& name)
    {
        ThumbnailCache cache(root);
        cache.ReadCacheIndex();
        return lftest::ReadText(ThumbnailCache::DataPath(cache.GetCacheDirName(images.path().string()), name));
    }
    std::unique_ptr<CFolderItem> folder;
};

// Only a picture's status moving (its access time set, its mode set again, a hard link
// made or removed, as backups and snapshots do) leaves the folder served from the
// cache; the .dat learns the new status. A picture replaced by another of the same size
// and times in place (cp -p) is decoded again, and only that one.
TEST_F(VisitTest, StatusChangesDecodeNothingAndACopyKeepingTheTimesIsRemade)
{
    // Pictures of one size (uncompressed), of different content.
    const uint8_t shades[][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    // Three BMPs of the same size and different colours, dated back so that their cache files are
    // newer.
    for (int i = 0; i < 3; ++i) {
        CLfImage picture = lftest::SolidPicture(60, 40, shades[i][0], shades[i][1], shades[i][2]);
        lftest::SavePicture(picture, images / ("p" + std::to_string(i) + ".bmp"), lfimg::kTypeBMP);
        lftest::SetFileTime(images / ("p" + std::to_string(i) + ".bmp"), -100);
    }
    CLfImage other = lftest::GradientPicture(60, 40);
    lftest::SavePicture(other, data / "other.bmp", lfimg::kTypeBMP);
    // The other picture has the same file size as p1.bmp, so the size alone cannot show that it
    // was copied in.
    ASSERT_EQ(fs::file_size(data / "other.bmp"), fs::file_size(images / "p1.bmp"));

    // The first visit decodes all three pictures; the second takes them all from the cache.
    ASSERT_EQ(Visit(), 3);
    ASSERT_EQ(Visit(), 0);

    const fs::path p1 = images / "p1.bmp";
    const fs::path link = data / "p1-backup.bmp";
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"touch -a", [&] {
             // Sets the access time to now and leaves the modification time alone; only the status
             // change time moves as a result.
             const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
             ::utimensat(AT_FDCWD, p1.c_str(), times, 0);
         }},
        {"chmod to the same mode", [&] {
             struct stat st {};
             ::stat(p1.c_str(), &st);
             ::chmod(p1.c_str(), st.st_mode & 07777);
         }},
        {"hard link made", [&] {
             ::unlink(link.c_str());
             ::link(p1.c_str(), link.c_str());
         }},
        {"hard link removed", [&] {
             ::link(p1.c_str(), link.c_str());
             ::unlink(link.c_str());
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        MoveStatus(p1, c.change);
        struct stat st {};
        ASSERT_EQ(::stat(p1.c_str(), &st), 0);
        // The status change time in nanoseconds, as the cache file writes it. For example, 5 s and
        // 7 ns gives "5000000007".
        const std::string changed = std::to_string(int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec);
        // Before the visit, the cache file does not yet hold the new status time. The visit
        // decodes nothing, and its close writes the new time.
        EXPECT_EQ(DataText("p1.bmp").find(changed), std::string::npos);
        EXPECT_EQ(Visit(), 0);
        EXPECT_NE(DataText("p1.bmp").find("<SOURCECHANGE>" + changed + "</SOURCECHANGE>"), std::string::npos)
            << "the close keeps the new status";
        EXPECT_EQ(Visit(), 0);
    }

    // cp -p: the other picture's bytes written into p1, then p1's own times set again.
    struct stat before {};
    ASSERT_EQ(::stat(p1.c_str(), &before), 0);
    // Copies the other bytes in, then sets the access and modification times back to p1's old
    // ones. Size and modification time now match what was cached, yet this visit decodes p1 again.
    fs::copy_file(data / "other.bmp", p1, fs::copy_options::overwrite_existing);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, p1.c_str(), times, 0), 0);
    EXPECT_EQ(Visit(), 1);
    const CImageItem* remade = Find(*folder, "p1.bmp");
    ASSERT_TRUE(remade && remade->HasThumbnail());
    // The thumbnail that the copied picture makes by itself; the remade record must match it.
    const thumbs::ThumbnailPair expected = thumbs::MakeThumbnails(&other);
    EXPECT_EQ(remade->GetThumbnail()->rgb, expected.fitted->rgb);
    EXPECT_EQ(Visit(), 0) << "cached again at that close";
}

TEST(CImageThreadCells, CellsExtensionsAndTypes)
{
    struct Cell {
        int k, columns;
        RECT rect;
    };
    // From these cells, a cell is 100 by 114, columns are 105 apart, rows are 119 apart, and the
    // top margin is 5. For example, k 9 with 7 columns is column 2, row 1, which gives left 210
    // and top 5 + 119 = 124.
    const Cell cells[] = {
        {9, 7, {210, 124, 310, 238}}, {0, 5, {0, 5, 100, 119}}, {5, 5, {0, 124, 100, 238}}, {4, 5, {420, 5, 520, 119}},
    };
    for (const Cell& c : cells) {
        const RECT r = CImageThread::MakeCell(c.k, c.columns);
        EXPECT_EQ(r.left, c.rect.left) << c.k;
        EXPECT_EQ(r.top, c.rect.top) << c.k;
        EXPECT_EQ(r.right, c.rect.right) << c.k;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.k;
    }
    // The text after the last dot in the final path part, in its own letter case. A dot in a
    // folder name does not count, and a name without a dot gives an empty string.
    EXPECT_EQ(CImageThread::GetExtension("/a/b.c/photo.JPG"), "JPG");
    EXPECT_EQ(CImageThread::GetExtension("/a/b.tar.gz"), "gz");
    EXPECT_EQ(CImageThread::GetExtension("noext"), "");
    // The lookup ignores letter case ("JPG" gives 3), and an empty or unknown extension gives 0.
    const std::pair<const char*, int> types[] = {{"bmp", 1}, {"jpg", 3}, {"jpeg", 3}, {"gif", 2}, {"png", 4},
                                                 {"ico", 5}, {"tiff", 6}, {"tif", 6},  {"tga", 7}, {"pcx", 8},
                                                 {"wbmp", 9}, {"", 0},   {"JPG", 3}, {"txt", 0}, {"wmf", 0}};
    for (const auto& [ext, type] : types)
        EXPECT_EQ(CImageThread::ThumbnailType(ext), type) << ext;
}

}  // namespace

// A phone photo over the size gate of a whole decode still gets its thumbnail and its
// size: the thumbnail decode is a reduced one, and the gate holds for what it decodes.
TEST(CImageThreadLargePhoto, ThumbnailOfA96MegapixelJpeg)
{
    TempDir cache;
    const std::string path = std::string(LF_TEST_DATA_DIR) + "/image/jpeg/photo_12000x8000.jpg";
    // 3 is the type number for JPEG in the table above. The size comes back as 12000 by 8000, the
    // whole picture, even though the decode is a reduced one.
    const CImageThread::Made made = CImageThread::MakeThumbnail(path, "photo_12000x8000.jpg", 3, cache.str());
    ASSERT_TRUE(made.decoded);
    ASSERT_TRUE(made.thumbnails.fitted);
    EXPECT_EQ(made.width, 12000);
    EXPECT_EQ(made.height, 8000);
    EXPECT_EQ(made.thumbnails.fitted->width, 88);
    // 88·8000/12000 = 58.67, which rounds to a fitted height of 59.
    EXPECT_EQ(made.thumbnails.fitted->height, 59);
    // Sky above, the sun up right, grass below: the picture, not the placeholder.
    const struct {
        int x, y;
        int rgb[3];
    } spots[] = {{5, 5, {90, 140, 210}}, {62, 16, {250, 200, 60}}, {5, 55, {60, 130, 60}}};
    for (const auto& spot : spots) {
        // The fitted pixels are rows of 88 pixels at 3 bytes each, starting at the top. For
        // example, spot (62, 16) starts at byte (16·88 + 62)·3 = 4410.
        const uint8_t* p = made.thumbnails.fitted->rgb.data() + (size_t(spot.y) * 88 + size_t(spot.x)) * 3;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], spot.rgb[c], 6) << PixelAt(*made.thumbnails.fitted, spot.x, spot.y);
    }
}
