// ACCELERATORS: 5-byte entries (flags BYTE, key WORD, command WORD); the
// last entry's flags carry 0x80.
#include <cctype>

#include "parser.h"

namespace qxrc {
namespace {

constexpr uint8_t kVirtKey = 0x01, kNoInvert = 0x02, kShift = 0x04, kControl = 0x08, kAlt = 0x10,
                  kLast = 0x80;
// ASCII sets no bit of the entry; this one, above its byte, only tells that
// the word was given.
constexpr uint16_t kAsciiWord = 0x100;

constexpr Parser::OptionWord kOptions[] = {{"VIRTKEY", kVirtKey}, {"NOINVERT", kNoInvert},
                                           {"SHIFT", kShift},     {"CONTROL", kControl},
                                           {"ALT", kAlt},         {"ASCII", kAsciiWord}};

struct Entry {
    uint8_t flags;
    uint16_t key;
    uint16_t command;
};

Entry ParseEntry(Parser& p) {
    Entry e{0, 0, 0};
    const Token event = p.Peek();
    bool control = false;  // "^C" form
    if (event.kind == TokenKind::String) {
        std::string s = p.Text("the key");
        if (s.size() == 2 && s[0] == '^' && std::isalpha(static_cast<unsigned char>(s[1]))) {
            e.key = static_cast<uint16_t>(std::toupper(static_cast<unsigned char>(s[1])) - 0x40);
            control = true;
        } else if (s.size() == 1) {
            e.key = static_cast<uint8_t>(s[0]);
        } else {
            p.Fail(event, "a key string is one character or '^' and a letter");
        }
    } else {
        e.key = ToWord(p.Number(), "key");
    }
    p.Expect(",");
    e.command = ToWord(p.Number(), "command id");
    const uint16_t options = p.OptionFlags(kOptions, "an accelerator option");
    e.flags = static_cast<uint8_t>(options);
    const bool ascii = options & kAsciiWord;
    bool virtkey = e.flags & kVirtKey;
    if (virtkey && ascii) p.Fail(event, "an accelerator is either ASCII or VIRTKEY");
    if (virtkey && control) p.Fail(event, "a \"^X\" key cannot be VIRTKEY");
    if (!virtkey && (e.flags & (kShift | kControl)))
        p.Fail(event, "SHIFT and CONTROL need VIRTKEY");
    // A virtual key named by its letter is the capital's code.
    if (virtkey && event.kind == TokenKind::String && e.key < 0x80)
        e.key = static_cast<uint16_t>(std::toupper(e.key));
    return e;
}

}  // namespace

std::vector<uint8_t> Parser::Accelerators() {
    const Token start = Peek();
    OpenBlock();
    std::vector<Entry> entries;
    while (!CloseBlock()) entries.push_back(ParseEntry(*this));
    if (entries.empty()) Fail(start, "an ACCELERATORS table needs at least one entry");
    entries.back().flags |= kLast;
    ByteWriter w;
    for (const Entry& e : entries) {
        w.Byte(e.flags);
        w.Word(e.key);
        w.Word(e.command);
    }
    return w.Take();
}

}  // namespace qxrc
