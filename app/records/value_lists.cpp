// Reading value lists: custom values line by line, a field's values entry
// by entry of its index.
#include "app/records/value_lists.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/files/open_files.h"
#include "app/records/field_values.h"
#include "app/records/file_references.h"
#include "app/records/named_objects.h"
#include "app/records/relation_table.h"
#include "app/records/relationship_loading.h"
#include "app/records/set_walks.h"
#include "app/records/sort_orders.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/support/memory_calls.h"
#include "app/support/shell_strings.h"

namespace {

constexpr uint32_t kDefinitionType = 0x56444546;  // "VDEF"
constexpr uint32_t kValuesType = 0x4C495354;      // "LIST"
constexpr uint8_t kReturn = 13;
constexpr int32_t kLineMax = 254;
constexpr int32_t kPastLast = 0x7FFFFFFF;  // line position past the last line
constexpr int16_t kWordsList = 11, kOtherWord = 12, kEditWord = 26;
constexpr KeyPath kAllRecords{catalog::top::kAllRecords};
constexpr uint8_t kContainerType = 5;

// The placeholders of the errors that have one (string list 4).
constexpr int16_t kPlaceholderList = 4;
struct Placeholder {
    int16_t error;
    int16_t entry;
};
constexpr Placeholder kPlaceholders[] = {
    {kValueListNoSource, 15},  // "<File Missing>"
    {kValueListNoField, 16},   // "<Field Missing>"
    {kValueListNoIndex, 21},   // "<Index Missing>"
    {kValueListMissing, 20},   // "<Value List Missing>"
};

bool FromField(const ValueListReader& r) {
    return (r.flags & kValuesFromField) != 0;
}
// The field whose index orders a field's values.
FieldRefRecord& OrderingField(ValueListReader& r) {
    return r.flags & kOrderedByValues ? r.valuesField : r.secondField;
}

int16_t Fail(int16_t error) {
    RecordState().lastValueListError = error;
    return error;
}

int32_t Size(const ValueListReader& r) {
    return r.values ? int32_t(GetHandleSize(r.values)) : 0;
}
const uint8_t* Bytes(const ValueListReader& r) {
    return reinterpret_cast<const uint8_t*>(*r.values);
}

// The line starting at `start`: its length up to the return or the end.
int32_t LineAt(const ValueListReader& r, int32_t start) {
    const uint8_t* b = Bytes(r);
    const int32_t size = Size(r);
    int32_t end = start;
    while (end < size && b[end] != kReturn) ++end;
    return end - start;
}

// One line forwards or backwards; false when there is none, the position
// then past the last line (forwards) or before the first (backwards). A
// text ending in a return has no empty line after it.
bool StepLine(ValueListReader* r, int32_t direction) {
    const int32_t size = Size(*r);
    const bool current = r->lineLength >= 0;
    const bool pastLast = !current && r->linePosition == kPastLast;
    int32_t start = 0;
    bool found = true;
    if (direction > 0) {
        start = current ? r->linePosition + r->lineLength + 1 : 0;
        found = !pastLast && start < size;
    } else if (current ? r->linePosition == 0 : !pastLast || size == 0) {
        found = false;
    } else {
        const uint8_t* b = Bytes(*r);
        // Where the wanted line ends.
        start = current ? r->linePosition - 1 : b[size - 1] == kReturn ? size - 1 : size;
        while (start > 0 && b[start - 1] != kReturn) --start;
    }
    if (!found) {
        r->linePosition = direction > 0 ? kPastLast : 0;
        r->lineLength = -1;
        return false;
    }
    r->linePosition = start;
    r->lineLength = LineAt(*r, start);
    return true;
}

enum class Special : uint8_t { kNone, kOther, kEdit };
// The sort keys of the Other and Edit items.
constexpr std::array<uint8_t, 3> kOtherSortKey{2, 0xFF, 0xFE}, kEditSortKey{2, 0xFF, 0xFF};

// A special item's outputs: its text as value and display, its sort key,
// its flag.
void SpecialItem(Special item, uint8_t* value, uint8_t* sortKey, uint8_t* display, uint8_t* isOther,
                 uint8_t* isEdit) {
    const bool other = item == Special::kOther;
    uint8_t text[256];
    GetIndexedString(text, kWordsList, other ? kOtherWord : kEditWord);
    if (value) std::memcpy(value, text, text[0] + 1u);
    if (display) std::memcpy(display, text, text[0] + 1u);
    if (sortKey) CopyKey(PathRoom(sortKey), (other ? kOtherSortKey : kEditSortKey).data());
    if (isOther) *isOther = other;
    if (isEdit) *isEdit = !other;
}

void Land(ValueListReader* r, Special item) {
    r->onOther = item == Special::kOther;
    r->onEdit = item == Special::kEdit;
    r->pastEnd = 0;
}

void Counted(const uint8_t* bytes, int32_t length, uint8_t* out) {
    out[0] = uint8_t(std::min(length, kLineMax));
    std::memcpy(out + 1, bytes, out[0]);
}

// The reader keeps the flags in memory order in its copy of the definition.
void SetFlags(ValueListReader* r, uint16_t flags) {
    r->flags = flags;
    SetValueListFlags(r->definition.data(), flags);
}

// Room of the definition's parts after their length bytes.
constexpr uint8_t kFieldRefRoom = 15, kSourceKeyRoom = 5;

void ForgetEntry(ValueListReader* r) {
    r->matchKey[0] = 0;
    r->indexKey[0] = 0;
}

// Opening a list of a field's values: its source file, the access to its
// records, the fields, and the entries of the second field's index (whole
// values), else, when it has none, of the values field's.
int16_t OpenFieldEntries(ValueListReader* r, bool quiet) {
    r->editEnabled = 0;
    if (!OpenValueListSource(r->listDocument, r->definition.data(), quiet, false,
                             &r->sourceDocument))
        return kValueListNoSource;
    DocumentRecord* source = r->sourceDocument;
    if (!OpenRelationInstance(source, nullptr, kAllRecords.data(), 0, &r->instance))
        return kValueListNoInstance;
    // A values field that does not resolve makes its record set fail.
    ResolveFieldRef(source, r->definition.data() + kValuesFieldAt, &r->valuesField);
    r->itemText = NewHandle(0);
    if (!r->itemText) return MemError();
    int16_t error = kValueListNoIndex;
    if (r->flags & kShowSecondField) {
        error = ResolveFieldRef(source, r->definition.data() + kSecondFieldAt, &r->secondField)
                    ? BuildRecordSet(&r->secondField, kRecordSetWholeValues, &r->entries)
                    : int16_t(kValueListNoField);
    }
    if (error == kValueListNoIndex) {
        error = BuildRecordSet(&r->valuesField, kRecordSetWholeValues, &r->entries);
        if (error == 0) SetFlags(r, r->flags | kOrderedByValues);
    }
    return error;
}

// Whether the reader stands past its last value (run off forwards or sought
// to the end) rather than before the first.
bool AfterLast(const ValueListReader& r) {
    return r.linePosition == kPastLast;
}

// Moves over the custom lines; false when a step finds no line, the steps
// not made left in *remaining.
bool StepLines(ValueListReader* r, int32_t* remaining) {
    bool ok = r->lineLength >= 0 || *remaining != 0;
    while (ok && *remaining != 0) {
        ok = StepLine(r, *remaining);
        if (ok) *remaining -= *remaining > 0 ? 1 : -1;
    }
    return ok;
}

// One item forwards or backwards from the word stood on (`word`, empty for
// none): the next (previous) index word with the first record holding it,
// as the record set yields each record of a word in turn.
bool StepEntry(RecordSet* set, bool forward, uint8_t* word, uint8_t* key) {
    uint8_t w[kReturnedKeyRoom], k[kReturnedKeyRoom];
    // Forwards the set stands in the word's records: the next word at once.
    if (forward && word[0] != 0) return RecordSetNextWordEntry(set, word, key);
    do {
        if (!(forward ? RecordSetNext(set, w, k) : RecordSetPrev(set, w, k))) return false;
    } while (word[0] != 0 && SameKey(w, word));
    std::memcpy(word, w, w[0] + 1u);
    std::memcpy(key, k, k[0] + 1u);
    if (forward) return true;
    // Back over the word's other records, then one step forwards onto its
    // first.
    while (RecordSetPrev(set, w, k) && SameKey(w, word)) {
    }
    RecordSetNext(set, w, key);
    return true;
}

// Moves over the index words, as StepLines; the item reached becomes the
// current one.
bool StepEntries(ValueListReader* r, int32_t* remaining) {
    bool ok = r->indexKey[0] != 0 || *remaining != 0;
    const bool moves = *remaining != 0;
    uint8_t word[kReturnedKeyRoom], key[kReturnedKeyRoom];
    std::memcpy(word, r->indexKey.data(), r->indexKey[0] + 1u);
    while (ok && *remaining != 0) {
        const bool forward = *remaining > 0;
        ok = StepEntry(r->entries, forward, word, key);
        if (ok) {
            *remaining -= forward ? 1 : -1;
        } else {
            r->linePosition = forward ? kPastLast : 0;
        }
    }
    if (!ok) {
        ForgetEntry(r);
    } else if (moves) {
        r->linePosition = 0;
        std::memcpy(r->indexKey.data(), word, word[0] + 1u);
        std::memcpy(r->matchKey.data(), key, key[0] + 1u);
    }
    return ok;
}

// The outputs of a text taken as a custom line from the document `from`.
void LineItem(ValueListReader* r, const DocumentRecord* from, const uint8_t* line, uint8_t* value,
              uint8_t* sortKey, uint8_t* display) {
    const uint8_t type = r->hasTarget ? r->target.summary.type : uint8_t(kFieldText);
    if (value) {
        std::memcpy(value, line, line[0] + 1u);
        TranslateValueToFormats(from, r->targetDocument, type, value, r->valueFormats != 0);
    }
    if (display) {
        std::memcpy(display, line, line[0] + 1u);
        TranslateValueToFormats(from, r->targetDocument, type, display, true);
    }
    if (sortKey) {
        std::memcpy(sortKey, line, line[0] + 1u);
        ValueListSortKey(r, sortKey);
    }
}

// Reads the field's value at the repetition in the current entry's record
// into the item text handle: its bytes and length, or none.
const uint8_t* ReadEntryValue(ValueListReader* r, FieldRefRecord field, int16_t repetition,
                              int32_t* length) {
    field.repetition = repetition;
    FieldValueAccessor a{};
    a.value = r->itemText;
    const int16_t error = GetFieldValue(r->instance, &field, &a);
    r->itemText = a.value;
    DisposeValueAccessor(&a);
    *length = a.length;
    if (error != 0) return nullptr;
    return a.text ? a.text + 1 : reinterpret_cast<const uint8_t*>(*r->itemText);
}

// The first line of the ordering field's value, repetition by repetition,
// whose sort key is the entry's word; its repetition in *repetition.
bool FindEntryLine(ValueListReader* r, uint8_t* line, int16_t* repetition) {
    const FieldRefRecord& order = OrderingField(*r);
    const uint8_t* word = r->indexKey.data() + 1;
    const uint16_t count = RepetitionCountOf(order.summary);
    for (uint16_t rep = 1; rep <= count; ++rep) {
        int32_t length = 0;
        const uint8_t* bytes = ReadEntryValue(r, order, int16_t(rep), &length);
        if (!bytes) return false;
        for (int32_t start = 0; start <= length;) {
            int32_t end = start;
            while (end < length && bytes[end] != kReturn) ++end;
            line[0] = uint8_t(std::min(end - start, 255));
            std::memcpy(line + 1, bytes + start, line[0]);
            uint8_t key[kSortKeyRoom];
            SlotSortKey(r->sourceDocument->databaseFile, order.fieldKey.data(), line, key);
            if (SameKey(key, word)) {
                *repetition = int16_t(rep);
                return true;
            }
            start = end + 1;
        }
    }
    return false;
}

// The field's whole value as a text of at most 255 bytes; a container gives
// none.
void EntryFieldText(ValueListReader* r, const FieldRefRecord& field, int16_t repetition,
                    uint8_t* text) {
    text[0] = 0;
    if (field.summary.type == kContainerType) return;
    int32_t length = 0;
    const uint8_t* bytes = ReadEntryValue(r, field, repetition, &length);
    if (!bytes) return;
    text[0] = uint8_t(std::min(length, int32_t(255)));
    std::memcpy(text + 1, bytes, text[0]);
}

// The outputs of the current index entry: the text found in its record,
// with the second field's text after two spaces when the list shows it.
void EntryItem(ValueListReader* r, uint8_t* value, uint8_t* sortKey, uint8_t* display) {
    uint8_t line[256] = {0};
    int16_t repetition = 1;
    // The entry names its record: reading the record's value tells whether
    // it is there, without searching the file's list of records first.
    SetCurrentRecordKey(r->instance, r->matchKey.data());
    if (!FindEntryLine(r, line, &repetition)) {
        line[0] = 0;
        return LineItem(r, r->listDocument, line, value, sortKey, display);
    }
    if (sortKey) CopyKey(PathRoom(sortKey), r->indexKey.data() + 1);  // the word's segment
    if (!(r->flags & kShowSecondField))
        return LineItem(r, r->sourceDocument, line, value, nullptr, display);
    const int16_t at = repetition > 1 ? repetition : 1;
    uint8_t values[256], second[256];
    if (r->flags & kOrderedByValues) {
        std::memcpy(values, line, line[0] + 1u);
        EntryFieldText(r, r->secondField, at, second);
    } else {
        std::memcpy(second, line, line[0] + 1u);
        EntryFieldText(r, r->valuesField, at, values);
    }
    LineItem(r, r->sourceDocument, values, value, nullptr, display);
    if (!display) return;
    TranslateValueToFormats(r->sourceDocument, r->targetDocument, r->secondField.summary.type,
                            second, true);
    uint8_t joined[2 + 255];
    joined[0] = joined[1] = ' ';
    std::memcpy(joined + 2, second + 1, second[0]);
    const size_t room = 255 - display[0];
    const size_t n = std::min<size_t>(room, 2u + second[0]);
    std::memcpy(display + 1 + display[0], joined, n);
    display[0] = uint8_t(display[0] + n);
}

}  // namespace

int16_t OpenValueList(DocumentRecord* listDocument, DocumentRecord* targetDocument,
                      const uint8_t* idKey, ValueListReader** out, const FieldRefRecord* target,
                      uint8_t otherEnabled, uint8_t editEnabled, uint8_t valueFormats, bool quiet) {
    *out = nullptr;
    auto* r = new ValueListReader;
    if (!ReadValueListDefinition(listDocument, idKey, r->definition.data(), true)) {
        delete r;
        return Fail(kValueListMissing);
    }
    SetFlags(r, ValueListFlags(r->definition.data()));
    r->otherEnabled = otherEnabled;
    r->editEnabled = editEnabled;
    r->valueFormats = valueFormats;
    r->listDocument = listDocument;
    r->targetDocument = targetDocument;
    if (target) r->target = *target, r->hasTarget = true;
    int16_t error = 0;
    if (FromField(*r)) {
        error = OpenFieldEntries(r, quiet);
    } else if (!ReadValueListValues(listDocument, idKey, &r->values, true)) {
        error = kValueListMissing;
    }
    if (error != 0) {
        CloseValueList(r);
        return Fail(error);
    }
    *out = r;
    SetKey(RecordState().lastValueList, idKey);
    return Fail(0);
}

void ResetLastValueList() {
    RecordState().lastValueList = {};
}

void CloseValueList(ValueListReader* r) {
    if (!r) return;
    if (r->values) DisposeHandle(r->values);
    CloseRelationInstance(&r->instance);
    DisposeRecordSet(&r->entries);
    if (r->itemText) DisposeHandle(r->itemText);
    delete r;
}

void ResetValueListReader(ValueListReader* r) {
    if (!r) return;
    if (r->entries) RecordSetCheck(r->entries);
    r->linePosition = 0;
    r->lineLength = -1;
    r->pastEnd = r->onOther = r->onEdit = 0;
    ForgetEntry(r);
}

void SeekValueListReaderToEnd(ValueListReader* r) {
    if (!r) return;
    if (r->entries) RecordSetHasFirst(r->entries);
    r->linePosition = kPastLast;
    r->lineLength = -1;
    r->onOther = r->onEdit = 0;
    r->pastEnd = 1;
    ForgetEntry(r);
}

bool StepValueListReader(ValueListReader* r, int32_t count, uint8_t* value, uint8_t* sortKey,
                         uint8_t* display, uint8_t* isOther, uint8_t* isEdit) {
    if (!r) return false;
    if (isOther) *isOther = 0;
    if (isEdit) *isEdit = 0;
    const Special was = r->onEdit ? Special::kEdit : r->onOther ? Special::kOther : Special::kNone;
    // Backwards the special items come first, "Edit..." before "Other...".
    Special at = was;
    int32_t remaining = count;
    const bool fromEnd = r->pastEnd && AfterLast(*r);
    if (remaining < 0 && fromEnd && r->editEnabled) at = Special::kEdit, ++remaining;
    if (remaining < 0 && (fromEnd || at == Special::kEdit) && r->otherEnabled)
        at = Special::kOther, ++remaining;
    if (remaining == 0 && at != Special::kNone) {
        Land(r, at);
        SpecialItem(at, value, sortKey, display, isOther, isEdit);
        return true;
    }
    Land(r, Special::kNone);
    if (at != Special::kNone) {
        // Behind the special items the walk goes on from past the last value.
        r->linePosition = kPastLast;
        r->lineLength = -1;
        if (r->entries) RecordSetHasFirst(r->entries);
        ForgetEntry(r);
    }
    bool ok = FromField(*r) ? StepEntries(r, &remaining) : StepLines(r, &remaining);
    if (!ok && remaining > 0) {
        // Forwards past the values: "Other...", then "Edit...".
        at = Special::kNone;
        if (r->otherEnabled && was == Special::kNone) at = Special::kOther, --remaining;
        if (remaining > 0 && r->editEnabled && was != Special::kEdit)
            at = Special::kEdit, --remaining;
        if (remaining == 0 && at != Special::kNone) {
            Land(r, at);
            SpecialItem(at, value, sortKey, display, isOther, isEdit);
            return true;
        }
    }
    if (!ok) {
        r->pastEnd = 1;
        return false;
    }
    if (FromField(*r)) {
        if (value || sortKey || display) EntryItem(r, value, sortKey, display);
        return true;
    }
    uint8_t line[256];
    Counted(Bytes(*r) + r->linePosition, r->lineLength, line);
    LineItem(r, r->listDocument, line, value, sortKey, display);
    return true;
}

bool CollectValueListItems(ValueListReader* r, int32_t step, uint8_t* item) {
    return StepValueListReader(r, step, item, nullptr, nullptr, nullptr, nullptr);
}

void ValueListSortKey(ValueListReader* r, uint8_t* text) {
    uint8_t key[kSortKeyRoom];
    if (r && FromField(*r)) {
        SlotSortKey(r->sourceDocument->databaseFile, OrderingField(*r).fieldKey.data(), text, key);
    } else if (r && r->hasTarget && r->target.resolved) {
        SlotSortKey(r->target.resolved->databaseFile, r->target.fieldKey.data(), text, key);
    } else {
        CopyKey(key, kNoWordSortKey.data());  // no target field: no words
    }
    std::memcpy(text, key, key[0] + 1u);
}

bool OpenValueListSource(DocumentRecord* document, const uint8_t* definition, bool quiet,
                         bool forget, DocumentRecord** source) {
    const uint8_t* reference = definition + kSourceFileAt;
    if (reference[0] == 0) {
        *source = document;
        return true;
    }
    *source = nullptr;
    FileSpec spec{};
    if (forget) {
        // The file mapping would answer the resolution at once: drop it first.
        uint8_t fileName[261];
        if (ReadReferenceName(document, objects::kFileReference, reference, fileName))
            RemoveNamedFileEntry(document, fileName, true);
    }
    if (!ResolveFileReference(document, objects::kFileReference, reference, &spec, false, !quiet,
                              true) ||
        FileSpecName(&spec)[0] == 0)
        return false;
    bool alreadyOpen = false;
    return OpenDatabaseFile(document, &spec, kOpenMinimised, &alreadyOpen, source,
                            quiet ? kOpenIsDatabase | kOpenQuiet : kOpenIsDatabase);
}

uint16_t SwapShortInPlace(uint8_t* word) {
    std::swap(word[0], word[1]);
    uint16_t value = 0;
    std::memcpy(&value, word, sizeof value);
    return value;
}

uint16_t ValueListFlags(const uint8_t* definition) {
    uint16_t flags = 0;
    std::memcpy(&flags, definition, sizeof flags);
    return flags;
}

void SetValueListFlags(uint8_t* definition, uint16_t flags) {
    std::memcpy(definition, &flags, sizeof flags);
}

bool ReadValueListDefinition(DocumentRecord* document, const uint8_t* idKey, uint8_t* definition,
                             bool) {
    Handle h = nullptr;
    int32_t length = 0;
    if (idKey[0] == 0 ||
        !ReadObjectFlavor(document, objects::kValueList, idKey, kDefinitionType, &h, &length)) {
        if (h) DisposeHandle(h);
        return false;
    }
    const auto* stored = reinterpret_cast<const uint8_t*>(*h);
    // A length byte claiming more than its room would carry a reference
    // into the next part (or past the definition).
    const bool sound =
        length == int32_t(kValueListDefinitionSize) && stored[kValuesFieldAt] <= kFieldRefRoom &&
        stored[kSecondFieldAt] <= kFieldRefRoom && stored[kSourceFileAt] <= kSourceKeyRoom;
    if (sound) {
        std::memcpy(definition, stored, kValueListDefinitionSize);
        SwapShortInPlace(definition);
    }
    DisposeHandle(h);
    return sound;
}

bool ReadValueListValues(DocumentRecord* document, const uint8_t* idKey, Handle* values, bool) {
    int32_t length = 0;
    *values = nullptr;
    if (idKey[0] != 0 &&
        ReadObjectFlavor(document, objects::kValueList, idKey, kValuesType, values, &length))
        return true;
    if (*values) DisposeHandle(*values);
    *values = nullptr;
    return false;
}

bool ValueListIdUsesField(DocumentRecord* document, const uint8_t* idKey) {
    uint8_t definition[kValueListDefinitionSize];
    return ReadValueListDefinition(document, idKey, definition, true) &&
           (ValueListFlags(definition) & kValuesFromField) != 0;
}

bool ValueListUsesField(const ValueListReader* r) {
    return FromField(*r);
}

bool ValueListOrderedBySecondField(const ValueListReader* r) {
    return (r->flags & (kValuesFromField | kShowSecondField)) ==
               (kValuesFromField | kShowSecondField) &&
           !(r->flags & kOrderedByValues);
}

int32_t FindValueListEntry(ValueListReader* r, const uint8_t* text) {
    if (!r || !FromField(*r)) return 0;
    uint8_t key[256];
    std::memcpy(key, text, text[0] + 1u);
    ValueListSortKey(r, key);
    ResetValueListReader(r);
    int32_t found = 0;
    // Without text outputs a step only moves over the index words.
    for (int32_t n = 1; StepValueListReader(r, 1, nullptr, nullptr, nullptr, nullptr, nullptr) &&
                        !r->onOther && !r->onEdit;
         ++n) {
        if (SameKey(key, r->indexKey.data() + 1)) {
            found = n;
            break;
        }
    }
    ResetValueListReader(r);
    return found;
}

void MissingItemText(int16_t error, uint8_t* text) {
    text[0] = 0;
    for (const Placeholder& p : kPlaceholders)
        if (p.error == error) GetIndexedString(text, kPlaceholderList, p.entry);
}
