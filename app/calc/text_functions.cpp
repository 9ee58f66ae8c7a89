// The text functions: cutting, searching, substituting, case, words, exact
// comparison and the conversions between text and number. Positions count
// characters (bytes) from 1; a text result stays in the first argument's
// slot and handle.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/calc/calc_value_stack.h"
#include "app/support/memory_calls.h"
#include "app/support/numerics_calls.h"
#include "app/support/shell_strings.h"
#include "calc/evaluator_internal.h"
#include "toolbox/intl_text.h"

namespace {

constexpr uint8_t kOpExact = 43, kOpLeft = 55, kOpLeftWords = 56, kOpLength = 57, kOpLower = 60,
                  kOpMiddle = 62, kOpMiddleWords = 63, kOpNumToText = 70, kOpPatternCount = 71,
                  kOpPosition = 74, kOpProper = 75, kOpReplace = 79, kOpRight = 80,
                  kOpRightWords = 81, kOpSubstitute = 90, kOpTextToNum = 94, kOpTrim = 99,
                  kOpUpper = 101, kOpWordCount = 104;

// WordCount counts at most this many words.
constexpr int32_t kWordCountLimit = 64000;
constexpr uint8_t kBlank = 0x20;

int32_t LengthOf(const CalcStackItem& item) {
    return int32_t(ItemTextLength(item));
}

// Keeps n characters from offset from (both within the text).
void KeepRun(CalcStackItem& item, int32_t from, int32_t n) {
    uint8_t* text = MutableItemText(item);
    if (!text) return;
    if (from > 0 && n > 0) std::memmove(text, text + from, size_t(n));
    SetHandleSize(item.payload.text, uint32_t(n));
}

// The item's text in the case of the opcode: lower for Lower, upper for
// Upper (and the searches), title case otherwise.
void ChangeItemCase(CalcValueStack* s, size_t index, uint8_t opcode) {
    ItemToText(s, index);
    CalcStackItem& item = s->items[index];
    const int16_t mode = opcode == kOpLower   ? kCaseLower
                         : opcode == kOpUpper ? kCaseUpper
                                              : kCaseTitle;
    if (uint8_t* text = MutableItemText(item))
        OIUChangeCase(text, LengthOf(item), 0, item.codeSet, mode);
}

void ChangeCase(EvaluatorContext& c) {
    ChangeItemCase(&c.stack, c.stack.top, c.opcode);
}

// ---- Cutting ------------------------------------------------------------------------------

void Left(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    ItemToText(&s, s.top - 1);
    const int32_t n = std::max(0, WholeArgument(c, s.top));
    CalcStackItem& text = Top(c, 1);
    if (LengthOf(text) > n) KeepRun(text, 0, n);
    DropTop(c, true);
}

void Right(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    ItemToText(&s, s.top - 1);
    CalcStackItem& text = Top(c, 1);
    const int32_t length = LengthOf(text);
    const int32_t n = std::min(std::max(0, WholeArgument(c, s.top)), length);
    KeepRun(text, length - n, n);
    DropTop(c, true);
}

void Middle(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    ItemToText(&s, s.top - 2);
    CalcStackItem& text = Top(c, 2);
    const int64_t length = LengthOf(text);
    const int64_t from = std::max<int64_t>(0, int64_t(WholeArgument(c, s.top - 1)) - 1);
    int64_t n = std::max(0, WholeArgument(c, s.top));
    if (n > 0) n = std::min(n, std::max<int64_t>(0, length - from));
    KeepRun(text, int32_t(std::min(from, length)), int32_t(n));
    DropTop(c, true);
    DropTop(c, true);
}

void Replace(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    const size_t at = s.top - 3;
    ItemToText(&s, at);
    ItemToText(&s, s.top);
    CalcStackItem &text = s.items[at], &replacement = Top(c);
    int32_t length = LengthOf(text);
    const int32_t from = int32_t(
        std::min<int64_t>(std::max<int64_t>(0, int64_t(WholeArgument(c, at + 1)) - 1), length));
    const int32_t n = std::max(0, std::min(length - from, WholeArgument(c, at + 2)));
    const int32_t added = LengthOf(replacement);
    if (int64_t(length) - n + added > kCalcMaxText) {
        PutItemText(&s, at, nullptr, kCalcMaxText + 1);
    } else if (text.payload.text &&
               ReplaceBytesInHandle(text.payload.text, &length, ItemTextBytes(replacement), n,
                                    added, from) < 0) {
        s.allocationFailed = 1;
    }
    for (int i = 0; i < 3; ++i) DropTop(c, true);
}

void Trim(EvaluatorContext& c) {
    ItemToText(&c.stack, c.stack.top);
    CalcStackItem& item = Top(c);
    const uint8_t* text = ItemTextBytes(item);
    int32_t first = 0, last = LengthOf(item);
    while (first < last && text[first] == kBlank) ++first;
    while (last > first && text[last - 1] == kBlank) --last;
    KeepRun(item, first, last - first);
}

// ---- Searching ----------------------------------------------------------------------------

// The 1-based position of the occ-th occurrence (a negative occ: counted
// back among those that begin at or before from), or 0.
int32_t FindOccurrence(Handle text, int32_t length, const uint8_t* pattern, int32_t n, int32_t from,
                       int32_t occ) {
    if (occ > 0) {
        for (int32_t at = from, k = 0;;) {
            const int32_t o = FindBytesInHandle(text, at, length, pattern, n);
            if (o < 0) return 0;
            if (++k == occ) return o + 1;
            at = o + n;
        }
    }
    // Backward: every occurrence beginning at or before from, then the
    // |occ|-th of them from the last.
    const int32_t limit = std::min(from + n, length);
    std::vector<int32_t> found;
    for (int32_t at = 0, o = 0; (o = FindBytesInHandle(text, at, limit, pattern, n)) >= 0;
         at = o + n)
        found.push_back(o + 1);
    const int64_t back = -int64_t(occ);
    return back <= int64_t(found.size()) ? found[found.size() - size_t(back)] : 0;
}

void Position(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    const size_t at = s.top - 3;
    ChangeItemCase(&s, at, kOpUpper);
    ChangeItemCase(&s, at + 1, kOpUpper);
    const int32_t start = WholeArgument(c, at + 2), occ = WholeArgument(c, at + 3);
    const CalcStackItem &text = s.items[at], &pattern = s.items[at + 1];
    const int32_t length = LengthOf(text), n = LengthOf(pattern);
    const int32_t from =
        int32_t(std::min<int64_t>(std::max<int64_t>(0, int64_t(start) - 1), length));
    int32_t result = 0;
    if (length > 0 && n > 0 && occ != 0 && !(occ > 0 && int64_t(from) + n > length))
        result = FindOccurrence(text.payload.text, length, ItemTextBytes(pattern), n, from, occ);
    for (int i = 0; i < 3; ++i) DropTop(c, true);
    FreeItemText(&s, at);
    s.items[at].payload.number = result;
    s.items[at].valueType = kCalcNumber;
}

void PatternCount(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    ChangeItemCase(&s, s.top - 1, kOpUpper);
    ChangeItemCase(&s, s.top, kOpUpper);
    const CalcStackItem &text = Top(c, 1), &pattern = Top(c);
    const int32_t count =
        CountBytes(ItemTextBytes(text), LengthOf(text), ItemTextBytes(pattern), LengthOf(pattern));
    DropTop(c, true);
    FreeItemText(&s, s.top);
    Top(c).payload.number = count;
    Top(c).state = kCalcValue;
    Top(c).valueType = kCalcNumber;
}

void Substitute(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    const size_t at = s.top - 2;
    for (size_t i = at; i <= s.top; ++i) ItemToText(&s, i);
    CalcStackItem &text = s.items[at], &pattern = s.items[at + 1], &replacement = s.items[at + 2];
    int32_t length = LengthOf(text);
    const int32_t n = LengthOf(pattern), added = LengthOf(replacement);
    if (length > 0 && n > 0) {
        const int64_t count = CountBytes(ItemTextBytes(text), length, ItemTextBytes(pattern), n);
        if (length + count * (added - n) > kCalcMaxText)
            PutItemText(&s, at, nullptr, kCalcMaxText + 1);
        else if (!ReplaceAllInHandle(text.payload.text, &length, ItemTextBytes(pattern), n,
                                     ItemTextBytes(replacement), added))
            s.allocationFailed = 1;
    }
    DropTop(c, true);
    DropTop(c, true);
}

// ---- Length, comparison, conversions ------------------------------------------------------

void Length(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    ItemToText(&s, s.top);
    const int32_t n = LengthOf(Top(c));
    FreeItemText(&s, s.top);
    Top(c).payload.number = n;
    Top(c).valueType = kCalcNumber;
    if (s.evaluateAlways) Top(c).state = kCalcValue;
}

// Case matters; texts of two code sets are equal only without a byte of
// 0x80 or above, which the two sets read differently.
void Exact(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    CalcStackItem &l = Top(c, 1), &r = Top(c);
    bool equal = false;
    if (l.valueType == kCalcContainer && r.valueType == kCalcContainer) {
        equal = l.holdsText && r.holdsText && CompareStoredObjects(l, r) == 0;
    } else {
        ItemToText(&s, s.top - 1);
        ItemToText(&s, s.top);
        const int32_t n = LengthOf(l);
        equal = n == LengthOf(r) && EqualBytes(ItemTextBytes(l), ItemTextBytes(r), n) &&
                (l.codeSet == r.codeSet || !HasHighBitByte(l.payload.text, n));
    }
    FreeItemText(&s, s.top - 1);
    DropTop(c, true);
    Top(c).payload.number = equal ? 1.0 : 0.0;
    Top(c).valueType = kCalcNumber;
}

void NumToText(EvaluatorContext& c) {
    ItemToText(&c.stack, c.stack.top);
}

void TextToNum(EvaluatorContext& c) {
    ItemToNumber(&c.stack, c.stack.top);
}

// ---- Words --------------------------------------------------------------------------------

struct WordSelection {
    int32_t count;      // in: words wanted; out: words stepped over
    int32_t firstWord;  // 1-based
    bool backward;      // RightWords
    bool cut;           // the text keeps only the words selected
};

// The word found at offset searching forward (flags 3) or backward (1).
void FindWordAt(const uint8_t* text, int32_t length, int32_t offset, int16_t codeSet, bool forward,
                int32_t* start, int32_t* end) {
    const int16_t flags = forward ? kFindWordSkipBlanks | kFindWordForward : kFindWordSkipBlanks;
    OIUFindWordEx(text, length, offset, codeSet, flags, start, end);
}

void SelectWords(CalcValueStack* s, size_t index, WordSelection* w) {
    CalcStackItem& item = s->items[index];
    const uint8_t* text = ItemTextBytes(item);
    const int32_t length = LengthOf(item);
    const int16_t codeSet = item.codeSet;
    if (w->count < 1 || length == 0) {
        if (w->cut) KeepRun(item, 0, 0);
        w->count = 0;
        return;
    }
    int32_t a = 0, b = 0, start = 0, end = 0;
    FindWordAt(text, length, 0, codeSet, true, &a, &end);
    FindWordAt(text, length, length, codeSet, false, &start, &b);
    const int32_t firstStart = a, lastEnd = b;
    if (w->firstWord > 1) {
        int32_t at = a;
        for (int32_t k = 1; k < w->firstWord && at < length; ++k) {
            FindWordAt(text, length, at, codeSet, true, &start, &end);
            at = std::max(end, at + 1);
        }
        FindWordAt(text, length, std::min(at, length), codeSet, true, &a, &end);
    }
    int32_t steps = 0;
    if (!w->backward) {
        int32_t at = a;
        while (steps < w->count && at < lastEnd) {
            FindWordAt(text, length, at, codeSet, true, &start, &end);
            if (end <= at || end > lastEnd) break;
            at = end;
            ++steps;
        }
        b = at;
    } else {
        int32_t at = b;
        while (steps < w->count && at > firstStart) {
            FindWordAt(text, length, at, codeSet, false, &start, &end);
            if (start >= at || start < firstStart) break;
            at = start;
            ++steps;
        }
        a = at;
    }
    w->count = steps;
    if (!w->cut) return;
    if (a < b) {
        KeepRun(item, a, std::max(1, std::min(length, b - a)));
    } else {
        KeepRun(item, 0, 0);
        w->count = 0;
    }
}

// LeftWords, RightWords and MiddleWords: the state follows the result.
void PickWords(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    const bool middle = c.opcode == kOpMiddleWords;
    const size_t at = s.top - (middle ? 2 : 1);
    ItemToText(&s, at);
    WordSelection w{WholeArgument(c, s.top), middle ? std::max(1, WholeArgument(c, at + 1)) : 1,
                    c.opcode == kOpRightWords, true};
    SelectWords(&s, at, &w);
    while (s.top > at) DropTop(c, true);
    Top(c).state = LengthOf(Top(c)) > 0 ? kCalcValue : kCalcEmpty;
}

void WordCount(EvaluatorContext& c) {
    CalcValueStack& s = c.stack;
    ItemToText(&s, s.top);
    WordSelection w{kWordCountLimit, 1, false, false};
    SelectWords(&s, s.top, &w);
    FreeItemText(&s, s.top);
    Top(c).payload.number = w.count;
    Top(c).valueType = kCalcNumber;
    if (s.evaluateAlways || w.count > 0) Top(c).state = kCalcValue;
}

constexpr OpcodeRow kRows[] = {
    {kOpExact, Exact},
    {kOpLeft, Left},
    {kOpLeftWords, PickWords},
    {kOpLength, Length},
    {kOpLower, ChangeCase},
    {kOpMiddle, Middle},
    {kOpMiddleWords, PickWords},
    {kOpNumToText, NumToText},
    {kOpPatternCount, PatternCount},
    {kOpPosition, Position},
    {kOpProper, ChangeCase},
    {kOpReplace, Replace},
    {kOpRight, Right},
    {kOpRightWords, PickWords},
    {kOpSubstitute, Substitute},
    {kOpTextToNum, TextToNum},
    {kOpTrim, Trim},
    {kOpUpper, ChangeCase},
    {kOpWordCount, WordCount},
};

}  // namespace

std::span<const OpcodeRow> TextRows() {
    return kRows;
}
