// Splits one script or header file into tokens.
#pragma once

#include <string>
#include <vector>

#include "token.h"

namespace qxrc {

class Lexer {
  public:
    Lexer(std::string file, std::string text);

    // The next token; a '#' that starts a line gives a Directive token
    // holding the rest of that line.
    Token Next();

    // Skips everything up to the next directive line (comments and literals
    // are stepped over, nothing else is looked at): used for headers, which
    // contribute only their #defines, and for text in a false #if branch.
    Token NextDirective();

    const std::string& File() const { return file_; }

    // Tokens of one directive line (no directives inside).
    static std::vector<Token> Tokenize(const std::string& text, const SourceLocation& at);

  private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek(size_t ahead = 0) const;
    void SkipBlanksAndComments();
    Token ReadDirective();
    Token ReadString();
    Token ReadHexBytes();
    Token ReadNumber();
    Token ReadPunct();
    SourceLocation Here() const { return {file_, line_}; }

    std::string file_;
    std::string text_;
    size_t pos_ = 0;
    int line_ = 1;
    bool lineStart_ = true;  // only blanks since the last newline
};

}  // namespace qxrc
