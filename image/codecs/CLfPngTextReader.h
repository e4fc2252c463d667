#pragma once
// The text chunks of one PNG (tEXt, zTXt, iTXt) as the decoder meets them, kept as the
// file stored them (CLfPngText): compressed texts are not inflated, so what is kept is
// bounded by the file's own size. Only their number is bounded here, by what holding
// each costs beside its bytes; a text past it, or one that cannot be written back as a
// text, is dropped.

#include "image/codecs/CLfPngText.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CLfPngTextReader {
public:
    // Texts kept at most.
    static constexpr size_t kMaxTexts = 65536;

    // Keeps one text chunk's data. May throw std::bad_alloc.
    void Take(const uint8_t* type, const uint8_t* data, size_t size, bool afterImage);

    const std::vector<CLfPngText>& Texts() const { return texts_; }
    std::vector<CLfPngText> ReleaseTexts();

private:
    std::vector<CLfPngText> texts_;
};
