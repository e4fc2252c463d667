#include "editor/ui/CPixoroApp.h"

#include "editor/model/ImageFileTypes.h"
#include "editor/ui/FileDialogFilters.h"
#include "editor/ui/PathText.h"
#include "image/CLfImage.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>

#include <algorithm>

namespace {

TEST(CPixoroAppFileDialog, SaveAsProposesTheNameWithTheExtensionOfTheSelectedFilter)
{
    struct Case {
        int type;
        const char* name;
        const char* proposed;
    };
    const Case cases[] = {
        {lfimg::kTypeJPG, "/tmp/big", "big.jpg"},
        {lfimg::kTypePNG, "/tmp/alpha", "alpha.png"},
        {lfimg::kTypeBMP, "/tmp/plain", "plain.bmp"},
        // TIFF's save row (it is not opened by a row of its own).
        {lfimg::kTypeTIF, "/tmp/scan", "scan.tif"},
        // A format without a save row: the first filter, and its extension.
        {lfimg::kTypeGIF, "/tmp/anim", "anim.bmp"},
        {lfimg::kTypeJPG, "/tmp/kept.jpeg", "kept.jpeg"},
    };
    for (const Case& c : cases) {
        const auto dialog = CPixoroApp::MakeFileDialog(nullptr, c.name, false, c.type);
        const int expectedFilter = std::max(0, ImageFileTypes::GetFilterIndex(c.type, false));
        EXPECT_EQ(dialog->GetFilterIndex(), expectedFilter) << c.name;
        EXPECT_EQ(dialog->GetFilename(), c.proposed) << c.name;
    }
}

// What each filter of the open and the save dialog lists, asked of the toolkit's own
// filters: a camera's capitals as well as small letters.
TEST(CPixoroAppFileDialog, EveryFilterListsItsNamesInAnyLetterCase)
{
    struct Case {
        const char* name;
        int type;  // the row of its own that lists it; 0: none lists it
    };
    const Case cases[] = {
        {"a1.jpg", lfimg::kTypeJPG},   {"a2.JPEG", lfimg::kTypeJPG}, {"a3.png", lfimg::kTypePNG},
        {"a4.bmp", lfimg::kTypeBMP},   {"a5.tif", lfimg::kTypeTIF},  {"a8.Jpg", lfimg::kTypeJPG},
        {"b0.PNG", lfimg::kTypePNG},   {"IMG_0001.JPG", lfimg::kTypeJPG}, {"C.BMP", lfimg::kTypeBMP},
        {"SCAN.TIFF", lfimg::kTypeTIF}, {"x.gif", 0}, {"notes.txt", 0}, {"jpg", 0}, {"a.jpg.txt", 0}, {"a.jpgx", 0},
    };
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "save");
        const auto dialog = CPixoroApp::MakeFileDialog(nullptr, "", open, -1);
        const int rows = static_cast<int>(ImageFileTypes::GetFilterPatterns(open).size());
        EXPECT_FALSE(pixoro::FilterLists(*dialog, rows, "a1.jpg")) << "the dialog holds one filter a row";
        for (int row = 0; row < rows; ++row) {
            const int type = ImageFileTypes::GetTypeFromIndex(row, open);
            for (const Case& c : cases) {
                // "Supported files" lists every file that some row lists.
                const bool expected = type == -1 ? c.type != 0 : c.type == type;
                const auto listed = pixoro::FilterLists(*dialog, row, c.name);
                ASSERT_TRUE(listed) << "filter " << row;
                EXPECT_EQ(*listed, expected) << "filter " << row << ", " << c.name;
            }
        }
    }
}

TEST(PathText, PathsKeepTheirBytesAndShowStrayBytesAsReplacementCharacters)
{
    const std::string latin1 = "/tmp/caf\xe9.jpg";
    EXPECT_EQ(pixoro::PathFromWx(pixoro::PathToWx(latin1)), latin1);
    const std::string utf8 = "/tmp/caf\xc3\xa9 \xe6\x97\xa5.jpg";
    EXPECT_EQ(pixoro::PathToWx(utf8), wxString::FromUTF8(utf8));
    EXPECT_EQ(pixoro::PathFromWx(pixoro::PathToWx(utf8)), utf8);
    EXPECT_EQ(pixoro::ShowText(latin1), wxString::FromUTF8("/tmp/caf\xef\xbf\xbd.jpg"));
    EXPECT_EQ(pixoro::ShowText(utf8), wxString::FromUTF8(utf8));
}

}  // namespace
