// The status area's scale, width, bar thickness and item table.
#include "app/docwindow/status_metrics.h"

#include <algorithm>
#include <cmath>

#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "win/windows.h"

namespace {

// Rounds to the nearest whole pixel, halves away from zero: 5 at scale 1.5 is 7.5 and becomes 8,
// and -5 becomes -8.
int16_t Scaled(int16_t v, double scale) {
    return int16_t(std::lround(v * scale));
}

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
// The bytes FF FF give -1.
int16_t ReadLittle16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

Rect ReadRect(const uint8_t* p) {
    return Rect{ReadLittle16(p), ReadLittle16(p + 2), ReadLittle16(p + 4), ReadLittle16(p + 6)};
}

}  // namespace

// Edges are scaled one by one, not as a position and a size, so rectangles that share an edge
// still share it afterwards.
Rect ScaleRect(const Rect& r, double scale) {
    return Rect{Scaled(r.left, scale), Scaled(r.top, scale), Scaled(r.right, scale),
                Scaled(r.bottom, scale)};
}

std::optional<StatusItemTable> ParseStatusItemTable(std::span<const uint8_t> bytes) {
    // The size must match exactly. Eight bytes are read for each rectangle, the items first and
    // the tools straight after them.
    if (bytes.size() != kStatusTableBytes) return std::nullopt;
    StatusItemTable t;
    for (size_t i = 0; i < kStatusItemCount; ++i) t.items[i] = ReadRect(bytes.data() + 8 * i);
    for (size_t i = 0; i < kStatusToolCount; ++i)
        t.tools[i] = ReadRect(bytes.data() + 8 * (kStatusItemCount + i));
    return t;
}

StatusItemTable ScaleStatusItemTable(const StatusItemTable& table, double scale) {
    StatusItemTable t;
    for (size_t i = 0; i < kStatusItemCount; ++i) t.items[i] = ScaleRect(table.items[i], scale);
    for (size_t i = 0; i < kStatusToolCount; ++i) t.tools[i] = ScaleRect(table.tools[i], scale);
    return t;
}

// One shared record, created on first use. Callers get a reference, so those who hold it see what
// InitStatusArea or DisposeStatusArea stores.
StatusMetrics& StatusGeometry() {
    static StatusMetrics metrics;
    return metrics;
}

// The layout is designed for a 13-pixel line and never shrinks below it. A line of 16 gives a
// scale of about 1.23 and a width of 84; with a system bar of 17 the thickness is 20, enough for
// the line plus 4.
StatusMetrics MeasureStatusMetrics(int16_t lineHeight, int16_t systemBarWidth) {
    StatusMetrics m;
    m.lineHeight = std::max<int16_t>(lineHeight, 1);
    m.scale = std::max(1.0, m.lineHeight / 13.0);
    m.areaWidth = Scaled(68, m.scale);
    m.barThickness = std::max<int16_t>(systemBarWidth, int16_t(m.lineHeight + 4));
    return m;
}

void InitStatusArea() {
    // This height stays if the screen's font cannot be measured, and gives scale 1.
    int16_t lineHeight = 13;
    if (HDC screen = GetDC(nullptr)) {
        TEXTMETRICA tm{};
        if (GetTextMetricsA(screen, &tm))
            lineHeight = int16_t(tm.tmAscent + tm.tmDescent + tm.tmExternalLeading);
        ReleaseDC(nullptr, screen);
    }
    // The scale must be known before the table is read, because the table is stored already
    // scaled.
    StatusMetrics m = MeasureStatusMetrics(lineHeight, int16_t(GetSystemMetrics(SM_CXVSCROLL)));
    // A missing or malformed table leaves every rectangle zero: the area
    // then draws nothing useful, and nothing fails.
    if (ResourceInstance)
        if (HRSRC found = FindResourceA(ResourceInstance, MAKEINTRESOURCEA(300), "FILLRECTDATA"))
            if (HGLOBAL loaded = LoadResource(ResourceInstance, found))
                if (const void* bytes = LockResource(loaded))
                    if (auto table = ParseStatusItemTable(
                            std::span(static_cast<const uint8_t*>(bytes),
                                      SizeofResource(ResourceInstance, found))))
                        m.table = ScaleStatusItemTable(*table, m.scale);
    // The help index is copied up to the shorter of the resource and the array; entries past the
    // resource's end keep their initial values.
    if (ResourceInstance)
        if (HRSRC found = FindResourceA(ResourceInstance, MAKEINTRESOURCEA(1100), "HLPX"))
            if (HGLOBAL loaded = LoadResource(ResourceInstance, found))
                if (const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded)))
                    std::copy_n(bytes,
                                std::min<size_t>(SizeofResource(ResourceInstance, found),
                                                 m.helpIndex.size()),
                                m.helpIndex.begin());
    // Stored in one step at the end, replacing whatever an earlier call had left.
    StatusGeometry() = m;
}

void DisposeStatusArea() {
    StatusGeometry() = StatusMetrics{};
}
