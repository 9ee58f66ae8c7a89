// The face table: built-in faces, the fonts folder and WIN.INI's substitutes.
#include "fonts/face_table.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "fonts/freetype_files.h"
#include "kernel/paths.h"
#include "win/profile.h"

namespace plat::fonts {
namespace {

// Builds the list of faces a device offers and picks one of them for a requested name. The
// built-in table is resolved to file paths on first use, while the fonts folder is listed again on
// each FacesFor call and its new files opened; both results live in one process-wide State.
// ChooseFace makes sure the substitutes exist, then searches the FacesFor list by name, through
// the substitutes, and last by pitch and family. The pointers handed out lead into State's vectors
// or the Device, so they hold only until those change. No function here takes a lock.
struct BuiltIn {
    const char* name;
    FaceKind kind;
    BYTE charset;
    BYTE pitchAndFamily;
    std::array<const char*, 4> files;
    std::vector<int> points;
    const char* printerFace;
};

// The order is that of Style, because BuiltInFaces copies these by index and the style value later
// selects the file.
constexpr std::array<const char*, 4> kSans = {
    "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
    "LiberationSans-BoldItalic.ttf"};
constexpr std::array<const char*, 4> kSerif = {
    "LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
    "LiberationSerif-BoldItalic.ttf"};
constexpr std::array<const char*, 4> kMono = {
    "LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
    "LiberationMono-BoldItalic.ttf"};
// The empty names mark styles without a file; FindFile turns them into empty paths.
constexpr std::array<const char*, 4> kSymbol = {"StandardSymbolsPS.otf", "", "", ""};
// The system font is a bold proportional face in one size.
constexpr std::array<const char*, 4> kSystem = {
    "LiberationSans-Bold.ttf", "LiberationSans-Bold.ttf", "LiberationSans-BoldItalic.ttf",
    "LiberationSans-BoldItalic.ttf"};

// The row order is the enumeration order. A raster row needs at least one size, since enumeration
// takes points.front(), and a printerFace that names a TrueType row, since printers are not
// offered the raster face itself.
const std::vector<BuiltIn>& BuiltIns() {
    static const std::vector<BuiltIn> table = {
        {"Arial", FaceKind::TrueType, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, kSans, {}, ""},
        {"Times New Roman",
         FaceKind::TrueType,
         ANSI_CHARSET,
         VARIABLE_PITCH | FF_ROMAN,
         kSerif,
         {},
         ""},
        {"Courier New", FaceKind::TrueType, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, kMono, {}, ""},
        {"Symbol",
         FaceKind::TrueType,
         SYMBOL_CHARSET,
         VARIABLE_PITCH | FF_DECORATIVE,
         kSymbol,
         {},
         ""},
        {"System",
         FaceKind::Raster,
         ANSI_CHARSET,
         VARIABLE_PITCH | FF_SWISS,
         kSystem,
         {10},
         "Arial"},
        {"MS Sans Serif",
         FaceKind::Raster,
         ANSI_CHARSET,
         VARIABLE_PITCH | FF_SWISS,
         kSans,
         {8, 10, 12, 14, 18, 24},
         "Arial"},
        {"MS Serif",
         FaceKind::Raster,
         ANSI_CHARSET,
         VARIABLE_PITCH | FF_ROMAN,
         kSerif,
         {6, 7, 8, 10, 12, 14, 18, 24},
         "Times New Roman"},
        {"Courier",
         FaceKind::Raster,
         ANSI_CHARSET,
         FIXED_PITCH | FF_MODERN,
         kMono,
         {10, 12, 15},
         "Courier New"},
        {"Small Fonts",
         FaceKind::Raster,
         ANSI_CHARSET,
         VARIABLE_PITCH | FF_SWISS,
         kSans,
         {2, 3, 4, 5, 6, 7},
         "Arial"},
    };
    return table;
}

// Substitutes written to WIN.INI when it has none. The picture face has no
// file of its own here: its characters are symbols, so it takes the symbol
// face rather than the letters a text face would show.
constexpr std::pair<const char*, const char*> kDefaultSubstitutes[] = {
    {"Helv", "MS Sans Serif"},    {"Tms Rmn", "MS Serif"},           {"Helvetica", "Arial"},
    {"Times", "Times New Roman"}, {"MS Shell Dlg", "MS Sans Serif"}, {"Wingdings", "Symbol"},
};

struct State {
    std::vector<std::string> folders = {"/usr/share/fonts/truetype/liberation2",
                                        "/usr/share/fonts/truetype/liberation",
                                        "/usr/share/fonts/opentype/urw-base35", "/usr/share/fonts"};
    // Without a value the table has not been resolved yet; SetFontFolders returns it to that
    // state.
    std::optional<std::vector<Face>> builtIn;
    // The fonts folder: files seen (usable or not) and the faces they gave.
    std::set<std::string> seen;
    std::vector<Face> added;
    bool substitutesChecked = false;
};

// A function-local static is built on the first call, so use during another file's static
// initialisation is still in order.
State& TheState() {
    static State s;
    return s;
}

// Looks directly in every folder first and walks subfolders only when that fails, so a file in one
// of the first folders is found without searching the whole of /usr/share/fonts. An empty result
// means no file.
std::string FindFile(const std::string& file) {
    if (file.empty()) return {};
    // With an error code the filesystem calls report a missing or unreadable folder here instead
    // of throwing; the walk of that folder ends and the next one is tried.
    std::error_code ec;
    for (const std::string& folder : TheState().folders) {
        const std::filesystem::path direct = std::filesystem::path(folder) / file;
        if (std::filesystem::exists(direct, ec)) return direct.string();
    }
    for (const std::string& folder : TheState().folders) {
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename() == file) return it->path().string();
        }
    }
    return {};
}

// Resolves the table once and keeps it until SetFontFolders drops it. A face whose files are not
// found stays in the list with empty paths.
const std::vector<Face>& BuiltInFaces() {
    State& s = TheState();
    if (!s.builtIn) {
        s.builtIn.emplace();
        for (const BuiltIn& b : BuiltIns()) {
            Face f;
            f.name = b.name;
            f.kind = b.kind;
            f.charset = b.charset;
            f.pitchAndFamily = b.pitchAndFamily;
            for (size_t i = 0; i < 4; ++i) f.files[i] = FindFile(b.files[i]);
            f.points = b.points;
            f.printerFace = b.printerFace;
            f.symbolEncoding = b.charset == SYMBOL_CHARSET;
            s.builtIn->push_back(std::move(f));
        }
    }
    return *s.builtIn;
}

// Scans C:\WINDOWS\FONTS for files not seen before; a file FreeType cannot
// open, or without a usable character map, is remembered and left out.
const std::vector<Face>& AddedFaces() {
    State& s = TheState();
    std::string folder;
    // When the folder has no host path, the faces of earlier scans are returned as they are.
    if (ToHostPath("C:\\WINDOWS\\FONTS", folder) != ERROR_SUCCESS) return s.added;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // A directory lists its files in no set order. Sorting makes the outcome repeatable where two
    // files claim the same family and style, because the first one wins.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        // The path is recorded before the file is opened, so an unusable one is tried once. A file
        // replaced under the same name is not read again until ResetFaces.
        if (!s.seen.insert(path.string()).second) continue;
        const std::optional<FileFace> info = DescribeFile(path.string());
        if (!info) continue;
        // Looked up afresh for each file, since push_back may move the vector's elements and leave
        // an older pointer dangling.
        Face* face = nullptr;
        for (Face& f : s.added)
            if (strcasecmp(f.name.c_str(), info->family.c_str()) == 0) face = &f;
        if (!face) {
            Face f;
            // Leaves room for the terminating zero in a LOGFONT's lfFaceName.
            f.name = info->family.substr(0, LF_FACESIZE - 1);
            f.pitchAndFamily =
                info->fixedPitch ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_DONTCARE;
            s.added.push_back(std::move(f));
            face = &s.added.back();
        }
        // The two bits add up to the Style index: bold 1 and italic 2 give kBoldItalic, 3.
        const int style = (info->bold ? kBold : 0) | (info->italic ? kItalic : 0);
        if (face->files[style].empty()) face->files[style] = path.string();
    }
    // A family given only in some style is realised from the file it has.
    for (Face& f : s.added)
        if (f.files[kRegular].empty())
            for (const std::string& file : f.files)
                if (!file.empty()) f.files[kRegular] = file;
    // Sorting waits until all files are in, because it moves the faces that the loop above points
    // to.
    std::sort(s.added.begin(), s.added.end(), [](const Face& a, const Face& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    return s.added;
}

// WIN.INI gets the default substitutes when its section is missing.
void EnsureSubstitutes() {
    State& s = TheState();
    if (s.substitutesChecked) return;
    // Set before the profile is read, so the check runs once until ResetFaces clears the flag.
    s.substitutesChecked = true;
    char buffer[16];
    // A null key asks for the names of all keys in the section. Only whether there are any
    // matters, so a short buffer that cuts the list is enough.
    if (GetProfileStringA("FontSubstitutes", nullptr, "", buffer, sizeof buffer) > 0) return;
    for (const auto& [from, to] : kDefaultSubstitutes)
        WriteProfileStringA("FontSubstitutes", from, to);
}

// The first match wins, so the order of the list decides between equal names. Lengths are compared
// first: a string_view need not end in a zero, and "Courier" must not match "Courier New". Gives
// null when nothing matches.
const Face* ByName(const std::vector<const Face*>& faces, std::string_view name) {
    for (const Face* f : faces)
        if (f->name.size() == name.size() &&
            strncasecmp(f->name.data(), name.data(), name.size()) == 0)
            return f;
    return nullptr;
}

}  // namespace

// Builds a new list on each call. The device's own faces are added by address, so the Device must
// outlive the result.
std::vector<const Face*> FacesFor(const Device& device) {
    std::vector<const Face*> out;
    for (const Face& f : BuiltInFaces())
        if (!(device.printer && f.kind == FaceKind::Raster)) out.push_back(&f);
    for (const Face& f : device.deviceFaces) out.push_back(&f);
    // Checked against the list built so far: a folder face named like a built-in or device face is
    // left out, and the earlier one keeps the name.
    for (const Face& f : AddedFaces())
        if (!ByName(out, f.name)) out.push_back(&f);
    return out;
}

const Face& ChooseFace(const Device& device, std::string_view name, BYTE pitchAndFamily) {
    EnsureSubstitutes();
    const std::vector<const Face*> faces = FacesFor(device);
    if (!name.empty()) {
        std::string wanted(name);
        // Two rounds allow one substitution. "Helv" is not found in the first, becomes "MS Sans
        // Serif" by the default substitutes and is found in the second. On a printer that raster
        // face is missing from the list, so the second round gives its printerFace, "Arial".
        for (int hop = 0; hop < 2; ++hop) {
            if (const Face* f = ByName(faces, wanted)) return *f;
            // A raster face on a printer is its TrueType counterpart.
            for (const Face& f : BuiltInFaces())
                if (device.printer && strcasecmp(f.name.c_str(), wanted.c_str()) == 0 &&
                    !f.printerFace.empty())
                    if (const Face* tt = ByName(faces, f.printerFace)) return *tt;
            char to[LF_FACESIZE + 1] = "";
            if (GetProfileStringA("FontSubstitutes", wanted.c_str(), "", to, sizeof to) == 0) break;
            wanted = to;
        }
    }
    // The high four bits hold the family, the low two the pitch. Roman is tested first, so a
    // fixed-pitch roman request gives "Times New Roman", not "Courier New".
    const BYTE family = pitchAndFamily & 0xF0;
    const char* fallback = family == FF_ROMAN ? "Times New Roman"
                           : family == FF_MODERN || (pitchAndFamily & 3) == FIXED_PITCH
                               ? "Courier New"
                               : "Arial";
    // The three fallback names are TrueType rows of the built-in table, which FacesFor keeps for
    // printers too.
    if (const Face* f = ByName(faces, fallback)) return *f;
    return *faces.front();
}

void SetFontFolders(std::vector<std::string> folders) {
    State& s = TheState();
    s.folders = std::move(folders);
    // The paths were found in the old folders, so the next use resolves them again. This destroys
    // the built-in Face objects, and pointers to them from earlier calls with them.
    s.builtIn.reset();
}

const std::vector<std::string>& FontFolders() {
    return TheState().folders;
}

// seen and added must be cleared together: with seen kept, the next scan would skip the files
// whose faces were just dropped. The folders and the resolved built-in faces stay.
void ResetFaces() {
    State& s = TheState();
    s.seen.clear();
    s.added.clear();
    s.substitutesChecked = false;
}

}  // namespace plat::fonts
