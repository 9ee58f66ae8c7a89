// Font files through FreeType (internal to the platform layer). Every call
// is made under the drawing lock.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>
#include <string>

namespace plat::fonts {

struct FileFace {
    std::string family;
    bool bold = false, italic = false, fixedPitch = false;
};

// The family and style of a TrueType or OpenType file; nullopt when
// FreeType cannot open it or it has no usable character map.
std::optional<FileFace> DescribeFile(const std::string& linuxPath);

// The file opened once and kept (sizes are made per realised font); nullptr
// when it cannot be opened.
FT_Face OpenFace(const std::string& linuxPath);

}  // namespace plat::fonts
