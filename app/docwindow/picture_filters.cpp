// The picture import filters: the list from the settings, the filter of a
// file, and the outside filter libraries.
#include "app/docwindow/picture_filters.h"

#include <algorithm>
#include <cstring>

#include "app/files/settings_template.h"
#include "app/support/settings_calls.h"
#include "app/support/toolbox_context.h"
#include "toolbox/intl_text.h"
#include "win/windows.h"

namespace {

// Keeps the list of picture import filters and runs one of them on a file. LoadPictureFilters
// reads a settings section into the shared state and builds the dialog's type list from it.
// FindPictureFilter turns a file name and the chosen description into a library and its extra
// text, and RunGraphicFilter loads that library, calls it and answers a metafile. The list has to
// be loaded before a search can find a filter. FilterLibraryPath confines the library to one
// folder beside the program.
constexpr char kSection[] = "4.0 Picture Filters";
constexpr char kPreferences[] = "4.0 Preferences";
constexpr std::string_view kFiltersFolder = "SYSTEM";
constexpr std::string_view kLibraryExtension = ".flt";
constexpr std::string_view kNoExtension = "Invalid.INI";
constexpr int32_t kValueRoom = 256;

std::string_view Trim(std::string_view s) {
    constexpr std::string_view blanks = " \t";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool SameText(std::string_view a, std::string_view b) {
    // The casts matter: tolower is undefined for a negative char, which a letter beyond ASCII can
    // be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
           });
}

std::string ValueOf(const std::string& key) {
    char value[kValueRoom] = "";
    GetPrefCString(kSection, key.c_str(), "", value, sizeof value);
    return value;
}

// The value's fields split at ",": library, extension, extra.
struct FilterValue {
    // These are views into the text given to Split, so that text must outlive them. Callers keep
    // it in a local string for this reason.
    std::string_view library, extension, extra;
    bool hasExtension = false;
};
// "SYSTEM\abc, tif, x,y" gives the library "SYSTEM\abc", the extension "tif" and the extra text
// "x,y", since only the first two commas divide.
FilterValue Split(std::string_view value) {
    FilterValue v;
    const size_t first = value.find(',');
    v.library = Trim(value.substr(0, first));
    if (first == std::string_view::npos) return v;
    // Tells "abc," from "abc": the first has an extension, though an empty one, and the second has
    // none.
    v.hasExtension = true;
    const std::string_view rest = value.substr(first + 1);
    const size_t second = rest.find(',');
    v.extension = Trim(rest.substr(0, second));
    if (second != std::string_view::npos) v.extra = Trim(rest.substr(second + 1));
    return v;
}

// The dialog takes pairs of description and pattern, each ended by a zero, with one more zero
// after the last pair.
void BuildDialogTypes(PictureFilterState& s) {
    s.dialogTypes.clear();
    for (const PictureFilterEntry& e : s.entries) {
        s.dialogTypes += e.description;
        s.dialogTypes += '\0';
        s.dialogTypes += e.pattern;
        s.dialogTypes += '\0';
    }
    s.dialogTypes += '\0';
}

}  // namespace

PictureFilterState& PictureFilters() {
    static PictureFilterState state;
    return state;
}

// Also clears the loaded flag, so the next file dialog reads the settings again.
void ResetPictureFilters() {
    PictureFilters() = PictureFilterState{};
    PictureFilters().currentDescription = kAllAvailableFilters;
}

int16_t LoadPictureFilters(bool report) {
    PictureFilterState& s = PictureFilters();
    std::string keys(kSeedBufferSize, '\0');
    // On failure the state stays as it was and is not marked loaded. The caller decides whether
    // that counts as error 712 or passes as 0.
    if (!SeedSettingsFromTemplate(kSection, keys.data())) return report ? 712 : 0;
    // The first entry stands for all filters. Its pattern grows with each extension found, for
    // example to "*.tif;*.pcx".
    std::vector<PictureFilterEntry> entries{{std::string(kAllAvailableFilters), ""}};
    // The keys lie one after another, each ended by a zero, and an empty key ends the list.
    for (const char* key = keys.data(); *key; key += std::strlen(key) + 1) {
        const std::string name(key);
        const std::string value = ValueOf(name);
        const FilterValue v = Split(value);
        PictureFilterEntry e{
            name, v.hasExtension ? "*." + std::string(v.extension) : std::string(kNoExtension)};
        if (v.hasExtension) {
            if (!entries[0].pattern.empty()) entries[0].pattern += ';';
            entries[0].pattern += e.pattern;
        }
        entries.push_back(std::move(e));
    }
    s.entries = std::move(entries);
    BuildDialogTypes(s);
    s.currentDescription = kAllAvailableFilters;
    s.loaded = true;
    return 0;
}

bool FindPictureFilter(std::string_view fileName, std::string_view description,
                       PictureFilterChoice* out) {
    *out = PictureFilterChoice{};
    const PictureFilterState& s = PictureFilters();
    std::string key(description);
    if (SameText(description, kAllAvailableFilters)) {
        // The extension is what follows the last full stop: "photo.final.tif"
        // is a TIF file.
        const size_t dot = fileName.rfind('.');
        // With every kind allowed, the extension is all there is to choose by, so a name without
        // one finds no filter.
        if (dot == std::string_view::npos) return false;
        const std::string pattern = "*." + std::string(fileName.substr(dot + 1));
        // The first entry is skipped because its pattern is the joined one. With a single filter
        // it would equal that filter's pattern and match under a description that is no settings
        // key.
        const auto found =
            std::find_if(s.entries.begin() + (s.entries.empty() ? 0 : 1), s.entries.end(),
                         [&](const PictureFilterEntry& e) { return SameText(e.pattern, pattern); });
        if (found == s.entries.end()) return false;
        key = found->description;
    } else if (std::none_of(s.entries.begin(), s.entries.end(),
                            [&](const PictureFilterEntry& e) { return e.description == key; })) {
        return false;
    }
    // The value is read from the settings again, as the entries keep just the description and the
    // pattern.
    const std::string value = ValueOf(key);
    const FilterValue v = Split(value);
    if (v.library.empty()) return false;
    out->library = std::string(v.library) + std::string(kLibraryExtension);
    out->extra = v.extra;
    return true;
}

// For a program at C:\App\main.exe, both "abc.flt" and "SYSTEM\abc.flt" give
// C:\App\SYSTEM\abc.flt. An empty answer means the name was refused or the path would be too long.
std::string FilterLibraryPath(std::string_view library) {
    std::string_view name = library;
    // Only the first separator is cut off here. A second one stays in the name and is refused by
    // the check below.
    const size_t cut = name.find_first_of("\\/");
    if (cut != std::string_view::npos) {
        if (!SameText(name.substr(0, cut), kFiltersFolder)) return {};
        name = name.substr(cut + 1);
    }
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("\\/:*?\"<>|") != std::string_view::npos)
        return {};
    char program[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    // A length equal to the buffer's size means that the path was cut short.
    if (length == 0 || length >= sizeof program) return {};
    std::string path(program, length);
    path.resize(path.rfind('\\') + 1);
    path += kFiltersFolder;
    path += '\\';
    path += name;
    // Less than MAX_PATH, since the ending zero needs a place as well.
    return path.size() < MAX_PATH ? path : std::string();
}

// ---- Running a filter -----------------------------------------------------------------------

namespace {

// A metafile's header is 18 bytes; its size in 16-bit words is the 32-bit
// field at byte 6. Two records are put after it so that the picture keeps
// the filter's bounding box: SetWindowOrg and SetWindowExt, 5 words each.
constexpr size_t kMetaHeaderBytes = 18, kMetaSizeAt = 6, kPlacementBytes = 20;
constexpr uint16_t kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C;
constexpr int32_t kHundredthsPerInch = 2540;

uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Filter codes as the readers answer them.
int16_t MapFilterCode(int16_t code) {
    switch (code) {
        case kFilterNoMemory:
        case kFilterNoMemory2:
        case kFilterNoMetafile:
            return -108;
        case kFilterUserCancelled:
        case kFilterUserCancelled2:
            return kFilterCancelled;
        default:
            // Positive codes not listed become kPictureInvalid, while zero and negative ones pass
            // through unchanged.
            return code > 0 ? int16_t(kPictureInvalid) : code;
    }
}

// The information context of the printer the preferences name, else the
// system's default printer, else the screen.
HDC FilterContext() {
    // The setting has the form "name,driver,port". With fewer than two commas, or if the printer's
    // context cannot be made, the screen is used.
    char device[kValueRoom] = "";
    if (GetPrefCString(kPreferences, "printer", "", device, sizeof device) == 0)
        GetProfileStringA("windows", "device", "", device, sizeof device);
    std::string_view text(device);
    const size_t a = text.find(','), b = a == std::string_view::npos ? a : text.find(',', a + 1);
    if (b != std::string_view::npos) {
        const std::string name(Trim(text.substr(0, a))),
            driver(Trim(text.substr(a + 1, b - a - 1))), port(Trim(text.substr(b + 1)));
        // CreateICA wants the driver before the device name, the reverse of their order in the
        // setting.
        if (HDC dc = CreateICA(driver.c_str(), name.c_str(), port.c_str(), nullptr)) return dc;
    }
    return CreateICA("DISPLAY", nullptr, nullptr, nullptr);
}

// The metafile from the filter's bits, with the placement records added
// when the block can grow. The size the header claims is bounded by the
// block the filter returned.
HMETAFILE MetafileFromBits(HGLOBAL& bits, const int32_t box[4]) {
    const SIZE_T blockBytes = GlobalSize(bits);
    if (blockBytes < kMetaHeaderBytes) return nullptr;
    auto* p = static_cast<uint8_t*>(GlobalLock(bits));
    if (!p) return nullptr;
    // The doubling is done in 64 bits. In 32 bits a claim of 0x80000001 words would wrap to 2
    // bytes.
    const uint64_t claimed = uint64_t(Get32(p + kMetaSizeAt)) * 2;
    GlobalUnlock(bits);
    if (claimed < kMetaHeaderBytes || claimed > blockBytes) return nullptr;
    const auto size = size_t(claimed);
    HGLOBAL grown = GlobalReAlloc(bits, size + kPlacementBytes, GMEM_MOVEABLE);
    // The block may have moved to a new handle. Writing it back through the reference lets the
    // caller free the right one; if growing failed, the old handle is still valid and the metafile
    // is built without the two records.
    if (grown) bits = grown;
    p = static_cast<uint8_t*>(GlobalLock(bits));
    if (!p) return nullptr;
    size_t total = size;
    if (grown) {
        // The old records move up by 20 bytes within the same block, so source and target can
        // overlap.
        std::memmove(p + kMetaHeaderBytes + kPlacementBytes, p + kMetaHeaderBytes,
                     size - kMetaHeaderBytes);
        uint8_t* r = p + kMetaHeaderBytes;
        const int32_t left = box[0], top = box[1], right = box[2], bottom = box[3];
        // A record is its size in words, its function and then its parameters in reverse order,
        // which puts y before x.
        Put32(r, 5), Put16(r + 4, kSetWindowOrg), Put16(r + 6, uint16_t(top)),
            Put16(r + 8, uint16_t(left));
        // The box includes its last row and column: left 0 and right 99 make a width of 100.
        Put32(r + 10, 5), Put16(r + 14, kSetWindowExt), Put16(r + 16, uint16_t(bottom - top + 1)),
            Put16(r + 18, uint16_t(right - left + 1));
        // The header counts words, so the 20 added bytes raise its size by 10.
        Put32(p + kMetaSizeAt, Get32(p + kMetaSizeAt) + kPlacementBytes / 2);
        total += kPlacementBytes;
    }
    // Windows makes its own copy of the bits, so the block can be freed while the metafile lives
    // on.
    HMETAFILE mf = SetMetaFileBitsEx(UINT(total), p);
    GlobalUnlock(bits);
    return mf;
}

// The loaded library and its blocks, released whatever path the run
// leaves by.
struct FilterRun {
    // The blocks are freed first and the library last, so that it stays loaded as long as anything
    // it handed out is held.
    HMODULE library = nullptr;
    HGLOBAL options = nullptr, bits = nullptr;
    ~FilterRun() {
        if (bits) GlobalFree(bits);
        if (options) GlobalFree(options);
        if (library) FreeLibrary(library);
    }
};

}  // namespace

int16_t RunGraphicFilter(std::string_view library, std::string_view extra, const char* filePath,
                         FilterPicture* out) {
    *out = FilterPicture{};
    const std::string path = FilterLibraryPath(library);
    if (path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return kFilterNotLoaded;
    FilterRun run;
    run.library = LoadLibraryA(path.c_str());
    if (!run.library) return kFilterNotLoaded;
    auto info =
        QxProcAs<FilterInfoProc>(GetProcAddress(run.library, MAKEINTRESOURCE(kFilterInfoOrdinal)));
    auto import = QxProcAs<FilterImportProc>(
        GetProcAddress(run.library, MAKEINTRESOURCE(kFilterImportOrdinal)));
    auto options = QxProcAs<FilterOptionsProc>(
        GetProcAddress(run.library, MAKEINTRESOURCE(kFilterOptionsOrdinal)));
    // The options entry may be missing; the other two are required.
    if (!info || !import) return kFilterNotLoaded;
    // A string_view need not end in a zero, but the filter takes a C string.
    const std::string extraText(extra);
    if (info(kFilterInterfaceVersion, extraText.c_str(), &run.options, 0) !=
        kFilterInterfaceVersion)
        return kFilterWrongVersion;
    const bool show = PictureFilters().showFilterOptions;
    if (show && options) {
        if (const int16_t e = options(AppInstance, FrameWindow, run.options, 1))
            return MapFilterCode(e);
    }
    uint8_t file[kFilterFileRecordBytes] = {};
    const size_t pathLength = std::strlen(filePath);
    // The path must leave at least one byte of the zeroed record after it, which ends the string.
    if (pathLength >= kFilterFileRecordBytes - kFilterPathAt) return kPictureInvalid;
    if (!show) Put32(file + kFilterNoDialogAt, 1);
    std::memcpy(file + kFilterPathAt, filePath, pathLength);
    uint8_t picture[kFilterPictureRecordBytes] = {};
    HDC context = FilterContext();
    const int16_t code = import(context, file, picture, run.options);
    if (context) DeleteDC(context);
    // The handle is taken before the code is looked at, so that a block left by a failed import is
    // freed as well.
    std::memcpy(&run.bits, picture + kFilterBitsAt, sizeof run.bits);
    if (code != 0) return MapFilterCode(code);
    if (!run.bits) return -108;
    int32_t box[4];
    for (int i = 0; i < 4; ++i) box[i] = int32_t(Get32(picture + kFilterBoxAt + 4 * i));
    const int units = uint16_t(picture[kFilterUnitsAt] | picture[kFilterUnitsAt + 1] << 8);
    // The units are the divisor below, so zero has to be refused first.
    if (units == 0) return kPictureInvalid;
    // The run frees whichever handle holds the bits afterwards.
    HMETAFILE mf = MetafileFromBits(run.bits, box);
    if (!mf) return kFilterNoMetafile;
    out->mapMode = MM_ANISOTROPIC;
    // With 300 units to the inch and a box from 0 to 599, this is 600 * 2540 / 300 = 5080
    // hundredths of a millimetre, or two inches.
    out->xExt = MulDiv(box[2] - box[0] + 1, kHundredthsPerInch, units);
    out->yExt = MulDiv(box[3] - box[1] + 1, kHundredthsPerInch, units);
    out->metafile = mf;
    return 0;
}
