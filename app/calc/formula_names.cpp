// The names a formula is written with: functions (lists 25 and 7, 90
// templates and the code map in entry 91), status flags (list 28, the code
// map in entry 37) and operator words (entries 7 to 10 of lists 34 and 6).
// The lists are read once per run; the resource library does not change.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>

#include "app/calc/formula_code.h"
#include "app/calc/formula_tokens.h"
#include "app/support/memory_calls.h"
#include "app/support/shell_strings.h"
#include "calc/formula_internal.h"
#include "toolbox/intl_text.h"

namespace {

constexpr int kFunctionEntries = 90;
constexpr int kStatusEntries = 36;
constexpr int kFirstOperatorWord = 7;
constexpr int kOperatorWords = 4;
// The text shown in place of a name when a code has none.
constexpr int16_t kUnknownList = 16, kUnknownEntry = 17;
constexpr uint8_t kEllipsis = 0xC9;

using NameText = std::array<uint8_t, 256>;

NameText Entry(int16_t list, int index) {
    NameText s{};
    GetIndexedString(s.data(), list, int16_t(index));
    return s;
}

// Works on a copy, so the lookups can still leave the caller's token as typed when nothing
// matches.
NameText Canonical(const uint8_t* name) {
    NameText s{};
    PStrCopy(name, s.data());
    CanonicalizeName(s.data());
    return s;
}

bool Same(const NameText& a, const uint8_t* b) {
    return a[0] == b[0] && std::memcmp(a.data() + 1, b + 1, a[0]) == 0;
}

// One template: "Name ( argument, argument... )" or a bare name.
struct FunctionEntry {
    NameText display;    // the name as shown: the entry up to its first blank
    NameText canonical;  // the name's comparison form
    uint8_t code = 0;    // the function code (opcode - 29)
    bool mapped = false;
    uint8_t opcode = 0;
    uint8_t separators = 0;
    bool parenthesized = false;
    bool variadic = false;
};

// "Name ( a, b... )" gives the name "Name", one separator, parenthesized and variadic. In "Name (
// a [, b] )" the bracketed part is skipped, so the optional argument adds no separator.
FunctionEntry ParseTemplate(const NameText& entry, bool mapped, uint8_t code) {
    FunctionEntry f;
    f.code = code;
    // Entries past the end of the map get code 0, which is also a valid code; this flag tells the
    // two apart.
    f.mapped = mapped;
    uint8_t n = 0;
    while (n < entry[0] && entry[1 + n] != ' ') ++n;
    f.display[0] = n;
    std::memcpy(f.display.data() + 1, entry.data() + 1, n);
    f.canonical = Canonical(f.display.data());
    f.opcode = uint8_t(kOpFirstFunction + code);
    int brackets = 0;
    for (int i = n + 1; i <= entry[0]; ++i) {
        const uint8_t c = entry[size_t(i)];
        if (c == '[')
            ++brackets;
        else if (c == ']')
            brackets = brackets > 0 ? brackets - 1 : 0;
        else if (brackets > 0)
            continue;
        else if (c == ',' || c == ';')
            ++f.separators;
        else if (c == '(')
            f.parenthesized = true;
        else if (c == '.' || c == kEllipsis)
            f.variadic = true;
    }
    return f;
}

struct FunctionList {
    std::array<FunctionEntry, kFunctionEntries> entries;
};

// Each list is parsed on its first request and then kept. Returned references stay valid when
// another list is added, as std::map does not move its elements.
const FunctionList& Functions(int16_t listId) {
    static std::map<int16_t, FunctionList> lists;
    auto [it, added] = lists.try_emplace(listId);
    if (added) {
        // The map's length byte says how many templates have a code, and byte n is the code of
        // entry n: the third template (i = 2) takes map[3].
        const NameText map = Entry(listId, kFunctionEntries + 1);
        for (int i = 0; i < kFunctionEntries; ++i)
            it->second.entries[size_t(i)] = ParseTemplate(Entry(listId, i + 1), i < map[0],
                                                          i < map[0] ? map[size_t(i + 1)] : 0);
    }
    return it->second;
}

struct StatusEntry {
    NameText display, canonical;
    uint8_t code = 0;
};

const std::array<StatusEntry, kStatusEntries>& StatusFlags() {
    static const std::array<StatusEntry, kStatusEntries> flags = [] {
        std::array<StatusEntry, kStatusEntries> all{};
        const NameText map = Entry(kStatusFlagNames, kStatusEntries + 1);
        for (int i = 0; i < kStatusEntries; ++i) {
            all[size_t(i)].display = Entry(kStatusFlagNames, i + 1);
            all[size_t(i)].canonical = Canonical(all[size_t(i)].display.data());
            all[size_t(i)].code = i < map[0] ? map[size_t(i + 1)] : 0;
        }
        return all;
    }();
    return flags;
}

// The operator words of a list in upper case, each padded with a blank on
// both sides.
const std::array<std::string, kOperatorWords>& PaddedWords(int16_t listId) {
    static std::map<int16_t, std::array<std::string, kOperatorWords>> lists;
    auto [it, added] = lists.try_emplace(listId);
    if (added)
        for (int n = 0; n < kOperatorWords; ++n) {
            NameText word = Entry(listId, kFirstOperatorWord + n);
            UpperString(word.data(), true);
            it->second[size_t(n)] =
                " " + std::string(word.begin() + 1, word.begin() + 1 + word[0]) + " ";
        }
    return it->second;
}

void Unknown(uint8_t* name) {
    GetIndexedString(name, kUnknownList, kUnknownEntry);
}

}  // namespace

// Looks ahead without moving the scan. The character after position must be the left parenthesis,
// or the count ends at 0. In "(a;f(b;c);d)" the separator at depth 2 is passed over and the result
// is 2; separators in quoted text do not count either.
int32_t CountCallSeparators(Handle text, int32_t position, uint8_t listSeparator) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(*text);
    const int32_t length = int32_t(GetHandleSize(text));
    int32_t count = 0, depth = 0;
    bool inText = false;
    for (int32_t i = position + 1; i < length; ++i) {
        const uint8_t c = bytes[i];
        if (c == '"')
            inText = !inText;
        else if (inText)
            continue;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == listSeparator && depth == 1)
            ++count;
        // Stops at the parenthesis that closes the call, or at once when none was opened.
        if (depth <= 0) break;
    }
    return count;
}

// On success the name in the token is replaced by opcode, separator count and, for variadic
// functions, the list mark that Compiler::Push looks for in byte 3. Without a match the token is
// untouched.
bool LookupFunctionName(uint8_t* token, bool parenthesized, const FormulaScanState& scan,
                        int16_t listId, uint8_t listSeparator) {
    const NameText name = Canonical(token);
    if (name[0] == 0) return false;
    for (const FunctionEntry& f : Functions(listId).entries) {
        if (f.canonical[0] == 0 || !f.mapped) continue;
        // Relies on the templates being sorted by the first byte of their comparison form; an
        // entry out of order could be missed.
        if (f.canonical[1] > name[1]) break;
        // A name may be listed both bare and with parentheses, so a match in the wrong form goes
        // on to the next entry.
        if (!Same(f.canonical, name.data()) || f.parenthesized != parenthesized) continue;
        token[0] = 2;
        token[1] = f.opcode;
        token[2] = f.separators;
        if (f.variadic) {
            const int32_t called = CountCallSeparators(scan.text, scan.position, listSeparator);
            // A variadic call takes as many separators as were typed, but no fewer than the
            // template asks and no more than the byte holds. With one in the template, three typed
            // give 3 and none typed gives 1, which the compiler then reports as missing.
            token[2] = uint8_t(std::min<int32_t>(255, std::max<int32_t>(f.separators, called)));
            token[++token[0]] = kOpArgumentList;
        }
        return true;
    }
    return false;
}

bool LookupStatusFlag(uint8_t* token) {
    const NameText name = Canonical(token);
    for (const StatusEntry& s : StatusFlags()) {
        if (!Same(s.canonical, name.data())) continue;
        token[0] = 1;
        token[1] = s.code;
        return true;
    }
    return false;
}

// Cuts a run of text at its operator words. With AND in the list, "a and b" becomes the name "A",
// and "and b" becomes the operator "AND". True means that no word was found; the token is in upper
// case either way, and kind is set only when a word was found.
bool SplitOperatorWords(uint8_t* token, int16_t operatorList, uint8_t* kind) {
    const uint8_t typed = token[0];
    OIUChangeCase(token + 1, token[0], 0, 0, kCaseUpper);
    std::string s = " " + std::string(token + 1, token + 1 + token[0]) + " ";
    bool word = false;
    for (const std::string& padded : PaddedWords(operatorList)) {
        // The blanks around both strings let only whole words match: OR is not found in ORDER.
        const size_t at = s.find(padded);
        if (at == std::string::npos) continue;
        if (at == 0) {
            s = padded.substr(1, padded.size() - 2);
            *kind = kTokenOperator;
            word = true;
            break;
        }
        // The search goes on in the shortened text, so a word nearer the front still wins. In "not
        // a or b", OR first leaves "NOT A", then NOT is found at the start. The blank that is kept
        // lets a word match at the new end.
        s.resize(at + 1);  // before the word, keeping the blank in front of it
        *kind = kTokenName;
    }
    if (!word) {
        s.erase(0, 1);
        if (!s.empty() && s.back() == ' ') s.pop_back();
    }
    token[0] = uint8_t(s.size());
    std::memcpy(token + 1, s.data(), s.size());
    return !word && token[0] == typed;
}

// Expects upper case, as SplitOperatorWords leaves it. A match turns the token into the single
// byte 1 to 4 that Compiler::Operator takes for a word; 0 leaves it alone.
uint8_t OperatorWordIndex(uint8_t* token, int16_t operatorList) {
    const std::string word = " " + std::string(token + 1, token + 1 + token[0]) + " ";
    const auto& words = PaddedWords(operatorList);
    for (size_t n = 0; n < words.size(); ++n) {
        if (words[n] != word) continue;
        token[0] = 1;
        token[1] = uint8_t(n + 1);
        return token[1];
    }
    return 0;
}

// The code is the opcode less kOpFirstFunction. Testing mapped keeps code 0 from matching
// templates that have none.
void FunctionNameForCode(uint8_t code, uint8_t* name) {
    for (const FunctionEntry& f : Functions(kLocalFunctions).entries)
        if (f.mapped && f.code == code && f.display[0] != 0) {
            PStrCopy(f.display.data(), name);
            return;
        }
    Unknown(name);
}

void StatusNameForCode(uint8_t code, uint8_t* name) {
    for (const StatusEntry& s : StatusFlags())
        if (s.code == code && s.display[0] != 0) {
            PStrCopy(s.display.data(), name);
            return;
        }
    Unknown(name);
}

void LocalOperatorWord(uint8_t n, uint8_t* word) {
    // Word 1 is entry 7 and word 4 is entry 10, the same numbering that OperatorWordIndex returns.
    GetIndexedString(word, kLocalOperators, int16_t(kFirstOperatorWord - 1 + n));
}
