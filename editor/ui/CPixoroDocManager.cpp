/*
 * Adjusts the toolkit's document manager in four ways: the size of the recent-file list, File >
 * Open handed to the application's FileOpen, recent entries opened through CreateDocument, and
 * print previews shown in CPreviewFrame with print failures reported by a view.
 */
#include "editor/ui/CPixoroDocManager.h"

#include "editor/ui/CPixoroApp.h"
#include "editor/ui/PathText.h"
#include "editor/model/CPixoroDocModel.h"
#include "editor/ui/CPixoroView.h"
#include "controls/CPreviewFrame.h"
#include "resources/editor/EditorIds.h"
#include "resources/editor/EditorStrings.h"

#include <wx/app.h>
#include <wx/filehistory.h>
#include <wx/weakref.h>

wxBEGIN_EVENT_TABLE(CPixoroDocManager, wxDocManager)
    EVT_MENU(ID_FILE_OPEN, CPixoroDocManager::OnOpen)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, CPixoroDocManager::OnRecentFile)
wxEND_EVENT_TABLE()

CPixoroDocManager::CPixoroDocManager() : wxDocManager(0, false) { Initialize(); }

// Reached through Initialize, which the constructor calls itself after passing false to the base;
// a call from the base's constructor would reach only the base's version of this virtual.
wxFileHistory* CPixoroDocManager::OnCreateFileHistory() { return new wxFileHistory(estr::kRecentFileCount); }

wxPreviewFrame* CPixoroDocManager::CreatePreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent,
                                                      const wxString& title)
{
    auto* frame = new CPreviewFrame(preview, parent, title);
    // A print that fails is told as File > Print tells it, by the view printed.
    if (wxView* view = GetAnyUsableView())
        frame->SetMessageSink([view = wxWeakRef<wxView>(view)](const std::string& text) {
            if (auto* pixoro = dynamic_cast<CPixoroView*>(view.get()))
                pixoro->ShowMessage(text, estr::kAppTitle);
        });
    return frame;
}

void CPixoroDocManager::OnOpen(wxCommandEvent&)
{
    if (auto* app = dynamic_cast<CPixoroApp*>(wxTheApp))
        app->FileOpen();
}

void CPixoroDocManager::OnRecentFile(wxCommandEvent& event)
{
    wxFileHistory* history = GetFileHistory();
    // The menu id gives the entry's position: wxID_FILE1 is entry 0 and wxID_FILE3 is entry 2.
    const int entry = event.GetId() - wxID_FILE1;
    if (!history || entry < 0 || static_cast<size_t>(entry) >= history->GetCount()) {
        // The event is left to any other handler when there is no list or no such entry.
        event.Skip();
        return;
    }
    const wxString path = history->GetHistoryFile(static_cast<size_t>(entry));
    // Silent only toward the toolkit: the template reports the reason itself, and a success needs
    // nothing more.
    if (CreateDocument(path, wxDOC_SILENT))
        return;
    using Problem = CPixoroDocModel::OpenProblem;
    const Problem problem = CPixoroDocModel::ClassifyOpen(pixoro::PathFromWx(path));
    // Only a path that is gone or has become a folder leaves the list; any other failure keeps the
    // entry.
    if (problem == Problem::Missing || problem == Problem::Folder)
        RemoveFileFromHistory(static_cast<size_t>(entry));
}
