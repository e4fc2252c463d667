#include "editor/ui/CPixoroApp.h"

#include "editor/model/ImageFileTypes.h"
#include "editor/ui/FileDialogFilters.h"
#include "editor/ui/PathText.h"
#include "image/CLfImage.h"
#include "tests/print/ToolkitPrintDialog.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/timer.h>

#include <algorithm>
#include <filesystem>
#include <string>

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
        // The file's own name whenever the filter lists it, its extension's letters as written.
        {lfimg::kTypeJPG, "/tmp/IMG_0001.JPG", "IMG_0001.JPG"},
        {lfimg::kTypeJPG, "/tmp/a8.Jpg", "a8.Jpg"},
        {lfimg::kTypeJPG, "/tmp/B.JPEG", "B.JPEG"},
        {lfimg::kTypeBMP, "/tmp/C.BMP", "C.BMP"},
        {lfimg::kTypePNG, "/tmp/D.Png", "D.Png"},
        {lfimg::kTypeTIF, "/tmp/SCAN.TIFF", "SCAN.TIFF"},
        {lfimg::kTypeTIF, "/tmp/scan.TIF", "scan.TIF"},
    };
    for (const Case& c : cases) {
        const auto dialog = CPixoroApp::MakeFileDialog(nullptr, c.name, false, c.type);
        const int expectedFilter = std::max(0, ImageFileTypes::GetFilterIndex(c.type, false));
        EXPECT_EQ(dialog->GetFilterIndex(), expectedFilter) << c.name;
        EXPECT_EQ(dialog->GetFilename(), c.proposed) << c.name;
    }
}

// Answers the toolkit's own file dialog as a user would: in the save dialog it reads the name
// shown and presses Enter (Save); a question that follows (replace the file?) is noted and
// answered Replace.
class SaveDialogUser : public wxTimer {
public:
    SaveDialogUser() { Start(200); }
    ~SaveDialogUser() override { Stop(); }

    std::string shown;     // the name the dialog proposed
    bool pressed = false;  // Save was pressed
    bool Asked() const { return m_question.Asked(); }  // the replace question came

    void Notify() override
    {
        void* chooser = Find("gtk_file_chooser_dialog_get_type");
        // While the question is up, it is the question timer's to answer.
        if (!chooser || Find("gtk_message_dialog_get_type"))
            return;
        if (!pressed) {
            char* name = Symbol<char* (*)(void*)>("gtk_file_chooser_get_current_name")(chooser);
            shown = name ? name : "";
            Symbol<void (*)(void*)>("g_free")(name);
            pressed = true;
            m_question.Start(50);
        }
        // As Enter does: the dialog asks its question (if any, once it has looked at the
        // file) before it closes. A dialog still busy with its folder may let a press go,
        // so it is pressed again while it stays.
        Symbol<void (*)(void*, int)>("gtk_dialog_response")(chooser, kResponseAccept);
    }

private:
    static constexpr int kResponseAccept = -3;
    template <class F>
    static F Symbol(const char* name)
    {
        return lftest::gtkprint::Symbol<F>(name);
    }
    static void* Find(const char* typeFunction) { return lftest::gtkprint::ShownWindowOfType(typeFunction); }

    lftest::ReplaceAnswer m_question;
};

// Save As of a file whose extension is written in capitals: the dialog proposes the file's
// own name, and Enter replaces that file after the question any replace asks, instead of
// writing a second file with the extension in small letters beside it.
TEST(CPixoroAppFileDialog, SaveAsKeepsTheFilesOwnNameAndAsksBeforeReplacingIt)
{
    lftest::TempDir dir;
    struct Case {
        int type;
        const char* name;
        bool exists;
    };
    const Case cases[] = {
        {lfimg::kTypeJPG, "IMG_0001.JPG", true}, {lfimg::kTypeJPG, "a8.Jpg", true},
        {lfimg::kTypeBMP, "C.BMP", true},        {lfimg::kTypeTIF, "SCAN.TIFF", true},
        {lfimg::kTypeJPG, "NEW.JPG", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = dir / c.name;
        if (c.exists)
            lftest::WriteText(file, "the picture");
        const auto dialog = CPixoroApp::MakeFileDialog(nullptr, file.string(), false, c.type);
        SaveDialogUser user;
        const int answer = dialog->ShowModal();
        EXPECT_TRUE(user.pressed);
        EXPECT_EQ(user.shown, c.name);
        EXPECT_EQ(user.Asked(), c.exists) << "the replace question";
        ASSERT_EQ(answer, wxID_OK);
        EXPECT_EQ(pixoro::PathFromWx(dialog->GetPath()), file.string());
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
