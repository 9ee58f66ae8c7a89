// Reading the custom values of value lists line by line.
#include "app/calc/value_lists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/records/named_objects.h"
#include "app/records/sort_orders.h"
#include "app/shell/memory_calls.h"
#include "app/shell/shell_strings.h"

int16_t LastValueListError = 0;

namespace {

constexpr uint32_t kDefinitionType = 0x56444546;  // "VDEF"
constexpr uint32_t kValuesType = 0x4C495354;      // "LIST"
constexpr uint8_t kReturn = 13;
constexpr int32_t kLineMax = 254;
constexpr int32_t kPastLast = 0x7FFFFFFF;  // line position past the last line
constexpr int16_t kWordsList = 11, kOtherWord = 12, kEditWord = 26;

int16_t Fail(int16_t error) {
    LastValueListError = error;
    return error;
}

int32_t Size(const ValueListReader& r) {
    return r.values ? int32_t(GetHandleSize(r.values)) : 0;
}
const uint8_t* Bytes(const ValueListReader& r) {
    return reinterpret_cast<const uint8_t*>(*r.values);
}

// The line starting at `start`: its length up to the return or the end.
int32_t LineAt(const ValueListReader& r, int32_t start) {
    const uint8_t* b = Bytes(r);
    const int32_t size = Size(r);
    int32_t end = start;
    while (end < size && b[end] != kReturn) ++end;
    return end - start;
}

// One line forwards or backwards; false when there is none, the position
// then past the last line (forwards) or before the first (backwards). A
// text ending in a return has no empty line after it.
bool StepLine(ValueListReader* r, int32_t direction) {
    const int32_t size = Size(*r);
    const bool current = r->lineLength >= 0;
    const bool pastLast = !current && r->linePosition == kPastLast;
    int32_t start = 0;
    bool found = true;
    if (direction > 0) {
        start = current ? r->linePosition + r->lineLength + 1 : 0;
        found = !pastLast && start < size;
    } else if (current ? r->linePosition == 0 : !pastLast || size == 0) {
        found = false;
    } else {
        const uint8_t* b = Bytes(*r);
        // Where the wanted line ends.
        start = current ? r->linePosition - 1 : b[size - 1] == kReturn ? size - 1 : size;
        while (start > 0 && b[start - 1] != kReturn) --start;
    }
    if (!found) {
        r->linePosition = direction > 0 ? kPastLast : 0;
        r->lineLength = -1;
        return false;
    }
    r->linePosition = start;
    r->lineLength = LineAt(*r, start);
    return true;
}

enum class Special : uint8_t { kNone, kOther, kEdit };

// A special item's outputs: its text as value and display, its sort key,
// its flag.
void SpecialItem(Special item, uint8_t* value, uint8_t* sortKey, uint8_t* display, uint8_t* isOther,
                 uint8_t* isEdit) {
    const bool other = item == Special::kOther;
    uint8_t text[256];
    GetIndexedString(text, kWordsList, other ? kOtherWord : kEditWord);
    if (value) std::memcpy(value, text, text[0] + 1u);
    if (display) std::memcpy(display, text, text[0] + 1u);
    if (sortKey) sortKey[0] = 2, sortKey[1] = 0xFF, sortKey[2] = other ? 0xFE : 0xFF;
    if (isOther) *isOther = other;
    if (isEdit) *isEdit = !other;
}

void Land(ValueListReader* r, Special item) {
    r->onOther = item == Special::kOther;
    r->onEdit = item == Special::kEdit;
    r->pastEnd = 0;
}

void Counted(const uint8_t* bytes, int32_t length, uint8_t* out) {
    out[0] = uint8_t(std::min(length, kLineMax));
    std::memcpy(out + 1, bytes, out[0]);
}

}  // namespace

int16_t OpenValueList(DocumentRecord* listDocument, DocumentRecord* targetDocument,
                      const uint8_t* idKey, ValueListReader** out, const FieldRefRecord* target,
                      uint8_t otherEnabled, uint8_t editEnabled) {
    *out = nullptr;
    Handle h = nullptr;
    int32_t length = 0;
    if (idKey[0] == 0 ||
        !ReadObjectFlavor(listDocument, objects::kValueList, idKey, kDefinitionType, &h, &length))
        return Fail(kValueListMissing);
    const bool sized = length == int32_t(kValueListDefinitionSize);
    auto* r = new ValueListReader;
    if (sized) std::memcpy(r->definition.data(), *h, kValueListDefinitionSize);
    DisposeHandle(h);
    if (!sized) {
        delete r;
        return Fail(kValueListMissing);
    }
    r->flags = uint16_t(r->definition[0] << 8 | r->definition[1]);
    r->definition[0] = uint8_t(r->flags);
    r->definition[1] = uint8_t(r->flags >> 8);
    if (r->flags & kValuesFromField) {
        delete r;
        return Fail(kValueListNoIndex);
    }
    if (!ReadObjectFlavor(listDocument, objects::kValueList, idKey, kValuesType, &r->values,
                          &length)) {
        delete r;
        return Fail(kValueListMissing);
    }
    r->otherEnabled = otherEnabled;
    r->editEnabled = editEnabled;
    r->listDocument = listDocument;
    r->targetDocument = targetDocument;
    if (target) r->target = *target, r->hasTarget = true;
    *out = r;
    return Fail(0);
}

void CloseValueList(ValueListReader* r) {
    if (!r) return;
    if (r->values) DisposeHandle(r->values);
    delete r;
}

void ResetValueListReader(ValueListReader* r) {
    if (!r) return;
    r->linePosition = 0;
    r->lineLength = -1;
    r->pastEnd = r->onOther = r->onEdit = 0;
}

void SeekValueListReaderToEnd(ValueListReader* r) {
    if (!r) return;
    r->linePosition = kPastLast;
    r->lineLength = -1;
    r->onOther = r->onEdit = 0;
    r->pastEnd = 1;
}

bool StepValueListReader(ValueListReader* r, int32_t count, uint8_t* value, uint8_t* sortKey,
                         uint8_t* display, uint8_t* isOther, uint8_t* isEdit) {
    if (!r) return false;
    if (isOther) *isOther = 0;
    if (isEdit) *isEdit = 0;
    const Special was = r->onEdit ? Special::kEdit : r->onOther ? Special::kOther : Special::kNone;
    // Backwards the special items come first, "Edit..." before "Other...".
    Special at = was;
    int32_t remaining = count;
    const bool fromEnd = r->pastEnd && r->linePosition == kPastLast;
    if (remaining < 0 && fromEnd && r->editEnabled) at = Special::kEdit, ++remaining;
    if (remaining < 0 && (fromEnd || at == Special::kEdit) && r->otherEnabled)
        at = Special::kOther, ++remaining;
    if (remaining == 0 && at != Special::kNone) {
        Land(r, at);
        SpecialItem(at, value, sortKey, display, isOther, isEdit);
        return true;
    }
    Land(r, Special::kNone);
    if (at != Special::kNone) {
        // Behind the special items the walk goes on from past the last line.
        r->linePosition = kPastLast;
        r->lineLength = -1;
    }
    bool ok = r->lineLength >= 0 || remaining != 0;
    while (ok && remaining != 0) {
        ok = StepLine(r, remaining);
        if (ok) remaining -= remaining > 0 ? 1 : -1;
    }
    if (!ok && remaining > 0) {
        // Forwards past the values: "Other...", then "Edit...".
        at = Special::kNone;
        if (r->otherEnabled && was == Special::kNone) at = Special::kOther, --remaining;
        if (remaining > 0 && r->editEnabled && was != Special::kEdit)
            at = Special::kEdit, --remaining;
        if (remaining == 0 && at != Special::kNone) {
            Land(r, at);
            SpecialItem(at, value, sortKey, display, isOther, isEdit);
            return true;
        }
    }
    if (!ok) {
        r->pastEnd = 1;
        return false;
    }
    uint8_t line[256];
    Counted(Bytes(*r) + r->linePosition, r->lineLength, line);
    const uint8_t type = r->hasTarget ? r->target.summary.type : uint8_t(kFieldText);
    if (value) {
        std::memcpy(value, line, line[0] + 1u);
        TranslateValueFormat(r->listDocument, r->targetDocument, type, value, false);
    }
    if (display) {
        std::memcpy(display, line, line[0] + 1u);
        TranslateValueFormat(r->listDocument, r->targetDocument, type, display, false);
    }
    if (sortKey) {
        std::memcpy(sortKey, line, line[0] + 1u);
        ValueListSortKey(r, sortKey);
    }
    return true;
}

bool CollectValueListItems(ValueListReader* r, int32_t step, uint8_t* item) {
    return StepValueListReader(r, step, item, nullptr, nullptr, nullptr, nullptr);
}

void ValueListSortKey(ValueListReader* r, uint8_t* text) {
    uint8_t key[kSortKeyRoom];
    if (r && r->hasTarget && r->target.resolved) {
        SlotSortKey(r->target.resolved->databaseFile, r->target.fieldKey.data(), text, key);
    } else {
        key[0] = 2, key[1] = 0x00, key[2] = 0x02;  // no target field: no words
    }
    std::memcpy(text, key, key[0] + 1u);
}
