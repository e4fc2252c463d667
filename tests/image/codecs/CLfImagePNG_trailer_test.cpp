// Bytes after a PNG's IEND (a program's appended data): counted as data after
// the picture, written back after the new IEND by a save of the pixels as read,
// named first by a save of changed ones, which then ends at IEND.
#include "image/codecs/CLfImagePNG.h"
#include "image/codecs/LfPngMetadata.h"

#include "image/LfSaveLoss.h"
#include "tests/image/CodecTestUtil.h"
#include "tests/image/PngChecks.h"
#include "tests/image/PngFiles.h"
#include "tests/image/SaveEdits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lftest::Bytes;

namespace {

// The bytes after the first IEND chunk; the file up to it is returned in head.
Bytes AfterIend(const Bytes& png, Bytes* head = nullptr)
{
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const size_t length =
            size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        const bool end = std::string(png.begin() + long(at + 4), png.begin() + long(at + 8)) == "IEND";
        at += 12 + length;
        if (end)
            break;
    }
    at = std::min(at, png.size());
    if (head)
        head->assign(png.begin(), png.begin() + long(at));
    return Bytes(png.begin() + long(at), png.end());
}

// Appended data that holds what looks like chunks and another PNG's signature.
Bytes Appended()
{
    Bytes data{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    lftest::PutChunk(data, "prVW", {1, 2, 3});
    for (int i = 0; i < 500; ++i)
        data.push_back(uint8_t(i * 7));
    return data;
}

}  // namespace

TEST(CLfImagePNGTrailer, WrittenBackAsReadOrNamedFirst)
{
    const Bytes appended = Appended();
    const struct {
        const char* name;
        Bytes png;
    } files[] = {
        {"RGB", lftest::MakePng(4, 2, 8, 2, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, Bytes(12, 200)})},
        {"palette", lftest::MakePng(4, 2, 8, 3, {{0, 1, 1, 0}, {1, 1, 0, 0}}, {{"PLTE", {10, 20, 30, 40, 50, 60}}})},
        {"grey with alpha", lftest::MakePng(2, 2, 8, 4, {{1, 255, 2, 128}, {3, 0, 4, 9}})},
    };
    for (const auto& f : files) {
        for (size_t e = 0; e < std::size(lftest::kSaveEdits); ++e) {
            SCOPED_TRACE(std::string(f.name) + ", " + lftest::kSaveEdits[e].name);
            Bytes file = f.png;
            file.insert(file.end(), appended.begin(), appended.end());
            CLfImage picture;
            ASSERT_TRUE(picture.Decode(file.data(), int64_t(file.size()), lfimg::kTypePNG)) << picture.GetLastError();
            EXPECT_EQ(picture.info.fileSideData.Of(lfimg::kSideTrailer), 1u);
            const lfimg::FileHolding held = lfimg::FileHolding::Of(picture);
            ASSERT_TRUE(lftest::kSaveEdits[e].apply(picture));
            const bool asRead = e == 0;
            EXPECT_EQ(lfimg::JoinLosses(lfimg::WhatASaveWouldLose(held, picture, lfimg::kTypePNG)),
                      asRead ? "" : "its data after the picture would not be written");

            Bytes written;
            ASSERT_TRUE(lftest::EncodeTo<CLfImagePNG>(picture, written));
            Bytes head;
            EXPECT_EQ(AfterIend(written, &head), asRead ? appended : Bytes{});
            lftest::ExpectWellFormedPng(head);
            // The writer's column is what the written file is found to hold.
            CLfImage back;
            ASSERT_TRUE(back.Decode(written.data(), int64_t(written.size()), lfimg::kTypePNG));
            EXPECT_EQ(back.info.fileSideData, CLfImagePNG::SideDataWritten(picture));
        }
    }
}

// A file that ends at IEND holds nothing after it, and a save adds nothing.
TEST(CLfImagePNGTrailer, AFileEndingAtIendHoldsNothingAfterIt)
{
    const Bytes png = lftest::MakePng(2, 1, 8, 2, {{1, 2, 3, 4, 5, 6}});
    CLfImage picture;
    ASSERT_TRUE(picture.Decode(png.data(), int64_t(png.size()), lfimg::kTypePNG));
    EXPECT_TRUE(picture.info.fileSideData.Empty());
    ASSERT_NE(picture.info.pngMetadata, nullptr);  // every PNG read carries its record
    EXPECT_TRUE(picture.info.pngMetadata->trailer.empty());
    Bytes written;
    ASSERT_TRUE(lftest::EncodeTo<CLfImagePNG>(picture, written));
    EXPECT_TRUE(AfterIend(written).empty());
}
