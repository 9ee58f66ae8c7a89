/*
 * Works out which kinds of data the clipboard or a drag offers and keeps the answer as a set of
 * flavours. A FlavourIndex is the key to both tables, the four-character type codes and the
 * entries in the name list. The clipboard and drag scans share one loop, Scan, and differ in the
 * question they put for each flavour. The clipboard's answer stays in one shared set until the
 * next scan, while a drag's goes to the caller's set.
 */
#include "app/docwindow/flavour_set.h"

#include "app/support/resource_access.h"
#include "app/support/scrap_calls.h"
#include "ole/qxole.h"

// The padding spaces must stay, since a code is found at 4 times its index: "EPS " has index 5 and
// starts at byte 20.
const char kFlavourTypeTable[4 * kFlavourCount + 1] =
    "TEXTWTXTPICTsnd QXP3EPS moovMETABIT DIB TIFFWAVEPATHPTFREMBOEMBSOFN LNKSNAMEGIFfJPEGxxxx";

namespace {

// The list entry of each flavour's name; its result text is the next entry.
constexpr int16_t kNameEntries[kFlavourCount] = {3,  5,  7,  9,  11, 1, 1,  17, 19, 13, 1,
                                                 21, 23, 15, 25, 1,  1, 27, 29, 31, 33, 1};

// The order the scans test in. The sound is tested only when no movie was
// found (a movie's clipboard data carries its sound too); DIB, TIFF and
// xxxx are never tested.
constexpr FlavourIndex kScanOrder[] = {
    kFlavourText,        kFlavourPict,        kFlavourLayout,   kFlavourEps,       kFlavourMovie,
    kFlavourGif,         kFlavourJpeg,        kFlavourSound,    kFlavourMoviePath, kFlavourMetafile,
    kFlavourDocumentRef, kFlavourFileRef,     kFlavourWinText,  kFlavourBitmap,    kFlavourWave,
    kFlavourEmbedded,    kFlavourEmbedSource, kFlavourFileName, kFlavourLinkSource};

bool AskedOfOle(FlavourIndex i) {
    return i == kFlavourEmbedded || i == kFlavourEmbedSource || i == kFlavourFileName ||
           i == kFlavourLinkSource;
}

const uint8_t* TypeBytes(FlavourIndex i) {
    return reinterpret_cast<const uint8_t*>(kFlavourTypeTable) + 4 * i;
}

// Runs the scan order over `offered`, which answers for one flavour.
template <class Offered>
void Scan(FlavourSet* set, Offered offered) {
    set->Clear();
    for (FlavourIndex i : kScanOrder) {
        // Relies on the movie standing before the sound in kScanOrder; with the two swapped, the
        // movie would not be known yet.
        if (i == kFlavourSound && set->Has(kFlavourMovie)) continue;
        if (offered(i)) set->Add(i);
    }
}

bool ScrapOffers(OSType type) {
    return TestScrap(type);
}

bool OleClipboardOffers(UINT format) {
    return QxOleQueryGetData(nullptr, format) != 0;
}

constexpr ClipboardProbe kApplicationClipboard{ScrapOffers, OleClipboardOffers};

}  // namespace

FlavorType FlavourDragType(FlavourIndex i) {
    const uint8_t* b = TypeBytes(i);
    return FlavorType(b[0]) << 24 | FlavorType(b[1]) << 16 | FlavorType(b[2]) << 8 |
           FlavorType(b[3]);
}

// The first character goes in the low byte, the reverse of FlavourDragType: "PICT" gives
// 0x54434950 here and 0x50494354 there.
OSType FlavourScrapType(FlavourIndex i) {
    const uint8_t* b = TypeBytes(i);
    return OSType(b[0]) | OSType(b[1]) << 8 | OSType(b[2]) << 16 | OSType(b[3]) << 24;
}

FlavourIndex FlavourOfType(FlavorType type) {
    for (int i = 0; i < kFlavourCount; ++i)
        if (FlavourDragType(FlavourIndex(i)) == type) return FlavourIndex(i);
    return kFlavourNone;
}

int16_t FlavourNameEntry(FlavourIndex i) {
    return i < kFlavourCount ? kNameEntries[i] : int16_t(1);
}

void GetFlavourName(FlavourIndex i, uint8_t* out) {
    GetIndexedString(out, kFlavourNameList, FlavourNameEntry(i));
}

// Name entry 3 has its result text at 4; an index out of range gets name entry 1 and so text 2.
void GetFlavourResultText(FlavourIndex i, uint8_t* out) {
    GetIndexedString(out, kFlavourNameList, int16_t(FlavourNameEntry(i) + 1));
}

FlavourSet& ClipboardFlavours() {
    static FlavourSet set;
    return set;
}

void ScanClipboardFlavours(const ClipboardProbe* probe) {
    const ClipboardProbe& ask = probe ? *probe : kApplicationClipboard;
    Scan(&ClipboardFlavours(), [&ask](FlavourIndex i) {
        if (!AskedOfOle(i)) return ask.scrapHas(FlavourScrapType(i));
        Boolean lengthPrefixed = false;
        return ask.oleHas(MapMacToWinType(FlavourScrapType(i), &lengthPrefixed));
    });
}

void ScanDragFlavours(DragReference drag, FlavourSet* set) {
    uint16_t items = 0;
    // A null drag or a failed count becomes zero items, so Scan still clears the caller's set and
    // leaves it empty.
    if (!drag || CountDragItems(drag, &items) != noErr) items = 0;
    Scan(set, [drag, items](FlavourIndex i) {
        // Drag items are numbered from 1, and one item with the flavour is enough.
        for (uint16_t n = 1; n <= items; ++n) {
            ItemReference item = 0;
            FlavorFlags flags = 0;
            if (GetDragItemReferenceNumber(drag, n, &item) == noErr &&
                GetFlavorFlags(drag, item, FlavourDragType(i), &flags) == noErr)
                return true;
        }
        return false;
    });
}

// Adds the flavour without asking the clipboard; the next ScanClipboardFlavours clears it again.
void AddClipboardFlavour(FlavourIndex i) {
    if (i < kFlavourCount) ClipboardFlavours().Add(i);
}
