// What the lists answer: circular-definition checks, the single-value test,
// the recalculation list of a batch, the lookup cycle of a match field and
// the field references of a formula being compiled.
#include <cstring>

#include "app/records/field_changes.h"
#include "app/records/field_definitions.h"
#include "app/records/field_names.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/field_refs.h"
#include "app/records/related_sets.h"
#include "app/records/relationships.h"
#include "app/slots/slots.h"
#include "app/support/cursors.h"
#include "calc/dependency_build.h"

using slots::Slot;
namespace keys = dependency_keys;
namespace fo = field_options;

namespace {

constexpr int16_t kBusyCursor = 4;
constexpr uint8_t kNonBreakingSpace = 0xCA;

// The lookup option is tested before the record is read, so a lookup record on a field whose
// option is off does not count.
bool IsLookupThrough(DocumentRecord* d, const uint8_t* field, const uint8_t* relation) {
    FieldDefSummary s{};
    GetFieldDefinition(d, field, &s);
    if (!(s.options1 & fo::kLookup)) return false;
    LookupRecord lookup;
    return GetFieldRecord8(d, field, &lookup) && SameKey(lookup.relationship.data(), relation);
}

// The first field entry of the list naming the field.
bool ListNames(Slot level, const uint8_t* list, const uint8_t* field) {
    // Relationship entries are passed over because their key names a relationship and could have
    // the same bytes as a field key.
    for (const DependencyEntry& e : ListEntries(level, list))
        if (e.mode != kEntryRelationship && SameKey(e.key.data(), field)) return true;
    return false;
}

// A plain reference needs one check. A related one makes context depend on the match field here,
// and on the field itself only when the relationship leads back into this same file. Without a
// context there is nothing that could close a cycle.
bool ReferenceCheck(DocumentRecord* d, const uint8_t* context, const uint8_t* field,
                    const uint8_t* relation) {
    if (!context || context[0] == 0) return true;
    if (relation[0] == 0) return CheckDependencies(d, context, field);
    DocumentRecord* target = nullptr;
    uint8_t here[relations::kKeyRoom] = {}, there[relations::kKeyRoom] = {};
    uint16_t options = 0;
    if (OpenRelationship(d, relation, &target, here, there, &options, 0) != 0) return false;
    if (!CheckDependencies(d, context, here)) return false;
    if (target == d && !CheckDependencies(d, context, field)) return false;
    // The index entry is written after the checks, because each of them deletes and recreates the
    // dependency level and would take the entry with it.
    WorkSlot level;
    SlotOpenLevel(d->databaseFile, keys::kLevel.data(), level.slot);
    KeyPath path = JoinKeys(keys::kRelatedIndex.data(), relation);
    path.Add(*KeyPathView::At(field)).Add(*KeyPathView::At(context));
    const uint8_t value[] = {1, FieldClass(d, context)};
    SlotPut(level.slot, path.data(), value);
    return true;
}

// The name as typed, normalised: a leading length character dropped, and
// non-breaking spaces made blanks. Whether a space was replaced.
bool NormaliseName(uint8_t* name) {
    // A name {4, 3, 'a', 'b', 'c'} becomes {3, 'a', 'b', 'c'}: the first character equals the
    // length less one, so it is taken for a second length byte.
    if (name[0] > 1 && name[1] == name[0] - 1) {
        std::memmove(name + 1, name + 2, name[0] - 1u);
        --name[0];
    }
    bool replaced = false;
    for (int i = 1; i <= name[0]; ++i)
        if (name[i] == kNonBreakingSpace) {
            name[i] = ' ';
            replaced = true;
        }
    return replaced;
}

bool ParseCopy(DocumentRecord* d, const uint8_t* name, DocumentRecord** target, uint8_t* relation,
               uint8_t* field) {
    // Parsing a copy keeps the caller's name as typed for a second attempt. The buffer holds the
    // longest name, 255 characters and the length byte.
    uint8_t copy[256];
    std::memcpy(copy, name, 1u + name[0]);
    return ParseFieldPath(d, copy, target, relation, field);
}

}  // namespace

// With a list, the field's stored references give way to one tentative entry in that list, and
// closing the field's own list then shows whether the field reaches itself. Without a list, the
// stored definitions are checked and the master list is closed and classified too. Either way the
// dependency level in the file is replaced by what this check built.
bool CheckDependencies(DocumentRecord* d, const uint8_t* field, const uint8_t* list) {
    PushCursor(kBusyCursor);
    bool ok = true;
    {
        DependencyBuild b(d);
        BeginDependencyBuild(&b);
        const bool withList = list && list[0] != 0;
        BuildDirectDependencies(&b, withList ? field : nullptr, withList ? list : nullptr,
                                withList);
        // Set only now, since appended counts the entries the direct lists have just put: 5000
        // entries allow 20000 steps, while fewer than 2500 fall under the floor in
        // ExpandDependencyList.
        b.budget = 4 * b.appended;
        ok = ExpandDependencyList(&b, field);
        if (!withList) {
            // A master list that fails to close is reported as a file alert and does not change
            // the result, which speaks for the field's own list alone.
            ReportFileAlert(ExpandDependencyList(&b, keys::kMasterList.data()), d->databaseFile);
            ClassifyMasterList(&b);
        }
    }
    // The check's lists leave lookups or the tentative edit out: the full
    // rebuild at the end of Define Fields puts them right.
    FlagDependenciesStale(d);
    PopCursor();
    return ok;
}

bool IsSingleValueCalc(DocumentRecord* d, const uint8_t* field) {
    // Called for its side effect: without a list the check refills the single-value set that the
    // next line reads. Its result is not needed here.
    CheckDependencies(d, field, nullptr);
    return InSingleValueSet(d, field);
}

// The changed fields and their dependents are gathered as a set in the work level, then the master
// list is filtered by that set. The work level is the one a closing list uses, so this must not
// run while a list is being closed.
bool BuildRecalcList(DocumentRecord* d, Slot fields, bool includeWholeField) {
    WorkSlot level, work, recalc;
    if (!SlotFindLevel(d->databaseFile, keys::kLevel.data(), level.slot)) return false;
    SlotDelete(d->scratchFile, keys::kWorkLevel.data());
    SlotCreateLevel(d->scratchFile, keys::kWorkLevel.data(), work.slot);
    SlotCheckRootKey(fields);
    uint8_t key[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(fields, key)) {
        if (FirstKeyByte(key) == 0) continue;  // catalogue key 0: no field
        SlotPutKey(work.slot, key);
        // One read per changed field is enough once the lists are closed, since a closed list
        // names the indirect dependents too.
        for (const DependencyEntry& e : ListEntries(level.slot, key))
            if (e.mode != kEntryRelationship) SlotPutKey(work.slot, e.key.data());
    }
    SlotDelete(level.slot, keys::kRecalcList.data());
    SlotCreateLevel(level.slot, keys::kRecalcList.data(), recalc.slot);
    bool any = false;
    for (const DependencyEntry& e : ListEntries(level.slot, keys::kMasterList.data())) {
        // An unstored calculation keeps no result in the record, so there is nothing to
        // recalculate and store.
        if (e.mode == kEntryRelationship || FieldClass(d, e.key.data()) == kFieldUnstoredCalc)
            continue;
        if (!SlotKeyExists(work.slot, e.key.data()) &&
            !(includeWholeField && e.mode == kEntryWholeField))
            continue;
        uint8_t value[256];
        EntryValue(e.mode, e.key.data(), value);
        // Entries keep their master number and so the master order: if entries 3, 7 and 9 are on
        // the master list and 7 is unaffected, the result holds 3 and 9.
        SlotPut(recalc.slot, NumberedKey(e.number).data(), value);
        any = true;
    }
    SlotDelete(d->scratchFile, keys::kWorkLevel.data());
    return any;
}

void ClearRecalcList(DocumentRecord* d) {
    WorkSlot level;
    if (SlotFindLevel(d->databaseFile, keys::kLevel.data(), level.slot))
        SlotDelete(level.slot, keys::kRecalcList.data());
    ClearRelatedCache(d);
}

bool IsMatchFieldLookupCycle(DocumentRecord* d, const uint8_t* relation, const uint8_t* match,
                             const uint8_t* field) {
    WorkSlot level;
    if (!SlotFindLevel(d->databaseFile, keys::kLevel.data(), level.slot)) return false;
    // The field must depend on the match field at all. After that, either it is itself a lookup
    // through the relationship, or it is a calculation that also depends on such a lookup.
    if (!ListNames(level.slot, match, field)) return false;
    if (IsLookupThrough(d, field, relation)) return true;
    const uint8_t c = FieldClass(d, field);
    if (c != kFieldStoredCalc && c != kFieldUnstoredCalc) return false;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    CopyKey(key, keys::kNewRecordList.data());
    // Called for the position it leaves: the walk goes on from just after the new-record list and
    // ends before the single-value set.
    SlotKeyExists(level.slot, key);
    std::vector<DepKey> lists;
    while (SlotNextKey(level.slot, key) &&
           FirstKeyByte(key) < FirstKeyByte(keys::kSingleValueSet.data()))
        lists.push_back(ToKey(key));
    for (const DepKey& list : lists)
        if (ListNames(level.slot, list.data(), field) && IsLookupThrough(d, list.data(), relation))
            return true;
    return false;
}

int16_t CheckFieldReference(DocumentRecord* d, const uint8_t* context, const uint8_t* field,
                            const uint8_t* relation, uint8_t fieldClass, FieldScanState* scan) {
    const auto check = [&]() -> int16_t {
        return ReferenceCheck(d, context, field, relation) ? 0 : int16_t(kFormulaCircular);
    };
    // While a call waits for its summary arguments, the first summary is remembered and the second
    // must be the same field. With S first, a second S ends the wait, and a different summary T
    // gives kFormulaSecondSummary.
    if (fieldClass == kFieldSummary && scan->inCall && scan->argumentsPending) {
        if (scan->firstExpected) {
            const DepKey k = ToKey(field);
            std::memcpy(scan->firstArgument.data(), k.data(),
                        std::min<size_t>(scan->firstArgument.size(), 1u + k[0]));
            scan->firstExpected = false;
            return check();
        }
        if (!SameKey(scan->firstArgument.data(), field)) return kFormulaSecondSummary;
        scan->argumentsPending = false;
        return check();
    }
    // Another field may end the wait only after the first summary has been seen. If its check
    // fails, the wait stays open.
    if (scan->argumentsPending && scan->firstExpected) return kFormulaSummaryExpected;
    const int16_t error = check();
    if (error == 0) scan->argumentsPending = false;
    return error;
}

int16_t CompileFieldReference(DocumentRecord* d, uint8_t* name, std::vector<uint8_t>* code,
                              const uint8_t* context, bool fieldAlone, FieldScanState* scan) {
    DocumentRecord* target = nullptr;
    uint8_t relation[kFieldRefRoom] = {}, field[kFieldRefRoom] = {};
    if (!ParseCopy(d, name, &target, relation, field) &&
        !(NormaliseName(name) && ParseCopy(d, name, &target, relation, field)))
        return kFormulaFieldNotFound;
    FieldDefSummary s{};
    GetFieldDefinition(target ? target : d, field, &s);
    if (s.fieldClass == kFieldNone) return kFormulaFieldInvalid;
    if (const int16_t error = CheckFieldReference(d, context, field, relation, s.fieldClass, scan))
        return error;
    // The first byte of ref only counts the bytes after it and is not emitted. The code is
    // extended after all the checks, so an error leaves it as it was.
    uint8_t ref[kFieldRefRoom] = {};
    ComposeFieldRef(relation, field, 1, ref);
    code->push_back(fieldAlone ? kOpFieldAlone : kOpField);
    code->insert(code->end(), ref + 1, ref + 1 + ref[0]);
    return 0;
}
