#pragma once
// Print jobs through the toolkit's own printing: the real print dialog and print operation
// with the printer that writes a PDF file. Nobody answers the dialog under the test display,
// so a timer does what a user would: it waits until the file printer is chosen, optionally
// types page ranges, and presses Print (or Cancel when the printer never shows).
// The toolkit's functions are looked up in the process, where the window library loaded
// them; the tests need no development files of the toolkit.

#include <gtest/gtest.h>
#include <wx/cmndata.h>
#include <wx/gtk/print.h>
#include <wx/timer.h>

#include "platform/gui/ToolkitFunction.h"

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace lftest {

namespace gtkprint {

struct List {
    void* data;
    List* next;
    List* prev;
};
struct PageRange {
    int start;
    int end;
};
constexpr int kResponseOk = -5;
constexpr int kResponseCancel = -6;
constexpr int kResponseAccept = -3;
constexpr int kPrintPagesRanges = 2;

template <class F>
F Symbol(const char* name)
{
    auto f = lfplat::ToolkitFunction<F>(name);
    EXPECT_NE(f, nullptr) << name;
    return f;
}

inline void Set(void* settings, const char* key, const std::string& value)
{
    Symbol<void (*)(void*, const char*, const char*)>("gtk_print_settings_set")(settings, key, value.c_str());
}

// A shown top-level window of the toolkit type that typeFunction ("gtk_..._get_type")
// gives; null when none.
inline void* ShownWindowOfType(const char* typeFunction)
{
    const auto type = Symbol<size_t (*)()>(typeFunction)();
    auto isA = Symbol<int (*)(void*, size_t)>("g_type_check_instance_is_a");
    auto visible = Symbol<int (*)(void*)>("gtk_widget_get_visible");
    List* windows = Symbol<List* (*)()>("gtk_window_list_toplevels")();
    void* found = nullptr;
    for (List* w = windows; w && !found; w = w->next)
        if (isA(w->data, type) && visible(w->data))
            found = w->data;
    Symbol<void (*)(List*)>("g_list_free")(windows);
    return found;
}

}  // namespace gtkprint

// The name the toolkit gives its PDF file printer.
inline constexpr char kFilePrinter[] = "Print to File";

// Print settings that choose the file printer and make it write `file` (a PDF).
inline wxPrintData FilePrinterData(const std::string& file)
{
    wxPrintData data;
    data.SetPrinterName(kFilePrinter);
    data.ConvertToNative();
    void* settings = static_cast<wxGtkPrintNativeData*>(data.GetNativeData())->GetPrintConfig();
    gtkprint::Set(settings, "output-uri", "file://" + file);
    gtkprint::Set(settings, "output-file-format", "pdf");
    return data;
}

// Answers the toolkit's question whether to replace a file (a message box) with Replace,
// once started; it may come while another dialog's answer is being given.
class ReplaceAnswer : public wxTimer {
public:
    ~ReplaceAnswer() override { Stop(); }
    bool Asked() const { return m_asked; }
    void Notify() override
    {
        using namespace gtkprint;
        void* box = ShownWindowOfType("gtk_message_dialog_get_type");
        if (!box)
            return;
        Stop();
        m_asked = true;
        Symbol<void (*)(void*, int)>("gtk_dialog_response")(box, kResponseAccept);
    }

private:
    bool m_asked = false;
};

// Answers the next print dialog as a user would. Page ranges are 1-based here, as the user
// types them; none keeps what the dialog shows. When the file to print to is already there,
// the dialog asks whether to replace it, while Print is being pressed: that question is
// answered Replace by a timer of its own.
class PrintDialogAnswer : public wxTimer {
public:
    explicit PrintDialogAnswer(std::vector<std::pair<int, int>> ranges = {})
        : m_ranges(std::move(ranges))
    {
        m_start = std::chrono::steady_clock::now();
        Start(50);
    }
    ~PrintDialogAnswer() override { Stop(); }

    bool Answered() const { return m_answered; }
    bool GaveUp() const { return m_gaveUp; }
    bool AskedToReplace() const { return m_question.Asked(); }

    void Notify() override
    {
        using namespace gtkprint;
        const auto dialogType = Symbol<size_t (*)()>("gtk_print_unix_dialog_get_type")();
        auto isA = Symbol<int (*)(void*, size_t)>("g_type_check_instance_is_a");
        auto selected = Symbol<void* (*)(void*)>("gtk_print_unix_dialog_get_selected_printer");
        auto printerName = Symbol<const char* (*)(void*)>("gtk_printer_get_name");
        auto respond = Symbol<void (*)(void*, int)>("gtk_dialog_response");
        List* windows = Symbol<List* (*)()>("gtk_window_list_toplevels")();
        const bool late = std::chrono::steady_clock::now() - m_start > std::chrono::seconds(20);
        for (List* w = windows; w; w = w->next) {
            if (!isA(w->data, dialogType))
                continue;
            void* printer = selected(w->data);
            if (printer && std::strcmp(printerName(printer), kFilePrinter) == 0) {
                if (!m_ranges.empty() && !m_rangesTyped) {
                    TypeRanges(w->data);
                    m_rangesTyped = true;
                    continue;  // the dialog takes them in; Print on the next tick
                }
                Stop();
                m_answered = true;
                m_question.Start(50);
                respond(w->data, kResponseOk);
            } else if (late) {
                Stop();
                m_gaveUp = true;
                respond(w->data, kResponseCancel);
            }
        }
        Symbol<void (*)(List*)>("g_list_free")(windows);
    }

private:
    void TypeRanges(void* dialog)
    {
        using namespace gtkprint;
        void* settings = Symbol<void* (*)(void*)>("gtk_print_unix_dialog_get_settings")(dialog);
        std::vector<PageRange> ranges;
        for (const auto& [from, to] : m_ranges)
            ranges.push_back({from - 1, to - 1});
        Symbol<void (*)(void*, int)>("gtk_print_settings_set_print_pages")(settings, kPrintPagesRanges);
        Symbol<void (*)(void*, PageRange*, int)>("gtk_print_settings_set_page_ranges")(settings, ranges.data(),
                                                                                       int(ranges.size()));
        Symbol<void (*)(void*, void*)>("gtk_print_unix_dialog_set_settings")(dialog, settings);
        Symbol<void (*)(void*)>("g_object_unref")(settings);
    }

    std::vector<std::pair<int, int>> m_ranges;
    ReplaceAnswer m_question;
    bool m_rangesTyped = false;
    bool m_answered = false;
    bool m_gaveUp = false;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace lftest
