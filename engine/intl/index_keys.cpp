// Index keys of numbers, dates and times: length-prefixed byte strings whose
// byte-wise order (a prefix first) is the order of the values.
//
//   empty    length 0
//   invalid  0x00 0x01, before every valid key
//   number   "0" is 0x80. Otherwise (d | 0x80) ^ mask, d = digits before the
//            point, then the digits two to a byte as 4-bit values digit + 1
//            (an odd last digit with a low half 0), each byte ^ mask; mask is
//            0xFF for a negative number, which gets a closing 0xFF after an
//            even number of digits so that a longer key sorts first.
//   date     year / 100, (year % 100) * 2 + (month >> 3), ((month & 7) << 5) + day
//   time     the second count s, big-endian, as s + 0x80000000 (s >= 0) or
//            s + 0x7FFFFFFF (s < 0); 0x7FFFFFFF is never used
#include <cstring>

#include "engine/intl.h"
#include "intl/intl_text.h"

namespace {

constexpr int kMaxKeyedNumberChars = 120;

void EmptyKey(unsigned char* key) {
    key[0] = 0;
}

void InvalidKey(unsigned char* key) {
    key[0] = 2;
    key[1] = 0x00;
    key[2] = 0x01;
}

bool IsInvalidKey(const unsigned char* key) {
    return key[0] == 2 && key[1] == 0x00 && key[2] == 0x01;
}

}  // namespace

void WINAPI Intl_NRecToIndex(const NRec* number, unsigned char* key) {
    const int n = number->text[0];
    const unsigned char* t = number->text + 1;
    if (number->state == kNumInvalid || n > kMaxKeyedNumberChars) return InvalidKey(key);
    if (number->state == kNumEmpty || n == 0) return EmptyKey(key);
    if (n == 1 && t[0] == '0') {
        key[0] = 1;
        key[1] = 0x80;
        return;
    }
    const bool negative = t[0] == '-';
    const uint8_t mask = negative ? 0xFF : 0x00;
    const int first = negative ? 1 : 0;
    int intDigits = 0;
    while (first + intDigits < n && t[first + intDigits] != '.') ++intDigits;

    // At most 120 characters: 1 + 60 + 1 key bytes.
    int len = 0;
    key[++len] = static_cast<uint8_t>((intDigits | 0x80) ^ mask);
    int digits = 0;
    for (int i = first; i < n; ++i) {
        if (t[i] == '.') continue;
        const uint8_t v = static_cast<uint8_t>((t[i] - '0' + 1) & 0x0F);
        if (digits % 2 == 0)
            key[++len] = static_cast<uint8_t>(v << 4);
        else
            key[len] |= v;
        ++digits;
    }
    for (int i = 2; i <= len; ++i) key[i] ^= mask;
    if (negative && digits % 2 == 0) key[++len] = 0xFF;
    key[0] = static_cast<uint8_t>(len);
}

void WINAPI Intl_IndexToNRec(const unsigned char* key, NRec* out) {
    const int n = key[0];
    out->text[0] = 0;
    out->state = kNumValid;
    if (IsInvalidKey(key)) {
        out->state = kNumInvalid;
        return;
    }
    if (n == 0) {  // the key of an empty value
        out->state = kNumEmpty;
        return;
    }
    intl::PStrWriter w(out->text);
    if (n == 1 && key[1] == 0x80) return w.Put('0');

    const uint8_t mask = (key[1] & 0x80) ? 0x00 : 0xFF;
    if (mask) w.Put('-');
    const int intDigits = (key[1] ^ mask) & 0x7F;
    int digits = 0;
    for (int i = 2; i <= n; ++i) {
        const uint8_t b = key[i] ^ mask;
        for (uint8_t v : {static_cast<uint8_t>(b >> 4), static_cast<uint8_t>(b & 0x0F)}) {
            if (v == 0) continue;
            if (digits == intDigits) w.Put('.');
            w.Put(static_cast<unsigned char>('0' + v - 1));
            ++digits;
        }
    }
}

void WINAPI Intl_DRecToIndex(const DRec* date, unsigned char* key) {
    if (date->state == kDateAllZero || date->state == kDateInvalid) return InvalidKey(key);
    if (date->state == kDateEmpty) return EmptyKey(key);
    const int year = date->year;
    const int month = date->month;
    key[0] = 3;
    key[1] = static_cast<uint8_t>(year / 100);
    key[2] = static_cast<uint8_t>(year % 100 * 2 + (month >> 3));
    key[3] = static_cast<uint8_t>(((month & 7) << 5) + date->day);
}

void WINAPI Intl_IndexToDRec(const unsigned char* key, DRec* out) {
    *out = DRec{};
    if (key[0] != 3) {
        out->state = kDateInvalid;
        return;
    }
    out->year = static_cast<int16_t>(key[1] * 100 + key[2] / 2);
    out->month = static_cast<int16_t>((key[2] & 1) * 8 + key[3] / 32);
    out->day = static_cast<int16_t>(key[3] & 31);
    out->state = kDateValid;
}

void WINAPI Intl_TRecToIndex(const TRec* time, unsigned char* key) {
    if (time->state == kTimeInvalid) return InvalidKey(key);
    if (time->state == kTimeEmpty) return EmptyKey(key);
    int32_t s = 0;
    Intl_TRecToSeconds(time, &s);
    const uint32_t k =
        s >= 0 ? static_cast<uint32_t>(s) + 0x80000000u : static_cast<uint32_t>(s) + 0x7FFFFFFFu;
    key[0] = 4;
    for (int i = 0; i < 4; ++i) key[1 + i] = static_cast<uint8_t>(k >> (24 - 8 * i));
}

void WINAPI Intl_IndexToTRec(const unsigned char* key, TRec* out) {
    if (key[0] != 4) {
        *out = TRec{kNoHours, 0, 0, kTimeInvalid, 2};
        return;
    }
    uint32_t k = 0;
    for (int i = 1; i <= 4; ++i) k = k << 8 | key[i];
    const int64_t s = (k & 0x80000000u) ? int64_t{k} - 0x80000000LL : int64_t{k} - 0x7FFFFFFFLL;
    Intl_SecondsToTRec(static_cast<int32_t>(s), out);
}
