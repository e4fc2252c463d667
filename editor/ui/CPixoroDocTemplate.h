#pragma once
// The editor's one document template: CPixoroDoc shown by CPixoroView in a CChildFrame.
// Documents it makes share the application's state and prompts.

#include "editor/model/CPixoroDocModel.h"

#include <wx/docview.h>

#include <optional>
#include <string>

class CPixoroState;
class DocPrompts;

class CPixoroDocTemplate : public wxDocTemplate {
public:
    CPixoroDocTemplate(wxDocManager* manager, CPixoroState& state, DocPrompts& prompts);

    // The file is read before its document is made: one that does not open (a folder, no
    // extension the editor opens, no file, a file the user may not read, one that holds
    // no picture) is told and makes no document, so the picture shown so far stays with
    // its edits and its title, and nothing is asked about them. The command line's
    // picture, still decoding while no document is open, is read by its document once
    // the document's windows are made, as they are made while it decodes.
    wxDocument* CreateDocument(const wxString& path, long flags) override;

protected:
    wxDocument* DoCreateDocument() override;

private:
    // Whether path is the command line's picture, still decoding, with no document open.
    bool WindowsWhileDecoding(const std::string& path) const;

    CPixoroState& m_state;
    // What CreateDocument read, handed to the document DoCreateDocument makes.
    std::optional<CPixoroDocModel::OpenRead> m_read;
    DocPrompts& m_prompts;
};
