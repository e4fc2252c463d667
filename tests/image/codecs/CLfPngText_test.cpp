// PNG text chunks held as the file stored them: what is kept of each kind, what is
// mended or dropped, and what reading a compressed text may cost.

#include "image/codecs/CLfPngText.h"
#include "image/codecs/CLfPngTextReader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Deflate(const std::string& text)
{
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    Bytes out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 9);
    out.resize(size);
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Str(const std::string& s, bool nul = true)
{
    Bytes out(s.begin(), s.end());
    if (nul) out.push_back(0);
    return out;
}

Bytes ZText(const std::string& key, const std::string& text) { return Cat({Str(key), {0}, Deflate(text)}); }

std::optional<CLfPngText> Text(const char* type, const Bytes& data)
{
    return CLfPngText::FromChunk(reinterpret_cast<const uint8_t*>(type), data.data(), data.size(), false);
}

}  // namespace

// Each kind is held byte for byte as the file stored it, and reads back as its text.
TEST(CLfPngText, EachKindIsHeldAsStored)
{
    const struct {
        const char* type;
        Bytes data;
        const char* key;
        bool compressed;
        const char* value;
    } cases[] = {
        {"tEXt", Cat({Str("Author"), Str("Ana", false)}), "Author", false, "Ana"},
        {"zTXt", ZText("Comment", "packed words"), "Comment", true, "packed words"},
        {"iTXt", Cat({Str("Title"), {0, 0}, Str("pt"), Str("Titulo"), Str("plain", false)}), "Title", false, "plain"},
        {"iTXt", Cat({Str("Description"), {1, 0}, Str("en"), Str(""), Deflate("inflated utf-8")}), "Description", true,
         "inflated utf-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::optional<CLfPngText> text = Text(c.type, c.data);
        ASSERT_TRUE(text);
        EXPECT_STREQ(text->Type(), c.type);
        EXPECT_EQ(text->Key(), c.key);
        EXPECT_EQ(text->Compressed(), c.compressed);
        EXPECT_EQ(text->Data(), c.data);
        EXPECT_EQ(text->Value(), c.value);
        EXPECT_EQ(text->Kind(), lfimg::kSideText);
    }
}

// A chunk that cannot be written back as a text is dropped; one whose keyword PNG does
// not allow has it mended; a damaged stream is held as stored and reads as nothing.
TEST(CLfPngText, MalformedTextsAreMendedOrDropped)
{
    const Bytes packed = Deflate("words");
    Bytes truncated = packed;
    truncated.resize(truncated.size() - 6);  // the stream ends before its end
    const struct {
        const char* name;
        const char* type;
        Bytes data;
        bool kept;
        const char* key;
        std::optional<std::string> value;
    } cases[] = {
        {"no keyword", "zTXt", Cat({Str(""), {0}, packed}), true, "Comment", "words"},
        {"keyword over 79", "zTXt", Cat({Str(std::string(80, 'k')), {0}, packed}), true, "", "words"},
        {"stream cut short", "zTXt", Cat({Str("Comment"), {0}, truncated}), true, "Comment", std::nullopt},
        {"no stream", "zTXt", Cat({Str("Comment"), {0}, Str("not zlib", false)}), true, "Comment", std::nullopt},
        {"unknown method", "zTXt", Cat({Str("Comment"), {8}, packed}), false, "", ""},
        {"no method", "zTXt", Str("Comment"), false, "", ""},
        {"no keyword end", "zTXt", Str("Comment", false), false, "", ""},
        {"flag 2", "iTXt", Cat({Str("Title"), {2, 0}, Str(""), Str(""), Str("x", false)}), false, "", ""},
        {"iTXt unknown method", "iTXt", Cat({Str("Title"), {1, 3}, Str(""), Str(""), packed}), false, "", ""},
        {"cut in its header", "iTXt", Cat({Str("Title"), {1}}), false, "", ""},
        {"not a text", "sPLT", Cat({Str("Comment"), Str("x", false)}), false, "", ""},
        {"text past its NUL", "tEXt", Cat({Str("Author"), Str("Ana"), Str("hidden", false)}), true, "Author", "Ana"},
        {"empty", "tEXt", {}, true, "Comment", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CLfPngText> text = Text(c.type, c.data);
        ASSERT_EQ(text.has_value(), c.kept);
        if (!text) continue;
        if (*c.key) {
            EXPECT_EQ(text->Key(), c.key);
        }
        EXPECT_EQ(text->Value(), c.value);
        // What is held is again a text chunk, read as the same.
        const std::optional<CLfPngText> again = Text(c.type, text->Data());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Data(), text->Data());
    }
    EXPECT_EQ(Text("zTXt", Cat({Str(std::string(80, 'k')), {0}, packed}))->Key(), std::string(79, 'k'));
}

// Reading a compressed text costs no more than the limit asked for, however much its
// stream would inflate to; one that just fits is read whole.
TEST(CLfPngText, AValueIsInflatedOnlyWithinItsLimit)
{
    const std::optional<CLfPngText> bomb = Text("zTXt", ZText("Comment", std::string(size_t{40} << 20, 'A')));
    ASSERT_TRUE(bomb);
    EXPECT_LT(bomb->Data().size(), 60000u);
    EXPECT_FALSE(bomb->Value()) << "past the bound on any one text";
    const std::optional<CLfPngText> text = Text("zTXt", ZText("Comment", std::string(1000, 'b')));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Value(1000), std::string(1000, 'b'));
    EXPECT_FALSE(text->Value(999));
    EXPECT_EQ(Text("zTXt", ZText("Comment", std::string("one\0two", 7)))->Value(), "one");
}

// A new text keeps the chunk's kind, keyword and language, compressed again when it was.
TEST(CLfPngText, SetValueKeepsTheChunksForm)
{
    for (const char* type : {"tEXt", "zTXt", "iTXt"}) {
        SCOPED_TRACE(type);
        const Bytes data = std::string(type) == "tEXt"   ? Cat({Str("Key"), Str("old", false)})
                           : std::string(type) == "zTXt" ? ZText("Key", "old")
                                                         : Cat({Str("Key"), {1, 0}, Str("pt"), Str("Chave"), Deflate("old")});
        std::optional<CLfPngText> text = Text(type, data);
        ASSERT_TRUE(text);
        ASSERT_TRUE(text->SetValue(std::string("new text\0cut", 12)));
        EXPECT_EQ(text->Value(), "new text");
        const std::optional<CLfPngText> again = Text(type, text->Data());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->Key(), "Key");
        EXPECT_EQ(again->Compressed(), text->Compressed());
        EXPECT_EQ(again->Value(), "new text");
    }
}

TEST(CLfPngText, KeywordsNameTheKindOfSideData)
{
    const std::pair<const char*, lfimg::SideDataSet> cases[] = {
        {"XML:com.adobe.xmp", lfimg::kSideXmp},      {"Raw profile type exif", lfimg::kSideExif},
        {"Raw profile type APP1", lfimg::kSideExif}, {"exif:GPSLatitude", lfimg::kSideExif},
        {"Raw profile type iptc", lfimg::kSideIptc}, {"Raw profile type 8bim", lfimg::kSideIptc},
        {"Raw profile type icc", lfimg::kSideIcc},   {"Raw profile type icm", lfimg::kSideIcc},
        {"Author", lfimg::kSideText},                {"XML:com.adobe.xmp ", lfimg::kSideText},
    };
    for (const auto& [key, kind] : cases) EXPECT_EQ(CLfPngText::KindOf(key), kind) << key;
    // The kind is the keyword's as the file has it, also when the keyword is mended.
    const std::optional<CLfPngText> mended = Text("tEXt", Cat({Str("XML:com.adobe.xmp "), Str("x", false)}));
    ASSERT_TRUE(mended);
    EXPECT_EQ(mended->Key(), "XML:com.adobe.xmp");
    EXPECT_EQ(mended->Kind(), lfimg::kSideText);
}

// The reader keeps texts up to its count, past which it drops them, and hands them over.
TEST(CLfPngTextReader, TextsAreKeptUpToTheirCount)
{
    CLfPngTextReader reader;
    const Bytes text = Cat({Str("k"), Str("v", false)});
    for (size_t i = 0; i < CLfPngTextReader::kMaxTexts + 10; ++i)
        reader.Take(reinterpret_cast<const uint8_t*>("tEXt"), text.data(), text.size(), i % 2 == 1);
    reader.Take(reinterpret_cast<const uint8_t*>("zTXt"), text.data(), text.size(), false);  // dropped: malformed
    ASSERT_EQ(reader.Texts().size(), CLfPngTextReader::kMaxTexts);
    EXPECT_TRUE(reader.Texts()[1].AfterImage());
    EXPECT_EQ(reader.ReleaseTexts().size(), CLfPngTextReader::kMaxTexts);
    EXPECT_TRUE(reader.Texts().empty());
}
