// The formula text of the previous generation rewritten for the current
// formula language: renamed functions, POSITION's new argument, NPV's and
// DATE's argument orders. Pure text work; the second field pass compiles
// the result.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "app/recover/convert_records.h"

namespace {

// The names the rewriting looks for.
constexpr std::string_view kStdev = "STDEV", kStdevP = "STDEVP";
constexpr std::string_view kSummary = "SUMMARY", kGetSummary = "GETSUMMARY";
constexpr std::string_view kPosition = "POSITION", kNpv = "NPV", kDate = "DATE";

char Upper(char c) {
    return char(std::toupper(static_cast<unsigned char>(c)));
}

// Whether a call of name begins at `at`: the name (any case) at the text's
// start or after a character below 'A', and "(" as the next character that
// is not a blank. *open receives the parenthesis' offset.
bool CallAt(std::string_view text, size_t at, std::string_view name, size_t* open) {
    if (at + name.size() > text.size()) return false;
    if (at > 0 && static_cast<unsigned char>(Upper(text[at - 1])) >= 'A') return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (Upper(text[at + i]) != name[i]) return false;
    size_t p = at + name.size();
    while (p < text.size() && text[p] == ' ') ++p;
    if (p >= text.size() || text[p] != '(') return false;
    *open = p;
    return true;
}

// The offsets where calls of name begin, outside quoted text, in order.
std::vector<size_t> FindCalls(std::string_view text, std::string_view name) {
    std::vector<size_t> found;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        size_t open = 0;
        if (!quoted && CallAt(text, i, name, &open)) found.push_back(i);
    }
    return found;
}

// The arguments of the call whose "(" is at open: each argument's
// [begin, end) between the separators at depth one, quoted text skipped.
// False when the call is not closed.
struct CallArgs {
    std::vector<std::pair<size_t, size_t>> args;
    size_t close = 0;
};
bool ReadCall(std::string_view text, size_t open, char separator, CallArgs* call) {
    int depth = 0;
    bool quoted = false;
    size_t begin = open + 1;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            call->args.emplace_back(begin, i);
            call->close = i;
            return true;
        } else if (c == separator && depth == 1) {
            call->args.emplace_back(begin, i);
            begin = i + 1;
        }
    }
    return false;
}

std::string Trimmed(std::string_view text, std::pair<size_t, size_t> range) {
    size_t b = range.first, e = range.second;
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return std::string(text.substr(b, e - b));
}

// The call's arguments replaced by the same arguments in `order` (indexes
// into the old ones), joined by the separator and a blank.
void Reorder(std::string* text, const CallArgs& call, const std::vector<size_t>& order,
             char separator) {
    std::string joined;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i) joined += std::string{separator, ' '};
        joined += Trimmed(*text, call.args[order[i]]);
    }
    const size_t begin = call.args.front().first;
    text->replace(begin, call.close - begin, joined);
}

// Every call of name rewritten by edit, the last first, so that a call
// nested in another's arguments is done before the one around it and the
// offsets of earlier calls stay valid.
template <typename Edit>
void EachCallFromLast(std::string* text, std::string_view name, char separator, Edit edit) {
    const std::vector<size_t> calls = FindCalls(*text, name);
    for (auto at = calls.rbegin(); at != calls.rend(); ++at) {
        size_t open = 0;
        CallArgs call;
        if (CallAt(*text, *at, name, &open) && ReadCall(*text, open, separator, &call))
            edit(text, call);
    }
}

void Rename(std::string* text, std::string_view from, std::string_view to, bool* renamed) {
    const std::vector<size_t> calls = FindCalls(*text, from);
    for (auto at = calls.rbegin(); at != calls.rend(); ++at) text->replace(*at, from.size(), to);
    if (renamed) *renamed = !calls.empty();
}

}  // namespace

std::string RewriteOldFormula(std::string_view source, char separator, uint8_t dateOrder,
                              bool* summaryRenamed) {
    std::string text(source);
    Rename(&text, kStdev, kStdevP, nullptr);
    Rename(&text, kSummary, kGetSummary, summaryRenamed);
    EachCallFromLast(&text, kPosition, separator, [separator](std::string* t, const CallArgs& c) {
        t->insert(c.close, std::string{separator, ' ', '1'});
    });
    EachCallFromLast(&text, kNpv, separator, [separator](std::string* t, const CallArgs& c) {
        if (c.args.size() < 2) return;
        std::vector<size_t> order{c.args.size() - 1};
        for (size_t i = 0; i + 1 < c.args.size(); ++i) order.push_back(i);
        Reorder(t, c, order, separator);
    });
    // Old DATE arguments follow the date order; the current DATE takes
    // month, day, year.
    if (dateOrder == kDateOrderDMY || dateOrder == kDateOrderYMD) {
        const std::vector<size_t> order = dateOrder == kDateOrderDMY ? std::vector<size_t>{1, 0, 2}
                                                                     : std::vector<size_t>{1, 2, 0};
        EachCallFromLast(&text, kDate, separator,
                         [&order, separator](std::string* t, const CallArgs& c) {
                             if (c.args.size() == 3) Reorder(t, c, order, separator);
                         });
    }
    return text;
}
