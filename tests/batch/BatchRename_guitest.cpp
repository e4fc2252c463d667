/*
 * Drives the batch-rename dialog through its widgets. The fixture writes four small files into a
 * temporary folder, opens a test document on them and selects the first three. Each test queues
 * its script with wxTheApp->CallAfter before the dialog's modal loop starts, so the script runs
 * inside that loop and presses controls with synthesised events. Once the dialog closes, the test
 * checks what the script read from the preview list, the folder listing and the file contents.
 * Messages and questions go to sinks the tests install, which record each text and give a fixed
 * answer.
 */
#include "batch/ui/BatchCommands.h"
#include "batch/ui/CBatchRenameDlg.h"
#include "manager/model/CQuorixState.h"
#include "resources/manager/BatchDialogs.h"
#include "tests/manager/DocTestSupport.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A file's bytes: long enough for the folder scan to take it for an image.
std::string Bytes(const std::string& name) { return name + std::string(300, '.'); }

// Returns the first top-level window that is a T and is showing modally, or nullptr when there is
// none. The first test needs it because there the dialog is created by RunBatchRename, not by the
// test.
template <class T>
T* FindModal()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<T*>(top); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// Collects one column of the preview list, row by row, as UTF-8. The tests read column 0 for the
// current names and column 1 for the proposed ones. The dialog must have a list control under
// mdlg::kRenamePreview.
std::vector<std::string> PreviewColumn(wxDialog* dialog, int column)
{
    auto* list = dynamic_cast<wxListCtrl*>(dialog->FindWindow(mdlg::kRenamePreview));
    std::vector<std::string> texts;
    for (long row = 0; row < list->GetItemCount(); ++row)
        texts.push_back(list->GetItemText(row, column).utf8_string());
    return texts;
}

// Clicks a button, chooses an option or ticks a check box.
void Press(wxWindow* dialog, int id)
{
    // The event type follows the control's class: a radio button sends wxEVT_RADIOBUTTON, a check
    // box wxEVT_CHECKBOX and anything else wxEVT_BUTTON, so the dialog's handler for that control
    // is the one reached.
    wxWindow* button = dialog->FindWindow(id);
    auto* check = dynamic_cast<wxCheckBox*>(button);
    wxCommandEvent click(button->IsKindOf(wxCLASSINFO(wxRadioButton)) ? wxEVT_RADIOBUTTON
                         : check                                      ? wxEVT_CHECKBOX
                                                                      : wxEVT_BUTTON,
                         id);
    click.SetEventObject(button);
    // The value is set before the event is processed, so a handler that reads GetValue sees the
    // new choice. A check box is only ever ticked here, so pressing it twice leaves it ticked.
    if (auto* radio = dynamic_cast<wxRadioButton*>(button))
        radio->SetValue(true);
    if (check)
        check->SetValue(true);
    // Sent to the control's own handler, from where the command event travels up to the dialog as
    // a real click's would.
    button->GetEventHandler()->ProcessEvent(click);
}

// Members are built in declaration order: dir comes first, so its path is ready when state's
// constructor is given the settings file inside it, and state comes before the document that SetUp
// gives its address to.
class BatchRenameGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each file holds its own name followed by 300 dots, so after a rename or copy the content
        // tells which original a file came from.
        for (const char* name : {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG", "other.jpg"})
            lftest::WriteText(dir / name, Bytes(name));
        // The session file sits in the same folder as the pictures, which is why Listing leaves it
        // out.
        doc = std::make_unique<lftest::TestDoc>((dir / "qkvex.sess").string(), &state);
        doc->SetCurrentFolder(lftest::TestDoc::MakeFolder(dir.str(), {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG", "other.jpg"}));
        // The first three images in MakeFolder's order, IMG_1 to IMG_3, are selected both by flag
        // and through UpdateSelectionList. other.jpg stays unselected and must come through every
        // test unchanged.
        for (int i = 0; i < 3; ++i) {
            CImageItem* image = doc->GetCurrentFolder()->Image(size_t(i));
            image->m_bSelected = true;
            doc->UpdateSelectionList(image, true);
        }
    }
    // Names in the folder, sorted by byte value with the session file left out. Upper-case letters
    // sort before lower-case, so "TRIP00.jpg" comes before "other.jpg" here, unlike the document's
    // own order checked at the end of the first test.
    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename() != "qkvex.sess")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    lftest::TempDir dir;
    CQuorixState state{(dir / "settings.ini").string()};
    std::unique_ptr<lftest::TestDoc> doc;
};

}  // namespace

// The dialog is reached through state.m_services.batchRename as installed here, with a host whose
// openFolder only records what it is asked to open.
TEST_F(BatchRenameGuiTest, ThreeSelectedImagesAreRenamedAsPreviewedThroughTheServicesEntry)
{
    std::vector<std::string> openedFolders;
    batch::BatchHost host;
    host.openFolder = [&](CQuorixDoc&, const std::string& folder) { openedFolders.push_back(folder); };
    state.m_services.batchRename = [&host](CQuorixDoc& d) { batch::RunBatchRename(d, host); };
    std::vector<std::string> opened, previewed, messages;
    bool scripted = false;
    // Queued before the call at the end of the test: that call does not return while the dialog is
    // modal, so the script can only run from the dialog's own event loop.
    wxTheApp->CallAfter([&] {
        CBatchRenameDlg* dialog = FindModal<CBatchRenameDlg>();
        ASSERT_NE(dialog, nullptr);
        // The question sink answers no to anything asked. messages being empty at the end shows
        // that neither a message nor a question came up.
        dialog->SetMessageSink([&](const std::string& text, batch::MessageKind) { messages.push_back(text); });
        dialog->SetQuestionSink([&](const std::string& text) {
            messages.push_back(text);
            return false;
        });
        // Before any edit, every row is offered the first selected image's stem plus a three-digit
        // counter from 000. IMG_2.JPG is therefore offered as IMG_1001.JPG, as the check on opened
        // shows.
        opened = PreviewColumn(dialog, 1);
        // The user types a pattern, picks upper-case names and lower-case extensions and
        // replaces the originals.
        auto* pattern = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(mdlg::kRenamePattern));
        // Two question marks make a two-digit counter. With the upper-case name and lower-case
        // extension chosen next, IMG_1.JPG becomes TRIP00.jpg and IMG_3.JPG becomes TRIP02.jpg.
        pattern->SetValue("trip??");
        Press(dialog, mdlg::kRenameNameUpper);
        Press(dialog, mdlg::kRenameExtLower);
        // Three groups of option buttons: each keeps its own choice.
        for (int id : {mdlg::kRenameNumbers, mdlg::kRenameNameUpper, mdlg::kRenameExtLower})
            EXPECT_TRUE(dynamic_cast<wxRadioButton*>(dialog->FindWindow(id))->GetValue()) << id;
        // With Replace chosen, the output-folder control is disabled and, at the end, no folder is
        // opened.
        Press(dialog, mdlg::kRenameReplace);
        EXPECT_FALSE(dialog->FindWindow(mdlg::kBatchOutputFolder)->IsEnabled());
        previewed = PreviewColumn(dialog, 1);
        // Only the three selected images are listed, in selection order; other.jpg is not.
        EXPECT_EQ(PreviewColumn(dialog, 0), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"}));
        scripted = true;
        Press(dialog, wxID_OK);
        EXPECT_FALSE(dialog->FindWindow(wxID_OK)->IsEnabled()) << "one job at a time";
    });
    state.m_services.batchRename(*doc);

    EXPECT_TRUE(scripted);
    EXPECT_EQ(opened, (std::vector<std::string>{"IMG_1000.JPG", "IMG_1001.JPG", "IMG_1002.JPG"}));
    const std::vector<std::string> expected{"TRIP00.jpg", "TRIP01.jpg", "TRIP02.jpg"};
    EXPECT_EQ(previewed, expected);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Listing(), (std::vector<std::string>{"TRIP00.jpg", "TRIP01.jpg", "TRIP02.jpg", "other.jpg"}));
    // TRIP01.jpg holds IMG_2.JPG's bytes: the counter follows the rows' order, so each file keeps
    // its own content under its new name.
    EXPECT_EQ(lftest::ReadText(dir / "TRIP01.jpg"), Bytes("IMG_2.JPG"));
    // The document rescanned the folder: its records are the new names, in any letter
    // case as a click in the tree lists them.
    ASSERT_EQ(doc->GetCurrentFolder()->ImageCount(), 4u);
    EXPECT_EQ(doc->GetCurrentFolder()->Image(0)->m_strName, "other.jpg");
    EXPECT_EQ(doc->GetCurrentFolder()->Image(1)->m_strName, "TRIP00.jpg");
    // The rescan drops the old selection, so no image stays selected.
    EXPECT_EQ(doc->GetSelectedImageCount(), 0u);
    EXPECT_TRUE(openedFolders.empty()) << "renamed in place: no output folder to open";
}

// The test builds the dialog itself and sets a folder picker that always returns out, where a file
// named IMG_1001.JPG with other content already exists. The question sink says yes.
TEST_F(BatchRenameGuiTest, CopiesIntoAFolderAndAsksBeforeOverwriting)
{
    const fs::path out = dir / "out";
    fs::create_directory(out);
    lftest::WriteText(out / "IMG_1001.JPG", "old");
    std::vector<std::string> messages, questions;
    CBatchRenameDlg dialog;
    dialog.SetDocument(doc.get());
    dialog.SetMessageSink([&](const std::string& text, batch::MessageKind) { messages.push_back(text); });
    dialog.SetQuestionSink([&](const std::string& text) {
        questions.push_back(text);
        return true;
    });
    dialog.SetFolderPicker([&](std::string& folder) {
        folder = out.string();
        return true;
    });
    wxTheApp->CallAfter([&] {
        Press(&dialog, wxID_OK);  // no folder yet: refused
        // Still modal: the refusal only sends the message checked below and leaves the dialog
        // open.
        EXPECT_TRUE(dialog.IsModal());
        // Browse takes its folder from the picker, which fills in out.
        Press(&dialog, mdlg::kBatchBrowse);
        Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(messages, (std::vector<std::string>{"Please specify the path to save the renamed image"}));
    ASSERT_EQ(questions.size(), 1u);
    // Exactly one question is asked, because only IMG_1001.JPG already existed. Answering yes lets
    // its old content be overwritten, as the next checks show.
    EXPECT_EQ(questions[0], "The specified destination file already exists.\nDo you want to overwrite the existing file?");
    EXPECT_EQ(lftest::ReadText(out / "IMG_1000.JPG"), Bytes("IMG_1.JPG"));
    EXPECT_EQ(lftest::ReadText(out / "IMG_1001.JPG"), Bytes("IMG_2.JPG"));
    EXPECT_EQ(lftest::ReadText(out / "IMG_1002.JPG"), Bytes("IMG_3.JPG"));
    EXPECT_TRUE(fs::exists(dir / "IMG_1.JPG")) << "copies leave the originals";
}

// Letter mode counts a, b, c from the first selected image. A pattern typed without any question
// mark still gets a counter in the preview, and the box shows that counter only after focus leaves
// it.
TEST_F(BatchRenameGuiTest, LetterModeStartsAtAAndAPatternWithoutCounterGetsOne)
{
    CBatchRenameDlg dialog;
    dialog.SetDocument(doc.get());
    std::vector<std::string> letters, appended;
    std::string typed, pattern;
    wxTheApp->CallAfter([&] {
        Press(&dialog, mdlg::kRenameLetters);
        letters = PreviewColumn(&dialog, 1);
        auto* box = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(mdlg::kRenamePattern));
        box->SetValue("day");
        // While the user types, the box keeps what was typed; the names have the counter.
        typed = box->GetValue().utf8_string();
        appended = PreviewColumn(&dialog, 1);
        // No real focus change happens in the test, so the kill-focus event is built and sent to
        // the box's handler as the toolkit would send it.
        wxFocusEvent leave(wxEVT_KILL_FOCUS, box->GetId());
        leave.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(leave);
        pattern = box->GetValue().utf8_string();
        // Cancel ends the modal loop without running the job; the originals stay, as the last
        // check shows.
        Press(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(letters, (std::vector<std::string>{"IMG_1a.JPG", "IMG_1b.JPG", "IMG_1c.JPG"}));
    EXPECT_EQ(typed, "day");
    EXPECT_EQ(pattern, "day?") << "the counter shows once the user has left the box";
    EXPECT_EQ(appended, (std::vector<std::string>{"daya.JPG", "dayb.JPG", "dayc.JPG"}));
    EXPECT_TRUE(fs::exists(dir / "IMG_1.JPG"));
}

// A name whose bytes are not UTF-8 (Latin-1 "ÿþ"): the pattern and the lists show each
// such byte as U+FFFD, and where the user left the pattern's text the new name keeps the
// old name's bytes; what the user typed is taken as typed.
TEST_F(BatchRenameGuiTest, ANameThatIsNotUtf8KeepsItsBytesWhereThePatternWasLeft)
{
    // The file on disk gets these raw bytes. The dialog must show them as replacement characters,
    // yet write them back unchanged.
    const std::string name = "f\xFF\xFE.jpg";
    const std::string shownStem = "f\xEF\xBF\xBD\xEF\xBF\xBD";  // f and two U+FFFD
    lftest::WriteText(dir / name, Bytes("latin"));
    // Replaces the fixture's folder with one holding only this file and other.jpg, so the one
    // selected row is this file.
    doc->SetCurrentFolder(lftest::TestDoc::MakeFolder(dir.str(), {name.c_str(), "other.jpg"}));
    doc->GetCurrentFolder()->Image(0)->m_bSelected = true;
    CBatchRenameDlg dialog;
    dialog.SetDocument(doc.get());
    std::vector<std::string> messages;
    dialog.SetMessageSink([&](const std::string& text, batch::MessageKind) { messages.push_back(text); });
    std::string shown, edited;
    std::vector<std::string> oldNames, proposed, previewed;
    wxTheApp->CallAfter([&] {
        auto* box = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(mdlg::kRenamePattern));
        shown = box->GetValue().utf8_string();
        oldNames = PreviewColumn(&dialog, 0);
        proposed = PreviewColumn(&dialog, 1);
        // The suffix is added after the counter, which keeps its three digits, so the proposal
        // becomes the stem, then 000, then _x.
        box->SetValue(box->GetValue() + "_x");  // the user adds to the end
        edited = box->GetValue().utf8_string();
        previewed = PreviewColumn(&dialog, 1);
        Press(&dialog, mdlg::kRenameReplace);
        Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(shown, shownStem + "???");
    EXPECT_EQ(oldNames, std::vector<std::string>{shownStem + ".jpg"});
    EXPECT_EQ(proposed, std::vector<std::string>{shownStem + "000.jpg"});
    EXPECT_EQ(edited, shownStem + "???_x");
    EXPECT_EQ(previewed, std::vector<std::string>{shownStem + "000_x.jpg"});
    EXPECT_TRUE(messages.empty());
    // On disk the new name carries the original two bytes, not the replacement characters shown in
    // the dialog.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG", "f\xFF\xFE" "000_x.jpg", "other.jpg"}));
    EXPECT_EQ(lftest::ReadText(dir / ("f\xFF\xFE" "000_x.jpg")), Bytes("latin"));
}
