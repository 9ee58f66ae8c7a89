// Import Picture: GIF, JPEG, PICT and EPS files read by the program itself,
// other formats through the filter libraries (picture_filters.h); the
// picture stored in the active container field, or only a reference to its
// file ("PTFR" beside the file-reference items), which is read again each
// time the picture is needed.
//
// Picture files come from anywhere and are not trusted: every offset and
// length a file's header gives is checked against the file before it is
// used, and every handle, metafile, temporary file and library is released
// on every path.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "app/docwindow/picture_filters.h"
#include "app/records/flavor_lists.h"
#include "toolbox/file_spec.h"
#include "toolbox/types.h"

struct DocumentRecord;

// ---- File layouts ------------------------------------------------------------------------
// A PICT file: 512 bytes of the other system's file header, then the
// picture (its size word, its frame big-endian top, left, bottom, right,
// then the version opcode). Files shorter than 526 bytes are refused.
constexpr size_t kPictFileHeaderBytes = 512, kPictFileMinBytes = 526;
// kPictureInvalid unless the picture's frame has area and its version
// bytes at 10-11 are 0x11 0x01, 0x00 0x11 or 0x00 0x00; 0 otherwise.
int16_t CheckPictFilePicture(std::span<const uint8_t> picture);

// An EPS file with previews: a 30-byte binary header (the marker C5 D0 D3
// C6, then little-endian 32-bit offset and length of the PostScript, of
// the metafile preview and of the TIFF preview) followed by "%!PS".
constexpr size_t kEpsHeaderBytes = 30, kEpsHeadBytes = 34;
struct EpsLayout {
    uint32_t postScriptOffset = 0, postScriptLength = 0;
    uint32_t previewOffset = 0, previewLength = 0;
    bool tiffPreview = false;  // the TIFF preview is used when both are there
};
// The layout of an EPS file of fileSize bytes from its first 34 bytes:
// kPictureEpsNoPostScript without "%!PS" at byte 30 or without a preview;
// kPictureInvalid for a wrong marker, or a part that lies outside the file
// or overlaps the header; 0 otherwise.
int16_t ParseEpsHead(std::span<const uint8_t> head, uint64_t fileSize, EpsLayout* out);

// ---- Reading ----------------------------------------------------------------------------
// What a picture file gave: the handles and the metafile are the
// holder's until taken (set to null); Dispose frees what is left.
struct PictureFileData {
    Handle pict = nullptr, eps = nullptr, gif = nullptr, jpeg = nullptr;
    FilterPicture metafile;
    void Dispose();
};
// Reads a picture file by its filter (chosen by the file's extension).
// 0, or kPictureNoFilterList (reported), kPictureShortRead, kPictureInvalid,
// kPictureEpsNoPostScript, the filter codes, a file code or -108. On
// failure out holds nothing.
int16_t ReadPictureFile(const FileSpec* spec, PictureFileData* out);
// As ReadPictureFile keeping PICT, EPS and metafile only: -108 when a GIF
// or JPEG gave no PICT; their raw bytes are freed.
int16_t ReadPictureFileAsPict(const FileSpec* spec, PictureFileData* out);

// The container value Import Picture stores for the file, appended to
// list (the caller disposes it): the picture's kinds (a compatible PICT
// beside JPEG and GIF only when window's file keeps them), or with
// reference the file-reference items and "PTFR". 0, a reader's code, -1
// when the reference could not be made, or -108.
int16_t ReadPictureValue(DocumentRecord* window, const FileSpec* spec, bool reference,
                         FlavorList* list);

// ---- The command ------------------------------------------------------------------------
// The file the last file dialog or script step chose.
FileSpec& LastPictureFileSpec();
// Imports the file of LastPictureFileSpec into the window: the active
// container field in Browse mode (undoable), nothing in Find and Preview.
// The code for the reporter: 0; 1 (cancelled or already reported); 706,
// 707, 708, 712, 2004; or the store's code.
int16_t ImportPictureIntoWindow(DocumentRecord* window);
// The file dialog with the filter list and the reference check box: 0 with
// the file in LastPictureFileSpec and *reference set, or 1 when cancelled.
int16_t ChoosePictureFile(DocumentRecord* window, bool* reference);
// Import Picture from the menu or a script step (option 0x800: store a
// reference; option 8: the step's file, no dialog). The code for the
// reporter.
int16_t ImportPictureCommand(DocumentRecord* window);
// When the active container's "PTFR" names a file that cannot be read:
// error 100 (^0 the file's name) reported, then, unless errors are
// captured or the field is read-only, Import Picture again. True when a
// new picture was imported.
bool RelocateReferencedPicture(DocumentRecord* window, const uint8_t* name);

// The dialog's control ids: the type list and the reference check box.
constexpr int kPictureTypeListId = 1136, kPictureReferenceBoxId = 1039;
// Script step options of Import Picture.
constexpr uint32_t kStepUseStoredFile = 0x8, kStepStoreReference = 0x800;
