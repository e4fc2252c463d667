/*
 * Shows the layouts read from the layout file as a scrolling column of thumbnails and keeps the
 * document's layout entries, current-layout index and print layout in step with them. Index i of
 * doc->m_arrLayoutPictures, m_records and m_thumbs describes the same layout, and loops use the
 * smaller size as the count. A click selects a layout, copies its record into the document's print
 * layout and passes it on through the frame's ApplyLayout. Painting swaps a thumbnail between the
 * plain picture and the "h"-prefixed highlighted one as selection changes.
 */
#include "print/ui/CPrintLayoutView.h"

#include "image/CLfImage.h"
#include "manager/ui/CQuorixDoc.h"
#include "print/ui/CPrintFrame.h"
#include "print/model/LayoutConfigFile.h"
#include "print/model/LayoutListGeometry.h"
#include "print/ui/PrintColours.h"

#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <algorithm>
#include <filesystem>

CPrintLayoutView::CPrintLayoutView(wxWindow* parent, CPrintFrame* frame, const wxSize& size)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, size, wxVSCROLL | wxFULL_REPAINT_ON_RESIZE),
      m_frame(frame)
{
    SetBackgroundColour(printcolours::kPaneBackground);
    // One scroll unit is one pixel, so scroll positions are pixel offsets. The virtual size is a
    // placeholder until OnDraw sets the list's height.
    SetScrollRate(1, 1);
    SetVirtualSize(100, 100);
    Bind(wxEVT_LEFT_DOWN, &CPrintLayoutView::OnLeftDown, this);
}

wxBitmap CPrintLayoutView::MakeThumbnail(const CLfImage* image, int width, int height)
{
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(printcolours::kPaneBackground));
    dc.Clear();
    if (image && image->IsValid()) {
        // The picture is scaled to fit the smaller side and centred: a 60 x 80 picture rect in a
        // 100 x 80 bitmap gives left 20, top 0. An invalid image leaves the bitmap plain
        // background.
        const RECT r = LayoutListGeometry::PictureRect(image->GetWidth(), image->GetHeight(), std::min(width, height));
        const int left = (width - (r.right - r.left)) / 2;
        const int top = (height - (r.bottom - r.top)) / 2;
        image->Draw(&dc, left, top, r.right - r.left, r.bottom - r.top);
    }
    // The bitmap is released from the DC before it is returned and drawn elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap CPrintLayoutView::ThumbnailOfFile(const std::string& path)
{
    // Every layout picture is decoded as BMP, whatever its extension.
    const CLfImage picture(path.c_str(), lfimg::kTypeBMP);
    const int size = LayoutListGeometry::kThumbnailSize;
    return MakeThumbnail(&picture, size, size);
}

void CPrintLayoutView::LoadLayouts()
{
    CQuorixDoc* doc = m_frame->GetDocument();
    // After the main window has closed there is no document, and the list stays as it was.
    if (!doc)
        return;
    // Everything is emptied first, so a reload does not append to the old list.
    SetVirtualSize(100, 100);
    doc->m_arrLayoutPictures.clear();
    m_records.clear();
    m_thumbs.clear();
    const std::string folder = m_frame->GetAppFolder();
    // The working folder's file first, as before; a manager started from elsewhere
    // still finds the one shipped beside the programs.
    std::string config = LayoutConfigFile::kFileName;
    std::error_code missing;
    // The error_code overload throws nothing; a missing file or a failed check falls back to the
    // copy in the programs' folder.
    if (!std::filesystem::is_regular_file(config, missing))
        config = folder + LayoutConfigFile::kFileName;
    std::vector<std::string> refused;
    const auto blocks = LayoutConfigFile::Parse(LayoutConfigFile::ReadTextFromFile(config), &refused);
    if (!refused.empty()) {
        // Told once the window is up; a layout that asks too much would hang every repaint.
        const std::string text = LayoutConfigFile::RefusalText(refused);
        // The message waits for the event loop, and the weak reference drops it if the frame was
        // destroyed by then.
        wxWeakRef<wxWindow> owner(m_frame);
        CallAfter([owner, text] {
            if (owner)
                wxMessageBox(wxString::FromUTF8(text), wxGetTopLevelParent(owner.get())->GetLabel(),
                             wxOK | wxICON_WARNING, owner.get());
        });
    }
    for (const LayoutBlock& block : blocks) {
        const std::string path = folder + block.m_strImageName;
        std::error_code error;
        // An unreadable size is recorded as 0 instead of failing the load.
        const auto length = std::filesystem::file_size(path, error);
        auto entry = std::make_unique<CImageItem>(block.m_strImageName, path, error ? 0 : static_cast<int64_t>(length),
                                                  0, 0);
        m_thumbs.push_back(ThumbnailOfFile(path));
        // Before the push, m_records.size() is this block's index. The block at
        // doc->m_nCurrentLayout gets selected and its layout copied; an index past the last block
        // selects nothing and leaves the document's layout unchanged.
        if (static_cast<int>(m_records.size()) == doc->m_nCurrentLayout) {
            if (doc->m_pPrintLayout)
                *doc->m_pPrintLayout = block.m_layout;
            entry->m_bSelected = true;
        }
        doc->m_arrLayoutPictures.push_back(std::move(entry));
        m_records.push_back(std::make_unique<PrintLayout>(block.m_layout));
    }
    Refresh();
}

void CPrintLayoutView::SelectLayout(int k)
{
    CQuorixDoc* doc = m_frame->GetDocument();
    if (!doc)
        return;
    auto& entries = doc->m_arrLayoutPictures;
    // Every other entry is deselected. When k is already selected, its layout is not applied
    // again. When k is out of range, all entries end deselected and nothing is applied.
    for (size_t j = 0; j < entries.size() && j < m_records.size(); ++j) {
        if (static_cast<int>(j) == k) {
            if (entries[j]->m_bSelected)
                continue;
            entries[j]->m_bSelected = true;
            doc->m_nCurrentLayout = k;
            if (doc->m_pPrintLayout)
                *doc->m_pPrintLayout = *m_records[j];
            // The page view's ApplyLayout reads doc->m_pPrintLayout, so the copy above must come
            // first.
            m_frame->ApplyLayout();
        } else {
            entries[j]->m_bSelected = false;
        }
    }
}

void CPrintLayoutView::Click(const wxPoint& point, bool shift)
{
    CQuorixDoc* doc = m_frame->GetDocument();
    if (!doc)
        return;
    // With one-pixel scroll units, this is the scroll offset HitIndex adds to the window point.
    const wxPoint scroll = CalcUnscrolledPosition(wxPoint(0, 0));
    const int index = LayoutListGeometry::HitIndex(point.x, point.y, scroll.x, scroll.y);
    const auto& entries = doc->m_arrLayoutPictures;
    const int count = static_cast<int>(std::min(entries.size(), m_records.size()));
    if (index < 0 || index >= count)
        return;
    if (!shift) {
        SelectLayout(index);
    } else {
        // Shift-click starts from the last selected entry (-1 when none). Each index in the order
        // goes through SelectLayout, so each one is applied in turn.
        int current = -1;
        for (int j = 0; j < count; ++j) {
            if (entries[static_cast<size_t>(j)]->m_bSelected)
                current = j;
        }
        for (int k : LayoutListGeometry::ShiftSelectionOrder(current, index))
            SelectLayout(k);
    }
    SetFocus();
    Refresh();
}

void CPrintLayoutView::OnDraw(wxDC& dc)
{
    CQuorixDoc* doc = m_frame->GetDocument();
    // Without a document the count is 0 and only the background is painted.
    const size_t count = doc ? std::min(doc->m_arrLayoutPictures.size(), m_thumbs.size()) : 0;
    const int height = LayoutListGeometry::ScrollHeight(static_cast<int>(count));
    // The virtual size is reset only when the count changed the height.
    if (GetVirtualSize() != wxSize(100, height))
        SetVirtualSize(100, height);
    const wxSize client = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(printcolours::kPaneBackground));
    dc.DrawRectangle(0, 0, client.x, std::max(client.y, height));
    const std::string folder = m_frame->GetAppFolder();
    for (size_t i = 0; i < count; ++i) {
        CImageItem& entry = *doc->m_arrLayoutPictures[i];
        // The current layout shows its highlighted picture; the print mark says which
        // picture the thumbnail holds.
        if (entry.m_bSelected && !entry.m_bMarkedForPrint) {
            entry.m_bMarkedForPrint = true;
            // A picture named "grid.bmp" shows "hgrid.bmp" from the programs' folder while
            // selected. If that file fails to load, the thumbnail is plain background.
            m_thumbs[i] = ThumbnailOfFile(folder + "h" + entry.m_strName);
        } else if (!entry.m_bSelected && entry.m_bMarkedForPrint) {
            entry.m_bMarkedForPrint = false;
            m_thumbs[i] = ThumbnailOfFile(entry.m_strPath);
        }
        const RECT r = LayoutListGeometry::ThumbnailRect(static_cast<int>(i));
        dc.DrawBitmap(m_thumbs[i], r.left, r.top);
    }
}

void CPrintLayoutView::OnLeftDown(wxMouseEvent& event)
{
    Click(event.GetPosition(), event.ShiftDown());
    event.Skip();
}
