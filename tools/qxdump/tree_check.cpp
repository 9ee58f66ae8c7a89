// The structural check of an image, made without the engine's code.
#include <map>
#include <set>

#include "tree_dump.h"
#include "tree_walk.h"

namespace qxdump {
namespace {

using Path = std::vector<std::string>;

// CheckTree first compares the file length with the root's highest block, then gives each block an
// owner: the free chain or one level. CheckLevel walks each level as one continuous run of entries
// across its blocks and, above the leaves, collects the index entries it meets. Those are kept
// until all levels are walked, then paired in order with the blocks of the level below, whose real
// first entries FirstPath works out. Faults are gathered as text and checking mostly goes on, so
// one defect can give several lines.
std::string Name(uint32_t b) {
    return "block " + std::to_string(b);
}

// HexText never returns an empty string, so an empty `out` means no key has been added yet. The
// path s, k gives "73 |s| / 6B |k|".
std::string PathText(const Path& p) {
    std::string out;
    for (const std::string& k : p) out += (out.empty() ? "" : " / ") + HexText(k);
    return out.empty() ? "(empty path)" : out;
}

// The own entries of a level's chain, walked in order.
struct Cursor {
    // Keeps references, so the image and the chain must outlive the cursor.
    Cursor(const Image& i, const std::vector<uint32_t>& c, size_t at)
        : image(i), chain(c), block(at) {}
    const Image& image;
    const std::vector<uint32_t>& chain;
    // A position in `chain`, not a block number.
    size_t block = 0;
    size_t index = 0;
    std::vector<Item> items;
    uint16_t first = 0;

    // Skips the context prefix, so `index` stands on the first own entry. If decoding fails part
    // way, the entries decoded before that point are still walked.
    bool Load() {
        if (block >= chain.size()) return false;
        image.Items(chain[block], &items);
        first = image.Head(chain[block]).first;
        index = 0;
        while (index < items.size() && items[index].offset < first) ++index;
        return true;
    }
    // The next own entry, or null at the chain's end.
    const Item* Next() {
        // A loop, because a block without own entries must be passed over too. The returned
        // pointer leads into `items`, which the next Load overwrites.
        while (index >= items.size()) {
            ++block;
            if (!Load()) return nullptr;
        }
        return &items[index++];
    }
};

// The path the index names a block by: its context, then its first own
// entry: a key; FF FF for a close; a sub-level's name and 00, following
// sub-levels named 00 down to the first other entry; an empty key when that
// chain reaches the block's end.
Path FirstPath(const Image& image, const std::vector<uint32_t>& chain, size_t at) {
    // Takes the whole chain because Next moves on to the following block when this one has no own
    // entry. For leaf 3 of the test tree the context gives s and the first own entry k, so the
    // path is s / k.
    Cursor c{image, chain, at};
    c.Load();
    Path path;
    for (const Item& it : c.items)
        if (it.offset < c.first && it.kind == Kind::kOpen) path.push_back(it.key);
    const Item* it = c.Next();
    if (!it) return path;
    // The explicit lengths matter: a string made from the literal "\0" alone would be empty.
    const std::string ff("\xFF\xFF", 2), zero(1, '\0');
    if (it->kind == Kind::kClose) {
        path.push_back(ff);
        return path;
    }
    path.push_back(it->key);
    if (it->kind != Kind::kOpen) return path;
    bool followed = false;
    for (;;) {
        // Tested before Next, which would otherwise load the following block and take its first
        // entry as part of this path.
        if (c.index >= c.items.size()) {
            path.push_back(std::string());
            return path;
        }
        if (!(it = c.Next())) break;
        if (it->kind == Kind::kOpen && it->key == zero) {
            path.push_back(zero);
            followed = true;
            continue;
        }
        // If the sub-level's first entry is not itself a sub-level named 00, the path ends in a
        // single 00: opening s and then key k gives s / 00. With a 00 level between them it gives
        // s / 00 / k.
        if (!followed) break;
        path.push_back(it->kind == Kind::kClose ? ff : it->key);
        if (it->kind == Kind::kOpen) path.push_back(zero);
        return path;
    }
    path.push_back(zero);
    return path;
}

// `path` holds the names of the open levels followed by the entry's own key, the same shape
// FirstPath builds, so the two compare directly.
struct IndexEntry {
    Path path;
    uint32_t child;
};

// Headers, prefixes, key order and the top level's close of one level;
// collects the index entries it holds.
void CheckLevel(const Image& image, const LevelChain& chain, std::vector<IndexEntry>* index,
                std::vector<std::string>* problems) {
    // `last` and `any` stay one element longer than `open`, the extra one being the top level. All
    // three carry over from block to block, since a sub-level may span several.
    Path open;                                     // keys of the levels open
    std::vector<std::string> last{std::string()};  // last key seen at each depth
    std::vector<bool> any{false};
    bool closed = false;
    uint32_t prev = 0;
    for (size_t i = 0; i < chain.blocks.size(); ++i) {
        const uint32_t b = chain.blocks[i];
        const BlockHead h = image.Head(b);
        if (h.level != chain.level)
            problems->push_back(Name(b) + ": level " + std::to_string(h.level) +
                                " in the chain of level " + std::to_string(chain.level));
        // Block 1 is exempt because its prev is the free chain's head. In the other levels the
        // first block must have 0 here.
        if (b != 1 && h.prev != prev)
            problems->push_back(Name(b) + ": previous block " + std::to_string(h.prev) +
                                ", expected " + std::to_string(prev));
        // `first` and `used` are 1-based offsets, so used < first means the block has no entry of
        // its own.
        if (h.used > kAreaBytes || h.first < 1 || h.used < h.first)
            problems->push_back(Name(b) + ": first " + std::to_string(h.first) + ", used " +
                                std::to_string(h.used));
        prev = b;
        std::vector<Item> items;
        if (!image.Items(b, &items)) problems->push_back(Name(b) + ": entries do not decode");
        Path prefix;
        for (const Item& it : items) {
            if (it.offset >= h.first) break;
            if (it.kind != Kind::kOpen)
                problems->push_back(Name(b) + ": context prefix holds an entry that opens nothing");
            prefix.push_back(it.key);
        }
        // `open` is left as carried over even when the prefix differs, so later entries are judged
        // by the chain's state and not by the faulty prefix.
        if (prefix != open)
            problems->push_back(Name(b) + ": context prefix " + PathText(prefix) +
                                " does not restate the open levels " + PathText(open));
        for (const Item& it : items) {
            if (it.offset < h.first) continue;
            // Stays set across blocks, so a whole block following the close is caught as well.
            // Leaving here also ends the collecting of index entries for this level.
            if (closed) {
                problems->push_back(Name(b) + ": entries after the top level's close");
                return;
            }
            if (it.kind == Kind::kClose) {
                // A close with nothing open ends the top level; any other close returns to the
                // level outside it.
                if (open.empty()) {
                    closed = true;
                    continue;
                }
                open.pop_back();
                last.pop_back();
                any.pop_back();
                continue;
            }
            // Bytes compare as unsigned and the test is strict, so a repeated key is a fault.
            // `any` lets the first key of a level through even when it is empty.
            if (any.back() && !(last.back() < it.key))
                problems->push_back(Name(b) + ": key " + HexText(it.key) +
                                    " not above the key before it");
            last.back() = it.key;
            any.back() = true;
            // The sub-level's name has just been recorded among its parent's keys; its contents
            // start with a fresh order of their own.
            if (it.kind == Kind::kOpen) {
                open.push_back(it.key);
                last.push_back(std::string());
                any.push_back(false);
            } else if (chain.level > 0) {
                Path p = open;
                p.push_back(it.key);
                if (const uint32_t child = ChildNumber(it))
                    index->push_back({p, child});
                else
                    problems->push_back(Name(b) + ": index entry " + PathText(p) +
                                        " without a child number");
            }
        }
    }
    if (!closed)
        problems->push_back("level " + std::to_string(chain.level) +
                            ": the top level is not closed at the chain's end");
}

}  // namespace

std::vector<std::string> CheckTree(const Image& image) {
    std::vector<std::string> problems;
    if (image.BlockCount() < 2) return {"file shorter than blocks 1 and 2"};
    const BlockHead root = image.Head(1);
    // Block n ends at (n + 2) * 1024, so a highest block of 3 asks for 5120 bytes. The sum is made
    // in 64 bits because a damaged number could wrap in 32.
    const uint64_t expected = (uint64_t(root.next) + 2) * kBlockBytes;
    if (expected != image.bytes().size())
        problems.push_back("file length " + std::to_string(image.bytes().size()) +
                           ", the highest block " + std::to_string(root.next) + " asks for " +
                           std::to_string(expected));
    if (root.level < 1) return problems.push_back("block 1 is not an index"), problems;

    std::map<uint32_t, std::string> owner;  // every block's place
    for (uint32_t b : FreeChain(image, &problems)) {
        owner[b] = "free";
        const BlockHead h = image.Head(b);
        // A free block has level -1 and zeros elsewhere, except prev, which links the free chain.
        if (h.level != -1 || h.next || h.first || h.used)
            problems.push_back(Name(b) + ": on the free chain but not marked free");
    }
    const std::vector<LevelChain> levels = Levels(image);
    std::map<int, std::vector<IndexEntry>> index;  // by the level they lead to
    for (const LevelChain& chain : levels) {
        for (const std::string& p : chain.problems) problems.push_back(p);
        for (uint32_t b : chain.blocks) {
            // Levels puts a block in at most one chain, so an owner found here can only be the
            // free chain.
            if (owner.count(b))
                problems.push_back(Name(b) + ": both " + owner[b] + " and in level " +
                                   std::to_string(chain.level));
            owner[b] = "level";
        }
        std::vector<IndexEntry> entries;
        CheckLevel(image, chain, &entries, &problems);
        if (chain.level > 0) index[chain.level - 1] = entries;
    }
    // Starts at 2 because block 1 is the root, and stops at the file's end when the root claims
    // more blocks than it holds.
    for (uint32_t b = 2; b <= root.next && b <= image.BlockCount(); ++b)
        if (!owner.count(b)) problems.push_back(Name(b) + ": neither free nor in a level");

    for (const LevelChain& chain : levels) {
        // No index leads to the root.
        if (chain.level == root.level) continue;
        const std::vector<IndexEntry>& entries = index[chain.level];
        if (entries.size() != chain.blocks.size())
            problems.push_back("level " + std::to_string(chain.level) + ": " +
                               std::to_string(chain.blocks.size()) + " blocks, " +
                               std::to_string(entries.size()) + " index entries");
        for (size_t i = 0; i < chain.blocks.size() && i < entries.size(); ++i) {
            const uint32_t b = chain.blocks[i];
            if (entries[i].child != b) {
                problems.push_back("level " + std::to_string(chain.level) + ": index entry " +
                                   std::to_string(i) + " leads to block " +
                                   std::to_string(entries[i].child) + ", the chain has " + Name(b));
                // After one mismatch the later pairs are probably shifted too, so only the first
                // is reported.
                break;
            }
            const Path first = FirstPath(image, chain.blocks, i);
            // The leftmost block's path is not compared; its child number has been checked above.
            if (i > 0 && entries[i].path != first)
                problems.push_back(Name(b) + ": index path " + PathText(entries[i].path) +
                                   ", its first entry is " + PathText(first));
        }
    }
    return problems;
}

}  // namespace qxdump
