#pragma once
// Where a JPEG's picture ends: the byte after its end-of-image marker, found by
// walking its segments and scanning its coded data for markers. What a file
// holds past it (the images a multi-picture index lists, a phone's motion-photo
// video, anything a program appended) is none of the decoder's business, so
// only this walk finds it.

#include <cstdint>
#include <optional>

class CLfStream;

namespace lfjpeg {

// From the stream's position (the start-of-image marker): the position just
// after the first end-of-image marker; nothing when the stream ends first or
// holds no JPEG there. Seeks back to where it began.
std::optional<int64_t> FindEnd(CLfStream* stream);

}  // namespace lfjpeg
