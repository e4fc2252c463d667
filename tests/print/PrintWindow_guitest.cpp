/*
 * Exercises the print window through GUI tests. A fixture builds a temporary working folder
 * holding the layout file and a folder of solid-colour bitmaps, starts a manager, and opens the
 * print window through the preview menu command. Tests drive the window with synthesized button
 * and mouse events. They read back the document's layout state, the page view's cell sequence and
 * the messages caught by a sink installed on each opened window. Derived fixtures print through a
 * substituted runner to PostScript, or through the toolkit's dialog to a PDF file printer, then
 * rasterise the pages and compare pixel colours at computed cell centres within a per-channel
 * tolerance.
 */
#include "image/CLfImage.h"
#include "manager/ui/CMainFrame.h"
#include "manager/ui/CQuorixDoc.h"
#include "manager/ui/CQuorixDocManager.h"
#include "manager/model/CQuorixState.h"
#include "manager/model/ThumbnailPixels.h"
#include "print/ui/CLockSplitterWnd.h"
#include "print/ui/CPrintBarDlg.h"
#include "print/ui/CPrintFrame.h"
#include "print/ui/CPrintLayoutView.h"
#include "print/ui/CPrintLeftView.h"
#include "print/ui/CQKPrintView.h"
#include "print/ui/PrintWindowService.h"
#include "resources/manager/ManagerIds.h"
#include "resources/print/PrintIds.h"
#include "tests/image/ClearHalfPictures.h"
#include "tests/manager/FrameTestSupport.h"
#include "tests/manager/ManagerHarness.h"
#include "tests/print/PostScriptRun.h"
#include "tests/print/ToolkitPrintDialog.h"
#include "tests/support/GuiTest.h"
#include "tests/support/TestEnv.h"

#include "controls/CHoverButton.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/weakref.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An 8-bit RGB triple, used both to paint the test pictures and as the expected value when
// read-back pixels are compared.
struct Colour {
    uint8_t r, g, b;
};

// Solid pictures, one colour each, as the folder's images.
const Colour kColours[] = {{220, 30, 30}, {30, 160, 40}, {30, 60, 220}, {230, 200, 20}, {150, 40, 170}, {20, 190, 200}};

// Writes a 24-bit picture filled with one colour and saves it as BMP. Because the assertion sits
// in a void helper, a failed save ends only this call: the failure is recorded and the caller
// carries on.
void WritePicture(const fs::path& file, int width, int height, Colour colour)
{
    CLfImage image(width, height, 24);
    for (int y = 0; y < height; ++y) {
        // Row y starts at GetBits(y), and pixel x takes three bytes from offset 3x, stored blue,
        // green, red. For {220, 30, 30} that gives the bytes 30, 30, 220.
        uint8_t* row = image.GetBits(static_cast<uint32_t>(y));
        for (int x = 0; x < width; ++x) {
            row[3 * x] = colour.b;
            row[3 * x + 1] = colour.g;
            row[3 * x + 2] = colour.r;
        }
    }
    ASSERT_TRUE(image.Save(file.string().c_str(), lfimg::kTypeBMP));
}

// Passes when every channel differs from c by at most tolerance. With the default of 40, the pixel
// {200, 50, 50} is near {220, 30, 30}, but with a tolerance of 8 it is not. A probe outside the
// image returns false, so a miscomputed position fails the expectation instead of reading off the
// image.
bool Near(const wxImage& image, int x, int y, Colour c, int tolerance = 40)
{
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return false;
    return std::abs(image.GetRed(x, y) - c.r) <= tolerance && std::abs(image.GetGreen(x, y) - c.g) <= tolerance &&
           std::abs(image.GetBlue(x, y) - c.b) <= tolerance;
}

// Formats one pixel as "r,g,b" so failure messages show the colour that was actually found.
std::string ColourAt(const wxImage& image, int x, int y)
{
    return std::to_string(image.GetRed(x, y)) + "," + std::to_string(image.GetGreen(x, y)) + "," +
           std::to_string(image.GetBlue(x, y));
}

// Lists each cell's image index in page order, empty places included, so a test can compare the
// whole sequence in one expectation.
std::vector<int> CellIndexes(const PrintCellSequence& cells)
{
    std::vector<int> indexes;
    for (size_t i = 0; i < cells.CellCount(); ++i)
        indexes.push_back(cells.Cell(i)->m_nImageIndex);
    return indexes;
}

// Each test gets a fresh temporary folder, working folder and manager. The raw frame and doc
// pointers are owned by the manager and are valid only while app lives.
class PrintWindowTest : public ::testing::Test {
protected:
    // The working folder is switched before the manager is made, so anything the manager reads
    // from the working folder comes from the temporary folder.
    void SetUp() override
    {
        // The layout file is read from the working folder, its pictures from beside the
        // programs.
        fs::copy_file(fs::path(LF_BIN_DIR) / "LayoutConfig.txt", dir / "LayoutConfig.txt");
        cwd = std::make_unique<lftest::ScopedCwd>(dir.path());
        fs::create_directories(dir / "photos");
        app = std::make_unique<lftest::Manager>(dir);
        // The app folder is the binaries' folder with a trailing slash.
        app->state->m_strAppFolder = std::string(LF_BIN_DIR) + "/";
        // Routes the print-layout service to the real print window, so the preview menu command in
        // PrintPreview reaches a CPrintFrame.
        app->state->m_services.printLayout = [](CQuorixDoc& doc, wxWindow* main) { OpenPrintWindow(doc, main); };
        frame = app->frame;
        doc = app->doc;
    }
    // The manager and its windows are destroyed first, while the working folder and temporary
    // folder still exist. The remaining members then go in reverse order of declaration: the
    // working folder is restored before the temporary folder is removed.
    void TearDown() override { app.reset(); }

    // A folder of `count` pictures of width x height, made the current folder.
    CFolderItem* MakeFolder(int count, int width = 60, int height = 40)
    {
        // The folder is owned here until SetCurrentFolder takes it. The raw pointer returned stays
        // usable while the document holds the folder.
        auto folder = std::make_unique<CFolderItem>("photos", (dir / "photos").string(), 0);
        for (int i = 0; i < count; ++i) {
            const std::string name = "photo" + std::to_string(i) + ".bmp";
            const fs::path file = dir / "photos" / name;
            // Colours repeat every six pictures, so picture 7 gets kColours[1].
            WritePicture(file, width, height, kColours[i % 6]);
            folder->AddImage(std::make_unique<CImageItem>(name, file.string(), int64_t(fs::file_size(file)), 0, 0));
        }
        CFolderItem* made = folder.get();
        doc->SetCurrentFolder(std::move(folder));
        return made;
    }
    // Clears every image's selection before setting the listed ones, so the result depends only on
    // indexes. Indexes are not range-checked here.
    void Select(CFolderItem* folder, std::vector<int> indexes)
    {
        for (auto& image : folder->m_arrImages)
            image->m_bSelected = false;
        for (int i : indexes)
            folder->Image(static_cast<size_t>(i))->m_bSelected = true;
    }
    CPrintFrame* PrintPreview()
    {
        // Sends the command through the main frame's event handler, the same route a menu choice
        // takes.
        wxCommandEvent preview(wxEVT_MENU, ID_FILE_PRINT_PREVIEW);
        frame->GetEventHandler()->ProcessEvent(preview);
        // Returns null when no print window exists for the frame. The sink is installed on every
        // call, and reopening returns the same hidden window, so messages always land in
        // app->messages.
        CPrintFrame* print = CPrintFrame::FindFor(frame);
        if (print)
            print->SetMessageSink([this](const std::string& text) { app->messages.push_back(text); });
        return print;
    }
    // The layout of the document made current in the page view.
    void UseLayout(CPrintFrame* print, int rows, int columns, int orientation)
    {
        // Writes the layout into the document, then ApplyLayout rebuilds the page view from it.
        // Orientation 1 gives an 11 x 8 inch landscape page; any other value gives an 8 x 11
        // portrait page.
        doc->m_pPrintLayout->m_nRows = rows;
        doc->m_pPrintLayout->m_nColumns = columns;
        doc->m_pPrintLayout->m_nPageOrientation = orientation;
        doc->m_pPrintLayout->m_fPageWidth = orientation == 1 ? 11.0f : 8.0f;
        doc->m_pPrintLayout->m_fPageHeight = orientation == 1 ? 8.0f : 11.0f;
        print->ApplyLayout();
    }
    void Button(CPrintFrame* print, int id)
    {
        // Looks the button up by id on the print bar. If it is missing, the assertion ends the
        // helper without sending anything.
        CHoverButton* button = print->GetPrintBar()->GetButton(id);
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, id);
        // The event object is the button itself, so handlers that look at the source of the click
        // see a real bar button.
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    // The mouse event goes straight to the window's handler, with no real pointer involved. The
    // position is in the window's client coordinates, and shift and ctrl set the modifier flags.
    void Mouse(wxWindow* window, wxEventType type, wxPoint at, bool shift = false, bool ctrl = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetShiftDown(shift);
        event.SetControlDown(ctrl);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }

    // Declared first so it is destroyed last, after cwd has left it.
    lftest::TempDir dir;
    std::unique_ptr<lftest::ScopedCwd> cwd;
    std::unique_ptr<lftest::Manager> app;
    CMainFrame* frame = nullptr;
    CQuorixDoc* doc = nullptr;
};

TEST_F(PrintWindowTest, PrintPreviewOpensTheWindowWithTheLayoutsAndTheSelection)
{
    CFolderItem* folder = MakeFolder(5);
    // Five pictures with 1 and 3 selected: the page should hold exactly these two, in order.
    Select(folder, {1, 3});
    CPrintFrame* print = PrintPreview();
    ASSERT_NE(print, nullptr);
    // Runs the event loop until the print window shows and the main window hides, before either is
    // checked.
    lftest::PumpUntil([&] { return print->IsShown() && !frame->IsShown(); });
    EXPECT_TRUE(print->IsShown());
    EXPECT_FALSE(frame->IsShown()) << "the main window hides";
    EXPECT_EQ(print->GetTitle(), "Lanternfolio Photo Editor");

    // The three locked columns, picker to layout list.
    CLockSplitterWnd* splitter = print->GetSplitter();
    EXPECT_TRUE(splitter->IsLocked());
    EXPECT_EQ(splitter->GetPane(0), static_cast<wxWindow*>(print->GetPicker()));
    EXPECT_EQ(splitter->GetPane(1), static_cast<wxWindow*>(print->GetPageView()));
    EXPECT_EQ(splitter->GetPane(2), static_cast<wxWindow*>(print->GetLayoutList()));
    EXPECT_EQ(print->GetPicker()->GetSize().x, 230);
    EXPECT_LT(print->GetPageView()->GetPosition().x, print->GetLayoutList()->GetPosition().x);
    EXPECT_EQ(print->GetStatusBar()->GetFieldsCount(), 1);
    // Resizing sets the columns: 230 for the picker, the width less 370 for the page.
    print->SetSize(1000, 700);
    // The column widths are waited for, because they are checked only after the resize has been
    // handled.
    lftest::PumpUntil([&] {
        return print->GetPicker()->GetSize().x == 230 &&
               print->GetPageView()->GetSize().x == print->GetClientSize().x - 370;
    });
    const int client = print->GetClientSize().x;
    EXPECT_EQ(print->GetPicker()->GetSize().x, 230);
    EXPECT_EQ(print->GetPageView()->GetSize().x, client - 370);
    EXPECT_EQ(print->GetLayoutList()->GetRect().GetRight(), client - 1) << "the list takes the rest";

    // The shipped layouts, the fourth current (2 x 2) with its highlighted picture.
    CPrintLayoutView* list = print->GetLayoutList();
    // The layout list and the document's layout pictures must both hold all six shipped entries.
    ASSERT_EQ(list->GetCount(), 6u);
    ASSERT_EQ(doc->m_arrLayoutPictures.size(), 6u);
    EXPECT_EQ(doc->m_arrLayoutPictures[0]->m_strName, "layout1x1.bmp");
    EXPECT_GT(doc->m_arrLayoutPictures[0]->m_nSize, 0);
    // Entry 3 is the selected one, matching the document's current 2 x 2 layout.
    EXPECT_TRUE(doc->m_arrLayoutPictures[3]->m_bSelected);
    EXPECT_EQ(doc->m_pPrintLayout->m_nRows, 2);
    EXPECT_EQ(doc->m_pPrintLayout->m_nColumns, 2);
    const Colour orange{253, 146, 34};
    const Colour slate{123, 142, 148};
    // Pixel (0, 0) of a thumbnail carries its frame colour: orange for the highlighted entry,
    // slate for the others. The loop waits for the highlight before it is checked.
    lftest::PumpUntil([&] { return Near(list->GetThumbnail(3).ConvertToImage(), 0, 0, orange, 10); });
    EXPECT_TRUE(Near(list->GetThumbnail(3).ConvertToImage(), 0, 0, orange, 10)) << "highlighted";
    EXPECT_TRUE(Near(list->GetThumbnail(2).ConvertToImage(), 0, 0, slate, 10)) << "plain";

    // The page view holds the selected images; the picker shows them marked.
    EXPECT_EQ(CellIndexes(print->GetPageView()->Cells()), (std::vector<int>{1, 3}));
    // The page view uses the document's current layout of 2 rows.
    EXPECT_EQ(print->GetPageView()->Cells().Layout().m_nRows, 2);
    // Opening the window marks the selected images for print: image 1 is marked, image 0 is not.
    EXPECT_TRUE(folder->Image(1)->m_bMarkedForPrint);
    EXPECT_FALSE(folder->Image(0)->m_bMarkedForPrint);
}

TEST_F(PrintWindowTest, ThePreviewWindowLiesWhollyOnTheScreen)
{
    CFolderItem* folder = MakeFolder(3);
    Select(folder, {0});
    CPrintFrame* print = PrintPreview();
    ASSERT_NE(print, nullptr);
    lftest::PumpUntil([&] { return print->IsShown() && !frame->IsShown(); });
    // Waits until the window stops moving and resizing, then compares its final rectangle with the
    // first display's geometry.
    const wxRect rect = lftest::PumpUntilSettled(*print);
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_TRUE(screen.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height
                                       << " on " << screen.width << "x" << screen.height;
}

TEST_F(PrintWindowTest, WithoutALayoutFileInTheWorkingFolderTheShippedOneServes)
{
    fs::remove(dir / "LayoutConfig.txt");  // a manager started from another folder
    Select(MakeFolder(2), {0});
    CPrintFrame* print = PrintPreview();
    ASSERT_NE(print, nullptr);
    // The shipped configuration beside the binaries still gives six layouts and the 2 x 2 default.
    EXPECT_EQ(print->GetLayoutList()->GetCount(), 6u);
    EXPECT_EQ(doc->m_pPrintLayout->m_nRows, 2);
}

TEST_F(PrintWindowTest, ClosingHidesAndTheNextPreviewRebuildsThePage)
{
    CFolderItem* folder = MakeFolder(5);
    Select(folder, {0});
    CPrintFrame* print = PrintPreview();
    ASSERT_NE(print, nullptr);
    // Image 0 is already marked because it was selected when the window opened. AddToPrint appends
    // every marked image, so {0} becomes {0, 0, 4}: a marked image already on the page is added
    // again.
    folder->Image(4)->m_bMarkedForPrint = true;
    print->AddToPrint();
    EXPECT_EQ(CellIndexes(print->GetPageView()->Cells()), (std::vector<int>{0, 0, 4}));

    // Closing hides the print window, shows the main window again and empties the page's cells.
    print->Close();
    EXPECT_FALSE(print->IsShown());
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(print->GetPageView()->Cells().CellCount(), 0u);
    // The loop is pumped briefly so any deferred destruction would have run before the window is
    // looked up.
    lftest::PumpFor(std::chrono::milliseconds(50));
    ASSERT_EQ(CPrintFrame::FindFor(frame), print) << "hidden, not destroyed";

    // The layout chosen stays; the page is built anew from the selection then.
    print->GetLayoutList()->SelectLayout(0);
    Select(folder, {2, 3});
    EXPECT_EQ(PrintPreview(), print);
    EXPECT_TRUE(print->IsShown());
    EXPECT_EQ(CellIndexes(print->GetPageView()->Cells()), (std::vector<int>{2, 3}));
    EXPECT_EQ(print->GetPageView()->Cells().CurrentPage(), 1) << "1 x 1 pages: the last one shows";
    EXPECT_EQ(doc->m_nCurrentLayout, 0);

    // The main window's close takes the print window with it.
    wxWeakRef<wxWindow> printAlive(print);
    wxWeakRef<wxWindow> mainAlive(frame);
    app->Close();
    EXPECT_TRUE(lftest::PumpUntil([&] { return !printAlive && !mainAlive; }));
}

TEST_F(PrintWindowTest, LayoutClicksMakeALayoutCurrentAndShowItsFirstPage)
{
    CFolderItem* folder = MakeFolder(6);
    Select(folder, {0, 1, 2, 3, 4, 5});
    CPrintFrame* print = PrintPreview();
    ASSERT_NE(print, nullptr);
    CQKPrintView* page = print->GetPageView();
    ASSERT_EQ(page->Cells().CurrentPage(), 1);
    CPrintLayoutView* list = print->GetLayoutList();
    // Scrolls to the top so click positions map to entries counted from the list's first picture.
    list->Scroll(0, 0);

    struct Step {
        wxPoint at;
        bool shift;
        int current;
    };
    const Step steps[] = {
        {{30, 30}, false, 0},    // the first picture
        {{30, 100}, false, 1},   // the lowest 20 pixels of picture 0 select entry 1
        {{30, 350}, true, 4},    // Shift toward a later entry: the last stays
        {{30, 30}, true, 3},     // Shift above: the entry just above the current one
        {{30, 900}, false, 3},   // below the last picture: nothing
    };
    // After every click, exactly one entry is selected, the page view takes that entry's rows and
    // columns, and it shows page 0.
    for (const Step& s : steps) {
        Mouse(list, wxEVT_LEFT_DOWN, s.at, s.shift);
        EXPECT_EQ(doc->m_nCurrentLayout, s.current) << s.at.y;
        int selected = 0;
        for (const auto& entry : doc->m_arrLayoutPictures)
            selected += entry->m_bSelected ? 1 : 0;
        EXPECT_EQ(selected, 1);
        EXPECT_EQ(page->Cells().Layout().m_nRows, list->GetLayout(static_cast<size_t>(s.current)).m_nRows);
        EXPECT_EQ(page->Cells().Layout().m_nColumns, list->GetLayout(static_cast<size_t>(s.current)).m_nColumns);
        EXPECT_EQ(page->Cells().CurrentPage(), 0);
    }
    // Layout 3 (2 x 2) holds six images on two pages.
    EXPECT_EQ(page->Cells().PageCount(), 2);
}

TEST_F(PrintWindowTest, PickerMarksAndDoubleClickAdds)
{
    CFolderItem* folder = MakeFolder(5);
    Select(folder, {0});
    CPrintFrame* print = PrintPreview();
    ASSERT_NE(print, nullptr);
    CPrintLeftView* picker = print->GetPicker();
    // Scrolls to the top so the click points fall on cards in their unscrolled grid positions.
    picker->Scroll(0, 0);
    // Returns the indexes of the marked images in ascending order.
    auto marks = [&] {
        std::vector<int> m;
        for (size_t i = 0; i < folder->ImageCount(); ++i) {
            if (folder->Image(i)->m_bMarkedForPrint)
                m.push_back(static_cast<int>(i));
        }
        return m;
    };
    // A plain click replaces the marks: the mark on image 0 set when the window opened is cleared,
    // leaving only image 1.
    Mouse(picker, wxEVT_LEFT_DOWN, {150, 60});  // card 2 (right column)
    EXPECT_EQ(marks(), (std::vector<int>{1}));
    // Shift extends from the last clicked image 1 to image 4, marking 1 to 4.
    Mouse(picker, wxEVT_LEFT_DOWN, {50, 250}, true);  // Shift on card 4
    EXPECT_EQ(marks(), (std::vector<int>{1, 2, 3, 4}));
    // Ctrl toggles image 3 off and leaves the others marked.
    Mouse(picker, wxEVT_LEFT_DOWN, {150, 150}, false, true);  // Ctrl on card 3
    EXPECT_EQ(marks(), (std::vector<int>{1, 2, 4}));
    Mouse(picker, wxEVT_LEFT_DOWN, {150, 300});  // beside the last card: nothing
    EXPECT_EQ(marks(), (std::vector<int>{1, 2, 4}));

    Mouse(picker, wxEVT_LEFT_DCLICK, {150, 300});
    EXPECT_EQ(print->GetPageView()->Cells().CellCount(), 1u) << "a double click beside the cards adds nothing";
    // A double click on the first card adds the marked images: the page's {0} gains 1, 2 and 4.
    Mouse(picker, wxEVT_LEFT_DCLICK, {50, 60});
    EXPECT_EQ(CellIndexes(print->GetPageView()->Cells()), (std::vector<int>{0, 1, 2, 4}));
}

TEST_F(PrintWindowTest, BarButtonsAndTheirMessages)
{
    CFolderItem* folder = MakeFolder(5);
    Select(folder, {0, 1, 2, 3, 4});
    CPrintFrame* print = PrintPreview();
    ASSERT_NE(print, nullptr);
    CQKPrintView* page = print->GetPageView();
    // Five images in the 2 x 2 layout fill two pages, 4 + 1.
    ASSERT_EQ(page->Cells().PageCount(), 2);

    // With no cell selected, Remove Image only reports a message.
    Button(print, printid::kRemoveImage);
    ASSERT_EQ(app->messages.size(), 1u);
    // rfind(text, 0) == 0 checks that the message starts with the sentence, so anything after it
    // does not matter.
    EXPECT_EQ(app->messages[0].rfind("Please select an image in the print page (the middle pane) to remove.", 0), 0u);

    // The view opened on page index 1, which holds only image 4. Removing that page leaves 4 cells
    // and shows page 0.
    Button(print, printid::kRemovePage);  // page 2 of 2
    EXPECT_EQ(page->Cells().CellCount(), 4u);
    EXPECT_EQ(page->Cells().CurrentPage(), 0);

    page->Cells().Cell(1)->m_bSelected = true;
    // Removing the selected cell 1 leaves an empty place there; the later cells keep their
    // positions.
    Button(print, printid::kRemoveImage);
    EXPECT_EQ(CellIndexes(page->Cells()), (std::vector<int>{0, CPrintCell::kEmptyPlace, 2, 3}));

    // With nothing marked, Add To Print reports the second message.
    for (auto& image : folder->m_arrImages)
        image->m_bMarkedForPrint = false;
    Button(print, printid::kAddToPrint);
    ASSERT_EQ(app->messages.size(), 2u);
    EXPECT_EQ(app->messages[1].rfind("You have not chosen any image to add to the print page.", 0), 0u);
    folder->Image(4)->m_bMarkedForPrint = true;
    // The marked image 4 fills the empty place, so the page keeps 4 cells.
    Button(print, printid::kAddToPrint);
    EXPECT_EQ(CellIndexes(page->Cells()), (std::vector<int>{0, 4, 2, 3}));

    // A print dialog that gives no printer.
    print->SetPrintRunner([](wxWindow*, wxPrintout&, wxPrintDialogData&) {
        return lfplat::ClassifyPrint(false, true, nullptr, "");
    });
    Button(print, printid::kPrintPage);
    ASSERT_EQ(app->messages.size(), 3u);
    EXPECT_EQ(app->messages[2], "Invalid Printer");
    // A cancelled dialog says nothing.
    print->SetPrintRunner([](wxWindow*, wxPrintout&, wxPrintDialogData&) {
        return lfplat::ClassifyPrint(false, false, nullptr, "");
    });
    // A cancelled outcome adds no message, so the count stays at 3.
    Button(print, printid::kPrintAllPages);
    EXPECT_EQ(app->messages.size(), 3u);
}

TEST_F(PrintWindowTest, PreviewPaintsThePageAndHitsTheHeaderButtons)
{
    // Pictures of 300 x 200 pixels, large enough that every probe below lands inside a picture or
    // its frame.
    CFolderItem* folder = MakeFolder(5, 300, 200);
    Select(folder, {0, 1, 2, 3, 4});
    CPrintFrame* print = PrintPreview();
    ASSERT_NE(print, nullptr);
    CQKPrintView* page = print->GetPageView();
    // A landscape 2 x 2 layout, with the third cell selected so that its frame differs.
    UseLayout(print, 2, 2, 1);
    page->Cells().Cell(2)->m_bSelected = true;

    const wxSize pane(700, 520);
    wxBitmap bitmap(pane);
    PreviewGeometry g;
    {
        // The memory DC lives in an inner scope so the bitmap is released from it before
        // ConvertToImage reads it.
        wxMemoryDC dc(bitmap);
        // Draws at 96 dpi and returns the geometry used to place the probes: cell width, margin,
        // the first cell's top and the header button positions.
        g = page->DrawPreview(dc, pane, 96);
    }
    const wxImage shot = bitmap.ConvertToImage();
    // Each cell of page 1 shows its image in the middle, framed in grey; the selected
    // one has the orange frame two pixels outside.
    for (size_t i = 0; i < 4; ++i) {
        // The cell rectangles are filled in by the drawing, in pane pixels.
        const RECT r = page->Cells().Cell(i)->m_rcCell;
        EXPECT_EQ(r.right - r.left, g.cellWidth);
        const int cx = (r.left + r.right) / 2;
        const int cy = (r.top + r.bottom) / 2;
        EXPECT_TRUE(Near(shot, cx, cy, kColours[i], 8)) << i << ": " << ColourAt(shot, cx, cy);
        // Probes 40 pixels above each centre: the grey frame lies on the cell's left edge, and two
        // pixels further left the orange frame appears only for cell 2.
        EXPECT_TRUE(Near(shot, r.left, cy - 40, Colour{192, 192, 192}, 2)) << i;
        EXPECT_EQ(Near(shot, r.left - 2, cy - 40, Colour{253, 146, 34}, 2), i == 2) << i;
    }
    EXPECT_TRUE(Near(shot, g.margin + 3, g.firstTop - 3, Colour{255, 255, 255}, 0)) << "white paper";
    EXPECT_TRUE(Near(shot, g.margin / 2, 300, Colour{123, 142, 148}, 0)) << "slate around the page";

    // Header buttons step the pages; a click between them does nothing.
    page->SetSize(pane);
    // ApplyLayout left page 0 shown. Next moves to page 1, a click 75 pixels past the previous
    // button's left hits nothing, and Previous returns to page 0.
    Mouse(page, wxEVT_LEFT_DOWN, {g.nextButtonX + 10, 10});
    EXPECT_EQ(page->Cells().CurrentPage(), 1);
    Mouse(page, wxEVT_LEFT_DOWN, {g.previousButtonX + 75, 10});
    EXPECT_EQ(page->Cells().CurrentPage(), 1);
    Mouse(page, wxEVT_LEFT_DOWN, {g.previousButtonX + 10, 10});
    EXPECT_EQ(page->Cells().CurrentPage(), 0);
}

class PrintJobTest : public PrintWindowTest {
protected:
    // Prints through a PostScript file and rasterises its pages at `dpi`.
    std::vector<wxImage> PrintPages(CPrintFrame* print, bool allPages, int dpi, wxPrintOrientation* orientation)
    {
        const fs::path file = dir / (allPages ? "all.ps" : "page.ps");
        print->SetPrintRunner([&](wxWindow*, wxPrintout& printout, wxPrintDialogData& data) {
            *orientation = data.GetPrintData().GetOrientation();
            EXPECT_EQ(data.GetPrintData().GetPaperId(), wxPAPER_A4);
            const bool printed = lftest::PrintToPostScript(printout, data, file.string());
            // The outcome is built from whether the PostScript run produced output.
            return lfplat::ClassifyPrint(printed, !printed, nullptr, "");
        });
        if (allPages)
            print->PrintAllPages();
        else
            print->PrintCurrentPage();
        return lftest::RasterisePostScript(file, dir / "pages", dpi);
    }
};

TEST_F(PrintJobTest, AllPagesPrintEachImageCentredInItsCell)
{
    CFolderItem* folder = MakeFolder(5);
    Select(folder, {0, 1, 2, 3, 4});
    CPrintFrame* print = PrintPreview();
    ASSERT_NE(print, nullptr);
    UseLayout(print, 2, 2, 0);  // portrait

    constexpr int dpi = 50;
    // Starts as landscape, so the check can pass only if the runner recorded portrait.
    wxPrintOrientation orientation = wxLANDSCAPE;
    const std::vector<wxImage> pages = PrintPages(print, true, dpi, &orientation);
    EXPECT_EQ(orientation, wxPORTRAIT);
    ASSERT_EQ(pages.size(), 2u);

    // A4 in inches; cells inside 0.5-inch margins with 0.25-inch gaps. The images
    // (60 x 40 at the screen's resolution, well under 1 inch) sit in the cells' middles.
    const double width = 210 / 25.4, height = 297 / 25.4;
    // A4 is 8.268 x 11.693 inches. Two 0.5-inch margins and one 0.25-inch gap leave cells of
    // (8.268 - 1.25) / 2 = 3.509 by 5.221 inches.
    const double cellWidth = (width - 1.0 - 0.25) / 2, cellHeight = (height - 1.0 - 0.25) / 2;
    // Cell centres in raster pixels. At 50 dpi, row 0 and column 0 give x = int((0.5 + 1.754) *
    // 50) = 112 and y = 155. Row 1 and column 1 give x = int(6.013 * 50) = 300 and y = int(8.582 *
    // 50) = 429.
    auto centre = [&](int row, int column) {
        return wxPoint(int((0.5 + column * (cellWidth + 0.25) + cellWidth / 2) * dpi),
                       int((0.5 + row * (cellHeight + 0.25) + cellHeight / 2) * dpi));
    };
    const Colour white{255, 255, 255};
    for (size_t p = 0; p < pages.size(); ++p) {
        const wxImage& shot = pages[p];
        EXPECT_NEAR(shot.GetWidth(), width * dpi, 2);
        for (int cell = 0; cell < 4; ++cell) {
            // Images fill the cells in row order, four to a page. With five images, page 2 has
            // image 4 in cell 0, and its other cells are empty.
            const size_t index = p * 4 + size_t(cell);
            const wxPoint c = centre(cell / 2, cell % 2);
            if (index < 5) {
                // The second probe sits 3 pixels inside the cell's left edge: for cell 0 that is
                // 112 - 87 + 3 = 28.
                EXPECT_TRUE(Near(shot, c.x, c.y, kColours[index])) << "page " << p + 1 << " cell " << cell << ": "
                                                                   << ColourAt(shot, c.x, c.y);
                // Small images keep their size: a cell's corner stays white.
                EXPECT_TRUE(Near(shot, c.x - int(cellWidth * dpi / 2) + 3, c.y, white, 10));
            } else {
                EXPECT_TRUE(Near(shot, c.x, c.y, white, 10)) << "page " << p + 1 << " empty cell " << cell;
            }
        }
    }
    // The preview now has the proportions of the printable area.
    EXPECT_NEAR(print->GetPageView()->Cells().Layout().m_fPageWidth, width, 0.02);
}

TEST_F(PrintJobTest, CurrentPageOnlyWithLargeImagesReducedToTheirCell)
{
    CFolderItem* folder = MakeFolder(10, 400, 100);
    Select(folder, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    CPrintFrame* print = PrintPreview();
    ASSERT_NE(print, nullptr);
    CQKPrintView* page = print->GetPageView();

    // A landscape layout goes to the print dialog as landscape A4.
    wxPrintOrientation orientation = wxPORTRAIT;
    // This runner only records the orientation and reports a cancel, so nothing is printed here.
    print->SetPrintRunner([&](wxWindow*, wxPrintout&, wxPrintDialogData& data) {
        orientation = data.GetPrintData().GetOrientation();
        return lfplat::ClassifyPrint(false, false, nullptr, "");
    });
    print->PrintCurrentPage();
    EXPECT_EQ(orientation, wxLANDSCAPE);

    // In a 3 x 3 portrait layout, ten images take two pages. The layout change shows page 0, and
    // NextPage moves to page 1, which holds image 9.
    UseLayout(print, 3, 3, 0);
    ASSERT_TRUE(page->Cells().NextPage());
    constexpr int dpi = 30;
    const std::vector<wxImage> pages = PrintPages(print, false, dpi, &orientation);
    ASSERT_EQ(pages.size(), 1u) << "the current page only";
    const wxImage& shot = pages[0];
    // Page 2 holds image 9 in its first cell. 400 x 100 pixels are over 4 inches wide,
    // more than the cell: reduced to the cell's width, 4:1, centred.
    const double width = 210 / 25.4, height = 297 / 25.4;
    // Gaps and margins total 1.5 inches, so each cell is (8.268 - 1.5) / 3 = 2.256 inches wide. At
    // 30 dpi the first cell's centre is (48, 65).
    const double cellWidth = (width - 1.5) / 3, cellHeight = (height - 1.5) / 3;
    const int cx = int((0.5 + cellWidth / 2) * dpi), cy = int((0.5 + cellHeight / 2) * dpi);
    // Image 9 uses colour 9 % 6 = 3.
    const Colour colour = kColours[9 % 6];
    const Colour white{255, 255, 255};
    EXPECT_TRUE(Near(shot, cx, cy, colour)) << ColourAt(shot, cx, cy);
    // The reduced image spans the whole cell, whose left edge is at 0.5 inch, 15 pixels: 2 pixels
    // inside is coloured, 3 pixels outside is white.
    EXPECT_TRUE(Near(shot, int(0.5 * dpi) + 2, cy, colour)) << "as wide as the cell";
    EXPECT_TRUE(Near(shot, int(0.5 * dpi) - 3, cy, white, 10));
    // A 4:1 image 2.256 inches wide is 0.564 inch tall: int(16.92) = 16 pixels. Probes 2 pixels
    // inside and 3 pixels outside its top and bottom edges test the proportion.
    const int quarter = int(cellWidth / 4 * dpi);  // the image's height
    EXPECT_TRUE(Near(shot, cx, cy - quarter / 2 + 2, colour));
    EXPECT_TRUE(Near(shot, cx, cy - quarter / 2 - 3, white, 10)) << "kept to 4:1";
    EXPECT_TRUE(Near(shot, cx, cy + quarter / 2 + 3, white, 10));
    // The second cell's centre: int((0.5 + 3.384 + 0.25) * 30) = 124.
    const int nextCell = int((0.5 + cellWidth * 1.5 + 0.25) * dpi);
    EXPECT_TRUE(Near(shot, nextCell, cy, white, 10)) << "no more images on page 2";
}

// Paper shows no colour a picture hides under its transparency, whichever way the
// picture holds it: a clear part prints white, the rest as it is.
TEST_F(PrintJobTest, ClearPartsOfEveryKindPrintWhite)
{
    constexpr int width = 96, height = 48;  // an inch by half an inch on the screen
    // The folder is built by hand because each case writes its own file under its own name.
    auto folder = std::make_unique<CFolderItem>("photos", (dir / "photos").string(), 0);
    for (const lftest::ClearHalfCase& c : lftest::kClearHalfCases) {
        const fs::path file = lftest::WriteClearHalfFile(c, dir / "photos", width, height);
        folder->AddImage(std::make_unique<CImageItem>(c.file, file.string(), int64_t(fs::file_size(file)), 0, 0));
    }
    CFolderItem* made = folder.get();
    doc->SetCurrentFolder(std::move(folder));
    // Selects every case, index 0 to the case count less one.
    std::vector<int> all(std::size(lftest::kClearHalfCases));
    std::iota(all.begin(), all.end(), 0);
    Select(made, all);
    CPrintFrame* print = PrintPreview();
    ASSERT_NE(print, nullptr);
    UseLayout(print, 3, 3, 0);
    const PrintCellSequence& cells = print->GetPageView()->Cells();
    ASSERT_EQ(cells.CellCount(), std::size(lftest::kClearHalfCases));
    for (size_t i = 0; i < cells.CellCount(); ++i) {
        const lftest::ClearHalfCase& c = lftest::kClearHalfCases[i];
        CLfImage* picture = cells.Cell(i)->m_pImage.get();
        ASSERT_NE(picture, nullptr) << c.name;
        // The cell's loaded picture is converted to the case's representation and checked, so the
        // print starts from that kind of transparency.
        lftest::MakeItsKind(*picture, c);
        ASSERT_TRUE(lftest::HoldsItsKind(*picture, c));
    }

    constexpr int dpi = 50;
    wxPrintOrientation orientation = wxLANDSCAPE;
    const std::vector<wxImage> pages = PrintPages(print, true, dpi, &orientation);
    ASSERT_EQ(pages.size(), 1u);
    const wxImage& shot = pages[0];
    const double pageWidth = 210 / 25.4, pageHeight = 297 / 25.4;
    const double cellWidth = (pageWidth - 1.5) / 3, cellHeight = (pageHeight - 1.5) / 3;
    const Colour white{255, 255, 255};
    const Colour red{lftest::kOpaqueRed.rgbRed, lftest::kOpaqueRed.rgbGreen, lftest::kOpaqueRed.rgbBlue};
    // At 50 dpi a quarter inch is 12 pixels, so the probes sit 12 pixels left and right of each
    // cell's centre.
    const int quarterInch = dpi / 4;  // from the picture's middle to the middle of a half
    for (size_t i = 0; i < std::size(lftest::kClearHalfCases); ++i) {
        const lftest::ClearHalfCase& c = lftest::kClearHalfCases[i];
        SCOPED_TRACE(c.name);
        // Cases fill the 3 x 3 page in row order, with the same cell geometry as the other 3 x 3
        // test.
        const int row = int(i) / 3, column = int(i) % 3;
        const int cx = int((0.5 + column * (cellWidth + 0.25) + cellWidth / 2) * dpi);
        const int cy = int((0.5 + row * (cellHeight + 0.25) + cellHeight / 2) * dpi);
        EXPECT_TRUE(Near(shot, cx - quarterInch, cy, white, 3))
            << "the clear half prints " << ColourAt(shot, cx - quarterInch, cy);
        EXPECT_TRUE(Near(shot, cx + quarterInch, cy, red, 10))
            << "the opaque half prints " << ColourAt(shot, cx + quarterInch, cy);
    }
}

// Print jobs through the toolkit's print dialog and print operation onto its PDF file
// printer: the page numbers the printout reports go through the toolkit's page ranges as
// they do on a real printer.
class ToolkitPrintTest : public PrintWindowTest {
protected:
    // pages holds the rasterised pages of the output file. answered records whether the dialog
    // helper answered a dialog.
    struct Job {
        std::vector<wxImage> pages;
        bool answered = false;
    };
    Job PrintThroughToolkit(CPrintFrame* print, bool allPages, const std::string& name,
                            std::vector<std::pair<int, int>> typedRanges = {})
    {
        // Points the page view's print data at a per-job PDF file, so jobs in one test never share
        // output.
        const fs::path file = dir / (name + ".pdf");
        print->GetPageView()->SetPrintData(lftest::FilePrinterData(file.string()));
        Job job;
        {
            // The answer helper is live only around the print call and answers the dialog with the
            // given typed ranges. Answered is read before the helper goes out of scope.
            lftest::PrintDialogAnswer answer(std::move(typedRanges));
            if (allPages)
                print->PrintAllPages();
            else
                print->PrintCurrentPage();
            job.answered = answer.Answered();
        }
        // Pages are read only if the file was written, so a job that printed nothing returns no
        // pages.
        if (fs::is_regular_file(file))
            job.pages = lftest::RasterisePostScript(file, dir / (name + "-pages"), kDpi);
        return job;
    }
    // `count` pictures in the 2 x 2 portrait layout, four to a page: page p begins with
    // picture 4 (p - 1). Null when the window fails.
    CPrintFrame* PicturesFourToAPage(int count)
    {
        CFolderItem* folder = MakeFolder(count, 150, 100);
        std::vector<int> all(static_cast<size_t>(count));
        std::iota(all.begin(), all.end(), 0);
        Select(folder, all);
        CPrintFrame* print = PrintPreview();
        if (!print)
            return nullptr;
        UseLayout(print, 2, 2, 0);
        // (count + 3) / 4 rounds up: 5 pictures make 2 pages and 9 make 3.
        EXPECT_EQ(print->GetPageView()->Cells().PageCount(), (count + 3) / 4);
        return print;
    }
    // The middle of the first cell of a 2 x 2 portrait page on A4.
    static wxPoint FirstCellCentre()
    {
        const double width = 210 / 25.4, height = 297 / 25.4;
        return {int((0.5 + (width - 1.25) / 4) * kDpi), int((0.5 + (height - 1.25) / 4) * kDpi)};
    }
    static constexpr int kDpi = 30;
};

TEST_F(ToolkitPrintTest, PrintPageAndPrintAllPrintThePagesTheySay)
{
    CPrintFrame* print = PicturesFourToAPage(5);
    ASSERT_NE(print, nullptr);

    struct Case {
        const char* name;
        bool allPages;
        int shownPage;                   // 0-based
        std::vector<size_t> firstImage;  // of each printed page
    };
    // Printing the current page prints only the shown page, so page 2 starts with picture 4. Print
    // all prints both pages whichever page is shown.
    const Case cases[] = {
        {"page-2-shown", false, 1, {4}},
        {"page-1-shown", false, 0, {0}},
        {"all-from-page-2", true, 1, {0, 4}},
    };
    const wxPoint centre = FirstCellCentre();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Steps the view to the case's page one page at a time before printing.
        while (print->GetPageView()->Cells().CurrentPage() > c.shownPage)
            print->PreviousPage();
        while (print->GetPageView()->Cells().CurrentPage() < c.shownPage)
            print->NextPage();
        const Job job = PrintThroughToolkit(print, c.allPages, c.name);
        EXPECT_TRUE(job.answered);
        ASSERT_EQ(job.pages.size(), c.firstImage.size());
        for (size_t p = 0; p < job.pages.size(); ++p)
            EXPECT_TRUE(Near(job.pages[p], centre.x, centre.y, kColours[c.firstImage[p]]))
                << "page " << p + 1 << ": " << ColourAt(job.pages[p], centre.x, centre.y);
        // No case may report a message, so every job counts as a success.
        EXPECT_TRUE(app->messages.empty());
    }
}

TEST_F(ToolkitPrintTest, PagesChosenInTheDialogThatPrintNothingAreReported)
{
    CPrintFrame* print = PicturesFourToAPage(5);
    ASSERT_NE(print, nullptr);

    // A page the job does not have reaches nothing.
    const Job missed = PrintThroughToolkit(print, true, "typed-page-3", {{3, 3}});
    EXPECT_TRUE(missed.answered);
    EXPECT_TRUE(missed.pages.empty());
    ASSERT_EQ(app->messages.size(), 1u) << "a print without a page is no success";
    EXPECT_EQ(app->messages[0].rfind("Nothing was printed", 0), 0u);

    // A typed range that reaches pages prints them and says nothing.
    const Job both = PrintThroughToolkit(print, true, "typed-pages-1-2", {{1, 2}});
    EXPECT_EQ(both.pages.size(), 2u);
    EXPECT_EQ(app->messages.size(), 1u);
}

TEST_F(ToolkitPrintTest, AFileThatCannotBeWrittenIsNamedNotBlamedOnThePrinter)
{
    CPrintFrame* print = PicturesFourToAPage(2);
    ASSERT_NE(print, nullptr);

    // The file the dialog prints to is a folder: nothing is printed, and the message says
    // which file could not be written and why.
    const fs::path target = dir / "taken.pdf";
    // A folder at the output path makes the file impossible to write.
    fs::create_directories(target);
    const Job job = PrintThroughToolkit(print, true, "taken");
    EXPECT_TRUE(job.answered);
    EXPECT_TRUE(job.pages.empty());
    ASSERT_EQ(app->messages.size(), 1u) << "a print that failed is no success";
    EXPECT_EQ(app->messages[0],
              "Nothing was printed: the file \"" + target.string() + "\" could not be written (it is a folder).");

    // Once the file can be written, the same window prints.
    fs::remove(target);
    // With the folder gone, the same window prints the two pictures on a single page and adds no
    // message.
    const Job again = PrintThroughToolkit(print, true, "taken");
    EXPECT_EQ(again.pages.size(), 1u);
    EXPECT_EQ(app->messages.size(), 1u);
}

TEST_F(ToolkitPrintTest, PagesTypedInTheDialogPrintExactlyThosePages)
{
    CPrintFrame* print = PicturesFourToAPage(9);
    ASSERT_NE(print, nullptr);

    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> typedRanges;
        std::vector<int> pages;  // printed, in order
    };
    // A range past the last page is clipped to the pages the job has: 2-9 prints pages 2 and 3 of
    // 3.
    const Case cases[] = {
        {"pages-2-3", {{2, 3}}, {2, 3}},
        {"page-3", {{3, 3}}, {3}},
        {"pages-1-and-3", {{1, 1}, {3, 3}}, {1, 3}},
        {"page-2", {{2, 2}}, {2}},
        {"pages-2-to-9", {{2, 9}}, {2, 3}},
    };
    // The shown page is recorded to check that no print changes it.
    const int shown = print->GetPageView()->Cells().CurrentPage();
    const wxPoint centre = FirstCellCentre();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Job job = PrintThroughToolkit(print, true, c.name, c.typedRanges);
        EXPECT_TRUE(job.answered);
        EXPECT_EQ(job.pages.size(), c.pages.size());
        for (size_t p = 0; p < std::min(job.pages.size(), c.pages.size()); ++p) {
            // Page n starts with picture 4(n - 1), whose colour cycles by six: page 3 starts with
            // picture 8 and shows kColours[2].
            const Colour first = kColours[(4 * (c.pages[p] - 1)) % 6];
            EXPECT_TRUE(Near(job.pages[p], centre.x, centre.y, first))
                << "printed page " << p + 1 << " is not page " << c.pages[p] << ": "
                << ColourAt(job.pages[p], centre.x, centre.y);
        }
    }
    EXPECT_TRUE(app->messages.empty());
    EXPECT_EQ(print->GetPageView()->Cells().CurrentPage(), shown) << "printing leaves the page shown";
}

TEST_F(PrintWindowTest, ScreenshotOfAComposedPage)
{
    CFolderItem* folder = MakeFolder(6, 300, 200);
    // Thumbnails and dates as the manager's grid leaves them.
    for (size_t i = 0; i < folder->ImageCount(); ++i) {
        // A solid 90 x 60 RGB thumbnail in each picture's colour, shared by both thumbnail slots.
        auto thumbnail = std::make_shared<ThumbnailPixels>();
        thumbnail->width = 90;
        thumbnail->height = 60;
        for (int p = 0; p < 90 * 60; ++p)
            thumbnail->rgb.insert(thumbnail->rgb.end(), {kColours[i].r, kColours[i].g, kColours[i].b});
        folder->Image(i)->SetThumbnails(thumbnail, thumbnail);
        // Each picture gets a later write time than the one before, one step of 86400 per picture,
        // scaled by 1000000000.
        folder->Image(i)->m_tLastWrite = int64_t(1767225600 + 86400 * int64_t(i)) * 1000000000;
    }
    Select(folder, {0, 1, 2, 3, 4});
    CPrintFrame* print = PrintPreview();
    ASSERT_NE(print, nullptr);
    folder->Image(5)->m_bMarkedForPrint = true;
    // Moves back from the last page to page 1 and selects its second cell; image 5 is marked but
    // not added, so the picker shows a mark.
    print->GetPageView()->PreviousPage();
    print->GetPageView()->Cells().Cell(1)->m_bSelected = true;
    // The loop is pumped after the resize and again after the forced repaint, so the capture shows
    // the settled window.
    print->SetSize(0, 0, 1200, 760);
    lftest::PumpFor(std::chrono::milliseconds(300));
    print->Refresh();
    print->Update();
    lftest::PumpFor(std::chrono::milliseconds(100));
    // Writes a 1200 x 760 capture into an artefacts folder beside the binaries' parent.
    lftest::SaveScreenshot(fs::path(LF_BIN_DIR).parent_path() / "artefacts" / "print-window.png", wxSize(1200, 760));
}

}  // namespace
