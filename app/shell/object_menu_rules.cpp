// The rule of the Objects menu: Links, Insert Object, Show Objects, the
// verbs of the selected OLE object and Convert.
#include <algorithm>
#include <cstring>

#include "app/layout/selection_summary.h"
#include "app/shell/menu_rules.h"
#include "app/support/menu_calls.h"
#include "app/support/pending_ole_object.h"
#include "app/support/resource_access.h"
#include "ole/qxole.h"
#include "shell/menu_rule_inputs.h"
#include "toolbox/intl_text.h"
#include "win/memory.h"

using namespace menu_rules;

namespace {

constexpr int16_t kObjects = 21;
// Items 1 to 4 are fixed, verbs start at 5 and Convert stays last. Old verbs are removed by
// deleting item 5 until five items remain: with 7 items, two deletions bring Convert back to 5.
constexpr int16_t kLinksItem = 1, kInsertItem = 2, kShowItem = 3, kFixedItems = 4;
constexpr int16_t kVerbList = 72, kVerbText = 1, kLinkedVerbText = 2;
// A selected layout object's record: its kind and flag bytes.
constexpr size_t kObjectRecordBytes = 48, kKindAt = 16, kFlagsAt = 18;
constexpr uint8_t kOleKind = 2, kLockedFlag = 0x02;
// Compared as a pair in ListedObject: both bits must be set for a layout object to count as open
// in place.
constexpr uint16_t kOleInPlace = kEditFieldHoldsOle | kEditFieldOleInPlace;
constexpr size_t kTypeNameRoom = 256;

ObjectVerbSource g_verbSource = QxOleGetObjectVerbs;

// Drops a pending object that no longer concerns this window. It is kept if it belongs to this
// window in layout mode, or if it is still active in place, whichever window it came from.
void ForgetPendingObject(DocumentRecord* w) {
    HWND window = nullptr;
    QxOleObject* object = nullptr;
    GetPendingOleObject(&window, &object, nullptr);
    if (!object) return;
    const bool ours = window == w->window && w->windowMode == kModeLayout;
    if (ours || QxOleIsInPlaceUIActive(object) || QxOleIsInPlaceActive(object)) return;
    SetPendingOleObject(nullptr, nullptr, nullptr);
}

// The object whose verbs are offered, or null for none. An object already open in place gives
// null, both in a layout and in a container field.
QxOleObject* ListedObject(DocumentRecord* w) {
    const FieldEditingState& f = Editing();
    if (w->windowMode == kModeLayout) {
        const bool inPlace =
            EditKind(w) == kEditKindLayoutOle && (f.flags & kOleInPlace) == kOleInPlace;
        return inPlace ? nullptr : SelectedLayoutOleObject(w);
    }
    const bool held = EditKind(w) == kEditKindContainer && (f.flags & kEditFieldHoldsOle) &&
                      !(f.flags & kEditFieldOleInPlace);
    return held ? f.object : nullptr;
}

}  // namespace

// Null restores the default source, so g_verbSource can be called without a test.
void SetObjectVerbSource(ObjectVerbSource source) {
    g_verbSource = source ? source : QxOleGetObjectVerbs;
}

// In a layout exactly one object must be selected, and it must be an unlocked OLE object.
// Elsewhere the container field being edited must hold an object and be writable. The result
// governs Convert and the verbs whose flag is 0.
bool ObjectMayChange(DocumentRecord* w) {
    if (w->windowMode == kModeLayout) {
        uint8_t record[kObjectRecordBytes] = {};
        return w->selectedObjectCount == 1 && GetSelectedOleObject(w, record) &&
               record[kKindAt] == kOleKind && !(record[kFlagsAt] & kLockedFlag);
    }
    return EditKind(w) == kEditKindContainer && (Editing().flags & kEditFieldHoldsOle) &&
           FieldWritable();
}

void ObjectsMenuState(DocumentRecord* w) {
    MenuHandle menu = MenuHandles(kObjects);
    if (!menu) return;
    ForgetPendingObject(w);
    // Outside Browse there is no current record to pass, so CanModifyRecords gets null.
    RelationInstance* records = w->windowMode == kModeBrowse ? w->currentInstance : nullptr;
    EnableMenuItem(kObjects, kLinksItem, CanModifyRecords(w, records));
    CheckItem(menu, kShowItem, (w->viewFlags & kViewShowObjects) != 0);
    while (CountMItems(menu) > kFixedItems + 1) DelMenuItem(menu, kFixedItems + 1);
    const bool layout = w->windowMode == kModeLayout;
    EnableMenuItem(
        kObjects, kInsertItem,
        layout ? LayoutEditable(w) : EditKind(w) == kEditKindContainer && FieldWritable());
    const bool mayChange = ObjectMayChange(w);
    QxOleObject* object = ListedObject(w);
    // The old verbs are already gone, so the last item is Convert, which has nothing to act on
    // without an object.
    if (!object) {
        EnableMenuItem(kObjects, CountMItems(menu), false);
        return;
    }
    EnableMenuItem(kObjects, CountMItems(menu), mayChange);
    char typeName[kTypeNameRoom] = {};
    int32_t count = 0;
    HGLOBAL block = nullptr;
    if (!g_verbSource(object, typeName, &count, &block)) return;
    // Ends the name even if the source filled all 256 bytes, since the next calls read up to the
    // zero.
    typeName[kTypeNameRoom - 1] = 0;
    StripAmpersands(typeName);
    InsertObjectVerbs(typeName, count, block, mayChange, IsLinkedOleObject(object));
    // This function owns the block the source returned; InsertObjectVerbs unlocks it after reading
    // but does not free it.
    if (block) GlobalFree(block);
}

// Reads the entries in order and inserts verb i as item 4 + i, so the first becomes item 5 and
// Convert moves down by one each time. Without a block nothing is inserted.
void InsertObjectVerbs(const char* typeName, int32_t count, HGLOBAL block, bool mayChange,
                       bool linked) {
    MenuHandle menu = MenuHandles(kObjects);
    const auto* bytes = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
    if (!menu || !bytes) return;
    const size_t size = GlobalSize(block);
    Str255 type{};
    type[0] = uint8_t(std::min<size_t>(std::strlen(typeName), 255));
    std::memcpy(type + 1, typeName, type[0]);
    MapText(type + 1, type[0], kMapWinToMac, 0);
    Str255 pattern{};
    GetIndexedString(pattern, kVerbList, linked ? kLinkedVerbText : kVerbText);
    // Offset of the next entry. It does not exceed size, because the ending zero was found inside
    // the block, so the unsigned subtraction cannot wrap.
    size_t at = 0;
    for (int32_t i = 1; i <= count; ++i) {
        // Each entry: a 32-bit flag, then the zero-ended name, read inside the block.
        if (size - at < 4) break;
        int32_t flag = 0;
        // Copied byte by byte because names vary in length and a flag may start at an odd offset.
        std::memcpy(&flag, bytes + at, 4);
        const auto* name = bytes + at + 4;
        const auto* end = static_cast<const uint8_t*>(std::memchr(name, 0, size - at - 4));
        // A name without an ending zero inside the block ends the list; the verbs inserted so far
        // remain.
        if (!end) break;
        Str255 verb{};
        verb[0] = uint8_t(std::min<size_t>(size_t(end - name), 255));
        std::memcpy(verb + 1, name, verb[0]);
        MapText(verb + 1, verb[0], kMapWinToMac, 0);
        // Steps past the zero. For an entry at 0 named "Edit", the flag takes bytes 0 to 3, the
        // name 4 to 7 and the zero byte 8, so the next entry starts at 9.
        at = size_t(end - bytes) + 1;
        Str255 text{};
        std::memcpy(text, pattern, size_t(pattern[0]) + 1);
        ReplaceVerbPlaceholders(text, verb + 1, verb[0], type + 1, type[0]);
        static const uint8_t kPlaceholder[] = {1, 'x'};
        const auto item = int16_t(kFixedItems + i);
        // The Menu Manager's InsMenuItem gives characters such as "/" and ";" a special meaning,
        // while SetItem takes text literally. A plain placeholder goes in first and the real text
        // replaces it.
        InsMenuItem(menu, kPlaceholder, int16_t(item - 1));
        SetItem(menu, item, text);
        // A verb with a nonzero flag stays available even when the object may not be changed.
        EnableMenuItem(kObjects, item, flag != 0 || mayChange);
    }
    GlobalUnlock(block);
}

// Rewrites a length-prefixed pattern in place: "^0 ^1" with "Edit" and "Chart" becomes "Edit
// Chart". The caller's buffer must hold 256 bytes, since the result may be longer than the
// pattern.
void ReplaceVerbPlaceholders(uint8_t* text, const uint8_t* verb, size_t verbLength,
                             const uint8_t* typeName, size_t typeLength) {
    uint8_t out[256] = {};
    size_t n = 0;
    // Cuts the result at 255 characters, the most a length byte can express.
    auto put = [&](const uint8_t* from, size_t length) {
        for (size_t i = 0; i < length && n < 255; ++i) out[1 + n++] = from[i];
    };
    for (size_t i = 1; i <= text[0]; ++i) {
        // A caret at the very end, or before another character, is copied as it stands. Inserted
        // names go to the separate buffer and are not scanned again, so a "^1" inside a verb stays
        // literal.
        if (text[i] == '^' && i < text[0] && (text[i + 1] == '0' || text[i + 1] == '1')) {
            if (text[i + 1] == '0')
                put(verb, verbLength);
            else
                put(typeName, typeLength);
            ++i;
        } else {
            put(text + i, 1);
        }
    }
    out[0] = uint8_t(n);
    std::memcpy(text, out, n + 1);
}

// Removes the menu mnemonic marks: "&Edit" becomes "Edit" and "R&&D" becomes "R&D". Works in place
// because the write position cannot overtake the read position.
void StripAmpersands(char* text) {
    char* to = text;
    for (const char* from = text; *from; ++from) {
        if (*from == '&') {
            // A single "&" at the end of the text is dropped too, since the character after it is
            // the ending zero.
            if (from[1] != '&') continue;
            ++from;  // "&&" stays as one "&"
        }
        *to++ = *from;
    }
    *to = 0;
}
