// Paths as runs of length-prefixed segments.
#include <cstring>

#include "tree/tree.h"

namespace engine::tree {

void Segments::Spill(const Segment& s) {
    if (n_ == kInline) more_.assign(inline_, inline_ + kInline);
    more_.push_back(s);
    ++n_;
}

void AddSegment(Path* p, const uint8_t* key, int len) {
    p->push_back(char(len));
    p->append(reinterpret_cast<const char*>(key), size_t(len));
}

void AddBeyondAll(Path* p) {
    p->push_back(char(kBeyondAll));
}

Path PathPrefix(const Path& p, int n) {
    const auto segs = SplitPath(p);
    if (n >= int(segs.size())) return p;
    const auto* b = reinterpret_cast<const uint8_t*>(p.data());
    return p.substr(0, size_t(segs[size_t(n)].key - b) - 1);
}

int SegmentCount(const Path& p) {
    const auto* b = reinterpret_cast<const uint8_t*>(p.data());
    int n = 0;
    for (size_t i = 0; i < p.size(); i += b[i] == kBeyondAll ? 1 : 1 + size_t(b[i])) ++n;
    return n;
}

namespace {

size_t LastSegmentStart(const Path& p) {
    const auto* b = reinterpret_cast<const uint8_t*>(p.data());
    size_t last = 0;
    for (size_t i = 0; i < p.size(); i += b[i] == kBeyondAll ? 1 : 1 + size_t(b[i])) last = i;
    return last;
}

}  // namespace

Path ParentOf(const Path& p) {
    return p.substr(0, LastSegmentStart(p));
}

void ReplaceLastSegment(Path* p, const uint8_t* key, int len) {
    // One resize, then the bytes written in place (a walk replaces the last
    // key on every step, mostly by one of the same length).
    const size_t at = LastSegmentStart(*p);
    p->resize(at + 1 + size_t(len));
    char* b = p->data() + at;
    b[0] = char(len);
    std::memcpy(b + 1, key, size_t(len));
}

}  // namespace engine::tree
