// Criterion checks and index words as text.
#include "app/records/find_criteria.h"

#include <cstring>

#include "app/slots/find_buffers.h"
#include "app/support/shell_strings.h"
#include "engine/field_defs.h"
#include "engine/find.h"
#include "engine/indexes.h"

namespace {

// Passed through the parser as its cookie: type and format go in, and error brings out the exact
// code, which the parser's own result can't express.
struct Check {
    uint8_t type;
    const IntlFormatRec* format;
    int16_t error = 0;
};

// The term's characters as a length-prefixed string.
void TermText(const uint8_t* criterion, int16_t first, int16_t last, uint8_t* out) {
    // Both ends are inclusive: 3 to 5 gives 3 characters. A last before first gives an empty
    // string.
    const int n = last >= first ? last - first + 1 : 0;
    out[0] = uint8_t(n);
    if (n) std::memcpy(out + 1, criterion + first, size_t(n));
}

// "//" (today) must end the term or be followed by a blank.
bool IsTodayTerm(const uint8_t* term) {
    return term[0] >= 2 && term[1] == '/' && term[2] == '/';
}

int16_t TermError(const Check& c, const uint8_t* criterion, int16_t first, int16_t last) {
    // An empty term is sound for every type.
    if (last < first) return 0;
    uint8_t term[256];
    TermText(criterion, first, last, term);
    switch (c.type) {
        case kFieldNumber: {
            NRec n{};
            Intl_NumStrToNRec(term, &n, c.format);
            // An empty number and one in parentheses are accepted along with plain valid ones;
            // other states are errors.
            return n.state == kNumValid || n.state == kNumParenthesized || n.state == kNumEmpty
                       ? 0
                       : kBadNumberCriterion;
        }
        case kFieldDate: {
            // "//" alone and "// " with more after it pass, while "//5" is a bad criterion and
            // never reaches the date parser.
            if (IsTodayTerm(term)) return term[0] == 2 || term[3] == ' ' ? 0 : kBadCriterion;
            DRec d{};
            Intl_DateStrToDRec(term, &d, c.format, 0);
            return d.state == kDateInvalid ? kBadDateCriterion : 0;
        }
        case kFieldTime: {
            TRec t{};
            Intl_TimeStrToTRec(term, &t, c.format);
            return t.state == kTimeInvalid ? kBadTimeCriterion : 0;
        }
        default:
            CanonicalizeName(term);
            return 0;
    }
}

uint8_t WINAPI CheckTerm(const uint8_t* criterion, int16_t first, int16_t last, uint8_t term,
                         void* cookie) {
    // A sound term answers "found", so that the parser's rules for
    // comparisons and ranges take it as sound too.
    auto* c = static_cast<Check*>(cookie);
    // These two kinds carry no value to check, so the range isn't read.
    if (term == kTermDuplicates || term == kTermInvalid) return kFindFound;
    c->error = TermError(*c, criterion, first, last);
    return c->error ? kFindInvalid : kFindFound;
}

// Only notes the operator and gives no verdict on any term.
uint8_t WINAPI NoteDuplicates(const uint8_t*, int16_t, int16_t, uint8_t term, void* cookie) {
    if (term == kTermDuplicates) *static_cast<bool*>(cookie) = true;
    return kFindNoResultYet;
}

}  // namespace

int16_t ValidateFindCriterion(uint8_t type, const IntlFormatRec& format, const uint8_t* text) {
    Check c{type, &format};
    const uint8_t result = LocalParseFindRequest(text, type == kFieldText, &c, CheckTerm);
    // The term's own error is more exact and goes first; kBadCriterion remains for faults in the
    // request's structure that no term reported.
    if (c.error) return c.error;
    return result == kFindInvalid ? kBadCriterion : 0;
}

bool RequestHasDuplicatesOp(bool blankEndsTerm, const uint8_t* text) {
    // The callback sets this through the cookie; the parser's own result is ignored.
    bool found = false;
    LocalParseFindRequest(text, blankEndsTerm, &found, NoteDuplicates);
    return found;
}

void SlotTextIndexToStr(slots::Slot slot, const uint8_t* fieldKey, uint8_t* word) {
    const slots::FileSlot s = SlotEntry(slot);
    // Other kinds of slot leave word as the caller passed it, with no error reported.
    if (s.kind != slots::SlotKind::kLocal && s.kind != slots::SlotKind::kOpener) return;
    LocalTextIndexToStr(s.handle, fieldKey, word, FindContext(ScanContext::kOwn));
}
