// The criterion tokenizer: cuts a find criterion into terms for a term
// call-back and combines their results by the state rule (parsing goes on
// while the state is 1 or 4; any other result of a term ends it).
#include "engine/find.h"

namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kQuote = '"';
constexpr uint8_t kCurlyDoubleOpen = 0xD2;
constexpr uint8_t kCurlyDoubleClose = 0xD3;
constexpr uint8_t kEllipsis = 0xC9;

bool IsQuote(uint8_t c) {
    return c == kQuote || c == kCurlyDoubleOpen || c == kCurlyDoubleClose;
}

bool IsSpace(uint8_t c) {
    return c == kBlank || c == kReturn;
}

class Parser {
  public:
    Parser(const uint8_t* text, bool blankEnds, void* cookie, FindTermProc proc)
        : text_(text), n_(text[0]), blankEnds_(blankEnds), cookie_(cookie), proc_(proc) {}

    uint8_t Run();

  private:
    uint8_t At(int i) const { return i <= n_ ? text_[i] : 0; }

    // The length of the range operator at i (the ellipsis, "..." or ".."), 0
    // when none starts there.
    int RangeOperator(int i) const {
        if (At(i) == kEllipsis) return 1;
        if (At(i) != '.' || At(i + 1) != '.') return 0;
        return At(i + 2) == '.' ? 3 : 2;
    }

    // The position of the character that ends the term starting at p, or
    // n + 1. Quotes toggle quoting and count as content.
    int TermEnd(int p) const {
        bool quoted = false;
        bool content = false;
        for (int q = p; q <= n_; ++q) {
            const uint8_t c = text_[q];
            if (IsQuote(c)) {
                quoted = !quoted;
                content = true;
            } else if (quoted) {
                content = true;
            } else if (IsSpace(c)) {
                if (blankEnds_ && content) return q;
            } else if (c == '!' || c == '<' || c == '=' || c == '>' || c == '?' ||
                       c == kTermLessEqual || c == kTermGreaterEqual || c == kEllipsis ||
                       (c == '.' && At(q + 1) == '.')) {
                return q;
            } else {
                content = true;
            }
        }
        return n_ + 1;
    }

    // Calls the term call-back for [first, last) and applies the state rule.
    uint8_t Call(int first, int end, uint8_t term) {
        if (end <= first) first = 1, end = 1;  // the empty span 1, 0
        const uint8_t r =
            proc_(text_, static_cast<int16_t>(first), static_cast<int16_t>(end - 1), term, cookie_);
        return r;
    }
    void Settle(uint8_t r) {
        if (r != kFindNoResultYet) state_ = r;
    }
    bool Going() const { return state_ == kFindFound || state_ == kFindNoResultYet; }

    void Comparison(int& i, uint8_t c);
    void Range(int& i);

    const uint8_t* text_;
    int n_;
    bool blankEnds_;
    void* cookie_;
    FindTermProc proc_;
    uint8_t state_ = kFindNoResultYet;
    bool rangeOpen_ = false;
    uint8_t lowResult_ = kFindNoResultYet;  // of the lower bound of the open range
    bool seen_ = false;                     // a character other than a blank was met
};

// "=", "<", ">", "<=", ">=" and their single-character forms at i - 1.
// "=", "<=" or ">=" (either form) followed by "=" starts a whole-value
// pattern: "<==x" is "==x".
void Parser::Comparison(int& i, uint8_t c) {
    if ((c == '<' || c == '>') && At(i) == '=') {
        c = c == '<' ? kTermLessEqual : kTermGreaterEqual;
        ++i;
    }
    if ((c == '=' || c == kTermLessEqual || c == kTermGreaterEqual) && At(i) == '=') {
        // The whole rest is one whole-value pattern, and parsing ends.
        uint8_t r = Call(i + 1, n_ + 1, kTermWhole);
        if (r == kFindNoResultYet) r = kFindFound;
        state_ = r;
        i = n_ + 1;
        return;
    }
    const int end = TermEnd(i);
    uint8_t r = Call(i, end, c);
    if (r == kFindNoResultYet) r = c == '=' ? kFindFound : kFindInvalid;
    Settle(r);
    i = end;
}

// A range operator at i: closes the open range, or makes one without a
// lower bound.
void Parser::Range(int& i) {
    if (!rangeOpen_) {
        lowResult_ = Call(1, 1, kTermRangeLow);
        Settle(lowResult_);
        if (!Going()) return;
    }
    i += RangeOperator(i);
    const int end = TermEnd(i);
    uint8_t r = Call(i, end, kTermRangeHigh);
    if (r == kFindNoResultYet && lowResult_ == kFindNoResultYet) r = kFindInvalid;
    Settle(r);
    rangeOpen_ = false;
    i = end;
}

uint8_t Parser::Run() {
    int i = 1;
    while (i <= n_ && Going()) {
        const uint8_t c = text_[i];
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        const bool seenBefore = seen_;
        seen_ = true;
        if (c == '!') {
            ++i;
            Settle(Call(1, 1, kTermDuplicates));
        } else if (IsQuote(c) || (c == '*' && IsQuote(At(i + 1)))) {
            const int end = TermEnd(i);
            Settle(Call(i, end, kTermPhrase));
            i = end;
        } else if (c == '<' || c == '>' || c == '=' || c == kTermLessEqual ||
                   c == kTermGreaterEqual) {
            ++i;
            Comparison(i, c);
        } else if (c == '?') {
            ++i;
            while (i <= n_ && IsSpace(At(i))) ++i;
            if (!seenBefore && i > n_)
                Settle(Call(1, 1, kTermInvalid));
            else
                state_ = kFindInvalid;
        } else if (RangeOperator(i)) {
            Range(i);
        } else {
            const int end = TermEnd(i);
            if (RangeOperator(end)) {
                lowResult_ = Call(i, end, kTermRangeLow);
                Settle(lowResult_);
                rangeOpen_ = true;
            } else {
                Settle(Call(i, end, kTermPlain));
            }
            i = end;
        }
    }
    return state_;
}

}  // namespace

QX_EXPORT uint8_t WINAPI LocalParseFindRequest(const uint8_t* criterion, uint8_t blankEndsTerm,
                                               void* cookie, FindTermProc proc) {
    return Parser(criterion, blankEndsTerm != 0, cookie, proc).Run();
}
