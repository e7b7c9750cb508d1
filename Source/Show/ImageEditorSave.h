// Saving from the editor: the file types of Save As, the checks on a typed name, the joining of
// a folder and a name, and the save itself (which never loses the file it replaces).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TKVImage;

namespace EditorSave {

struct TFileType {
    const char* caption;
    const char* extension;
};
// The types Save As offers: only those the program writes.
constexpr int kFileTypeCount = 7;
// Index 0 "Windows Bitmap (*.bmp)" .. 6 "Tag Image File Format (*.tif)".
const TFileType& FileType(int index);
// The type proposed for a file name: the one whose extension it ends in exactly (case counts),
// else "Jpg (*.jpg)".
int DefaultFileType(const std::string& fileName);

// A folder and a name joined by exactly one "\".
std::string JoinPath(const std::string& folder, const std::string& name);
// The name with its extension (from the last "." after the last "\") replaced.
std::string ReplaceExtension(const std::string& name, const std::string& extension);

// The path Save As writes: the folder joined with the typed name, its extension that of the file
// type. Empty, with a message in `error`, when the name can not be a file name: empty or blank,
// holding a folder separator, "..", or a character no file name may hold, or on a disk a device's
// name.
std::string SaveAsPath(const std::string& folder, const std::string& typedName, int fileType, std::string& error);

// Said before "&Save" turns to Save As because the file's own type can not be written.
std::string UnwritableTypeMessage(const std::string& fileName);
// Asked before "&Save" writes a picture of several pages whose other pages can not be kept.
std::string DroppedPagesQuestion(int pageCount, int page);

// Writes the image in the format of the path's extension. A disk file is replaced only by a
// complete new file; "Can not save image." (EImageError) when the format can not be written or the
// write fails, and the file that was there stays as it was. A disk file written over keeps its
// keywords and description (the record of its item follows the new content).
void SaveImage(const TKVImage& image, const std::string& path);
// The same for bytes already encoded (TKVImage::EncodePages).
void SaveBytes(const std::vector<uint8_t>& bytes, const std::string& path);

}  // namespace EditorSave
