/*
 * Prints the view's image as a single page, which is also the only page the preview shows. The
 * printout also keeps a tally of whether the job began and how many pages were drawn, which the
 * print command reads afterwards.
 */
#include "editor/ui/CPixoroPrintout.h"

#include "editor/ui/CPixoroView.h"
#include "platform/gui/ToolkitPageRanges.h"

CPixoroPrintout::CPixoroPrintout(CPixoroView* view) : wxPrintout("Lanternfolio Photo Editor"), m_view(view) {}

void CPixoroPrintout::GetPageInfo(int* minPage, int* maxPage, int* fromPage, int* toPage)
{
    *minPage = *maxPage = *fromPage = *toPage = 1;
}

void CPixoroPrintout::OnPreparePrinting()
{
    lfplat::KeepTypedPageRanges(*this);
    wxPrintout::OnPreparePrinting();
}

void CPixoroPrintout::OnBeginPrinting()
{
    m_bJobBegan = true;
    wxPrintout::OnBeginPrinting();
}

bool CPixoroPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    // Any page other than 1, a missing DC or a missing view draws nothing.
    if (!dc || !m_view || page != 1)
        return false;
    // Drawn in the printer's own pixels; on a preview the page is scaled down to fit.
    int width = 0;
    int height = 0;
    GetPageSizePixels(&width, &height);
    if (width <= 0 || height <= 0)
        return false;
    FitThisSizeToPage(wxSize(width, height));
    m_view->DrawForPrint(*dc, {width, height});
    // Counted only after a real draw, so the tally shows whether the page printed.
    ++m_nPagesPrinted;
    return true;
}
