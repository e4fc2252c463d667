/*
 * Maps image types to the rows of the editor's file dialogs and derives file names from
 * extensions. One static table of rows holds each row's type id, open and save flags, description
 * and pattern list. Rows(open) filters that table while keeping table order, so the positions used
 * by GetFilterIndex, GetTypeFromIndex, GetWildcard, GetFilterString and GetFilterPatterns all
 * refer to the same sequence. The naming helpers build on GetFileExtension, DefaultExtension and
 * OpenTypeFromExtension to decide whether a name keeps, replaces or gains an extension.
 */
#include "editor/model/ImageFileTypes.h"

#include "image/CLfImage.h"
#include "image/LfCodecTable.h"

#include <algorithm>
#include <cctype>

namespace ImageFileTypes {

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The cast to unsigned char keeps bytes above 127, such as UTF-8 bytes, out of the negative
    // range that std::tolower must not receive.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// The rows that open, or save, in table order.
std::vector<const ImageFileTypeEntry*> Rows(bool open)
{
    std::vector<const ImageFileTypeEntry*> rows;
    for (const ImageFileTypeEntry& e : Table())
        if (open ? e.canOpen : e.canSave)
            rows.push_back(&e);
    return rows;
}

// Returns the first row with that type, so type -1 finds the "Supported files" row; an unknown
// type gives nullptr.
const ImageFileTypeEntry* Row(int type)
{
    for (const ImageFileTypeEntry& e : Table())
        if (e.type == type)
            return &e;
    return nullptr;
}

}  // namespace

const std::vector<ImageFileTypeEntry>& Table()
{
    // Built once on first call; the pointers handed out by Rows and Row point into this vector.
    // The open rows are positions 0 to 3 (-1, BMP, JPG, PNG); the save rows are those plus TIF at
    // position 4.
    static const std::vector<ImageFileTypeEntry> table{
        {-1, true, true, "Supported files", "*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff"},
        {lfimg::kTypeBMP, true, true, "BMP files", "*.bmp"},
        {lfimg::kTypeJPG, true, true, "JPG files", "*.jpg;*.jpeg"},
        {lfimg::kTypePNG, true, true, "PNG files", "*.png"},
        // Saving only: the TIFF writer compresses with JPEG, which the user is told
        // before choosing it.
        {lfimg::kTypeTIF, false, true, "TIFF files (JPEG-compressed, lossy)", "*.tif;*.tiff", false},
    };
    return table;
}

int GetFilterIndex(int type, bool open)
{
    // For example, kTypeTIF gives -1 when open is true, because its row cannot open, and 4 when
    // open is false.
    const auto rows = Rows(open);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->type == type)
            return static_cast<int>(i);
    return -1;
}

int GetTypeFromIndex(int position, bool open)
{
    const auto rows = Rows(open);
    if (position < 0 || static_cast<size_t>(position) >= rows.size())
        return -1;
    return rows[static_cast<size_t>(position)]->type;
}

std::string GetExtFromType(int type)
{
    const ImageFileTypeEntry* row = Row(type);
    return row ? row->patterns : "";
}

bool GetTypeFlag(int type)
{
    const ImageFileTypeEntry* row = Row(type);
    // TIF is false through its explicit savedInPlace, and a type without a row is false.
    return row && row->canSave && row->savedInPlace;
}

std::string GetFilterString(bool open)
{
    std::string filter;
    for (const ImageFileTypeEntry* row : Rows(open)) {
        filter += row->description;
        // Appending the char adds a real NUL byte to the string; appending a "\0" literal would
        // add nothing.
        filter += '\0';
        filter += row->patterns;
        filter += '\0';
    }
    filter += '\0';
    return filter;
}

std::string GetWildcard(bool open)
{
    std::string wildcard;
    for (const ImageFileTypeEntry* row : Rows(open)) {
        // The separator goes only between rows, so the result has no leading or trailing '|'.
        if (!wildcard.empty())
            wildcard += '|';
        // The std::string wrap makes + concatenate text; adding a char to the bare const char*
        // would do pointer arithmetic instead.
        wildcard += std::string(row->description) + '|' + row->patterns;
    }
    return wildcard;
}

std::vector<std::string> GetFilterPatterns(bool open)
{
    std::vector<std::string> patterns;
    for (const ImageFileTypeEntry* row : Rows(open))
        patterns.emplace_back(row->patterns);
    return patterns;
}

std::string DefaultExtension(int type)
{
    std::string patterns = GetExtFromType(type);
    // Fewer than 3 characters cannot hold "*." plus a letter; this also covers the "" returned for
    // an unknown type.
    if (patterns.size() < 3)
        return "";
    const size_t end = patterns.find(';');
    // This assumes the list starts with "*.". "*.jpg;*.jpeg" has its ';' at 5, so substr(2, 3)
    // gives "jpg"; "*.png" has no ';' and gives "png".
    return patterns.substr(2, end == std::string::npos ? std::string::npos : end - 2);
}

std::vector<std::string> SplitPatterns(std::string_view patterns)
{
    std::vector<std::string> list;
    while (!patterns.empty()) {
        const size_t end = patterns.find(';');
        // An empty item from ";;" or a leading ';' is skipped: "*.a;;*.b" gives {"*.a", "*.b"}.
        // After a trailing ';' the view is empty and the loop ends.
        if (end != 0)
            list.emplace_back(patterns.substr(0, end));
        if (end == std::string_view::npos)
            break;
        patterns.remove_prefix(end + 1);
    }
    return list;
}

std::string AnyCasePattern(std::string_view pattern)
{
    // A pattern with brackets of its own already chooses its characters.
    if (pattern.find('[') != std::string_view::npos)
        return std::string(pattern);
    std::string out;
    for (const char c : pattern) {
        // Only ASCII letters are bracketed; digits, '*', '.' and UTF-8 bytes are copied unchanged.
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower >= 'a' && lower <= 'z') {
            out += '[';
            out += lower;
            out += static_cast<char>(lower - 'a' + 'A');
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

std::string GetFileExtension(std::string_view path)
{
    // Only '/' counts as a folder separator. "a.b/c" gives "", ".hidden" gives "hidden", and
    // "photo." gives "".
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "";
    return std::string(path.substr(dot + 1));
}

std::optional<int> OpenTypeFromExtension(std::string_view extension)
{
    if (extension.empty())
        return std::nullopt;
    // The metafiles are opened by type even before a codec reads them: the trial of
    // every format then decides.
    const std::string lower = Lower(extension);
    // A zero result from the codec table means no type.
    if (lower == "wmf" || lower == "emf")
        return lfimg::kTypeWMF;
    if (const uint32_t type = lfimg::ImageTypeFromExtension(lower, lfimg::kTypeWMF))
        return static_cast<int>(type);
    return std::nullopt;
}

std::optional<int> SaveTypeFromExtension(std::string_view extension)
{
    const auto type = OpenTypeFromExtension(extension);
    // Metafiles open but are never saved, so "emf" and "wmf" give no save type.
    if (!type || *type == lfimg::kTypeWMF)
        return std::nullopt;
    return type;
}

bool IsFolderListExtension(std::string_view extension)
{
    const std::string lower = Lower(extension);
    return lower == "jpg" || lower == "jpeg" || lower == "png" || lower == "bmp";
}

std::string StripExtension(const std::string& path)
{
    const std::string extension = GetFileExtension(path);
    if (extension.empty())
        return path;
    // The extra 1 removes the dot: "a/b.jpg" becomes "a/b".
    return path.substr(0, path.size() - extension.size() - 1);
}

std::string SaveAsProposal(const std::string& path, int type)
{
    const std::string extension = GetFileExtension(path);
    if (extension.empty())
        return path;
    // ".jpg" alone is no name of a file to keep (an untitled picture's).
    const size_t slash = path.rfind('/');
    // This is true when the leaf is only a dot and the extension: "dir/.jpg" has a leaf of 4
    // characters and an extension of 3, and becomes "dir/".
    if (path.size() - (slash == std::string::npos ? 0 : slash + 1) == extension.size() + 1)
        return StripExtension(path);
    // The row the dialog opens with: the type's own, or the first.
    const std::vector<std::string> rows = GetFilterPatterns(false);
    // An absent type clamps to position 0. For "IMG_0001.JPG" with JPG, row 2 lists "*.jpg", so
    // the path stays; with PNG it becomes "IMG_0001".
    const int index = std::max(0, GetFilterIndex(type, false));
    if (static_cast<size_t>(index) < rows.size())
        for (const std::string& pattern : SplitPatterns(rows[static_cast<size_t>(index)]))
            if (Lower(pattern) == "*." + Lower(extension))
                return path;
    return StripExtension(path);
}

namespace {

// Whether the row of type lists the extension, in any letter case.
bool RowListsExtension(int type, std::string_view extension)
{
    for (const std::string& pattern : SplitPatterns(GetExtFromType(type)))
        if (Lower(pattern) == "*." + Lower(extension))
            return true;
    return false;
}

bool AllCapitals(std::string_view text)
{
    // True only with at least one capital and no lower-case letter, so digits may mix in: "" and
    // "Jpg" give false, and "JPG" gives true.
    bool letters = false;
    for (const char c : text) {
        if (c >= 'a' && c <= 'z')
            return false;
        letters = letters || (c >= 'A' && c <= 'Z');
    }
    return letters;
}

}  // namespace

std::string CompleteSaveName(const std::string& path, int type)
{
    // Any extension the editor opens stays, even one of another type: "photo.png" saved as JPG
    // stays "photo.png".
    if (OpenTypeFromExtension(GetFileExtension(path)))
        return path;
    const std::string extension = DefaultExtension(type);
    return extension.empty() ? path : path + "." + extension;
}

std::string NameForRow(const std::string& name, int type)
{
    const size_t slash = name.rfind('/');
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string wanted = DefaultExtension(type);
    // A negative type is the "Supported files" row; an empty wanted means the type has no row.
    if (leaf.empty() || type < 0 || wanted.empty())
        return name;
    const std::string extension = GetFileExtension(name);
    if (!extension.empty() && RowListsExtension(type, extension))
        return name;
    // Only a capitalised old extension turns the new one to capitals; "photo.v2" for PNG has a
    // lower-case 'v' and becomes "photo.v2.png".
    if (AllCapitals(extension))
        std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::toupper(c); });
    // A known extension is replaced; any other is part of the name.
    const std::string stem = OpenTypeFromExtension(extension) ? StripExtension(name) : name;
    return stem + "." + wanted;
}

std::string CopyName(const std::string& path, int n)
{
    const std::string extension = GetFileExtension(path);
    std::string name = StripExtension(path) + " copy";
    // Any n of 1 or less, 0 and negatives included, gives the plain " copy" form: "a/IMG.JPG" with
    // n = 3 gives "a/IMG copy 3.JPG".
    if (n > 1) {
        name += ' ';
        name += std::to_string(n);
    }
    return extension.empty() ? name : name + "." + extension;
}

}  // namespace ImageFileTypes
