// Constant expressions: numbers, names already replaced by their #define
// values, and the C operators. Values are 64-bit while computed; whoever
// stores one checks that it fits its field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "token.h"

namespace qxrc {

class TokenStream {
  public:
    virtual ~TokenStream() = default;
    virtual const Token& Peek(size_t ahead = 0) = 0;
    virtual Token Take() = 0;
};

// A stream over a token list (directive lines).
class VectorStream : public TokenStream {
  public:
    explicit VectorStream(std::vector<Token> tokens, SourceLocation end);
    const Token& Peek(size_t ahead = 0) override;
    Token Take() override;

  private:
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    Token end_;
};

struct Value {
    int64_t number = 0;
    bool isLong = false;  // an operand was written with an L suffix
    SourceLocation at;
};

// One expression; stops before the first token that cannot continue it.
Value ParseExpression(TokenStream& in);

// A style: terms joined by '|', where "NOT term" clears the term's bits
// instead of setting them, applied left to right to `base`.
int64_t ParseStyle(TokenStream& in, int64_t base);

// Range checks for the fields values are stored in.
uint16_t ToWord(const Value& v, const std::string& what);   // -32768 .. 65535
int16_t ToShort(const Value& v, const std::string& what);   // -32768 .. 32767
uint32_t ToDword(const Value& v, const std::string& what);  // -2^31 .. 2^32-1
uint8_t ToByte(const Value& v, const std::string& what);    // -128 .. 255

}  // namespace qxrc
