// The one judgement of what a save over a file would lose, for the editor's Save and
// Batch Resize's "Replace original".

#include "image/LfSaveLoss.h"

#include "image/CLfImage.h"
#include "image/codecs/LfPngMetadata.h"
#include "tests/image/PictureTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Reasons = std::vector<std::string>;

// Builds the 8 by 6 picture of MakePicture at the given depth and tags it with a file type, so it
// reads as a picture just decoded from that format.
std::unique_ptr<CLfImage> Picture(uint32_t bpp, uint32_t type)
{
    auto picture = lftest::MakePicture(8, 6, bpp);
    picture->info.type = type;
    return picture;
}

// A PNG read with a text it keeps.
void WithPngText(CLfImage& image)
{
    // The chunk gets an explicit length of 19 so that the NUL between keyword and text stays in
    // the string; built from the bare literal, the std::string would stop at that NUL.
    auto metadata = std::make_shared<LfPngMetadata>();
    const std::string chunk("Author\0Ana Lanterna", 19);
    metadata->texts.push_back(*CLfPngText::FromChunk(reinterpret_cast<const uint8_t*>("tEXt"),
                                                      reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), false));
    image.info.pngMetadata = std::move(metadata);
    // The file is recorded as holding exactly one text, the same count as the one kept text, so a
    // format that writes texts loses nothing.
    image.info.fileSideData = lfimg::SideDataCount::OneOfEach(lfimg::kSideText);
}

TEST(LfSaveLoss, SideDataIsNamedForASentence)
{
    // Kinds are named in a fixed order (EXIF, XMP, IPTC, ICC, comment, text, images, video,
    // trailing data), whatever order their bits have, and joined with commas and a final "and";
    // the empty set gives an empty string.
    const std::pair<lfimg::SideDataSet, std::string> cases[] = {
        {0, ""},
        {lfimg::kSideIcc, "ICC colour profile"},
        {lfimg::kSideExif | lfimg::kSideComment, "EXIF camera data and comment"},
        {lfimg::kSideExif | lfimg::kSideXmp | lfimg::kSideIcc, "EXIF camera data, XMP and ICC colour profile"},
        {lfimg::kSideAll,
         "EXIF camera data, XMP, IPTC, ICC colour profile, comment, text fields, embedded images, motion-photo video "
         "and data after the picture"},
    };
    for (const auto& [kinds, named] : cases)
        EXPECT_EQ(lfimg::DescribeSideData(kinds), named);
}

// Items, not kinds: a kept text does not hide a dropped one, and a kind written in part
// is named with its count.
TEST(LfSaveLoss, EachDroppedItemIsNamedNotOnlyEachDroppedKind)
{
    // Builds a count from kind and number pairs through Add, so each case reads as one line.
    const auto count = [](std::initializer_list<std::pair<lfimg::SideDataSet, uint32_t>> items) {
        lfimg::SideDataCount c;
        for (const auto& [kind, n] : items)
            c.Add(kind, n);
        return c;
    };
    struct Case {
        lfimg::SideDataCount held, written;
        std::string named;
    };
    // Held minus written, item by item: 300 texts held and 256 written leaves 44, named "44 of
    // 300". A kind lost whole is named without a count. Fully written kinds, like EXIF here, are
    // left out. Writing more than was held gives no negative loss.
    const Case cases[] = {
        {count({{lfimg::kSideText, 300}}), count({{lfimg::kSideText, 256}}), "text fields (44 of 300)"},
        {count({{lfimg::kSideText, 2}}), count({{lfimg::kSideText, 2}}), ""},
        {count({{lfimg::kSideXmp, 2}, {lfimg::kSideExif, 1}}), count({{lfimg::kSideXmp, 1}, {lfimg::kSideExif, 1}}),
         "XMP (1 of 2)"},
        {count({{lfimg::kSideXmp, 2}, {lfimg::kSideImages, 3}, {lfimg::kSideComment, 1}}), count({}),
         "XMP, comment and embedded images"},
        // Writing more than the file held (a block from elsewhere) loses nothing.
        {count({}), count({{lfimg::kSideExif, 1}}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lfimg::DescribeSideDataLoss(c.held, c.written), c.named);

    // Adding 5 to UINT32_MAX stays at UINT32_MAX instead of wrapping round to 4.
    lfimg::SideDataCount saturated;
    saturated.Add(lfimg::kSideText, UINT32_MAX);
    saturated.Add(lfimg::kSideText, 5);
    EXPECT_EQ(saturated.Of(lfimg::kSideText), UINT32_MAX);
    // Of answers for one kind; a set of two kinds gives 0 rather than a sum.
    EXPECT_EQ(saturated.Of(lfimg::kSideText | lfimg::kSideXmp), 0u) << "one kind at a time";
}

// Items the library has no kind for are named by the file's own names, group by group in
// the order met, and counted per name like the kinds.
TEST(LfSaveLoss, ItemsWithoutAKindAreNamedByTheirOwnNames)
{
    // One kind plus named items in two groups. The "chunks" group gets three names, sPLT with a
    // count of 3.
    lfimg::SideDataCount held;
    held.Add(lfimg::kSideXmp);
    held.AddNamed("chunks", "prVW");
    held.AddNamed("chunks", "mkBS");
    held.AddNamed("chunks", "sPLT", 3);
    held.AddNamed("tags", "GeoKeyDirectory");
    // Named items make the count non-empty even though they add no bit to Kinds.
    EXPECT_FALSE(held.Empty());
    EXPECT_EQ(held.Kinds(), lfimg::kSideXmp) << "named items belong to no kind";
    EXPECT_EQ(held.OfNamed("chunks", "sPLT"), 3u);
    EXPECT_EQ(held.OfNamed("tags", "sPLT"), 0u) << "a name counts within its group";

    struct Case {
        const char* what;
        std::function<void(lfimg::SideDataCount&)> writes;
        std::string named;
    };
    // Kinds come first, then each group by its name, with names listed in the order they were
    // added. In the third case 1 of 3 sPLT is written, so "2 of 3" remains. prVW is not written at
    // all and is named without a count.
    const Case cases[] = {
        {"nothing", [](lfimg::SideDataCount&) {}, "XMP, chunks prVW, mkBS, sPLT and tags GeoKeyDirectory"},
        {"all", [&](lfimg::SideDataCount& w) { w = held; }, ""},
        {"one of three sPLT and mkBS",
         [&](lfimg::SideDataCount& w) {
             w = lfimg::SideDataCount::OneOfEach(lfimg::kSideXmp);
             w.AddNamed("chunks", "sPLT");
             w.AddNamed("chunks", "mkBS");
             w.AddNamed("tags", "GeoKeyDirectory");
         },
         "chunks prVW, sPLT (2 of 3)"},
        {"a kind kept, the names not",
         [](lfimg::SideDataCount& w) { w = lfimg::SideDataCount::OneOfEach(lfimg::kSideXmp); },
         "chunks prVW, mkBS, sPLT and tags GeoKeyDirectory"},
    };
    for (const Case& c : cases) {
        lfimg::SideDataCount written;
        c.writes(written);
        EXPECT_EQ(lfimg::DescribeSideDataLoss(held, written), c.named) << c.what;
    }

    // Thousands of private names: the sentence lists the first ones and counts the rest.
    lfimg::SideDataCount many;
    // With 3000 names, the sentence lists p0 to p11 (12 names) and counts the rest: 3000 - 12 =
    // 2988.
    for (int i = 0; i < 3000; ++i)
        many.AddNamed("chunks", "p" + std::to_string(i));
    EXPECT_EQ(many.NamedItems().size(), 3000u);
    const std::string named = lfimg::DescribeSideDataLoss(many, {});
    // rfind from position 0 checks that the sentence starts with the group name and the first
    // names.
    EXPECT_EQ(named.rfind("chunks p0, p1, ", 0), 0u) << named;
    EXPECT_NE(named.find("p11 and 2988 more"), std::string::npos) << named;

    lfimg::SideDataCount saturated;
    // AddNamed saturates at UINT32_MAX the same way Add does.
    saturated.AddNamed("segments", "APP12 Ducky", UINT32_MAX);
    saturated.AddNamed("segments", "APP12 Ducky");
    EXPECT_EQ(saturated.OfNamed("segments", "APP12 Ducky"), UINT32_MAX);
}

TEST(LfSaveLoss, WhatASaveOverTheFileWouldLose)
{
    // Each case describes a decoded source picture, the type it is written as, and the reasons
    // expected, in order.
    struct Case {
        const char* name;
        uint32_t bpp;
        uint32_t sourceType;
        std::function<void(CLfImage&)> asDecoded;  // what the decode left in the picture
        uint32_t writtenType;
        Reasons reasons;
    };
    // The expected reasons come in a fixed order: frames, pages or icons, then bit depth,
    // transparency, lossy compression, and last the side data not written. Several things are kept
    // the same format handles: alpha in PNG, an alpha plane in ICO, a clear index in GIF. The
    // transparencyDropped flag counts as a loss even when source and target are both BMP. A TIFF
    // with an alpha plane and codecOption 0 is judged lossy, while codecOption 5 or a grey 8-bit
    // TIFF is not.
    const Case cases[] = {
        {"a plain PNG", 24, lfimg::kTypePNG, [](CLfImage&) {}, lfimg::kTypePNG, {}},
        {"a 6-frame animated PNG", 24, lfimg::kTypePNG, [](CLfImage& i) { i.info.frameCount = 6; },
         lfimg::kTypePNG, {"it has 6 frames"}},
        {"a 16-bit PNG", 24, lfimg::kTypePNG, [](CLfImage& i) { i.info.fileBitsPerChannel = 16; }, lfimg::kTypePNG,
         {"its 16 bits per channel would be cut to 8"}},
        {"a PNG with alpha", 24, lfimg::kTypePNG, [](CLfImage& i) { i.AlphaCreate(); }, lfimg::kTypePNG, {}},
        {"a PNG with alpha as JPEG", 24, lfimg::kTypePNG, [](CLfImage& i) { i.AlphaCreate(); }, lfimg::kTypeJPG,
         {"its transparency would be lost", "its lossless pixels would be compressed lossily"}},
        {"a palette with a clear entry as BMP", 8, lfimg::kTypePNG, [](CLfImage& i) { i.info.transIndex = 3; },
         lfimg::kTypeBMP, {"its transparency would be lost"}},
        {"a BMP whose alpha the decode dropped", 24, lfimg::kTypeBMP,
         [](CLfImage& i) { i.info.transparencyDropped = true; }, lfimg::kTypeBMP, {"its transparency would be lost"}},
        {"a 2-page TIFF with alpha, default compression", 24, lfimg::kTypeTIF,
         [](CLfImage& i) {
             i.info.frameCount = 2;
             i.AlphaCreate();
         },
         lfimg::kTypeTIF, {"it has 2 pages", "its lossless pixels would be compressed lossily"}},
        {"a TIFF written with LZW", 24, lfimg::kTypeTIF, [](CLfImage& i) { i.info.codecOption = 5; },
         lfimg::kTypeTIF, {}},
        {"a grey TIFF, default compression", 8, lfimg::kTypeTIF, [](CLfImage&) {}, lfimg::kTypeTIF, {}},
        {"a JPEG saved as JPEG", 24, lfimg::kTypeJPG, [](CLfImage&) {}, lfimg::kTypeJPG, {}},
        {"a GIF with a clear index", 8, lfimg::kTypeGIF, [](CLfImage& i) { i.info.transIndex = 0; },
         lfimg::kTypeGIF, {}},
        {"a 4-icon ICO", 24, lfimg::kTypeICO, [](CLfImage& i) { i.info.frameCount = 4; }, lfimg::kTypeICO,
         {"it has 4 icons"}},
        {"an ICO with alpha", 24, lfimg::kTypeICO, [](CLfImage& i) { i.AlphaCreate(); }, lfimg::kTypeICO, {}},
        {"a TIFF with XMP and a profile", 8, lfimg::kTypeTIF,
         [](CLfImage& i) { i.info.fileSideData = lfimg::SideDataCount::OneOfEach(lfimg::kSideXmp | lfimg::kSideIcc); }, lfimg::kTypeTIF,
         {"its XMP and ICC colour profile would not be written"}},
        {"a PNG whose texts it keeps", 24, lfimg::kTypePNG, WithPngText, lfimg::kTypePNG, {}},
        {"a PNG with texts as BMP", 24, lfimg::kTypePNG, WithPngText, lfimg::kTypeBMP,
         {"its text fields would not be written"}},
        {"a PNG that held two texts and kept one", 24, lfimg::kTypePNG,
         [](CLfImage& i) {
             WithPngText(i);
             i.info.fileSideData.Add(lfimg::kSideText);
         },
         lfimg::kTypePNG, {"its text fields (1 of 2) would not be written"}},
        {"a PNG whose texts were not kept", 24, lfimg::kTypePNG,
         [](CLfImage& i) { i.info.fileSideData = lfimg::SideDataCount::OneOfEach(lfimg::kSideText); }, lfimg::kTypePNG,
         {"its text fields would not be written"}},
        {"a 16-bit TIFF with a comment-like text and camera data, as JPEG", 24, lfimg::kTypeTIF,
         [](CLfImage& i) {
             i.info.fileBitsPerChannel = 16;
             i.info.fileSideData = lfimg::SideDataCount::OneOfEach(lfimg::kSideText | lfimg::kSideExif);
         },
         lfimg::kTypeJPG,
         {"its 16 bits per channel would be cut to 8", "its lossless pixels would be compressed lossily",
          "its EXIF camera data and text fields would not be written"}},
    };
    for (const Case& c : cases) {
        // Puts the case name on every failure inside the loop.
        SCOPED_TRACE(c.name);
        auto decoded = Picture(c.bpp, c.sourceType);
        c.asDecoded(*decoded);
        // What the file held is taken from the freshly decoded picture, before any edit, and
        // judged against that same picture here.
        const lfimg::FileHolding file = lfimg::FileHolding::Of(*decoded);
        EXPECT_EQ(lfimg::WhatASaveWouldLose(file, *decoded, c.writtenType), c.reasons);
    }
}

// The editor judges the picture as it is about to be written against the file as read:
// transparency the picture still has and the format writes is no loss, and transparency
// gone from the picture is.
TEST(LfSaveLoss, ThePictureAsWrittenIsJudgedAgainstTheFileAsRead)
{
    // The file as read is a palette PNG with a clear index, which counts as transparency.
    auto decoded = Picture(8, lfimg::kTypePNG);
    decoded->info.transIndex = 2;
    const lfimg::FileHolding file = lfimg::FileHolding::Of(*decoded);
    EXPECT_TRUE(file.transparency);

    // The picture about to be written is 24-bit with an alpha plane, so its transparency survives.
    // At codecOption 0, though, TIFF is judged lossy.
    auto raised = Picture(24, lfimg::kTypePNG);
    raised->AlphaCreate();
    EXPECT_EQ(lfimg::WhatASaveWouldLose(file, *raised, lfimg::kTypeTIF),
              Reasons{"its lossless pixels would be compressed lossily"});
    // The compression is switched to 5. After that, the same save loses nothing.
    lfimg::PreferLosslessCompression(*raised, lfimg::kTypeTIF);
    EXPECT_EQ(raised->info.codecOption, 5u);
    EXPECT_EQ(lfimg::WhatASaveWouldLose(file, *raised, lfimg::kTypeTIF), Reasons{});

    // The picture is written without an alpha plane or clear index, so transparency the file had
    // is lost even though PNG could write it.
    auto flattened = Picture(24, lfimg::kTypePNG);
    EXPECT_EQ(lfimg::WhatASaveWouldLose(file, *flattened, lfimg::kTypePNG),
              Reasons{"its transparency would be lost"});

    // A compression already chosen is left alone; other formats are not touched.
    auto jpegTiff = Picture(24, lfimg::kTypeTIF);
    // A non-zero option, 7, counts as already chosen and stays.
    jpegTiff->info.codecOption = 7;
    lfimg::PreferLosslessCompression(*jpegTiff, lfimg::kTypeTIF);
    EXPECT_EQ(jpegTiff->info.codecOption, 7u);
    // For a GIF target the option is left at 0.
    auto gif = Picture(8, lfimg::kTypeGIF);
    lfimg::PreferLosslessCompression(*gif, lfimg::kTypeGIF);
    EXPECT_EQ(gif->info.codecOption, 0u);

    // Reasons are joined with "; " in the order given.
    EXPECT_EQ(lfimg::JoinLosses({"it has 2 pages", "its transparency would be lost"}),
              "it has 2 pages; its transparency would be lost");
}

}  // namespace
