// A field definition's option records, the fields-level cache, change
// counts and pending changes.
#include "app/records/field_records.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "app/records/calc_services.h"
#include "app/records/field_definitions.h"
#include "app/records/field_options.h"
#include "app/records/sort_orders.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/typed_slots.h"
#include "app/support/memory_calls.h"
#include "app/support/shell_strings.h"
#include "toolbox/intl_text.h"

using namespace catalog;

namespace {

constexpr KeyPath kFieldsLevel{top::kFields, fields::kDefinitions};

// What a reader gives for a missing record: its bytes up to `size` are
// `head`, then zeros.
struct RecordDefault {
    uint8_t kind;
    uint8_t size;
    std::array<uint8_t, 8> head;
};
constexpr RecordDefault kDefaults[] = {
    {kFieldLookupTextKind, 1, {0}},                         // empty
    {kFieldSerialTextKind, 2, {1, '1'}},                    // "1"
    {kFieldDataTextKind, 1, {0}},                           // empty
    {kFieldMessageKind, 1, {0}},                            // empty
    {kFieldChangeCountsKind, 8, {7, 0, 0, 0, 0xFF, 0xFF}},  // 0, 0xFFFF, 0, file order
};

// A kind without an entry leaves `out` untouched. That happens for the lookup and range records
// read by GetCounted, which does not use the buffer when nothing was found.
void FillDefault(uint8_t kind, uint8_t* out) {
    for (const RecordDefault& d : kDefaults)
        if (d.kind == kind) {
            std::memset(out, 0, d.size);
            std::memcpy(out, d.head.data(), std::min<size_t>(d.size, d.head.size()));
            return;
        }
}

// F, kind: relative to the fields level.
KeyPath RecordKey(const uint8_t* field, uint8_t kind) {
    return KeyPath{}.Add(KeyPathView::At(field)).Add(kind);
}

// ---- the fields-level cache ----

struct FieldsLevelCache {
    slots::Slot slot = slots::kNoSlot;
    // The document whose fields level `slot` is bound to, or null when the level has to be found
    // again.
    DocumentRecord* document = nullptr;
    // Set while a caller has `slot`; a nested open then gets a temporary slot of its own.
    bool busy = false;
};
FieldsLevelCache g_cache;

// Reads the record F, kind through the fields level: with `read` on the
// positioned slot and the relative key.
template <typename Read>
bool ThroughFieldsLevel(DocumentRecord* d, const uint8_t* field, uint8_t kind, Read read) {
    // `read` is not called at all when the level cannot be opened, so the caller must supply
    // defaults on false. The key is a temporary that ends with the call and may not be kept.
    slots::Slot slot = slots::kNoSlot;
    if (!OpenFieldsLevel(d, &slot)) return false;
    const bool found = read(slot, RecordKey(field, kind).data());
    CloseFieldsLevel(slot);
    return found;
}

bool GetText(DocumentRecord* d, const uint8_t* field, uint8_t kind, uint8_t* text) {
    const bool found = ThroughFieldsLevel(
        d, field, kind, [&](slots::Slot s, const uint8_t* key) { return SlotGet(s, key, text); });
    if (!found) FillDefault(kind, text);
    return found;
}

// A record stored with its length byte as one plain value (a shorter one
// read with zeros after it); the empty record when missing or when it does
// not fit the kind's size.
template <StoredRecord R>
bool GetCounted(DocumentRecord* d, const uint8_t* field, uint8_t kind, R* record) {
    // The length byte is part of the stored form. With a form of 10 bytes a value of length 9 fits
    // exactly and one of length 10 is refused; a shorter one is padded by the zeroed array.
    uint8_t value[256];
    std::array<uint8_t, StoredForm<R>::kSize> bytes{};
    const bool found = GetText(d, field, kind, value) && value[0] + 1u <= bytes.size();
    if (found) std::copy_n(value, value[0] + 1u, bytes.begin());
    *record = found ? StoredForm<R>::Read(bytes) : R{};
    return found;
}

// A record stored as a plain value, its length byte first.
template <StoredRecord R>
void PutCounted(DocumentRecord* d, const uint8_t* field, uint8_t kind, const R& record) {
    PutFieldRecord(d, field, kind, StoredBytes(record).data());
}

}  // namespace

// Names the same record as RecordKey, but as a full path for a file slot. RecordKey works only on
// a slot that already stands on the fields level.
KeyPath FieldRecordPath(const uint8_t* field, uint8_t kind) {
    return KeyPath{kFieldsLevel}.Add(KeyPathView::At(field)).Add(kind);
}

// The code set is derived from the index language on every write, replacing whatever the caller
// had in the summary.
void PutFieldDefinition(DocumentRecord* d, const uint8_t* field, FieldDefSummary* summary) {
    summary->codeSet = uint8_t(OIUIndexLang2CodeSet(summary->indexLanguage));
    FD_PutFieldDefinition(SlotEntry(d->writableFile).handle, field, summary);
}

// Clears option bits that do not go with the field's class and type. True means that the field
// keeps no options at all; the clearing itself is then left to StoreFieldDefinition.
bool MaskFieldOptions(FieldDefSummary* s, const AutoEnterRecord& autoEnter) {
    using namespace field_options;
    constexpr uint16_t kSerial = kAutoEnterSerial, kCalculated = kAutoEnterCalculation,
                       kEvaluateEmpty = kEvaluateAlways;
    constexpr uint16_t kStrictType = kValidateStrictType;
    // What a Container data field keeps.
    constexpr uint16_t kContainerOptions1 = 0x0738, kContainerOptions2 = 0x030D;
    switch (s->fieldClass) {
        case kFieldData:
            if (s->type == kFieldContainer) {
                s->options1 &= kContainerOptions1;
                s->options2 &= kContainerOptions2;
            } else if (s->type == kFieldDate || s->type == kFieldTime) {
                s->options1 &= uint16_t(~kSerial);
                // The strict type bit survives on a date or time field only if the auto-enter
                // record names that same type.
                if (autoEnter.strictType != s->type) s->options2 &= uint16_t(~kStrictType);
            }
            // Applies to every data field, after the masks above: the evaluate bit stays only
            // together with the calculation bit.
            if (!(s->options1 & kCalculated)) s->options1 &= uint16_t(~kEvaluateEmpty);
            return false;
        case kFieldStoredCalc:
        case kFieldUnstoredCalc:
            // With either bit set, these two are all that remains and the record is kept. A
            // calculation with neither loses everything.
            if (s->options1 & (kEvaluateEmpty | kRepeating)) {
                s->options1 &= kEvaluateEmpty | kRepeating;
                s->options2 = 0;
                return false;
            }
            return true;
        case kFieldSummary:
            return true;
        default:
            return false;
    }
}

uint16_t GetFieldRepetitionCount(DocumentRecord* d, const uint8_t* field) {
    FieldDefSummary s{};
    GetFieldDefinition(d, field, &s);
    return (s.options1 & field_options::kRepeating) ? s.repetitions : 1;
}

// Masks the options, notes a repetition change as pending, settles the auto-enter record and
// writes the definition last, because the pending record needs the old class, type and index
// settings. `s` comes back changed.
void StoreFieldDefinition(DocumentRecord* d, const uint8_t* field, FieldDefSummary* s,
                          const AutoEnterRecord& autoEnter) {
    using field_options::kRepeating;
    // Bytes 12 and 13 of the pending change: the repeating flag and the
    // repetition count changed.
    constexpr size_t kRepeatingChanged = 12, kCountChanged = 13;
    const bool loses = MaskFieldOptions(s, autoEnter);
    FieldDefSummary stored{};
    GetFieldDefinition(d, field, &stored);
    const bool flagChanged = ((stored.options1 ^ s->options1) & kRepeating) != 0;
    if (flagChanged || stored.repetitions != s->repetitions) {
        uint8_t pending[kPendingChangeSize];
        // An earlier pending record is returned as it is, so after several changes it still holds
        // the class and type noted at the first of them. Both change bytes are set whichever of
        // the two differs.
        GetPendingFieldChange(d, field, stored.fieldClass, stored.type, stored.indexFlags,
                              stored.indexLanguage, pending);
        pending[kRepeatingChanged] = 1;
        pending[kCountChanged] = 1;
        PutPendingFieldChange(d, field, pending);
    }
    const KeyPath path = FieldRecordPath(field, kFieldAutoEnterKind);
    if (loses) {
        SlotDelete(d->databaseFile, path.data());
        s->options1 = 0;
        s->options2 = 0;
        s->repetitions = 1;
    } else {
        SlotPutRecord18(d->databaseFile, path.data(), autoEnter);
    }
    PutFieldDefinition(d, field, s);
}

// Gives a slot on d's fields level. Repeated opens for one document skip the search, so callers
// must use keys relative to the slot and leave it on its level. Each true result needs one
// CloseFieldsLevel; after false *slot is kNoSlot and there is nothing to close.
bool OpenFieldsLevel(DocumentRecord* d, slots::Slot* slot) {
    if (g_cache.slot == slots::kNoSlot) NewSlot(&g_cache.slot);
    if (g_cache.busy) {
        NewSlot(slot);
        if (SlotFindLevel(d->writableFile, kFieldsLevel.data(), *slot)) return true;
        SlotFreeId(*slot);
        *slot = slots::kNoSlot;
        return false;
    }
    *slot = g_cache.slot;
    if (g_cache.document != d) {
        // Cleared before the search: if that fails, the cache must not go on claiming the old
        // document for a slot that may have moved.
        g_cache.document = nullptr;
        if (!SlotFindLevel(d->writableFile, kFieldsLevel.data(), g_cache.slot)) {
            *slot = slots::kNoSlot;
            return false;
        }
        g_cache.document = d;
    }
    g_cache.busy = true;
    return true;
}

// The slot id alone tells the two cases apart: the cached slot is only marked free and stays bound
// for the next open, a temporary one is given back.
void CloseFieldsLevel(slots::Slot slot) {
    if (slot == g_cache.slot)
        g_cache.busy = false;
    else if (slot != slots::kNoSlot)
        SlotFreeId(slot);
}

// Does nothing if the cache belongs to another document. The slot is kept and merely unbound, so
// the next open searches again.
void ForgetFieldsLevel(DocumentRecord* d) {
    if (g_cache.document != d) return;
    g_cache.document = nullptr;
    UnbindSlot(g_cache.slot);
}

void ResetFieldsLevelForTest() {
    g_cache = FieldsLevelCache{};
}

bool GetFieldRecord7(DocumentRecord* d, const uint8_t* field, AutoEnterRecord* record) {
    const bool found = ThroughFieldsLevel(
        d, field, kFieldAutoEnterKind,
        [&](slots::Slot s, const uint8_t* key) { return SlotGetRecord18(s, key, record); });
    if (!found) *record = kAutoEnterDefault;
    return found;
}

bool GetFieldRecord8(DocumentRecord* d, const uint8_t* field, LookupRecord* record) {
    return GetCounted(d, field, kFieldLookupKind, record);
}

bool GetFieldRecord10(DocumentRecord* d, const uint8_t* field, RangeRecord* record) {
    return GetCounted(d, field, kFieldRangeKind, record);
}

void GetFieldRecord11(DocumentRecord* d, const uint8_t* field, uint8_t* text) {
    GetText(d, field, kFieldLookupTextKind, text);
}

void GetFieldRecord13(DocumentRecord* d, const uint8_t* field, uint8_t* text) {
    GetText(d, field, kFieldDataTextKind, text);
}

void GetFieldRecord24(DocumentRecord* d, const uint8_t* field, uint8_t* text) {
    GetText(d, field, kFieldMessageKind, text);
}

int32_t GetFieldBigRecord(DocumentRecord* d, const uint8_t* field, uint8_t kind, Handle* handle) {
    int32_t length = 0;
    ThroughFieldsLevel(d, field, kind, [&](slots::Slot s, const uint8_t* key) {
        return SlotBigGet(s, key, handle, &length);
    });
    return length;
}

bool GetFieldRecord5(DocumentRecord* d, const uint8_t* field, bool skip, SummaryRecord* record) {
    const KeyPath path = FieldRecordPath(field, kFieldFormulaKind);
    if (!skip && SlotGetRecord(d->databaseFile, path.data(), record)) return true;
    *record = SummaryRecord{.kind = field_options::kSummaryTotal};
    return false;
}

void PutFieldRecord5(DocumentRecord* d, const uint8_t* field, const SummaryRecord& record) {
    const KeyPath path = FieldRecordPath(field, kFieldFormulaKind);
    // Kept in a named variable because the span below points into it; only the first StoredLength
    // bytes are written.
    const auto bytes = StoredBytes(record);
    SlotPutSized(d->databaseFile, path.data(),
                 std::span(bytes).first(StoredForm<SummaryRecord>::StoredLength(record)));
}

// Normalizes the caller's record before storing it: lengths too big for the room are cut, a range
// with one empty end becomes no range, and reversed ends are exchanged.
void PutFieldRecord10(DocumentRecord* d, const uint8_t* field, RangeRecord* record) {
    uint8_t* from = record->from.data();
    uint8_t* to = record->to.data();
    from[0] = std::min<uint8_t>(from[0], kRangeTextRoom - 1);
    to[0] = std::min<uint8_t>(to[0], kRangeTextRoom - 1);
    if (from[0] == 0 || to[0] == 0) {
        std::memset(from, 0, kRangeTextRoom);
        std::memset(to, 0, kRangeTextRoom);
    } else {
        uint8_t fromKey[kSortKeyRoom], toKey[kSortKeyRoom], emptyKey[kSortKeyRoom];
        const KeyPath empty{};
        // The ends are compared by this field's sort keys, not by their characters. The key of the
        // empty text shows whether `to` sorts as an empty value in this field; such an end is
        // never moved to the front.
        SlotSortKey(d->databaseFile, field, from, fromKey);
        SlotSortKey(d->databaseFile, field, to, toKey);
        SlotSortKey(d->databaseFile, field, empty.data(), emptyKey);
        const auto bytes = [](const uint8_t* k) { return std::span(k + 1, k[0]); };
        const bool toIsEmpty = std::ranges::equal(bytes(toKey), bytes(emptyKey));
        if (!toIsEmpty && std::ranges::lexicographical_compare(bytes(toKey), bytes(fromKey)))
            std::swap_ranges(from, from + kRangeTextRoom, to);
    }
    PutCounted(d, field, kFieldRangeKind, *record);
}

void PutFieldRecord(DocumentRecord* d, const uint8_t* field, uint8_t kind, const uint8_t* value) {
    const KeyPath path = FieldRecordPath(field, kind);
    SlotPut(d->databaseFile, path.data(), value);
}

void DeleteFieldRecord(DocumentRecord* d, const uint8_t* field, uint8_t kind) {
    const KeyPath path = FieldRecordPath(field, kind);
    SlotDelete(d->databaseFile, path.data());
}

void StoreLookupRecords(DocumentRecord* d, const uint8_t* field, const LookupRecord& record,
                        const uint8_t* text) {
    PutCounted(d, field, kFieldLookupKind, record);
    // Empty text is stored as no record, which GetFieldRecord11 reads back as empty.
    if (text[0] == 0)
        DeleteFieldRecord(d, field, kFieldLookupTextKind);
    else
        PutFieldRecord(d, field, kFieldLookupTextKind, text);
}

void GetFieldChangeCounts(DocumentRecord* d, const uint8_t* field,
                          std::array<uint16_t, 3>* counts) {
    const KeyPath path = FieldRecordPath(field, kFieldChangeCountsKind);
    uint8_t value[256];
    // A value shorter than 7 bytes is replaced as a whole, so the three counts never mix stored
    // and default bytes.
    if (!SlotGet(d->databaseFile, path.data(), value) || value[0] < 7)
        FillDefault(kFieldChangeCountsKind, value);
    // High byte first, starting at byte 2: 01 02 gives 258. Byte 1 is not read.
    for (size_t i = 0; i < 3; ++i)
        (*counts)[i] = uint16_t(value[2 + 2 * i] << 8 | value[3 + 2 * i]);
}

// The middle count rises on every call, the first only with raiseFirst, and the third is written
// back as read. With no record the counts are 0, 0xFFFF, 0, so the first bump wraps the middle one
// to 0.
void BumpFieldChangeCount(DocumentRecord* d, const uint8_t* field, bool raiseFirst) {
    std::array<uint16_t, 3> counts{};
    GetFieldChangeCounts(d, field, &counts);
    ++counts[1];
    if (raiseFirst) ++counts[0];
    uint8_t value[8] = {7, 0};
    for (size_t i = 0; i < 3; ++i) {
        value[2 + 2 * i] = uint8_t(counts[i] >> 8);
        value[3 + 2 * i] = uint8_t(counts[i]);
    }
    PutFieldRecord(d, field, kFieldChangeCountsKind, value);
}

bool GetFieldRecord12(DocumentRecord* d, const uint8_t* field, uint8_t* text) {
    const KeyPath path = FieldRecordPath(field, kFieldSerialTextKind);
    if (SlotGet(d->workingFile, path.data(), text)) return true;
    FillDefault(kFieldSerialTextKind, text);
    return false;
}

void PutFieldRecord12(DocumentRecord* d, const uint8_t* field, uint8_t* text) {
    // Empty text is turned into "1" in the caller's buffer too, which therefore needs room for two
    // bytes.
    if (text[0] == 0) FillDefault(kFieldSerialTextKind, text);
    const KeyPath path = FieldRecordPath(field, kFieldSerialTextKind);
    SlotPut(d->databaseFile, path.data(), text);
}

void PutFieldBigRecord(DocumentRecord* d, const uint8_t* field, uint8_t kind, Handle handle) {
    const KeyPath path = FieldRecordPath(field, kind);
    SlotBigPut(d->workingFile, path.data(), handle, int32_t(GetHandleSize(handle)));
}

void PutFieldFormulaRecords(DocumentRecord* d, const uint8_t* field, uint8_t kindA, uint8_t kindB,
                            Handle a, Handle b) {
    PutFieldBigRecord(d, field, kindA, a);
    PutFieldBigRecord(d, field, kindB, b);
}

// A handle that is already set is taken to hold the tokens, and nothing is read. The conversion
// works on that same handle, so it must not be passed in with finished text. The result is the
// length after folding.
int32_t GetFieldFormulaText(DocumentRecord* d, const uint8_t* field, uint8_t kind, Handle* handle,
                            bool quote, bool strip, int32_t maxLength) {
    int32_t length =
        *handle ? int32_t(GetHandleSize(*handle)) : GetFieldBigRecord(d, field, kind, handle);
    if (length <= 0) return length;
    length = Calc().FormulaTextFromTokens(d, handle, maxLength);
    FoldComparisonSigns(*handle, &length, quote, strip);
    return length;
}

void StoreFieldOrderFromList(DocumentRecord* d, ListHandle list) {
    const KeyPath orderLevel{top::kFields, fields::kOrder};
    slots::Slot work = slots::kNoSlot;
    NewSlot(&work);
    SlotCreateLevel(d->workingFile, orderLevel.data(), work);
    // Rows count from 0, keys from 1. VisitFieldsInOrder reads these ids back for kByCustom. The
    // number is 16 bits wide, so the list may have at most 65535 rows.
    for (int32_t i = 0; i < CountListRows(list); ++i) {
        uint8_t id[256];
        GetListCell(list, i, id);
        SlotPut(work, NumberedKey(uint16_t(i + 1)).data(), id);
    }
    SlotFreeId(work);
}

// Only works out the next id; the counter in the file is not advanced, so two calls with nothing
// stored in between give the same id.
void PeekNextFieldId(DocumentRecord* d, uint8_t* id) {
    const KeyPath counter{top::kFields, kCounter};
    uint8_t value[256];
    if (!SlotGet(d->workingFile, counter.data(), value)) value[0] = 0;
    // In the counted form byte 1 is the length less one. The old {2, 'A', 'B'} fails that test and
    // becomes {3, 2, 'A', 'B'}; the ranges overlap, hence memmove.
    if (value[0] > 0 && value[1] != value[0] - 1) {  // the old form: no count byte
        std::memmove(value + 2, value + 1, value[0]);
        value[1] = value[0];
        ++value[0];
    }
    IncrementSerialValue(value);
    std::memcpy(id, value, value[0] + 1u);
}

// An existing record wins and the four values are ignored; otherwise they fill bytes 1 to 4 and
// the rest is zero. Nothing is stored until PutPendingFieldChange.
void GetPendingFieldChange(DocumentRecord* d, const uint8_t* field, uint8_t fieldClass,
                           uint8_t type, uint8_t byte2, uint8_t byte3, uint8_t* record) {
    const KeyPath path = RecordPath(scratch::kPendingFieldChanges, field);
    if (SlotGetFixed(d->scratchFile, path.data(), std::span(record, kPendingChangeSize))) return;
    std::memset(record, 0, kPendingChangeSize);
    record[0] = kPendingChangeSize - 1;
    record[1] = fieldClass;
    record[2] = type;
    record[3] = byte2;
    record[4] = byte3;
}

void PutPendingFieldChange(DocumentRecord* d, const uint8_t* field, const uint8_t* record) {
    const KeyPath path = RecordPath(scratch::kPendingFieldChanges, field);
    SlotPutSized(d->scratchFile, path.data(), std::span(record, kPendingChangeSize));
}

void UpdateDocumentFieldFlags(DocumentRecord* d) {
    struct Flag {
        uint8_t DocumentRecord::*flag;
        KeyPath level;
    };
    static const Flag kFlags[] = {
        {&DocumentRecord::hasFields, {top::kFields, fields::kDefinitions}},
        {&DocumentRecord::hasContainerFields, {top::kFields, fields::kContainers}},
        {&DocumentRecord::hasStoredContainerFields,
         {top::kFields, fields::kCategories, field_category::kStoredContainer}},
        {&DocumentRecord::hasCreationDependents, {top::kDependencies, dependencies::kWholeRecord}},
        {&DocumentRecord::hasModificationDependents,
         {top::kDependencies, dependencies::kModStamps}},
        {&DocumentRecord::hasRefreshDependents,
         KeyPath{top::kDependencies}.Add(kHexKeyFF00.view())},
    };
    slots::Slot work = slots::kNoSlot;
    NewSlot(&work);
    // A flag is true only if its level exists and has at least one key. The one slot is moved to
    // each level in turn, and SlotNextKey runs only when that succeeded.
    for (const Flag& f : kFlags) {
        uint8_t key[kReturnedKeyRoom];
        d->*f.flag = SlotFindLevel(d->databaseFile, f.level.data(), work) && SlotNextKey(work, key);
    }
    SlotFreeId(work);
}
