#include "App/FileTypes.h"

#include "Platform/Barrier.h"

std::array<TFileTypeInfo, kFileTypeCount> FileTypeTable = {{
    {":::", "Non Image", 999, 0, {}},
    {"VKD", "Stealth", 100, 0, {}},
    {"BMP", "Windows BMP", 116, 0, {}},
    {"DIB", "Windows DIB", 105, 0, {}},
    {"RLE", "Windows RLE", 113, 0, {}},
    {"PCX", "PCX", 111, 0, {}},
    {"DCX", "MultiPage PCX", 104, 0, {}},
    {"TIF", "TIFF", 115, 0, {}},
    {"TIFF", "TIFF", 115, 0, {}},
    {"GIF", "GIF", 107, 0, {}},
    {"FPX", "FlashPix", 106, 0, {}},
    {"TGA", "Targa", 114, 0, {}},
    {"IMG", "IMG", 108, 0, {}},
    {"JPG", "JPEG", 109, 0, {}},
    {"JPE", "JPEG", 109, 0, {}},
    {"JPEG", "JPEG", 109, 0, {}},
    {"JIF", "JPEG", 109, 0, {}},
    {"JFIF", "JPEG", 109, 0, {}},
    {"WPG", "WPG", 103, 0, {}},
    {"PCD", "PhotoCD", 110, 0, {}},
    {"PNG", "PNG", 112, 0, {}},
}};

std::string FileTypeClassName(int row) {
    if (row < kFirstImageFileType || row >= kFileTypeCount) return {};
    return std::string("Glimmora ") + FileTypeTable[row].description + " Image";
}

BOOL CALLBACK CountIconResource(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
    return Guarded(FALSE, [&]() -> BOOL {
        int& count = *reinterpret_cast<int*>(param);
        if (IS_INTRESOURCE(name)) {
            const int id = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
            for (TFileTypeInfo& row : FileTypeTable)
                if (row.iconResource == id) row.iconIndex = count;
        }
        ++count;
        return TRUE;
    });
}

void BuildFileTypeClassNames(HMODULE module) {
    for (int row = 0; row < kFileTypeCount; ++row) {
        FileTypeTable[row].className = FileTypeClassName(row);
        FileTypeTable[row].iconIndex = 0;
    }
    if (!module) module = GetModuleHandleW(nullptr);
    int count = 0;
    // A module without group icons makes the enumeration fail; every row then keeps index 0.
    EnumResourceNamesW(module, RT_GROUP_ICON, CountIconResource, reinterpret_cast<LONG_PTR>(&count));
}

namespace {
// The table is complete as soon as the program is loaded.
[[maybe_unused]] const bool gFileTypesBuilt = (BuildFileTypeClassNames(), true);
}  // namespace
