// The change test of a calculation field: which edits redefine the field,
// and a text edit with the same code written without one.
#include "app/calc/calculation_change.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/support/memory_calls.h"
#include "edit_support.h"

namespace {

using namespace edittest;

// Checks which edits of a calculation field count as a redefinition and which merely reword the
// formula. A case defines a field, loads its edit record, gives it a formula text and code, takes
// a snapshot, applies one edit and has CalculationChanged compare the two. A change of code or
// definition answers true and leaves the text unwritten; a change of text alone answers false, and
// the call itself stores the new text in the file. The snapshot has to come before the edit, or
// there would be no difference to find.
Handle HandleOf(const std::string& bytes) {
    Handle h = NewHandle(uint32_t(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

void Replace(Handle* h, const std::string& bytes) {
    // The old handle is freed before the new one takes its place, since the record holds the sole
    // pointer to it.
    if (*h) DisposeHandle(*h);
    *h = HandleOf(bytes);
}

class CalculationChangeTest : public EditTest {};

// The first text edit keeps the length of four, "A+ B" to "A +B", so comparing sizes alone would
// miss it.
TEST_F(CalculationChangeTest, DefinitionAndCodeChangesRedefineTextEditsAreStored) {
    using Edit = void (*)(FieldEditRecord*);
    struct Case {
        const char* what;
        Edit edit;
        bool changed;
        const char* stored;  // the formula text in the file afterwards ("": none)
    } cases[] = {
        {"nothing", [](FieldEditRecord*) {}, false, ""},
        {"a blank moved, same size", [](FieldEditRecord* r) { Replace(&r->formulaText, "A +B"); },
         false, "A +B"},
        {"blanks added", [](FieldEditRecord* r) { Replace(&r->formulaText, "A  +  B"); }, false,
         "A  +  B"},
        {"code byte", [](FieldEditRecord* r) { Replace(&r->formulaCode, "\x06\x02"); }, true, ""},
        {"code size", [](FieldEditRecord* r) { Replace(&r->formulaCode, "\x06\x01\x07"); }, true,
         ""},
        {"type", [](FieldEditRecord* r) { r->definition.type = kFieldText; }, true, ""},
        {"class", [](FieldEditRecord* r) { r->definition.fieldClass = kFieldUnstoredCalc; }, true,
         ""},
        {"index flags", [](FieldEditRecord* r) { r->definition.indexFlags = kFieldIndexed; }, true,
         ""},
        {"repeating",
         [](FieldEditRecord* r) { r->definition.options1 |= field_options::kRepeating; }, true, ""},
        {"repetitions", [](FieldEditRecord* r) { r->definition.repetitions = 7; }, true, ""},
        {"evaluate always",
         [](FieldEditRecord* r) { r->definition.options1 |= field_options::kEvaluateAlways; }, true,
         ""},
        {"no code at opening", [](FieldEditRecord* r) { (void)r; }, true, ""},
    };
    uint8_t id = 40;  // a field of its own for each case
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Define(d_, id, kFieldStoredCalc, kFieldNumber);
        // Moving to a fresh id keeps a text stored by one case from being read back by a later
        // one.
        Key key = FieldKey(id++);
        FieldEditRecord r;
        LoadFieldEditRecord(d_, key.data(), &r);
        r.formulaText = HandleOf("A+ B");
        r.formulaCode = HandleOf("\x06\x01");
        CalculationSnapshot opening;
        TakeCalculationSnapshot(r, &opening);
        // The edit of this case does nothing; the snapshot is altered instead, and a field without
        // code at opening counts as changed although its definition is untouched.
        if (std::string(c.what) == "no code at opening") opening.hasCode = false;
        c.edit(&r);
        EXPECT_EQ(CalculationChanged(&r, opening), c.changed);
        Handle stored = nullptr;
        const int32_t length = GetFieldBigRecord(d_, key.data(), kFieldFormulaKind, &stored);
        EXPECT_EQ(std::string(stored ? reinterpret_cast<const char*>(*stored) : "",
                              size_t(stored ? length : 0)),
                  c.stored);
        if (stored) DisposeHandle(stored);
        DisposeFieldEditHandles(&r);
    }
}

}  // namespace
