#pragma once
// The editor's one document template: CPixoroDoc shown by CPixoroView in a CChildFrame.
// Documents it makes share the application's state and prompts.

#include <wx/docview.h>

class CPixoroState;
class DocPrompts;

class CPixoroDocTemplate : public wxDocTemplate {
public:
    CPixoroDocTemplate(wxDocManager* manager, CPixoroState& state, DocPrompts& prompts);

    // A name that is no picture to open (a folder, no extension the editor opens, no
    // file) is told and makes no document: the picture shown so far stays.
    wxDocument* CreateDocument(const wxString& path, long flags) override;

protected:
    wxDocument* DoCreateDocument() override;

private:
    CPixoroState& m_state;
    DocPrompts& m_prompts;
};
