/*
 * GUI tests that open, edit, switch, save and close pictures through the editor's document manager
 * and main frame, and then check the frame title, the status panes, the document list and the
 * files on disk. The fixture supplies the manager, the frame, the shared state, a temporary folder
 * and scripted prompts. The prompts hand out queued answers in order and record each question and
 * message, so a test queues its answers before the action that asks. Files are written into the
 * temporary folder first, then opened by a path, a drop or the recent list.
 */
#include "editor/model/CEarlyDecode.h"
#include "editor/ui/CJpegOptionsDlg.h"
#include "editor/ui/CMainFrame.h"
#include "editor/ui/CPixoroDoc.h"
#include "editor/ui/CPixoroDocTemplate.h"
#include "editor/ui/CPixoroPrompts.h"
#include "editor/model/CPixoroState.h"
#include "editor/ui/CPixoroView.h"
#include "image/CLfImage.h"
#include "resources/editor/EditorIds.h"
#include "resources/editor/EditorStrings.h"
#include "tests/editor/EditorFrameFixture.h"
#include "tests/editor/ScriptedPrompts.h"
#include "tests/editor/SlowDecodePicture.h"
#include "tests/image/PictureTestUtil.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/mdi.h>
#include <wx/statusbr.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Adds three helpers to the fixture: one writes a picture file, one reads a status pane, and one
// opens a picture and leaves one edit on it.
class CPixoroDocTest : public lftest::EditorFrameFixture {
protected:
    // Builds a 24-bit picture of the given size, saves it as PNG into the test folder and returns
    // its path. A failed save is only a non-fatal expectation, so the path still comes back and a
    // later open reports its own error.
    std::string Picture(const std::string& name, int width, int height)
    {
        auto picture = lftest::MakePicture(width, height, 24);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(picture->Save(path.c_str(), lfimg::kTypePNG));
        return path;
    }
    // Pane 1 holds the image size and pane 2 the file size, as the tests below read them.
    wxString Pane(int n) const { return frame->GetStatusBar()->GetStatusText(n); }
    // A new picture of that size, opened and then edited once (turned grey).
    CPixoroDoc* OpenEdited(const std::string& name, int width, int height)
    {
        // wxDOC_SILENT opens the path without a file dialog. The cast yields null when the manager
        // returns no document, and the caller asserts on that.
        auto* doc = dynamic_cast<CPixoroDoc*>(
            manager->CreateDocument(wxString::FromUTF8(Picture(name, width, height)), wxDOC_SILENT));
        if (doc) {
            // The undo entry is taken before the grey edit, so the ring holds the coloured
            // picture. The undo count is then 1, which later tests check as "the edit stays".
            doc->SubmitUndo();
            doc->GetImage()->GrayScale();
        }
        return doc;
    }
};

// The title puts the file name in brackets after the program name. Pane 1 ends with a space. Only
// the prefix of pane 2 is checked, because the byte size depends on the PNG encoder.
TEST_F(CPixoroDocTest, OpeningShowsTheTitleAndTheStatusPanes)
{
    const std::string path = Picture("photo.png", 64, 48);
    wxDocument* doc = manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(frame->GetTitle(), "Lanternfolio Photo Editor [ photo.png ]");
    EXPECT_EQ(Pane(1), "Image Size : 64w x 48h ");
    EXPECT_TRUE(Pane(2).StartsWith(" File Size : ")) << Pane(2);
    EXPECT_EQ(doc->GetTitle(), "photo.png");
    ASSERT_NE(dynamic_cast<CPixoroView*>(doc->GetFirstView()), nullptr);
}

// The first picture has no edits, so no answer is queued and it is replaced without a question.
// The count stays at 1.
TEST_F(CPixoroDocTest, OpeningAnotherImageClosesTheFirst)
{
    const std::string first = Picture("a.png", 10, 10);
    const std::string second = Picture("b.png", 20, 10);
    ASSERT_NE(manager->CreateDocument(wxString::FromUTF8(first), wxDOC_SILENT), nullptr);
    ASSERT_NE(manager->CreateDocument(wxString::FromUTF8(second), wxDOC_SILENT), nullptr);
    EXPECT_EQ(manager->GetDocuments().GetCount(), 1u);
    EXPECT_EQ(Pane(1), "Image Size : 20w x 10h ");
    EXPECT_EQ(frame->GetTitle(), "Lanternfolio Photo Editor [ b.png ]");
}

// A file that holds no picture is found out by reading it, and it is read before the
// picture shown is closed or its edits asked about: the picture, its edits, its title
// and its panes stay, and no window is left for the file.
TEST_F(CPixoroDocTest, AFileThatHoldsNoPictureLeavesTheShownPictureAndItsEdits)
{
    CPixoroDoc* doc = OpenEdited("a.png", 10, 10);
    ASSERT_NE(doc, nullptr);
    // The text file has a picture's extension, so only reading its content can reject it.
    lftest::WriteText(dir / "junk.png", "text under a picture's name");
    EXPECT_EQ(manager->CreateDocument(wxString::FromUTF8((dir / "junk.png").string()), wxDOC_SILENT), nullptr);
    // Lets queued events and deferred prompts run before the checks.
    lftest::PumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(prompts.questions.empty()) << "asked about the edits of a picture that stays";
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].first, "ERROR:It is not a valid PIXORO File.");
    ASSERT_EQ(manager->GetDocuments().GetCount(), 1u);
    // The same pointer proves the shown picture was kept, not reopened.
    EXPECT_EQ(manager->GetDocuments().GetFirst()->GetData(), doc);
    EXPECT_EQ(doc->GetUndo().Count(), 1) << "the edit stays";
    EXPECT_TRUE(doc->GetImage()->IsGrayScale());
    EXPECT_EQ(frame->GetTitle(), "Lanternfolio Photo Editor [ a.png ]");
    EXPECT_EQ(Pane(1), "Image Size : 10w x 10h ");
    EXPECT_EQ(state.m_strCurrentPath, (dir / "a.png").string());
    ASSERT_NE(dynamic_cast<wxMDIParentFrame*>(frame), nullptr);
    // The active MDI child is still the kept document's frame, so no empty window was left for the
    // bad file.
    EXPECT_EQ(dynamic_cast<wxMDIParentFrame*>(frame)->GetActiveChild(), doc->GetFirstView()->GetFrame());
}

// The recent-file list: an entry that names no file any more (removed, or become a
// folder) is told, the picture shown stays with its edits, and the entry leaves the
// list; one that is still a file but holds no picture is told and stays listed.
TEST_F(CPixoroDocTest, ARecentEntryThatDoesNotOpenIsToldAndThePictureStays)
{
    const std::string folder = Picture("became-folder.png", 8, 8);
    const std::string removed = Picture("removed.png", 8, 8);
    lftest::WriteText(dir / "junk.png", "not a picture");
    wxFileHistory* history = manager->GetFileHistory();
    // AddFileToHistory puts each path at the front. The case loop therefore looks up each entry's
    // index instead of relying on the order of adding.
    for (const std::string& path : {folder, removed, (dir / "junk.png").string()})
        history->AddFileToHistory(wxString::FromUTF8(path));
    CPixoroDoc* doc = OpenEdited("a.png", 10, 10);
    ASSERT_NE(doc, nullptr);
    // The picture file is replaced by a folder of the same name, so its recent entry names no file
    // any more.
    std::filesystem::remove(folder);
    std::filesystem::create_directory(folder);
    std::filesystem::remove(removed);
    struct Case {
        std::string path;
        const char* told;
        bool staysListed;
    };
    const Case cases[] = {
        {folder, "Is a folder, not a picture.", false},
        {removed, "Was not found", false},
        {(dir / "junk.png").string(), "It is not a valid PIXORO File.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        prompts.messages.clear();
        // The index is looked up again each time, because a removed entry shifts the ones after
        // it.
        int entry = -1;
        for (size_t i = 0; i < history->GetCount(); ++i)
            if (history->GetHistoryFile(i) == wxString::FromUTF8(c.path))
                entry = int(i);
        ASSERT_GE(entry, 0);
        // wxID_FILE1 plus the index is the menu id the document manager maps to that recent entry.
        wxCommandEvent pick(wxEVT_MENU, wxID_FILE1 + entry);
        manager->ProcessEvent(pick);
        lftest::PumpFor(std::chrono::milliseconds(30));
        // Exactly one message per pick. A second would mean the failure was told twice.
        ASSERT_EQ(prompts.messages.size(), 1u) << "nothing told";
        EXPECT_NE(prompts.messages[0].first.find(c.told), std::string::npos) << prompts.messages[0].first;
        EXPECT_TRUE(prompts.questions.empty());
        ASSERT_EQ(manager->GetDocuments().GetCount(), 1u);
        EXPECT_EQ(manager->GetDocuments().GetFirst()->GetData(), doc);
        EXPECT_EQ(doc->GetUndo().Count(), 1);
        EXPECT_EQ(frame->GetTitle(), "Lanternfolio Photo Editor [ a.png ]");
        EXPECT_EQ(Pane(1), "Image Size : 10w x 10h ");
        bool listed = false;
        for (size_t i = 0; i < history->GetCount(); ++i)
            listed = listed || history->GetHistoryFile(i) == wxString::FromUTF8(c.path);
        // The missing file and the folder leave the list; the junk file stays listed.
        EXPECT_EQ(listed, c.staysListed);
    }
    // An entry that opens still does.
    history->AddFileToHistory(wxString::FromUTF8(Picture("b.png", 20, 10)));
    // b.png is now the newest entry, so wxID_FILE1 picks it. The queued No answers the question
    // about a.png's edit, and b.png replaces a.png.
    prompts.answers = {DocPrompts::Answer::No};
    wxCommandEvent pick(wxEVT_MENU, wxID_FILE1);
    manager->ProcessEvent(pick);
    ASSERT_EQ(manager->GetDocuments().GetCount(), 1u);
    EXPECT_EQ(frame->GetTitle(), "Lanternfolio Photo Editor [ b.png ]");
}

// File > Open (or a drop, or the recent list) of a name that is no picture to open: the
// picture shown stays, with its title and panes, and a message says why.
TEST_F(CPixoroDocTest, ANameThatIsNoPictureToOpenKeepsTheShownPictureAndSaysWhy)
{
    const std::string shown = Picture("a.png", 10, 10);
    wxDocument* doc = manager->CreateDocument(wxString::FromUTF8(shown), wxDOC_SILENT);
    ASSERT_NE(doc, nullptr);
    // The copies are a real picture under no extension and under a trailing non-picture extension.
    // Beside them are a folder with a picture's extension and a missing file.
    std::filesystem::copy_file(shown, dir / "noext");
    std::filesystem::copy_file(shown, dir / "a.png.bak");
    std::filesystem::create_directory(dir / "x.jpg");
    const std::string title = "Lanternfolio Photo Editor [ a.png ]";
    ASSERT_EQ(frame->GetTitle(), title);
    // "x.jpg/" ends in a slash, so the path names the folder as a directory.
    for (const char* name : {"noext", "a.png.bak", "x.jpg/", "missing.png"}) {
        SCOPED_TRACE(name);
        prompts.messages.clear();
        EXPECT_EQ(manager->CreateDocument(wxString::FromUTF8((dir / name).string()), wxDOC_SILENT), nullptr);
        lftest::PumpFor(std::chrono::milliseconds(30));
        ASSERT_EQ(prompts.messages.size(), 1u) << "nothing said why";
        // The message must contain the name itself. The folder, whose name starts with 'x', is
        // checked for the folder wording instead.
        EXPECT_NE(prompts.messages[0].first.find(name[0] == 'x' ? "Is a folder" : name), std::string::npos)
            << prompts.messages[0].first;
        ASSERT_EQ(manager->GetDocuments().GetCount(), 1u);
        EXPECT_EQ(manager->GetDocuments().GetFirst()->GetData(), doc) << "the shown picture stays";
        auto* model = dynamic_cast<CPixoroDoc*>(doc);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->GetImage(), nullptr);
        EXPECT_EQ(model->GetImage()->GetWidth(), 10);
        EXPECT_EQ(frame->GetTitle(), title);
        EXPECT_EQ(Pane(1), "Image Size : 10w x 10h ");
        // The state's current path still names the shown file, so no failed name was recorded
        // there.
        EXPECT_EQ(state.m_strCurrentPath, shown);
    }
}

// The command line's picture decodes on a worker from the program's start: its window is
// made while it decodes, and only then does the open wait for the picture.
TEST_F(CPixoroDocTest, TheCommandLinesPictureGetsItsWindowWhileItIsStillDecoding)
{
    const std::string path = (dir / "large.jpg").string();
    // The open must still find the decode running. If it had finished, the wait hook never runs
    // and the assert on waited below fails.
    ASSERT_TRUE(lftest::WriteSlowDecodeJpeg(path));
    // The decode starts when the object is built. The state points at it so that the open of the
    // same path uses it.
    CEarlyDecode early(path);
    state.m_pEarlyDecode = &early;
    bool waited = false;
    wxDocument* documentWhileWaiting = nullptr;
    wxWindow* windowWhileWaiting = nullptr;
    // Runs only when the open has to wait for the decode. It records which document and window
    // exist at that moment, then spins until the decode is done so the open can go on.
    early.SetWhileWaiting([&] {
        waited = true;
        if (!manager->GetDocuments().empty()) {
            documentWhileWaiting = dynamic_cast<wxDocument*>(manager->GetDocuments().GetFirst()->GetData());
            if (documentWhileWaiting && documentWhileWaiting->GetFirstView())
                windowWhileWaiting = documentWhileWaiting->GetFirstView()->GetFrame();
        }
        while (!early.Done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    wxDocument* doc = manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
    // Cleared right after the open, because early is a local that dies at the end of the test.
    state.m_pEarlyDecode = nullptr;
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(waited) << "decoded before the open began: the order cannot be seen";
    // The document seen during the wait is the one returned, so it was made before the wait, not
    // after.
    EXPECT_EQ(documentWhileWaiting, doc) << "the decode was waited for before the document was made";
    ASSERT_NE(doc->GetFirstView(), nullptr);
    EXPECT_NE(windowWhileWaiting, nullptr);
    EXPECT_EQ(windowWhileWaiting, doc->GetFirstView()->GetFrame());
    EXPECT_EQ(frame->GetTitle(), "Lanternfolio Photo Editor [ large.jpg ]");
    // The pane shows the 4000 by 3000 size of the slow picture, so the decoded result was shown.
    EXPECT_EQ(Pane(1), "Image Size : 4000w x 3000h ");
    EXPECT_TRUE(prompts.messages.empty());
}

// The command line's picture that does not open, while nothing is shown yet: told as any
// open tells it, and no document or window is left.
TEST_F(CPixoroDocTest, TheCommandLinesPictureThatDoesNotOpenIsToldAndLeavesNoWindow)
{
    lftest::WriteText(dir / "junk.jpg", "text under a picture's name");
    std::filesystem::create_directory(dir / "folder.jpg");
    const struct {
        const char* name;
        const char* told;
    } cases[] = {
        {"junk.jpg", "ERROR:It is not a valid PIXORO File."},
        {"missing.jpg", "Was not found"},
        {"folder.jpg", "Is a folder, not a picture."},
    };
    // Kept as the MDI parent, so each case can check that no child window is left active.
    auto* parent = dynamic_cast<wxMDIParentFrame*>(frame);
    ASSERT_NE(parent, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.messages.clear();
        const std::string path = (dir / c.name).string();
        // A fresh decode for each case. It starts even for a missing file or a folder, and the
        // failure surfaces through the open.
        CEarlyDecode early(path);
        ASSERT_TRUE(early.Started());
        state.m_pEarlyDecode = &early;
        EXPECT_EQ(manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT), nullptr);
        // Reset before pumping, since early goes out of scope at the end of the iteration.
        state.m_pEarlyDecode = nullptr;
        lftest::PumpFor(std::chrono::milliseconds(30));
        ASSERT_EQ(prompts.messages.size(), 1u) << "nothing said why";
        EXPECT_NE(prompts.messages[0].first.find(c.told), std::string::npos) << prompts.messages[0].first;
        EXPECT_TRUE(manager->GetDocuments().empty());
        EXPECT_EQ(parent->GetActiveChild(), nullptr) << "a window is left for a file that did not open";
        // With nothing shown, the title has no bracketed name.
        EXPECT_EQ(frame->GetTitle(), "Lanternfolio Photo Editor");
    }
}

TEST_F(CPixoroDocTest, AFileDroppedOnTheWindowOpens)
{
    auto* files = new wxString[1]{wxString::FromUTF8(Picture("dropped.png", 30, 20))};  // the event owns them
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, files);
    // Sent to the frame's own handler, the same path a real drop takes, so the frame's drop
    // handling does the open.
    frame->GetEventHandler()->ProcessEvent(drop);
    ASSERT_EQ(manager->GetDocuments().GetCount(), 1u);
    EXPECT_EQ(Pane(1), "Image Size : 30w x 20h ");
}

TEST_F(CPixoroDocTest, UndoMenuStateFollowsTheRing)
{
    auto* doc = dynamic_cast<CPixoroDoc*>(
        manager->CreateDocument(wxString::FromUTF8(Picture("a.png", 10, 10)), wxDOC_SILENT));
    ASSERT_NE(doc, nullptr);
    // This lambda hides the fixture's state member inside the test. It sends an update-UI event to
    // the document and returns the enabled flag and the label it set.
    auto state = [&](int id) {
        wxUpdateUIEvent event(id);
        doc->ProcessEvent(event);
        return std::make_pair(event.GetEnabled(), event.GetText());
    };
    // Empty ring: Undo is disabled, and the count 0 is shown in the label before the Ctrl+Z
    // accelerator.
    EXPECT_EQ(state(wxID_UNDO), std::make_pair(false, wxString("Undo (0)\tCtrl+Z")));
    doc->SubmitUndo();
    doc->GetImage()->GrayScale();
    EXPECT_EQ(state(wxID_UNDO), std::make_pair(true, wxString("Undo (1)\tCtrl+Z")));
    EXPECT_FALSE(state(wxID_REDO).first);
    // Undo restores the colour and moves the one entry to the redo side. Redo becomes enabled and
    // Undo disabled.
    wxCommandEvent undo(wxEVT_MENU, wxID_UNDO);
    doc->ProcessEvent(undo);
    EXPECT_FALSE(doc->GetImage()->IsGrayScale());
    EXPECT_TRUE(state(wxID_REDO).first);
    EXPECT_FALSE(state(wxID_UNDO).first);
}

TEST_F(CPixoroDocTest, ClosingWithEditsAsksAndCancelKeepsTheDocument)
{
    CPixoroDoc* doc = OpenEdited("a.png", 10, 10);
    ASSERT_NE(doc, nullptr);
    // Cancel makes the close return false and keeps both the document and its edit. The later No
    // discards the edit and the close succeeds.
    prompts.answers = {DocPrompts::Answer::Cancel};
    EXPECT_FALSE(manager->CloseDocument(doc));
    EXPECT_EQ(manager->GetDocuments().GetCount(), 1u);
    EXPECT_EQ(doc->GetUndo().Count(), 1);
    prompts.answers = {DocPrompts::Answer::No};
    EXPECT_TRUE(manager->CloseDocument(doc));
    EXPECT_EQ(manager->GetDocuments().GetCount(), 0u);
}

// Cancel at the question about the shown picture's edits when another opens, by each road
// of opening: both stay, each in its own window. Switching windows shows each one's file
// in the title and panes; Save of each and the main window's close write every picture
// into its own file alone, whatever window was active.
TEST_F(CPixoroDocTest, PicturesKeptSideBySideEachSaveIntoTheirOwnFile)
{
    using Open = std::function<void(const std::string&)>;
    // The three ways of opening, as lambdas over one path. The recent-file road adds the path
    // first, so wxID_FILE1 picks it as the newest entry.
    const std::pair<const char*, Open> roads[] = {
        {"open", [&](const std::string& path) { manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT); }},
        {"drop",
         [&](const std::string& path) {
             auto* files = new wxString[1]{wxString::FromUTF8(path)};  // the event owns them
             wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, files);
             frame->GetEventHandler()->ProcessEvent(drop);
         }},
        {"recent file",
         [&](const std::string& path) {
             manager->GetFileHistory()->AddFileToHistory(wxString::FromUTF8(path));
             wxCommandEvent pick(wxEVT_MENU, wxID_FILE1);
             manager->ProcessEvent(pick);
         }},
    };
    // Activates the document's MDI child and pumps, so the activation events update the title, the
    // panes and the current path before the checks.
    const auto activate = [&](CPixoroDoc* doc) {
        auto* child = dynamic_cast<wxMDIChildFrame*>(doc->GetFirstView()->GetFrame());
        ASSERT_NE(child, nullptr);
        child->Activate();
        lftest::PumpFor(std::chrono::milliseconds(50));
    };
    const auto title = [](const char* name) { return wxString("Lanternfolio Photo Editor [ ") + name + " ]"; };
    for (const auto& [road, open] : roads) {
        SCOPED_TRACE(road);
        CPixoroDoc* shown = OpenEdited("shown.png", 40, 30);
        ASSERT_NE(shown, nullptr);
        const std::string two = Picture("two.png", 24, 36);
        prompts.questions.clear();
        // Cancel at the question about shown.png's edit keeps that picture and opens two.png in a
        // second window instead of replacing it.
        prompts.answers = {DocPrompts::Answer::Cancel};
        open(two);
        lftest::PumpFor(std::chrono::milliseconds(50));
        // Exactly one question, made of kSaveChangesTo followed by the full path of the edited
        // picture.
        EXPECT_EQ(prompts.questions, std::vector<std::string>{estr::kSaveChangesTo + (dir / "shown.png").string()});
        ASSERT_EQ(manager->GetDocuments().GetCount(), 2u);
        auto* second = dynamic_cast<CPixoroDoc*>(manager->GetCurrentDocument());
        ASSERT_NE(second, nullptr);
        ASSERT_NE(second, shown);
        EXPECT_EQ(frame->GetTitle(), title("two.png"));

        activate(shown);
        EXPECT_EQ(manager->GetCurrentDocument(), shown);
        EXPECT_EQ(frame->GetTitle(), title("shown.png"));
        EXPECT_EQ(Pane(1), "Image Size : 40w x 30h ");
        EXPECT_EQ(state.m_strCurrentPath, (dir / "shown.png").string());
        activate(second);
        EXPECT_EQ(frame->GetTitle(), title("two.png"));
        EXPECT_EQ(Pane(1), "Image Size : 24w x 36h ");
        second->SubmitUndo();
        // A second edit, on the other document. Turned right, the 24 by 36 picture saves as 36 by
        // 24, which the reload below checks.
        second->GetImage()->RotateRight();

        // Save of the first picture, its window active again.
        const auto twoBefore = lftest::ReadBytes(two);
        activate(shown);
        wxCommandEvent save(wxEVT_MENU, wxID_SAVE);
        manager->ProcessEvent(save);
        EXPECT_TRUE(lftest::HoldsGreyPicture((dir / "shown.png").string(), 40, 30));
        EXPECT_EQ(lftest::ReadBytes(two), twoBefore) << "the first picture went into the second's file";
        // After the save, shown.png's undo ring is empty, so the close below does not ask about
        // it.
        EXPECT_EQ(shown->GetUndo().Count(), 0);

        // The main window's close asks about the turned picture by its own name.
        const auto shownBefore = lftest::ReadBytes((dir / "shown.png").string());
        prompts.questions.clear();
        prompts.answers = {DocPrompts::Answer::Yes};
        // Only two.png still has an edit, so only it is asked about. Yes saves the turned picture.
        EXPECT_TRUE(frame->Close());
        lftest::PumpFor(std::chrono::milliseconds(50));
        // The close ended the main window, so the stale pointer is dropped until a new frame is
        // made below.
        frame = nullptr;
        EXPECT_EQ(prompts.questions, std::vector<std::string>{estr::kSaveChangesTo + two});
        EXPECT_EQ(manager->GetDocuments().GetCount(), 0u);
        // shown.png was not written again by the close.
        EXPECT_EQ(lftest::ReadBytes((dir / "shown.png").string()), shownBefore);
        CLfImage turned(two.c_str(), lfimg::kTypePNG);
        EXPECT_EQ(turned.GetWidth(), 36);
        EXPECT_EQ(turned.GetHeight(), 24);

        // A new document manager and main window for the next road: the close ended both.
        manager.reset();  // before the new one: the old one's end forgets the process's manager
        manager = std::make_unique<CPixoroDocManager>();
        // The template is made with new and passed the manager, which in wxWidgets registers it
        // with that manager. The new frame is then built on the fresh manager.
        new CPixoroDocTemplate(manager.get(), state, prompts);
        frame = new CMainFrame(manager.get());
        wxTheApp->SetTopWindow(frame);
        frame->Show();
        lftest::PumpFor(std::chrono::milliseconds(30));
        // The files are removed so the next road starts from freshly written pictures.
        std::filesystem::remove(dir / "shown.png");
        std::filesystem::remove(two);
    }
}

// The main window's close asks the active picture, then closes the others with their own
// questions; when one of them is kept, the window stays and the active picture's answer
// no longer stands: closed later, it is asked about again, by its own name.
TEST_F(CPixoroDocTest, AWindowCloseStoppedAtAnotherPictureLeavesTheActiveOneToBeAskedAgain)
{
    CPixoroDoc* first = OpenEdited("first.png", 10, 10);
    ASSERT_NE(first, nullptr);
    // Cancel when active.png opens keeps first.png, and the two sit side by side.
    prompts.answers = {DocPrompts::Answer::Cancel};
    CPixoroDoc* active = OpenEdited("active.png", 20, 10);
    ASSERT_NE(active, nullptr);
    ASSERT_EQ(manager->GetDocuments().GetCount(), 2u);
    ASSERT_EQ(manager->GetCurrentDocument(), active);

    prompts.questions.clear();
    // The active picture is asked first and answered No. Then first.png is asked and answered
    // Cancel, which stops the whole close.
    prompts.answers = {DocPrompts::Answer::No, DocPrompts::Answer::Cancel};
    EXPECT_FALSE(frame->Close());
    EXPECT_EQ(prompts.questions, (std::vector<std::string>{estr::kSaveChangesTo + (dir / "active.png").string(),
                                                           estr::kSaveChangesTo + (dir / "first.png").string()}));
    ASSERT_EQ(manager->GetDocuments().GetCount(), 2u);
    // The No did not discard active.png's edit, because the close stopped before it was carried
    // out.
    EXPECT_EQ(active->GetUndo().Count(), 1);

    prompts.questions.clear();
    prompts.answers = {DocPrompts::Answer::Cancel};
    // Closed alone later, active.png is asked again under its own name, and Cancel keeps it.
    EXPECT_FALSE(manager->CloseDocument(active)) << "closed without a question";
    EXPECT_EQ(prompts.questions, std::vector<std::string>{estr::kSaveChangesTo + (dir / "active.png").string()});
}

// Once the JPEG options dialog shows: a click on Progressive, then Save.
void ChooseProgressiveWhenTheOptionsShow(int triesLeft = 500)
{
    // Posted with CallAfter, so the search runs from the event loop of the modal dialog that
    // DoSave opens. If no modal options dialog is found yet, it posts itself again, up to
    // triesLeft more times.
    wxTheApp->CallAfter([triesLeft] {
        CJpegOptionsDlg* dialog = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CJpegOptionsDlg*>(w); d && d->IsModal())
                dialog = d;
        if (!dialog) {
            if (triesLeft > 0)
                ChooseProgressiveWhenTheOptionsShow(triesLeft - 1);
            return;
        }
        auto* box = dynamic_cast<wxCheckBox*>(dialog->GetControl(IDC_JPEG_PROGRESSIVE));
        // SetValue does not emit an event. The checkbox event with int 1 is therefore sent by
        // hand, so the dialog's handler sees a click.
        box->SetValue(true);
        wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
        click.SetEventObject(box);
        click.SetInt(1);
        box->GetEventHandler()->ProcessEvent(click);
        // An OK button event makes the dialog accept the options and the save go on.
        wxCommandEvent save(wxEVT_BUTTON, wxID_OK);
        dialog->GetEventHandler()->ProcessEvent(save);
    });
}

TEST(CPixoroPrompts, TheProgressiveChoiceOfTheOptionsDialogGivesAProgressiveFile)
{
    lftest::TempDir dir;
    CPixoroState state((dir / "settings.ini").string());
    CPixoroPrompts prompts;
    // The document model is built straight on a state and real prompts, with no manager or frame.
    // The options dialog is then the only thing that needs the GUI.
    CPixoroDocModel doc(state, prompts);
    const std::string path = (dir / "photo.jpg").string();
    ASSERT_TRUE(lftest::MakePicture(48, 32, 24)->Save(path.c_str(), lfimg::kTypeJPG));
    ASSERT_TRUE(doc.OpenDocument(path));
    // Queued before DoSave, so the dialog the save shows gets answered.
    ChooseProgressiveWhenTheOptionsShow();
    ASSERT_TRUE(doc.DoSave(path, false));
    const auto bytes = lftest::ReadBytes(path);
    bool progressive = false, baseline = false;
    // Scans for the JPEG frame markers: FF C2 starts a progressive frame and FF C0 a baseline one.
    // The scan begins at byte 2, past the start-of-image marker.
    for (size_t i = 2; i + 1 < bytes.size(); ++i) {
        progressive |= bytes[i] == 0xFF && bytes[i + 1] == 0xC2;
        baseline |= bytes[i] == 0xFF && bytes[i + 1] == 0xC0;
    }
    EXPECT_TRUE(progressive);
    EXPECT_FALSE(baseline);
    // The progressive choice is kept in the state as the value 1.
    EXPECT_EQ(state.m_nJpegEncoding, 1) << "the default box was checked: progressive is the new preset";
}

}  // namespace
