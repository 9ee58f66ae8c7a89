// STRINGTABLE: entries gathered from every STRINGTABLE of the script into
// RT_STRING blocks of 16 strings; block n (named n) holds the strings
// (n-1)*16 .. (n-1)*16+15, each as a length byte and its cp1252 text
// (no terminator; a string not defined has length 0).
#include "parser.h"

namespace qxrc {

void Parser::StringTable() {
    SkipLoadOptions();
    OpenBlock();
    while (!CloseBlock()) {
        Value v = Number();
        uint16_t id = ToWord(v, "string id");
        if (v.number < 0)
            throw CompileError(v.at, "string id " + std::to_string(v.number) + " is negative");
        Accept(",");
        SourceLocation at = Peek().at;
        std::string text = Text("the string's text");
        if (text.size() > 255)
            throw CompileError(at, "string " + std::to_string(id) + " is " +
                                       std::to_string(text.size()) +
                                       " bytes long; at most 255 fit its length byte");
        auto [it, added] = strings_.emplace(id, StringEntry{text, v.at});
        if (!added)
            throw CompileError(v.at, "string " + std::to_string(id) + " is already defined at " +
                                         it->second.at.file + ":" +
                                         std::to_string(it->second.at.line));
    }
}

std::vector<Resource> Parser::StringBlocks() const {
    std::vector<Resource> blocks;
    auto it = strings_.begin();
    while (it != strings_.end()) {
        unsigned block = it->first >> 4;
        Resource r;
        r.type.id = kRtString;
        r.name.id = static_cast<uint16_t>(block + 1);
        r.at = it->second.at;
        ByteWriter w;
        for (unsigned k = 0; k < 16; ++k) {
            if (it != strings_.end() && it->first == block * 16 + k) {
                w.Byte(static_cast<uint8_t>(it->second.text.size()));
                w.Bytes(it->second.text);
                ++it;
            } else {
                w.Byte(0);
            }
        }
        r.data = w.Take();
        blocks.push_back(std::move(r));
    }
    return blocks;
}

}  // namespace qxrc
