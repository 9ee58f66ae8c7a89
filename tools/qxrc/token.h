// Tokens of a resource script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "diagnostics.h"

namespace qxrc {

enum class TokenKind {
    End,
    Identifier,
    Number,     // value in `number`; `isLong` when written with an L suffix
    String,     // "..." already decoded to cp1252 bytes in `text`
    HexBytes,   // $"0A 0B": the bytes in `text`
    Punct,      // operator or bracket in `text`
    Directive,  // a '#' line: the text after '#', continuation lines joined
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    int64_t number = 0;
    bool isLong = false;
    SourceLocation at;

    bool IsPunct(std::string_view p) const { return kind == TokenKind::Punct && text == p; }
    // Keywords of the script language are matched whatever their case.
    bool IsWord(std::string_view w) const;
    std::string Describe() const;  // for messages: 'BEGIN', "text", 12, end of file
};

bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace qxrc
