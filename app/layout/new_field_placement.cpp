// New fields placed on the current layout below the body's lowest object.
#include "app/layout/new_field_placement.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/calc/display_formats.h"
#include "app/files/documents.h"
#include "app/files/file_fonts.h"
#include "app/layout/layout_object_kinds.h"
#include "app/layout/layout_parts.h"
#include "app/layout/object_records.h"
#include "app/records/field_definitions.h"
#include "app/records/field_names.h"
#include "app/records/field_writes.h"
#include "app/records/value_accessors.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/fonts.h"
#include "engine/field_defs.h"

namespace {

// Adds a text label and a field object to the current layout for the fields whose keys follow a
// given key. PlaceNewFields walks the field definitions in key order, puts the rows one below
// another under the body's lowest object and grows the body first when a row would not fit. The
// walk depends on the cursor of its slot, which is set on the key just handled before the next
// step. The part entry and the lowest bottom are read again for every row, since the row before
// may have changed both.
constexpr KeyPath kDefinitions{catalog::top::kFields, catalog::fields::kDefinitions};
constexpr int16_t kDefaultSize = 12;

// Follows the handle at each call, so the caller gets the block's present address. The part list
// must be loaded beforehand, as null is not tested here.
LayoutPartEntry* Parts(DocumentRecord* d) {
    return reinterpret_cast<LayoutPartEntry*>(*d->layoutParts);
}

// An attribute record (memory order) of the program's default font, values
// shown as entered.
std::array<uint8_t, kObjectAttributeRoom> DefaultAttributes(DocumentRecord* d) {
    // Zeroed first, so bytes that none of the writes below reach stay 0. The words go in by memcpy
    // because the record is a plain byte array.
    std::array<uint8_t, kObjectAttributeRoom> record{};
    const DefaultFont font = StartupDefaults().first;
    const int16_t index = FileFontIndex(d, font.font);
    const int16_t size = font.size > 0 ? font.size : kDefaultSize;
    std::memcpy(&record[kObjectFontAt], &index, 2);
    std::memcpy(&record[kObjectSizeAt], &size, 2);
    WriteNumberFormat(NumberDisplayFormat{}, record.data());
    WriteDateFormat(DateDisplayFormat{}, record.data());
    WriteTimeFormat(TimeDisplayFormat{}, record.data());
    return record;
}

// The lowest bottom of the objects whose top lies in the body, the body's
// top when it holds none.
int32_t BodyBottomOfObjects(DocumentRecord* d, const LayoutPartEntry& body) {
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    int32_t lowest = body.top;
    for (int16_t i = 0; list && i < count; ++i) {
        const LayoutObjectEntry& e = *LayoutObjectAt(list, i);
        // Objects marked deleted for undo take up no room. One that starts in the body but ends
        // beneath it counts with its real bottom: in a body from 50 to 150, an object from 140 to
        // 170 gives 170.
        if (!(e.state & kObjectDeletedForUndo) && e.bounds.top >= body.top &&
            e.bounds.top < int32_t(body.top) + body.height)
            lowest = std::max<int32_t>(lowest, e.bounds.bottom);
    }
    return lowest;
}

// The body grows by delta; the objects at or below its old bottom and the
// parts after it move down with it.
void GrowBody(DocumentRecord* d, int16_t body, int16_t delta) {
    // Taken before the height changes, as the loop below sorts the objects by the old bottom.
    const int32_t oldBottom = int32_t(Parts(d)[body].top) + Parts(d)[body].height;
    Parts(d)[body].height = int16_t(std::min<int32_t>(Parts(d)[body].height + delta, INT16_MAX));
    int16_t count = 0;
    Handle list = GetLayoutObjectList(d->currentLayout, &count);
    for (int16_t i = 0; list && i < count; ++i) {
        LayoutObjectEntry& e = *LayoutObjectAt(list, i);
        if (e.bounds.top < oldBottom) continue;
        // Top and bottom move by the same delta, so the object keeps its height unless the cap at
        // INT16_MAX cuts in. The sums are formed in 32 bits to keep them from wrapping.
        e.bounds.top = int16_t(std::min<int32_t>(e.bounds.top + delta, INT16_MAX));
        e.bounds.bottom = int16_t(std::min<int32_t>(e.bounds.bottom + delta, INT16_MAX));
    }
    RecomputePartTops(d);
}

bool AddLabel(DocumentRecord* d, const uint8_t* name, int16_t top,
              const std::array<uint8_t, kObjectAttributeRoom>& attributes) {
    LayoutObjectEntry label{};
    label.kind = kLayoutTextObject;
    label.bounds =
        Rect{kLabelLeft, top, int16_t(kLabelLeft + kLabelWidth), int16_t(top + kFieldHeight)};
    WriteObjectAttributes(d->currentLayout, &label, attributes.data());
    // The label started out zeroed, so its own key comes from the attribute write above. The text
    // is stored under that key, and without one there is nothing to store it by.
    if (!HasOwnKey(label)) return false;
    uint8_t text[256];
    std::memcpy(text, name, size_t(name[0]) + 1);
    FieldValueAccessor value;
    InitValueAccessor(text, nullptr, text[0], &value);
    WriteStoredValue(d, LayoutTextSlot(d->currentLayout), label.ownKey, &value);
    return AddLayoutObject(d->currentLayout, label);
}

bool AddField(DocumentRecord* d, const uint8_t* field, uint8_t fieldClass, uint8_t type,
              int16_t top, const std::array<uint8_t, kObjectAttributeRoom>& attributes) {
    const bool container = type == kFieldContainer;
    LayoutObjectEntry object{};
    object.kind = kLayoutFieldObject;
    object.bounds =
        Rect{kFieldLeft, top, int16_t(kFieldLeft + (container ? kContainerWidth : kFieldWidth)),
             int16_t(top + (container ? kContainerHeight : kFieldHeight))};
    // A container gets its own width and height here, while its label keeps the height of an
    // ordinary field.
    object.kindWord1 = 1;  // one repetition shown
    const uint8_t none[] = {0};
    SetFieldObjectKeys(&object, field, none);
    object.kindBytes[2] = fieldClass;
    object.kindBytes[3] = type;
    WriteObjectAttributes(d->currentLayout, &object, attributes.data());
    return AddLayoutObject(d->currentLayout, object);
}

}  // namespace

// Returns how many fields got both a label and a field object; 0 also when no layout is current,
// the layout has no body or the definitions are not found. Fields up to and including
// highestBefore are left out.
int16_t PlaceNewFields(DocumentRecord* d, const uint8_t* highestBefore) {
    if (d->currentLayout < 0) return 0;
    // Must come before FindPartOfKind and Parts, which work on the loaded list.
    if (!d->layoutParts) LoadPartList(d);
    const int16_t body = FindPartOfKind(d, kPartBody);
    if (body < 0) return 0;
    WorkSlot fields;
    if (!SlotFindLevel(d->databaseFile, kDefinitions.data(), fields.slot)) return 0;
    const auto attributes = DefaultAttributes(d);
    std::array<uint8_t, 256> key{};
    CopyKey(key, highestBefore);
    // Called for its effect on the cursor, not its answer: SlotNextKey then steps to the first key
    // after highestBefore.
    SlotKeyExists(fields.slot, key.data());
    int16_t placed = 0;
    while (SlotNextKey(fields.slot, key.data())) {
        uint8_t fieldClass = 0, type = 0;
        GetFieldClassType(d, key.data(), &fieldClass, &type);
        uint8_t name[256] = {};
        if (fieldClass == kFieldNone || key[0] >= kFieldObjectKeyRoom ||
            !GetFieldName(d, key.data(), name)) {
            // A skipped field needs the cursor put back just as a placed one does, so that both
            // ways round the loop step on from the key just seen.
            SlotKeyExists(fields.slot, key.data());
            continue;
        }
        const int16_t height = type == kFieldContainer ? kContainerHeight : kFieldHeight;
        const LayoutPartEntry& part = Parts(d)[body];
        const int32_t top = BodyBottomOfObjects(d, part) + kRowGap;
        if (top + height + kRowGap > INT16_MAX) break;  // no room left on the layout
        // For a body from 50 to 150, a row at 140 of height 20 and a gap of 6, the row needs room
        // down to 166, so the body grows by 16. Zero or less means that the row already fits.
        const int32_t need = top + height + kRowGap - (int32_t(part.top) + part.height);
        // Growing comes before adding: a new row whose top lay at or below the old bottom would
        // otherwise be pushed down along with the parts beneath the body.
        if (need > 0) GrowBody(d, body, int16_t(need));
        if (!AddLabel(d, name, int16_t(top), attributes) ||
            !AddField(d, key.data(), fieldClass, type, int16_t(top), attributes))
            break;
        ++placed;
        SlotKeyExists(fields.slot, key.data());  // the cursor back on this field
    }
    // The body grew and the layout widened: what the record display
    // measures by follows.
    if (placed > 0) ComputeBodyMetrics(d);
    return placed;
}
