/*
 * Checks the type table that maps image type numbers to open and save dialog rows, patterns and
 * extensions, the name helpers behind Save As, copies and completed saves, the command-line last
 * parameter and GIF test, the folder list of image files, and the parameter file reader. Every
 * test calls the free functions or classes directly with literal inputs; only the folder list and
 * parameter file tests touch disk, each in its own TempDir.
 */
#include "editor/model/CImageFolderList.h"
#include "editor/model/CPixoroCommandLineInfo.h"
#include "editor/model/ImageFileTypes.h"
#include "editor/model/ParamFile.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace ImageFileTypes;

namespace {

// Open rows are 0 all supported, 1 BMP, 2 JPG, 3 PNG; save adds TIFF as row 4, so type 6 has no
// open row and row 4 maps back to no type when opening. Type -1 stands for the first row.
TEST(ImageFileTypes, FilterRowsAndTheirPositions)
{
    EXPECT_EQ(GetFilterIndex(-1, true), 0);
    EXPECT_EQ(GetFilterIndex(1, true), 1);
    EXPECT_EQ(GetFilterIndex(3, false), 2);
    EXPECT_EQ(GetFilterIndex(4, false), 3);
    EXPECT_EQ(GetFilterIndex(6, true), -1) << "TIFF is opened through the first row only";
    EXPECT_EQ(GetFilterIndex(6, false), 4);
    EXPECT_EQ(GetTypeFromIndex(4, false), 6);
    EXPECT_EQ(GetTypeFromIndex(2, true), 3);
    EXPECT_EQ(GetTypeFromIndex(4, true), -1);
    EXPECT_EQ(GetTypeFromIndex(-1, true), -1);
    EXPECT_EQ(GetExtFromType(3), "*.jpg;*.jpeg");
    EXPECT_EQ(GetExtFromType(6), "*.tif;*.tiff");
    EXPECT_EQ(GetExtFromType(2), "");
    EXPECT_TRUE(GetTypeFlag(1));
    EXPECT_TRUE(GetTypeFlag(3));
    EXPECT_TRUE(GetTypeFlag(4));
    EXPECT_FALSE(GetTypeFlag(6)) << "a TIFF is written JPEG-compressed only under a name the user chose";
    EXPECT_FALSE(GetTypeFlag(2));
    EXPECT_EQ(DefaultExtension(3), "jpg");
    EXPECT_EQ(DefaultExtension(-1), "bmp");
    EXPECT_EQ(DefaultExtension(6), "tif");
    EXPECT_EQ(DefaultExtension(2), "");
}

// The s suffix keeps the embedded zeros in the std::string; a plain literal would stop at the
// first one.
TEST(ImageFileTypes, FilterStringEndsInADoubleZero)
{
    const std::string filter = GetFilterString(true);
    using namespace std::string_literals;
    const std::string expected =
        "Supported files\0*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff\0BMP files\0*.bmp\0JPG files\0*.jpg;*.jpeg\0PNG "
        "files\0*.png\0\0"s;
    EXPECT_EQ(filter, expected);
    // Saving also offers TIFF, saying how it is written.
    EXPECT_EQ(GetFilterString(false),
              filter.substr(0, filter.size() - 1) + "TIFF files (JPEG-compressed, lossy)\0*.tif;*.tiff\0\0"s);
    // The wildcard uses bars between fields and has no trailing separator.
    EXPECT_EQ(GetWildcard(true),
              "Supported files|*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff|BMP files|*.bmp|JPG files|*.jpg;*.jpeg|PNG "
              "files|*.png");
    EXPECT_EQ(GetFilterPatterns(false).back(), "*.tif;*.tiff");
    EXPECT_EQ(GetFilterPatterns(true).size(), 4u);
}

TEST(ImageFileTypes, PatternsInAnyLetterCase)
{
    // Empty pieces between semicolons are dropped, and an empty string gives no patterns.
    EXPECT_EQ(SplitPatterns("*.jpg;*.jpeg"), (std::vector<std::string>{"*.jpg", "*.jpeg"}));
    EXPECT_EQ(SplitPatterns("*.bmp"), (std::vector<std::string>{"*.bmp"}));
    EXPECT_EQ(SplitPatterns(";*.a;;"), (std::vector<std::string>{"*.a"}));
    EXPECT_TRUE(SplitPatterns("").empty());
    // Each letter becomes a bracket of both cases; digits, '*', '.' and existing brackets pass
    // through unchanged.
    EXPECT_EQ(AnyCasePattern("*.jpg"), "*.[jJ][pP][gG]");
    EXPECT_EQ(AnyCasePattern("*.TIFF"), "*.[tT][iI][fF][fF]");
    EXPECT_EQ(AnyCasePattern("*.*"), "*.*");
    EXPECT_EQ(AnyCasePattern("*.j2k"), "*.[jJ]2[kK]");
    EXPECT_EQ(AnyCasePattern("*.[ab]"), "*.[ab]") << "brackets of its own are kept";
}

TEST(ImageFileTypes, ExtensionsOpenedAndSaved)
{
    struct Case {
        const char* extension;
        int open;  // -1: not opened
        int save;  // -1: not saved
    };
    // Extensions match in any case; wmf and emf open as type 10 but have no save type, and an
    // empty or lengthened extension matches nothing.
    const Case cases[] = {
        {"bmp", 1, 1},  {"GIF", 2, 2},  {"jpg", 3, 3},  {"JPEG", 3, 3},  {"png", 4, 4},   {"ico", 5, 5},
        {"tif", 6, 6},  {"Tiff", 6, 6}, {"tga", 7, 7},  {"pcx", 8, 8},   {"wbmp", 9, 9},  {"wmf", 10, -1},
        {"EMF", 10, -1}, {"txt", -1, -1}, {"", -1, -1}, {"jpgx", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpenTypeFromExtension(c.extension).value_or(-1), c.open) << c.extension;
        EXPECT_EQ(SaveTypeFromExtension(c.extension).value_or(-1), c.save) << c.extension;
    }
}

TEST(ImageFileTypes, ExtensionOfTheFileNameOnly)
{
    // Only the text after the last dot of the file name counts, so a dot in a folder or a trailing
    // dot gives no extension.
    EXPECT_EQ(GetFileExtension("/a/b/photo.JPG"), "JPG");
    EXPECT_EQ(GetFileExtension("/a/b.d/photo"), "") << "a dot in a folder name is no extension";
    EXPECT_EQ(GetFileExtension("/a/photo."), "");
    EXPECT_EQ(GetFileExtension("x.tar.gz"), "gz");
    EXPECT_EQ(StripExtension("/a/photo.jpeg"), "/a/photo");
    EXPECT_EQ(StripExtension("/a/scan.tiff"), "/a/scan");
    EXPECT_EQ(StripExtension("/a.b/x"), "/a.b/x");
    // Any extension is stripped, known or not, so "a.j" becomes "a".
    EXPECT_EQ(StripExtension("a.j"), "a");
    EXPECT_EQ(StripExtension(""), "");
}

TEST(ImageFileTypes, SaveAsProposesTheFilesOwnNameWhenItsRowListsIt)
{
    struct Case {
        const char* path;
        int type;
        const char* proposed;
    };
    // The name is kept when its extension, in any case, is listed by the saving type's row;
    // otherwise the extension is stripped, and a name that is only an extension becomes empty or
    // its folder.
    const Case cases[] = {
        {"/a/IMG_0001.JPG", lfimg::kTypeJPG, "/a/IMG_0001.JPG"},
        {"/a/a8.Jpg", lfimg::kTypeJPG, "/a/a8.Jpg"},
        {"/a/B.JPEG", lfimg::kTypeJPG, "/a/B.JPEG"},
        {"/a/C.BMP", lfimg::kTypeBMP, "/a/C.BMP"},
        {"/a/SCAN.TIFF", lfimg::kTypeTIF, "/a/SCAN.TIFF"},
        {"/a/scan.tif", lfimg::kTypeTIF, "/a/scan.tif"},
        {"/a/D.png", lfimg::kTypePNG, "/a/D.png"},
        // The name does not say the format saved: the row's extension is given instead.
        {"/a/photo.PNG", lfimg::kTypeJPG, "/a/photo"},
        {"/a/x.jpgx", lfimg::kTypeJPG, "/a/x"},
        // A format without a save row opens on the first row, which does not list it.
        {"/a/anim.GIF", lfimg::kTypeGIF, "/a/anim"},
        {"/a.b/plain", lfimg::kTypeJPG, "/a.b/plain"},
        {"", lfimg::kTypeJPG, ""},
        {".jpg", lfimg::kTypeJPG, ""},
        {"/a/.JPG", lfimg::kTypeJPG, "/a/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveAsProposal(c.path, c.type), c.proposed) << c.path;
}

TEST(ImageFileTypes, NamesForTheRowTheCopyAndTheCompletedSave)
{
    using namespace ImageFileTypes;
    struct RowCase {
        const char* name;
        int type;
        const char* shown;
    };
    // The row's extension replaces the old one in the old one's letter case (JPG to PNG, jpeg to
    // tif); the same type keeps its spelling; a missing or unknown extension gets the lower-case
    // default appended.
    const RowCase rows[] = {
        {"IMG_0001.JPG", lfimg::kTypePNG, "IMG_0001.PNG"},
        {"IMG_0001.JPG", lfimg::kTypeBMP, "IMG_0001.BMP"},
        {"IMG_0001.JPG", lfimg::kTypeJPG, "IMG_0001.JPG"},
        {"shot.Jpeg", lfimg::kTypeJPG, "shot.Jpeg"},
        {"shot.jpeg", lfimg::kTypeTIF, "shot.tif"},
        {"scan.TIFF", lfimg::kTypeJPG, "scan.JPG"},
        {"plain", lfimg::kTypePNG, "plain.png"},
        {"my.holiday", lfimg::kTypePNG, "my.holiday.png"},
        {"IMG_0001.JPG", -1, "IMG_0001.JPG"},  // "Supported files" lists them all
        {"", lfimg::kTypePNG, ""},
    };
    for (const RowCase& c : rows)
        EXPECT_EQ(NameForRow(c.name, c.type), c.shown) << c.name << " for " << c.type;

    // " copy" goes before the extension, with a number from 2 on; a name without extension just
    // gets it appended.
    EXPECT_EQ(CopyName("/p/IMG_0003.JPG", 1), "/p/IMG_0003 copy.JPG");
    EXPECT_EQ(CopyName("/p/IMG_0003.JPG", 2), "/p/IMG_0003 copy 2.JPG");
    EXPECT_EQ(CopyName("/p.d/scan", 1), "/p.d/scan copy");

    // The default extension is appended when the name has none or an unknown one (".v2"); any
    // known extension is left as typed, even a read-only one.
    EXPECT_EQ(CompleteSaveName("/p/photo", lfimg::kTypeJPG), "/p/photo.jpg");
    EXPECT_EQ(CompleteSaveName("/p/photo.v2", lfimg::kTypePNG), "/p/photo.v2.png");
    EXPECT_EQ(CompleteSaveName("/p/photo.PNG", lfimg::kTypeJPG), "/p/photo.PNG") << "the name as typed decides";
    EXPECT_EQ(CompleteSaveName("/p/out.wmf", lfimg::kTypeJPG), "/p/out.wmf") << "read only: refused later";
}

TEST(CPixoroCommandLineInfo, LastParameterAndTheGifTestInAnyCase)
{
    CPixoroCommandLineInfo info;
    // Parsing no arguments leaves the last parameter empty; otherwise the last argument is kept
    // whole, spaces included.
    info.Parse({});
    EXPECT_EQ(info.m_strLastParam, "");
    info.Parse({"-x", "/p/a b.jpg"});
    EXPECT_EQ(info.m_strLastParam, "/p/a b.jpg");
    EXPECT_TRUE(CPixoroCommandLineInfo::IsGifParameter("/p/a.gif"));
    // Only the lower-case extension is refused: an upper-case one is opened as a GIF.
    EXPECT_FALSE(CPixoroCommandLineInfo::IsGifParameter("/p/A.GIF"));
    EXPECT_FALSE(CPixoroCommandLineInfo::IsGifParameter("/p/upper.Gif"));
    // Only a name ending in lower-case "gif", even the bare word, counts; ".gifx" and other cases
    // do not.
    EXPECT_TRUE(CPixoroCommandLineInfo::IsGifParameter("gif"));
    EXPECT_FALSE(CPixoroCommandLineInfo::IsGifParameter("/p/a.gifx"));
    EXPECT_FALSE(CPixoroCommandLineInfo::IsGifParameter("/p/a.jpg"));
    EXPECT_FALSE(CPixoroCommandLineInfo::IsGifParameter(""));
}

TEST(CImageFolderList, ListsImageFilesByteOrderedAndFindsTheCurrentOneWithoutCase)
{
    lftest::TempDir dir;
    // Each file holds the single byte "x", which is why the entry size below is 1.
    for (const char* name : {"c.png", "a.jpg", "B.jpg", "d.txt", "e.JPEG", "f.Bmp", "g.gif"})
        lftest::WriteText(dir / name, "x");
    fs::create_directory(dir / "sub.jpg");
    CImageFolderList list;
    list.Reload((dir / "a.jpg").string());
    std::vector<std::string> names;
    for (const CImageFileEntry& e : list.Files())
        names.push_back(fs::path(e.m_strPath).filename().string());
    // Only image extensions in any case are listed, not gif, txt or the folder named sub.jpg; byte
    // order puts upper-case "B.jpg" before "a.jpg".
    EXPECT_EQ(names, (std::vector<std::string>{"B.jpg", "a.jpg", "c.png", "e.JPEG", "f.Bmp"}));
    EXPECT_EQ(list.Files()[1].m_strPath, (dir / "a.jpg").string());
    EXPECT_EQ(list.Files()[1].m_nSize, 1u);
    EXPECT_GT(list.Files()[1].m_time, 0);
    // The current file is found whatever its letter case; a folder or a non-image file gives -1.
    EXPECT_EQ(list.FindIndex((dir / "A.JPG").string()), 1);
    EXPECT_EQ(list.FindIndex((dir / "b.jpg").string()), 0);
    EXPECT_EQ(list.FindIndex((dir / "sub.jpg").string()), -1);
    EXPECT_EQ(list.FindIndex((dir / "d.txt").string()), -1);
}

TEST(CImageFolderList, AMissingFolderGivesAnEmptyList)
{
    lftest::TempDir dir;
    CImageFolderList list;
    // Reloading from a file in a folder that does not exist yields no entries rather than failing.
    list.Reload((dir / "gone" / "a.jpg").string());
    EXPECT_EQ(list.Count(), 0);
}

TEST(ParamFile, OnlyADigitABarAndADigitOnTheLastLineCount)
{
    lftest::TempDir dir;
    const fs::path file = dir / "qkparam.dat";
    EXPECT_FALSE(ReadParamFile(file.string())) << "missing";
    struct Case {
        const char* text;
        int key;  // -1: refused
        int order;
    };
    // Only the last line counts and must be exactly digit, bar, digit, with a trailing newline or
    // CR LF allowed; earlier lines are ignored, while two digits, a letter, a sign, another
    // separator or trailing text are refused.
    const Case cases[] = {
        {"2|1", 2, 1},      {"0|0\n", 0, 0},  {"1|0\r\n", 1, 0}, {"9|9\n2|1\n", 2, 1}, {"", -1, 0},
        {"2|", -1, 0},      {"21|1", -1, 0},  {"a|1", -1, 0},    {"2-1", -1, 0},       {"2|1x", -1, 0},
        {"2|1\nxyz", -1, 0}, {"-1|1", -1, 0},
    };
    for (const Case& c : cases) {
        lftest::WriteText(file, c.text);
        const auto digits = ReadParamFile(file.string());
        if (c.key < 0) {
            EXPECT_FALSE(digits) << c.text;
            continue;
        }
        ASSERT_TRUE(digits) << c.text;
        EXPECT_EQ(digits->sortKey, c.key) << c.text;
        EXPECT_EQ(digits->sortOrder, c.order) << c.text;
    }
}

}  // namespace
