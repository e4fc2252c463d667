// Batch jobs that write JPEGs from JPEGs keep the camera's data in them, with the
// fields that describe the pixels brought in line, and the XMP, IPTC and colour profile;
// they work on the photo as it is meant to be seen (a phone's sideways rows turned
// upright) and write it upright; and a photo over the size gate of a whole decode is
// still resized.
#include "batch/model/BatchResizeJob.h"
#include "batch/model/GraphicTextJob.h"

#include "FakeRasterizer.h"
#include "tests/batch/ReplaceRoads.h"
#include "TextTestImages.h"
#include "image/CLfImage.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/ExifFields.h"
#include "tests/image/JpegItemFixtures.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

using namespace batch;
namespace fs = std::filesystem;

namespace {

void ExpectCameraKept(const std::string& path, uint32_t width, uint32_t height, bool thumbnail)
{
    SCOPED_TRACE(path);
    const lftest::ExifFields fields = lftest::ExifFieldsOfFile(path);
    ASSERT_TRUE(fields.Present());
    EXPECT_EQ(fields.Text(0x010F), "Lanterncam");
    EXPECT_EQ(fields.Text(0x9003), "2023:06:01 12:34:56");
    EXPECT_EQ(fields.Number(0x0112), 1u);
    EXPECT_EQ(fields.Number(0xA002), width);
    EXPECT_EQ(fields.Number(0xA003), height);
    EXPECT_EQ(fields.NextDirectory() != 0, thumbnail);
    // What the file says beside: XMP, IPTC and the colour profile.
    const lftest::SideData side = lftest::SideDataOf(lftest::FileBytes(path));
    EXPECT_NE(side.xmp.find(lftest::kTestXmpCreator), std::string::npos);
    EXPECT_TRUE(side.HasKeyword());
    EXPECT_EQ(side.icc, lftest::TestProfile());
}

std::vector<std::string> Messages(const std::vector<std::pair<std::string, MessageKind>>& list)
{
    std::vector<std::string> texts;
    for (const auto& m : list)
        texts.push_back(m.first);
    return texts;
}

}  // namespace

TEST(BatchJpegExif, ResizeKeepsTheCameraDataIntoAFolderAndInPlace)
{
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace" : "copy");
        lftest::TempDir dir;
        const std::string source = (dir / "photo.jpg").string();
        // Stored sideways (Orientation 6): upright, 160 x 120.
        ASSERT_TRUE(lftest::WriteCameraJpeg(source, 120, 160, 6, true));
        fs::create_directory(dir / "out");
        ResizeSettings settings;
        settings.mode = kResizeWidth;
        settings.width = 80;
        settings.replace = replace;
        settings.outputFolder = (dir / "out").string();
        std::vector<std::pair<std::string, MessageKind>> messages;
        BatchResizeJob job({{source, "photo.jpg", 160, 120, true}}, settings,
                           [&](const std::string& text, MessageKind kind) { messages.emplace_back(text, kind); });
        std::atomic<bool> cancel{false};
        const ResizeResult result = job.Run(cancel, 1, nullptr);
        EXPECT_EQ(result.saved, 1) << testing::PrintToString(Messages(messages));
        ExpectCameraKept(replace ? source : (dir / "out" / "photo.jpg").string(), 80, 60, false);
    }
}

// The photo as the list measured it (decoded reduced for its new size), or not measured
// (decoded reduced to pass the gate, then resized): a test each, as each decodes tens of
// megapixels.
class BatchJpegOverTheGate : public ::testing::TestWithParam<bool> {};

TEST_P(BatchJpegOverTheGate, ResizeOfAPhotoOverTheSizeGate)
{
    const std::string large = std::string(LF_TEST_DATA_DIR) + "/image/jpeg/photo_12000x8000.jpg";
    struct Case {
        const char* name;
        int width, height;  // the measured size; 0 when the list did not measure it
    };
    const Case c = GetParam() ? Case{"measured", 12000, 8000} : Case{"not measured", 0, 0};
    SCOPED_TRACE(c.name);
    lftest::TempDir out;
    ResizeSettings settings;
    settings.mode = kResizePercentage;
    settings.percentage = 25;
    settings.outputFolder = out.str();
    std::vector<std::pair<std::string, MessageKind>> messages;
    BatchResizeJob job({{large, "photo_12000x8000.jpg", c.width, c.height, true}}, settings,
                       [&](const std::string& text, MessageKind kind) { messages.emplace_back(text, kind); });
    std::atomic<bool> cancel{false};
    EXPECT_EQ(job.Run(cancel, 1, nullptr).saved, 1) << testing::PrintToString(Messages(messages));
    CLfImage resized;
    ASSERT_TRUE(resized.Load((out / "photo_12000x8000.jpg").c_str(), lfimg::kTypeJPG));
    EXPECT_EQ(resized.GetWidth(), 3000);
    EXPECT_EQ(resized.GetHeight(), 2000);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BatchJpegOverTheGate, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Measured" : "NotMeasured");
                         });

TEST(BatchJpegExif, TextJobKeepsTheCameraDataAndDropsTheOldThumbnail)
{
    lftest::TempDir dir;
    const std::string source = (dir / "photo.jpg").string();
    // Stored sideways (Orientation 6): upright, 200 x 100.
    ASSERT_TRUE(lftest::WriteCameraJpeg(source, 100, 200, 6, true));
    const GraphicTextSettings settings = lftest::RedText("TTTTTTTT", "20");
    const std::string output = (dir / "watermark").string();
    GraphicTextJob job(settings, TextPosition{}, 50, output, {{source, true}}, source);
    FakeRasterizer rasterizer;
    std::atomic<bool> stop{false};
    const GraphicTextJobResult result = job.Run(rasterizer, stop);
    ASSERT_EQ(result.written.size(), 1u);
    ExpectCameraKept(result.written[0], 200, 100, false);
    // In a reader that turns the picture by its tag, the line runs across: its red
    // boxes make a band wider than high.
    const lftest::TurnedBox box = lftest::MagickTurnedBox(
        result.written[0], [](const uint8_t* p) { return p[0] > 200 && p[1] < 90 && p[2] < 90; });
    EXPECT_EQ(box.width, 200);
    EXPECT_EQ(box.height, 100);
    ASSERT_GT(box.BoxWidth(), 0);
    EXPECT_GT(box.BoxWidth(), 3 * box.BoxHeight() / 2) << box.left << "," << box.top << " - " << box.right << ","
                                                       << box.bottom;
}

namespace {

constexpr char kCamera[] = "its EXIF camera data would not be written";
constexpr char kImages[] = "its embedded images would not be written";
constexpr char kIptc[] = "its IPTC would not be written";
constexpr char kVideo[] = "its motion-photo video would not be written";
constexpr char kAfter[] = "its data after the picture would not be written";

// JPEGs that a resize or a text can write back only in part, with what each road names.
struct Original {
    const char* name;
    lftest::ItemBytes jpeg;
    bool measured;           // the list knows its size: a resize decodes it reduced
    const char* resizeLoss;  // null: replaced
    const char* textLoss;
};

std::vector<Original> Originals()
{
    using namespace lftest;
    const ItemBytes sideways = MakeCameraExif(false, 6, 64, 48).app1;
    const ItemBytes damaged = WithSegments(PlainJpeg(64, 48), {MakeDamagedCameraExif(false, 1).App1()});
    return {
        {"extended-xmp.jpg", ExtendedXmpJpeg(), false, nullptr, nullptr},
        {"embedded.jpg", WithEmbeddedImages(PlainJpeg(64, 48), {PlainJpeg(16, 12, 30)}), false, kImages, kImages},
        {"damaged.jpg", damaged, false, kCamera, kCamera},
        {"damaged-measured.jpg", damaged, true, kCamera, kCamera},
        {"text-orientation.jpg", WithSegments(PlainJpeg(64, 48), {OddOrientationExif(true)}), false, nullptr, nullptr},
        {"colour-note.jpg", WithSegments(PlainJpeg(64, 48), {ColourNoteSegment()}), false, nullptr, nullptr},
        {"cut-photoshop.jpg", WithSegments(PlainJpeg(64, 48), {sideways, CutPhotoshopSegment()}), false, kIptc, kIptc},
        {"motion.jpg", MotionPhoto(PlainJpeg(64, 48), false), false, kVideo, kVideo},
        {"micro-video.jpg", MotionPhoto(PlainJpeg(64, 48), true), true, kVideo, kVideo},
        {"appended.jpg", Appended(PlainJpeg(64, 48), VideoBytes(700)), false, kAfter, kAfter},
    };
}

// A replaced original holds every item it held; one left alone is byte for byte as it was
// and was told with its reason.
void ExpectReplacedWholeOrTold(const fs::path& path, const Original& o, const char* loss,
                               const std::vector<std::string>& told)
{
    SCOPED_TRACE(o.name);
    const lftest::ItemBytes now = lftest::FileBytes(path.string());
    const std::string message = "' " + path.string() + " '\n was not replaced: " + (loss ? loss : "") + ".";
    const bool wasTold = std::find(told.begin(), told.end(), message) != told.end();
    if (loss) {
        EXPECT_TRUE(now == o.jpeg) << "left as it was";
        EXPECT_TRUE(wasTold) << testing::PrintToString(told);
        return;
    }
    EXPECT_FALSE(now == o.jpeg) << "replaced";
    EXPECT_EQ(lftest::UnnamedLosses(lftest::ItemsOf(o.jpeg), lftest::ItemsOf(now), ""), "");
    EXPECT_EQ(lftest::XmpExtensionsOf(now), lftest::XmpExtensionsOf(o.jpeg));
}

}  // namespace

// Over the originals, Batch Resize's "Replace original" and the text job write back every
// item a JPEG held, or leave the file as it was and say which kind they would lose: the
// judgement is of the picture as it will be written, resized or with its text.
TEST(BatchJpegExif, OriginalsAreReplacedOnlyWithEveryItemTheyHeld)
{
    const std::vector<Original> originals = Originals();
    lftest::TempDir dir;
    std::vector<lftest::OriginalFile> files;
    for (const Original& o : originals)
        files.push_back({o.name, o.jpeg, o.measured ? 64 : 0, o.measured ? 48 : 0});
    const lftest::ReplaceRoadsTold told = lftest::RunReplacingRoads(dir.path(), files);

    for (const Original& o : originals) {
        ExpectReplacedWholeOrTold(dir / "resize" / o.name, o, o.resizeLoss, told.resize);
        ExpectReplacedWholeOrTold(dir / "text" / o.name, o, o.textLoss, told.text);
    }
}
