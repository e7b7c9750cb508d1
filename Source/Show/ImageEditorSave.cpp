/*
 * Backs the editor's saving: a table of the types Save As offers, with lookup by index and by file
 * name, and string helpers that join a folder and a name and swap an extension. SaveAsPath chains
 * these in order: it checks the typed name, puts on the type's extension, refuses device names
 * outside container paths, then joins. The message builders give the text shown before a save
 * changes course. SaveImage and SaveBytes hand the writing to TKVImage.
 */
#include "Show/ImageEditorSave.h"

#include <cstring>
#include <string>

#include "FileSys/DiskNames.h"
#include "FileSys/FileOpRules.h"
#include "Imaging/KVImage.h"

namespace EditorSave {

namespace {
// A fax type ("FaxMan Fax File (*.fmf)") was once listed here too; no writer has it, so choosing
// it could only fail, and it is not offered.
const TFileType kTypes[kFileTypeCount] = {
    {"Windows Bitmap (*.bmp)", ".bmp"},        {"DCX Files (*.dcx)", ".dcx"},
    {"CompuServe Gif (*.GIF)", ".gif"},        {"Jpeg (*.jpeg)", ".jpeg"},
    {"Jpg (*.jpg)", ".jpg"},                   {"PNG Images (*.png)", ".png"},
    {"Tag Image File Format (*.tif)", ".tif"},
};
// Index of the "Jpg (*.jpg)" entry, used as the fallback for lookups that match nothing.
constexpr int kJpg = 4;

// Compares bytes exactly, so case counts. A tail longer than the string gives false.
bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}
}  // namespace

// Any index outside 0..kFileTypeCount-1 gets the jpg entry, so the table is never read out of
// range.
const TFileType& FileType(int index) { return kTypes[index >= 0 && index < kFileTypeCount ? index : kJpg]; }

// The first entry in table order wins. ".jpeg" and ".jpg" are separate entries, and "a.JPG"
// matches nothing, so it falls back to kJpg.
int DefaultFileType(const std::string& fileName) {
    for (int i = 0; i < kFileTypeCount; ++i)
        if (EndsWith(fileName, kTypes[i].extension)) return i;
    return kJpg;
}

// Trailing separators of the folder and leading ones of the name are stripped before one is put
// back: "C:\Pics\\" and "\a.jpg" give "C:\Pics\a.jpg". An empty folder returns the name unchanged.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    std::string result = folder;
    while (!result.empty() && result.back() == '\\') result.pop_back();
    size_t start = 0;
    while (start < name.size() && name[start] == '\\') ++start;
    return result + "\\" + name.substr(start);
}

// A dot before the last backslash belongs to a folder, so the extension is appended instead:
// "a.b\c" with ".jpg" gives "a.b\c.jpg", while "photo.png" gives "photo.jpg".
std::string ReplaceExtension(const std::string& name, const std::string& extension) {
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('\\');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + extension;
    return name.substr(0, dot) + extension;
}

// The checks run in a fixed order: blank name, forbidden characters or a name of only dots and
// spaces, control characters, missing folder, then device names. The first failure returns an
// empty path, and error is cleared at the start, so on success it is empty.
std::string SaveAsPath(const std::string& folder, const std::string& typedName, int fileType, std::string& error) {
    error.clear();
    const size_t first = typedName.find_first_not_of(' ');
    if (first == std::string::npos) {
        error = "Please type a file name.";
        return {};
    }
    // find_first_not_of(". ") finding nothing means the name is only dots and spaces, such as ".."
    // or ". .".
    if (typedName.find_first_of("\\/:*?\"<>|") != std::string::npos ||
        typedName.find_first_not_of(". ") == std::string::npos) {
        error = "\"" + typedName + "\" is not a valid file name.";
        return {};
    }
    // Reading the bytes as unsigned char lets bytes of 128 and above through; only codes below 32
    // are refused.
    for (unsigned char c : typedName)
        if (c < 32) {
            error = "\"" + typedName + "\" is not a valid file name.";
            return {};
        }
    if (folder.empty()) {
        error = "Please choose a folder.";
        return {};
    }
    // The typed extension gives way to the chosen type's: "photo.png" with type 4 becomes
    // "photo.jpg", and "photo" becomes "photo.jpg".
    const std::string name = ReplaceExtension(typedName, FileType(fileType).extension);
    // On a disk a device's name ("con.jpg") is no file; a stealth drive keeps any name as given.
    if (!fileops::IsContainerPath(folder)) {
        error = DiskNameRefusal(name);
        if (!error.empty()) return {};
    }
    return JoinPath(folder, name);
}

// The text after the last dot is upper-cased byte by byte for the message: "a.tif" gives "a TIF
// file". A name with no dot gives the generic wording.
std::string UnwritableTypeMessage(const std::string& fileName) {
    const size_t dot = fileName.find_last_of('.');
    std::string type = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    for (char& c : type)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    const std::string what = type.empty() ? "a file of its own type" : "a " + type + " file";
    return "This picture can not be saved as " + what + ".\r\rPlease choose another type to save it as.";
}

// page is zero-based and shown from 1: with 3 pages and page 0 the text reads "keeps only page 1".
std::string DroppedPagesQuestion(int pageCount, int page) {
    return "This picture has " + std::to_string(pageCount) + " pages; saving keeps only page " + std::to_string(page + 1) +
           ".\r\rSave it anyway?";
}

void SaveImage(const TKVImage& image, const std::string& path) { image.SaveToFile(path); }

void SaveBytes(const std::vector<uint8_t>& bytes, const std::string& path) { TKVImage::WriteFile(path, bytes); }

}  // namespace EditorSave
