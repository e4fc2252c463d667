/*
 * Tests the batch resize job and the checks that decide whether it may write a file. It covers
 * ComputeNewSize's arithmetic and BatchResizeJob::Run over ResizeItem lists on one or several
 * threads, with a cancel flag and a progress callback. It also covers the size limit, read-only
 * targets, relative or source output folders and what a replace would drop. Each test builds
 * pictures in a temporary folder, from generated gradients or files copied from the test-data and
 * corpora folders, and runs the job with ResizeSettings. It then reads back the ResizeResult
 * counts, the messages caught by a JobMessages sink and the bytes or pixels written.
 */
#include "batch/model/BatchResizeJob.h"

#include "batch/model/ImageTypeOfName.h"
#include "image/CLfImage.h"
#include "image/codecs/LfPngMetadata.h"
#include "tests/batch/FileFixtures.h"
#include "tests/batch/JobMessages.h"
#include "tests/image/ExifFields.h"
#include "tests/image/JpegItemFixtures.h"
#include "tests/image/OverWhiteTestUtil.h"
#include "tests/image/PngChecks.h"
#include "tests/image/PaletteTransparencyTestUtil.h"
#include "tests/image/TiffPageBuilder.h"
#include "tests/manager/ThumbTestSupport.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>

using namespace batch;
namespace fs = std::filesystem;

namespace {

using Message = lftest::JobMessage;
using Messages = lftest::JobMessages;

// Builds a ticked ResizeItem from the full path, the file name and the recorded size. A width and
// height of 0 stand for a record not yet measured, whose size the job takes from the picture
// itself.
ResizeItem Item(const fs::path& path, int width, int height)
{
    return {path.string(), path.filename().string(), width, height, true};
}

// Writes a gradient picture of the given size as JPEG, so each file has real pixels for the job to
// decode.
void MakeJpeg(const fs::path& path, int width, int height)
{
    CLfImage picture = lftest::GradientPicture(width, height);
    lftest::SavePicture(picture, path, lfimg::kTypeJPG);
}

}  // namespace

// Each case sets the mode and its relevant setting, gives the picture's size in w and h and the
// size expected. A fraction is always dropped, never rounded.
TEST(BatchResize, NewSizeTruncatesTowardZero)
{
    struct Case {
        // mode, percentage, width and height are copied into ResizeSettings; w and h are the
        // source picture's size.
        int mode, percentage, width, height;
        int w, h;
        NewSize expected;
    };
    // Worked cases: 1001 x 667 at 50 % is 500.5 x 333.5, cut to 500 x 333. 1200 x 1600 set to
    // height 600 gives 1200 * 600 / 1600 = 450 wide. 3 x 1000 set to width 800 gives 1000 * 800 /
    // 3 = 266666.67, cut to 266666, so ComputeNewSize puts no cap on a side. 0 % gives 0 x 0.
    const Case cases[] = {
        {kResizePercentage, 50, 0, 0, 1001, 667, {500, 333}},
        {kResizeWidth, 0, 800, 0, 1600, 1200, {800, 600}},
        {kResizeHeight, 0, 0, 600, 1200, 1600, {450, 600}},
        {kResizeWidth, 0, 800, 0, 3, 1000, {800, 266666}},
        {kResizePercentage, 0, 0, 0, 640, 480, {0, 0}},
    };
    for (const Case& c : cases) {
        ResizeSettings s;
        s.mode = c.mode;
        s.percentage = c.percentage;
        s.width = c.width;
        s.height = c.height;
        const NewSize got = ComputeNewSize(s, c.w, c.h);
        EXPECT_EQ(got.width, c.expected.width) << c.w << "x" << c.h << " mode " << c.mode;
        EXPECT_EQ(got.height, c.expected.height) << c.w << "x" << c.h << " mode " << c.mode;
    }
}

// Twenty JPEGs from 1000 x 600 up to 1760 x 1075 are resized to width 800 on four threads, with
// two unmeasured records mixed in. Each must come out 800 wide, with its height scaled and
// truncated as ComputeNewSize does: for p1, 625 * 800 / 1040 = 480.77, so 480.
TEST(BatchResize, TwentyJpegsByWidthIntoAFolderOnSeveralThreads)
{
    lftest::TempDir dir;
    const fs::path out = dir / "out";
    fs::create_directory(out);
    std::vector<ResizeItem> items;
    for (int i = 0; i < 20; ++i) {
        const int width = 1000 + 40 * i;
        const int height = 600 + 25 * i;
        const fs::path path = dir / ("p" + std::to_string(i) + ".jpg");
        MakeJpeg(path, width, height);
        // Two records the manager has not measured yet: the picture gives their size.
        const bool measured = i != 3 && i != 11;
        items.push_back(Item(path, measured ? width : 0, measured ? height : 0));
    }
    ResizeSettings settings;
    settings.mode = kResizeWidth;
    settings.width = 800;
    // Quality is given in tenths: the next test shows 7 stored as JPEG quality 70.
    settings.quality = 7;
    settings.outputFolder = out.string();
    Messages messages;
    std::atomic<bool> cancel{false};
    std::atomic<int> lastProgress{0};
    const ResizeResult result = BatchResizeJob(items, settings, messages.Sink())
                                    .Run(cancel, 4, [&](int done) { lastProgress = std::max(lastProgress.load(), done); });
    EXPECT_TRUE(result.Complete());
    EXPECT_EQ(result.saved, 20);
    EXPECT_EQ(lastProgress, 20);
    EXPECT_TRUE(messages.List().empty());
    for (int i = 0; i < 20; ++i) {
        CLfImage resized((out / ("p" + std::to_string(i) + ".jpg")).c_str(), lfimg::kTypeJPG);
        ASSERT_TRUE(resized.IsValid()) << i;
        EXPECT_EQ(resized.GetWidth(), 800) << i;
        EXPECT_EQ(resized.GetHeight(), (600 + 25 * i) * 800 / (1000 + 40 * i)) << i;
    }
}

TEST(BatchResize, QualityTenthsApplyToJpegOnly)
{
    // An unmeasured record is decoded whole, so the expected bytes can be made the same way.
    lftest::TempDir dir;
    MakeJpeg(dir / "a.jpg", 300, 200);
    const fs::path out = dir / "out";
    fs::create_directory(out);
    ResizeSettings settings;
    settings.mode = kResizePercentage;
    settings.percentage = 50;
    settings.outputFolder = out.string();
    // Both qualities write the same output file. Each reference is built by decoding the source
    // whole, resampling to 150 x 100 with mode 3, setting quality 70 only for 7, and encoding. An
    // exact byte match shows the job takes those steps and leaves the decoded quality as it is at
    // 10.
    for (int quality : {7, 10}) {
        settings.quality = quality;
        std::atomic<bool> cancel{false};
        ASSERT_TRUE(BatchResizeJob({Item(dir / "a.jpg", 0, 0)}, settings, {}).Run(cancel, 1).Complete());

        CLfImage expected((dir / "a.jpg").c_str(), lfimg::kTypeJPG);
        ASSERT_TRUE(expected.Resample(150, 100, 3));
        if (quality < 10)
            expected.info.quality = uint8_t(quality * 10);
        uint8_t* bytes = nullptr;
        int64_t size = 0;
        ASSERT_TRUE(expected.Encode(bytes, size, lfimg::kTypeJPG));
        const std::vector<uint8_t> want(bytes, bytes + size);
        // Encode's buffer is released with std::free once it has been copied into want.
        std::free(bytes);
        EXPECT_EQ(lftest::ReadBytes(out / "a.jpg"), want) << "quality " << quality;
    }
}

TEST(BatchResize, FailuresAreReportedAndNeverDamageTheOriginal)
{
    lftest::TempDir dir;
    MakeJpeg(dir / "a.jpg", 640, 480);
    lftest::WriteText(dir / "broken.jpg", "not a picture");
    const auto original = lftest::ReadBytes(dir / "a.jpg");
    ResizeSettings settings;
    settings.replace = true;
    settings.mode = kResizePercentage;
    settings.percentage = 99;
    Messages messages;
    std::atomic<bool> cancel{false};
    ResizeResult result;
    {
        lftest::ScopedFileSizeLimit limit(1000);  // the new picture cannot be written whole
        // The block ends the size limit before the original is read back and the folder is listed.
        result = BatchResizeJob({Item(dir / "a.jpg", 640, 480), Item(dir / "broken.jpg", 0, 0),
                                 Item(dir / "missing.jpg", 10, 10)},
                                settings, messages.Sink())
                     .Run(cancel, 1);
    }
    EXPECT_FALSE(result.Complete());
    EXPECT_EQ(result.failed, 3);
    EXPECT_EQ(lftest::ReadBytes(dir / "a.jpg"), original);
    std::vector<std::string> names;
    // Listing the whole folder shows that the failed replace left no file beside the original.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "broken.jpg"})) << "no temporary file stays";
    const auto list = messages.List();
    ASSERT_EQ(list.size(), 3u);
    // rfind at position 0 tests that the text starts with the given prefix; the rest of the
    // message is not fixed here.
    EXPECT_EQ(list[0].text.rfind("Resize failed to as new file.\n' " + (dir / "a.jpg").string() + " '", 0), 0u)
        << list[0].text;
    EXPECT_EQ(list[0].kind, MessageKind::Plain);
    EXPECT_NE(list[1].text.find("broken.jpg"), std::string::npos);
    EXPECT_EQ(list[2].text, "' " + (dir / "missing.jpg").string() + " '\n Was not found, it has been Removed Or Renamed.");
}

// 64 x 16 scaled to height 1024 would be 64 * 1024 / 16 = 4096 wide, one over the 4095 limit. The
// job must refuse it whether the size came from the record or the picture, and whether it would
// replace or copy, with one Error message naming the size and the file.
TEST(BatchResize, SidesAboveTheLimitAreReportedAndNeverWritten)
{
    lftest::TempDir dir;
    MakeJpeg(dir / "wide.jpg", 64, 16);
    MakeJpeg(dir / "tiny.jpg", 1, 1);
    const auto original = lftest::ReadBytes(dir / "wide.jpg");
    const fs::path out = dir / "out";
    fs::create_directory(out);
    ResizeSettings settings;
    settings.mode = kResizeHeight;
    settings.height = 1024;  // 64 x 16 would become 4096 x 1024
    settings.outputFolder = out.string();
    std::atomic<bool> cancel{false};
    // Measured or read from the picture, into a folder or over the original: not written.
    for (const bool replace : {false, true}) {
        // measured 1 keeps the record's 64 x 16; 0 turns it into an unmeasured record.
        for (const int measured : {1, 0}) {
            settings.replace = replace;
            Messages messages;
            const ResizeResult result =
                BatchResizeJob({Item(dir / "wide.jpg", 64 * measured, 16 * measured)}, settings, messages.Sink())
                    .Run(cancel, 1);
            const std::string which = "replace " + std::to_string(replace) + " measured " + std::to_string(measured);
            EXPECT_FALSE(result.Complete()) << which;
            EXPECT_EQ(result.failed, 1) << which;
            ASSERT_EQ(messages.List().size(), 1u) << which;
            const std::string text = messages.List()[0].text;
            EXPECT_EQ(text.rfind("Unable to allocate memory for Resize Process", 0), 0u) << text;
            EXPECT_NE(text.find("4096 X 1024 is larger than 4095 pixels"), std::string::npos) << text;
            EXPECT_NE(text.find((dir / "wide.jpg").string()), std::string::npos) << text;
            EXPECT_EQ(messages.List()[0].kind, MessageKind::Error);
            EXPECT_FALSE(fs::exists(out / "wide.jpg")) << which;
            EXPECT_EQ(lftest::ReadBytes(dir / "wide.jpg"), original) << which;
        }
    }

    settings.replace = false;
    // 1023 gives 64 * 1023 / 16 = 4092, under the limit, so the picture is written.
    settings.height = 1023;  // exactly 4092 wide: resampled
    ResizeResult result = BatchResizeJob({Item(dir / "wide.jpg", 64, 16)}, settings, {}).Run(cancel, 1);
    EXPECT_TRUE(result.Complete());
    CLfImage scaled((out / "wide.jpg").c_str(), lfimg::kTypeJPG);
    EXPECT_EQ(scaled.GetWidth(), 4092);

    settings.mode = kResizePercentage;
    settings.percentage = 50;  // 1 x 1 becomes 0 x 0
    result = BatchResizeJob({Item(dir / "tiny.jpg", 1, 1)}, settings, {}).Run(cancel, 1);
    EXPECT_FALSE(result.Complete()) << "nothing to save is a failure, not a success";
    EXPECT_FALSE(fs::exists(out / "tiny.jpg"));
}

// An output folder equal to the pictures' own folder, named directly or through sub/.., is found
// by WritesIntoSourceFolder. The job refuses it with a message unless replaceInOutputFolder is
// set. mode is left at its default; the halved width at the end shows that 50 % applies.
TEST(BatchResize, AnOriginalIsReplacedOnlyWhenTheUserChoseIt)
{
    lftest::TempDir dir;
    MakeJpeg(dir / "a.jpg", 200, 100);
    const auto original = lftest::ReadBytes(dir / "a.jpg");
    ResizeSettings settings;
    settings.percentage = 50;
    std::atomic<bool> cancel{false};
    // The pictures' own folder as the output folder, named directly and through "..".
    for (const fs::path& folder : {dir.path(), dir.path() / "sub" / ".."}) {
        // sub is created before its ".." path is used, so that path names a folder that exists.
        fs::create_directories(dir / "sub");
        settings.outputFolder = folder.string();
        const std::vector<ResizeItem> items{Item(dir / "a.jpg", 200, 100)};
        EXPECT_TRUE(WritesIntoSourceFolder(items, settings)) << folder;
        Messages messages;
        const ResizeResult result = BatchResizeJob(items, settings, messages.Sink()).Run(cancel, 1);
        EXPECT_EQ(result.failed, 1) << folder;
        ASSERT_EQ(messages.List().size(), 1u);
        EXPECT_NE(messages.List()[0].text.find("the output folder is its own folder"), std::string::npos);
        EXPECT_EQ(lftest::ReadBytes(dir / "a.jpg"), original) << folder;
    }
    std::vector<ResizeItem> unticked{Item(dir / "a.jpg", 200, 100)};
    // An unticked item is not resized, so it does not make the output folder count as a source
    // folder.
    unticked[0].ticked = false;
    EXPECT_FALSE(WritesIntoSourceFolder(unticked, settings));
    // The question's text names the folder it asks about.
    EXPECT_NE(ReplaceOriginalsQuestion("/p").find("/p"), std::string::npos);

    // Agreed to: the original is replaced by its resized picture.
    settings.outputFolder = dir.path().string();
    settings.replaceInOutputFolder = true;
    ASSERT_TRUE(BatchResizeJob({Item(dir / "a.jpg", 200, 100)}, settings, {}).Run(cancel, 1).Complete());
    CLfImage resized((dir / "a.jpg").c_str(), lfimg::kTypeJPG);
    EXPECT_EQ(resized.GetWidth(), 100);
}

// A PNG stored sideways with its camera block and 300 texts, resized into another folder
// and in place: the result is upright, says Orientation 1 in one camera block before
// the image data, and holds every text, so "Replace original" writes it.
TEST(BatchResize, APngKeepsItsCameraBlockAndEveryTextUpright)
{
    lftest::TempDir dir;
    auto texts = std::make_shared<LfPngMetadata>();
    for (int i = 0; i < 300; ++i) {
        // Each chunk's data is a keyword, a zero byte and the text, as the tEXt layout has it.
        // FromChunk parses it, and all 300 are added to the metadata.
        const std::string chunk = "Channel " + std::to_string(i) + std::string(1, '\0') + "gain";
        texts->texts.push_back(*CLfPngText::FromChunk(reinterpret_cast<const uint8_t*>("tEXt"),
                                                       reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(),
                                                       false));
    }
    const fs::path source = dir / "sideways.png";
    // At 50 % the upright 70 x 40 becomes 35 x 20, the size both written files are checked for.
    ASSERT_TRUE(lftest::WriteCameraPng(source.string(), 40, 70, 6, texts));  // upright 70 x 40
    const fs::path out = dir / "out";
    fs::create_directory(out);
    ResizeSettings settings;
    settings.percentage = 50;
    settings.outputFolder = out.string();
    std::atomic<bool> cancel{false};
    Messages messages;
    ASSERT_TRUE(BatchResizeJob({Item(source, 0, 0)}, settings, messages.Sink()).Run(cancel, 1).Complete());
    // The second run replaces the source itself; the same sink collects the messages of both runs.
    settings.replace = true;
    ASSERT_TRUE(BatchResizeJob({Item(source, 0, 0)}, settings, messages.Sink()).Run(cancel, 1).Complete());
    // The streamed text is evaluated only when the expectation fails, that is, when the list has a
    // first message to show.
    EXPECT_TRUE(messages.List().empty()) << messages.List().at(0).text;
    for (const fs::path& written : {out / "sideways.png", source}) {
        SCOPED_TRACE(written.string());
        const std::vector<uint8_t> bytes = lftest::ReadBytes(written);
        lftest::ExpectWellFormedPng(bytes);
        size_t textChunks = 0;
        // The data of every eXIf chunk is appended after the six-byte header of "Exif" and two
        // zero bytes, and the result is what ExifFields reads.
        std::vector<uint8_t> exif{'E', 'x', 'i', 'f', 0, 0};
        for (const lftest::PngChunk& chunk : lftest::PngChunkList(bytes)) {
            textChunks += chunk.type == "tEXt";
            if (chunk.type == "eXIf") exif.insert(exif.end(), chunk.data.begin(), chunk.data.end());
        }
        EXPECT_EQ(textChunks, 300u);
        EXPECT_EQ(lftest::ExifFields(exif).Number(0x0112), 1u);
        CLfImage resized(written.c_str(), lfimg::kTypePNG);
        EXPECT_EQ(resized.GetWidth(), 35);
        EXPECT_EQ(resized.GetHeight(), 20);
    }
}

// Palette pictures whose palette carries their transparency, resized in place with
// "Replace original": each original becomes its own picture at the new size, still
// a palette picture with its transparency, looking over a coloured background as a
// scaling of its colour and opacity does.
TEST(BatchResize, PalettePicturesKeepTheirTransparencyWhenReplaced)
{
    // Each case pairs a palette picture with how far its look over a background may stray on
    // average from the reference: 1.0 for the PNG with an alpha palette, 12 for the GIF with a
    // keyed colour.
    lftest::TempDir dir;
    struct Case {
        const char* name;
        uint32_t type;
        CLfImage picture;
        double meanLimit;
    };
    Case cases[] = {{"logo.png", lfimg::kTypePNG, lftest::AlphaPaletteLogo(96, 80), 1.0},
                    {"ring.gif", lfimg::kTypeGIF, lftest::KeyedRing(96, 80), 12}};
    std::vector<ResizeItem> items;
    std::vector<std::unique_ptr<CLfImage>> stored;  // the reference scales each file as read back
    for (Case& c : cases) {
        lftest::SavePicture(c.picture, dir / c.name, c.type);
        items.push_back(Item(dir / c.name, 96, 80));
        // The stored copies are decoded before the job runs, because with replace set the job
        // overwrites these very files.
        stored.push_back(std::make_unique<CLfImage>((dir / c.name).c_str(), c.type));
    }
    ResizeSettings settings;
    settings.percentage = 50;
    settings.replace = true;
    std::atomic<bool> cancel{false};
    Messages messages;
    const ResizeResult result = BatchResizeJob(items, settings, messages.Sink()).Run(cancel, 2);
    EXPECT_EQ(result.saved, 2);
    EXPECT_TRUE(messages.List().empty());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const CLfImage resized((dir / c.name).c_str(), c.type);
        ASSERT_TRUE(resized.IsValid()) << c.name << ": " << resized.GetLastError();
        ASSERT_EQ(resized.GetWidth(), 48) << c.name;
        ASSERT_EQ(resized.GetHeight(), 40) << c.name;
        // At most 8 bits per pixel and either an alpha palette or a transparent index: the
        // replaced file is still a palette picture that keeps its transparency.
        EXPECT_LE(resized.GetBpp(), 8u) << c.name;
        EXPECT_TRUE(resized.info.alphaPalette || resized.info.transIndex >= 0) << c.name;
        // The reference is the stored picture scaled to 48 x 40 with mode 3. Each file is then
        // compared with it over a grey and a magenta background by lftest::CompareOver.
        const auto reference = lftest::ReferenceScale(*stored[i], 48, 40, 3);
        for (const RGBQUAD background : {lftest::Rgb(123, 142, 148), lftest::Rgb(255, 0, 255)}) {
            const lftest::OverError e = lftest::CompareOver(resized, reference, background);
            EXPECT_LE(e.mean, c.meanLimit) << c.name << " over " << lftest::Str(background);
            EXPECT_LE(e.excess, 8) << c.name << " over " << lftest::Str(background);
        }
    }
}

// "Replace original" writes back what the user had, only smaller: a picture whose frames,
// pages, transparency, bits or side data the library would drop is not replaced and is
// told with the reason; transparency the library keeps through a resize does not stop a
// replace.
TEST(BatchResize, ReplacingNeverDropsFramesOrTransparency)
{
    const fs::path own = fs::path(LF_TEST_DATA_DIR) / "batch";
    const fs::path corpora = lftest::CorporaDir();
    const fs::path tiffs = fs::path(LF_TEST_DATA_DIR) / "image" / "tiff";
    struct Case {
        fs::path source;
        const char* refused;  // the reason told, or null when the picture is replaced
    };
    const Case cases[] = {
        {own / "six-frames.gif", "it has 6 frames"},
        {own / "six-frames.png", "it has 6 frames"},  // animated PNG
        {own / "rgba16.png", "its 16 bits per channel would be cut to 8"},
        {own / "grey16.png", "its 16 bits per channel would be cut to 8"},
        {corpora / "bmpsuite/q/rgba32-1.bmp", "its transparency would be lost"},
        {corpora / "generated/tiff/multipage_2.tif", "it has 2 pages"},
        {corpora / "generated/ico/multi_16-256.ico", "it has 4 icons"},
        {tiffs / "grey16.tif", "its 16 bits per channel would be cut to 8"},
        {tiffs / "described.tif", "its XMP would not be written"},
        {own / "still-actl-after.png", nullptr},  // a late acTL makes no animation
        {own / "rgba8.png", nullptr},
        {own / "palette-trns.png", nullptr},
        {corpora / "pngsuite/png/basn4a08.png", nullptr},  // 8-bit grey and alpha: kept as a plane
        {corpora / "pngsuite/png/tbrn2c08.png", nullptr},  // RGB, a transparent colour: kept as a plane
        {corpora / "pngsuite/png/tbbn0g04.png", nullptr},  // grey, a transparent colour: kept as a plane
        {corpora / "generated/gif/transparent.gif", nullptr},
        {corpora / "generated/tiff/rgba_unassoc.tif", nullptr},
        {corpora / "generated/ico/single_32.ico", nullptr},
    };
    lftest::TempDir dir;
    std::vector<ResizeItem> items;
    for (const Case& c : cases) {
        // Each source is copied into the temporary folder and the copy is resized in place, so the
        // source stays available to compare against.
        fs::copy_file(c.source, dir / c.source.filename());
        items.push_back(Item(dir / c.source.filename(), 0, 0));
    }
    ResizeSettings settings;
    settings.replace = true;
    settings.percentage = 50;
    Messages messages;
    std::atomic<bool> cancel{false};
    const ResizeResult result = BatchResizeJob(items, settings, messages.Sink()).Run(cancel, 3);
    EXPECT_FALSE(result.Complete());
    // Messages are matched to files by their leading "' path '", the form the refusal messages
    // begin with.
    std::map<std::string, std::string> told;  // path -> message
    for (const Message& m : messages.List())
        for (const ResizeItem& item : items)
            if (m.text.rfind("' " + item.path + " '", 0) == 0)
                told[item.path] = m.text;
    int refused = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const fs::path copy = items[i].path;
        const std::string name = c.source.filename().string();
        // before is decoded from the untouched source and after from the copy the job may have
        // replaced; ImageTypeOfName picks the decoder from the name.
        const CLfImage before(c.source.c_str(), ImageTypeOfName(name));
        const CLfImage after(copy.c_str(), ImageTypeOfName(name));
        ASSERT_TRUE(before.IsValid() && after.IsValid()) << name;
        if (c.refused) {
            ++refused;
            // A refused copy must be byte-identical to its source and have exactly one message:
            // the path, then the reason.
            EXPECT_TRUE(lftest::ReadBytes(copy) == lftest::ReadBytes(c.source)) << name << " is left as it was";
            EXPECT_EQ(told[copy.string()], "' " + copy.string() + " '\n was not replaced: " + c.refused + ".") << name;
            continue;
        }
        EXPECT_EQ(told.count(copy.string()), 0u) << name << ": " << told[copy.string()];
        // Halving uses integer division, so an odd side loses its half pixel, as in
        // ComputeNewSize.
        EXPECT_EQ(after.GetWidth(), before.GetWidth() / 2) << name;
        EXPECT_EQ(after.GetHeight(), before.GetHeight() / 2) << name;
        // See-through somewhere exactly when the original was.
        auto seeThrough = [](const CLfImage& picture) {
            for (int y = 0; y < picture.GetHeight(); ++y)
                for (int x = 0; x < picture.GetWidth(); ++x)
                    if (picture.IsTransparent(x, y) || (picture.alpha && picture.AlphaGet(x, y) < 255))
                        return true;
            return false;
        };
        EXPECT_EQ(seeThrough(after), seeThrough(before)) << name;
    }
    // Every refused file counts as failed and every other as saved, so failed plus saved equals
    // the number of cases.
    EXPECT_EQ(result.failed, refused);
    EXPECT_EQ(result.saved, int(std::size(cases)) - refused);
}

// "Replace original" writes every segment and tag a file holds that still describes it
// after the resize, or leaves the original and names what would go: a GeoTIFF's tie to
// the ground, a JPEG's private segment, content credentials.
TEST(BatchResize, ReplacingWritesEverySegmentAndTagOrNamesIt)
{
    using lftest::WithSegments;
    // Each case holds a file's bytes and the expected reason for leaving it, or null. The JPEG
    // cases start from one plain 64 x 48 JPEG with segments added by WithSegments. The TIFF cases
    // come from corpora files or a page built by hand with one 64-bit tag.
    const std::vector<uint8_t> plain = lftest::PlainJpeg(64, 48);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* refused;  // the reason told, or null when the picture is replaced
    };
    const Case cases[] = {
        {"geomatrix.tif", lftest::ReadBytes(lftest::CorporaDir() / "geotiff/geomatrix.tif"),
         "its tags ModelTransformation would not be written"},
        {"lc.tif", lftest::ReadBytes(lftest::CorporaDir() / "geotiff/lc.tif"),
         "its tags ModelPixelScale, ModelTiePoint, GDAL_METADATA would not be written"},
        {"export.jpg", WithSegments(plain, {lftest::DuckySegment(), lftest::MetaSegment()}), nullptr},
        {"private.jpg", WithSegments(plain, {lftest::MetaSegment(), lftest::FlashPixSegment()}),
         "its segments APP2 FPXR would not be written"},
        {"signed.jpg", WithSegments(plain, {lftest::CredentialsSegment(1), lftest::CredentialsSegment(2)}),
         "its segments APP11 JUMBF would not be written"},
        // 64-bit numbers, which libtiff sets aside in a classic file.
        {"long8.tif", lftest::HandMadePage({{65005, 16, {uint64_t(1) << 40}, false}}, false, false),
         "its tags tag 65005 would not be written"},
    };
    lftest::TempDir dir;
    std::vector<ResizeItem> items;
    for (const Case& c : cases) {
        lftest::WriteBytes(dir / c.name, c.bytes);
        items.push_back(Item(dir / c.name, 0, 0));
    }
    ResizeSettings settings;
    settings.replace = true;
    settings.percentage = 50;
    Messages messages;
    std::atomic<bool> cancel{false};
    // The result is not checked; each file's bytes and message decide its case.
    BatchResizeJob(items, settings, messages.Sink()).Run(cancel, 2);
    std::map<std::string, std::string> told;  // path -> message
    for (const Message& m : messages.List())
        for (const ResizeItem& item : items)
            if (m.text.rfind("' " + item.path + " '", 0) == 0)
                told[item.path] = m.text;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = items[i].path;
        const std::vector<uint8_t> now = lftest::ReadBytes(path);
        if (c.refused) {
            EXPECT_EQ(now, c.bytes) << "left as it was";
            EXPECT_EQ(told[path], "' " + path + " '\n was not replaced: " + c.refused + ".");
            continue;
        }
        // A replaced file must differ from its source, yet lftest::ItemsOf must list the same
        // items in both.
        EXPECT_EQ(told.count(path), 0u) << told[path];
        EXPECT_NE(now, c.bytes);
        EXPECT_EQ(lftest::ItemsOf(now), lftest::ItemsOf(c.bytes)) << "every segment is written again";
    }
}

// A sprite BMP with an alpha mask resized into another folder shows there as the halved
// picture over white shows (Pillow's composite, halved), not with the colours stored
// under its clear pixels; a GIF whose transparent index is the size of its table stays
// clear where it was.
TEST(BatchResize, CopiesOfTransparentPicturesShowAsTheOriginalsDo)
{
    // Only the output folder is set, so the job runs with its default settings, which halve each
    // side: the 15 x 15 GIF comes out 7 x 7.
    const fs::path data = fs::path(LF_TEST_DATA_DIR) / "image";
    lftest::TempDir dir;
    fs::create_directory(dir / "out");
    fs::copy_file(data / "bmp" / "sprite-v5.bmp", dir / "sprite.bmp");
    fs::copy_file(data / "gif" / "face-16.gif", dir / "face.gif");
    ResizeSettings settings;
    settings.outputFolder = (dir / "out").string();
    std::atomic<bool> cancel{false};
    Messages messages;
    const ResizeResult result =
        BatchResizeJob({Item(dir / "sprite.bmp", 48, 42), Item(dir / "face.gif", 15, 15)}, settings, messages.Sink())
            .Run(cancel, 2);
    EXPECT_EQ(result.saved, 2);
    EXPECT_TRUE(messages.List().empty());

    const CLfImage sprite((dir / "out" / "sprite.bmp").c_str(), lfimg::kTypeBMP);
    const CLfImage reference((data / "bmp" / "sprite-pillow-white-half.png").c_str(), lfimg::kTypePNG);
    ASSERT_TRUE(sprite.IsValid() && reference.IsValid());
    // The resized sprite is compared over white with the reference; the worst difference may be 2
    // and no pixel may be far off.
    const lftest::WhiteDifference shown = lftest::CompareOverWhite(sprite, reference);
    EXPECT_LE(shown.worst, 2) << shown;
    EXPECT_EQ(shown.farPixels, 0) << shown;

    const CLfImage face((dir / "out" / "face.gif").c_str(), lfimg::kTypeGIF);
    const CLfImage original((dir / "face.gif").c_str(), lfimg::kTypeGIF);
    ASSERT_EQ(face.GetWidth(), 7);
    ASSERT_EQ(face.GetHeight(), 7);
    // The corners are clear, the middle is not, as in the original.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{6, 0}, std::pair{0, 6}, std::pair{6, 6}, std::pair{3, 3}}) {
        // Each sampled pixel of the 7 x 7 copy is compared, by the low byte of lftest::Rgba, with
        // the original's pixel at twice its coordinates.
        EXPECT_EQ(lftest::Rgba(face, x, y) & 0xFF, lftest::Rgba(original, 2 * x, 2 * y) & 0xFF) << x << "," << y;
    }
    // The corner's low byte must be 0 in the copy, not merely equal to the original's.
    EXPECT_EQ(lftest::Rgba(face, 0, 0) & 0xFF, 0u);
}

// Copies into another folder go on as before: only an original is protected.
TEST(BatchResize, CopiesOfAnimationsStillGoIntoAnotherFolder)
{
    // The six-frame GIF that a replace refuses is still copied into another folder, halved from 24
    // to 12. Pointing the output folder at its own folder with replaceInOutputFolder set turns the
    // same job into a replace, which is refused and leaves the bytes as they were.
    const fs::path gif = fs::path(LF_TEST_DATA_DIR) / "batch" / "six-frames.gif";
    lftest::TempDir dir;
    fs::create_directory(dir / "out");
    fs::copy_file(gif, dir / "a.gif");
    ResizeSettings settings;
    settings.outputFolder = (dir / "out").string();
    std::atomic<bool> cancel{false};
    EXPECT_TRUE(BatchResizeJob({Item(dir / "a.gif", 24, 16)}, settings, {}).Run(cancel, 1).Complete());
    EXPECT_EQ(CLfImage((dir / "out" / "a.gif").c_str(), lfimg::kTypeGIF).GetWidth(), 12);

    // The pictures' own folder as the output folder, agreed to: that is a replace.
    settings.outputFolder = dir.str();
    settings.replaceInOutputFolder = true;
    Messages messages;
    EXPECT_EQ(BatchResizeJob({Item(dir / "a.gif", 24, 16)}, settings, messages.Sink()).Run(cancel, 1).failed, 1);
    ASSERT_EQ(messages.List().size(), 1u);
    EXPECT_NE(messages.List()[0].text.find("was not replaced: it has 6 frames."), std::string::npos);
    EXPECT_TRUE(lftest::ReadBytes(dir / "a.gif") == lftest::ReadBytes(gif));
}

// Both the original and a file of the same name in out are read-only. With replace set the target
// is the original, otherwise out/a.jpg. Either way the job fails with one message naming that
// target, and neither file changes.
TEST(BatchResize, ReadOnlyFilesAreNeverReplacedAndAreReported)
{
    lftest::TempDir dir;
    const fs::path out = dir / "out";
    fs::create_directory(out);
    MakeJpeg(dir / "a.jpg", 200, 100);
    MakeJpeg(out / "a.jpg", 30, 30);  // a protected picture of that name in the output folder
    lftest::MakeReadOnly(dir / "a.jpg");
    lftest::MakeReadOnly(out / "a.jpg");
    const auto original = lftest::ReadBytes(dir / "a.jpg");
    const auto inOutput = lftest::ReadBytes(out / "a.jpg");
    std::atomic<bool> cancel{false};
    for (const bool replace : {true, false}) {
        ResizeSettings settings;
        settings.replace = replace;
        settings.outputFolder = out.string();
        Messages messages;
        const ResizeResult result =
            BatchResizeJob({Item(dir / "a.jpg", 200, 100)}, settings, messages.Sink()).Run(cancel, 1);
        EXPECT_EQ(result.failed, 1) << "replace " << replace;
        ASSERT_EQ(messages.List().size(), 1u);
        const fs::path target = replace ? dir / "a.jpg" : out / "a.jpg";
        EXPECT_EQ(messages.List()[0].text, "' " + target.string() + " '\n is read-only and was not replaced.");
    }
    EXPECT_EQ(lftest::ReadBytes(dir / "a.jpg"), original);
    EXPECT_EQ(lftest::ReadBytes(out / "a.jpg"), inOutput);
    EXPECT_EQ(lftest::Listing(dir.path()), (std::vector<std::string>{"a.jpg", "out"})) << "no temporary file stays";
}

// A relative output folder, an empty one and one starting with ~ are each refused by
// CheckOutputFolder, and the job then fails the item with one message. With replace set no folder
// is needed, so an empty one passes.
TEST(BatchResize, ARelativeOutputFolderIsRefused)
{
    lftest::TempDir dir;
    MakeJpeg(dir / "a.jpg", 200, 100);
    for (const char* folder : {"out", "./out", "", "~/out"}) {
        ResizeSettings settings;
        settings.outputFolder = folder;
        EXPECT_FALSE(CheckOutputFolder(settings).empty()) << folder;
        Messages messages;
        std::atomic<bool> cancel{false};
        EXPECT_EQ(BatchResizeJob({Item(dir / "a.jpg", 200, 100)}, settings, messages.Sink()).Run(cancel, 1).failed, 1);
        EXPECT_EQ(messages.List().size(), 1u);
    }
    ResizeSettings inPlace;
    inPlace.replace = true;
    EXPECT_TRUE(CheckOutputFolder(inPlace).empty()) << "replacing needs no output folder";
}

// On one thread, progress 5 arrives after the fifth saved picture. Item 2 is unticked and not
// counted, so the five are p0, p1, p3, p4 and p5, and p6 to p9 are never written once cancel is
// set.
TEST(BatchResize, CancelAfterTheFifthImageStopsBeforeTheSixth)
{
    lftest::TempDir dir;
    const fs::path out = dir / "out";
    fs::create_directory(out);
    std::vector<ResizeItem> items;
    for (int i = 0; i < 10; ++i) {
        MakeJpeg(dir / ("p" + std::to_string(i) + ".jpg"), 80, 60);
        items.push_back(Item(dir / ("p" + std::to_string(i) + ".jpg"), 80, 60));
    }
    items[2].ticked = false;  // unticked rows are passed over
    ResizeSettings settings;
    settings.outputFolder = out.string();
    std::atomic<bool> cancel{false};
    const ResizeResult result = BatchResizeJob(items, settings, {}).Run(cancel, 1, [&](int done) {
        if (done == 5)
            cancel = true;
    });
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.Complete());
    EXPECT_EQ(result.saved, 5);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(fs::exists(out / ("p" + std::to_string(i) + ".jpg")), i != 2 && i < 6) << i;
}
