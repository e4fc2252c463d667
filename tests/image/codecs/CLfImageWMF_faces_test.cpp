// Which face draws a metafile font: PostScript names (family and style joined by a
// hyphen, as PostScript converters write them) draw in their family's face of the
// weight and slant the style names, as fontconfig classes and measures that face.

#include "image/codecs/CLfImageWMF_priv.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using lfwmf::FaceRequest;

namespace {

// The families fontconfig's substitution lists for a generic name ("serif", ...).
std::set<std::string> FamiliesOf(const char* generic)
{
    std::set<std::string> out;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        out.insert(reinterpret_cast<const char*>(name));
    FcPatternDestroy(pattern);
    return out;
}

int IntegerOf(const FcPattern* font, const char* property)
{
    int value = -1;
    FcPatternGetInteger(font, property, 0, &value);
    return value;
}

}  // namespace

TEST(CLfImageWMFFaces, PostScriptNamesDrawInTheirFamilyWeightAndSlant)
{
    // The standard PostScript families reach installed faces through the system's own
    // substitutions; the face chosen must be one fontconfig counts among the serif,
    // sans or monospace faces alone, bold or not, slanted or not as the style says.
    struct Case {
        const char* name;
        const char* generic;
        bool bold, slanted;
    };
    const Case cases[] = {
        {"Times-Roman", "serif", false, false},         {"Times-Italic", "serif", false, true},
        {"Times-Bold", "serif", true, false},           {"Times-BoldItalic", "serif", true, true},
        {"Helvetica-Bold", "sans-serif", true, false},  {"Helvetica-Oblique", "sans-serif", false, true},
        {"Helvetica-BoldOblique", "sans-serif", true, true}, {"Courier-Oblique", "monospace", false, true},
        {"Courier-Bold", "monospace", true, false},     {"Courier-BoldOblique", "monospace", true, true},
        {"DejaVuSerif-Italic", "serif", false, true},
    };
    const char* generics[] = {"serif", "sans-serif", "monospace"};
    for (const Case& c : cases) {
        lfwmf::Font font;
        font.face = c.name;
        FaceRequest request;
        const lfwmf::OwnedFcPattern face = lfwmf::MatchFace(font, request);
        ASSERT_TRUE(face) << c.name;
        FcChar8* family = nullptr;
        ASSERT_EQ(FcPatternGetString(face.get(), FC_FAMILY, 0, &family), FcResultMatch) << c.name;
        const std::string chosen = reinterpret_cast<const char*>(family);
        for (const char* generic : generics)
            EXPECT_EQ(FamiliesOf(generic).count(chosen), std::string(generic) == c.generic ? 1u : 0u)
                << c.name << " drawn in " << chosen << ", among the " << generic << " faces?";
        EXPECT_EQ(IntegerOf(face.get(), FC_WEIGHT) >= FC_WEIGHT_DEMIBOLD, c.bold) << c.name << " in " << chosen;
        EXPECT_EQ(IntegerOf(face.get(), FC_SLANT) != FC_SLANT_ROMAN, c.slanted) << c.name << " in " << chosen;
    }
}

TEST(CLfImageWMFFaces, OnlyAHyphenFollowedByStyleWordsSplitsAName)
{
    // The style's weight and slant replace the font's own; a style that names no weight
    // keeps the font's; words that are no style leave the name whole.
    struct Case {
        const char* name;
        int weight;
        bool italic;
        bool split;
        const char* family;
        int wantWeight;
        bool wantItalic;
    };
    const Case cases[] = {
        {"Times-Roman", 700, false, true, "Times", 400, false},
        {"Times-Italic", 700, false, true, "Times", 700, true},
        {"Bookman-DemiItalic", 400, false, true, "Bookman", 600, true},
        {"Helvetica-Narrow-BoldOblique", 400, false, true, "Helvetica Narrow", 700, true},
        {"ZapfChancery-MediumItalic", 400, false, true, "ZapfChancery", 500, true},
        {"Palatino-bolditalic", 400, false, true, "Palatino", 700, true},
        {"MS-Mincho", 400, false, false, "", 400, false},
        {"Times-Romanesque", 400, false, false, "", 400, false},
        {"-Bold", 400, false, false, "", 400, false},
        {"Times-", 400, false, false, "", 400, false},
        {"Times", 400, false, false, "", 400, false},
    };
    for (const Case& c : cases) {
        FaceRequest request{"", c.weight, c.italic};
        ASSERT_EQ(lfwmf::SplitPostScriptName(c.name, request), c.split) << c.name;
        if (!c.split)
            continue;
        EXPECT_EQ(request.family, c.family) << c.name;
        EXPECT_EQ(request.weight, c.wantWeight) << c.name;
        EXPECT_EQ(request.italic, c.wantItalic) << c.name;
    }
}

TEST(CLfImageWMFFaces, NamesThatAnswerAsTheyStandAreNotSplit)
{
    // An installed family is asked for as named; an unknown name with a hyphen and no
    // style is drawn in the face of its pitch and family.
    lfwmf::Font font;
    FaceRequest request;
    font.face = "DejaVu Sans Mono";
    ASSERT_TRUE(lfwmf::MatchFace(font, request));
    EXPECT_EQ(request.family, "DejaVu Sans Mono");
    font.face = "Lanternfolio-Absent";
    font.pitchAndFamily = 0x12;
    ASSERT_TRUE(lfwmf::MatchFace(font, request));
    EXPECT_EQ(request.family, "serif");
}

TEST(CLfImageWMFFaces, NarrowPostScriptFamiliesDrawInTheNarrowFaceTheSystemSubstitutes)
{
    // "Helvetica-Narrow" holds no style word: it is the family the system spells
    // "Helvetica Narrow", whose substitute is a narrow face, not the regular sans.
    const lfwmf::OwnedFcPattern narrow = lfwmf::Matched("Helvetica Narrow", 400, false);
    const lfwmf::OwnedFcPattern regular = lfwmf::Matched("Helvetica", 400, false);
    ASSERT_TRUE(narrow && regular);
    FcChar8* narrowFile = nullptr;
    FcChar8* regularFile = nullptr;
    FcPatternGetString(narrow.get(), FC_FILE, 0, &narrowFile);
    FcPatternGetString(regular.get(), FC_FILE, 0, &regularFile);
    if (!narrowFile || !regularFile || FcStrCmp(narrowFile, regularFile) == 0)
        GTEST_SKIP() << "no narrow face is installed for Helvetica Narrow";

    struct Case {
        const char* name;
        int weight;
        bool italic;
    };
    for (const Case& c : {Case{"Helvetica-Narrow", 400, false}, Case{"Helvetica-Narrow-Bold", 700, false},
                          Case{"Helvetica-Narrow-Oblique", 400, true}, Case{"Helvetica-Narrow-BoldOblique", 700, true}}) {
        lfwmf::Font font;
        font.face = c.name;
        FaceRequest request;
        const lfwmf::OwnedFcPattern face = lfwmf::MatchFace(font, request);
        ASSERT_TRUE(face) << c.name;
        EXPECT_EQ(request.family, "Helvetica Narrow") << c.name;
        const lfwmf::OwnedFcPattern substitute = lfwmf::Matched("Helvetica Narrow", c.weight, c.italic);
        FcChar8* file = nullptr;
        FcChar8* wanted = nullptr;
        ASSERT_EQ(FcPatternGetString(face.get(), FC_FILE, 0, &file), FcResultMatch) << c.name;
        ASSERT_EQ(FcPatternGetString(substitute.get(), FC_FILE, 0, &wanted), FcResultMatch) << c.name;
        EXPECT_STREQ(reinterpret_cast<const char*>(file), reinterpret_cast<const char*>(wanted)) << c.name;
    }
}

TEST(CLfImageWMFFaces, AFontAskedForAgainIsNotMatchedAgain)
{
    // Matching takes as long as drawing a small page: a font asked for again, by any
    // picture, gets the face found the first time, with what was asked.
    lfwmf::Font font;
    font.face = "Helvetica-BoldOblique";
    font.weight = 300;
    FaceRequest first, again;
    const lfwmf::OwnedFcPattern a = lfwmf::MatchFace(font, first);
    const lfwmf::OwnedFcPattern b = lfwmf::MatchFace(font, again);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(again.family, first.family);
    EXPECT_EQ(again.weight, 700);
    EXPECT_TRUE(again.italic);
}
