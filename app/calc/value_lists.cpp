// Reading the custom values of value lists line by line.
#include "app/calc/value_lists.h"

#include <algorithm>
#include <cstring>

#include "app/records/named_objects.h"
#include "app/records/sort_orders.h"
#include "app/shell/memory_calls.h"

int16_t LastValueListError = 0;

namespace {

constexpr uint32_t kDefinitionType = 0x56444546;  // "VDEF"
constexpr uint32_t kValuesType = 0x4C495354;      // "LIST"
constexpr uint8_t kReturn = 13;
constexpr int32_t kLineMax = 254;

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

// One line forwards or backwards; false when there is none. A text ending
// in a return has no empty line after it.
bool StepLine(ValueListReader* r, int32_t direction) {
    const int32_t size = Size(*r);
    const bool current = r->lineLength >= 0;
    int32_t start = 0;
    if (direction > 0) {
        if (!current && r->pastEnd) return false;
        start = current ? r->linePosition + r->lineLength + 1 : 0;
        if (current ? start >= size : size == 0) return false;
    } else {
        if (!current && !r->pastEnd) return false;
        const uint8_t* b = Bytes(*r);
        int32_t end = 0;  // where the wanted line ends
        if (current) {
            if (r->linePosition == 0) return false;
            end = r->linePosition - 1;
        } else {
            if (size == 0) return false;
            end = b[size - 1] == kReturn ? size - 1 : size;
        }
        start = end;
        while (start > 0 && b[start - 1] != kReturn) --start;
    }
    r->linePosition = start;
    r->lineLength = LineAt(*r, start);
    r->pastEnd = 0;
    return true;
}

void Counted(const uint8_t* bytes, int32_t length, uint8_t* out) {
    out[0] = uint8_t(std::min(length, kLineMax));
    std::memcpy(out + 1, bytes, out[0]);
}

}  // namespace

int16_t OpenValueList(DocumentRecord* listDocument, DocumentRecord* targetDocument,
                      const uint8_t* idKey, ValueListReader** out, const FieldRefRecord* target) {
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
    r->pastEnd = 0;
}

bool StepValueListReader(ValueListReader* r, int32_t count, uint8_t* value, uint8_t* sortKey,
                         uint8_t* display) {
    if (!r) return false;
    bool ok = r->lineLength >= 0 || count != 0;
    for (int32_t i = 0; ok && i < std::abs(count); ++i) ok = StepLine(r, count);
    if (!ok) {
        r->pastEnd = count > 0;
        r->lineLength = -1;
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
    return StepValueListReader(r, step, item, nullptr, nullptr);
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
