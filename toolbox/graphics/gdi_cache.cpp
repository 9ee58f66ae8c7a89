// The lists of the brush, font and pen caches: acquiring, giving back,
// adjusting and purging, and the caches' making and freeing.
#include "graphics/gdi_cache.h"

#include <new>
#include <string>

#include "plat/assert.h"
#include "toolbox/memory.h"
#include "toolbox/ports.h"

namespace graphics {
namespace {

// Paired by index with kKinds, so both must keep the same order. A count under 2 would leave that
// cache unmade.
constexpr uint32_t kEntries[] = {10, 20, 10};  // brushes, fonts, pens
constexpr CacheKind kKinds[] = {CacheKind::Brushes, CacheKind::Fonts, CacheKind::Pens};

// Plain data: valid before any static object of the library is built.
ObjectCache* caches[3];

ObjectCache*& Slot(CacheKind kind) {
    return caches[static_cast<int>(kind)];
}

// A null neighbour means the entry stands at an end, so head or tail moves instead. This serves
// the main list only: DropOverflow unlinks overflow entries itself, as they have no part in head
// and tail.
void Unlink(ObjectCache& c, CacheEntry* e) {
    (e->prev ? e->prev->next : c.head) = e->next;
    (e->next ? e->next->prev : c.tail) = e->prev;
    e->next = e->prev = nullptr;
}

void LinkAtHead(ObjectCache& c, CacheEntry* e) {
    e->prev = nullptr;
    e->next = c.head;
    (c.head ? c.head->prev : c.tail) = e;
    c.head = e;
}

void LinkAtTail(ObjectCache& c, CacheEntry* e) {
    e->next = nullptr;
    e->prev = c.tail;
    (c.tail ? c.tail->next : c.head) = e;
    c.tail = e;
}

void MoveToHead(ObjectCache& c, CacheEntry* e) {
    if (c.head == e) return;
    Unlink(c, e);
    LinkAtHead(c, e);
}

// Callers count on a zeroed block: MakeCache links it as an empty entry, and AcquireOverflow does
// not set prev.
CacheEntry* NewEntry(uint32_t size) {
    Ptr p = nullptr;
    MemNewPtr(&p, size, 0x40);
    return reinterpret_cast<CacheEntry*>(p);
}

ObjectCache* MakeCache(CacheKind kind, uint32_t count) {
    if (count < 2) return nullptr;
    const CacheOperations& ops = OperationsOf(kind);
    Ptr p = nullptr;
    MemNewPtr(&p, sizeof(ObjectCache), 0x40);
    if (!p) return nullptr;
    auto* c = new (p) ObjectCache{nullptr,     nullptr, ops.match,     ops.create,
                                  ops.destroy, nullptr, ops.entrySize, ops.kind};
    // Even a cache left with no entries works: acquisitions find nothing idle and go to the
    // overflow list.
    for (uint32_t i = 0; i < count; ++i) {
        CacheEntry* e = NewEntry(ops.entrySize);
        if (!e) break;  // the cache keeps the entries made so far
        LinkAtTail(*c, e);
    }
    return c;
}

// Frees a list's entries, deleting the objects no one refers to.
void FreeEntries(ObjectCache& c, CacheEntry* e) {
    while (e) {
        CacheEntry* next = e->next;
        if (e->object && e->references <= 0) c.destroy(e);
        MemDisposePtr(reinterpret_cast<Ptr>(e));
        e = next;
    }
}

// Every entry held: an object outside the list, deleted at its last release.
HGDIOBJ AcquireOverflow(ObjectCache& c, const void* key, GrafPtr port) {
    CacheEntry* e = NewEntry(c.entrySize);
    if (!e) return nullptr;
    e->object = c.create(e, key, port);
    if (!e->object) {
        MemDisposePtr(reinterpret_cast<Ptr>(e));
        return nullptr;
    }
    e->references = 1;
    // Acquisitions search only the main list, so a second request for this key does not share this
    // object.
    e->next = c.overflow;
    if (c.overflow) c.overflow->prev = e;
    c.overflow = e;
    const std::string note =
        std::string("QDraw cache: every ") + c.kind + " entry is held; an uncached one is used\r\n";
    OutputDebugStringA(note.c_str());
    return e->object;
}

// The object must not be null, or an empty entry would match; the callers refuse null first.
CacheEntry* FindIn(CacheEntry* e, HGDIOBJ object) {
    while (e && e->object != object) e = e->next;
    return e;
}

void DropOverflow(ObjectCache& c, CacheEntry* e) {
    (e->prev ? e->prev->next : c.overflow) = e->next;
    if (e->next) e->next->prev = e->prev;
    c.destroy(e);
    MemDisposePtr(reinterpret_cast<Ptr>(e));
}

}  // namespace

ObjectCache* CacheOf(CacheKind kind) {
    return Slot(kind);
}

HGDIOBJ AcquireCachedObject(CacheKind kind, const void* key, GrafPtr port) {
    ObjectCache* c = Slot(kind);
    if (!c) return nullptr;
    CacheEntry* e = c->head;
    // The search stops at the first empty entry, so an object standing behind one would not be
    // found. That is why a failed creation goes to the tail and PurgeCache reorders the list.
    for (; e && e->object; e = e->next) {
        if (!c->match(e, key, port)) continue;
        ++e->references;
        MoveToHead(*c, e);
        return e->object;
    }
    // Searching from the tail takes empty entries first. With counts 1, 0, 2 from head to tail,
    // the tail is passed over and the middle entry reused.
    CacheEntry* idle = c->tail;
    while (idle && idle->references > 0) idle = idle->prev;
    if (!idle) return AcquireOverflow(*c, key, port);
    Unlink(*c, idle);
    // The old object goes before create stores the new key, so it is lost even when create then
    // fails.
    if (idle->object) c->destroy(idle);
    QX_ASSERT(!idle->object);
    HGDIOBJ made = c->create(idle, key, port);
    if (!made) {
        idle->references = 0;
        LinkAtTail(*c, idle);  // empty entries stand behind those with objects
        return nullptr;
    }
    idle->object = made;
    // Set, not incremented, since an idle count may be below 0.
    idle->references = 1;
    LinkAtHead(*c, idle);
    return made;
}

int32_t ReleaseCachedObject(CacheKind kind, HGDIOBJ object) {
    ObjectCache* c = Slot(kind);
    if (!c || !object) return 0;
    if (CacheEntry* e = FindIn(c->head, object)) {
        // At 0 the object stays where it is in the list, ready for the next match.
        --e->references;
        return 1;
    }
    CacheEntry* e = FindIn(c->overflow, object);
    if (!e) return 0;
    if (--e->references <= 0) DropOverflow(*c, e);
    return 1;
}

// Only the count changes: even at 0 no object is deleted and no entry moves.
int32_t AdjustCachedObject(CacheKind kind, HGDIOBJ object, int32_t delta) {
    ObjectCache* c = Slot(kind);
    if (!c || !object) return 0;
    CacheEntry* e = FindIn(c->head, object);
    if (!e) e = FindIn(c->overflow, object);
    if (!e) return 0;
    e->references += delta;
    return 1;
}

void PurgeCache(CacheKind kind) {
    ObjectCache* c = Slot(kind);
    if (!c) return;
    for (CacheEntry* e = c->head; e; e = e->next) {
        if (e->object && e->references <= 0) {
            c->destroy(e);
            e->references = 0;
        }
    }
    // The first pass can leave empty entries between held ones. With A, an emptied B, C and D,
    // moving C and then D to the head gives D, C, A, B.
    for (CacheEntry* e = c->head; e;) {
        // Read first, because MoveToHead rewrites e->next.
        CacheEntry* next = e->next;
        if (e->object && e != c->head) MoveToHead(*c, e);
        e = next;
    }
}

}  // namespace graphics

QXTOOLS_API void QDrawCacheInit(void) {
    for (size_t i = 0; i < 3; ++i) {
        graphics::ObjectCache*& c = graphics::Slot(graphics::kKinds[i]);
        // A cache already made is kept, so a repeated call only tries again for those still
        // missing.
        if (!c) c = graphics::MakeCache(graphics::kKinds[i], graphics::kEntries[i]);
    }
}

QXTOOLS_API void QDrawCacheClose(void) {
    for (graphics::CacheKind kind : graphics::kKinds) {
        graphics::ObjectCache*& c = graphics::Slot(kind);
        if (!c) continue;
        graphics::FreeEntries(*c, c->head);
        graphics::FreeEntries(*c, c->overflow);
        MemDisposePtr(reinterpret_cast<Ptr>(c));
        // With the slot null, later acquisitions return null and QDrawCacheInit can build the
        // cache anew.
        c = nullptr;
    }
}
