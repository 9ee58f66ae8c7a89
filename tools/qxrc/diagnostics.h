// Where a token came from, and the error a script can raise.
#pragma once

#include <stdexcept>
#include <string>

namespace qxrc {

struct SourceLocation {
    std::string file;
    int line = 0;
};

// A fault in the script: the message carries "file:line: " in front.
class CompileError : public std::runtime_error {
  public:
    CompileError(const SourceLocation& at, const std::string& message)
        : std::runtime_error(at.file + ":" + std::to_string(at.line) + ": error: " + message) {}
};

}  // namespace qxrc
