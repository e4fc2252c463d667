#include "editor/ui/CPixoroDocTemplate.h"

#include "editor/ui/CPixoroDoc.h"
#include "editor/ui/CPixoroView.h"
#include "editor/ui/PathText.h"
#include "editor/model/CEarlyDecode.h"
#include "editor/model/CPixoroState.h"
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
        const std::string name = pixoro::PathFromWx(path);
        if (WindowsWhileDecoding(name)) {
            // The document reads the file itself once its windows are made, and tells why
            // it does not open; a name that cannot be opened makes no windows.
            if (const std::string refusal = CPixoroDocModel::NameRefusal(name); !refusal.empty()) {
                m_prompts.ShowMessage(refusal, DocPrompts::Icon::Information);
                return nullptr;
            }
        } else {
            CPixoroDocModel::OpenRead read = CPixoroDocModel::ReadForOpen(name, m_state);
            if (!read.image) {
                m_prompts.ShowMessage(read.message, read.icon);
                return nullptr;
            }
            m_read = std::move(read);
        }
    }
    wxDocument* doc = wxDocTemplate::CreateDocument(path, flags);
    m_read.reset();
    return doc;
}

bool CPixoroDocTemplate::WindowsWhileDecoding(const std::string& path) const
{
    // The command line's picture decodes on a worker from the program's start; reading it
    // before the windows would put the whole decode in front of them. With no document
    // open there is no picture, edit or title a failed open could take away.
    wxDocManager* manager = GetDocumentManager();
    return m_state.m_pEarlyDecode && m_state.m_pEarlyDecode->Holds(path) && manager &&
           manager->GetDocuments().empty();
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
