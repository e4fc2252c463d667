// Writing kept tags into a page libtiff has written: libtiff writes a tag only with the
// type and count it expects, and fractions through a float, so the tags go into the
// directory as read, byte for byte.

#include "image/codecs/LfTiffTags.h"

#include "image/CLfStream.h"

#include <tiffio.h>

#include <array>
#include <bit>
#include <cstring>
#include <map>

namespace {

constexpr size_t kEntryBytes = 12;
using Entry = std::array<uint8_t, kEntryBytes>;

class ClassicFile {
public:
    explicit ClassicFile(CLfStream& file) : m_file(file) {}

    bool ReadHeader(uint32_t& firstDirectory)
    {
        uint8_t head[8];
        if (!ReadAt(0, head, sizeof head))
            return false;
        if (head[0] == 'M' && head[1] == 'M')
            m_bigEndian = true;
        else if (!(head[0] == 'I' && head[1] == 'I'))
            return false;
        if (Get(head + 2, 2) != 42)
            return false;  // only classic files are written
        firstDirectory = uint32_t(Get(head + 4, 4));
        return true;
    }

    bool ReadAt(uint64_t at, uint8_t* into, size_t bytes)
    {
        return m_file.Seek(int64_t(at), CLfStream::kSeekSet) && m_file.Read(into, 1, bytes) == bytes;
    }

    uint64_t Get(const uint8_t* p, unsigned bytes) const
    {
        uint64_t v = 0;
        for (unsigned i = 0; i < bytes; ++i)
            v = (v << 8) | p[m_bigEndian ? i : bytes - 1 - i];
        return v;
    }

    void Put(uint8_t* p, uint64_t v, unsigned bytes) const
    {
        for (unsigned i = 0; i < bytes; ++i)
            p[m_bigEndian ? bytes - 1 - i : i] = uint8_t(v >> (8 * i));
    }

    // The values in the file's byte order: each piece (a fraction's two numbers apart)
    // turned when this machine's order differs.
    std::vector<uint8_t> InFileOrder(const LfTiffTags::Tag& tag) const
    {
        std::vector<uint8_t> bytes = tag.values;
        if (m_bigEndian != (std::endian::native == std::endian::big))
            LfTiffTags::SwapOrder(tag.type, bytes);
        return bytes;
    }

    // Appends bytes at the end, starting on a word boundary as values must; the offset
    // written at, or 0 when the file cannot take them.
    uint32_t Append(const std::vector<uint8_t>& bytes)
    {
        if (!m_file.Seek(0, CLfStream::kSeekEnd))
            return 0;
        int64_t at = m_file.Tell();
        if (at < 0)
            return 0;
        if (at % 2 != 0) {
            const uint8_t pad = 0;
            if (m_file.Write(&pad, 1, 1) != 1)
                return 0;
            ++at;
        }
        if (uint64_t(at) + bytes.size() > UINT32_MAX || m_file.Write(bytes.data(), 1, bytes.size()) != bytes.size())
            return 0;
        return uint32_t(at);
    }

    bool WriteAt(uint64_t at, const uint8_t* bytes, size_t size)
    {
        return m_file.Seek(int64_t(at), CLfStream::kSeekSet) && m_file.Write(bytes, 1, size) == size;
    }

private:
    CLfStream& m_file;
    bool m_bigEndian = false;
};

}  // namespace

bool LfTiffTags::AppendTo(CLfStream& file, const std::vector<const Tag*>& tags)
{
    if (tags.empty())
        return true;
    ClassicFile classic(file);
    uint32_t directory = 0;
    uint8_t head[2];
    if (!classic.ReadHeader(directory) || !classic.ReadAt(directory, head, 2))
        return false;
    const auto count = size_t(classic.Get(head, 2));
    std::vector<uint8_t> table(count * kEntryBytes + 4);
    if (!classic.ReadAt(uint64_t(directory) + 2, table.data(), table.size()))
        return false;

    std::map<uint16_t, Entry> entries;
    for (size_t i = 0; i < count; ++i) {
        Entry e;
        std::memcpy(e.data(), table.data() + i * kEntryBytes, kEntryBytes);
        entries[uint16_t(classic.Get(e.data(), 2))] = e;
    }
    for (const Tag* t : tags) {
        if (!Writable(*t) || t->tag > 0xFFFF || entries.contains(uint16_t(t->tag)))
            return false;
        Entry e{};
        classic.Put(e.data(), t->tag, 2);
        classic.Put(e.data() + 2, uint64_t(t->type), 2);
        classic.Put(e.data() + 4, t->count, 4);
        const std::vector<uint8_t> values = classic.InFileOrder(*t);
        if (values.size() <= 4) {
            std::memcpy(e.data() + 8, values.data(), values.size());
        } else {
            const uint32_t at = classic.Append(values);
            if (at == 0)
                return false;
            classic.Put(e.data() + 8, at, 4);
        }
        entries[uint16_t(t->tag)] = e;
    }

    if (entries.size() > 0xFFFF)
        return false;
    // The directory anew, in tag order, linked to what the old one linked to.
    std::vector<uint8_t> rewritten(2 + entries.size() * kEntryBytes + 4);
    classic.Put(rewritten.data(), entries.size(), 2);
    size_t at = 2;
    for (const auto& [tag, e] : entries) {
        std::memcpy(rewritten.data() + at, e.data(), kEntryBytes);
        at += kEntryBytes;
    }
    std::memcpy(rewritten.data() + at, table.data() + count * kEntryBytes, 4);
    const uint32_t moved = classic.Append(rewritten);
    uint8_t pointer[4];
    classic.Put(pointer, moved, 4);
    return moved != 0 && classic.WriteAt(4, pointer, sizeof pointer);
}
