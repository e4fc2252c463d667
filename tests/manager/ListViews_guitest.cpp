/*
 * GUI tests that drive the manager's file lists through a Manager harness: the details list, the
 * thumbnail list, the selection, the commands, dragging onto the folder tree, search results,
 * names that are not UTF-8, and printing. The fixture swaps every dialog, question, popup menu,
 * file service and the editor launcher for recorders, so a test checks what would have been asked
 * instead of showing it. ShowList must run before a test works on a view: it switches the image
 * pane, hooks the recorders to that view and waits until its rows are settled. Printing goes
 * through PrintToPostScript, which plays the print framework's calls into a PostScript file and
 * returns its text.
 */
#include "DocTestSupport.h"
#include "ManagerHarness.h"
#include "ThumbTestSupport.h"
#include "manager/ui/CDetailListView.h"
#include "manager/ui/CImageListView.h"
#include "manager/ui/CListPrintout.h"
#include "platform/gui/PrintOutcome.h"
#include "platform/gui/PrintTally.h"
#include "manager/ui/CSysImageList.h"
#include "manager/model/ManagerModes.h"
#include "manager/model/ThumbnailMaker.h"
#include "resources/manager/ManagerIds.h"
#include "resources/manager/ToolPanelPictures.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcps.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/treectrl.h>

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using lftest::Manager;

// What the neighbouring libraries' dialogs were asked to do.
struct ServiceCalls {
    // One text per service call, in call order, so tests can compare the whole sequence.
    std::vector<std::string> calls;
    // What renameFile answers. A true answer makes the view rescan the folder.
    bool renameResult = true;
    void Install(CQuorixState& state)
    {
        // The numbers are the modes the destination dialog is called with.
        state.m_services.destination = [this](CQuorixDoc&, int mode) { calls.push_back("destination " + std::to_string(mode)); };
        state.m_services.deleteFiles = [this](CQuorixDoc&) { calls.push_back("delete"); };
        state.m_services.renameFile = [this](CQuorixDoc&, const std::string& stem, const std::string& old,
                                             const std::string& ext) {
            calls.push_back("rename " + stem + "|" + old + "|" + ext);
            return renameResult;
        };
        // Records the destination folder as it stands at the drop, so the drag tests can see what
        // DragMove set.
        state.m_services.copyMoveDrop = [this](CQuorixDoc& doc) { calls.push_back("drop " + doc.m_strDestFolder); };
    }
};

class ListViewTest : public ::testing::Test {
protected:
    // Three JPEGs of widths 60, 300 and 150 (heights 45, 225 and 112) give files of clearly
    // different sizes, plus a text file and a subfolder "x".
    void SetUp() override
    {
        fs::create_directories(dir / "data");
        photos = dir / "photos";
        fs::create_directories(photos / "x");
        const struct {
            const char* name;
            int width;
        } pictures[] = {{"a.jpg", 60}, {"b.jpg", 300}, {"c.jpg", 150}};
        for (const auto& p : pictures) {
            CLfImage picture = lftest::GradientPicture(p.width, p.width * 3 / 4);
            lftest::SavePicture(picture, photos / p.name, 3);
        }
        lftest::WriteText(photos / "readme.txt", "read me");
        // Every entry goes 100 seconds back, so the times are well in the past.
        for (const auto& entry : fs::directory_iterator(photos))
            lftest::SetFileTime(entry.path(), -100);
        // The Manager is built after the files exist, so its tree and first scan see them. The
        // XDG_DATA_HOME member is already in force, because members are set up before SetUp runs.
        m = std::make_unique<Manager>(dir);
        m->doc->SetEditorLauncher([this](const std::string&, const std::vector<std::string>& args, const std::string&) {
            launched.push_back(args);
            return 42;
        });
        // Installed after the Manager exists, because the services live in its state.
        services.Install(*m->state);
        // Makes photos the current folder; every test starts from it.
        ASSERT_TRUE(m->Tree()->SelectPath(photos.string()));
    }
    // Members are destroyed in reverse order, so the recorder vectors declared after m would go
    // before the Manager. Resetting it here keeps any callback during its destruction from
    // touching a destroyed vector.
    void TearDown() override { m.reset(); }

    // Puts the list of a view mode in the image pane and waits for its rows.
    CSort_listView* ShowList(int mode)
    {
        // Both the document's mode and the frame's pane are changed.
        m->doc->m_nViewMode = mode;
        m->frame->SwitchImageView(mode);
        // Null when the pane holds no list view; the failure is recorded and callers get nullptr.
        auto* view = dynamic_cast<CSort_listView*>(m->frame->GetImagePaneView());
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        // Message boxes become "caption: text" entries, questions are answered with the answer
        // member, and popup menus are recorded by their item count instead of being shown.
        view->SetMessageSink([this](const std::string& text, const std::string& caption) {
            messages.push_back(caption + ": " + text);
        });
        view->SetQuestionSink([this](const std::string& text) {
            questions.push_back(text);
            return answer;
        });
        view->SetMenuRunner([this](wxMenu& menu, const wxPoint&) { menus.push_back(int(menu.GetMenuItemCount())); });
        Settle(view);
        return view;
    }
    void Settle(CSort_listView* view)
    {
        // Settled: the fill ended and nothing is queued that could start another (a late
        // update clears the rows and fills them again).
        EXPECT_TRUE(lftest::PumpUntil(
            [&] {
                // Waits until the fill is done, no worker threads run and no events are pending,
                // up to 30 seconds.
                return view->FillDone() && m->state->m_threads.CountRunning() == 0 && !wxTheApp->HasPendingEvents();
            },
            std::chrono::seconds(30)));
        lftest::PumpFor(std::chrono::milliseconds(30));
    }
    // The whole window drawn anew, so that a screenshot shows it and not what stood there.
    void Repaint()
    {
        m->frame->Raise();
        m->frame->Refresh();
        m->frame->Update();
        lftest::PumpFor(std::chrono::milliseconds(100));
    }
    // The names in column 0 as the control shows them.
    static std::string Names(CSort_listView* view)
    {
        // Each name is followed by a space, so expected strings end in one.
        std::string names;
        wxListCtrl* list = view->GetListCtrl();
        for (long i = 0; i < list->GetItemCount(); ++i)
            names += list->GetItemText(i, 0).ToStdString() + " ";
        return names;
    }
    // Searches the view's row records, not the control's text, and gives -1 when no row has the
    // name.
    static long RowOf(CSort_listView* view, const std::string& name)
    {
        for (size_t i = 0; i < view->RowCount(); ++i)
            if (view->Row(i)->name == name)
                return long(i);
        return -1;
    }
    static void Select(CSort_listView* view, std::initializer_list<const char*> names)
    {
        wxListCtrl* list = view->GetListCtrl();
        // Item -1 clears the selection of every row before the named rows are selected.
        list->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        for (const char* name : names)
            list->SetItemState(RowOf(view, name), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    static void SendListEvent(CSort_listView* view, wxEventType type, long index, int column = -1)
    {
        // Builds the event the control would send for a click or activation and runs it through
        // the control's own handler. The column matters only for column clicks.
        wxListEvent event(type, view->GetListCtrl()->GetId());
        event.SetEventObject(view->GetListCtrl());
        event.m_itemIndex = index;
        event.m_col = column;
        view->GetListCtrl()->GetEventHandler()->ProcessEvent(event);
    }
    // Finds a record of the current folder by name; nullptr when absent.
    CImageItem* Image(const std::string& name) const
    {
        for (const auto& image : m->doc->GetCurrentFolder()->m_arrImages)
            if (image->m_strName == name)
                return image.get();
        return nullptr;
    }

    lftest::TempDir dir;
    lftest::ScopedEnv data{"XDG_DATA_HOME", (dir / "data").string()};
    fs::path photos;
    std::unique_ptr<Manager> m;
    ServiceCalls services;
    std::vector<std::vector<std::string>> launched;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<int> menus;
    bool answer = true;
};

TEST_F(ListViewTest, DetailsListRowsSortByColumnAndDoubleClickOpensTheParent)
{
    CSort_listView* view = ShowList(kViewDetailsAndFolders);
    ASSERT_TRUE(view->IsKindOf(wxCLASSINFO(CDetailListView)));
    const std::string names = Names(view);
    // The ".." row and folder "x" may come in either order.
    EXPECT_TRUE(names == ".. x a.jpg b.jpg c.jpg readme.txt " || names == "x .. a.jpg b.jpg c.jpg readme.txt ")
        << names;
    wxListCtrl* list = view->GetListCtrl();
    EXPECT_EQ(list->GetColumnCount(), 3);
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(1, heading);
    EXPECT_EQ(heading.GetText(), "Size");
    EXPECT_GT(list->GetColumnWidth(1), list->GetTextExtent("99999.99 KB").x) << "a large size is not cut short";
    // The 7-byte text file shows as "1.00 KB".
    EXPECT_EQ(list->GetItemText(RowOf(view, "readme.txt"), 1), "1.00 KB");
    EXPECT_EQ(list->GetItemText(RowOf(view, "x"), 1), "") << "folders show no size";
    EXPECT_EQ(view->Row(size_t(RowOf(view, "x")))->imageIndex, CSysImageList::kFolderIconIndex);
    EXPECT_EQ(view->Row(size_t(RowOf(view, "..")))->imageIndex, CSysImageList::kParentFolderIconIndex);
    EXPECT_GE(view->Row(size_t(RowOf(view, "a.jpg")))->imageIndex, 0);
    // "Image Files": the folders' rows and the other file are not images.
    const auto [files, kb] = m->state->GetTotals();
    // Only the three JPEGs count as image files.
    EXPECT_EQ(files, 3);
    Repaint();
    lftest::SaveScreenshot(fs::path(LF_BIN_DIR).parent_path() / "artefacts" / "quorix-detail-list.png",
                           wxSize(1000, 765));

    // Two clicks on "Size": largest first, folders (0 KB) last.
    SendListEvent(view, wxEVT_LIST_COL_CLICK, -1, 1);
    SendListEvent(view, wxEVT_LIST_COL_CLICK, -1, 1);
    EXPECT_TRUE(view->IsDescending());
    EXPECT_EQ(m->doc->m_nSortKey, kSortBySize);
    const std::string bySize = Names(view);
    // Larger pictures make larger files: b (300 wide), c (150), then a (60), and readme.txt after
    // them. The 29 characters cover exactly those four names.
    EXPECT_EQ(bySize.substr(0, 29), "b.jpg c.jpg a.jpg readme.txt ") << bySize;
    SendListEvent(view, wxEVT_LIST_COL_CLICK, -1, 0);
    EXPECT_FALSE(view->IsDescending());
    // Sorted by name ascending, ".." comes first and folder "x" last, after the files.
    EXPECT_EQ(Names(view), ".. a.jpg b.jpg c.jpg readme.txt x ");

    // The selection moves with its row through a sort.
    Select(view, {"c.jpg"});
    SendListEvent(view, wxEVT_LIST_COL_CLICK, -1, 0);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), RowOf(view, "c.jpg"));

    Select(view, {".."});
    // Activating ".." opens the parent, the temporary folder itself.
    SendListEvent(view, wxEVT_LIST_ITEM_ACTIVATED, RowOf(view, ".."));
    EXPECT_EQ(m->doc->GetCurrentFolder()->m_strPath, dir.str());
    // Opening a folder refills the list, so the rows are waited for before they are read.
    Settle(view);
    EXPECT_NE(Names(view).find("photos "), std::string::npos) << Names(view);
    EXPECT_EQ(RowOf(view, "a.jpg"), -1);

    // And down again into the folder by its row.
    Select(view, {"photos"});
    SendListEvent(view, wxEVT_LIST_ITEM_ACTIVATED, RowOf(view, "photos"));
    Settle(view);
    EXPECT_EQ(m->doc->GetCurrentFolder()->m_strPath, photos.string());
    ASSERT_EQ(m->doc->GetCurrentFolder()->ImageCount(), 3u);
    EXPECT_GT(m->doc->GetCurrentFolder()->Image(0)->m_tLastWrite, 0) << "records get their time from the disk";
    EXPECT_EQ(m->doc->GetCurrentFolder()->Image(0)->m_nImageType, 3) << "and their type";
    EXPECT_TRUE(launched.empty());
}

TEST_F(ListViewTest, ThumbnailListShowsThumbnailsAsRowPictures)
{
    CSort_listView* view = ShowList(kViewThumbnailsAndDetails);
    ASSERT_TRUE(view->IsKindOf(wxCLASSINFO(CImageListView)));
    EXPECT_EQ(Names(view), "a.jpg b.jpg c.jpg ") << "images only in this mode";
    wxImageList* pictures = view->GetListCtrl()->GetImageList(wxIMAGE_LIST_SMALL);
    ASSERT_NE(pictures, nullptr);
    ASSERT_EQ(pictures->GetImageCount(), 3);
    int w = 0, h = 0;
    pictures->GetSize(0, w, h);
    // Each row picture has the size of the thumbnail box.
    EXPECT_EQ(w, thumbs::kThumbWidth);
    EXPECT_EQ(h, thumbs::kThumbHeight);
    for (size_t i = 0; i < view->RowCount(); ++i)
        EXPECT_EQ(view->Row(i)->imageIndex, int(i));
    // The frame shows around the small picture a.jpg (60 x 45).
    const wxImage first = pictures->GetBitmap(0).ConvertToImage();
    // A pixel near a.jpg's left edge, where its small 60 x 45 picture leaves the frame visible.
    EXPECT_EQ(wxColour(first.GetRed(2, 33), first.GetGreen(2, 33), first.GetBlue(2, 33)), CSort_listView::kHighlight);
    wxRect row;
    ASSERT_TRUE(view->GetListCtrl()->GetItemRect(0, row));
    EXPECT_GE(row.height, thumbs::kThumbHeight);
    Repaint();
    lftest::SaveScreenshot(fs::path(LF_BIN_DIR).parent_path() / "artefacts" / "quorix-thumbnail-list.png",
                           wxSize(1000, 765));
}

TEST_F(ListViewTest, SelectionFollowsTheListAndTheContextMenuNeedsIt)
{
    // Selecting the record and adding it to the document's list before the view is shown checks
    // that the view starts with that row selected.
    Image("a.jpg")->m_bSelected = true;
    m->doc->UpdateSelectionList(Image("a.jpg"), true);
    CSort_listView* view = ShowList(kViewDetailsAndFolders);
    wxListCtrl* list = view->GetListCtrl();
    EXPECT_EQ(list->GetItemState(RowOf(view, "a.jpg"), wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED)
        << "a selected image's row starts selected";

    // Row "x" is a folder, so only the two images join the selection list.
    Select(view, {"b.jpg", "c.jpg", "x"});
    view->SyncSelection();
    EXPECT_FALSE(Image("a.jpg")->m_bSelected);
    EXPECT_TRUE(Image("b.jpg")->m_bSelected);
    EXPECT_TRUE(Image("c.jpg")->m_bSelected);
    ASSERT_EQ(m->doc->GetSelectedImageCount(), 2u);
    // The list keeps the rows' order, b.jpg before c.jpg.
    EXPECT_EQ(m->doc->GetSelectedImage(0)->m_strName, "b.jpg");

    view->RightClick(RowOf(view, "b.jpg"), wxPoint(10, 10));
    EXPECT_EQ(menus, std::vector<int>{7}) << "Editor, Copy, Move, Delete, Rename and two separators";
    // A right click on empty space clears the flags: no menu.
    view->RightClick(-1, wxPoint(10, 400));
    EXPECT_EQ(menus.size(), 1u);
    // The right click on empty space clears the selected count, yet the selection list keeps its
    // two images.
    EXPECT_EQ(m->doc->GetSelectedCount(), 0);
    EXPECT_EQ(m->doc->GetSelectedImageCount(), 2u) << "a right click leaves the selection list alone";

    Select(view, {});
    view->SyncSelection();
    EXPECT_EQ(m->doc->GetSelectedImageCount(), 0u);
}

TEST_F(ListViewTest, CommandsReachTheFileOperationsAndTheEditor)
{
    CSort_listView* view = ShowList(kViewDetailsAndFolders);
    // With nothing selected, each command shows its "select first" message and calls no service.
    view->OnCopy();
    view->OnDelete();
    EXPECT_EQ(messages, (std::vector<std::string>{"Copy Image: " + std::string(CSort_listView::kSelectFirstText),
                                                  "Delete Image: " + std::string(CSort_listView::kSelectFirstText)}));
    EXPECT_TRUE(services.calls.empty());

    Select(view, {"a.jpg", "c.jpg"});
    view->SyncSelection();
    messages.clear();
    view->OnCopy();
    view->OnMove();
    // The first delete is refused, so two questions give a single "delete" call.
    answer = false;
    view->OnDelete();
    answer = true;
    view->OnDelete();
    EXPECT_EQ(questions, std::vector<std::string>(2, CSort_listView::kDeleteQuestion));
    view->OnRename();
    view->OnEditor();
    // Copy asks for destination mode 1 and Move for mode 0. Rename and Editor with two images
    // selected only show their messages.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"destination 1", "destination 0", "delete"}));
    // These messages come with an empty caption.
    EXPECT_EQ(messages, (std::vector<std::string>{": " + std::string(CSort_listView::kSeveralToRenameText),
                                                  ": " + std::string(EditorHandOff::kSeveralSelectedText)}));
    EXPECT_TRUE(launched.empty());

    Select(view, {"c.jpg"});
    view->SyncSelection();
    view->OnEditor();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], std::vector<std::string>{(photos / "c.jpg").string()}) << "the path as one argument";

    // Rename splits at the last dot; a true answer rescans the folder.
    fs::remove(photos / "b.jpg");
    view->OnRename();
    // The rename service gets the stem, the whole name and the extension, split at the last dot.
    EXPECT_EQ(services.calls.back(), "rename c|c.jpg|jpg");
    EXPECT_EQ(m->doc->GetCurrentFolder()->ImageCount(), 2u) << "the document was refreshed";
}

TEST_F(ListViewTest, RenameAndEditorLookAtTheNameOnly)
{
    // renameResult is set false below, so no rescan replaces these hand-made records.
    CSort_listView* view = ShowList(kViewDetailsAndFolders);
    // Records as a search may bring them: names that no folder scan makes images of.
    auto folder = lftest::TestDoc::MakeFolder(photos.string(), {"README", "photo.final.jpg", "x.GIF.jpg", "y.gif"});
    m->doc->SetCurrentFolder(std::move(folder));
    const struct {
        const char* name;
        const char* rename;
        bool launches;
        const char* refusal;
    } cases[] = {
        {"README", "rename README|README|", false, EditorHandOff::kUnsupportedText},
        {"photo.final.jpg", "rename photo.final|photo.final.jpg|jpg", true, ""},
        {"x.GIF.jpg", "rename x.GIF|x.GIF.jpg|jpg", true, ""},
        {"y.gif", "rename y|y.gif|gif", false, EditorHandOff::kGifText},
    };
    services.renameResult = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the case's record is flagged, straight on the model, with no list selection
        // involved.
        for (const auto& image : m->doc->GetCurrentFolder()->m_arrImages)
            image->m_bSelected = image->m_strName == c.name;
        view->OnRename();
        EXPECT_EQ(services.calls.back(), c.rename);
        const size_t before = launched.size();
        // The editor's refusals arrive in the harness's messages, not in the view's message sink.
        m->messages.clear();
        view->OnEditor();
        // Only a name ending in ".jpg" launches; a dot inside the name does not matter, while a
        // missing or ".gif" extension is refused with its own text.
        EXPECT_EQ(launched.size(), before + (c.launches ? 1 : 0));
        if (!c.launches) {
            EXPECT_EQ(m->messages, std::vector<std::string>{c.refusal});
        }
    }
}

TEST_F(ListViewTest, DraggingRowsOntoTheTreeSetsTheDestination)
{
    CSort_listView* view = ShowList(kViewDetailsAndFolders);
    Select(view, {"a.jpg", "b.jpg"});
    wxTreeCtrl* tree = m->Tree()->GetTree();
    const wxTreeItemId current = tree->GetSelection();
    ASSERT_TRUE(current.IsOk());
    const wxTreeItemId target = tree->GetItemParent(current);
    ASSERT_EQ(m->Tree()->GetItemPath(target), dir.str());
    wxRect rect;
    ASSERT_TRUE(tree->GetBoundingRect(target, rect, true));
    // DragMove and Drop take screen points, so a point 4 pixels into the parent's label, at half
    // its height, is converted to screen coordinates.
    const wxPoint onTarget = tree->ClientToScreen(rect.GetPosition() + wxPoint(4, rect.height / 2));
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);

    // Starting the drag keeps both selected rows selected.
    view->BeginDrag(RowOf(view, "a.jpg"));
    EXPECT_TRUE(m->state->m_bDragging);
    EXPECT_TRUE(Image("a.jpg")->m_bSelected);
    EXPECT_TRUE(Image("b.jpg")->m_bSelected);
    // Passing over a tree folder sets it as the destination.
    view->DragMove(onTarget);
    EXPECT_EQ(m->doc->m_strDestFolder, dir.str());
    // The item under the cursor is drop-highlighted; the selection stays where it was.
    EXPECT_EQ(m->Tree()->GetDropHighlight(), target);
    EXPECT_EQ(tree->GetItemBackgroundColour(target), highlight);
    EXPECT_EQ(tree->GetSelection(), current);
    EXPECT_EQ(m->doc->GetCurrentFolder()->m_strPath, photos.string()) << "the tree opens nothing meanwhile";
    // Off the tree the highlight goes; the destination stays the last one shown.
    view->DragMove(view->GetListCtrl()->ClientToScreen(wxPoint(50, 50)));
    EXPECT_FALSE(m->Tree()->GetDropHighlight().IsOk());
    EXPECT_NE(tree->GetItemBackgroundColour(target), highlight);
    view->DragMove(onTarget);
    EXPECT_EQ(m->Tree()->GetDropHighlight(), target);
    // The drop calls copyMoveDrop once, with the destination last shown.
    view->Drop(onTarget);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_FALSE(m->state->m_bDragging);
    EXPECT_FALSE(m->Tree()->GetDropHighlight().IsOk()) << "the drop clears the highlight";
    EXPECT_NE(tree->GetItemBackgroundColour(target), highlight);
    EXPECT_FALSE(m->frame->HasCapture());
    EXPECT_EQ(services.calls, std::vector<std::string>{"drop " + dir.str()});
    // Lets any queued events run, then checks that the tree still opened nothing.
    lftest::PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(m->doc->GetCurrentFolder()->m_strPath, photos.string());
    EXPECT_TRUE(messages.empty());

    // Dropped on the list itself: the drag just ends.
    view->BeginDrag(RowOf(view, "a.jpg"));
    // A drop on the list calls no service; only the drag state ends.
    view->Drop(view->GetListCtrl()->ClientToScreen(wxPoint(50, 50)));
    EXPECT_EQ(services.calls.size(), 1u);
    EXPECT_FALSE(m->state->m_bDragging);

    // Dropped on the tree's blank part below its items, after passing over a folder:
    // nothing is highlighted there, so nothing is copied or moved. The tree is folded
    // (while the drag keeps it from opening anything) so that it ends above its bottom.
    view->BeginDrag(RowOf(view, "a.jpg"));
    tree->CollapseAll();
    lftest::PumpFor(std::chrono::milliseconds(50));
    wxTreeItemId last = tree->GetFirstVisibleItem();
    ASSERT_TRUE(last.IsOk());
    const wxTreeItemId first = last;
    for (wxTreeItemId next = tree->GetNextVisible(last); next.IsOk(); next = tree->GetNextVisible(next))
        last = next;
    wxRect firstRect, lastRect;
    ASSERT_TRUE(tree->GetBoundingRect(first, firstRect, true));
    ASSERT_TRUE(tree->GetBoundingRect(last, lastRect, true));
    // A point two rows below the last visible item must lie inside the tree and hit no item.
    const wxPoint blank(4, lastRect.GetBottom() + 2 * lastRect.height);
    ASSERT_LT(blank.y, tree->GetClientSize().y) << "the tree needs room below its items";
    int flags = 0;
    ASSERT_FALSE(tree->HitTest(blank, flags).IsOk());
    // Passing over the first item sets a destination and a highlight. The blank part then removes
    // the highlight, and the drop there calls no service although a destination was set.
    view->DragMove(tree->ClientToScreen(firstRect.GetPosition() + wxPoint(4, firstRect.height / 2)));
    EXPECT_EQ(m->Tree()->GetDropHighlight(), first);
    view->DragMove(tree->ClientToScreen(blank));
    EXPECT_FALSE(m->Tree()->GetDropHighlight().IsOk());
    view->Drop(tree->ClientToScreen(blank));
    EXPECT_EQ(services.calls.size(), 1u);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_FALSE(m->state->m_bDragging);
    EXPECT_FALSE(m->frame->HasCapture());
}

// The picture that follows the cursor: the row's own (its icon and name) for one row,
// the program's several-files picture for more.
TEST_F(ListViewTest, ADragCarriesTheRowsPicture)
{
    for (const int mode : {kViewDetailsAndFolders, kViewThumbnailsAndDetails}) {
        SCOPED_TRACE(mode);
        CSort_listView* view = ShowList(mode);
        wxListCtrl* list = view->GetListCtrl();
        const long row = RowOf(view, "b.jpg");
        Select(view, {"b.jpg"});
        // Only b.jpg is selected, so the drag carries that row's own picture.
        view->BeginDrag(int(row));
        const wxBitmap one = view->GetDragPicture();
        ASSERT_TRUE(one.IsOk());
        EXPECT_TRUE(m->frame->HasCapture()) << "the frame holds the mouse for the drag";
        const wxSize name = list->GetTextExtent("b.jpg");
        EXPECT_GE(one.GetWidth(), name.x);
        EXPECT_GE(one.GetHeight(), name.y);
        if (mode == kViewThumbnailsAndDetails) {
            // In thumbnail mode the picture holds the thumbnail beside the name.
            EXPECT_GE(one.GetWidth(), thumbs::kThumbWidth + name.x);
            EXPECT_GE(one.GetHeight(), thumbs::kThumbHeight);
        }
        // The row picture shows the row: some pixels differ from the list's background.
        const wxImage oneImage = one.ConvertToImage();
        const wxColour back = list->GetBackgroundColour();
        int inked = 0;
        for (int y = 0; y < oneImage.GetHeight(); ++y)
            for (int x = 0; x < oneImage.GetWidth(); ++x)
                inked += oneImage.GetRed(x, y) != back.Red() || oneImage.GetGreen(x, y) != back.Green();
        EXPECT_GT(inked, 10);
        // A point off every window ends the drag and releases the mouse.
        view->Drop(wxPoint(-1, -1));
        EXPECT_FALSE(m->frame->HasCapture());

        Select(view, {"a.jpg", "b.jpg", "c.jpg"});
        view->BeginDrag(int(row));
        const wxImage several = view->GetDragPicture().ConvertToImage();
        const wxImage expected = CSort_listView::SeveralFilesPicture(one.GetSize()).ConvertToImage();
        ASSERT_TRUE(several.IsOk() && expected.IsOk());
        EXPECT_EQ(several.GetSize(), expected.GetSize());
        // Compares the RGB bytes of both pictures, width x height x 3; alpha is left out.
        EXPECT_EQ(0, std::memcmp(several.GetData(), expected.GetData(), size_t(several.GetWidth()) * several.GetHeight() * 3))
            << "three rows carry the several-files picture";
        view->Drop(wxPoint(-1, -1));
        EXPECT_FALSE(m->state->m_bDragging);
    }
    const wxImage strip = mpic::MakeToolPanelPicture(mpic::kStripPicture).ConvertToImage();
    const wxImage cut = CSort_listView::SeveralFilesPicture(wxSize(200, 90)).ConvertToImage();
    // Asked for 200 x 90, the several-files picture is 200 x 51: its height is capped at the strip
    // picture's own, and its pixels match the strip's.
    EXPECT_EQ(cut.GetSize(), wxSize(200, 51)) << "no taller than the picture itself";
    EXPECT_EQ(cut.GetRed(10, 10), strip.GetRed(10, 10));
}

TEST_F(ListViewTest, SearchResultsJoinTheListOnce)
{
    CSort_listView* view = ShowList(kViewDetailsAndFolders);
    const size_t rows = view->RowCount();
    auto found = std::make_unique<CImageItem>("found.jpg", (photos / "found.jpg").string(), 2048, 0, 0);
    m->doc->GetCurrentFolder()->AddImage(std::move(found));
    // The posted message makes the view append a row for the record just added at the end.
    ASSERT_TRUE(m->frame->GetMessageSink().Post(CMainFrame::kAddFoundImage, 0, 0));
    ASSERT_TRUE(lftest::PumpUntil([&] { return view->RowCount() == rows + 1; }));
    EXPECT_EQ(view->Row(rows)->name, "found.jpg");
    // The 2048-byte record shows as "2.00 KB".
    EXPECT_EQ(view->GetListCtrl()->GetItemText(long(rows), 1), "2.00 KB");
    view->AddImageItem();
    // Calling AddImageItem again adds no row, because the record already has one.
    EXPECT_EQ(view->RowCount(), rows + 1) << "a record gets one row";
}

// A search turns the image pane into the file list over an empty results folder, then
// appends its results one at a time with their thumbnails: each row is as high as its
// picture and as its text in the desktop's font, whichever list stood there before.
TEST_F(ListViewTest, SearchResultRowsShowTheirWholePictureAndText)
{
    for (const int before : {kViewDetailsAndFolders, kViewThumbnailsAndDetails}) {
        SCOPED_TRACE(before);
        ASSERT_TRUE(m->Tree()->SelectPath(photos.string()));
        ShowList(before);
        // The pane switches to the thumbnail list; the search-results folder then replaces the
        // current folder, and UpdateAllViews refills the view with no rows.
        m->doc->m_nViewMode = kViewThumbnailsAndDetails;
        m->frame->SwitchImageView(kViewThumbnailsAndDetails);
        auto results = std::make_unique<CFolderItem>("Search", "x", 0);
        CFolderItem* folder = results.get();
        m->doc->m_bSearchResults = true;
        m->doc->SetCurrentFolder(std::move(results));
        m->doc->UpdateAllViews();
        auto* view = dynamic_cast<CSort_listView*>(m->frame->GetImagePaneView());
        ASSERT_NE(view, nullptr);
        Settle(view);
        ASSERT_EQ(view->RowCount(), 0u);

        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            const std::string path = (photos / name).string();
            // Name and path are both the whole path, so the Filename column shows the full path.
            auto record = std::make_unique<CImageItem>(path, path, 2048, 0, 0);
            CLfImage picture = lftest::GradientPicture(120, 90);
            thumbs::ThumbnailPair pair = thumbs::MakeThumbnails(&picture);
            record->SetThumbnails(std::move(pair.fitted), std::move(pair.framed));
            folder->AddImage(std::move(record));
            ASSERT_TRUE(m->frame->GetMessageSink().Post(CMainFrame::kAddFoundImage, 0, 0));
            // Each result's row is waited for before the next is added, so rows join one at a
            // time.
            ASSERT_TRUE(lftest::PumpUntil([&] { return view->RowCount() == folder->ImageCount(); }));
        }
        wxListCtrl* list = view->GetListCtrl();
        // "Égy" is added to the name so the measured height covers accented and descending
        // letters.
        const int textHeight = list->GetTextExtent(wxString::FromUTF8(view->Row(0)->name) + "Égy").y;
        for (long i = 0; i < list->GetItemCount(); ++i) {
            wxRect row;
            ASSERT_TRUE(list->GetItemRect(i, row));
            EXPECT_GE(row.height, textHeight) << "row " << i;
            EXPECT_GE(row.height, thumbs::kThumbHeight) << "row " << i;
        }
        // The Filename column holds the whole path beside the picture.
        const int pathWidth = list->GetTextExtent(wxString::FromUTF8(view->Row(1)->name)).x;
        EXPECT_GE(list->GetColumnWidth(0), thumbs::kThumbWidth + pathWidth) << view->Row(1)->name;
        Repaint();
        lftest::SaveScreenshot(fs::path(LF_BIN_DIR).parent_path() / "artefacts" /
                                   ("quorix-search-results-" + std::to_string(before) + ".png"),
                               wxSize(1000, 765));
        // Cleared so that the next loop and the other tests see an ordinary folder.
        m->doc->m_bSearchResults = false;
    }
}

// A name the system gives that is not UTF-8 still shows, its odd byte as a replacement
// character.
TEST_F(ListViewTest, ANameThatIsNotUtf8ShowsInTheList)
{
    // Byte 0xE9 on its own is not valid UTF-8.
    const std::string name = "caf\xe9.jpg";
    fs::copy_file(photos / "a.jpg", photos / name);
    CSort_listView* view = ShowList(kViewDetailsAndFolders);
    // Rescans the folder so the copied file gets its row.
    view->OpenFolder(photos.string());
    Settle(view);
    const long row = RowOf(view, name);
    ASSERT_GE(row, 0) << Names(view);
    EXPECT_EQ(view->GetListCtrl()->GetItemText(row, 0), wxString::FromUTF8("caf\xEF\xBF\xBD.jpg"));
}

// Prints a printout to a PostScript file as the print framework would, page by page:
// the pages the printout offers, or those of the range typed in the print dialog.
std::string PrintToPostScript(wxPrintout& printout, const fs::path& file, int typedFrom = 0, int typedTo = 0)
{
    wxPrintData data;
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetFilename(file.string());
    data.SetPaperId(wxPAPER_A4);
    wxPostScriptDC dc(data);
    // File mode on A4, so the pages go to the given file.
    EXPECT_TRUE(dc.IsOk());
    const wxSize page = dc.GetSize();
    printout.SetDC(&dc);
    // The printout gets the screen and printer resolutions and the page size, as the framework
    // would set them before OnPreparePrinting.
    printout.SetPPIScreen(96, 96);
    const wxSize ppi = dc.GetPPI();
    printout.SetPPIPrinter(ppi.x, ppi.y);
    printout.SetPageSizePixels(page.x, page.y);
    printout.SetPaperRectPixels(wxRect(0, 0, page.x, page.y));
    printout.OnPreparePrinting();
    int minPage = 0, maxPage = 0, from = 0, to = 0;
    printout.GetPageInfo(&minPage, &maxPage, &from, &to);
    // A typed range from 1 up replaces the printout's own from and to; 0 keeps them.
    if (typedFrom > 0)
        from = typedFrom, to = typedTo;
    EXPECT_TRUE(dc.StartDoc("list"));
    printout.OnBeginPrinting();
    EXPECT_TRUE(printout.OnBeginDocument(from, to));
    for (int p = from; p <= to; ++p) {
        // Pages the printout lacks are skipped, as the framework does, so they are never printed
        // or counted.
        if (!printout.HasPage(p))
            continue;
        dc.StartPage();
        EXPECT_TRUE(printout.OnPrintPage(p));
        dc.EndPage();
    }
    printout.OnEndDocument();
    printout.OnEndPrinting();
    dc.EndDoc();
    // Text shown on a page appears in the file as a PostScript string in parentheses, which the
    // tests search for.
    return lftest::ReadText(file);
}

TEST_F(ListViewTest, PrintingAListPrintsItsRows)
{
    CSort_listView* view = ShowList(kViewDetailsAndFolders);
    std::unique_ptr<CListPrintout> printout = view->MakePrintout();
    // The seven rows of photos fit on one page.
    ASSERT_EQ(printout->PageCount(), 1);
    const std::string ps = PrintToPostScript(*printout, dir / "list.ps");
    for (const char* text : {"(Filename)", "(a.jpg)", "(b.jpg)", "(c.jpg)", "(readme.txt)", "(1.00 KB)"})
        EXPECT_NE(ps.find(text), std::string::npos) << text;

    // The list view answers File > Print while it is the active view.
    view->Activate(true);
    wxUpdateUIEvent update(ID_FILE_PRINT);
    // The update starts disabled, so an enabled result shows that the active list view handled it.
    update.Enable(false);
    m->frame->ProcessWindowEvent(update);
    EXPECT_TRUE(update.GetEnabled());
}

TEST(ListPrintout, LongListsGoOnSeveralPagesEachRowOnce)
{
    std::vector<CListPrintout::Line> lines;
    for (int i = 0; i < 120; ++i)
        lines.push_back({"row" + std::to_string(1000 + i) + ".jpg", "1.00 KB", "3/05/04 "});
    CListPrintout printout("photos", lines);
    ASSERT_GT(printout.RowsPerPage(), 10);
    // Pages are rounded up: with 50 rows a page, (120 + 49) / 50 = 3.
    const int pages = (120 + printout.RowsPerPage() - 1) / printout.RowsPerPage();
    EXPECT_EQ(printout.PageCount(), pages);
    EXPECT_TRUE(printout.HasPage(pages));
    EXPECT_FALSE(printout.HasPage(pages + 1));
    lftest::TempDir dir;
    const std::string ps = PrintToPostScript(printout, dir / "long.ps");
    size_t showPages = 0;
    // Counts the "%%Page:" comments, one per printed page.
    for (size_t at = ps.find("%%Page:"); at != std::string::npos; at = ps.find("%%Page:", at + 1))
        ++showPages;
    EXPECT_EQ(showPages, size_t(pages));
    for (const auto& line : lines) {
        const size_t first = ps.find("(" + line[0] + ")");
        ASSERT_NE(first, std::string::npos) << line[0];
        // Each row's name appears once, so no row repeats across a page break.
        EXPECT_EQ(ps.find("(" + line[0] + ")", first + 1), std::string::npos) << line[0];
    }
}

// "Pages: 2" of a one-page list prints nothing, which the printer reports as a success:
// the printout's tally tells the job that it reached no page, so the user is told.
TEST(ListPrintout, PagesChosenThatTheListDoesNotHaveAreToldAsNothingPrinted)
{
    std::vector<CListPrintout::Line> lines;
    for (int i = 0; i < 3; ++i)
        lines.push_back({"row" + std::to_string(i) + ".jpg", "1.00 KB", "3/05/04 "});
    CListPrintout printout("photos", lines);
    ASSERT_EQ(printout.PageCount(), 1);
    auto* tally = dynamic_cast<lfplat::PrintTally*>(&printout);
    ASSERT_NE(tally, nullptr) << "the list's printout keeps a page tally";
    lftest::TempDir dir;
    struct Case {
        int from, to;
        int pages;
        lfplat::PrintOutcome::Kind kind;
    };
    // Pages 2-2 reach no page. 1-1 prints one, and so does 1-3, because pages 2 and 3 are skipped.
    for (const Case& c : {Case{2, 2, 0, lfplat::PrintOutcome::Kind::NoPage},
                          Case{1, 1, 1, lfplat::PrintOutcome::Kind::Printed},
                          Case{1, 3, 1, lfplat::PrintOutcome::Kind::Printed}}) {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
        // The same printout serves every case, so its tally starts again each time.
        tally->ResetTally();
        PrintToPostScript(printout, dir / "range.ps", c.from, c.to);
        EXPECT_TRUE(tally->JobBegan());
        EXPECT_EQ(tally->PagesPrinted(), c.pages);
        const lfplat::PrintOutcome outcome = lfplat::ClassifyPrint(true, false, tally, "");
        EXPECT_EQ(outcome.kind, c.kind);
        // A message for the user is made only when no page was printed.
        EXPECT_EQ(lfplat::PrintOutcomeText(outcome).empty(), c.pages > 0);
    }
}

}  // namespace
