#pragma once
// Runs a print job through the desktop's print dialog and tells what became of it, in
// words that name the cause when nothing was printed: the printer's own result says only
// "error" (the toolkit's reason goes to the log) or, for a job that reached no page,
// success. A job that failed to write its file leaves no part of that file behind.

#include <chrono>
#include <string>

class wxPrintData;
class wxPrintDialogData;
class wxPrintout;
class wxWindow;

namespace lfplat {

class PrintTally;

struct PrintOutcome {
    enum class Kind { Printed, Cancelled, NoPage, FileNotWritten, PrinterError };
    Kind kind = Kind::Cancelled;
    std::string outputFile;  // the file the job was to write, when it printed to a file
    std::string reason;      // the toolkit's reason for a failure, when it gave one
    bool outputRemoved = false;  // what the failed job wrote of outputFile was removed

    bool Failed() const { return kind == Kind::NoPage || kind == Kind::FileNotWritten || kind == Kind::PrinterError; }
};

// Classifies a finished job: printed and error are what the printer returned and its last
// error; tally is the printout's count (null: not known).
PrintOutcome ClassifyPrint(bool printed, bool error, const PrintTally* tally, const std::string& outputFile);

// The print dialog (when prompt), then the printer. data comes back with what the dialog
// chose, for the next job. The printout's tally is used when it keeps one; the toolkit's
// reason for a failure is taken from the log instead of shown there; a file the failed
// job wrote is removed.
PrintOutcome RunPrintJob(wxWindow* parent, wxPrintout& printout, wxPrintDialogData& data, bool prompt);

// The local file the chosen print settings write the job to; empty for a printer.
std::string PrintOutputFile(const wxPrintData& data);

// Removes path when it is a plain file (no link, no other name) last written at or after
// since: what a job that began then and failed left behind. True when it was removed.
bool RemoveFailedPrintFile(const std::string& path, std::chrono::system_clock::time_point since);

// Now as the file system stamps files it writes (its coarse clock), for
// RemoveFailedPrintFile.
std::chrono::system_clock::time_point FileClockNow();

// What to tell the user: empty for a job that printed or was cancelled.
std::string PrintOutcomeText(const PrintOutcome& outcome);

// Why a file cannot be written, as far as a look at it and its folder tells ("it is a
// folder", the system's reason); empty when nothing stands in the way.
std::string WhyNotWritable(const std::string& path);

}  // namespace lfplat
