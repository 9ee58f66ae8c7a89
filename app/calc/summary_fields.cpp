// Summary fields computed over the found set and cached by result text.
#include "app/calc/summary_fields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>

#include "app/calc/document_formats.h"
#include "app/calc/running_deviation.h"
#include "app/calc/value_conversions.h"
#include "app/files/documents.h"
#include "app/files/host_locks.h"
#include "app/records/field_definitions.h"
#include "app/records/field_names.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/field_refs.h"
#include "app/records/field_values.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "app/records/sort_orders.h"
#include "app/records/value_accessors.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/scan_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/errors.h"
#include "app/support/progress.h"
#include "engine/intl.h"
#include "engine/key_path.h"
#include "toolbox/datetime.h"

namespace {

namespace fo = field_options;

constexpr uint8_t kResultCache = catalog::top::kSummaryResults;
constexpr uint8_t kWholeSet = 0;  // the group key of the whole found set
constexpr uint8_t kRunning = catalog::kPastLast;
constexpr KeyPath kTempOrderResults{catalog::scratch::kOrderWork, catalog::top::kSortedOrder};
constexpr int16_t kRemainingDialog = 290;
constexpr int16_t kGroupDialog = 293;
constexpr int32_t kCheckpointEvery = 100;
// The longest backward search for a stored running value in sorted order.
constexpr uint32_t kBackwardTicks = 4;

struct Flags {
    bool computingAllowed = true;
    bool batch = false;
} g_flags;

// The definition of one summary field, its fields resolved in its file.
struct Definition {
    uint8_t kind = 0;
    bool option = false;
    FieldRefRecord summarized;
    // The weighted average's weight, or the field a subtotaled fraction's
    // groups are sorted by; either may lie through a relationship.
    FieldRefRecord second;
    std::array<uint8_t, kFieldRefRoom> secondRef{};  // as stored: relation, field
};

bool Resolve(DocumentRecord* d, const uint8_t* key, FieldRefRecord* ref) {
    if (key[0] == 0 || key[0] >= ref->fieldKey.size()) return false;
    ref->resolved = ref->context = d;
    std::memcpy(ref->fieldKey.data(), key, size_t(key[0]) + 1);
    GetFieldDefinition(d, key, &ref->summary);
    return ref->summary.fieldClass != 0;
}

// False for a missing record or a field that does not resolve.
bool ReadDefinition(DocumentRecord* d, const uint8_t* field, Definition* def) {
    SummaryRecord record;
    if (!GetFieldRecord5(d, field, false, &record)) return false;
    def->kind = record.kind;
    def->option = record.option != 0;
    if (def->kind < fo::kSummaryTotal || def->kind > fo::kSummaryFraction) return false;
    if (!Resolve(d, record.field.data(), &def->summarized)) return false;
    if (def->option && (def->kind == fo::kSummaryAverage || def->kind == fo::kSummaryFraction)) {
        uint8_t* second = def->secondRef.data();
        std::copy(record.second.begin(), record.second.end(), second);
        if (second[0] == 0 || second[0] > 15) return false;
        if (!ResolveFieldRef(d, second, &def->second) || def->second.summary.fieldClass == 0)
            return false;
    }
    return true;
}

// The sort level of a subtotaled fraction's second field (-2 when it sorts
// nothing).
int16_t SecondLevel(DocumentRecord* d, const Definition& def) {
    uint8_t field[kFieldRefRoom] = {}, relation[kFieldRefRoom] = {};
    std::memcpy(field, def.secondRef.data(), def.secondRef[0] + 1u);
    uint16_t repetition = 1;
    SplitFieldRef(field, relation, &repetition);
    int16_t level = 0;
    FindSortFieldIndex(d, relation, field, &level);
    return level;
}

bool Running(const Definition& def) {
    return def.option && (def.kind == fo::kSummaryTotal || def.kind == fo::kSummaryCount);
}

// ---- The result cache ---------------------------------------------------------------------

KeyPath CacheKey(uint8_t group, const uint8_t* field) {
    KeyPath path{kResultCache, group};
    path.Add(KeyPathView::At(field));
    return path;
}

bool ReadCached(DocumentRecord* d, const KeyPath& key, uint8_t* text) {
    return key.ok() && SlotGet(d->writableFile, key.data(), text);
}

void Store(DocumentRecord* d, const KeyPath& key, const uint8_t* text) {
    if (key.ok()) SlotPut(d->writableFile, key.data(), text);
}

void DeleteKey(slots::Slot slot, const KeyPath& key) {
    if (key.ok()) SlotDelete(slot, key.data());
}

bool IsQuestion(const uint8_t* text) {
    return text[0] == 1 && text[1] == '?';
}

void SetText(uint8_t* text, const char* s) {
    text[0] = uint8_t(std::strlen(s));
    std::memcpy(text + 1, s, text[0]);
}

// Every group's entries of the cache but the whole found set's.
void DeleteGroupResults(DocumentRecord* d) {
    WorkSlot cache;
    const KeyPath level{kResultCache};
    if (!SlotFindLevel(d->writableFile, level.data(), cache.slot)) return;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    std::vector<std::vector<uint8_t>> doomed;
    while (SlotNextKey(cache.slot, key))
        if (!(key[1] == 1 && key[2] == kWholeSet)) doomed.emplace_back(key, key + key[0] + 1);
    for (const std::vector<uint8_t>& k : doomed) SlotDelete(cache.slot, k.data());
}

// ---- Accumulation -------------------------------------------------------------------------

struct Accumulator {
    uint8_t kind = 0;
    bool weighted = false;
    uint32_t count = 0;
    double sum = 0;
    double products = 0;
    double extreme = 0;
    RunningDeviation deviation;

    void Add(double value, double weightedValue) {
        if (count == 0 || (kind == fo::kSummaryMinimum && value < extreme) ||
            (kind == fo::kSummaryMaximum && value > extreme))
            extreme = value;
        ++count;
        sum += value;
        if (weighted) products += value * weightedValue;
        if (kind == fo::kSummaryDeviation) deviation.Add(value);
    }
};

// The value of a text as the field's type reads it: numbers by the
// document's formats, dates as day numbers, times as seconds, any other
// type as 1; none when it does not convert.
std::optional<double> ValueOf(DocumentRecord* d, uint8_t type, const uint8_t* text) {
    const IntlFormatRec& format = FormatInUse(d);
    switch (type) {
        case kFieldNumber: {
            double v = 0;
            if (!TextToNumber(text, &v, format)) return std::nullopt;
            return v;
        }
        case kFieldDate: {
            int32_t days = 0;
            if (!TextToDate(text, &days, format)) return std::nullopt;
            return double(days);
        }
        case kFieldTime: {
            int32_t seconds = 0;
            if (!TextToTime(text, &seconds, format)) return std::nullopt;
            return double(seconds);
        }
        default:
            return 1.0;
    }
}

// Reads one repetition of the field for the instance's record, stored
// values straight from the record's node: false when it cannot be read;
// *text empty for an empty value.
bool ReadValue(RelationInstance* r, StoredValueReader* reader, FieldRefRecord* ref,
               int16_t repetition, uint8_t* text) {
    ref->repetition = repetition;
    FieldValueAccessor a;
    InitValueAccessor(text, nullptr, 0, &a);
    const int16_t error = reader->Read(r, ref, &a) ? 0 : GetFieldValue(r, ref, &a);
    DisposeValueAccessor(&a);
    ref->repetition = 1;
    if (error != 0) text[0] = 0;
    return error == 0;
}

// Every non-empty repetition of the iterated field in the record.
void AccumulateRecord(DocumentRecord* d, RelationInstance* r, StoredValueReader* reader,
                      Definition* def, Accumulator* acc) {
    FieldRefRecord* iterated = acc->weighted ? &def->second : &def->summarized;
    const uint16_t repetitions = RepetitionCountOf(iterated->summary);
    for (uint16_t rep = 1; rep <= repetitions; ++rep) {
        uint8_t text[256] = {};
        if (!ReadValue(r, reader, iterated, int16_t(rep), text)) break;
        if (text[0] == 0) continue;
        std::optional<double> value;
        if (acc->kind == fo::kSummaryCount && iterated->summary.type == kFieldNumber)
            value = 1.0;  // Count takes a number as it stands
        else
            value = ValueOf(d, iterated->summary.type, text);
        if (!value) continue;
        double averaged = 0;
        if (acc->weighted) {
            uint8_t other[256] = {};
            const uint8_t type = def->summarized.summary.type;
            if (ReadValue(r, reader, &def->summarized, int16_t(rep), other) && other[0] != 0 &&
                (type == kFieldNumber || type == kFieldDate || type == kFieldTime))
                averaged = ValueOf(d, type, other).value_or(0);
        }
        acc->Add(*value, averaged);
    }
}

// ---- Formatting ---------------------------------------------------------------------------

void FormatNumber(DocumentRecord* d, double value, uint8_t* text) {
    NumberToText(FormatInUse(d), value, text);
}

void FormatWhole(uint32_t n, uint8_t* text) {
    const std::string s = std::to_string(n);
    text[0] = uint8_t(s.size());
    std::memcpy(text + 1, s.data(), s.size());
}

// The result of the pass as the result type shows it.
void FormatResult(DocumentRecord* d, const Accumulator& acc, bool population, uint8_t resultType,
                  uint8_t* text) {
    text[0] = 0;
    if (acc.kind == fo::kSummaryCount) {
        FormatWhole(acc.count, text);
        return;
    }
    if (acc.count == 0) return;
    if (resultType != kFieldNumber && resultType != kFieldDate && resultType != kFieldTime) {
        SetText(text, "?");
        return;
    }
    std::optional<double> value;
    bool dateOrTime = false;
    switch (acc.kind) {
        case fo::kSummaryTotal:
        case fo::kSummaryFraction:
            value = acc.sum;
            dateOrTime = resultType == kFieldTime && acc.kind == fo::kSummaryTotal;
            break;
        case fo::kSummaryAverage:
            value = acc.weighted
                        ? (acc.sum != 0 ? std::optional(acc.products / acc.sum) : std::nullopt)
                        : acc.sum / acc.count;
            dateOrTime = true;
            break;
        case fo::kSummaryMinimum:
        case fo::kSummaryMaximum:
            value = acc.extreme;
            dateOrTime = true;
            break;
        case fo::kSummaryDeviation:
            value = population ? acc.deviation.Population() : acc.deviation.Sample();
            if (value && resultType == kFieldTime) *value /= 3600;  // in hours
            break;
    }
    if (!value || !std::isfinite(*value)) {
        SetText(text, "?");
        return;
    }
    if (dateOrTime && (resultType == kFieldDate || resultType == kFieldTime)) {
        Intl_IntToStr(resultType == kFieldDate ? kIntlDate : kIntlTime, int32_t(std::trunc(*value)),
                      &FormatInUse(d), text);
        return;
    }
    FormatNumber(d, *value, text);
}

// A cached group sum back as a number: time text for a Time field, else
// number text.
std::optional<double> CachedSum(DocumentRecord* d, uint8_t type, const uint8_t* text) {
    return ValueOf(d, type == kFieldTime ? kFieldTime : kFieldNumber, text);
}

// ---- Passes -------------------------------------------------------------------------------

// The computation's own sorted scan, held for the call: with none free the
// computation gives "?" and keeps nothing.
struct OwnScan {
    int16_t scan = kNoScan;
    OwnScan() { AllocScanSlot(&scan); }
    ~OwnScan() {
        if (scan != kNoScan) FreeScanSlot(scan);
    }
    OwnScan(const OwnScan&) = delete;
    OwnScan& operator=(const OwnScan&) = delete;
};

// A weighted average needs a Number or Time weight.
bool WeightUsable(const Definition& def) {
    if (def.kind != fo::kSummaryAverage || !def.option) return true;
    return def.second.summary.type == kFieldNumber || def.second.summary.type == kFieldTime;
}

// One computation: the found set's instance and level, the progress
// display, and whether the pass got to its end.
class Pass {
  public:
    Pass(DocumentRecord* d, const uint8_t* summaryField) : d_(d) {
        const KeyPath set{d->foundSubset ? catalog::top::kFoundSet : catalog::top::kAllRecords};
        if (!OpenRelationInstance(d, nullptr, set.data(), 0, &instance_)) return;
        // A file without a second, per-user slot is read straight from its
        // working file for the computation's length.
        direct_ = !HasAltSlot(d);
        if (direct_) SetRelationFlag(instance_, 1);
        total_ = CountRelatedRecords(instance_);
        uint8_t name[256] = {};
        if (GetFieldName(d, summaryField, name)) ParamText(name, nullptr, nullptr, nullptr);
    }
    ~Pass() {
        if (direct_) SetRelationFlag(instance_, 0);
        if (started_) EndProgress(&progress_);
        CloseRelationInstance(&instance_);
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    bool ok() const { return instance_ != nullptr; }
    int32_t total() const { return total_; }
    RelationInstance* instance() const { return instance_; }

    // One record's values accumulated (the instance set to the record).
    void Accumulate(Definition* def, Accumulator* acc) {
        AccumulateRecord(d_, instance_, &reader_, def, acc);
    }

    // Walks the found set in key order from its first record (or from
    // the record after `from`) to its last (or through `to`), calling
    // visit(recordKey) for each; false when cancelled or not allowed.
    template <typename Visit>
    bool Walk(const uint8_t* from, const uint8_t* to, Visit visit) {
        if (!g_flags.computingAllowed) return false;
        StartDisplay(kRemainingDialog, total_);
        slots::Slot level = slots::kNoSlot;
        if (!OpenRelatedLevel(instance_, &level)) return true;
        // The slot stands where the start key is or would be: the next key
        // is the first record after it.
        static constexpr KeyPath kBeforeFirst{catalog::kBeforeFirst};
        SlotKeyExists(level, from ? from : kBeforeFirst.data());
        bool done = true;
        int32_t remaining = total_;
        uint8_t key[kReturnedKeyRoom + 1] = {};
        while (SlotNextKey(level, key)) {
            SetCurrentRecordKey(instance_, key);
            visit(static_cast<const uint8_t*>(key));
            if (started_ && !UpdateProgress(progress_, --remaining)) {
                done = false;
                break;
            }
            if (to && SameKey(key, to)) break;
        }
        CloseRelatedLevel(instance_, &level);
        return done;
    }

    // Places the own scan on the first record of the record's group at the
    // sort level: *group its path in the sorted order, *first its key (256
    // bytes each). False when the record is not in a sorted order.
    bool LocateGroup(const uint8_t* recordKey, int16_t level, int16_t callers, int16_t own,
                     uint8_t* group, uint8_t* first) {
        group[0] = first[0] = 0;
        uint8_t order[kOrderKeyRoom] = {};
        if (!d_->sorted || !SortedOrderKey(d_, instance_, instance_->levelPath.data(), order))
            return false;
        // The caller's scan stands on the record already.
        if (callers > 0) {
            ScanGroupPath(callers, own, level, group, first);
            return group[0] != 0 && first[0] != 0;
        }
        int16_t scan = kNoScan;
        AllocScanSlot(&scan);
        if (scan == kNoScan) return false;
        SetCurrentRecordKey(instance_, recordKey);
        if (PositionSortedScan(instance_, scan, slots::kNoSlot, order, 0))
            ScanGroupPath(scan, own, level, group, first);
        FreeScanSlot(scan);
        return group[0] != 0 && first[0] != 0;
    }
    // Walks the sorted order with the scan: from `first` (the key it stands
    // on) or, with none, from the key after its place, through `to`;
    // counting down. False when cancelled or not allowed.
    template <typename Visit>
    bool WalkScan(int16_t scan, const uint8_t* first, const uint8_t* to, Visit visit) {
        if (!g_flags.computingAllowed) return false;
        StartDisplay(kRemainingDialog, total_);
        uint8_t key[kReturnedKeyRoom + 1] = {};
        int16_t depth = 0;
        bool more = first ? (std::memcpy(key, first, size_t(first[0]) + 1), true)
                          : ScanNextKey(scan, 0, &depth, key);
        int32_t remaining = total_;
        while (more) {
            SetCurrentRecordKey(instance_, key);
            visit(static_cast<const uint8_t*>(key));
            if (started_ && !UpdateProgress(progress_, --remaining)) return false;
            if (SameKey(key, to)) break;
            more = ScanNextKey(scan, 0, &depth, key);
        }
        return true;
    }
    // Walks the group the own scan stands at the start of, counting up;
    // false when cancelled or not allowed.
    template <typename Visit>
    bool WalkGroup(int16_t own, int16_t level, uint8_t* key, Visit visit) {
        if (!g_flags.computingAllowed) return false;
        StartDisplay(kGroupDialog, 0);
        int32_t processed = 0;
        int16_t depth = 0;
        do {
            SetCurrentRecordKey(instance_, key);
            visit(static_cast<const uint8_t*>(key));
            if (started_ && !UpdateProgress(progress_, ++processed)) return false;
        } while (ScanNextKey(own, level, &depth, key));
        return true;
    }
    // Walks the sorted order from its first record through the end of the
    // group starting at `groupFirst` at the level, counting up; false when
    // cancelled or not allowed.
    template <typename Visit>
    bool WalkThroughGroup(int16_t own, int16_t level, const uint8_t* groupFirst, Visit visit) {
        if (!g_flags.computingAllowed) return false;
        StartDisplay(kGroupDialog, 0);
        uint8_t order[kOrderKeyRoom] = {}, key[kReturnedKeyRoom + 1] = {};
        if (!SortedOrderKey(d_, instance_, instance_->levelPath.data(), order)) return true;
        int32_t processed = 0;
        int16_t depth = 0;
        bool inGroup = false;
        for (bool more = OpenScanFirst(d_->writableFile, order, own, key); more;
             more = ScanNextKey(own, inGroup ? level : 0, &depth, key)) {
            inGroup = inGroup || SameKey(key, groupFirst);
            SetCurrentRecordKey(instance_, key);
            visit(static_cast<const uint8_t*>(key));
            if (started_ && !UpdateProgress(progress_, ++processed)) return false;
        }
        return true;
    }

  private:
    // While printing only the busy cursor shows, and its record asks.
    void StartDisplay(int16_t dialog, int32_t current) {
        if (started_) return;
        started_ = true;
        if (g_flags.batch)
            BeginBusy(&progress_, 1);
        else
            StartProgress(&progress_, 1, dialog, current, total_);
    }

    DocumentRecord* d_;
    RelationInstance* instance_ = nullptr;
    StoredValueReader reader_;
    int32_t total_ = 0;
    ProgressRef progress_ = nullptr;
    bool started_ = false;  // a busy state runs (its handle may be null)
    bool direct_ = false;   // the instance was set to read the working file
};

// Whether a computation goes on with its pass and its own scan: not over
// an empty found set (the text stays empty), nor without a free scan ("?",
// and nothing cached).
bool Ready(const Pass& pass, const OwnScan& own, uint8_t* text) {
    if (!pass.ok() || pass.total() <= 0) return false;
    if (own.scan != kNoScan) return true;
    SetText(text, "?");
    return false;
}

// A pass that did not reach its end: "?", and no more computing in a batch.
void Cancelled(uint8_t* text) {
    SetText(text, "?");
    if (g_flags.batch) g_flags.computingAllowed = false;
}

// A sum of the summarized field cached under `key`: the cached one, or the
// one the walk accumulates (stored as time text for a Time field, else as
// number text; "?" when cancelled, which the next request computes anew).
template <typename Walk>
std::optional<double> CachedSumOf(DocumentRecord* d, const KeyPath& key, Definition* def,
                                  bool* cancelled, Walk walk) {
    uint8_t text[256] = {};
    if (ReadCached(d, key, text) && !IsQuestion(text))
        return CachedSum(d, def->summarized.summary.type, text);
    Accumulator acc;
    acc.kind = fo::kSummaryTotal;
    *cancelled = !walk(&acc);
    if (*cancelled) {
        SetText(text, "?");
        Store(d, key, text);
        return std::nullopt;
    }
    if (def->summarized.summary.type == kFieldTime)
        Intl_IntToStr(kIntlTime, int32_t(acc.sum), &FormatInUse(d), text);
    else
        FormatNumber(d, acc.sum, text);
    Store(d, key, text);
    return acc.sum;
}

// The record's own value of the summarized field (every repetition).
double RecordSum(Pass* pass, const uint8_t* recordKey, Definition* def) {
    SetCurrentRecordKey(pass->instance(), recordKey);
    Accumulator acc;
    acc.kind = fo::kSummaryTotal;
    pass->Accumulate(def, &acc);
    return acc.sum;
}

// The sum of the summarized field over the record's group at the level: the
// record itself at -1, the found set at any other level up to 0, else its
// group of the sorted set (none when the record is in no sorted order).
// Group sums are cached under the summarized field's key.
std::optional<double> GroupSum(DocumentRecord* d, Pass* pass, Definition* def,
                               const uint8_t* recordKey, int16_t level, int16_t callers,
                               int16_t own, bool* cancelled) {
    if (level == -1) return RecordSum(pass, recordKey, def);
    const uint8_t* summarized = def->summarized.fieldKey.data();
    if (level <= 0)
        return CachedSumOf(
            d, CacheKey(kWholeSet, summarized), def, cancelled, [&](Accumulator* acc) {
                return pass->Walk(nullptr, nullptr,
                                  [&](const uint8_t*) { pass->Accumulate(def, acc); });
            });
    uint8_t group[256] = {}, first[256] = {};
    if (!pass->LocateGroup(recordKey, level, callers, own, group, first)) return std::nullopt;
    KeyPath key{kResultCache};
    key.Add(KeyPathView::At(group)).Add(KeyPathView::At(summarized));
    return CachedSumOf(d, key, def, cancelled, [&](Accumulator* acc) {
        return pass->WalkGroup(own, level, first,
                               [&](const uint8_t*) { pass->Accumulate(def, acc); });
    });
}

// Fraction of total: the sum of the record's group at the level over the
// sum of the larger group at the second level (the found set unless
// subtotaled). Never cached itself.
int16_t FractionValue(DocumentRecord* d, const uint8_t* recordKey, const uint8_t* field,
                      Definition* def, int16_t level, int16_t second, uint8_t resultType,
                      int16_t callers, uint8_t* text) {
    Pass pass(d, field);
    const OwnScan own;
    if (!Ready(pass, own, text)) return 0;
    bool cancelled = false;
    const std::optional<double> part =
        GroupSum(d, &pass, def, recordKey, level, callers, own.scan, &cancelled);
    std::optional<double> whole;
    if (part && !cancelled)
        whole = GroupSum(d, &pass, def, recordKey, second, callers, own.scan, &cancelled);
    if (cancelled) {
        Cancelled(text);
        return 1;
    }
    if (!part || !whole) return 0;
    Accumulator acc;
    acc.kind = fo::kSummaryFraction;
    acc.count = 1;
    acc.sum = *whole != 0 ? *part / *whole : std::nan("");
    FormatResult(d, acc, false, resultType, text);
    return 0;
}

// A running total or count through the record. It starts after the
// nearest earlier running value stored (a checkpoint, or an earlier
// answer): in a sorted file found by stepping back through the order for
// at most 4 ticks, in an unsorted one the entry just before the record's
// key, taken when its record is in the found set. Every 100 records a
// checkpoint is stored.
int16_t RunningValue(DocumentRecord* d, Pass* pass, const uint8_t* recordKey, const uint8_t* field,
                     Definition* def, uint8_t resultType, int16_t own, int16_t callers,
                     uint8_t* text) {
    KeyPath running{kResultCache, kRunning};
    running.Add(KeyPathView::At(field));
    Accumulator acc;
    acc.kind = def->kind;
    // A stored running value as the start: false when it is "?" or unreadable.
    const auto startFrom = [&](const uint8_t* value) {
        if (IsQuestion(value)) return false;
        const std::optional<double> start =
            def->kind == fo::kSummaryCount
                ? ValueOf(d, kFieldNumber, value)
                : CachedSum(d, resultType == kFieldTime ? kFieldTime : kFieldNumber, value);
        if (!start) return false;
        acc.count = def->kind == fo::kSummaryCount ? uint32_t(*start) : 1;
        acc.sum = *start;
        return true;
    };
    int32_t done = 0;
    const auto visit = [&](const uint8_t* key) {
        pass->Accumulate(def, &acc);
        if (++done % kCheckpointEvery == 0 && !SameKey(key, recordKey)) {
            uint8_t checkpoint[256] = {};
            if (def->kind == fo::kSummaryCount)
                FormatWhole(acc.count, checkpoint);
            else
                FormatResult(d, acc, false, resultType, checkpoint);
            KeyPath at = running;
            at.Add(KeyPathView::At(key));
            Store(d, at, checkpoint);
        }
    };
    RelationInstance* r = pass->instance();
    uint8_t order[kOrderKeyRoom] = {};
    bool complete = true;
    if (d->sorted && SortedOrderKey(d, r, r->levelPath.data(), order)) {
        bool placed = true;
        if (callers > 0) {
            CopyScan(callers, own);
        } else {
            SetCurrentRecordKey(r, recordKey);
            placed = PositionSortedScan(r, own, slots::kNoSlot, order, 0);
        }
        if (!placed) return 0;  // the record is not in the order
        uint8_t key[kReturnedKeyRoom + 1] = {}, value[256] = {};
        int16_t depth = 0;
        bool found = false;
        const uint32_t began = TickCount();
        while (!found && TickCount() - began < kBackwardTicks && ScanPrevKey(own, 0, &depth, key)) {
            KeyPath at = running;
            at.Add(KeyPathView::At(key));
            found = ReadCached(d, at, value) && startFrom(value);
        }
        if (!found && !OpenScanFirst(d->writableFile, order, own, key)) return 0;
        complete = pass->WalkScan(own, found ? nullptr : key, recordKey, visit);
    } else {
        const uint8_t* from = nullptr;
        uint8_t before[kReturnedKeyRoom + 1] = {}, value[256] = {};
        WorkSlot level;
        if (running.ok() && SlotFindLevel(d->writableFile, running.data(), level.slot)) {
            SlotKeyExists(level.slot, recordKey);  // stands at the record's place
            if (SlotPrev(level.slot, before, value)) {
                SetCurrentRecordKey(r, before);
                if (CurrentRecordInSet(r) && startFrom(value)) from = before;
            }
        }
        complete = pass->Walk(from, recordKey, visit);
    }
    if (!complete) {
        Cancelled(text);
        return 1;
    }
    if (def->kind == fo::kSummaryCount)
        FormatWhole(acc.count, text);
    else
        FormatResult(d, acc, false, resultType, text);
    return 0;
}

// A kind other than a fraction over the record's group at a sort level,
// cached under the group's path.
int16_t GroupValue(DocumentRecord* d, const uint8_t* recordKey, const uint8_t* field,
                   Definition* def, int16_t level, uint8_t* text, uint8_t mode, uint8_t resultType,
                   int16_t callers) {
    Pass pass(d, field);
    const OwnScan own;
    if (!Ready(pass, own, text)) return 0;
    uint8_t group[256] = {}, first[256] = {};
    if (!pass.LocateGroup(recordKey, level, callers, own.scan, group, first)) return 0;
    KeyPath key{kResultCache};
    key.Add(KeyPathView::At(group))
        .Add(KeyPathView::At(def->kind == fo::kSummaryTotal && !def->option
                                 ? def->summarized.fieldKey.data()
                                 : field));
    const bool found = ReadCached(d, key, text);
    if (mode == kSummaryCachedOnly || (found && !IsQuestion(text))) return 0;
    text[0] = 0;
    if (!WeightUsable(*def)) {
        SetText(text, "?");
        return 0;
    }
    Accumulator acc;
    acc.kind = def->kind;
    acc.weighted = def->kind == fo::kSummaryAverage && def->option;
    const auto visit = [&](const uint8_t*) { pass.Accumulate(def, &acc); };
    // A running total or count runs from the first record through the end
    // of the record's group.
    const bool running = Running(*def);
    const bool complete = running ? pass.WalkThroughGroup(own.scan, level, first, visit)
                                  : pass.WalkGroup(own.scan, level, first, visit);
    int16_t result = 0;
    if (complete && running && def->kind == fo::kSummaryCount) {
        FormatWhole(acc.count, text);
    } else if (complete) {
        FormatResult(d, acc, def->option && !running, resultType, text);
    } else {
        Cancelled(text);
        result = 1;
    }
    Store(d, key, text);
    return result;
}

}  // namespace

bool ComputeBreakLevels(DocumentRecord* d, int16_t part, int16_t* level) {
    *level = -1;
    if (part < 0 || !d->layoutParts || part >= d->layoutPartCount) return true;
    LayoutPartEntry entry{};
    std::memcpy(&entry, *d->layoutParts + size_t(part) * sizeof entry, sizeof entry);
    if (entry.kind == kPartBody) return true;
    *level = 0;
    if (entry.kind != kPartLeadingSubSummary && entry.kind != kPartTrailingSubSummary) return true;
    uint8_t ref[kFieldRefRoom] = {}, relation[kFieldRefRoom] = {};
    std::memcpy(ref, entry.breakField, std::min<size_t>(entry.breakField[0], 15) + 1u);
    uint16_t repetition = 1;
    SplitFieldRef(ref, relation, &repetition);
    FindSortFieldIndex(d, relation, ref, level);
    return *level > 0;
}

void FindSortFieldIndex(DocumentRecord* d, const uint8_t* relation, const uint8_t* field,
                        int16_t* level) {
    const int16_t given = *level;
    *level = given == kSortLevelKeep ? kSortLevelKeep : kSortLevelNone;
    if (!d->sorted) return;
    WorkSlot order;
    const KeyPath spec{catalog::top::kSortOrder};
    if (!SlotFindLevel(d->writableFile, spec.data(), order.slot)) return;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    std::array<uint8_t, kSortEntryBytes> bytes{};
    int16_t counted = 0;
    while (SlotNextFixed(order.slot, key, bytes)) {
        const SortEntry entry = ReadSortEntry(bytes);
        bytes.fill(0);
        if (entry.flags & kSortSkip) continue;
        ++counted;
        const uint8_t none[] = {0};
        if (SameKey(entry.fieldKey.data(), field) &&
            SameKey(entry.relationKey.data(), relation ? relation : none)) {
            *level = counted;
            return;
        }
    }
}

int16_t ComputeSummaryValue(DocumentRecord* d, const uint8_t* recordKey, const uint8_t* field,
                            int16_t part, uint8_t* text, uint8_t mode, uint8_t resultType,
                            int16_t scan) {
    text[0] = 0;
    Definition def;
    if (!d || !ReadDefinition(d, field, &def)) return 0;
    // The level: -1 the record itself, 0 the whole found set. Groups of
    // the sorted set are not summarized here; their requests stay empty.
    int16_t level = -1;
    if (mode == kSummaryAtLevel) {
        level = part;
    } else if (!ComputeBreakLevels(d, part, &level)) {
        return 0;  // a sub-summary by a field that sorts nothing
    }
    if (mode == kSummaryPrinting || mode == kSummaryAtLevel) mode = kSummaryCompute;
    const bool running = Running(def) && level < 0;
    if (def.kind == fo::kSummaryFraction) {
        // A subtotaled fraction's second level is its second field's; it
        // goes on for the record over a sorted group, or for a group at
        // least as deep as that.
        const int16_t second = def.option ? SecondLevel(d, def) : int16_t(0);
        const bool goesOn =
            def.option ? (level == -1 && second > 0) || level >= second : level >= -1;
        if (!goesOn) return 0;
        return FractionValue(d, recordKey, field, &def, level, second, resultType, scan, text);
    }
    if (level > 0)
        return GroupValue(d, recordKey, field, &def, level, text, mode, resultType, scan);

    // The cache, before anything is computed.
    KeyPath key;
    if (running) {
        key = KeyPath{kResultCache, kRunning};
        key.Add(KeyPathView::At(field)).Add(KeyPathView::At(recordKey));
    } else {
        key = CacheKey(kWholeSet, def.kind == fo::kSummaryTotal && !def.option
                                      ? def.summarized.fieldKey.data()
                                      : field);
    }
    const bool found = ReadCached(d, key, text);
    if (mode == kSummaryCachedOnly) return 0;
    if (found && !IsQuestion(text)) return 0;
    text[0] = 0;
    if (!WeightUsable(def)) {
        SetText(text, "?");
        return 0;
    }

    Pass pass(d, field);
    const OwnScan own;
    if (!Ready(pass, own, text)) return 0;

    int16_t result = 0;
    if (running) {
        result = RunningValue(d, &pass, recordKey, field, &def, resultType, own.scan, scan, text);
    } else {
        Accumulator acc;
        acc.kind = def.kind;
        if (def.kind == fo::kSummaryAverage && def.option) acc.weighted = true;
        const bool complete =
            pass.Walk(nullptr, nullptr, [&](const uint8_t*) { pass.Accumulate(&def, &acc); });
        if (complete) {
            FormatResult(d, acc, def.option, resultType, text);
        } else {
            Cancelled(text);
            result = 1;
        }
    }
    Store(d, key, text);
    return result;
}

void InvalidateSummaries(DocumentRecord* d) {
    d->recordsChangedSinceSummary = 0;
    const KeyPath cache{kResultCache};
    SlotDelete(d->writableFile, cache.data());
    d->summariesInvalidated = 1;
}

void ClearSummaryResults(DocumentRecord* d) {
    DeleteGroupResults(d);
    SlotDelete(d->scratchFile, kTempOrderResults.data());
}

void InvalidateSummaryField(DocumentRecord* d, const uint8_t* field) {
    Definition def;
    const KeyPath cache{kResultCache};
    if (SlotKeyExists(d->writableFile, cache.data()) && ReadDefinition(d, field, &def)) {
        DeleteKey(d->writableFile, CacheKey(kWholeSet, field));
        DeleteKey(d->writableFile, CacheKey(kWholeSet, def.summarized.fieldKey.data()));
        if (Running(def)) DeleteKey(d->writableFile, CacheKey(kRunning, field));
        if (d->sorted) DeleteGroupResults(d);
    }
    d->summariesInvalidated = 1;
    d->summariesRedraw = 1;
}

void SetSummaryComputingAllowed(bool allowed) {
    g_flags.computingAllowed = allowed;
}

bool SummaryComputingAllowed() {
    return g_flags.computingAllowed;
}

void SetSummaryBatchMode(bool batch) {
    g_flags.batch = batch;
}

void ResetSummaryFlagsForTest() {
    g_flags = Flags{};
}
