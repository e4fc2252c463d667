/*
 * Tests the helpers that turn a folder on disk into a folder record and reuse cached thumbnails.
 * IsImageFile sorts files by extension and length, and CachedBitmapIsFresh compares a bitmap's
 * time with a picture's time in whole seconds. LoadFolderWithCache scans the folder into a
 * CFolderItem and counts the thumbnails it takes from the cache. It takes one only when the cached
 * bitmap passes the time check and its .dat text still names the picture found there. The
 * fixture's photos and cache folders live in one temporary folder and are rebuilt for each test;
 * the last test checks how ThumbnailMaker fits a picture into a box.
 */
#include "ThumbTestSupport.h"
#include "manager/model/CFolderItem.h"
#include "manager/model/CachedFolderLoad.h"
#include "manager/model/ThumbnailCache.h"
#include "manager/model/ThumbnailMaker.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Nine bytes is too short and ten is enough. "c.PNG" passes, so the extension is matched without
// regard to case, while .txt and .tif are refused whatever their length, and an empty .jpeg is
// refused too.
TEST(CachedFolderLoad, AFileShorterThanTenBytesIsNoImage)
{
    lftest::TempDir dir;
    struct Case {
        const char* name;
        size_t bytes;
        bool image;
    } cases[] = {
        {"a.jpg", 9, false}, {"b.jpg", 10, true},  {"c.PNG", 10, true},
        {"d.txt", 100, false}, {"e.tif", 100, false}, {"f.jpeg", 0, false},
    };
    for (const Case& c : cases) {
        // The bytes are not a real picture, so only the extension and the length can decide.
        lftest::WriteText(dir / c.name, std::string(c.bytes, 'x'));
        EXPECT_EQ(cachedload::IsImageFile((dir / c.name).string()), c.image) << c.name;
    }
    // A file that cannot be opened: the extension decides.
    EXPECT_TRUE(cachedload::IsImageFile((dir / "missing.gif").string()));
    // The same missing-file rule refuses an extension that is not a picture's.
    EXPECT_FALSE(cachedload::IsImageFile((dir / "missing.doc").string()));
}

// Fresh means that the bitmap's modification second is later than the second holding the given
// time. With the bitmap in second S, a time of S*1e9 - 1 lies in second S-1 and passes. S*1e9,
// S*1e9 + 0.5e9 and (S+1)*1e9 all fail, and so does a missing bitmap.
TEST(CachedFolderLoad, ACachedBitmapCountsOnlyWhenWrittenInALaterSecond)
{
    lftest::TempDir dir;
    const fs::path bitmap = dir / "x~jpg.bmp";
    lftest::WriteText(bitmap, "bm");
    // The offset moves the bitmap's time away from the current clock, so the test does not depend
    // on when it runs.
    lftest::SetFileTime(bitmap, -50);
    const int64_t second = 1000000000;
    struct stat st {};
    ASSERT_EQ(stat(bitmap.c_str(), &st), 0);
    // The nanoseconds are dropped, so the time marks the start of the bitmap's own second.
    const int64_t at = int64_t(st.st_mtim.tv_sec) * second;
    EXPECT_FALSE(cachedload::CachedBitmapIsFresh(bitmap.string(), at)) << "the same time";
    EXPECT_FALSE(cachedload::CachedBitmapIsFresh(bitmap.string(), at + second / 2)) << "later in the same second";
    EXPECT_TRUE(cachedload::CachedBitmapIsFresh(bitmap.string(), at - 1));
    EXPECT_FALSE(cachedload::CachedBitmapIsFresh(bitmap.string(), at + second));
    EXPECT_FALSE(cachedload::CachedBitmapIsFresh((dir / "none.bmp").string(), 0));
}

// Builds a folder with three pictures whose extensions differ in case, a nine-byte "short.jpg", a
// text file and a subfolder. The cache holds bitmaps for b.jpg and A.png only, so each of the
// three pictures meets a different cache case.
class CachedFolderLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(photos / "sub");
        fs::create_directories(cache);
        CLfImage wide = lftest::GradientPicture(200, 100);
        lftest::SavePicture(wide, photos / "b.jpg", 3);
        lftest::SavePicture(wide, photos / "A.png", 4);
        lftest::SavePicture(wide, photos / "c.BMP", 1);
        lftest::WriteText(photos / "short.jpg", "123456789");
        lftest::WriteText(photos / "notes.txt", "not a picture");
        // The pictures go 100 seconds back, so b's bitmap, set only 10 seconds back, falls in a
        // clearly later second.
        for (const char* name : {"b.jpg", "A.png", "c.BMP"})
            lftest::SetFileTime(photos / name, -100);
        // Cached bitmaps: b's newer than the picture, A's of the picture's own second.
        CLfImage small = lftest::SolidPicture(88, 44, 250, 10, 10);
        // The cached bitmaps are a solid colour of a size unlike the photos, so a pixel or a size
        // shows which one was loaded.
        lftest::SavePicture(small, ThumbnailCache::BitmapPath(cache.string(), "b.jpg"), 1);
        lftest::SavePicture(small, ThumbnailCache::BitmapPath(cache.string(), "A.png"), 1);
        lftest::SetFileTime(ThumbnailCache::BitmapPath(cache.string(), "b.jpg"), -10);
        // The picture's own time, copied: two clock readings can straddle a second.
        fs::last_write_time(ThumbnailCache::BitmapPath(cache.string(), "A.png"), fs::last_write_time(photos / "A.png"));
    }

    lftest::TempDir dir;
    fs::path photos = dir / "photos";
    fs::path cache = dir / "dir-1";
};

// The record's path "/elsewhere" differs from the folder loaded, which shows that images take the
// loaded path.
TEST_F(CachedFolderLoadTest, FillsTheRecordAndTakesFreshThumbnailsFromTheCache)
{
    CFolderItem folder("photos", "/elsewhere", 0);
    // One thumbnail is taken: b.jpg's. A's bitmap shares the picture's second, and c.BMP has no
    // bitmap.
    EXPECT_EQ(cachedload::LoadFolderWithCache(photos.string(), cache.string(), folder), 1u);

    EXPECT_EQ(folder.m_arrSubfolders, std::vector<std::string>{"sub"}) << "no \".\" or \"..\"";
    std::vector<std::string> others = folder.m_arrOtherFiles;
    std::sort(others.begin(), others.end());
    // "short.jpg" is listed with the other files because it is shorter than ten bytes.
    EXPECT_EQ(others, (std::vector<std::string>{"notes.txt", "short.jpg"}));
    ASSERT_EQ(folder.ImageCount(), 3u);
    const char* order[] = {"A.png", "b.jpg", "c.BMP"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(folder.Image(i)->m_strName, order[i]);
        EXPECT_EQ(folder.Image(i)->m_strPath, (photos / order[i]).string()) << "the loaded path, not the record's";
        EXPECT_EQ(folder.Image(i)->m_nSize, int64_t(fs::file_size(photos / order[i])));
        EXPECT_NE(folder.Image(i)->m_tLastWrite, 0);
    }
    EXPECT_EQ(folder.Image(0)->m_nImageType, 4);
    EXPECT_EQ(folder.Image(1)->m_nImageType, 3);
    EXPECT_EQ(folder.Image(2)->m_nImageType, 0) << "an upper-case extension has no type";

    const CImageItem& cached = *folder.Image(1);
    ASSERT_TRUE(cached.HasThumbnail());
    EXPECT_TRUE(cached.m_bThumbnailMade);
    EXPECT_EQ(cached.GetThumbnail()->width, 88);
    EXPECT_EQ(cached.GetThumbnail()->height, 44);
    EXPECT_EQ(lftest::PixelAt(*cached.GetThumbnail(), 40, 20), "250,10,10") << "the cached picture, not the photo";
    // The framed thumbnail is 88 x 66 with the 88 x 44 picture centred in it, leaving 11 rows of
    // background above. So row 5 shows background and row 33 shows the picture.
    EXPECT_EQ(cached.GetFramedThumbnail()->width, 88);
    EXPECT_EQ(cached.GetFramedThumbnail()->height, 66);
    EXPECT_EQ(lftest::PixelAt(*cached.GetFramedThumbnail(), 40, 5), lftest::BackgroundText());
    EXPECT_EQ(lftest::PixelAt(*cached.GetFramedThumbnail(), 40, 33), "250,10,10");

    EXPECT_FALSE(folder.Image(0)->HasThumbnail()) << "a bitmap of the picture's own second is not fresh";
    EXPECT_FALSE(folder.Image(0)->m_bThumbnailMade);
    EXPECT_FALSE(folder.Image(2)->HasThumbnail()) << "no cached bitmap";
}

TEST_F(CachedFolderLoadTest, WithoutACacheFolderOrPathNothingComesFromTheCache)
{
    CFolderItem folder("photos", photos.string(), 0);
    // Without a cache folder the images are still found, but none gets a thumbnail, so the count
    // is 0.
    EXPECT_EQ(cachedload::LoadFolderWithCache(photos.string(), "", folder), 0u);
    EXPECT_EQ(folder.ImageCount(), 3u);
    for (const auto& image : folder.m_arrImages)
        EXPECT_FALSE(image->HasThumbnail());

    CFolderItem empty("none", "", 0);
    // An empty folder path yields no images and no subfolders.
    EXPECT_EQ(cachedload::LoadFolderWithCache("", cache.string(), empty), 0u);
    EXPECT_EQ(empty.ImageCount(), 0u);
    EXPECT_TRUE(empty.m_arrSubfolders.empty());
}

// A bitmap newer than its picture, whose .dat names another picture than the one there now
// (a copy that kept the times), is left to the thumbnail thread.
TEST_F(CachedFolderLoadTest, ABitmapWhoseTextNamesAnotherPictureIsNotTaken)
{
    struct stat st {};
    ASSERT_EQ(::stat((photos / "b.jpg").c_str(), &st), 0);
    auto nanoseconds = [](const timespec& t) { return std::to_string(int64_t(t.tv_sec) * 1000000000 + t.tv_nsec); };
    // Builds a .dat text from b.jpg's real size and modification time. The change time, the inode
    // and the content print vary per case.
    auto dat = [&](const std::string& change, const std::string& inode, const std::string& print = {}) {
        return "<XML><WIDTH>200</WIDTH><HEIGHT>100</HEIGHT><SOURCETIME>" + nanoseconds(st.st_mtim) +
               "</SOURCETIME><SOURCESIZE>" + std::to_string(st.st_size) + "</SOURCESIZE><SOURCECHANGE>" + change +
               "</SOURCECHANGE><SOURCEINODE>" + inode + "</SOURCEINODE><SOURCEPRINT>" + print +
               "</SOURCEPRINT></XML>";
    };
    // The real content print of b.jpg, so the "status moved" case can name the content that is
    // actually there.
    const std::string content = ThumbnailCache::ContentPrint((photos / "b.jpg").string());
    const struct {
        const char* what;
        std::string text;
        size_t taken;
    } cases[] = {
        {"the picture there", dat(nanoseconds(st.st_ctim), std::to_string(st.st_ino)), 1},
        {"changed since", dat("1", std::to_string(st.st_ino)), 0},
        {"another file", dat(nanoseconds(st.st_ctim), std::to_string(st.st_ino + 1)), 0},
        // The thread's rule: only the status moved, the content is the one named.
        {"status moved", dat("1", std::to_string(st.st_ino), content), 1},
        {"status moved, another content", dat("1", std::to_string(st.st_ino), "0123456789abcdef"), 0},
    };
    // Each case overwrites the .dat and loads a new record; a count of 1 means b's bitmap was
    // taken.
    for (const auto& c : cases) {
        lftest::WriteText(ThumbnailCache::DataPath(cache.string(), "b.jpg"), c.text);
        CFolderItem folder("photos", photos.string(), 0);
        EXPECT_EQ(cachedload::LoadFolderWithCache(photos.string(), cache.string(), folder), c.taken) << c.what;
    }
}

TEST(ThumbnailMakerBox, OtherBoxesScaleWithTheSameRule)
{
    CLfImage picture = lftest::GradientPicture(200, 100);
    const thumbs::ThumbnailPair pair = thumbs::MakeThumbnails(&picture, 50, 40);
    ASSERT_TRUE(pair.fitted && pair.framed);
    // The aspect ratio is kept: 200 x 100 into 50 x 40 is limited by the width (50/200 = 0.25),
    // giving 50 x 25.
    const thumbs::ThumbnailFit fit = thumbs::FitThumbnail(200, 100, 50, 40);
    EXPECT_EQ(pair.fitted->width, fit.width);
    EXPECT_EQ(pair.fitted->height, fit.height);
    EXPECT_EQ(fit.width, 50);
    EXPECT_EQ(fit.height, 25);
    EXPECT_EQ(pair.framed->width, 50);
    EXPECT_EQ(pair.framed->height, 40);
    // The framed picture fills the whole box, so about 7 rows of background lie above the 25-row
    // picture, and row 2 is one of them.
    EXPECT_EQ(lftest::PixelAt(*pair.framed, 25, 2), lftest::BackgroundText()) << "above the centred picture";

    // An empty picture still gives a framed thumbnail of the box's size, while the fitted one has
    // width 0.
    CLfImage none;
    const thumbs::ThumbnailPair empty = thumbs::MakeThumbnails(&none, 30, 20);
    EXPECT_EQ(empty.fitted->width, 0);
    EXPECT_EQ(empty.framed->width, 30);
    EXPECT_EQ(empty.framed->height, 20);
}

}  // namespace
