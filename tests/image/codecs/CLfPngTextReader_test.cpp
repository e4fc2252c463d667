// PNG text chunks: what is kept of each kind, what is dropped, and how much inflating
// a file of oversized compressed texts costs.

#include "image/codecs/CLfPngTextReader.h"

#include <gtest/gtest.h>
#include <png.h>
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

void Take(CLfPngTextReader& reader, const char* type, const Bytes& data)
{
    reader.Take(reinterpret_cast<const uint8_t*>(type), data.data(), data.size());
}

}  // namespace

TEST(CLfPngTextReader, EachKindIsKeptAsWritten)
{
    CLfPngTextReader reader;
    Take(reader, "tEXt", Cat({Str("Author"), Str("Ana", false)}));
    Take(reader, "zTXt", ZText("Comment", "packed words"));
    Take(reader, "iTXt", Cat({Str("Title"), {0, 0}, Str("pt"), Str("Titulo"), Str("plain", false)}));
    Take(reader, "iTXt", Cat({Str("Description"), {1, 0}, Str(""), Str(""), Deflate("inflated utf-8")}));
    const auto& texts = reader.Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].compression, PNG_TEXT_COMPRESSION_NONE);
    EXPECT_EQ(texts[0].key + "=" + texts[0].text, "Author=Ana");
    EXPECT_EQ(texts[1].compression, PNG_TEXT_COMPRESSION_zTXt);
    EXPECT_EQ(texts[1].key + "=" + texts[1].text, "Comment=packed words");
    EXPECT_EQ(texts[2].compression, PNG_ITXT_COMPRESSION_NONE);
    EXPECT_EQ(texts[2].text, "plain");
    EXPECT_EQ(texts[2].language, "pt");
    EXPECT_EQ(texts[2].translatedKey, "Titulo");
    EXPECT_EQ(texts[3].compression, PNG_ITXT_COMPRESSION_zTXt);
    EXPECT_EQ(texts[3].text, "inflated utf-8");
    EXPECT_EQ(reader.InflatedBytes(), std::string("packed words").size() + std::string("inflated utf-8").size());
}

TEST(CLfPngTextReader, MalformedTextsAreDropped)
{
    const Bytes packed = Deflate("words");
    Bytes truncated = packed;
    truncated.resize(truncated.size() - 6);  // the stream ends before its end
    const struct {
        const char* type;
        Bytes data;
    } cases[] = {
        {"zTXt", Cat({Str(""), {0}, packed})},                        // no keyword
        {"zTXt", Cat({Str(std::string(80, 'k')), {0}, packed})},      // keyword over 79
        {"zTXt", Cat({Str("Comment"), {8}, packed})},                 // unknown method
        {"zTXt", Cat({Str("Comment"), {0}, truncated})},              // stream cut short
        {"zTXt", Cat({Str("Comment"), {0}, Str("not zlib", false)})},  // no stream
        {"zTXt", Str("Comment")},                                     // no method
        {"iTXt", Cat({Str("Title"), {2, 0}, Str(""), Str(""), Str("x", false)})},  // flag 2
        {"iTXt", Cat({Str("Title"), {1, 3}, Str(""), Str(""), packed})},           // unknown method
        {"iTXt", Cat({Str("Title"), {1}})},                                         // cut in its header
        {"iTXt", Cat({Str("Title"), {1, 0}, Str(""), Str(""), truncated})},
        {"sPLT", Cat({Str("Comment"), Str("x", false)})},  // not a text
    };
    for (const auto& c : cases) {
        CLfPngTextReader reader;
        Take(reader, c.type, c.data);
        EXPECT_TRUE(reader.Texts().empty()) << c.type << " case " << (&c - cases);
    }
}

// The cost a file of compressed texts can buy: 20 texts of 7.5 MiB each, then small
// ones. The picture keeps at most 1 MiB of texts, so no more than twice that is
// inflated, and the small texts after the large ones are still kept.
TEST(CLfPngTextReader, OversizedTextsAreInflatedOnlyAsFarAsTheyCouldBeKept)
{
    const Bytes bomb = ZText("Comment", std::string(size_t{15} << 19, 'A'));
    ASSERT_LT(bomb.size(), 10000u);
    CLfPngTextReader reader;
    for (int i = 0; i < 20; ++i) Take(reader, "zTXt", bomb);
    Take(reader, "tEXt", Cat({Str("Author"), Str("Ana", false)}));
    Take(reader, "zTXt", ZText("Software", "small"));
    EXPECT_LE(reader.InflatedBytes(), CLfPngTextReader::kInflateAllowance);
    ASSERT_EQ(reader.Texts().size(), 1u) << "the allowance is spent before the small compressed text";
    EXPECT_EQ(reader.Texts()[0].text, "Ana");

    // One oversized text leaves room to inflate the ones after it.
    CLfPngTextReader one;
    Take(one, "zTXt", bomb);
    Take(one, "zTXt", ZText("Software", "small"));
    Take(one, "iTXt", Cat({Str("Title"), {1, 0}, Str(""), Str(""), Deflate(std::string(1000, 'b'))}));
    ASSERT_EQ(one.Texts().size(), 2u);
    EXPECT_EQ(one.Texts()[0].text, "small");
    EXPECT_EQ(one.Texts()[1].text.size(), 1000u);
    EXPECT_LE(one.InflatedBytes(), LfPngMetadata::kMaxTextBytes + 1 + 5 + 1000);
}

TEST(CLfPngTextReader, TextsAreKeptWithinTheirCountAndBytes)
{
    CLfPngTextReader reader;
    // A compressed text that just fits is kept; the next, one byte more, is not.
    const std::string key = "Comment";
    const std::string fits(LfPngMetadata::kMaxTextBytes - key.size(), 'x');
    Take(reader, "zTXt", ZText(key, fits + "y"));
    EXPECT_TRUE(reader.Texts().empty());
    Take(reader, "zTXt", ZText(key, fits));
    ASSERT_EQ(reader.Texts().size(), 1u);
    EXPECT_EQ(reader.Texts()[0].text, fits);
    Take(reader, "tEXt", Cat({Str("A"), Str("b", false)}));
    EXPECT_EQ(reader.Texts().size(), 1u) << "no room is left";

    CLfPngTextReader many;
    for (size_t i = 0; i < LfPngMetadata::kMaxTexts + 10; ++i) Take(many, "zTXt", ZText("k" + std::to_string(i), "v"));
    EXPECT_EQ(many.Texts().size(), LfPngMetadata::kMaxTexts);
    EXPECT_EQ(many.InflatedBytes(), LfPngMetadata::kMaxTexts) << "texts past the count are not inflated";
    EXPECT_EQ(many.ReleaseTexts().size(), LfPngMetadata::kMaxTexts);
    EXPECT_TRUE(many.Texts().empty());
}

// Texts end at their first NUL, as they always did.
TEST(CLfPngTextReader, TextsEndAtTheirFirstNul)
{
    CLfPngTextReader reader;
    Take(reader, "tEXt", Cat({Str("Author"), Str("Ana"), Str("hidden", false)}));
    Take(reader, "zTXt", ZText("Comment", std::string("one\0two", 7)));
    Take(reader, "tEXt", Str("", true));  // an empty keyword with no text is kept as it was
    ASSERT_EQ(reader.Texts().size(), 3u);
    EXPECT_EQ(reader.Texts()[0].text, "Ana");
    EXPECT_EQ(reader.Texts()[1].text, "one");
    EXPECT_EQ(reader.Texts()[2].key, "");
}
