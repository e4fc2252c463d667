#include "editor/ui/CPixoroDocTemplate.h"

#include "editor/ui/CPixoroDoc.h"
#include "editor/ui/CPixoroView.h"
#include "editor/ui/PathText.h"
#include "editor/model/DocPrompts.h"
#include "resources/editor/EditorStrings.h"

CPixoroDocTemplate::CPixoroDocTemplate(wxDocManager* manager, CPixoroState& state, DocPrompts& prompts)
    : wxDocTemplate(manager, estr::kDocFilter, "*.*", "", estr::kDocExtension, estr::kDocTypeName, "Pixoro View",
                    nullptr, wxCLASSINFO(CPixoroView)),
      m_state(state), m_prompts(prompts)
{
}

wxDocument* CPixoroDocTemplate::CreateDocument(const wxString& path, long flags)
{
    if (!(flags & wxDOC_NEW)) {
        CPixoroDocModel::OpenRead read = CPixoroDocModel::ReadForOpen(pixoro::PathFromWx(path), m_state);
        if (!read.image) {
            m_prompts.ShowMessage(read.message, read.icon);
            return nullptr;
        }
        m_read = std::move(read);
    }
    wxDocument* doc = wxDocTemplate::CreateDocument(path, flags);
    m_read.reset();
    return doc;
}

wxDocument* CPixoroDocTemplate::DoCreateDocument()
{
    auto* doc = new CPixoroDoc(m_state, m_prompts);
    if (m_read) {
        doc->TakeOpenRead(std::move(*m_read));
        m_read.reset();
    }
    return doc;
}
