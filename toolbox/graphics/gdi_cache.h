// The shared cache of brushes, fonts and pens (internal to QXTOOLS). Each
// cache is a list of entries, most recently used first, each holding one
// operating-system object with a reference count: a port selecting an
// object holds one reference, a drawing call holds one while it draws.
// Entries that hold an object stand before empty ones. An idle entry (count
// 0 or less) keeps its object until its place is needed, least recently
// used first; a held entry is never reused.
//
// When every entry is held, an acquisition gets an object of its own,
// outside the list (the overflow list), which is deleted as soon as its last
// reference is given back; the debug output notes each such object.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "graphics/graphics_internal.h"
#include "toolbox/grafport.h"

namespace graphics {

// The common start of every entry; the key follows it in the same block
// (a MemNewPtr block of the cache's entry size).
struct CacheEntry {
    HGDIOBJ object;      // null: an empty entry
    int32_t references;  // above 0: held
    CacheEntry* next;    // towards the least recently used
    CacheEntry* prev;
};

struct BrushEntry {
    CacheEntry head;
    RGBColor fore;  // the colours of the port that made the brush
    RGBColor back;
    Pattern pattern;
    int16_t originX;  // brush origin last set for it, 0 to 7
    int16_t originY;
};

struct FontEntry {
    CacheEntry head;
    LOGFONTA font;
    uint8_t portKind;  // screen, picture and printer fonts are never shared
};

struct PenEntry {
    CacheEntry head;
    LOGPEN pen;  // style, width (x) and height (y), colour
};

// A cache and its three operations. The key is a Pattern (brushes; the
// colours come from the port), a LOGFONTA or a LOGPEN.
struct ObjectCache {
    CacheEntry* head;  // most recently used
    CacheEntry* tail;
    // Whether the entry holds the key's object for the port (a brush's
    // origin is brought into line here).
    bool (*match)(CacheEntry* entry, const void* key, GrafPtr port);
    // Makes the key's object, stores the key in the entry; null on failure.
    HGDIOBJ (*create)(CacheEntry* entry, const void* key, GrafPtr port);
    // Deletes the entry's object and clears the handle.
    void (*destroy)(CacheEntry* entry);
    CacheEntry* overflow;  // objects handed out while every entry was held
    uint32_t entrySize;
    const char* kind;  // "brush", "font" or "pen", for the overflow note
};

enum class CacheKind { Brushes, Fonts, Pens };

// The cache, or null when it is not made (before QDrawCacheInit, or asked
// for fewer than 2 entries).
GRAPHICS_INTERNAL ObjectCache* CacheOf(CacheKind kind);

// An object for the key with one more reference: a matching entry's (moved
// to the head), else a new one in the least recently used idle entry (its
// old object deleted first), else, every entry being held, an overflow
// object. Null when the object cannot be made or the cache is not made.
GRAPHICS_INTERNAL HGDIOBJ AcquireCachedObject(CacheKind kind, const void* key, GrafPtr port);
// Takes one reference from the entry holding the object (an overflow object
// is deleted at its last): 1, or 0 when no entry holds it (a stock object).
GRAPHICS_INTERNAL int32_t ReleaseCachedObject(CacheKind kind, HGDIOBJ object);
// Adds delta to the count of the entry holding the object: 1, or 0.
GRAPHICS_INTERNAL int32_t AdjustCachedObject(CacheKind kind, HGDIOBJ object, int32_t delta);
// Deletes every idle entry's object, then moves the held entries to the
// front (the last one met first).
GRAPHICS_INTERNAL void PurgeCache(CacheKind kind);

// Typed acquisitions.
inline HBRUSH AcquireBrush(GrafPtr port, const Pattern& pattern) {
    return static_cast<HBRUSH>(AcquireCachedObject(CacheKind::Brushes, &pattern, port));
}
inline HFONT AcquireFont(GrafPtr port, const LOGFONTA& font) {
    return static_cast<HFONT>(AcquireCachedObject(CacheKind::Fonts, &font, port));
}
inline HPEN AcquirePen(const LOGPEN& pen) {
    return static_cast<HPEN>(AcquireCachedObject(CacheKind::Pens, &pen, nullptr));
}

// The operations of each cache (cache_objects.cpp).
struct CacheOperations {
    bool (*match)(CacheEntry*, const void*, GrafPtr);
    HGDIOBJ (*create)(CacheEntry*, const void*, GrafPtr);
    void (*destroy)(CacheEntry*);
    uint32_t entrySize;
    const char* kind;
};
const CacheOperations& OperationsOf(CacheKind kind);

// The 84-byte device-independent bitmap of a pattern brush: 8 x 8, one bit
// per pixel, colour 0 the foreground and colour 1 the background (the
// components' high bytes), rows stored bottom-up, each the inverted pattern
// byte, so a set pattern bit takes the foreground.
struct PatternDib {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
    uint8_t rows[8][4];
    uint8_t spare[4];
};
static_assert(sizeof(PatternDib) == 84);
GRAPHICS_INTERNAL PatternDib MakePatternDib(const RGBColor& fore, const RGBColor& back,
                                            const Pattern& pattern);

}  // namespace graphics
