// The process-wide metric cache: four measured styles, each for one device.
// A miss measures into a free entry, else into the least recently used one
// that no measure context holds, so a context's widths stay its style's for
// as long as it reads them.
#include "text/metric_cache.h"

#include <new>

#include "plat/assert.h"
#include "text/face_rules.h"
#include "toolbox/text_editor.h"
#include "win/gdi.h"

namespace text {
namespace {

constexpr int16_t kFreeEntry = -1;

struct Entry {
    RunStyle style;
    DeviceId device;
    FontMetrics metrics;
    Fixed widths[kWidthEntries];
    uint64_t lastUse;  // the cache's use count at the last look-up
    int32_t holders;   // measure contexts reading the entry
};

struct Cache {
    Entry entries[kMetricCacheEntries];
    uint64_t uses;
};

Cache* gCache = nullptr;

void MarkFree(Cache& cache) {
    for (Entry& e : cache.entries) {
        e.device.kind = kFreeEntry;
        e.lastUse = 0;
    }
}

// A free entry first, else the least recently used; never a held one.
int Victim(const Cache& cache) {
    int best = -1;
    for (int i = 0; i < kMetricCacheEntries; ++i) {
        const Entry& e = cache.entries[i];
        if (e.holders > 0) continue;
        if (e.device.kind == kFreeEntry) return i;
        if (best < 0 || e.lastUse < cache.entries[best].lastUse) best = i;
    }
    return best;
}

}  // namespace

DeviceId DeviceOf(GrafPtr port) {
    const HDC dc = port->refDC ? port->refDC : port->dc;
    return {int16_t(port->portKind), GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)};
}

Measured LookUp(GrafPtr port, const RunStyle& style) {
    if (!gCache) return {-1, nullptr, nullptr};
    Cache& cache = *gCache;
    const DeviceId device = DeviceOf(port);
    int index = -1;
    for (int i = 0; i < kMetricCacheEntries && index < 0; ++i) {
        const Entry& e = cache.entries[i];
        if (e.device.kind != kFreeEntry && e.device == device && e.style == style) index = i;
    }
    if (index < 0) {
        index = Victim(cache);
        if (index < 0) return {-1, nullptr, nullptr};
        Entry& e = cache.entries[index];
        MeasureStyle(port, style, e.metrics, e.widths);
        e.style = style;
        e.device = device;
    }
    Entry& e = cache.entries[index];
    e.lastUse = ++cache.uses;
    return {index, e.widths, &e.metrics};
}

void Hold(int entry) {
    QX_ASSERT(gCache && entry >= 0 && entry < kMetricCacheEntries);
    ++gCache->entries[entry].holders;
}

void Drop(int entry) {
    QX_ASSERT(gCache && entry >= 0 && entry < kMetricCacheEntries);
    QX_ASSERT(gCache->entries[entry].holders > 0);
    --gCache->entries[entry].holders;
}

}  // namespace text

using namespace text;

bool AllocateMetricCache() {
    if (gCache) return true;
    gCache = new (std::nothrow) Cache{};
    if (!gCache) return false;
    MarkFree(*gCache);
    return true;
}

void ReleaseMetricCache() {
    if (!gCache) return;
    for (const Entry& e : gCache->entries) QX_ASSERT(e.holders == 0);
    delete gCache;
    gCache = nullptr;
}

QXTOOLS_API void InitMetricCache(void) {
    // Entries a context still reads keep their widths until it lets go;
    // marked free, they are found by no look-up.
    if (gCache) MarkFree(*gCache);
}

MeasureContext::MeasureContext(PortRef portRef) : ref_(portRef) {}

MeasureContext::~MeasureContext() {
    Release();
}

void MeasureContext::Release() {
    if (entry_ >= 0) Drop(entry_);
    entry_ = -1;
    widths_ = nullptr;
    metrics_ = nullptr;
}

bool MeasureContext::SetStyle(const RunStyle& style) {
    GrafPtr port = ref_.Port();
    const RunStyle usable = Usable(style);
    // The old entry is let go first, so that it may be refilled; a hit on it
    // finds it unchanged.
    Release();
    style_ = style;
    if (!port) return false;
    const Measured m = LookUp(port, usable);
    if (m.entry < 0) return false;
    Hold(m.entry);
    entry_ = m.entry;
    widths_ = m.widths;
    metrics_ = m.metrics;
    return true;
}
