// Fuzz target: a layout built from arbitrary bytes (its parts' records, its
// objects' entries and their attribute and text records) drawn into a
// bitmap port for Browse and Layout mode, hit at points and measured for
// its repetitions and portal rows, clicked in the record area of Browse and
// Find, form and list view, its tab order rebuilt from the field objects'
// tab numbers (a field's text record is written as its numbers too), with every button's step bytes
// read and performed (its commands recorded, not run); then the bytes after the first as a
// container's data of the kind the first byte picks (metafile, picture,
// GIF, JPEG, packed bitmap), drawn into a frame. Nothing may crash or read
// outside a buffer, and the file must check sound afterwards.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/record_hit.h"
#include "app/docwindow/tab_order_set.h"
#include "app/files/layout_records.h"
#include "app/layout/drawer_state.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_objects.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_pass.h"
#include "app/layout/object_drawing.h"
#include "app/layout/object_geometry.h"
#include "app/scripts/button_steps.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/fonts.h"
#include "app/support/memory_calls.h"
#include "app/support/toolbox_context.h"
#include "fuzz_target.h"
#include "testing/records_fuzz_start.h"
#include "toolbox/port_coords.h"
#include "toolbox/ports.h"
#include "win/gdi_regions.h"
#include "win/windows.h"

const long kFuzzReplayRuns = 100;

namespace {

const uint8_t kLayoutKey[] = {1, 1};
constexpr size_t kEntryBytes = sizeof(LayoutObjectEntry);
constexpr size_t kMaxObjects = 24;

DocumentRecord* g_document = nullptr;
GrafPort g_port{};

// A 240 x 160 bitmap port, current from start-up on.
void OpenBitmapPort() {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 240, 160);
    ReleaseDC(nullptr, screen);
    SelectObject(dc, bitmap);
    g_port.dc = dc;
    g_port.portRect = Rect{0, 0, 240, 160};
    CurrentPort = ML_OpenPort(&g_port);
}

// The input: a byte of flags, a part record, the object count, then per
// object its entry and the lengths and bytes of its attribute and text
// records (under its own key).
void BuildLayout(const uint8_t* data, size_t size) {
    size_t at = 1;
    auto take = [&](size_t n) {
        const std::span<const uint8_t> s(data + std::min(at, size),
                                         std::min(n, size - std::min(at, size)));
        at += n;
        return s;
    };
    auto lengthByte = [&]() -> size_t { return at < size ? data[at++] : 0; };
    WorkSlot layout, parts, part, attributes, texts, tabNumbers;
    const KeyPath level =
        KeyPath{catalog::top::kLayouts, catalog::kind::kItems}.Add(KeyPathView::At(kLayoutKey));
    SlotOpenLevel(g_document->workingFile, level.data(), layout.slot);
    const std::span<const uint8_t> record = take(kPartRecordBytes);
    if (!record.empty()) {
        SlotOpenLevel(layout.slot, KeyPath{catalog::layout::kParts}.data(), parts.slot);
        SlotOpenLevel(parts.slot, KeyPath{KeySegment::Serial(1)}.data(), part.slot);
        (void)SlotPutSized(part.slot, KeyPath{catalog::layout_part::kRecord}.data(), record);
    }
    SlotOpenLevel(layout.slot, KeyPath{catalog::layout::kAttributes}.data(), attributes.slot);
    SlotOpenLevel(layout.slot, KeyPath{catalog::layout::kTexts}.data(), texts.slot);
    SlotOpenLevel(layout.slot, KeyPath{catalog::layout::kTabNumbers}.data(), tabNumbers.slot);
    LoadCurrentLayout(g_document, kLayoutKey);
    const size_t count = std::min(lengthByte(), kMaxObjects);
    for (size_t i = 0; i < count && at < size; ++i) {
        LayoutObjectEntry entry{};
        const std::span<const uint8_t> bytes = take(kEntryBytes);
        std::memcpy(&entry, bytes.data(), bytes.size());
        const std::span<const uint8_t> a = take(lengthByte());
        const std::span<const uint8_t> t = take(lengthByte());
        if (HasOwnKey(entry)) {
            if (!a.empty()) (void)SlotPutSized(attributes.slot, entry.ownKey, a);
            if (!t.empty()) (void)SlotPutSized(texts.slot, entry.ownKey, t);
            if (!t.empty() && entry.kind == kFieldObject)
                (void)SlotPutSized(tabNumbers.slot, entry.ownKey, t);
        }
        AddLayoutObject(g_document->currentLayout, entry);
    }
}

void DrawAndHit(uint8_t flags) {
    LayoutPassState& pass = PassState();
    pass.document = g_document;
    pass.flags = uint32_t(flags) * 0x010203u;
    pass.drawKind = flags % 3;
    pass.redrawOption = (flags >> 2) & 1;
    g_document->drawing.zoom = int16_t(25 << (flags >> 6));  // 25 to 200 %
    if (!BeginLayoutPass()) std::abort();
    for (int16_t i = 0; i < g_document->layoutPartCount; ++i)
        DrawRecordParts(i, 0,
                        reinterpret_cast<const LayoutPartEntry*>(*g_document->layoutParts)[i].top);
    EndLayoutPass();
    DrawLayoutObjects(g_document, pass.redrawOption);
    int16_t count = 0;
    Handle list = GetLayoutObjectList(g_document->currentLayout, &count);
    for (int16_t i = 0; i < count; ++i) {
        Rect r;
        int16_t dh = 0, dv = 0, rowHeight = 0;
        GetObjectDrawBounds(g_document->currentLayout, i, true, kMaxRepetitions, &r, &dh, &dv);
        GetPortalRowRect(g_document->currentLayout, i, 0, 0, &r, &rowHeight);
        RepetitionAtPoint(g_document->currentLayout, i, MakePoint(10, 10));
    }
    for (const Point p : {MakePoint(0, 0), MakePoint(50, 20), MakePoint(-5, 300)}) {
        int16_t index = -1, button = 0, group = 0;
        if (HitLayoutObject(g_document, p, list, 0, &index, &button, &group) &&
            (index < 0 || index >= count || button >= count || group >= count))
            std::abort();
    }
    ComputeBodyMetrics(g_document);
}

// Stored tab numbers are read as untrusted: one per repetition shown,
// each -1 to 9999; the order rebuilt from them names only the layout's
// objects.
void RebuildTabOrderFromNumbers() {
    int16_t count = 0;
    GetLayoutObjectList(g_document->currentLayout, &count);
    for (int16_t i = 0; i < count; ++i)
        for (const int16_t n : LoadTabNumbers(g_document, i))
            if (n < kNoTabNumber || n > kMaxTabNumber) std::abort();
    RebuildTabOrder(g_document);
    TabOrder order;
    LoadTabOrder(g_document->currentLayout, &order);
    for (int16_t e = 0; e < order.count; ++e)
        if (order.entries[e][0] < 0 || order.entries[e][0] >= count || order.entries[e][1] < 1)
            std::abort();
    DisposeTabOrder(&order);
}

// A button's step as its commands would receive it: a choice of Go to
// Record and the texts' lengths within their room.
class CheckedButtonCommands final : public ButtonStepServices {
  public:
    void RunMenuCommand(DocumentRecord*, int16_t menu, int16_t item) override {
        if (menu <= 0 || item <= 0) std::abort();
    }
    void GoToRecord(DocumentRecord*, uint8_t, int32_t) override {}
    void GoToLayout(DocumentRecord*, const uint8_t* layout) override { Check(layout); }
    void GoToField(DocumentRecord*, const uint8_t* field) override { Check(field); }
    void PerformFind(DocumentRecord*) override {}
    void ExitRecord(DocumentRecord*) override {}
    bool FieldBeingEdited(DocumentRecord*) override { return false; }

  private:
    static void Check(const uint8_t* text) {
        if (text[0] > kButtonTextRoom) std::abort();
    }
};
CheckedButtonCommands g_buttonCommands;

// Clicks at points of the record area in both modes and views; a button
// hit, and every button of the layout, has its step performed.
void ClickButtons(uint8_t flags) {
    DocumentRecord* d = g_document;
    d->contentRect = Rect{0, 0, 240, 160};
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    for (int view = 0; view < 4; ++view) {
        d->windowMode = (view & 1) ? kModeFind : kModeBrowse;
        d->viewOptions = (view & 2) ? kViewOptionListView : 0;
        d->topRecord = flags & 3;
        for (const Point p : {MakePoint(0, 0), MakePoint(50, 20), MakePoint(120, 150),
                              MakePoint(-5, 300), MakePoint(239, 159)}) {
            RecordHit hit;
            Point at = p;
            (void)HitTestRecordArea(d, &hit, &at, true);
            if (hit.object < -1 || hit.object >= count || hit.portalObject < -1 ||
                hit.portalObject >= count || hit.repetition < 1)
                std::abort();
            if (hit.hitKind == kHitButton) PerformButtonStep(d, *LayoutObjectAt(list, hit.object));
        }
    }
    d->windowMode = kModeBrowse;
    d->viewOptions = 0;
    for (int16_t i = 0; i < count; ++i)
        if (LayoutObjectAt(list, i)->kind == kLayoutGroupBegin)
            PerformButtonStep(d, *LayoutObjectAt(list, i));
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    std::vector<uint8_t> form{0x41, 31, 4, 0, 0, 0, 0, 0, 0, 0, 100};
    form.resize(1 + kPartRecordBytes);
    form[27] = 2, form[29] = 0xFF;  // a red fill
    form.push_back(4);
    const auto object = [&](uint8_t kind, int16_t left, int16_t top, int16_t right, int16_t bottom,
                            uint8_t key, std::vector<uint8_t> attributes,
                            std::vector<uint8_t> text) {
        LayoutObjectEntry e{};
        e.kind = kind;
        e.bounds = Rect{left, top, right, bottom};
        e.kindWord1 = 3;
        e.kindBytes[2] = 2;
        if (key) e.ownKey[0] = 2, e.ownKey[1] = 1, e.ownKey[2] = key;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&e);
        form.insert(form.end(), bytes, bytes + kEntryBytes);
        form.push_back(uint8_t(attributes.size()));
        form.insert(form.end(), attributes.begin(), attributes.end());
        form.push_back(uint8_t(text.size()));
        form.insert(form.end(), text.begin(), text.end());
    };
    object(1, 5, 5, 120, 25, 7, {0, 0, 0, 12, 1, 0, 0, 0, 0, 2}, {4, 'N', 'a', 'm', 'e'});
    object(0, 10, 30, 200, 90, 8, std::vector<uint8_t>(166, 1), {});
    object(11, 10, 95, 200, 150, 0, {}, {});
    object(5, 60, 60, 10, 10, 0, {}, {});
    // Field objects with damaged tab records: numbers out of range, more
    // numbers than repetitions, an odd byte, and equal numbers.
    std::vector<uint8_t> tabs = form;
    tabs[1 + kPartRecordBytes] = 7;
    const auto field = [&](int16_t left, uint8_t key, std::vector<uint8_t> numbers) {
        const size_t at = form.size();
        object(0, left, 30, int16_t(left + 40), 90, key, {}, std::move(numbers));
        tabs.insert(tabs.end(), form.begin() + long(at), form.end());
        form.resize(at);
    };
    field(10, 20, {0x27, 0x10, 0xFF, 0xFE, 0, 2, 0, 1, 0, 9});
    field(60, 21, {0, 3, 0});
    field(110, 22, {0x80, 0, 0x7F, 0xFF, 0, 0});
    std::vector<uint8_t> portal = form;
    portal[0] = 0x92;
    // A button (group begin, label, end) going to the next record, and one
    // whose text claims more than its room.
    std::vector<uint8_t> buttons = form;
    buttons[1 + kPartRecordBytes] = 10;
    for (const uint8_t length : {uint8_t(2), uint8_t(200)}) {
        LayoutObjectEntry begin{};
        begin.kind = 8;
        begin.bounds = Rect{20, 100, 90, 120};
        begin.stepCode = 16;
        begin.stepOptions[0] = 2;
        auto* bytes = reinterpret_cast<uint8_t*>(&begin);
        bytes[24] = length, bytes[25] = 4;
        LayoutObjectEntry label = begin, end = begin;
        label.kind = 1, label.stepCode = 0;
        end.kind = 9;
        for (const LayoutObjectEntry& e : {begin, label, end}) {
            const auto* b = reinterpret_cast<const uint8_t*>(&e);
            buttons.insert(buttons.end(), b, b + kEntryBytes);
            buttons.push_back(0);
            buttons.push_back(0);
        }
    }
    // A packed bitmap of 2 x 2 pixels, 24 bits, rows of 8 bytes (4: its kind).
    std::vector<uint8_t> bitmap{4, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
    bitmap.resize(1 + 40);
    for (int i = 0; i < 16; ++i) bitmap.push_back(uint8_t(i * 16));
    return {form, portal, buttons, bitmap, tabs};
}

// The bytes after the first, in a handle of exactly their size, as a
// container value of the kind data[0] picks, drawn into a frame.
void DrawAsContainer(const uint8_t* data, size_t size) {
    constexpr OSType kKinds[] = {FourChars("META"), FourChars("PICT"), FourChars("GIFf"),
                                 FourChars("JPEG"), FourChars("DIB ")};
    Handle bytes = NewHandle(int32_t(size - 1));
    if (!bytes) return;
    if (size > 1) std::memcpy(*bytes, data + 1, size - 1);
    FlavorList value{};
    ClearFlavorList(&value);
    AddScrapFlavor(&value, kKinds[data[0] % std::size(kKinds)], reinterpret_cast<uint64_t>(bytes),
                   kFlavorHandle);
    DrawContainerValue(value, Rect{10, 10, 130, 90}, 0);
    DisposeHandle(bytes);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartRecordsLayerForFuzz();
    QDrawCacheInit();
    InitDefaultTextsAndFonts();
    OpenBitmapPort();
    InstallButtonStepServices(&g_buttonCommands);
    g_document = OpenNewFileForFuzz("C:\\LAYOUT.QZ3");
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    CreateLayoutRecords(g_document->workingFile, kLayoutKey, nullptr);
    BuildLayout(data, size);
    DrawAndHit(data[0]);
    ClickButtons(data[0]);
    RebuildTabOrderFromNumbers();
    DrawAsContainer(data, size);
    if (g_document->currentLayout >= 0) DisposeLayoutObjectList(g_document->currentLayout);
    g_document->currentLayout = -1;
    DisposePartList(g_document);
    DeleteLayoutRecords(g_document->workingFile, kLayoutKey);
    if (!SlotVerify(g_document->workingFile)) {
        std::fprintf(stderr, "the file does not check sound after drawing\n");
        std::abort();
    }
    return 0;
}
