/*
 * Collects one PNG's text chunks through FromChunk, up to kMaxTexts; ReleaseTexts hands them over
 * and leaves the reader empty.
 */
#include "image/codecs/CLfPngTextReader.h"

#include <utility>

void CLfPngTextReader::Take(const uint8_t* type, const uint8_t* data, size_t size, bool afterImage)
{
    if (texts_.size() >= kMaxTexts) return;
    if (std::optional<CLfPngText> text = CLfPngText::FromChunk(type, data, size, afterImage))
        texts_.push_back(std::move(*text));
}

std::vector<CLfPngText> CLfPngTextReader::ReleaseTexts()
{
    std::vector<CLfPngText> out = std::move(texts_);
    texts_.clear();
    return out;
}
