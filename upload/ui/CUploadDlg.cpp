/*
 * The upload dialog builds its controls from a template and lists the document's selected images
 * with check boxes. It also serves as the IUploadView that a CUploadController drives.
 * OnInitDialog creates the controller from the selected files. Upload Now reorders the
 * controller's sources to match the list, hands it the document's settings and starts it. The
 * controller then calls back into SetPhase, SetStatus, the progress methods, the message methods
 * and FileStarted, and the dialog copies its login reply into the document. Each user prompt goes
 * through m_prompts, whose defaults are message boxes and the browser launcher; SetPrompts can
 * replace any of them.
 */
#include "upload/ui/CUploadDlg.h"

#include "upload/ui/BrowserLauncher.h"

#include "controls/CHtmlStatic.h"
#include "controls/ControlDrawing.h"
#include "manager/ui/CQuorixDoc.h"
#include "manager/model/CQuorixState.h"
#include "resources/manager/ManagerStrings.h"
#include "resources/manager/UploadDialogs.h"
#include "upload/ui/CCompressionDlg.h"
#include "upload/ui/CServerMessageDlg.h"
#include "upload/ui/FinishDialog.h"
#include "upload/model/ServiceSettings.h"
#include "platform/ProgramStart.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>

namespace {

// Every string that crosses between the toolkit and the model goes through these two UTF-8
// conversions.
std::string FromWx(const wxString& text) { return std::string(text.utf8_str()); }
wxString ToWx(const std::string& text) { return wxString::FromUTF8(text); }

// Every folder record of the document: the current one and the recent ones.
template <typename Fn>
void ForEachFolder(CQuorixDoc& doc, Fn fn)
{
    // The current folder is visited first; a recent entry that is that same object is skipped, so
    // the current folder is not visited a second time.
    CFolderItem* current = doc.GetCurrentFolder();
    if (current)
        fn(*current);
    for (size_t i = 0; i < doc.GetRecentCount(); ++i)
        if (doc.GetRecentFolder(i) != current)
            fn(*doc.GetRecentFolder(i));
}

// Reply counts are 64-bit and saturate instead of wrapping: 3,000,000,000 becomes 2,147,483,647.
int ClampInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace

CUploadDlg::CUploadDlg(wxWindow* parent)
{
    CreateDialogFromTemplate(*this, parent, mdlg::Upload());
    m_list = static_cast<wxListCtrl*>(FindWindow(mdlg::kUploadList));
    m_progress = static_cast<wxGauge*>(FindWindow(mdlg::kUploadProgress));
    m_status = static_cast<wxTextCtrl*>(FindWindow(mdlg::kUploadStatus));
    m_login = static_cast<wxTextCtrl*>(FindWindow(mdlg::kUploadLogin));
    m_password = static_cast<wxTextCtrl*>(FindWindow(mdlg::kUploadPassword));
    m_status->SetWindowStyleFlag(m_status->GetWindowStyleFlag() | wxTE_READONLY | wxTE_CENTRE);
    m_login->SetHint("User name");
    m_password->SetHint("Password");
    // The statics that carry markup.
    // The dialog's own face colour, which the toolkit's theme decides.
    const COLORREF face = ToColorRef(GetBackgroundColour());
    // Each of the three markup statics is subclassed. A link click in them opens the browser
    // without an error report, and counts as opened only when the result is above 32, lfplat's
    // success range.
    for (int id : {mdlg::kUploadHeader, mdlg::kUploadNotice, mdlg::kUploadLink}) {
        auto* html = new CHtmlStatic;
        html->SubclassControl(FindWindow(id));
        html->SetBackgroundColor(face);
        html->SetLinkLauncher([this](const wxString& address) { return OpenBrowser(FromWx(address), false) > 32; });
    }
    // The status button stays hidden until ShowStatusButton shows it.
    FindWindow(mdlg::kUploadStatusButton)->Hide();
    for (int id : {mdlg::kUploadRegister, mdlg::kUploadSelectAll, mdlg::kUploadDeselectAll, int(wxID_OK)}) {
        FindWindow(id)->Hide();
        FindWindow(id)->Disable();
    }
    // Cancel stays disabled until SetPhase enters the uploading phase.
    FindWindow(wxID_CANCEL)->Disable();

    // With an empty caption, the box uses the application title and no icon; with a caption, it
    // uses that caption and the error icon.
    m_prompts.message = [this](const std::string& text, const std::string& caption) {
        wxMessageBox(ToWx(text), caption.empty() ? wxString(mstr::kAppTitle) : ToWx(caption),
                     wxOK | (caption.empty() ? 0 : wxICON_ERROR), this);
    };
    m_prompts.retry = [this](const std::string& text) {
        wxMessageDialog box(this, ToWx(text), mstr::kAppTitle, wxOK | wxCANCEL);
        box.SetOKCancelLabels("Retry", "Cancel");
        // True only when the user presses Retry.
        return box.ShowModal() == wxID_OK;
    };
    m_prompts.serverMessage = [this](const std::string& reply) {
        CServerMessageDlg box(this);
        box.SetText(reply);
        box.ShowModal();
    };
    m_prompts.compression = [this] {
        CCompressionDlg box(this);
        box.SetDocument(m_doc);
        // True unless the compression dialog was cancelled.
        return box.ShowModal() != wxID_CANCEL;
    };
    // The launcher is created on this thread, so it watches launchers on this thread's reactor.
    m_browser = std::make_unique<upload::BrowserLauncher>();
    m_prompts.openBrowser = [this](const std::string& url, std::function<void()> failedLater) {
        return m_browser->Open(url, std::move(failedLater));
    };

    Bind(wxEVT_INIT_DIALOG, &CUploadDlg::OnInitDialog, this);
    Bind(wxEVT_CLOSE_WINDOW, &CUploadDlg::OnCloseBox, this);
    Bind(wxEVT_PAINT, &CUploadDlg::OnPaint, this);
    m_list->Bind(wxEVT_LIST_COL_CLICK, &CUploadDlg::OnColumnClick, this);
    // Checking and unchecking both go to OnItemChecked, which reads the row's current state.
    m_list->Bind(wxEVT_LIST_ITEM_CHECKED, &CUploadDlg::OnItemChecked, this);
    m_list->Bind(wxEVT_LIST_ITEM_UNCHECKED, &CUploadDlg::OnItemChecked, this);
    // Binds a member handler that takes no arguments to the button with the given id.
    const auto button = [this](int id, void (CUploadDlg::*handler)()) {
        Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); }, id);
    };
    button(mdlg::kUploadNow, &CUploadDlg::OnUploadNow);
    button(mdlg::kUploadGoToInbox, &CUploadDlg::OnGoToInbox);
    button(mdlg::kUploadStatusButton, &CUploadDlg::OnCheckStatus);
    button(mdlg::kUploadSelectAll, &CUploadDlg::OnSelectAll);
    button(mdlg::kUploadDeselectAll, &CUploadDlg::OnDeselectAll);
    button(mdlg::kUploadCompression, &CUploadDlg::OnCompressionSettings);
    button(mdlg::kUploadRegister, &CUploadDlg::OnRegister);
    button(wxID_OK, &CUploadDlg::OnOK);
    button(wxID_CANCEL, &CUploadDlg::OnCancel);
}

CUploadDlg::~CUploadDlg()
{
    // The controller ends its watchdog and closes its socket before the window goes.
    m_controller.reset();
}

void CUploadDlg::SetDocument(CQuorixDoc* doc)
{
    m_doc = doc;
    // The endpoints are read only when the document has an application state; otherwise they keep
    // their earlier value.
    if (m_doc && m_doc->GetAppState())
        m_endpoints = ServiceSettings::Read(m_doc->GetAppState()->GetSettingsPath());
}

void CUploadDlg::SetPrompts(const Prompts& prompts)
{
    // Only the prompts that are set replace the current ones; empty ones leave the defaults in
    // place.
    if (prompts.message)
        m_prompts.message = prompts.message;
    if (prompts.retry)
        m_prompts.retry = prompts.retry;
    if (prompts.serverMessage)
        m_prompts.serverMessage = prompts.serverMessage;
    if (prompts.compression)
        m_prompts.compression = prompts.compression;
    if (prompts.openBrowser)
        m_prompts.openBrowser = prompts.openBrowser;
}

const char* CUploadDlg::BrowserFailureText(int code)
{
    // The result may be null, and ReportBrowserFailure shows nothing in that case.
    return lfplat::StartFailureText(code, lfplat::StartedFor::File);
}

wxString CUploadDlg::Status() const { return m_status->GetValue(); }

// ---- Opening and the list ----------------------------------------------------------

void CUploadDlg::OnInitDialog(wxInitDialogEvent& event)
{
    // Skip lets the default initialisation run as well; m_opened makes the setup below run only
    // once.
    event.Skip();
    if (m_opened || !m_doc)
        return;
    m_opened = true;
    std::vector<UploadSource> sources;
    for (size_t i = 0; i < m_doc->GetSelectedImageCount(); ++i) {
        CImageItem* item = m_doc->GetSelectedImage(i);
        m_files.push_back(item);
        // m_files keeps the image records, which later calls look up by path; the controller gets
        // a copy of each record's path, name and size.
        sources.push_back({item->m_strPath, item->m_strName, item->m_nSize, true});
    }
    m_controller = std::make_unique<CUploadController>(static_cast<IUploadView&>(*this), std::move(sources));
    // A clock set before the dialog opened is passed on to the controller.
    if (m_clock)
        m_controller->SetClock(m_clock);
    m_login->ChangeValue(ToWx(m_doc->m_strLogin));
    m_password->ChangeValue(ToWx(m_doc->m_strPassword));

    m_list->AppendColumn("Name", wxLIST_FORMAT_LEFT, 200);
    // Wide enough for "999.99 KB" and a date in the toolkit's font.
    m_list->AppendColumn("Size", wxLIST_FORMAT_LEFT, 75);
    m_list->AppendColumn("Date Modified", wxLIST_FORMAT_LEFT, 100);
    m_list->AppendColumn("Path", wxLIST_FORMAT_LEFT, 500);
    // Every row starts checked and the list is sorted by name in ascending order, so the next
    // column click sorts in descending order.
    FillList(true);
    SortList(0, true);
    m_sortAscending = true;

    static_cast<CHtmlStatic*>(FindWindow(mdlg::kUploadHeader))
        ->SetLabel("<font size=\"1\"><b>Upload Images to your Lanternfolio inbox.</b></font>");
    auto* notice = static_cast<CHtmlStatic*>(FindWindow(mdlg::kUploadNotice));
    notice->SetLabel("<font size=\"1\">If you don't already have an account </font>");
    // Right-aligned: the text ends where the link begins.
    const wxRect box = notice->GetRect();
    // The width is capped at right + 1 so that x never goes negative. Example: with a right edge
    // of 299 and a best width of 120, the control goes to x = 180 with width 120.
    const int width = std::min(box.GetRight() + 1, notice->GetBestSize().x);
    notice->SetSize(box.GetRight() + 1 - width, box.y, width, box.height);
    static_cast<CHtmlStatic*>(FindWindow(mdlg::kUploadLink))
        ->SetLabel(ToWx("<a href=" + LoginReply::RegisterPageUrl(m_endpoints) +
                        "><u><font size=\"1\" color=\"blue\">Click Here</font></u></a>"));
    SetPhase(kListing);
}

void CUploadDlg::FillList(bool checked)
{
    // Rebuilding clears m_rows as well, because each list item stores its row's index as item
    // data.
    m_list->DeleteAllItems();
    m_rows.clear();
    for (CImageItem* item : m_files) {
        std::error_code error;
        UploadListRow row;
        row.name = item->m_strName;
        const auto size = std::filesystem::file_size(item->m_strPath, error);
        // The size is read from disk and shown in KB, falling back to the size on record if the
        // read fails. Example: 2048 bytes gives 2.0.
        row.sizeKB = static_cast<double>(error ? item->m_nSize : static_cast<int64_t>(size)) / 1024.0;
        row.lastWrite = item->m_tLastWrite;
        row.path = item->m_strPath;
        m_rows.push_back(row);
        const long index = m_list->InsertItem(m_list->GetItemCount(), ToWx(row.name));
        for (int column = 1; column < UploadListRow::kColumns; ++column)
            m_list->SetItem(index, column, ToWx(row.ColumnText(column)));
        // SortList and OnItemChecked reach the row through this index, so the link survives
        // sorting.
        m_list->SetItemData(index, static_cast<long>(m_rows.size() - 1));
        // Checking a row ticks its file through the check notice.
        item->m_bTicked = false;
        if (m_controller)
            m_controller->SetTicked(item->m_strPath, false);
        if (checked)
            m_list->CheckItem(index, true);
    }
}

void CUploadDlg::SortList(int column, bool ascending)
{
    // Order lives on the stack only for the SortItems call, which receives it as the data pointer.
    struct Order {
        const std::vector<UploadListRow>* rows;
        int column;
        bool ascending;
    } order{&m_rows, column, ascending};
    m_list->SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr data) {
            const auto* o = reinterpret_cast<const Order*>(data);
            const UploadListRow& ra = (*o->rows)[static_cast<size_t>(a)];
            const UploadListRow& rb = (*o->rows)[static_cast<size_t>(b)];
            return o->ascending ? CompareRowsAscending(ra, rb, o->column) : CompareRowsDescending(ra, rb, o->column);
        },
        reinterpret_cast<wxIntPtr>(&order));
}

void CUploadDlg::OnColumnClick(wxListEvent& event)
{
    // One toggle for every column: the first click sorts descending.
    SortList(event.GetColumn(), !m_sortAscending);
    // The direction is kept in one flag for all columns, and it flips on every click.
    m_sortAscending = !m_sortAscending;
}

void CUploadDlg::OnItemChecked(wxListEvent& event)
{
    const long index = event.GetIndex();
    const size_t row = static_cast<size_t>(m_list->GetItemData(index));
    // Item data outside m_rows is ignored.
    if (row >= m_rows.size())
        return;
    const bool checked = m_list->IsItemChecked(index);
    // Rows match their files by path: two files of one name stay apart.
    if (CImageItem* item = FileOf(m_rows[row].path))
        item->m_bTicked = checked;
    if (m_controller)
        m_controller->SetTicked(m_rows[row].path, checked);
}

std::vector<std::string> CUploadDlg::RowPathsInOrder() const
{
    std::vector<std::string> paths;
    // The rows are read in displayed order, after any sorting.
    for (long i = 0; i < m_list->GetItemCount(); ++i)
        paths.push_back(m_rows[static_cast<size_t>(m_list->GetItemData(i))].path);
    return paths;
}

CImageItem* CUploadDlg::FileOf(const std::string& sourcePath) const
{
    // A linear search that returns the first record with that path, or null.
    for (CImageItem* item : m_files)
        if (item->m_strPath == sourcePath)
            return item;
    return nullptr;
}

void CUploadDlg::OnSelectAll()
{
    // The list is rebuilt in m_files order, so the current sort is not applied again; FillList
    // clears every tick and then checks each row.
    FillList(true);
}

void CUploadDlg::OnDeselectAll()
{
    FillList(false);
}

// ---- Upload Now and the end ---------------------------------------------------------

void CUploadDlg::ReadCredentials()
{
    // The fields are written into the document so that the settings and the inbox address read
    // them from there.
    m_doc->m_strLogin = FromWx(m_login->GetValue());
    m_doc->m_strPassword = FromWx(m_password->GetValue());
}

void CUploadDlg::OnUploadNow()
{
    if (!m_controller || !m_doc)
        return;
    ReadCredentials();
    // The list's order is the upload's order.
    std::vector<UploadSource>& sources = m_controller->Sources();
    // For each row path in display order, every source with that path is appended; a source
    // without a row is dropped. Example: rows sorted as [b, a] give sources [b, a].
    std::vector<UploadSource> ordered;
    for (const std::string& path : RowPathsInOrder())
        for (const UploadSource& source : sources)
            if (source.path == path)
                ordered.push_back(source);
    sources = std::move(ordered);

    UploadSettings s;
    s.login = m_doc->m_strLogin;
    s.password = m_doc->m_strPassword;
    s.server = m_doc->m_strServer;
    s.proxy = m_doc->m_strProxy;
    s.proxyHost = m_doc->m_strProxyHost;
    s.proxyPort = m_doc->m_strProxyPort;
    // The upload type is 0 when the document has no application state.
    s.uploadType = m_doc->GetAppState() ? m_doc->GetAppState()->m_nUploadType : 0;
    s.functionalVersion = m_doc->m_fClientVersion;
    s.interfaceVersion = m_doc->m_fCompareVersion;
    s.endpoints = m_endpoints;
    m_controller->SetSettings(std::move(s));
    m_doc->m_nReducedHeight = CUploadCopies::kReducedHeight;
    // The box text is cleared here and set again by UploadBoxText while uploading.
    m_doc->m_login.uploadBoxText.clear();
    // The login's request runs beside the window; LoginFinished takes its reply.
    m_controller->UploadNow();
}

void CUploadDlg::LoginFinished()
{
    // The account fields of the reply are the document's.
    CopyReplyToDocument();
}

void CUploadDlg::SetLoginReady(bool ready)
{
    // The document's login-ready flag.
    m_doc->m_bLoginReady = ready;
}

void CUploadDlg::CopyReplyToDocument()
{
    // Counts are clamped into int; texts and addresses are copied as they are.
    const LoginReplyFields& r = m_controller->Reply();
    LoginReplyInfo& d = m_doc->m_login;
    m_doc->m_strAccountKey = m_controller->UidSid();
    d.inboxPath = r.inboxPath;
    d.paidMember = ClampInt(r.paidMember);
    d.pictureLimit = ClampInt(r.pictureLimit);
    d.imageCount = ClampInt(r.imageCount);
    d.diskSpaceLimit = ClampInt(r.maxDiskSpace);
    d.diskSpaceUsed = ClampInt(r.diskSpaceInUse);
    d.paidFileLimit = ClampInt(r.numPaid);
    d.freeFileLimit = ClampInt(r.numFree);
    d.paidMBLimit = ClampInt(r.sizePaidMB);
    d.freeMBLimit = ClampInt(r.sizeFreeMB);
    d.paidFileNotice = r.numPaidNotice;
    d.freeFileNotice = r.numFreeNotice;
    d.paidMBNotice = r.sizePaidNotice;
    d.freeMBNotice = r.sizeFreeNotice;
    d.pictureLimitUrl = r.pictureLimitUrl;
    d.diskLimitUrl = r.diskSpaceLimitUrl;
    d.webHost = ClampInt(r.www);
    d.pictureQuotaFullText = r.pictureQuotaFullText;
    d.spaceQuotaFullText = r.spaceQuotaFullText;
    d.fileLimitMessage = r.fileLimitMessage;
    d.downloadUrl = r.downloadUrl;
    d.inboxFileCount = ClampInt(r.inboxFileCount);
    d.inboxFileLimit = ClampInt(r.inboxFileLimit);
    d.functionalUpdateError = r.functionalUpdateError;
    d.inboxExceededError = r.inboxExceededError;
    // These three notices are overwritten only by non-empty text, so an earlier notice stays when
    // the reply leaves one out.
    if (!r.interfaceUpdateText.empty())
        d.interfaceUpdateNotice = r.interfaceUpdateText;
    if (!r.functionalUpdateText.empty())
        d.functionalUpdateNotice = r.functionalUpdateText;
    if (!r.inboxExceededText.empty())
        d.inboxExceededNotice = r.inboxExceededText;
}

void CUploadDlg::SetPhase(Phase phase)
{
    // Upload Now and Compression are enabled while listing and when finished, Cancel only while
    // uploading, Go To Inbox in every phase but uploading, and OK, Select All and Deselect All
    // only when finished.
    const bool listing = phase == kListing, preparing = phase == kPreparing, finished = phase == kFinished;
    FindWindow(mdlg::kUploadNow)->Enable(listing || finished);
    FindWindow(wxID_CANCEL)->Enable(phase == kUploading);
    FindWindow(wxID_OK)->Enable(finished);
    FindWindow(mdlg::kUploadGoToInbox)->Enable(listing || preparing || finished);
    FindWindow(mdlg::kUploadCompression)->Enable(listing || finished);
    FindWindow(mdlg::kUploadSelectAll)->Enable(finished);
    FindWindow(mdlg::kUploadDeselectAll)->Enable(finished);
    // On entering the uploading or finished phase, the reply is copied and the document's
    // selection is rebuilt from the upload list.
    if (m_doc && m_controller && (phase == kUploading || finished)) {
        CopyReplyToDocument();
        // The document's selection is the upload list: the files whose copies were made.
        m_doc->EmptySelectionList();
        for (const UploadFile& file : m_controller->UploadList())
            if (CImageItem* item = FileOf(file.source))
                m_doc->UpdateSelectionList(item, true);
    }
    if (finished)
        m_thumbnailPath.clear();
}

void CUploadDlg::SetStatus(const std::string& text)
{
    m_status->ChangeValue(ToWx(text));
}

void CUploadDlg::SetProgressRange(int64_t upper)
{
    // The bar counts in at most a million steps, whatever the size of the file.
    m_progressUpper = std::max<int64_t>(upper, 0);
    m_progressSeen = 0;
    m_progress->SetRange(static_cast<int>(std::min<int64_t>(std::max<int64_t>(m_progressUpper, 1), 1000000)));
    m_progress->SetValue(0);
}

void CUploadDlg::SetProgress(int64_t position)
{
    // The position is clamped to [0, upper] and the highest one seen is kept. When the upper bound
    // exceeds the range, the value is scaled: position 2,500,000 of 5,000,000 on a range of
    // 1,000,000 gives 500,000.
    position = std::clamp<int64_t>(position, 0, std::max<int64_t>(m_progressUpper, 0));
    m_progressSeen = std::max(m_progressSeen, position);
    const int64_t range = m_progress->GetRange();
    const int64_t value = m_progressUpper > range ? position * range / m_progressUpper : position;
    m_progress->SetValue(static_cast<int>(std::min(value, range)));
}

void CUploadDlg::ShowMessage(const std::string& text, const std::string& caption)
{
    // Message boxes wait for the current handler (a socket's, maybe) to return.
    CallAfter([this, text, caption] { m_prompts.message(text, caption); });
}

void CUploadDlg::ShowServerMessage(const std::string& reply)
{
    // The reply is copied into the lambda, which shows it after the current handler returns.
    CallAfter([this, reply] { m_prompts.serverMessage(reply); });
}

void CUploadDlg::ShowStatusButton(const std::string& caption)
{
    wxWindow* button = FindWindow(mdlg::kUploadStatusButton);
    // An empty caption keeps the button's current label.
    if (!caption.empty())
        button->SetLabel(ToWx(caption));
    button->Show();
    button->Enable();
}

bool CUploadDlg::AskRetry(const std::string& text)
{
    // Unlike the messages, the retry question is asked at once, and the caller waits for the
    // answer.
    return m_prompts.retry(text);
}

void CUploadDlg::FileStarted(int previous, int next)
{
    const auto& files = m_controller->UploadList();
    // The file finished last is no longer selected in its folder.
    if (previous >= 0 && static_cast<size_t>(previous) < files.size() && m_doc) {
        // The image is found through its folder, matched by its parent path, and then by its own
        // path within that folder.
        const std::string& path = files[static_cast<size_t>(previous)].source;
        const std::string folder = std::filesystem::path(path).parent_path().string();
        ForEachFolder(*m_doc, [&](CFolderItem& f) {
            if (f.m_strPath != folder)
                return;
            for (auto& image : f.m_arrImages)
                if (image->m_strPath == path)
                    image->m_bSelected = false;
        });
    }
    if (m_doc)
        m_doc->m_bShowThumbnail = true;
    // An index of -1 or one outside the list clears the thumbnail.
    m_thumbnailPath = next >= 0 && static_cast<size_t>(next) < files.size() ? files[static_cast<size_t>(next)].source
                                                                              : std::string();
    // Only the thumbnail frame's area is repainted; OnPaint draws it.
    if (wxWindow* frame = FindWindow(mdlg::kUploadThumbnailFrame))
        RefreshRect(frame->GetRect());
}

void CUploadDlg::UploadBoxText(const std::string& text)
{
    if (m_doc)
        m_doc->m_login.uploadBoxText = text;
}

void CUploadDlg::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // Nothing is drawn when there is no path, no thumbnail, an empty thumbnail or no frame.
    const CImageItem* item = m_thumbnailPath.empty() ? nullptr : FileOf(m_thumbnailPath);
    const auto pixels = item ? item->GetThumbnail() : nullptr;
    wxWindow* frame = FindWindow(mdlg::kUploadThumbnailFrame);
    if (!pixels || pixels->width <= 0 || pixels->height <= 0 || !frame)
        return;
    wxImage image(pixels->width, pixels->height, false);
    // At most width × height × 3 bytes are copied, so a short buffer is never read past its end.
    std::copy(pixels->rgb.begin(),
              pixels->rgb.begin() + std::min<size_t>(pixels->rgb.size(), static_cast<size_t>(pixels->width) *
                                                                             static_cast<size_t>(pixels->height) * 3),
              image.GetData());
    const wxRect box = frame->GetRect().Deflate(6);
    // The thumbnail is fitted inside the frame less 6 pixels on each side, keeping its shape, and
    // centred. Example: 200×100 in a 100×100 box gives a scale of 0.5, a 100×50 image and a
    // vertical offset of 25.
    const double scale = std::min(static_cast<double>(box.width) / pixels->width,
                                  static_cast<double>(box.height) / pixels->height);
    const int w = std::max(1, static_cast<int>(pixels->width * scale));
    const int h = std::max(1, static_cast<int>(pixels->height * scale));
    dc.DrawBitmap(wxBitmap(image.Scale(w, h)), box.x + (box.width - w) / 2, box.y + (box.height - h) / 2);
}

// ---- The other buttons --------------------------------------------------------------

int CUploadDlg::OpenBrowser(const std::string& url, bool report)
{
    // A launcher that starts but finds no browser is told as a missing one, when it ends.
    std::function<void()> failedLater;
    // The later failure callback exists only when failures are reported.
    if (report)
        failedLater = [this] { ReportBrowserFailure(lfplat::kStartFileNotFound); };
    const int result = m_prompts.openBrowser(url, std::move(failedLater));
    // A failure to start is reported at once; a launcher that fails later is reported through
    // failedLater.
    if (report && result <= 32)
        ReportBrowserFailure(result);
    return result;
}

void CUploadDlg::ReportBrowserFailure(int code)
{
    // A null text means nothing is shown.
    if (const char* text = BrowserFailureText(code))
        m_prompts.message(text, "Error");
}

void CUploadDlg::OnGoToInbox()
{
    if (!m_doc)
        return;
    ReadCredentials();
    // The inbox address needs both the login and the password.
    if (m_doc->m_strLogin.empty() || m_doc->m_strPassword.empty()) {
        m_prompts.message("Please enter username/password.", "Login Error...");
        return;
    }
    // The inbox address is built from the login, the password and the current time.
    OpenBrowser(LoginReply::InboxUrl(m_endpoints, m_doc->m_strLogin, m_doc->m_strPassword,
                                     static_cast<long long>(std::time(nullptr))),
                true);
}

void CUploadDlg::OnRegister()
{
    OpenBrowser(LoginReply::RegisterUrl(m_endpoints), true);
}

void CUploadDlg::OnCheckStatus()
{
    // Opens only when the reply gave an address, and no failure is reported.
    if (m_controller && !m_controller->Reply().pictureLimitUrl.empty())
        OpenBrowser(m_controller->Reply().pictureLimitUrl, false);
}

void CUploadDlg::OnCompressionSettings()
{
    // When the compression dialog is cancelled, its button is enabled again.
    if (!m_prompts.compression())
        FindWindow(mdlg::kUploadCompression)->Enable();
}

void CUploadDlg::EndUpload(int result)
{
    // The controller is cancelled before the document's selection and views are touched.
    if (m_controller)
        m_controller->Cancel();
    if (m_doc) {
        // Every image in the current and recent folders is deselected, not only the uploaded ones.
        ForEachFolder(*m_doc, [](CFolderItem& folder) {
            for (auto& image : folder.m_arrImages)
                image->m_bSelected = false;
        });
        m_doc->EmptySelectionList();
        m_doc->UpdateAllViews();
    }
    // After this, FileOf finds nothing, so a late repaint draws no thumbnail.
    m_files.clear();
    m_thumbnailPath.clear();
    FinishDialog(*this, result);
}

void CUploadDlg::OnOK()
{
    EndUpload(wxID_OK);
}

void CUploadDlg::OnCancel()
{
    EndUpload(wxID_CANCEL);
}

void CUploadDlg::OnCloseBox(wxCloseEvent&)
{
    // Closing the window counts as OK.
    EndUpload(wxID_OK);
}

void RunUploadDialog(CQuorixDoc& doc)
{
    CUploadDlg dialog(nullptr);
    // The document is set before ShowModal, so OnInitDialog sees it when the dialog opens.
    dialog.SetDocument(&doc);
    dialog.ShowModal();
}
