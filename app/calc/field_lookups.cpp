// Lookups: the value of a field copied from the record its relationship
// matches, by the match rules of the lookup record.
#include <algorithm>
#include <array>
#include <cstring>

#include "app/calc/dependent_refresh.h"
#include "app/records/access.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/field_values.h"
#include "app/records/field_writes.h"
#include "app/records/find_requests.h"
#include "app/records/related_sets.h"
#include "app/records/relation_table.h"
#include "app/records/relationships.h"
#include "app/records/value_accessors.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/support/memory_calls.h"

namespace {

namespace fo = field_options;

constexpr uint8_t kNoKey[] = {0};
constexpr int16_t kNoRelatedRecord = 101;

using Key = std::array<uint8_t, 64>;

// The lookup as it was defined: the relationship, both match fields and the
// field copied from.
struct LookupDefinition {
    uint8_t flags = 0;
    // This and relation point into the LookupRecord on PerformLookup's frame, so that record must
    // live as long as the definition.
    const uint8_t* copiedFrom = nullptr;
    const uint8_t* relation = nullptr;
    DocumentRecord* related = nullptr;
    uint8_t matchThere[relations::kKeyRoom] = {};
    FieldRefRecord match;  // this file's match field
};

// The related record matching the instance's record at the lookup
// field's repetition into *key: 0, kLookupNoMatch, kLookupNotAccessible or
// the record layer's error.
int16_t FindLookupMatch(LookupDefinition& l, RelationInstance* r, const FieldRefRecord& field,
                        Key* key) {
    const uint8_t nearest = l.flags & (fo::kLookupNextLower | fo::kLookupNextHigher);
    // The relationship's own set serves only repetition 1 with an exact match. Later repetitions
    // and the next-lower or next-higher rules search by value below.
    if (field.repetition == 1 && nearest == 0) {
        // The related set the relationship keeps for the record (built when
        // it is not cached yet): its first record.
        RelationInstance* set = nullptr;
        const int16_t e = OpenRelationByName(r, l.relation, 1, &set);
        // The key is copied out before the set is closed, so the caller needs nothing from the set
        // afterwards.
        if (e == 0) CopyCurrentRecordKey(set, key->data());
        CloseRelationInstance(&set);
        return e == kNoRelatedRecord || e == kSetEmpty ? kLookupNoMatch : e;
    }
    uint8_t text[256] = {0};
    FieldValueAccessor a;
    InitValueAccessor(text, nullptr, 0, &a);
    const int16_t e = GetFieldValue(r, &l.match, &a);
    DisposeValueAccessor(&a);
    if (e != 0) return e;
    // An empty match value ends as no match before access is checked, so it is never reported as
    // not accessible.
    if (text[0] == 0) return kLookupNoMatch;
    if (FieldIsAccessible(l.related, l.matchThere) == kAccessNone) return kLookupNotAccessible;
    a.document = r->document;
    a.text = text;
    a.length = text[0];
    // The search below reads the text buffer that the accessor points to, so the value has to be
    // translated for the related document first.
    TranslateAccessorValue(l.related, l.match.summary.type, false, &a);
    return MatchValueWithMode(l.related->workingFile, text, l.matchThere, 0, nearest, key->data());
}

// Copies the related record's value (or the lookup text when nothing
// matched and the rule asks for it) into the lookup field; *error in/out.
void CopyLookupValue(LookupDefinition& l, const Key& key, RelationInstance* r,
                     FieldRefRecord* field, bool matchSingle, int16_t* error) {
    // On entry *error holds the outcome of the search: 0 copies from the matched record,
    // kLookupNoMatch may be replaced by the lookup text, and anything else returns without
    // storing.
    bool storeEmpty = (l.flags & fo::kLookupCopyEmpty) != 0;
    RelationInstance* source = nullptr;
    FieldRefRecord from;
    bool haveField = false;
    if (*error == 0) {
        haveField = OpenRelationInstance(l.related, key.data(), nullptr, 0, &source) &&
                    ResolveFieldRefKeys(l.related, kNoKey, l.copiedFrom, 1, &from, nullptr);
        // A container can be copied only into a container, and other types only into other types.
        if (!haveField ||
            (from.summary.type == kFieldContainer) != (field->summary.type == kFieldContainer))
            *error = kLookupCannotCopy;
    }
    uint8_t fixed[256] = {0};
    if (*error == kLookupNoMatch && (l.flags & fo::kLookupUseText)) {
        if (field->summary.type != kFieldContainer)
            GetFieldRecord11(r->document, field->fieldKey.data(), fixed);
        // The lookup text is stored even when it is empty, which clears the field; a container
        // field has no such text and is always cleared. Resetting the error makes the caller see
        // success.
        storeEmpty = true;
        haveField = false;
        *error = 0;
    }
    if (*error != 0) {
        CloseRelationInstance(&source);
        return;
    }
    // The field belongs to the caller, whose loop counts with its repetition, so the value is put
    // back after the copy.
    const int16_t kept = field->repetition;
    // With 5 repetitions in the lookup field and 3 in the source, 3 are copied. For the lookup
    // text the 32767 drops out and all 5 are filled.
    const int16_t count =
        std::min<int16_t>(int16_t(RepetitionCountOf(field->summary)),
                          haveField ? int16_t(RepetitionCountOf(from.summary)) : int16_t(32767));
    // A match field with a single value finds one record, whose repetitions are all copied at
    // once; otherwise each call handles just the current repetition.
    const int16_t first = matchSingle ? 1 : kept;
    const int16_t last = matchSingle ? count : kept;
    for (int16_t n = first; n <= last && *error == 0; ++n) {
        field->repetition = n;
        FieldValueAccessor a;
        InitValueAccessor(nullptr, NewHandle(0), 0, &a);
        if (haveField) {
            from.repetition = n;
            *error = GetFieldValue(source, &from, &a);
        } else if (fixed[0]) {
            SetHandleSize(a.value, fixed[0]);
            std::memcpy(*a.value, fixed + 1, fixed[0]);
            a.length = fixed[0];
            a.document = r->document;
        }
        // An empty source value leaves the field's old content alone unless storing empties was
        // asked for. The first error ends the loop.
        if (*error == 0 && (a.length > 0 || storeEmpty))
            *error = StoreFieldValue(r, field, &a, 0, nullptr);
        DisposeValueAccessor(&a);
        // The handle was made by this loop for one repetition and is released separately, after
        // the accessor that used it.
        DisposeHandle(a.value);
    }
    field->repetition = kept;
    CloseRelationInstance(&source);
}

}  // namespace

// The caller's field is changed: its repetition is left at the last one reached, or at 1 when the
// match field has a single value.
int16_t PerformLookup(RelationInstance* r, FieldRefRecord* field, bool allRepetitions) {
    DocumentRecord* d = r->document;
    LookupRecord record;
    if (!GetFieldRecord8(d, field->fieldKey.data(), &record)) return kLookupUndefined;
    LookupDefinition l;
    l.flags = record.flags;
    l.copiedFrom = record.copiedFrom.data();
    l.relation = record.relationship.data();
    uint8_t matchHere[relations::kKeyRoom] = {};
    uint16_t options = 0;
    if (l.relation[0] == 0 ||
        OpenRelationship(d, l.relation, &l.related, matchHere, l.matchThere, &options, 0) != 0 ||
        !l.related || !ResolveFieldRefKeys(d, kNoKey, matchHere, 1, &l.match, nullptr))
        return kLookupUndefined;
    const int16_t matchCount = int16_t(RepetitionCountOf(l.match.summary));
    const bool matchSingle = matchCount <= 1;
    if (matchSingle) field->repetition = 1;
    const int16_t count = int16_t(RepetitionCountOf(field->summary));
    int16_t error = 0;
    while (true) {
        // With 3 match repetitions and 5 in the lookup field, repetitions 1 to 3 are looked up and
        // the loop stops at 4. A start beyond the match field's count returns 0 with nothing
        // stored.
        if (field->repetition > matchCount && !matchSingle) break;
        l.match.repetition = matchSingle ? 1 : field->repetition;
        Key key{};
        // Each round overwrites the error and goes on regardless, so the result returned is that
        // of the last repetition tried.
        error = FindLookupMatch(l, r, *field, &key);
        CopyLookupValue(l, key, r, field, matchSingle, &error);
        if (matchSingle || !allRepetitions || field->repetition >= count) break;
        ++field->repetition;
    }
    return error;
}
