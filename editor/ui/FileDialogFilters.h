#pragma once
// The toolkit's file dialog matches a filter's patterns with case, so that "*.jpg" hides
// a camera's IMG_0001.JPG. These helpers give each filter of a dialog patterns that
// match in any letter case, and ask the dialog's own filters what they list.

#include <optional>
#include <string>
#include <vector>

class wxFileDialog;

namespace pixoro {

// patternLists: the "*.a;*.b" list of each of the dialog's filters, in the dialog's
// order. False when the dialog's filters could not be reached (another toolkit) or do
// not match the lists in number.
bool MatchFiltersInAnyCase(wxFileDialog& dialog, const std::vector<std::string>& patternLists);

// Whether the dialog's filter at index lists a file of that name, as the toolkit's
// dialog decides; nothing when the filter cannot be reached.
std::optional<bool> FilterLists(const wxFileDialog& dialog, int index, const std::string& name);

// A save dialog whose filters are the save rows: when the user picks another filter, the
// proposed name's extension becomes that row's, so that the name shown is the file the
// chosen type writes. False when the dialog's filters could not be reached.
bool FollowFilterWithExtension(wxFileDialog& dialog);

}  // namespace pixoro
