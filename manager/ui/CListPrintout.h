#pragma once
// The printout of a list view: its column headings on every page, then its rows, as
// many to a page as fit. The texts are taken when the printout is made, so it prints
// what the list showed even if the list changes meanwhile. It counts the pages that
// reached the printer, so that a job of pages the list does not have is told.

#include "platform/gui/PrintTally.h"

#include <wx/print.h>

#include <array>
#include <string>
#include <vector>

class CListPrintout : public wxPrintout, public lfplat::PrintTally {
public:
    using Line = std::array<std::string, 3>;  // name, size, date

    CListPrintout(const wxString& title, std::vector<Line> rows);

    void OnPreparePrinting() override;
    bool OnPrintPage(int page) override;
    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    void OnBeginPrinting() override;

    bool JobBegan() const override { return m_jobBegan; }
    int PagesPrinted() const override { return m_pagesPrinted; }
    void ResetTally() override
    {
        m_jobBegan = false;
        m_pagesPrinted = 0;
    }

    // Rows on one page; at least one.
    int RowsPerPage() const { return m_rowsPerPage; }
    int PageCount() const { return m_pageCount; }

    // The logical page the layout uses (wider than high pages scale the same way).
    static constexpr int kPageWidth = 850;
    static constexpr int kPageHeight = 1100;
    static constexpr int kMargin = 60;
    static constexpr int kLineHeight = 20;

private:
    void Layout();

    std::vector<Line> m_rows;
    int m_rowsPerPage = 1;
    int m_pageCount = 1;
    bool m_jobBegan = false;
    int m_pagesPrinted = 0;
};
