#pragma once
// The print job of the page view: the current page or all pages of the cells, each
// image centred in its cell at its natural size for the screen (reduced to fit),
// nothing else on the paper. Positions are worked out in twips from the top-left corner
// of the printable area, whose size replaces the layout's page size.

#include "platform/gui/PrintTally.h"

#include <wx/print.h>

class PrintCellSequence;

class CPrintPageOut : public wxPrintout, public lfplat::PrintTally {
public:
    CPrintPageOut(PrintCellSequence& cells, bool allPages, int screenDpi);

    // Measures the printable area of the printer's page; pages typed in the print dialog
    // are kept as typed.
    void OnPreparePrinting() override;
    // The current page alone is a job of that one page (see the .cpp).
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override;
    void OnBeginPrinting() override;
    bool OnPrintPage(int page) override;

    // True once the printer took the job (the print dialog was confirmed and the job began).
    bool JobBegan() const override { return m_bJobBegan; }
    int PagesPrinted() const override { return m_nPagesPrinted; }
    void ResetTally() override
    {
        m_bJobBegan = false;
        m_nPagesPrinted = 0;
    }

    // Draws page p (counted from 1) on a device of the given resolution.
    static void DrawPage(wxDC& dc, const PrintCellSequence& cells, int page, int screenDpi, const wxSize& deviceDpi);

private:
    PrintCellSequence& m_cells;
    bool m_bAllPages;
    int m_nScreenDpi;
    bool m_bJobBegan = false;
    int m_nPagesPrinted = 0;
};
