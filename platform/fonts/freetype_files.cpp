// FreeType's library and the faces opened from files, kept for the process.
#include "fonts/freetype_files.h"

#include <map>

namespace plat::fonts {
namespace {

// Initialised once, on the first call; a failure is kept as nullptr and not retried, so OpenFace
// then returns nullptr for every path.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

// Also leaves the face, which OpenFace shares between callers, switched to the map found: Unicode
// first, the symbol map only without it.
bool UsableCharmap(FT_Face face) {
    return FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0 ||
           FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;
}

}  // namespace

FT_Face OpenFace(const std::string& linuxPath) {
    static std::map<std::string, FT_Face> faces;
    auto it = faces.find(linuxPath);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    // Index 0 takes just the first face of a collection file.
    if (!Library() || FT_New_Face(Library(), linuxPath.c_str(), 0, &face) != 0) face = nullptr;
    if (face && !FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        face = nullptr;
    }
    // Failures are stored as nullptr too, so a path that failed once is not tried again, even if
    // the file appears later.
    faces.emplace(linuxPath, face);
    return face;
}

std::optional<FileFace> DescribeFile(const std::string& linuxPath) {
    FT_Face face = OpenFace(linuxPath);
    if (!face || !face->family_name || !UsableCharmap(face)) return std::nullopt;
    FileFace out;
    out.family = face->family_name;
    out.bold = face->style_flags & FT_STYLE_FLAG_BOLD;
    out.italic = face->style_flags & FT_STYLE_FLAG_ITALIC;
    out.fixedPitch = FT_IS_FIXED_WIDTH(face);
    return out;
}

}  // namespace plat::fonts
