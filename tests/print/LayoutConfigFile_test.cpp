/*
 * Tests reading LayoutConfig.txt in two steps. First, ReadText or ReadTextFromFile turns a stream
 * or file into text: it reads in pieces of up to 3999 characters, drops the last character of
 * each, and caps the whole at kMaxTextLength. Then Parse takes the <LAYOUT> blocks between <FRAME>
 * and </FRAME> into LayoutBlock values, keeping only picture names and at most kMaxLayouts. It can
 * append to an optional list one message for each block whose rows, columns or sizes are out of
 * range. ParseInt and ParseFloat read numbers the same way in any locale, and RefusalText joins
 * the messages under a heading.
 */
#include "print/model/LayoutConfigFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <sstream>

namespace {

// Feeds the text through a stream so it is read exactly as a file's contents would be.
std::string Read(const std::string& file)
{
    std::istringstream in(file);
    return LayoutConfigFile::ReadText(in);
}

// Reading first matters: Parse on raw text keeps every character, while reading drops each line's
// last one, usually its line break.
std::vector<LayoutBlock> ParseFile(const std::string& file)
{
    return LayoutConfigFile::Parse(Read(file));
}

// One block with the given picture name and rows; the other values as the defaults.
std::string Block(const std::string& name, int rows = 2, int columns = 2)
{
    // Each line ends with a line break, so the character that reading drops is the break and no
    // tag is cut.
    return "<LAYOUT>\n<IMAGENAME>" + name + "</IMAGENAME>\n<ROW>" + std::to_string(rows) + "</ROW><COLUMN>" +
           std::to_string(columns) +
           "</COLUMN>\n<PAGEHEIGHT>8.0</PAGEHEIGHT><PAGEWIDTH>11.0</PAGEWIDTH>\n"
           "<PAGEORIENTATION>1</PAGEORIENTATION>\n";
}

TEST(LayoutConfigFile, ReadsPiecesDroppingTheirLastCharacter)
{
    struct Case {
        std::string file, text;
    };
    // Worked example: 5000 x's and a break read as a first piece of 3999 that keeps 3998, then
    // 1001 x's and the break, which keep 1001, so 4999 in all. A last line with no break loses a
    // real character, so "cd" becomes "c" and the z after 3999 y's is lost whole.
    const Case cases[] = {
        {"", ""},
        {"ab\ncd\n", "abcd"},
        {"ab\r\ncd\r\n", "abcd"},     // a Windows line end goes whole
        {"ab\rcd\n", "ab\rcd"},        // a CR inside a line stays
        {"ab\ncd", "abc"},             // the last line loses its last character
        {"\n\n\n", ""},
        {std::string(5000, 'x') + "\n", std::string(3998, 'x') + std::string(1001, 'x')},
        {std::string(3999, 'y'), std::string(3998, 'y')},
        {std::string(3999, 'y') + "z", std::string(3998, 'y')},
    };
    // The first 20 characters are enough to name a case and keep the message short for the long
    // ones.
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.file), c.text) << c.file.substr(0, 20);
}

TEST(LayoutConfigFile, MissingFileGivesEmptyText)
{
    // A missing file reads as empty text rather than failing.
    EXPECT_EQ(LayoutConfigFile::ReadTextFromFile("/nonexistent/LayoutConfig.txt"), "");
}

TEST(LayoutConfigFile, ReadsEveryValueOfABlock)
{
    // Every value here differs from the defaults checked below, so each field is seen to come from
    // the file. The path keeps its backslash, and a negative foot is taken as it stands.
    const auto blocks = ParseFile(
        "<FRAME>\n<LAYOUT>\n<IMAGENAME>two.png</IMAGENAME><IMAGEPATH>c:\\pics</IMAGEPATH>\n"
        "<ROW>3</ROW><COLUMN>4</COLUMN><PAGEHEIGHT>11.5</PAGEHEIGHT><PAGEWIDTH>8.25</PAGEWIDTH>\n"
        "<VSPAN>0.1</VSPAN><HSPAN>0.2</HSPAN><TOPMARGIN>0.3</TOPMARGIN><BOTMARGIN>0.4</BOTMARGIN>\n"
        "<LMARGIN>0.6</LMARGIN><RMARGIN>0.7</RMARGIN><PHOTOHEIGHT>2.5</PHOTOHEIGHT><PHOTOWIDTH>1.5</PHOTOWIDTH>\n"
        "<PRINTHEAD>5</PRINTHEAD><PRINTFOOT>-6</PRINTFOOT><PAGEORIENTATION>0</PAGEORIENTATION>\n</FRAME>\n");
    ASSERT_EQ(blocks.size(), 1u);
    const LayoutBlock& b = blocks[0];
    EXPECT_EQ(b.m_strImageName, "two.png");
    EXPECT_EQ(b.m_strImagePath, "c:\\pics");
    const PrintLayout& l = b.m_layout;
    EXPECT_EQ(l.m_nRows, 3);
    EXPECT_EQ(l.m_nColumns, 4);
    EXPECT_FLOAT_EQ(l.m_fPageHeight, 11.5f);
    EXPECT_FLOAT_EQ(l.m_fPageWidth, 8.25f);
    EXPECT_FLOAT_EQ(l.m_fVSpan, 0.1f);
    EXPECT_FLOAT_EQ(l.m_fHSpan, 0.2f);
    EXPECT_FLOAT_EQ(l.m_fTopMargin, 0.3f);
    EXPECT_FLOAT_EQ(l.m_fBottomMargin, 0.4f);
    EXPECT_FLOAT_EQ(l.m_fLeftMargin, 0.6f);
    EXPECT_FLOAT_EQ(l.m_fRightMargin, 0.7f);
    EXPECT_FLOAT_EQ(l.m_fPhotoHeight, 2.5f);
    EXPECT_FLOAT_EQ(l.m_fPhotoWidth, 1.5f);
    EXPECT_EQ(l.m_nPrintHead, 5);
    EXPECT_EQ(l.m_nPrintFoot, -6);
    EXPECT_EQ(l.m_nPageOrientation, 0);
}

TEST(LayoutConfigFile, DefaultsAreThoseOfANewLayout)
{
    // A layout as constructed, before any file is read.
    const PrintLayout l;
    EXPECT_EQ(l.m_nRows, 2);
    EXPECT_EQ(l.m_nColumns, 2);
    EXPECT_FLOAT_EQ(l.m_fPageHeight, 8.0f);
    EXPECT_FLOAT_EQ(l.m_fPageWidth, 11.0f);
    EXPECT_FLOAT_EQ(l.m_fVSpan, 0.25f);
    EXPECT_FLOAT_EQ(l.m_fHSpan, 0.25f);
    for (float margin : {l.m_fTopMargin, l.m_fBottomMargin, l.m_fLeftMargin, l.m_fRightMargin})
        EXPECT_FLOAT_EQ(margin, 0.5f);
    EXPECT_FLOAT_EQ(l.m_fPhotoHeight, 3.0f);
    EXPECT_FLOAT_EQ(l.m_fPhotoWidth, 5.0f);
    EXPECT_EQ(l.m_nPrintHead, 0);
    EXPECT_EQ(l.m_nPrintFoot, 0);
    EXPECT_EQ(l.m_nPageOrientation, 1);
}

// The structure of the file: what is read, what is skipped, where values come from.
TEST(LayoutConfigFile, StructureCases)
{
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> names;
    };
    // With no break after </FRAME>, reading drops its '>' and the frame has no end, so nothing is
    // read. Kept names end in bmp, jpg, jpeg, gif or png, in any case; other endings, no ending, a
    // folder named .png and an empty name are skipped. The split tag joins again when reading
    // drops the break inside it, and a lone </PAGEORIENTATION> is enough to close the block.
    const Case cases[] = {
        {"no line break after the closing frame", "<FRAME>\n" + Block("a.bmp") + "</FRAME>", {}},
        {"no frame", Block("a.bmp") + "</FRAME>\n", {}},
        {"no closing frame", "<FRAME>\n" + Block("a.bmp"), {}},
        {"no layout", "<FRAME>\n</FRAME>\n", {}},
        {"picture extensions", "<FRAME>\n" + Block("a.bmp") + Block("b.JPG") + Block("c.gif") + Block("d.Jpeg") +
                                   Block("e.png") + Block("f.txt") + Block("g") + Block("h.png.txt") +
                                   Block("dir.png/i") + Block("") + "</FRAME>\n",
         {"a.bmp", "b.JPG", "c.gif", "d.Jpeg", "e.png"}},
        {"skipped block leaves no place", "<FRAME>\n" + Block("a.txt") + Block("b.bmp") + "</FRAME>\n", {"b.bmp"}},
        {"before the frame and after its end", Block("x.bmp") + "<FRAME>\n" + Block("a.bmp") + "</FRAME>\n" +
                                                   Block("y.bmp"),
         {"a.bmp"}},
        {"a tag split over two lines",
         "<FRAME>\n<LAYOUT><IMAGE\nNAME>a.bmp</IMAGENAME><ROW>1</ROW><COLUMN>1</COLUMN>\n"
         "</PAGEORIENTATION>\n</FRAME>\n",
         {"a.bmp"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const LayoutBlock& b : ParseFile(c.file))
            names.push_back(b.m_strImageName);
        EXPECT_EQ(names, c.names) << c.what;
    }
}

// Each tag is found at its first place after the block's <LAYOUT>, anywhere in the rest of the
// text, so the order inside a block and any text between tags do not matter.
TEST(LayoutConfigFile, TagsAreSearchedFromTheBlockStartInAnyOrder)
{
    const auto blocks = ParseFile(
        "<FRAME>\n"
        "<LAYOUT><PAGEORIENTATION>0</PAGEORIENTATION><COLUMN>3</COLUMN>junk<ROW>1</ROW>"
        "<IMAGENAME>a.bmp</IMAGENAME><PAGEHEIGHT>9</PAGEHEIGHT>\n"
        // no PAGEWIDTH here: the next block's is found
        "<LAYOUT><IMAGENAME>b.bmp</IMAGENAME><ROW>2</ROW><COLUMN>2</COLUMN><PAGEWIDTH>7.5</PAGEWIDTH>"
        "<PAGEORIENTATION>1</PAGEORIENTATION>\n"
        "</FRAME>\n");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].m_layout.m_nRows, 1);
    EXPECT_EQ(blocks[0].m_layout.m_nColumns, 3);
    EXPECT_FLOAT_EQ(blocks[0].m_layout.m_fPageHeight, 9.0f);
    // Taken from the next block, as this block holds no PAGEWIDTH of its own.
    EXPECT_FLOAT_EQ(blocks[0].m_layout.m_fPageWidth, 7.5f);
    EXPECT_EQ(blocks[0].m_layout.m_nPageOrientation, 0);
    // Found nowhere after the block's start: empty, so 0.
    EXPECT_FLOAT_EQ(blocks[1].m_layout.m_fPageHeight, 0.0f);
    // 0 rather than the 0.5 default: a block's missing tags do not fall back to a new layout's
    // values.
    EXPECT_FLOAT_EQ(blocks[1].m_layout.m_fTopMargin, 0.0f);
    EXPECT_FLOAT_EQ(blocks[1].m_layout.m_fPageWidth, 7.5f);
}

TEST(LayoutConfigFile, NumbersReadLikeDecimalText)
{
    struct IntCase {
        const char* text;
        int value;
    };
    // Read like decimal text: leading white space (CR and LF included) and one sign are skipped,
    // and digits are read up to the first other character. So "1.9" gives 1 and "+-2" gives 0, and
    // values past an int stop at INT_MAX or INT_MIN.
    const IntCase ints[] = {
        {" 2", 2}, {"2x", 2}, {"+2", 2}, {"abc", 0}, {"", 0}, {"\r\n\t-7", -7}, {"+-2", 0}, {"1.9", 1},
        {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(LayoutConfigFile::ParseInt(c.text), c.value) << c.text;

    struct FloatCase {
        const char* text;
        float value;
    };
    // Only '.' separates decimals, so "3,5" gives 3. An exponent marker with no digits after it is
    // left off, so "1e" and "1e+" give 1, and values below a float's smallest read as 0.
    const FloatCase floats[] = {
        {"0.25", 0.25f}, {" 2", 2.0f}, {"2x", 2.0f}, {"+2.5", 2.5f}, {"abc", 0.0f}, {"", 0.0f}, {"-1.5e1", -15.0f},
        {".5", 0.5f}, {"5.", 5.0f}, {"1e", 1.0f}, {"1e+", 1.0f}, {"3,5", 3.0f}, {".", 0.0f}, {"-", 0.0f},
        {"1e-999", 0.0f}, {"0.0000000000000000000000000000000000000000000000000001", 0.0f},
    };
    for (const FloatCase& c : floats)
        EXPECT_FLOAT_EQ(LayoutConfigFile::ParseFloat(c.text), c.value) << c.text;

    // What is no size reads as what it names, for the layout check to refuse.
    constexpr float inf = std::numeric_limits<float>::infinity();
    const FloatCase unbounded[] = {
        {"1e999", inf}, {"-1e999", -inf}, {"inf", inf}, {" -Infinity", -inf}, {"+INF", inf},
        {"100000000000000000000000000000000000000000000000000", inf},
    };
    // An exact compare, since these results are infinities.
    for (const FloatCase& c : unbounded)
        EXPECT_EQ(LayoutConfigFile::ParseFloat(c.text), c.value) << c.text;
    // Any spelling of nan, signed or with text in brackets, reads as NaN.
    for (const char* text : {"nan", "NaN(1)", "-nan"})
        EXPECT_TRUE(std::isnan(LayoutConfigFile::ParseFloat(text))) << text;
}

// Out of a float's range, a number is judged by its whole value: long mantissas move the
// value as far as the exponent does.
TEST(LayoutConfigFile, FloatsBeyondRangeAreJudgedByTheirWholeValue)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const std::string nines(50, '9');
    // With 55 zeros, "0." + zeros + "1" is 1e-56, so an exponent of 5 leaves 1e-51, below the
    // smallest positive float of about 1.4e-45, and an exponent of 55 gives 0.1.
    const std::string zeros(55, '0');
    const std::string manyDigits = "1" + std::string(400, '0');
    const struct {
        std::string text;
        float value;
    } cases[] = {
        {nines + "e-1", inf},                          // about 1e49
        {"-" + nines + "e-1", -inf},
        {"0." + zeros + "1e5", 0.0f},                  // about 1e-51
        {"1e39", inf},
        {"1e-50", 0.0f},
        {manyDigits, inf},                             // 1e400, no exponent
        {manyDigits + "e-398", 100.0f},                // 1e400 brought back to 100
        {"0." + std::string(400, '0') + "25e401", 2.5f},
        {"0." + zeros + "1e55", 0.1f},                 // small digits, larger exponent
        {"0.0e999", 0.0f},                             // zero stays zero whatever the exponent
        {"1e99999999999999999999", inf},               // an exponent beyond any integer
        {"1e-99999999999999999999", 0.0f},
    };
    for (const auto& c : cases) {
        const float got = LayoutConfigFile::ParseFloat(c.text);
        // Infinities and zero are compared exactly. EXPECT_FLOAT_EQ allows 4 units in the last
        // place, and the largest finite float is 1 unit from infinity, just as the smallest
        // positive one is from zero, so a near match would hide a wrong result.
        if (std::isinf(c.value) || c.value == 0.0f)
            EXPECT_EQ(got, c.value) << c.text;
        else
            EXPECT_FLOAT_EQ(got, c.value) << c.text;
    }
}

// A decimal separator of ',' where the program runs must not change how the file reads.
TEST(LayoutConfigFile, FloatsDoNotFollowTheLocale)
{
    // A numpunct facet whose decimal point is ','. The locale built from it owns the facet.
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // Global only around the two reads, and restored before the checks, so later tests see the
    // earlier locale.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const float value = LayoutConfigFile::ParseFloat("0.75");
    const float comma = LayoutConfigFile::ParseFloat("0,75");
    std::locale::global(previous);
    EXPECT_FLOAT_EQ(value, 0.75f);
    // "0,75" reads as 0, since ',' is no decimal point for the parser.
    EXPECT_FLOAT_EQ(comma, 0.0f);
}

TEST(LayoutConfigFile, AtMostTwentyLayoutsAreRead)
{
    std::string file = "<FRAME>\n";
    // 25 blocks in order; the first 20 are kept, so the last one kept is p19.
    for (int i = 0; i < 25; ++i)
        file += Block("p" + std::to_string(i).append(".bmp"));
    file += "</FRAME>\n";
    const auto blocks = ParseFile(file);
    ASSERT_EQ(blocks.size(), LayoutConfigFile::kMaxLayouts);
    EXPECT_EQ(blocks.back().m_strImageName, "p19.bmp");
}

TEST(LayoutConfigFile, LayoutsWithoutRowsOrColumnsAreRefusedByName)
{
    std::vector<std::string> refused;
    // Refusals are named in file order. notes.txt, at 0 by 0, is left out for its name without a
    // message.
    const auto blocks = LayoutConfigFile::Parse(Read("<FRAME>\n" + Block("zero.bmp", 0, 2) + Block("negative.bmp", 2, -1) +
                                                     Block("good.bmp", 1, 1) + Block("minus.bmp", -3, 2) +
                                                     Block("notes.txt", 0, 0) + "</FRAME>\n"),
                                                &refused);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].m_strImageName, "good.bmp");
    EXPECT_EQ(refused, (std::vector<std::string>{"zero.bmp: 0 rows by 2 columns; a page holds at least 1 on a side.",
                                                  "negative.bmp: 2 rows by -1 columns; a page holds at least 1 on a side.",
                                                  "minus.bmp: -3 rows by 2 columns; a page holds at least 1 on a side."}));
}

TEST(LayoutConfigFile, ACrlfFileReadsLikeItsLfTwin)
{
    // The shipped file as read normally: the reference both twins are compared with.
    std::string lf = LayoutConfigFile::ReadTextFromFile(std::string(LF_BIN_DIR) + "/LayoutConfig.txt");
    // Read raw, in binary, so the line ends are seen as they are stored.
    std::ifstream in(std::string(LF_BIN_DIR) + "/LayoutConfig.txt", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());
    // The shipped file with CRLF line ends, and its values each on a line of their own.
    std::string crlf, split;
    // Each line break becomes CR LF, and reading drops both, as the first test shows.
    for (char c : file) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    // A CR LF before every '<' puts each tag on a line of its own. That break is what reading
    // drops, so every tag stays whole.
    for (char c : file) {
        if (c == '<')
            split += "\r\n";
        split += c;
    }
    const auto want = LayoutConfigFile::Parse(lf);
    // At least four layouts, so the comparison covers several blocks.
    ASSERT_GE(want.size(), 4u);
    for (const std::string& text : {Read(crlf), Read(split)}) {
        const auto got = LayoutConfigFile::Parse(text);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].m_strImageName, want[i].m_strImageName);
            EXPECT_EQ(got[i].m_layout.m_nRows, want[i].m_layout.m_nRows);
            EXPECT_EQ(got[i].m_layout.m_nColumns, want[i].m_layout.m_nColumns);
            EXPECT_FLOAT_EQ(got[i].m_layout.m_fPhotoWidth, want[i].m_layout.m_fPhotoWidth);
        }
    }
}

TEST(LayoutConfigFile, LayoutsAskingMoreThanAPageHoldsAreRefusedByName)
{
    // The limits are at most 20 on a side and 100 cells. full is 10 by 10 (100 cells) and edge is
    // 20 by 5 (100), so both pass. tall has 21 rows and many is 11 by 10 (110 cells), so both are
    // refused.
    std::string file = "<FRAME>\n" + Block("huge.bmp", 100000, 100000) + Block("tall.bmp", 21, 1) +
                       Block("many.bmp", 11, 10) + Block("full.bmp", 10, 10) + Block("edge.bmp", 20, 5) + "</FRAME>\n";
    std::vector<std::string> refused;
    const auto blocks = LayoutConfigFile::Parse(Read(file), &refused);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].m_strImageName, "full.bmp");
    EXPECT_EQ(blocks[1].m_strImageName, "edge.bmp");
    ASSERT_EQ(refused.size(), 3u);
    // Only huge's message is checked in full; the others only by their opening.
    EXPECT_EQ(refused[0], "huge.bmp: 100000 rows by 100000 columns; a page holds at most 20 on a side and 100 cells.");
    EXPECT_EQ(refused[1].rfind("tall.bmp: 21 rows by 1 columns", 0), 0u);
    EXPECT_EQ(refused[2].rfind("many.bmp: 11 rows by 10 columns", 0), 0u);

    // Sizes: a page of a mile, a negative margin, a gap of 1e30 inches. (A block's tags
    // are searched from its start, so each file holds one block.)
    const struct {
        const char* tags;
        const char* problem;
    } sizes[] = {
        {"<PAGEWIDTH>63360</PAGEWIDTH>", "wide.bmp: a size of 63360 inches; sizes run from 0 to 100 inches."},
        {"<LMARGIN>-2</LMARGIN>", "wide.bmp: a size of -2 inches; sizes run from 0 to 100 inches."},
        {"<VSPAN>1e30</VSPAN>", "wide.bmp: a size of 1e+30 inches; sizes run from 0 to 100 inches."},
        {"<PHOTOWIDTH>nan</PHOTOWIDTH>", "wide.bmp: a size that is not a number; sizes run from 0 to 100 inches."},
        {"<PAGEHEIGHT>inf</PAGEHEIGHT>", "wide.bmp: an infinite size; sizes run from 0 to 100 inches."},
        {"<HSPAN>1e999</HSPAN>", "wide.bmp: an infinite size; sizes run from 0 to 100 inches."},
        {"<RMARGIN>-INFINITY</RMARGIN>", "wide.bmp: an infinite size; sizes run from 0 to 100 inches."},
    };
    for (const auto& c : sizes) {
        refused.clear();
        // One row and one column, so only the size tag can cause a refusal; the other sizes are
        // absent and read as 0, inside the 0 to 100 range.
        const std::string one = std::string("<FRAME>\n<LAYOUT><IMAGENAME>wide.bmp</IMAGENAME><ROW>1</ROW><COLUMN>1</COLUMN>") +
                                c.tags + "<PAGEORIENTATION>1</PAGEORIENTATION>\n</FRAME>\n";
        EXPECT_TRUE(LayoutConfigFile::Parse(Read(one), &refused).empty()) << c.tags;
        // A finite size out of range is printed as a number, 1e30 as "1e+30". NaN and either
        // infinity get words of their own.
        EXPECT_EQ(refused, std::vector<std::string>{c.problem});
    }
}

// The print window's list of refused layouts: one heading that fits every reason, then
// each refusal on a line of its own.
TEST(LayoutConfigFile, TheRefusalListsEveryReasonUnderOneHeading)
{
    std::vector<std::string> refused;
    // Two Parse calls fill the same list, so Parse adds to it and does not clear it.
    LayoutConfigFile::Parse(Read("<FRAME>\n" + Block("minus.bmp", -3, 2) + Block("huge.bmp", 100, 100) + "</FRAME>\n"),
                            &refused);
    LayoutConfigFile::Parse(Read("<FRAME>\n<LAYOUT><IMAGENAME>nan.bmp</IMAGENAME><ROW>1</ROW><COLUMN>1</COLUMN>"
                                 "<PAGEWIDTH>nan</PAGEWIDTH><PAGEORIENTATION>1</PAGEORIENTATION>\n</FRAME>\n"),
                            &refused);
    ASSERT_EQ(refused.size(), 3u);
    const std::string text = LayoutConfigFile::RefusalText(refused);
    // The heading, then each message after a line break, with no break at the end.
    EXPECT_EQ(text, std::string("These layouts of LayoutConfig.txt cannot be used and are left out:\n") + refused[0] +
                        "\n" + refused[1] + "\n" + refused[2]);
}

TEST(LayoutConfigFile, HostileTextsEndWithoutFault)
{
    // A block without its own closing orientation tag takes the next block's and the
    // next block is not read; without any, it is the last one read.
    auto blocks = ParseFile("<FRAME>\n<LAYOUT><IMAGENAME>a.bmp</IMAGENAME><ROW>1</ROW><COLUMN>1</COLUMN>\n" +
                            Block("b.bmp") + "</FRAME>\n");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].m_strImageName, "a.bmp");
    EXPECT_EQ(blocks[0].m_layout.m_nPageOrientation, 1);
    // With no closing orientation anywhere, the block is still read, as the last one.
    blocks = ParseFile("<FRAME>\n<LAYOUT><IMAGENAME>a.bmp</IMAGENAME><ROW>1</ROW><COLUMN>1</COLUMN>\n</FRAME>\n");
    ASSERT_EQ(blocks.size(), 1u);

    // Closing tags before opening ones, tags cut short, values running past the frame.
    blocks = LayoutConfigFile::Parse("<FRAME><LAYOUT></IMAGENAME>a.bmp<IMAGENAME></ROW><ROW></FRAME>");
    EXPECT_TRUE(blocks.empty());
    blocks = LayoutConfigFile::Parse("<FRAME><LAYOUT><IMAGENAME>a.bmp</FRAME><PAGEORIENTATION>");
    EXPECT_TRUE(blocks.empty());

    // Many blocks that are all skipped: each is searched in the whole rest of the text.
    std::string many = "<FRAME>";
    // No block has a name, so every one is skipped.
    for (int i = 0; i < 200000; ++i)
        many += "<LAYOUT></PAGEORIENTATION>";
    many += "</FRAME>";
    EXPECT_TRUE(LayoutConfigFile::Parse(many).empty());

    // Arbitrary bytes, including NULs, around the tags.
    std::string noise = "<FRAME>";
    // 131 is odd, so each run of 256 values of i gives every byte once, NUL and '<' among them.
    for (int i = 0; i < 4096; ++i)
        noise.push_back(static_cast<char>((i * 131) % 256));
    // The length of 3 keeps the NUL, where a plain C string would end at it.
    noise += Block("n.bmp") + std::string("\0\xff<", 3) + "</FRAME>\n";
    blocks = LayoutConfigFile::Parse(noise);
    ASSERT_EQ(blocks.size(), 1u);
    // The block inside the noise is still read, with its rows.
    EXPECT_EQ(blocks[0].m_layout.m_nRows, 2);
}

TEST(LayoutConfigFile, TextBeyondTheLimitIsNotRead)
{
    std::string file(LayoutConfigFile::kMaxTextLength + 10000, 'x');
    // The kept text is exactly kMaxTextLength long, though the input runs 10000 past it.
    EXPECT_EQ(Read(file).size(), LayoutConfigFile::kMaxTextLength);
}

TEST(LayoutConfigFile, ShippedFileMakesTheDefaultLayoutCurrent)
{
    const auto blocks =
        LayoutConfigFile::Parse(LayoutConfigFile::ReadTextFromFile(std::string(LF_BIN_DIR) + "/LayoutConfig.txt"));
    ASSERT_GE(blocks.size(), 4u);
    // The document starts with layout index 3: the fourth layout, the defaults.
    const PrintLayout& l = blocks[3].m_layout;
    const PrintLayout defaults;
    EXPECT_EQ(l.m_nRows, defaults.m_nRows);
    EXPECT_EQ(l.m_nColumns, defaults.m_nColumns);
    EXPECT_FLOAT_EQ(l.m_fPageHeight, defaults.m_fPageHeight);
    EXPECT_FLOAT_EQ(l.m_fPageWidth, defaults.m_fPageWidth);
    EXPECT_EQ(l.m_nPageOrientation, defaults.m_nPageOrientation);
    // Every shipped block has rows and a page of positive width and height.
    for (const LayoutBlock& b : blocks) {
        EXPECT_GT(b.m_layout.m_nRows, 0);
        EXPECT_GT(b.m_layout.m_fPageWidth, 0.0f) << b.m_strImageName;
        EXPECT_GT(b.m_layout.m_fPageHeight, 0.0f) << b.m_strImageName;
    }
}

}  // namespace
