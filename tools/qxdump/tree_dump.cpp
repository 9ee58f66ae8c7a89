// The tree as text.
#include "tree_dump.h"

#include "tree_walk.h"

namespace qxdump {
namespace {

std::string KeyText(const std::string& key) {
    return key.empty() ? "(empty)" : HexText(key);
}

void DumpBlock(const Image& image, uint32_t b, int level, const DumpOptions& o, std::string* out) {
    const BlockHead h = image.Head(b);
    *out += "block " + std::to_string(b) + ": level " + std::to_string(h.level) + ", prev " +
            std::to_string(h.prev) + ", next " + std::to_string(h.next) + ", first " +
            std::to_string(h.first) + ", used " + std::to_string(h.used) + "\n";
    std::vector<Item> items;
    const bool whole = image.Items(b, &items);
    // Starts at 0 in each block; the context prefix opens the levels again, which restores the
    // indentation for the block's own entries.
    int depth = 0;
    for (const Item& it : items) {
        // Lowered before the indentation is made, so ")" stands under its "(". A close of the top
        // level, which no entry opened, stays at depth 0.
        if (it.kind == Kind::kClose && depth > 0) --depth;
        std::string line(size_t(2 + 2 * depth), ' ');
        if (it.offset < h.first) line += "~ ";
        switch (it.kind) {
            case Kind::kOpen:
                line += "( " + KeyText(it.key);
                ++depth;
                break;
            case Kind::kClose:
                line += ")";
                break;
            case Kind::kKeyOnly:
                line += KeyText(it.key);
                break;
            case Kind::kValue:
                // `level` comes from the chain, not the block's header, so a damaged header does
                // not change how values are shown. An index value of another length is printed as
                // hex.
                if (level > 0 && it.value.size() == 4)
                    line += KeyText(it.key) + " -> " + std::to_string(ChildNumber(it));
                else
                    line += KeyText(it.key) + " = " + HexText(it.value, o.valueBytes);
                break;
        }
        *out += line + "\n";
    }
    // When `used` exceeds the area nothing is decoded, and this follows the header directly.
    if (!whole) *out += "  ?? entries do not decode after this point\n";
}

}  // namespace

std::string DumpTree(const Image& image, const DumpOptions& options) {
    std::string out = "file " + std::to_string(image.bytes().size()) + " bytes, " +
                      std::to_string(image.BlockCount()) + " blocks\n";
    if (!image.HasBlock(1)) return out + "no block 1\n";
    const BlockHead root = image.Head(1);
    // Block 1 has no neighbours, so its next and prev hold these two facts instead.
    out += "highest block " + std::to_string(root.next) + ", free chain head " +
           std::to_string(root.prev) + "\n";
    for (const LevelChain& chain : Levels(image)) {
        out += "level " + std::to_string(chain.level) + "\n";
        for (uint32_t b : chain.blocks) DumpBlock(image, b, chain.level, options, &out);
        for (const std::string& p : chain.problems) out += "  ?? " + p + "\n";
    }
    std::vector<std::string> problems;
    const std::vector<uint32_t> free = FreeChain(image, &problems);
    out += "free:";
    for (uint32_t b : free) out += " " + std::to_string(b);
    out += "\n";
    for (const std::string& p : problems) out += "  ?? " + p + "\n";
    return out;
}

}  // namespace qxdump
