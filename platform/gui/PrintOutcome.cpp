/*
 * Runs a print job and turns its result into a PrintOutcome and a failure message. RunPrintJob
 * resets the printout's tally, notes the time and prints with a PrintErrorCapture installed. It
 * then passes the result, the tally and the output file named in the print settings to
 * ClassifyPrint. A partial file that this job wrote is removed. PrintOutcomeText builds the
 * message and probes the file with WhyNotWritable when the toolkit gave no reason.
 */
#include "platform/gui/PrintOutcome.h"

#include "platform/gui/PrintErrorCapture.h"
#include "platform/gui/PrintTally.h"

#include <wx/cmndata.h>
#include <wx/print.h>

#if defined(__WXGTK__)
#include <wx/gtk/print.h>

#include "platform/gui/ToolkitFunction.h"
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace lfplat {

PrintOutcome ClassifyPrint(bool printed, bool error, const PrintTally* tally, const std::string& outputFile)
{
    PrintOutcome outcome;
    outcome.outputFile = outputFile;
    // Order matters: a reported error wins, then a job that began but printed no page counts as
    // NoPage even if printed is true; a false result without an error is a cancellation.
    if (!printed && error)
        outcome.kind = outputFile.empty() ? PrintOutcome::Kind::PrinterError : PrintOutcome::Kind::FileNotWritten;
    else if (tally && tally->JobBegan() && tally->PagesPrinted() == 0)
        outcome.kind = PrintOutcome::Kind::NoPage;
    else
        outcome.kind = printed ? PrintOutcome::Kind::Printed : PrintOutcome::Kind::Cancelled;
    return outcome;
}

PrintOutcome RunPrintJob(wxWindow* parent, wxPrintout& printout, wxPrintDialogData& data, bool prompt)
{
    auto* tally = dynamic_cast<PrintTally*>(&printout);
    if (tally)
        tally->ResetTally();
    // Taken before printing, so RemoveFailedPrintFile can tell a file written by this job from an
    // older one.
    const auto began = FileClockNow();
    wxPrinter printer(&data);
    bool printed = false;
    std::string reason;
    {
        PrintErrorCapture capture;
        printed = printer.Print(parent, &printout, prompt);
        // Read inside the block, before the capture's destructor restores the previous log target.
        reason = capture.Reason();
    }
    const bool error = !printed && wxPrinter::GetLastError() == wxPRINTER_ERROR;
    // Copies back the choices made in the dialog, so the caller keeps them for the next job.
    data = printer.GetPrintDialogData();
    PrintOutcome outcome = ClassifyPrint(printed, error, tally, PrintOutputFile(data.GetPrintData()));
    if (outcome.Failed())
        outcome.reason = reason;
    if (outcome.kind == PrintOutcome::Kind::FileNotWritten)
        outcome.outputRemoved = RemoveFailedPrintFile(outcome.outputFile, began);
    return outcome;
}

std::chrono::system_clock::time_point FileClockNow()
{
    // The coarse real-time clock is also the source of file modification times on Linux, so a file
    // the job writes at once is not dated before this moment.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}

bool RemoveFailedPrintFile(const std::string& path, std::chrono::system_clock::time_point since)
{
    struct stat st {};
    // lstat leaves a symbolic link unfollowed and not regular, and a link count above one means
    // another name shares the data; neither file is removed.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return false;
    const auto written = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    if (written < since)
        return false;  // not touched by this job: the user's file as it was
    return ::unlink(path.c_str()) == 0;
}

std::string PrintOutputFile(const wxPrintData& data)
{
#if defined(__WXGTK__)
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(const_cast<wxPrintData&>(data).GetNativeData());
    void* settings = native ? native->GetPrintConfig() : nullptr;
    // Looked up once by name; if any function is missing, the output file stays unknown.
    static const auto get = ToolkitFunction<const char* (*)(void*, const char*)>("gtk_print_settings_get");
    static const auto fromUri = ToolkitFunction<char* (*)(const char*, char**, void**)>("g_filename_from_uri");
    static const auto release = ToolkitFunction<void (*)(void*)>("g_free");
    if (!settings || !get || !fromUri || !release)
        return {};
    // The file printer is the only one that names an output; a real printer's job has none.
    const char* uri = get(settings, "output-uri");
    if (!uri || !*uri)
        return {};
    // Converts a file URI into a local path; the returned string is freed with g_free.
    char* file = fromUri(uri, nullptr, nullptr);
    if (!file)
        return uri;  // not a local file: its address is what the user chose
    std::string path(file);
    release(file);
    return path;
#else
    (void)data;
    return {};
#endif
}

std::string WhyNotWritable(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // An empty result means no reason was found; a check that fails with an error reads as false.
    if (fs::is_directory(path, ec))
        return "it is a folder";
    if (fs::exists(path, ec)) {
        // Opened to append and closed again: nothing of the file changes.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return std::strerror(errno);
        ::close(fd);
        return {};
    }
    // An empty parent means a bare name in the current folder, hence the check on ".".
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec))
        return "its folder does not exist";
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
        return std::strerror(errno);
    return {};
}

std::string PrintOutcomeText(const PrintOutcome& outcome)
{
    switch (outcome.kind) {
    case PrintOutcome::Kind::Printed:
    case PrintOutcome::Kind::Cancelled: return {};
    case PrintOutcome::Kind::NoPage:
        return "Nothing was printed: the pages chosen in the print dialog are not among the pages to print.";
    case PrintOutcome::Kind::FileNotWritten: {
        std::string text = "Nothing was printed: the file \"" + outcome.outputFile + "\" could not be written";
        // The toolkit's own reason is preferred; the file is probed only when there is none.
        const std::string why = outcome.reason.empty() ? WhyNotWritable(outcome.outputFile) : outcome.reason;
        text += why.empty() ? "." : " (" + why + ").";
        if (outcome.outputRemoved)
            text += " The incomplete file was removed.";
        return text;
    }
    case PrintOutcome::Kind::PrinterError:
        return "Nothing was printed: the printer reported an error" +
               (outcome.reason.empty() ? std::string(".") : " (" + outcome.reason + ").");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

}  // namespace lfplat
