#include "editor/ui/FileDialogFilters.h"

#include "editor/model/ImageFileTypes.h"

#include <wx/filedlg.h>

#if defined(__WXGTK__)
#include "platform/gui/ToolkitFunction.h"
#endif

namespace pixoro {

#if defined(__WXGTK__)

namespace {

// The few GTK calls needed, taken from the toolkit already loaded into the process: the
// build has the toolkit's library but not its headers. The layouts below are GTK 3's.
struct GSList {
    void* data;
    GSList* next;
};
struct GtkFileFilterInfo {
    unsigned contains;
    const char* filename;
    const char* uri;
    const char* display_name;
    const char* mime_type;
};
constexpr unsigned kFilterDisplayName = 1u << 2;

struct Gtk {
    unsigned long (*chooserType)() = nullptr;
    int (*isA)(void* instance, unsigned long type) = nullptr;
    GSList* (*listFilters)(void* chooser) = nullptr;
    void (*freeList)(GSList* list) = nullptr;
    void (*addPattern)(void* filter, const char* pattern) = nullptr;
    int (*filter)(void* filter, const GtkFileFilterInfo* info) = nullptr;
    void* (*getFilter)(void* chooser) = nullptr;
    char* (*getCurrentName)(void* chooser) = nullptr;
    void (*setCurrentName)(void* chooser, const char* name) = nullptr;
    void (*freeText)(void* text) = nullptr;
    unsigned long (*connect)(void* instance, const char* signal, void (*handler)(), void* data,
                             void (*destroy)(void*, void*), int flags) = nullptr;

    bool Ok() const { return chooserType && isA && listFilters && freeList && addPattern && filter; }
    bool CanFollow() const { return Ok() && getFilter && getCurrentName && setCurrentName && freeText && connect; }
};

const Gtk& Functions()
{
    static const Gtk gtk = [] {
        Gtk g;
        lfplat::BindToolkitFunction(g.chooserType, "gtk_file_chooser_get_type");
        lfplat::BindToolkitFunction(g.isA, "g_type_check_instance_is_a");
        lfplat::BindToolkitFunction(g.listFilters, "gtk_file_chooser_list_filters");
        lfplat::BindToolkitFunction(g.freeList, "g_slist_free");
        lfplat::BindToolkitFunction(g.addPattern, "gtk_file_filter_add_pattern");
        lfplat::BindToolkitFunction(g.filter, "gtk_file_filter_filter");
        lfplat::BindToolkitFunction(g.getFilter, "gtk_file_chooser_get_filter");
        lfplat::BindToolkitFunction(g.getCurrentName, "gtk_file_chooser_get_current_name");
        lfplat::BindToolkitFunction(g.setCurrentName, "gtk_file_chooser_set_current_name");
        lfplat::BindToolkitFunction(g.freeText, "g_free");
        lfplat::BindToolkitFunction(g.connect, "g_signal_connect_data");
        return g;
    }();
    return gtk;
}

// The dialog's filters in its order; empty when the dialog is no GTK file chooser.
std::vector<void*> Filters(const wxFileDialog& dialog)
{
    const Gtk& gtk = Functions();
    void* chooser = const_cast<wxFileDialog&>(dialog).GetHandle();
    std::vector<void*> filters;
    if (!gtk.Ok() || !chooser || !gtk.isA(chooser, gtk.chooserType()))
        return filters;
    GSList* list = gtk.listFilters(chooser);
    for (GSList* item = list; item; item = item->next)
        filters.push_back(item->data);
    gtk.freeList(list);
    return filters;
}

// The chooser's filter changed ("notify::filter"): the name follows the new row.
void OnFilterChanged(void* chooser, void* /*property*/, void* /*data*/)
{
    const Gtk& gtk = Functions();
    void* current = gtk.getFilter(chooser);
    GSList* list = gtk.listFilters(chooser);
    int index = 0;
    GSList* item = list;
    for (; item && item->data != current; item = item->next)
        ++index;
    gtk.freeList(list);
    if (!item || !current)
        return;
    char* shown = gtk.getCurrentName(chooser);
    if (!shown)
        return;
    const std::string name = shown;
    gtk.freeText(shown);
    const std::string wanted = ImageFileTypes::NameForRow(name, ImageFileTypes::GetTypeFromIndex(index, false));
    if (wanted != name)
        gtk.setCurrentName(chooser, wanted.c_str());
}

}  // namespace

bool FollowFilterWithExtension(wxFileDialog& dialog)
{
    const Gtk& gtk = Functions();
    if (!gtk.CanFollow() || Filters(dialog).empty())
        return false;
    // The handler holds no data: the connection ends with the chooser.
    using Handler = void (*)();
    gtk.connect(dialog.GetHandle(), "notify::filter", reinterpret_cast<Handler>(&OnFilterChanged), nullptr, nullptr,
                0);
    return true;
}

bool MatchFiltersInAnyCase(wxFileDialog& dialog, const std::vector<std::string>& patternLists)
{
    const std::vector<void*> filters = Filters(dialog);
    if (filters.empty() || filters.size() != patternLists.size())
        return false;
    // A filter lists a name that any of its patterns match: the patterns in any case are
    // added beside the ones the dialog was given, which it keeps for its own use (the
    // extension it gives a name when the user picks another filter).
    for (size_t i = 0; i < filters.size(); ++i)
        for (const std::string& pattern : ImageFileTypes::SplitPatterns(patternLists[i]))
            Functions().addPattern(filters[i], ImageFileTypes::AnyCasePattern(pattern).c_str());
    return true;
}

std::optional<bool> FilterLists(const wxFileDialog& dialog, int index, const std::string& name)
{
    const std::vector<void*> filters = Filters(dialog);
    if (index < 0 || static_cast<size_t>(index) >= filters.size())
        return std::nullopt;
    GtkFileFilterInfo info{};
    info.contains = kFilterDisplayName;
    info.display_name = name.c_str();
    return Functions().filter(filters[static_cast<size_t>(index)], &info) != 0;
}

#else

bool MatchFiltersInAnyCase(wxFileDialog&, const std::vector<std::string>&) { return false; }
bool FollowFilterWithExtension(wxFileDialog&) { return false; }
std::optional<bool> FilterLists(const wxFileDialog&, int, const std::string&) { return std::nullopt; }

#endif

}  // namespace pixoro
