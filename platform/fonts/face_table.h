// The faces fonts are realised from (internal to the platform layer): the
// built-in Windows names mapped to files of the system's font folders, the
// files placed in C:\WINDOWS\FONTS, and the substitutes of WIN.INI.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "win/gdi.h"

namespace plat::fonts {

enum class FaceKind { TrueType, Raster, Device };

// Style files: regular, bold, italic, bold italic (Linux paths; empty when
// the face has none, and the style is then made from the regular file).
enum Style { kRegular = 0, kBold = 1, kItalic = 2, kBoldItalic = 3 };

struct Face {
    std::string name;  // the Windows face name
    FaceKind kind = FaceKind::TrueType;
    BYTE charset = ANSI_CHARSET;
    BYTE pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::array<std::string, 4> files;
    std::vector<int> points;      // raster faces: the sizes offered
    std::string printerFace;      // raster faces: the TrueType face on printers
    bool symbolEncoding = false;  // codes 0x20-0xFF through the face's own encoding
};

// What a device offers: its resolution, whether it is a printer, and a
// printer's device-only faces (set by the printer layer).
struct Device {
    int dpiX = 96, dpiY = 96;
    bool printer = false;
    bool information = false;  // an information context: measures, draws nothing
    std::vector<Face> deviceFaces;
};

// Gives a DC another device (the printer layer, and tests); nullptr: the
// screen. FALSE when the handle is no DC.
BOOL SetDeviceOf(HDC hdc, std::shared_ptr<const Device> device);

// Every face a device offers, in enumeration order: the table's faces
// (without the raster ones on printers), the device's own faces, then the
// fonts folder's faces by name.
std::vector<const Face*> FacesFor(const Device& device);

// The face a logical font's name and pitch-and-family come to on a device:
// by name, through WIN.INI [FontSubstitutes], else by pitch and family.
const Face& ChooseFace(const Device& device, std::string_view name, BYTE pitchAndFamily);

// The folders the built-in faces' files are looked for in (Linux paths,
// searched in order, with their subfolders).
void SetFontFolders(std::vector<std::string> folders);
const std::vector<std::string>& FontFolders();

// Forgets the fonts folder's scan and the substitutes (a fresh machine).
void ResetFaces();

}  // namespace plat::fonts
