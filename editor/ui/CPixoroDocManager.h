#pragma once
// The editor's document handling: the toolkit's, with a recent-file list of four entries,
// File > Open and the recent files opened as the editor's own, and print previews in the
// suite's preview frame.

#include <wx/docview.h>

class CPixoroDocManager : public wxDocManager {
public:
    CPixoroDocManager();

    wxFileHistory* OnCreateFileHistory() override;
    wxPreviewFrame* CreatePreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent, const wxString& title) override;

private:
    void OnOpen(wxCommandEvent& event);
    // A recent file opens by the road every open takes, which tells why one does not; an
    // entry that names no file any more (removed, or become a folder) leaves the list.
    void OnRecentFile(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
