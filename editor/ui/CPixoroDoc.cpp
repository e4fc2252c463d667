/*
 * Ties CPixoroDocModel to the toolkit's document/view frame in both directions. The toolkit's
 * open, save, close and modified calls are handed to the model. The model's callbacks (image
 * replaced, title, path recorded, busy, progress, status) come back here and drive the views, the
 * title, the recent-file list, the cursor and the main window's status panes. Each edit command in
 * the event table first binds the model to the current view's zoom through AttachZoomHost, then
 * runs the model's edit. The main window is found as the application's top window.
 */
#include "editor/ui/CPixoroDoc.h"

#include "editor/ui/PathText.h"
#include "editor/ui/CPixoroEditDialogs.h"
#include "editor/ui/CMainFrame.h"
#include "editor/model/CPixoroState.h"
#include "editor/ui/CPixoroView.h"
#include "editor/ui/CPixoroViewZoomHost.h"
#include "editor/ui/CProgressBar.h"
#include "editor/model/EditDialogs.h"
#include "resources/editor/EditorIds.h"
#include "resources/editor/EditorStrings.h"

#include <wx/app.h>
#include <wx/filehistory.h>
#include <wx/utils.h>

wxBEGIN_EVENT_TABLE(CPixoroDoc, wxDocument)
    EVT_MENU(ID_EDIT_UNDO, CPixoroDoc::OnEditUndo)
    EVT_MENU(ID_EDIT_REDO, CPixoroDoc::OnEditRedo)
    EVT_UPDATE_UI(ID_EDIT_UNDO, CPixoroDoc::OnUpdateEditUndo)
    EVT_UPDATE_UI(ID_EDIT_REDO, CPixoroDoc::OnUpdateEditRedo)
    EVT_MENU(ID_FILE_CLOSE, CPixoroDoc::OnFileClose)
    EVT_MENU(ID_HELP_FILE, CPixoroDoc::OnHelp)
    EVT_MENU(ID_IMAGE_ROTATE, CPixoroDoc::OnRotate)
    EVT_MENU(ID_IMAGE_RESIZE, CPixoroDoc::OnResize)
    EVT_MENU(ID_IMAGE_TEXT, CPixoroDoc::OnAddText)
    EVT_MENU(ID_IMAGE_TEXT_UNSENT, CPixoroDoc::OnAddText)
    EVT_MENU(ID_ADJUST_BRIGHTNESS, CPixoroDoc::OnBrightnessContrast)
    EVT_MENU(ID_ADJUST_RGB, CPixoroDoc::OnRedGreenBlue)
    EVT_MENU(ID_IMAGE_REDEYE, CPixoroDoc::OnRedEye)
    EVT_MENU(ID_ADJUST_EXPOSURE, CPixoroDoc::OnUnsentAdjust)
    EVT_MENU(ID_ADJUST_HUE_SATURATION, CPixoroDoc::OnUnsentAdjust)
    EVT_MENU(ID_ADJUST_BLUR, CPixoroDoc::OnUnsentAdjust)
    EVT_MENU(ID_ADJUST_SHARPEN, CPixoroDoc::OnUnsentAdjust)
    EVT_MENU(ID_ADJUST_GRAYSCALE, CPixoroDoc::OnGrayScale)
    EVT_UPDATE_UI(ID_IMAGE_ROTATE, CPixoroDoc::OnUpdateEditCommand)
    EVT_UPDATE_UI(ID_IMAGE_RESIZE, CPixoroDoc::OnUpdateEditCommand)
    EVT_UPDATE_UI(ID_IMAGE_TEXT, CPixoroDoc::OnUpdateEditCommand)
    EVT_UPDATE_UI(ID_ADJUST_BRIGHTNESS, CPixoroDoc::OnUpdateEditCommand)
    EVT_UPDATE_UI(ID_ADJUST_RGB, CPixoroDoc::OnUpdateEditCommand)
    EVT_UPDATE_UI(ID_IMAGE_REDEYE, CPixoroDoc::OnUpdateEditCommand)
    EVT_UPDATE_UI(ID_ADJUST_GRAYSCALE, CPixoroDoc::OnUpdateEditCommand)
    EVT_UPDATE_UI(ID_EDIT_COPY, CPixoroDoc::OnUpdateEditCopy)
wxEND_EVENT_TABLE()

namespace {

// Null when there is no application yet or the top window is not a CMainFrame, so every caller
// checks before use.
CMainFrame* MainFrame() { return dynamic_cast<CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr); }

}  // namespace

CPixoroDoc::CPixoroDoc(CPixoroState& state, DocPrompts& prompts)
    : CPixoroDocModel(state, prompts), m_editDialogs(std::make_unique<CPixoroEditDialogs>())
{
    SetEditDialogs(m_editDialogs.get());
}

CPixoroDoc::~CPixoroDoc()
{
    // Clears the model's pointer to the zoom host while m_zoomHost still exists, since members are
    // destroyed only after this body.
    SetZoomHost(nullptr);
    if (CMainFrame* frame = MainFrame())
        frame->ShowNoImageStatus();
}

bool CPixoroDoc::OnNewDocument()
{
    // A false from the base stops the new document before any title is set.
    if (!wxDocument::OnNewDocument())
        return false;
    // A new or pasted image is called by the template's document name.
    SetTitle(estr::kNewDocName);
    return true;
}

bool CPixoroDoc::OnOpenDocument(const wxString& path)
{
    // The file is read first: one that does not open closes nothing and asks nothing.
    const std::string name = pixoro::PathFromWx(path);
    // A read handed over by the template is used once and dropped, so a later open of this
    // document reads its file itself.
    OpenRead read = m_openRead ? std::move(*m_openRead) : ReadForOpen(name, GetState());
    m_openRead.reset();
    // One image at a time: the document shown so far goes, with its prompt.
    if (read.image)
        if (wxDocManager* manager = GetDocumentManager()) {
            // A copy of the list is walked, since closing a document takes it off the manager's
            // own list during the loop.
            const wxList others = manager->GetDocuments();
            for (wxObject* object : others)
                if (auto* other = dynamic_cast<wxDocument*>(object); other && other != this)
                    manager->CloseDocument(other);
        }
    // Name, modified flag and status change only after the model accepts the image; a false leaves
    // them as they were.
    if (!OpenDocument(name, std::move(read)))
        return false;
    SetFilename(path, true);
    Modify(false);
    UpdateStatus();
    return true;
}

bool CPixoroDoc::OnSaveDocument(const wxString& path) { return SaveDocument(pixoro::PathFromWx(path)); }

bool CPixoroDoc::Save()
{
    // The file's own name; the save road asks for another when it may not be written.
    return DoSave(DocumentPathName(), true);
}

bool CPixoroDoc::SaveAs() { return DoSave(std::string(), true); }

// A false answer from QueryClose tells the toolkit to abandon the close.
bool CPixoroDoc::OnSaveModified() { return QueryClose(); }

bool CPixoroDoc::OnCloseDocument()
{
    CloseDocument();
    // The busy cursor lasts while the base closes the views and frames, and it ends when the
    // function returns.
    wxBusyCursor wait;
    return wxDocument::OnCloseDocument();
}

void CPixoroDoc::UpdateStatus()
{
    CMainFrame* frame = MainFrame();
    if (!frame)
        return;
    if (const auto texts = GetStatusTexts())
        frame->ShowImageStatus(*texts);
}

void CPixoroDoc::OnImageReplaced(int hint)
{
    // Wrapped in a CPixoroHint so CPixoroView::OnUpdate can read the model's hint; a view given no
    // such object treats the update as kHintLayout.
    CPixoroHint object(hint);
    UpdateAllViews(nullptr, &object);
}

void CPixoroDoc::OnTitleName(const std::string& name) { SetTitle(pixoro::ShowText(name)); }

void CPixoroDoc::OnPathRecorded(const std::string& path)
{
    // The recorded path becomes the document's name and also an entry in the recent-file list.
    SetFilename(pixoro::PathToWx(path), true);
    if (wxDocManager* manager = GetDocumentManager())
        manager->AddFileToHistory(pixoro::PathToWx(path));
}

std::string CPixoroDoc::DocumentPathName() const { return pixoro::PathFromWx(GetFilename()); }

std::string CPixoroDoc::DocumentTitle() const { return pixoro::PathFromWx(GetTitle()); }

void CPixoroDoc::SetBusy(bool busy)
{
    // The toolkit's busy cursor nests, so each SetBusy(true) must be matched by a SetBusy(false).
    if (busy)
        wxBeginBusyCursor();
    else
        wxEndBusyCursor();
}

void CPixoroDoc::ShowProgress(bool shown)
{
    if (!shown) {
        m_progress.reset();
        return;
    }
    // Each call that shows the bar replaces any bar made before, and the new bar is stepped
    // through all its 1000 steps at once; a false destroys it.
    m_progress = std::make_unique<CProgressBar>(estr::kProcessing, 40, 1000, false, 0);
    for (int i = 0; i < 1000; ++i)
        m_progress->StepIt();
}

void CPixoroDoc::AttachZoomHost()
{
    // The host is remade on every command, so it follows whichever view is first when the command
    // runs.
    auto* view = dynamic_cast<CPixoroView*>(GetFirstView());
    if (!view) {
        // The model lets go of the host before the host is freed, so it never holds a freed
        // pointer in this branch.
        SetZoomHost(nullptr);
        m_zoomHost.reset();
        return;
    }
    m_zoomHost = std::make_unique<CPixoroViewZoomHost>(*view);
    SetZoomHost(m_zoomHost.get());
}

void CPixoroDoc::OnRotate(wxCommandEvent&)
{
    AttachZoomHost();
    Rotate();
}

void CPixoroDoc::OnResize(wxCommandEvent&)
{
    AttachZoomHost();
    Resize();
}

void CPixoroDoc::OnAddText(wxCommandEvent&)
{
    AttachZoomHost();
    AddText();
}

void CPixoroDoc::OnGrayScale(wxCommandEvent&)
{
    AttachZoomHost();
    GrayScale();
}

void CPixoroDoc::OnBrightnessContrast(wxCommandEvent&)
{
    AttachZoomHost();
    AdjustImage(static_cast<int>(EditDialogs::Adjust::BrightnessContrast));
}

void CPixoroDoc::OnRedGreenBlue(wxCommandEvent&)
{
    AttachZoomHost();
    AdjustImage(static_cast<int>(EditDialogs::Adjust::RedGreenBlue));
}

void CPixoroDoc::OnRedEye(wxCommandEvent&)
{
    AttachZoomHost();
    AdjustImage(static_cast<int>(EditDialogs::Adjust::RedEye));
}

void CPixoroDoc::OnUnsentAdjust(wxCommandEvent& event)
{
    using Adjust = EditDialogs::Adjust;
    // Only the four ids routed here reach this, so the final branch stands for ID_ADJUST_SHARPEN.
    const Adjust kind = event.GetId() == ID_ADJUST_EXPOSURE         ? Adjust::Exposure
                        : event.GetId() == ID_ADJUST_HUE_SATURATION ? Adjust::HueSaturation
                        : event.GetId() == ID_ADJUST_BLUR           ? Adjust::Blur
                                                                    : Adjust::Sharpen;
    AttachZoomHost();
    AdjustImage(static_cast<int>(kind));
}

void CPixoroDoc::OnUpdateEditCommand(wxUpdateUIEvent& event)
{
    switch (event.GetId()) {
    case ID_IMAGE_ROTATE: event.Enable(CanRotate()); break;
    case ID_IMAGE_RESIZE: event.Enable(CanResize()); break;
    case ID_IMAGE_TEXT: event.Enable(CanAddText()); break;
    case ID_ADJUST_BRIGHTNESS: event.Enable(CanAdjust(static_cast<int>(EditDialogs::Adjust::BrightnessContrast))); break;
    case ID_ADJUST_RGB: event.Enable(CanAdjust(static_cast<int>(EditDialogs::Adjust::RedGreenBlue))); break;
    case ID_IMAGE_REDEYE: event.Enable(CanAdjust(static_cast<int>(EditDialogs::Adjust::RedEye))); break;
    // Of the ids routed here, only ID_ADJUST_GRAYSCALE reaches the default, which needs no more
    // than an image.
    default: event.Enable(HasImage()); break;
    }
}

void CPixoroDoc::OnUpdateEditCopy(wxUpdateUIEvent& event)
{
    // With an image, the decision passes on to the next handler instead of being made here.
    if (!HasImage())
        event.Enable(false);
    else
        event.Skip();
}

void CPixoroDoc::OnEditUndo(wxCommandEvent&)
{
    AttachZoomHost();
    UndoEdit();
}

void CPixoroDoc::OnEditRedo(wxCommandEvent&)
{
    AttachZoomHost();
    RedoEdit();
}

void CPixoroDoc::OnUpdateEditUndo(wxUpdateUIEvent& event)
{
    event.Enable(HasImage() && GetUndo().CanUndo());
    // The menu text comes from the number of undo steps held, and it is set even when the item is
    // disabled.
    event.SetText(wxString::FromUTF8(CUndoRing::UndoMenuText(GetUndo().Count())));
}

void CPixoroDoc::OnUpdateEditRedo(wxUpdateUIEvent& event) { event.Enable(HasImage() && GetUndo().CanRedo()); }

void CPixoroDoc::OnFileClose(wxCommandEvent&)
{
    // The image closes first, with its own question; then the editor ends as Exit does,
    // in every case: an image the user kept is asked for again by the main window.
    CMainFrame* frame = MainFrame();
    if (wxDocManager* manager = GetDocumentManager())
        manager->CloseDocument(this);  // may delete this document
    if (frame)
        frame->Close();
}

void CPixoroDoc::OnHelp(wxCommandEvent&)
{
    if (CMainFrame* frame = MainFrame())
        frame->OpenHelp();
}
