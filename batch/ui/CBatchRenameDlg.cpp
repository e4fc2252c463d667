/*
 * Runs the Batch Rename dialog. ReadControls copies the controls into m_options and the folder
 * members, and BuildNewNames turns these and the selected images' names into the preview.
 * WriteControls puts the members back, while m_bWriting mutes the handlers. On OK a BatchRenameJob
 * runs on a jthread, which leaves its failures and any question in the shared Outbox under its
 * mutex and then posts kRunEndedMessage. OnRunEnded, on the interface thread, either asks the
 * question and runs the job again with the answer, or finishes the job and ends the dialog. Once
 * m_bClosing is set, later posts and reports are dropped.
 */
#include "batch/ui/CBatchRenameDlg.h"

#include "batch/model/OutputFolder.h"
#include "batch/ui/BatchDialogSupport.h"
#include "controls/CFolderDialog.h"
#include "manager/model/CFolderItem.h"
#include "manager/ui/CQuorixDoc.h"
#include "platform/FolderPaths.h"
#include "platform/gui/NameText.h"
#include "platform/gui/PostedMessageEvent.h"
#include "resources/manager/BatchDialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

using namespace mdlg;

namespace {

// Finds the dialog's child by id and casts it to T; the result is nullptr when no child has that
// id or the child is not a T.
template <class T>
T* Control(wxWindow* dialog, int id)
{
    return dynamic_cast<T*>(dialog->FindWindow(id));
}

}  // namespace

CBatchRenameDlg::CBatchRenameDlg(wxWindow* parent)
{
    // The controls must come from the template before any lookup by id can find them.
    CreateDialogFromTemplate(*this, parent, BatchRename());
    m_list = Control<wxListCtrl>(this, kRenamePreview);
    m_list->EnableCheckBoxes(false);
    m_list->AppendColumn("Old Name", wxLIST_FORMAT_LEFT, 200);
    m_list->AppendColumn("New Name", wxLIST_FORMAT_LEFT, 200);

    // Both text boxes feed the same handler, so typing in the start value also rebuilds the
    // preview on each keystroke.
    Bind(wxEVT_TEXT, &CBatchRenameDlg::OnPatternChanged, this, kRenamePattern);
    Bind(wxEVT_TEXT, &CBatchRenameDlg::OnPatternChanged, this, kRenameStart);
    FindWindow(kRenamePattern)->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        // Skip lets the default focus handling still run. The guard skips the work while controls
        // are being written, while closing, before a document is set and while the dialog is
        // hidden.
        event.Skip();
        if (!m_bWriting && !m_bClosing && m_pDoc && IsShown()) {
            ReadControls();
            BuildNewNames();
            // The counter the names got shows in the box once the user has left it.
            WriteControls();
        }
    });
    // All six case buttons share one handler, which reads both groups again.
    for (int id : {kRenameNameSame, kRenameNameLower, kRenameNameUpper, kRenameExtSame, kRenameExtLower, kRenameExtUpper})
        Bind(wxEVT_RADIOBUTTON, &CBatchRenameDlg::OnCaseClicked, this, id);
    Bind(wxEVT_RADIOBUTTON, &CBatchRenameDlg::OnCounterKind, this, kRenameNumbers);
    Bind(wxEVT_RADIOBUTTON, &CBatchRenameDlg::OnCounterKind, this, kRenameLetters);
    Bind(wxEVT_CHECKBOX, &CBatchRenameDlg::OnReplaceClicked, this, kRenameReplace);
    Bind(wxEVT_BUTTON, &CBatchRenameDlg::OnBrowse, this, kBatchBrowse);
    Bind(wxEVT_BUTTON, &CBatchRenameDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CBatchRenameDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CBatchRenameDlg::OnClose, this);
    // The worker's end arrives as this posted message, so OnRunEnded runs on the interface thread.
    Bind(lfplat::EVT_POSTED_MESSAGE, &CBatchRenameDlg::OnRunEnded, this, kRunEndedMessage);
    // The Help button has no action.
}

CBatchRenameDlg::~CBatchRenameDlg()
{
    // The port is closed before any worker still running is joined.
    m_port.Close();
    JoinWorker();
}

void CBatchRenameDlg::JoinWorker()
{
    // join on a non-joinable thread throws std::system_error, so the check also makes repeated
    // calls harmless.
    if (m_worker.joinable())
        m_worker.join();
}

// Returns the selected images of the document's current folder, in folder order, or an empty list
// when there is no document or no current folder. The preview rows and the job items are matched
// to this order by index.
std::vector<CImageItem*> CBatchRenameDlg::Participants() const
{
    std::vector<CImageItem*> images;
    if (CFolderItem* folder = m_pDoc ? m_pDoc->GetCurrentFolder() : nullptr)
        for (const auto& image : folder->m_arrImages)
            if (image->m_bSelected)
                images.push_back(image.get());
    return images;
}

int CBatchRenameDlg::ShowModal()
{
    // Cleared so that a dialog shown again after an earlier close handles run ends and reports
    // again.
    m_bClosing = false;
    OnInit();
    return wxDialog::ShowModal();
}

void CBatchRenameDlg::OnInit()
{
    // The options start from their defaults. With no participants the pattern keeps the default
    // value; otherwise it comes from the first image's name.
    m_options = batch::RenameOptions();
    m_strShownPattern.clear();
    m_list->DeleteAllItems();
    m_nListed = 0;
    for (CImageItem* image : Participants()) {
        const std::string name = LastPathComponent(image->m_strPath);
        const long row = m_list->InsertItem(long(m_nListed), lfplat::NameToDisplay(name));
        m_list->SetItem(row, 1, lfplat::NameToDisplay(name));
        if (m_nListed == 0)
            m_options.pattern = batch::DefaultPattern(name);
        ++m_nListed;
    }
    // The rows just listed show each old name twice; BuildNewNames replaces them with the real new
    // names.
    BuildNewNames();
    WriteControls();
}

void CBatchRenameDlg::ReadControls()
{
    // The pattern may hold bytes of an old name that are not UTF-8: the box shows each as
    // U+FFFD, and those the user left turn back into the name's bytes.
    m_options.pattern =
        lfplat::NameFromDisplay(Control<wxTextCtrl>(this, kRenamePattern)->GetValue(), m_strShownPattern);
    m_options.startValue = Control<wxTextCtrl>(this, kRenameStart)->GetValue().utf8_string();
    m_options.counterKind =
        Control<wxRadioButton>(this, kRenameLetters)->GetValue() ? batch::kCounterLetters : batch::kCounterNumber;
    // A group with neither lower nor upper set counts as unchanged, so the "same" button is never
    // read.
    auto caseOf = [this](int lower, int upper) {
        if (Control<wxRadioButton>(this, lower)->GetValue())
            return int(batch::kCaseLower);
        if (Control<wxRadioButton>(this, upper)->GetValue())
            return int(batch::kCaseUpper);
        return int(batch::kCaseUnchanged);
    };
    m_options.nameCase = caseOf(kRenameNameLower, kRenameNameUpper);
    m_options.extensionCase = caseOf(kRenameExtLower, kRenameExtUpper);
    m_bReplace = Control<wxCheckBox>(this, kRenameReplace)->GetValue();
    m_strOutputFolder = lfplat::PathFromText(Control<wxComboBox>(this, kBatchOutputFolder)->GetValue());
}

void CBatchRenameDlg::WriteControls()
{
    // Stays set for the whole write, so the handlers ignore any notice the setters raise instead
    // of reading half-written controls.
    m_bWriting = true;
    auto* pattern = Control<wxTextCtrl>(this, kRenamePattern);
    // The box is rewritten only when its text no longer stands for the pattern. An unchanged
    // pattern keeps its caret and its non-UTF-8 bytes, and a rewrite records the bytes now shown.
    if (lfplat::NameFromDisplay(pattern->GetValue(), m_strShownPattern) != m_options.pattern) {
        pattern->ChangeValue(lfplat::NameToDisplay(m_options.pattern));
        m_strShownPattern = m_options.pattern;
    }
    Control<wxTextCtrl>(this, kRenameStart)->ChangeValue(wxString::FromUTF8(m_options.startValue));
    Control<wxRadioButton>(this, m_options.counterKind == batch::kCounterLetters ? kRenameLetters : kRenameNumbers)
        ->SetValue(true);
    const int nameIds[] = {kRenameNameSame, kRenameNameLower, kRenameNameUpper};
    const int extIds[] = {kRenameExtSame, kRenameExtLower, kRenameExtUpper};
    // The case value indexes the arrays directly (0 same, 1 lower, 2 upper). Values outside that
    // range are clamped: 7 picks upper and -1 picks same.
    Control<wxRadioButton>(this, nameIds[std::clamp(m_options.nameCase, 0, 2)])->SetValue(true);
    Control<wxRadioButton>(this, extIds[std::clamp(m_options.extensionCase, 0, 2)])->SetValue(true);
    Control<wxCheckBox>(this, kRenameReplace)->SetValue(m_bReplace);
    Control<wxComboBox>(this, kBatchOutputFolder)->ChangeValue(lfplat::PathToText(m_strOutputFolder));
    UpdateFolderControls();
    m_bWriting = false;
}

void CBatchRenameDlg::UpdateFolderControls()
{
    FindWindow(kBatchOutputFolder)->Enable(!m_bReplace);
    FindWindow(kBatchBrowse)->Enable(!m_bReplace);
}

void CBatchRenameDlg::BuildNewNames()
{
    m_arrNewNames.clear();
    m_list->DeleteAllItems();
    // Several files need a counter to tell them apart: the pattern gets one. The box is
    // not rewritten here, while the user may be typing in it (that would move the caret);
    // it shows the counter when the user leaves it or presses OK.
    if (batch::PatternNeedsCounter(m_options.pattern, m_nListed))
        m_options.pattern += "?";
    const std::vector<CImageItem*> images = Participants();
    std::vector<std::string> oldNames;
    for (CImageItem* image : images)
        oldNames.push_back(LastPathComponent(image->m_strPath));  // a search result's name is its path
    m_arrNewNames = batch::BuildNewNames(m_options, oldNames);
    for (size_t i = 0; i < images.size(); ++i) {
        const long row = m_list->InsertItem(long(i), lfplat::NameToDisplay(oldNames[i]));
        m_list->SetItem(row, 1, lfplat::NameToDisplay(m_arrNewNames[i]));
    }
}

void CBatchRenameDlg::OnPatternChanged(wxCommandEvent&)
{
    // Ignored while the controls are written and before a document is set; otherwise each edit
    // rebuilds the preview at once.
    if (m_bWriting || !m_pDoc)
        return;
    ReadControls();
    BuildNewNames();
}

void CBatchRenameDlg::OnCaseClicked(wxCommandEvent&)
{
    if (m_bWriting || !m_pDoc)
        return;
    ReadControls();
    BuildNewNames();
}

void CBatchRenameDlg::OnCounterKind(wxCommandEvent& event)
{
    if (m_bWriting || !m_pDoc)
        return;
    ReadControls();
    // Built first and moved in: GCC 12 warns falsely (-Wrestrict) on assigning the literal.
    m_options.startValue = std::string(event.GetId() == kRenameLetters ? "a" : "0");
    // Written before the names are built, so the start box shows the new first value; m_bWriting
    // keeps this write from re-entering the handlers.
    WriteControls();
    BuildNewNames();
}

void CBatchRenameDlg::OnReplaceClicked(wxCommandEvent&)
{
    // Only the folder controls change here, because the new names do not depend on replace mode.
    ReadControls();
    UpdateFolderControls();
}

void CBatchRenameDlg::OnBrowse(wxCommandEvent&)
{
    // The controls are read first so the chooser starts from the folder typed. A cancelled choice
    // leaves the members and controls as they were.
    ReadControls();
    std::string folder = m_strOutputFolder;
    bool chosen = false;
    // A set folder picker takes the place of the folder dialog.
    if (m_pickFolder) {
        chosen = m_pickFolder(folder);
    } else {
        wxString path = lfplat::PathToText(folder);
        CFolderDialog dialog(&path, this);
        chosen = dialog.DoModal() == wxID_OK;
        folder = lfplat::PathFromText(path);
    }
    if (chosen) {
        m_strOutputFolder = folder;
        WriteControls();
    }
}

void CBatchRenameDlg::Report(const std::string& text, batch::MessageKind kind)
{
    // Once closing has begun, messages are dropped. A set sink gets them instead of a message box.
    if (m_bClosing)
        return;
    if (m_messageSink)
        m_messageSink(text, kind);
    else
        batch::ShowMessageBox(this, text, kind);
}

void CBatchRenameDlg::OnOK(wxCommandEvent&)
{
    // A worker still running, or a job waiting for an answer, blocks a second start.
    if (IsJobRunning() || m_job)
        return;  // one job at a time
    ReadControls();
    if (!m_bReplace && m_strOutputFolder.empty()) {
        Report("Please specify the path to save the renamed image", batch::MessageKind::Plain);
        return;
    }
    // In replace mode no folder is needed, so both folder checks are skipped.
    if (const std::string error = m_bReplace ? std::string() : batch::OutputFolderError(m_strOutputFolder);
        !error.empty()) {
        Report(error, batch::MessageKind::Plain);
        return;
    }
    // Rebuilt and written back so that the job uses, and the box shows, the pattern with any
    // counter it gained.
    BuildNewNames();
    WriteControls();
    std::vector<batch::RenameItem> items;
    const std::vector<CImageItem*> images = Participants();
    // Pairs each participant's path with its new name by index, stopping at the shorter list.
    for (size_t i = 0; i < images.size() && i < m_arrNewNames.size(); ++i)
        items.push_back({images[i]->m_strPath, m_arrNewNames[i]});
    // The job's failures are gathered for one summary; the worker reaches the dialog only
    // through its port, and Cancel and close wait for it.
    m_failures.clear();
    m_outbox = std::make_shared<Outbox>();
    m_job = std::make_unique<batch::BatchRenameJob>(
        std::move(items), m_bReplace, m_strOutputFolder, batch::CopyWithFileCopier,
        [outbox = m_outbox](const std::string& text, batch::MessageKind) {
            std::lock_guard lock(outbox->mutex);
            outbox->failures.push_back(text);
        });
    // Stays disabled for the job's whole life, including pauses for questions, because the dialog
    // ends when the job ends.
    FindWindow(wxID_OK)->Disable();
    StartRun(std::nullopt);
}

void CBatchRenameDlg::StartRun(std::optional<bool> answer)
{
    JoinWorker();
    // The worker gets the job as a raw pointer; m_job keeps owning it until OnRunEnded resets it
    // after the last run.
    m_worker = std::jthread([job = m_job.get(), outbox = m_outbox, port = m_port.GetSink(), answer] {
        // When resuming, the answer to the pending question reaches the job before Run continues.
        if (answer)
            job->Answer(*answer);
        std::optional<std::string> question = job->Run();
        {
            std::lock_guard lock(outbox->mutex);
            // Run returns a question when it stops to ask, or nothing when it is done. The
            // question is stored before the post, so OnRunEnded finds it.
            outbox->question = std::move(question);
        }
        port.Post(kRunEndedMessage);
    });
}

void CBatchRenameDlg::OnRunEnded(lfplat::PostedMessageEvent&)
{
    // The worker posts as its last act, so the join returns at once, and from here IsJobRunning is
    // false.
    JoinWorker();
    // After Cancel or close, or when no job is pending, the post is dropped.
    if (m_bClosing || !m_outbox || !m_job)
        return;
    std::optional<std::string> question;
    {
        std::lock_guard lock(m_outbox->mutex);
        // The question and failures are moved out and cleared under the lock, so each is taken
        // once. m_failures adds up the failures over every run of one job.
        question = std::move(m_outbox->question);
        m_outbox->question.reset();
        m_failures.insert(m_failures.end(), m_outbox->failures.begin(), m_outbox->failures.end());
        m_outbox->failures.clear();
    }
    if (question) {
        // The answer is true to overwrite. It starts a new run on the same job and outbox.
        const bool overwrite = m_ask ? m_ask(*question) : batch::AskOkCancel(this, *question);
        StartRun(overwrite);
        return;
    }
    // The job is over: the document changes here, on the user-interface thread.
    for (const std::string& path : m_job->Handled())
        batch::DropFromSelection(*m_pDoc, path);
    // Resetting m_job marks that no job is pending, which OnOK checks.
    m_job.reset();
    m_outbox.reset();
    // In replace mode the result names no output folder.
    batch::ShowJobResult(*m_pDoc, m_bReplace ? std::string() : m_strOutputFolder, m_host);
    // Set before EndModal, so anything reported afterwards is dropped.
    m_bClosing = true;
    EndModal(wxID_OK);
}

void CBatchRenameDlg::OnCancel(wxCommandEvent&)
{
    // Set before the join, so the worker's final post finds the dialog closing and is ignored. The
    // dialog waits for the current run to end.
    m_bClosing = true;
    JoinWorker();
    EndModal(wxID_CANCEL);
}

void CBatchRenameDlg::OnClose(wxCloseEvent&)
{
    // Closing the window is handled the same way as Cancel.
    m_bClosing = true;
    JoinWorker();
    EndModal(wxID_CANCEL);
}
