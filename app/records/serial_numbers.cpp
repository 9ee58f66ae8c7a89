// Serial texts and the host side of the serial-value request.
#include "app/records/serial_numbers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "app/records/field_records.h"
#include "app/records/value_accessors.h"
#include "app/slots/host_call.h"
#include "app/slots/typed_slots.h"

namespace {

using namespace serial_request;

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// Decimal digit strings without sign, most significant first; any width,
// so that serials of 13 or 20 digits count like short ones.
std::string Trimmed(const std::string& digits) {
    // Drops leading zeros but keeps one digit: "0099" gives "99", while "000" and an empty string
    // give "0".
    const size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

// With leading zeros gone, a longer string is the larger number, and strings of equal length
// compare as text in numeric order; so "99" is less than "100".
bool LessDigits(const std::string& a, const std::string& b) {
    const std::string x = Trimmed(a), y = Trimmed(b);
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

std::string AddDigits(const std::string& a, const std::string& b) {
    std::string sum;
    int carry = 0;
    // Runs on while a carry is left, so the sum can be longer than both inputs: "99" and "1" give
    // "100". Missing digits count as zero.
    for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        const int x = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
        const int y = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
        const int n = x + y + carry;
        sum.insert(sum.begin(), char('0' + n % 10));
        carry = n / 10;
    }
    return Trimmed(sum);
}

// a - b where b <= a.
std::string SubtractDigits(const std::string& a, const std::string& b) {
    std::string difference;
    int borrow = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // For "100" less "1" the digits come out as 9, 9 and 0 from the right, and trimming turns
        // "099" into "99". If b were larger, the last borrow would be lost.
        int n =
            (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = n < 0 ? 1 : 0;
        if (n < 0) n += 10;
        difference.insert(difference.begin(), char('0' + n));
    }
    return Trimmed(difference);
}

// Copied bytewise because the offset in the request need not be aligned for a direct read.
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

// Counts the last run of digits up or down, in place, and keeps the text around it: "INV-0099"
// plus 1 becomes "INV-0100". The buffer must have room for 256 bytes, since a carry can lengthen
// the text.
void IncrementSerialNumber(uint8_t* text, int32_t increment) {
    size_t end = text[0];  // one past the run, in characters
    while (end > 0 && !IsDigit(text[end])) --end;
    // A text without digits stays unchanged, so repeated calls yield the same serial.
    if (end == 0) return;
    size_t start = end;  // first character of the run
    while (start > 1 && IsDigit(text[start - 1])) --start;
    const size_t width = end - start + 1;
    // Only a run that begins the text may carry a sign ("-5"); elsewhere a
    // minus sign is part of the text around it ("INV-0099").
    const bool signable = start == 1 || (start == 2 && text[1] == '-');
    bool negative = start == 2 && text[1] == '-';
    std::string magnitude(text + start, text + end + 1);
    const bool stepNegative = increment < 0;
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const std::string step =
        std::to_string(stepNegative ? -int64_t(increment) : int64_t(increment));
    // Equal signs add the magnitudes. Otherwise the smaller is taken from the larger, whose sign
    // wins: "3" with step -5 gives "-2", but "A3" ends at "A0".
    if (negative == stepNegative) {
        magnitude = AddDigits(magnitude, step);
    } else if (!LessDigits(magnitude, step)) {
        magnitude = SubtractDigits(magnitude, step);
    } else {
        magnitude = SubtractDigits(step, magnitude);
        negative = stepNegative;
    }
    if (magnitude == "0" || (negative && !signable)) {
        // A run inside other text counts no lower than zero.
        magnitude = "0";
        negative = false;
    }
    // Restores the original width with zeros, so "0099" goes to "0100"; "999" simply grows to
    // "1000".
    if (magnitude.size() < width) magnitude.insert(0, width - magnitude.size(), '0');
    const size_t prefixEnd = signable ? 1 : start;  // the sign is written again below
    std::string value(text + 1, text + prefixEnd);
    if (negative) value += '-';
    value += magnitude;
    value.append(text + end + 1, text + 1 + text[0]);
    // The length must fit in one byte, so a text that grows past 255 loses characters at its end.
    value.resize(std::min<size_t>(value.size(), 255));
    text[0] = uint8_t(value.size());
    std::memcpy(text + 1, value.data(), value.size());
}

// On entry length is the number of bytes received, on return the number answered. It is zeroed
// before the checks, so a rejected request answers with nothing.
void HandleSerialRequest(std::span<uint8_t> b, slots::Slot slot, uint16_t* length) {
    const uint16_t received = *length;
    *length = 0;
    if (received < kFixedLength - 1 || b[kField] > kFieldKeyMax) return;
    const uint16_t mode = WordAt(b, kMode);
    const bool given = mode == kUsed || mode == kSet;
    // The fixed length is tested first so that the value's length byte is known to be present
    // before it is used to check the rest.
    if (given && (received < kFixedLength || kFixedLength + b[kValue] > received)) return;
    uint8_t field[8] = {};
    std::memcpy(field, &b[kField], b[kField] + 1u);
    uint8_t value[256] = {};
    const KeyPath path = FieldRecordPath(field, kFieldSerialTextKind);
    if (given) {
        std::memcpy(value, &b[kValue], b[kValue] + 1u);
        // The used mode receives the serial just used and stores its successor; the set mode
        // stores the text as sent.
        if (mode == kUsed) IncrementSerialNumber(value, LongAt(b, kIncrement));
        SlotPut(slot, path.data(), value);
    } else {
        // A field with no stored serial starts at "1".
        if (!SlotGet(slot, path.data(), value)) value[0] = 1, value[1] = '1';
        const KeyPath entryPath = FieldRecordPath(field, kFieldAutoEnterKind);
        AutoEnterRecord entry;
        const bool found = SlotGetRecord18(slot, entryPath.data(), &entry);
        const int16_t increment = found ? entry.increment : int16_t(0);
        // Without an auto-enter record the answer is an empty text, and the test further down then
        // stores nothing.
        if (!found) value[0] = 0;
        std::memcpy(&b[kValue], value, value[0] + 1u);
        *length = uint16_t(kFixedLength + value[0]);
        // The answer was copied out before this step, so the caller gets the old value: with 7
        // stored and increment 1, it receives 7 and 8 is stored.
        if (mode != kRead && value[0] != 0) {
            IncrementSerialNumber(value, increment);
            SlotPut(slot, path.data(), value);
        }
        return;
    }
    // Modes 4 and 6 answer with the value now stored.
    std::memcpy(&b[kValue], value, value[0] + 1u);
    *length = uint16_t(kFixedLength + value[0]);
}

// Packs the request, sends it to the field's file and unpacks the answer. The field must be
// resolved, and a reply buffer needs 256 bytes.
void SerialRequest(const FieldRefRecord& field, uint16_t mode, const uint8_t* send,
                   uint8_t* reply) {
    std::array<uint8_t, kFixedLength + 256> b{};
    std::memcpy(&b[kMode], &mode, 2);
    b[kField] = std::min<uint8_t>(field.fieldKey[0], kFieldKeyMax);
    std::memcpy(&b[kField + 1], field.fieldKey.data() + 1, b[kField]);
    if (send) std::memcpy(&b[kValue], send, send[0] + 1u);
    // The buffer starts zeroed, so with nothing to send the value's length is 0 and just the fixed
    // part goes out.
    uint16_t length = uint16_t(kFixedLength + b[kValue]);
    HostCall(b, field.resolved->workingFile, kCode, &length);
    if (!reply) return;
    // A refused or cut-off answer leaves the reply as an empty text, not as stale bytes.
    reply[0] = 0;
    if (length >= kFixedLength && kFixedLength + b[kValue] <= length)
        std::memcpy(reply, &b[kValue], b[kValue] + 1u);
}
