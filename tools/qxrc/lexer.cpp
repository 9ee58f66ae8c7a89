/*
 * Turns script text into tokens on demand. Next() skips blanks and comments and picks a reader by
 * the first characters, while NextDirective() passes over everything except directives. A
 * directive comes back as one token with its raw text, which Tokenize() can split using a second
 * lexer. The functions share pos_, line_ and lineStart_: code that steps over a newline has to
 * count it, and lineStart_ decides whether a '#' opens a directive. Malformed tokens are thrown as
 * CompileError.
 */
#include "lexer.h"

#include <algorithm>
#include <cctype>

#include "cp1252.h"

namespace qxrc {
namespace {

bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Operators, longest first.
constexpr const char* kPuncts[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||", "{",
                                   "}",  "(",  ")",  ",",  "|",  "&",  "^",  "~",  "!",
                                   "+",  "-",  "*",  "/",  "%",  "<",  ">",  "?",  ":"};

}  // namespace

Lexer::Lexer(std::string file, std::string text) : file_(std::move(file)), text_(std::move(text)) {
    // A UTF-8 byte-order mark is not part of the script.
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
}

// Gives '\0' past the end, so looking ahead needs no bounds check. A zero byte in the text looks
// the same, so AtEnd() is the test for the end.
char Lexer::Peek(size_t ahead) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
}

void Lexer::SkipBlanksAndComments() {
    while (!AtEnd()) {
        char c = Peek();
        if (c == '\n') {
            ++line_, ++pos_, lineStart_ = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++pos_;
        } else if (c == '/' && Peek(1) == '/') {
            while (!AtEnd() && Peek() != '\n') ++pos_;
        } else if (c == '/' && Peek(1) == '*') {
            // Kept so that an unterminated comment is reported where it opens, not at the end of
            // the text.
            SourceLocation start = Here();
            pos_ += 2;
            while (!AtEnd() && !(Peek() == '*' && Peek(1) == '/')) {
                // lineStart_ stays as it was: a '#' after a comment counts as first on its line
                // only if nothing but blanks and comments came before it.
                if (Peek() == '\n') ++line_;
                ++pos_;
            }
            if (AtEnd()) throw CompileError(start, "unterminated comment");
            pos_ += 2;
        } else {
            return;
        }
    }
}

Token Lexer::Next() {
    SkipBlanksAndComments();
    if (AtEnd()) return Token{TokenKind::End, "", 0, false, Here()};
    char c = Peek();
    // This test has to come before lineStart_ is cleared for the token about to be read.
    if (c == '#' && lineStart_) return ReadDirective();
    lineStart_ = false;
    if (c == '"') return ReadString();
    if (c == '$' && Peek(1) == '"') return ReadHexBytes();
    if (std::isdigit(static_cast<unsigned char>(c))) return ReadNumber();
    if (IsIdentStart(c)) {
        Token t{TokenKind::Identifier, "", 0, false, Here()};
        while (!AtEnd() && IsIdentChar(Peek())) t.text += text_[pos_++];
        return t;
    }
    return ReadPunct();
}

// Makes no tokens of the text in between, so input that Next() would reject, such as a bad number
// or an unknown escape, raises no error here.
Token Lexer::NextDirective() {
    while (!AtEnd()) {
        char c = Peek();
        if (c == '\n') {
            ++line_, ++pos_, lineStart_ = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++pos_;
        } else if (c == '#' && lineStart_) {
            return ReadDirective();
        } else if (c == '/' && Peek(1) == '/') {
            while (!AtEnd() && Peek() != '\n') ++pos_;
        } else if (c == '/' && Peek(1) == '*') {
            pos_ += 2;
            while (!AtEnd() && !(Peek() == '*' && Peek(1) == '/')) {
                if (Peek() == '\n') ++line_;
                ++pos_;
            }
            // A comment left open simply runs to the end here; the minimum keeps pos_ from passing
            // it.
            pos_ = std::min(pos_ + 2, text_.size());
        } else if (c == '"' || c == '\'') {
            // A literal, stepped over so that a "/*" inside it is not a comment.
            ++pos_;
            while (!AtEnd() && Peek() != c && Peek() != '\n') pos_ += (Peek() == '\\') ? 2 : 1;
            if (!AtEnd() && Peek() == c) ++pos_;
            lineStart_ = false;
        } else {
            ++pos_, lineStart_ = false;
        }
    }
    return Token{TokenKind::End, "", 0, false, Here()};
}

Token Lexer::ReadDirective() {
    Token t{TokenKind::Directive, "", 0, false, Here()};
    ++pos_;  // '#'
    // The newline that ends the directive is left unread, for the next scan to count.
    while (!AtEnd() && Peek() != '\n') {
        // A backslash at the end of a line, before LF or CR LF, continues the directive. The space
        // keeps the words on both sides apart, and the newline is counted here because no other
        // loop sees it.
        if (Peek() == '\\' && (Peek(1) == '\n' || (Peek(1) == '\r' && Peek(2) == '\n'))) {
            pos_ += Peek(1) == '\n' ? 2 : 3;
            ++line_;
            t.text += ' ';
            continue;
        }
        t.text += text_[pos_++];
    }
    lineStart_ = true;
    return t;
}

// Plain characters gather as UTF-8 and are converted in runs, while escapes add their byte to
// t.text directly. The token therefore holds cp1252 bytes, possibly with zeros among them.
Token Lexer::ReadString() {
    Token t{TokenKind::String, "", 0, false, Here()};
    ++pos_;             // opening quote
    std::string plain;  // UTF-8 text since the last escape
    auto flush = [&] {
        auto cp = Utf8ToCp1252(plain);
        if (!cp)
            throw CompileError(t.at,
                               "string holds a character that cp1252 cannot represent "
                               "(or is not valid UTF-8)");
        t.text += *cp;
        plain.clear();
    };
    for (;;) {
        if (AtEnd() || Peek() == '\n') throw CompileError(t.at, "unterminated string");
        char c = text_[pos_++];
        if (c == '"') {
            // Because of this, two literals with nothing between them read as one: "a""b" is the
            // text a"b.
            if (Peek() != '"') break;
            ++pos_;  // "" stands for one quote
            plain += '"';
            continue;
        }
        if (c != '\\') {
            plain += c;
            continue;
        }
        // The pending run goes out first, which keeps the bytes in order and keeps an escaped byte
        // such as \x80 out of the UTF-8 conversion.
        flush();
        char e = AtEnd() ? '\0' : text_[pos_++];
        // Escapes that stand for one character.
        static constexpr struct {
            char escape, meaning;
        } kSimple[] = {{'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                       {'\\', '\\'}, {'"', '"'},  {'\'', '\''}};
        bool simple = false;
        for (const auto& row : kSimple)
            if (row.escape == e) t.text += row.meaning, simple = true;
        if (simple) continue;
        switch (e) {
            case 'x': {
                // At most two digits are taken, so \x41B is the byte 0x41 followed by the letter
                // B.
                int v = 0, digits = 0;
                while (digits < 2 && HexValue(Peek()) >= 0)
                    v = v * 16 + HexValue(text_[pos_++]), ++digits;
                if (digits == 0) throw CompileError(t.at, "\\x needs one or two hex digits");
                t.text += static_cast<char>(v);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int v = e - '0', digits = 1;
                    while (digits < 3 && Peek() >= '0' && Peek() <= '7')
                        v = v * 8 + (text_[pos_++] - '0'), ++digits;
                    // Three octal digits can exceed a byte: \377 is 255, but \400 is 256 and is
                    // refused.
                    if (v > 0xFF) throw CompileError(t.at, "octal escape above \\377");
                    t.text += static_cast<char>(v);
                    break;
                }
                throw CompileError(t.at,
                                   std::string("unknown escape \\") + (e ? std::string(1, e) : ""));
        }
    }
    // Converts the text after the last escape, or the whole string if it had none.
    flush();
    return t;
}

Token Lexer::ReadHexBytes() {
    Token t{TokenKind::HexBytes, "", 0, false, Here()};
    pos_ += 2;  // $"
    // The first digit of a pair, or -1 between pairs. Blanks leave it alone, so "4 8" and "48"
    // both give the byte 0x48.
    int high = -1;
    for (;;) {
        if (AtEnd() || Peek() == '\n') throw CompileError(t.at, "unterminated hex string");
        char c = text_[pos_++];
        if (c == '"') break;
        if (c == ' ' || c == '\t') continue;
        int v = HexValue(c);
        if (v < 0) throw CompileError(t.at, std::string("'") + c + "' is not a hex digit");
        if (high < 0) {
            high = v;
        } else {
            t.text += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    if (high >= 0) throw CompileError(t.at, "hex string has an odd number of digits");
    return t;
}

Token Lexer::ReadNumber() {
    Token t{TokenKind::Number, "", 0, false, Here()};
    // Letters and underscores are taken too, so 12ab is one bad number and not 12 followed by a
    // name.
    std::string s;
    while (!AtEnd() && IsIdentChar(Peek())) s += text_[pos_++];
    // Neither u nor l is a hex digit, so the suffix splits off without doubt: 0x1FUL becomes 0x1F
    // and UL.
    size_t end = s.size();
    while (end > 0 && std::string_view("uUlL").find(s[end - 1]) != std::string_view::npos) --end;
    std::string suffix = s.substr(end), digits = s.substr(0, end);
    t.isLong = suffix.find_first_of("lL") != std::string::npos;
    int base = 10;
    size_t i = 0;
    // The length test keeps a lone 0 decimal. 010 is octal and gives 8, while 08 fails the digit
    // check below.
    if (digits.size() > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16, i = 2;
    } else if (digits.size() > 1 && digits[0] == '0') {
        base = 8, i = 1;
    }
    // The first test catches 0x with no digits after it.
    if (i == digits.size() || suffix.size() > 3) throw CompileError(t.at, "bad number '" + s + "'");
    uint64_t v = 0;
    for (; i < digits.size(); ++i) {
        int d = HexValue(digits[i]);
        if (d < 0 || d >= base) throw CompileError(t.at, "bad number '" + s + "'");
        v = v * base + d;
        // Testing after each digit also keeps v from overflowing, however long the number is. A
        // minus sign is a separate token and plays no part here.
        if (v > 0xFFFFFFFFu) throw CompileError(t.at, "number '" + s + "' does not fit 32 bits");
    }
    t.number = static_cast<int64_t>(v);
    t.text = s;
    return t;
}

Token Lexer::ReadPunct() {
    Token t{TokenKind::Punct, "", 0, false, Here()};
    // The first match wins, so the two-character operators must stay ahead of the single ones;
    // otherwise << would come out as two tokens.
    for (const char* p : kPuncts) {
        std::string_view op(p);
        if (text_.compare(pos_, op.size(), op) == 0) {
            t.text = op;
            pos_ += op.size();
            return t;
        }
    }
    char c = Peek();
    // Bytes outside printable ASCII are shown in hex, for example 0xE9, to keep the message
    // readable.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
        throw CompileError(t.at, "unexpected byte 0x" +
                                     std::string(1, "0123456789ABCDEF"[(c >> 4) & 15]) +
                                     std::string(1, "0123456789ABCDEF"[c & 15]));
    throw CompileError(t.at, std::string("unexpected character '") + c + "'");
}

std::vector<Token> Lexer::Tokenize(const std::string& text, const SourceLocation& at) {
    Lexer lexer(at.file, text);
    lexer.line_ = at.line;
    // The text is the inside of a line, so a leading '#' is not taken for a directive; ReadPunct()
    // rejects it.
    lexer.lineStart_ = false;
    std::vector<Token> out;
    for (Token t = lexer.Next(); t.kind != TokenKind::End; t = lexer.Next()) {
        // Every token gets the caller's location, so errors point to the line the text was taken
        // from.
        t.at = at;
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace qxrc
