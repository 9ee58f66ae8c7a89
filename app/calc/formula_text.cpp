// The marked form of formula text: tokens rewritten as markers while a
// formula compiles, and markers shown again with the names and separators
// of the time the text is rendered.
#include <cstring>

#include "app/calc/formula_code.h"
#include "app/calc/formula_tokens.h"
#include "app/records/field_names.h"
#include "app/records/field_refs.h"
#include "app/support/memory_calls.h"
#include "app/support/shell_strings.h"
#include "calc/formula_internal.h"

namespace {

constexpr uint8_t kMarkerSeparatorOrWord = 0, kMarkerDecimal = 1, kMarkerField = 2;
constexpr int16_t kMissingList = 4, kFieldMissing = 16;

// The marker of a token (a length-prefixed string).
void MarkerOf(FormulaScanState* scan, uint8_t* token, uint8_t kind, int16_t operatorList,
              uint8_t* marker) {
    marker[0] = 0;
    const auto put = [&](uint8_t b) { marker[++marker[0]] = b; };
    switch (kind) {
        case kTokenNumber: {
            const uint8_t decimal = SeparatorsOf(scan->document).decimal;
            for (uint8_t i = 1, marked = 0; i <= token[0]; ++i) {
                if (token[i] == decimal && !marked) {
                    put(0);
                    put(kMarkerDecimal);
                    marked = 1;
                } else {
                    put(token[i]);
                }
            }
            return;
        }
        case kTokenOperator:
            put(0);
            put(kMarkerSeparatorOrWord);
            put(OperatorWordIndex(token, operatorList));  // 0: the list separator
            return;
        case kTokenName:  // the field instruction without its opcode
            put(0);
            put(kMarkerField);
            for (uint8_t i = 2; i <= token[0]; ++i) put(token[i]);
            return;
        default:  // function (opcode) or status flag (code)
            put(0);
            put(kind);
            put(token[1]);
            return;
    }
}

// A stored operand as a qualified reference {L + 1, L, bytes}; false when
// it cannot be one (too long, or a related form whose relationship part
// runs past it).
bool QualifiedFromOperand(const uint8_t* operand, uint8_t* reference) {
    const uint8_t n = operand[0];
    if (n > kFieldRefRoom - 2) return false;
    reference[0] = uint8_t(n + 1);
    std::memcpy(reference + 1, operand, 1u + n);
    return !(reference[0] > 2 && reference[2] == 0 && reference[3] + 3 > reference[0]);
}

// The display text of the marker at bytes[at]; its length in *size (the
// rest of the text when it is cut short: nothing is shown for it).
void DisplayOfMarker(DocumentRecord* d, const uint8_t* bytes, int32_t at, int32_t length,
                     int32_t* size, uint8_t* text) {
    text[0] = 0;
    const int32_t left = length - at;
    if (left < 2) {
        *size = left;
        return;
    }
    const uint8_t kind = bytes[at + 1];
    *size = kind == kMarkerDecimal ? 2 : kind == kMarkerField && left >= 3 ? 3 + bytes[at + 2] : 3;
    if (kind != kMarkerDecimal && kind != kMarkerSeparatorOrWord && kind != kMarkerField &&
        kind != kTokenFunctionCall && kind != kTokenFunctionAlone && kind != kTokenStatusFlag)
        *size = 2;  // an unknown kind: removed
    if (*size > left) {
        *size = left;
        return;
    }
    const uint8_t operand = *size > 2 ? bytes[at + 2] : 0;
    switch (kind) {
        case kMarkerDecimal:
            text[0] = 1;
            text[1] = SeparatorsOf(d).decimal;
            return;
        case kMarkerSeparatorOrWord:
            if (operand == 0) {
                text[0] = 1;
                text[1] = SeparatorsOf(d).list;
            } else {
                LocalOperatorWord(operand, text);
            }
            return;
        case kMarkerField: {
            uint8_t reference[kFieldRefRoom] = {};
            if (QualifiedFromOperand(bytes + at + 2, reference))
                ObjectDisplayName(d, reference, text);
            else
                GetIndexedString(text, kMissingList, kFieldMissing);
            return;
        }
        case kTokenFunctionCall:
        case kTokenFunctionAlone:
            FunctionNameForCode(uint8_t(operand - kOpFirstFunction), text);
            return;
        case kTokenStatusFlag:
            StatusNameForCode(operand, text);
            return;
        default:
            return;
    }
}

}  // namespace

bool ReplaceTextRange(Handle text, const uint8_t* replacement, int32_t start, int32_t* end,
                      int32_t* length) {
    const int32_t removed = *end - start + 1, added = replacement[0];
    const int32_t tail = *length - (*end + 1);
    if (added > removed) {
        SetHandleSize(text, uint32_t(*length + added - removed));
        if (MemError() != 0) return false;
    }
    uint8_t* bytes = TextBytes(text);
    std::memmove(bytes + start + added, bytes + *end + 1, size_t(tail));
    std::memcpy(bytes + start, replacement + 1, size_t(added));
    if (added < removed) SetHandleSize(text, uint32_t(*length + added - removed));
    *length += added - removed;
    *end = start + added - 1;
    return true;
}

void MarkTokenInText(FormulaScanState* scan, uint8_t* token, uint8_t kind, int32_t tokenStart,
                     int16_t operatorList) {
    uint8_t marker[256];
    MarkerOf(scan, token, kind, operatorList, marker);
    int32_t length = int32_t(GetHandleSize(scan->text));
    const int32_t before = length;
    // A function's "(" stays typed after its marker.
    const int32_t keep = kind == kTokenFunctionCall ? 1 : 0;
    int32_t end = scan->position - keep;
    if (!ReplaceTextRange(scan->text, marker, tokenStart, &end, &length)) return;
    scan->position = end + keep;
    scan->positionOffset += before - length;
}

int32_t RenderFormulaText(DocumentRecord* d, Handle text, int32_t limit) {
    int32_t length = int32_t(GetHandleSize(text));
    for (int32_t at = 0; at < length && at < limit;) {
        if (TextBytes(text)[at] != 0) {
            ++at;
            continue;
        }
        uint8_t display[256];
        int32_t size = 0;
        DisplayOfMarker(d, TextBytes(text), at, length, &size, display);
        int32_t end = at + size - 1;
        if (!ReplaceTextRange(text, display, at, &end, &length)) break;
        at = end + 1;
    }
    return length;
}
