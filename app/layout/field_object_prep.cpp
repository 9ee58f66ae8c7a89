// A field object made ready for drawing one repetition.
#include "app/layout/field_object_prep.h"

#include <cstring>

#include "app/files/file_fonts.h"
#include "app/layout/current_layout.h"
#include "app/layout/drawer_state.h"
#include "app/layout/layout_objects.h"
#include "app/records/value_accessors.h"
#include "app/records/value_lists.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/support/drawing_calls.h"
#include "app/support/layout_units.h"

namespace {

// Display styles whose items come from a value list.
constexpr uint8_t kPopUpList = 1, kRadioButtons = 4;

// Copying bytes lets the word sit at any offset, aligned or not.
int16_t WordAt(const uint8_t* record, size_t at) {
    int16_t v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}

void PutWord(uint8_t* record, size_t at, int16_t v) {
    std::memcpy(record + at, &v, sizeof v);
}

// Whether the object lies in a portal that shows its relationship.
bool InPortalOfItsRelation(DocumentRecord* document, const LayoutObjectRecord& object) {
    Handle list = nullptr;
    int16_t count = 0;
    LockLayout(document, &list, &count);
    bool inPortal = false;
    if (list) {
        const LayoutObjectEntry* objects = LayoutObjectAt(list, 0);
        const int16_t portal = ObjectPortalIndex(objects, count, object.entry);
        if (portal >= 0) {
            uint8_t own[kFieldObjectKeyRoom], field[kFieldObjectKeyRoom];
            uint8_t portalRelation[kFieldObjectKeyRoom];
            GetFieldObjectKeys(object.entry, field, own);
            GetPortalRelation(objects[portal], portalRelation);
            // The length byte is compared along with the text, so a mere prefix does not match,
            // and an object without a relation never does.
            inPortal = own[0] != 0 && std::memcmp(own, portalRelation, 1u + own[0]) == 0;
        }
    }
    UnlockLayout(document);
    return inPortal;
}

}  // namespace

// Resolves the field reference, picks the record to read, opens a value list if the style needs
// one, then sets the port's font. False means the object was not filled in or the reference did
// not resolve; in the second case the context and font are still set.
bool PrepareFieldObject(DocumentRecord* document, int16_t objectIndex, int16_t repetition,
                        bool readAttributes, FieldRefRecord* ref, LayoutObjectRecord* object,
                        FieldObjectContext* context) {
    *context = {};
    uint8_t kept[kObjectAttributeRoom];
    // Resolving works on this same object, so the caller's attributes are saved first and put back
    // below unless fresh ones were asked for.
    std::memcpy(kept, object->attributes, sizeof kept);
    // An index still at -1 after the call shows that the object was not filled in.
    object->index = -1;
    const bool resolved = ResolveLayoutFieldRef(document, objectIndex, repetition, ref, object);
    if (object->index != objectIndex) return false;
    if (!readAttributes) std::memcpy(object->attributes, kept, sizeof kept);

    const DrawerState& drawer = Drawer();
    context->record = drawer.record;
    if (drawer.portalRowNumber > 0 && InPortalOfItsRelation(document, *object)) {
        context->record = drawer.portalRow;
        // A portal row without a record gets this key in place of the field's own.
        if (!drawer.portalRow) ref->fieldKey = KeyRoom<6>(KeyPath{catalog::kBeforeFirst});
    }

    const uint8_t style = ObjectDisplayStyle(object->entry);
    if (style >= kPopUpList && style <= kRadioButtons) {
        const uint16_t options = FieldObjectOptions(object->entry);
        // The list is opened in the document the reference resolved to, or else in this one. A
        // failure is only recorded in the context and does not change the return value.
        context->valueListError =
            OpenValueList(document, ref->resolved ? ref->resolved : document,
                          object->attributes + kObjectValueListAt, &context->valueList, ref,
                          uint8_t((options & kFieldOffersOther) != 0),
                          uint8_t((options & kFieldOffersEdit) != 0));
    }

    const int16_t size = int16_t(ZoomValue(WordAt(object->attributes, kObjectSizeAt)));
    // The zoomed size replaces the stored one, so passing these attributes back in with
    // readAttributes false would scale them again.
    PutWord(object->attributes, kObjectSizeAt, size);
    TextFont(LoadFileFontTable(document, WordAt(object->attributes, kObjectFontAt)));
    TextSize(size);
    // The face is the high byte of its word: 0x0300 gives 3.
    TextFace(uint8_t(uint16_t(WordAt(object->attributes, kObjectFaceAt)) >> 8));
    return resolved;
}
