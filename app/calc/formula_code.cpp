// The opcode table and the two walks over compiled formula code.
#include "app/calc/formula_code.h"

#include <array>
#include <cstring>

#include "app/records/field_definitions.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"

namespace {

// The entry of a code that has no instruction: the null name and -1 arguments mark it. With no
// operand its length is 1, so a walk steps over it as a single byte.
constexpr OpcodeInfo kEnds{Operand::kNone, nullptr, -1, false};

// An instruction that is its opcode byte alone; arguments is the exact number it takes.
constexpr OpcodeInfo Op(const char* name, int8_t arguments) {
    return {Operand::kNone, name, arguments, false};
}
// Here arguments is the least number accepted, not the exact one.
constexpr OpcodeInfo Variadic(const char* name, int8_t least) {
    return {Operand::kNone, name, least, true};
}
// An instruction whose operand bytes follow the opcode in the code. It takes no arguments, and the
// operand kind decides how far a walk has to step.
constexpr OpcodeInfo Inline(Operand operand, const char* name) {
    return {operand, name, 0, false};
}

// The position in this table is the opcode, so "+" is 0, "=" is 17 and Abs is 29. Adding or
// removing a row in the middle renumbers all rows after it, and formulas already compiled would
// then be read wrongly. The unused codes need their rows for the same reason.
constexpr std::array<OpcodeInfo, kOpLastOpcode + 1> kOpcodes = {{
    Op("+", 2),
    Op("-", 2),
    Op("*", 2),
    Op("/", 2),
    Op("unary -", 1),
    Inline(Operand::kCounted, "text constant"),
    Inline(Operand::kDouble, "number constant"),
    Inline(Operand::kCounted, "field value"),
    Inline(Operand::kCounted, "field alone"),
    Inline(Operand::kByte, "status flag"),
    Op("argument list", 0),
    // 11 to 16: compiling only.
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    Op("=", 2),
    Op("<>", 2),
    Op(">", 2),
    Op(">=", 2),
    Op("<", 2),
    Op("<=", 2),
    Op("and", 2),
    Op("or", 2),
    Op("not", 1),
    Op("xor", 2),
    Op("^", 2),
    Op("&", 2),
    // 29 on: functions.
    Op("Abs", 1),
    Op("Atan", 1),
    Variadic("Average", 1),
    Variadic("Case", 2),
    Variadic("Choose", 2),
    Op("Cos", 1),
    Variadic("Count", 1),
    Op("Date", 3),
    Op("DateToText", 1),
    Op("Day", 1),
    Op("DayName", 1),
    Op("DayofWeek", 1),
    Op("DayofYear", 1),
    Op("Degrees", 1),
    Op("Exact", 2),
    Op("Exp", 1),
    Op("Extend", 1),
    Op("FV", 3),
    Op("GetRepetition", 2),
    Op("GetSummary", 2),
    Op("Hour", 1),
    Op("If", 3),
    Op("Int", 1),
    Op("IsEmpty", 1),
    Op("IsValid", 1),
    Op("Last", 1),
    Op("Left", 2),
    Op("LeftWords", 2),
    Op("Length", 1),
    Op("Ln", 1),
    Op("Log", 1),
    Op("Lower", 1),
    Variadic("Max", 1),
    Op("Middle", 3),
    Op("MiddleWords", 3),
    Variadic("Min", 1),
    Op("Minute", 1),
    Op("Mod", 2),
    Op("Month", 1),
    Op("MonthName", 1),
    Op("NPV", 2),
    Op("NumToText", 1),
    Op("PatternCount", 2),
    Op("PI", 0),
    Op("PMT", 3),
    Op("Position", 4),
    Op("Proper", 1),
    Op("PV", 3),
    Op("Radians", 1),
    Op("Random", 0),
    Op("Replace", 4),
    Op("Right", 2),
    Op("RightWords", 2),
    Op("Round", 2),
    Op("Seconds", 1),
    Op("Sign", 1),
    Op("Sin", 1),
    Op("Sqrt", 1),
    Op("Status", 1),
    Variadic("StDev", 1),
    Variadic("StDevP", 1),
    Op("Substitute", 3),
    Variadic("Sum", 1),
    Op("Tan", 1),
    Op("TextToDate", 1),
    Op("TextToNum", 1),
    Op("TextToTime", 1),
    Op("Time", 3),
    Op("TimeToText", 1),
    Op("Today", 0),
    Op("Trim", 1),
    Op("Truncate", 2),
    Op("Upper", 1),
    Op("WeekofYear", 1),
    Op("WeekofYearFiscal", 2),
    Op("WordCount", 1),
    Op("Year", 1),
    // 106 to 123: function codes without a function.
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    kEnds,
    Op("External", 2),
    Op("DatabaseNames", 0),
    Op("LayoutNames", 1),
    Op("FieldNames", 2),
    Op("ValueListNames", 1),
    Op("ValueListItems", 2),
    Op("ScriptNames", 1),
    Op("RelationNames", 1),
    Op("RelationInfo", 2),
    Op("FieldType", 2),
    Op("FieldStyle", 3),
    Op("FieldRepetitions", 3),
    Op("FieldBounds", 3),
}};
// These checks tie known opcodes to their rows, so a row lost or added before them stops the build
// where the expected contents no longer match.
static_assert(kOpcodes[kOpGetSummary].arguments == 2);
static_assert(kOpcodes[kOpStatus].arguments == 1);
static_assert(kOpcodes[91].variadic);  // Sum
// Marks the border between the last function, Year at 105, and the run of unused codes.
static_assert(kOpcodes[105].name != nullptr && kOpcodes[106].name == nullptr);
static_assert(kOpcodes[124].arguments == 2 && kOpcodes[136].arguments == 3);

// Ordered by status code, which counts from 1: code 1 is the first name and code 36 the last.
constexpr const char* kStatusFlags[] = {
    "CurrentAppVersion",       "CurrentDate",          "CurrentError",
    "CurrentFieldName",        "CurrentFileName",      "CurrentFileSize",
    "CurrentFoundCount",       "CurrentHostName",      "CurrentLanguage",
    "CurrentLayoutCount",      "CurrentLayoutName",    "CurrentLayoutNumber",
    "CurrentMessageChoice",    "CurrentMode",          "CurrentMultiUserStatus",
    "CurrentPageNumber",       "CurrentPlatform",      "CurrentPortalRow",
    "CurrentPrinterName",      "CurrentRecordCount",   "CurrentRecordNumber",
    "CurrentRepetitionNumber", "CurrentRequestCount",  "CurrentScreenDepth",
    "CurrentScreenHeight",     "CurrentScreenWidth",   "CurrentScriptName",
    "CurrentSortStatus",       "CurrentSystemVersion", "CurrentTime",
    "CurrentUserCount",        "CurrentUserName",      "CurrentGroups",
    "CurrentModifierKeys",     "CurrentNetworkChoice", "CurrentRecordID",
};

// Gives the bytes after the opcode, a counted operand's length byte included. It does not check
// that they fit; InstructionLength does.
size_t OperandLength(Operand operand, std::span<const uint8_t> code, size_t operandAt) {
    switch (operand) {
        case Operand::kNone:
            return 0;
        case Operand::kByte:
            return 1;
        case Operand::kDouble:
            return 8;
        case Operand::kCounted:
            // A length byte of 3 makes an operand of 4 bytes. When the length byte itself lies
            // past the end, the answer is larger than the whole code, so the caller's bounds test
            // is sure to fail.
            return operandAt < code.size() ? 1u + code[operandAt] : code.size() + 1;
    }
    return 0;
}

// One step of a walk: the instruction's length and, for a field
// instruction (GetSummary's first argument included), where its reference
// (length byte first) starts. length 0: the instruction runs past the end.
struct Step {
    size_t length = 0;
    // Points into the walked code, so it is good only as long as that buffer is. Null for
    // instructions that name no field.
    const uint8_t* reference = nullptr;
};

Step StepAt(std::span<const uint8_t> code, size_t at) {
    const uint8_t op = code[at];
    Step step;
    // The table lists GetSummary without an operand, so InstructionLength would give 1 and its
    // first argument would be met as a separate instruction. It is handled here first so that the
    // field counts as part of the call.
    if (op == kOpGetSummary) {
        // The opcode and its first argument's opcode byte form one unit;
        // the first argument's reference follows them.
        if (at + 2 >= code.size()) return step;
        // Opcode, argument opcode, length byte and reference bytes: a reference of 2 bytes makes
        // 5. The walk goes on with the code of the second argument.
        const size_t total = 2 + 1 + size_t(code[at + 2]);
        if (at + total > code.size()) return step;
        step.length = total;
        step.reference = &code[at + 2];
        return step;
    }
    const size_t total = InstructionLength(code, at);
    if (total == 0) return step;
    step.length = total;
    // A nonzero total has already shown that the length byte lies inside the code, so taking its
    // address is within bounds.
    if (op == kOpField || op == kOpFieldAlone) step.reference = &code[at + 1];
    return step;
}

// Calls hit(step) for each instruction until it answers true (the result)
// or the code ends or breaks off (false).
template <typename Hit>
bool Walk(const uint8_t* bytes, int32_t length, Hit hit) {
    // A negative length has to be turned away before the cast to size_t, which would make it huge.
    if (!bytes || length <= 0) return false;
    const std::span<const uint8_t> code(bytes, size_t(length));
    for (size_t at = 0; at < code.size();) {
        const Step step = StepAt(code, at);
        // Code that breaks off answers false only if no earlier instruction was a hit; a hit
        // before the break has already returned.
        if (step.length == 0) return false;
        if (hit(code[at], step)) return true;
        // The length is at least 1 here, so the walk moves forward at each turn and ends.
        at += step.length;
    }
    return false;
}

}  // namespace

// Any byte may be asked for: codes past the table share the entry of the unused ones.
const OpcodeInfo& OpcodeInfoOf(uint8_t opcode) {
    return opcode <= kOpLastOpcode ? kOpcodes[opcode] : kEnds;
}

size_t InstructionLength(std::span<const uint8_t> code, size_t at) {
    if (at >= code.size()) return 0;
    // A number constant is 1 + 8 = 9 bytes; a field value with a 3-byte reference is 1 + 1 + 3 =
    // 5. If fewer bytes are left, the answer is 0, which tells callers to stop.
    const size_t total = 1 + OperandLength(OpcodeInfoOf(code[at]).operand, code, at + 1);
    return at + total <= code.size() ? total : 0;
}

bool FormulaReferencesField(const uint8_t* reference, const uint8_t* code, int32_t length) {
    // The reference's content is the operand with its length byte.
    return Walk(code, length, [reference](uint8_t, const Step& step) {
        // The reference has one more length byte in front, as PushFieldValue builds it. Operand 2,
        // 1, 5 matches reference 3, 2, 1, 5: 3 is 2 + 1, and the three bytes after it equal the
        // whole operand. Testing the lengths first keeps memcmp within the operand.
        return step.reference && reference[0] == step.reference[0] + 1 &&
               std::memcmp(step.reference, reference + 1, reference[0]) == 0;
    });
}

// One hit settles the formula as unstored. A false from the test below only passes on to the next
// instruction, so false overall means that no instruction forced it.
bool FormulaForcesUnstored(DocumentRecord* document, const uint8_t* code, int32_t length) {
    return Walk(code, length, [document](uint8_t op, const Step& step) {
        // GetSummary decides by itself, whatever field it names, so no definition is looked up.
        if (op == kOpGetSummary) return true;
        if (!step.reference) return false;
        const uint8_t* ref = step.reference;
        // The length is tested before ref[1] is read, because in an empty reference that byte
        // belongs to the next instruction or lies past the end.
        if (ref[0] == 0) return false;  // no field
        if (ref[1] == 0) return true;   // through a relationship
        // The operand is the field's key component; its key is the path of
        // that one component.
        const KeyPath key = KeyPath().Add(std::span<const uint8_t>(ref + 1, ref[0]));
        // A key that cannot be built names no definition to look up, so this reference does not
        // force anything.
        if (!key.ok()) return false;
        FieldDefSummary s{};
        GetFieldDefinition(document, key.data(), &s);
        // Other field classes, such as plain data and stored calculations, let the formula stay
        // stored.
        return s.fieldClass == kFieldSummary || s.fieldClass == kFieldUnstoredCalc ||
               s.fieldClass == kFieldGlobal;
    });
}

const char* StatusFlagName(uint8_t code) {
    // Code 0 and codes above 36 give null; the test for 1 also keeps the index from falling to -1.
    return code >= 1 && code <= std::size(kStatusFlags) ? kStatusFlags[code - 1] : nullptr;
}
