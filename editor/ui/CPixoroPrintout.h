#pragma once
// The image view's print job: one page with the image centred on it at the largest
// size that keeps its proportions. Print and Print Preview both run it.

#include "platform/gui/PrintTally.h"

#include <wx/print.h>

class CPixoroView;

class CPixoroPrintout : public wxPrintout, public lfplat::PrintTally {
public:
    explicit CPixoroPrintout(CPixoroView* view);

    // Pages typed in the print dialog are kept as typed: "1" prints the page, "1,2" prints it once.
    void OnPreparePrinting() override;
    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* fromPage, int* toPage) override;
    void OnBeginPrinting() override;

    // True once the printer took the job (the print dialog was confirmed and the job began).
    bool JobBegan() const override { return m_bJobBegan; }
    int PagesPrinted() const override { return m_nPagesPrinted; }
    void ResetTally() override
    {
        m_bJobBegan = false;
        m_nPagesPrinted = 0;
    }

private:
    CPixoroView* m_view;  // not owned; the framework ends the job before the view goes
    bool m_bJobBegan = false;
    int m_nPagesPrinted = 0;
};
