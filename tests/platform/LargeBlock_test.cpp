#include "platform/LargeBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Small and picture-sized blocks, aligned or not to the large pages, come back zeroed
// and writable to their last byte.
TEST(LargeBlock, BlocksAreZeroedAndWholeWhateverTheirSize)
{
    for (size_t bytes : {size_t(0), size_t(1), size_t(4096), size_t(8) << 20, (size_t(9) << 20) + 12345,
                         size_t(72000054)}) {
        auto* block = static_cast<unsigned char*>(lfplat::AllocateZeroed(bytes));
        ASSERT_NE(block, nullptr) << bytes;
        EXPECT_TRUE(std::all_of(block, block + bytes, [](unsigned char b) { return b == 0; })) << bytes;
        if (bytes > 0) {
            std::memset(block, 0xa5, bytes);
            EXPECT_EQ(block[bytes - 1], 0xa5);
        }
        std::free(block);
    }
}

// Preparing a range for writing changes nothing it holds: not the bytes already
// written, not the zeroes of pages never touched, whatever the range's alignment.
TEST(LargeBlock, PreparingForWritingKeepsWhatTheBlockHolds)
{
    const size_t bytes = (size_t(9) << 20) + 12345;
    auto* block = static_cast<unsigned char*>(lfplat::AllocateZeroed(bytes));
    ASSERT_NE(block, nullptr);
    for (size_t at = 0; at < bytes; at += 3 * 4096 + 17)  // some pages written, most not
        block[at] = static_cast<unsigned char>(at % 251 + 1);
    lfplat::PrepareForWriting(block + 1000, bytes - 5000);
    lfplat::PrepareForWriting(block + 7, 100);  // inside one page: nothing whole to prepare
    lfplat::PrepareForWriting(block, 0);
    for (size_t at = 0; at < bytes; ++at) {
        const unsigned char expected = at % (3 * 4096 + 17) == 0 ? static_cast<unsigned char>(at % 251 + 1) : 0;
        ASSERT_EQ(block[at], expected) << at;
    }
    std::free(block);
}
