#include "upload/model/CUploadCopies.h"

#include "image/CLfImage.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/ExifFields.h"
#include "tests/image/JpegItemFixtures.h"
#include "tests/image/OverWhiteTestUtil.h"
#include "tests/image/PngFiles.h"
#include "tests/image/TiffDirectory.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// How many chunks of each type a PNG file holds.
std::map<std::string, int> ChunkCounts(const std::vector<uint8_t>& png)
{
    std::map<std::string, int> counts;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        ++counts[std::string(png.begin() + long(at + 4), png.begin() + long(at + 8))];
        at += 12 + length;
    }
    return counts;
}

fs::path Jpeg(const lftest::TempDir& dir, const std::string& name, int height)
{
    CLfImage image;
    image.Create(30, height, 24, lfimg::kTypeJPG);
    const fs::path path = dir / name;
    EXPECT_TRUE(image.Save(path.c_str(), lfimg::kTypeJPG));
    return path;
}

TEST(CUploadCopies, ATakenNameSendsTheCopyToAPrivateFolderThatGoesAway)
{
    lftest::TempDir dir;
    const fs::path source = Jpeg(dir, "a.jpg", 601);
    std::ofstream(dir / "resized_a.jpg") << "mine";
    CUploadCopies copies;
    const auto file = copies.Make(source.string(), CUploadCopies::kReducedHeight);
    ASSERT_TRUE(file);
    const fs::path copy(file->path);
    EXPECT_NE(copy.parent_path(), dir.path());
    EXPECT_EQ(copy.filename(), "resized_a.jpg");
    EXPECT_EQ(file->size, static_cast<int64_t>(fs::file_size(copy)));
    EXPECT_EQ(file->preCopySize, static_cast<int64_t>(fs::file_size(source)));
    CLfImage reduced;
    ASSERT_TRUE(reduced.Load(copy.c_str(), lfimg::kTypeJPG));
    EXPECT_EQ(std::abs(reduced.GetHeight()), 600);
    EXPECT_EQ(reduced.GetWidth(), 30 * 600 / 601);
    copies.RemoveAll();
    EXPECT_FALSE(fs::exists(copy.parent_path()));
    std::ifstream in(dir / "resized_a.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
}

// The copy sent of a sprite BMP with an alpha mask shows as the sprite does over white
// (Pillow's composite), not with the colours stored under its clear pixels; the copy of
// a GIF whose transparent index is the size of its table keeps those pixels clear.
TEST(CUploadCopies, CopiesOfTransparentPicturesShowAsTheOriginalsDo)
{
    const fs::path data = fs::path(LF_TEST_DATA_DIR) / "image";
    lftest::TempDir dir;
    fs::copy_file(data / "bmp" / "sprite-v5.bmp", dir / "sprite.bmp");
    fs::copy_file(data / "gif" / "grip-2.gif", dir / "grip.gif");
    CUploadCopies copies;
    const auto sprite = copies.Make((dir / "sprite.bmp").string(), CUploadCopies::kReducedHeight);
    const auto grip = copies.Make((dir / "grip.gif").string(), CUploadCopies::kReducedHeight);
    ASSERT_TRUE(sprite && grip);

    const CLfImage sent(sprite->path.c_str(), lfimg::kTypeBMP);
    const CLfImage overWhite((data / "bmp" / "sprite-pillow-white.png").c_str(), lfimg::kTypePNG);
    const lftest::WhiteDifference shown = lftest::CompareOverWhite(sent, overWhite);
    EXPECT_LE(shown.worst, 1) << shown;
    EXPECT_EQ(shown.farPixels, 0) << shown;

    const CLfImage sentGrip(grip->path.c_str(), lfimg::kTypeGIF);
    const CLfImage pillow((data / "gif" / "grip-2-pillow-rgba.png").c_str(), lfimg::kTypePNG);
    EXPECT_TRUE(lftest::SamePicture(sentGrip, pillow));
    copies.RemoveAll();
}

TEST(CUploadCopies, FilesThatCannotBeCopiedAreNotUploaded)
{
    lftest::TempDir dir;
    std::ofstream(dir / "broken.jpg") << "not a picture";
    std::ofstream(dir / "noextension") << "x";
    CUploadCopies copies;
    for (const char* name : {"broken.jpg", "noextension", "gone.jpg"})
        EXPECT_FALSE(copies.Make((dir / name).string(), 0)) << name;
    copies.RemoveAll();
    EXPECT_FALSE(fs::exists(dir / "resized_broken.jpg"));
    const auto kept = copies.Make(Jpeg(dir, "b.jpg", 700).string(), 0);
    ASSERT_TRUE(kept);
    EXPECT_EQ(fs::path(kept->path), dir / "resized_b.jpg");
}

}  // namespace

namespace {

// A phone photo over the size gate of a whole decode is copied, reduced, instead of
// being left out of the upload; a camera's data stays in a copy.
TEST(CUploadCopies, PhotoOverTheSizeGateIsCopiedReduced)
{
    lftest::TempDir dir;
    const fs::path source = dir / "large.jpg";
    fs::copy_file(std::string(LF_TEST_DATA_DIR) + "/image/jpeg/photo_12000x8000.jpg", source);
    CUploadCopies copies;
    for (int height : {int(CUploadCopies::kReducedHeight), 0}) {
        SCOPED_TRACE(height);
        const auto file = copies.Make(source.string(), height);
        ASSERT_TRUE(file);
        CLfImage copy;
        ASSERT_TRUE(copy.Load(file->path.c_str(), lfimg::kTypeJPG));
        EXPECT_EQ(copy.GetHeight(), height > 0 ? height : 7000);
        EXPECT_EQ(copy.GetWidth(), height > 0 ? 900 : 10500);
        copies.RemoveAll();
    }
}

// A copy made to be sent away carries no place or camera data: no EXIF block (GPS),
// no XMP, no IPTC, no comment; the colour profile stays so that it looks as the picture does.
TEST(CUploadCopies, NoPlaceOrCameraDataGoesWithTheCopy)
{
    for (int reduce : {CUploadCopies::kReducedHeight, 0}) {
        SCOPED_TRACE(reduce);
        lftest::TempDir dir;
        const std::string source = (dir / "camera.jpg").string();
        // Stored sideways (Orientation 6): upright, 40 x 700.
        ASSERT_TRUE(lftest::WriteCameraJpeg(source, 700, 40, 6, true));
        CUploadCopies copies;
        const auto file = copies.Make(source, reduce);
        ASSERT_TRUE(file);
        const std::vector<uint8_t> bytes = lftest::FileBytes(file->path);
        EXPECT_TRUE(lftest::ExifBodyOf(bytes).empty());
        const lftest::SideData side = lftest::SideDataOf(bytes);
        EXPECT_TRUE(side.xmp.empty());
        EXPECT_TRUE(side.app13.empty());
        EXPECT_TRUE(side.comments.empty());
        EXPECT_EQ(side.icc, lftest::TestProfile());
        CLfImage copy;
        ASSERT_TRUE(copy.Load(file->path.c_str(), lfimg::kTypeJPG));
        // Upright, as the photo is seen, though the copy no longer says how it was stored.
        EXPECT_EQ(copy.GetWidth(), reduce ? 34 : 40);
        EXPECT_EQ(copy.GetHeight(), reduce ? reduce : 700);
        // The user's own file keeps them.
        EXPECT_FALSE(lftest::ExifBodyOf(lftest::FileBytes(source)).empty());
    }
}

// Nor the extension of an XMP packet (a long description, an author) or the images
// stored after the first (a depth map), or the other segments (an export's copyright, a
// camera's settings, content credentials), which a save over the user's own file keeps.
TEST(CUploadCopies, NoXmpExtensionOrLaterImagesGoWithTheCopy)
{
    lftest::TempDir dir;
    const std::string source = (dir / "phone.jpg").string();
    const std::vector<uint8_t> jpeg = lftest::WithEmbeddedImages(
        lftest::WithSegments(lftest::ExtendedXmpJpeg(2000), {lftest::DuckySegment(), lftest::MetaSegment(),
                                                             lftest::CredentialsSegment(1), lftest::PrivateSegment()}),
        {lftest::PlainJpeg(16, 12, 30)});
    std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                  std::streamsize(jpeg.size()));
    CUploadCopies copies;
    const auto file = copies.Make(source, 0);
    ASSERT_TRUE(file);
    const std::vector<uint8_t> bytes = lftest::FileBytes(file->path);
    EXPECT_TRUE(lftest::ItemsOf(bytes).Empty());
    EXPECT_FALSE(lftest::EmbeddedImagesOf(bytes));
    EXPECT_EQ(lftest::ItemsOf(lftest::FileBytes(source)).Kinds(), lfimg::kSideXmp | lfimg::kSideImages);
    EXPECT_EQ(lftest::ItemsOf(lftest::FileBytes(source)).NamedItems().size(), 4u);
}

// Nor what follows the picture: a motion photo's video (a moment of the place, with its
// own camera data) or bytes a program appended after a PNG, which a save over the user's
// own file keeps.
TEST(CUploadCopies, NoVideoOrAppendedBytesGoWithTheCopy)
{
    lftest::TempDir dir;
    const std::vector<uint8_t> video = lftest::VideoBytes();
    const fs::path photo = dir / "moment.jpg";
    lftest::WriteBytes(photo, lftest::MotionPhoto(lftest::PlainJpeg(64, 48), false, video));
    const fs::path drawing = dir / "drawing.png";
    lftest::WriteBytes(drawing, lftest::Appended(lftest::PngWith({}), video));
    CUploadCopies copies;
    const auto photoCopy = copies.Make(photo.string(), 0);
    ASSERT_TRUE(photoCopy);
    const std::vector<uint8_t> jpeg = lftest::FileBytes(photoCopy->path);
    EXPECT_TRUE(lftest::TrailerOf(jpeg).empty());
    EXPECT_FALSE(lftest::XmpSpeaksOfVideo(jpeg));
    const auto drawingCopy = copies.Make(drawing.string(), 0);
    ASSERT_TRUE(drawingCopy);
    const std::vector<uint8_t> png = lftest::FileBytes(drawingCopy->path);
    const std::vector<uint8_t> iend{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    ASSERT_GE(png.size(), iend.size());
    EXPECT_TRUE(std::equal(iend.begin(), iend.end(), png.end() - long(iend.size()))) << "the copy ends at IEND";
    // The user's own files keep them.
    EXPECT_EQ(lftest::TrailerOf(lftest::FileBytes(photo.string())), video);
}

// The same for PNGs, whichever way a tool put the data in: an eXIf chunk (exiftool),
// tEXt copies of the camera fields and a zTXt "Raw profile type exif" (ImageMagick),
// an iTXt XMP packet with tEXt Author and Comment. The copy holds no text or eXIf
// chunk at all; its colour chunks stay.
TEST(CUploadCopies, NoPlaceCameraOrAuthorGoesWithACopyOfAPng)
{
    for (const char* name : {"gps_exif.png", "magick_text.png", "xmp.png"}) {
        SCOPED_TRACE(name);
        lftest::TempDir dir;
        const fs::path source = dir / name;
        fs::copy_file(std::string(LF_TEST_DATA_DIR) + "/upload/" + name, source);
        const std::map<std::string, int> before = ChunkCounts(lftest::FileBytes(source.string()));
        ASSERT_GT(before.count("eXIf") + before.count("tEXt") + before.count("zTXt") + before.count("iTXt"), 0u);
        CUploadCopies copies;
        const auto file = copies.Make(source.string(), CUploadCopies::kReducedHeight);
        ASSERT_TRUE(file);
        const std::vector<uint8_t> bytes = lftest::FileBytes(file->path);
        const std::map<std::string, int> after = ChunkCounts(bytes);
        for (const char* kind : {"eXIf", "tEXt", "zTXt", "iTXt"})
            EXPECT_EQ(after.count(kind), 0u) << kind;
        EXPECT_EQ(after.count("gAMA"), 1u);
        EXPECT_EQ(after.count("cHRM"), 1u);
        for (const std::string text : {"Lanterncam", "Ada Lantern", "GPS", "Lanternburg", "a comment"})
            EXPECT_EQ(std::search(bytes.begin(), bytes.end(), text.begin(), text.end()), bytes.end()) << text;
        // The user's own file keeps them.
        EXPECT_EQ(ChunkCounts(lftest::FileBytes(source.string())), before);
    }
}

// A PNG's other chunks (a program's private ones, the time it was made, its offset on a
// page) may say anything of where and by whom: a copy holds none of them.
TEST(CUploadCopies, NoOtherChunkGoesWithACopyOfAPng)
{
    lftest::TempDir dir;
    const fs::path source = dir / "drawing.png";
    const std::vector<uint8_t> stamp{0x07, 0xE3, 6, 1, 12, 34, 56};
    const std::string author = "drawn by Ada Lantern";
    lftest::WriteBytes(source, lftest::PngWith({{"prVt", std::vector<uint8_t>(author.begin(), author.end())},
                                                {"oFFs", {0, 0, 0, 10, 0, 0, 0, 20, 0}},
                                                {"gAMA", {0, 0, 0xB1, 0x8F}}},
                                               {{"tIME", stamp}, {"mkBS", {1, 2, 3}}}));
    CUploadCopies copies;
    const auto file = copies.Make(source.string(), CUploadCopies::kReducedHeight);
    ASSERT_TRUE(file);
    const std::vector<uint8_t> bytes = lftest::FileBytes(file->path);
    const std::map<std::string, int> after = ChunkCounts(bytes);
    for (const char* type : {"prVt", "oFFs", "tIME", "mkBS"})
        EXPECT_EQ(after.count(type), 0u) << type;
    EXPECT_EQ(after.count("gAMA"), 1u);
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), author.begin(), author.end()), bytes.end());
}

// A TIFF's text fields name its author, camera and program: its copy holds none of them.
TEST(CUploadCopies, NoAuthorOrCameraTextGoesWithACopyOfATiff)
{
    lftest::TempDir dir;
    const fs::path source = dir / "scan.tif";
    TIFF* tif = TIFFOpen(source.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 3u);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tif, TIFFTAG_ARTIST, "Ada Lantern");
    TIFFSetField(tif, TIFFTAG_MAKE, "Lanterncam");
    TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, "Lanternburg harbour");
    std::vector<uint8_t> row(4, 128);
    for (uint32_t y = 0; y < 3; ++y)
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
    TIFFClose(tif);

    CUploadCopies copies;
    const auto file = copies.Make(source.string(), CUploadCopies::kReducedHeight);
    ASSERT_TRUE(file);
    const std::vector<uint8_t> bytes = lftest::FileBytes(file->path);
    ASSERT_FALSE(bytes.empty());
    for (const std::string text : {"Lanterncam", "Ada Lantern", "Lanternburg"})
        EXPECT_EQ(std::search(bytes.begin(), bytes.end(), text.begin(), text.end()), bytes.end()) << text;
    const std::vector<uint8_t> original = lftest::FileBytes(source.string());
    const std::string artist = "Ada Lantern";
    EXPECT_NE(std::search(original.begin(), original.end(), artist.begin(), artist.end()), original.end());
}

// Nor a GeoTIFF's tie to a place, GDAL's metadata or a program's private tags; a page's
// colorimetry stays, as its profile would, so the copy looks as the picture does.
TEST(CUploadCopies, NoPlaceOrPrivateTagGoesWithACopyOfATiff)
{
    lftest::TempDir dir;
    const fs::path geo = dir / "landcover.tif";
    fs::copy_file(lftest::Corpus("geotiff/lc.tif"), geo);
    const fs::path scan = dir / "scan.tif";
    TIFF* tif = TIFFOpen(scan.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    static char name[] = "private";
    const TIFFFieldInfo privateTag{65000, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_ASCII, FIELD_CUSTOM, 1, 1, name};
    ASSERT_EQ(TIFFMergeFieldInfo(tif, &privateTag, 1), 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 4u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 3u);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    const float white[2] = {0.3127f, 0.329f};
    TIFFSetField(tif, TIFFTAG_WHITEPOINT, white);
    TIFFSetField(tif, 65000, 10u, "Lanternburg");
    std::vector<uint8_t> row(4, 128);
    for (uint32_t y = 0; y < 3; ++y)
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
    TIFFClose(tif);

    CUploadCopies copies;
    for (const fs::path& source : {geo, scan}) {
        SCOPED_TRACE(source.filename().string());
        const auto file = copies.Make(source.string(), 0);
        ASSERT_TRUE(file);
        const auto copy = lftest::FirstDirectory(lftest::FileBytes(file->path));
        ASSERT_FALSE(copy.empty());
        for (const uint32_t tag : {33550u, 33922u, 34264u, 34735u, 34736u, 34737u, 42112u, 65000u})
            EXPECT_EQ(copy.count(tag), 0u) << tag;
        // The user's own files keep them.
        EXPECT_FALSE(lftest::FirstDirectory(lftest::FileBytes(source.string())).empty());
    }
    EXPECT_EQ(lftest::FirstDirectory(lftest::FileBytes(scan.string())).count(65000), 1u);
    const auto scanCopy = copies.Make(scan.string(), 0);
    ASSERT_TRUE(scanCopy);
    EXPECT_EQ(lftest::FirstDirectory(lftest::FileBytes(scanCopy->path)).count(318), 1u) << "the white point stays";
}

// A PNG stored sideways (its camera block says Orientation 6) is copied upright: the
// copy holds no camera block to say how it was stored, so its pixels stand as the
// picture is seen, as for a JPEG.
TEST(CUploadCopies, APngStoredSidewaysIsCopiedUpright)
{
    lftest::TempDir dir;
    const std::string source = (dir / "sideways.png").string();
    // Stored 40 x 70, pixel (x, y) of blue x * 255 / 40, green y * 255 / 70; upright 70 x 40.
    ASSERT_TRUE(lftest::WriteCameraPng(source, 40, 70, 6));
    for (int reduce : {CUploadCopies::kReducedHeight, 0}) {
        SCOPED_TRACE(reduce);
        CUploadCopies copies;
        const auto file = copies.Make(source, reduce);
        ASSERT_TRUE(file);
        EXPECT_EQ(ChunkCounts(lftest::FileBytes(file->path)).count("eXIf"), 0u);
        CLfImage copy;
        ASSERT_TRUE(copy.Load(file->path.c_str(), lfimg::kTypePNG));
        ASSERT_EQ(copy.GetWidth(), 70);
        ASSERT_EQ(copy.GetHeight(), 40);
        // The upright top row is the stored left column, read from the bottom up (rows
        // count from the bottom: the stored top row has the largest green).
        const RGBQUAD topLeft = copy.GetPixelColor(0, 39);
        const RGBQUAD topRight = copy.GetPixelColor(69, 39);
        EXPECT_EQ(topLeft.rgbGreen, 0);
        EXPECT_EQ(topRight.rgbGreen, 69 * 255 / 70);
        EXPECT_EQ(topLeft.rgbBlue, 0);
        EXPECT_EQ(copy.GetPixelColor(0, 0).rgbBlue, 39 * 255 / 40) << "the stored right column is at the bottom";
        if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0) {
            const std::string script =
                "/usr/bin/python3 -c 'import sys; from PIL import Image, ImageOps; "
                "print(ImageOps.exif_transpose(Image.open(sys.argv[1])).convert(\"RGB\").tobytes().hex())' ";
            bool ok = false;
            const std::string seen = lftest::RunCommand(script + "'" + source + "'", &ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(lftest::RunCommand(script + "'" + file->path + "'"), seen)
                << "the service sees the copy as Pillow shows the original";
        }
    }
}

}  // namespace
