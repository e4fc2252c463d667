/*
 * Tests the markup tokenizer, the font-attribute parser, link unquoting and the layout that turns
 * markup into positioned text pieces and link areas. Every layout runs through the Layout helper,
 * which pairs fixed defaults (a 12-pixel face) with a measurer that makes each character 10 pixels
 * wide, so every expected position is plain arithmetic. TokenizeHtml is checked through Kinds,
 * which renders each token as a short code. ParseFontAttributes is checked field by field. The
 * layout tests then check wrapping, styles, clamped font heights, line heights, clipping at the
 * bottom and link hit areas.
 */
#include "controls/model/HtmlLayout.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Every character is 10 pixels wide; a line is as high as the font.
class FixedMeasurer : public HtmlTextMeasurer {
public:
    SIZE Measure(std::string_view text, const HtmlFontDesc& font) override
    {
        // A string of n characters measures n * 10 by the font's height, so "aaaa bbbb" is 90 x 12
        // under the defaults.
        return SIZE{static_cast<int32_t>(text.size() * 10), font.height};
    }
};

HtmlLayoutDefaults Defaults()
{
    HtmlLayoutDefaults defaults;
    defaults.font.face = "Sans";
    defaults.font.height = 12;
    defaults.color = RGB(1, 2, 3);
    defaults.background = RGB(200, 200, 200);
    return defaults;
}

// The client area defaults to 300 x 200. A test passes a larger height when tall fonts must still
// fit, and a smaller one to check clipping.
HtmlLayoutResult Layout(std::string_view markup, int width = 300, int height = 200)
{
    FixedMeasurer measurer;
    return LayoutHtml(markup, Defaults(), width, height, measurer);
}

std::vector<std::string> Texts(const HtmlLayoutResult& result)
{
    std::vector<std::string> texts;
    for (const auto& piece : result.pieces)
        texts.push_back(piece.text);
    return texts;
}

// Each token becomes a short code followed by one space, so every expected string in the tokenizer
// table ends in a blank. Text, font and link tokens show their carried text in brackets.
std::string Kinds(const std::vector<HtmlToken>& tokens)
{
    std::string out;
    for (const HtmlToken& token : tokens) {
        switch (token.kind) {
        case HtmlTokenKind::Text: out += "T(" + token.text + ")"; break;
        case HtmlTokenKind::BoldOn: out += "B"; break;
        case HtmlTokenKind::BoldOff: out += "/B"; break;
        case HtmlTokenKind::ItalicOn: out += "I"; break;
        case HtmlTokenKind::ItalicOff: out += "/I"; break;
        case HtmlTokenKind::UnderlineOn: out += "U"; break;
        case HtmlTokenKind::UnderlineOff: out += "/U"; break;
        case HtmlTokenKind::StrikeOn: out += "S"; break;
        case HtmlTokenKind::StrikeOff: out += "/S"; break;
        case HtmlTokenKind::Font: out += "F(" + token.text + ")"; break;
        case HtmlTokenKind::FontEnd: out += "/F"; break;
        case HtmlTokenKind::Link: out += "A(" + token.text + ")"; break;
        case HtmlTokenKind::LinkEnd: out += "/A"; break;
        case HtmlTokenKind::Break: out += "BR"; break;
        }
        out += ' ';
    }
    return out;
}

// Tags are matched only in all lower or all upper case. A font token keeps its attribute text raw,
// leading blank included. A link token keeps the href value as written, quotes and all. Entities
// are not decoded, and a tag left open turns the rest of the input into one text token.
TEST(HtmlMarkup, Tokens)
{
    const struct {
        const char* markup;
        const char* tokens;
    } cases[] = {
        {"<b>x</b><B>y</B>", "B T(x) /B B T(y) /B "},
        {"<i><u><strike>z</strike></u></i>", "I U S T(z) /S /U /I "},
        {"<I><U><STRIKE>z</STRIKE></U></I>", "I U S T(z) /S /U /I "},
        {"<Font color=\"red\">a", "T(<) T(Font color=\"red\">a) "},  // mixed case is text
        {"<font color=\"red\">a</font><FONT size=\"1\">b</FONT>", "F( color=\"red\") T(a) /F F( size=\"1\") T(b) /F "},
        {"<a href=\"http://x/\">go</a>", "A(\"http://x/\") T(go) /A "},
        {"<A HREF=http://x>go</A>", "A(http://x) T(go) /A "},
        {"one<br>two<BR>", "T(one) BR T(two) BR "},
        {"a < b & c", "T(a ) T(<) T( b & c) "},
        {"&amp;", "T(&amp;) "},
        {"x<font color=\"red\"", "T(x<font color=\"red\") "},  // unclosed: the rest is text
        {"x<a href=\"http://y", "T(x<a href=\"http://y) "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Kinds(TokenizeHtml(c.markup)), c.tokens) << c.markup;
}

TEST(HtmlMarkup, FontAttributes)
{
    // Lowercase attributes are read; background and face stay unset when absent.
    auto a = ParseFontAttributes(" color=\"red\" size=\"2\"");
    EXPECT_EQ(a.color, RGB(255, 0, 0));
    EXPECT_EQ(a.sizeIncrease, 2);
    EXPECT_FALSE(a.background);
    EXPECT_FALSE(a.face);

    // Upper-case names are accepted too, and each size adds to the increase: 1 + 3 = 4.
    a = ParseFontAttributes(" BGCOLOR=\"0,0,255\" FACE=\"Serif\" SIZE=\"1\" size=\"3\"");
    EXPECT_EQ(a.background, RGB(0, 0, 255));
    EXPECT_EQ(a.face, "Serif");
    EXPECT_EQ(a.sizeIncrease, 4);  // sizes add up

    a = ParseFontAttributes(" weight=bold color=\"#00FF00\"");  // unknown attribute skipped
    EXPECT_EQ(a.color, RGB(0, 255, 0));

    // Parsing stops at the unquoted value, so the size read before it survives.
    a = ParseFontAttributes(" size=\"2\" color=red");  // no opening quote: the rest is ignored
    EXPECT_FALSE(a.color);
    EXPECT_EQ(a.sizeIncrease, 2);

    // A value is whatever stands between the next two quotes, even another attribute's.
    a = ParseFontAttributes(" color=red size=\"2\"");
    // The color's value swallows the quotes meant for size, so size is never read and stays 0,
    // while the color ends up set, to zero.
    EXPECT_EQ(a.color, 0u);
    EXPECT_EQ(a.sizeIncrease, 0);

    // A value that lacks its closing quote sets nothing, but earlier attributes keep their values.
    a = ParseFontAttributes(" size=\"2\" color=\"red");  // no closing quote: skipped
    EXPECT_EQ(a.sizeIncrease, 2);
    EXPECT_FALSE(a.color);

    a = ParseFontAttributes(" Color=\"red\" face=\"Mono\"");  // mixed case is no attribute
    EXPECT_FALSE(a.color);
    EXPECT_EQ(a.face, "Mono");

    a = ParseFontAttributes(" face=\"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\"");
    // A face longer than 31 characters is cut to its first 31.
    EXPECT_EQ(a.face, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");  // 31 characters
}

// Sizes come from the service's news text among others: however large, they add up
// without overflow, and the font stays between one pixel and the largest height.
TEST(HtmlMarkup, FontSizesAreClamped)
{
    const struct {
        const char* attributes;
        int increase;
    } cases[] = {
        {" size=\"2000000000\" size=\"2000000000\"", kMaxHtmlFontHeight},
        {" size=\"99999999999999999999\"", kMaxHtmlFontHeight},
        {" size=\"-2147483648\" size=\"-2147483648\"", -kMaxHtmlFontHeight},
        {" size=\"+7\" size=\" -2x\"", 5},  // a sign, blanks before, text after the digits
        {" size=\"x\"", 0},
    };
    // Two sizes of 2000000000 would overflow an int when summed; the sum stops at
    // kMaxHtmlFontHeight instead. " -2x" reads as -2, so +7 and -2 give 5.
    for (const auto& c : cases)
        EXPECT_EQ(ParseFontAttributes(c.attributes).sizeIncrease, c.increase) << c.attributes;
}

// The 12-pixel default height plus the summed increases is clamped only at the end. Thus -20 then
// +20 returns to 12 rather than sticking at 1. Likewise 900 + 900 - 900 gives 912 and never stops
// at the top limit.
TEST(HtmlLayout, FontHeightStaysWithinItsRange)
{
    const int largest = kMaxHtmlFontHeight;
    const struct {
        const char* markup;
        int height;
    } cases[] = {
        {"<font size=\"2000000000\" size=\"2000000000\">news</font>", largest},
        {"<font size=\"2000000000\"><font size=\"2000000000\"><font size=\"2000000000\">news", largest},
        {"<font size=\"-2000000000\"><font size=\"-2000000000\">news", 1},
        {"<font size=\"-20\">news", 1},
        {"<font size=\"3\"><font size=\"4\">news", 12 + 7},  // repeated sizes add up
        // ... as given, past the height's limits, whether in one tag or in several
        {"<font size=\"-20\"><font size=\"20\">news", 12},
        {"<font size=\"-20\" size=\"20\">news", 12},
        {"<font size=\"900\"><font size=\"900\"><font size=\"-900\">news", 912},
    };
    for (const auto& c : cases) {
        // A height of 5000 leaves room for a line of the largest font, so the single piece is
        // never clipped away.
        const auto result = Layout(c.markup, 300, 5000);
        ASSERT_EQ(Texts(result), std::vector<std::string>{"news"}) << c.markup;
        EXPECT_EQ(result.pieces[0].font.height, c.height) << c.markup;
    }
}

TEST(HtmlMarkup, LinkTargetsLoseTheirQuotes)
{
    // Only the surrounding quotes are removed; the space inside the target stays.
    EXPECT_EQ(UnquoteLinkTarget("\"http://example.org/a b\""), "http://example.org/a b");
    // Blanks around the target are trimmed and single quotes are stripped as well.
    EXPECT_EQ(UnquoteLinkTarget(" 'http://x' "), "http://x");
    EXPECT_EQ(UnquoteLinkTarget("http://x"), "http://x");
    EXPECT_EQ(UnquoteLinkTarget("\"; rm -rf ~\""), "; rm -rf ~");  // one argument, never a command line
    // A lone quote leaves an empty target.
    EXPECT_EQ(UnquoteLinkTarget("\""), "");
}

TEST(HtmlLayout, FiveWordsAndFourBreaksMakeFiveLines)
{
    // Each break starts a new line at x 0, one font height (12) lower: line i sits at y = 12 * i.
    const auto result = Layout("one<br>two<br>three<br>four<br>five");
    ASSERT_EQ(Texts(result), (std::vector<std::string>{"one", "two", "three", "four", "five"}));
    for (size_t i = 0; i < result.pieces.size(); ++i) {
        EXPECT_EQ(result.pieces[i].x, 0);
        EXPECT_EQ(result.pieces[i].y, static_cast<int>(i) * 12);
    }
}

TEST(HtmlLayout, WordWrap)
{
    // Available width 100 - 5: "aaaa bbbb" is 90 wide, adding " cccc" would reach 140.
    const auto result = Layout("aaaa bbbb cccc dd", 100);
    // The test's 5-pixel margin leaves 95 of 100. "aaaa bbbb" (90) fits, but adding " cccc"
    // reaches 140, so "cccc dd" starts a new line.
    ASSERT_EQ(Texts(result), (std::vector<std::string>{"aaaa bbbb", "cccc dd"}));
    EXPECT_EQ(result.pieces[1].x, 0);
    EXPECT_EQ(result.pieces[1].y, 12);
}

TEST(HtmlLayout, OverWideWordStandsAloneAndLayoutEnds)
{
    // "abcdefghijklmnop" is 160 wide against 50. It is still placed whole on its own line rather
    // than split, and "next" follows one line lower.
    const auto result = Layout("abcdefghijklmnop next", 50);
    ASSERT_EQ(Texts(result), (std::vector<std::string>{"abcdefghijklmnop", "next"}));
    EXPECT_EQ(result.pieces[1].y, 12);

    // With only 3 pixels no word fits, yet each word still appears, one per line.
    const auto tiny = Layout("a b c", 3);  // narrower than any text
    EXPECT_EQ(Texts(tiny), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(HtmlLayout, RunsContinueOnTheLineWithTheirStyles)
{
    // Pieces on one line are placed end to end: "ab" spans 0-20 and "cd" spans 20-40. " ef" keeps
    // its leading blank and starts at 40.
    const auto result = Layout("ab<b>cd</b> ef");
    ASSERT_EQ(Texts(result), (std::vector<std::string>{"ab", "cd", " ef"}));  // spaces kept after a run
    EXPECT_EQ(result.pieces[1].x, 20);
    EXPECT_EQ(result.pieces[2].x, 40);
    EXPECT_FALSE(result.pieces[0].font.bold);
    EXPECT_TRUE(result.pieces[1].font.bold);
    EXPECT_FALSE(result.pieces[2].font.bold);
    for (const auto& piece : result.pieces)
        EXPECT_EQ(piece.y, 0);
}

TEST(HtmlLayout, RunThatNoLongerFitsStartsANewLine)
{
    // "abcdef" ends at 60; "ghij" would reach 100 of 95 available: it moves down.
    const auto result = Layout("abcdef<i>ghij</i>", 100);
    ASSERT_EQ(Texts(result), (std::vector<std::string>{"abcdef", "ghij"}));
    EXPECT_EQ(result.pieces[1].x, 0);
    EXPECT_EQ(result.pieces[1].y, 12);
}

TEST(HtmlLayout, BoldDepthCounts)
{
    // Bold is a depth count: the inner </b> leaves one level open, so " two" stays bold.
    auto result = Layout("<b><b>one</b> two</b> three");
    ASSERT_EQ(result.pieces.size(), 3u);
    EXPECT_TRUE(result.pieces[0].font.bold);
    EXPECT_TRUE(result.pieces[1].font.bold);
    EXPECT_FALSE(result.pieces[2].font.bold);

    result = Layout("</b>plain<b>bold");  // a closing tag with nothing open changes nothing
    ASSERT_EQ(result.pieces.size(), 2u);
    EXPECT_FALSE(result.pieces[0].font.bold);
    EXPECT_TRUE(result.pieces[1].font.bold);

    result = Layout("<u>u</u><strike>s</strike><i>i</i>");
    ASSERT_EQ(result.pieces.size(), 3u);
    EXPECT_TRUE(result.pieces[0].font.underline);
    EXPECT_TRUE(result.pieces[1].font.strike);
    EXPECT_TRUE(result.pieces[2].font.italic);
}

TEST(HtmlLayout, FontTagsDoNotNest)
{
    // The inner font tag's size of 3 gives 12 + 3 = 15. Its face replaces the outer one, and
    // colors come from the outer tag. The first </font> then drops everything back to the
    // defaults.
    const auto result =
        Layout("<font color=\"blue\" bgcolor=\"yellow\"><font size=\"3\" face=\"Mono\">big</font>after</font>");
    ASSERT_EQ(Texts(result), (std::vector<std::string>{"big", "after"}));
    EXPECT_EQ(result.pieces[0].font.height, 15);
    EXPECT_EQ(result.pieces[0].font.face, "Mono");
    EXPECT_EQ(result.pieces[0].color, RGB(0, 0, 255));
    EXPECT_EQ(result.pieces[0].background, RGB(255, 255, 0));
    // The inner closing tag returned to the control's defaults.
    EXPECT_EQ(result.pieces[1].font, Defaults().font);
    EXPECT_EQ(result.pieces[1].color, Defaults().color);
    EXPECT_EQ(result.pieces[1].background, Defaults().background);
}

TEST(HtmlLayout, LinksAfterTextAreHitOverTheirOwnText)
{
    // "Click " is 6 characters, so the link's text starts at 60. "here" adds 40, giving a link
    // area 60-100 wide and 0-12 high. The target keeps its quotes; UnquoteLinkTarget strips them
    // later.
    const auto result = Layout("Click <a href=\"http://example.org/\"><u>here</u></a> now");
    ASSERT_EQ(result.links.size(), 1u);
    const HtmlLinkArea& link = result.links[0];
    EXPECT_EQ(link.area.left, 60);
    EXPECT_EQ(link.area.right, 100);
    EXPECT_EQ(link.area.top, 0);
    EXPECT_EQ(link.area.bottom, 12);
    EXPECT_EQ(link.target, "\"http://example.org/\"");
    EXPECT_EQ(HitLink(result.links, POINT{65, 5}), &link);
    EXPECT_EQ(HitLink(result.links, POINT{30, 5}), nullptr);   // the text before
    EXPECT_EQ(HitLink(result.links, POINT{105, 5}), nullptr);  // the text after
}

TEST(HtmlLayout, StopsAtTheClientBottom)
{
    // Room for two lines of 12 pixels in 30.
    const auto result = Layout("a<br>b<br>c<br>d", 300, 30);
    EXPECT_EQ(Texts(result), (std::vector<std::string>{"a", "b"}));
}

TEST(HtmlLayout, LineFeedsEndLinesCarriageReturnsAreDropped)
{
    // The carriage return is dropped and the line feed breaks the line like <br>. The blank before
    // it does not end up in the first piece.
    const auto result = Layout("one \r\ntwo");
    EXPECT_EQ(Texts(result), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(result.pieces[1].y, 12);
}

TEST(HtmlLayout, TallerRunSetsTheLineHeight)
{
    // Size 8 makes "Big" 20 pixels high. "small" shares its line with the same top, and the next
    // line starts 20 down, below the taller run.
    const auto result = Layout("<font size=\"8\">Big</font>small<br>next");
    ASSERT_EQ(Texts(result), (std::vector<std::string>{"Big", "small", "next"}));
    EXPECT_EQ(result.pieces[1].y, 0);   // top-aligned with the big run
    EXPECT_EQ(result.pieces[2].y, 20);  // below the taller of the two
}

}  // namespace
