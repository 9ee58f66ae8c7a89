// Reading one field value of an instance's current record.
#include "app/records/field_values.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/files/host_locks.h"
#include "app/files/level_transfer.h"
#include "app/records/access.h"
#include "app/records/calc_services.h"
#include "app/records/field_definitions.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/field_refs.h"
#include "app/records/layout_services.h"
#include "app/records/named_objects.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/set_walks.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/scan_slots.h"
#include "app/support/memory_calls.h"
#include "app/support/stack_reserve.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

using field_options::kRepeating;
constexpr uint8_t kNoStyleWord = 15;
constexpr uint8_t kLongValueMark = 2;
// The scan a summary is given for an unsorted set.
constexpr int16_t kNoSummaryScan = -1;
// Beside a styled value's key: its style runs and its paragraph styles
// (outside every serial class, so never a field's key).
constexpr std::array<uint8_t, 2> kStyleRunsKey = {0xFF, 0x00};
constexpr std::array<uint8_t, 2> kParagraphsKey = {
    0xFF, 0x01};  // the byte after an empty value: a sub-level

// Sizes the handle to hold the bytes (made when none); false without memory.
bool PutIntoHandle(Handle* h, const uint8_t* bytes, uint32_t n, bool exact) {
    if (!*h) {
        *h = NewHandle(n);
        if (!*h) return false;
    } else if (exact || GetHandleSize(*h) < n) {
        SetHandleSize(*h, n);
        if (MemError() != 0) return false;
    }
    if (n) std::memcpy(**h, bytes, n);
    return true;
}

// The style runs and paragraph styles of a long value, beside it under
// the value key followed by FF00 and FF01.
void ReadStyles(DocumentRecord* d, Slot s, const uint8_t* key, FieldValueAccessor* a) {
    KeyPath runsPath;
    runsPath.Add(KeyPathView::At(key)).Add(kStyleRunsKey);
    const uint8_t* path = runsPath.data();
    int32_t length = 0;
    a->styleWord = kNoStyleWord;
    if (SlotKeyExists(s, path) && SlotBigGet(s, path, &a->styleRuns, &length) && length >= 2) {
        const uint8_t* runs = reinterpret_cast<const uint8_t*>(*a->styleRuns);
        a->styleWord = uint16_t(runs[0] << 8 | runs[1]);
        MapStyleRunFonts(d, a);
    } else if (a->styleRuns) {
        DisposeHandle(a->styleRuns);
        a->styleRuns = nullptr;
    }
    if ((a->styleWord >> 8) == 0) return;
    KeyPath paragraphsPath;
    paragraphsPath.Add(KeyPathView::At(key)).Add(kParagraphsKey);
    path = paragraphsPath.data();
    if (!(SlotKeyExists(s, path) && SlotBigGet(s, path, &a->paragraphs, &length)) &&
        a->paragraphs) {
        DisposeHandle(a->paragraphs);
        a->paragraphs = nullptr;
    }
}

}  // namespace

namespace {

// A value stored whole in its entry (no long value), as read into text.
bool IsShortValue(const uint8_t* text) {
    return text[0] != 0 || text[1] != kLongValueMark;
}

// Hands a short value read into text (the accessor's buffer or another) to
// the accessor.
void DeliverShortValue(const uint8_t* text, FieldValueAccessor* a) {
    a->length = text[0];
    if (!a->text) PutIntoHandle(&a->value, text + 1, text[0], a->exactSize);
    DisposeValueAccessor(a);
}

// A value that is not stored: empty (text: the accessor's buffer or another).
void DeliverMissingValue(uint8_t* text, FieldValueAccessor* a) {
    text[0] = 0;
    a->length = 0;
    if (a->value && a->exactSize) SetHandleSize(a->value, 0);
    DisposeValueAccessor(a);
}

// The file where the node of the instance's record is looked for first, for
// a data field or stored calculation read straight from it; kNoSlot where
// the node's own way must decide (a record in edit, request mode).
Slot DirectSource(const RelationInstance* j, const FieldRefRecord* ref) {
    const uint8_t fieldClass = ref->summary.fieldClass;
    if ((fieldClass != kFieldData && fieldClass != kFieldStoredCalc) || j->requestMode ||
        RecordState().recordsInEdit != 0)
        return kNoSlot;
    const DocumentRecord* d = j->document;
    return j->directMode ? d->workingFile : j->editCopyTaken ? d->scratchFile : d->databaseFile;
}

// The value of a data field or stored calculation of the instance's record
// read with one look-up of its whole path, in the file where the record's
// node would be found first; nothing claimed, positioned or copied. False,
// with nothing delivered, wherever the node's own way must decide: a record
// in edit, request mode, a long value, or a value (or record) not there.
bool ReadStoredValueDirect(RelationInstance* j, const FieldRefRecord* ref, FieldValueAccessor* a) {
    const Slot file = DirectSource(j, ref);
    if (file == kNoSlot) return false;
    DocumentRecord* d = j->document;
    uint8_t key[256];
    KeyPath path = RecordPath(j->recordKey.data());
    path.Add(KeyPathView::At(ValueKey(j, ref, key)));
    uint8_t local[256];
    uint8_t* const text = a->text ? a->text : local;
    if (!path.ok() || !SlotGet(file, path.data(), text) || !IsShortValue(text)) {
        text[0] = 0;
        return false;
    }
    a->document = d;
    DeliverShortValue(text, a);
    return true;
}

}  // namespace

void ReadStoredFieldValue(DocumentRecord* d, Slot s, const uint8_t* key, FieldValueAccessor* a) {
    a->document = d;
    uint8_t local[256];
    uint8_t* const text = a->text ? a->text : local;
    if (!SlotGet(s, key, text)) {
        DeliverMissingValue(text, a);
        return;
    }
    if (IsShortValue(text)) {
        DeliverShortValue(text, a);
        return;
    }
    if (!a->value) {
        // Only a text buffer: the first 255 bytes of the long value.
        Handle temp = nullptr;
        int32_t length = 0;
        SlotBigGet(s, key, &temp, &length);
        const int32_t n = std::min<int32_t>(length, 255);
        if (temp && n > 0) std::memcpy(text + 1, *temp, size_t(n));
        text[0] = uint8_t(n);
        a->length = n;
        if (temp) DisposeHandle(temp);
        DisposeValueAccessor(a);
        return;
    }
    int32_t length = 0;
    SlotBigGet(s, key, &a->value, &length);
    a->text = nullptr;
    a->length = length;
    ReadStyles(d, s, key, a);
}

uint8_t* ValueKey(const RelationInstance* r, const FieldRefRecord* ref, uint8_t* buffer) {
    const bool related = ref->relationKey[0] != 0;
    if (r->requestMode && related && !SameKey(ref->relationKey.data(), r->relationKey.data())) {
        ComposeFieldRef(ref->relationKey.data(), ref->fieldKey.data(), uint16_t(ref->repetition),
                        buffer);
        return buffer;
    }
    std::memcpy(buffer, ref->fieldKey.data(), size_t(ref->fieldKey[0]) + 1);
    AppendRepetitionSuffix(buffer, uint16_t(ref->repetition));
    return buffer;
}

int16_t RelatedInstanceFor(RelationInstance* r, FieldRefRecord* ref, RelationInstance** out) {
    *out = r;
    const uint8_t* relation = ref->relationKey.data();
    if (relation[0] == 0 ||
        (SameKey(relation, r->relationKey.data()) && ref->resolved == r->document))
        return 0;
    const bool global = ref->summary.fieldClass == kFieldGlobal;
    if (r->requestMode) {
        if (!global) return 0;
        const KeyPath all{top::kAllRecords};
        if (!OpenRelationInstance(ref->resolved, nullptr, all.data(), 0, out)) {
            *out = nullptr;
            return 2;
        }
        return 0;
    }
    const int16_t error = OpenRelationByName(r, relation, 1, out);
    if (error == 0) return 0;
    if (error == kNoRelatedRecord && global && *out) return 0;
    CloseRelationInstance(out);
    return error;
}

int16_t GetFieldValue(RelationInstance* r, FieldRefRecord* ref, FieldValueAccessor* a) {
    a->length = 0;
    if (a->text) a->text[0] = 0;
    if (ref->summary.access == kAccessNone) return kFieldNotReadable;
    if (ref->summary.fieldClass == kFieldSummary)
        return GetSummaryFieldValue(r, ref, -1, RecordState().summaryMode, a);
    RelationInstance* j = nullptr;
    int16_t error = RelatedInstanceFor(r, ref, &j);
    if (j) {
        if (ref->summary.fieldClass == kFieldUnstoredCalc && !r->requestMode) {
            error = 0;
            if (!StackReserveLeft()) {
                error = 2;
            } else if (ref->repetition != 1 && !(ref->summary.options1 & kRepeating)) {
                // A single-value calculation has no other repetitions.
            } else {
                Handle code = nullptr;
                GetFieldBigRecord(ref->resolved, ref->fieldKey.data(), kFieldCodeKind, &code);
                if (!code) {
                    error = -1;
                } else {
                    // Marks its own document; every field follows the repetition.
                    uint8_t flag = 0;
                    Calc().EvaluateFormula(
                        j, ref, a, code, &flag,
                        (ref->summary.options1 & field_options::kEvaluateAlways) ? 1 : 0, 0, 1, 0);
                    DisposeHandle(code);
                }
            }
        } else if (CallValueHook(r, ref, a, &error, j->document->readHook)) {
            Slot node = kNoSlot;
            if (ReadStoredValueDirect(j, ref, a)) {
                error = 0;
            } else if (!OpenRecordNode(j, ref->summary.fieldClass == kFieldGlobal ? 1 : 0, &node)) {
                error = kNoRelatedRecord;
            } else {
                uint8_t key[256];
                ReadStoredFieldValue(j->document, node, ValueKey(j, ref, key), a);
                CloseRecordNode(j, &node);
                error = 0;
            }
        }
    }
    if (j != r) CloseRelationInstance(&j);
    return error;
}

int16_t GetSummaryFieldValue(RelationInstance* r, FieldRefRecord* ref, int16_t part, uint8_t flag,
                             FieldValueAccessor* a) {
    a->length = 0;
    uint8_t text[256] = {};
    if (a->text) a->text[0] = 0;
    if (r->requestMode || ref->summary.access == kAccessNone) return 0;
    RelationInstance* j = nullptr;
    const int16_t error = RelatedInstanceFor(r, ref, &j);
    if (!j) return error;
    if (j->document->recordsChangedSinceSummary) Calc().InvalidateSummaries(j->document);
    if (part == -1 && ref->layoutObject && (!j->source || j->source->document == ref->context))
        part = Layouts().LayoutPartAt(ref->context, ref->layoutObject);
    // A sorted set's summaries read the order around the current record.
    int16_t scan = kNoScan;
    uint8_t order[64];
    if (j->document->sorted && SortedOrderKey(j->document, j, j->levelPath.data(), order)) {
        AllocScanSlot(&scan);
        if (scan != kNoScan && !PositionSortedScan(j, scan, kNoSlot, order, 0)) {
            FreeScanSlot(scan);
            scan = kNoScan;
        }
    }
    const int16_t result = Calc().ComputeSummaryValue(
        j->document, j->recordKey.data(), ref->fieldKey.data(), part, a->text ? a->text : text,
        flag, ref->summary.type, scan == kNoScan ? kNoSummaryScan : scan);
    if (scan != kNoScan) FreeScanSlot(scan);
    const uint8_t* value = a->text ? a->text : text;
    a->length = value[0];
    a->document = j->document;
    if (!a->text) PutIntoHandle(&a->value, value + 1, value[0], a->exactSize);
    if (j != r) CloseRelationInstance(&j);
    return result;
}

bool FindRecordNode(RelationInstance* r, Slot n, uint8_t forceCopy) {
    DocumentRecord* d = r->document;
    const KeyPath recordPath = RecordPath(r->recordKey.data());
    const uint8_t* path = recordPath.data();
    const auto look = [&](Slot file) {
        return n == kNoSlot ? SlotKeyExists(file, path) : SlotFindLevel(file, path, n);
    };
    if (r->directMode) return look(d->workingFile);
    const Slot source = r->editCopyTaken ? d->scratchFile : d->databaseFile;
    if (!forceCopy && RecordState().recordsInEdit != 0) {
        RelationInstance* other = nullptr;
        if (FindEditingInstance(d, r->recordKey.data(), 0, 1, r, &other) && look(d->scratchFile))
            return true;
    }
    if (look(source)) return true;
    if (source == d->workingFile || !HasCurrentRecord(r)) return false;
    // The cache holds at most kRecordCacheLimit copies: the next one purges it.
    if (d->recordNodesCached >= kRecordCacheLimit) PurgeRecordCache(d);
    if (!SlotKeyExists(d->workingFile, path)) return false;
    // A copy known to have gone through needs no look to tell that the
    // record is there; a slot to position still takes one.
    const bool copied = CopyLevelChecked(d->workingFile, source, path);
    if (r == MainInstanceOf(d)) InvalidateRelatedLevels(d, nullptr, r, 0);
    if (!(copied && n == kNoSlot) && !look(source)) return false;
    ++d->recordNodesCached;
    return true;
}

void PurgeRecordCache(DocumentRecord* d) {
    ForgetRecordNodeSlots(d, nullptr);
    const KeyPath k5{top::kRecords};
    if (RecordState().recordNodesOpen == 0 && RecordState().recordsInEdit == 0) {
        SlotDelete(d->scratchFile, k5.data());
    } else if (d->databaseFile != d->workingFile) {
        Slot walk = kNoSlot;
        NewSlot(&walk);
        if (SlotFindLevel(d->databaseFile, k5.data(), walk)) {
            uint8_t key[kReturnedKeyRoom + 1] = {}, next[kReturnedKeyRoom + 1] = {};
            bool more = SlotNextKey(walk, key);
            while (more) {
                std::memcpy(next, key, sizeof next);
                more = SlotNextKey(walk, next);
                bool used = false;
                for (RelationInstance* i = d->instances; i && !used; i = i->next)
                    used = SameKey(i->recordKey.data(), key);
                if (!used) SlotDelete(walk, key);
                std::memcpy(key, next, sizeof key);
            }
        }
        SlotFreeId(walk);
    }
    d->recordNodesCached = 0;
}

void DropCachedRecordNode(DocumentRecord* d, const uint8_t* key) {
    if (d->perUserFile != d->workingFile) {
        SlotDelete(d->perUserFile, RecordPath(key).data());
    }
    ForgetRecordNodeSlots(d, key);
}

int16_t GetContainerReference(RelationInstance* r, FieldRefRecord* ref, DocumentRecord** document,
                              uint8_t* key) {
    FieldValueAccessor a{};
    a.text = key;
    key[0] = 0;
    *document = nullptr;
    RelationInstance* j = nullptr;
    const int16_t error = RelatedInstanceFor(r, ref, &j);
    if (error != 0) return error;
    *document = j->document;
    if (j != r) CloseRelationInstance(&j);
    const int16_t read = GetFieldValue(r, ref, &a);
    if (read != 0) return read;
    return key[0] >= 1 && key[0] <= 5 ? 0 : kValueNotAKey;
}

uint16_t RecordModCount(RelationInstance* r) {
    Slot node = kNoSlot;
    if (!OpenRecordNode(r, 0, &node)) return 0xFFFF;
    const KeyPath key{record::kModCount};
    uint8_t value[256] = {};
    const bool found = SlotGet(node, key.data(), value) && value[0] == 5;
    CloseRecordNode(r, &node);
    return found ? uint16_t(value[4] << 8 | value[5]) : 0xFFFF;
}

int16_t ReadContainerObject(RelationInstance* r, FieldRefRecord* ref, uint8_t* key,
                            FlavorList* object) {
    DocumentRecord* d = nullptr;
    if (const int16_t e = GetContainerReference(r, ref, &d, key)) return e;
    if (!ReadObjectEntry(d, objects::kContainer, key, object)) return -1;
    return LoadObjectData(d, objects::kContainer, key, object) ? 0 : -1;
}

bool NextRecordContainerName(RelationInstance* r, uint8_t* fieldKey, uint8_t* name,
                             uint8_t restart) {
    DocumentRecord* d = r->document;
    if (restart) fieldKey[0] = 0;
    // A global field's key tells that the walk is already among the globals.
    uint8_t fieldClass = 0, type = 0;
    if (fieldKey[0] != 0) GetFieldClassType(d, fieldKey, &fieldClass, &type);
    for (uint8_t globals = fieldClass == kFieldGlobal ? 1 : 0; globals <= 1; ++globals) {
        Slot node = kNoSlot;
        if (!OpenRecordNode(r, globals, &node)) continue;
        // Finding the key places the walk on it (or before the next one).
        if (fieldKey[0] != 0) SlotKeyExists(node, fieldKey);
        uint8_t key[kReturnedKeyRoom + 1] = {};
        uint8_t value[256];
        bool found = false;
        while (!found && SlotNext(node, key, value)) {
            GetFieldClassType(d, key, &fieldClass, &type);
            found = type == kFieldContainer && value[0] != 0;
        }
        CloseRecordNode(r, &node);
        if (found) {
            std::memcpy(fieldKey, key, size_t(key[0]) + 1);
            std::memcpy(name, value, size_t(value[0]) + 1);
            return true;
        }
        fieldKey[0] = 0;
    }
    return false;
}

StoredValueReader::~StoredValueReader() {
    if (node_ != kNoSlot) SlotFreeId(node_);
}

bool StoredValueReader::StandOnRecord(RelationInstance* r, const FieldRefRecord* ref) {
    // A guest's cached copies of record nodes come and go with any read, so
    // a node held there could be gone by the next one.
    if (ref->relationKey[0] != 0 || r->document->readHook || IsCachedDoc(r->document)) return false;
    const Slot file = DirectSource(r, ref);
    if (file == kNoSlot) return false;
    if (file == file_ && nodeRecord_[0] != 0 && SameKey(nodeRecord_.data(), r->recordKey.data()))
        return true;
    if (node_ == kNoSlot) NewSlot(&node_);
    file_ = kNoSlot;
    // From the file's root: a search within the records' level from a
    // place in it steps through every record node on the way.
    const KeyPath path = RecordPath(r->recordKey.data());
    if (!path.ok() || !SlotFindLevel(file, path.data(), node_)) return false;
    file_ = file;
    CopyKey(nodeRecord_, r->recordKey.data());
    return true;
}

bool StoredValueReader::Read(RelationInstance* r, const FieldRefRecord* ref,
                             FieldValueAccessor* a) {
    if (ref->summary.access == kAccessNone || !StandOnRecord(r, ref)) return false;
    uint8_t key[256];
    uint8_t local[256];
    uint8_t* const text = a->text ? a->text : local;
    const bool found = SlotGet(node_, ValueKey(r, ref, key), text);
    if (found && !IsShortValue(text)) {
        text[0] = 0;
        return false;
    }
    a->document = r->document;
    // The record is there without the value: an empty one.
    if (found)
        DeliverShortValue(text, a);
    else
        DeliverMissingValue(text, a);
    return true;
}

bool StoredValueReader::NextRepetition(RelationInstance* r, const FieldRefRecord* ref,
                                       int16_t* repetition, bool* later) {
    *later = false;
    const int16_t current = ref->repetition;
    if (current >= int16_t(RepetitionCountOf(ref->summary))) return true;
    if (!StandOnRecord(r, ref)) return false;
    uint8_t key[kFieldRefRoom] = {0}, next[kReturnedKeyRoom + 1] = {0};
    std::memcpy(key, ref->fieldKey.data(), ref->fieldKey[0] + 1u);
    AppendRepetitionSuffix(key, uint16_t(current));
    SlotKeyExists(node_, key);
    if (!SlotNextKey(node_, next)) return true;
    uint16_t found = 1;
    ParseRepetitionSuffix(next, &found);
    *later = SameKey(next, ref->fieldKey.data()) && found > uint16_t(current);
    if (*later) *repetition = int16_t(found);
    return true;
}
