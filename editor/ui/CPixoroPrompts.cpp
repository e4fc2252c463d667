/*
 * Shows DocPrompts' questions and messages through toolkit boxes and dialogs parented on m_parent.
 * Every text first goes through BreakLongRuns and then ShowText.
 */
#include "editor/ui/CPixoroPrompts.h"

#include "editor/ui/PathText.h"
#include "editor/model/MessageText.h"
#include "editor/ui/CJpegOptionsDlg.h"
#include "editor/ui/CPixoroApp.h"
#include "resources/editor/EditorStrings.h"

#include <wx/msgdlg.h>

DocPrompts::Answer CPixoroPrompts::AskYesNoCancel(const std::string& text, const std::string& caption)
{
    switch (wxMessageBox(pixoro::ShowText(pixoro::BreakLongRuns(text)), wxString::FromUTF8(caption), wxYES_NO | wxCANCEL | wxICON_QUESTION,
                         m_parent)) {
    case wxYES: return Answer::Yes;
    case wxNO: return Answer::No;
    // Cancel, and any other result such as a box closed another way, counts as Cancel.
    default: return Answer::Cancel;
    }
}

void CPixoroPrompts::ShowMessage(const std::string& text, Icon icon)
{
    long style = wxOK;
    // Every Icon value adds its own toolkit icon flag to the OK button.
    switch (icon) {
    case Icon::None: style |= wxICON_NONE; break;
    case Icon::Information: style |= wxICON_INFORMATION; break;
    case Icon::Error: style |= wxICON_ERROR; break;
    case Icon::Question: style |= wxICON_QUESTION; break;
    }
    wxMessageBox(pixoro::ShowText(pixoro::BreakLongRuns(text)), estr::kAppTitle, style, m_parent);
}

bool CPixoroPrompts::AskJpegOptions(JpegOptions& options, bool namePending)
{
    CJpegOptionsDlg dialog(m_parent, options, namePending);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The options are changed only when the dialog ends with OK.
    options = dialog.GetOptions();
    return true;
}

bool CPixoroPrompts::AskSaveFileName(std::string& name, int& type)
{
    // The false asks for a save dialog rather than an open one, and type receives the filter row
    // chosen.
    return CPixoroApp::PromptForFileName(m_parent, name, false, &type);
}

bool CPixoroPrompts::AskSaveElsewhere(const std::string& text)
{
    wxMessageDialog box(m_parent, pixoro::ShowText(pixoro::BreakLongRuns(text)), estr::kAppTitle,
                        wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
    // The OK button is relabelled and Cancel is the default, so pressing Enter does not start a
    // save elsewhere.
    box.SetOKCancelLabels(wxString::FromUTF8(estr::kLossSaveAs), wxID_CANCEL);
    return box.ShowModal() == wxID_OK;
}

bool CPixoroPrompts::AskYesNo(const std::string& text)
{
    wxMessageDialog box(m_parent, pixoro::ShowText(pixoro::BreakLongRuns(text)), estr::kAppTitle,
                        wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    return box.ShowModal() == wxID_YES;
}
