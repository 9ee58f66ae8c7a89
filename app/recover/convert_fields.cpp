// The field definitions of a converted file, in two passes over the
// fields' level: the first writes each field's definition, entry options,
// summary record and name index entry and turns its own value list and its
// lookup into named objects; the second rewrites and compiles the formulas.
// The old layouts: docs/FILE_FORMAT.md, "Records of the previous
// generation".
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/calc/formula_compiler.h"
#include "app/files/convert_files.h"
#include "app/files/documents.h"
#include "app/records/field_catalog.h"
#include "app/records/file_references.h"
#include "app/records/named_objects.h"
#include "app/records/option_records.h"
#include "app/records/relationships.h"
#include "app/recover/convert_records.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/stored_records.h"
#include "app/support/pascal_strings.h"
#include "app/support/resource_access.h"
#include "engine/field_defs.h"
#include "recover/convert_run.h"
#include "toolbox/memory.h"
#include "toolbox/strings.h"

using namespace catalog;

namespace {

using Bytes = std::vector<uint8_t>;

// Old field records inside a field's level.
constexpr uint8_t kOldEntryOptions = 7, kOldLookup = 8, kOldValueList = 9;
// Last key part of two working entries written during conversion: under top::kRelationships the
// reference per looked-up file name, under top::kValueLists the new list's key per field.
constexpr uint8_t kWork = 254;
constexpr uint8_t kLastOldType = 12;
// An object's display name may take 60 characters, any number suffix included; a looked-up file's
// name is cut to 31 before it serves as a key or is compared with the converted file's own name.
constexpr size_t kMaxObjectName = 60, kMaxReferenceName = 31;
constexpr int16_t kListNames = 950, kListPrefix = 5, kListSuffix = 6;
constexpr size_t kValueListDefinitionBytes = 40;
// ConvertEntryOptions copies this bit from the old option word into options1; ConvertLookup tests
// it there, so the entry options have to be converted first.
constexpr uint16_t kLookupDefined = 0x0004;  // in the definition's first option word
constexpr int16_t kEnglishFunctionNames = 25;

// Old lookup record: flags at 1, the copied field's key at 2, the match
// fields' keys at 9 and 16, the file's name at 23, an old file reference at
// 88 when the lookup is into another file.
constexpr size_t kLookupCopied = 2, kLookupHere = 9, kLookupThere = 16, kLookupFile = 23;
// A lookup into another file needs a record of at least 88 + 134 = 222 bytes; LookupReference
// checks this before it takes the subspan.
constexpr size_t kLookupReference = 88, kReferenceSize = 134;
constexpr size_t kMaxOldKey = 6;

const OSType kRelationFlavor = FourChars("QXRL");
const OSType kDefinitionFlavor = FourChars("VDEF");
const OSType kValuesFlavor = FourChars("LIST");

KeyPath FieldPath(const Bytes& field) {
    return KeyPath{top::kFields, fields::kDefinitions}.Add(KeyPathView::At(field.data()));
}
// One record of a field, a level below the field's own key. Converted entry options, lookups,
// summaries, formulas and definitions go back under the key their old form was read from, so that
// form can be read only before the write.
KeyPath FieldRecord(const Bytes& field, uint8_t kind) {
    return FieldPath(field).Add(kind);
}

// Old type code -> class and type.
bool ClassAndType(uint8_t code, FieldDefSummary* def) {
    // Codes 0-4 become data fields of type 1-5, codes 5-8 stored calculations of type 1-4, codes
    // 9-12 summaries of type 1-4. Code 7, for instance, gives (7 - 5) % 4 + 1 = type 3, and code 9
    // starts again at type 1. On a higher code def stays untouched.
    if (code > kLastOldType) return false;
    if (code <= 4) {
        def->fieldClass = kFieldData;
        def->type = uint8_t(code + 1);
    } else {
        def->fieldClass = code <= 8 ? kFieldStoredCalc : kFieldSummary;
        def->type = uint8_t((code - 5) % 4 + 1);
    }
    return true;
}

// Big-endian read without a bounds check: the caller must have made sure that r holds at + 2
// bytes.
uint16_t Word(const Bytes& r, size_t at) {
    return uint16_t(r[at] << 8 | r[at + 1]);
}

// A key of at most five bytes into a record's room (length byte first).
bool PutKey(std::span<uint8_t> room, const Bytes& text) {
    if (text.empty() || text.size() > room.size()) return false;
    // The whole room is cleared first, so the bytes behind a short key are zero in the stored
    // record instead of leftovers.
    std::fill(room.begin(), room.end(), uint8_t(0));
    std::copy(text.begin(), text.end(), room.begin());
    return true;
}

// A handle holding the bytes; none when memory ran out.
Handle HandleOf(const void* data, size_t size) {
    // Size 0 gives a valid empty handle, not null, so callers can take null as the sign of failed
    // memory.
    Handle h = nullptr;
    if (MemNewHandle(&h, uint32_t(size), 0) != 0 || !h) return nullptr;
    if (size) std::memcpy(*h, data, size);
    return h;
}

// A named object of kind from the flavours (handles it takes over); key
// receives its name. False when memory ran out or it was not stored.
bool SaveObject(ConversionRun& run, uint8_t kind,
                std::initializer_list<std::pair<OSType, Handle>> flavors, bool share,
                std::array<uint8_t, objects::kNameRoom>* key) {
    FlavorList list;
    ClearFlavorList(&list);
    // A null handle doesn't end the loop: the remaining handles still enter the list, so that
    // DisposeFlavorList frees each one that was allocated. The caller has nothing to release on
    // either outcome.
    bool whole = true;
    for (const auto& [type, handle] : flavors) {
        if (!handle)
            whole = false;
        else
            AddScrapFlavor(&list, type, reinterpret_cast<uintptr_t>(handle), kFlavorHandle);
    }
    if (!whole) {
        DisposeFlavorList(&list);
        return false;
    }
    PrepareFlavorList(&list);
    // The save works on list itself; the copy taken beforehand keeps the handles as they were, and
    // the disposal goes through it whatever the call leaves in list.
    FlavorList memory = list;
    key->fill(0);
    const bool saved = SaveNamedObject(run.doc, kind, key->data(), &list, true, !share, false) == 0;
    DisposeFlavorList(&memory);
    // Success needs both a zero result and a name of at least one byte, because callers use the
    // key to link to the object.
    return saved && (*key)[0] != 0;
}

// The display name of a new object of kind: base cut to 60 characters,
// and while another object has it, " 2", " 3" ... fitted in.
void NameObject(ConversionRun& run, uint8_t kind, const uint8_t* key, const uint8_t* base) {
    std::array<uint8_t, 256> name{}, canonical{}, found{};
    PStrCopyMax(base, name.data(), kMaxObjectName);
    // Compares in canonical form but leaves name as it is, since the display name is stored with
    // its original spelling.
    const auto taken = [&] {
        canonical = name;
        CanonicalizeName(canonical.data());
        return FindObjectLevel(run.file, kind, canonical.data(), found.data());
    };
    // Each try is built anew from base, so suffixes don't pile up. With a base of 60 characters, "
    // 2" keeps 58 of them and " 10" keeps 57, and the result stays at 60. The loop ends at the
    // first name no object of this kind has.
    for (int n = 2; taken(); ++n) {
        const std::string suffix = " " + std::to_string(n);
        const size_t keep = std::min<size_t>(base[0], kMaxObjectName - suffix.size());
        name[0] = uint8_t(keep + suffix.size());
        std::memcpy(name.data() + 1, base + 1, keep);
        std::memcpy(name.data() + 1 + keep, suffix.data(), suffix.size());
    }
    const KeyPath entry =
        GetNameIndexPrefix(kind).Add(kind::kDisplayNames).Add(KeyPathView::At(key));
    SlotPut(run.file, entry.data(), name.data());
}

// ---- Value lists -------------------------------------------------------------------------

bool ConvertValueList(ConversionRun& run, const Bytes& field, const uint8_t* fieldName,
                      std::array<uint8_t, 6>* listKey) {
    Handle values = nullptr;
    int32_t length = 0;
    const KeyPath oldKey = FieldRecord(field, kOldValueList);
    // A field flagged for a value list but without a stored one gets an empty list instead of
    // failing the conversion.
    if (!SlotBigGet(run.file, oldKey.data(), &values, &length)) {
        values = HandleOf("", 0);
        if (!values) return false;
    }
    // The definition is 40 zero bytes. SaveObject takes over values along with it, so this
    // function must not dispose either handle, even on failure.
    std::array<uint8_t, kValueListDefinitionBytes> definition{};
    std::array<uint8_t, objects::kNameRoom> key{};
    if (!SaveObject(run, objects::kValueList,
                    {{kDefinitionFlavor, HandleOf(definition.data(), definition.size())},
                     {kValuesFlavor, values}},
                    false, &key))
        return false;
    std::array<uint8_t, 256> prefix{}, suffix{}, name{};
    GetIndexedString(prefix.data(), kListNames, kListPrefix);
    GetIndexedString(suffix.data(), kListNames, kListSuffix);
    PStrConcat3(name.data(), prefix.data(), fieldName, suffix.data());
    NameObject(run, objects::kValueList, key.data(), name.data());
    // The old list goes only after the new object has been saved; a failed save leaves it in
    // place.
    SlotDelete(run.file, oldKey.data());
    SlotPut(run.file, KeyPath{top::kValueLists, kWork}.Add(KeyPathView::At(field.data())).data(),
            key.data());
    // The key has to fit the entry record's six bytes with its length byte, so it may have at most
    // five. The comma expression copies the length byte and the key, then yields true.
    return key[0] < listKey->size() &&
           (std::copy_n(key.begin(), key[0] + 1, listKey->begin()), true);
}

// The entry options: the definition's option words and repetitions, and
// the 18-byte entry record.
bool ConvertEntryOptions(ConversionRun& run, const Bytes& field, const uint8_t* name,
                         FieldDefSummary* def) {
    Bytes old;
    // No entry options is a normal case: def keeps the zero option words and the single repetition
    // that FirstPass gave it.
    if (!ReadOldRecord(run.file, FieldRecord(field, kOldEntryOptions), &old)) return true;
    if (old.size() < 10) return false;
    // Two disjoint masks split one old word. 0x030C, for example, gives options1 0x0304 and
    // options2 0x0008; the top five bits are dropped.
    def->options1 = Word(old, 2) & 0x0707;
    def->options2 = Word(old, 2) & 0x00F8;
    def->repetitions = Word(old, 8);
    AutoEnterRecord entry;
    entry.variableKind = old[4];
    // Old values 0, 1 and 2 become 2, 3 and 4; anything higher becomes 0.
    entry.strictType = old[5] <= 2 ? uint8_t(old[5] + 2) : 0;
    entry.increment = int16_t(Word(old, 6));
    // Byte 3 is the low byte of the option word at 2, so this is the 0x0008 bit that also lands in
    // options2. The list is converted before the record is written because the record carries the
    // list's key.
    if ((old[3] & 0x08) && !ConvertValueList(run, field, name, &entry.valueList)) return false;
    SlotPutRecord(run.file, FieldRecord(field, kOldEntryOptions).data(), entry);
    return true;
}

// ---- Lookups -------------------------------------------------------------------------------

// The reference to the looked-up file, named under {251}{254}: made once
// per file name, empty for the file itself.
bool LookupReference(ConversionRun& run, const Bytes& old, const Bytes& fileName,
                     std::array<uint8_t, 256>* reference) {
    std::array<uint8_t, 256> cut{};
    PStrCopyMax(fileName.data(), cut.data(), kMaxReferenceName);
    const KeyPath known =
        KeyPath{top::kRelationships, kWork}.Add(std::span<const uint8_t>(cut.data() + 1, cut[0]));
    if (!known.ok()) return false;
    // An earlier field already looked into this file. A stored empty reference counts as found
    // too: it stands for the converted file itself.
    if (SlotGet(run.file, known.data(), reference->data())) return true;
    reference->fill(0);
    const uint8_t* oldName = FileSpecName(&run.oldSpec);
    // The comparison ignores case but respects accents. A match leaves the reference empty, and no
    // file reference is read from the old record.
    if (!EqualString(cut.data(), oldName, false, true)) {
        if (old.size() < kLookupReference + kReferenceSize) return false;
        FileSpec spec;
        if (!ConvertOldFileReference(std::span(old).subspan(kLookupReference, kReferenceSize),
                                     &spec))
            return false;
        AddFileReference(run.doc, &spec, reference->data());
        if ((*reference)[0] == 0) return false;
    }
    SlotPut(run.file, known.data(), reference->data());
    return true;
}

// Turns a field's own lookup into a relationship object plus a lookup record naming it. Needs
// def.options1 already filled from the entry options. A field without a lookup record succeeds
// with nothing done.
bool ConvertLookup(ConversionRun& run, const Bytes& field, const FieldDefSummary& def) {
    const KeyPath key = FieldRecord(field, kOldLookup);
    Bytes old;
    if (!ReadOldRecord(run.file, key, &old)) return true;
    // A lookup record left behind while the option bit is off is removed rather than converted.
    if (!(def.options1 & kLookupDefined)) {
        SlotDelete(run.file, key.data());
        return true;
    }
    Bytes copied, here, there, fileName;
    if (old.size() < 2 || !OldText(old, kLookupCopied, kMaxOldKey, &copied) ||
        !OldText(old, kLookupHere, kMaxOldKey, &here) ||
        !OldText(old, kLookupThere, kMaxOldKey, &there) ||
        !OldText(old, kLookupFile, 63, &fileName))
        return false;
    LookupRecord lookup;
    static constexpr uint8_t kCopyKinds[4] = {0, 1, 2, 4};
    // The low two bits pick 0, 1, 2 or 4 from the table, and a byte of 4 or more adds 0x08. An old
    // byte of 7 thus gives 4 | 0x08 = 0x0C.
    lookup.flags = uint8_t(kCopyKinds[old[1] & 3] | (old[1] >= 4 ? 0x08 : 0));
    if (!PutKey(lookup.copiedFrom, copied)) return false;
    std::array<uint8_t, 256> reference{};
    if (!LookupReference(run, old, fileName, &reference)) return false;
    RelationshipRecord relation;
    std::array<uint8_t, relations::kKeyRoom> hereKey{}, thereKey{}, fileKey{};
    // Strictly less than the room, as the length byte takes one place of the array.
    if (!PutKey(hereKey, here) || !PutKey(thereKey, there) || reference[0] >= relations::kKeyRoom)
        return false;
    std::copy_n(reference.begin(), reference[0] + 1, fileKey.begin());
    FillRelationRecord(&relation, hereKey.data(), fileKey.data(), thereKey.data(), nullptr, 0,
                       true);
    std::array<uint8_t, relations::kRecordSize> stored{};
    StoreRelationshipRecord(relation, stored);
    std::array<uint8_t, objects::kNameRoom> object{};
    if (!SaveObject(run, objects::kRelationship,
                    {{kRelationFlavor, HandleOf(stored.data(), stored.size())}}, true, &object))
        return false;
    std::array<uint8_t, 256> shown{};
    // The object is saved as shared, so it may already have an entry from an earlier lookup. Only
    // one without an entry is named, after the looked-up file, and has its use of the file
    // reference added.
    if (!GetObjectEntry(run.file, objects::kRelationship, object.data(), shown.data())) {
        NameObject(run, objects::kRelationship, object.data(), fileName.data());
        if (!AddFileReferenceUse(run.doc, reference.data())) return false;
    }
    if (object[0] >= lookup.relationship.size()) return false;
    std::copy_n(object.begin(), object[0] + 1, lookup.relationship.begin());
    SlotPutRecord(run.file, key.data(), lookup);
    return true;
}

// ---- Summaries and names ----------------------------------------------------------------

bool ConvertSummary(ConversionRun& run, const Bytes& field) {
    // A summary's old description lies under the formula kind, and its new record replaces it
    // there. A field without one is accepted.
    const KeyPath key = FieldRecord(field, field::kFormula);
    Bytes old, first, second;
    if (!ReadOldRecord(run.file, key, &old)) return true;
    if (old.size() < 5 || !OldText(old, 4, 15, &first)) return false;
    // The second field is optional: a record of 12 bytes or less ends before it, and second stays
    // empty.
    if (old.size() > 12 && !OldText(old, 12, 15, &second)) return false;
    SummaryRecord summary;
    summary.kind = old[2];
    // Kind 6 gets option 1 whatever the old byte says; the other kinds keep theirs.
    summary.option = old[2] == 6 ? 1 : old[1];
    std::copy(first.begin(), first.end(), summary.field.begin());
    std::copy(second.begin(), second.end(), summary.second.begin());
    const auto bytes = StoredBytes(summary);
    // Only the length that StoredLength gives for this summary is written, not the full structure.
    const size_t length = StoredForm<SummaryRecord>::StoredLength(summary);
    return SlotPutSized(run.file, key.data(), std::span(bytes).first(length));
}

// Checks the stored name, enters its canonical form in the name index with the field's key as
// value, and hands back the original spelling, which ConvertValueList uses for the list's name.
bool EnterName(ConversionRun& run, const Bytes& field, std::array<uint8_t, 256>* name) {
    Bytes stored;
    if (!ReadOldRecord(run.file, FieldRecord(field, field::kName), &stored) || stored.empty() ||
        stored[0] > kMaxConvertedFieldName || stored.size() < 1u + stored[0])
        return false;
    std::copy_n(stored.begin(), 1 + stored[0], name->begin());
    std::array<uint8_t, 256> canonical = *name;
    CanonicalizeName(canonical.data());
    const KeyPath entry = KeyPath{top::kFields, fields::kNames}.Add(
        std::span<const uint8_t>(canonical.data() + 1, canonical[0]));
    // A name that is empty in canonical form, or doesn't fit a key, ends the conversion: the field
    // could not be found by name.
    if (!entry.ok() || canonical[0] == 0) return false;
    SlotPut(run.file, entry.data(), field.data());
    const KeyPath mark = KeyPath{top::kIndexes}.Add(KeyPathView::At(field.data())).EndEmpty();
    SlotPutKey(run.file, mark.data());
    return true;
}

// The order matters: the name is needed for a value list's name, the entry options fill def before
// it is stored, and the lookup reads the options from def. Afterwards the definition is in the new
// layout, which SecondPass relies on.
bool FirstPass(ConversionRun& run, const Bytes& field) {
    Bytes old;
    if (!ReadOldRecord(run.file, FieldRecord(field, field::kDefinition), &old) || old.size() < 2)
        return false;
    FieldDefSummary def{};
    if (!ClassAndType(old[1], &def)) return false;
    def.indexLanguage = run.format.language;
    def.codeSet = run.format.codeSet;
    def.repetitions = 1;
    std::array<uint8_t, 256> name{};
    if (!EnterName(run, field, &name)) return false;
    if (!ConvertEntryOptions(run, field, name.data(), &def)) return false;
    std::array<uint8_t, kFieldDefBytes> stored{};
    WriteFieldDefSummary(&def, stored.data());
    if (!SlotPutSized(run.file, FieldRecord(field, field::kDefinition).data(), stored))
        return false;
    if (!ConvertLookup(run, field, def)) return false;
    return def.fieldClass != kFieldSummary || ConvertSummary(run, field);
}

// ---- Formulas ------------------------------------------------------------------------------

bool SecondPass(ConversionRun& run, const Bytes& field) {
    // Reads the definition FirstPass wrote, where byte 0 is the class. The return below covers two
    // cases: a field of another class is finished and succeeds, while an empty definition fails.
    Bytes old;
    if (!ReadOldRecord(run.file, FieldRecord(field, field::kDefinition), &old) || old.size() < 1 ||
        old[0] != kFieldStoredCalc)
        return old.size() >= 1;
    const KeyPath formulaKey = FieldRecord(field, field::kFormula);
    Handle text = nullptr;
    int32_t length = 0;
    // A calculation without a stored formula is left as it is.
    if (!SlotBigGet(run.file, formulaKey.data(), &text, &length)) return true;
    bool summaryRenamed = false;
    const std::string rewritten =
        RewriteOldFormula(std::string_view(reinterpret_cast<const char*>(*text), size_t(length)),
                          char(run.format.listSeparator), run.formulaDateOrder, &summaryRenamed);
    MemDisposeHandle(text);
    Handle newText = HandleOf(rewritten.data(), rewritten.size());
    // An empty handle that the compiler fills; its size is asked for only after compiling.
    Handle code = HandleOf("", 0);
    if (!newText || !code) {
        if (newText) MemDisposeHandle(newText);
        if (code) MemDisposeHandle(code);
        return false;
    }
    int32_t errorStart = 0, errorEnd = 0;
    int16_t errorCode = 0;
    const bool compiled = CompileFormula(run.doc, newText, code, field.data(), &errorStart,
                                         &errorEnd, &errorCode, kEnglishFunctionNames);
    // Compiled: the text in the compiler's stored form beside its code;
    // not: the rewritten text as it was, with the placeholder code.
    static const uint8_t kPlaceholder[2] = {0x05, 0x00};
    // A formula that doesn't compile doesn't stop the conversion; its text is kept for the user.
    // Only a failure with error code 0 does.
    bool ok = compiled || errorCode != 0;  // 0: memory ran out
    if (compiled) {
        uint32_t textSize = 0, codeSize = 0;
        MemGetHandleSize(newText, &textSize);
        MemGetHandleSize(code, &codeSize);
        SlotBigPut(run.file, formulaKey.data(), newText, int32_t(textSize));
        SlotBigPut(run.file, FieldRecord(field, field::kCode).data(), code, int32_t(codeSize));
    } else if (ok) {
        // The compiler works on newText and code directly, so both are set back to size and
        // refilled from rewritten and the placeholder before they are stored.
        ok = MemSetHandleSize(newText, uint32_t(rewritten.size())) == 0 &&
             MemSetHandleSize(code, sizeof kPlaceholder) == 0;
        if (ok) {
            std::memcpy(*newText, rewritten.data(), rewritten.size());
            std::memcpy(*code, kPlaceholder, sizeof kPlaceholder);
            SlotBigPut(run.file, formulaKey.data(), newText, int32_t(rewritten.size()));
            SlotBigPut(run.file, FieldRecord(field, field::kCode).data(), code,
                       int32_t(sizeof kPlaceholder));
        }
    }
    // Both handles remain this function's own through the SlotBigPut calls and are released here
    // on each outcome.
    MemDisposeHandle(newText);
    MemDisposeHandle(code);
    if (ok && summaryRenamed) ResetFieldIndexKey(run.doc, field.data());
    return ok;
}

}  // namespace

// The mapping of ClassAndType for callers outside this file; on an unknown code it returns false
// and leaves both outputs unchanged.
bool OldClassAndType(uint8_t code, uint8_t* fieldClass, uint8_t* type) {
    FieldDefSummary def{};
    if (!ClassAndType(code, &def)) return false;
    *fieldClass = def.fieldClass;
    *type = def.type;
    return true;
}

// Converts all field definitions of the file. It stops at the first field that fails, and what was
// rewritten up to then stays rewritten.
bool ConvertFieldDefinitions(ConversionRun& run) {
    const KeyPath level{top::kFields, fields::kDefinitions};
    std::vector<Bytes> keys;
    // The keys are collected before anything is changed, so both passes visit the same fields
    // while records below them are written and deleted.
    if (!LevelKeys(run.file, level, &keys)) return false;
    SlotPutKey(run.file, KeyPath{top::kFields, fields::kNames}.EndEmpty().data());
    for (const Bytes& field : keys) {
        if (!FirstPass(run, field)) return false;
        run.Advance();
    }
    // Starts only when each field has its name index entry and new definition, so a formula can
    // refer to a field that comes later in the level. Progress advances twice per field, once in
    // each pass.
    for (const Bytes& field : keys) {
        if (!SecondPass(run, field)) return false;
        run.Advance();
    }
    return true;
}
