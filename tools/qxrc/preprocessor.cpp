/*
 * Feeds the parser one stream of macro-expanded tokens from a script and the files it includes.
 * Open pushes the script as the first frame; Next reads from the top frame, hands directive lines
 * to Directive and queues expanded tokens in pending_. Includes push further frames, which are
 * popped at their end so that reading resumes in the including file. Macros, the stack of
 * conditions and the list of files read are shared by all frames. Data files named by resources go
 * through the same loader and the same list.
 */
#include "preprocessor.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "builtins.h"

namespace qxrc {
namespace fs = std::filesystem;

namespace {

// Decides how an include is read: a header yields only its directives, while any other extension
// is read in full as script text. "Resource.H" counts as a header, as the case is folded first.
bool IsHeader(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == ".h" || ext == ".hh" || ext == ".hpp" || ext == ".hxx";
}

void SkipBlanks(const std::string& s, size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
}

// Returns an empty string, with i unmoved, if no name character is next. A leading digit is let
// through; Define rejects it itself.
std::string ReadName(const std::string& s, size_t& i) {
    std::string name;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
        name += s[i++];
    return name;
}

}  // namespace

Preprocessor::Preprocessor(FileLoader load, std::vector<std::string> includeDirs)
    : load_(std::move(load)), includeDirs_(std::move(includeDirs)) {
    // The table ends at the entry with a null name. Built-in values are ordinary macros, so a
    // script can redefine or undefine them.
    for (const Builtin* b = Builtins(); b->name; ++b) {
        Token t{TokenKind::Number, std::to_string(b->value), b->value, false, {}};
        macros_[b->name] = Macro{{t}, ""};
    }
}

void Preprocessor::Open(const std::string& path) {
    auto text = load_(path);
    if (!text) throw CompileError({path, 0}, "cannot read the script");
    Record(path);
    // The script itself is never treated as a header, whatever its extension, so its tokens always
    // reach the parser.
    Push(path, *text, false);
}

void Preprocessor::Record(const std::string& path) {
    // Keeps the order of first use and lists a file once even when it is read several times.
    if (std::find(files_.begin(), files_.end(), path) == files_.end()) files_.push_back(path);
}

void Preprocessor::Push(const std::string& path, const std::string& text, bool header) {
    Frame f;
    f.lexer = std::make_unique<Lexer>(path, text);
    f.dir = fs::path(path).parent_path().string();
    f.header = header;
    // Conditions above this mark belong to the new file. Next and Directive use it to keep each
    // #if and its #endif within one file.
    f.conditionBase = conditions_.size();
    frames_.push_back(std::move(f));
}

// Loops until a token is ready or the outermost file ends. A directive, the end of an include or a
// macro with an empty body produces nothing, so the loop goes round again.
Token Preprocessor::Next() {
    for (;;) {
        if (!pending_.empty()) {
            Token t = std::move(pending_.back());
            pending_.pop_back();
            return t;
        }
        if (frames_.empty()) return Token{};
        Frame& f = frames_.back();
        // A false condition or a header needs only directive lines, which also keeps text there
        // from being tokenized and raising errors.
        Token t = (f.header || !Active()) ? f.lexer->NextDirective() : f.lexer->Next();
        if (t.kind == TokenKind::End) {
            if (conditions_.size() > f.conditionBase)
                throw CompileError(conditions_.back().at, "#if without #endif");
            Token end = t;
            frames_.pop_back();
            if (frames_.empty()) return end;
            continue;
        }
        if (t.kind == TokenKind::Directive) {
            Directive(t);
            continue;
        }
        std::vector<Token> out;
        std::vector<std::string> active;
        Expand(t, out, active);
        // Reversed so that pop_back hands out tokens in source order: a body of 1 + 2 is stored as
        // 2 + 1 and leaves as 1, +, 2.
        std::reverse(out.begin(), out.end());
        pending_ = std::move(out);
    }
}

// Appends the full expansion of t to out, recursing into macro bodies. The active list holds the
// macros being expanded and stops endless recursion: with A defined as B and B as A, expanding A
// goes to B, meets A again and emits it unchanged.
void Preprocessor::Expand(const Token& t, std::vector<Token>& out,
                          std::vector<std::string>& active) {
    auto it = t.kind == TokenKind::Identifier ? macros_.find(t.text) : macros_.end();
    if (it == macros_.end() || std::find(active.begin(), active.end(), t.text) != active.end()) {
        out.push_back(t);
        return;
    }
    // Raised only on use, so a header may define such macros freely as long as the script never
    // names them.
    if (!it->second.unusable.empty())
        throw CompileError(t.at, "'" + t.text + "' " + it->second.unusable);
    active.push_back(t.text);
    for (Token b : it->second.body) {
        b.at = t.at;  // errors point at the use
        Expand(b, out, active);
    }
    active.pop_back();
}

// Handles conditionals before testing Active, because nested #if and #endif lines must be counted
// even in skipped text. All other directives take effect only in active text.
void Preprocessor::Directive(const Token& line) {
    const std::string& s = line.text;
    size_t i = 0;
    SkipBlanks(s, i);
    std::string name = ReadName(s, i);
    std::string rest = s.substr(i);
    const SourceLocation& at = line.at;
    bool header = frames_.back().header;

    if (name == "if" || name == "ifdef" || name == "ifndef") {
        bool parent = Active();
        bool on = false;
        // Within skipped text the condition is not evaluated, so a bad expression there is no
        // error, and the new level stays off.
        if (parent) {
            if (name == "if") {
                on = Evaluate(Lexer::Tokenize(rest, at), at);
            } else {
                size_t j = 0;
                SkipBlanks(rest, j);
                std::string macro = ReadName(rest, j);
                if (macro.empty()) throw CompileError(at, "#" + name + " needs a name");
                on = macros_.count(macro) == (name == "ifdef" ? 1u : 0u);
            }
        }
        conditions_.push_back({on, parent, on, false, at});
        return;
    }
    if (name == "elif" || name == "else" || name == "endif") {
        // Stops an included file from continuing or closing an #if opened by the file that
        // includes it.
        if (conditions_.size() <= frames_.back().conditionBase)
            throw CompileError(at, "#" + name + " without #if");
        auto& c = conditions_.back();
        if (name == "endif") {
            conditions_.pop_back();
            return;
        }
        if (c.elseSeen) throw CompileError(at, "#" + name + " after #else");
        if (name == "else") {
            c.elseSeen = true;
            c.active = c.parentActive && !c.taken;
        } else {
            // Evaluated only if the surrounding text is active and no earlier branch was chosen.
            // After "#if 1", an #elif is therefore off without its expression being read.
            c.active = c.parentActive && !c.taken && Evaluate(Lexer::Tokenize(rest, at), at);
        }
        // Once set this stays set, so at most one branch of a chain is active.
        c.taken = c.taken || c.active;
        return;
    }
    if (!Active()) return;

    if (name == "define") {
        Define(rest, at);
    } else if (name == "undef") {
        size_t j = 0;
        SkipBlanks(rest, j);
        macros_.erase(ReadName(rest, j));
    } else if (name == "include") {
        Include(rest, at);
    } else if (name == "pragma") {
        size_t j = 0;
        SkipBlanks(rest, j);
        // File() is the path Push was given, the same spelling that Include later looks up in
        // onceFiles_.
        if (ReadName(rest, j) == "once") onceFiles_.insert(frames_.back().lexer->File());
    } else if (name == "error") {
        throw CompileError(at, "#error" + rest);
    } else if (!header && name != "line" && name != "warning" && !name.empty()) {
        // A script gets an error for an unknown directive, whereas a header's are ignored. #line,
        // #warning and a lone '#' pass without effect in both.
        throw CompileError(at, "unknown directive #" + name);
    }
}

void Preprocessor::Define(const std::string& rest, const SourceLocation& at) {
    size_t i = 0;
    SkipBlanks(rest, i);
    std::string name = ReadName(rest, i);
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        throw CompileError(at, "#define needs a name");
    Macro m;
    // Only a '(' directly after the name marks arguments: "#define X(a)" is unusable, but "#define
    // X (1)" has a blank there and gets the body ( 1 ).
    if (i < rest.size() && rest[i] == '(') {
        m.unusable = "is a macro with arguments, which scripts cannot use";
    } else if (frames_.back().header) {
        // A header's other macros (types, attributes, strings with odd
        // characters) are no business of the script unless it uses them.
        try {
            m.body = Lexer::Tokenize(rest.substr(i), at);
        } catch (const CompileError&) {
            m.unusable = "has a value that scripts cannot read";
        }
    } else {
        m.body = Lexer::Tokenize(rest.substr(i), at);
    }
    // A later definition silently replaces an earlier one, including one that was unusable.
    macros_[name] = std::move(m);
}

void Preprocessor::Include(const std::string& rest, const SourceLocation& at) {
    size_t i = 0;
    SkipBlanks(rest, i);
    char open = i < rest.size() ? rest[i] : '\0';
    char close = open == '"' ? '"' : open == '<' ? '>' : '\0';
    // A missing opening mark gives close the value '\0' and so npos, which lets one check cover
    // both a missing start and a missing end.
    size_t end = close ? rest.find(close, i + 1) : std::string::npos;
    if (end == std::string::npos) throw CompileError(at, "#include needs \"file\" or <file>");
    std::string name = rest.substr(i + 1, end - i - 1);
    std::string resolved;
    auto text = Find(name, open == '"', resolved);
    bool header = frames_.back().header;
    if (!text) {
        if (header) return;  // a header's own system includes do not matter here
        throw CompileError(at, "cannot find include file '" + name + "'");
    }
    if (onceFiles_.count(resolved)) return;
    // Also ends the recursion of a file that includes itself without a guard.
    if (frames_.size() > 64) throw CompileError(at, "#include nested too deeply");
    Record(resolved);
    Push(resolved, *text, IsHeader(resolved));
}

// Tries the including file's directory first, for the quoted form only, then the -I directories in
// order. The first path that loads wins, and resolved is set only on success. An absolute name
// skips the search.
std::optional<std::string> Preprocessor::Find(const std::string& name, bool besideCurrent,
                                              std::string& resolved) {
    std::vector<fs::path> candidates;
    if (fs::path(name).is_absolute()) {
        candidates.push_back(name);
    } else {
        if (besideCurrent) candidates.push_back(fs::path(frames_.back().dir) / name);
        for (const auto& dir : includeDirs_) candidates.push_back(fs::path(dir) / name);
    }
    for (const auto& c : candidates) {
        std::string path = c.lexically_normal().string();
        if (auto text = load_(path)) {
            resolved = path;
            return text;
        }
    }
    return std::nullopt;
}

std::string Preprocessor::ReadDataFile(const std::string& name, const SourceLocation& at) {
    std::vector<fs::path> candidates;
    if (fs::path(name).is_absolute()) {
        candidates.push_back(name);
    } else {
        // Uses the file where the name was written rather than the current frame, since the parser
        // reads ahead and that frame may already be closed.
        candidates.push_back(fs::path(at.file).parent_path() / name);
        for (const auto& dir : includeDirs_) candidates.push_back(fs::path(dir) / name);
    }
    for (const auto& c : candidates) {
        std::string path = c.lexically_normal().string();
        if (auto data = load_(path)) {
            // Recorded so that the dependency list also covers bitmaps, icons and other data.
            Record(path);
            return *data;
        }
    }
    throw CompileError(at, "cannot find file '" + name + "'");
}

// Works out an #if or #elif condition. Expanding before handling "defined" would lose the name:
// with X defined as 1, defined(X) would turn into defined(1).
bool Preprocessor::Evaluate(std::vector<Token> tokens, const SourceLocation& at) {
    // defined NAME and defined(NAME) first, then expansion; names left over
    // count as 0, as in C.
    std::vector<Token> resolved;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != TokenKind::Identifier || tokens[i].text != "defined") {
            resolved.push_back(tokens[i]);
            continue;
        }
        bool paren = i + 1 < tokens.size() && tokens[i + 1].IsPunct("(");
        // n is the index of the name. For defined ( X ) starting at i = 0, n is 2, the ')' is
        // checked at 3, and i ends at 3 so the loop continues at 4.
        size_t n = i + (paren ? 2 : 1);
        if (n >= tokens.size() || tokens[n].kind != TokenKind::Identifier ||
            (paren && (n + 1 >= tokens.size() || !tokens[n + 1].IsPunct(")"))))
            throw CompileError(at, "bad 'defined' in #if");
        Token one{TokenKind::Number, "", macros_.count(tokens[n].text) ? 1 : 0, false, at};
        resolved.push_back(one);
        i = n + (paren ? 1 : 0);
    }
    std::vector<Token> expanded;
    for (const Token& t : resolved) {
        std::vector<std::string> active;
        Expand(t, expanded, active);
    }
    for (Token& t : expanded)
        if (t.kind == TokenKind::Identifier) t = Token{TokenKind::Number, "", 0, false, at};
    VectorStream in(std::move(expanded), at);
    Value v = ParseExpression(in);
    // ParseExpression stops after one expression, so leftovers as in "#if 1 2" are reported here.
    if (in.Peek().kind != TokenKind::End)
        throw CompileError(at, "unexpected " + in.Peek().Describe() + " in #if");
    return v.number != 0;
}

}  // namespace qxrc
