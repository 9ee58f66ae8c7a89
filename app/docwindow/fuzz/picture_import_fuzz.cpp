// Fuzz target: picture files and container items as a user's disk or a
// stored value gives them (untrusted). The first byte chooses a reader
// from the table; the rest is the item: GIF, JPEG, PICT and EPS files read
// by Import Picture's readers from a file of that kind, the 16-byte
// picture reference and a movie's "PATH" item. A reader that fails leaves
// nothing behind; an EPS leaves no temporary file; the header checks never
// point past the file.
// One line of the table adds a reader.
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/docwindow/container_kinds.h"
#include "app/docwindow/movie_path_items.h"
#include "app/docwindow/picture_import.h"
#include "app/files/documents.h"
#include "app/support/memory_calls.h"
#include "fuzz_machine.h"
#include "fuzz_target.h"
#include "plat/control.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"
#include "win/files.h"

const long kFuzzReplayRuns = 2000;

namespace {

void Check(bool condition, const char* what) {
    FuzzCheck(condition, "picture import", what);
}

// The bytes as a file of that name on the target's C: drive.
FileSpec WriteFile(const char* name, std::span<const uint8_t> bytes) {
    const std::string path = std::string("C:\\") + name;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    Check(h != INVALID_HANDLE_VALUE, "the file is made");
    DWORD written = 0;
    if (!bytes.empty()) ::WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(h);
    FileSpec spec{};
    MakeFileSpec(path.c_str(), &spec);
    return spec;
}

bool Empty(const PictureFileData& d) {
    return !d.pict && !d.eps && !d.gif && !d.jpeg && !d.metafile.metafile;
}

// No private preview folder is left in the temporary folder.
bool NoPreviewLeft() {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((std::string(temp) + "QXEPS*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return true;
    FindClose(h);
    return false;
}

template <const char* kName>
void ReadAsFile(std::span<const uint8_t> bytes) {
    const FileSpec spec = WriteFile(kName, bytes);
    PictureFileData d;
    if (ReadPictureFile(&spec, &d) != 0) Check(Empty(d), "a failed read leaves nothing");
    d.Dispose();
    if (ReadPictureFileAsPict(&spec, &d) != 0)
        Check(Empty(d), "a failed read leaves nothing");
    else
        Check(!d.gif && !d.jpeg, "only PICT, EPS and metafile are kept");
    d.Dispose();
    Check(NoPreviewLeft(), "no preview file is left");
}

void ReadEpsHead(std::span<const uint8_t> bytes) {
    if (bytes.size() < kEpsHeadBytes) return;
    EpsLayout layout;
    if (ParseEpsHead(bytes.first(kEpsHeadBytes), bytes.size(), &layout) != 0) return;
    Check(uint64_t(layout.previewOffset) + layout.previewLength <= bytes.size() &&
              uint64_t(layout.postScriptOffset) + layout.postScriptLength <= bytes.size(),
          "the parts lie inside the file");
}

void ReadReference(std::span<const uint8_t> bytes) {
    if (const auto r = ReadPictureReference(bytes)) {
        uint8_t back[kPictureReferenceBytes];
        WritePictureReference(*r, back);
        Check(std::memcmp(back, bytes.data(), 9) == 0, "a reference read back");
    }
}

// An older movie record's path lies inside its item and holds no NUL.
void ReadMoviePath(std::span<const uint8_t> bytes) {
    const MoviePathItem path = ReadMoviePathItem(bytes);
    if (path.kind != MoviePathKind::kOldRecord) return;
    Check(bytes.size() >= movie_path::kOldRecordLeast + path.path.size() &&
              path.path.size() == bytes[movie_path::kOldPathOffset] &&
              path.path.find('\0') == std::string::npos,
          "a movie path inside its item");
}

constexpr char kGifName[] = "fuzz.gif", kJpegName[] = "fuzz.jpg", kPictName[] = "fuzz.pct",
               kEpsName[] = "fuzz.eps";

struct ItemReader {
    const char* kind;
    void (*read)(std::span<const uint8_t>);
};
constexpr ItemReader kReaders[] = {
    {"GIF", ReadAsFile<kGifName>}, {"JPEG", ReadAsFile<kJpegName>}, {"PICT", ReadAsFile<kPictName>},
    {"EPS", ReadAsFile<kEpsName>}, {"EPS header", ReadEpsHead},     {"PTFR", ReadReference},
    {"PATH", ReadMoviePath},
};

// The filter settings: the program's own readers, and a TIF filter that
// is not installed (an EPS preview goes there and fails).
constexpr const char* kFilters[][2] = {
    {"Compuserve GIF (*.GIF)", "*GIF, GIF"},
    {"JPEG (*.JPG)", "*JPEG, JPG"},
    {"Macintosh PICT (*.PCT)", "*PICT, PCT"},
    {"Encapsulated PostScript (*.EPS)", "*EPSF, EPS, SYSTEM\\QXTIFF32"},
    {"Tag Image File Format (*.TIF)", "SYSTEM\\QXTIFF32, TIF"},
    {"Aldus/Windows Metafile (*.WMF)", "SYSTEM\\QXWMF32, WMF"},
};

void Put32(FuzzInput& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    const FuzzInput gif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1,    0, 0x80, 0,
                           0,    0xFF, 0xFF, 0xFF, 0,    0,    0, 0, 0x2C, 0, 0,    0,
                           0,    1,    0,    1,    0,    0,    2, 2, 0x44, 1, 0,    0x3B};
    FuzzInput pict(512, 0);
    for (int b : {0, 14, 0, 0, 0, 0, 0, 20, 0, 30, 0x11, 0x01, 0xFF, 0}) pict.push_back(uint8_t(b));
    FuzzInput eps(30, 0);
    const uint8_t marker[] = {0xC5, 0xD0, 0xD3, 0xC6};
    std::memcpy(eps.data(), marker, 4);
    const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\n";
    Put32(eps, 4, 30), Put32(eps, 8, uint32_t(ps.size()));
    eps.insert(eps.end(), ps.begin(), ps.end());
    Put32(eps, 20, uint32_t(eps.size())), Put32(eps, 24, 8);
    for (char c : std::string("II*\0TIFF", 8)) eps.push_back(uint8_t(c));
    const FuzzInput jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',  0,
                            1,    1,    0,    0,    1, 0,  1,   0,   0,   0xFF, 0xD9};
    const FuzzInput reference = {0, 0, 0, 0, 0, 36, 0, 72, 0x11, 0, 0, 0, 0, 0, 0, 0};
    // An older movie record: its path's length byte at 156, then the path.
    const std::string moviePath = "C:\\a\\clip.mov";
    FuzzInput movie(156, 0);
    movie.push_back(uint8_t(moviePath.size()));
    movie.insert(movie.end(), moviePath.begin(), moviePath.end());
    return {Tagged(0, gif), Tagged(1, jpeg),      Tagged(2, pict), Tagged(3, eps),
            Tagged(4, eps), Tagged(5, reference), Tagged(6, movie)};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzMemory();
    for (const auto& [key, value] : kFilters)
        ML_WriteOrleskProfileString("4.0 Picture Filters", key, value);
    ResetPictureFilters();
    if (LoadPictureFilters(true) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    kReaders[data[0] % std::size(kReaders)].read(std::span(data + 1, size - 1));
    return 0;
}
