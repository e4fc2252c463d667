#pragma once
// What the editor opens and saves, by file-name extension, and the rows of its file
// dialogs. Pure logic: the file dialog itself lives in the window layer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One row of the file dialogs' type list.
struct ImageFileTypeEntry {
    int type;  // an image type id; -1 for the "Supported files" row
    bool canOpen;
    bool canSave;
    const char* description;
    const char* patterns;  // "*.a;*.b"
    // Saved under its own name without asking (BMP, JPG, PNG); a format that changes a
    // picture on the way (TIFF is written JPEG-compressed) always asks for the name.
    bool savedInPlace = true;
};

namespace ImageFileTypes {

const std::vector<ImageFileTypeEntry>& Table();

// Position of the type among the rows that open (or save), from 0; -1 when absent.
int GetFilterIndex(int type, bool open);
// The type of the row at that position among the same rows; -1 when absent.
int GetTypeFromIndex(int position, bool open);
// The pattern list of the type's row, "" when the type has no row.
std::string GetExtFromType(int type);
// Whether the type's row can be saved without asking for a name (BMP, JPG, PNG).
bool GetTypeFlag(int type);
// Description, NUL, patterns, NUL per row, then a final NUL (a double NUL at the end).
std::string GetFilterString(bool open);
// The same rows as a toolkit wildcard: "description|patterns|...".
std::string GetWildcard(bool open);
// The pattern list of each of those rows, in the same order.
std::vector<std::string> GetFilterPatterns(bool open);
// The extension a name gets for a type's row: the first pattern without "*." ("jpg").
std::string DefaultExtension(int type);
// The patterns of a "*.a;*.b" list, one by one.
std::vector<std::string> SplitPatterns(std::string_view patterns);
// A pattern that matches the same names in any letter case: "*.jpg" -> "*.[jJ][pP][gG]".
// The file dialog of the toolkit matches patterns with case.
std::string AnyCasePattern(std::string_view pattern);

// The text after the last '.' of the file name (not of a folder), "" when none.
std::string GetFileExtension(std::string_view path);
// The image type a file is opened as, by its extension in any case; none when the
// editor does not open it.
std::optional<int> OpenTypeFromExtension(std::string_view extension);
// The same for saving: metafiles are read only.
std::optional<int> SaveTypeFromExtension(std::string_view extension);
// jpg, jpeg, png and bmp files make up a folder's stepping list.
bool IsFolderListExtension(std::string_view extension);
// The path without its extension (and the '.' before it), for proposing a new name.
std::string StripExtension(const std::string& path);
// The name Save As proposes for a file saved as type: the path as it is, its extension
// as written, when the save dialog's row for type lists it in any letter case (so that
// IMG_0001.JPG is offered as itself, and Enter asks to replace it); otherwise without
// its extension, which the dialog then gives from the row.
std::string SaveAsProposal(const std::string& path, int type);
// The name a save writes once the dialog has given path with the row of type chosen:
// a name without an extension the editor knows gets the row's ("photo" and "photo.v2"
// become "photo.jpg" and "photo.v2.jpg"); any other stays as it is.
std::string CompleteSaveName(const std::string& path, int type);
// The name the save dialog shows once the user picks the row of type: the extension
// follows the row ("IMG_0001.JPG" for PNG files becomes "IMG_0001.PNG", in the old
// extension's capitals), a name without one gets the row's, and a name the row already
// lists, or any name for the "Supported files" row, stays.
std::string NameForRow(const std::string& name, int type);
// Another name for the file at path, plainly a copy: "IMG_0003 copy.JPG" for the first,
// "IMG_0003 copy 2.JPG" for n = 2 and on; the extension keeps its letters.
std::string CopyName(const std::string& path, int n);

}  // namespace ImageFileTypes
