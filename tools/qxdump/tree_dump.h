// The team's microscope for database files: the tree as text, and a check
// of its structure made without the engine.
#pragma once

#include <string>
#include <vector>

#include "tree_image.h"

namespace qxdump {

struct DumpOptions {
    size_t valueBytes = 32;  // bytes of each value shown; 0 shows them whole
};

// File facts, then each level from the root down, block by block in chain
// order with their headers and entries (one line each, indented by nesting;
// context prefix entries marked "~"), then the free chain.
std::string DumpTree(const Image& image, const DumpOptions& options = {});

// What is wrong with the tree, one line per fault; empty for a sound file:
// file length, headers and chains, free chain, blocks reached by nothing,
// entries that do not decode, context prefixes, key order within every
// level, the top level's close, and the index (one entry per block of the
// level below, in chain order, named by the path of the block's first entry).
std::vector<std::string> CheckTree(const Image& image);

}  // namespace qxdump
