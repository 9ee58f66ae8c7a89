// The stored forms of the record kinds the typed slot calls take.
#include "app/slots/stored_records.h"

#include <algorithm>

#include "app/slots/big_endian.h"

namespace {

// Every big-endian integer a kind names lies inside its stored bytes.
template <typename R>
consteval bool WordsInside() {
    // The end of a word, w.at + w.width, is one past its last byte, so a word that ends exactly at
    // kSize passes. Because the check is consteval, a word that runs over stops the build.
    for (const stored::Word& w : StoredForm<R>::kWords)
        if (w.at + w.width > StoredForm<R>::kSize) return false;
    return true;
}

// The auto-enter record's byte runs.
constexpr size_t kValueListAt = 4;
// The value list follows two single bytes and the 16-bit increment; the rest follows the list. The
// assertion below makes the rest end exactly at kSize, which keeps the copies in Read and Write
// inside their spans.
constexpr size_t kRestAt = kValueListAt + std::tuple_size_v<decltype(AutoEnterRecord::valueList)>;
static_assert(kRestAt + std::tuple_size_v<decltype(AutoEnterRecord::rest)> ==
              StoredForm<AutoEnterRecord>::kSize);
static_assert(WordsInside<AutoEnterRecord>());
static_assert(WordsInside<FieldDefSummary>());

}  // namespace

AutoEnterRecord StoredForm<AutoEnterRecord>::Read(std::span<const uint8_t, kSize> in) {
    AutoEnterRecord r;
    r.variableKind = in[0];
    r.strictType = in[1];
    // The cast restores the sign: stored 0xFFFF reads as -1, and Write's cast back to uint16_t
    // gives 0xFFFF again.
    r.increment = int16_t(Stored16(&in[2]));
    std::copy_n(&in[kValueListAt], r.valueList.size(), r.valueList.begin());
    std::copy_n(&in[kRestAt], r.rest.size(), r.rest.begin());
    return r;
}

void StoredForm<AutoEnterRecord>::Write(const AutoEnterRecord& r, std::span<uint8_t, kSize> out) {
    out[0] = r.variableKind;
    out[1] = r.strictType;
    Store16(&out[2], uint16_t(r.increment));
    std::copy(r.valueList.begin(), r.valueList.end(), &out[kValueListAt]);
    std::copy(r.rest.begin(), r.rest.end(), &out[kRestAt]);
}

FieldDefSummary StoredForm<FieldDefSummary>::Read(std::span<const uint8_t, kSize> in) {
    FieldDefSummary s{};
    ReadFieldDefSummary(in.data(), &s);
    return s;
}

void StoredForm<FieldDefSummary>::Write(const FieldDefSummary& s, std::span<uint8_t, kSize> out) {
    WriteFieldDefSummary(&s, out.data());
}
