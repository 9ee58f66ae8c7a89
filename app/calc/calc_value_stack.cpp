// The calculation value stack: items, states and the text-number
// conversions of one evaluation.
#include "app/calc/calc_value_stack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "app/calc/value_conversions.h"
#include "app/files/documents.h"
#include "app/records/value_accessors.h"
#include "app/support/memory_calls.h"
#include "app/support/numerics_calls.h"

namespace {

// Text converts to a number from at most this many characters.
constexpr uint32_t kNumberTextMax = 255;
// The 15-digit form's last digit below 1E-25 counts as nothing.
constexpr int kNegligibleExponent = -25;
// Below the first a value is negligible and from the second it is not,
// whatever its rounding to 15 digits.
constexpr double kSurelyNegligible = 1e-12, kSurelyKept = 1e-10;

// Fresh items are empty: state 0, no type, no text, the value 0.
void ClearItem(CalcStackItem* item) {
    *item = CalcStackItem{};
}

}  // namespace

// Makes a new array, or with create false grows the present one by count: 20 items and a count of
// 10 give 30, the first 20 copied. Each failing return comes before the stack is touched, so the
// old items stay usable. Growing moves the items, so a reference taken earlier, such as
// PushCalcItem's, must not be used afterwards.
bool InitCalcStack(DocumentRecord* document, CalcValueStack* stack, size_t count, bool create) {
    const size_t capacity = create ? count : stack->capacity + count;
    if (capacity > kCalcStackLimit || capacity == 0) return false;
    auto* items = new (std::nothrow) CalcStackItem[capacity];
    if (!items) return false;
    if (create) {
        delete[] stack->items;
        *stack = CalcValueStack{};
        stack->document = document;
    } else if (stack->items) {
        std::copy(stack->items, stack->items + stack->capacity, items);
        delete[] stack->items;
    }
    stack->items = items;
    stack->capacity = capacity;
    return true;
}

void FreeCalcStack(CalcValueStack* stack) {
    if (stack->items) {
        // The walk ends at slot 1 because PushCalcItem raises top before using it and so leaves
        // slot 0 unused. The limit keeps the index inside the array if top has reached capacity.
        for (size_t i = std::min(stack->top, stack->capacity - 1); i > 0; --i)
            FreeItemText(stack, i);
    }
    delete[] stack->items;
    stack->items = nullptr;
    stack->capacity = 0;
    stack->top = 0;
}

// The caller must have made room: top + 1 has to be below capacity. The slot is cleared, not
// freed, because it may still show the handle of an item that CopyCalcItem moved down, and that
// text now belongs to the lower slot.
CalcStackItem& PushCalcItem(CalcValueStack* stack) {
    CalcStackItem& item = stack->items[++stack->top];
    ClearItem(&item);
    return item;
}

// Labels the text that PutItemText stored. Once allocationFailed is set for the stack, the item
// keeps its old type and state, but holdsText is set so that FreeItemText still handles it.
void SetStackItemText(CalcValueStack* stack, size_t index, uint8_t state) {
    CalcStackItem& item = stack->items[index];
    item.holdsText = 1;
    if (stack->allocationFailed) return;
    item.document = stack->document;
    item.codeSet = stack->codeSet;
    item.valueType = kCalcText;
    item.state = state;
}

// Leaves a number 0 without a type. The state is not changed, so callers that turn the item into
// something else set it themselves; an item without text keeps its number and type.
void FreeItemText(CalcValueStack* stack, size_t index) {
    CalcStackItem& item = stack->items[index];
    if (!item.holdsText) return;
    if (item.payload.text) DisposeHandle(item.payload.text);
    item.payload.number = 0;
    item.holdsText = 0;
    item.valueType = kCalcNoType;
}

// The pointer leads into the item's handle and is good only until that text is replaced or freed.
const uint8_t* ItemTextBytes(const CalcStackItem& item) {
    return item.holdsText && item.payload.text
               ? reinterpret_cast<const uint8_t*>(*item.payload.text)
               : nullptr;
}

uint32_t ItemTextLength(const CalcStackItem& item) {
    return item.holdsText && item.payload.text ? GetHandleSize(item.payload.text) : 0;
}

// The old text is disposed of before the copy, so bytes must not point into this item's own text.
bool PutItemText(CalcValueStack* stack, size_t index, const uint8_t* bytes, uint32_t length) {
    CalcStackItem& item = stack->items[index];
    if (item.holdsText && item.payload.text) DisposeHandle(item.payload.text);
    // A text over kCalcMaxText is not cut: the item gets an empty handle and the call fails just
    // as when memory runs out.
    const bool fits = length <= kCalcMaxText;
    Handle h = NewHandle(fits ? length : 0);
    if (h && fits && length) std::memcpy(*h, bytes, length);
    item.payload.text = h;
    item.holdsText = 1;
    if (h && fits) return true;
    stack->allocationFailed = 1;
    return false;
}

void ItemToNumber(CalcValueStack* stack, size_t index) {
    CalcStackItem& item = stack->items[index];
    if (!item.holdsText) return;
    // FreeItemText resets the type and disposes of the bytes, so both are saved first. The length
    // must fit the prefix byte: of 300 characters the first 255 are read.
    const uint8_t type = item.valueType;
    uint8_t text[256];
    text[0] = uint8_t(std::min(ItemTextLength(item), kNumberTextMax));
    if (text[0]) std::memcpy(text + 1, ItemTextBytes(item), text[0]);
    FreeItemText(stack, index);
    double value = 0;
    const bool number =
        type != kCalcContainer && TextToNumber(text, &value, FormatRecordOf(item.document));
    // A container, or a text that does not read as a number, becomes 0 in the empty state.
    item.payload.number = number ? value : 0.0;
    item.state = number ? kCalcValue : kCalcEmpty;
    item.valueType = kCalcNumber;
}

void ItemToText(CalcValueStack* stack, size_t index) {
    CalcStackItem& item = stack->items[index];
    if (item.holdsText) {
        // Existing text stays as it is; a container turns into an empty text without a type.
        if (item.valueType != kCalcContainer) return;
        PutItemText(stack, index, nullptr, 0);
        item.valueType = kCalcNoType;
        item.state = kCalcEmpty;
        return;
    }
    uint8_t text[256] = {0};
    // An empty or invalid item gives an empty text, not "0".
    if (item.state != kCalcEmpty && item.state != kCalcInvalid)
        NumberToText(FormatRecordOf(item.document), item.payload.number, text);
    PutItemText(stack, index, text + 1, text[0]);
    SetStackItemText(stack, index, text[0] ? kCalcValue : kCalcEmpty);
}

// A value outranks empty, and empty outranks invalid: empty with invalid gives empty. Two
// constants stay constant unless evaluateAlways is set.
uint8_t CombinedState(const CalcValueStack& stack, uint8_t left, uint8_t right) {
    const auto either = [&](uint8_t s) { return left == s || right == s; };
    if (stack.evaluateAlways || either(kCalcValue)) return kCalcValue;
    if (either(kCalcEmpty)) return kCalcEmpty;
    if (either(kCalcInvalid)) return kCalcInvalid;
    return left;
}

// Call this before the top item is removed, as DropTop does; it needs two items on the stack.
void CombineItemStates(CalcValueStack* stack) {
    uint8_t& left = stack->items[stack->top - 1].state;
    left = CombinedState(*stack, left, stack->items[stack->top].state);
}

// Copies the handle, not the text, so afterwards just one of the two slots may be freed. A text
// already in the target must be freed beforehand, since it is overwritten.
void CopyCalcItem(CalcValueStack* stack, size_t from, size_t to) {
    if (from != to) stack->items[to] = stack->items[from];
}

bool IsNegligible(double x) {
    // Only magnitudes near 1E-11 need their 15-digit form to decide.
    const double magnitude = std::fabs(x);
    if (!(magnitude < kSurelyKept)) return false;  // NaN included
    if (magnitude < kSurelyNegligible) return true;
    const Decimal15 d = ToDecimal15(x);
    // With all 15 digits written out, 2E-11 is 200000000000000E-25 and is kept, while 9E-12 is
    // 900000000000000E-26 and counts as nothing.
    return (d.digits[0] == 1 && d.digits[1] == '0') || d.exponent < kNegligibleExponent;
}

// Text items are passed over because their payload is a handle; convert with ItemToNumber first,
// as TestIsTrue does.
void ZeroIfNegligible(CalcValueStack* stack, size_t index) {
    CalcStackItem& item = stack->items[index];
    if (!item.holdsText && IsNegligible(item.payload.number)) item.payload.number = 0;
}

// Types other than text, number, date and time give an empty string.
void ValueToText(uint8_t valueType, const IntlFormatRec& format, double value, uint8_t* out) {
    out[0] = 0;
    if (valueType == kCalcText || valueType == kCalcNumber)
        NumberToText(format, value, out);
    else if (valueType == kCalcDate || valueType == kCalcTime)
        Intl_IntToStr(valueType, DoubleToLong(value), &format, out);
}

// A format length of 0 means the document has no record of its own, so the system's is used, as it
// is for a null document.
const IntlFormatRec& FormatRecordOf(const DocumentRecord* document) {
    return document && document->format.length != 0 ? document->format : SystemFormat();
}
