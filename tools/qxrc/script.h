// The compiled form of a script: resources as typed, named byte blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "preprocessor.h"

namespace qxrc {

// A resource type or name: a number 1..65535, or a cp1252 name.
struct ResId {
    uint16_t id = 0;
    std::string name;  // used when not empty

    bool IsName() const { return !name.empty(); }
    std::string Describe() const;
};

struct Resource {
    ResId type;
    ResId name;
    std::vector<uint8_t> data;
    SourceLocation at;
};

// Predefined type numbers the compiler itself produces.
enum : uint16_t {
    kRtCursor = 1,
    kRtBitmap = 2,
    kRtIcon = 3,
    kRtMenu = 4,
    kRtDialog = 5,
    kRtString = 6,
    kRtAccelerator = 9,
    kRtRcdata = 10,
};

struct CompileOptions {
    std::vector<std::string> includeDirs;
    FileLoader load;  // defaults to reading the file system
};

struct CompiledScript {
    std::vector<Resource> resources;  // sorted by type, then name
    std::vector<std::string> files;   // every file the result depends on
};

// Compiles a script; throws CompileError ("file:line: error: ...").
CompiledScript CompileScript(const std::string& path, const CompileOptions& options);

// Reads a whole file from disk; nullopt when it is missing or unreadable.
std::optional<std::string> ReadDiskFile(const std::string& path);

}  // namespace qxrc
