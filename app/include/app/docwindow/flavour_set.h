// The clipboard and drag flavours the document window understands, numbered
// once: a flavour's index is its position in the type table, read four bytes
// at a time. A 3-byte set says which of them a clipboard or a drag offers;
// one program-wide set describes the clipboard, and each incoming drag keeps
// its own. Paste Special names each flavour by two entries of a string list:
// the format's name and the result text that follows it.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "toolbox/drag.h"
#include "toolbox/types.h"
#include "win/types.h"

enum FlavourIndex : uint8_t {
    kFlavourText = 0,     // "TEXT": Macintosh text, style runs beside it
    kFlavourWinText,      // "WTXT": Windows ANSI text
    kFlavourPict,         // "PICT"
    kFlavourSound,        // "snd "
    kFlavourLayout,       // "QXP3": layout objects in the program's format
    kFlavourEps,          // "EPS "
    kFlavourMovie,        // "moov"
    kFlavourMetafile,     // "META"
    kFlavourBitmap,       // "BIT "
    kFlavourDib,          // "DIB "
    kFlavourTiff,         // "TIFF"
    kFlavourWave,         // "WAVE"
    kFlavourMoviePath,    // "PATH": path of a movie file
    kFlavourDocumentRef,  // "PTFR"
    kFlavourEmbedded,     // "EMBO": embedded OLE object
    kFlavourEmbedSource,  // "EMBS"
    kFlavourFileName,     // "OFN "
    kFlavourLinkSource,   // "LNKS"
    kFlavourFileRef,      // "NAME": external movie or file reference
    kFlavourGif,          // "GIFf"
    kFlavourJpeg,         // "JPEG"
    kFlavourNone,         // "xxxx": no data
};
constexpr int kFlavourCount = 22;

// The type table: 88 bytes, four for each flavour in index order.
extern const char kFlavourTypeTable[4 * kFlavourCount + 1];

// The string list of Paste Special's format names and result texts.
constexpr int16_t kFlavourNameList = 58;

// Which flavours are offered: bit i of byte i / 8 (1 << i % 8) for index i.
struct FlavourSet {
    std::array<uint8_t, 3> bits{};

    bool Has(FlavourIndex i) const { return (bits[i / 8] & (1u << (i % 8))) != 0; }
    void Add(FlavourIndex i) { bits[i / 8] = uint8_t(bits[i / 8] | (1u << (i % 8))); }
    void Clear() { bits = {}; }
    bool Empty() const { return bits == std::array<uint8_t, 3>{}; }
    bool operator==(const FlavourSet&) const = default;
};

// The flavour's type as the drag manager reads it (reading order) and as
// the scrap keys it (the characters in memory order).
FlavorType FlavourDragType(FlavourIndex i);
OSType FlavourScrapType(FlavourIndex i);
// The index of a type in reading order; kFlavourNone for a type outside the
// table.
FlavourIndex FlavourOfType(FlavorType type);

// The string-list entries of the flavour's Paste Special name and of its
// result text (the entry after it); 1 and 2 ("Unknown", "an unknown type")
// for the flavours Paste Special cannot name. "%s" stands for an OLE
// object's type name.
int16_t FlavourNameEntry(FlavourIndex i);
void GetFlavourName(FlavourIndex i, uint8_t* out);        // length-prefixed, 256 bytes
void GetFlavourResultText(FlavourIndex i, uint8_t* out);  // length-prefixed, 256 bytes

// How the scans ask whether a flavour is offered: the scrap for the
// toolbox's types, the OLE clipboard for the OLE formats.
struct ClipboardProbe {
    bool (*scrapHas)(OSType scrapType);
    bool (*oleHas)(UINT format);
};

// The program-wide set of the clipboard's flavours.
FlavourSet& ClipboardFlavours();
// Clears the program-wide set and tests the clipboard for each flavour in
// the scan order (TEXT PICT QXP3 EPS moov GIFf JPEG snd PATH META PTFR NAME
// WTXT BIT WAVE EMBO EMBS OFN LNKS; snd only when moov is absent; DIB,
// TIFF and xxxx never). Without a probe: the application's scrap and the
// OLE clipboard.
void ScanClipboardFlavours(const ClipboardProbe* probe = nullptr);
// The same scan over a drag's items: a flavour counts as offered when any
// item gives it (GetFlavorFlags answering without error).
void ScanDragFlavours(DragReference drag, FlavourSet* set);
// After the program itself put data on the clipboard: the flavours it
// knows it offered, added without a new scan.
void AddClipboardFlavour(FlavourIndex i);
