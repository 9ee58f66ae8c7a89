// The tab numbers of field objects and the working set the Set Tab Order
// mode numbers. The working set lives in levels of the window's scratch
// file (scratch::kTabOrderWork), so that a crash or a Cancel can never
// leave working numbers where Tab reads the stored order:
//   1/(top, left, object)  the position index, a box per key (value: object,
//                          repetition), walked top to bottom, left to right
//   2/(object, repetition) the box's number (none: -1)
//   3/(32767 - object)     the objects that show boxes, front-most first
//   4/(number)             while a repeating field is selected: the objects
//                          whose first repetition was numbered meanwhile
//   205/{n}                the merged default order
// Positions are stored with 0x8000 added, so that their unsigned key
// order is their signed order.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/docwindow/doc_window.h"
#include "app/docwindow/tab_order_set.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_objects.h"
#include "app/layout/object_geometry.h"
#include "app/layout/object_records.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/alerts.h"
#include "app/support/drawing_calls.h"
#include "docwindow/tab_order_mode_state.h"
#include "toolbox/os_utilities.h"
#include "win/gdi_objects.h"
#include "win/gdi_regions.h"

namespace {

constexpr uint8_t kPositions = 1, kNumbers = 2, kShown = 3, kFirstNumbered = 4, kOrder = 205;
constexpr int16_t kOmittedAlert = 1584;
constexpr int16_t kAddButton = 1;
// The most repetitions whose numbers are kept. One record holds at most
// kWordsPerRecord of them; an object showing more keeps the rest in further
// records (TabNumbersKey), so that a reader of the first record alone still
// reads the first numbers.
constexpr size_t kMaxStoredRepetitions = 1000;
constexpr size_t kWordsPerRecord = slots::kPutValueMax / 2;
constexpr size_t kRecordsPerObject =
    (kMaxStoredRepetitions + kWordsPerRecord - 1) / kWordsPerRecord;

using tab_order::Mode;

KeyPath Words(std::initializer_list<int32_t> words) {
    std::array<uint8_t, 8> bytes{};
    size_t n = 0;
    for (const int32_t w : words) {
        bytes[n++] = uint8_t(uint32_t(w) >> 8);
        bytes[n++] = uint8_t(w);
    }
    return KeyPath{std::span<const uint8_t>(bytes.data(), n)};
}
int32_t Biased(int16_t v) {
    return int32_t(v) + 0x8000;
}
int16_t WordAt(const uint8_t* p) {
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}
// A value of two words, length byte first.
std::array<uint8_t, 5> PairValue(int16_t a, int16_t b) {
    return {4, uint8_t(uint16_t(a) >> 8), uint8_t(a), uint8_t(uint16_t(b) >> 8), uint8_t(b)};
}

KeyPath LevelKey(uint8_t id) {
    return KeyPath{id};
}
KeyPath BoxKey(TabBox box) {
    return Words({box.object, box.repetition});
}
KeyPath PositionKey(const Rect& r, int16_t object) {
    return Words({Biased(r.top), Biased(r.left), object});
}

// Every value of a level in key order (key bytes after the length bytes).
template <class F>
void WalkLevel(slots::Slot parent, uint8_t id, F each) {
    WorkSlot walk;
    if (parent == slots::kNoSlot || !SlotFindLevel(parent, LevelKey(id).data(), walk.slot)) return;
    uint8_t key[256] = {}, value[256] = {};
    while (SlotNext(walk.slot, key, value)) each(key, value);
}
std::vector<TabBox> BoxesOf(slots::Slot parent, uint8_t id) {
    std::vector<TabBox> boxes;
    WalkLevel(parent, id, [&](const uint8_t*, const uint8_t* v) {
        if (v[0] >= 4) boxes.push_back({WordAt(v + 1), WordAt(v + 3)});
    });
    return boxes;
}

void ResetLevel(slots::Slot parent, uint8_t id, slots::Slot* level) {
    SlotDelete(parent, LevelKey(id).data());
    if (*level == slots::kNoSlot) NewSlot(level);
    SlotCreateLevel(parent, LevelKey(id).data(), *level);
}

LayoutObjectEntry EntryOf(DocumentRecord* window, int16_t object, bool* ok) {
    int16_t count = 0;
    Handle list = GetLayoutObjectList(window->currentLayout, &count);
    *ok = list && object >= 0 && object < count;
    return *ok ? *LayoutObjectAt(list, object) : LayoutObjectEntry{};
}

int16_t RepetitionsOf(const LayoutObjectEntry& entry) {
    return ShownRepetitions(entry, nullptr);
}

// Record part of the object's numbers: 0 the first, under the object's own
// key; a further one in a level of its own beside the objects' records,
// named 02 FF (0x10 + part), a word outside the serial numbers that own
// keys are (a key cannot hold a value and records under it at once).
KeyPath TabNumbersKey(const LayoutObjectEntry& entry, size_t part) {
    KeyPath key{catalog::layout::kTabNumbers};
    const std::array<uint8_t, 3> further{2, 0xFF, uint8_t(0x10 + part)};
    if (part > 0) key.Add(std::span<const uint8_t>(further));
    return key.Add(std::span<const uint8_t>(entry.ownKey + 1, entry.ownKey[0]));
}

// Boxes of the set with their numbers, in positional order.
void PutNumber(TabBox box, int16_t number) {
    const auto v = PairValue(number, 0);
    const uint8_t value[] = {2, v[1], v[2]};
    SlotPut(Mode().set.numbers, BoxKey(box).data(), value);
}

}  // namespace

// ---- Stored numbers -------------------------------------------------------

bool IsTabAbleField(const LayoutObjectEntry& entry) {
    return entry.kind == kFieldObject && !(entry.state & 0x80) && ObjectDisplayStyle(entry) != 3;
}

TabNumberRecords::TabNumberRecords(DocumentRecord* window) : window_(window) {
    open_ = window && OpenLayoutListLevel(window->currentLayout, level_.slot);
}

std::vector<int16_t> TabNumberRecords::Load(int16_t object) const {
    bool ok = false;
    const LayoutObjectEntry entry = EntryOf(window_, object, &ok);
    std::vector<int16_t> numbers(size_t(ok ? RepetitionsOf(entry) : 0), kNoTabNumber);
    if (!ok || !open_ || !HasOwnKey(entry)) return numbers;
    // Stored bytes are untrusted: only whole words, only the repetitions
    // the object shows, only numbers a box can hold; a record not full is
    // the last one.
    size_t r = 0;
    for (size_t part = 0; part < kRecordsPerObject && r < numbers.size(); ++part) {
        std::array<uint8_t, 2 * kWordsPerRecord> stored;
        uint16_t length = 0;
        if (!SlotGetSized(level_.slot, TabNumbersKey(entry, part).data(), stored, &length)) break;
        const size_t words =
            std::min<size_t>(std::min<size_t>(length, stored.size()) / 2, numbers.size() - r);
        for (size_t w = 0; w < words; ++w, ++r) {
            const int16_t n = WordAt(&stored[2 * w]);
            numbers[r] = n >= kNoTabNumber && n <= kMaxTabNumber ? n : kNoTabNumber;
        }
        if (length < stored.size()) break;
    }
    return numbers;
}

bool TabNumberRecords::Store(int16_t object, const std::vector<int16_t>& numbers) {
    int16_t count = 0;
    Handle list = GetLayoutObjectList(window_->currentLayout, &count);
    if (!open_ || !list || object < 0 || object >= count) return false;
    LayoutObjectEntry entry = *LayoutObjectAt(list, object);
    if (!HasOwnKey(entry)) {
        if (!GiveObjectOwnKey(window_->currentLayout, &entry)) return false;
        *LayoutObjectAt(list, object) = entry;
        SaveLayoutObjects(window_->currentLayout);
    }
    std::vector<uint8_t> bytes;
    for (const int16_t n : numbers) {
        bytes.push_back(uint8_t(uint16_t(n) >> 8));
        bytes.push_back(uint8_t(n));
    }
    // Reading stops after a record that is not full, so parts left from
    // more repetitions matter only after a full last record: that one's
    // next part goes.
    bool stored = true;
    for (size_t part = 0; part < kRecordsPerObject; ++part) {
        const KeyPath key = TabNumbersKey(entry, part);
        const size_t from = 2 * part * kWordsPerRecord;
        if (part > 0 && from >= bytes.size()) {
            SlotDelete(level_.slot, key.data());
            break;
        }
        const size_t length = std::min(bytes.size() - from, 2 * kWordsPerRecord);
        stored =
            SlotPutSized(level_.slot, key.data(), std::span(bytes).subspan(from, length)) && stored;
        if (length < 2 * kWordsPerRecord) break;
    }
    return stored;
}

std::vector<int16_t> LoadTabNumbers(DocumentRecord* window, int16_t object) {
    return TabNumberRecords(window).Load(object);
}

void SetTabNumber(std::vector<int16_t>* numbers, int16_t repetition, int16_t number) {
    if (repetition >= 1 && size_t(repetition) <= numbers->size())
        (*numbers)[size_t(repetition - 1)] = number;
}

bool StoreTabNumbers(DocumentRecord* window, int16_t object, const std::vector<int16_t>& numbers) {
    return TabNumberRecords(window).Store(object, numbers);
}

// ---- The working set ------------------------------------------------------

bool CreateTabWorkingSet(DocumentRecord* window) {
    tab_order::ModeState& m = Mode();
    DropTabWorkingSet(window);
    if (!window || window->scratchFile == slots::kNoSlot) return false;
    m.set.window = window;
    ResetLevel(window->scratchFile, catalog::scratch::kTabOrderWork, &m.set.root);
    for (auto [id, slot] : {std::pair{kPositions, &m.set.positions},
                            {kNumbers, &m.set.numbers},
                            {kShown, &m.set.shown},
                            {kFirstNumbered, &m.set.firstNumbered}})
        ResetLevel(m.set.root, id, slot);
    int16_t count = 0;
    Handle list = GetLayoutObjectList(window->currentLayout, &count);
    m.total = 0;
    const TabNumberRecords stored(window);
    for (int16_t i = 0; list && i < count; ++i) {
        if (!IsTabAbleField(*LayoutObjectAt(list, i))) continue;
        const std::vector<int16_t> numbers = stored.Load(i);
        Rect first{};
        int16_t dh = 0, dv = 0;
        (void)GetObjectRepetitionRects(window, i, &dh, &dv, &first, false);
        for (int16_t r = 1; r <= int16_t(numbers.size()); ++r) {
            Rect at = first;
            OffsetRect(&at, int16_t(dh * (r - 1)), int16_t(dv * (r - 1)));
            const auto value = PairValue(i, r);
            SlotPut(m.set.positions, PositionKey(at, i).data(), value.data());
            // A box without an entry reads as -1.
            if (numbers[size_t(r - 1)] != kNoTabNumber) PutNumber({i, r}, numbers[size_t(r - 1)]);
            ++m.total;
        }
        const auto shown = PairValue(i, 1);
        SlotPut(m.set.shown, Words({32767 - i}).data(), shown.data());
    }
    return true;
}

void DropTabWorkingSet(DocumentRecord* window) {
    tab_order::ModeState& m = Mode();
    DocumentRecord* owner = m.set.window ? m.set.window : window;
    if (owner && owner->scratchFile != slots::kNoSlot && m.set.root != slots::kNoSlot)
        SlotDelete(owner->scratchFile, LevelKey(catalog::scratch::kTabOrderWork).data());
    for (slots::Slot* s :
         {&m.set.root, &m.set.positions, &m.set.numbers, &m.set.shown, &m.set.firstNumbered})
        if (*s != slots::kNoSlot) {
            SlotFreeId(*s);
            *s = slots::kNoSlot;
        }
    m.set.window = nullptr;
}

// (One walk of each level: a read per box would cost a search each.)
std::vector<std::pair<TabBox, int16_t>> TabNumbersByPosition() {
    // The walk meets the boxes in key order: (object, repetition) as
    // unsigned big-endian words, the order of the packed pair.
    using Packed = std::pair<uint32_t, int16_t>;
    const auto pack = [](const uint8_t* words) {
        return uint32_t(words[0]) << 24 | uint32_t(words[1]) << 16 | uint32_t(words[2]) << 8 |
               words[3];
    };
    std::vector<Packed> numbers;
    WalkLevel(Mode().set.root, kNumbers, [&](const uint8_t* key, const uint8_t* v) {
        if (key[0] >= 5 && key[1] == 4 && v[0] >= 2)
            numbers.push_back({pack(key + 2), WordAt(v + 1)});
    });
    std::vector<std::pair<TabBox, int16_t>> out;
    for (const TabBox& b : TabBoxesByPosition()) {
        const uint8_t words[] = {uint8_t(uint16_t(b.object) >> 8), uint8_t(b.object),
                                 uint8_t(uint16_t(b.repetition) >> 8), uint8_t(b.repetition)};
        const auto n =
            std::lower_bound(numbers.begin(), numbers.end(), Packed{pack(words), INT16_MIN});
        out.push_back(
            {b, n != numbers.end() && n->first == pack(words) ? n->second : kNoTabNumber});
    }
    return out;
}

std::vector<TabBox> TabBoxesByPosition() {
    return BoxesOf(Mode().set.root, kPositions);
}

int16_t WorkingTabNumber(int16_t object, int16_t repetition) {
    uint8_t value[256] = {};
    if (Mode().set.numbers == slots::kNoSlot ||
        !SlotGet(Mode().set.numbers, BoxKey({object, repetition}).data(), value) || value[0] < 2)
        return kNoTabNumber;
    return WordAt(value + 1);
}

std::vector<std::pair<TabBox, int16_t>> BuildNumberedDefaultTabOrder(DocumentRecord*) {
    tab_order::ModeState& m = Mode();
    std::vector<std::pair<TabBox, int16_t>> order;
    if (m.set.root == slots::kNoSlot) return order;
    // Explicit numbers first in number order (equal numbers, from damaged
    // records, by position: no box is lost), then the -1 boxes, then the 0
    // ones, each by position. The boxes come in positional order, so a
    // stable sort by that rank is the whole merge.
    order = TabNumbersByPosition();
    const auto rank = [](int16_t n) { return n > 0 ? n : n == kNoTabNumber ? 10000 : 10001; };
    std::stable_sort(order.begin(), order.end(),
                     [&](const auto& a, const auto& b) { return rank(a.second) < rank(b.second); });
    WorkSlot orderLevel;
    SlotDelete(m.set.root, LevelKey(kOrder).data());
    SlotCreateLevel(m.set.root, LevelKey(kOrder).data(), orderLevel.slot);
    for (size_t i = 0; i < order.size(); ++i) {
        const auto value = PairValue(order[i].first.object, order[i].first.repetition);
        SlotPut(orderLevel.slot, NumberedKey(uint16_t(i + 1)).data(), value.data());
    }
    return order;
}

std::vector<TabBox> BuildDefaultTabOrder(DocumentRecord* window) {
    std::vector<TabBox> order;
    for (const auto& [box, n] : BuildNumberedDefaultTabOrder(window)) order.push_back(box);
    return order;
}

void NumberInPositionOrder(bool keepExisting) {
    tab_order::ModeState& m = Mode();
    const auto boxes = TabNumbersByPosition();
    if (!keepExisting) {
        m.lastNumber = 0;
        if (!boxes.empty()) m.current = boxes.front().first;
    } else {
        for (const auto& [box, n] : boxes) m.lastNumber = std::max(m.lastNumber, n);
    }
    for (const auto& [box, n] : boxes)
        if (!keepExisting || n == kNoTabNumber) {
            if (n != ++m.lastNumber) PutNumber(box, m.lastNumber);
        }
    m.numbered = m.lastNumber;
}

void CompactTabNumbers(DocumentRecord*) {
    tab_order::ModeState& m = Mode();
    auto boxes = TabNumbersByPosition();
    std::vector<size_t> numbered;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].second > 0) numbered.push_back(i);
    std::stable_sort(numbered.begin(), numbered.end(),
                     [&](size_t a, size_t b) { return boxes[a].second < boxes[b].second; });
    int16_t next = 0;
    for (const size_t i : numbered)
        if (boxes[i].second != ++next) PutNumber(boxes[i].first, boxes[i].second = next);
    bool asked = false, add = false;
    for (auto& [box, n] : boxes) {
        if (n > 0) continue;
        if (!asked) {
            asked = true;
            add = RunAlert(kOmittedAlert, kCautionIcon) == kAddButton;
        }
        if (add)
            PutNumber(box, ++next);
        else if (n == kNoTabNumber)
            PutNumber(box, kClearedTabNumber);
    }
    m.lastNumber = next;
    m.numbered = next;
}

void ClearAllTabNumbers() {
    tab_order::ModeState& m = Mode();
    for (const TabBox& b : TabBoxesByPosition()) PutNumber(b, kNoTabNumber);
    m.lastNumber = 0;
    m.numbered = 0;
}

int16_t ClassifyBoxClick(DocumentRecord* window, int16_t object, int16_t repetition) {
    const tab_order::ModeState& m = Mode();
    bool ok = false;
    const LayoutObjectEntry entry = EntryOf(window, object, &ok);
    const int16_t reps = ok ? RepetitionsOf(entry) : 1;
    const int16_t n = WorkingTabNumber(object, repetition);
    bool allFree = true;
    for (int16_t r = 1; r <= reps; ++r)
        allFree = allFree && WorkingTabNumber(object, r) == kNoTabNumber;
    const bool thisFree = n == kNoTabNumber;
    const auto single = [&] { return int16_t(thisFree ? 1 : n == m.lastNumber ? 2 : 3); };
    if (reps <= 1) return single();
    if (m.selected < 0) return repetition == 1 && allFree ? int16_t(4) : single();
    if (repetition == 1) {
        if (thisFree) return allFree ? int16_t(1) : int16_t(6);
        return object == m.selected ? int16_t(5) : int16_t(3);
    }
    return thisFree ? int16_t(6) : int16_t(3);
}

void SetRepetitionNumber(DocumentRecord*, int16_t object, int16_t repetition, int16_t old,
                         int16_t number) {
    tab_order::ModeState& m = Mode();
    PutNumber({object, repetition}, number);
    if (m.selected < 0) {
        ResetLevel(m.set.root, kFirstNumbered, &m.set.firstNumbered);
    } else if (number == kNoTabNumber) {
        if (old > 0) SlotDelete(m.set.firstNumbered, Words({old}).data());
    } else if (repetition == 1) {
        const auto value = PairValue(object, repetition);
        SlotPut(m.set.firstNumbered, Words({number}).data(), value.data());
    }
}

void CommitRepetitionNumbers(DocumentRecord* window) {
    tab_order::ModeState& m = Mode();
    const std::vector<TabBox> firsts = BoxesOf(m.set.root, kFirstNumbered);
    for (int16_t r = 2;; ++r) {
        bool any = false;
        for (const TabBox& f : firsts) {
            bool ok = false;
            const LayoutObjectEntry entry = EntryOf(window, f.object, &ok);
            if (!ok || RepetitionsOf(entry) < r) continue;
            any = true;
            // A repetition numbered by its own click keeps its number.
            if (WorkingTabNumber(f.object, r) != kNoTabNumber) continue;
            PutNumber({f.object, r}, ++m.lastNumber);
            ++m.numbered;
        }
        if (!any) break;
    }
    ResetLevel(m.set.root, kFirstNumbered, &m.set.firstNumbered);
    m.selected = -1;
    DrawTabOrderBoxes(window, false);
}

bool FindBoxAtPoint(DocumentRecord* window, Point point, int16_t* object, int16_t* repetition) {
    const tab_order::ModeState& m = Mode();
    std::vector<TabBox> fronts = BoxesOf(m.set.root, kShown);
    if (fronts.empty()) return false;
    const int16_t zoom = window->drawing.zoom;
    for (const bool onBox : {true, false})
        for (const TabBox& f : fronts) {
            bool ok = false;
            const LayoutObjectEntry entry = EntryOf(window, f.object, &ok);
            for (int16_t r = 1; ok && r <= RepetitionsOf(entry); ++r) {
                const Rect rect = TabBoxRect(window, {f.object, r}, true);
                bool hit = false;
                if (onBox) {
                    HRGN region = MakeBoxRegion(rect, zoom);
                    hit = region && PtInRegion(region, PointH(point), PointV(point));
                    if (region) DeleteObject(region);
                } else {
                    hit = PtInRect(point, &rect);
                }
                if (hit) {
                    *object = f.object;
                    *repetition = r;
                    return true;
                }
            }
        }
    return false;
}

void CommitTypedNumber(DocumentRecord* window, bool finish) {
    tab_order::ModeState& m = Mode();
    const TabBox box = m.current;
    if (box.object < 0) return;
    m.editorActive = false;
    const int16_t old = WorkingTabNumber(box.object, box.repetition);
    int16_t final = old;
    if (m.typed.empty()) {
        final = kClearedTabNumber;
        if (old > 0) --m.numbered;
        PutNumber(box, final);
    } else {
        const int32_t n = std::atoi(m.typed.substr(0, 4).c_str());
        if (n >= 1 && n <= m.total) {
            final = int16_t(n);
            TabBox holder{};
            for (const auto& [b, number] : TabNumbersByPosition())
                if (number == n && !(b == box)) holder = b;
            PutNumber(box, final);
            if (holder.object >= 0) {
                PutNumber(holder, old);
                if (old <= 0) --m.numbered;  // the other box lost its place
                DrawTabBox(window, holder.object, holder.repetition, old);
            }
            if (old <= 0) ++m.numbered;
            m.lastNumber = std::max(m.lastNumber, final);
        } else {
            SysBeep(10);
        }
    }
    UpdateTabOrderCount(m.numbered);
    if (finish) {
        m.typed.clear();
        DrawTabBox(window, box.object, box.repetition, final);
    } else {
        m.typed = final > 0 ? std::to_string(final) : std::string();
        m.editorActive = true;
    }
}
