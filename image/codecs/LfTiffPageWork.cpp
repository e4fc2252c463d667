#include "image/codecs/LfTiffPageWork.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace lftiff {

namespace {

// Decoded megabytes a second that a desktop gets at the least from each coder, on
// the runs of equal samples that a coder stores best (they are what a small file
// decodes to gigabytes of): deflate read a row at a time about 400, LZMA 250 to 500,
// ZSTD and PackBits several thousand. The coders of no measured pace (LERC, PixarLog,
// the log coders, WebP, JBIG) take the slowest seen: LERC and PixarLog decode 20 to
// 90 MB a second.
uint64_t PaceOf(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return 2000;
    case COMPRESSION_PACKBITS:
    case COMPRESSION_ZSTD: return 1000;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_LZW: return 400;
    case COMPRESSION_LZMA: return 250;
    case COMPRESSION_JPEG: return 100;
    default: return 30;
    }
}

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Printed(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace

// Each is the coder's own limit, so that no valid page is refused: PackBits makes at
// most 128 bytes of 2, deflate about 1,032 of 1, an LZW code of at most 12 bits at
// most the 4,096 bytes its table holds, a ZSTD block of 128 KiB can be stored in 4
// bytes (a run), an LZMA range coder spends at least 0.3 bits on its longest match
// (273 bytes), about 7,100:1, and a JPEG block of 64 samples of up to 16 bits takes at
// least one bit. The other coders (the log coders, WebP, LERC, JBIG) have no known
// bound.
uint64_t MostExpansion(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: return 1032;
    case COMPRESSION_LZW: return 4096;
    case COMPRESSION_JPEG: return 1024;
    case COMPRESSION_ZSTD: return 32768;
    case COMPRESSION_LZMA: return 16384;
    default: return 0;
    }
}

uint64_t MostWorkBeyondTheAllowance(uint16_t compression) { return PaceOf(compression) * 1000000 * kWorkSeconds; }

// What a page costs to decode follows what the file really stores. A page within
// its picture's allowance is read whatever it holds; past that, only as much as its
// coder can make of the whole file (strips sharing their bytes are decoded once for
// each), and never more than the ceiling of work beyond the allowance, in any coder:
// an honest page of tens of gigabytes would take minutes.
std::string WorkRefusal(const PageCost& page)
{
    const auto sum = [](uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; };
    const uint64_t allowance = sum(page.shown, std::max(page.shown, kWorkBeyondThePicture));
    if (page.work <= allowance)
        return {};
    const auto work = static_cast<unsigned long long>(page.work);
    const uint64_t ratio = MostExpansion(page.compression);
    if (ratio != 0 && page.work / ratio > page.fileSize)
        return Printed("%u samples a pixel of %u x %u decode %llu bytes where the file stores %llu: not a valid page",
                       unsigned{page.samples}, unsigned{page.width}, unsigned{page.height}, work,
                       static_cast<unsigned long long>(page.fileSize));
    const uint64_t most = sum(allowance, MostWorkBeyondTheAllowance(page.compression));
    if (page.work > most)
        return Printed("%s%u samples a pixel of %u x %u decode %llu bytes where compression %u may decode %llu "
                       "for the picture",
                       kTooMuchWork, unsigned{page.samples}, unsigned{page.width}, unsigned{page.height}, work,
                       unsigned{page.compression}, static_cast<unsigned long long>(most));
    return {};
}

}  // namespace lftiff
