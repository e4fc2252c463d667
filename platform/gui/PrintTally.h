#pragma once
// What a print job's printout counts as the printer runs it: whether the job began (the
// print dialog was confirmed) and how many pages reached the printer. A job that began
// and reached no page (pages typed in the dialog that the job does not have) is reported
// by the printer as a success or a cancel, so the printout itself has to tell.

namespace lfplat {

class PrintTally {
public:
    virtual ~PrintTally() = default;
    virtual bool JobBegan() const = 0;
    virtual int PagesPrinted() const = 0;
    // Before a job, for a printout that runs again (a preview's Print pressed twice).
    virtual void ResetTally() = 0;
};

}  // namespace lfplat
