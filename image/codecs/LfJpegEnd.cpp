#include "image/codecs/LfJpegEnd.h"

#include "image/CLfStream.h"

#include <cstring>
#include <vector>

namespace lfjpeg {

namespace {

constexpr int kStartOfImage = 0xD8;
constexpr int kEndOfImage = 0xD9;
constexpr int kStartOfScan = 0xDA;

// Reads the stream through a buffer: a file's coded data is scanned byte by
// byte.
class Reader {
public:
    explicit Reader(CLfStream* stream) : m_stream(stream), m_buffer(size_t(64) << 10) { m_bufferAt = stream->Tell(); }

    // The next byte, or -1 at the stream's end.
    int Get()
    {
        if (m_used == m_filled && !Fill())
            return -1;
        return m_buffer[m_used++];
    }

    bool Skip(uint64_t bytes)
    {
        const size_t inBuffer = m_filled - m_used;
        if (bytes <= inBuffer) {
            m_used += size_t(bytes);
            return true;
        }
        const int64_t target = Position() + int64_t(bytes);
        const int64_t size = m_stream->Size();
        if (size >= 0 && target > size)
            return false;
        if (!m_stream->Seek(target, CLfStream::kSeekSet))
            return false;
        m_bufferAt = target;
        m_used = m_filled = 0;
        return true;
    }

    // Skips to the next 0xFF byte of the coded data and past it; false at the
    // stream's end.
    bool SkipToMarkerByte()
    {
        for (;;) {
            if (m_used == m_filled && !Fill())
                return false;
            const void* found = std::memchr(&m_buffer[m_used], 0xFF, m_filled - m_used);
            if (found) {
                m_used = size_t(static_cast<const uint8_t*>(found) - m_buffer.data()) + 1;
                return true;
            }
            m_used = m_filled;
        }
    }

    int64_t Position() const { return m_bufferAt + int64_t(m_used); }

private:
    bool Fill()
    {
        m_bufferAt += int64_t(m_filled);
        m_used = 0;
        m_filled = m_stream->Read(m_buffer.data(), 1, m_buffer.size());
        return m_filled > 0;
    }

    CLfStream* m_stream;
    std::vector<uint8_t> m_buffer;
    int64_t m_bufferAt = 0;  // the stream position of the buffer's first byte
    size_t m_used = 0;
    size_t m_filled = 0;
};

std::optional<int64_t> Walk(Reader& in)
{
    if (in.Get() != 0xFF || in.Get() != kStartOfImage)
        return std::nullopt;
    bool inScan = false;
    for (;;) {
        // In coded data 0xFF 0x00 is a data byte and a restart marker goes on with the
        // scan; any other marker ends it. Outside, a marker comes next.
        if (inScan ? !in.SkipToMarkerByte() : in.Get() != 0xFF)
            return std::nullopt;
        int marker = in.Get();
        while (marker == 0xFF)
            marker = in.Get();
        if (marker < 0)
            return std::nullopt;
        if (inScan && (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7)))
            continue;
        if (marker == kEndOfImage)
            return in.Position();
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            inScan = false;
            continue;
        }
        const int hi = in.Get();
        const int lo = in.Get();
        if (hi < 0 || lo < 0 || (hi << 8 | lo) < 2 || !in.Skip(uint64_t(hi << 8 | lo) - 2))
            return std::nullopt;
        // Coded data follows a scan header; any other segment is followed by a
        // marker.
        inScan = marker == kStartOfScan;
    }
}

}  // namespace

std::optional<int64_t> FindEnd(CLfStream* stream)
{
    if (!stream)
        return std::nullopt;
    const int64_t start = stream->Tell();
    if (start < 0)
        return std::nullopt;
    std::optional<int64_t> end;
    {
        Reader in(stream);
        end = Walk(in);
    }
    stream->Seek(start, CLfStream::kSeekSet);
    return end;
}

}  // namespace lfjpeg
