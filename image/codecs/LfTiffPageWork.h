#pragma once
// What decoding one TIFF page may cost, before any buffer is sized for it. A page
// may decode its picture's samples and an allowance beyond them whatever it holds;
// past that, what its coder can make of the bytes the file stores, and never more
// than one ceiling of work (a few seconds of a desktop's decoding) whatever the coder.

#include <cstdint>
#include <string>

namespace lftiff {

// How many bytes one stored byte may become at most, by compression, or 0 when no
// bound is known.
uint64_t MostExpansion(uint16_t compression);

// The bytes a page in `compression` may decode beyond its picture's allowance: the
// ceiling of work, kWorkSeconds, at the coder's pace.
uint64_t MostWorkBeyondTheAllowance(uint16_t compression);

// Seconds of a desktop's decoding that a page may cost beyond its picture's allowance.
inline constexpr uint64_t kWorkSeconds = 4;

// Any page may decode the samples its picture shows and as much again, or
// kWorkBeyondThePicture, whichever is more, whatever its coder: a page's honest extra
// samples (a second alpha, a mask) fit many times over.
inline constexpr uint64_t kWorkBeyondThePicture = 256000000;

struct PageCost {
    uint64_t work = 0;      // bytes of samples decoded to read the page
    uint64_t shown = 0;     // bytes of the samples the picture shows
    uint64_t fileSize = 0;  // bytes of the whole file
    uint16_t compression = 1;
    uint16_t samples = 1;  // a pixel, for the message
    uint32_t width = 0;
    uint32_t height = 0;
};

// How the refusal of a page past the ceiling of work begins: the page may be valid, so
// the reason is told to the user, not taken for a damaged file.
inline constexpr char kTooMuchWork[] = "TIFF page too costly to decode: ";

// Why the page is not read, or empty when it may be.
std::string WorkRefusal(const PageCost& page);

}  // namespace lftiff
