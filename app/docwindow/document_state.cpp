// The usage statistics, window state, record count and file options
// stored with a file.
#include "app/docwindow/document_state.h"

#include <algorithm>

#include "app/docwindow/layout_furniture.h"
#include "app/slots/big_endian.h"
#include "app/slots/catalog_ids.h"
#include "app/support/app_preferences.h"
#include "app/support/toolbox_context.h"
#include "engine/key_path.h"
#include "toolbox/datetime.h"
#include "win/frames.h"
#include "win/nls.h"
#include "win/version.h"
#include "win/windows.h"

using namespace catalog;

namespace {

constexpr int32_t kNoLimit = 0x7FFFFFFF;
// The stored record count: its length byte 5, a byte not used, the count.
constexpr uint8_t kRecordCountLength = 5;
constexpr KeyPath kStatisticsKey{top::kDocument, document::kStatistics};
constexpr KeyPath kWindowStateKey{top::kDocument, document::kWindowState};
constexpr KeyPath kRecordCountKey{top::kDocument, document::kRecordCount};
// The default option word of the file options: bits 0 and 1.
constexpr uint16_t kDefaultFileOptions = 3;

// The measures a stored state may bring: units 0 inches, 1 centimetres,
// 2 pixels; a grid of 1 to 1,000 units.
constexpr uint8_t kInchesUnit = 0, kMostRulerUnit = 2;
constexpr int16_t kMostGridSpacing = 1000;

// Byte offsets of the stored window state.
enum : size_t {
    kSortAt = 1,
    kStateByteAt = 2,
    kRectAt = 4,
    kRectCopyAt = 12,
    kFlagsAt = 20,
    kUnitAt = 24,
    kSecondUnitAt = 25,
    kGridAt = 26,
    kTSquareAt = 28,
    kSettingsAt = 32,
};

bool ReadOnlySlot(slots::Slot slot) {
    return SlotEntry(slot).readOnly != 0;
}

// A rectangle stored in the Macintosh order: top, left, bottom, right.
void PutRect(uint8_t* p, const Rect& r) {
    Store16(p, uint16_t(r.top));
    Store16(p + 2, uint16_t(r.left));
    Store16(p + 4, uint16_t(r.bottom));
    Store16(p + 6, uint16_t(r.right));
}
// Rect is filled as left, top, right, bottom, so the stored pairs are read crosswise: bytes 0 and
// 1 are the top but go second.
Rect GetRect(const uint8_t* p) {
    return Rect{int16_t(Stored16(p + 2)), int16_t(Stored16(p)), int16_t(Stored16(p + 6)),
                int16_t(Stored16(p + 4))};
}

// LOCALE_IMEASURE gives "0" for metric and "1" for US measures. A failed call counts as not
// metric.
bool SystemIsMetric() {
    char value[4] = {};
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, value, sizeof value) > 0 &&
           value[0] == '0';
}

Rect MdiClientRect() {
    RECT r{};
    if (MdiClientWindow) GetClientRect(MdiClientWindow, &r);
    return Rect{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
}

uint32_t Now() {
    uint32_t now = 0;
    GetDateTime(&now);
    return now;
}

bool SingleUser(const DocumentRecord* d) {
    return d->singleUser != 0;
}

}  // namespace

// ---- Usage statistics ----------------------------------------------------------------------

bool ReadDocumentState(slots::Slot slot, DocumentState* state) {
    // A record of any other length than the expected one is not used. The state is then filled
    // with starting values and the result is false, so callers can use the state either way and
    // need the result only to learn where it came from.
    uint8_t bytes[kDocumentStateBytes];
    uint16_t length = 0;
    if (SlotGetSized(slot, kStatisticsKey.data(), bytes, &length) &&
        length == kDocumentStateBytes) {
        for (size_t i = 0; i < state->numbers.size(); ++i)
            state->numbers[i] = Stored32(bytes + 4 * i);
        return true;
    }
    state->numbers.fill(0);
    state->numbers[kStateLimitA] = kNoLimit;
    // Starts at the greatest int32, so the first std::min in UpdateUsageStatistics takes the
    // running system's version.
    state->numbers[kStateLowestSystem] = kNoLimit;
    state->numbers[kStateCreated] = int32_t(Now());
    return false;
}

void WriteDocumentState(slots::Slot slot, const DocumentState& state) {
    if (ReadOnlySlot(slot)) return;
    uint8_t bytes[kDocumentStateBytes];
    for (size_t i = 0; i < state.numbers.size(); ++i) Store32(bytes + 4 * i, state.numbers[i]);
    SlotPutSized(slot, kStatisticsKey.data(), bytes);
}

int32_t RunningSystemVersion() {
    // GetVersion has the major version in its lowest byte and the minor version in the next. They
    // are swapped so that versions compare as plain numbers: 5.1 gives 0x0501, which is above
    // 0x0400 for 4.0.
    const DWORD version = GetVersion();
    return int32_t((version & 0xFF) << 8 | (version >> 8 & 0xFF));
}

// Reads the statistics, counts one opening or closing and writes them back. For a read-only
// document or a guest it returns before touching the record, so createdAt and openedAt are then
// not set here. The opening call sets d->openedAt, which the closing call needs for its time.
void UpdateUsageStatistics(DocumentRecord* d, uint8_t opener, bool opening) {
    // A guest's statistics are its host's to keep.
    if (d->readOnly || SlotEntry(d->workingFile).kind == slots::SlotKind::kGuest) return;
    const slots::Slot slot = d->databaseFile;
    DocumentState s;
    const bool stored = ReadDocumentState(slot, &s);
    auto& n = s.numbers;
    // A file without statistics was keyed by the time its open took (its
    // password records are hashed with it): that time is its creation time.
    if (!stored && d->fileKey != 0) n[kStateCreated] = int32_t(d->fileKey);
    d->createdAt = uint32_t(n[kStateCreated]);
    if (opening) {
        d->openedAt = Now();
        if (SingleUser(d)) {
            if (opener == 0) ++n[kStateImproperCloses];
            // A single user has the file alone, so openings still counted as open were never
            // counted as closed. After 3 multi-user openings and 2 closings, the 1 left over is
            // added to kStateLeftoverOpens and the present count goes back to 0.
            n[kStateLeftoverOpens] += n[kStateMultiUserOpenNow];
            n[kStateMultiUserOpenNow] = 0;
        } else {
            ++n[kStateMultiUserOpens];
            ++n[kStateMultiUserOpenNow];
            n[kStateMostMultiUser] = std::max(n[kStateMostMultiUser], n[kStateMultiUserOpenNow]);
        }
        const int32_t system = RunningSystemVersion();
        n[kStateLowestSystem] = std::min(n[kStateLowestSystem], system);
        n[kStateHighestSystem] = std::max(n[kStateHighestSystem], system);
    } else if (SingleUser(d)) {
        // The time open in seconds: opened at 1,000 and closed at 4,600 gives 3,600, which is
        // added to the total and compared with the longest opening so far.
        const int32_t open = int32_t(Now() - d->openedAt);
        ++n[kStateSingleUserCloses];
        n[kStateSingleUserSeconds] += open;
        n[kStateLongestOpening] = std::max(n[kStateLongestOpening], open);
    } else {
        --n[kStateMultiUserOpenNow];
    }
    n[kStateLargestCount] = std::max(n[kStateLargestCount], d->recordCount);
    WriteDocumentState(slot, s);
}

// ---- Window state --------------------------------------------------------------------------

std::array<uint8_t, kWindowStateBytes> WindowStateBytes(const WindowStateRecord& w) {
    // Bytes that no field covers, such as byte 3, stay zero. Byte 0 holds the size less one, which
    // ParseWindowState checks.
    std::array<uint8_t, kWindowStateBytes> b{};
    b[0] = uint8_t(kWindowStateBytes - 1);
    b[kSortAt] = w.sortState;
    b[kStateByteAt] = w.stateByte;
    PutRect(b.data() + kRectAt, w.rect);
    PutRect(b.data() + kRectCopyAt, w.rectCopy);
    Store32(b.data() + kFlagsAt, int32_t(w.flags));
    b[kUnitAt] = w.rulerUnit;
    b[kSecondUnitAt] = w.secondUnit;
    Store16(b.data() + kGridAt, uint16_t(w.gridSpacing));
    Store16(b.data() + kTSquareAt, uint16_t(w.tSquareV));
    Store16(b.data() + kTSquareAt + 2, uint16_t(w.tSquareH));
    // The settings word is stored as the writer held it, low byte first.
    b[kSettingsAt] = uint8_t(w.layoutSettings & 0xFF);
    b[kSettingsAt + 1] = uint8_t(w.layoutSettings >> 8);
    return b;
}

bool ParseWindowState(std::span<const uint8_t> b, WindowStateRecord* w) {
    // Both tests come before the first write, so a refused value leaves w as it was. The offsets
    // read below are fixed and rely on the full size being there.
    if (b.size() != kWindowStateBytes || b[0] != kWindowStateBytes - 1) return false;
    w->sortState = b[kSortAt];
    w->stateByte = b[kStateByteAt];
    w->rect = GetRect(b.data() + kRectAt);
    w->rectCopy = GetRect(b.data() + kRectCopyAt);
    w->flags = uint32_t(Stored32(b.data() + kFlagsAt));
    w->rulerUnit = b[kUnitAt];
    w->secondUnit = b[kSecondUnitAt];
    w->gridSpacing = int16_t(Stored16(b.data() + kGridAt));
    w->tSquareV = int16_t(Stored16(b.data() + kTSquareAt));
    w->tSquareH = int16_t(Stored16(b.data() + kTSquareAt + 2));
    w->layoutSettings = uint16_t(b[kSettingsAt] | b[kSettingsAt + 1] << 8);
    return true;
}

bool ReadWindowState(slots::Slot slot, WindowStateRecord* w) {
    // A plain value: its length byte first, as the record's byte 0.
    uint8_t value[256] = {};
    // The largest length byte, 255, gives a span of 256 bytes, exactly the buffer, so a damaged
    // length cannot lead past it.
    return SlotGet(slot, kWindowStateKey.data(), value) &&
           ParseWindowState(std::span<const uint8_t>(value, size_t(value[0]) + 1), w);
}

void InitWindowState(WindowStateRecord* w) {
    *w = WindowStateRecord{};
    // Without an MDI client window this is an all-zero rectangle, which PlacedWindowRect takes as
    // having no size and replaces with the client area.
    w->rect = w->rectCopy = MdiClientRect();
    w->flags = window_state::kDefaultFlags;
    w->rulerUnit = SystemIsMetric() ? 1 : 0;
}

void CaptureWindowState(const DocumentRecord* d, WindowStateRecord* w) {
    using namespace window_state;
    // The stored state is the base, so a document whose window is gone keeps its last stored
    // rectangle. The fields set next come from the document itself.
    if (!ReadWindowState(d->databaseFile, w)) InitWindowState(w);
    w->sortState = d->sorted;
    w->stateByte = d->windowStateByte;
    // ApplyWindowState keeps the minimised and maximised bits out of windowFlags, so the window
    // itself supplies them below.
    w->flags = d->windowFlags & kStoredMask;
    w->rulerUnit = d->rulerUnit;
    w->secondUnit = d->secondUnit;
    w->gridSpacing = d->gridSpacing;
    w->tSquareH = d->tSquareH;
    w->tSquareV = d->tSquareV;
    w->layoutSettings = d->layoutSettings;
    if (d->window && IsWindow(d->window)) {
        WINDOWPLACEMENT placement{};
        // GetWindowPlacement needs the length set beforehand. It gives the restored rectangle, so
        // a minimised or maximised window is stored with the size it would return to.
        placement.length = sizeof placement;
        GetWindowPlacement(d->window, &placement);
        const RECT& r = placement.rcNormalPosition;
        w->rect = Rect{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
        if (IsIconic(d->window))
            w->flags |= kMinimised;
        else if (IsZoomed(d->window))
            w->flags |= kMaximised;
    }
    w->rectCopy = w->rect;
}

void StoreWindowState(slots::Slot slot, WindowStateRecord w) {
    using namespace window_state;
    if (ReadOnlySlot(slot)) return;
    WindowStateRecord stored;
    // Compares the new kUseSystemFormats bit with the stored one. If the stored bit is clear and
    // the new one set, the XOR is not zero and kFormatsCheckPending is set; if both are the same,
    // it is cleared. Without kFormatsDiffer or a readable stored state, the flags are written as
    // they came.
    if ((w.flags & kFormatsDiffer) && ReadWindowState(slot, &stored)) {
        const bool changed = ((stored.flags ^ w.flags) & kUseSystemFormats) != 0;
        w.flags = changed ? w.flags | kFormatsCheckPending : w.flags & ~kFormatsCheckPending;
    }
    SlotPut(slot, kWindowStateKey.data(), WindowStateBytes(w).data());
}

void ApplyWindowState(const WindowStateRecord& w, DocumentRecord* d) {
    using namespace window_state;
    d->sorted = w.sortState;
    d->windowStateByte = w.stateByte;
    // Bits outside kKnownFlags are dropped. The minimised and maximised bits go too, because the
    // user can change them at any time and CaptureWindowState reads them afresh from the window.
    d->windowFlags = w.flags & kKnownFlags & ~(kMinimised | kMaximised);
    // A damaged or foreign state's measures are not used: each one out of
    // its range takes the default a new file has.
    const WindowStateRecord defaults{};
    // Zero is inside the layout and kLayoutExtent is not, so a T-square place of -1 takes the
    // default.
    const auto inLayout = [](int16_t place) { return place >= 0 && place < kLayoutExtent; };
    d->rulerUnit = w.rulerUnit <= kMostRulerUnit ? w.rulerUnit : kInchesUnit;
    d->secondUnit = w.secondUnit;
    // A spacing of 0 or 1,001 takes the default, while 1 and 1,000 are kept.
    d->gridSpacing = w.gridSpacing > 0 && w.gridSpacing <= kMostGridSpacing ? w.gridSpacing
                                                                            : defaults.gridSpacing;
    d->tSquareH = inLayout(w.tSquareH) ? w.tSquareH : defaults.tSquareH;
    d->tSquareV = inLayout(w.tSquareV) ? w.tSquareV : defaults.tSquareV;
    d->layoutSettings = w.layoutSettings;
}

// Keeps the stored rectangle if it has a size and overlaps the area, however little. With an area
// from 0 to 800 across, a window from 790 to 1,000 stays where it was; one that starts at 800 only
// touches the edge, and the whole area is returned instead.
Rect PlacedWindowRect(const Rect& stored, const Rect& area) {
    const bool sized = stored.right > stored.left && stored.bottom > stored.top;
    const bool meets = stored.left < area.right && stored.right > area.left &&
                       stored.top < area.bottom && stored.bottom > area.top;
    return sized && meets ? stored : area;
}

// ---- Record count ----------------------------------------------------------------------------

bool StoredRecordCount(slots::Slot slot, int32_t* count) {
    uint8_t value[256] = {};
    // A value that is absent or has another length is refused before count is written, so the
    // caller's number stays as it was.
    if (!SlotGet(slot, kRecordCountKey.data(), value) || value[0] != kRecordCountLength)
        return false;
    *count = Stored32(value + 2);
    return true;
}

void StoreRecordCount(slots::Slot slot, int32_t count) {
    if (ReadOnlySlot(slot)) return;
    uint8_t value[1 + kRecordCountLength] = {kRecordCountLength, 0};
    Store32(value + 2, count);
    SlotPut(slot, kRecordCountKey.data(), value);
}

// ---- File options ----------------------------------------------------------------------------

void ReadFileOptions(DocumentRecord* d, DocumentPreferences* options) {
    // A file without preferences gets the defaults, written back at once unless the document is
    // read-only, so the next opening can find them. The option word goes to d->documentOptions in
    // both cases.
    if (!ReadDocumentPreferences(d, options)) {
        *options = DocumentPreferences{};
        options->flags = kDefaultFileOptions;
        if (!PrefFlag(kPrefPictDefault)) options->flags |= kDocPrefNoCompatibleGraphics;
        if (!d->readOnly) WriteDocumentPreferences(d, *options);
    }
    d->documentOptions = options->flags;
}
