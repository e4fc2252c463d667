/*
 * Parses a PNG text chunk's data into a keyword, its kind and a rebuilt chunk body, and reads or
 * replaces its text. FromChunk mends the keyword, writes it into m_data with the header bytes its
 * type needs, and records in m_textAt where the text begins. Value and SetValue touch only the
 * bytes from m_textAt on, inflating or deflating with zlib when the chunk is compressed, so the
 * header part stays as FromChunk built it.
 */
#include "image/codecs/CLfPngText.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// The bytes from from to the first NUL or to end; from moves past that NUL.
std::string_view TakeString(const uint8_t*& from, const uint8_t* end)
{
    // With no NUL the whole rest is the string and from lands on end, so any later call yields an
    // empty view.
    const uint8_t* stop = std::find(from, end, uint8_t{0});
    const std::string_view out(reinterpret_cast<const char*>(from), static_cast<size_t>(stop - from));
    from = stop == end ? end : stop + 1;
    return out;
}

// A keyword libpng writes and readers accept: 1-79 printable Latin-1 characters with
// single spaces between words.
std::string WritableKeyword(std::string_view key)
{
    std::string out;
    bool space = false;
    for (const char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        // The cap is checked before each character, so the keyword stops at 79 bytes; a space left
        // last there is trimmed below.
        if (out.size() == 79) break;
        if ((c > 32 && c <= 126) || c >= 161) {
            out += ch;
            space = false;
        } else if (!space && !out.empty()) {
            out += ' ';
            space = true;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out.empty() ? "Comment" : out;
}

void Append(std::vector<uint8_t>& to, std::string_view bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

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

bool CLfPngText::IsTextChunk(const uint8_t* type)
{
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 ||
           std::memcmp(type, "iTXt", 4) == 0;
}

lfimg::SideDataSet CLfPngText::KindOf(std::string_view key)
{
    if (key == kXmpKeyword) return lfimg::kSideXmp;
    if (key == "Raw profile type exif" || key == "Raw profile type APP1" || key.starts_with("exif:"))
        return lfimg::kSideExif;
    if (key == "Raw profile type iptc" || key == "Raw profile type 8bim") return lfimg::kSideIptc;
    if (key == "Raw profile type icc" || key == "Raw profile type icm") return lfimg::kSideIcc;
    return lfimg::kSideText;
}

std::optional<CLfPngText> CLfPngText::FromChunk(const uint8_t* type, const uint8_t* data, size_t size,
                                                bool afterImage)
{
    if (!type || !IsTextChunk(type) || (!data && size > 0)) return std::nullopt;
    const uint8_t* at = data;
    const uint8_t* end = data + size;
    CLfPngText text;
    std::memcpy(text.m_type, type, 4);
    text.m_afterImage = afterImage;
    // Checked before TakeString, because a keyword with no NUL swallows the whole chunk and leaves
    // no header bytes for zTXt or iTXt.
    const bool keyEnds = std::find(at, end, uint8_t{0}) != end;
    const std::string_view key = TakeString(at, end);
    // The kind comes from the keyword as stored, so mending that changes the keyword does not
    // change the kind.
    text.m_kind = KindOf(key);
    text.m_key = WritableKeyword(key);
    std::vector<uint8_t>& out = text.m_data;
    Append(out, text.m_key);
    out.push_back(0);

    if (std::memcmp(type, "zTXt", 4) == 0) {
        // zTXt has one method byte after the keyword, copied as 0.
        if (!keyEnds || at == end || *at != 0) return std::nullopt;  // method 0 (deflate) only
        ++at;
        out.push_back(0);
        text.m_compressed = true;
    } else if (std::memcmp(type, "iTXt", 4) == 0) {
        // iTXt needs a flag of 0 or 1 and a method byte of 0 when the flag is set; language and
        // translated keyword are copied, each given its NUL back even when the chunk ended without
        // one.
        if (!keyEnds || end - at < 2 || at[0] > 1 || (at[0] == 1 && at[1] != 0)) return std::nullopt;
        text.m_compressed = at[0] == 1;
        at += 2;
        out.push_back(text.m_compressed ? 1 : 0);
        out.push_back(0);
        Append(out, TakeString(at, end));  // language
        out.push_back(0);
        Append(out, TakeString(at, end));  // translated keyword
        out.push_back(0);
    }
    // For a zTXt keyed "Title" this is 5 + 1 + 1 = 7.
    text.m_textAt = out.size();
    // A compressed stream is kept whole, NULs included; an uncompressed text is cut at its first
    // NUL.
    if (text.m_compressed)
        out.insert(out.end(), at, end);
    else
        Append(out, TakeString(at, end));
    return text;
}

std::optional<std::string> CLfPngText::Value(size_t limit) const
{
    const uint8_t* text = m_data.data() + m_textAt;
    const size_t size = m_data.size() - m_textAt;
    if (!m_compressed) return std::string(reinterpret_cast<const char*>(text), size);

    InflateStream stream;
    if (inflateInit(&stream.z) != Z_OK) return std::nullopt;
    stream.open = true;
    stream.z.next_in = const_cast<Bytef*>(text);
    std::string out;
    uint8_t buffer[16384];
    size_t remainingIn = size;
    int ret = Z_OK;
    while (ret == Z_OK) {
        // avail_in is a uInt, so input is fed at most 1 GiB at a time, and remainingIn drops by
        // what inflate consumed.
        const uInt chunkIn = static_cast<uInt>(std::min<size_t>(remainingIn, 1u << 30));
        stream.z.avail_in = chunkIn;
        stream.z.next_out = buffer;
        stream.z.avail_out = sizeof buffer;
        ret = inflate(&stream.z, Z_NO_FLUSH);
        remainingIn -= chunkIn - stream.z.avail_in;
        const size_t got = sizeof buffer - stream.z.avail_out;
        // One byte past the limit tells a text that does not fit from one that just does.
        if (out.size() + got > limit) return std::nullopt;
        out.append(reinterpret_cast<const char*>(buffer), got);
        if (ret == Z_BUF_ERROR && got == 0) break;  // the input ran out before the stream's end
    }
    // An error code, or input that stopped before the stream's end, yields nothing.
    if (ret != Z_STREAM_END) return std::nullopt;
    // Bytes after an inflated NUL are dropped, as they are for an uncompressed text.
    if (const size_t nul = out.find('\0'); nul != std::string::npos) out.resize(nul);
    return out;
}

bool CLfPngText::SetValue(const std::string& value)
{
    // Works on a copy holding the header bytes up to m_textAt, so a failed compression leaves
    // m_data as it was.
    std::vector<uint8_t> data(m_data.begin(), m_data.begin() + static_cast<long>(m_textAt));
    // find gives npos when value has no NUL, so the min keeps the whole string.
    const std::string_view text(value.data(), std::min(value.find('\0'), value.size()));
    if (!m_compressed) {
        Append(data, text);
    } else {
        // compressBound is the most compress2 can write; packed then holds the size it actually
        // wrote.
        uLongf packed = compressBound(static_cast<uLong>(text.size()));
        data.resize(m_textAt + packed);
        if (compress2(data.data() + m_textAt, &packed, reinterpret_cast<const Bytef*>(text.data()),
                      static_cast<uLong>(text.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
            return false;
        data.resize(m_textAt + packed);
    }
    m_data = std::move(data);
    return true;
}
