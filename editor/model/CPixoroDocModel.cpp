#include "editor/model/CPixoroDocModel.h"

#include "editor/model/CEarlyDecode.h"
#include "editor/model/CImageThread.h"
#include "editor/model/CPixoroState.h"
#include "editor/model/DocPrompts.h"
#include "editor/model/EditDialogs.h"
#include "editor/model/EditZoomHost.h"
#include "editor/model/ImageFileTypes.h"
#include "editor/model/MessageText.h"
#include "editor/model/ParamFile.h"
#include "image/CLfImage.h"
#include "platform/AtomicFile.h"
#include "resources/editor/EditorStrings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <cstdio>

namespace {

std::string LeafName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The path as the user would name it: the slashes a shell's completion adds to a folder
// go, so that "x.jpg/" and "x.jpg" are told alike.
std::string WithoutTrailingSlashes(const std::string& path)
{
    const size_t end = path.find_last_not_of('/');
    return end == std::string::npos ? path : path.substr(0, end + 1);
}

}  // namespace

namespace {

// The system's reason as a sentence goes on: "permission denied".
std::string ReasonText(int error)
{
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// ClassifyOpen's answer with the errno of an unreadable file. Without tryOpen, only what
// the name tells: the file itself is not opened to see that this user may read it.
CPixoroDocModel::OpenProblem Classify(const std::string& path, int& error, bool tryOpen = true)
{
    using Problem = CPixoroDocModel::OpenProblem;
    error = 0;
    struct stat st {};
    const bool found = ::stat(path.c_str(), &st) == 0;
    const int statError = found ? 0 : errno;
    if (found && S_ISDIR(st.st_mode))
        return Problem::Folder;
    if (!ImageFileTypes::OpenTypeFromExtension(ImageFileTypes::GetFileExtension(path)))
        return Problem::NotPictureName;
    if (!found) {
        // A folder on the way that this user may not enter hides the file: that is no
        // reason to call it gone.
        if (statError == ENOENT || statError == ENOTDIR)
            return Problem::Missing;
        error = statError;
        return Problem::Unreadable;
    }
    if (!tryOpen)
        return Problem::None;
    // Opened as the decoder opens it, without waiting: a FIFO is the decoder's to refuse.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return Problem::Unreadable;
    }
    ::close(fd);
    return Problem::None;
}

}  // namespace

CPixoroDocModel::OpenProblem CPixoroDocModel::ClassifyOpen(const std::string& path)
{
    int error = 0;
    return Classify(path, error);
}

namespace {

// The message for Classify's answer; empty when the file may be tried.
std::string RefusalText(const std::string& path, bool tryOpen)
{
    using Problem = CPixoroDocModel::OpenProblem;
    int error = 0;
    switch (Classify(path, error, tryOpen)) {
    case Problem::None: return {};
    case Problem::Folder: return estr::kNotFoundBefore + WithoutTrailingSlashes(path) + estr::kIsFolderAfter;
    case Problem::NotPictureName: return estr::kNotFoundBefore + path + estr::kNotPictureNameAfter;
    case Problem::Missing: return estr::kNotFoundBefore + path + estr::kNotFoundAfter;
    case Problem::Unreadable: return estr::kNotFoundBefore + path + estr::kCannotReadAfter + ReasonText(error) + ".";
    }
    return {};
}

}  // namespace

std::string CPixoroDocModel::OpenRefusal(const std::string& path) { return RefusalText(path, true); }

std::string CPixoroDocModel::NameRefusal(const std::string& path) { return RefusalText(path, false); }

CPixoroDocModel::OpenRead::OpenRead() = default;
CPixoroDocModel::OpenRead::~OpenRead() = default;
CPixoroDocModel::OpenRead::OpenRead(OpenRead&&) noexcept = default;
CPixoroDocModel::OpenRead& CPixoroDocModel::OpenRead::operator=(OpenRead&&) noexcept = default;

CPixoroDocModel::OpenRead CPixoroDocModel::ReadForOpen(const std::string& path, CPixoroState& state)
{
    OpenRead read;
    const auto refused = [&read](std::string refusal) {
        read.message = std::move(refusal);
        read.icon = DocPrompts::Icon::Information;
        return std::move(read);
    };
    // What the name tells (a folder, no picture's extension, no file there) is told at
    // once, with nothing decoded nor waited for.
    if (std::string refusal = NameRefusal(path); !refusal.empty())
        return refused(std::move(refusal));
    const auto type = ImageFileTypes::OpenTypeFromExtension(ImageFileTypes::GetFileExtension(path));
    // The command line's image may have been decoded while the windows were being made.
    // A picture too large to hold whole is not blamed on the file: the message says so.
    std::string failure;
    if (auto early = state.m_pEarlyDecode ? state.m_pEarlyDecode->Take(path) : nullptr) {
        if (early->IsValid())
            read.image = std::move(early);
        else
            failure = pixoro::DecodeFailureText(*early, estr::kNotValidOnOpen);
    } else {
        read.image = LoadImage(path, *type, estr::kNotValidOnOpen, &failure);
    }
    if (read.image)
        return read;
    // Only a file that did not decode is opened once more, for the system's reason when
    // this user may not read it; a picture that opens is opened once.
    if (std::string refusal = OpenRefusal(path); !refusal.empty())
        return refused(std::move(refusal));
    read.message = std::move(failure);
    return read;
}

CPixoroDocModel::CPixoroDocModel(CPixoroState& state, DocPrompts& prompts) : m_state(state), m_prompts(prompts) {}

CPixoroDocModel::~CPixoroDocModel() { StopPreload(); }

bool CPixoroDocModel::StartPreload(const std::string& placeholderPath)
{
    if (m_preloader)
        return false;
    m_preload.done = false;
    m_preload.stopped = false;
    m_preloader = std::make_unique<pixoro::CImageThread>(m_files, m_preload, placeholderPath);
    return m_preloader->Start();
}

void CPixoroDocModel::StopPreload()
{
    // Joined before the list it fills may change or go.
    m_preloader.reset();
}

std::unique_ptr<CLfImage> CPixoroDocModel::LoadImage(const std::string& path, int type, std::string_view notValid,
                                                     std::string* message)
{
    auto image = std::make_unique<CLfImage>(path.c_str(), static_cast<uint32_t>(type));
    if (image->IsValid())
        return image;
    if (message)
        *message = pixoro::DecodeFailureText(*image, notValid);
    return nullptr;
}

bool CPixoroDocModel::OpenDocument(const std::string& path) { return OpenDocument(path, ReadForOpen(path, m_state)); }

bool CPixoroDocModel::OpenDocument(const std::string& path, OpenRead read)
{
    m_state.m_nFitMode = CPixoroState::kFitNone;
    m_state.m_bSteppedImage = false;
    m_state.m_bImageLoaded = false;
    if (m_state.m_bBestFitSuspended) {
        m_state.m_nViewMode = 1;
        m_state.m_bRefitOnLoad = true;
    }
    m_state.m_bBestFitSuspended = false;

    m_strFile = path;
    m_strPath = path;
    StopPreload();
    m_files.Reload(path);
    if (!m_state.m_strParamFilePath.empty())
        if (auto digits = ReadParamFile(m_state.m_strParamFilePath)) {
            m_state.m_nParamSortKey = digits->sortKey;
            m_state.m_nParamSortOrder = digits->sortOrder;
        }
    m_nCurrentFile = FindCurrentIndex();

    if (!read.image) {
        // The shared current path stays with whichever document still shows its file.
        m_prompts.ShowMessage(read.message, read.icon);
        return false;
    }
    m_state.m_strCurrentPath = path;
    OnTitleName(LeafName(path));
    m_pImage = std::move(read.image);
    RecordFileHolding();
    m_nLoadedWidth = m_pImage->GetWidth();
    m_nLoadedHeight = m_pImage->GetHeight();
    m_state.m_bImageLoaded = true;
    m_bNewLayout = true;
    OnImageReplaced(kHintNewImage);
    TellIfCut(path);
    return true;
}

void CPixoroDocModel::TellIfCut(const std::string& path)
{
    // Told once, when the picture arrives: the image shown is what was drawn.
    if (m_pImage && m_pImage->info.drawingCut)
        m_prompts.ShowMessage(pixoro::DrawingCutText(LeafName(path)), DocPrompts::Icon::Information);
}

bool CPixoroDocModel::LoadFromList(const std::string& path) { return LoadListFile(path) == ListLoad::Loaded; }

bool CPixoroDocModel::StepToFile(int index)
{
    if (index < 0 || index >= m_files.Count())
        return false;
    const std::string path = m_files.Files()[size_t(index)].m_strPath;
    const ListLoad result = LoadListFile(path);
    // A file that could not be shown is passed: the next step starts from its place, so
    // one bad file does not stop stepping for good.
    if (result == ListLoad::Refused)
        m_nCurrentFile = index;
    return result == ListLoad::Loaded;
}

CPixoroDocModel::ListLoad CPixoroDocModel::LoadListFile(const std::string& path)
{
    if (m_undo.Count() > 0) {
        switch (m_prompts.AskYesNoCancel(estr::kSaveChangesTo + m_strFile, estr::kAppTitle)) {
        case DocPrompts::Answer::Cancel: return ListLoad::Kept;
        case DocPrompts::Answer::Yes:
            // The edits are not given up unless they were saved.
            if (!DoSave(m_strFile, false))
                return ListLoad::Kept;
            break;
        case DocPrompts::Answer::No: break;
        }
    }
    const auto type = ImageFileTypes::OpenTypeFromExtension(ImageFileTypes::GetFileExtension(path));
    if (!type)
        return ListLoad::Refused;
    if (const std::string refusal = OpenRefusal(path); !refusal.empty()) {
        m_prompts.ShowMessage(refusal, DocPrompts::Icon::Information);
        return ListLoad::Refused;
    }
    std::string failure;
    auto image = LoadImage(path, *type, estr::kNotValidOnStep, &failure);
    if (!image) {
        m_prompts.ShowMessage(failure, DocPrompts::Icon::Error);
        return ListLoad::Refused;
    }

    m_pImage = std::move(image);
    RecordFileHolding();
    m_undo.Clear();
    m_strFile = path;
    m_state.m_strCurrentPath = path;
    m_nCurrentFile = FindCurrentIndex();
    m_bSizeChanged = true;
    m_nLoadedWidth = m_pImage->GetWidth();
    m_nLoadedHeight = m_pImage->GetHeight();
    m_state.m_bImageLoaded = true;
    m_bNewLayout = true;
    OnTitleName(LeafName(path));
    OnPathRecorded(path);
    OnImageReplaced(kHintNewImage);
    TellIfCut(path);
    return ListLoad::Loaded;
}

void CPixoroDocModel::ReloadFileList(const std::string& path)
{
    m_strFile = path;
    m_state.m_strCurrentPath = path;
    m_strPath = path;
    StopPreload();
    m_files.Reload(path);
}

int CPixoroDocModel::FindCurrentIndex() const { return m_files.FindIndex(m_strFile); }

void CPixoroDocModel::MakeCurrent()
{
    if (!m_strFile.empty())
        m_state.m_strCurrentPath = m_strFile;
}

void CPixoroDocModel::RecordFileHolding()
{
    m_fileHolding = m_pImage ? std::optional(lfimg::FileHolding::Of(*m_pImage)) : std::nullopt;
}

void CPixoroDocModel::RaiseColourPalette()
{
    if (!m_pImage || m_pImage->GetNumColors() == 0 || m_pImage->IsGrayScale())
        return;
    CLfImage& image = *m_pImage;
    // A clear entry would become a colour key at 24 bits, which also clears the opaque
    // pixels of an entry of the same colour: it goes into the palette's alpha instead,
    // which the raise moves into a plane of exact per-pixel opacity.
    const int32_t key = image.info.transIndex;
    if (key >= 0 && static_cast<uint32_t>(key) < image.GetNumColors()) {
        if (image.alpha) {
            for (int32_t y = 0; y < image.GetHeight(); ++y)
                for (int32_t x = 0; x < image.GetWidth(); ++x)
                    if (image.GetPixelIndex(x, y) == key)
                        image.AlphaSet(x, y, 0);
        } else if (!image.info.alphaPalette) {
            for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
                RGBQUAD c = image.GetPaletteColor(i);
                c.rgbReserved = static_cast<int32_t>(i) == key ? 0 : 255;
                image.SetPaletteColor(static_cast<uint8_t>(i), c);
            }
            image.info.alphaPalette = true;
        } else {
            RGBQUAD c = image.GetPaletteColor(static_cast<uint32_t>(key));
            c.rgbReserved = 0;
            image.SetPaletteColor(static_cast<uint8_t>(key), c);
        }
        image.info.transIndex = -1;
    }
    if (image.IncreaseBpp(24))
        image.info.alphaPalette = false;
}

bool CPixoroDocModel::WriteImage(CLfImage& image, const std::string& path, uint32_t type, std::string& error)
{
    if (image.Save(path.c_str(), type))
        return true;
    error = image.GetLastError();
    return false;
}

std::vector<std::string> CPixoroDocModel::LossesAt(const std::string& path, uint32_t type) const
{
    if (!m_pImage || !m_fileHolding || !lfplat::IsSameFile(path, m_strFile))
        return {};
    return lfimg::WhatASaveWouldLose(*m_fileHolding, *m_pImage, type);
}

bool CPixoroDocModel::SaveDocument(const std::string& path)
{
    std::string name = path;
    return SaveInto(name);
}

bool CPixoroDocModel::SaveInto(std::string& path)
{
    const bool optionsAsked = m_bOptionsAsked;
    m_bOptionsAsked = false;
    auto type = ImageFileTypes::SaveTypeFromExtension(ImageFileTypes::GetFileExtension(path));
    if (!type || !m_pImage)
        return false;
    if (!optionsAsked) {
        JpegOptions options = JpegOptions::FromPresets(m_state);
        if (!m_prompts.AskJpegOptions(options, false))
            return false;
        options.StoreAsDefault(m_state);
        m_saveOptions = options;
    }
    RaiseColourPalette();
    // Nothing is written over the open file that holds less than it did unless the user
    // saw what and chose another name; the same file chosen again is asked about again.
    for (;;) {
        const std::vector<std::string> losses = LossesAt(path, static_cast<uint32_t>(*type));
        if (losses.empty())
            break;
        if (!m_prompts.AskSaveElsewhere(estr::kLossBefore + path + estr::kLossMiddle + lfimg::JoinLosses(losses) +
                                        estr::kLossAfter))
            return false;
        // Proposed under a copy's name: the file itself would only bring this question back.
        std::string name = ImageFileTypes::SaveAsProposal(FreeCopyName(path), static_cast<int>(*type));
        if (!AskSaveName(name, static_cast<int>(*type)))
            return false;
        type = ImageFileTypes::SaveTypeFromExtension(ImageFileTypes::GetFileExtension(name));
        if (!type)
            return false;
        path = name;
    }
    m_pImage->info.quality = m_saveOptions.SaveQuality();
    // The option bits are the JPEG encoder's; other encoders read the field otherwise.
    if (*type == lfimg::kTypeJPG)
        m_pImage->info.codecOption = m_saveOptions.EncoderOptions();

    std::string error;
    const bool written = WriteImage(*m_pImage, path, static_cast<uint32_t>(*type), error);
    OnStatusChanged();
    if (!written) {
        m_prompts.ShowMessage(error, DocPrompts::Icon::None);
        return false;
    }
    m_undo.Clear();
    return true;
}

bool CPixoroDocModel::AskSaveName(std::string& name, int type)
{
    for (;;) {
        int chosen = type;
        std::string typed = name;
        if (!m_prompts.AskSaveFileName(typed, chosen))
            return false;
        name = ImageFileTypes::CompleteSaveName(typed, chosen);
        // A type the editor reads but cannot write (a metafile) is told, and the dialog
        // comes again without that extension instead of a save that writes nothing.
        if (const std::string extension = ImageFileTypes::GetFileExtension(name);
            !ImageFileTypes::SaveTypeFromExtension(extension)) {
            m_prompts.ShowMessage(estr::kNotFoundBefore + name + estr::kNotWrittenMiddle + extension +
                                      estr::kNotWrittenAfter,
                                  DocPrompts::Icon::Information);
            name = ImageFileTypes::StripExtension(name);
            type = chosen;
            continue;
        }
        // The dialog asked before replacing only the name as typed.
        struct stat st {};
        if (name != typed && ::lstat(name.c_str(), &st) == 0) {
            if (m_prompts.AskYesNo(estr::kNotFoundBefore + name + estr::kReplaceCompletedAfter))
                return true;
            continue;
        }
        const std::string twin = OtherCaseTwin(name);
        if (twin.empty() || m_prompts.AskYesNo(estr::kNotFoundBefore + name + estr::kCaseTwinMiddle + twin +
                                                estr::kCaseTwinAfter))
            return true;
    }
}

std::string CPixoroDocModel::FreeCopyName(const std::string& path)
{
    // Bounded: a folder full of copies gets the last name tried, which the dialog then
    // asks about before replacing.
    constexpr int kCopies = 99;
    std::string name;
    for (int n = 1; n <= kCopies; ++n) {
        name = ImageFileTypes::CopyName(path, n);
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 && OtherCaseTwin(name).empty())
            break;
    }
    return name;
}

std::string CPixoroDocModel::OtherCaseTwin(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string leaf = LeafName(path);
    struct stat st {};
    if (leaf.empty() || ::lstat(path.c_str(), &st) == 0)
        return {};
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    const std::string wanted = lower(leaf);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == leaf.size() && lower(name) == wanted)
            return name;
    }
    return {};
}

bool CPixoroDocModel::UserMayReplace(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    if (::geteuid() != 0)
        return true;
    // The superuser passes every access test: the mode decides, read as it would be for
    // an ordinary user of the file's owner, group or others.
    if (st.st_uid == 0)
        return (st.st_mode & S_IWUSR) != 0;
    if (st.st_gid == ::getegid())
        return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

bool CPixoroDocModel::DoSave(const std::string& path, bool replace)
{
    if (!m_pImage)
        return false;
    std::string name = path;
    const int imageType = static_cast<int>(m_pImage->GetType());
    // Every road takes the same checks: a file the user may not write is saved under a
    // new name, as is a format that is not saved in place.
    if (!name.empty() && !UserMayReplace(name))
        name.clear();
    JpegOptions options = JpegOptions::FromPresets(m_state);
    if (!m_prompts.AskJpegOptions(options, name.empty()))
        return false;
    options.StoreAsDefault(m_state);
    m_saveOptions = options;

    if (name.empty() || !ImageFileTypes::GetTypeFlag(imageType)) {
        name = DocumentPathName();
        if (replace && name.empty()) {
            name = DocumentTitle();
            if (name.find_first_of("#%;/\\") != std::string::npos)
                name = estr::kUntitledImage;
            const std::string extension = ImageFileTypes::DefaultExtension(imageType);
            if (!extension.empty())
                name += "." + extension;
        }
        if (FileExists(name) && !UserMayReplace(name)) {
            // The user is told why the file stays, and offered a name that is plainly
            // another file, never one that a changed letter case alone tells apart.
            m_prompts.ShowMessage(estr::kNotFoundBefore + name + estr::kReadOnlyAfter, DocPrompts::Icon::Information);
            name = ImageFileTypes::SaveAsProposal(FreeCopyName(name), imageType);
        } else {
            // A file the user may replace is offered under its own name; any other is
            // offered without its extension, which the dialog gives from the format's row.
            name = UserMayReplace(name) ? ImageFileTypes::SaveAsProposal(name, imageType)
                                        : ImageFileTypes::StripExtension(name);
        }
        if (!AskSaveName(name, imageType))
            return false;
    }

    m_bOptionsAsked = true;
    SetBusy(true);
    const bool saved = SaveInto(name);
    SetBusy(false);
    if (!saved)
        return false;
    if (replace)
        OnPathRecorded(name);
    ReloadFileList(name);
    m_nCurrentFile = FindCurrentIndex();
    LoadFromList(name);
    return true;
}

bool CPixoroDocModel::QueryClose()
{
    if (m_undo.Count() == 0 || m_bCloseAgreed)
        return true;
    switch (m_prompts.AskYesNoCancel(estr::kSaveChangesTo + m_strFile, estr::kAppTitle)) {
    case DocPrompts::Answer::Cancel: return false;
    case DocPrompts::Answer::Yes: return DoSave(m_strFile, false);
    case DocPrompts::Answer::No: return true;
    }
    return false;
}

bool CPixoroDocModel::QueryFrameClose()
{
    if (m_undo.Count() == 0)
        return true;
    switch (m_prompts.AskYesNoCancel(estr::kSaveChangesTo + m_strFile, estr::kFrameCloseCaption)) {
    case DocPrompts::Answer::Cancel: return false;
    case DocPrompts::Answer::Yes:
        if (!DoSave(m_strFile, false))
            return false;
        break;
    case DocPrompts::Answer::No: break;
    }
    m_bCloseAgreed = true;
    return true;
}

void CPixoroDocModel::CloseDocument()
{
    StopPreload();
    m_files.Clear();
    m_undo.Clear();
    m_bSizeChanged = true;
}

void CPixoroDocModel::SubmitUndo()
{
    m_undo.Submit(m_pImage.get());
    m_bSizeChanged = true;
}

bool CPixoroDocModel::UndoEdit()
{
    if (!m_pImage || !m_undo.Undo(m_pImage))
        return false;
    m_bSizeChanged = true;
    if (m_zoomHost) {
        m_zoomHost->SetZoomSizes(m_pImage->GetWidth(), m_pImage->GetHeight());
        if (m_zoomHost->ZoomFactor() != 1.0 && m_zoomHost->FitScale() != 1.0) {
            m_zoomHost->SetZoomFactor(1.0);
            m_zoomHost->SetFitScale(1.0);
            m_state.m_nFitMode = CPixoroState::kFitNone;
        }
    }
    OnImageReplaced(kHintNewImage);
    OnStatusChanged();
    return true;
}

bool CPixoroDocModel::RedoEdit()
{
    if (!m_pImage || !m_undo.Redo(m_pImage))
        return false;
    m_bSizeChanged = true;
    OnImageReplaced(kHintNewImage);
    OnStatusChanged();
    return true;
}

void CPixoroDocModel::SetImage(std::unique_ptr<CLfImage> image)
{
    m_pImage = std::move(image);
    m_fileHolding.reset();
    m_bNewLayout = true;
    m_bSizeChanged = true;
    if (m_pImage) {
        m_nLoadedWidth = m_pImage->GetWidth();
        m_nLoadedHeight = m_pImage->GetHeight();
    }
}

std::optional<CPixoroDocModel::StatusTexts> CPixoroDocModel::GetStatusTexts() const
{
    if (!m_pImage)
        return std::nullopt;
    // An image from no file (pasted) is named by its document's title.
    struct stat st {};
    const double size =
        !m_strFile.empty() && ::stat(m_strFile.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0.0;
    StatusTexts texts;
    const std::string name = m_strFile.empty() ? DocumentTitle() : LeafName(m_strFile);
    texts.title = std::string(estr::kAppTitle) + " [ " + name + " ]";
    char text[96];
    std::snprintf(text, sizeof text, "Image Size : %dw x %dh ", m_pImage->GetWidth(), m_pImage->GetHeight());
    texts.imageSize = text;
    texts.fileSize = FileSizeText(size);
    return texts;
}

std::string CPixoroDocModel::FileSizeText(double bytes)
{
    char text[64];
    std::snprintf(text, sizeof text, " File Size : %5.2f KB", static_cast<float>(bytes / 1024));
    return text;
}

std::string CPixoroDocModel::ZoomText(double zoom)
{
    char text[64];
    std::snprintf(text, sizeof text, " %3.0f%%", zoom * 100);
    return text;
}

// ---- Edit commands -------------------------------------------------------------------

namespace {

constexpr double kZoomStep = 0.2;
// Scales are stepped by 0.2 in doubles: comparisons allow for the rounding of the steps.
constexpr double kScaleSlack = 1e-6;
constexpr int kMaxResizeSide = 4095;

}  // namespace

bool CPixoroDocModel::HasImage() const { return m_pImage && m_pImage->IsValid(); }

bool CPixoroDocModel::CanRotate() const { return HasImage() && m_dialogs && m_dialogs->HasRotate(); }

bool CPixoroDocModel::CanResize() const { return HasImage() && m_dialogs && m_dialogs->HasResize(); }

bool CPixoroDocModel::CanAddText() const { return HasImage() && m_dialogs && m_dialogs->HasText(); }

bool CPixoroDocModel::CanAdjust(int kind) const
{
    return HasImage() && m_dialogs && m_dialogs->HasAdjust(static_cast<EditDialogs::Adjust>(kind));
}

void CPixoroDocModel::EditPrelude()
{
    if (m_zoomHost && m_state.m_nViewMode == 1) {
        m_zoomHost->ResetZoom();
        m_zoomHost->BestFit();
        m_state.m_bBestFitSuspended = true;
    }
}

void CPixoroDocModel::TakeEditResult(const CLfImage& result)
{
    SubmitUndo();
    m_pImage = std::make_unique<CLfImage>(result);
}

void CPixoroDocModel::ZoomBackTo(double remembered)
{
    m_zoomHost->ZoomInAndRepaint();
    for (double scale = m_zoomHost->FitScale(); scale + kScaleSlack < remembered; scale += kZoomStep)
        m_zoomHost->ZoomIn();
}

void CPixoroDocModel::RestoreZoom()
{
    if (!m_zoomHost || m_state.m_bBestFitSuspended)
        return;
    if (m_zoomHost->ZoomFactor() < 1.0 || m_zoomHost->FitScale() < 1.0) {
        m_zoomHost->ZoomInAndRepaint();
        m_zoomHost->ZoomOut();
    }
    if (m_state.m_bBestFitSuspended)
        return;
    if (m_zoomHost->ZoomFactor() > 1.0 || m_zoomHost->FitScale() > 1.0)
        ZoomBackTo(m_zoomHost->FitScale());
}

bool CPixoroDocModel::Rotate()
{
    if (!CanRotate())
        return false;
    EditPrelude();
    CLfImage work(*m_pImage);
    if (!m_dialogs->Rotate(*this, work))
        return false;
    TakeEditResult(work);
    if (m_zoomHost && (m_zoomHost->ZoomFactor() != 1.0 || m_zoomHost->FitScale() != 1.0)) {
        m_zoomHost->SetFitScale(1.0);
        m_bSizeChanged = true;
        m_state.m_nFitMode = CPixoroState::kFitNone;
        if (m_state.m_nViewMode != 1 && m_zoomHost->ZoomFactor() != 1.0) {
            // Zoom out takes the step off again and lays the view out at that zoom.
            m_zoomHost->SetZoomFactor(m_zoomHost->ZoomFactor() + kZoomStep);
            m_zoomHost->ZoomOut();
        }
    }
    OnStatusChanged();
    OnImageReplaced(kHintNewImage);
    return true;
}

int CPixoroDocModel::ResizeMode(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
    return newWidth > oldWidth || newHeight > oldHeight ? 0 : 2;
}

bool CPixoroDocModel::Resize()
{
    if (!CanResize())
        return false;
    EditPrelude();
    // The dialog again until a size fits or the user cancels; nothing is pushed before.
    for (;;) {
        int width = m_pImage->GetWidth();
        int height = m_pImage->GetHeight();
        if (!m_dialogs->Resize(*this, width, height))
            return false;
        if (width > kMaxResizeSide || height > kMaxResizeSide) {
            m_prompts.ShowMessage(estr::kResizeTooLarge, DocPrompts::Icon::None);
            continue;
        }
        return ResizeTo(width, height);
    }
}

bool CPixoroDocModel::ResizeTo(int width, int height)
{
    if (!HasImage() || width < 1 || height < 1 || width > kMaxResizeSide || height > kMaxResizeSide)
        return false;
    ShowProgress(true);
    const int mode = ResizeMode(m_pImage->GetWidth(), m_pImage->GetHeight(), width, height);
    auto resized = std::make_unique<CLfImage>();
    if (!m_pImage->Resample(width, height, mode, resized.get()) || !resized->IsValid()) {
        ShowProgress(false);
        return false;
    }
    SubmitUndo();
    m_pImage = std::move(resized);
    m_bNewLayout = true;
    if (m_zoomHost && (m_zoomHost->ZoomFactor() != 1.0 || m_zoomHost->FitScale() != 1.0)) {
        m_zoomHost->SetZoomFactor(1.0);
        m_zoomHost->SetFitScale(1.0);
        m_state.m_nFitMode = CPixoroState::kFitNone;
    }
    OnImageReplaced(kHintLayout);
    OnStatusChanged();
    ShowProgress(false);
    return true;
}

bool CPixoroDocModel::AdjustImage(int kind)
{
    if (!CanAdjust(kind))
        return false;
    EditPrelude();
    CLfImage work(*m_pImage);
    const bool ok = m_dialogs->AdjustImage(static_cast<EditDialogs::Adjust>(kind), *this, work, *m_pImage);
    if (ok) {
        TakeEditResult(work);
        OnImageReplaced(kHintNewImage);
    }
    RestoreZoom();
    return ok;
}

void CPixoroDocModel::ShowChangedImage()
{
    m_bSizeChanged = true;
    OnImageReplaced(kHintLayout);
}

bool CPixoroDocModel::GrayScale()
{
    if (!HasImage())
        return false;
    EditPrelude();
    CLfImage grey(*m_pImage);
    if (!grey.GrayScale())
        return false;
    TakeEditResult(grey);
    m_bSizeChanged = true;
    OnImageReplaced(kHintNewImage);
    RestoreZoom();
    return true;
}

bool CPixoroDocModel::AddText()
{
    if (!CanAddText())
        return false;
    const double remembered = m_zoomHost ? m_zoomHost->FitScale() : 1.0;
    EditPrelude();
    // Text is drawn in colour: a grey image is raised to 24 bits in the dialog's copy,
    // so that a cancelled dialog leaves the document's image as it was.
    CLfImage work(*m_pImage);
    if (work.GetBpp() <= 8 && work.IsGrayScale() && !work.IncreaseBpp(24))
        return false;
    if (!m_dialogs->AddText(*this, *m_pImage, work))
        return false;
    TakeEditResult(work);
    OnImageReplaced(kHintNewImage);
    if (m_zoomHost && m_state.m_nViewMode != 1) {
        if (remembered > 1.0) {
            ZoomBackTo(remembered);
        } else {
            m_zoomHost->ZoomInAndRepaint();
            for (double zoom = m_zoomHost->ZoomFactor(); zoom - kScaleSlack > remembered; zoom -= kZoomStep)
                m_zoomHost->ZoomOut();
        }
    }
    return true;
}
