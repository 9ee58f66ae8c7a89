// Calculation records of script steps.
#include "app/records/calculation_records.h"

#include <cstring>

#include "app/support/memory_calls.h"

namespace {

// Most significant byte first, whatever the machine's own order. The bytes are widened to unsigned
// before shifting, so a high first byte does not overflow a signed int: FF FF FF FE gives -2.
int32_t BigLong(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

void PutBigLong(uint8_t* p, int32_t value) {
    const auto v = uint32_t(value);
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// A copy of the block at `offset` from byte 18: false when it does not lie
// within the flat form.
bool CopyBlock(const uint8_t* flat, int32_t length, int32_t size, int32_t offset, Handle* out) {
    // Offsets count from the end of the head. The sum is made in 64 bits because a large stored
    // offset plus the size could wrap in 32 bits and pass the test below.
    const int64_t start = int64_t(kFlatCalculationHead) + offset;
    if (size < 0 || offset < 0 || start + size > length) return false;
    *out = NewHandle(uint32_t(size));
    if (!*out) return false;
    if (size > 0) std::memcpy(**out, flat + start, size_t(size));
    return true;
}

}  // namespace

// Turns the flat form into a record that owns its own copies of both blocks; the caller releases
// it with DisposeCalculation. Returns null when the head is incomplete or a block cannot be
// copied.
CalculationRecord* CloneCalculation(const uint8_t* flat, int32_t length) {
    if (!flat || length < kFlatCalculationHead) return nullptr;
    auto* record = new CalculationRecord{};
    record->resultType = flat[0];
    record->spare = flat[1];
    record->codeLength = BigLong(flat + 2);
    record->dataLength = BigLong(flat + 10);
    // The second copy runs only if the first succeeded. On failure DisposeCalculation frees
    // whichever handle was already made.
    if (!CopyBlock(flat, length, record->codeLength, BigLong(flat + 6), &record->code) ||
        !CopyBlock(flat, length, record->dataLength, BigLong(flat + 14), &record->data)) {
        DisposeCalculation(record);
        return nullptr;
    }
    return record;
}

// Builds the form CloneCalculation reads, leaving both source handles with the caller. A null
// handle becomes a block of length 0. Byte 1 stays zero from the cleared allocation.
Handle FlattenCalculation(uint8_t resultType, Handle code, Handle data) {
    const int32_t codeLength = code ? int32_t(GetHandleSize(code)) : 0;
    const int32_t dataLength = data ? int32_t(GetHandleSize(data)) : 0;
    Handle flat = NewHandleClear(uint32_t(kFlatCalculationHead + codeLength + dataLength));
    if (!flat) return nullptr;
    uint8_t* p = reinterpret_cast<uint8_t*>(*flat);
    p[0] = resultType;
    PutBigLong(p + 2, codeLength);
    PutBigLong(p + 6, 0);
    PutBigLong(p + 10, dataLength);
    // The data follows the code directly: 5 bytes of code and 3 of data give offsets 0 and 5, and
    // 26 bytes in all.
    PutBigLong(p + 14, codeLength);
    if (codeLength > 0) std::memcpy(p + kFlatCalculationHead, *code, size_t(codeLength));
    if (dataLength > 0)
        std::memcpy(p + kFlatCalculationHead + codeLength, *data, size_t(dataLength));
    return flat;
}

void DisposeCalculation(CalculationRecord* record) {
    if (!record) return;
    if (record->code) DisposeHandle(record->code);
    if (record->data) DisposeHandle(record->data);
    delete record;
}
