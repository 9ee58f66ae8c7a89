// The criterion tokenizer: the terms and spans it hands to the call-back,
// and the state rule that combines their results.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/find.h"
#include "intl_test_support.h"

namespace {

using intltest::P;

// Passed to the parser as the cookie, so a test can read back what the call-back saw. The default
// answer captures this, so a copied Recorder would still read and write the lowBound of the one it
// was copied from; the tests build each Recorder in place.
struct Recorder {
    std::vector<std::string> calls;  // "hh:span" per call
    bool lowBound = false;           // the last lower bound had a span
    // The call-back's answer to a term; by default as a value field answers:
    // a lower bound is stored (4), a range without bounds answers 4, and
    // everything else finds records.
    std::function<uint8_t(uint8_t term, const std::string& span)> answer =
        [this](uint8_t term, const std::string& span) -> uint8_t {
        if (term == kTermRangeLow) {
            lowBound = !span.empty();
            return kFindNoResultYet;
        }
        // "..." reaches this with both spans empty: the lower bound left lowBound false, so the
        // answer is pending and the parse ends with 5. For "10..." the lower bound had a span, so
        // an empty upper bound finds records.
        if (term == kTermRangeHigh && span.empty() && !lowBound) return kFindNoResultYet;
        return kFindFound;
    };
};

uint8_t WINAPI Record(const uint8_t* text, int16_t first, int16_t last, uint8_t term,
                      void* cookie) {
    auto* r = static_cast<Recorder*>(cookie);
    // Positions count from 1 and include both ends, and text[0] holds the length. An empty span
    // must come as 1..0, which makes the length below 0.
    EXPECT_TRUE((first == 1 && last == 0) || (first >= 1 && first <= last && last <= text[0]))
        << first << ".." << last;
    const std::string span(reinterpret_cast<const char*>(text) + first, last - first + 1);
    // "%02X:" needs four bytes with its terminator, since a uint8_t prints as two digits at most.
    char head[8];
    std::snprintf(head, sizeof head, "%02X:", term);
    r->calls.push_back(head + span);
    return r->answer(term, span);
}

// The calls are compared in order. blankEnds decides whether a blank cuts a term: "rose garden"
// gives two calls with it and a single one without it.
struct Case {
    std::string criterion;
    bool blankEnds;
    std::vector<std::string> calls;
    uint8_t result;
};

TEST(FindParse, CutsCriteriaIntoTerms) {
    const Case cases[] = {
        {"garden", true, {"20:garden"}, 1},
        {"=garden", true, {"3D:garden"}, 1},
        {"rose garden", true, {"20:rose", "20:garden"}, 1},
        {"rose garden", false, {"20:rose garden"}, 1},
        {"\"rose garden\"", true, {"22:\"rose garden\""}, 1},
        {"*\"rose garden\" x", true, {"22:*\"rose garden\"", "20:x"}, 1},
        {"\xD2rose garden\xD3", true, {"22:\xD2rose garden\xD3"}, 1},
        {"a\"b c\"d", true, {"20:a\"b c\"d"}, 1},
        {"b*d", true, {"20:b*d"}, 1},
        {"b@d", true, {"20:b@d"}, 1},
        {">100", false, {"3E:100"}, 1},
        {"<100", false, {"3C:100"}, 1},
        {">=100", false, {"B3:100"}, 1},
        {"<=100", false, {"B2:100"}, 1},
        {"\xB3"
         "100",
         false,
         {"B3:100"},
         1},
        {"10...20", false, {"D4:10", "D5:20"}, 1},
        {"10..20", false, {"D4:10", "D5:20"}, 1},
        {"10\xC9"
         "20",
         false,
         {"D4:10", "D5:20"},
         1},
        {"...20", false, {"D4:", "D5:20"}, 1},
        {"10...", false, {"D4:10", "D5:"}, 1},
        {"...", false, {"D4:", "D5:"}, 5},
        {"//", false, {"20://"}, 1},
        {"?", false, {"3F:"}, 1},
        {" ?  ", false, {"3F:"}, 1},
        {"a ?", true, {"20:a"}, 5},
        {"? x", true, {}, 5},
        {"=", true, {"3D:"}, 1},
        {"!", true, {"21:"}, 1},
        {"==Garden", true, {"7F:Garden"}, 1},
        {"==Gar*", true, {"7F:Gar*"}, 1},
        {"x ==y = z", true, {"20:x", "7F:y = z"}, 1},
        {"==", true, {"7F:"}, 1},
        {"a.b", true, {"20:a.b"}, 1},
        {"", true, {}, 4},
        {"   ", true, {}, 4},
    };
    for (const Case& c : cases) {
        // A new Recorder for each criterion, so that neither the calls nor lowBound carry over
        // from the one before.
        Recorder r;
        const auto text = P(c.criterion);
        EXPECT_EQ(LocalParseFindRequest(text.data(), c.blankEnds, &r, &Record), c.result)
            << c.criterion;
        EXPECT_EQ(r.calls, c.calls) << c.criterion;
    }
}

// Each rule gives one fixed answer to every term. Answers 0, 6 and 3 stop after the first term and
// become the result, while 4 lets parsing go on. What a parse of only pending answers returns
// depends on the term: 4 for plain words, 1 once "=" or "==" took part, and 5 at once for a
// comparison.
TEST(FindParse, ResultsOtherThanFoundOrPendingEndParsing) {
    struct Rule {
        std::string criterion;
        uint8_t answer;  // to every term
        std::vector<std::string> calls;
        uint8_t result;
    };
    const Rule rules[] = {
        {"a b c", kFindNothing, {"20:a"}, 0},
        {"a b c", kFindCancelled, {"20:a"}, 6},
        {"a b c", kFindNoMemory, {"20:a"}, 3},
        {"a b", kFindNoResultYet, {"20:a", "20:b"}, 4},  // ignored terms
        {"<a b", kFindNoResultYet, {"3C:a"}, 5},         // a comparison must answer
        {"=a b", kFindNoResultYet, {"3D:a", "20:b"}, 1},
        {"==a", kFindNoResultYet, {"7F:a"}, 1},
    };
    for (const Rule& rule : rules) {
        Recorder r;
        // Replaces the default answer, so lowBound plays no part here. The capture by reference
        // holds because the Recorder ends with the same loop pass.
        r.answer = [&](uint8_t, const std::string&) { return rule.answer; };
        const auto text = P(rule.criterion);
        EXPECT_EQ(LocalParseFindRequest(text.data(), 1, &r, &Record), rule.result)
            << rule.criterion << " answered " << int{rule.answer};
        EXPECT_EQ(r.calls, rule.calls) << rule.criterion;
    }
}

}  // namespace
