// Scan slots: twelve cursors over tree-shaped record sets.
#include "app/slots/scan_slots.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/support/cursors.h"

using slots::Slot;

namespace {

// The limits count characters without the length byte, hence the + 1 in the arrays. A saved state
// keeps a shorter code than a live scan.
constexpr size_t kCodeMax = 9, kKeyMax = 63, kSavedCodeMax = 5;
constexpr int16_t kFindCursor = 4;

// One cursor into a tree of nodes. The container level holds the nodes by code; nodeSlot stands in
// the node named by nodeCode, nodeKey is the entry taken there, and leafSlot walks the keys below
// that entry. An entry's value names the child node, or is empty when a leaf lies below it. depth
// counts the nodes from the top one, which is 1, down to the current one.
struct Scan {
    Slot containerSlot = slots::kNoSlot;
    Slot nodeSlot = slots::kNoSlot;
    Slot leafSlot = slots::kNoSlot;
    int16_t depth = 0;
    std::array<uint8_t, kCodeMax + 1> nodeCode{};
    std::array<uint8_t, kKeyMax + 1> nodeKey{};
};

std::array<Scan, kScanSlotCount> g_scans;
std::array<bool, kScanSlotCount> g_free;
// The value of the node entry read last.
std::array<uint8_t, 256> g_value;

// The one-byte key FF: a node's link to its parent, after every data key.
constexpr KeyPath kLinkKey{catalog::set_tree::kParentLink};

// Scan numbers start at 1 and are not checked here, so callers must pass an allocated one.
Scan& Of(int16_t scan) {
    return g_scans[size_t(scan - 1)];
}

bool IsLink(const uint8_t* key) {
    return SameKey(key, kLinkKey.data());
}

// A length-prefixed string copied and cut to `max` characters.
template <size_t N>
void CopyCut(std::array<uint8_t, N>& to, const uint8_t* from, size_t max) {
    to[0] = uint8_t(std::min<size_t>(from[0], max));
    std::memcpy(&to[1], from + 1, to[0]);
}

// The key path naming a node in the container: one component, the code.
KeyPath CodePath(const std::array<uint8_t, kCodeMax + 1>& code) {
    KeyPath p;
    return AddCountedKey(p, code.data());
}

// nodeCode must be set first: the node is always looked up from the container, not from the node
// the slot stood in before.
bool EnterNode(Scan& s) {
    return SlotFindLevel(s.containerSlot, CodePath(s.nodeCode).data(), s.nodeSlot);
}

// Reads the node's first (forward) or last data entry into nodeKey and the
// value buffer.
bool EdgeEntry(Scan& s, bool forward) {
    // Going forward relies on the node having just been entered, so that the first step yields its
    // first entry.
    std::array<uint8_t, 256> key{};
    bool found;
    if (forward) {
        found = SlotNext(s.nodeSlot, key.data(), g_value.data());
    } else {
        // Called for its position, not its answer: FF sorts after the data keys, so the step back
        // lands on the last of them. The top node has no link, and the answer is ignored for that
        // reason too.
        SlotKeyExists(s.nodeSlot, kLinkKey.data());
        found = SlotPrev(s.nodeSlot, key.data(), g_value.data());
    }
    // Meeting the link first means that the node has no data entries.
    if (!found || IsLink(key.data())) return false;
    CopyCut(s.nodeKey, key.data(), kKeyMax);
    return true;
}

// The leaf below the node entry just read: its first (last) key.
bool EnterLeaf(Scan& s, bool forward, uint8_t* key) {
    // The node slot has to stand on the entry before the leaf slot can be set to the level below
    // it.
    SlotKeyExists(s.nodeSlot, s.nodeKey.data());
    SlotSetPtr(s.nodeSlot, s.leafSlot);
    if (forward) return SlotNextKey(s.leafSlot, key);
    SlotKeyExists(s.leafSlot, kLinkKey.data());
    return SlotPrevKey(s.leafSlot, key);
}

// From the entry in the value buffer down to a leaf; the descents in *count.
bool Descend(Scan& s, bool forward, int16_t* count, uint8_t* key) {
    *count = 0;
    // g_value is shared by all scans and must still hold the value of the entry just read. An
    // empty value ends the loop at once with a count of 0; two nodes further down give 2.
    while (g_value[0] != 0) {
        ++*count;
        CopyCut(s.nodeCode, g_value.data(), kCodeMax);
        // An entry that names a node which can't be entered, or which has no data, means a damaged
        // tree, so this is reported and not treated as the end of the walk.
        if (!EnterNode(s) || !EdgeEntry(s, forward)) {
            ReportFileAlert(false, s.containerSlot);
            return false;
        }
    }
    return EnterLeaf(s, forward, key);
}

// Climbs from the current node to its entry in the parent (the node's link).
bool Climb(Scan& s) {
    std::array<uint8_t, 256> location{};
    if (!SlotGet(s.nodeSlot, kLinkKey.data(), location.data())) return false;
    // The scan's number is recovered from its place in g_scans, so s must be an element of that
    // array, not a copy.
    ScanSeekNode(int16_t(&s - g_scans.data() + 1), location.data());
    return true;
}

bool Open(Slot file, const uint8_t* setKey, int16_t scan, uint8_t* key, bool forward) {
    Scan& s = Of(scan);
    if (!SlotFindLevel(file, setKey, s.containerSlot)) return false;
    std::array<uint8_t, 256> top{};
    // The step to the first key is made on a copy of the position, which leaves the container slot
    // where it was.
    SlotCopyPtr(s.containerSlot, s.nodeSlot);
    // The container's first key is taken as the top node's code.
    if (!SlotNextKey(s.nodeSlot, top.data())) return false;
    // top is {n + 1, n, code}: the code is its one component.
    CopyCut(s.nodeCode, top.data() + 1, kCodeMax);
    if (!EnterNode(s) || !EdgeEntry(s, forward)) return false;
    int16_t descents = 0;
    if (!Descend(s, forward, &descents, key)) return false;
    s.depth = int16_t(descents + 1);
    return true;
}

// Moves to the neighbouring key. If the leaf has one, outDepth is depth + 1; otherwise it is the
// level of the node whose entry changed. Example: at depth 3 the leaf and the node are both used
// up, the scan climbs to level 2, finds an entry there and descends once: outDepth is 2 and depth
// is 3 again.
bool Step(int16_t scan, int16_t lowest, int16_t* outDepth, uint8_t* key, bool forward) {
    Scan& s = Of(scan);
    if (forward ? SlotNextKey(s.leafSlot, key) : SlotPrevKey(s.leafSlot, key)) {
        *outDepth = int16_t(s.depth + 1);
        return true;
    }
    // The walk changes entries only at levels below lowest.
    for (int16_t level = s.depth; level > lowest; --level) {
        // The first round tries the current node itself; only later rounds climb.
        if (level < s.depth && !Climb(s)) return false;
        std::array<uint8_t, 256> entry{};
        // The slot is put back on the current entry, since a climb has entered the node afresh and
        // the step must start from that entry.
        SlotKeyExists(s.nodeSlot, s.nodeKey.data());
        const bool found = forward ? SlotNext(s.nodeSlot, entry.data(), g_value.data())
                                   : SlotPrev(s.nodeSlot, entry.data(), g_value.data());
        if (!found || IsLink(entry.data())) continue;
        CopyCut(s.nodeKey, entry.data(), kKeyMax);
        int16_t descents = 0;
        if (!Descend(s, forward, &descents, key)) return false;
        s.depth = int16_t(level + descents);
        *outDepth = level;
        return true;
    }
    // The scan may have climbed by now while depth still has its old value, so a caller that wants
    // to go on from the old place must have kept a copy.
    return false;
}

// Whether the level of a slot holds any key but the link.
bool HasDataKeys(Slot level) {
    std::array<uint8_t, 256> key{};
    SlotCheckRootKey(level);
    return SlotNextKey(level, key.data()) && !IsLink(key.data());
}

}  // namespace

// Slot ids held by scans are forgotten here, not freed, so this belongs before the first
// allocation.
void InitScanSlots() {
    g_scans.fill(Scan{});
    g_free.fill(true);
}

// Gives kNoScan when all scans are taken; callers have to test for it.
void AllocScanSlot(int16_t* scan) {
    *scan = kNoScan;
    for (int16_t i = 0; i < kScanSlotCount; ++i)
        if (g_free[size_t(i)]) {
            g_free[size_t(i)] = false;
            Scan& s = g_scans[size_t(i)];
            s = Scan{};
            NewSlot(&s.containerSlot);
            NewSlot(&s.nodeSlot);
            NewSlot(&s.leafSlot);
            *scan = int16_t(i + 1);
            return;
        }
}

// Numbers out of range and scans already free are ignored, so a second call does no harm to the
// slots.
void FreeScanSlot(int16_t scan) {
    if (scan < 1 || scan > kScanSlotCount || g_free[size_t(scan - 1)]) return;
    Scan& s = Of(scan);
    for (Slot slot : {s.containerSlot, s.nodeSlot, s.leafSlot}) SlotFreeId(slot);
    g_free[size_t(scan - 1)] = true;
}

// Unlike FreeScanSlot this keeps the three slot ids and the scan itself reserved.
void UnbindScanSlot(int16_t scan) {
    Scan& s = Of(scan);
    for (Slot slot : {s.containerSlot, s.nodeSlot, s.leafSlot}) UnbindSlot(slot);
}

bool OpenScanFirst(Slot file, const uint8_t* setKey, int16_t scan, uint8_t* key) {
    return Open(file, setKey, scan, key, true);
}
bool OpenScanLast(Slot file, const uint8_t* setKey, int16_t scan, uint8_t* key) {
    return Open(file, setKey, scan, key, false);
}
bool ScanNextKey(int16_t scan, int16_t lowest, int16_t* outDepth, uint8_t* key) {
    return Step(scan, lowest, outDepth, key, true);
}
bool ScanPrevKey(int16_t scan, int16_t lowest, int16_t* outDepth, uint8_t* key) {
    return Step(scan, lowest, outDepth, key, false);
}

// A location is {total, code length, code, key}. With {6, 2, c1, c2, k1, k2, k3} the code is c1
// c2, rest is 6 - 1 - 2 = 3, and the key starts at offset 4. The entry's value ends up in g_value,
// as after EdgeEntry.
void ScanSeekNode(int16_t scan, const uint8_t* location) {
    Scan& s = Of(scan);
    const uint8_t total = location[0];
    const uint8_t codeLength = total ? location[1] : 0;
    // Also catches an empty location, since 1 + 0 is more than 0.
    if (1u + codeLength > total) return ReportFileAlert(false, s.containerSlot);
    CopyCut(s.nodeCode, location + 1, kCodeMax);
    const uint8_t rest = uint8_t(total - 1 - codeLength);
    s.nodeKey[0] = uint8_t(std::min<size_t>(rest, kKeyMax));
    std::memcpy(&s.nodeKey[1], location + 2 + codeLength, s.nodeKey[0]);
    if (!EnterNode(s) || !SlotGet(s.nodeSlot, s.nodeKey.data(), g_value.data()))
        ReportFileAlert(false, s.containerSlot);
}

// Both scans must be allocated: positions are copied into the target's own slots, so the two then
// move separately.
void CopyScan(int16_t from, int16_t to) {
    const Scan& a = Of(from);
    Scan& b = Of(to);
    SlotCopyPtr(a.containerSlot, b.containerSlot);
    SlotCopyPtr(a.nodeSlot, b.nodeSlot);
    SlotCopyPtr(a.leafSlot, b.leafSlot);
    b.depth = a.depth;
    CopyCut(b.nodeCode, a.nodeCode.data(), kCodeMax);
    CopyCut(b.nodeKey, a.nodeKey.data(), kKeyMax);
}

// Works on the scan in work, whose old contents are lost, so that the caller's scan stays put.
// From the current depth on, path is the node's code and entry key; above it, the code of the
// ancestor at depth + 1 and the group key. key becomes the first leaf key below.
void ScanGroupPath(int16_t scan, int16_t work, int16_t depth, uint8_t* path, uint8_t* key) {
    CopyScan(scan, work);
    Scan& w = Of(work);
    // Under a node, the key of the group of the nodes below it.
    static constexpr KeyPath kGroupKey{catalog::set_tree::kGroup};
    auto compose = [&](const std::optional<KeyPathView>& rest) {
        KeyPath p = CodePath(w.nodeCode);
        CopyKey(PathRoom(path), p.Add(rest).data());
    };
    key[0] = 0;
    if (depth >= w.depth) {
        compose(KeyPathView::At(w.nodeKey.data()));
        if (!EnterLeaf(w, true, key)) ReportFileAlert(false, w.containerSlot);
        return;
    }
    // With w.depth 4 and depth 1 this climbs twice, to the node at level 2.
    for (int16_t level = w.depth; level > depth + 1; --level)
        if (!Climb(w)) return ReportFileAlert(false, w.containerSlot);
    // The path is composed before the descent, because Descend overwrites nodeCode.
    compose(kGroupKey.view());
    int16_t descents = 0;
    SlotCheckRootKey(w.nodeSlot);
    if (!EnterNode(w) || !EdgeEntry(w, true) || !Descend(w, true, &descents, key))
        ReportFileAlert(false, w.containerSlot);
}

// The scan must stand at the leaf that holds the key, since the emptied levels are found through
// its node slot and nodeKey.
void ScanDeleteKey(int16_t scan, const uint8_t* key) {
    Scan& s = Of(scan);
    SlotDelete(s.leafSlot, key);
    if (HasDataKeys(s.leafSlot)) return;
    // The empty leaf's entry goes; then every node left without data entries,
    // climbing through the links.
    for (;;) {
        SlotDelete(s.nodeSlot, s.nodeKey.data());
        if (HasDataKeys(s.nodeSlot)) return;
        std::array<uint8_t, 256> location{};
        // The link is read before the node is deleted, as it goes with the node. Seeking it makes
        // the parent's entry current, which the next round deletes.
        const bool linked = SlotGet(s.nodeSlot, kLinkKey.data(), location.data());
        SlotDelete(s.containerSlot, CodePath(s.nodeCode).data());
        if (!linked) return;  // the top node
        ScanSeekNode(scan, location.data());
    }
}

// key holds the current key on entry and its neighbour on return: the next one, or the previous
// one at the end. The scan moves off first and the copy does the deleting, so the scan never
// stands on the deleted key.
bool ScanRemoveCurrent(int16_t scan, uint8_t* key, int32_t* count) {
    int16_t work = kNoScan;
    AllocScanSlot(&work);
    if (work == kNoScan) return false;
    CopyScan(scan, work);
    std::array<uint8_t, 256> old{};
    std::memcpy(old.data(), key, 1u + key[0]);
    int16_t depth = 0;
    bool moved = ScanNextKey(scan, 0, &depth, key);
    if (!moved) {
        // The failed step may have climbed, so the old place is restored before stepping back.
        CopyScan(work, scan);
        moved = ScanPrevKey(scan, 0, &depth, key);
    }
    if (!moved) {
        CopyKey(PathRoom(key), KeyPath{catalog::kBeforeFirst}.data());
    }
    if (*count > 0) --*count;
    ScanDeleteKey(work, old.data());
    FreeScanSlot(work);
    return moved;
}

// A plain walk from the first key, so the cost grows with the set. It also leaves the work scan at
// the right leaf for the delete.
bool ScanFindAndDelete(Slot file, const uint8_t* setKey, const uint8_t* key) {
    PushCursor(kFindCursor);
    int16_t work = kNoScan;
    AllocScanSlot(&work);
    bool found = false;
    if (work != kNoScan) {
        std::array<uint8_t, 256> at{};
        int16_t depth = 0;
        bool more = OpenScanFirst(file, setKey, work, at.data());
        while (more && !(found = SameKey(at.data(), key)))
            more = ScanNextKey(work, 0, &depth, at.data());
        if (found) ScanDeleteKey(work, key);
        FreeScanSlot(work);
    }
    PopCursor();
    return found;
}

// Adds the keys after the current position in this leaf, plus one for the new key: with three keys
// behind it, count grows by 4. The leaf slot is run to its end on the way.
void ScanInsertKey(int16_t scan, const uint8_t* key, int32_t* count) {
    Scan& s = Of(scan);
    std::array<uint8_t, 256> after{};
    while (SlotNextKey(s.leafSlot, after.data())) ++*count;
    ++*count;
    SlotPutKey(s.leafSlot, key);
}

// current must be the key the scan stands on. The walk only goes forward, so a target behind it
// runs to the end and gives false; an equal target gives true without a step.
bool ScanAdvanceTo(int16_t scan, const uint8_t* current, const uint8_t* target) {
    std::array<uint8_t, 256> key{};
    CopyKey(key, current);
    int16_t depth = 0;
    while (!SameKey(key.data(), target))
        if (!ScanNextKey(scan, 0, &depth, key.data())) return false;
    return true;
}

// Only the depth, code and entry key are saved; the set, the file and the leaf key must be
// supplied again on restoring.
void GetScanSlotState(int16_t scan, ScanState* state) {
    const Scan& s = Of(scan);
    state->depth = s.depth;
    CopyCut(state->nodeCode, s.nodeCode.data(), kSavedCodeMax);
    CopyCut(state->nodeKey, s.nodeKey.data(), kKeyMax);
    state->used = uint8_t(state->nodeKey[0] + 10);
}

// The levels are opened from the container down, each one inside the level opened before it. The
// scan must already be allocated.
void SetScanSlotState(int16_t scan, const ScanState& state, Slot file, const uint8_t* setKey,
                      const uint8_t* key) {
    Scan& s = Of(scan);
    s.depth = state.depth;
    CopyCut(s.nodeCode, state.nodeCode.data(), kCodeMax);
    CopyCut(s.nodeKey, state.nodeKey.data(), kKeyMax);
    SlotOpenLevel(file, setKey, s.containerSlot);
    SlotOpenLevel(s.containerSlot, CodePath(s.nodeCode).data(), s.nodeSlot);
    SlotOpenLevel(s.nodeSlot, s.nodeKey.data(), s.leafSlot);
    // Puts the leaf slot at the saved key, so the next step goes on from there; whether the key
    // still exists is not looked at.
    SlotKeyExists(s.leafSlot, key);
}

void PutScanKey(Slot file, const uint8_t* prefix, const ScanState& state, const uint8_t* suffix) {
    // The code is added with its count byte and followed by the entry key, the order in which a
    // node's link holds them too.
    KeyPath key;
    AddCountedKey(key.Add(KeyPathView::At(prefix)), state.nodeCode.data())
        .Add(KeyPathView::At(state.nodeKey.data()))
        .Add(KeyPathView::At(suffix));
    SlotPutKey(file, key.data());
}
