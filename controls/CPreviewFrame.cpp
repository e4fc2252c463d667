/*
 * Wraps the toolkit's preview frame: once the base class has initialised it, the frame is centred
 * on the display of its parent, and the control bar's Print button is bound to Print, which runs
 * the print job and passes any outcome text to the message sink or a message box.
 */
#include "controls/CPreviewFrame.h"

#include "controls/CFramePlacementHook.h"
#include "platform/gui/PrintOutcome.h"

#include <wx/msgdlg.h>

CPreviewFrame::CPreviewFrame(wxPrintPreviewBase* preview, wxWindow* parent, const wxString& title)
    : wxPreviewFrame(preview, parent, title)
{
}

void CPreviewFrame::Initialize()
{
    wxPreviewFrame::Initialize();
    CFramePlacementHook::CentreOnDisplayOf(*this, GetParent());
}

void CPreviewFrame::CreateControlBar()
{
    wxPreviewFrame::CreateControlBar();
    // Bound handlers come before the bar's own table.
    if (m_controlBar)
        m_controlBar->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Print(); }, wxID_PREVIEW_PRINT);
}

void CPreviewFrame::Print()
{
    wxPrintPreviewBase* preview = m_printPreview;
    // With no preview, or no printout for printing, the button does nothing.
    wxPrintout* printout = preview ? preview->GetPrintoutForPrinting() : nullptr;
    if (!printout)
        return;
    wxPrintDialogData data(preview->GetPrintDialogData());
    const std::string said = lfplat::PrintOutcomeText(lfplat::RunPrintJob(this, *printout, data, true));
    // An empty outcome text means there is nothing to report.
    if (said.empty())
        return;
    if (m_messageSink)
        m_messageSink(said);
    else
        wxMessageBox(wxString::FromUTF8(said), GetTitle(), wxOK | wxICON_ERROR, this);
}
