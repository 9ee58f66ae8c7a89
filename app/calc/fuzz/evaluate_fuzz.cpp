// Fuzz target: arbitrary code evaluated for a record of three fields (a
// number, a text and a date; field 4 is an unstored calculation of the
// text and the number, so a field read may nest an evaluation). An input's first
// byte chooses the result type (low three bits), Evaluate Always (bit 3),
// the repetition (bits 4-5) and a handle for the result (bit 6); the rest
// is the code, in a buffer of exactly its size.
#include <cstring>
#include <vector>

#include "app/calc/calc_layer.h"
#include "app/calc/formula_evaluator.h"
#include "app/calc/value_conversions.h"
#include "app/files/documents.h"
#include "app/records/field_records.h"
#include "app/records/relation_table.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"
#include "app/support/memory_calls.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"
#include "fuzz_target.h"
#include "testing/records_fuzz_start.h"

const long kFuzzReplayRuns = 20000;

namespace {

DocumentRecord* g_document = nullptr;
const uint8_t kRecord[] = {2, 1, 1};

void Define(uint8_t id, uint8_t fieldClass, uint8_t type, const char* value) {
    FieldDefSummary s{};
    s.fieldClass = fieldClass;
    s.type = type;
    s.access = 1;
    s.options1 = 1u << 9;  // repeating
    s.repetitions = 3;
    const uint8_t key[] = {2, 1, id};
    FD_PutFieldDefinition(SlotEntry(g_document->databaseFile).handle, key, &s);
    if (!value) return;
    const uint8_t path[] = {6, 1, 5, 1, 1, 1, id};
    uint8_t text[256];
    text[0] = uint8_t(std::strlen(value));
    std::memcpy(text + 1, value, text[0]);
    SlotPut(g_document->workingFile, path, text);
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    const std::vector<uint8_t> one = {6, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> sum = one;
    sum.insert(sum.end(), {7, 1, 1, 0});
    return {
        // 1 + Number; Text & "x"; If(Date; "a"; Number); Case and Choose;
        // the calculation's value; a comparison of texts.
        Tagged(2, sum),
        Tagged(1, {7, 1, 2, 5, 1, 'x', 28}),
        Tagged(3, {7, 1, 3, 5, 1, 'a', 7, 1, 1, 50}),
        Tagged(9, {10, 7, 1, 1, 5, 1, 'a', 5, 1, 'b', 32, 10, 7, 1, 1, 5, 1, 'c', 33, 28}),
        Tagged(0x41, {7, 1, 4, 5, 1, 'y', 28}),
        Tagged(0x12, {7, 1, 2, 5, 3, 'a', 'b', 'c', 21, 52, 53}),
    };
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartRecordsLayerForFuzz();
    g_document = OpenNewFileForFuzz("C:\\EVAL.QZ3");
    MakeErrorValue();
    InitRelationTables();
    InstallCalcLayer();
    Define(1, kFieldData, kFieldNumber, "12.5");
    Define(2, kFieldData, kFieldText, "abc");
    Define(3, kFieldData, kFieldDate, "3/15/2024");
    Define(4, kFieldUnstoredCalc, kFieldText, nullptr);
    const uint8_t calculation[] = {2, 1, 4};
    const uint8_t textAndNumber[] = {7, 1, 2, 7, 1, 1, 28};
    Handle code = NewHandle(sizeof textAndNumber);
    if (!code) std::abort();
    std::memcpy(*code, textAndNumber, sizeof textAndNumber);
    PutFieldBigRecord(g_document, calculation, kFieldCodeKind, code);
    DisposeHandle(code);
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t how = data[0];
    Handle code = NewHandle(uint32_t(size - 1));
    if (!code) return 0;
    if (size > 1) std::memcpy(*code, data + 1, size - 1);
    RelationInstance* instance = nullptr;
    if (!OpenRelationInstance(g_document, kRecord, nullptr, 0, &instance)) std::abort();
    FieldRefRecord field;
    field.resolved = field.context = g_document;
    field.fieldKey = {2, 1, 4};
    field.summary.fieldClass = kFieldUnstoredCalc;
    field.summary.type = uint8_t(how & 7);
    field.summary.access = 1;
    field.summary.options1 = 1u << 9;
    field.summary.repetitions = 3;
    field.repetition = int16_t(1 + ((how >> 4) & 3));
    uint8_t text[256] = {0};
    FieldValueAccessor a;
    const bool handle = how & 0x40;
    InitValueAccessor(handle ? nullptr : text, handle ? NewHandle(0) : nullptr, 0, &a);
    uint8_t more = 1;
    EvaluateFormula(instance, &field, &a, code, &more, (how >> 3) & 1, 0, 1, how & 0x80);
    if (a.value) DisposeHandle(a.value);
    DisposeValueAccessor(&a);
    CloseRelationInstance(&instance);
    DisposeHandle(code);
    return 0;
}
