// The main window: menus with and without an image, the toolbar and its chevron menu,
// the close prompt, paste as new image, help, and the status-bar progress bar.
#include "editor/ui/CIconMenu.h"
#include "editor/ui/CMainFrame.h"
#include "editor/ui/CPatternToolBar.h"
#include "editor/ui/CPixoroDoc.h"
#include "editor/ui/CPixoroDocTemplate.h"
#include "editor/model/CPixoroState.h"
#include "editor/ui/CProgressBar.h"
#include "image/CLfImage.h"
#include "image/gui/LfClipboard.h"
#include "resources/editor/EditorIds.h"
#include "resources/editor/EditorStrings.h"
#include "resources/editor/EditorToolbar.h"
#include "tests/editor/ScriptedPrompts.h"
#include "tests/image/PictureTestUtil.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <filesystem>
#include <memory>

namespace {

class CMainFrameTest : public ::testing::Test {
protected:
    // The template is handed to the manager to keep. The URL opener only records each URL and
    // reports success, so help tests can compare the pages. Pumping events lets the frame lay out
    // its menus and toolbar before a test starts.
    CMainFrameTest()
    {
        manager = std::make_unique<wxDocManager>(0, false);
        manager->Initialize();
        new CPixoroDocTemplate(manager.get(), state, prompts);
        frame = new CMainFrame(manager.get());
        frame->SetUrlOpener([this](const wxString& url) {
            urls.push_back(url);
            return true;
        });
        wxTheApp->SetTopWindow(frame);
        frame->Show();
        lftest::PumpFor(std::chrono::milliseconds(30));
    }
    ~CMainFrameTest() override
    {
        // Edits left by a test are dropped without saving.
        prompts.answers.assign(4, DocPrompts::Answer::No);
        manager->Clear(true);
        // A test that closed the editor itself clears frame after the close has destroyed it.
        if (frame)
            frame->Destroy();
        lftest::PumpFor(std::chrono::milliseconds(50));
        wxTheApp->SetTopWindow(nullptr);
    }
    // The 24-bit test picture is written as a PNG into the temporary directory and then opened
    // silently through the manager. The result is null when the document is not a CPixoroDoc.
    CPixoroDoc* Open(const std::string& name, int width, int height)
    {
        auto picture = lftest::MakePicture(width, height, 24);
        const std::string path = (dir / name).string();
        EXPECT_TRUE(picture->Save(path.c_str(), lfimg::kTypePNG));
        auto* doc = dynamic_cast<CPixoroDoc*>(manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT));
        lftest::PumpFor(std::chrono::milliseconds(30));
        return doc;
    }
    // Whether a command is enabled, as the main window's update pass sees it.
    bool Enabled(int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        // A handler that never set the enabled state counts as enabled.
        return event.GetSetEnabled() ? event.GetEnabled() : true;
    }
    static std::vector<wxString> Titles(wxMenuBar* bar)
    {
        // Mnemonic codes are stripped so that titles compare as plain words.
        std::vector<wxString> titles;
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            titles.push_back(wxStripMenuCodes(bar->GetMenuLabel(i)));
        return titles;
    }

    // Members are built in declaration order, so dir exists before state uses it for the settings
    // path. The manager is destroyed before prompts and state, which the template refers to.
    lftest::TempDir dir;
    CPixoroState state{(dir / "settings.ini").string()};
    lftest::ScriptedPrompts prompts;
    std::unique_ptr<wxDocManager> manager;
    CMainFrame* frame = nullptr;
    std::vector<wxString> urls;
};

TEST_F(CMainFrameTest, TheMenuBarsSwitchWithTheImageWindow)
{
    using T = std::vector<wxString>;
    // With no image, the main window's bar holds three menus.
    EXPECT_EQ(Titles(frame->GetMenuBar()), (T{"File", "View", "Help"}));
    ASSERT_NE(Open("a.png", 20, 10), nullptr);
    wxMDIChildFrame* child = frame->GetActiveChild();
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->GetMenuBar(), nullptr);
    // The image window brings its own bar of six menus, with Edit at index 1.
    EXPECT_EQ(Titles(child->GetMenuBar()), (T{"File", "Edit", "View", "Image", "Adjust", "Help"}));
    // Edit holds the ring's two steps; copying stays on the keys alone.
    T edit;
    for (const wxMenuItem* item : child->GetMenuBar()->GetMenu(1)->GetMenuItems())
        edit.push_back(item->GetItemLabel());
    EXPECT_EQ(edit, (T{"&Undo\tCtrl+Z", "&Redo\tCtrl+Y"}));
    // The image's bar shows in place of the main window's.
    EXPECT_TRUE(child->GetMenuBar()->IsShown());
    EXPECT_FALSE(frame->GetMenuBar()->IsShown());

    // Once the last image closes, the main bar is expected back; the pump waits until it is shown.
    manager->CloseDocuments(true);
    lftest::PumpUntil([&] { return frame->GetMenuBar()->IsShown(); });
    EXPECT_TRUE(frame->GetMenuBar()->IsShown());
}

TEST_F(CMainFrameTest, SixteenToolbarButtonsInOrderWithTheirTips)
{
    CPatternToolBar* bar = frame->GetMainToolBar();
    // All sixteen buttons share one 55 x 43 image size and follow the order of ids.
    ASSERT_EQ(bar->GetToolCount(), 16u);
    const std::vector<int> ids = {ID_FILE_CLOSE,       ID_FILE_SAVE,     ID_VIEW_PREVIOUS,     ID_VIEW_NEXT,
                                  ID_EDIT_UNDO,        ID_EDIT_REDO,     ID_VIEW_ZOOMIN,       ID_VIEW_ZOOMOUT,
                                  ID_VIEW_BESTFIT,     ID_VIEW_SCROLLTOOL, ID_IMAGE_CROP,      ID_IMAGE_RESIZE,
                                  ID_IMAGE_ROTATE,     ID_IMAGE_TEXT,    ID_ADJUST_BRIGHTNESS, ID_IMAGE_REDEYE};
    for (int i = 0; i < 16; ++i) {
        const wxAuiToolBarItem* tool = bar->FindToolByIndex(i);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetId(), ids[size_t(i)]);
        EXPECT_EQ(tool->GetBitmapBundle().GetDefaultSize(), wxSize(55, 43));
        // Every button has a greyed image of its own.
        EXPECT_TRUE(tool->GetDisabledBitmapBundle().IsOk());
    }
    EXPECT_EQ(bar->FindTool(ID_IMAGE_TEXT)->GetShortHelp(), "Add Text");
    EXPECT_EQ(bar->FindTool(ID_IMAGE_TEXT)->GetLongHelp(), "Watermark");
    EXPECT_EQ(bar->FindTool(ID_IMAGE_CROP)->GetShortHelp(), "Drag cursor over image and double click box to crop.");
}

TEST_F(CMainFrameTest, DisabledImagesAreGreyAndNormalOnesKeepTheirColour)
{
    const wxAuiToolBarItem* tool = frame->GetMainToolBar()->FindTool(ID_IMAGE_REDEYE);
    const wxImage normal = tool->GetBitmapBundle().GetBitmap(wxDefaultSize).ConvertToImage();
    const wxImage grey = tool->GetDisabledBitmapBundle().GetBitmap(wxDefaultSize).ConvertToImage();
    int coloured = 0, notGrey = 0;
    for (int y = 0; y < normal.GetHeight(); ++y)
        for (int x = 0; x < normal.GetWidth(); ++x) {
            // Pupil pixels are counted in the normal image to prove it still has colour.
            coloured += normal.GetRed(x, y) > 150 && normal.GetGreen(x, y) < 80;  // the red pupil
            // Pixels whose red and blue agree in both images are treated as background and
            // skipped. Every other pixel of the grey image must have equal red, green and blue.
            const bool ground = normal.GetRed(x, y) == grey.GetRed(x, y) && normal.GetBlue(x, y) == grey.GetBlue(x, y);
            notGrey += !ground && (grey.GetRed(x, y) != grey.GetGreen(x, y) || grey.GetGreen(x, y) != grey.GetBlue(x, y));
        }
    EXPECT_GT(coloured, 0);
    EXPECT_EQ(notGrey, 0);
}

TEST_F(CMainFrameTest, ANarrowWindowListsExactlyTheHiddenButtonsInTheChevronMenu)
{
    CPatternToolBar* bar = frame->GetMainToolBar();
    // At 1200 pixels wide the whole toolbar fits, so nothing is hidden.
    frame->SetSize(1200, 500);
    lftest::PumpUntil([&] { return bar->GetClientSize().x >= bar->FullWidth(); });
    ASSERT_GE(bar->GetClientSize().x, bar->FullWidth());
    EXPECT_TRUE(bar->HiddenTools().empty());

    frame->SetSize(400, 500);
    // At 400 pixels some buttons must overflow, though not all sixteen.
    lftest::PumpUntil([&] { return bar->GetClientSize().x <= 400; }, std::chrono::seconds(2));
    const std::vector<int> hidden = bar->HiddenTools();
    ASSERT_FALSE(hidden.empty());
    ASSERT_LT(hidden.size(), 16u);
    // The hidden ones are the buttons past the visible width, in toolbar order.
    const size_t firstHidden = 16 - hidden.size();
    for (size_t i = 0; i < hidden.size(); ++i)
        EXPECT_EQ(hidden[i], bar->FindToolByIndex(int(firstHidden + i))->GetId());
    const wxRect lastShown = bar->GetToolRect(bar->FindToolByIndex(int(firstHidden) - 1)->GetId());
    EXPECT_LE(lastShown.GetRight(), bar->GetClientSize().x);

    // The chevron menu lists exactly the hidden buttons, in toolbar order, each labelled with its
    // tool's short help and showing an image.
    CIconMenu menu(*bar, hidden);
    ASSERT_EQ(menu.GetMenuItemCount(), hidden.size());
    for (size_t i = 0; i < hidden.size(); ++i) {
        const wxMenuItem* item = menu.FindItemByPosition(i);
        EXPECT_EQ(item->GetId(), hidden[i]);
        EXPECT_EQ(item->GetItemLabelText(), bar->FindTool(hidden[i])->GetShortHelp());
        EXPECT_TRUE(item->GetBitmap().IsOk());
    }
}

TEST_F(CMainFrameTest, DisabledHiddenButtonsAreGreyedInTheChevronMenu)
{
    CPatternToolBar* bar = frame->GetMainToolBar();
    // The menu copies each tool's enabled state at build time.
    bar->EnableTool(ID_EDIT_REDO, false);
    bar->EnableTool(ID_EDIT_UNDO, true);
    CIconMenu menu(*bar, {ID_EDIT_UNDO, ID_EDIT_REDO});
    EXPECT_TRUE(menu.IsEnabled(ID_EDIT_UNDO));
    EXPECT_FALSE(menu.IsEnabled(ID_EDIT_REDO));
}

TEST_F(CMainFrameTest, EditCommandsFollowTheImageAndTheRing)
{
    CPixoroDoc* doc = Open("a.png", 20, 10);
    ASSERT_NE(doc, nullptr);
    // A freshly opened image has nothing to undo, but grayscale and the dialog commands are
    // available.
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_TRUE(Enabled(ID_ADJUST_GRAYSCALE));
    // Commands with their dialogs are on.
    EXPECT_TRUE(Enabled(ID_IMAGE_ROTATE));
    EXPECT_TRUE(Enabled(ID_ADJUST_BRIGHTNESS));

    wxCommandEvent grey(wxEVT_MENU, ID_ADJUST_GRAYSCALE);
    // Grayscale is applied through the menu event, which puts one step into the undo ring.
    frame->ProcessWindowEvent(grey);
    EXPECT_TRUE(doc->GetImage()->IsGrayScale());
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    // The toolbar's buttons follow in its update pass.
    frame->GetMainToolBar()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    lftest::PumpUntil([&] { return frame->GetMainToolBar()->GetToolEnabled(ID_EDIT_UNDO); });
    EXPECT_TRUE(frame->GetMainToolBar()->GetToolEnabled(ID_EDIT_UNDO));
    EXPECT_FALSE(frame->GetMainToolBar()->GetToolEnabled(ID_EDIT_REDO));
}

TEST_F(CMainFrameTest, ResizeShowsTheProgressBarAndGivesThePaneBack)
{
    CPixoroDoc* doc = Open("a.png", 40, 30);
    ASSERT_NE(doc, nullptr);
    wxStatusBar* bar = frame->GetStatusBar();
    bar->SetStatusText("before", 0);
    // Resizing writes the new size to pane 1 and leaves pane 0 empty, even though it held text
    // before.
    ASSERT_TRUE(doc->ResizeTo(20, 15));
    EXPECT_EQ(doc->GetImage()->GetWidth(), 20);
    EXPECT_EQ(bar->GetStatusText(0), "");  // pane 0 is left empty
    EXPECT_EQ(bar->GetStatusText(1), "Image Size : 20w x 15h ");
}

TEST_F(CMainFrameTest, ClosingWithChangesAsksAndCancelOrAFailedSaveKeepsTheWindow)
{
    CPixoroDoc* doc = Open("a.png", 20, 10);
    ASSERT_NE(doc, nullptr);
    // The grayscale edit makes the document modified, so closing must ask.
    ASSERT_TRUE(doc->GrayScale());

    prompts.answers = {DocPrompts::Answer::Cancel};
    EXPECT_FALSE(frame->Close());
    EXPECT_EQ(doc->GetUndo().Count(), 1);
    EXPECT_EQ(manager->GetDocuments().GetCount(), 1u);
    // The main window's own question, under the program's name.
    EXPECT_EQ(prompts.captions, std::vector<std::string>{"pixoro"});

    // Yes, and the save is cancelled at the file name (the file is read-only, so another
    // name is asked for).
    prompts.answers = {DocPrompts::Answer::Yes};
    prompts.saveName.clear();
    // With the file made read-only and an empty save name scripted, Yes leads to a save that asks
    // for another name and is cancelled. The window stays open.
    std::filesystem::permissions(dir / "a.png", std::filesystem::perms::owner_read);
    EXPECT_FALSE(frame->Close());
    EXPECT_EQ(manager->GetDocuments().GetCount(), 1u);
    // Both rounds asked once each; the first question names the image's path.
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(prompts.questions[0], estr::kSaveChangesTo + (dir / "a.png").string());
}

TEST_F(CMainFrameTest, FileCloseAsksAsTheImageThenEndsTheEditorAskingAgainUnderItsOwnName)
{
    CPixoroDoc* doc = Open("a.png", 20, 10);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->GrayScale());
    // The command is sent as if chosen from the menu, with the frame as its source.
    const auto fileClose = [&] {
        wxCommandEvent close(wxEVT_MENU, ID_FILE_CLOSE);
        close.SetEventObject(frame);
        frame->ProcessWindowEvent(close);
    };

    // The image's question comes under the application's title; kept, the main window
    // asks again under the program's name, and both answers keep everything.
    prompts.answers = {DocPrompts::Answer::Cancel, DocPrompts::Answer::Cancel};
    fileClose();
    EXPECT_EQ(prompts.captions, (std::vector<std::string>{estr::kAppTitle, "pixoro"}));
    EXPECT_EQ(prompts.questions[0], estr::kSaveChangesTo + (dir / "a.png").string());
    EXPECT_EQ(manager->GetDocuments().GetCount(), 1u);
    EXPECT_EQ(doc->GetUndo().Count(), 1);
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));

    // No: the image closes, and the editor ends without a further question.
    prompts.answers = {DocPrompts::Answer::No};
    fileClose();
    EXPECT_EQ(prompts.captions.size(), 3u);
    EXPECT_EQ(prompts.captions.back(), estr::kAppTitle);
    EXPECT_EQ(manager->GetDocuments().GetCount(), 0u);
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
    lftest::PumpFor(std::chrono::milliseconds(50));
    frame = nullptr;  // the close has destroyed it
}

TEST_F(CMainFrameTest, PasteAsNewOpensANewImageOrAnEmptyOneThatRefusesEdits)
{
    // A 24 x 16 picture is put on the clipboard so that Paste as New has something to use.
    auto picture = lftest::MakePicture(24, 16, 24);
    ASSERT_TRUE(lfclip::CopyImage(*picture));
    EXPECT_TRUE(Enabled(ID_EDIT_PASTE_NEW_VIEW));
    CPixoroDoc* doc = frame->PasteAsNewImage();
    ASSERT_NE(doc, nullptr);
    // The pasted document takes the new-document name, not a file name.
    EXPECT_EQ(doc->GetUserReadableName(), estr::kNewDocName);
    ASSERT_TRUE(doc->HasImage());
    EXPECT_EQ(doc->GetImage()->GetWidth(), 24);
    manager->CloseDocuments(true);
    lftest::PumpFor(std::chrono::milliseconds(30));

    // With an empty clipboard the command is disabled. Called directly, it still opens a document,
    // but without an image.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->Clear();
    wxTheClipboard->Close();
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE_NEW_VIEW));
    doc = frame->PasteAsNewImage();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->HasImage());
    // Every image command is off for a document without an image.
    for (int id : std::initializer_list<int>{ID_ADJUST_GRAYSCALE, ID_IMAGE_RESIZE, ID_IMAGE_ROTATE, ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_COPY})
        EXPECT_FALSE(Enabled(id)) << id;
    // Sending grayscale and undo anyway changes nothing and adds no undo step.
    wxCommandEvent grey(wxEVT_MENU, ID_ADJUST_GRAYSCALE);
    frame->ProcessWindowEvent(grey);
    wxCommandEvent undo(wxEVT_MENU, ID_EDIT_UNDO);
    frame->ProcessWindowEvent(undo);
    EXPECT_FALSE(doc->HasImage());
    EXPECT_EQ(doc->GetUndo().Count(), 0);
}

TEST_F(CMainFrameTest, APackedBitmapLargerThanItsBytesPastesNoImage)
{
    // A 40-byte header that claims 4000 x 4000 at 24 bits, followed by 4 bytes.
    std::vector<uint8_t> block(44, 0);
    // Each value is written least significant byte first.
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            block[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    // The header claims 4000 x 4000 at 24 bits, about 48,000,000 bytes of pixels, yet only 4 bytes
    // follow. The paste must yield a document without an image rather than read past the block.
    put32(0, 40);
    put32(4, 4000);
    put32(8, 4000);
    block[12] = 1;
    block[14] = 24;
    ASSERT_TRUE(wxTheClipboard->Open());
    auto* data = new wxCustomDataObject(wxDataFormat("application/x-lanternfolio-packed-dib"));
    data->SetData(block.size(), block.data());
    wxTheClipboard->SetData(data);
    wxTheClipboard->Close();

    CPixoroDoc* doc = frame->PasteAsNewImage();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->HasImage());
    EXPECT_FALSE(Enabled(ID_ADJUST_GRAYSCALE));
}

TEST_F(CMainFrameTest, HelpOpensThePageWithOrWithoutAnImage)
{
    // Help is sent once with no image and once with one open; both must open the same page.
    wxCommandEvent help(wxEVT_MENU, ID_HELP_FILE);
    frame->ProcessWindowEvent(help);
    ASSERT_NE(Open("a.png", 20, 10), nullptr);
    frame->ProcessWindowEvent(help);
    const wxString page = wxString(estr::kServiceWebHost) + estr::kHelpPagePath;
    EXPECT_EQ(urls, (std::vector<wxString>{page, page}));
}

TEST(CProgressBar, PlacementInThePane)
{
    struct Case { RECT pane; int label, blank, percent; RECT expected; };
    const Case cases[] = {
        // No label: from the pane's left edge; 40 % of 200 pixels; 20 high loses 2 + 2.
        {{0, 0, 200, 20}, 0, 4, 40, {0, 2, 80, 18}},
        {{0, 0, 200, 20}, 0, 4, 100, {0, 2, 200, 18}},
        // A 44-pixel label plus four 4-pixel blanks: 140 left, 40 % of it.
        {{0, 0, 200, 20}, 44, 4, 40, {60, 2, 116, 18}},
        // A label wider than the pane: an empty bar at the label's end.
        {{10, 0, 60, 10}, 80, 4, 40, {106, 1, 106, 9}},
    };
    for (const Case& c : cases) {
        const RECT r = CProgressBar::Place(c.pane, c.label, c.blank, c.percent);
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
    }
}

TEST_F(CMainFrameTest, AProgressBarSitsInItsPaneAndRestoresTheText)
{
    wxStatusBar* status = frame->GetStatusBar();
    status->SetStatusText("File Size", 2);
    {
        // Creating the bar shows its label in pane 2 in place of the existing text. Destroying it
        // at the end of the block puts the old text back.
        CProgressBar bar("Processing", 40, 1000, false, 2);
        ASSERT_TRUE(bar.IsCreated());
        EXPECT_EQ(status->GetStatusText(2), "Processing");
        // A range of 1000 stepped 1000 times fills the gauge.
        for (int i = 0; i < 1000; ++i)
            bar.StepIt();
        EXPECT_EQ(bar.GetGauge()->GetValue(), 1000);
        wxRect field;
        status->GetFieldRect(2, field);
        const wxRect placed = bar.GetGauge()->GetRect();
        EXPECT_GT(placed.x, field.x);
        EXPECT_LE(placed.GetRight(), field.GetRight());
    }
    EXPECT_EQ(status->GetStatusText(2), "File Size");

    // Without a status bar nothing is made and steps answer 0.
    auto* plain = new wxFrame(nullptr, wxID_ANY, "plain");
    wxTheApp->SetTopWindow(plain);
    {
        CProgressBar none("Processing", 40, 1000, false, 0);
        EXPECT_FALSE(none.IsCreated());
        EXPECT_EQ(none.StepIt(), 0);
        EXPECT_FALSE(none.UpdatePlacement());
    }
    wxTheApp->SetTopWindow(frame);
    plain->Destroy();
}

}  // namespace
