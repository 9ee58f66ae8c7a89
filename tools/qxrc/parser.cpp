/*
 * Turns the preprocessed token stream into a sorted list of resources. CompileScript sets up the
 * preprocessor and hands it to a Parser, whose Run reads one definition after another and passes
 * each result through Add, which refuses duplicates. The grammar helpers all work through Peek and
 * Take over a small queue of tokens read ahead, so a choice can be made before anything is
 * consumed. Errors leave as a CompileError carrying the place in the script. String table entries
 * are gathered along the way and become resources only after the last token.
 */
#include "parser.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qxrc {

namespace {

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperAscii(std::string s) {
    for (char& c : s) c = Upper(c);
    return s;
}

// Numbers sort before names; names compare without regard to ASCII case,
// the way they are looked up.
bool Less(const ResId& a, const ResId& b) {
    // When just one side is a name, the number comes first whatever its value.
    if (a.IsName() != b.IsName()) return !a.IsName();
    if (!a.IsName()) return a.id < b.id;
    return UpperAscii(a.name) < UpperAscii(b.name);
}

// Built on Less so that equality and sort order cannot disagree: "Main" and "MAIN" are the same
// name, but the number 5 and the name "5" are not.
bool Same(const ResId& a, const ResId& b) {
    return !Less(a, b) && !Less(b, a);
}

constexpr const char* kLoadOptions[] = {"DISCARDABLE", "MOVEABLE",   "FIXED",  "PURE",     "IMPURE",
                                        "PRELOAD",     "LOADONCALL", "SHARED", "NONSHARED"};

constexpr const char* kUnsupported[] = {"MENUEX",   "VERSIONINFO", "MESSAGETABLE", "FONT",
                                        "HTML",     "TEXTINCLUDE", "DLGINCLUDE",   "TOOLBAR",
                                        "PLUGPLAY", "VXD",         "ANICURSOR",    "ANIICON"};

}  // namespace

std::string ResId::Describe() const {
    return IsName() ? "\"" + name + "\"" : std::to_string(id);
}

// Fills the queue up to the requested index but never reads past End, so looking too far ahead
// yields the End token. The reference stays good while more tokens are queued, and ends when Take
// removes that token.
const Token& Parser::Peek(size_t ahead) {
    while (ahead_.size() <= ahead) {
        if (!ahead_.empty() && ahead_.back().kind == TokenKind::End) return ahead_.back();
        ahead_.push_back(pp_.Next());
    }
    return ahead_[ahead];
}

Token Parser::Take() {
    Peek();
    Token t = ahead_.front();
    // End stays in the queue, so further calls keep returning it instead of asking the
    // preprocessor again.
    if (t.kind != TokenKind::End) ahead_.pop_front();
    return t;
}

void Parser::Fail(const Token& at, const std::string& message) {
    throw CompileError(at.at, message);
}

void Parser::Expect(std::string_view punct) {
    if (!Peek().IsPunct(punct))
        Fail(Peek(), "expected '" + std::string(punct) + "', found " + Peek().Describe());
    Take();
}

bool Parser::Accept(std::string_view punct) {
    if (!Peek().IsPunct(punct)) return false;
    Take();
    return true;
}

void Parser::OpenBlock() {
    if (Peek().IsPunct("{") || Peek().IsWord("BEGIN")) {
        Take();
        return;
    }
    Fail(Peek(), "expected '{' or BEGIN, found " + Peek().Describe());
}

bool Parser::CloseBlock() {
    // Loops of the form "while not CloseBlock" rely on this failure to stop at the end of the
    // input.
    if (Peek().kind == TokenKind::End) Fail(Peek(), "missing '}' or END");
    if (!Peek().IsPunct("}") && !Peek().IsWord("END")) return false;
    Take();
    return true;
}

std::string Parser::Text(const std::string& what) {
    if (Peek().kind != TokenKind::String)
        Fail(Peek(), "expected " + what + " as a string, found " + Peek().Describe());
    std::string text;
    while (Peek().kind == TokenKind::String) text += Take().text;
    return text;
}

std::string Parser::ZText(const std::string& what) {
    // Kept for the error message, as Text consumes the strings before the check can run.
    const Token start = Peek();
    std::string text = Text(what);
    if (text.find('\0') != std::string::npos)
        Fail(start, what + " holds a zero byte, which would end it early");
    return text;
}

// Reads a resource name or type as either a name or a number from 1 to 65535. Zero is refused in
// each numeric form. A bare word becomes a name just as a quoted string does; words defined as
// macros were already replaced by the preprocessor.
ResId Parser::Id(const std::string& what) {
    const Token& t = Peek();
    ResId id;
    if (t.kind == TokenKind::String) {
        Token s = Take();
        if (s.text.empty()) Fail(s, what + " is empty");
        if (s.text[0] != '#') {
            id.name = s.text;
            return id;
        }
        // "#123" names the number 123, as the lookup calls read it.
        std::string digits = s.text.substr(1);
        // At most five digits keeps stol from overflowing: "#70000" passes here and fails the
        // range check below, while "#123456" already fails here.
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            Fail(s, what + " \"" + s.text + "\": after '#' only a number may follow");
        long n = std::stol(digits);
        if (n < 1 || n > 0xFFFF) Fail(s, what + " " + digits + " is out of range 1..65535");
        id.id = static_cast<uint16_t>(n);
        return id;
    }
    if (t.kind == TokenKind::Identifier) {
        id.name = Take().text;
        return id;
    }
    // These are the tokens that can begin a numeric expression, so an id may also be written as
    // (100 + 1).
    if (t.kind == TokenKind::Number || t.IsPunct("(") || t.IsPunct("-") || t.IsPunct("~")) {
        Value v = Number();
        if (v.number < 1 || v.number > 0xFFFF)
            throw CompileError(v.at,
                               what + " " + std::to_string(v.number) + " is out of range 1..65535");
        id.id = static_cast<uint16_t>(v.number);
        return id;
    }
    Fail(t, "expected " + what + ", found " + t.Describe());
}

void Parser::SkipLoadOptions() {
    for (;;) {
        bool skipped = false;
        for (const char* o : kLoadOptions)
            if (Peek().IsWord(o)) skipped = true;
        if (!skipped) return;
        Take();
    }
}

// Looks past a comma before consuming it, so the comma is taken only together with a known word.
// With the menu options, ", GRAYED, CHECKED" gives 0x0001 | 0x0008 = 0x0009. A word that is not in
// the list, with no comma before it, ends the options and is left for the caller.
uint16_t Parser::OptionFlags(std::span<const OptionWord> words, const std::string& what) {
    uint16_t flags = 0;
    for (;;) {
        const size_t at = Peek().IsPunct(",") ? 1 : 0;
        const OptionWord* found = nullptr;
        for (const OptionWord& o : words)
            if (Peek(at).IsWord(o.word)) found = &o;
        if (!found) {
            if (at) Fail(Peek(at), "expected " + what + ", found " + Peek(at).Describe());
            return flags;
        }
        if (at) Take();
        Take();
        flags |= found->flag;
    }
}

// Keeps the pair of type and name unique, ignoring ASCII case in names. The blocks made from
// string tables come through here too, so they also clash with a resource given the same type and
// number directly.
void Parser::Add(Resource r) {
    for (const Resource& other : resources_)
        if (Same(other.type, r.type) && Same(other.name, r.name))
            throw CompileError(r.at, "resource " + r.name.Describe() + " of type " +
                                         r.type.Describe() + " is already defined at " +
                                         other.at.file + ":" + std::to_string(other.at.line));
    resources_.push_back(std::move(r));
}

// Reads definitions of the form name, kind, body until End. STRINGTABLE and LANGUAGE are tested
// first because no name precedes them. Moves the list out at the end, so a Parser is good for one
// run.
std::vector<Resource> Parser::Run() {
    while (Peek().kind != TokenKind::End) {
        if (Peek().IsWord("STRINGTABLE")) {
            Take();
            StringTable();
            continue;
        }
        if (Peek().IsWord("LANGUAGE")) {  // one language per module: ignored
            Take();
            Number();
            Expect(",");
            Number();
            continue;
        }
        Resource r;
        r.at = Peek().at;
        r.name = Id("resource name");
        const Token& kind = Peek();
        for (const char* u : kUnsupported)
            if (kind.IsWord(u)) Fail(kind, "resource kind " + std::string(u) + " is not supported");
        // Consumes the kind word and load options only on a match. A failed test leaves the word
        // in place, so the tests can be chained and kind still refers to a queued token in the
        // last branches.
        auto predefined = [&](const char* word, uint16_t type) {
            if (!Peek().IsWord(word)) return false;
            Take();
            SkipLoadOptions();
            r.type.id = type;
            return true;
        };
        if (predefined("MENU", kRtMenu)) {
            r.data = Menu();
        } else if (predefined("DIALOG", kRtDialog)) {
            r.data = Dialog(false);
        } else if (predefined("DIALOGEX", kRtDialog)) {
            r.data = Dialog(true);
        } else if (predefined("ACCELERATORS", kRtAccelerator)) {
            r.data = Accelerators();
        } else if (predefined("RCDATA", kRtRcdata)) {
            r.data = UserData();
        } else if (predefined("BITMAP", kRtBitmap)) {
            r.data = BitmapData();
        } else if (predefined("ICON", kRtIcon) || predefined("CURSOR", kRtCursor)) {
            r.data = FileData();
        } else if (kind.IsWord("STRINGTABLE")) {
            Fail(kind, "STRINGTABLE takes no name");
        } else {
            // Any other kind is a user-defined type, given by name or number, with its body read
            // the same way as RCDATA.
            r.type = Id("resource type");
            SkipLoadOptions();
            r.data = UserData();
        }
        Add(std::move(r));
    }
    // Waits until the whole script is read, since separate STRINGTABLEs can add strings to the
    // same block of 16.
    for (Resource& block : StringBlocks()) Add(std::move(block));
    std::stable_sort(resources_.begin(), resources_.end(),
                     [](const Resource& a, const Resource& b) {
                         if (!Same(a.type, b.type)) return Less(a.type, b.type);
                         return Less(a.name, b.name);
                     });
    return std::move(resources_);
}

std::optional<std::string> ReadDiskFile(const std::string& path) {
    std::error_code ec;
    // The error code overload reports a missing path as false rather than throwing, and
    // directories are turned away too.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    // Only the input stream is checked: inserting an empty file's buffer sets the fail bit on s,
    // yet such a file is valid and gives an empty string.
    if (in.bad()) return std::nullopt;
    return s.str();
}

CompiledScript CompileScript(const std::string& path, const CompileOptions& options) {
    // A loader given in the options replaces disk access for the script, its includes and its data
    // files alike.
    Preprocessor pp(options.load ? options.load : FileLoader(ReadDiskFile), options.includeDirs);
    pp.Open(path);
    Parser parser(pp);
    CompiledScript out;
    out.resources = parser.Run();
    // Taken after Run, because includes and data files are recorded only as parsing reaches them.
    out.files = pp.Files();
    return out;
}

}  // namespace qxrc
