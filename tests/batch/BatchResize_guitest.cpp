/*
 * Drives the batch resize dialog through its own controls while it runs modally, and checks what
 * it shows, what it says and which files it writes. ShowModal blocks until the dialog ends, so
 * each test queues its clicks first, with wxTheApp->CallAfter or a PollTimer, and checks the
 * results once ShowModal returns. The fixture writes three gradient JPEGs, puts them all selected
 * in a test document's current folder with a size recorded only for the first, and makes an empty
 * "out" folder. Message, question and folder-picker sinks stand in for user prompts, so tests can
 * collect the texts and choose the answers.
 */
#include "batch/ui/BatchCommands.h"
#include "batch/ui/BatchDialogSupport.h"
#include "batch/ui/CBatchResizeDlg.h"
#include "tests/batch/FileFixtures.h"
#include "manager/model/CQuorixState.h"
#include "resources/manager/BatchDialogs.h"
#include "tests/manager/DocTestSupport.h"
#include "tests/manager/ThumbTestSupport.h"
#include "tests/support/DialogChecks.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Clicks a button, chooses an option or ticks a check box.
void Press(wxWindow* dialog, int id)
{
    // FindWindow searches the dialog's children by id.
    wxWindow* button = dialog->FindWindow(id);
    auto* radio = dynamic_cast<wxRadioButton*>(button);
    auto* check = dynamic_cast<wxCheckBox*>(button);
    // The event type follows the control's class, as a real click would send it: radio button,
    // check box, or plain button for anything else.
    wxCommandEvent click(radio ? wxEVT_RADIOBUTTON : check ? wxEVT_CHECKBOX : wxEVT_BUTTON, id);
    click.SetEventObject(button);
    // The value is set before the event is processed so the handler reads the new state; this
    // helper only ever ticks a check box, never unticks it.
    if (radio)
        radio->SetValue(true);
    if (check)
        check->SetValue(true);
    button->GetEventHandler()->ProcessEvent(click);
}

// ChangeValue sends no text-changed event, so the dialog sees the new text only when a later press
// of OK reads the field.
void Type(wxWindow* dialog, int id, const char* text)
{
    dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id))->ChangeValue(text);
}

// Calls a function every few milliseconds from the event loop.
class PollTimer : public wxTimer {
public:
    explicit PollTimer(std::function<void()> tick) : m_tick(std::move(tick)) {}
    // wxTimer calls Notify from whichever event loop is running, including nested modal loops, so
    // the tick runs on the GUI thread while a dialog is up.
    void Notify() override { m_tick(); }

private:
    std::function<void()> m_tick;
};

// Members are built in declaration order, so dir exists before out and state are derived from it;
// doc is built in SetUp and, being last, is destroyed first.
class BatchResizeGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Width and height of p0, p1 and p2 in turn.
        const int sizes[][2] = {{400, 300}, {200, 400}, {300, 300}};
        for (int i = 0; i < 3; ++i) {
            CLfImage picture = lftest::GradientPicture(sizes[i][0], sizes[i][1]);
            lftest::SavePicture(picture, dir / ("p" + std::to_string(i) + ".jpg"), lfimg::kTypeJPG);
        }
        doc = std::make_unique<lftest::TestDoc>((dir / "qkvex.sess").string(), &state);
        doc->SetCurrentFolder(lftest::TestDoc::MakeFolder(dir.str(), {"p0.jpg", "p1.jpg", "p2.jpg"}));
        CFolderItem* folder = doc->GetCurrentFolder();
        // The first picture is measured; the others are not yet.
        folder->Image(0)->m_nWidth = 400;
        folder->Image(0)->m_nHeight = 300;
        // All three records are selected, so every row starts ticked unless a test changes it.
        for (size_t i = 0; i < 3; ++i)
            folder->Image(i)->m_bSelected = true;
        // Created after the pictures, so the output folder starts empty.
        fs::create_directory(out);
    }

    lftest::TempDir dir;
    fs::path out = dir / "out";
    CQuorixState state{(dir / "settings.ini").string()};
    std::unique_ptr<lftest::TestDoc> doc;
};

}  // namespace

TEST_F(BatchResizeGuiTest, TickedImagesAreResizedByWidthIntoTheChosenFolder)
{
    CBatchResizeDlg dialog;
    dialog.SetDocument(doc.get());
    // Two worker threads for the job.
    dialog.SetThreads(2);
    std::vector<std::string> messages;
    dialog.SetMessageSink([&](const std::string& text, batch::MessageKind) { messages.push_back(text); });
    dialog.SetFolderPicker([&](std::string& folder) {
        folder = out.string();
        return true;
    });
    std::vector<std::string> sizes;
    // Runs once ShowModal has entered its loop and the dialog's controls exist.
    wxTheApp->CallAfter([&] {
        // Column 1 of each row holds the size as "W X H".
        auto* list = dynamic_cast<wxListCtrl*>(dialog.FindWindow(mdlg::kResizeList));
        for (long row = 0; row < list->GetItemCount(); ++row)
            sizes.push_back(list->GetItemText(row, 1).utf8_string());
        // Row 1 (p1) starts ticked from its selection; unticking it keeps p1 out of the job.
        EXPECT_TRUE(list->IsItemChecked(1));
        list->CheckItem(1, false);
        // Choosing resize by width disables the percent field.
        Press(&dialog, mdlg::kResizeByWidth);
        EXPECT_FALSE(dialog.FindWindow(mdlg::kResizePercent)->IsEnabled());
        // Each of the next three presses of OK fails one check, sends one message and leaves the
        // dialog open: not a number, above 4096, then no output folder.
        Type(&dialog, mdlg::kResizeWidth, "1x");
        Press(&dialog, wxID_OK);  // not a number
        Type(&dialog, mdlg::kResizeWidth, "5000");
        Press(&dialog, wxID_OK);  // out of range
        Type(&dialog, mdlg::kResizeWidth, "100");
        Press(&dialog, wxID_OK);  // no folder
        // Browse calls the folder picker set above, which fills in out.
        Press(&dialog, mdlg::kBatchBrowse);
        Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    // p2's row shows 300 X 300 although its record has no size, so the list takes an unmeasured
    // record's size from the picture itself.
    EXPECT_EQ(sizes, (std::vector<std::string>{"400 X 300", "200 X 400", "300 X 300"}));
    EXPECT_EQ(messages, (std::vector<std::string>{"Please enter an integer.",
                                                  "Please enter an integer between 0 and 4096.",
                                                  "Please specify the path to save the resized image"}));
    EXPECT_FALSE(doc->GetCurrentFolder() && fs::exists(out / "p1.jpg")) << "the unticked image";
    CLfImage first((out / "p0.jpg").c_str(), lfimg::kTypeJPG);
    // The height keeps the aspect ratio: 400 x 300 at width 100 gives 100 * 300 / 400 = 75.
    EXPECT_EQ(first.GetWidth(), 100);
    EXPECT_EQ(first.GetHeight(), 75);
    CLfImage third((out / "p2.jpg").c_str(), lfimg::kTypeJPG);
    // 300 x 300 at width 100 gives 100 x 100.
    EXPECT_EQ(third.GetWidth(), 100) << "an unmeasured record takes the picture's size";
    EXPECT_EQ(third.GetHeight(), 100);
}

TEST_F(BatchResizeGuiTest, NothingTickedStaysOpenAndCancelEndsWithCancel)
{
    CBatchResizeDlg dialog;
    dialog.SetDocument(doc.get());
    std::vector<std::string> messages;
    dialog.SetMessageSink([&](const std::string& text, batch::MessageKind) { messages.push_back(text); });
    wxTheApp->CallAfter([&] {
        // The arrows stand beside their fields in one straight column.
        int pairs = 0;
        // The helper returns the names of spin controls not lined up with their fields; pairs
        // shows it checked at least one pair.
        EXPECT_EQ(lftest::SpinsOffTheirFields(dialog, &pairs), std::vector<std::string>{});
        EXPECT_GT(pairs, 0);
        auto* list = dynamic_cast<wxListCtrl*>(dialog.FindWindow(mdlg::kResizeList));
        for (long row = 0; row < list->GetItemCount(); ++row)
            list->CheckItem(row, false);
        // Replace is ticked without sending an event, so only the later press of OK reads it.
        dynamic_cast<wxCheckBox*>(dialog.FindWindow(mdlg::kResizeReplace))->SetValue(true);
        // With no row ticked, OK sends the message below and the dialog stays open.
        Press(&dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        Press(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"No picture selected for upload \n Please select one or more picture to upload"}));
    // After cancel, no record is left ticked.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(doc->GetCurrentFolder()->Image(i)->m_bTicked) << i;
}

TEST_F(BatchResizeGuiTest, IntoThePicturesOwnFolderOnlyWhenTheUserSaysSo)
{
    // Kept to prove p0 is rewritten in place at the end.
    const auto original = lftest::ReadBytes(dir / "p0.jpg");
    std::vector<std::string> questions, messages;
    // The question sink returns whatever answer holds at the time it is asked.
    bool answer = false;
    CBatchResizeDlg dialog;
    dialog.SetDocument(doc.get());
    dialog.SetMessageSink([&](const std::string& text, batch::MessageKind) { messages.push_back(text); });
    dialog.SetQuestionSink([&](const std::string& text) {
        questions.push_back(text);
        return answer;
    });
    wxTheApp->CallAfter([&] {
        auto* folder = dynamic_cast<wxComboBox*>(dialog.FindWindow(mdlg::kBatchOutputFolder));
        // A relative folder is refused with a message naming a full path, and no question is
        // asked.
        folder->ChangeValue("out");  // relative: refused
        Press(&dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal());
        // The pictures' own folder as output makes the dialog ask whether to replace the
        // originals.
        folder->ChangeValue(dir.str());
        Press(&dialog, wxID_OK);  // No: nothing starts
        EXPECT_FALSE(dialog.IsJobRunning());
        EXPECT_TRUE(dialog.IsModal());
        // The second press asks again, which is why two questions are expected, and now starts the
        // job.
        answer = true;
        Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("full path"), std::string::npos) << messages[0];
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], batch::ReplaceOriginalsQuestion(dir.str()));
    EXPECT_NE(lftest::ReadBytes(dir / "p0.jpg"), original);
    CLfImage resized((dir / "p0.jpg").c_str(), lfimg::kTypeJPG);
    EXPECT_EQ(resized.GetWidth(), 200) << "half of 400";
}

// "Replace original" on animations (GIF and PNG) and a 16-bit RGBA picture among pictures
// it can write back: the job does not end as complete (so no "Resize operation
// complete."), and the three are left as they were and listed with the reason.
TEST_F(BatchResizeGuiTest, ReplacingReportsPicturesItWouldFlattenInsteadOfCompleting)
{
    const fs::path own = fs::path(LF_TEST_DATA_DIR) / "batch";
    // The last two are pictures replacing can write back.
    const auto names = {"six-frames.gif", "six-frames.png", "rgba16.png", "rgba8.png", "palette-trns.png"};
    for (const char* name : names)
        fs::copy_file(own / name, dir / name);
    // Replaces the fixture's folder, so only these five records are in the job.
    doc->SetCurrentFolder(lftest::TestDoc::MakeFolder(dir.str(), names));
    for (size_t i = 0; i < names.size(); ++i)
        doc->GetCurrentFolder()->Image(i)->m_bSelected = true;
    CBatchResizeDlg dialog;
    dialog.SetDocument(doc.get());
    dialog.SetThreads(1);  // the failures in list order
    std::vector<std::string> messages;
    dialog.SetMessageSink([&](const std::string& text, batch::MessageKind) { messages.push_back(text); });
    wxTheApp->CallAfter([&] {
        // Press ticks the replace check box and sends its event.
        Press(&dialog, mdlg::kResizeReplace);
        Press(&dialog, wxID_OK);
    });
    // ShowModal returns wxID_ABORT when the job does not end as complete.
    EXPECT_EQ(dialog.ShowModal(), wxID_ABORT);
    // The failures are kept for GetFailures rather than sent to the message sink.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialog.GetFailures(),
              (std::vector<std::string>{"' " + (dir / "six-frames.gif").string() + " '\n was not replaced: it has 6 frames.",
                                        "' " + (dir / "six-frames.png").string() + " '\n was not replaced: it has 6 frames.",
                                        "' " + (dir / "rgba16.png").string() +
                                            " '\n was not replaced: its 16 bits per channel would be cut to 8."}));
    // The three refused pictures are byte for byte the same as their sources.
    for (const char* kept : {"six-frames.gif", "six-frames.png", "rgba16.png"})
        EXPECT_TRUE(lftest::ReadBytes(dir / kept) == lftest::ReadBytes(own / kept)) << kept;
    // The two writable ones are rewritten and still read back as 16 pixels wide.
    EXPECT_EQ(CLfImage((dir / "rgba8.png").c_str(), lfimg::kTypePNG).GetWidth(), 16);
    EXPECT_EQ(CLfImage((dir / "palette-trns.png").c_str(), lfimg::kTypePNG).GetWidth(), 16);
}

TEST_F(BatchResizeGuiTest, APictureThatDoesNotDecodeIsListedAsUnreadableAndToldOnce)
{
    // The manager gave the record of a broken picture the placeholder's size.
    state.m_strAppFolder = std::string(LF_BIN_DIR) + "/";
    CLfImage placeholder((state.m_strAppFolder + "bitmap8.bmp").c_str(), lfimg::kTypeBMP);
    ASSERT_TRUE(placeholder.IsValid());
    // The text written is 20 bytes, matching the size given to the record below.
    lftest::WriteText(dir / "broken.jpg", "not a picture at all");
    doc->GetCurrentFolder()->AddImage(
        std::make_unique<CImageItem>("broken.jpg", (dir / "broken.jpg").string(), 20, 0, 0));
    // Index 3, after the fixture's three pictures.
    CImageItem* broken = doc->GetCurrentFolder()->Image(3);
    // With the placeholder's size the record looks measured, so only decoding the file can show it
    // is unreadable.
    broken->m_nWidth = placeholder.GetWidth();
    broken->m_nHeight = placeholder.GetHeight();
    broken->m_bSelected = true;

    CBatchResizeDlg dialog;
    dialog.SetDocument(doc.get());
    std::vector<std::string> messages, sizes;
    std::vector<bool> ticks;
    dialog.SetMessageSink([&](const std::string& text, batch::MessageKind) { messages.push_back(text); });
    dialog.SetFolderPicker([&](std::string& folder) {
        folder = out.string();
        return true;
    });
    wxTheApp->CallAfter([&] {
        auto* list = dynamic_cast<wxListCtrl*>(dialog.FindWindow(mdlg::kResizeList));
        for (long row = 0; row < list->GetItemCount(); ++row) {
            sizes.push_back(list->GetItemText(row, 1).utf8_string());
            ticks.push_back(list->IsItemChecked(row));
        }
        Press(&dialog, mdlg::kBatchBrowse);
        Press(&dialog, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK) << "the unreadable picture is not part of the job";
    EXPECT_EQ(sizes, (std::vector<std::string>{"400 X 300", "200 X 400", "300 X 300", "Unreadable"}));
    // The unreadable row is left unticked while the others stay ticked.
    EXPECT_EQ(ticks, (std::vector<bool>{true, true, true, false}));
    // All unreadable pictures are named together in a single message.
    EXPECT_EQ(messages, std::vector<std::string>{"These pictures could not be read and are left out:\nbroken.jpg"});
    EXPECT_TRUE(dialog.GetFailures().empty());
    EXPECT_FALSE(fs::exists(out / "broken.jpg"));
}

TEST_F(BatchResizeGuiTest, FailuresAreShownOnceTogetherAboveTheMainWindow)
{
    // Forty pictures whose resized copies may not replace the read-only ones in the
    // output folder.
    CFolderItem* folder = doc->GetCurrentFolder();
    // Each picture is 40 x 30 and has a read-only 10 x 10 copy of the same name in out, so writing
    // every resized copy fails.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "f" + std::to_string(i) + ".jpg";
        CLfImage picture = lftest::GradientPicture(40, 30);
        lftest::SavePicture(picture, dir / name, lfimg::kTypeJPG);
        CLfImage older = lftest::GradientPicture(10, 10);
        lftest::SavePicture(older, out / name, lfimg::kTypeJPG);
        lftest::MakeReadOnly(out / name);
        folder->AddImage(std::make_unique<CImageItem>(name, (dir / name).string(), 100, 0, 0));
        folder->Image(folder->ImageCount() - 1)->m_bSelected = true;
    }
    // The frame must be shown so it can act as the parent of both the dialog and the summary.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    frame->Show();
    batch::BatchHost host;
    host.mainWindow = [frame] { return frame; };
    std::vector<std::string> opened;
    // Records each folder the host is asked to open; only out is expected, once.
    host.openFolder = [&](CQuorixDoc&, const std::string& path) { opened.push_back(path); };
    int summaries = 0;
    bool started = false;
    wxWindow* summaryParent = nullptr;
    std::string summaryText;
    // The batch dialog, then the summary; each is answered once it is up. A timer looks
    // for them, leaving the loops free for the job's messages.
    std::function<void()> answer = [&] {
        // Only modal dialogs are looked at; the resize dialog is answered on the first tick that
        // finds it, and started keeps later ticks from pressing it again.
        for (wxWindow* top : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(top);
            if (!dialog || !dialog->IsModal())
                continue;
            if (auto* resize = dynamic_cast<CBatchResizeDlg*>(dialog)) {
                if (started)
                    continue;
                started = true;
                EXPECT_EQ(resize->GetParent(), frame);
                resize->SetFolderPicker([&](std::string& chosen) {
                    chosen = out.string();
                    return true;
                });
                Press(resize, mdlg::kBatchBrowse);
                Press(resize, wxID_OK);
            } else {
                ++summaries;
                summaryParent = dialog->GetParent();
                for (wxWindow* child : dialog->GetChildren())
                    if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                        summaryText = text->GetValue().utf8_string();
                dialog->EndModal(wxID_OK);
                return;
            }
        }
    };
    PollTimer poll(answer);
    // Every 50 ms, from inside whichever modal loop is running.
    poll.Start(50);
    // Blocks through the resize dialog and the summary; the timer answers both from within their
    // loops.
    batch::RunBatchResize(*doc, host);
    poll.Stop();
    frame->Destroy();
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(summaryParent, frame);
    // Each of the forty output paths is in the single summary, marked read-only.
    for (int i = 0; i < 40; ++i)
        EXPECT_NE(summaryText.find((out / ("f" + std::to_string(i) + ".jpg")).string() + " '\n is read-only"),
                  std::string::npos)
            << i;
    EXPECT_EQ(opened, std::vector<std::string>{out.string()});
}


namespace {

// The modal window of the batch dialogs' lists that is up, other than skip.
wxDialog* OpenListWindow(const wxDialog* skip)
{
    // Returns the first modal wxDialog in top-level order other than skip, or null when none is
    // up.
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog != skip && dialog->IsModal())
            return dialog;
    return nullptr;
}

// Searches direct children only; returns the first text control or null.
wxTextCtrl* ListOf(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(child))
            return text;
    return nullptr;
}

}  // namespace

TEST_F(BatchResizeGuiTest, ManyUnreadablePicturesAreToldInAListOfFixedSizeOnTheScreen)
{
    CFolderItem* folder = doc->GetCurrentFolder();
    // Each file holds 13 bytes of text and cannot be decoded.
    for (int i = 0; i < 150; ++i) {
        const std::string name = "broken_" + std::to_string(i) + ".jpg";
        lftest::WriteText(dir / name, "not a picture");
        folder->AddImage(std::make_unique<CImageItem>(name, (dir / name).string(), 13, 0, 0));
        folder->Image(folder->ImageCount() - 1)->m_bSelected = true;
    }
    // No OK is pressed: the list of unreadable pictures comes up while the dialog is shown.
    CBatchResizeDlg dialog;
    dialog.SetDocument(doc.get());
    wxRect notice, ok;
    wxString listed;
    int lines = 0;
    bool told = false;
    // told makes sure the list window is measured and ended only once.
    PollTimer poll([&] {
        wxDialog* window = OpenListWindow(&dialog);
        if (!window || told)
            return;
        told = true;
        notice = window->GetScreenRect();
        if (wxWindow* button = window->FindWindow(wxID_OK))
            ok = button->GetScreenRect();
        if (wxTextCtrl* list = ListOf(window)) {
            listed = list->GetValue();
            lines = list->GetNumberOfLines();
        }
        window->EndModal(wxID_OK);
        // Queued rather than called here, so the resize dialog is ended from the event loop after
        // the list window has been ended.
        wxTheApp->CallAfter([&dialog] { dialog.EndModal(wxID_CANCEL); });
    });
    poll.Start(50);
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    poll.Stop();
    ASSERT_TRUE(told);
    // One line per unreadable picture.
    EXPECT_EQ(lines, 150);
    EXPECT_TRUE(listed.Contains("broken_0.jpg") && listed.Contains("broken_149.jpg"));
    // As tall as for a few names, and whole on the screen with its OK button.
    EXPECT_LT(notice.height, 500);
    // The screen rectangle is taken from the display size at the origin.
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    EXPECT_TRUE(screen.Contains(notice)) << notice.x << "," << notice.y << " " << notice.width << "x" << notice.height;
    EXPECT_TRUE(screen.Contains(ok));
}

TEST(BatchListWindow, ALongLineBreaksInsteadOfRunningOutOfSight)
{
    const std::string longLine = "' /home/someone/Pictures/holidays/2024/summer/by the sea/with the family/photo_01.jpg '\n"
                                 " could not be written: No such file or directory, the folder may have been removed";
    wxTextCtrl* list = nullptr;
    long atSecondRow = -1;
    int rowHeight = 0;
    // ShowListWindow blocks in its own modal loop, so this runs while its window is up.
    wxTheApp->CallAfter([&] {
        wxDialog* window = OpenListWindow(nullptr);
        // A failing ASSERT here only leaves the lambda; the window is then never ended by this
        // code.
        ASSERT_NE(window, nullptr);
        list = ListOf(window);
        if (!list) {
            window->EndModal(wxID_OK);  // checked once the window is gone
            return;
        }
        // Gives the text control time to lay out and break its lines before measuring.
        lftest::PumpFor(std::chrono::milliseconds(100));
        rowHeight = list->GetCharHeight();
        // The start of the second row on screen is still within the first line of text
        // when that line broke; a line that runs on puts the second line there.
        list->HitTest(wxPoint(8, rowHeight * 3 / 2 + 4), &atSecondRow);
        window->EndModal(wxID_OK);
    });
    // The first failure's two lines are joined by a space into one long line, followed by a blank
    // line and a second failure.
    batch::ShowListWindow(nullptr, "Batch Resize", "1 picture could not be processed:",
                          longLine.substr(0, longLine.find('\n')) + " " + longLine.substr(longLine.find('\n') + 1) +
                              "\n\nsecond failure");
    ASSERT_NE(list, nullptr);
    ASSERT_GT(rowHeight, 0);
    // A broken first line puts the second row only a few dozen characters in; an unbroken one
    // would put it in the text after the first line.
    EXPECT_GT(atSecondRow, 10);
    EXPECT_LT(atSecondRow, 150);  // the first line holds 170 characters
}
