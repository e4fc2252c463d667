#pragma once
// The text chunks of a PNG (tEXt, zTXt, iTXt), read by the codec itself instead of
// libpng so that a compressed text is inflated only as far as the picture can keep it:
// at most LfPngMetadata::kMaxTexts texts of LfPngMetadata::kMaxTextBytes in all, and
// no more inflated bytes over the whole file than kInflateAllowance, kept or not. A
// text that does not fit is dropped whole; the ones after it may still fit.

#include "image/codecs/LfPngMetadata.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CLfPngTextReader {
public:
    // Inflated bytes, over every compressed text of one file, kept or dropped: twice
    // what the texts may hold, so a few oversized texts cannot starve the ones after.
    static constexpr uint64_t kInflateAllowance = 2 * uint64_t{LfPngMetadata::kMaxTextBytes};

    // Whether a chunk of this four-letter type is a text chunk this reader takes.
    static bool IsTextChunk(const uint8_t* type);

    // Reads one text chunk's data; a malformed or oversized text is dropped.
    // May throw std::bad_alloc.
    void Take(const uint8_t* type, const uint8_t* data, size_t size);

    const std::vector<LfPngMetadata::Text>& Texts() const { return texts_; }
    std::vector<LfPngMetadata::Text> ReleaseTexts();
    // What inflating the compressed texts produced so far, kept or dropped.
    uint64_t InflatedBytes() const { return inflated_; }

private:
    // Inflates a zlib stream into out if it holds at most room bytes; false when it
    // holds more, is damaged or ends early.
    bool Inflate(const uint8_t* data, size_t size, size_t room, std::string& out);
    void Keep(LfPngMetadata::Text text);
    size_t Room() const { return LfPngMetadata::kMaxTextBytes - kept_; }

    std::vector<LfPngMetadata::Text> texts_;
    size_t kept_ = 0;        // bytes of the texts kept
    uint64_t inflated_ = 0;  // bytes inflated, against kInflateAllowance
};
