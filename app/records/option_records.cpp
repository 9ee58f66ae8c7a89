// The stored forms of the lookup, range and summary records.
#include "app/records/option_records.h"

#include <algorithm>

namespace {

// The count of bytes that follow the length byte, which does not count itself: a stored size of 24
// gives 23.
template <typename R>
constexpr uint8_t kLengthByte = uint8_t(StoredForm<R>::kSize - 1);

// The lookup record's byte runs.
constexpr size_t kFlagsAt = 1, kCopiedFromAt = 2;
// Derived from the array's size, so a wider copiedFrom moves the relationship along with it.
constexpr size_t kRelationshipAt =
    kCopiedFromAt + std::tuple_size_v<decltype(LookupRecord::copiedFrom)>;
// The last run must end exactly at the stored size. A changed array then stops the build instead
// of shifting or cutting stored data.
static_assert(kRelationshipAt + std::tuple_size_v<decltype(LookupRecord::relationship)> ==
              StoredForm<LookupRecord>::kSize);

// The range record's.
constexpr size_t kSpareAt = 1, kFromAt = 2, kToAt = kFromAt + kRangeTextRoom;
static_assert(kToAt + kRangeTextRoom == StoredForm<RangeRecord>::kSize);

// The summary record's.
constexpr size_t kKindAt = 0, kOptionAt = 1, kFieldAt = 2, kSecondAt = kFieldAt + kSummaryKeyRoom;
static_assert(kSecondAt + kSummaryKeyRoom == StoredForm<SummaryRecord>::kSize);

}  // namespace

// Byte 0, the length, is skipped: the record has a fixed size and the runs are found by their
// offsets.
LookupRecord StoredForm<LookupRecord>::Read(std::span<const uint8_t, kSize> in) {
    LookupRecord r;
    r.flags = in[kFlagsAt];
    std::copy_n(&in[kCopiedFromAt], r.copiedFrom.size(), r.copiedFrom.begin());
    std::copy_n(&in[kRelationshipAt], r.relationship.size(), r.relationship.begin());
    return r;
}

// The two single bytes and the two runs fill the whole of out, so nothing of its former contents
// remains.
void StoredForm<LookupRecord>::Write(const LookupRecord& r, std::span<uint8_t, kSize> out) {
    out[0] = kLengthByte<LookupRecord>;
    out[kFlagsAt] = r.flags;
    std::copy(r.copiedFrom.begin(), r.copiedFrom.end(), &out[kCopiedFromAt]);
    std::copy(r.relationship.begin(), r.relationship.end(), &out[kRelationshipAt]);
}

RangeRecord StoredForm<RangeRecord>::Read(std::span<const uint8_t, kSize> in) {
    RangeRecord r;
    r.spare = in[kSpareAt];
    std::copy_n(&in[kFromAt], kRangeTextRoom, r.from.begin());
    std::copy_n(&in[kToAt], kRangeTextRoom, r.to.begin());
    return r;
}

// Both texts are stored at their full room, whatever their length, so the second one has a fixed
// offset.
void StoredForm<RangeRecord>::Write(const RangeRecord& r, std::span<uint8_t, kSize> out) {
    out[0] = kLengthByte<RangeRecord>;
    out[kSpareAt] = r.spare;
    std::copy(r.from.begin(), r.from.end(), &out[kFromAt]);
    std::copy(r.to.begin(), r.to.end(), &out[kToAt]);
}

// Unlike the other two records this one has no length byte: the kind is at offset 0.
SummaryRecord StoredForm<SummaryRecord>::Read(std::span<const uint8_t, kSize> in) {
    SummaryRecord r;
    r.kind = in[kKindAt];
    r.option = in[kOptionAt];
    std::copy_n(&in[kFieldAt], kSummaryKeyRoom, r.field.begin());
    std::copy_n(&in[kSecondAt], kSummaryKeyRoom, r.second.begin());
    return r;
}

void StoredForm<SummaryRecord>::Write(const SummaryRecord& r, std::span<uint8_t, kSize> out) {
    out[kKindAt] = r.kind;
    out[kOptionAt] = r.option;
    std::copy(r.field.begin(), r.field.end(), &out[kFieldAt]);
    std::copy(r.second.begin(), r.second.end(), &out[kSecondAt]);
}

// The length up to the end of the second key's used bytes. A second key with length byte 5 gives
// kSecondAt + 6, an empty one kSecondAt + 1. The limit on the length byte keeps the result within
// kSize.
size_t StoredForm<SummaryRecord>::StoredLength(const SummaryRecord& r) {
    return kSecondAt + 1 + std::min<size_t>(r.second[0], kSummaryKeyRoom - 1);
}
