#include "image/codecs/CLfPngTextReader.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {

// The string that starts at from and ends at the first NUL or at end; from moves past
// that NUL. Texts end at their first NUL, as libpng's own copies do.
std::string TakeString(const uint8_t*& from, const uint8_t* end)
{
    const uint8_t* stop = std::find(from, end, uint8_t{0});
    std::string out(reinterpret_cast<const char*>(from), static_cast<size_t>(stop - from));
    from = stop == end ? end : stop + 1;
    return out;
}

bool IsKeyword(const std::string& key) { return !key.empty() && key.size() <= 79; }

// Frees the inflate state on every path out.
struct InflateStream {
    z_stream z{};
    bool open = false;
    ~InflateStream()
    {
        if (open) inflateEnd(&z);
    }
};

}  // namespace

bool CLfPngTextReader::IsTextChunk(const uint8_t* type)
{
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 ||
           std::memcmp(type, "iTXt", 4) == 0;
}

std::vector<LfPngMetadata::Text> CLfPngTextReader::ReleaseTexts()
{
    std::vector<LfPngMetadata::Text> out = std::move(texts_);
    texts_.clear();
    kept_ = 0;
    return out;
}

void CLfPngTextReader::Keep(LfPngMetadata::Text text)
{
    const size_t bytes = text.key.size() + text.text.size() + text.language.size() + text.translatedKey.size();
    if (texts_.size() >= LfPngMetadata::kMaxTexts || bytes > Room()) return;
    kept_ += bytes;
    texts_.push_back(std::move(text));
}

bool CLfPngTextReader::Inflate(const uint8_t* data, size_t size, size_t room, std::string& out)
{
    const uint64_t left = kInflateAllowance - inflated_;
    // One byte past the room tells a text that does not fit from one that just does.
    const size_t limit = static_cast<size_t>(std::min<uint64_t>(uint64_t{room} + 1, left));
    if (limit == 0) return false;
    InflateStream stream;
    if (inflateInit(&stream.z) != Z_OK) return false;
    stream.open = true;
    stream.z.next_in = const_cast<Bytef*>(data);
    uint8_t buffer[16384];
    int ret = Z_OK;
    size_t produced = 0;
    size_t remainingIn = size;
    while (ret == Z_OK && produced < limit) {
        const uInt chunkIn = static_cast<uInt>(std::min<size_t>(remainingIn, 1u << 30));
        stream.z.avail_in = chunkIn;
        stream.z.next_out = buffer;
        stream.z.avail_out = static_cast<uInt>(std::min(sizeof buffer, limit - produced));
        ret = inflate(&stream.z, Z_NO_FLUSH);
        remainingIn -= chunkIn - stream.z.avail_in;
        const size_t got = static_cast<size_t>(stream.z.next_out - buffer);
        produced += got;
        out.append(reinterpret_cast<const char*>(buffer), got);
        if (ret == Z_BUF_ERROR && got == 0) break;  // the input ran out before the stream's end
    }
    inflated_ += produced;
    return ret == Z_STREAM_END && produced <= room;
}

void CLfPngTextReader::Take(const uint8_t* type, const uint8_t* data, size_t size)
{
    if (texts_.size() >= LfPngMetadata::kMaxTexts || !data) return;
    const uint8_t* at = data;
    const uint8_t* end = data + size;
    LfPngMetadata::Text text;
    text.key = TakeString(at, end);
    if (text.key.size() > Room()) return;

    if (std::memcmp(type, "tEXt", 4) == 0) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.text = TakeString(at, end);
        Keep(std::move(text));
        return;
    }
    if (!IsKeyword(text.key)) return;
    bool compressed = true;
    if (std::memcmp(type, "zTXt", 4) == 0) {
        if (at == end || *at++ != PNG_COMPRESSION_TYPE_BASE) return;
        text.compression = PNG_TEXT_COMPRESSION_zTXt;
    } else if (std::memcmp(type, "iTXt", 4) == 0) {
        if (end - at < 2 || at[0] > 1 || (at[0] == 1 && at[1] != PNG_COMPRESSION_TYPE_BASE)) return;
        compressed = at[0] == 1;
        at += 2;
        text.compression = compressed ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE;
        text.language = TakeString(at, end);
        text.translatedKey = TakeString(at, end);
    } else {
        return;
    }
    if (!compressed) {
        text.text = TakeString(at, end);
        Keep(std::move(text));
        return;
    }
    const size_t used = text.key.size() + text.language.size() + text.translatedKey.size();
    if (used > Room()) return;
    std::string inflated;
    if (!Inflate(at, static_cast<size_t>(end - at), Room() - used, inflated)) return;
    const size_t nul = inflated.find('\0');
    if (nul != std::string::npos) inflated.resize(nul);
    text.text = std::move(inflated);
    Keep(std::move(text));
}
