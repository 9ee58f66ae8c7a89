// The calculation dialog's formula box on the dialog manager.
#include "app/calc/formula_box.h"

#include <algorithm>
#include <string>

#include "app/support/memory_calls.h"
#include "win/windows.h"

namespace {

// The item's text as the formula reads it (CR-only line breaks).
std::string FormulaText(int16_t item) {
    Handle h = GetItemTextHandle(item);
    if (!h) return {};
    std::string text(reinterpret_cast<const char*>(*h), GetHandleSize(h));
    DisposeHandle(h);
    return text;
}

// The text offset of a box offset: each CR LF before it counts one.
int32_t TextOffset(const std::string& box, int32_t offset) {
    int32_t pairs = 0;
    // With the box text "a", CR, LF, "b", offset 3 has one pair before it and gives 2, the place
    // of "b" in the text. Offset 2, between CR and LF, counts no pair and also gives 2.
    for (int32_t at = 1; at < offset && size_t(at) < box.size(); ++at)
        if (box[size_t(at)] == '\n' && box[size_t(at - 1)] == '\r') ++pairs;
    return std::max(0, offset - pairs);
}

int16_t Clamped(int32_t offset) {
    return int16_t(std::clamp(offset, int32_t(0), int32_t(32767)));
}

}  // namespace

// The reverse of TextOffset: each CR before the offset takes one more place in the box. For "a",
// CR, "b", offset 2 becomes 3. An offset past the end counts the CRs of the whole text.
int32_t FormulaBoxOffset(const uint8_t* text, int32_t length, int32_t offset) {
    const int32_t stop = std::min(offset, length);
    return offset + int32_t(std::count(text, text + std::max(stop, int32_t(0)), '\r'));
}

void SelectFormulaRange(DialogPtr dialog, int16_t item, int32_t start, int32_t end) {
    // The text is read afresh, so after an insertion the offsets are measured against the new
    // formula.
    const std::string text = FormulaText(item);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = int32_t(text.size());
    SelectEditText(dialog, item, Clamped(FormulaBoxOffset(bytes, length, start)),
                   Clamped(FormulaBoxOffset(bytes, length, end)));
}

bool InsertIntoFormula(DialogPtr dialog, int16_t item, const uint8_t* text) {
    if (!dialog) return false;
    if (GetFocus() != GetItemWindow(item)) SelectDialogItem(item);
    if (!GetItemWindow(item)) return false;
    const std::string boxText = GetItemString(item);
    int16_t boxStart = 0, boxEnd = 0;
    GetEditSelection(item, &boxStart, &boxEnd);
    std::string formula = FormulaText(item);
    const auto start = std::min<size_t>(size_t(TextOffset(boxText, boxStart)), formula.size());
    // Holding end between start and the size keeps end - start from wrapping below zero.
    const auto end = std::clamp<size_t>(size_t(TextOffset(boxText, boxEnd)), start, formula.size());
    const std::string inserted(reinterpret_cast<const char*>(text + 1), text[0]);
    // Checked before anything is changed, so a refusal leaves the formula as it was. The longest
    // result accepted is one byte under the limit.
    if (formula.size() - (end - start) + inserted.size() >= size_t(kFormulaTextLimit)) return false;
    formula.replace(start, end - start, inserted);
    Handle h = NewHandle(uint32_t(formula.size()));
    if (!h) return false;
    std::copy(formula.begin(), formula.end(), reinterpret_cast<char*>(*h));
    SetItemTextHandle(item, h);
    DisposeHandle(h);
    const size_t open = inserted.rfind('(');
    if (open != std::string::npos) {
        const size_t from = start + open + 1;
        // "Abs(x)" inserted at 10 selects 14 to 15, the "x". For text ending in "(", the last byte
        // is the parenthesis itself, and max keeps the end from falling before the start.
        SelectFormulaRange(dialog, item, int32_t(from),
                           int32_t(std::max(from, start + inserted.size() - 1)));
    } else {
        SelectFormulaRange(dialog, item, int32_t(start + inserted.size()),
                           int32_t(start + inserted.size()));
    }
    return true;
}
