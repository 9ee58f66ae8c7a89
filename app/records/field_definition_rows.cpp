// The options cell of a Define Fields row: what a field's definition asks
// of it, in the words of string lists 2, 3, 5, 15, 51 and 52.
#include <algorithm>
#include <cstring>

#include "app/records/field_definitions.h"
#include "app/records/field_names.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/support/memory_calls.h"
#include "app/support/pascal_strings.h"
#include "app/support/shell_strings.h"
#include "records/list_links.h"

namespace listlink {

namespace {

namespace fo = field_options;

// String lists: type names, summary operations, option words, summary
// option texts, auto-enter variable kinds, strict data types.
constexpr int16_t kTypeNames = 2, kSummaryNames = 3, kOptionWords = 5, kSummaryOptions = 15,
                  kVariableKinds = 51, kStrictTypes = 52;
constexpr int16_t kIndexedWord = 1, kUnstoredWord = 2, kRepeatingWord = 12;
// Option word 1's bit n is string 5.(n + 3), word 2's bit n 5.(n + 14).
constexpr int16_t kAutoEnterBase = 3, kValidationBase = 14;
constexpr int kAutoEnterBits = 11, kValidationBits = 9;
constexpr int kStrictTypeBit = 6;
constexpr uint8_t kOptionsMost = 254;

// The options text, parts joined by ", " while it is shorter than 254
// characters, each part cut to the room left.
struct Options {
    uint8_t* text;
    void Add(const uint8_t* part) {
        if (part[0] == 0 || text[0] >= kOptionsMost) return;
        uint8_t joined[512];
        joined[0] = 0;
        if (text[0] > 0) {
            const uint8_t comma[] = {2, ',', ' '};
            PStrAppend(joined, comma);
        }
        PStrAppend(joined, part);
        const int room = kOptionsMost - text[0];
        const int n = std::min<int>(joined[0], room);
        std::memcpy(text + 1 + text[0], joined + 1, size_t(n));
        text[0] = uint8_t(text[0] + n);
    }
    void AddWord(int16_t list, int16_t index) {
        uint8_t word[256];
        GetIndexedString(word, list, index);
        Add(word);
    }
};

void AddFormula(DocumentRecord* d, const uint8_t* field, Options& o) {
    Handle h = nullptr;
    const int32_t length = GetFieldFormulaText(d, field, kFieldFormulaKind, &h, false, false, 255);
    if (length > 0 && h) {
        uint8_t part[256] = {2, '=', ' '};
        const int n = std::min<int>(length, 255 - part[0]);
        std::memcpy(part + 1 + part[0], *h, size_t(n));
        part[0] = uint8_t(part[0] + n);
        o.Add(part);
    }
    if (h) DisposeHandle(h);
}

// "Total of " and the field; with the option the kind's own words and,
// for a weighted average or a fraction of a total, the second field.
void AddSummary(DocumentRecord* d, const uint8_t* field, Options& o) {
    SummaryRecord s;
    if (!GetFieldRecord5(d, field, false, &s) || s.kind < fo::kSummaryTotal ||
        s.kind > fo::kSummaryFraction)
        return;
    uint8_t part[256], name[256], words[256];
    GetIndexedString(part, kSummaryNames, s.kind);
    ObjectDisplayName(d, s.field.data(), name);
    PStrAppend(part, name);
    if (s.option) {
        GetIndexedString(words, kSummaryOptions, s.kind);
        PStrAppend(part, words);
        if (s.kind == fo::kSummaryAverage || s.kind == fo::kSummaryFraction) {
            ObjectDisplayName(d, s.second.data(), name);
            PStrAppend(part, name);
        }
    }
    o.Add(part);
}

void AddDataOptions(DocumentRecord* d, const uint8_t* field, const FieldDefSummary& f, Options& o) {
    if (f.indexFlags & kFieldIndexed) o.AddWord(kOptionWords, kIndexedWord);
    AutoEnterRecord entry = kAutoEnterDefault;
    if ((f.options1 & fo::kAutoEnterVariable) || (f.options2 & fo::kValidateStrictType))
        GetFieldRecord7(d, field, &entry);
    for (int n = 0; n < kAutoEnterBits; ++n) {
        if (!(f.options1 & (1u << n))) continue;
        if (n == 0)
            o.AddWord(kVariableKinds, int16_t(entry.variableKind + 1));
        else
            o.AddWord(kOptionWords, int16_t(n + kAutoEnterBase));
    }
    for (int n = 0; n < kValidationBits; ++n) {
        if (!(f.options2 & (1u << n))) continue;
        if (n == kStrictTypeBit)
            o.AddWord(kStrictTypes, int16_t(entry.strictType - 1));
        else
            o.AddWord(kOptionWords, int16_t(n + kValidationBase));
    }
}

}  // namespace

void FieldOptionsText(DocumentRecord* d, const uint8_t* field, uint8_t* text) {
    text[0] = 0;
    FieldDefSummary f{};
    GetFieldDefinition(d, field, &f);
    Options o{text};
    switch (f.fieldClass) {
        case kFieldStoredCalc:
        case kFieldUnstoredCalc:
            if (f.fieldClass == kFieldUnstoredCalc) o.AddWord(kOptionWords, kUnstoredWord);
            if (f.indexFlags & kFieldIndexed) o.AddWord(kOptionWords, kIndexedWord);
            AddFormula(d, field, o);
            break;
        case kFieldSummary:
            AddSummary(d, field, o);
            break;
        case kFieldGlobal:
            o.AddWord(kTypeNames, f.type);
            if (f.repetitions > 1) o.AddWord(kOptionWords, kRepeatingWord);
            break;
        case kFieldData:
            AddDataOptions(d, field, f, o);
            break;
        default:
            break;
    }
}

}  // namespace listlink
