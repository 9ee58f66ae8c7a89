// User-defined resources and RCDATA: a file's bytes, or a list of items:
//   123      a WORD (16 bits, little-endian)    123L    a DWORD
//   BYTE 12  one byte                           $"0A FF" bytes in hex
//   "text"   cp1252 bytes, no terminator        PSTR "text"  a length byte, then the text
// ICON and CURSOR take a file's bytes as they are; BITMAP takes a .bmp
// file's packed DIB (the 14-byte file header checked and dropped): readers
// of the resource find the BITMAPINFOHEADER first.
#include "parser.h"

namespace qxrc {

std::vector<uint8_t> Parser::FileData() {
    if (Peek().kind != TokenKind::String)
        Fail(Peek(), "expected a file name, found " + Peek().Describe());
    Token name = Take();
    std::string data = pp_.ReadDataFile(name.text, name.at);
    return std::vector<uint8_t>(data.begin(), data.end());
}

std::vector<uint8_t> Parser::BitmapData() {
    constexpr size_t kFileHeader = 14;
    const Token name = Peek();
    std::vector<uint8_t> file = FileData();
    if (file.size() < kFileHeader || file[0] != 'B' || file[1] != 'M')
        Fail(name, "'" + name.text + "' is no bitmap file (it does not begin with BM)");
    file.erase(file.begin(), file.begin() + kFileHeader);
    return file;
}

std::vector<uint8_t> Parser::UserData() {
    if (Peek().kind == TokenKind::String) return FileData();
    OpenBlock();
    ByteWriter w;
    bool first = true;
    while (!CloseBlock()) {
        if (!first) {
            Expect(",");
            if (CloseBlock()) break;  // a trailing comma is allowed
        }
        first = false;
        const Token t = Peek();
        if (t.kind == TokenKind::String) {
            w.Bytes(Text("text"));
        } else if (t.kind == TokenKind::HexBytes) {
            w.Bytes(Take().text);
        } else if (t.IsWord("BYTE")) {
            Take();
            w.Byte(ToByte(Number(), "byte"));
        } else if (t.IsWord("PSTR")) {
            Take();
            std::string s = Text("the string");
            if (s.size() > 255)
                Fail(t, "PSTR text is " + std::to_string(s.size()) + " bytes; at most 255 fit");
            w.Byte(static_cast<uint8_t>(s.size()));
            w.Bytes(s);
        } else {
            Value v = Number();
            if (v.isLong) {
                w.Dword(ToDword(v, "number"));
            } else {
                w.Word(ToWord(v, "number (add L for 32 bits)"));
            }
        }
    }
    return w.Take();
}

}  // namespace qxrc
