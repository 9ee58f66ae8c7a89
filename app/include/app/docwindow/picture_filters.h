// The picture import filters: the list of file kinds that Import Picture
// offers, built from the settings section "4.0 Picture Filters" (seeded
// from the template when empty), the filter that a file's extension
// chooses, and the outside graphic filter libraries that turn other
// formats into a metafile.
//
// A settings key is the description shown in the file dialog; its value is
// "library, extension[, extra]". A library beginning with "*" is a reader
// of the program's own (GIF, JPEG, PICT, EPS); any other names a library of
// the filters folder ("SYSTEM" below the program's folder) without its
// ".flt" extension. Values come from the settings store, which other
// programs and users can write: a library is only ever loaded from the
// filters folder, never from a path a value gives.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/types.h"
#include "win/windows.h"

// Results of the readers and the filters besides 0 and the file and memory
// codes.
enum : int16_t {
    kPictureNoFilterList = -1,  // no list (already reported)
    kPictureShortRead = -2,     // the file read came back short
    kPictureInvalid = 12,       // not a valid picture of its kind
    kPictureEpsNoPostScript = 5001,
    kFilterNotLoaded = -9999,  // the library is missing or not ours to load
    kFilterWrongVersion = -9991,
    kFilterCancelled = 32767,  // the user cancelled the filter's dialog
};

// One kind of file the dialog offers: its description and "*.EXT" pattern
// (all the patterns joined by ";" for the first entry, "All available").
struct PictureFilterEntry {
    std::string description;
    std::string pattern;
};

// The program-wide list and the import options of the command under way.
struct PictureFilterState {
    bool loaded = false;
    std::vector<PictureFilterEntry> entries;
    // The entries as the file dialog takes them: pairs of zero-terminated
    // strings ended by an empty one.
    std::string dialogTypes;
    // The description chosen in the dialog; "All available" outside it.
    std::string currentDescription;
    bool storeReference = false;     // store only a reference to the file
    bool showFilterOptions = false;  // set while Import Picture runs
};
PictureFilterState& PictureFilters();

constexpr std::string_view kAllAvailableFilters = "All available";

// Builds the list from the settings (seeding the section from the template
// when it has no keys): 0; with report, 712 when the section is empty and 2
// when memory failed (without report those give 0 and leave the list
// unloaded).
int16_t LoadPictureFilters(bool report);
// Start-up: no list loaded.
void ResetPictureFilters();

// The filter of a file. With "All available" the first entry whose pattern
// is "*." + the text after the file name's last full stop (case ignored);
// otherwise the entry of that description. library: the value's first
// field + ".flt"; extra: the text after its second ",". False when no
// entry matches.
struct PictureFilterChoice {
    std::string library;
    std::string extra;
};
bool FindPictureFilter(std::string_view fileName, std::string_view description,
                       PictureFilterChoice* out);

// The Windows path of a filter library in the filters folder: the library
// text may be a bare name or "SYSTEM\name"; a drive, a leading separator,
// "..", any other folder or a name with wildcards gives an empty text.
std::string FilterLibraryPath(std::string_view library);

// A metafile picture a filter made: mapping mode 8, the extents in
// hundredths of millimetres, and the metafile (the caller's).
struct FilterPicture {
    int32_t mapMode = 0, xExt = 0, yExt = 0;
    HMETAFILE metafile = nullptr;
};
// Converts the file (Windows path) with the library: 0, or
// kFilterNotLoaded, kFilterWrongVersion, -108 (memory), kFilterCancelled,
// kPictureInvalid, 5315 mapped as the filter's codes are, or a negative
// code of the filter's own. The library is released and every block freed
// on every path.
int16_t RunGraphicFilter(std::string_view library, std::string_view extra, const char* filePath,
                         FilterPicture* out);

// ---- The filter library's side --------------------------------------------------------------
// Entry points by ordinal: 1 information, 2 import, 3 options.
enum : uint16_t { kFilterInfoOrdinal = 1, kFilterImportOrdinal = 2, kFilterOptionsOrdinal = 3 };
// The interface version asked for and answered by information.
constexpr int16_t kFilterInterfaceVersion = 2;
// File record (138 bytes, zero-filled): 32-bit 1 at byte 4 when the
// filter must not show its options dialog; the file's path, zero-
// terminated, at byte 10.
constexpr size_t kFilterFileRecordBytes = 138, kFilterNoDialogAt = 4, kFilterPathAt = 10;
// Picture record (zero-filled): the global block of metafile bits (a
// machine word), the bounding box as four 32-bit values left, top,
// right, bottom, and 16-bit units per inch.
constexpr size_t kFilterBitsAt = 0, kFilterBoxAt = sizeof(void*),
                 kFilterUnitsAt = kFilterBoxAt + 16, kFilterPictureRecordBytes = kFilterUnitsAt + 2;
using FilterInfoProc = int16_t(WINAPI*)(int16_t version, const char* extra, HGLOBAL* options,
                                        uint32_t reserved);
using FilterImportProc = int16_t(WINAPI*)(HDC context, uint8_t* fileRecord, uint8_t* pictureRecord,
                                          HGLOBAL options);
using FilterOptionsProc = int16_t(WINAPI*)(HINSTANCE program, HWND frame, HGLOBAL options,
                                           uint16_t flags);
// Codes a filter answers.
enum : int16_t {
    kFilterUserCancelled = 5310,
    kFilterNoMemory = 5311,
    kFilterNoMemory2 = 5313,
    kFilterNoMetafile = 5315,
    kFilterUserCancelled2 = 5355,
};
