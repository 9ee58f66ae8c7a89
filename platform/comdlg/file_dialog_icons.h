// The file dialogs' small pictures (16 x 16 pixels), drawn with GDI: a
// folder, a file, a drive and the Up One Level arrow on a folder.
#pragma once

#include "win/gdi.h"

namespace plat::comdlg {

enum class Picture { Folder, File, Drive, UpFolder };

constexpr int kPictureSize = 16;  // pixels, square

// Draws the picture with its top-left corner at (x, y).
void DrawPicture(HDC dc, int x, int y, Picture picture);

}  // namespace plat::comdlg
