#pragma once
// One text chunk of a PNG (tEXt, zTXt or iTXt) as the file stored it: a compressed text
// stays compressed, so what a picture holds of its texts is bounded by the file's own
// size, and a save writes each one back without inflating it. Its text is inflated only
// when asked for, and never past a bound.

#include "image/LfSideData.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CLfPngText {
public:
    // The most one compressed text is inflated to when its text is asked for.
    static constexpr size_t kMaxInflated = size_t{16} << 20;
    // The keyword of the text that holds an XMP packet.
    static constexpr std::string_view kXmpKeyword = "XML:com.adobe.xmp";

    // Whether a chunk of this four-letter type is a text chunk.
    static bool IsTextChunk(const uint8_t* type);
    // The kind of side data a text holds by its keyword as the file has it: the XMP
    // packet, the raw profiles and camera fields other programs keep in texts, or a
    // plain text field.
    static lfimg::SideDataSet KindOf(std::string_view keyword);

    // The text of a chunk's data; nothing when it cannot be written back as a text (no
    // keyword end before a compressed text, a compression method or flag PNG does not
    // define). A keyword PNG does not allow is mended as libpng would mend it ("Comment"
    // when nothing is left), and an uncompressed text ends at its first NUL. May throw
    // std::bad_alloc.
    static std::optional<CLfPngText> FromChunk(const uint8_t* type, const uint8_t* data, size_t size,
                                               bool afterImage);

    // "tEXt", "zTXt" or "iTXt".
    const char* Type() const { return m_type; }
    const std::string& Key() const { return m_key; }
    // The kind by the keyword the file gave, before any mending.
    lfimg::SideDataSet Kind() const { return m_kind; }
    bool Compressed() const { return m_compressed; }
    // Whether it followed the image data.
    bool AfterImage() const { return m_afterImage; }
    // The chunk's data as it is written.
    const std::vector<uint8_t>& Data() const { return m_data; }

    // The text, inflated when it is stored compressed; nothing when it inflates to more
    // than limit bytes or its stream is damaged. An inflated text ends at its first NUL.
    std::optional<std::string> Value(size_t limit = kMaxInflated) const;
    // Holds value instead, compressed again when the text was; false (unchanged) when it
    // cannot be compressed.
    bool SetValue(const std::string& value);

private:
    char m_type[5] = {};
    std::string m_key;
    lfimg::SideDataSet m_kind = lfimg::kSideText;
    std::vector<uint8_t> m_data;
    size_t m_textAt = 0;  // where the text, or its compressed stream, begins in m_data
    bool m_compressed = false;
    bool m_afterImage = false;
};
