// The script grammar: one Parser walks the token stream and builds the
// resources; each resource kind is parsed in its own file.
#pragma once

#include <deque>
#include <map>
#include <span>
#include <string_view>

#include "byte_writer.h"
#include "script.h"

namespace qxrc {

class Parser : public TokenStream {
  public:
    explicit Parser(Preprocessor& pp) : pp_(pp) {}

    const Token& Peek(size_t ahead = 0) override;
    Token Take() override;

    std::vector<Resource> Run();

    // ---- shared pieces of the grammar ------------------------------------
    void Expect(std::string_view punct);
    bool Accept(std::string_view punct);
    void OpenBlock();                            // '{' or BEGIN
    bool CloseBlock();                           // consumes '}' or END when next
    std::string Text(const std::string& what);   // adjacent strings joined
    std::string ZText(const std::string& what);  // the same, for a zero-ended field
    Value Number() { return ParseExpression(*this); }
    ResId Id(const std::string& what);
    void SkipLoadOptions();  // DISCARDABLE, MOVEABLE, PRELOAD, ...
    // Option words from `words`, each optionally after a comma, as their
    // flags ORed; a comma followed by anything else is an error naming `what`.
    struct OptionWord {
        const char* word;
        uint16_t flag;
    };
    uint16_t OptionFlags(std::span<const OptionWord> words, const std::string& what);
    [[noreturn]] void Fail(const Token& at, const std::string& message);

    // ---- resource kinds ----------------------------------------------------
    std::vector<uint8_t> Menu();
    std::vector<uint8_t> Dialog(bool extended);
    std::vector<uint8_t> Accelerators();
    std::vector<uint8_t> UserData();    // { items } or "file"
    std::vector<uint8_t> FileData();    // "file"
    std::vector<uint8_t> BitmapData();  // "file.bmp": its packed DIB
    void StringTable();
    std::vector<Resource> StringBlocks() const;  // RT_STRING blocks of 16

  private:
    void Add(Resource r);

    Preprocessor& pp_;
    std::deque<Token> ahead_;
    struct StringEntry {
        std::string text;
        SourceLocation at;
    };
    std::map<uint16_t, StringEntry> strings_;
    std::vector<Resource> resources_;
};

}  // namespace qxrc
