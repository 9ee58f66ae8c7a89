/*
 * Evaluates integer expressions straight from a token stream, without building a tree.
 * ParseLevel() works down the precedence table to ParseUnary(), which goes back to level 0 inside
 * parentheses, and Apply() combines each pair of operands. ParseStyle() enters the table below '|'
 * so that it can join the terms and handle NOT itself. Results stay 64 bits wide until one of the
 * narrowing functions checks them against a field.
 */
#include "expression.h"

namespace qxrc {

VectorStream::VectorStream(std::vector<Token> tokens, SourceLocation end)
    : tokens_(std::move(tokens)) {
    // Peek() and Take() return this token once the list is used up, so errors at the end report
    // its location.
    end_.at = std::move(end);
}

const Token& VectorStream::Peek(size_t ahead) {
    return pos_ + ahead < tokens_.size() ? tokens_[pos_ + ahead] : end_;
}

Token VectorStream::Take() {
    return pos_ < tokens_.size() ? tokens_[pos_++] : end_;
}

namespace {

using U = uint64_t;

// Binary operators by precedence level, loosest first; NOT and unary
// operators are handled below the table.
struct Level {
    // Unused slots are null, which ParseLevel() skips.
    const char* ops[4];
};
constexpr Level kLevels[] = {
    {{"||"}},
    {{"&&"}},
    {{"|"}},
    {{"^"}},
    {{"&"}},
    {{"==", "!="}},
    {{"<", ">", "<=", ">="}},
    {{"<<", ">>"}},
    {{"+", "-"}},
    {{"*", "/", "%"}},
};
constexpr int kLevelCount = sizeof(kLevels) / sizeof(kLevels[0]);

// Both operands are already evaluated, so || and && do not short-circuit: 1 || 1/0 still reports a
// division by zero.
int64_t Apply(const std::string& op, int64_t a, int64_t b, const SourceLocation& at) {
    if (op == "||") return (a || b) ? 1 : 0;
    if (op == "&&") return (a && b) ? 1 : 0;
    if (op == "|") return a | b;
    if (op == "^") return a ^ b;
    if (op == "&") return a & b;
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    if (op == "<=") return a <= b;
    if (op == ">=") return a >= b;
    if (op == "<<" || op == ">>") {
        // C++ leaves a 64-bit shift by a negative count, or by 64 or more, undefined.
        if (b < 0 || b > 63) throw CompileError(at, "shift count out of range");
        return op == "<<" ? static_cast<int64_t>(static_cast<U>(a) << b) : (a >> b);
    }
    // Unsigned arithmetic wraps around, where signed overflow would be undefined.
    if (op == "+") return static_cast<int64_t>(static_cast<U>(a) + static_cast<U>(b));
    if (op == "-") return static_cast<int64_t>(static_cast<U>(a) - static_cast<U>(b));
    if (op == "*") return static_cast<int64_t>(static_cast<U>(a) * static_cast<U>(b));
    if (b == 0) throw CompileError(at, "division by zero");
    // The quotient would be 2^63, one more than int64_t holds; % is undefined for this pair as
    // well.
    if (a == INT64_MIN && b == -1) throw CompileError(at, "division overflows");
    return op == "/" ? a / b : a % b;
}

Value ParseLevel(TokenStream& in, int level);

Value ParseUnary(TokenStream& in) {
    const Token& t = in.Peek();
    if (t.IsPunct("-") || t.IsPunct("+") || t.IsPunct("~") || t.IsPunct("!")) {
        Token op = in.Take();
        // The recursion applies the operator nearest the operand first: -~5 negates -6 and gives
        // 6.
        Value v = ParseUnary(in);
        if (op.text == "-") v.number = static_cast<int64_t>(U{0} - static_cast<U>(v.number));
        if (op.text == "~") v.number = ~v.number;
        if (op.text == "!") v.number = !v.number;
        v.at = op.at;
        return v;
    }
    if (t.IsPunct("(")) {
        Token open = in.Take();
        Value v = ParseLevel(in, 0);
        if (!in.Peek().IsPunct(")")) throw CompileError(in.Peek().at, "expected ')'");
        in.Take();
        v.at = open.at;
        return v;
    }
    if (t.kind == TokenKind::Number) {
        Token n = in.Take();
        return Value{n.number, n.isLong, n.at};
    }
    if (t.kind == TokenKind::Identifier)
        throw CompileError(t.at, "unknown name '" + t.text + "' (not #defined)");
    throw CompileError(t.at, "expected a number, found " + t.Describe());
}

Value ParseLevel(TokenStream& in, int level) {
    if (level == kLevelCount) return ParseUnary(in);
    Value left = ParseLevel(in, level + 1);
    for (;;) {
        const Token& t = in.Peek();
        if (t.kind != TokenKind::Punct) return left;
        bool matched = false;
        for (const char* op : kLevels[level].ops)
            if (op && t.text == op) matched = true;
        if (!matched) return left;
        Token op = in.Take();
        // Reading the right side one level tighter groups equal operators from the left: 10 - 4 -
        // 3 becomes 6, then 3.
        Value right = ParseLevel(in, level + 1);
        left.number = Apply(op.text, left.number, right.number, op.at);
        left.isLong = left.isLong || right.isLong;
    }
}

// The loosest level of a style term: everything binding tighter than '|'.
constexpr int kBelowOr = 3;

void CheckRange(const Value& v, int64_t lo, int64_t hi, const std::string& what) {
    if (v.number < lo || v.number > hi)
        throw CompileError(v.at, what + " " + std::to_string(v.number) + " is out of range " +
                                     std::to_string(lo) + ".." + std::to_string(hi));
}

}  // namespace

Value ParseExpression(TokenStream& in) {
    return ParseLevel(in, 0);
}

// With base 0x50000000, "NOT 0x10000000 | 2" first clears to 0x40000000 and then gives 0x40000002.
// A '|' inside parentheses belongs to the term, so NOT (1 | 2) clears both bits.
int64_t ParseStyle(TokenStream& in, int64_t base) {
    int64_t style = base;
    for (;;) {
        bool clear = in.Peek().IsWord("NOT");
        if (clear) in.Take();
        int64_t term = ParseLevel(in, kBelowOr).number;
        style = clear ? (style & ~term) : (style | term);
        if (!in.Peek().IsPunct("|")) return style;
        in.Take();
    }
}

// Takes signed and unsigned spellings alike: -1 and 65535 both give 0xFFFF, while 65536 is an
// error.
uint16_t ToWord(const Value& v, const std::string& what) {
    CheckRange(v, -32768, 65535, what);
    return static_cast<uint16_t>(v.number & 0xFFFF);
}

int16_t ToShort(const Value& v, const std::string& what) {
    CheckRange(v, -32768, 32767, what);
    return static_cast<int16_t>(v.number);
}

uint32_t ToDword(const Value& v, const std::string& what) {
    CheckRange(v, -2147483648LL, 4294967295LL, what);
    return static_cast<uint32_t>(v.number & 0xFFFFFFFF);
}

uint8_t ToByte(const Value& v, const std::string& what) {
    CheckRange(v, -128, 255, what);
    return static_cast<uint8_t>(v.number & 0xFF);
}

}  // namespace qxrc
