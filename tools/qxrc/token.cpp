/*
 * Compares words without regard to case and puts tokens into words for error messages.
 * Token::IsWord relies on EqualNoCase, so menu and MENU are the same keyword, but a quoted "menu"
 * is not one.
 */
#include "token.h"

namespace qxrc {

namespace {
// Folds only ASCII letters, whatever the locale; cp1252 letters such as E9 must match exactly.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

bool Token::IsWord(std::string_view w) const {
    return kind == TokenKind::Identifier && EqualNoCase(text, w);
}

std::string Token::Describe() const {
    switch (kind) {
        case TokenKind::End:
            return "end of file";
        case TokenKind::Identifier:
            return "'" + text + "'";
        case TokenKind::Number:
            return "number " + std::to_string(number);
        case TokenKind::String:
            return "string \"" + text + "\"";
        case TokenKind::HexBytes:
            return "hex string";
        case TokenKind::Punct:
            return "'" + text + "'";
        case TokenKind::Directive:
            return "'#" + text + "'";
    }
    // Reached only if kind holds none of the listed values.
    return "token";
}

}  // namespace qxrc
