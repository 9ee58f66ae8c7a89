// Paths as runs of length-prefixed segments.
#include "tree.h"

namespace engine::tree {

// A len equal to kBeyondAll would be read back as the one-byte marker, not as a length.
void AddSegment(Path* p, const uint8_t* key, int len) {
    p->push_back(char(len));
    p->append(reinterpret_cast<const char*>(key), size_t(len));
}

void AddBeyondAll(Path* p) {
    p->push_back(char(kBeyondAll));
}

// The keys in the result point into p's own bytes, so they hold only while p lives unchanged.
Segments SplitPath(const Path& p) {
    Segments out;
    const auto* b = reinterpret_cast<const uint8_t*>(p.data());
    size_t i = 0;
    while (i < p.size()) {
        const int len = b[i];
        if (len == kBeyondAll) {
            out.push_back({b + i + 1, kBeyondAll});
            ++i;
            continue;
        }
        out.push_back({b + i + 1, len});
        i += 1 + size_t(len);
    }
    return out;
}

Path PathPrefix(const Path& p, int n) {
    const auto segs = SplitPath(p);
    if (n >= int(segs.size())) return p;
    const auto* b = reinterpret_cast<const uint8_t*>(p.data());
    // A key starts one past its length byte, hence the 1 taken off: for bytes 1, 3, 2, 5, 1 and n
    // = 1 the key is at 3, so the first 2 bytes stay.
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
    // An empty path leaves last at 0, so ParentOf gives an empty path and ReplaceLastSegment just
    // appends.
    for (size_t i = 0; i < p.size(); i += b[i] == kBeyondAll ? 1 : 1 + size_t(b[i])) last = i;
    return last;
}

}  // namespace

Path ParentOf(const Path& p) {
    return p.substr(0, LastSegmentStart(p));
}

// The key must not point into *p, which is cut and regrown before the key is copied.
void ReplaceLastSegment(Path* p, const uint8_t* key, int len) {
    p->resize(LastSegmentStart(*p));
    AddSegment(p, key, len);
}

}  // namespace engine::tree
