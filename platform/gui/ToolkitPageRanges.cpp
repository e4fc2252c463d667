#include "platform/gui/ToolkitPageRanges.h"

#include <wx/dc.h>
#include <wx/print.h>

#if defined(__WXGTK__)
#include <wx/gtk/print.h>

#include "platform/gui/ToolkitFunction.h"
#endif

namespace {

#if defined(__WXGTK__)
// Values of the toolkit's page choice.
constexpr int kPrintPagesAll = 0;
constexpr int kPrintPagesRanges = 2;

// The printer device keeps the job's print data to itself; a member pointer formed
// through a derived class reaches it without any cast of the device.
struct PrinterDataAccess : wxGtkPrinterDCImpl {
    static wxPrintData& Of(wxGtkPrinterDCImpl& device)
    {
        wxPrintData& (wxGtkPrinterDCImpl::*data)() = &PrinterDataAccess::GetPrintData;
        return (device.*data)();
    }
};
#endif

}  // namespace

void lfplat::KeepTypedPageRanges(wxPrintout& printout)
{
#if defined(__WXGTK__)
    wxDC* dc = printout.GetDC();
    auto* device = dc ? dynamic_cast<wxGtkPrinterDCImpl*>(dc->GetImpl()) : nullptr;
    if (!device)
        return;
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(PrinterDataAccess::Of(*device).GetNativeData());
    GtkPrintOperation* operation = native ? native->GetPrintJob() : nullptr;
    if (!operation)
        return;
    static const auto settingsOf = lfplat::ToolkitFunction<void* (*)(GtkPrintOperation*)>("gtk_print_operation_get_print_settings");
    static const auto pagesOf = lfplat::ToolkitFunction<int (*)(void*)>("gtk_print_settings_get_print_pages");
    static const auto setPages = lfplat::ToolkitFunction<void (*)(void*, int)>("gtk_print_settings_set_print_pages");
    if (!settingsOf || !pagesOf || !setPages)
        return;
    // The toolkit took the ranges into the job when the dialog closed; these settings are
    // what the window library reads from now on.
    void* settings = settingsOf(operation);
    if (settings && pagesOf(settings) == kPrintPagesRanges)
        setPages(settings, kPrintPagesAll);
#else
    (void)printout;
#endif
}
