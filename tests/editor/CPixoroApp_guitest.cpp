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
#include <vector>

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
        // The copy a read-only photo is offered as.
        {lfimg::kTypeJPG, "/tmp/IMG_0003 copy.JPG", "IMG_0003 copy.JPG"},
    };
    for (const Case& c : cases) {
        const auto dialog = CPixoroApp::MakeFileDialog(nullptr, c.name, false, c.type);
        const int expectedFilter = std::max(0, ImageFileTypes::GetFilterIndex(c.type, false));
        EXPECT_EQ(dialog->GetFilterIndex(), expectedFilter) << c.name;
        EXPECT_EQ(dialog->GetFilename(), c.proposed) << c.name;
    }
}

// Waits for the toolkit's own save dialog to show, lets the test look at it or act on it
// as a user would, then cancels it. Pressing Save through the toolkit raced its folder
// scan on a loaded machine and could leave the dialog waiting, so what Save would do is
// read from the dialog instead of provoked.
class SaveDialogTimer : public wxTimer {
public:
    SaveDialogTimer() { Start(100); }
    ~SaveDialogTimer() override { Stop(); }

    bool seen = false;  // the dialog was found

    void Notify() override
    {
        void* chooser = lftest::gtkprint::ShownWindowOfType("gtk_file_chooser_dialog_get_type");
        if (!chooser)
            return;
        Stop();
        seen = true;
        Look(chooser);
        Symbol<void (*)(void*, int)>("gtk_dialog_response")(chooser, lftest::gtkprint::kResponseCancel);
    }

protected:
    virtual void Look(void* chooser) = 0;
    template <class F>
    static F Symbol(const char* name)
    {
        return lftest::gtkprint::Symbol<F>(name);
    }
    // The name the dialog shows.
    static std::string CurrentName(void* chooser)
    {
        char* name = Symbol<char* (*)(void*)>("gtk_file_chooser_get_current_name")(chooser);
        std::string shown = name ? name : "";
        Symbol<void (*)(void*)>("g_free")(name);
        return shown;
    }
};

// The name the save dialog proposes, and whether it asks before it replaces a file (as
// Enter on an existing name then does).
class SaveDialogLook : public SaveDialogTimer {
public:
    std::string shown;
    bool asksToReplace = false;

protected:
    void Look(void* chooser) override
    {
        shown = CurrentName(chooser);
        asksToReplace = Symbol<int (*)(void*)>("gtk_file_chooser_get_do_overwrite_confirmation")(chooser) != 0;
    }
};

// Save As of a file whose extension is written in capitals: the toolkit's dialog proposes
// the file's own name, and asks before it replaces it, instead of proposing the extension
// in small letters (which Enter would write as a second file beside it).
TEST(CPixoroAppFileDialog, SaveAsKeepsTheFilesOwnNameAndAsksBeforeReplacingIt)
{
    lftest::TempDir dir;
    const char* const names[] = {"IMG_0001.JPG", "a8.Jpg", "C.BMP", "SCAN.TIFF"};
    const int types[] = {lfimg::kTypeJPG, lfimg::kTypeJPG, lfimg::kTypeBMP, lfimg::kTypeTIF};
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        const std::filesystem::path file = dir / names[i];
        lftest::WriteText(file, "the picture");
        const auto dialog = CPixoroApp::MakeFileDialog(nullptr, file.string(), false, types[i]);
        SaveDialogLook look;
        EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
        ASSERT_TRUE(look.seen);
        EXPECT_EQ(look.shown, names[i]);
        EXPECT_TRUE(look.asksToReplace);
    }
}

// Picks each of the given filters of the save dialog, as a user would in its type list,
// and reads the name the dialog then shows.
class SaveDialogFilterPicks : public SaveDialogTimer {
public:
    explicit SaveDialogFilterPicks(std::vector<int> rows) : m_rows(std::move(rows)) {}

    std::vector<std::string> shown;  // the name after each pick

protected:
    void Look(void* chooser) override
    {
        struct Item {
            void* data;
            Item* next;
        };
        Item* list = Symbol<Item* (*)(void*)>("gtk_file_chooser_list_filters")(chooser);
        std::vector<void*> filters;
        for (Item* item = list; item; item = item->next)
            filters.push_back(item->data);
        Symbol<void (*)(Item*)>("g_slist_free")(list);
        for (const int row : m_rows) {
            if (static_cast<size_t>(row) >= filters.size())
                break;
            Symbol<void (*)(void*, void*)>("gtk_file_chooser_set_filter")(chooser, filters[static_cast<size_t>(row)]);
            shown.push_back(CurrentName(chooser));
        }
    }

private:
    std::vector<int> m_rows;
};

// Save As with only the type changed: the name's extension follows the type picked, so
// that Enter writes the format the dialog shows, beside the original instead of over it.
TEST(CPixoroAppFileDialog, PickingAnotherTypeGivesTheNameThatTypesExtension)
{
    lftest::TempDir dir;
    const std::filesystem::path file = dir / "IMG_0001.JPG";
    lftest::WriteText(file, "the picture");
    const auto row = [](int type) { return ImageFileTypes::GetFilterIndex(type, false); };
    const auto dialog = CPixoroApp::MakeFileDialog(nullptr, file.string(), false, lfimg::kTypeJPG);
    SaveDialogFilterPicks picks({row(lfimg::kTypePNG), row(lfimg::kTypeBMP), row(-1), row(lfimg::kTypeTIF),
                                 row(lfimg::kTypeJPG)});
    EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
    ASSERT_TRUE(picks.seen);
    EXPECT_EQ(picks.shown, (std::vector<std::string>{"IMG_0001.PNG", "IMG_0001.BMP", "IMG_0001.BMP", "IMG_0001.TIF",
                                                     "IMG_0001.JPG"}));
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
