// Calculation records of script steps.
#include "app/records/calculation_records.h"

#include <cstring>

#include "app/support/memory_calls.h"

namespace {

int32_t BigLong(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

// A copy of the block at `offset` from byte 18: false when it does not lie
// within the flat form.
bool CopyBlock(const uint8_t* flat, int32_t length, int32_t size, int32_t offset, Handle* out) {
    const int64_t start = int64_t(kFlatCalculationHead) + offset;
    if (size < 0 || offset < 0 || start + size > length) return false;
    *out = NewHandle(uint32_t(size));
    if (!*out) return false;
    if (size > 0) std::memcpy(**out, flat + start, size_t(size));
    return true;
}

}  // namespace

CalculationRecord* CloneCalculation(const uint8_t* flat, int32_t length) {
    if (!flat || length < kFlatCalculationHead) return nullptr;
    auto* record = new CalculationRecord{};
    record->resultType = flat[0];
    record->spare = flat[1];
    record->codeLength = BigLong(flat + 2);
    record->dataLength = BigLong(flat + 10);
    if (!CopyBlock(flat, length, record->codeLength, BigLong(flat + 6), &record->code) ||
        !CopyBlock(flat, length, record->dataLength, BigLong(flat + 14), &record->data)) {
        DisposeCalculation(record);
        return nullptr;
    }
    return record;
}

void DisposeCalculation(CalculationRecord* record) {
    if (!record) return;
    if (record->code) DisposeHandle(record->code);
    if (record->data) DisposeHandle(record->data);
    delete record;
}
