// Serial texts and the host side of the serial-value request.
#include "app/records/serial_numbers.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/records/field_records.h"
#include "app/slots/typed_slots.h"

namespace {

using namespace serial_request;

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// The run's digits as a 32-bit number, wrapping as a 32-bit reader does.
int32_t ReadRun(const uint8_t* digits, size_t count) {
    uint32_t n = 0;
    for (size_t i = 0; i < count; ++i) n = n * 10u + uint32_t(digits[i] - '0');
    return int32_t(n);
}

uint16_t WordAt(std::span<const uint8_t> b, size_t at) {
    uint16_t w;
    std::memcpy(&w, &b[at], 2);
    return w;
}

int32_t LongAt(std::span<const uint8_t> b, size_t at) {
    int32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

}  // namespace

void IncrementSerialNumber(uint8_t* text, int32_t increment) {
    size_t end = text[0];  // one past the run, in characters
    while (end > 0 && !IsDigit(text[end])) --end;
    if (end == 0) return;
    size_t start = end;  // first character of the run
    while (start > 1 && IsDigit(text[start - 1])) --start;
    const size_t width = end - start + 1;
    std::string digits = std::to_string(
        int64_t(int32_t(uint32_t(ReadRun(&text[start], width)) + uint32_t(increment))));
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    const std::string after(text + end + 1, text + 1 + text[0]);
    std::string value(text + 1, text + start);
    value += digits;
    value += after;
    value.resize(std::min<size_t>(value.size(), 255));
    text[0] = uint8_t(value.size());
    std::memcpy(text + 1, value.data(), value.size());
}

void HandleSerialRequest(std::span<uint8_t> b, slots::Slot slot, uint16_t* length) {
    const uint16_t received = *length;
    *length = 0;
    if (received < kFixedLength - 1 || b[kField] > kFieldKeyMax) return;
    const uint16_t mode = WordAt(b, kMode);
    const bool given = mode == kUsed || mode == kSet;
    if (given && (received < kFixedLength || kFixedLength + b[kValue] > received)) return;
    uint8_t field[8] = {};
    std::memcpy(field, &b[kField], b[kField] + 1u);
    uint8_t value[256] = {};
    uint8_t path[64];
    FieldRecordPath(field, kFieldSerialTextKind, path);
    if (given) {
        std::memcpy(value, &b[kValue], b[kValue] + 1u);
        if (mode == kUsed) IncrementSerialNumber(value, LongAt(b, kIncrement));
        SlotPut(slot, path, value);
    } else {
        if (!SlotGet(slot, path, value)) value[0] = 1, value[1] = '1';
        uint8_t entryPath[64];
        FieldRecordPath(field, kFieldAutoEnterKind, entryPath);
        uint8_t entry[kRecord18Size] = {};
        int16_t increment = 0;
        if (SlotGetRecord18(slot, entryPath, entry))
            std::memcpy(&increment, entry + 2, 2);
        else
            value[0] = 0;
        std::memcpy(&b[kValue], value, value[0] + 1u);
        *length = uint16_t(kFixedLength + value[0]);
        if (mode != kRead && value[0] != 0) {
            IncrementSerialNumber(value, increment);
            SlotPut(slot, path, value);
        }
        return;
    }
    // Modes 4 and 6 answer with the value now stored.
    std::memcpy(&b[kValue], value, value[0] + 1u);
    *length = uint16_t(kFixedLength + value[0]);
}
