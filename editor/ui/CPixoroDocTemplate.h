#pragma once
// The editor's one document template: CPixoroDoc shown by CPixoroView in a CChildFrame.
// Documents it makes share the application's state and prompts.

#include "editor/model/CPixoroDocModel.h"

#include <wx/docview.h>

#include <optional>

class CPixoroState;
class DocPrompts;

class CPixoroDocTemplate : public wxDocTemplate {
public:
    CPixoroDocTemplate(wxDocManager* manager, CPixoroState& state, DocPrompts& prompts);

    // The file is read before its document is made: one that does not open (a folder, no
    // extension the editor opens, no file, a file the user may not read, one that holds
    // no picture) is told and makes no document, so the picture shown so far stays with
    // its edits and its title, and nothing is asked about them.
    wxDocument* CreateDocument(const wxString& path, long flags) override;

protected:
    wxDocument* DoCreateDocument() override;

private:
    CPixoroState& m_state;
    // What CreateDocument read, handed to the document DoCreateDocument makes.
    std::optional<CPixoroDocModel::OpenRead> m_read;
    DocPrompts& m_prompts;
};
