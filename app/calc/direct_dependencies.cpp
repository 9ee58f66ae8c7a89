// The direct lists: each field's immediate dependents, read from the
// relationships, the calculations' code, the data fields' lookups and
// auto-enter options and the summaries' records.
#include <cstring>

#include "app/records/field_definitions.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/field_refs.h"
#include "app/records/relationships.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/typed_slots.h"
#include "app/slots/work_slot.h"
#include "calc/dependency_build.h"

using slots::Slot;
namespace keys = dependency_keys;
namespace fo = field_options;

namespace {

// Finds which fields depend directly on which others and records them through AddDependent.
// BuildDirectDependencies enters the relationships first, then gathers the field keys and sends
// each field to the helper for its class. Formulas are walked operand by operand; lookups,
// auto-enter options and summaries are read from their records. Besides the lists, the pass fills
// an index of related references, a set of unstorable calculations and, in a full build without a
// target list, the set of fields checked at commit.
constexpr KeyPath kFieldsLevel{catalog::top::kFields, catalog::fields::kDefinitions};

void PutRelatedReference(DependencyBuild* b, const uint8_t* relation, const uint8_t* related,
                         const uint8_t* field) {
    // The key runs from the index through the relationship and the related field to the field
    // using it, so the users of one related field lie together beneath it.
    KeyPath path = JoinKeys(keys::kRelatedIndex.data(), relation);
    if (const auto r = KeyPathView::At(related)) path.Add(*r);
    if (const auto f = KeyPathView::At(field)) path.Add(*f);
    // A counted value: length 1, then the class of the using field.
    const uint8_t value[] = {1, FieldClass(b->document, field)};
    SlotPut(b->level.slot, path.data(), value);
}

// The match field in this file of a relationship; empty when unknown.
DepKey MatchFieldHere(DocumentRecord* d, const uint8_t* relation) {
    uint8_t here[relations::kKeyRoom] = {}, there[relations::kKeyRoom] = {};
    // A failed read clears the key, so callers need just one test for an unknown match field.
    if (!GetRelationFields(d, relation, here, there)) here[0] = 0;
    return ToKey(here);
}

// A field related through a relationship: the related reference, and the
// match field's list gets the field unless it is the match field itself.
void AddRelatedUse(DependencyBuild* b, const uint8_t* relation, const uint8_t* related,
                   const uint8_t* field) {
    PutRelatedReference(b, relation, related, field);
    const DepKey match = MatchFieldHere(b->document, relation);
    if (match[0] != 0 && !SameKey(match.data(), field))
        AddDependent(b, match.data(), field, kEntrySameRepetition);
}

struct FormulaFacts {
    // Set by any operand, even one that can't be made into a key, so such a formula doesn't count
    // as constant.
    bool referencesField = false;
    // Set when the formula uses a related field, a summary or a global.
    bool unstorable = false;
    bool usesGetSummary = false;
};

// The entries one formula of field K gives.
FormulaFacts WalkFieldFormula(DependencyBuild* b, const uint8_t* field,
                              const std::vector<uint8_t>& code, bool topLevel) {
    DocumentRecord* d = b->document;
    FormulaFacts facts;
    WalkFormula(code, [&](uint8_t op, const uint8_t* operand) {
        if (operand) {
            // The operand as a one-segment key; one that no path holds
            // names no field and gives no entry.
            facts.referencesField = true;
            // Going through a key path checks the operand before it is copied into the fixed
            // buffer below.
            KeyPath asKey;
            if (!AddCountedKey(asKey, operand).ok()) return;
            uint8_t ref[kFieldRefRoom] = {}, relation[kFieldRefRoom] = {};
            CopyKey(ref, asKey.data());
            uint16_t repetition = 1;
            // Separates the relationship from the field, which stays in ref. The repetition isn't
            // used afterwards: entries are made for the field, not for one repetition of it.
            SplitFieldRef(ref, relation, &repetition);
            // A related field gets no entry in a list here. The match field in this file stands in
            // for it, through AddRelatedUse.
            if (relation[0] != 0) {
                facts.unstorable = true;
                AddRelatedUse(b, relation, ref, field);
                return;
            }
            const uint8_t used = FieldClass(d, ref);
            // A field of this kind makes the formula unstorable but still gets its ordinary entry
            // below.
            if (used == kFieldSummary || used == kFieldGlobal) facts.unstorable = true;
            AddDependent(b, ref, field,
                         op == kOpFieldAlone ? kEntryWholeField : kEntrySameRepetition);
        } else if (op == kOpToday && topLevel) {
            AddDependent(b, keys::kTodayList.data(), field, kEntryWholeField);
        } else if (op == kOpIsEmpty) {
            // Puts the field on the new-record list as well, so a test for emptiness is reached
            // there and not only through the fields it uses.
            AddDependent(b, keys::kNewRecordList.data(), field, kEntrySameRepetition);
        } else if (op == kOpGetSummary) {
            facts.usesGetSummary = true;
        }
    });
    return facts;
}

void AddFormulaEntries(DependencyBuild* b, const uint8_t* field, uint16_t options1,
                       uint8_t fieldClass, bool topLevel) {
    const FormulaFacts facts =
        WalkFieldFormula(b, field, FieldCode(b->document, field, kFieldCodeKind), topLevel);
    // A formula without operands, such as 2 + 3, is on no field's list, so the new-record list is
    // what reaches it.
    if (!facts.referencesField)
        AddDependent(b, keys::kNewRecordList.data(), field, kEntryWholeField);
    else if (options1 & fo::kEvaluateAlways)
        AddDependent(b, keys::kNewRecordList.data(), field, kEntrySameRepetition);
    // An auto-enter formula comes with topLevel false and stays out of this set whatever it uses.
    if (topLevel && (facts.usesGetSummary || fieldClass == kFieldUnstoredCalc || facts.unstorable))
        SlotPutKey(b->index.slot, JoinKeys(keys::kUnstorableSet.data(), field).data());
    AddDependent(b, keys::kMasterList.data(), field, kEntrySameRepetition);
}

void AddLookupEntries(DependencyBuild* b, const uint8_t* field, const FieldDefSummary& s) {
    DocumentRecord* d = b->document;
    LookupRecord lookup;
    if (!GetFieldRecord8(d, field, &lookup)) return;
    const DepKey relation = ToKey(lookup.relationship.data());
    const DepKey match = MatchFieldHere(d, relation.data());
    // Without a match field in this file there is nothing whose change could start the lookup, so
    // the master list isn't given the field either.
    if (match[0] == 0) return;
    FieldDefSummary matchDef{};
    GetFieldDefinition(d, match.data(), &matchDef);
    const bool repeats = (s.options1 & fo::kRepeating) != 0;
    const bool matchRepeats = (matchDef.options1 & fo::kRepeating) != 0;
    // When a repeating lookup hangs on a single match value, one change concerns all its
    // repetitions. If both repeat, or the lookup doesn't, the same repetition is used.
    const uint8_t mode = repeats && !matchRepeats ? kEntryAllRepetitions : kEntrySameRepetition;
    AddDependent(b, match.data(), field, mode);
    AddDependent(b, keys::kMasterList.data(), field, mode);
}

void AddDataFieldEntries(DependencyBuild* b, const uint8_t* field, const FieldDefSummary& s) {
    // A lookup takes precedence over an auto-enter calculation when both bits are set. The two
    // tests further down are independent and may add entries as well.
    if (s.options1 & fo::kLookup) {
        AddLookupEntries(b, field, s);
    } else if (s.options1 & fo::kAutoEnterCalculation) {
        AddDependent(b, keys::kNewRecordList.data(), field, kEntrySameRepetition);
        AddFormulaEntries(b, field, s.options1, s.fieldClass, false);
    }
    if (s.options1 & fo::kAutoEnterOnCreation)
        AddDependent(b, keys::kNewRecordList.data(), field, kEntrySameRepetition);
    AutoEnterRecord entry;
    // The record must be read before its kind is tested, and the order of the conditions ensures
    // that. Kinds that don't concern modification add nothing here.
    if ((s.options1 & fo::kAutoEnterVariable) && GetFieldRecord7(b->document, field, &entry) &&
        fo::IsModificationKind(entry.variableKind))
        AddDependent(b, keys::kModificationList.data(), field, kEntrySameRepetition);
}

// The not-empty rule is enough by itself, while a validation calculation counts only together with
// the validate-always option.
bool ChecksAtCommit(const FieldDefSummary& s) {
    return (s.options2 & fo::kValidateNotEmpty) ||
           ((s.options2 & fo::kValidateCalculation) && (s.options2 & fo::kValidateAlways));
}

void AddSummaryEntries(DependencyBuild* b, const uint8_t* field) {
    SummaryRecord record;
    if (!GetFieldRecord5(b->document, field, false, &record)) return;
    const DepKey summarized = ToKey(record.field.data());
    // A summary with no summarized field, or naming itself, gives no entries at all, not even for
    // its second field.
    if (summarized[0] == 0 || SameKey(summarized.data(), field)) return;
    AddDependent(b, summarized.data(), field, kEntryWholeField);
    uint8_t second[kFieldRefRoom] = {}, relation[kFieldRefRoom] = {};
    std::copy(record.second.begin(), record.second.end(), second);
    // An empty second field, or one whose length byte is above 15, isn't split as a reference; the
    // entry for the summarized field remains.
    if (second[0] == 0 || second[0] > 15) return;
    uint16_t repetition = 1;
    SplitFieldRef(second, relation, &repetition);
    // A second field in this file gets the summary on its own list; a related one goes through the
    // match field.
    if (relation[0] == 0)
        AddDependent(b, second, field, kEntryWholeField);
    else
        AddRelatedUse(b, relation, second, field);
}

void DeleteCommitChecks(DocumentRecord* d) {
    SlotDelete(d->databaseFile, keys::kCommitChecks.data());
}

}  // namespace

// With onlyField the other fields are still scanned; just that field's own sources are left out. A
// build that isn't full skips lookups, auto-enter options and commit checks but still handles
// calculations and summaries.
void BuildDirectDependencies(DependencyBuild* b, const uint8_t* onlyField, const uint8_t* intoList,
                             bool full) {
    DocumentRecord* d = b->document;
    const bool commitChecks = full && !intoList;
    // The old set is deleted before the loop refills it, so a field that no longer has checks
    // drops out. Other builds leave the set untouched.
    if (commitChecks) DeleteCommitChecks(d);
    int16_t index = -1;
    uint8_t relation[kFieldRefRoom] = {};
    RelationshipRecord record;
    // Relationships with an empty match field here are passed over. The entry's key is the
    // relationship's, which is why its mode must tell it from a field's.
    while (NextRelationship(d, &index, nullptr, relation, &record))
        if (record.matchHere[0] != 0)
            AddDependent(b, record.matchHere, relation, kEntryRelationship);
    std::vector<DepKey> fields;
    {
        WorkSlot level;
        // The keys are gathered first and the level's scope ends before the main loop, which can
        // write to the same database file. If the level isn't found, there are no fields to go
        // through.
        if (SlotFindLevel(d->databaseFile, kFieldsLevel.data(), level.slot)) {
            uint8_t key[kReturnedKeyRoom + 1] = {};
            while (SlotNextKey(level.slot, key)) fields.push_back(ToKey(key));
        }
    }
    for (const DepKey& k : fields) {
        const uint8_t* field = k.data();
        FieldDefSummary s{};
        GetFieldDefinition(d, field, &s);
        // The named field goes into the target list, if one is given, and its own formula or
        // record isn't read.
        if (onlyField && SameKey(field, onlyField)) {
            if (intoList) AddDependent(b, intoList, field, kEntrySameRepetition);
        } else if (s.fieldClass == kFieldStoredCalc || s.fieldClass == kFieldUnstoredCalc) {
            AddFormulaEntries(b, field, s.options1, s.fieldClass, true);
        } else if (s.fieldClass == kFieldData && full) {
            // Without any option bits there is no lookup or auto-enter to read; the commit checks
            // below use other options and are tested regardless.
            if (s.options1 != 0) AddDataFieldEntries(b, field, s);
            if (commitChecks && ChecksAtCommit(s)) {
                SlotPutKey(d->databaseFile, JoinKeys(keys::kCommitChecks.data(), field).data());
            }
        } else if (s.fieldClass == kFieldSummary) {
            AddSummaryEntries(b, field);
        }
        // Reached once for every field, whichever branch it took, including those that add
        // nothing.
        b->Tick();
    }
}
