// #include, #define and conditionals; hands the parser script tokens with
// every #defined name replaced by its value.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "expression.h"
#include "lexer.h"

namespace qxrc {

// Reads a whole file; nullopt when it does not exist or cannot be read.
using FileLoader = std::function<std::optional<std::string>(const std::string& path)>;

class Preprocessor {
  public:
    Preprocessor(FileLoader load, std::vector<std::string> includeDirs);

    // Starts on the script; throws CompileError when it cannot be read.
    void Open(const std::string& path);

    // The next script token after expansion; End once the script is done.
    Token Next();

    // A file named in the script (bitmaps and the like): looked for beside the
    // file that names it, then in the include folders.
    std::string ReadDataFile(const std::string& name, const SourceLocation& at);

    // Every file read so far, each once, in the order first read.
    const std::vector<std::string>& Files() const { return files_; }

  private:
    struct Macro {
        std::vector<Token> body;
        std::string unusable;  // why a script cannot use it; empty when it can
    };
    struct Frame {
        std::unique_ptr<Lexer> lexer;
        std::string dir;
        bool header = false;       // only its directives count
        size_t conditionBase = 0;  // conditions_ depth when the file was entered
    };
    struct Condition {
        bool active;  // this branch's text is used
        bool parentActive;
        bool taken;  // a branch of this #if has been used
        bool elseSeen;
        SourceLocation at;
    };

    bool Active() const { return conditions_.empty() || conditions_.back().active; }
    void Push(const std::string& path, const std::string& text, bool header);
    void Directive(const Token& line);
    void Define(const std::string& rest, const SourceLocation& at);
    void Include(const std::string& rest, const SourceLocation& at);
    void Record(const std::string& path);
    bool Evaluate(std::vector<Token> tokens, const SourceLocation& at);
    void Expand(const Token& t, std::vector<Token>& out, std::vector<std::string>& active);
    std::optional<std::string> Find(const std::string& name, bool besideCurrent,
                                    std::string& resolved);

    FileLoader load_;
    std::vector<std::string> includeDirs_;
    std::vector<Frame> frames_;
    std::vector<Condition> conditions_;
    std::map<std::string, Macro> macros_;
    std::vector<Token> pending_;  // expansion waiting to be handed out, reversed
    std::set<std::string> onceFiles_;
    std::vector<std::string> files_;
};

}  // namespace qxrc
