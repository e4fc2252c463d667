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
        if (const std::string refusal = CPixoroDocModel::OpenRefusal(pixoro::PathFromWx(path)); !refusal.empty()) {
            m_prompts.ShowMessage(refusal, DocPrompts::Icon::Information);
            return nullptr;
        }
    }
    return wxDocTemplate::CreateDocument(path, flags);
}

wxDocument* CPixoroDocTemplate::DoCreateDocument() { return new CPixoroDoc(m_state, m_prompts); }
