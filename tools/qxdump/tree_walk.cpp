// Following the level chains and the free chain of an image.
#include "tree_walk.h"

#include <set>

namespace qxdump {

// Both walks follow block numbers read from the file, which may be damaged, so each number is
// checked against the file and a set of visited blocks before it is used. That bounds the work by
// the number of blocks even when links form a loop.
std::vector<LevelChain> Levels(const Image& image) {
    std::vector<LevelChain> out;
    if (!image.HasBlock(1)) return out;
    const int rootLevel = image.Head(1).level;
    LevelChain root;
    root.level = rootLevel;
    root.blocks.push_back(1);
    out.push_back(root);
    // Shared by all levels, so a chain running into another level's block stops there.
    std::set<uint32_t> seen{1};
    // A level whose chain could not be entered (its first block lies
    // outside the file) leaves nothing to follow further down.
    for (int level = rootLevel - 1; level >= 0 && !out.back().blocks.empty(); --level) {
        LevelChain chain;
        chain.level = level;
        std::vector<Item> items;
        image.Items(out.back().blocks.front(), &items);
        uint32_t b = 0;
        // Openings give 0 and are passed over until the first entry with a child number.
        for (const Item& it : items)
            if ((b = ChildNumber(it))) break;
        for (uint32_t prev = 0; b;) {
            // The range test comes first, and the insert both tests and marks the block. A `prev`
            // of 0 in the message means the link came from the level above.
            if (!image.HasBlock(b) || !seen.insert(b).second) {
                chain.problems.push_back("level " + std::to_string(level) + ": block " +
                                         std::to_string(prev) + " leads to block " +
                                         std::to_string(b) + ", outside the file or met before");
                break;
            }
            chain.blocks.push_back(b);
            prev = b;
            b = image.Head(b).next;
        }
        // Added even when empty, so its problem reaches the caller and the outer loop ends.
        out.push_back(chain);
    }
    return out;
}

std::vector<uint32_t> FreeChain(const Image& image, std::vector<std::string>* problems) {
    std::vector<uint32_t> out;
    std::set<uint32_t> seen;
    const uint32_t highest = image.Head(1).next;
    // Free blocks are linked through prev, starting from block 1's.
    for (uint32_t b = image.Head(1).prev; b; b = image.Head(b).prev) {
        if (b < 2 || b > highest || !image.HasBlock(b) || !seen.insert(b).second) {
            problems->push_back("free chain: block " + std::to_string(b) +
                                " is out of range or met twice");
            break;
        }
        out.push_back(b);
    }
    return out;
}

}  // namespace qxdump
