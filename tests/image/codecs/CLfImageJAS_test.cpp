#include "image/codecs/CLfImageJAS.h"

#include "image/CLfMemoryStream.h"
#include "image/codecs/CLfImageJAS_priv.h"
#include "tests/image/CodecTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

using namespace lftest;

namespace {

// A source picture: pixel (x, y) from the top-left, values on 0..maxValue.
struct Source {
    int w, h, channels;
    uint32_t maxValue;
    std::function<uint32_t(int x, int y, int c)> f;

    // As a binary PNM file (P5 or P6, two bytes a sample above 255).
    Bytes Pnm() const
    {
        const std::string head = std::string(channels == 3 ? "P6" : "P5") + "\n" + std::to_string(w) + " " +
                                 std::to_string(h) + "\n" + std::to_string(maxValue) + "\n";
        Bytes out(head.begin(), head.end());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < channels; ++c) {
                    const uint32_t v = f(x, y, c);
                    if (maxValue > 255)
                        out.push_back(uint8_t(v >> 8));
                    out.push_back(uint8_t(v));
                }
        return out;
    }
    // What the decoder should give: 8-bit red, green, blue, top row first.
    Bytes Expected() const
    {
        Bytes out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    const uint32_t v = f(x, y, channels == 3 ? c : 0);
                    out.push_back(uint8_t((uint64_t(v) * 255 + maxValue / 2) / maxValue));
                }
        return out;
    }
};

const Source kRgb{40, 33, 3, 255, [](int x, int y, int c) { return uint32_t((x * 7 + y * 3 + c * 50) % 256); }};
const Source kGrey{41, 32, 1, 255, [](int x, int y, int) { return uint32_t((x * 5 + y * 9) % 256); }};
const Source kRgb12{36, 34, 3, 4095, [](int x, int y, int c) { return uint32_t((x * 113 + y * 71 + c * 1000) % 4096); }};

bool Shell(const std::string& command)
{
    return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

std::unique_ptr<CLfImage> LoadAny(const std::filesystem::path& file)
{
    auto img = std::make_unique<CLfImage>();
    EXPECT_TRUE(img->Load(file.string().c_str(), 0)) << file << ": " << img->GetLastError();
    return img;
}

std::unique_ptr<CLfImage> DecodeBytes(const Bytes& data, uint32_t type = 0, int frame = 0)
{
    auto img = std::make_unique<CLfImage>();
    img->info.frame = frame;
    img->Decode(data.data(), int64_t(data.size()), type);
    return img;
}

// A picture as a 24-bit image.
std::unique_ptr<CLfImage> ImageOf(const Source& s)
{
    auto img = std::make_unique<CLfImage>();
    auto decoded = DecodeBytes(s.Pnm(), lfimg::kTypePNM);
    img->Transfer(*decoded);
    return img;
}

}  // namespace

TEST(CLfImageJAS, OpenJpegFilesLoadThroughTheTrialAndMatchTheirSources)
{
    TempDir dir;
    struct Case {
        std::string name;
        const Source* source;
        std::string options;
    } cases[] = {
        {"rgb.jp2", &kRgb, "-n 3"},
        {"rgb.j2k", &kRgb, "-n 3"},
        {"grey.jp2", &kGrey, "-n 3"},
        {"rgb12.j2k", &kRgb12, "-n 3"},  // 12-bit samples, scaled rather than cut
    };
    for (const Case& c : cases) {
        const auto src = dir / (c.name + (c.source->channels == 3 ? ".ppm" : ".pgm"));
        WriteBytes(src, c.source->Pnm());
        ASSERT_TRUE(Shell("opj_compress -i '" + src.string() + "' -o '" + (dir / c.name).string() + "' " + c.options))
            << c.name;
        auto img = LoadAny(dir / c.name);
        ASSERT_TRUE(img->IsValid()) << c.name;
        EXPECT_EQ(img->GetType(), 0u) << c.name;
        EXPECT_EQ(img->GetBpp(), c.source->channels == 3 ? 24u : 8u) << c.name;
        EXPECT_EQ(ImageRgb(*img), c.source->Expected()) << c.name;
        if (c.source->channels == 1) {
            EXPECT_TRUE(img->IsGrayScale());
            EXPECT_EQ(img->info.frameCount, 1);
        }
    }
    // The grey file has no second component.
    auto second = DecodeBytes(ReadBytes(dir / "grey.jp2"), 0, 1);
    EXPECT_FALSE(second->IsValid());
    CLfImageJAS direct;
    direct.info.frame = 1;
    const Bytes greyFile = ReadBytes(dir / "grey.jp2");
    CLfMemoryStream stream(greyFile.data(), int64_t(greyFile.size()));
    EXPECT_FALSE(direct.Decode(&stream, lfimg::kTypeJP2));
    EXPECT_STREQ(direct.GetLastError(), "wrong frame!");
    EXPECT_EQ(direct.info.frameCount, 1);
    // An explicit id becomes the image's type.
    EXPECT_EQ(DecodeBytes(ReadBytes(dir / "rgb.j2k"), lfimg::kTypeJPC)->GetType(), uint32_t(lfimg::kTypeJPC));
}

TEST(CLfImageJAS, SubsampledChromaBecomesRgbAsTheReferenceDecoderMakesIt)
{
    TempDir dir;
    const int w = 64, h = 48;
    Bytes planes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) planes.push_back(uint8_t((x * 3 + y * 5) % 256));
    for (int c = 0; c < 2; ++c)
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x) planes.push_back(uint8_t(c ? 200 - x * 3 - y * 2 : 60 + x * 4 + y));
    WriteBytes(dir / "planes.raw", planes);
    ASSERT_TRUE(Shell("opj_compress -i '" + (dir / "planes.raw").string() + "' -o '" + (dir / "c420.j2k").string() +
                    "' -F 64,48,3,8,u@1x1:2x2:2x2 -n 3"));
    ASSERT_TRUE(Shell("opj_decompress -i '" + (dir / "c420.j2k").string() + "' -o '" + (dir / "ref.ppm").string() + "'"));
    auto img = LoadAny(dir / "c420.j2k");
    ASSERT_EQ(img->GetBpp(), 24u);
    auto ref = LoadAny(dir / "ref.ppm");
    const Bytes ours = ImageRgb(*img), theirs = ImageRgb(*ref);
    ASSERT_EQ(ours.size(), theirs.size());
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i)
        worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[i])));
    EXPECT_LE(worst, 2);
}

// Files of tests/data/image/jpeg2000/ (see its README): 5 x 4 pictures whose planes
// follow these functions of the pixel (x, y) from the top left.
uint8_t RedAt(int x, int y) { return uint8_t(10 * x + 3 * y); }
uint8_t GreenAt(int x, int) { return uint8_t(200 - 7 * x); }
uint8_t BlueAt(int, int y) { return uint8_t(50 * y); }
uint8_t ColourAlphaAt(int x, int y) { return uint8_t((x + 5 * y) * 13); }
uint8_t GreyAt(int x, int y) { return uint8_t(30 * x + 20 * y); }
uint8_t GreyAlphaAt(int x, int y) { return uint8_t(255 - 40 * x - 10 * y); }

// A fourth plane beside three alike is the picture's alpha, a second plane of the
// grey one's size is the grey picture's alpha, in either container.
TEST(CLfImageJAS, AlphaPlanesBecomeTheImagesAlpha)
{
    struct Case {
        const char* file;
        uint32_t type;  // as asked for explicitly
        bool colour;
    } cases[] = {
        {"rgb_alpha_5x4.jp2", lfimg::kTypeJP2, true},
        {"rgb_alpha_5x4.j2k", lfimg::kTypeJPC, true},
        {"grey_alpha_5x4.jp2", lfimg::kTypeJP2, false},
        {"grey_alpha_5x4.j2k", lfimg::kTypeJPC, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes file = ReadBytes(OwnData(std::string("jpeg2000/") + c.file));
        for (uint32_t type : {0u, c.type}) {
            auto img = DecodeBytes(file, type);
            ASSERT_TRUE(img->IsValid()) << img->GetLastError();
            ASSERT_EQ(img->GetWidth(), 5);
            ASSERT_EQ(img->GetHeight(), 4);
            EXPECT_EQ(img->GetBpp(), c.colour ? 24u : 8u);
            EXPECT_EQ(img->IsGrayScale(), !c.colour);
            ASSERT_NE(img->alpha, nullptr);
            if (!c.colour) {
                EXPECT_EQ(img->info.frameCount, 1) << "grey and its alpha are one picture";
            }
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 5; ++x) {
                    const RGBQUAD px = img->GetPixelColor(x, 3 - y);
                    const uint8_t r = c.colour ? RedAt(x, y) : GreyAt(x, y);
                    const uint8_t g = c.colour ? GreenAt(x, y) : GreyAt(x, y);
                    const uint8_t b = c.colour ? BlueAt(x, y) : GreyAt(x, y);
                    const uint8_t a = c.colour ? ColourAlphaAt(x, y) : GreyAlphaAt(x, y);
                    EXPECT_EQ(Str(px), Str(Rgb(r, g, b, a))) << x << ", " << y;  // alpha in the fourth byte
                }
            }
        }
    }
    // A grey plane and its alpha are one frame: there is no second.
    auto second = DecodeBytes(ReadBytes(OwnData("jpeg2000/grey_alpha_5x4.jp2")), 0, 1);
    EXPECT_FALSE(second->IsValid());
}

// A second plane of another size than the first is no alpha: each plane is a
// grey frame of its own, as before.
TEST(CLfImageJAS, PlanesOfOtherSizesStayFramesOfTheirOwn)
{
    const Bytes file = ReadBytes(OwnData("jpeg2000/grey_half_size_second_5x4.j2k"));
    auto first = DecodeBytes(file);
    ASSERT_TRUE(first->IsValid()) << first->GetLastError();
    EXPECT_EQ(first->info.frameCount, 2);
    EXPECT_EQ(first->alpha, nullptr);
    EXPECT_EQ(first->GetWidth(), 5);
    EXPECT_EQ(first->GetPixelIndex(4, 0), GreyAt(4, 3));
    auto second = DecodeBytes(file, 0, 1);
    ASSERT_TRUE(second->IsValid()) << second->GetLastError();
    EXPECT_EQ(second->GetWidth(), 3);
    EXPECT_EQ(second->GetHeight(), 2);
    EXPECT_EQ(second->GetPixelIndex(2, 1), uint8_t(7 * 2));  // top row
    EXPECT_EQ(second->GetPixelIndex(1, 0), uint8_t(7 * 1 + 9 * 1));
}

TEST(CLfImageJAS, CompanionFormatsLoadThroughTheTrial)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick makes these fixtures";
    TempDir dir;
    WriteBytes(dir / "rgb.ppm", kRgb.Pnm());
    WriteBytes(dir / "grey.pgm", kGrey.Pnm());
    const std::string rgb = (dir / "rgb.ppm").string(), grey = (dir / "grey.pgm").string();
    struct Case {
        std::string name, command;
        const Source* source;
    } cases[] = {
        {"rgb.ppm", "true", &kRgb},
        {"grey.pgm", "true", &kGrey},
        {"ascii.ppm", "convert '" + rgb + "' -compress none ", &kRgb},
        {"rgb.ras", "convert '" + rgb + "' ", &kRgb},
        {"grey.ras", "convert '" + grey + "' -type Grayscale ", &kGrey},
        // OpenJPEG writes the PGX (ImageMagick pads odd rows).
        {"grey.pgx",
         "opj_compress -n 3 -i '" + grey + "' -o '" + (dir / "grey.j2k").string() + "' && opj_decompress -i '" +
             (dir / "grey.j2k").string() + "' -o '" + (dir / "opj.pgx").string() + "' && mv '" +
             (dir / "opj_0.pgx").string() + "' ",
         &kGrey},
    };
    for (const Case& c : cases) {
        const auto file = dir / c.name;
        if (c.command != "true") {
            ASSERT_TRUE(Shell(c.command + "'" + file.string() + "'")) << c.name;
        }
        auto img = LoadAny(file);
        ASSERT_TRUE(img->IsValid()) << c.name;
        EXPECT_EQ(ImageRgb(*img), c.source->Expected()) << c.name;
    }
    // Two-colour files: 1 is black.
    ASSERT_TRUE(Shell("convert -size 19x7 pattern:checkerboard -monochrome '" + (dir / "bits.pbm").string() + "'"));
    ASSERT_TRUE(Shell("convert '" + (dir / "bits.pbm").string() + "' -compress none '" + (dir / "text.pbm").string() + "'"));
    for (const char* name : {"bits.pbm", "text.pbm"}) {
        auto img = LoadAny(dir / name);
        ASSERT_TRUE(img->IsValid()) << name;
        EXPECT_EQ(img->GetBpp(), 1u);
        EXPECT_EQ(ImageRgb(*img), MagickRgb((dir / name).string())) << name;
    }
}

TEST(CLfImageJAS, OurFilesReadBackInOtherTools)
{
    TempDir dir;
    auto rgb = ImageOf(kRgb);
    auto grey = DecodeBytes(kGrey.Pnm(), lfimg::kTypePNM);
    ASSERT_TRUE(rgb->IsValid() && grey->IsValid());
    rgb->info.quality = 100;  // lossless
    grey->info.quality = 0;   // lossless too
    struct Case {
        std::string name;
        CLfImage* image;
        uint32_t type;
        const Source* source;
    } cases[] = {
        {"ours.jp2", rgb.get(), lfimg::kTypeJP2, &kRgb},  {"ours.j2k", rgb.get(), lfimg::kTypeJPC, &kRgb},
        {"grey.jp2", grey.get(), lfimg::kTypeJP2, &kGrey}, {"ours.ppm", rgb.get(), lfimg::kTypePNM, &kRgb},
        {"grey.pgm", grey.get(), lfimg::kTypePNM, &kGrey}, {"ours.ras", rgb.get(), lfimg::kTypeRAS, &kRgb},
        {"grey.ras", grey.get(), lfimg::kTypeRAS, &kGrey}, {"grey.pgx", grey.get(), lfimg::kTypePGX, &kGrey},
    };
    for (const Case& c : cases) {
        const auto file = dir / c.name;
        ASSERT_TRUE(c.image->Save(file.string().c_str(), c.type)) << c.name << ": " << c.image->GetLastError();
        if (HaveImageMagick()) {
            EXPECT_EQ(MagickRgb(file.string()), c.source->Expected()) << c.name;
        }
        // Our own reader agrees.
        EXPECT_EQ(ImageRgb(*LoadAny(file)), c.source->Expected()) << c.name;
    }
    // OpenJPEG's own decoder reads the codestreams.
    for (const char* name : {"ours.jp2", "ours.j2k"}) {
        const auto out = dir / (std::string(name) + ".ppm");
        ASSERT_TRUE(Shell("opj_decompress -i '" + (dir / name).string() + "' -o '" + out.string() + "'")) << name;
        EXPECT_EQ(ImageRgb(*LoadAny(out)), kRgb.Expected()) << name;
    }
    // And its encoder reads our PGX.
    EXPECT_TRUE(Shell("opj_compress -i '" + (dir / "grey.pgx").string() + "' -o '" + (dir / "pgx.j2k").string() + "' -n 3"));

    // A rate below 1 is lossy: smaller, and still close.
    rgb->info.quality = 20;
    ASSERT_TRUE(rgb->Save((dir / "lossy.jp2").string().c_str(), lfimg::kTypeJP2));
    EXPECT_LT(std::filesystem::file_size(dir / "lossy.jp2"), std::filesystem::file_size(dir / "ours.jp2"));
    EXPECT_TRUE(LoadAny(dir / "lossy.jp2")->IsValid());
}

TEST(CLfImageJAS, EncoderRefusals)
{
    auto rgb = ImageOf(kRgb);
    auto bits = MakePicture(8, 4, 1);  // black and white: not the grey ramp
    struct Case {
        CLfImage* image;
        uint32_t type;
        const char* error;
    } cases[] = {
        {rgb.get(), lfimg::kTypePGX, "PGX can save only GrayScale images"},
        {bits.get(), lfimg::kTypeJP2, "JasPer can save only RGB or GrayScale images"},
    };
    for (const Case& c : cases) {
        CLfMemoryStream stream;
        EXPECT_FALSE(c.image->Encode(&stream, c.type));
        EXPECT_STREQ(c.image->GetLastError(), c.error);
    }
    CLfImageJAS codec;
    codec.Ghost(rgb.get());
    CLfMemoryStream stream;
    EXPECT_FALSE(codec.Encode(&stream, lfimg::kTypeBMP));
    EXPECT_STREQ(codec.GetLastError(), "error: cannot encode image\n");
}

TEST(CLfImageJAS, SmallFormatsFromTheirBytes)
{
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    // Signed 8-bit PGX: -128 is the bottom of the range, 127 the top.
    auto pgx = DecodeBytes(With(text("PG ML -8 2 1\n"), {0x80, 0x7F}));
    ASSERT_TRUE(pgx->IsValid()) << pgx->GetLastError();
    EXPECT_EQ(pgx->GetPixelIndex(0, 0), 0);
    EXPECT_EQ(pgx->GetPixelIndex(1, 0), 255);
    // 12-bit little-endian PGX: 4095 is white, 2048 mid-grey.
    auto pgx12 = DecodeBytes(With(text("PG LM +12 2 1\n"), {0xFF, 0x0F, 0x00, 0x08}));
    ASSERT_TRUE(pgx12->IsValid()) << pgx12->GetLastError();
    EXPECT_EQ(pgx12->GetPixelIndex(0, 0), 255);
    EXPECT_EQ(pgx12->GetPixelIndex(1, 0), 128);

    // Sun raster, run-length encoded with a colour map: 0x80 2 1 is three pixels of
    // index 1; 0x80 0 is one byte 0x80, here index 128 outside the map (black).
    Bytes ras = {0x59, 0xA6, 0x6A, 0x95};
    for (uint32_t v : {5u, 1u, 8u, 6u, 2u, 1u, 6u})  // 5 x 1, 8 bits, run-length, RGB map of 6 bytes
        for (int s = 24; s >= 0; s -= 8) ras.push_back(uint8_t(v >> s));
    ras.insert(ras.end(), {10, 20, 30, 40, 50, 60});  // reds, greens, blues of entries 0 and 1
    ras.insert(ras.end(), {0, 0x80, 2, 1, 0x80, 0, 0});
    auto sun = DecodeBytes(ras);
    ASSERT_TRUE(sun->IsValid()) << sun->GetLastError();
    EXPECT_EQ(Str(Colour(*sun, 0, 0)), Str(Rgb(10, 30, 50)));
    EXPECT_EQ(Str(Colour(*sun, 3, 0)), Str(Rgb(20, 40, 60)));
    EXPECT_EQ(Str(Colour(*sun, 4, 0)), Str(Rgb(0, 0, 0)));
}

TEST(CLfImageJAS, DamagedAndHostileFilesFailPromptly)
{
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    struct Case {
        std::string what;
        Bytes data;
        std::string error;
    } cases[] = {
        {"huge PNM", With(text("P6\n2000000000 2000000000\n255\n"), Bytes(16, 0)), "exceeded"},
        {"short PNM", With(text("P5\n4 4\n255\n"), Bytes(15, 7)), "PNM data ends"},
        {"PNM maximum 0", With(text("P5\n1 1\n0\n"), Bytes(1, 0)), "maximum value 0"},
        {"PGX depth 17", With(text("PG ML +17 1 1\n"), Bytes(4, 0)), "depth above 16"},
        {"short PGX", With(text("PG ML +8 4 4\n"), Bytes(3, 0)), "PGX data ends"},
        {"RAS depth 7", With({0x59, 0xA6, 0x6A, 0x95, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 7}, Bytes(16, 0)), "depth 7"},
        {"not a picture", text("hello, world"), "Decode: Unknown or wrong format"},
    };
    for (const Case& c : cases) {
        auto img = DecodeBytes(c.data, c.error.rfind("Decode", 0) == 0 ? 0u : uint32_t(lfimg::kTypePNM));
        EXPECT_FALSE(img->IsValid()) << c.what;
        EXPECT_NE(std::string(img->GetLastError()).find(c.error), std::string::npos)
            << c.what << ": " << img->GetLastError();
    }
    // Every cut of a good codestream fails cleanly.
    const Bytes good = ReadBytes(Corpus("generated/jp2/lossy_r20.j2k"));
    ASSERT_TRUE(DecodeBytes(good)->IsValid());
    for (size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 40)
        EXPECT_FALSE(DecodeBytes(Bytes(good.begin(), good.begin() + long(cut)), lfimg::kTypeJPC)->IsValid()) << cut;
    EXPECT_FALSE(DecodeBytes(ReadBytes(Corpus("generated/jp2/bad_truncated.jp2")))->IsValid());
}

namespace {

void PutBig(Bytes& out, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

Bytes Box(const char* type, const Bytes& content)
{
    Bytes out(8 + content.size());
    const uint64_t length = out.size();
    for (int i = 0; i < 4; ++i) {
        out[size_t(i)] = uint8_t(length >> (24 - 8 * i));
        out[size_t(4 + i)] = uint8_t(type[i]);
    }
    std::copy(content.begin(), content.end(), out.begin() + 8);
    return out;
}

// A JP2 file around a codestream of w x h pixels and `components` components of
// 8 bits, enumerated sRGB, with `more` boxes after the colour box in its header.
Bytes Jp2Around(const Bytes& codestream, uint32_t w, uint32_t h, uint32_t components, const Bytes& more = {})
{
    Bytes ihdr;
    PutBig(ihdr, h, 4);
    PutBig(ihdr, w, 4);
    PutBig(ihdr, components, 2);
    ihdr.insert(ihdr.end(), {7, 7, 0, 0});  // 8 bits, wavelet, colour space known, no rights
    const Bytes colr = {1, 0, 0, 0, 0, 0, 16};  // enumerated sRGB
    Bytes ftyp = {'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '};
    Bytes out = Box("jP  ", {0x0D, 0x0A, 0x87, 0x0A});
    out = With(out, Box("ftyp", ftyp));
    out = With(out, Box("jp2h", With(With(Box("ihdr", ihdr), Box("colr", colr)), more)));
    return With(out, Box("jp2c", codestream));
}

// A JP2 file around a one-component codestream whose samples index a palette of
// `columns` channels, each `depth` bits (signed with `sgnd`), every channel mapped.
// Entry e of channel c holds e * 60 + c * 20 (the low bits of the entry).
Bytes PaletteJp2(const Bytes& codestream, uint32_t w, uint32_t h, int columns, int depth, bool sgnd)
{
    Bytes pclr;
    const int entries = 4, bytes = (depth + 7) / 8;
    PutBig(pclr, entries, 2);
    pclr.push_back(uint8_t(columns));
    for (int c = 0; c < columns; ++c)
        pclr.push_back(uint8_t((depth - 1) | (sgnd ? 0x80 : 0)));
    for (int e = 0; e < entries; ++e)
        for (int c = 0; c < columns; ++c)
            PutBig(pclr, uint64_t(e * 60 + c * 20), bytes);
    Bytes cmap;
    for (int c = 0; c < columns; ++c)
        PutBig(cmap, 0x100 + uint64_t(c), 4);  // component 0 through the palette's column c
    return Jp2Around(codestream, w, h, 1, With(Box("pclr", pclr), Box("cmap", cmap)));
}

}  // namespace

// A palette (made by hand: the encoding tools write none) replaces the coded
// component by its channels during the decode, at the palette's precision: a
// precision the colour code cannot shift by, or more channels than a picture has,
// is refused cleanly; an ordinary palette gives its colours.
TEST(CLfImageJAS, PaletteChannelsAreCheckedAfterTheDecode)
{
    const Source indices{4, 2, 1, 255, [](int x, int y, int) { return uint32_t((x + y) % 4); }};
    auto grey = DecodeBytes(indices.Pnm(), lfimg::kTypePNM);
    ASSERT_TRUE(grey->IsValid());
    grey->info.quality = 0;  // lossless: the samples stay the indices
    CLfMemoryStream stream;
    ASSERT_TRUE(grey->Encode(&stream, lfimg::kTypeJPC)) << grey->GetLastError();
    const Bytes codestream = StreamBytes(stream);

    const Bytes plain = PaletteJp2(codestream, 4, 2, 3, 8, false);
    auto img = DecodeBytes(plain);
    ASSERT_TRUE(img->IsValid()) << img->GetLastError();
    ASSERT_EQ(img->GetWidth(), 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const int e = (x + y) % 4;
            EXPECT_EQ(Str(Colour(*img, x, 1 - y)), Str(Rgb(uint8_t(e * 60), uint8_t(e * 60 + 20), uint8_t(e * 60 + 40))))
                << x << "," << y;
        }

    struct Case {
        const char* what;
        int columns, depth;
        bool sgnd;
        const char* error;
    } cases[] = {
        {"38-bit unsigned channels", 3, 38, false, "JPEG-2000 component"},
        {"38-bit signed channels", 3, 38, true, "JPEG-2000 component"},
        {"33-bit signed channels", 3, 33, true, "JPEG-2000 component"},
        {"32-bit unsigned channels", 3, 32, false, "JPEG-2000 component"},
        {"more channels than a picture has", 100, 8, false, "too much components"},
    };
    for (const Case& c : cases) {
        auto bad = DecodeBytes(PaletteJp2(codestream, 4, 2, c.columns, c.depth, c.sgnd), lfimg::kTypeJP2);
        EXPECT_FALSE(bad->IsValid()) << c.what;
        EXPECT_NE(std::string(bad->GetLastError()).find(c.error), std::string::npos)
            << c.what << ": " << bad->GetLastError();
    }
}

TEST(CLfImageJAS, CorpusFilesMatchImageMagick)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick reads the reference pixels";
    for (const char* name : {"lossless.jp2", "levels2_layers3.jp2", "tiled32_rpcl.jp2", "lossy_r20.j2k"}) {
        const auto file = Corpus(std::string("generated/jp2/") + name);
        auto img = LoadAny(file);
        ASSERT_TRUE(img->IsValid()) << name;
        EXPECT_EQ(ImageRgb(*img), MagickRgb(file.string())) << name;
    }
}

namespace {

void SetBig32(Bytes& data, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        data[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Fields of a codestream's SIZ segment, counted from its first byte (SOC).
constexpr size_t kXsiz = 8, kYsiz = 12;

// The 4 x 4 picture kTile as a lossless codestream of one tile of 4 x 4.
const Source kTile{4, 4, 1, 255, [](int x, int y, int) { return uint32_t(13 * (4 * y + x)); }};

// The codestream of a JP2 file or codestream file's bytes.
Bytes CodestreamOf(const Bytes& file)
{
    if (file.size() > 12 && file[4] == 'j' && file[5] == 'P')
        for (size_t at = 0; at + 8 <= file.size(); ++at)
            if (std::equal(file.begin() + long(at), file.begin() + long(at) + 4, "jp2c"))
                return Bytes(file.begin() + long(at) + 4, file.end());
    return file;
}

// How the decoder splits the file's codestream.
std::vector<lfjas::TileBlock> BlocksOf(const Bytes& file, lfjas::Codestream& codestream)
{
    const Bytes bytes = CodestreamOf(file);
    lfjas::ReadCodestream(bytes.data(), bytes.size(), codestream);
    return lfjas::PlanBlocks(codestream, 0);
}

Bytes OneTileCodestream()
{
    auto grey = DecodeBytes(kTile.Pnm(), lfimg::kTypePNM);
    EXPECT_TRUE(grey->IsValid());
    grey->info.quality = 0;
    CLfMemoryStream stream;
    EXPECT_TRUE(grey->Encode(&stream, lfimg::kTypeJPC)) << grey->GetLastError();
    return StreamBytes(stream);
}

}  // namespace

// A picture declared far wider than its one tile of data, in a grid of thousands of
// 4 x 4 tiles: it costs what its tile and its picture need, not a set-up per
// declared tile (hundreds of megabytes before). Absent tiles stay black.
TEST(CLfImageJAS, ManyTileGridsCostWhatTheirTilesHold)
{
    const Bytes oneTile = OneTileCodestream();
    enum class Container { None, Jp2, Jp2LongHeaderBox };
    struct Case {
        const char* what;
        uint32_t width;
        Container container;
        uint64_t tiles;
    } cases[] = {
        {"58,368 x 8 codestream", 58368, Container::None, 29184},
        {"131,068 x 8 codestream", 131068, Container::None, 65534},
        {"58,368 x 8 in a JP2 file", 58368, Container::Jp2, 29184},
        {"58,368 x 8 in a JP2 file whose header box has a 64-bit length", 58368, Container::Jp2LongHeaderBox, 29184},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes codestream = oneTile;
        SetBig32(codestream, kXsiz, c.width);
        SetBig32(codestream, kYsiz, 8);
        ASSERT_LT(codestream.size(), 300u);
        Bytes file = c.container == Container::None ? codestream : Jp2Around(codestream, c.width, 8, 1);
        if (c.container == Container::Jp2LongHeaderBox) {
            const auto at = std::search(file.begin(), file.end(), std::begin("jp2h"), std::end("jp2h") - 1) - 4;
            const uint32_t length = uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
            Bytes longHead = {0, 0, 0, 1, 'j', 'p', '2', 'h'};
            PutBig(longHead, length + 8, 8);
            file.erase(at, at + 8);
            file.insert(at, longHead.begin(), longHead.end());
        }

        // The library is handed the one tile with data, alone.
        lfjas::Codestream layout;
        const auto blocks = BlocksOf(file, layout);
        EXPECT_EQ(layout.grid.Tiles(), c.tiles);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].columns * blocks[0].rows, 1u);
        EXPECT_EQ(blocks[0].parts.size(), 1u);

        const long before = PeakResidentKb();
        auto img = DecodeBytes(file);
        EXPECT_LT(PeakResidentKb() - before, 32 * 1024) << "kilobytes more at the peak";
        ASSERT_TRUE(img->IsValid()) << img->GetLastError();
        ASSERT_EQ(img->GetWidth(), int32_t(c.width));
        ASSERT_EQ(img->GetHeight(), 8);
        for (int y = 0; y < 8; ++y)
            for (int x : {0, 1, 2, 3, 4, 5, int(c.width) - 1}) {
                const uint8_t want = x < 4 && y < 4 ? uint8_t(kTile.f(x, y, 0)) : 0;
                EXPECT_EQ(img->GetPixelIndex(x, 7 - y), want) << x << ", " << y;
            }
    }
}

// Pictures in grids of more tiles than one call of the library takes decode in
// blocks of tiles, exactly as their twins in one tile do (all lossless): small tiles
// at the picture's edges, rows of the grid split when they are too long, offsets
// of the picture and of the grid, tiles in several tile-parts, subsampled chroma,
// JP2 files; and a lossy tiled file exactly as the library's own tool decodes it.
TEST(CLfImageJAS, TiledPicturesDecodeExactlyAsTheirOneTileTwins)
{
    TempDir dir;
    const uint32_t wide = (lfjas::kTilesPerCall + 3) * 4 + 2;  // a row of the grid too long for one call
    const Source grey{121, 90, 1, 255, [](int x, int y, int) { return uint32_t((x * 5 + y * 9 + x * y / 7) % 256); }};
    const Source row{int(wide), 9, 1, 255, [](int x, int y, int) { return uint32_t((x * 3 + y * 40) % 256); }};
    const auto colours = [](int x, int y, int c) { return uint32_t((x * 7 + y * 3 + c * 50 + x * y) % 256); };
    const Source rgb{150, 101, 3, 255, colours};
    const Source rgb12{90, 70, 3, 4095, kRgb12.f};
    struct Case {
        const char* name;
        const Source* source;
        std::string tiled, twin;  // the tool's options
        bool wholeRows;           // a block is one or more whole rows of the grid
    } cases[] = {
        {"grey.j2k", &grey, "-n 2 -t 4,4", "-n 2", true},
        {"row.j2k", &row, "-n 2 -t 4,4", "-n 2", false},
        {"offsets.j2k", &rgb, "-n 2 -d 5,3 -T 2,1 -t 6,6 -TP R -p RPCL", "-n 2 -d 5,3 -TP R -p RPCL", true},
        {"rgb12.jp2", &rgb12, "-n 2 -t 4,4", "-n 2", true},
        {"grey.jp2", &grey, "-n 2 -t 4,4", "-n 2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = dir / (std::string(c.name) + (c.source->channels == 3 ? ".ppm" : ".pgm"));
        WriteBytes(source, c.source->Pnm());
        const auto tiled = dir / c.name, twin = dir / ("twin-" + std::string(c.name));
        ASSERT_TRUE(Shell("opj_compress -i '" + source.string() + "' -o '" + tiled.string() + "' " + c.tiled));
        ASSERT_TRUE(Shell("opj_compress -i '" + source.string() + "' -o '" + twin.string() + "' " + c.twin));

        lfjas::Codestream codestream;
        const auto blocks = BlocksOf(ReadBytes(tiled), codestream);
        EXPECT_GT(blocks.size(), 1u);
        for (const lfjas::TileBlock& block : blocks) {
            EXPECT_LE(block.columns * block.rows, lfjas::kTilesPerCall);
            EXPECT_EQ(block.columns == codestream.grid.columns, c.wholeRows);
        }

        auto ours = LoadAny(tiled);
        ASSERT_TRUE(ours->IsValid());
        EXPECT_EQ(ImageRgb(*ours), ImageRgb(*LoadAny(twin)));
        EXPECT_EQ(ImageRgb(*ours), c.source->Expected());
        EXPECT_EQ(ours->info.fileBitsPerChannel, c.source->maxValue > 255 ? 12 : 8);
    }

    // Chroma at half the size of luma, in a grid whose rows are split: the chroma
    // planes' tiles and blocks start at half the luma's positions.
    const int w = int(wide) + 1, h = 13, cw = (w + 1) / 2, ch = (h + 1) / 2;
    Bytes planes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) planes.push_back(uint8_t((x * 3 + y * 5) % 256));
    for (int c = 0; c < 2; ++c)
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) planes.push_back(uint8_t(c ? 200 - x * 3 - y * 2 : 60 + x * 4 + y));
    WriteBytes(dir / "planes.raw", planes);
    const std::string raw = "opj_compress -i '" + (dir / "planes.raw").string() + "' -F " + std::to_string(w) + "," +
                            std::to_string(h) + ",3,8,u@1x1:2x2:2x2 -n 2 -o ";
    ASSERT_TRUE(Shell(raw + "'" + (dir / "c420.j2k").string() + "' -t 4,4"));
    ASSERT_TRUE(Shell(raw + "'" + (dir / "c420-twin.j2k").string() + "'"));
    lfjas::Codestream chromaStream;
    for (const lfjas::TileBlock& block : BlocksOf(ReadBytes(dir / "c420.j2k"), chromaStream))
        EXPECT_LT(block.columns, chromaStream.grid.columns);
    auto chroma = LoadAny(dir / "c420.j2k");
    ASSERT_EQ(chroma->GetBpp(), 24u);
    EXPECT_EQ(ImageRgb(*chroma), ImageRgb(*LoadAny(dir / "c420-twin.j2k")));

    // Tiles of a single pixel with chroma on every second pixel, in rows of more
    // tiles than a block takes: the blocks of the odd rows would hold no chroma at
    // all, so the codestream goes to the library in one call.
    const int sw = int(lfjas::kTilesPerCall) + 4, sh = 3;
    Bytes small420;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) small420.push_back(uint8_t(x * 11 + y * 7));
    for (int c = 0; c < 2; ++c)
        for (int y = 0; y < (sh + 1) / 2; ++y)
            for (int x = 0; x < sw / 2; ++x) small420.push_back(uint8_t(c ? 200 - x * 9 - y * 5 : 60 + x * 8 + y * 3));
    WriteBytes(dir / "small420.raw", small420);
    const std::string oneByOne = "opj_compress -i '" + (dir / "small420.raw").string() + "' -F " + std::to_string(sw) +
                                 "," + std::to_string(sh) + ",3,8,u@1x1:2x2:2x2 -n 1 -o ";
    ASSERT_TRUE(Shell(oneByOne + "'" + (dir / "c420-1x1.j2k").string() + "' -t 1,1"));
    ASSERT_TRUE(Shell(oneByOne + "'" + (dir / "c420-1x1-twin.j2k").string() + "'"));
    auto single = LoadAny(dir / "c420-1x1.j2k");
    ASSERT_TRUE(single->IsValid());
    EXPECT_EQ(ImageRgb(*single), ImageRgb(*LoadAny(dir / "c420-1x1-twin.j2k")));

    // A palette's channels, with the JP2 header repeated for every block.
    const Source indices{70, 60, 1, 255, [](int x, int y, int) { return uint32_t((x + 2 * y) % 4); }};
    WriteBytes(dir / "indices.pgm", indices.Pnm());
    ASSERT_TRUE(Shell("opj_compress -i '" + (dir / "indices.pgm").string() + "' -o '" +
                      (dir / "indices.j2k").string() + "' -n 2 -t 4,4"));
    auto paletted = DecodeBytes(PaletteJp2(ReadBytes(dir / "indices.j2k"), 70, 60, 3, 8, false));
    ASSERT_TRUE(paletted->IsValid()) << paletted->GetLastError();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 70; ++x) {
            const int e = (x + 2 * y) % 4;
            ASSERT_EQ(Str(Colour(*paletted, x, 59 - y)),
                      Str(Rgb(uint8_t(e * 60), uint8_t(e * 60 + 20), uint8_t(e * 60 + 40))))
                << x << ", " << y;
        }

    // Lossy: tiles change the result, so the library's own tool is the reference.
    const Source small{70, 60, 3, 255, colours};
    WriteBytes(dir / "lossy.ppm", small.Pnm());
    ASSERT_TRUE(Shell("opj_compress -i '" + (dir / "lossy.ppm").string() + "' -o '" + (dir / "lossy.j2k").string() +
                      "' -n 2 -t 4,4 -I -r 8"));
    ASSERT_TRUE(Shell("opj_decompress -i '" + (dir / "lossy.j2k").string() + "' -o '" +
                      (dir / "lossy-ref.ppm").string() + "'"));
    EXPECT_EQ(ImageRgb(*LoadAny(dir / "lossy.j2k")), ImageRgb(*LoadAny(dir / "lossy-ref.ppm")));
}

// Damage in a codestream that goes in blocks is found in its own bytes and refused
// as the library refuses it in one call; tiles without data are black, and blocks
// without any are not decoded at all.
TEST(CLfImageJAS, DamagedTiledCodestreams)
{
    TempDir dir;
    const Source grey{70, 60, 1, 255, [](int x, int y, int) { return uint32_t(1 + (x * 5 + y * 9) % 250); }};
    WriteBytes(dir / "grey.pgm", grey.Pnm());
    ASSERT_TRUE(Shell("opj_compress -i '" + (dir / "grey.pgm").string() + "' -o '" + (dir / "grey.j2k").string() +
                      "' -n 2 -t 4,4"));
    const Bytes good = ReadBytes(dir / "grey.j2k");
    lfjas::Codestream layout;
    ASSERT_EQ(BlocksOf(good, layout).size(), 2u);
    const auto& parts = layout.parts;
    ASSERT_EQ(parts.size(), layout.grid.Tiles());
    const size_t firstPart = parts.front().at, end = parts.back().at + parts.back().length;

    // Without the tile-parts of the first three rows of tiles, of tile 200 and of the
    // last row, the second block.
    const uint32_t columns = layout.grid.columns, lastRow = layout.grid.rows - 1;
    const auto absent = [&](uint32_t column, uint32_t row) {
        return row < 3 || row == lastRow || row * columns + column == 200;
    };
    Bytes sparse(good.begin(), good.begin() + long(firstPart));
    for (const auto& part : parts)
        if (!absent(part.tile % columns, part.tile / columns))
            sparse.insert(sparse.end(), good.begin() + long(part.at), good.begin() + long(part.at + part.length));
    sparse.insert(sparse.end(), good.begin() + long(end), good.end());
    auto img = DecodeBytes(sparse);
    ASSERT_TRUE(img->IsValid()) << img->GetLastError();
    for (int y = 0; y < grey.h; ++y)
        for (int x = 0; x < grey.w; ++x) {
            const uint8_t want = absent(uint32_t(x / 4), uint32_t(y / 4)) ? 0 : uint8_t(grey.f(x, y, 0));
            ASSERT_EQ(img->GetPixelIndex(x, grey.h - 1 - y), want) << x << ", " << y;
        }
    lfjas::Codestream sparseLayout;
    const auto blocks = BlocksOf(sparse, sparseLayout);
    ASSERT_EQ(blocks.size(), 1u) << "the second block has no data";
    EXPECT_EQ(blocks[0].row, 3u) << "the first block begins at its first row with data";
    EXPECT_EQ(blocks[0].row + blocks[0].rows, lastRow);

    // The blocks' repeated headers stay within their budget: larger ones, fewer blocks.
    EXPECT_EQ(lfjas::PlanBlocks(layout, lfjas::kRepeatedHeaderBudget).size(), 1u);

    Bytes farTile = good;
    farTile[parts[5].at + 4] = 0xFF;  // tile index 65,285 and some
    // Packet headers in the main header: the codestream cannot be parted into
    // blocks, and it has tiles without data.
    Bytes packed = sparse;
    const Bytes ppm = {0xFF, 0x60, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00};
    packed.insert(packed.begin() + long(firstPart), ppm.begin(), ppm.end());
    struct Case {
        const char* what;
        Bytes data;
        const char* error;
    } cases[] = {
        {"cut in a tile-part", Bytes(good.begin(), good.begin() + long(parts[100].at + 20)), "tile-part of"},
        {"cut after a tile-part", Bytes(good.begin(), good.begin() + long(parts[100].at)), "without its end marker"},
        {"tile beyond the grid", farTile, "in a grid of 270 tiles"},
        {"packet headers in the main header", packed, "codestream of 270 tiles that cannot be parted, 197 of them"},
    };
    for (const Case& c : cases) {
        auto bad = DecodeBytes(c.data, lfimg::kTypeJPC);
        EXPECT_FALSE(bad->IsValid()) << c.what;
        EXPECT_NE(std::string(bad->GetLastError()).find(c.error), std::string::npos)
            << c.what << ": " << bad->GetLastError();
    }
    for (size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 40)
        EXPECT_FALSE(DecodeBytes(Bytes(good.begin(), good.begin() + long(cut)), lfimg::kTypeJPC)->IsValid()) << cut;
}
