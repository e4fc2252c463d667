#pragma once
// Page ranges typed into the desktop's print dialog. The toolkit prints the job's pages
// whose indices lie in those ranges; the window library, as it begins the job, also
// counts the pages in the ranges and gives that count to the toolkit as the job's length,
// so every range past the first few pages is cut off or dropped ("2-3" of three pages
// printed page 2 alone, "2" of two pages nothing). Told that every page prints, it
// counts the whole job, and the toolkit's ranges then reach the pages the user typed.

class wxPrintout;

namespace lfplat {

// Call from the printout's OnPreparePrinting, before the window library reads the page
// ranges. Does nothing outside a job on the desktop's printer (previews, PostScript or
// memory devices) and when the dialog chose no ranges.
void KeepTypedPageRanges(wxPrintout& printout);

}  // namespace lfplat
