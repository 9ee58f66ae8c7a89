// Recover: the field definitions, the field-name index and the index level.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/files/field_indexes.h"
#include "app/recover/recovery.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/typed_slots.h"
#include "app/support/languages.h"
#include "app/support/memory_calls.h"
#include "app/support/shell_strings.h"
#include "engine/key_path.h"
#include "recover/recover_keys.h"

using namespace catalog;

namespace {

using slots::kNoSlot;
using slots::Slot;

// Definitions of class 3 must carry a formula entry within the size limits below. Those of classes
// 2 and 4 must carry both a formula and a code entry. RepairField fills in whichever is missing.
constexpr uint8_t kSummaryClass = 3, kFormulaClasses[] = {2, 4};
constexpr uint8_t kIndexedBit = 1;
constexpr uint16_t kRepeatingBit = 1u << 9;
constexpr uint8_t kLongestName = 60;
// Field ids of this length or more are not kept as the field counter.
constexpr uint8_t kLongestCounterKey = 16;
constexpr uint16_t kSummaryShortest = 19, kSummaryLongest = 34;
constexpr int16_t kFieldNameList = 11, kRecoveredFieldIndex = 4;
constexpr int16_t kRecoveredTextList = 17, kRecoveredTextIndex = 8;

// The caller owns the slot and hands it back with SlotFreeId. The functions below do so on their
// cancelled paths too, since a cancelled run leaves the loops but not the function.
Slot NewWorkSlot() {
    Slot s = kNoSlot;
    NewSlot(&s);
    return s;
}

// The definition given to a field whose own was lost: a text field with the
// program's default index language, repeating up to the highest repetition
// its values were met with.
FieldDefSummary RebuiltDefinition(const RecoveryRun& run, const uint8_t* id) {
    FieldDefSummary def{};
    def.fieldClass = kFieldData;
    def.type = kFieldText;
    def.indexLanguage = DefaultIndexLanguage();
    // The map is keyed by the id together with its length byte, so an id of length 2 is looked up
    // as three bytes.
    const auto seen =
        run.fieldsSeen.find(std::string(reinterpret_cast<const char*>(id), 1u + id[0]));
    // A field that was never met, or met with no repetition above 1, stays a plain single-value
    // text field.
    if (seen == run.fieldsSeen.end() || seen->second.mostRepetition <= 1) return def;
    def.options1 |= kRepeatingBit;
    def.repetitions = seen->second.mostRepetition;
    return def;
}

// Appends to text, which must already be a valid length-prefixed string.
void PutDecimal(uint8_t* text, int32_t n) {
    const std::string digits = std::to_string(n);
    for (char c : digits) PStrAppendChar(text, uint8_t(c));
}

// The repairs of one field's level; counts what it named, replaced and
// repaired.
struct FieldRepairs {
    // The value of named also serves as the number in the generated names, so it runs on across
    // all fields of one rebuild.
    int32_t named = 0, replaced = 0, repaired = 0;
};

// Repairs the level that field stands on, in place: first the name, then the definition, then the
// entries that the definition's class calls for. The class is known only once the definition has
// been read or rebuilt, so that order matters.
void RepairField(RecoveryRun& run, const uint8_t* id, Slot field, FieldRepairs& counts) {
    uint8_t name[256] = {};
    if (!SlotGet(field, KeyPath{field::kName}.data(), name) || name[0] == 0) {
        // Counted before use, so the first nameless field gets number 1. Whether the result
        // clashes with another name is settled later by RebuildFieldNameIndex.
        ++counts.named;
        GetIndexedString(name, kFieldNameList, kRecoveredFieldIndex);
        PutDecimal(name, counts.named);
        SlotPut(field, KeyPath{field::kName}.data(), name);
    } else if (name[0] > kLongestName) {
        // Lowering the length byte is enough to cut the string: a name of 75 bytes becomes its
        // first 60.
        name[0] = kLongestName;
        SlotPut(field, KeyPath{field::kName}.data(), name);
    }

    // Only a definition of exactly its size is kept.
    uint8_t bytes[kFieldDefBytes];
    uint16_t length = 0;
    FieldDefSummary def{};
    if (!SlotGetSized(field, KeyPath{field::kDefinition}.data(), bytes, &length) ||
        length != kFieldDefBytes) {
        def = RebuiltDefinition(run, id);
        SlotPutFieldDef(field, KeyPath{field::kDefinition}.data(), def);
        ++counts.replaced;
    } else {
        ReadFieldDefSummary(bytes, &def);
    }
    // The flag is only ever set here. RebuildIndexLevel reads it later to decide whether the
    // records need indexing at all.
    if (def.indexFlags & kIndexedBit) run.indexedFieldSeen = true;

    if (def.fieldClass == kSummaryClass) {
        uint8_t summary[kSummaryLongest];
        uint16_t size = 0;
        if (!SlotGetSized(field, KeyPath{field::kFormula}.data(), summary, &size) ||
            size < kSummaryShortest || size > kSummaryLongest) {
            ++counts.repaired;
            // A 1 followed by 18 zero bytes. At 19 bytes it is the shortest size the test above
            // accepts, so a second pass would leave it alone.
            uint8_t fresh[kSummaryShortest] = {1};
            SlotPutSized(field, KeyPath{field::kFormula}.data(), fresh);
        }
    } else if (std::find(std::begin(kFormulaClasses), std::end(kFormulaClasses), def.fieldClass) !=
               std::end(kFormulaClasses)) {
        // Only the presence of the formula is tested; an existing one is kept whatever it holds.
        if (!SlotKeyExists(field, KeyPath{field::kFormula}.data())) {
            ++counts.repaired;
            uint8_t text[256];
            GetIndexedString(text, kRecoveredTextList, kRecoveredTextIndex);
            Handle h = NewHandle(text[0]);
            if (h) {
                // The length byte is left out, because SlotBigPut is given the length separately.
                std::memcpy(*h, text + 1, text[0]);
                SlotBigPut(field, KeyPath{field::kFormula}.data(), h, text[0]);
                DisposeHandle(h);
            }
        }
        if (!SlotKeyExists(field, KeyPath{field::kCode}.data()))
            SlotPut(field, KeyPath{field::kCode}.data(), kEmptyString);
    }
}

// The index key of a name: its comparison form as one key component.
void NameIndexKey(const uint8_t* name, uint8_t* key) {
    // CanonicalizeName changes its argument, so it works on a copy and the caller's name keeps its
    // spelling.
    uint8_t canonical[256];
    std::memcpy(canonical, name, 1u + name[0]);
    CanonicalizeName(canonical);
    KeyPath path;
    CopyKey(PathRoom(key), AddCountedKey(path, canonical).data());
}

// The n-th suffix (0 the first): "a" .. "z", then "aa" .. "zz", and so on.
std::string Suffix(uint32_t n) {
    // Each pass of the loop skips all suffixes of one length. For n = 27, the 26 single letters
    // come off, leaving 1 among the two-letter ones: "ab". For n = 702, 26 and 676 come off,
    // leaving 0: "aaa".
    std::string s;
    uint32_t letters = 1, count = 26;
    while (n >= count) n -= count, ++letters, count *= 26;
    s.assign(letters, 'a');
    for (uint32_t i = 0; i < letters; ++i, n /= 26) s[letters - 1 - i] = char('a' + n % 26);
    return s;
}

}  // namespace

// Works in two walks. The first gives a definition to ids that have values but none of their own;
// the second checks every definition, including those just added. The id counter and the name
// index follow from what survived.
void RebuildFields(RecoveryRun& run) {
    RecoverStage(run, 6, 2 * run.mostValuesInRecord + 1);
    const Slot file = run.newFile;
    const Slot fields = NewWorkSlot(), definitions = NewWorkSlot(), field = NewWorkSlot();
    SlotOpenLevel(file, KeyPath{top::kFields}.data(), fields);
    SlotOpenLevel(file, KeyPath{top::kFields, fields::kDefinitions}.data(), definitions);
    // Runs on through both walks instead of restarting, in line with the doubled figure passed to
    // RecoverStage.
    int32_t n = 0;

    // Values under ids without a definition: a text field each.
    uint8_t id[256];
    // Called for its side effect: the look-up sets the slot's place, so the walk starts after the
    // counter entry and does not take it for a field id.
    SlotKeyExists(run.fieldLimits, KeyPath{kCounter}.data());
    while (!run.aborted && SlotNextKey(run.fieldLimits, id)) {
        RecoverStep(run, n);
        if (run.aborted) break;
        if (!SlotKeyExists(definitions, id)) {
            // The new field has no name yet; the second walk finds it and RepairField names it.
            SlotPutFieldDef(definitions,
                            KeyPath{}.Add(KeyPathView::At(id)).Add(field::kDefinition).data(),
                            RebuiltDefinition(run, id));
            ++run.definitionsRebuilt;
        }
        ++n;
    }

    FieldRepairs counts;
    uint8_t last[256] = {};
    SlotKeyExists(definitions, KeyPath{kCounter}.data());
    recover::Entry e;
    while (!run.aborted && e.Next(definitions)) {
        RecoverStep(run, n);
        if (run.aborted) break;
        ++n;
        // An entry with a malformed key, or one that is no level, is removed before last is set,
        // so the counter can never come from a deleted field.
        if (!IsSerialKey(e.key) || !IsLevelEntry(e.text)) {
            SlotDelete(definitions, e.key);
            continue;
        }
        if (e.key[0] >= kLongestCounterKey)
            std::memcpy(last, KeyPath{kCounter}.data(), 3);
        else
            std::memcpy(last, e.key, 1u + e.key[0]);
        // RepairField reads and writes through this second slot, which leaves the walk's place in
        // definitions untouched.
        SlotSetPtr(definitions, field);
        RepairField(run, e.key, field, counts);
    }
    if (!run.aborted) {
        SlotDelete(fields, KeyPath{fields::kCategories}.data());
        SlotDelete(fields, KeyPath{fields::kCount}.data());
        // The largest count is taken, not the sum, because one field can appear in several. With 3
        // rebuilt, 5 named and 2 replaced, the result is 5.
        run.definitionsRebuilt =
            std::max({run.definitionsRebuilt, counts.named, counts.replaced, counts.repaired});
        if (last[0] != 0)
            SlotPut(fields, KeyPath{kCounter}.data(), last);
        else
            SlotDelete(fields, KeyPath{kCounter}.data());
        // Must come after the walk, since the index is built from the repaired names.
        RebuildFieldNameIndex(run, file);
    }
    for (Slot s : {fields, definitions, field}) SlotFreeId(s);
}

void RebuildFieldNameIndex(RecoveryRun& run, Slot file) {
    // One slot walks the field ids, another reads and writes in their levels
    // (a read below an id would move the walk's place).
    const Slot names = NewWorkSlot(), definitions = NewWorkSlot(), walk = NewWorkSlot();
    SlotCreateLevel(file, KeyPath{top::kFields, fields::kNames}.data(), names);
    if (SlotFindLevel(file, KeyPath{top::kFields, fields::kDefinitions}.data(), definitions)) {
        SlotCopyPtr(definitions, walk);
        uint8_t id[256];
        SlotKeyExists(walk, KeyPath{kCounter}.data());
        while (!run.aborted && SlotNextKey(walk, id)) {
            const KeyPath nameKey = KeyPath{}.Add(KeyPathView::At(id)).Add(field::kName);
            uint8_t original[256] = {}, name[256], key[256];
            SlotGet(definitions, nameKey.data(), original);
            original[0] = std::min(original[0], kLongestName);
            std::memcpy(name, original, 1u + original[0]);
            NameIndexKey(name, key);
            // A name taken already gets the next free suffix, shortened so
            // that it stays within the longest name: no entry is replaced.
            for (uint32_t i = 0; key[0] < 2 || key[1] == 0 || SlotKeyExists(names, key); ++i) {
                // An empty comparison form also leads here, so a nameless field ends up with the
                // suffix alone, such as "a".
                const std::string s = Suffix(i);
                // Every try starts again from the original, so suffixes do not pile up: "Total"
                // becomes "Totala", then "Totalb". A 60-byte name keeps 59 bytes before "a" and 58
                // before "aa".
                const uint8_t keep =
                    uint8_t(std::min<size_t>(original[0], kLongestName - s.size()));
                std::memcpy(name, original, 1u + keep);
                name[0] = keep;
                for (char c : s) PStrAppendChar(name, uint8_t(c));
                NameIndexKey(name, key);
            }
            // The entry leads from the comparison form to the field id. Of several equal names,
            // the field met first in the walk keeps its own.
            SlotPut(names, key, id);
            // Only a name that got a suffix differs here, so the others are not written again.
            if (!EqualBytes(name, original, 1 + original[0]))
                SlotPut(definitions, nameKey.data(), name);
        }
    }
    for (Slot s : {names, definitions, walk}) SlotFreeId(s);
}

void RebuildIndexLevel(RecoveryRun& run) {
    const Slot file = run.newFile;
    // The old index goes in every case, and an empty level takes its place even when no field is
    // indexed.
    SlotDelete(file, KeyPath{top::kIndexes}.data());
    const Slot index = NewWorkSlot();
    SlotCreateLevel(file, KeyPath{top::kIndexes}.data(), index);
    SlotFreeId(index);
    // Relies on RebuildFields having run first; without its flag the new level stays empty.
    if (!run.indexedFieldSeen) return;
    RecoverStage(run, 9, run.recordsFound);
    FD_FlushDefinitions(SlotEntry(file).handle, nullptr);
    const Slot records = NewWorkSlot();
    if (SlotFindLevel(file, KeyPath{top::kRecords}.data(), records)) {
        uint8_t record[256];
        int32_t n = 0;
        while (!run.aborted && SlotNextKey(records, record)) {
            RecoverStep(run, n);
            if (run.aborted) break;
            SlotInvertRecord(file, record, false);
            ++n;
        }
    }
    SlotFreeId(records);
}
