// The levels of a file image: block 1 alone at the root's level, and for
// each level below, the chain reached from the first entry of the level
// above.
#pragma once

#include <string>
#include <vector>

#include "tree_image.h"

namespace qxdump {

struct LevelChain {
    int level = 0;
    std::vector<uint32_t> blocks;
    std::vector<std::string> problems;  // links that could not be followed
};

// From the root's level down to the leaves.
std::vector<LevelChain> Levels(const Image& image);

// The blocks of the free chain in order, stopping at a block met twice or
// out of range (noted in problems).
std::vector<uint32_t> FreeChain(const Image& image, std::vector<std::string>* problems);

}  // namespace qxdump
